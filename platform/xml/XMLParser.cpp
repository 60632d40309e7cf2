#include "platform/xml/XMLParser.h"

#include <expat.h>
#include <fmt/core.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/common/Encoding.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Formats.h"
#include "platform/xml/internal/Escaping.h"
#include "platform/xml/internal/ParserReuse.h"

namespace corvane {
namespace {

constexpr std::string_view cFragmentStart = "<x>";
constexpr std::string_view cFragmentEnd = "</x>";
/// A parser that has read more than this is not kept, because its buffers have grown as large.
constexpr size_t cLargestReused = 64 * 1024;
/// Nor one that has met more element and attribute names than this. Expat keeps each name in a table that only grows,
/// and every reset walks all of the table, however small the next document is.
constexpr size_t cMostNamesReused = 64;

thread_local std::uint64_t parsersMade = 0;

/// Teaches expat the single-byte charsets that it does not know.
int DescribeEncoding(void*, const XML_Char* name, XML_Encoding* encoding) noexcept {
    try {
        const TCodePage codePage = CvCodePage(name);
        for (int byte = 0; byte < 256; ++byte) {
            const std::string text = TCvEncoding::ConvertW(std::string(1, static_cast<char>(byte)), codePage);
            std::string_view rest = text;
            const char32_t character =
                rest.empty() ? cReplacementCharacter : TakeUTF8(rest).value_or(cReplacementCharacter);
            encoding->map[byte] = character == cReplacementCharacter ? -1 : static_cast<int>(character);
        }
        return XML_STATUS_OK;
    } catch (const std::exception&) {
        return XML_STATUS_ERROR;
    }
}

class TParser {
public:
    TParser() : FExpat(XML_ParserCreate(nullptr), XML_ParserFree) {
        if (!FExpat)
            throw std::bad_alloc();
        Reset();
        ++parsersMade;
    }

    /// Without an encoding the document says which it has. Once it has succeeded, the parser is ready for the next.
    void Parse(std::string_view text, const char* encoding, bool isFragment, TCvXMLHandler& handler) {
        if (XML_SetEncoding(FExpat.get(), encoding) != XML_STATUS_OK)
            throw std::bad_alloc();
        FHandler = &handler;
        FIsFragment = isFragment;
        if (isFragment)
            Feed(cFragmentStart, false);
        Feed(text, !isFragment);
        if (isFragment)
            Feed(cFragmentEnd, true);
        FIsWorthKeeping = text.size() <= cLargestReused && FNameCount <= cMostNamesReused;
        Reset();
    }

    /// Whether the last document left the parser small enough to be kept for the next.
    bool IsWorthKeeping() const { return FIsWorthKeeping; }

private:
    /// Forgets the last document. Resetting walks all that expat has kept of it, which is still in the cache right
    /// after the document, but no longer when this thread comes back to its parser after the others have had a turn.
    void Reset() {
        XML_Parser expat = FExpat.get();
        XML_ParserReset(expat, nullptr);
        FNameCount = 0;
        XML_SetHashSalt(expat, FSalt);  // or expat asks the kernel for one, for each document
        XML_SetUserData(expat, this);
        XML_SetElementHandler(expat, Callback<&TParser::StartElement>, Callback<&TParser::EndElement>);
        XML_SetCharacterDataHandler(expat, Callback<&TParser::Characters>);
        XML_SetStartDoctypeDeclHandler(expat, Callback<&TParser::StartDoctype>);
        XML_SetUnknownEncodingHandler(expat, DescribeEncoding, nullptr);
    }

    void Feed(std::string_view text, bool isLast) {
        if (!std::in_range<int>(text.size()))
            Raise("the document is too large");
        const XML_Status status = XML_Parse(FExpat.get(), text.data(), static_cast<int>(text.size()), isLast);
        if (FFailure)
            std::rethrow_exception(FFailure);
        if (status != XML_STATUS_OK)
            Raise(XML_ErrorString(XML_GetErrorCode(FExpat.get())));
    }

    [[noreturn]] void Raise(std::string_view problem) const {
        const XML_Size line = XML_GetCurrentLineNumber(FExpat.get());
        const XML_Size ownTag = FIsFragment && line == 1 ? cFragmentStart.size() : 0;
        throw ECvXMLParseError(fmt::format("Invalid XML at line {}, column {}: {}!", line,
                                           XML_GetCurrentColumnNumber(FExpat.get()) + 1 - ownTag, problem));
    }

    /// No exception may pass through expat, which also goes on calling for a moment after it has been stopped.
    template <auto Method, class... Args>
    static void Callback(void* data, Args... args) noexcept {
        auto& self = *static_cast<TParser*>(data);
        try {
            if (!self.FFailure)
                (self.*Method)(args...);
        } catch (...) {
            self.FFailure = std::current_exception();
            XML_StopParser(self.FExpat.get(), XML_FALSE);
        }
    }

    void StartElement(const XML_Char* name, const XML_Char** attributes) {
        FIsLeaf = false;
        FlushText();
        FIsLeaf = true;
        if (++FDepth > cMaxNestingDepth)
            Raise("the elements are nested too deeply");
        FAttributes.clear();
        for (; *attributes; attributes += 2)
            FAttributes.push_back({attributes[0], attributes[1]});
        FNameCount += 1 + FAttributes.size();
        if (!IsOwnTag())
            FHandler->StartElement(name, FAttributes);
    }

    void EndElement(const XML_Char* name) {
        FlushText();
        FIsLeaf = false;
        if (!IsOwnTag())
            FHandler->EndElement(name);
        --FDepth;
    }

    void Characters(const XML_Char* text, int size) { FText.append(text, static_cast<size_t>(size)); }

    void StartDoctype(const XML_Char*, const XML_Char*, const XML_Char*, int) { Raise("a DOCTYPE is not allowed"); }

    void FlushText() {
        if (FIsLeaf ? !FText.empty() : !detail::IsXMLSpace(FText))
            FHandler->Characters(FText);
        FText.clear();
    }

    bool IsOwnTag() const { return FIsFragment && FDepth == 1; }

    static unsigned long RandomSalt() {
        std::random_device random;
        return std::uniform_int_distribution<unsigned long>(1)(random);
    }

    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> FExpat;
    unsigned long FSalt = RandomSalt();
    TCvXMLHandler* FHandler = nullptr;
    bool FIsFragment = false;
    bool FIsLeaf = false;
    int FDepth = 0;
    size_t FNameCount = 0;
    bool FIsWorthKeeping = false;
    std::string FText;
    std::vector<TCvXMLAttribute> FAttributes;
    std::exception_ptr FFailure;
};

void Parse(std::string_view text, const char* encoding, bool isFragment, TCvXMLHandler& handler) {
    // The thread's parser is taken out while it works, as the handler may parse too, and only comes back after success.
    thread_local std::unique_ptr<TParser> idle;
    auto parser = idle ? std::move(idle) : std::make_unique<TParser>();
    parser->Parse(text, encoding, isFragment, handler);
    if (parser->IsWorthKeeping())
        idle = std::move(parser);
}

}  // namespace

std::uint64_t detail::XMLParsersMade() {
    return parsersMade;
}

void CvParseXML(std::string_view document, TCvXMLHandler& handler) {
    Parse(document, nullptr, false, handler);
}

void CvParseXML(const TCvStringStream& document, TCvXMLHandler& handler) {
    if (document.CodePage == CP_UTF8 || document.CodePage == CP_ACP)
        CvParseXML(document.Bytes(), handler);
    else
        Parse(document.GetDataString(), "UTF-8", false, handler);
}

void CvParseXMLFragment(std::string_view content, TCvXMLHandler& handler) {
    if (content.starts_with("<?xml ") && Contains(content, "?>"))
        content = Cut(content, "?>").After;
    Parse(content, "UTF-8", true, handler);
}

}  // namespace corvane

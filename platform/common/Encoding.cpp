#include "platform/common/Encoding.h"

#include <fmt/core.h>
#include <iconv.h>

#include <cerrno>

#include "platform/common/Codings.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr TCodePage cBigEndianUTF16 = 1201;
constexpr std::string_view cByteOrderMark = "\xEF\xBB\xBF";

struct TCharset {
    const char* Name;
    TCodePage CodePage;
};

/// The first name of a code page is the one that iconv is given.
constexpr TCharset cCharsets[] = {
    {"utf-8", CP_UTF8},
    {"utf8", CP_UTF8},
    {"utf-16le", CP_UTF16},
    {"utf-16", CP_UTF16},
    {"unicode", CP_UTF16},
    {"utf-16be", cBigEndianUTF16},
    {"us-ascii", 20127},
    {"ascii", 20127},
    {"iso-8859-1", CP_ISO_8859_1},
    {"latin1", CP_ISO_8859_1},
    {"iso-8859-2", 28592},
    {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},
    {"iso-8859-7", 28597},
    {"iso-8859-8", 28598},
    {"iso-8859-9", 28599},
    {"iso-8859-13", 28603},
    {"iso-8859-15", 28605},
    {"windows-874", 874},
    {"windows-1250", 1250},
    {"windows-1251", 1251},
    {"windows-1252", 1252},
    {"windows-1253", 1253},
    {"windows-1254", 1254},
    {"windows-1255", 1255},
    {"windows-1256", 1256},
    {"windows-1257", 1257},
    {"windows-1258", 1258},
    {"ibm437", 437},
    {"ibm850", 850},
    {"ibm866", 866},
    {"macintosh", 10000},
    {"koi8-r", 20866},
    {"koi8-u", 21866},
    {"windows-31j", 932},
    {"shift_jis", 932},
    {"euc-jp", 51932},
    {"gbk", 936},
    {"gb2312", 936},
    {"gb18030", 54936},
    {"big5", 950},
    {"euc-kr", 51949},
};

const char* CharsetOf(TCodePage codePage) {
    for (const TCharset& charset : cCharsets)
        if (charset.CodePage == codePage)
            return charset.Name;
    throw EConvertError(fmt::format("The code page {} is not supported!", codePage));
}

bool IsUTF8(TCodePage codePage) {
    return codePage == CP_UTF8 || codePage == CP_ACP;
}

class TConverter {
public:
    TConverter(const char* from, const char* to) : FHandle(iconv_open(to, from)) {
        if (reinterpret_cast<std::intptr_t>(FHandle) == -1)
            throw EConvertError(Concat("This system cannot convert from ", from, " to ", to, "!"));
    }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;
    ~TConverter() { iconv_close(FHandle); }

    /// Appends what converts, and returns the rest, from the first character that does not.
    std::string_view Append(std::string_view input, std::string& output) {
        char* next = const_cast<char*>(input.data());
        size_t left = input.size();
        Pump(&next, &left, output);
        // Some charsets hold a letter back, in case an accent follows.
        Pump(nullptr, nullptr, output);
        return input.substr(input.size() - left);
    }

private:
    void Pump(char** input, size_t* left, std::string& output) {
        for (bool full = true; full;) {
            char block[4096];
            char* end = block;
            size_t room = sizeof block;
            full = iconv(FHandle, input, left, &end, &room) == static_cast<size_t>(-1) && errno == E2BIG;
            output.append(block, end);
        }
    }

    iconv_t FHandle;
};

}  // namespace

TCodePage CvCodePage(std::string_view charset) {
    const std::string_view name = CvStripLiterals(CvTrim(charset));
    for (const TCharset& known : cCharsets)
        if (CvSameText(known.Name, name))
            return known.CodePage;
    throw EConvertError("The charset " + Quoted(name) + " is not supported!");
}

std::string TCvEncoding::ConvertW(std::string_view bytes, TCodePage codePage) {
    if (IsUTF8(codePage))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size());
    if (codePage == CP_ISO_8859_1) {
        for (const unsigned char byte : bytes)
            AppendUTF8(text, byte);
        return text;
    }
    const size_t unit = codePage == CP_UTF16 || codePage == cBigEndianUTF16 ? 2 : 1;
    TConverter converter(CharsetOf(codePage), "utf-8");
    while (!(bytes = converter.Append(bytes, text)).empty()) {
        AppendUTF8(text, cReplacementCharacter);
        bytes.remove_prefix(std::min(unit, bytes.size()));
    }
    return text;
}

std::string TCvEncoding::ConvertA(std::string_view text, TCodePage codePage) {
    if (IsUTF8(codePage))
        return std::string(text);
    std::string bytes;
    bytes.reserve(text.size());
    TConverter converter("utf-8", CharsetOf(codePage));
    while (!(text = converter.Append(text, bytes)).empty()) {
        converter.Append("?", bytes);
        TakeUTF8(text);
    }
    return bytes;
}

std::string TCvStringStream::GetDataString() const {
    std::string buffer;
    return std::string(GetDataString(buffer));
}

std::string_view TCvStringStream::GetDataString(std::string& buffer) const {
    std::string_view text = Bytes();
    if (!IsUTF8(CodePage)) {
        // The charset "utf-16" leaves the byte order to the mark.
        const bool swapped = CodePage == CP_UTF16 && text.starts_with("\xFE\xFF");
        text = buffer = TCvEncoding::ConvertW(text, swapped ? cBigEndianUTF16 : CodePage);
    }
    return text.starts_with(cByteOrderMark) ? text.substr(cByteOrderMark.size()) : text;
}

}  // namespace corvane

#include "platform/httpapi/internal/RequestParser.h"

#include <algorithm>
#include <array>
#include <boost/beast/http/basic_parser.hpp>
#include <charconv>
#include <limits>

#include "platform/httpapi/internal/Url.h"

namespace corvane::httpapi {
namespace {

namespace http = boost::beast::http;
using boost::beast::error_code;
using TBeastText = boost::beast::string_view;

constexpr std::string_view cKnownHeaders[HttpHeaderRequestMaximum] = {"Cache-Control",
                                                                      "Connection",
                                                                      "Date",
                                                                      "Keep-Alive",
                                                                      "Pragma",
                                                                      "Trailer",
                                                                      "Transfer-Encoding",
                                                                      "Upgrade",
                                                                      "Via",
                                                                      "Warning",
                                                                      "Allow",
                                                                      "Content-Length",
                                                                      "Content-Type",
                                                                      "Content-Encoding",
                                                                      "Content-Language",
                                                                      "Content-Location",
                                                                      "Content-MD5",
                                                                      "Content-Range",
                                                                      "Expires",
                                                                      "Last-Modified",
                                                                      "Accept",
                                                                      "Accept-Charset",
                                                                      "Accept-Encoding",
                                                                      "Accept-Language",
                                                                      "Authorization",
                                                                      "Cookie",
                                                                      "Expect",
                                                                      "From",
                                                                      "Host",
                                                                      "If-Match",
                                                                      "If-Modified-Since",
                                                                      "If-None-Match",
                                                                      "If-Range",
                                                                      "If-Unmodified-Since",
                                                                      "Max-Forwards",
                                                                      "Proxy-Authorization",
                                                                      "Referer",
                                                                      "Range",
                                                                      "TE",
                                                                      "Translate",
                                                                      "User-Agent"};

constexpr std::pair<std::string_view, THTTP_VERB> cVerbs[] = {
    {"GET", HttpVerbGET},           {"POST", HttpVerbPOST},           {"HEAD", HttpVerbHEAD},
    {"PUT", HttpVerbPUT},           {"DELETE", HttpVerbDELETE},       {"OPTIONS", HttpVerbOPTIONS},
    {"PATCH", HttpVerbPROPPATCH},   {"TRACE", HttpVerbTRACE},         {"CONNECT", HttpVerbCONNECT},
    {"TRACK", HttpVerbTRACK},       {"MOVE", HttpVerbMOVE},           {"COPY", HttpVerbCOPY},
    {"PROPFIND", HttpVerbPROPFIND}, {"PROPPATCH", HttpVerbPROPPATCH}, {"MKCOL", HttpVerbMKCOL},
    {"LOCK", HttpVerbLOCK},         {"UNLOCK", HttpVerbUNLOCK},       {"SEARCH", HttpVerbSEARCH}};

THTTP_VERB VerbOf(std::string_view method) {
    for (const auto& [name, verb] : cVerbs)
        if (name == method)
            return verb;
    return HttpVerbUnknown;
}

constexpr size_t cLongestKnownHeader = std::ranges::max(cKnownHeaders, {}, &std::string_view::size).size();
constexpr size_t cMostKnownHeadersOfOneLength = 8;

/// The ids of the known headers by the length of their names, each list ended by HttpHeaderRequestMaximum.
constexpr auto cKnownHeadersByLength = [] {
    std::array<std::array<std::uint8_t, cMostKnownHeadersOfOneLength + 1>, cLongestKnownHeader + 1> table{};
    for (auto& ids : table)
        ids.fill(HttpHeaderRequestMaximum);
    for (std::uint8_t id = 0; id < HttpHeaderRequestMaximum; ++id) {
        auto& ids = table[cKnownHeaders[id].size()];
        *std::ranges::find(ids, HttpHeaderRequestMaximum) = id;
    }
    return table;
}();
static_assert(std::ranges::all_of(cKnownHeadersByLength,
                                  [](const auto& ids) { return ids.back() == HttpHeaderRequestMaximum; }));

/// HttpHeaderRequestMaximum for a header that has none.
THTTP_HEADER_ID HeaderIdOf(std::string_view name) {
    if (name.size() > cLongestKnownHeader)
        return HttpHeaderRequestMaximum;
    for (const std::uint8_t id : cKnownHeadersByLength[name.size()])
        if (id == HttpHeaderRequestMaximum || CvSameText(cKnownHeaders[id], name))
            return static_cast<THTTP_HEADER_ID>(id);
    return HttpHeaderRequestMaximum;
}

/// Our ids of the fields that the parser knows, which it has looked up already.
const auto cIdsOfFields = [] {
    std::array<THTTP_HEADER_ID, static_cast<size_t>(http::field::xref) + 1> ids;
    ids.fill(HttpHeaderRequestMaximum);
    for (std::uint8_t id = 0; id < HttpHeaderRequestMaximum; ++id)
        if (const http::field field = http::string_to_field(cKnownHeaders[id]); field != http::field::unknown)
            ids.at(static_cast<size_t>(field)) = static_cast<THTTP_HEADER_ID>(id);
    return ids;
}();

THTTP_HEADER_ID HeaderIdOf(http::field field, std::string_view name) {
    const auto index = static_cast<size_t>(field);
    return field == http::field::unknown || index >= cIdsOfFields.size() ? HeaderIdOf(name) : cIdsOfFields[index];
}

/// Tells an absent header from an empty one.
bool IsPresent(std::string_view header) {
    return header.data() != nullptr;
}

/// Lines end in CR LF and in nothing else, are not folded, and hold no control character but the tab.
bool MayFollow(char previous, char c) {
    if (previous == '\r')
        return c == '\n';
    if (c == ' ' || c == '\t')
        return previous != '\n';
    return c == '\r' || !IsControl(c);
}

/// The bytes that MayFollow allows after anything but a CR.
constexpr TByteTable cPlain = ByteTable([](char c) { return !IsControl(c) && c != ' '; });

/// Checks the bytes of a head from `from` on, where `from` is at least 3 and the bytes before it are checked, up to
/// and including the empty line that ends the head. Returns how many bytes of `text` belong to the head, or npos for a
/// byte that may not be where it is.
size_t ScanHead(std::string_view text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        // A plain byte may follow anything but a CR, and so may the plain bytes after it.
        if (text[i - 1] != '\r')
            while (i < text.size() && cPlain[static_cast<unsigned char>(text[i])])
                ++i;
        if (i == text.size())
            break;
        const char c = text[i];
        if (!MayFollow(text[i - 1], c))
            return std::string_view::npos;
        if (c == '\n' && text[i - 2] == '\n' && text[i - 3] == '\r')
            return i + 1;
    }
    return text.size();
}

/// Longer than any method that anybody implements, so that a request line which begins with more is refused as soon as
/// that is clear, and not for its size.
constexpr size_t cMaxMethodLength = 32;

/// Whether the head so far and the bytes that follow it begin with a token longer than any method.
bool BeginsWithNoMethod(std::string_view head, std::string_view more) {
    if (head.size() > cMaxMethodLength)
        return false;
    const std::string_view start = more.substr(0, cMaxMethodLength + 1 - head.size());
    return head.size() + start.size() > cMaxMethodLength && std::ranges::all_of(head, IsTokenChar) &&
           std::ranges::all_of(start, IsTokenChar);
}

/// Raw bytes beyond ASCII must be UTF-8, so that nobody reads them as something else.
bool IsUTF8(std::string_view text) {
    const auto isAscii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    text.remove_prefix(std::ranges::find_if_not(text, isAscii) - text.begin());
    while (!text.empty())
        if (!TakeUTF8(text))
            return false;
    return true;
}

bool EndsInVersion(std::string_view line) {
    const std::string_view version = line.substr(line.rfind(' ') + 1);
    return version.size() == 8 && version.starts_with("HTTP/") && IsDigit(version[5]) && version[6] == '.' &&
           IsDigit(version[7]);
}

constexpr size_t cKeptUnknownHeaders = 64;

}  // namespace

void EmptyBuffer(std::string& buffer) {
    // A buffer that grew beyond this for one request gives its memory back rather than keep it for the next.
    constexpr size_t cKeptBufferBytes = 4 << 10;
    if (buffer.capacity() > cKeptBufferBytes)
        std::string().swap(buffer);
    else
        buffer.clear();
}

/// Fills in a request from its complete head. The body is TBodyDecoder's, which is stricter and needs no look-ahead.
class TParsedRequest::THeadParser final : public http::basic_parser<true> {
public:
    explicit THeadParser(TParsedRequest& request) : FRequest(request) {
        header_limit(std::numeric_limits<std::uint32_t>::max());
        skip(true);
    }

private:
    void on_request_impl(http::verb, TBeastText method, TBeastText target, int version, error_code&) override {
        FRequest.Method = method;
        FRequest.Verb = VerbOf(method);
        FRequest.RawUrl = target;
        FRequest.Version = version == 10 ? HTTP_VERSION_1_0 : HTTP_VERSION_1_1;
    }

    void on_field_impl(http::field field, TBeastText name, TBeastText text, error_code&) override {
        const std::string_view value = text.empty() ? std::string_view("") : std::string_view(text);
        const THTTP_HEADER_ID id = HeaderIdOf(field, name);
        if (id == HttpHeaderRequestMaximum)
            return FRequest.Headers.UnknownHeaders.push_back({name, value});
        std::string_view& known = FRequest.Headers.KnownHeaders[id];
        if (!IsPresent(known)) {
            known = value;
            return;
        }
        // Joined, a repeated Host, Content-Length or Transfer-Encoding is malformed, and is refused as such.
        std::string& joined = FRequest.FRepeatedHeaders.try_emplace(id, known).first->second;
        known = joined.append(id == HttpHeaderCookie ? "; " : ", ").append(value);
    }

    void on_response_impl(int, TBeastText, int, error_code&) override {}
    void on_header_impl(error_code&) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
    size_t on_body_impl(TBeastText, error_code&) override { return 0; }
    void on_chunk_header_impl(std::uint64_t, TBeastText, error_code&) override {}
    size_t on_chunk_body_impl(std::uint64_t, TBeastText, error_code&) override { return 0; }
    void on_finish_impl(error_code&) override {}

    TParsedRequest& FRequest;
};

void TParsedRequest::Restart() {
    RequestId = 0;
    ConnectionId = 0;
    UrlContext = 0;
    Version = {};
    Verb = HttpVerbUnparsed;
    Secure = false;
    Method = {};
    RawUrl = {};
    CookedUrl = {};
    Address = {};
    Headers.KnownHeaders = {};
    if (Headers.UnknownHeaders.capacity() > cKeptUnknownHeaders)
        std::vector<THTTP_HEADER>().swap(Headers.UnknownHeaders);
    else
        Headers.UnknownHeaders.clear();

    KeepAlive = false;
    ExpectsContinue = false;
    EmptyBuffer(Body);
    EmptyBuffer(FText);
    EmptyBuffer(FUrl);
    FRepeatedHeaders.clear();
    FDecoder = {};
    FHeadBytes = 0;
    FLastFourBytes = 0;
    FHasHeaders = false;
}

const TStatus* TParsedRequest::Parse(std::string_view& input) {
    if (!FHasHeaders)
        if (const TStatus* refusal = CollectHead(input))
            return refusal;
    return FDecoder.Decode(input, Body);
}

const TStatus* TParsedRequest::CollectHead(std::string_view& input) {
    constexpr std::uint32_t cEndOfHead = 0x0D0A0D0A;
    for (; !HasBegun() && (input.starts_with('\r') || input.starts_with('\n')); input.remove_prefix(1))
        if (++FHeadBytes > FLimits.MaxHeaderBytes)
            return &cBadRequest;

    // The first bytes are checked one by one against the last ones of the previous piece, with which they may end
    // the head; the rest against each other.
    size_t count = 0;
    std::uint32_t recent = FLastFourBytes;
    for (const size_t careful = std::min<size_t>(input.size(), 3); count < careful && recent != cEndOfHead; ++count) {
        if (!MayFollow(static_cast<char>(recent), input[count]))
            return &cBadRequest;
        recent = recent << 8 | static_cast<unsigned char>(input[count]);
    }
    if (recent != cEndOfHead && count < input.size()) {
        count = ScanHead(input, count);
        if (count == std::string_view::npos)
            return &cBadRequest;
        recent = 0;
        for (const char c : input.substr(count - 4, 4))
            recent = recent << 8 | static_cast<unsigned char>(c);
    }
    if (BeginsWithNoMethod(FText, input.substr(0, count)))
        return &cNotImplemented;
    FLastFourBytes = recent;
    FHeadBytes += count;
    if (FHeadBytes > FLimits.MaxHeaderBytes)
        return &cHeadersTooLarge;
    FText += input.substr(0, count);
    input.remove_prefix(count);
    return recent == cEndOfHead ? ParseHead() : nullptr;
}

const TStatus* TParsedRequest::ParseHead() {
    THeadParser parser(*this);
    error_code error;
    parser.put(boost::asio::const_buffer(FText.data(), FText.size()), error);
    if (error == http::error::bad_version && EndsInVersion(Cut(FText, "\r").Before) &&
        std::ranges::count(Cut(FText, "\r").Before, ' ') == 2)
        return &cVersionNotSupported;
    if (error || !parser.is_done() || !CookUrl())
        return &cBadRequest;
    if (const TStatus* refusal = ChooseFraming())
        return refusal;

    const std::string_view expectation = Headers.KnownHeaders[HttpHeaderExpect];
    ExpectsContinue = !expectation.empty() && Version == HTTP_VERSION_1_1;
    if (ExpectsContinue && !CvSameText(expectation, "100-continue"))
        return &cExpectationFailed;
    KeepAlive = parser.keep_alive();
    FHasHeaders = true;
    return nullptr;
}

const TStatus* TParsedRequest::ChooseFraming() {
    const std::string_view coding = Headers.KnownHeaders[HttpHeaderTransferEncoding];
    const std::string_view digits = Headers.KnownHeaders[HttpHeaderContentLength];
    if (IsPresent(coding)) {
        if (IsPresent(digits) || Version != HTTP_VERSION_1_1 || !CvSameText(coding, "chunked"))
            return &cBadRequest;
        FDecoder = TBodyDecoder::Chunked(FLimits);
    } else if (IsPresent(digits)) {
        const auto length = DecimalValue<std::int64_t>(digits);
        if (!length)
            return &cBadRequest;
        if (static_cast<std::uint64_t>(*length) > FLimits.MaxBodyBytes)
            return &cBodyTooLarge;
        FDecoder = TBodyDecoder::OfLength(*length);
    }
    return nullptr;
}

bool TParsedRequest::CookUrl() {
    // The URL is the one that the client asked for, which is not the socket's behind a port-forward or a proxy.
    std::optional<TAuthority> named;
    if (const std::string_view header = Headers.KnownHeaders[HttpHeaderHost];
        IsPresent(header) || Version == HTTP_VERSION_1_1) {
        named = TAuthority::Parse(header);
        if (!named)
            return false;
    }

    std::string_view target = RawUrl;
    if (!IsUTF8(target))
        return false;
    if (target == "*" && Verb == HttpVerbOPTIONS) {
        target = "/";
    } else if (!target.starts_with('/')) {
        const auto url = TAbsoluteUrl::Parse(target);
        if (!url)
            return false;
        named = url->Authority;
        target = url->PathAndQuery;
    }
    const std::string_view path = Cut(target, "?").Before;

    FUrl.reserve((named ? named->Host.size() : Address.LocalAddress.size()) + target.size() + 16);
    FUrl = Secure ? "https://" : "http://";
    const size_t hostStart = FUrl.size();
    if (named)
        FUrl += named->Host;
    else if (Contains(Address.LocalAddress, ":"))
        FUrl += Concat("[", Address.LocalAddress, "]");
    else
        FUrl += Address.LocalAddress;
    const std::uint16_t port = named ? named->Port.value_or(Secure ? 443 : 80) : Address.LocalPort;
    char digits[5];
    FUrl.append(":").append(digits, std::to_chars(std::begin(digits), std::end(digits), port).ptr);
    const size_t pathStart = FUrl.size();
    if (Contains(path, "#") || !AppendCookedPath(FUrl, path))
        return false;
    const size_t queryStart = FUrl.size();
    FUrl += target.substr(path.size());

    const std::string_view url = FUrl;
    CookedUrl = {url, url.substr(hostStart, pathStart - hostStart), url.substr(pathStart, queryStart - pathStart),
                 url.substr(queryStart)};
    return true;
}

}  // namespace corvane::httpapi

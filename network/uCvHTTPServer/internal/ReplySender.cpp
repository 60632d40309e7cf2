#include "network/uCvHTTPServer/internal/ReplySender.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory_resource>
#include <vector>

#include "network/uCvHTTPServer/internal/ErrorPage.h"
#include "platform/common/Zlib.h"
#include "platform/rtl/Text.h"

namespace corvane {

namespace {

/// From `Start` up to, and without, `End`. It is empty when the file has none of the bytes that were asked for.
struct TByteRange {
    std::uint64_t Start;
    std::uint64_t End;
};

/// A number that is too large lies beyond every file.
std::optional<std::uint64_t> ParsePosition(std::string_view digits) {
    if (digits.empty() || !std::ranges::all_of(digits, IsDigit))
        return std::nullopt;
    return TryStrToInt<std::int64_t>(digits).value_or(INT64_MAX);
}

/// Nothing when the header is not one well-formed range of bytes.
std::optional<TByteRange> ParseRange(std::string_view header, std::uint64_t size) {
    const TCut unit = Cut(header, "=");
    const TCut range = Cut(CvTrim(unit.After), "-");
    if (!CvSameText(CvTrim(unit.Before), "bytes") || !range.Found)
        return std::nullopt;

    const auto first = ParsePosition(range.Before);
    const auto last = ParsePosition(range.After);
    if (range.Before.empty() && last)
        return TByteRange{size - std::min(*last, size), size};
    if (first && range.After.empty())
        return TByteRange{std::min(*first, size), size};
    if (first && last && *first <= *last)
        return TByteRange{std::min(*first, size), std::min(*last + 1, size)};
    return std::nullopt;
}

/// The weight of one entry of Accept-Encoding from its parameters, such as ";q=0.5". One that cannot be read refuses.
double WeightOf(std::string_view parameters) {
    while (!parameters.empty()) {
        const TCut parameter = Cut(parameters, ";");
        parameters = parameter.Found ? parameter.After : std::string_view();
        if (const TCut pair = Cut(parameter.Before, "="); CvSameText(CvTrim(pair.Before), "q")) {
            const auto weight = TryStrToFloat(CvTrim(pair.After));
            return weight && *weight >= 0 && *weight <= 1 ? *weight : 0;
        }
    }
    return 1;
}

/// Whether the client takes the coding: by its own entry, else by "*". One of weight 0 is refused.
bool Accepts(std::string_view acceptEncoding, std::string_view coding) {
    std::optional<double> own;
    std::optional<double> any;
    while (!acceptEncoding.empty()) {
        const TCut entry = Cut(acceptEncoding, ",");
        acceptEncoding = entry.Found ? entry.After : std::string_view();
        const TCut item = Cut(entry.Before, ";");
        const std::string_view name = CvTrim(item.Before);
        if (CvSameText(name, coding))
            own = WeightOf(item.After);
        else if (name == "*")
            any = WeightOf(item.After);
    }
    return own.value_or(any.value_or(0)) > 0;
}

int StatusOf(const EOSError& error) {
    switch (error.ErrorCode) {
        case ERROR_ACCESS_DENIED: return 403;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return 404;
        default: return 500;
    }
}

/// Room for the headers of an ordinary reply, so that they cost no allocation.
constexpr size_t cUsualHeaderCount = 32;

constexpr std::string_view cBytes = "bytes";
constexpr std::string_view cAcceptEncoding = "Accept-Encoding";

}  // namespace

TReplySender::TReplySender(TCvHTTPServerResponseThread& worker, const TCvHTTPServerResponse& response)
    : FWorker(worker),
      FResponse(response),
      FStatus(response.StatusCode),
      FReason(response.StatusDescription),
      FContentType(response.ContentType),
      FContentEncoding(response.ContentEncoding) {}

void TReplySender::Send() {
    switch (FResponse.FResponseType) {
        case rtText: return SendText();
        case rtMemory: return SendBytes(AsText(FResponse.FResponseBuffer));
        case rtStream: return SendStream();
        case rtFile: return SendFile();
    }
}

void TReplySender::SendText() {
    const std::string& text = FResponse.FResponseText;
    if (FContentEncoding.empty() || text.empty()) {
        FContentEncoding = {};
        return SendBytes(text);
    }
    FVaries = true;
    if (!Accepts(FWorker.GetHeaderValue(HttpHeaderAcceptEncoding), "deflate")) {
        FContentEncoding = {};
        return SendBytes(text);
    }
    TMemoryStream source(text);
    TMemoryStream compressed;
    ZlCompressStream(source, compressed);
    FContentEncoding = "deflate";
    FBody = std::move(compressed.Bytes());
    SendBytes(FBody);
}

void TReplySender::SendStream() {
    TStream* const stream = FResponse.FResponseStream.get();
    if (const std::string* bytes = stream ? stream->InMemory() : nullptr)
        return SendBytes(*bytes);
    if (auto* file = dynamic_cast<TFileStream*>(stream))
        return SendFileRange(*file, static_cast<std::uint64_t>(file->GetSize()));
    if (stream)
        FBody = stream->ReadAll();
    SendBytes(FBody);
}

void TReplySender::SendFile() {
    if (FResponse.FResponseFile)
        return SendFileRange(*FResponse.FResponseFile,
                             static_cast<std::uint64_t>(FResponse.FResponseFile->GetSizeWhenOpened()));
    if (FResponse.FResponseFileName.empty())
        return SendBytes({});

    std::optional<TFileStream> file;
    try {
        file.emplace(FResponse.FResponseFileName, fmOpenRead);
    } catch (const EOSError& error) {
        if (!IsSuccess())
            return SendBytes({});
        return SendErrorPage(StatusOf(error), "The requested file cannot be read!");
    }
    // Just opened, so its size is known; the service checks the range against the file once more as it sends.
    SendFileRange(*file, static_cast<std::uint64_t>(file->GetSizeWhenOpened()));
}

/// All of the file, unless the client has asked for less and may do so.
void TReplySender::SendFileRange(const TFileStream& file, std::uint64_t size) {
    std::optional<TByteRange> range;
    if (FResponse.PartialContent && FResponse.FResponseType == rtFile) {
        FAcceptsRanges = true;
        if (FWorker.GetRequest().Verb == HttpVerbGET && IsSuccess())
            range = ParseRange(FWorker.GetHeaderValue(HttpHeaderRange), size);
    }

    const auto [start, end] = range.value_or(TByteRange{0, size});
    if (range) {
        SetStatus(start < end ? 206 : 416);
        FContentRange =
            start < end ? fmt::format("bytes {}-{}/{}", start, end - 1, size) : fmt::format("bytes */{}", size);
    }
    if (start == end)
        return SendChunks({}, 0);
    const THTTP_DATA_CHUNK chunk = THTTP_FILE_CHUNK{file.GetHandle(), start, end - start};
    SendChunks({&chunk, 1}, end - start);
}

void TReplySender::SendErrorPage(int status, std::string_view message) {
    SetStatus(status);
    FContentType = "text/html";
    FContentEncoding = {};
    FBody = ErrorPageText(StatusHeading(status, message));
    SendBytes(FBody);
}

void TReplySender::SendBytes(std::string_view bytes) {
    const size_t chunkSize = FResponse.MaxChunkSize;
    if (bytes.size() <= chunkSize || chunkSize == 0) {
        const THTTP_DATA_CHUNK chunk = bytes;
        return SendChunks({&chunk, 1}, bytes.size());
    }
    std::vector<THTTP_DATA_CHUNK> chunks;
    chunks.reserve(bytes.size() / chunkSize + 1);
    for (size_t start = 0; start < bytes.size(); start += chunkSize)
        chunks.emplace_back(bytes.substr(start, chunkSize));
    SendChunks(chunks, bytes.size());
}

void TReplySender::SendChunks(std::span<const THTTP_DATA_CHUNK> chunks, std::uint64_t contentLength) {
    std::array<char, 24> lengthDigits;
    std::string_view length;
    if (FStatus != 204)
        length = {lengthDigits.data(),
                  std::to_chars(lengthDigits.data(), lengthDigits.data() + lengthDigits.size(), contentLength).ptr};

    std::array<std::byte, cUsualHeaderCount * sizeof(THTTP_HEADER)> space;
    std::pmr::monotonic_buffer_resource memory(space.data(), space.size());
    std::pmr::vector<THTTP_HEADER> headers(&memory);
    const std::span<const THTTP_HEADER> given = FResponse.FHeaders;
    headers.reserve(given.size() + 7);
    const auto add = [&](std::string_view name, std::string_view value) {
        if (!value.empty())
            headers.push_back({name, value});
    };
    add("WWW-Authenticate", FResponse.WwwAuthenticate);
    add("Accept-Ranges", FAcceptsRanges ? cBytes : std::string_view());
    add("Content-Type", FContentType);
    headers.insert(headers.end(), given.begin(), given.end());
    add("Content-Encoding", FContentEncoding);
    add("Vary", FVaries ? cAcceptEncoding : std::string_view());
    add("Content-Range", FContentRange);
    add("Content-Length", length);

    // The service knows whether the connection stays open, and says so.
    std::uint64_t bytesSent = 0;
    FWorker.SendHttpResponse(0,
                             {.StatusCode = static_cast<std::uint16_t>(FStatus),
                              .Reason = FReason,
                              .Headers = headers,
                              .EntityChunks = chunks},
                             bytesSent);
}

void TReplySender::SetStatus(int status) {
    FStatus = status;
    FReason = HttpStatusMsg(static_cast<std::uint32_t>(status));
}

}  // namespace corvane

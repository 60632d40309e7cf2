#include "network/uCvHTTPServer/internal/ReplySender.h"

#include <fmt/core.h>

#include <algorithm>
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

int StatusOf(const EOSError& error) {
    switch (error.ErrorCode) {
        case ERROR_ACCESS_DENIED: return 403;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return 404;
        default: return 500;
    }
}

}  // namespace

void TReplySender::Send() {
    switch (FResponse.FResponseType) {
        case rtText: return SendText();
        case rtMemory: return SendBytes(AsText(FResponse.FResponseBuffer));
        case rtStream: return SendStream();
        case rtFile: return SendFile();
    }
}

void TReplySender::SendText() {
    std::string& text = FResponse.FResponseText;
    if (FResponse.ContentEncoding.empty() || text.empty() ||
        !Contains(FWorker.GetHeaderValue(HttpHeaderAcceptEncoding), "deflate")) {
        FResponse.ContentEncoding.clear();
        return SendBytes(text);
    }
    TMemoryStream source(std::move(text));
    TMemoryStream compressed;
    ZlCompressStream(source, compressed);
    FResponse.ContentEncoding = "deflate";
    SendBytes(compressed.Bytes());
}

void TReplySender::SendStream() {
    TStream* const stream = FResponse.FResponseStream.get();
    if (const auto* memory = dynamic_cast<TMemoryStream*>(stream))
        return SendBytes(memory->Bytes());
    if (auto* file = dynamic_cast<TFileStream*>(stream))
        return SendFileRange(*file);
    SendBytes(stream ? stream->ReadAll() : std::string());
}

void TReplySender::SendFile() {
    if (FResponse.FResponseFileName.empty())
        return SendBytes({});

    std::optional<TFileStream> file;
    try {
        file.emplace(FResponse.FResponseFileName, fmOpenRead);
    } catch (const EOSError& error) {
        if (!IsSuccess())
            return SendBytes({});
        SetStatusPage(FResponse, StatusOf(error), "The requested file cannot be read!");
        return SendText();
    }
    SendFileRange(*file);
}

/// All of the file, unless the client has asked for less and may do so.
void TReplySender::SendFileRange(TFileStream& file) {
    const auto size = static_cast<std::uint64_t>(file.GetSize());
    std::optional<TByteRange> range;
    if (FResponse.PartialContent && FResponse.FResponseType == rtFile) {
        FResponse.FHeaders.push_back({"Accept-Ranges", "bytes"});
        if (FWorker.GetRequest().Verb == HttpVerbGET && IsSuccess())
            range = ParseRange(FWorker.GetHeaderValue(HttpHeaderRange), size);
    }

    const auto [start, end] = range.value_or(TByteRange{0, size});
    if (range) {
        SetStatus(start < end ? 206 : 416);
        FResponse.AddUnknownHeader("Content-Range", start < end ? fmt::format("bytes {}-{}/{}", start, end - 1, size)
                                                                : fmt::format("bytes */{}", size));
    }
    if (start == end)
        return SendChunks({}, 0);
    const THTTP_DATA_CHUNK chunk = THTTP_FILE_CHUNK{file.GetHandle(), start, end - start};
    SendChunks({&chunk, 1}, end - start);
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
    const bool keepAlive = FWorker.GetRequest().Version.MinorVersion != 0 ||
                           CvSameText(FWorker.GetHeaderValue(HttpHeaderKeepAlive), "Keep-Alive");
    const std::string length = FResponse.StatusCode != 204 ? std::to_string(contentLength) : "";
    const THTTP_HEADER standardHeaders[] = {{"Content-Type", FResponse.ContentType},
                                            {"Content-Encoding", FResponse.ContentEncoding},
                                            {"Content-Length", length},
                                            {"WWW-Authenticate", FResponse.WwwAuthenticate},
                                            {"Keep-Alive", keepAlive ? "Keep-Alive" : ""}};
    for (const THTTP_HEADER& header : standardHeaders)
        if (!header.Value.empty())
            FResponse.FHeaders.push_back(header);

    std::uint64_t bytesSent = 0;
    FWorker.SendHttpResponse(keepAlive ? 0 : HTTP_SEND_RESPONSE_FLAG_DISCONNECT,
                             {.StatusCode = static_cast<std::uint16_t>(FResponse.StatusCode),
                              .Reason = FResponse.StatusDescription,
                              .Headers = FResponse.FHeaders,
                              .EntityChunks = chunks},
                             bytesSent);
}

void TReplySender::SetStatus(int status) {
    FResponse.StatusCode = status;
    FResponse.StatusDescription = HttpStatusMsg(static_cast<std::uint32_t>(status));
}

}  // namespace corvane

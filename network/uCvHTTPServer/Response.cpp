#include "network/uCvHTTPServer/Response.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr size_t cUsualHeaderCount = 16;
constexpr std::string_view cSetCookie = "Set-Cookie";

}  // namespace

TCvHTTPServerResponse::TCvHTTPServerResponse(TCvCustomHTTPServer& server, TCvHTTPServerRequest& request)
    : FServer(server), FRequest(request), FHeaderMemory(request.FReplyMemory), FHeaders(&FHeaderMemory) {
    FHeaders.reserve(cUsualHeaderCount);
}

void TCvHTTPServerResponse::SetResponseType(TCvHTTPServerResponseType type) {
    if (type != rtText)
        FResponseText.clear();
    if (type != rtMemory) {
        FResponseBuffer = {};
        FBufferOwner.reset();
    }
    if (type != rtStream)
        FResponseStream.reset();
    if (type != rtFile)
        FResponseFile.reset();
    FResponseType = type;
}

void TCvHTTPServerResponse::SetResponseText(std::string text) {
    CvAssert(!FResponseStream && FResponseBuffer.data() == nullptr, "The response has a stream or a buffer already!");
    FResponseType = rtText;
    FResponseText = std::move(text);
}

void TCvHTTPServerResponse::SetResponseBuffer(std::span<const std::byte> bytes, std::shared_ptr<const void> owner) {
    CvAssert(FResponseType == rtText || FResponseType == rtMemory, "The response is a stream or a file already!");
    FResponseType = rtMemory;
    FResponseBuffer = bytes;
    FBufferOwner = std::move(owner);
}

void TCvHTTPServerResponse::SetResponseStream(std::shared_ptr<TStream> stream) {
    CvAssert(FResponseType == rtText || FResponseType == rtStream, "The response is a buffer or a file already!");
    FResponseType = rtStream;
    FResponseStream = std::move(stream);
}

void TCvHTTPServerResponse::SetResponseFileName(std::string fileName) {
    CvAssert(FResponseType == rtText || FResponseType == rtFile, "The response is a buffer or a stream already!");
    FResponseType = rtFile;
    FResponseFileName = std::move(fileName);
    FResponseFile.reset();
}

void TCvHTTPServerResponse::SetResponseFile(std::unique_ptr<TFileStream> file) {
    SetResponseFileName(file->GetFileName());
    FResponseFile = std::move(file);
}

void TCvHTTPServerResponse::AddUnknownHeader(std::string_view name, std::string_view value) {
    const std::string_view both = Keep(name, value);
    FHeaders.push_back({both.substr(0, name.size()), both.substr(name.size())});
}

void TCvHTTPServerResponse::AddFixedHeader(TCvFixedText name, TCvFixedText value) {
    FHeaders.push_back({name, value});
}

void TCvHTTPServerResponse::AddCookie(std::string_view name, std::string_view value) {
    const std::string_view cookie = Keep(name, "=", value);
    const auto existing = std::ranges::find_if(FHeaders, [&](const THTTP_HEADER& header) {
        return header.Name == cSetCookie && header.Value.starts_with(cookie.substr(0, name.size() + 1));
    });
    if (existing != FHeaders.end())
        existing->Value = cookie;
    else
        FHeaders.push_back({cSetCookie, cookie});
}

std::string_view TCvHTTPServerResponse::Keep(std::string_view first, std::string_view second, std::string_view third) {
    const size_t size = first.size() + second.size() + third.size();
    char* const start = static_cast<char*>(FHeaderMemory.allocate(size, 1));
    char* end = start + first.copy(start, first.size());
    end += second.copy(end, second.size());
    third.copy(end, third.size());
    return {start, size};
}

}  // namespace corvane

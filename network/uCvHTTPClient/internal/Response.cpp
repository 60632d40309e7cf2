#include <vector>

#include "network/uCvHTTPClient/internal/Request.h"
#include "platform/common/Encoding.h"
#include "platform/common/Zlib.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

void InflateInPlace(TStream& stream) {
    TMemoryStream inflated;
    stream.SetPosition(0);
    ZlDecompressStream(stream, inflated);
    stream.SetSize(0);
    stream.SetPosition(0);
    stream.WriteString(inflated.Bytes());
}

}  // namespace

TCvHTTPResponse::TCvHTTPResponse(std::shared_ptr<const TCvHTTPRequestBase> request,
                                 std::shared_ptr<ICvHTTPRequestHandle> handle, TCvHTTPStatus status)
    : FRequest(std::move(request)), FRequestHandle(std::move(handle)), FStatus(std::move(status)) {
    FResponseHeaders.SetText(Query(HTTP_QUERY_RAW_HEADERS_CRLF));
}

std::string TCvHTTPResponse::Query(std::uint32_t infoLevel, std::string_view name) const {
    return FRequest->GetLibrary().QueryHeaders(FRequestHandle->GetHandle(true), infoLevel, name);
}

std::string TCvHTTPResponse::GetHeaderValue(std::string_view name) const {
    return Query(HTTP_QUERY_CUSTOM, name);
}

std::string TCvHTTPResponse::GetCookieValue(std::string_view name) const {
    for (size_t i = 0; i < FResponseHeaders.Count(); ++i) {
        const TCut cookie = Cut(FResponseHeaders.GetValue(i), "=");
        if (CvSameText(FResponseHeaders.GetName(i), "Set-Cookie") && CvTrim(cookie.Before) == name)
            return std::string(cookie.After);
    }
    return {};
}

bool TCvHTTPResponse::ReadBody(TStream& response) {
    const TCvHTTPLibrary& library = FRequest->GetLibrary();
    const std::string url = FRequest->GetURLForMessages();
    size_t available = library.QueryDataAvailable(FRequestHandle->GetHandle(true), url);
    if (available == 0)
        return false;
    const std::int64_t total = TryStrToInt<std::int64_t>(Query(HTTP_QUERY_CONTENT_LENGTH)).value_or(available);
    std::vector<std::byte> buffer;
    do {
        buffer.resize(available);
        buffer.resize(library.ReadData(FRequestHandle->GetHandle(true), buffer, url));
        response.Write(buffer);
        FRequest->ReportProgress(response, std::ssize(buffer), total);
        available = library.QueryDataAvailable(FRequestHandle->GetHandle(true), url);
    } while (available > 0);
    return true;
}

void TCvHTTPResponse::GetResponseData(TStream& response) {
    if (FReadFailure)
        std::rethrow_exception(FReadFailure);
    try {
        if (ReadBody(response) && CvSameText(CvTrim(FResponseHeaders.ValueOfName("Content-Encoding")), "deflate"))
            InflateInPlace(response);
    } catch (...) {
        FReadFailure = std::current_exception();
        throw;
    }
}

std::string TCvHTTPResponse::GetResponse() {
    if (!FResponseData) {
        TCvStringStream body;
        GetResponseData(body);
        FResponseData = body.GetDataString();
    }
    return *FResponseData;
}

void TCvHTTPResponse::CheckError() {
    if (FStatus.StatusCode == 401 || FStatus.StatusCode == 407)
        FRequest->RaiseLoginFailure(*this);
    if (FStatus.StatusCode < 200 || FStatus.StatusCode > 299)
        throw ECvHTTPException(GetResponse(), FStatus.StatusCode);
}

}  // namespace corvane

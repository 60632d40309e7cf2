#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "network/uCvHTTPServer/Response.h"
#include "network/uCvHTTPServer/ResponseThread.h"

namespace corvane {

/// Sends a finished response, headers and body in one call of the service. What the reply says beyond the response,
/// such as its length, a partial status or a compression, is its own: the response stays as the handler left it.
class TReplySender {
public:
    TReplySender(TCvHTTPServerResponseThread& worker, const TCvHTTPServerResponse& response);

    void Send();

private:
    void SendText();
    void SendStream();
    void SendFile();
    void SendFileRange(const TFileStream& file, std::uint64_t size);
    void SendErrorPage(int status, std::string_view message);
    void SendBytes(std::string_view bytes);
    void SendChunks(std::span<const THTTP_DATA_CHUNK> chunks, std::uint64_t contentLength);

    bool IsSuccess() const { return FStatus >= 200 && FStatus <= 299; }
    void SetStatus(int status);

    TCvHTTPServerResponseThread& FWorker;
    const TCvHTTPServerResponse& FResponse;

    int FStatus;
    std::string_view FReason;
    std::string_view FContentType;
    std::string_view FContentEncoding;
    /// The reply's compression depends on the request's Accept-Encoding.
    bool FVaries = false;
    bool FAcceptsRanges = false;
    std::string FContentRange;
    /// A body that the response does not hold as it is sent: compressed, read from a stream, or an error page.
    std::string FBody;
};

}  // namespace corvane

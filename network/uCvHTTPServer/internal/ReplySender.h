#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "network/uCvHTTPServer/Response.h"
#include "network/uCvHTTPServer/ResponseThread.h"

namespace corvane {

/// Sends a finished response, headers and body in one call of the service. It uses the response up.
class TReplySender {
public:
    TReplySender(TCvHTTPServerResponseThread& worker, TCvHTTPServerResponse& response)
        : FWorker(worker), FResponse(response) {}

    void Send();

private:
    void SendText();
    void SendStream();
    void SendFile();
    void SendFileRange(TFileStream& file);
    void SendBytes(std::string_view bytes);
    void SendChunks(std::span<const THTTP_DATA_CHUNK> chunks, std::uint64_t contentLength);

    bool IsSuccess() const { return FResponse.StatusCode >= 200 && FResponse.StatusCode <= 299; }
    void SetStatus(int status);

    TCvHTTPServerResponseThread& FWorker;
    TCvHTTPServerResponse& FResponse;
};

}  // namespace corvane

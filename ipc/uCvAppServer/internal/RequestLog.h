#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/uCvAppServer/internal/MaskedRequest.h"
#include "network/uCvHTTPServer/Response.h"

namespace corvane {

/// Appends the path without its first slash, and with "-" for each character that no file name may hold.
void AppendPathText(std::string& text, std::string_view path);

/// Logs one request and its reply: nested and with their bodies when both loggers are at the same debug level, and
/// otherwise in a line each. With neither at such a level it does nothing.
class TRequestLog {
public:
    TRequestLog(TCvLogger& requestLogger, TCvLogger& responseLogger, const TCvHTTPServerRequest& request,
                std::string_view rootPath);
    TRequestLog(const TRequestLog&) = delete;
    TRequestLog& operator=(const TRequestLog&) = delete;
    ~TRequestLog();

    void LogReply(const TCvHTTPServerResponse& response);

private:
    void LogBody() const;

    TCvLogger& FRequestLogger;
    TCvLogger& FResponseLogger;
    const TCvHTTPServerRequest& FRequest;
    std::optional<TMaskedRequest> FMasked;
    bool FDetailed = false;
    std::uint64_t FStartTime = 0;
    std::string FPathText;
};

}  // namespace corvane

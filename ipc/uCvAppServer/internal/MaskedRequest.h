#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "ipc/uCvAppServer/internal/Secrets.h"
#include "network/uCvHTTPServer/Request.h"

namespace corvane {

class TCvLogger;

/// A request as a log may show it. Making one is slow, and reads the body.
struct TMaskedRequest {
    TMaskedRequest(const TCvHTTPServerRequest& request, std::string_view rootPath);

    /// Attaches the exception itself only when its message gives nothing away.
    void LogException(TCvLogger& logger, const std::exception& error) const;

    std::string Path;
    std::string Query;
    /// Null when there is none, or it could not be read.
    std::shared_ptr<ICvBodyContent> Body;
    /// Empty for a binary body.
    std::string BodyText;
    /// What has been masked in those.
    TSecrets Secrets;
};

inline constexpr std::string_view cBinaryContentType = "application/octet-stream";

}  // namespace corvane

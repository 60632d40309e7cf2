#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "network/uCvHTTPServer/Response.h"

namespace corvane {

/// An HTML page with just a heading.
std::string ErrorPageText(std::string_view heading);
/// "ERROR 404: message"
std::string StatusHeading(int status, std::string_view message);

/// Each makes the reply an HTML page with just a heading. The headers that were added to it stay.
void SetErrorPage(TCvHTTPServerResponse& response, int status, std::string_view heading);
/// "ERROR 404: message"
void SetStatusPage(TCvHTTPServerResponse& response, int status, std::string_view message);
/// Status 500, and "EClassName: message".
void SetExceptionPage(TCvHTTPServerResponse& response, const std::exception& error);

}  // namespace corvane

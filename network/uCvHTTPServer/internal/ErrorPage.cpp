#include "network/uCvHTTPServer/internal/ErrorPage.h"

#include "platform/common/Codings.h"
#include "platform/rtl/Text.h"

namespace corvane {

std::string ErrorPageText(std::string_view heading) {
    return Concat(R"(<HTML><HEAD> <TITLE>Error</TITLE> <META HTTP-EQUIV="Content-Type" )"
                  R"(CONTENT="text/html; charset=ISO-8859-1"></HEAD><BODY><H1>)",
                  HTMLEncode(heading), "</H1></BODY></HTML>");
}

std::string StatusHeading(int status, std::string_view message) {
    return Concat("ERROR ", std::to_string(status), ": ", message);
}

void SetErrorPage(TCvHTTPServerResponse& response, int status, std::string_view heading) {
    response.StatusCode = status != 0 ? status : 500;
    response.StatusDescription = HttpStatusMsg(static_cast<std::uint32_t>(response.StatusCode));
    response.ContentType = "text/html";
    response.SetResponseType(rtText);
    response.SetResponseText(ErrorPageText(heading));
}

void SetStatusPage(TCvHTTPServerResponse& response, int status, std::string_view message) {
    SetErrorPage(response, status, StatusHeading(status, message));
}

void SetExceptionPage(TCvHTTPServerResponse& response, const std::exception& error) {
    SetErrorPage(response, 500, Concat(ClassNameOf(error), ": ", error.what()));
}

}  // namespace corvane

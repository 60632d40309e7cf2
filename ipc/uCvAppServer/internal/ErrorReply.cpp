// Exceptions as replies, in the format that the client expects.

#include "ipc/uCvAppServer/internal/ErrorReply.h"
#include "ipc/uCvAppServer/internal/MaskedRequest.h"
#include "platform/common/Codings.h"
#include "platform/common/Logging.h"
#include "platform/xml/Values.h"

namespace corvane {
namespace {

/// Clients refuse a status line that is very long.
constexpr size_t cMaxDescriptionLength = 512;

std::string ErrorCodeOf(const std::exception& error, int status) {
    if (const auto* named = dynamic_cast<const ECvAppServerHTTPException*>(&error))
        return named->GetErrorCode();
    const auto* numbered = dynamic_cast<const ECvException*>(&error);
    return std::to_string(numbered ? numbered->GetErrorCode() : status);
}

std::string JSONError(std::string_view className, std::string_view code, std::string_view message) {
    return fmt::format(R"({{"className":"{}","errorCode":"{}","errorMessage":"{}"}})", CvStrToJSON(className),
                       CvStrToJSON(code), CvStrToJSON(message));
}

std::string SOAPError(std::string_view className, std::string_view actor, std::string_view message) {
    return fmt::format(
        "<soap:Envelope xmlns:soap=\"{0}\"><soap:Body><soap:Fault><faultcode>soap:Server</faultcode>"
        "<faultstring>{1}</faultstring><faultActor>{2}</faultActor><detail><faultdetails><errorcode>{3}</errorcode>"
        "<message>{1}</message></faultdetails></detail></soap:Fault></soap:Body></soap:Envelope>",
        cSOAPEnvelopeNamespace, CvStrToXML(message), CvStrToXML(actor), CvStrToXML(className));
}

std::string XMLError(std::string_view className, std::string_view code, std::string_view message) {
    return fmt::format(
        "<Error><ClassName>{}</ClassName><ErrorCode>{}</ErrorCode><ErrorMessage>{}</ErrorMessage></Error>",
        CvStrToXML(className), CvStrToXML(code), CvStrToXML(message));
}

std::string HTMLError(std::string_view className, std::string_view message) {
    // Only a prefix is dropped: the standard library's exceptions have none.
    if (className.starts_with("ECv"))
        className.remove_prefix(3);
    else if (className.size() > 1 && className[0] == 'E')
        className.remove_prefix(1);
    return fmt::format("<html><body><h2>Error: {}</h2><div>{}</div></body></html>", HTMLEncode(className),
                       HTMLEncode(message));
}

void LogError(const TEndpointCall& call, const std::exception& error, bool isHTTPError) {
    TCvLogger& logger = call.Server.GetLogger();
    if (!logger.IsEnabled(isHTTPError ? llWarning : llError))
        return;
    const TMaskedRequest masked(call.Request, call.Server.GetServiceRootPath());
    if (isHTTPError)
        logger.Log(llWarning, masked.Secrets.Hide(error.what()));
    else
        masked.LogException(logger, error);
}

std::string ErrorCallback(const TEndpointCall& call) {
    if (std::string error = call.QueryParams.ValueOfField("error"); IsCallbackName(error))
        return error;
    const std::string success = call.QueryParams.ValueOfField("success");
    return IsCallbackName(success) ? success + "Error" : "onError";
}

std::string ErrorBody(const TEndpointCall& call, const std::exception& error) {
    const std::string& type = call.Response.ContentType;
    const std::string className = ClassNameOf(error);
    const std::string code = ErrorCodeOf(error, call.Response.StatusCode);
    const std::string_view message = error.what();
    if (type.starts_with("application/json"))
        return JSONError(className, code, message);
    if (CvSameText(call.Route.Protocol, "soap"))
        return SOAPError(className, call.Route.Tail, message);
    if (ContainsText(type, "xml"))
        return XMLError(className, code, message);
    if (type.starts_with("text/html"))
        return HTMLError(className, message);
    if (type.starts_with(cJSONPContentType))
        return Concat(ErrorCallback(call), "(", JSONError(className, code, message), ")");
    return std::string(message);
}

}  // namespace

void AnswerError(const TEndpointCall& call, const std::exception& error) {
    const auto* httpError = dynamic_cast<const ECvHTTPException*>(&error);
    LogError(call, error, httpError != nullptr);
    const std::string description =
        httpError ? httpError->GetMessage() : Concat("Internal Server Error (", ClassNameOf(error), ")");
    TCvHTTPServerResponse& response = call.Response;
    response.StatusCode = httpError ? httpError->GetHTTPStatus().StatusCode : 500;
    response.StatusDescription = HTTPEncode(std::string_view(description).substr(0, cMaxDescriptionLength));
    call.SetText(ErrorBody(call, error));
    if (call.Server.OnException)
        call.Server.OnException(error, response);
}

}  // namespace corvane

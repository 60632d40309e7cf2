#include "network/uCvHTTPClient/Exceptions.h"

#include "network/uCvHTTPClient/internal/Binding.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

std::string ComposeMessage(std::string_view sender, TErrorCode errorCode, std::string_view errorMsg,
                           std::string_view serverError) {
    std::string message =
        Concat("The call to \"", sender, "\" failed with errorcode \"", std::to_string(errorCode), "\"!");
    if (!errorMsg.empty() && errorMsg != UnknownErrorMsg(errorCode))
        message.append("\r\n").append(errorMsg);
    if (!serverError.empty())
        message.append("\r\n").append(serverError);
    return message;
}

}  // namespace

ECvHTTPClientApiException::ECvHTTPClientApiException(std::string_view sender, TErrorCode errorCode,
                                                     std::string_view errorMsg, std::string_view serverError)
    : ECvHTTPApiException(std::string(sender), ComposeMessage(sender, errorCode, errorMsg, serverError),
                          static_cast<int>(errorCode)),
      FServerError(serverError) {}

}  // namespace corvane

#include "platform/mapi/Types.h"

#include "platform/rtl/Text.h"

namespace corvane {

bool ModuleContainsClientExceptionHandler = false;

ECvMAPIException CreateCvMAPIException(HRESULT code, std::string_view format,
                                       std::initializer_list<std::string_view> args) {
    std::string message;
    for (const std::string_view arg : args) {
        const TCut cut = Cut(format, "%s");
        message += Concat(cut.Before, arg);
        format = cut.After;
    }
    return {message.append(format), code};
}

ECvMAPIException NotLoggedOnError(std::string_view operation) {
    return CreateCvMAPIException(MAPI_E_NOT_INITIALIZED, "%s failed, because the session is not logged on!",
                                 {operation});
}

HRESULT NoSupport(std::string_view operation) {
    return MAPICall(
        [&] { throw CreateCvMAPIException(MAPI_E_NO_SUPPORT, "%s is not supported by this session!", {operation}); });
}

}  // namespace corvane

#pragma once

// What the checked wrappers of the two platform libraries share.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/uCvHTTPClient/HeaderModifiers.h"
#include "network/uCvHTTPClient/Interfaces.h"
#include "platform/httpclient/Internet.h"

namespace corvane {

std::string UnknownErrorMsg(TErrorCode code);

/// Raises the exception that goes with a result code, if any.
template <class ETimeOut, class EConnect, class EOther>
void CheckResult(std::string_view sender, TErrorCode code, std::string (*errorMsg)(TErrorCode),
                 std::string_view serverError) {
    switch (code) {
        case NO_ERROR: return;
        case ERROR_INTERNET_TIMEOUT: throw ETimeOut(sender, code, errorMsg(code), serverError);
        case ERROR_INTERNET_OPERATION_CANCELLED: throw EAbort(errorMsg(code));
        case ERROR_INTERNET_CANNOT_CONNECT:
        case ERROR_INTERNET_CONNECTION_ABORTED:
        case ERROR_INTERNET_CONNECTION_RESET: throw EConnect(sender, code, errorMsg(code), serverError);
        default: throw EOther(sender, code, serverError);
    }
}

/// The platform's bits for a set; `bits` has them by ordinal.
template <class Enum>
std::uint32_t BitsOf(TCvSet<Enum> set, std::span<const std::uint32_t> bits) {
    std::uint32_t result = 0;
    for (size_t i = 0; i < bits.size(); ++i)
        if (set.Contains(static_cast<Enum>(i)))
            result |= bits[i];
    return result;
}

std::uint32_t BitsOf(THTTP_ADDREQ_FLAGS modifiers);
std::uint32_t BitsOf(TCvHTTPSecurityFlags flags);
std::uint32_t OpenTypeOf(TCvHTTPAccessType accessType);

/// Splits at semicolons, but leaves a parameter such as "q=0.5" with its type. An empty text accepts everything.
std::vector<std::string> SplitAcceptTypes(std::string_view acceptTypes);

}  // namespace corvane

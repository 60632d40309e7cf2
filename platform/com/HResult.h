#pragma once

// No exception crosses a COM interface. `SafeCall` turns it into a result code on one side, and `OleCheck` turns that
// back into an exception with the same text on the other.

#include <cstdint>
#include <exception>
#include <string>

#include "platform/rtl/Exception.h"

namespace corvane {

/// The result of an interface method. The high bit means failure.
using HRESULT = std::uint32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = 0x80004001;
inline constexpr HRESULT E_NOINTERFACE = 0x80004002;
inline constexpr HRESULT E_POINTER = 0x80004003;
inline constexpr HRESULT E_FAIL = 0x80004005;
inline constexpr HRESULT E_UNEXPECTED = 0x8000FFFF;
inline constexpr HRESULT E_INVALIDARG = 0x80070057;
inline constexpr HRESULT RPC_E_DISCONNECTED = 0x80010108;
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = 0x80020003;
inline constexpr HRESULT DISP_E_TYPEMISMATCH = 0x80020005;
inline constexpr HRESULT DISP_E_UNKNOWNNAME = 0x80020006;
inline constexpr HRESULT DISP_E_BADINDEX = 0x8002000B;
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = 0x8002000E;
inline constexpr HRESULT STG_E_INVALIDFUNCTION = 0x80030001;
inline constexpr HRESULT STG_E_SEEKERROR = 0x80030019;
inline constexpr HRESULT STG_E_WRITEFAULT = 0x8003001D;
inline constexpr HRESULT STG_E_READFAULT = 0x8003001E;
inline constexpr HRESULT STG_E_REVERTED = 0x80030102;
inline constexpr HRESULT CONNECT_E_NOCONNECTION = 0x80040200;
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = 0x80080005;

constexpr bool Failed(HRESULT result) {
    return (result & 0x80000000) != 0;
}

/// An interface method failed.
class EOleException : public Exception {
public:
    EOleException(std::string message, HRESULT errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}

    HRESULT ErrorCode;
};

/// Leaves the text of a failure for the calling thread's next `OleCheck` or `TakeErrorInfo`, and returns the code.
HRESULT SetErrorInfo(HRESULT code, std::string description);
/// The text that was left for this failure, or else a general one.
std::string TakeErrorInfo(HRESULT code);

/// Raises EOleException for a failure.
inline void OleCheck(HRESULT result) {
    if (Failed(result))
        throw EOleException(TakeErrorInfo(result), result);
}

/// Runs the body of an interface method. An EOleException keeps its code; anything else gives `otherwise`.
template <class Body>
HRESULT SafeCall(Body&& body, HRESULT otherwise = E_UNEXPECTED) {
    try {
        body();
        return S_OK;
    } catch (const EOleException& error) {
        return SetErrorInfo(error.ErrorCode, error.what());
    } catch (const std::exception& error) {
        return SetErrorInfo(otherwise, error.what());
    } catch (...) {
        return SetErrorInfo(otherwise, "An unknown exception was raised!");
    }
}

/// The same for a method of a component, where every exception gives E_UNEXPECTED.
template <class Body>
HRESULT ComponentSafeCall(Body&& body) {
    const HRESULT result = SafeCall(body);
    return Failed(result) ? SetErrorInfo(E_UNEXPECTED, TakeErrorInfo(result)) : result;
}

/// Hands a failure that has no caller to go to over to the application's exception handler. Ignores a success. Never
/// raises: should the handler itself raise, both texts go to the standard error.
void ReportFailure(HRESULT result);

}  // namespace corvane

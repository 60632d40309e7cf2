/*
 * Carries the text of a failure beside its bare result code. SetErrorInfo stores it in a slot,
 * TakeErrorInfo empties that slot, and ReportFailure passes the outcome to the application.
 */
#include "platform/com/HResult.h"

#include <fmt/core.h>

#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/rtl/Application.h"

namespace corvane {
namespace {

struct TErrorInfo {
    HRESULT Code = S_OK;
    std::string Description;
};

// One slot per thread, so a text must be taken on the thread that left it, before another failure
// there replaces it.
thread_local TErrorInfo lastError;

constexpr std::pair<HRESULT, std::string_view> cGeneralTexts[] = {
    {E_NOTIMPL, "Not implemented."},
    {E_NOINTERFACE, "No such interface supported."},
    {CONNECT_E_NOCONNECTION, "There is no such event connection."},
    {STG_E_INVALIDFUNCTION, "The stream does not offer this operation."},
};

}  // namespace

HRESULT SetErrorInfo(HRESULT code, std::string description) {
    lastError = {code, std::move(description)};
    return code;
}

std::string TakeErrorInfo(HRESULT code) {
    // The slot is emptied even when the codes differ, so a stale text cannot turn up with a later
    // failure. Without a match, E_FAIL reads "OLE error 80004005."
    if (TErrorInfo info = std::exchange(lastError, {}); info.Code == code && !info.Description.empty())
        return std::move(info.Description);
    for (const auto& [known, text] : cGeneralTexts)
        if (known == code)
            return std::string(text);
    return fmt::format("OLE error {:08X}.", code);
}

void ReportFailure(HRESULT result) {
    if (!Failed(result))
        return;
    const EOleException failure(TakeErrorInfo(result), result);
    try {
        Application().HandleException(failure);
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}: {}\nThe exception handler failed on it: {}\n", ClassNameOf(failure), failure.what(),
                   error.what());
    } catch (...) {
        fmt::print(stderr, "{}: {}\n", ClassNameOf(failure), failure.what());
    }
}

}  // namespace corvane

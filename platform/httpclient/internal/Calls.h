#pragma once

// The handles, and the calls that both sets of entry points make in the same way.

#include <memory>
#include <new>
#include <span>

#include "platform/httpclient/internal/Request.h"

namespace corvane::httpclient {

HINTERNET MakeHandle(std::shared_ptr<TInternetObject> object);
/// Fails for a handle that is not open.
std::shared_ptr<TInternetObject> FindObject(HINTERNET handle);

/// Runs the body of an entry point, and returns its result code.
template <class Body>
TErrorCode Guarded(Body body) {
    try {
        body();
        return NO_ERROR;
    } catch (const TFailure& failure) {
        return failure.Code;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

/// The same for a body that works on the object behind a handle, which it gets as a std::shared_ptr.
template <class Object, class Body>
TErrorCode With(HINTERNET handle, Body body) {
    return Guarded([&] {
        const auto object = std::dynamic_pointer_cast<Object>(FindObject(handle));
        Require(object != nullptr, ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        body(object);
    });
}

TErrorCode OpenSession(TSettings settings, std::string_view userAgent, std::uint32_t accessType, std::string_view proxy,
                       std::string_view proxyBypass, std::uint32_t flags, HINTERNET& session);
TErrorCode CloseHandle(HINTERNET handle);
TErrorCode AddRequestHeaders(HINTERNET request, std::string_view headers, std::uint32_t modifiers);
TErrorCode QueryHeaders(HINTERNET request, std::uint32_t infoLevel, std::string_view name, size_t index,
                        std::string& value);
TErrorCode QueryDataAvailable(HINTERNET request, size_t& available);
TErrorCode ReadData(HINTERNET request, std::span<std::byte> buffer, size_t& read);

/// The options that have the same number in both sets, and the connect time-out, whose number is given.
void SetCommonOption(TSettings& settings, std::uint32_t option, std::uint32_t connectTimeOutOption,
                     const TInternetOptionValue& value);
TInternetOptionValue QueryCommonOption(TInternetObject& object, std::uint32_t option,
                                       std::uint32_t connectTimeOutOption);
void SetClientCertificate(TSettings& settings, const TInternetOptionValue& value);

/// Fails for a value of the other type.
template <class Value>
const Value& As(const TInternetOptionValue& value) {
    Require(std::holds_alternative<Value>(value), ERROR_INVALID_PARAMETER);
    return std::get<Value>(value);
}

}  // namespace corvane::httpclient

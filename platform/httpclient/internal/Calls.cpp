#include "platform/httpclient/internal/Calls.h"

#include <unordered_map>

#include "platform/rtl/Immortal.h"

namespace corvane::httpclient {
namespace {

struct THandleTable {
    std::unordered_map<HINTERNET, std::shared_ptr<TInternetObject>> Objects;
    std::uint64_t LastHandle = 0;
};

TCvThreadSafeObject<THandleTable>::TLocked LockHandleTable() {
    static TImmortal<TCvThreadSafeObject<THandleTable>> table;
    return table->Lock();
}

std::uint32_t& NumberOption(TSettings& settings, std::uint32_t option, std::uint32_t connectTimeOutOption) {
    switch (option) {
        case INTERNET_OPTION_SEND_TIMEOUT: return settings.SendTimeOut;
        case INTERNET_OPTION_RECEIVE_TIMEOUT: return settings.ReceiveTimeOut;
        case INTERNET_OPTION_SECURITY_FLAGS: return settings.Tls.Waivers;
        default: Require(option == connectTimeOutOption, ERROR_INTERNET_INVALID_OPTION); return settings.ConnectTimeOut;
    }
}

}  // namespace

HINTERNET MakeHandle(std::shared_ptr<TInternetObject> object) {
    const auto table = LockHandleTable();
    const HINTERNET handle{++table->LastHandle};
    table->Objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<TInternetObject> FindObject(HINTERNET handle) {
    const auto table = LockHandleTable();
    Require(handle != HINTERNET::None && handle <= HINTERNET{table->LastHandle}, ERROR_INVALID_HANDLE);
    // To the caller it is all one whether another thread closed the handle just before this call or during it.
    const auto found = table->Objects.find(handle);
    Require(found != table->Objects.end(), ERROR_INTERNET_OPERATION_CANCELLED);
    return found->second;
}

TErrorCode OpenSession(TSettings settings, std::string_view userAgent, std::uint32_t accessType, std::string_view proxy,
                       std::string_view proxyBypass, std::uint32_t flags, HINTERNET& session) {
    return Guarded([&] {
        Require(!(flags & INTERNET_FLAG_ASYNC), ERROR_NOT_SUPPORTED);
        Require(accessType != INTERNET_OPEN_TYPE_PROXY || !proxy.empty(), ERROR_INVALID_PARAMETER);
        session =
            MakeHandle(std::make_shared<TSession>(std::move(settings), userAgent, accessType, proxy, proxyBypass));
    });
}

TErrorCode CloseHandle(HINTERNET handle) {
    const auto entry = LockHandleTable()->Objects.extract(handle);
    if (!entry)
        return ERROR_INVALID_HANDLE;
    entry.mapped()->Close();
    return NO_ERROR;
}

TErrorCode AddRequestHeaders(HINTERNET request, std::string_view headers, std::uint32_t modifiers) {
    return With<TRequest>(request, [&](const auto& object) { object->GetHead().AddLines(headers, modifiers); });
}

TErrorCode QueryHeaders(HINTERNET request, std::uint32_t infoLevel, std::string_view name, size_t index,
                        std::string& value) {
    return With<TRequest>(request, [&](const auto& object) {
        const THead& head = infoLevel & HTTP_QUERY_FLAG_REQUEST_HEADERS ? object->GetHead() : object->GetResponse();
        value = head.Query(infoLevel & ~HTTP_QUERY_FLAG_REQUEST_HEADERS, name, index);
    });
}

TErrorCode QueryDataAvailable(HINTERNET request, size_t& available) {
    return With<TRequest>(request, [&](const auto& object) { available = object->GetBody().WaitForData(); });
}

TErrorCode ReadData(HINTERNET request, std::span<std::byte> buffer, size_t& read) {
    return With<TRequest>(request, [&](const auto& object) { read = object->GetBody().Read(buffer); });
}

void SetCommonOption(TSettings& settings, std::uint32_t option, std::uint32_t connectTimeOutOption,
                     const TInternetOptionValue& value) {
    std::uint32_t& number = NumberOption(settings, option, connectTimeOutOption);
    number = As<std::uint32_t>(value);
}

TInternetOptionValue QueryCommonOption(TInternetObject& object, std::uint32_t option,
                                       std::uint32_t connectTimeOutOption) {
    if (option != INTERNET_OPTION_URL)
        return NumberOption(*object.Settings.Lock(), option, connectTimeOutOption);
    const auto* request = dynamic_cast<TRequest*>(&object);
    Require(request, ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return request->GetUrl().GetText();
}

void SetClientCertificate(TSettings& settings, const TInternetOptionValue& value) {
    CheckClientCertificate(As<std::string>(value));
    settings.Tls.ClientCertificate = As<std::string>(value);
}

}  // namespace corvane::httpclient

/*
 * Forms the outer layer of the HTTP service, turning plain function calls into calls on the
 * objects that do the work. Calls on queues, sessions, URL groups and prefixes go through
 * CallService to the one TService of the process, which exists from the first HttpInitialize to
 * the last HttpTerminate. Calls on a received request go through CallRequest straight to that
 * record, and configuration calls need neither. On all these paths Guarded turns exceptions from
 * the work into error codes.
 */
#include "platform/httpapi/HttpApi.h"

#include <mutex>
#include <new>

#include "platform/httpapi/internal/Configuration.h"
#include "platform/httpapi/internal/Service.h"
#include "platform/rtl/Library.h"
#include "platform/rtl/Memory.h"

namespace corvane {
namespace {

using httpapi::TRequest;
using httpapi::TService;

// Constant initialisation makes this usable before any dynamic initialiser has run, whatever the
// order of the source files. Mutex guards the other two members, and Service is set exactly while
// Users is above 0.
constinit struct {
    std::mutex Mutex;
    std::shared_ptr<TService> Service;
    unsigned Users = 0;
} process;

/// Turns what a call raises into its result.
template <class Call>
TErrorCode Guarded(Call call) noexcept {
    // The order matters: std::bad_alloc is itself a std::exception and would otherwise end up as
    // ERROR_GEN_FAILURE. Because of noexcept, anything thrown that is not a std::exception ends
    // the process.
    try {
        return call();
    } catch (const EOSError& error) {
        return error.ErrorCode;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (const std::exception&) {
        return ERROR_GEN_FAILURE;
    }
}

template <class Method, class... Args>
TErrorCode CallService(Method method, Args&&... args) {
    // The lock covers just the copying of the pointer. Held during the call, it would let one
    // thread waiting in HttpReceiveHttpRequest block every other call. The copy keeps the service
    // object alive until the call returns, even if HttpTerminate drops it meanwhile.
    std::unique_lock lock(process.Mutex);
    const std::shared_ptr<TService> service = process.Service;
    lock.unlock();
    // Without a service, before HttpInitialize or after the last HttpTerminate, the result is
    // ERROR_INVALID_HANDLE. The arguments are passed as lvalues, so a method's output parameters
    // write to the caller's variables.
    return service ? Guarded([&] { return ((*service).*method)(args...); }) : ERROR_INVALID_HANDLE;
}

template <class Method, class... Args>
TErrorCode CallRequest(THTTP_REQUEST& record, Method method, Args&&... args) {
    // THTTP_REQUEST is a public class that others can create or derive from; only the service's
    // own TRequest has the methods called here. Neither the mutex nor process.Service is involved,
    // so this layer lets a request be used whatever the count of users.
    auto* request = dynamic_cast<TRequest*>(&record);
    return request ? Guarded([&] { return (request->*method)(args...); }) : ERROR_INVALID_PARAMETER;
}

bool AreUsageFlags(std::uint32_t flags) {
    // Accepts 1, 2 and 3; refuses 0, and also 5, because of its unknown bit 4.
    return flags != 0 && (flags & ~(HTTP_INITIALIZE_SERVER | HTTP_INITIALIZE_CONFIG)) == 0;
}

// Registers the entry points by name during static initialisation. A new entry point needs a row
// here too, or a lookup by name will not find it.
const TLibraryRegistration registration(cHttpApiLibrary,
                                        {
                                            {"HttpInitialize", HttpInitialize},
                                            {"HttpTerminate", HttpTerminate},
                                            {"HttpCreateHttpHandle", HttpCreateHttpHandle},
                                            {"HttpCreateRequestQueue", HttpCreateRequestQueue},
                                            {"HttpSetRequestQueueProperty", HttpSetRequestQueueProperty},
                                            {"HttpShutdownRequestQueue", HttpShutdownRequestQueue},
                                            {"HttpCloseRequestQueue", HttpCloseRequestQueue},
                                            {"HttpAddUrl", HttpAddUrl},
                                            {"HttpRemoveUrl", HttpRemoveUrl},
                                            {"HttpCreateServerSession", HttpCreateServerSession},
                                            {"HttpSetServerSessionProperty", HttpSetServerSessionProperty},
                                            {"HttpCloseServerSession", HttpCloseServerSession},
                                            {"HttpCreateUrlGroup", HttpCreateUrlGroup},
                                            {"HttpSetUrlGroupProperty", HttpSetUrlGroupProperty},
                                            {"HttpAddUrlToUrlGroup", HttpAddUrlToUrlGroup},
                                            {"HttpRemoveUrlFromUrlGroup", HttpRemoveUrlFromUrlGroup},
                                            {"HttpCloseUrlGroup", HttpCloseUrlGroup},
                                            {"HttpWaitForDemandStart", HttpWaitForDemandStart},
                                            {"HttpReceiveHttpRequest", HttpReceiveHttpRequest},
                                            {"HttpSetArrivalHint", HttpSetArrivalHint},
                                            {"HttpReceiveRequestEntityBody", HttpReceiveRequestEntityBody},
                                            {"HttpSendHttpResponse", HttpSendHttpResponse},
                                            {"HttpSendResponseEntityBody", HttpSendResponseEntityBody},
                                            {"HttpWaitForDisconnect", HttpWaitForDisconnect},
                                            {"HttpQueryServiceConfiguration", HttpQueryServiceConfiguration},
                                            {"HttpSetServiceConfiguration", HttpSetServiceConfiguration},
                                            {"HttpDeleteServiceConfiguration", HttpDeleteServiceConfiguration},
                                        });

}  // namespace

TErrorCode HttpInitialize(THTTPAPI_VERSION version, std::uint32_t flags) {
    if ((version != HTTPAPI_VERSION_1 && version != HTTPAPI_VERSION_2) || !AreUsageFlags(flags))
        return ERROR_INVALID_PARAMETER;
    return Guarded([] {
        const std::scoped_lock lock(process.Mutex);
        // Only the first user creates the service; later ones just raise the count. The version is
        // checked but not kept, so users of both versions share one service.
        if (process.Users == 0) {
            // Bodies and replies of many megabytes pass through every worker in turn.
            ReturnLargeBlocksWhenFreed();
            process.Service = std::make_shared<TService>();
        }
        // Counted last, so that if creating the service fails, Users stays 0 and the next call
        // tries again.
        ++process.Users;
        return NO_ERROR;
    });
}

TErrorCode HttpTerminate(std::uint32_t flags) {
    return Guarded([&] {
        const std::scoped_lock lock(process.Mutex);
        // Checked before counting down, since Users is unsigned and would wrap from 0 to its
        // largest value. The flags are only validated: they need not match those of the
        // HttpInitialize being undone.
        if (process.Users == 0 || !AreUsageFlags(flags))
            return ERROR_INVALID_PARAMETER;
        // After two HttpInitialize calls, the first HttpTerminate leaves Users at 1 and the
        // service open; the second closes it. The pointer is cleared before Close, and the mutex
        // stays locked throughout, so a concurrent HttpInitialize creates its new service only
        // after the old one has closed.
        if (--process.Users == 0)
            std::exchange(process.Service, nullptr)->Close();
        return NO_ERROR;
    });
}

TErrorCode HttpCreateHttpHandle(THTTP_QUEUE_HANDLE& queue) {
    // Shares CreateQueue with HttpCreateRequestQueue, passing an empty name and asking for a new
    // queue rather than an existing one.
    return CallService(&TService::CreateQueue, "", false, queue);
}

TErrorCode HttpCreateRequestQueue(THTTPAPI_VERSION version, std::string_view name, std::uint32_t flags,
                                  THTTP_QUEUE_HANDLE& queue) {
    if (version != HTTPAPI_VERSION_2)
        return ERROR_INVALID_PARAMETER;
    // Of the flags, only the open-existing bit has an effect here.
    return CallService(&TService::CreateQueue, name, (flags & HTTP_CREATE_REQUEST_QUEUE_FLAG_OPEN_EXISTING) != 0,
                       queue);
}

TErrorCode HttpSetRequestQueueProperty(THTTP_QUEUE_HANDLE queue, THTTP_SERVER_PROPERTY property, std::uint64_t value) {
    // The value travels as a plain number whose meaning depends on the property: a count for the
    // queue length, an enumeration value for the state or the verbosity.
    return CallService(&TService::SetQueueProperty, queue, property, value);
}

TErrorCode HttpShutdownRequestQueue(THTTP_QUEUE_HANDLE queue) {
    // The handle itself stays open, so HttpCloseRequestQueue is still due once the serving threads
    // have been joined.
    return CallService(&TService::ShutDownQueue, queue);
}

TErrorCode HttpCloseRequestQueue(THTTP_QUEUE_HANDLE queue) {
    return CallService(&TService::CloseQueue, queue);
}

TErrorCode HttpAddUrl(THTTP_QUEUE_HANDLE queue, std::string_view prefix) {
    // Registers the prefix directly on a queue, without session or group. TService::AddUrl takes
    // either a queue handle or a group id as the owner, and requests that match this prefix carry
    // the context 0.
    return CallService(&TService::AddUrl, queue, prefix, THTTP_URL_CONTEXT{});
}

TErrorCode HttpRemoveUrl(THTTP_QUEUE_HANDLE queue, std::string_view prefix) {
    return CallService(&TService::RemoveUrl, queue, prefix);
}

TErrorCode HttpCreateServerSession(THTTPAPI_VERSION version, THTTP_SERVER_SESSION_ID& session) {
    // The version is checked first, so a wrong one gives ERROR_INVALID_PARAMETER even when no
    // service exists.
    return version == HTTPAPI_VERSION_2 ? CallService(&TService::CreateSession, session) : ERROR_INVALID_PARAMETER;
}

TErrorCode HttpSetServerSessionProperty(THTTP_SERVER_SESSION_ID session, THTTP_SERVER_PROPERTY property,
                                        std::uint64_t value) {
    return CallService(&TService::SetSessionProperty, session, property, value);
}

TErrorCode HttpCloseServerSession(THTTP_SERVER_SESSION_ID session) {
    return CallService(&TService::CloseSession, session);
}

TErrorCode HttpCreateUrlGroup(THTTP_SERVER_SESSION_ID session, THTTP_URL_GROUP_ID& group) {
    // The group belongs to the session and is closed with it. To get its requests to a receiver,
    // bind it to a queue through HttpSetUrlGroupProperty with HttpServerBindingProperty.
    return CallService(&TService::CreateGroup, session, group);
}

TErrorCode HttpSetUrlGroupProperty(THTTP_URL_GROUP_ID group, THTTP_SERVER_PROPERTY property, std::uint64_t value) {
    return CallService(&TService::SetGroupProperty, group, property, value);
}

TErrorCode HttpAddUrlToUrlGroup(THTTP_URL_GROUP_ID group, std::string_view prefix, THTTP_URL_CONTEXT context) {
    // The context comes back as UrlContext in each request that matches this prefix, so a caller
    // can tell its prefixes apart without comparing URLs.
    return CallService(&TService::AddUrl, group, prefix, context);
}

TErrorCode HttpRemoveUrlFromUrlGroup(THTTP_URL_GROUP_ID group, std::string_view prefix) {
    return CallService(&TService::RemoveUrl, group, prefix);
}

TErrorCode HttpCloseUrlGroup(THTTP_URL_GROUP_ID group) {
    return CallService(&TService::CloseGroup, group);
}

TErrorCode HttpWaitForDemandStart(THTTP_QUEUE_HANDLE queue) {
    size_t ready = 0;
    // The null in place of a request pointer makes Receive wait without taking anything from the
    // queue. The number in `ready` is dropped.
    return CallService(&TService::Receive, queue, nullptr, ready);
}

TErrorCode HttpReceiveHttpRequest(THTTP_QUEUE_HANDLE queue, THttpRequestPtr& request, size_t& ready) {
    // Releases the record of the previous round before waiting; if its reply is not complete, that
    // closes its connection. After a failure the caller finds a null pointer and 0 rather than old
    // values.
    request.reset();
    ready = 0;
    return CallService(&TService::Receive, queue, &request, ready);
}

TErrorCode HttpSetArrivalHint(THTTP_QUEUE_HANDLE queue, std::function<void()> hint) {
    return CallService(&TService::SetArrivalHint, queue, std::move(hint));
}

TErrorCode HttpReceiveRequestEntityBody(THTTP_REQUEST& request, std::span<char> buffer, size_t& received) {
    // Cleared here because CallRequest may refuse the record before any method could set it.
    received = 0;
    return CallRequest(request, &TRequest::ReadBody, buffer, received);
}

TErrorCode HttpSendHttpResponse(THTTP_REQUEST& request, std::uint32_t flags, const THTTP_RESPONSE& response,
                                std::uint64_t& bytesSent) {
    bytesSent = 0;
    return CallRequest(request, &TRequest::SendResponse, flags, response, bytesSent);
}

TErrorCode HttpSendResponseEntityBody(THTTP_REQUEST& request, std::uint32_t flags,
                                      std::span<const THTTP_DATA_CHUNK> chunks, std::uint64_t& bytesSent) {
    // Starts from 0 again, so the count does not include what HttpSendHttpResponse or an earlier
    // call reported.
    bytesSent = 0;
    return CallRequest(request, &TRequest::SendBody, flags, chunks, bytesSent);
}

TErrorCode HttpWaitForDisconnect(THTTP_REQUEST& request, TEvent* event) {
    // Only the event's address is passed on, so the caller must keep the event alive until the
    // wait is over or cancelled.
    return CallRequest(request, &TRequest::WatchDisconnect, event);
}

TErrorCode HttpQueryServiceConfiguration(THTTP_SERVICE_CONFIG_ID list, size_t token,
                                         THTTP_SERVICE_CONFIG_RECORD& record) {
    // Relies on HttpServiceConfigUrlAclInfo being the last list in the enumeration; a list added
    // after it would be refused until this bound is moved.
    if (list > HttpServiceConfigUrlAclInfo)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&] {
        // Each call reads the whole list again, so a record added or deleted between two calls can
        // shift the tokens. With three records, tokens 0 to 2 give one each and 3 gives
        // ERROR_NO_MORE_ITEMS, leaving `record` as it was.
        auto records = httpapi::ReadRecords(list);
        if (token >= records.size())
            return ERROR_NO_MORE_ITEMS;
        record = std::move(records[token]);
        return NO_ERROR;
    });
}

TErrorCode HttpSetServiceConfiguration(const THTTP_SERVICE_CONFIG_RECORD& record) {
    // Works without HttpInitialize, since the records are reached directly and not through the
    // service. The alternative that the variant holds says which list is meant.
    return Guarded([&] { return httpapi::AddRecord(record); });
}

TErrorCode HttpDeleteServiceConfiguration(const THTTP_SERVICE_CONFIG_RECORD& record) {
    return Guarded([&] { return httpapi::DeleteRecord(record); });
}

}  // namespace corvane

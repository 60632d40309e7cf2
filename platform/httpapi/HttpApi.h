#pragma once

// The HTTP service: listens, speaks HTTP/1.1 and TLS, and sorts requests into queues by URL prefix.
//
// The entry points are thread-safe, report failure by their result and raise nothing. The loader offers each under
// its own name in the library cHttpApiLibrary.
//
// The service has no thread of its own. A thread that waits in HttpReceiveHttpRequest or HttpWaitForDemandStart does
// its work: it accepts, reads, finishes replies to slow readers and notices disconnects and time-outs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/httpapi/HttpTypes.h"
#include "platform/rtl/SystemError.h"

namespace corvane {

class TEvent;

inline constexpr std::string_view cHttpApiLibrary = "Httpapi.dll";

/// Counted. The last HttpTerminate closes whatever is still open.
TErrorCode HttpInitialize(THTTPAPI_VERSION version, std::uint32_t flags);
TErrorCode HttpTerminate(std::uint32_t flags);

// Queues

/// Creates a queue without a name.
TErrorCode HttpCreateHttpHandle(THTTP_QUEUE_HANDLE& queue);
/// Creates a queue whose name is unique in the process (ERROR_ALREADY_EXISTS), or opens a further handle on one
/// (ERROR_FILE_NOT_FOUND). Every handle of a queue can receive.
TErrorCode HttpCreateRequestQueue(THTTPAPI_VERSION version, std::string_view name, std::uint32_t flags,
                                  THTTP_QUEUE_HANDLE& queue);
TErrorCode HttpSetRequestQueueProperty(THTTP_QUEUE_HANDLE queue, THTTP_SERVER_PROPERTY property, std::uint64_t value);
/// Releases every thread that waits on the queue or on the client of one of its requests, now or later: receiving
/// gives ERROR_OPERATION_ABORTED, and a body or reply that would have to wait gives ERROR_CONNECTION_INVALID.
/// Call it before joining the threads that serve the queue.
TErrorCode HttpShutdownRequestQueue(THTTP_QUEUE_HANDLE queue);
/// Closes a handle from HttpCreateHttpHandle or HttpCreateRequestQueue. Closing the one that created the queue also
/// shuts the queue down and removes its URLs.
TErrorCode HttpCloseRequestQueue(THTTP_QUEUE_HANDLE queue);

// URLs

/// Sends the requests under a prefix such as "http://+:8080/shop/" to the queue, and listens on its port.
///
/// ERROR_INVALID_PARAMETER: not a prefix. ERROR_ALREADY_EXISTS: registered already. ERROR_SHARING_VIOLATION: the port
/// is in use. ERROR_ACCESS_DENIED: the port is not permitted, or the prefix is reserved for someone else.
TErrorCode HttpAddUrl(THTTP_QUEUE_HANDLE queue, std::string_view prefix);
/// Ignores case. With the last prefix of a port, the port and its connections are closed.
TErrorCode HttpRemoveUrl(THTTP_QUEUE_HANDLE queue, std::string_view prefix);

TErrorCode HttpCreateServerSession(THTTPAPI_VERSION version, THTTP_SERVER_SESSION_ID& session);
TErrorCode HttpSetServerSessionProperty(THTTP_SERVER_SESSION_ID session, THTTP_SERVER_PROPERTY property,
                                        std::uint64_t value);
/// Closes its URL groups too.
TErrorCode HttpCloseServerSession(THTTP_SERVER_SESSION_ID session);

TErrorCode HttpCreateUrlGroup(THTTP_SERVER_SESSION_ID session, THTTP_URL_GROUP_ID& group);
TErrorCode HttpSetUrlGroupProperty(THTTP_URL_GROUP_ID group, THTTP_SERVER_PROPERTY property, std::uint64_t value);
/// As HttpAddUrl and HttpRemoveUrl.
TErrorCode HttpAddUrlToUrlGroup(THTTP_URL_GROUP_ID group, std::string_view prefix, THTTP_URL_CONTEXT context);
TErrorCode HttpRemoveUrlFromUrlGroup(THTTP_URL_GROUP_ID group, std::string_view prefix);
TErrorCode HttpCloseUrlGroup(THTTP_URL_GROUP_ID group);

// Requests

/// Waits until the queue holds a request, and leaves it there.
TErrorCode HttpWaitForDemandStart(THTTP_QUEUE_HANDLE queue);

/// Waits for the next request whose headers and first 64 KiB of body have arrived. The record is as large as the
/// request needs. ERROR_OPERATION_ABORTED or ERROR_INVALID_HANDLE: the queue was shut down or closed.
///
/// `ready` is the number of requests left in the queue: that many further calls by its only receiver return at once.
/// A receiver that hands a burst to workers can thus wake just a few and have each wake the next, provided that it
/// delivers the wake-ups it still owes when `ready` is 0, before it calls again.
TErrorCode HttpReceiveHttpRequest(THTTP_QUEUE_HANDLE queue, THttpRequestPtr& request, std::size_t& ready);

/// Has `hint` called whenever a request for the queue has probably begun to arrive on its own: the one connection that
/// a poll brought news of has more to read, and its last request went to this queue. The request may yet come to
/// nothing. The call comes before the request is read, on the thread that polls, which may be waiting for another
/// queue; it must be quick and must not call the service.
///
/// A later call replaces the hint, and an empty one removes it; shutting the queue down removes it too. Once any of
/// these has returned, the old hint is not running and is not called again.
TErrorCode HttpSetArrivalHint(THTTP_QUEUE_HANDLE queue, std::function<void()> hint);

/// Reads at least one byte of the body, without its chunk framing, waiting for the client when it must.
///
/// ERROR_HANDLE_EOF, with no bytes: the body has ended, or the client ended it short of its Content-Length.
/// ERROR_CONNECTION_INVALID: the client is gone, stalled, or sent a bad or oversized body, which the service has
/// answered itself.
TErrorCode HttpReceiveRequestEntityBody(THTTP_REQUEST& request, std::span<char> buffer, std::size_t& received);

/// Sends the status, the headers and the body's chunks, any number of them, in as few system calls as possible: pass
/// the whole body here when you have it. With HTTP_SEND_RESPONSE_FLAG_MORE_DATA, HttpSendResponseEntityBody goes on;
/// chunks sent with that flag wait for the client, however slow.
///
/// Date, Connection and, for a reply that is complete, Content-Length are added when missing. Control characters in
/// the reason and in values become spaces, and a header whose name is no token is left out. The body of a reply to
/// HEAD, a 204 or a 304 is not sent. What a slow client does not take soon, the service sends later by itself.
///
/// ERROR_CONNECTION_INVALID: the client is gone or the reply is complete already. ERROR_INVALID_PARAMETER, with
/// nothing sent: a range lies outside its file, or the body is longer than its Content-Length.
TErrorCode HttpSendHttpResponse(THTTP_REQUEST& request, std::uint32_t flags, const THTTP_RESPONSE& response,
                                std::uint64_t& bytesSent);
TErrorCode HttpSendResponseEntityBody(THTTP_REQUEST& request, std::uint32_t flags,
                                      std::span<const THTTP_DATA_CHUNK> chunks, std::uint64_t& bytesSent);

/// Has the event set when the request's client disconnects, and returns ERROR_IO_PENDING; ERROR_CONNECTION_INVALID
/// when it is gone already.
///
/// A request has one such wait. It is cancelled by the next call, which may pass null for just that, by the end of
/// the reply and by the request's destruction; after that the event is never touched.
TErrorCode HttpWaitForDisconnect(THTTP_REQUEST& request, TEvent* event);

// Machine-wide configuration. Changes give ERROR_ACCESS_DENIED to a user who may not write the settings.

/// The record at `token`, counted from 0, of one of the lists; ERROR_NO_MORE_ITEMS past its end.
TErrorCode HttpQueryServiceConfiguration(THTTP_SERVICE_CONFIG_ID list, std::size_t token,
                                         THTTP_SERVICE_CONFIG_RECORD& record);
/// ERROR_ALREADY_EXISTS: there is a record with that key. ERROR_NO_SUCH_LOGON_SESSION: the certificate is not in the
/// store or has no key.
TErrorCode HttpSetServiceConfiguration(const THTTP_SERVICE_CONFIG_RECORD& record);
/// Only the record's key counts: its prefix, its address, or its address and port. ERROR_FILE_NOT_FOUND: no such key.
TErrorCode HttpDeleteServiceConfiguration(const THTTP_SERVICE_CONFIG_RECORD& record);

}  // namespace corvane

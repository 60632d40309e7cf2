#pragma once

// The records and constants of the HTTP service, and the types of its entry points, which are bound at run time.

#include <array>
#include <string_view>

#include "platform/httpapi/HttpApi.h"

namespace corvane {

/// The name of each THTTP_HEADER_ID.
inline constexpr std::array<std::string_view, HttpHeaderRequestMaximum + 1> HTTP_KNOWN_REQUEST_HEADERS = {
    "CacheControl",
    "Connection",
    "Date",
    "KeepAlive",
    "Pragma",
    "Trailer",
    "TransferEncoding",
    "Upgrade",
    "Via",
    "Warning",
    "Allow",
    "ContentLength",
    "ContentType",
    "ContentEncoding",
    "ContentLanguage",
    "ContentLocation",
    "ContentMd5",
    "ContentRange",
    "Expires",
    "LastModified",
    "Accept",
    "AcceptCharset",
    "AcceptEncoding",
    "AcceptLanguage",
    "Authorization",
    "Cookie",
    "Expect",
    "From",
    "Host",
    "IfMatch",
    "IfModifiedSince",
    "IfNoneMatch",
    "IfRange",
    "IfUnmodifiedSince",
    "MaxForwards",
    "ProxyAuthorization",
    "Referer",
    "Range",
    "Te",
    "Translate",
    "UserAgent",
    "RequestMaximum"};

using THttpInitialize = decltype(&HttpInitialize);
using THttpTerminate = decltype(&HttpTerminate);
using THttpCreateHttpHandle = decltype(&HttpCreateHttpHandle);
using THttpCreateRequestQueue = decltype(&HttpCreateRequestQueue);
using THttpSetRequestQueueProperty = decltype(&HttpSetRequestQueueProperty);
using THttpShutdownRequestQueue = decltype(&HttpShutdownRequestQueue);
using THttpCloseRequestQueue = decltype(&HttpCloseRequestQueue);
using THttpAddUrl = decltype(&HttpAddUrl);
using THttpRemoveUrl = decltype(&HttpRemoveUrl);
using THttpCreateServerSession = decltype(&HttpCreateServerSession);
using THttpSetServerSessionProperty = decltype(&HttpSetServerSessionProperty);
using THttpCloseServerSession = decltype(&HttpCloseServerSession);
using THttpCreateUrlGroup = decltype(&HttpCreateUrlGroup);
using THttpSetUrlGroupProperty = decltype(&HttpSetUrlGroupProperty);
using THttpAddUrlToUrlGroup = decltype(&HttpAddUrlToUrlGroup);
using THttpRemoveUrlFromUrlGroup = decltype(&HttpRemoveUrlFromUrlGroup);
using THttpCloseUrlGroup = decltype(&HttpCloseUrlGroup);
using THttpWaitForDemandStart = decltype(&HttpWaitForDemandStart);
using THttpReceiveHttpRequest = decltype(&HttpReceiveHttpRequest);
using THttpSetArrivalHint = decltype(&HttpSetArrivalHint);
using THttpReceiveRequestEntityBody = decltype(&HttpReceiveRequestEntityBody);
using THttpSendHttpResponse = decltype(&HttpSendHttpResponse);
using THttpSendResponseEntityBody = decltype(&HttpSendResponseEntityBody);
using THttpWaitForDisconnect = decltype(&HttpWaitForDisconnect);
using THttpQueryServiceConfiguration = decltype(&HttpQueryServiceConfiguration);
using THttpSetServiceConfiguration = decltype(&HttpSetServiceConfiguration);
using THttpDeleteServiceConfiguration = decltype(&HttpDeleteServiceConfiguration);

}  // namespace corvane

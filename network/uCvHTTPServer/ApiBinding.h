#pragma once

// The process-wide, counted binding to the HTTP service. Thread-safe.

#include <cstdint>
#include <string_view>

#include "network/uCvHTTPH.h"

namespace corvane {

/// Version 1 registers URLs on an anonymous queue; version 2 uses a URL group and a short, named queue.
enum TCvHTTPServerVersion : std::uint8_t { HTTPServerV1, HTTPServerV2 };

TCvHTTPServerVersion GetHttpServerVersion();
/// Changing it raises while anything holds the binding.
void SetHttpServerVersion(TCvHTTPServerVersion version);

/// The entry points of the service. Those of the version that is not in use are null.
struct THttpApi {
    THttpInitialize HttpInitialize;
    THttpTerminate HttpTerminate;

    THttpCreateHttpHandle HttpCreateHttpHandle;

    THttpCreateServerSession HttpCreateServerSession;
    THttpCloseServerSession HttpCloseServerSession;
    THttpSetServerSessionProperty HttpSetServerSessionProperty;
    THttpCreateRequestQueue HttpCreateRequestQueue;
    THttpCreateUrlGroup HttpCreateUrlGroup;
    THttpCloseUrlGroup HttpCloseUrlGroup;
    THttpAddUrlToUrlGroup HttpAddUrlToUrlGroup;
    THttpRemoveUrlFromUrlGroup HttpRemoveUrlFromUrlGroup;
    THttpSetUrlGroupProperty HttpSetUrlGroupProperty;
    THttpSetRequestQueueProperty HttpSetRequestQueueProperty;

    THttpQueryServiceConfiguration HttpQueryServiceConfiguration;
    THttpSetServiceConfiguration HttpSetServiceConfiguration;
    THttpDeleteServiceConfiguration HttpDeleteServiceConfiguration;
    THttpAddUrl HttpAddUrl;
    THttpRemoveUrl HttpRemoveUrl;
    THttpSendHttpResponse HttpSendHttpResponse;
    THttpSendResponseEntityBody HttpSendResponseEntityBody;
    THttpReceiveHttpRequest HttpReceiveHttpRequest;
    /// Null in a service without it.
    THttpSetArrivalHint HttpSetArrivalHint;
    THttpReceiveRequestEntityBody HttpReceiveRequestEntityBody;
    THttpWaitForDemandStart HttpWaitForDemandStart;
    THttpWaitForDisconnect HttpWaitForDisconnect;
    THttpShutdownRequestQueue HttpShutdownRequestQueue;
    THttpCloseRequestQueue HttpCloseRequestQueue;
};

/// Takes a reference on the binding; the first loads and initializes the service. A call that raises takes none.
void InitializeHttpApi();
/// Drops a reference; the last one unloads the service.
void ReleaseHttpApi() noexcept;
/// Valid while the caller holds a reference.
const THttpApi& HttpApi();

/// Holds a reference on the binding for as long as it lives.
class THttpApiReference {
public:
    THttpApiReference() { InitializeHttpApi(); }
    THttpApiReference(const THttpApiReference&) = delete;
    THttpApiReference& operator=(const THttpApiReference&) = delete;
    ~THttpApiReference() { ReleaseHttpApi(); }
};

/// Raises ECvHTTPException, with the result as its code, unless the result is NO_ERROR. `message` becomes a second
/// line.
void CheckResult(TErrorCode result, std::string_view message = {});

}  // namespace corvane

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "network/uCvHTTPServer/Server.h"

namespace corvane {

/// All that an active server has in the HTTP service: its request queue and the URLs that lead to it.
class TRegistration {
public:
    /// Raises, and leaves nothing behind, when a binding is no URL or the service refuses it.
    TRegistration(const TStringList& bindings, std::string queueName);
    TRegistration(const TRegistration&) = delete;
    TRegistration& operator=(const TRegistration&) = delete;
    ~TRegistration() { Close(); }

    TCvHTTPServerSSLModes GetSSLModes() const { return FSSLModes; }

    /// As HttpReceiveHttpRequest; for one thread.
    TErrorCode Receive(THttpRequestPtr& request, size_t& ready);
    /// As HttpSetArrivalHint, where the service has it.
    void SetArrivalHint(std::function<void()> hint) const;
    /// Ends every wait for a request or a client, now and later, and removes the hint.
    void Shutdown() const { HttpApi().HttpShutdownRequestQueue(FReqQueue); }

private:
    void AddBindings(const TStringList& bindings);
    void CreateNamedQueue();
    TErrorCode OpenQueueOnDemand();
    void Close();

    THttpApiReference FApi;
    const bool FVersion2 = GetHttpServerVersion() == HTTPServerV2;
    const std::string FQueueName;
    THTTP_QUEUE_HANDLE FReqQueue = 0;
    /// Version 2 receives through a handle of its own.
    THTTP_QUEUE_HANDLE FOpenedQueue = 0;
    THTTP_SERVER_SESSION_ID FServerSessionId = 0;
    THTTP_URL_GROUP_ID FHttpGroupID = 0;
    std::vector<std::string> FUrls;
    TCvHTTPServerSSLModes FSSLModes;
};

}  // namespace corvane

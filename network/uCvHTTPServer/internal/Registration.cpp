#include "network/uCvHTTPServer/internal/Registration.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"

namespace corvane {

namespace {

constexpr std::uint64_t cNamedQueueLength = 10;

}  // namespace

TRegistration::TRegistration(const TStringList& bindings, std::string queueName) : FQueueName(std::move(queueName)) {
    const THttpApi& api = HttpApi();
    TScopeGuard undo([this] { Close(); });
    if (FVersion2) {
        CheckResult(api.HttpCreateServerSession(HTTPAPI_VERSION_2, FServerSessionId));
        CheckResult(api.HttpCreateUrlGroup(FServerSessionId, FHttpGroupID));
        CreateNamedQueue();
    } else {
        CheckResult(api.HttpCreateHttpHandle(FReqQueue));
    }
    AddBindings(bindings);
    undo.Dismiss();
}

void TRegistration::CreateNamedQueue() {
    const THttpApi& api = HttpApi();
    CheckResult(api.HttpCreateRequestQueue(HTTPAPI_VERSION_2, FQueueName, HTTP_CREATE_REQUEST_QUEUE_FLAG_CONTROLLER,
                                           FReqQueue));
    CheckResult(api.HttpSetRequestQueueProperty(FReqQueue, HttpServerStateProperty, HttpEnabledStateActive));
    CheckResult(
        api.HttpSetRequestQueueProperty(FReqQueue, HttpServer503VerbosityProperty, Http503ResponseVerbosityFull));
    CheckResult(api.HttpSetRequestQueueProperty(FReqQueue, HttpServerQueueLengthProperty, cNamedQueueLength));
    CheckResult(api.HttpSetUrlGroupProperty(FHttpGroupID, HttpServerBindingProperty, FReqQueue));
}

void TRegistration::AddBindings(const TStringList& bindings) {
    const THttpApi& api = HttpApi();
    for (const std::string& binding : bindings) {
        const std::string url = LowerCase(binding);
        const TCvURLData data(url);
        CheckResult(FVersion2 ? api.HttpAddUrlToUrlGroup(FHttpGroupID, url, 0) : api.HttpAddUrl(FReqQueue, url),
                    binding);
        FUrls.push_back(url);
        if (data.Scheme == "https")
            FSSLModes.Include(data.Port == 443 ? ssmDefaultSSL : ssmCustomSSL);
    }
}

TErrorCode TRegistration::Receive(THttpRequestPtr& request, size_t& ready) {
    if (FVersion2 && FOpenedQueue == 0)
        if (const TErrorCode result = OpenQueueOnDemand(); result != NO_ERROR)
            return result;
    return HttpApi().HttpReceiveHttpRequest(FVersion2 ? FOpenedQueue : FReqQueue, request, ready);
}

void TRegistration::SetArrivalHint(std::function<void()> hint) const {
    if (HttpApi().HttpSetArrivalHint)
        HttpApi().HttpSetArrivalHint(FReqQueue, std::move(hint));
}

TErrorCode TRegistration::OpenQueueOnDemand() {
    if (const TErrorCode result = HttpApi().HttpWaitForDemandStart(FReqQueue); result != NO_ERROR)
        return result;
    return HttpApi().HttpCreateRequestQueue(HTTPAPI_VERSION_2, FQueueName, HTTP_CREATE_REQUEST_QUEUE_FLAG_OPEN_EXISTING,
                                            FOpenedQueue);
}

void TRegistration::Close() {
    const THttpApi& api = HttpApi();
    for (const std::string& url : FUrls) {
        if (FVersion2)
            api.HttpRemoveUrlFromUrlGroup(FHttpGroupID, url);
        else
            api.HttpRemoveUrl(FReqQueue, url);
    }
    if (FHttpGroupID != 0)
        api.HttpCloseUrlGroup(FHttpGroupID);
    if (FServerSessionId != 0)
        api.HttpCloseServerSession(FServerSessionId);
    for (const THTTP_QUEUE_HANDLE queue : {FOpenedQueue, FReqQueue})
        if (queue != 0)
            api.HttpCloseRequestQueue(queue);
}

}  // namespace corvane

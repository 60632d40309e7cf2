#include "network/uCvHTTPServer/ApiBinding.h"

#include <mutex>

#include "network/uCvHTTPBase.h"
#include "platform/common/System.h"
#include "platform/rtl/Library.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"

namespace corvane {

namespace {

constexpr std::uint32_t cInitializeFlags = HTTP_INITIALIZE_SERVER | HTTP_INITIALIZE_CONFIG;

struct TBinding {
    std::mutex Lock;
    TLibrary Library;
    THttpApi Api{};
    int References = 0;
    TCvHTTPServerVersion Version = HTTPServerV1;
};

TBinding binding;

template <class Function>
void GetHttpApiProc(Function*& procedure, std::string_view name) {
    procedure = binding.Library.GetProcAddress<Function>(name);
    CvAssert(procedure != nullptr, Concat("There is no function ", name, " in ", cHttpApiLibrary, "."));
}

void ResolveVersion2(THttpApi& api) {
    GetHttpApiProc(api.HttpCreateServerSession, "HttpCreateServerSession");
    GetHttpApiProc(api.HttpCloseServerSession, "HttpCloseServerSession");
    GetHttpApiProc(api.HttpSetServerSessionProperty, "HttpSetServerSessionProperty");
    GetHttpApiProc(api.HttpCreateRequestQueue, "HttpCreateRequestQueue");
    GetHttpApiProc(api.HttpCreateUrlGroup, "HttpCreateUrlGroup");
    GetHttpApiProc(api.HttpCloseUrlGroup, "HttpCloseUrlGroup");
    GetHttpApiProc(api.HttpAddUrlToUrlGroup, "HttpAddUrlToUrlGroup");
    GetHttpApiProc(api.HttpRemoveUrlFromUrlGroup, "HttpRemoveUrlFromUrlGroup");
    GetHttpApiProc(api.HttpSetUrlGroupProperty, "HttpSetUrlGroupProperty");
    GetHttpApiProc(api.HttpSetRequestQueueProperty, "HttpSetRequestQueueProperty");
}

void ResolveCommon(THttpApi& api) {
    GetHttpApiProc(api.HttpQueryServiceConfiguration, "HttpQueryServiceConfiguration");
    GetHttpApiProc(api.HttpSetServiceConfiguration, "HttpSetServiceConfiguration");
    GetHttpApiProc(api.HttpDeleteServiceConfiguration, "HttpDeleteServiceConfiguration");
    GetHttpApiProc(api.HttpAddUrl, "HttpAddUrl");
    GetHttpApiProc(api.HttpRemoveUrl, "HttpRemoveUrl");
    GetHttpApiProc(api.HttpSendHttpResponse, "HttpSendHttpResponse");
    GetHttpApiProc(api.HttpSendResponseEntityBody, "HttpSendResponseEntityBody");
    GetHttpApiProc(api.HttpReceiveHttpRequest, "HttpReceiveHttpRequest");
    GetHttpApiProc(api.HttpReceiveRequestEntityBody, "HttpReceiveRequestEntityBody");
    GetHttpApiProc(api.HttpWaitForDemandStart, "HttpWaitForDemandStart");
    GetHttpApiProc(api.HttpWaitForDisconnect, "HttpWaitForDisconnect");
    GetHttpApiProc(api.HttpShutdownRequestQueue, "HttpShutdownRequestQueue");
    GetHttpApiProc(api.HttpCloseRequestQueue, "HttpCloseRequestQueue");
    api.HttpSetArrivalHint =
        binding.Library.GetProcAddress<std::remove_pointer_t<THttpSetArrivalHint>>("HttpSetArrivalHint");
}

void Unload() {
    binding.Api = {};
    binding.Library = {};
}

/// Initializing comes last, so that a failure leaves nothing to terminate.
void Load() {
    THttpApi& api = binding.Api;
    const bool version2 = binding.Version == HTTPServerV2;
    binding.Library = TLibrary(cHttpApiLibrary);
    TScopeGuard undo(Unload);
    GetHttpApiProc(api.HttpInitialize, "HttpInitialize");
    GetHttpApiProc(api.HttpTerminate, "HttpTerminate");
    if (version2)
        ResolveVersion2(api);
    else
        GetHttpApiProc(api.HttpCreateHttpHandle, "HttpCreateHttpHandle");
    ResolveCommon(api);
    CheckResult(api.HttpInitialize(version2 ? HTTPAPI_VERSION_2 : HTTPAPI_VERSION_1, cInitializeFlags));
    undo.Dismiss();
}

}  // namespace

TCvHTTPServerVersion GetHttpServerVersion() {
    const std::scoped_lock lock(binding.Lock);
    return binding.Version;
}

void SetHttpServerVersion(TCvHTTPServerVersion version) {
    const std::scoped_lock lock(binding.Lock);
    if (version == binding.Version)
        return;
    if (binding.References > 0)
        throw Exception("You can not change the version when the Http API is initialized!");
    binding.Version = version;
}

void InitializeHttpApi() {
    const std::scoped_lock lock(binding.Lock);
    if (CvGetWindowsVersion() < 515)
        throw Exception("The Http Server only works on Windows XP SP2 or higher!");
    if (binding.Version == HTTPServerV2 && CvGetWindowsVersion() < 601)
        throw Exception(
            "The Http Server V2 features are only supported by Windows Vista, Windows Server 2008 or newer!");
    if (binding.References == 0)
        Load();
    ++binding.References;
}

void ReleaseHttpApi() noexcept {
    const std::scoped_lock lock(binding.Lock);
    if (binding.References == 0 || --binding.References > 0)
        return;
    binding.Api.HttpTerminate(cInitializeFlags);
    Unload();
}

const THttpApi& HttpApi() {
    return binding.Api;
}

void CheckResult(TErrorCode result, std::string_view message) {
    if (result != NO_ERROR)
        throw ECvHTTPException(
            Concat("System Error: ", SysErrorMessage(result), "!", message.empty() ? "" : "\r\n", message),
            static_cast<int>(result));
}

}  // namespace corvane

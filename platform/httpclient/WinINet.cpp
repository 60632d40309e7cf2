#include "platform/httpclient/WinINet.h"

#include "platform/httpclient/internal/Calls.h"

namespace corvane {

std::uint32_t InternetErrorDlgMessage() {
    static const std::uint32_t message = RegisterWindowMessage("Corvane.InternetErrorDlg");
    return message;
}

namespace wininet {
namespace {

using namespace httpclient;

TInternetObject processDefaults(TSettings{.Tls = {.CheckRevocation = true}});

/// As `With`, but no handle stands for the process's defaults.
template <class Body>
TErrorCode WithOptions(HINTERNET handle, Body body) {
    return Guarded([&] { handle == HINTERNET::None ? body(processDefaults) : body(*FindObject(handle)); });
}

void ApplyOption(TSettings& settings, std::uint32_t option, const TInternetOptionValue& value) {
    switch (option) {
        case INTERNET_OPTION_USERNAME: settings.Server.UserName = As<std::string>(value); break;
        case INTERNET_OPTION_PASSWORD: settings.Server.Password = As<std::string>(value); break;
        case INTERNET_OPTION_PROXY_USERNAME: settings.Proxy.UserName = As<std::string>(value); break;
        case INTERNET_OPTION_PROXY_PASSWORD: settings.Proxy.Password = As<std::string>(value); break;
        case INTERNET_OPTION_CLIENT_CERT_CONTEXT: SetClientCertificate(settings, value); break;
        default: SetCommonOption(settings, option, INTERNET_OPTION_CONNECT_TIMEOUT, value);
    }
}

void ApplyRequestFlags(TSettings& settings, std::uint32_t flags) {
    settings.Cookies = !(flags & INTERNET_FLAG_NO_COOKIES);
    settings.Redirect = !(flags & INTERNET_FLAG_NO_AUTO_REDIRECT);
    settings.UpgradeError =
        flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS ? NO_ERROR : ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR;
    settings.DowngradeError =
        flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP ? NO_ERROR : ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
}

/// Fails unless the user accepts.
void Ask(HWND parent, TRequest& request, std::shared_ptr<TInternetErrorPrompt> prompt) {
    TEvent& cancelled = request.CancelledEvent();
    const std::intptr_t answer =
        SendMessage(parent, {.Msg = InternetErrorDlgMessage(), .Payload = std::move(prompt)}, &cancelled);
    Require(!cancelled.IsSet(), ERROR_INTERNET_OPERATION_CANCELLED);
    Require(answer != ieaUnanswered, ERROR_INVALID_HANDLE);
    Require(answer == ieaAccept, ERROR_INTERNET_DIALOG_CANCELLED);
}

/// Returns whether the answer has changed the request.
bool RunDialog(HWND parent, TRequest& request, TErrorCode error, bool allowContinue) {
    const int status = error ? 0 : request.GetResponse().GetStatus();
    if (!error && status != 401 && status != 407)
        return false;
    const auto prompt = std::make_shared<TInternetErrorPrompt>(TInternetErrorPrompt{
        error ? error : ERROR_INTERNET_LOGIN_FAILURE, request.GetUrl().GetText(), allowContinue, status == 407});
    Ask(parent, request, prompt);

    if (error == ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR || error == ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR) {
        if (allowContinue)
            request.AcceptRefusedRedirect();
        return allowContinue;
    }
    TLogon logon{prompt->UserName, prompt->Password};
    if (error || logon.IsEmpty())
        return false;
    if (status == 407)
        request.Settings.Lock()->Proxy = std::move(logon);
    else
        request.SetLogonForCurrentOrigin(std::move(logon));
    return true;
}

}  // namespace

TErrorCode InternetOpenW(std::string_view userAgent, std::uint32_t accessType, std::string_view proxy,
                         std::string_view proxyBypass, std::uint32_t flags, HINTERNET& session) {
    TSettings settings = *processDefaults.Settings.Lock();
    return OpenSession(std::move(settings), userAgent, accessType, proxy, proxyBypass, flags, session);
}

TErrorCode InternetConnectW(HINTERNET session, std::string_view serverName, std::uint16_t port,
                            std::string_view userName, std::string_view password, std::uint32_t service,
                            std::uint32_t flags, HINTERNET& connection) {
    return With<TSession>(session, [&](const auto& object) {
        Require(service == INTERNET_SERVICE_HTTP && !(flags & INTERNET_FLAG_PASSIVE), ERROR_NOT_SUPPORTED);
        const auto made = std::make_shared<TConnection>(object, serverName, port);
        made->Settings.Lock()->Server = {std::string(userName), std::string(password)};
        connection = MakeHandle(made);
    });
}

TErrorCode InternetSetOptionW(HINTERNET handle, std::uint32_t option, const TInternetOptionValue& value) {
    return WithOptions(handle, [&](TInternetObject& object) { ApplyOption(*object.Settings.Lock(), option, value); });
}

TErrorCode InternetQueryOptionW(HINTERNET handle, std::uint32_t option, TInternetOptionValue& value) {
    return WithOptions(handle, [&](TInternetObject& object) {
        value = QueryCommonOption(object, option, INTERNET_OPTION_CONNECT_TIMEOUT);
    });
}

TErrorCode InternetCloseHandle(HINTERNET handle) {
    return CloseHandle(handle);
}

TErrorCode InternetQueryDataAvailable(HINTERNET request, size_t& available) {
    return QueryDataAvailable(request, available);
}

TErrorCode InternetReadFile(HINTERNET request, std::span<std::byte> buffer, size_t& read) {
    return ReadData(request, buffer, read);
}

TErrorCode InternetErrorDlg(HWND parent, HINTERNET request, TErrorCode error, std::uint32_t flags) {
    bool changed = false;
    const TErrorCode result = With<TRequest>(request, [&](const auto& object) {
        changed = RunDialog(parent, *object, error, flags & FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS);
    });
    return changed ? ERROR_INTERNET_FORCE_RETRY : result;
}

TErrorCode HttpOpenRequestW(HINTERNET connection, std::string_view verb, std::string_view objectName,
                            std::string_view version, std::string_view referrer,
                            std::span<const std::string> acceptTypes, std::uint32_t flags, HINTERNET& request) {
    return With<TConnection>(connection, [&](const auto& object) {
        const auto made = std::make_shared<TRequest>(object, verb, objectName, version, referrer, acceptTypes,
                                                     flags & (INTERNET_FLAG_SECURE | INTERNET_FLAG_PRAGMA_NOCACHE));
        ApplyRequestFlags(*made->Settings.Lock(), flags);
        request = MakeHandle(made);
    });
}

TErrorCode HttpAddRequestHeadersW(HINTERNET request, std::string_view headers, std::uint32_t modifiers) {
    return AddRequestHeaders(request, headers, modifiers);
}

TErrorCode HttpSendRequestW(HINTERNET request, std::string_view body) {
    return With<TRequest>(request, [&](const auto& object) {
        object->Send(body);
        object->ReceiveResponse();
    });
}

TErrorCode HttpQueryInfoW(HINTERNET request, std::uint32_t infoLevel, std::string_view name, size_t index,
                          std::string& value) {
    return QueryHeaders(request, infoLevel, name, index, value);
}

}  // namespace wininet
}  // namespace corvane

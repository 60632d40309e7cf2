#include "network/uCvHTTPClient/internal/RedirectServer.h"

#include "network/uCvWinINet.h"
#include "platform/common/Codings.h"
#include "platform/common/Crypto.h"
#include "platform/common/System.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr TMilliSeconds cBrowserTimeOut = 30'000;
constexpr std::string_view cSelfTestQuery = "test";

/// A browser keeps the fragment, in which the implicit grant returns its token, to itself. This sends it as a query.
constexpr std::string_view cPageScript = "<script>\r\n"
                                         "  let l\r\n"
                                         "  l = window.location.href\r\n"
                                         "  if (l.indexOf(\"#\") == -1) {\r\n"
                                         "    window.close()\r\n"
                                         "  } else {\r\n"
                                         "    window.location.href = l.replace(\"#\", \"?\")\r\n"
                                         "  }\r\n"
                                         "</script>";

std::string PrefixOf(std::string_view url) {
    const size_t lastSlash = url.rfind('/');
    const bool hasPath = lastSlash > url.find("//") + 1;
    return hasPath ? std::string(url.substr(0, lastSlash + 1)) : Concat(url, "/");
}

}  // namespace

std::string_view QueryValue(std::string_view query, std::string_view name) {
    for (const std::string_view parameter : CvTokenize(query, '&'))
        if (const TCut pair = Cut(parameter, "="); CvSameText(pair.Before, name))
            return pair.After;
    return {};
}

void CheckRedirectURL(std::string_view url, const char* whenEmpty, const char* whenNotLocal) {
    if (url.empty())
        throw Exception(whenEmpty);
    if (!StartsText(url, "http://localhost:") && !StartsText(url, "http://127.0.0.1:"))
        throw Exception(whenNotLocal);
    if (url.ends_with('/'))
        throw Exception(R"(The OAuth redirect may not end with "/"!)");
}

TCvRedirectServer::TCvRedirectServer(std::string_view redirectURL, std::string_view message)
    : FRedirectURL(redirectURL), FMessage(message), FState(CvHexEncode(CvRandomBytes(16))) {
    SetBindings({PrefixOf(redirectURL)});
    SetActive(true);
}

void TCvRedirectServer::SelfTest() const {
    // A proxy would look for the address on its own machine.
    TCvWinINetClient client;
    client.SetAccessType(atDirect);
    if (client.Request(httpGET, Concat(FRedirectURL, "?", cSelfTestQuery), false)->GetStatus().StatusCode != 200)
        throw ECvHTTPAuthenticationFailure(authOAuth2, "Failed to start the local redirect service!", 401);
}

std::string TCvRedirectServer::Authorize(std::string_view authorizeURL,
                                         const std::shared_ptr<ICvHTTPOAuthAutorizeForm>& form) {
    const std::string url = Concat(authorizeURL, "&state=", FState);
    *FLogOn.Lock() = {.InBrowser = !form, .Form = form};
    if (form) {
        try {
            form->OpenAuthorizeURL(url);
        } catch (...) {
            form->CloseForm();
            throw;
        }
        form->CloseForm();
    } else {
        CvShellExecOpenWebSite(url);
        if (FRedirected.WaitFor(cBrowserTimeOut) == wrTimeout)
            throw ECvHTTPAuthenticationFailure(authOAuth2,
                                               "Failed to get an access token withing the specified timeout!", 401);
    }
    return FLogOn.Lock()->Query;
}

void TCvRedirectServer::DoOnResponseRaw(TCvHTTPServerResponseThread& responseThread) {
    bool redirected = false;
    {
        // Only when the page has gone out, since the end of the wait stops this server.
        const TScopeGuard endWait([&] {
            if (redirected)
                FRedirected.SetEvent();
        });
        DoOnResponse(responseThread, [&](auto&, auto& request, auto& response) {
            redirected = HTTPServerOnResponse(request, response);
        });
    }
    const auto form = FLogOn.Lock()->Form;
    if (redirected && form)
        form->CloseForm();
}

bool TCvRedirectServer::HTTPServerOnResponse(const TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
    const auto logOn = FLogOn.Lock();
    response.SetResponseText(Concat("<html><body>", FMessage, logOn->InBrowser ? cPageScript : "", "</body></html>"));
    const std::string& query = request.UrlData.QueryString;
    if (query.empty() || query == cSelfTestQuery)
        return false;
    // Any web page can send the browser here, but only the provider has been told the state.
    if (!CvSameSecret(QueryValue(query, "state"), FState))
        throw ECvHTTPException("This is not the redirect that the log-on is waiting for!", 400);
    if (!logOn->Query.empty())
        return false;
    logOn->Query = query;
    return true;
}

}  // namespace corvane

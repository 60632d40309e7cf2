#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "network/uCvHTTPClient/Interfaces.h"
#include "network/uCvHTTPServer.h"

namespace corvane {

/// Raises unless the address is on the loopback host and does not end in a slash.
void CheckRedirectURL(std::string_view url, const char* whenEmpty, const char* whenNotLocal);

/// Serves the redirect address of one OAuth 2 log-on, and nothing else.
class TCvRedirectServer final : public TCvHTTPServer {
public:
    /// Starts to listen. `message` is the HTML that the user is shown.
    TCvRedirectServer(std::string_view redirectURL, std::string_view message);
    ~TCvRedirectServer() override { SetActive(false); }

    /// Raises unless a request gets through to the redirect address.
    void SelfTest() const;

    /// Shows the authorization page in the form or, without one, in the browser. Returns the query of the redirect that
    /// brings back the random state that it adds to the address; empty when the form closes before that.
    std::string Authorize(std::string_view authorizeURL, const std::shared_ptr<ICvHTTPOAuthAutorizeForm>& form);

private:
    struct TLogOn {
        bool InBrowser = false;
        std::shared_ptr<ICvHTTPOAuthAutorizeForm> Form;
        std::string Query;
    };

    void DoOnResponseRaw(TCvHTTPServerResponseThread& responseThread) override;
    /// Returns whether the request is the awaited redirect.
    bool HTTPServerOnResponse(const TCvHTTPServerRequest& request, TCvHTTPServerResponse& response);

    const std::string FRedirectURL;
    const std::string FMessage;
    const std::string FState;
    TCvThreadSafeObject<TLogOn> FLogOn;
    TEvent FRedirected;
};

/// The value of a parameter in a query, still encoded; empty when there is none.
std::string_view QueryValue(std::string_view query, std::string_view name);

}  // namespace corvane

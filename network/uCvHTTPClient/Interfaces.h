#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "network/uCvHTTPBase.h"
#include "network/uCvHTTPClient/Headers.h"
#include "platform/common/Objects.h"

namespace corvane {

/// A check of the server's certificate that a client does without.
enum TCvHTTPSecurityFlag : std::uint8_t {
    sfIgnoreInvalidCertDate,
    sfIgnoreUnknownCA,
    sfIgnoreInvalidCommonName,
    /// The revocation check sees two things only, and fetches nothing: the revocation lists that lie beside the
    /// authorities of this machine, and an OCSP answer that the server staples to its handshake. A stapled answer that
    /// revokes the certificate fails the request with 12170, and one that the authority did not sign, or that has run
    /// out, with 12057. Without a list or a stapled answer a revoked certificate passes unseen.
    sfIgnoreRevocation,
    sfIgnoreWrongUsage
};
using TCvHTTPSecurityFlags = TCvSet<TCvHTTPSecurityFlag>;
void Describe(TCvTypeBuilder<TCvHTTPSecurityFlag>& type);

/// Both default kinds follow the variables http_proxy, https_proxy, all_proxy and no_proxy.
enum TCvHTTPAccessType : std::uint8_t { atDefault, atDirect, atProxy, atDefaultNoAutoProxy };
void Describe(TCvTypeBuilder<TCvHTTPAccessType>& type);

/// Whether cookies are sent from the platform's own jar, or from the session's list and `AddCookie`.
enum TCvHTTPCookieHandling : std::uint8_t { chAutomatic, chManual };
void Describe(TCvTypeBuilder<TCvHTTPCookieHandling>& type);

/// In milliseconds; 0 waits without limit. Sending and receiving time out after so long without progress.
class TCvHTTPTimeOuts : public TPersistent {
public:
    int ConnectTimeOut = 30000;
    int SendTimeOut = 120000;
    int ReceiveTimeOut = 120000;

    static void Describe(TCvTypeBuilder<TCvHTTPTimeOuts, TPersistent>& type);

protected:
    void AssignTo(TPersistent& destination) const override { AssignToSameClass(*this, destination); }
};

/// A response, whose body is still on the network until it is read. Reading raises EAbort once the session has closed.
class ICvHTTPResponse : public virtual IInterface {
public:
    virtual const TCvHTTPStatus& GetStatus() const = 0;
    /// The status line, then the headers.
    virtual const TCvHTTPHeaderList& GetResponseHeaders() const = 0;
    /// Empty when there is none. Of several, the WinHTTP client joins all with CR LF; the WinINet client gives the
    /// first.
    virtual std::string GetHeaderValue(std::string_view name) const = 0;
    /// What follows "name=" in the first Set-Cookie header for that name, attributes included.
    virtual std::string GetCookieValue(std::string_view name) const = 0;
    /// Reads the body into an empty stream, inflating the "deflate" encoding. Raises when it is cut short or damaged.
    virtual void GetResponseData(TStream& response) = 0;
    /// The body as UTF-8 text, which is kept for later calls.
    virtual std::string GetResponse() = 0;
    /// Raises unless the status is 2xx: ECvHTTPClientApiException with 12015 for 401 and 407, otherwise
    /// ECvHTTPException with the body and the status.
    virtual void CheckError() = 0;
};

class ICvHTTPRequest : public virtual IInterface {
public:
    /// The request line and the headers; only once sending has begun.
    virtual std::string GetHeadersText() const = 0;
    /// Null when there is none.
    virtual TStream* GetBody() const = 0;
    virtual const std::string& GetURL() const = 0;
    virtual const TCvURLData& GetURLData() const = 0;
    /// Replaces a header of the same name. Like `AddCookie`, it raises ECvHTTPInvalidArgument for a line break.
    virtual void AddHeader(std::string_view name, std::string_view value) = 0;
    /// Raises unless the cookie handling is chManual.
    virtual void AddCookie(std::string_view name, std::string_view value) = 0;
};

class ICvHTTPRequestEx : public ICvHTTPRequest {
public:
    /// Returns when the headers of the response are in. Raises ECvHTTPTimeOut, ECvHTTPConnect, another
    /// ECvHTTPClientApiException or EAbort; a status is no reason to raise.
    virtual std::shared_ptr<ICvHTTPResponse> SendRequest() = 0;
    /// Ends a send that has begun, and the reading of its response, with EAbort. Thread-safe.
    virtual void CancelRequest() = 0;
};

/// The application's own window for an OAuth 2 log-on, in place of the browser.
class ICvHTTPOAuthAutorizeForm : public virtual IInterface {
public:
    /// Shows the page, and returns when the form has been closed.
    virtual void OpenAuthorizeURL(std::string_view url) = 0;
    /// Called on another thread when the redirect arrives, and again when `OpenAuthorizeURL` has returned.
    virtual void CloseForm() = 0;
};

using TCvHTTPOnRequest = std::function<void(TObject& sender, ICvHTTPRequest& request)>;
using TCvHTTPOnRequestError = std::function<void(TObject& sender, ICvHTTPRequest& request, TErrorCode errorCode)>;
using TCvHTTPOnResponse = std::function<void(TObject& sender, ICvHTTPResponse& response)>;
/// `bytesRead` is the size of the piece that has just been written to `data`.
using TCvHTTPProgress =
    std::function<void(TObject& sender, TStream& data, std::int64_t bytesRead, std::int64_t totalBytes)>;
/// Takes a certificate, its chain and its unencrypted key as PEM text; with an empty text the request goes without.
using TCvHTTPSetClientCertificate = std::function<void(std::string_view certContext)>;
using TCvHTTPOnGetClientCertificate = std::function<void(const TCvHTTPSetClientCertificate& setClientCertificate)>;
using TCvHTTPOnGetOAuthAuthorizeForm = std::function<std::shared_ptr<ICvHTTPOAuthAutorizeForm>()>;

/// The way to the network, the connections and the cookies of one or more clients. New settings count from the next
/// time that it opens.
class ICvHTTPSession : public virtual ICvObject {
public:
    virtual bool GetActive() const = 0;
    /// Closing ends the running requests with EAbort; the next request opens the session again. Thread-safe.
    virtual void SetActive(bool active) = 0;

    virtual const std::string& GetUserAgent() const = 0;
    virtual void SetUserAgent(std::string_view userAgent) = 0;
    virtual TCvHTTPAccessType GetAccessType() const = 0;
    /// atDefault also clears the proxy server.
    virtual void SetAccessType(TCvHTTPAccessType accessType) = 0;
    /// "host:port", or a list such as "http=a:80;https=b:80". Setting one also sets atProxy.
    virtual const std::string& GetProxyServer() const = 0;
    virtual void SetProxyServer(std::string_view proxyServer) = 0;
    /// A list such as "*.example.org;<local>".
    virtual const std::string& GetProxyServerBypass() const = 0;
    virtual void SetProxyServerBypass(std::string_view bypass) = 0;

    virtual TCvHTTPCookieList& GetCookies() = 0;
};

/// A client is used by one thread at a time, and calls its handlers on that thread.
class ICvHTTPClient : public virtual IInterface {
public:
    virtual TComponent& GetAsComponent() = 0;

    /// A client that has no session makes one of its own.
    virtual ICvHTTPSession& GetSession() = 0;
    /// The session stays the caller's; null clears it. Raises EInvalidCast for a session of the other kind of client.
    virtual void SetSession(ICvHTTPSession* session) = 0;
    /// That of the session.
    virtual TCvHTTPAccessType GetAccessType() = 0;
    virtual void SetAccessType(TCvHTTPAccessType value) = 0;

    virtual TCvHTTPCookieHandling GetCookieHandling() const = 0;
    virtual void SetCookieHandling(TCvHTTPCookieHandling value) = 0;
    virtual TCvHTTPAuthentication GetAuthentication() const = 0;
    virtual void SetAuthentication(TCvHTTPAuthentication value) = 0;
    virtual TCvHTTPSecurityFlags GetSecurityFlags() const = 0;
    virtual void SetSecurityFlags(TCvHTTPSecurityFlags value) = 0;
    virtual TCvHTTPVersion GetHTTPVersion() const = 0;
    virtual void SetHTTPVersion(TCvHTTPVersion value) = 0;
    virtual TCvHTTRedirectPolicy GetRedirectPolicy() const = 0;
    virtual void SetRedirectPolicy(TCvHTTRedirectPolicy value) = 0;

    /// The getters give the client's own objects; the setters copy into them.
    virtual TCvCredentials& GetCredentials() = 0;
    virtual void SetCredentials(const TCvCredentials& value) = 0;
    virtual TCvCredentials& GetProxyCredentials() = 0;
    virtual void SetProxyCredentials(const TCvCredentials& value) = 0;
    virtual TCvOAuth& GetOAuth() = 0;
    virtual void SetOAuth(const TCvOAuth& value) = 0;
    virtual TCvHTTPRequestHeaders& GetRequestHeaders() = 0;
    virtual void SetRequestHeaders(const TCvHTTPRequestHeaders& value) = 0;
    virtual TCvHTTPTimeOuts& GetTimeOuts() = 0;
    virtual void SetTimeOuts(const TCvHTTPTimeOuts& value) = 0;

    virtual const TCvHTTPProgress& GetOnProgress() const = 0;
    virtual void SetOnProgress(TCvHTTPProgress handler) = 0;
    virtual const TCvHTTPOnRequest& GetOnRequest() const = 0;
    virtual void SetOnRequest(TCvHTTPOnRequest handler) = 0;
    virtual const TCvHTTPOnRequestError& GetOnRequestError() const = 0;
    virtual void SetOnRequestError(TCvHTTPOnRequestError handler) = 0;
    virtual const TCvHTTPOnResponse& GetOnResponse() const = 0;
    virtual void SetOnResponse(TCvHTTPOnResponse handler) = 0;
    virtual const TCvHTTPOnGetClientCertificate& GetOnGetClientCertificate() const = 0;
    virtual void SetOnGetClientCertificate(TCvHTTPOnGetClientCertificate handler) = 0;

    /// A request with the client's present settings, to add headers to and send. A stream stays the caller's, and is
    /// read from its position to its end when the request is sent; null is no body.
    virtual std::shared_ptr<ICvHTTPRequestEx> PrepareRequest(TCvHTTPMethod method, std::string_view url, TStream* body,
                                                             std::string_view bodyContentType) = 0;
    virtual std::shared_ptr<ICvHTTPRequestEx> PrepareRequest(TCvHTTPMethod method, std::string_view url,
                                                             std::string_view body,
                                                             std::string_view bodyContentType) = 0;

    /// Prepares and sends a request and, with `raiseError`, calls the response's `CheckError`.
    std::shared_ptr<ICvHTTPResponse> Request(TCvHTTPMethod method, std::string_view url, bool raiseError = true);
    std::shared_ptr<ICvHTTPResponse> Request(TCvHTTPMethod method, std::string_view url, TStream* body,
                                             std::string_view bodyContentType, bool raiseError = true);
    std::shared_ptr<ICvHTTPResponse> Request(TCvHTTPMethod method, std::string_view url, std::string_view body,
                                             std::string_view bodyContentType, bool raiseError = true);

    /// The methods that the server allows for the URL; all of them when it does not say. `output` gets the body.
    TCvHTTPMethods Options(std::string_view url, TStream* output = nullptr);
};

}  // namespace corvane

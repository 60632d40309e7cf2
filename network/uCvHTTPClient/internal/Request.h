#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "network/uCvHTTPClient/Client.h"
#include "network/uCvHTTPClient/HeaderModifiers.h"

namespace corvane {

/// The calls and exceptions in which the two kinds of client differ by name only. All calls raise on failure.
struct TCvHTTPLibrary {
    void (*CheckError)(std::string_view sender, TErrorCode errorCode, std::string_view serverError);
    void (*RaiseException)(std::string message);
    void (*RaiseInvalidArgument)(std::string message);

    void (*SetOption)(HINTERNET handle, std::uint32_t option, const TInternetOptionValue& value);
    TInternetOptionValue (*QueryOption)(HINTERNET handle, std::uint32_t option);
    void (*AddHeaders)(HINTERNET request, std::string_view headers, THTTP_ADDREQ_FLAGS modifiers);
    std::string (*QueryHeaders)(HINTERNET request, std::uint32_t infoLevel, std::string_view name);
    size_t (*QueryDataAvailable)(HINTERNET request, std::string_view url);
    size_t (*ReadData)(HINTERNET request, std::span<std::byte> buffer, std::string_view url);

    std::uint32_t ConnectTimeOutOption;
    std::uint32_t ClientCertificateOption;
};

template <class E>
void Raise(std::string message) {
    throw E(std::move(message));
}

/// A request of either client: the settings as they were when it was prepared, and the steps that both sends share.
class TCvHTTPRequestBase : public TObject,
                           public virtual ICvHTTPRequestEx,
                           public std::enable_shared_from_this<TCvHTTPRequestBase> {
public:
    TCvHTTPRequestBase(const TCvHTTPLibrary& library, TCvHTTPClientBase& client, TCvHTTPMethod method,
                       std::string_view url, std::shared_ptr<TStream> body, std::string_view bodyContentType);
    ~TCvHTTPRequestBase() override;

    std::string GetHeadersText() const override;
    TStream* GetBody() const override { return FBody.get(); }
    const std::string& GetURL() const override { return FURL; }
    const TCvURLData& GetURLData() const override { return FURLData; }
    void AddHeader(std::string_view name, std::string_view value) override;
    void AddCookie(std::string_view name, std::string_view value) override;
    std::shared_ptr<ICvHTTPResponse> SendRequest() override;
    void CancelRequest() override;

    const TCvHTTPLibrary& GetLibrary() const { return FLibrary; }
    /// Without the password that it may hold.
    std::string GetURLForMessages() const;
    void ReportProgress(TStream& data, std::int64_t bytesRead, std::int64_t totalBytes) const;
    /// Raises for a 401 or 407 response.
    virtual void RaiseLoginFailure(const ICvHTTPResponse& response) const;

protected:
    /// Returns the platform's handle of a new request.
    virtual HINTERNET OpenRequest(HINTERNET connection, std::string_view referrer, std::string_view acceptTypes) = 0;
    /// Sends the open request as often as it takes, and returns when the final response is in.
    virtual void Exchange() = 0;

    /// These three raise EAbort when what they give is gone. The client and the session live while their lease does.
    TLease<TCvHTTPClientBase> GetClient() const;
    TLease<TCvHTTPSessionBase> GetSession() const;
    HINTERNET GetHandle() const;

    bool IsSecure() const;
    void SetOption(std::uint32_t option, const TInternetOptionValue& value) const;
    /// Puts the client's headers, with the given modifiers, then the queued headers and the cookies on the request.
    void ApplyHeaders(THTTP_ADDREQ_FLAGS modifiers);
    /// Adds the client's token, unless that has expired.
    void ApplyBearerToken();
    /// Makes the client ask for a new token when the server has refused the one that went out.
    void RefuseBearerTokenOn401();
    /// False when the client has no handler to ask.
    bool AskForClientCertificate();
    void FireOnRequest();
    void FireOnRequestError(TErrorCode errorCode);
    /// Read from the stream once, so that every send has the same bytes.
    std::string_view GetBodyBytes();
    TCvHTTPStatus ReadStatus() const;
    /// Where redirects have taken the request.
    TCvURLData GetCurrentURL() const;

    const TCvHTTPMethod FMethod;
    const TCvHTTPVersion FHTTPVersion;
    const TCvHTTPAuthentication FAuthentication;
    const TCvHTTPCookieHandling FCookieHandling;
    const TCvHTTRedirectPolicy FRedirectPolicy;
    const TCvCredentials FProxyCredentials;
    TCvHTTPSecurityFlags FSecurityFlags;

private:
    void CheckSingleLine(std::string_view text, std::string_view what) const;
    void CheckHeaderName(std::string_view name) const;
    void TakeURL(const TCvCredentials& credentials);
    void TakeHeaders(const TCvHTTPRequestHeaders& headers, std::string_view bodyContentType);
    /// Removes the lines of that name, and returns the value of the first.
    std::string ExtractHeader(std::string_view name);
    void Open();
    bool IsOpen() const;
    void ApplyCookies();
    void KeepCookies(const TCvHTTPHeaderList& responseHeaders) const;

    const TCvHTTPLibrary& FLibrary;
    const TLeaseReference<TCvHTTPClientBase> FHTTPClient;
    const TLeaseReference<TCvHTTPSessionBase> FSession;
    const std::string FURL;
    TCvURLData FURLData;
    const TCvHTTPTimeOuts FTimeOuts;
    const std::shared_ptr<TStream> FBody;
    std::optional<std::string> FBodyBuf;
    TCvHTTPHeaderList FRequestHeaders;
    std::string FReferrer;
    std::string FAcceptTypes;
    TCvHTTPHeaders FCustomHeaders;
    TCvHTTPHeaders FCustomCookies;
    /// The token that went out; empty when none did.
    std::string FBearerToken;
    std::shared_ptr<TCvHTTPConnection> FConnection;
    /// Whether the client's cached connection goes with this request.
    bool FCloseConnection;
    /// Under a lock for the sake of `CancelRequest`.
    TCvThreadSafeObject<std::shared_ptr<ICvHTTPRequestHandle>> FRequestHandle;
};

class TCvHTTPResponse final : public ICvHTTPResponse {
public:
    TCvHTTPResponse(std::shared_ptr<const TCvHTTPRequestBase> request, std::shared_ptr<ICvHTTPRequestHandle> handle,
                    TCvHTTPStatus status);
    ~TCvHTTPResponse() override { FRequestHandle->CloseHandle(); }

    const TCvHTTPStatus& GetStatus() const override { return FStatus; }
    const TCvHTTPHeaderList& GetResponseHeaders() const override { return FResponseHeaders; }
    std::string GetHeaderValue(std::string_view name) const override;
    std::string GetCookieValue(std::string_view name) const override;
    void GetResponseData(TStream& response) override;
    std::string GetResponse() override;
    void CheckError() override;

private:
    std::string Query(std::uint32_t infoLevel, std::string_view name = {}) const;
    /// Returns whether there were any bytes.
    bool ReadBody(TStream& response);

    const std::shared_ptr<const TCvHTTPRequestBase> FRequest;
    const std::shared_ptr<ICvHTTPRequestHandle> FRequestHandle;
    const TCvHTTPStatus FStatus;
    TCvHTTPHeaderList FResponseHeaders;
    std::optional<std::string> FResponseData;
    /// Raised again by every later read, so that the rest of a body cannot pass for the whole.
    std::exception_ptr FReadFailure;
};

}  // namespace corvane

#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/httpclient/internal/Transfer.h"

namespace corvane::httpclient {

/// A request on its way through redirects. All but `Close` is for one thread at a time.
class TRequest : public TInternetObject {
public:
    TRequest(std::shared_ptr<TConnection> connection, std::string_view verb, std::string_view objectName,
             std::string_view version, std::string_view referrer, std::span<const std::string> acceptTypes,
             std::uint32_t flags);
    ~TRequest() override;

    void Close() override { FCancellation.Cancel(); }
    TEvent& CancelledEvent() { return FCancellation.GetEvent(); }

    const TUrl& GetUrl() const { return FUrl; }
    THead& GetHead() { return FHead; }
    /// Fails while there is none.
    const THead& GetResponse() const;
    /// The transfer of that response, to read the body from.
    TTransfer& GetBody();

    /// Credentials for the origin that the request was opened for. They take the place of an "Authorization" header.
    void SetServerLogon(TLogon logon);
    /// The same for the origin that redirects have taken it to.
    void SetLogonForCurrentOrigin(TLogon logon);
    /// Whether the request is where its server credentials would go: they never follow it to another origin.
    bool IsAtLogonOrigin() const { return FUrl.Origin == FLogonOrigin; }

    void Send(std::string_view body);
    void ReceiveResponse();
    /// Makes the next `Send` go to the place that the last response was not allowed to redirect to.
    void AcceptRefusedRedirect();

private:
    void StartTransfer();
    /// Whether the request answers the response's Digest challenge, once more or in libcurl's place: when the nonce
    /// of its answer had gone stale, or when libcurl left the challenge to the session.
    bool AnswersDigestAgain();
    THop MakeHop() const;
    /// Answers the origin's known Digest challenge in place of libcurl, which would first ask again.
    void AnswerKnownDigestChallenge(THop& hop);
    /// Points the request at the place that the response names. False when the response is to be returned as it is.
    bool FollowRedirect();
    void MoveTo(TUrl target, int status);

    const std::shared_ptr<TConnection> FConnection;
    TUrl FUrl;
    const std::string FFirstOrigin;
    std::string FVerb;
    const bool FIsHttp10;
    THead FHead;
    std::string FBody;
    bool FBodyDropped = false;
    unsigned FRedirects = 0;
    std::optional<TUrl> FRefusedRedirect;
    /// The origin that the server credentials are for.
    std::string FLogonOrigin;
    bool FLogonOverridesHeader = false;
    /// Whether the current hop answered a Digest challenge itself, or left that to libcurl; how often it answered
    /// again.
    bool FAnsweredDigest = false;
    /// The challenge of the response that is answered again, which is newer than what the session holds may be.
    std::optional<TDigestChallenge> FRetriedChallenge;
    bool FLibcurlMayAnswerDigest = false;
    int FDigestRetries = 0;
    TCancellation FCancellation;
    std::optional<TTransfer> FTransfer;
};

}  // namespace corvane::httpclient

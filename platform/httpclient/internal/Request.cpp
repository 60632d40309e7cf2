#include "platform/httpclient/internal/Request.h"

#include "platform/httpclient/WinHttp.h"
#include "platform/rtl/Text.h"

namespace corvane::httpclient {
namespace {

constexpr unsigned cMaxRedirects = 10;

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

TRequest::TRequest(std::shared_ptr<TConnection> connection, std::string_view verb, std::string_view objectName,
                   std::string_view version, std::string_view referrer, std::span<const std::string> acceptTypes,
                   std::uint32_t flags)
    : TInternetObject(*connection->Settings.Lock()),
      FConnection(std::move(connection)),
      FUrl(TUrl::Make(FConnection->Host, FConnection->Port, objectName, flags)),
      FFirstOrigin(FUrl.Origin),
      FVerb(verb.empty() ? "GET" : verb),
      FIsHttp10(version == "HTTP/1.0"),
      FLogonOrigin(FUrl.Origin) {
    Require(!FConnection->Session->IsClosed(), ERROR_INTERNET_OPERATION_CANCELLED);
    Require(IsToken(FVerb) && (FIsHttp10 || version.empty() || version == "HTTP/1.1"), ERROR_INVALID_PARAMETER);
    FHead.FirstLine = Concat(FVerb, " ", FUrl.Resource, FIsHttp10 ? " HTTP/1.0" : " HTTP/1.1");
    const auto add = [this](std::string_view name, std::string_view value) {
        if (!value.empty())
            FHead.Add(name, value, HTTP_ADDREQ_FLAG_ADD);
    };
    add("Accept", Join(acceptTypes, ", "));
    add("Referer", CvTrim(referrer));
    add("User-Agent", FConnection->Session->GetUserAgent());
    add("Pragma", flags & INTERNET_FLAG_PRAGMA_NOCACHE ? "no-cache" : "");
}

TRequest::~TRequest() {
    if (FTransfer)
        FTransfer->Abandon();
}

const THead& TRequest::GetResponse() const {
    Require(FTransfer && FTransfer->GetResponse(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return *FTransfer->GetResponse();
}

TTransfer& TRequest::GetBody() {
    Require(FTransfer && FTransfer->GetResponse(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return *FTransfer;
}

void TRequest::SetServerLogon(TLogon logon) {
    Settings.Lock()->Server = std::move(logon);
    FLogonOrigin = FFirstOrigin;
    // Before any challenge, a header that the caller wrote has the last word.
    FLogonOverridesHeader = FTransfer.has_value();
}

void TRequest::SetLogonForCurrentOrigin(TLogon logon) {
    SetServerLogon(std::move(logon));
    FLogonOrigin = FUrl.Origin;
}

void TRequest::Send(std::string_view body) {
    if (FTransfer)
        FTransfer->Abandon();
    FTransfer.reset();
    FBody = body;
    FDigestRetries = 0;
    FRetriedChallenge.reset();
    StartTransfer();
    FTransfer->WaitUntilSent();
}

void TRequest::ReceiveResponse() {
    Require(FTransfer.has_value(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    for (FTransfer->WaitForHead(); FollowRedirect() || AnswersDigestAgain(); FTransfer->WaitForHead()) {
        FTransfer->Abandon();
        StartTransfer();
    }
}

bool TRequest::AnswersDigestAgain() {
    // This response's own challenge decides, and is the one answered, since clients on other threads change the
    // session's meanwhile. A stale nonce says that the password was right. A server whose nonce moves on with its
    // traffic can find an answer stale several times in a row while many clients share the session, so only a server
    // that never takes one ends the retries.
    constexpr int cMaxDigestRetries = 8;
    if (FDigestRetries == cMaxDigestRetries || GetResponse().GetStatus() != 401)
        return false;
    std::optional<TDigestChallenge> challenge = FindDigestChallenge(GetResponse(), "WWW-Authenticate");
    if (!challenge || !(FAnsweredDigest ? challenge->Stale : FLibcurlMayAnswerDigest))
        return false;
    FRetriedChallenge = std::move(challenge);
    ++FDigestRetries;
    return true;
}

void TRequest::StartTransfer() {
    Require(!FConnection->Session->IsClosed(), ERROR_INTERNET_OPERATION_CANCELLED);
    THop hop = MakeHop();
    AnswerKnownDigestChallenge(hop);
    FTransfer.emplace(*FConnection, FCancellation, hop);
}

void TRequest::AnswerKnownDigestChallenge(THop& hop) {
    const TLogon& logon = hop.Settings.Server;
    FAnsweredDigest = false;
    FLibcurlMayAnswerDigest = false;
    if (logon.IsEmpty() || (logon.Scheme != 0 && logon.Scheme != WINHTTP_AUTH_SCHEME_DIGEST))
        return;
    const TDigestChallenge* const own = FRetriedChallenge ? &*FRetriedChallenge : nullptr;
    if (auto answer =
            FConnection->Session->AnswerDigestChallenge(hop.Url.Origin, logon, hop.Verb, hop.Url.Resource, own)) {
        hop.Head.Add("Authorization", *answer, HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
        hop.Settings.Server = {};
        FAnsweredDigest = true;
    } else if (logon.Scheme == WINHTTP_AUTH_SCHEME_DIGEST) {
        // Without a challenge in hand libcurl would send the body once only to be asked; the caller answers the 401.
        hop.Settings.Server = {};
    } else {
        FLibcurlMayAnswerDigest = true;
    }
}

THop TRequest::MakeHop() const {
    THop hop{FUrl, FVerb, FIsHttp10, FHead, FBody, *Settings.Lock()};
    if (FBodyDropped || FVerb == "HEAD") {
        hop.Body = {};
        std::erase_if(hop.Head.Headers, [](const THeader& header) {
            return StartsText(header.Name, "Content-") || CvSameText(header.Name, "Transfer-Encoding");
        });
    }
    if (FUrl.Origin != FFirstOrigin)
        for (const std::string_view name : {"Authorization", "Proxy-Authorization", "Cookie", "Host"})
            hop.Head.Remove(name);
    if (FUrl.Origin == FLogonOrigin && FLogonOverridesHeader)
        hop.Head.Remove("Authorization");
    if (FUrl.Origin != FLogonOrigin || hop.Head.Find("Authorization"))
        hop.Settings.Server = {};
    return hop;
}

bool TRequest::FollowRedirect() {
    const auto settings = Settings.Lock();
    const int status = GetResponse().GetStatus();
    const std::string* location = GetResponse().Find("Location");
    if (!settings->Redirect || !IsRedirect(status) || !location || location->empty())
        return false;
    Require(++FRedirects <= cMaxRedirects, ERROR_HTTP_REDIRECT_FAILED);

    const bool wasSecure = FUrl.Secure;
    TUrl target = FUrl.Follow(*location);
    const TErrorCode objection = target.Secure == wasSecure ? NO_ERROR
                                 : wasSecure                ? settings->DowngradeError
                                                            : settings->UpgradeError;
    if (objection) {
        FRefusedRedirect = std::move(target);
        throw TFailure{objection};
    }
    MoveTo(std::move(target), status);
    return true;
}

void TRequest::MoveTo(TUrl target, int status) {
    FUrl = std::move(target);
    FRetriedChallenge.reset();
    if ((status == 303 && FVerb != "HEAD") || (status <= 302 && FVerb == "POST")) {
        FVerb = "GET";
        FBodyDropped = true;
    }
}

void TRequest::AcceptRefusedRedirect() {
    Require(FRefusedRedirect.has_value(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    MoveTo(*std::exchange(FRefusedRedirect, std::nullopt), GetResponse().GetStatus());
}

}  // namespace corvane::httpclient

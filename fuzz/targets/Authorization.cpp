// The input is an Authorization header. "$NONCE" and "$RESPONSE" in it stand for those of a right Digest answer.

#include "fuzz/Site.h"
#include "fuzz/Target.h"
#include "network/uCvHTTPServer.h"
#include "platform/common/Codings.h"
#include "platform/common/Crypto.h"
#include "platform/rtl/Text.h"

namespace corvane::fuzz {
namespace {

constexpr std::string_view cUser = "ann";
constexpr std::string_view cPassword = "secret";

class TAuthorizationTarget {
public:
    TAuthorizationTarget() : FHash(FServer.CalculatePasswordHash(cUser, cPassword)) {
        FServer.SetBindings({FSite.Url()});
        FServer.OnGetStoredPassword = [this](auto&, auto, std::string_view userName) {
            return userName == cUser ? std::optional(TCvStoredPassword{FHash, "Clerk"}) : std::nullopt;
        };
        FServer.SetOnResponse([](auto&, auto& request, auto& response) {
            if (request.AuthenticationType == authNone)
                throw ECvHTTPAuthenticationFailure(authDigest, "Who are you?", 401);
            response.SetResponseText(request.LogonName);
        });
        FServer.SetActive(true);
    }
    ~TAuthorizationTarget() { FServer.SetActive(false); }

    void Run(std::string_view input) {
        const bool hasResponse = Contains(input, "$RESPONSE");
        const std::string value = AsHeaderValue(hasResponse ? Answer(input) : input);
        if (!LogsOn(value))
            return;
        if (const TCut scheme = Cut(CvTrim(value), " "); scheme.Before == "Basic") {
            Require(CvTrim(CvBase64Decode(scheme.After)) == Concat(cUser, ":", cPassword), "Basic needs the password");
        } else {
            Require(hasResponse, "Digest needs the right response");
            Require(!LogsOn(value), "a digest is good once");
        }
    }

private:
    std::string Answer(std::string_view input) {
        const std::string nonce(Cut(Cut(FSite.Ask("GET /").Head, "nonce=\"").After, "\"").Before);
        const std::string response = MD5Hash(Concat(FHash, ":", nonce, ":00000001:c:auth:", MD5Hash("GET:/")));
        return ReplaceAll(ReplaceAll(input, "$NONCE", nonce), "$RESPONSE", response);
    }

    bool LogsOn(std::string_view value) {
        const TReply reply = FSite.Ask("GET /", Concat("Authorization: ", value, "\r\n"));
        Require(reply.Status == 200 ? reply.Body == cUser : reply.Status == 401 || reply.Status == 429,
                "credentials are the user's or are refused", reply.Head);
        return reply.Status == 200;
    }

    TSite FSite;
    TCvHTTPServer FServer;
    const std::string FHash;
};

}  // namespace

TRun StartAuthorization() {
    return Start<TAuthorizationTarget>();
}

}  // namespace corvane::fuzz

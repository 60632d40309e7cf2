#include <sys/stat.h>

#include <atomic>
#include <cstdlib>

#include "network/uCvHTTPServer/Configuration.h"
#include "platform/common/Codings.h"
#include "platform/common/System.h"
#include "platform/rtl/Files.h"
#include "platform/xml/JSON.h"
#include "tests/network/client/ClientFixture.h"

namespace corvane::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

/// An authorize form that stands for the user and the provider alike.
struct TForm : ICvHTTPOAuthAutorizeForm {
    void OpenAuthorizeURL(std::string_view url) override {
        Url = url;
        OnOpen(TCvJSONValue::ParseForm(TCvURLData(url).QueryString).ValueOf("state"));
    }
    void CloseForm() override { ++Closes; }

    std::function<void(const std::string& state)> OnOpen;
    std::string Url;
    std::atomic<int> Closes = 0;
};

class OAuth : public TClientFixture {
protected:
    OAuth() {
        Client.SetAuthentication(authOAuth2);
        Client.SetCredentials(Credentials("ann", "p&ss"));
        Settings.AppID = "app";
        Settings.ClientSecret = "s=cret";
        Settings.Scope = "read";
        Settings.RedirectURI = "http://localhost:" + std::to_string(FreePort()) + "/cb";
        Settings.AuthEndpoint = "https://provider.example/authorize";
    }
    ~OAuth() override { CvOnGetOAuthAuthorizeForm = nullptr; }

    /// What a request to the resource server authorizes itself with.
    std::string Authorization() {
        Get(Resource.Url());
        return Resource.Last().Header("Authorization");
    }
    std::string Failure() {
        return ErrorOf([this] { Authorization(); });
    }

    void UseForm(std::function<void(const std::string& state)> onOpen) {
        Form->OnOpen = std::move(onOpen);
        TCvHTTPClientBase::SetOnGetOAuthAuthorizeForm([this] { return Form; });
    }
    std::shared_ptr<ICvHTTPResponse> Redirect(std::string_view query) {
        return Browser.Request(httpGET, Concat(Settings.RedirectURI, "?", query), false);
    }
    void UseFormThatRedirects(std::string query) {
        UseForm([this, query](const std::string& state) { Redirect(query + "&state=" + state); });
    }

    TCvOAuth& Settings = Client.GetOAuth();
    const TScriptedServer Resource;
    const std::shared_ptr<TForm> Form = std::make_shared<TForm>();
    TCvWinHTTPClient Browser;
};
INSTANTIATE_TEST_SUITE_P(, OAuth, cBothClients, ClientName);

TEST_P(OAuth, GetsTokensFromAnotherPartysProvider) {
    const std::string port = std::to_string(FreePort());
    const TProcess provider({SourcePath("tests/node_modules/.bin/oauth2-mock-server"), "-a", "127.0.0.1", "-p", port});
    ASSERT_TRUE(provider.WaitForOutput("listening")) << provider.Output();
    Settings.AuthEndpoint = "http://127.0.0.1:" + port + "/authorize";
    Settings.TokenEndpoint = "http://127.0.0.1:" + port + "/token";

    const TTempDir folder;
    const std::string browser =
        folder.Write("browser", "#!/bin/sh\nexec curl --silent --location --output \"$0.html\" \"$1\"\n");
    chmod(browser.c_str(), 0700);
    setenv("BROWSER", browser.c_str(), 1);

    for (const auto& [grant, subject] :
         {std::pair{oagtPassword, "ann"}, {oagtClientCredentials, ""}, {oagtAuthorize, "johndoe"}}) {
        Settings.GrantType = grant;
        Settings.SetAccessToken({});
        const std::string authorization = Authorization();
        ASSERT_THAT(authorization, StartsWith("Bearer "));
        const std::string claims = ReplaceAll(ReplaceAll(CvTokenize(authorization, '.').at(1), "-", "+"), "_", "/");
        const TCvJSONDocument token = CvCreateJSONDoc(CvBase64Decode(claims));
        EXPECT_EQ(token.ValueOf("scope"), "read");
        EXPECT_THAT(token.ValueOf("sub"), StartsWith(subject));
        EXPECT_FALSE(Settings.GetAccessToken().GetExpired());
    }
    const std::string page = browser + ".html";
    ASSERT_TRUE(Eventually([&] { return FileExists(page) && ReadFile(page).ends_with("</script></body></html>"); }));
    EXPECT_THAT(ReadFile(page), StartsWith("<html><body>Successfully authenticated."));
}

TEST_P(OAuth, AsksAgainOnlyWhenTheTokenHasExpired) {
    const TScriptedServer endpoint([count = std::make_shared<std::atomic<int>>()](const TSeenRequest&) {
        return Reply("200 OK", ++*count == 1 ? R"({"access_token": "brief", "expires_in": 0})"
                                             : R"({"access_token": "long", "expires_in": "4294968"})");
    });
    Settings.GrantType = oagtPassword;
    Settings.TokenEndpoint = endpoint.Url();
    Settings.SetParamAlias("client_id", "appid");
    Client.PrepareRequest(httpGET, Resource.Url(), nullptr, "");
    EXPECT_TRUE(Settings.GetAccessToken().GetExpired());
    EXPECT_EQ(endpoint.Last().Body,
              "appid=app&client_secret=s%3Dcret&scope=read&username=ann&password=p%26ss&grant_type=password");
    EXPECT_EQ(endpoint.Last().Header("Content-Type"), "application/x-www-form-urlencoded");

    // In milliseconds, this token's life is just more than 32 bits hold.
    EXPECT_EQ(Authorization(), "Bearer long");
    EXPECT_EQ(Authorization(), "Bearer long");
    EXPECT_EQ(endpoint.Requests().size(), 2);
    EXPECT_GT(Settings.GetAccessToken().GetExpiresOn(), GetTickCount64() + 4'000'000'000);
}

TEST_P(OAuth, ATokenWithoutLifetimeServesUntilAServerRefusesIt) {
    const TScriptedServer endpoint([count = std::make_shared<std::atomic<int>>()](const TSeenRequest&) {
        return Reply("200 OK", Concat(R"({"access_token": "t)", std::to_string(++*count), "\"}"));
    });
    std::atomic<bool> refuse = false;
    const TScriptedServer resource([&](const TSeenRequest&) {
        return refuse ? Reply("401 Unauthorized", "", "WWW-Authenticate: Bearer error=\"invalid_token\"\r\n")
                      : Reply("200 OK");
    });
    Settings.GrantType = oagtClientCredentials;
    Settings.TokenEndpoint = endpoint.Url();
    for (int call = 0; call < 2; ++call) {
        Get(resource.Url());
        EXPECT_EQ(resource.Last().Header("Authorization"), "Bearer t1");
    }
    EXPECT_EQ(endpoint.Requests().size(), 1);

    refuse = true;
    EXPECT_EQ(StatusOf(resource.Url()), 401);
    EXPECT_TRUE(Settings.GetAccessToken().GetExpired());
    EXPECT_EQ(StatusOf(resource.Url()), 401);
    EXPECT_EQ(resource.Last().Header("Authorization"), "Bearer t2");
    EXPECT_EQ(endpoint.Requests().size(), 2);
    refuse = false;
    Settings.SetAccessToken("t9", 3600);
    Get(resource.Url());
    EXPECT_EQ(resource.Last().Header("Authorization"), "Bearer t9");
    EXPECT_EQ(endpoint.Requests().size(), 2);
}

TEST_P(OAuth, ReportsARefusalOfTheTokenEndpoint) {
    const std::string described =
        Reply("401 No", R"({"error_description": "Unknown client"})", "WWW-Authenticate: Basic\r\n");
    const std::tuple<TCvOAuthGrantType, std::string, const char*> cases[] = {
        {oagtPassword, described, "ECvHTTPInvalidArgument: Unknown client"},
        {oagtClientCredentials, Reply("500 Oops", "plain text"), "ECvHTTPInvalidArgument: plain text"},
        {oagtPassword, Reply("503 Busy"), "ECvHTTPException: "},
        {oagtAuthorize, described, "ECvHTTPException: Unknown client"},
        {oagtAuthorize, Reply("500 Oops", "plain text"), "ECvHTTPException: plain text"},
        {oagtAuthorize, Reply("500 Oops", "{broken"), "ECvHTTPException: Oops"},
    };
    UseFormThatRedirects("code=1");
    Settings.SetAccessToken("old", 0);
    for (const auto& [grant, reply, failure] : cases) {
        const TScriptedServer endpoint(reply);
        Settings.GrantType = grant;
        Settings.TokenEndpoint = endpoint.Url();
        EXPECT_EQ(Failure(), failure);
        EXPECT_EQ(Settings.GetAccessToken().GetToken(), "old");
        EXPECT_EQ(Client.GetAuthentication(), authOAuth2);
    }
}

TEST_P(OAuth, AnswersAChallengeOfTheTokenEndpointWithItsCredentials) {
    const TScriptedServer endpoint([](const TSeenRequest& request) {
        return request.Header("Authorization") == "Basic " + CvBase64Encode("ann:p&ss")
                   ? Reply("200 OK", R"({"access_token": "t", "expires_in": 3600})")
                   : Reply("401 No", "", "WWW-Authenticate: Basic realm=\"tokens\"\r\n");
    });
    Settings.GrantType = oagtClientCredentials;
    Settings.TokenEndpoint = endpoint.Url();
    EXPECT_EQ(Authorization(), "Bearer t");
    EXPECT_EQ(Client.GetAuthentication(), authOAuth2);
}

TEST_P(OAuth, LogsOnBehindAProxyThatCannotReachTheRedirectAddress) {
    const TScriptedServer proxy([&](const TSeenRequest& request) {
        return Reply(request.Path == Resource.Url() ? "200 OK" : "502 Bad Gateway");
    });
    Client.GetSession().SetProxyServer(proxy.Url(""));
    Settings.GrantType = oagtImplicit;
    UseFormThatRedirects("access_token=t");
    Get(Resource.Url());
    EXPECT_EQ(proxy.Last().Header("Authorization"), "Bearer t");
}

TEST_P(OAuth, TheSecretGoesToTheTokenEndpointAlone) {
    const TScriptedServer endpoint(Reply("200 OK", R"({"access_token": "t", "expires_in": 3600})"));
    Settings.TokenEndpoint = endpoint.Url();
    UseFormThatRedirects("code=a%2Fb");
    EXPECT_EQ(Authorization(), "Bearer t");
    const std::string rest =
        "&scope=read&grant_type=authorization_code&redirect_uri=" + CvURLEncode(Settings.RedirectURI);
    EXPECT_THAT(Form->Url, StartsWith(Settings.AuthEndpoint + "?client_id=app" + rest + "&response_type=code&state="));
    EXPECT_EQ(endpoint.Last().Body, "client_id=app&client_secret=s%3Dcret" + rest + "&code=a%2Fb");
    EXPECT_EQ(Form->Closes, 2);
}

TEST_P(OAuth, TheImplicitGrantTakesItsTokenFromTheRedirect) {
    Settings.GrantType = oagtImplicit;
    for (const auto& [query, seconds] : {std::pair{"access_token=t&expires_in=600", 600}, {"access_token=t", 3600}}) {
        Settings.SetAccessToken({});
        UseFormThatRedirects(query);
        EXPECT_EQ(Authorization(), "Bearer t");
        EXPECT_NEAR(Settings.GetAccessToken().GetExpiresOn() - GetTickCount64(), seconds * 1000, cPatience);
    }
    EXPECT_THAT(Form->Url, HasSubstr("&response_type=token&"));

    Settings.SetAccessToken({});
    UseFormThatRedirects("error=access_denied&error_description=User%20denied");
    EXPECT_EQ(Failure(), "ECvHTTPAuthenticationFailure: User denied");
}

TEST_P(OAuth, OnlyTheRedirectWithThisLogOnsStateCounts) {
    Settings.GrantType = oagtImplicit;
    std::string earlierState;
    UseForm([&](const std::string& state) {
        earlierState = state;
        EXPECT_EQ(Redirect("access_token=forged")->GetStatus().StatusCode, 400);
        Redirect("access_token=forged&state=guess");
        Redirect("test");
        EXPECT_EQ(Form->Closes, 0);
        EXPECT_THAT(Redirect("access_token=real&state=" + state)->GetResponse(), Not(HasSubstr("<script>")));
        Redirect("access_token=second&state=" + state);
    });
    EXPECT_EQ(Authorization(), "Bearer real");

    Settings.SetAccessToken({});
    UseForm([&](const std::string&) { Redirect("access_token=replayed&state=" + earlierState); });
    EXPECT_EQ(Failure(), "ECvHTTPAuthenticationFailure: Failed to get an access token!");
}

TEST_P(OAuth, TheRedirectServerTakesOneAddressAndOnlyForTheLogOn) {
    // Whether this succeeds or another program has the port already, the server's default binding is not free.
    TFileDescriptor defaultPort;
    ErrorOf([&] { defaultPort = Listen(8080); });
    Settings.GrantType = oagtImplicit;
    UseForm([](const std::string&) { throw EAbort("Closed"); });
    EXPECT_EQ(Failure(), "EAbort: Closed");
    EXPECT_EQ(Form->Closes, 1);
    EXPECT_THROW(Redirect("test"), ECvHTTPConnect);
}

TEST_P(OAuth, ChecksItsSettings) {
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { Settings.RedirectURI += "/"; }, R"(Exception: The OAuth redirect may not end with "/"!)"},
        {[&] { Settings.RedirectURI = "http://host:1/cb"; },
         R"(Exception: The OAuth redirect URI must start with "http://localhost:"!)"},
        {[&] { Settings.RedirectURI = ""; }, "Exception: The OAuth redirect is mandatory!"},
        {[&] { Settings.GrantType = oagtPassword, Client.SetCredentials({}); },
         "ECvHTTPInvalidArgument: A username is required"},
        {[&] { Settings.AppID = ""; }, "ECvHTTPInvalidArgument: OAuth/OpenId Requires an AppID!"},
    };
    for (const auto& [spoil, failure] : cases) {
        spoil();
        EXPECT_THAT(Failure(), StartsWith(failure));
    }
}

TEST(RedirectURL, IsTriedOut) {
    const std::uint16_t port = FreePort();
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    std::string message;
    for (const std::string& url : {origin + "/a/cb", origin}) {
        EXPECT_TRUE(TCvOAuth::TestRedirectURL(url, message));
        EXPECT_EQ(message, "\"" + url + "\" can be used as an OAuth Redirect URI.");
    }
    EXPECT_FALSE(TCvOAuth::TestRedirectURL("http://example.org:80/cb", message));
    EXPECT_THAT(message, HasSubstr("must start with"));

    const TFileDescriptor taken = Listen(port);
    EXPECT_FALSE(TCvOAuth::TestRedirectURL(origin + "/cb", message));
    EXPECT_THAT(message, EndsWith("\r\nTry a different port!"));
}

TEST(RegisterLocalhost, NeedsElevationAndAddsTheAddressOnce) {
    if (CvGetElevationLevel() != 1) {
        EXPECT_THAT(ErrorOf(TCvOAuth::RegisterLocalhost), HasSubstr("elevated access"));
        return;
    }
    TCvOAuth::RegisterLocalhost();
    TCvOAuth::RegisterLocalhost();
    TStringList addresses;
    TCvHTTPServerConfiguration().GetIPListenList().FillIPList(addresses);
    EXPECT_THAT(addresses.Lines, testing::ElementsAre("127.0.0.1"));
}

}  // namespace
}  // namespace corvane::test

#include <cstdlib>

#include "network/uCvHTTPServer/Configuration.h"
#include "platform/common/Crypto.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "tests/ipc/server/Fixture.h"
#include "tests/support/Certificate.h"

namespace corvane::test {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

class Logging : public AppServer, public testing::WithParamInterface<bool> {};

TEST_F(AppServer, SaysAtActivationWhatKeepsAnHTTPSBindingFromServing) {
    const auto activate = [&] {
        const TLogCapture log;
        Server.SetActive(true);
        Server.SetActive(false);
        return log.Text();
    };
    const std::string missing = "has no certificate for port " + std::to_string(Port);
    Server.SetBindings({Concat("http://127.0.0.1:", std::to_string(Port), "/app/")});
    EXPECT_THAT(activate(), Not(HasSubstr("certificate")));

    Server.SetBindings({Concat("https://127.0.0.1:", std::to_string(Port), "/app/")});
    EXPECT_THAT(activate(), HasSubstr(missing));
    const std::string settings = SettingsPath("");
    setenv("CORVANE_CONFIG_DIR", (settings + "absent").c_str(), 1);
    EXPECT_THAT(activate(), HasSubstr("absent/ does not exist"));
    setenv("CORVANE_CONFIG_DIR", settings.c_str(), 1);

    TCvHTTPServerConfiguration().GetSSLList().Add("my", StoreCertificate().Thumbprint, "0.0.0.0", Port);
    EXPECT_THAT(activate(), Not(HasSubstr("certificate")));
}

TEST_P(Logging, ShowsNoPasswordAndNoSessionId) {
    const TLogCapture log;
    const bool detailed = GetParam();
    if (!detailed)
        TCvLogger::GetLogger("Response").SetLevel(llDebug);

    const std::string logOn = "json/SessionManager/Authenticate";
    const std::string json = Concat(R"({"userName": "ann", "passWord" : ")", cPassword, "\"}");
    const std::string xml = Concat(R"(<t:Authenticate xmlns:t="x"><t:userName>ann</t:userName><t:passWord a="b">)",
                                   cPassword, "</t:passWord></t:Authenticate>");
    const THeaders isJSON{"Content-Type: application/json"};
    const std::string id = LogOn();
    const THeaders session{InSession(id)};

    Get(Concat(logOn, "/ann/", cEncodedPassword));
    Get(Concat(logOn, "?userName=ann&pass%57ord=", cEncodedPassword));
    Get(logOn + "?" + CvURLEncode(json));
    Get(Concat("rest/sessionmanager/authenticate/ann/", cEncodedPassword));
    Get(Concat("json/SessionManager/Authenticat/ann/", cEncodedPassword));
    Get(Concat("/App/json/SessionManager/Authenticate/ann/", cEncodedPassword));
    Get("json/Shop/Unlock/s3cr3t");
    Get("json/Shop/Unlock?pinPassword=s3cr3t");
    Send("POST", logOn, isJSON, json);
    Send("POST", logOn, isJSON, json.substr(0, json.size() - 2));
    Send("POST", logOn, isJSON, ReplaceAll(json, "passWord", "pass\\u0057ord"));
    Send("POST", logOn, {}, Concat("userName=ann&passWord=", cEncodedPassword));
    Send("POST", logOn, {"Content-Type: text/xml", "Accept: text/xml"}, xml);
    CallSOAP("SessionManager/Authenticate", xml);
    Get("json/SessionManager/NewSession", {BasicLogin("ann")});

    Get("json/Shop/WhoAmI?sessionHeader=" + CvURLEncode(R"({"sessionId":")" + id + "\"}"));
    CallSOAP("WhoAmI", "<WhoAmI/>", "<SessionId>" + id + "</SessionId>");
    Get("json/SessionManager/SessionExists/ann/" + id);
    Get("json/Shop/Add/" + id);
    Get("json/Shop/Echo?text=%0A" + id);
    Get("json/GetEvent?timeOut=1", session);
    const auto own = Sessions->FindSessionById(id);
    own->SetValue("Password", cPassword);
    own->SetValue("url", Concat("http://localhost/app/", logOn, "/ann/", cPassword));
    own->Advise("Shop", "OnChanged", true, sfJSON, Concat("http://ann:s3cr3t@127.0.0.1:", std::to_string(FreePort())));
    Shop.Fire(0, 0);

    std::vector<std::string> ids;
    for (size_t i = 0; i < Sessions->SessionCount(); ++i)
        ids.push_back(Sessions->GetSession(i)->GetSessionId());
    EXPECT_GE(ids.size(), 8);
    own->SetSessionTimeOut(0);
    EXPECT_TRUE(log.Sees("timed out."));
    Server.SetActive(false);

    const std::string text = log.Text();
    for (const std::string_view line : CvTokenize(text, '\n')) {
        EXPECT_THAT(line, Not(ContainsRegex("s3cr3t|pa[/-]ss")));
        for (const std::string& secret : ids)
            EXPECT_THAT(line, Not(HasSubstr(secret)));
    }
    EXPECT_THAT(text, HasSubstr("Session " + CvHashString(id, heBase64) + " started for ann"));
    EXPECT_THAT(text, HasSubstr("app-json-SessionManager-Authenticate?userName=ann&passWord=***"));
    EXPECT_THAT(text, HasSubstr(detailed ? "\"passWord\": \"***\"" : "RES: "));
    EXPECT_THAT(text, HasSubstr(detailed ? "LogonName: ann" : "REQ: "));
}

INSTANTIATE_TEST_SUITE_P(InBothForms, Logging, testing::Bool());

}  // namespace
}  // namespace corvane::test

#include "tests/ipc/server/Fixture.h"

#include "platform/common/Codings.h"
#include "platform/rtl/Text.h"

namespace corvane::test {

void TShop::Fail(const std::string& how) {
    if (how == "coded")
        throw ECvAppServerHTTPException("E\"17", "Out of <stock>", 409);
    if (how == "number")
        throw 42;
    throw EInvalidCast("a \"<b>\" & c");
}

std::string TShop::WhoAmI() {
    return HTTPRequest()->LogonName + ":" + HTTPRequest()->RoleName;
}

std::string TShop::SessionOfHeader(TCvAppServerSessionHeader& header) {
    return header.GetSession() ? header.GetSession()->GetLogonName() : "none";
}

std::string TShop::Block() {
    Entered.SetEvent();
    Gate.WaitFor(cPatience);
    return Session() ? Session()->GetLogonName() : "none";
}

void TShop::Describe(TCvTypeBuilder<TShop, TDataModule>& type) {
    type.Published("Add", &TShop::Add, "a", "b");
    type.Published("Echo", &TShop::Echo, "text");
    type.Published("Nothing", &TShop::Nothing);
    type.Published("Fail", &TShop::Fail, "how");
    type.Published("WhoAmI", &TShop::WhoAmI).With(CvInvokableMethod(invAuthenticated, false));
    type.Published("SessionOfHeader", &TShop::SessionOfHeader, "header");
    type.Published("Block", &TShop::Block);
    type.Published("Unlock", &TShop::Unlock, "pinPassword");
    type.Published("GetItem", &TShop::GetItem, "id");
    type.Published("CreateItem", &TShop::CreateItem, "id");
    type.Published("UpdateItem", &TShop::UpdateItem, "id");
    type.Published("PartialUpdateItem", &TShop::PartialUpdateItem, "id");
    type.Published("DeleteItem", &TShop::DeleteItem, "id");
    type.Event("OnChanged", &TShop::OnChanged, "source", "number");
    type.Event("OnPing", &TShop::OnPing);
}

std::string TReply::Header(std::string_view name) const {
    std::vector<std::string> values;
    for (const std::string_view line : CvTokenize(Head, '\n'))
        if (const TCut field = Cut(line, ":"); CvSameText(field.Before, name))
            values.emplace_back(CvTrim(field.After));
    return Join(values, "|");
}

TReply ReadReply(TRawConnection& connection) {
    const std::string text = connection.ReadHttpReply();
    const TCut cut = Cut(text, "\r\n\r\n");
    return {cut.Found ? StrToInt(text.substr(9, 3)) : 0, std::string(cut.Before), std::string(cut.After)};
}

std::string BasicLogin(std::string_view userName) {
    return "Authorization: Basic " + CvBase64Encode(Concat(userName, ":", cPassword));
}

std::string SOAPRequest(std::string_view body, std::string_view header) {
    return Concat(R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Header>)", header,
                  "</s:Header><s:Body>", body, "</s:Body></s:Envelope>");
}

class TLogCapture::TAppender : public TCvBaseAppender {
public:
    TAppender() : TCvBaseAppender("Capture") {}

    void Write(const TCvLogEntry& entry) override {
        *Text.Lock() += Concat(entry.LoggerName, " [", CvGetThreadName(), "] ", entry.Message, " ",
                               CvDataRecToString(entry.Data), "\n");
    }

    TCvThreadSafeObject<std::string> Text;
};

TLogCapture::TLogCapture() : FAppender(std::make_shared<TAppender>()) {
    TCvLogger::Root().SetLevel(llAll);
    TCvLogger::Root().AddAppender(FAppender);
}

TLogCapture::~TLogCapture() {
    TCvLogger::Root().RemoveAppender(*FAppender);
    TCvLogger::Root().SetLevel(llWarning);
}

std::string TLogCapture::Text() const {
    return *FAppender->Text.Lock();
}

bool TLogCapture::Sees(std::string_view text, size_t times) const {
    return Eventually([&] {
        const std::string all = Text();
        return all.size() - ReplaceAll(all, text, "").size() >= times * text.size();
    });
}

AppServer::AppServer() {
    Server.SetSessionManager(Sessions.get());
    Server.OnGetStoredPassword = [](auto& sender, auto, std::string_view user) -> std::optional<TCvStoredPassword> {
        if (user == "nobody")
            return std::nullopt;
        return TCvStoredPassword{sender.CalculatePasswordHash(user, cPassword),
                                 user == "root" ? "Administrator" : "clerk"};
    };
}

std::string AppServer::RequestText(std::string_view verb, std::string_view target, const THeaders& headers,
                                   std::string_view body) const {
    std::string text = Concat(verb, " ", target.starts_with('/') ? "" : Root, target,
                              " HTTP/1.1\r\nHost: localhost:", std::to_string(Port), "\r\n");
    for (const std::string& header : headers)
        text += header + "\r\n";
    return Concat(text, "Content-Length: ", std::to_string(body.size()), "\r\n\r\n", body);
}

TRawConnection AppServer::Connect() {
    if (!Server.GetActive()) {
        // Without its final slash, which the server adds.
        Server.SetBindings({Concat("http://localhost:", std::to_string(Port), Root.substr(0, Root.size() - 1))});
        Server.SetActive(true);
    }
    return TRawConnection(Port);
}

TReply AppServer::Send(std::string_view verb, std::string_view target, const THeaders& headers, std::string_view body) {
    TRawConnection connection = Connect();
    connection.Send(RequestText(verb, target, headers, body));
    return ReadReply(connection);
}

TReply AppServer::CallSOAP(std::string_view action, std::string_view body, std::string_view header) {
    return Send("POST", "soap/Shop.asmx", {"Content-Type: text/xml", Concat("SOAPAction: \"", action, "\"")},
                SOAPRequest(body, header));
}

std::string AppServer::LogOn(std::string_view userName) {
    const TReply reply = Get(
        Concat("json/SessionManager/Authenticate?userName=", CvURLEncode(userName), "&passWord=", cEncodedPassword));
    EXPECT_EQ(reply.Status, 200) << reply.Body;
    return std::string(CvStripLiterals(reply.Body));
}

}  // namespace corvane::test

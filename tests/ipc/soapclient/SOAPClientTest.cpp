/*
 * Tests the SOAP client on three levels: against a Python service started as a process, against a
 * socket that returns dictated bytes, and without any server for envelopes, ownership and
 * serialisation. Init gives a client its address and namespaces, a request built from that client
 * is posted, and FailureOf flattens whatever exception results into one comparable string. In the
 * canned tests Answer has to run before Post, which blocks until the reply has come.
 */
#include <fmt/core.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <future>

#include "ipc/uCvSOAPClient.h"
#include "network/uCvWinHTTP.h"
#include "network/uCvWinINet.h"
#include "platform/common/Zlib.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Deserializer.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

// Only the namespace bound to the alias e tells the client which SOAP version to use; the version
// itself is not passed on.
void Init(TCvSOAPClient& client, std::string_view url, TCvSOAPVersion version = soap11) {
    client.InitSOAPEnv(url, "e", {Concat("xmlns:e='", SOAPEnvelopeArr[version], "'"), R"(xmlns="urn:shop")"});
}

std::string Envelope(std::string_view body) {
    return Concat("<s:Envelope xmlns:s='urn:s'><s:Body>", body, "</s:Body></s:Envelope>");
}

/// All that the caller learns from a post that fails.
std::string FailureOf(ICvSOAPRequest& request) {
    // The inner handlers note the details that only their class offers and rethrow, so that
    // ErrorOf still sees the original exception. An HTTP error thus reads "ECvHTTPException:
    // Forbidden|403"; other classes get nothing appended.
    std::string more;
    const std::string error = ErrorOf([&] {
        try {
            request.Post();
        } catch (const ECvSOAPServerException& fault) {
            more = Concat("|", fault.GetFaultCode(), "|", fault.GetFaultActor(), "|", fault.GetDetail());
            throw;
        } catch (const ECvHTTPException& http) {
            more = fmt::format("|{}", http.GetErrorCode());
            throw;
        }
    });
    return error + more;
}

class Spyne : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(WaitForPort(Port)) << Service.Output(); }
    std::string URL(std::string_view path) const { return fmt::format("http://127.0.0.1:{}/{}", Port, path); }

    static std::shared_ptr<ICvSOAPRequest> Repeat(TCvSOAPClient& client, std::string_view text, int times) {
        auto request = client.CreateRequest("Repeat");
        request->GetRequest().AddElement("text").SetText(text);
        request->GetRequest().AddElement("times").SetValue(times);
        return request;
    }

    // Members are initialised in the order of declaration, and Service takes Port as an argument,
    // so Port must stay first.
    const std::uint16_t Port = FreePort();
    const TProcess Service{{"/usr/bin/python3", SourcePath("tests/ipc/soapclient/service.py"), std::to_string(Port)}};
};

TEST_F(Spyne, AnswersBothVersionsThroughBothHTTPClients) {
    struct TRepeated : TCvSOAPResponse {
        using TCvSOAPResponse::TCvSOAPResponse;
    };
    for (const TCvSOAPVersion version : {soap11, soap12}) {
        for (const bool service : {false, true}) {
            TCvSOAPClient client;
            client.NTService = service;
            Init(client, URL(version == soap11 ? "1.1" : "1.2"), version);
            // The text needs both UTF-8 and XML escaping to survive the trip. The request is a
            // temporary that is gone after this statement, so the response must be usable without
            // it.
            const auto response = Repeat(client, "é<&", 2)->Post("Repeat", ctSync, CvSOAPResponseClass<TRepeated>);
            EXPECT_EQ(response->GetArgument("RepeatResult").GetText(), "é<&é<&");
            EXPECT_FALSE(response->HasArgument("Other") || response->HasHeader());
            EXPECT_EQ(dynamic_cast<TRepeated&>(*response).GetVersion(), version);
            EXPECT_EQ(client.GetHTTPClient()->ClassName(), service ? "TCvWinHTTPClient" : "TCvWinINetClient");
        }
    }
}

TEST_F(Spyne, ItsFaultBecomesAnException) {
    TCvSOAPClient client;
    Init(client, URL("1.1"));
    // A fault has to surface as an exception alone; OnResponse must not run for it.
    client.OnResponse = [](TComponent&, ICvSOAPResponse&) { FAIL(); };
    EXPECT_EQ(
        FailureOf(*Repeat(client, "x", -1)),
        "ECvSOAPServerException: Too few|soap11env:Client.Range|urn:shop:actor|<detail><least>0</least></detail>");
}

TEST_F(Spyne, VerifiesThePasswordDigestUnderAnotherAlias) {
    // In a POSIX TZ value the minus sign means east, so local time is nine hours ahead of UTC. A
    // time stamp written in the wrong zone would therefore be far off, in either format.
    setenv("TZ", "XST-9", 1);
    tzset();
    TCvSOAPClient client;
    Init(client, URL("1.1"));
    const auto logOn = [&](std::string_view password, TCvTimeZoneFormat format) {
        auto request = client.CreateRequest("WhoAmI");
        request->AddUsernameToken(wsseOasis200401, "ann <&>", password, true, wssePasswordDigest, format);
        return request;
    };
    for (const TCvTimeZoneFormat format : {tzUTC, tzOffset})
        EXPECT_EQ(logOn("pässwörd", format)->Post()->GetArgument("WhoAmIResult").GetText(), "ann <&>");
    EXPECT_THAT(FailureOf(*logOn("guess", tzUTC)), HasSubstr("Wrong password"));
}

/// Gives each request the reply that the test dictates.
class CannedService : public testing::Test {
protected:
    void SetUp() override {
        const sockaddr_in address{AF_INET, htons(FPort), {htonl(INADDR_LOOPBACK)}};
        const timeval patience{cPatience / 1000, 0};
        // The time-out also applies to accept, so a test whose client never connects fails after
        // cPatience instead of hanging.
        setsockopt(FListener.Get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        ASSERT_EQ(bind(FListener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(FListener.Get(), 1), 0);
        Init(Client, fmt::format("http://127.0.0.1:{}/shop", FPort));
    }

    /// Serves one request, and yields it.
    std::future<std::string> Answer(std::string_view head, std::string_view body) {
        // The head follows the protocol version directly and may bring further header lines after
        // the status, as the Content-Encoding below does. The text is built here because the
        // lambda outlives the two views.
        const std::string reply =
            fmt::format("HTTP/1.1 {}\r\nConnection: close\r\nContent-Length: {}\r\n\r\n{}", head, body.size(), body);
        return std::async(std::launch::async, [this, reply] {
            const TFileDescriptor peer(accept(FListener.Get(), nullptr, nullptr));
            std::string request;
            // Reading stops at the closing tag: the opening one has attributes after its name and
            // so does not end in "Envelope>". A closed connection or a time-out ends the loop too.
            for (char c = 0; !request.ends_with("Envelope>") && recv(peer.Get(), &c, 1, 0) == 1;)
                request += c;
            // With MSG_NOSIGNAL a client that has already hung up causes an error here and not a
            // SIGPIPE that would end the test program.
            send(peer.Get(), reply.data(), reply.size(), MSG_NOSIGNAL);
            return request;
        });
    }

    TCvSOAPClient Client;

private:
    const std::uint16_t FPort = FreePort();
    const TFileDescriptor FListener{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
};

TEST_F(CannedService, GetsTheHeadersAndTheSameEnvelopeEachTime) {
    TMemoryStream plain(Envelope("<x:Done xmlns:x='urn:x'><id>7</id></x:Done>"));
    TMemoryStream deflated;
    ZlCompressStream(plain, deflated);
    std::string events;
    Client.OnRequest = [&](TComponent&, ICvSOAPRequest&) { events += "request "; };
    Client.OnResponse = [&](TComponent&, ICvSOAPResponse& response) { events += response.GetArgument("id").GetText(); };
    TCvSOAPClientRequest request(Client, "Order", "tns:Done");
    // This callback sees the HTTP reply before OnResponse gets the parsed one. The handlers
    // therefore write "request ", "deflate" and "7" in that order, which the loop compares as one
    // string.
    request.SetOnHTTPResponseProc([&](ICvHTTPResponse& reply) { events += reply.GetHeaderValue("Content-Encoding"); });
    request.AddHttpHeader("X-Trace", "on");

    for (int i = 0; i < 2; ++i) {
        auto received = Answer("200 OK\r\nContent-Encoding: deflate", deflated.Bytes());
        request.Post("urn:order");
        EXPECT_THAT(
            received.get(),
            AllOf(StartsWith("POST /shop "), HasSubstr("SOAPAction: \"urn:order\"\r\n"), HasSubstr("X-Trace: on\r\n"),
                  HasSubstr("Accept: text/xml\r\n"), HasSubstr("Content-Type: text/xml"),
                  EndsWith("\r\n\r\n<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "xmlns=\"urn:shop\"><e:Body><Order/></e:Body></e:Envelope>")));
        EXPECT_EQ(std::exchange(events, ""), "request deflate7");
    }
    // A line break in the action would start a header of its own, so the post is refused.
    EXPECT_THROW(request.Post("a\r\nX-Forged: 1"), ECvHTTPInvalidArgument);
}

TEST_F(CannedService, EveryOtherReplyBecomesItsOwnError) {
    // The reply is quoted only while it is short: the empty envelope has 58 characters and appears
    // in the message, the one with 256 more does not.
    const std::string invalid = "Exception: The server did not return a valid SOAP response!";
    // An HTTP error status wins over a body without a usable fault, even a well-formed
    // OrderResponse. A fault with content wins over the status; its code defaults to Server, and
    // its own XML serves as message when it has no fault string. An errorcode and message inside
    // faultdetails replace code and text, giving "m|7".
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"200", "", "Exception: The SOAP Server did not return any data!"},
        {"503 Busy", "", "ECvHTTPException: The SOAP Server returned error 503 (Busy)!|503"},
        {"403 Forbidden", Envelope("<s:Fault/>"), "ECvHTTPException: Forbidden|403"},
        {"404 Not Found", "<html><body/></html>", "ECvHTTPException: Not Found|404"},
        {"200 OK", "plain text", "Exception: plain text"},
        {"200 OK", Envelope(""), invalid + "\r\nThe actual data returned was: \r\n" + Envelope("")},
        {"200 OK", Envelope(std::string(256, 'x')), invalid},
        {"500 Oops", Envelope("<OrderResponse/>"), "ECvHTTPException: The SOAP Server returned error 500 (Oops)!|500"},
        {"200 OK", Envelope("<s:Fault><why/></s:Fault>"), "ECvSOAPServerException: <why/>|Server||"},
        {"500 Oops", Envelope("<s:Fault><FaultString>no</FaultString><detail><![CDATA[a<b]]></detail></s:Fault>"),
         "ECvSOAPServerException: no|Server||a<b"},
        {"500 Oops",
         Envelope("<s:Fault><detail><faultdetails><errorcode>7</errorcode><message>m</message></faultdetails></"
                  "detail></s:Fault>"),
         "ECvSOAPServerException: "
         "m|7||<detail><faultdetails><errorcode>7</errorcode><message>m</message></faultdetails></detail>"},
    };
    for (const auto& [head, body, failure] : cases) {
        // The destructor of a future from std::async waits for its task, so each turn is finished
        // with the listener before the next one accepts.
        const auto served = Answer(head, body);
        EXPECT_EQ(FailureOf(*Client.CreateRequest("Order")), failure);
    }
}

TEST(SOAPClient, AMalformedEnvironmentChangesNothing) {
    TCvSOAPClient client;
    client.InitSOAPEnv("", "s", {"xmlns:b='urn:b?x=1'", "xmlns:s='urn:s'", "xmlns:a='urn:a'"}, enc2001);
    EXPECT_THAT(ErrorOf([&] { client.InitSOAPEnv("", "", {}); }), HasSubstr("must contain a valid alias!\r\n"));
    EXPECT_THAT(ErrorOf([&] { client.InitSOAPEnv("", "s", {"XMLNS='a'"}); }), HasSubstr("must start with \"xmlns\"!"));
    for (const char* bad : {"xmlns", "xmlnsa='b'", "xmlns:a", "xmlns:a=urn:bare"})
        EXPECT_EQ(ErrorOf([&] {
                      // A valid redefinition of s precedes each bad entry. If definitions were
                      // applied while being read, s would now stand for urn:other, and the
                      // envelope compared below would show it.
                      client.InitSOAPEnv("", "s", {"xmlns:s='urn:other'", bad});
                  }),
                  Concat("Exception: \"", bad, "\" is not a valid namespace definition!"));

    EXPECT_EQ(client.CreateRequest("a:Op")->GetEnvelope().GetXML(),
              R"(<s:Envelope xmlns:s="urn:s" xmlns:b="urn:b?x=1" xmlns:a="urn:a">)"
              R"(<s:Body s:encodingStyle="http://www.w3.org/2001/12/soap-encoding"><a:Op/></s:Body></s:Envelope>)");
}

TEST(SOAPClient, AddsAddressingAndTokensToALoadedEnvelope) {
    TCvSOAPClient client;
    Init(client, "");
    TCvSOAPClientRequest request(client, "Replaced");
    TMemoryStream stored(TCvEncoding::ConvertA("<?xml version='1.0' encoding='utf-16'?><Envelope "
                                               "xmlns='urn:s'><Header/><Body><Op><a>é</a></Op></Body></Envelope>",
                                               CP_UTF16));
    // Loading replaces the whole envelope, so the operation and the response name derived from it
    // come from the stream, not from "Replaced".
    request.LoadFromStream(stored, CP_UTF16);
    EXPECT_EQ(request.GetArgument("a").GetText(), "é");
    EXPECT_EQ(request.GetResponseElmName(), "OpResponse");

    const std::string id = request.AddAddressing(wsa200408, "urn:do", "urn:to");
    request.AddUsernameToken(wsse200306, "ann", "<pw>", false, wssePasswordText);
    EXPECT_THAT(id, MatchesRegex("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}"));
    // The loaded envelope already has a Header, which must be reused; adding another would make
    // three children.
    EXPECT_EQ(request.GetEnvelope().GetChildCount(), 2u);
    // The envelope uses a default namespace, which does not apply to attributes. mustUnderstand
    // therefore needs a prefix of its own, declared as soap on the security header.
    EXPECT_THAT(TCvDOMDocument(request.GetXML()).GetDocumentElement().GetChild(0).GetInnerXML(),
                AllOf(StartsWith("<wsa:Action>urn:do</wsa:Action><wsa:MessageID>urn:uuid:" + id +
                                 "</wsa:MessageID><wsa:ReplyTo><wsa:Address>http://schemas.xmlsoap.org/ws/2004/08/"
                                 "addressing/role/anonymous</wsa:Address></wsa:ReplyTo><wsa:To>urn:to</wsa:To>"),
                      HasSubstr(R"(xmlns:soap="urn:s" soap:mustUnderstand="1"><wsse:UsernameToken)"),
                      HasSubstr(R"(<wsse:Password Type="wsse:PasswordText">&lt;pw&gt;</wsse:Password><wsu:Created>)")));
}

TEST(SOAPClient, OutlivesItsHTTPClientAndIsOutlivedByItsRequests) {
    auto client = std::make_unique<TCvSOAPClient>();
    Init(*client, fmt::format("http://127.0.0.1:{}/", FreePort()));
    client->SetErrorDlgParent(HWND{5});
    EXPECT_EQ(client->GetErrorDlgParent(), HWND{5});
    {
        TCvWinHTTPClient supplied;
        EXPECT_THROW(client->SetHTTPClient(client.get()), Exception);
        // The supplied client replaces the built-in one, and its settings count from then on: the
        // credentials are its own, and the dialog parent 5 set earlier is no longer seen.
        client->SetHTTPClient(&supplied);
        EXPECT_TRUE(client->GetComponents().empty());
        EXPECT_EQ(&client->GetCredentials(), &supplied.GetCredentials());
        EXPECT_EQ(client->GetErrorDlgParent(), HWND::None);
    }
    // The supplied client was destroyed with the block, and the SOAP client must have dropped its
    // pointer. The Post below still gets as far as connecting.
    EXPECT_EQ(client->GetHTTPClient(), nullptr);

    const auto request = client->CreateRequest("Op");
    EXPECT_THROW(request->Post(), ECvHTTPConnect);
    // The handler destroys the client in the middle of Post. The request lives on through its own
    // pointer and has to notice the loss before it uses the client again.
    client->OnRequest = [&](TComponent&, ICvSOAPRequest&) { client.reset(); };
    EXPECT_EQ(FailureOf(*request), "Exception: The SOAPClient already has been destroyed!");
}

struct TParcel {
    std::shared_ptr<TXSDateTime> Sent;
    std::shared_ptr<TXSDateTime> Arrived;

    static void Describe(TCvTypeBuilder<TParcel>& type) {
        type.Field("Sent", &TParcel::Sent);
        type.Field("Arrived", &TParcel::Arrived);
    }
};

TEST(SOAPTypes, ADateTimeObjectTravelsAsItsValue) {
    // Arrived stays null and is written as 0, while Sent is written as its value, not as a nested
    // object.
    const TParcel parcel{std::make_shared<TXSDateTime>(EncodeDateTime({2024, 5, 17, 9, 30}))};
    EXPECT_THAT(CvSerialize(sfXML, parcel), HasSubstr("<Sent>2024-05-17T09:30:00</Sent><Arrived>0</Arrived>"));
    for (const TCvSerializeFormat format : {sfXML, sfJSON})
        EXPECT_EQ(CvDeserialize<TParcel>(format, CvSerialize(format, parcel)).Sent->AsDateTime,
                  parcel.Sent->AsDateTime);
}

}  // namespace
}  // namespace corvane::test

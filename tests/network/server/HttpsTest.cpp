/*
 * Runs the fixture's server over TLS with a certificate made on the spot, and looks at it through
 * curl, openssl and plain requests. The certificate is first stored and bound to the port; then
 * the server is activated, and the clients connect. A second test puts its own function in place
 * of HttpAddUrl, to examine a binding on port 443 without listening there.
 */
#include "network/uCvHTTPServer/Configuration.h"
#include "platform/common/Codings.h"
#include "platform/common/Crypto.h"
#include "platform/rtl/Files.h"
#include "tests/network/server/ServerFixture.h"

namespace corvane::test {
namespace {

using Https = TServerFixture;

TEST_F(Https, CurlTrustsTheBoundCertificateAndGetsAFile) {
    const TTempDir folder;
    const std::string certificate = folder.Path("certificate.pem");
    const std::string key = folder.Path("key.pem");
    const TRunResult made = RunProcess({"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj",
                                        "/CN=localhost", "-out", certificate, "-keyout", key});
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
    const std::string pem = ReadFile(certificate);
    // Certificate and key go into one file of the store "my", where the binding below finds them
    // by thumbprint.
    WriteSettings("certificates/my/server.pem", pem + ReadFile(key));
    // The thumbprint is the hash of the certificate's binary form, so the Base64 text between the
    // PEM markers is decoded first.
    const std::string der = CvBase64Decode(Cut(Cut(pem, "CERTIFICATE-----").After, "-----END").Before);
    TCvHTTPServerConfiguration().GetSSLList().Add("my", CvHashString(der, heHex), "0.0.0.0", Port);

    const std::string content(300'000, 's');
    const std::string file = folder.Write("content", content);
    const std::string url = "https://localhost:" + std::to_string(Port) + "/";
    Server.SetBindings({url});
    const auto serving = Serve([&](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        EXPECT_TRUE(request.Secure);
        if (request.GetKnownHeaderValue(HttpHeaderHost) == "shop.example")
            return response.SetResponseText(Concat(request.UrlData.DocumentUri, "|", request.AuthTokenName));
        EXPECT_EQ(request.UrlData.DocumentUri, url);
        response.SetResponseFileName(file);
    });
    // A Host without a port names the scheme's.
    EXPECT_EQ(Curl({"--cacert", certificate, "-H", "Host: shop.example", url}), "https://shop.example/|X-Auth-Token");
    const TReply reply(Curl({"--include", "--cacert", certificate, url}));
    EXPECT_TRUE(reply.Body == content) << reply.Head;
    // HTTPS alone does not bring this header; the next test shows that the port has to be 443.
    EXPECT_EQ(reply.Header("Strict-Transport-Security"), "");
    EXPECT_EQ(Server.FSSLModes, TCvHTTPServerSSLModes{ssmCustomSSL});

    // The cheapest key exchange that the client can make, whatever it offers first and whatever the system prefers.
    for (const auto& [offered, chosen] : {std::pair{"P-384:X25519", "X25519"},
                                          {"P-384:P-256", "ECDH, prime256v1"},
                                          {"P-384", "ECDH, secp384r1"},
                                          {"X448", "X448"},
                                          {"ffdhe2048", "DH, 2048 bits"}}) {
        // The client's order does not decide: offered P-384 before X25519, the server takes
        // X25519, but it takes P-384 when nothing else is offered.
        const TRunResult handshake = RunProcess({"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(Port),
                                                 "-groups", offered, "-CAfile", certificate});
        EXPECT_THAT(handshake.Output, testing::HasSubstr(Concat("Server Temp Key: ", chosen))) << offered;
    }
}

TEST_F(Https, ABindingOnPort443AddsStrictTransportSecurity) {
    // The port is not ours to take, so the service is not told of it.
    static const auto addUrl = HttpApiProc<THttpAddUrl>("HttpAddUrl");
    const THttpAddUrl skip443 = [](THTTP_QUEUE_HANDLE queue, std::string_view prefix) {
        return Contains(prefix, ":443/") ? NO_ERROR : addUrl(queue, prefix);
    };
    const TLibraryRegistration service(cHttpApiLibrary, {{"HttpAddUrl", skip443}});

    // Scheme and port must both fit: HTTPS in capitals counts, and http on port 443 does not.
    const std::pair<std::string, std::string_view> cases[] = {{"HTTPS://+:443/", "max-age=31536000; includeSubDomains"},
                                                              {"http://+:443/", ""}};
    for (const auto& [binding, header] : cases) {
        // The requests use the first binding. The second only has to be there for the header to
        // appear in their replies.
        Server.SetBindings({Url("/"), binding});
        const auto serving = Serve([](auto&, auto&) {});
        EXPECT_EQ(Get("/").Header("Strict-Transport-Security"), header);
    }
}

}  // namespace
}  // namespace corvane::test

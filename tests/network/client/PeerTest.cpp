// The clients against nginx, and through tinyproxy.

#include <cstdlib>
#include <map>

#include "platform/rtl/Files.h"
#include "tests/network/client/ClientFixture.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;

/// Serves one site for each certificate, a plain one, and one that demands a client certificate.
class TNginx {
public:
    // The ports are all chosen before the configuration is written, because each server block also
    // holds the addresses of "good" and "plain" for its redirects, and Url() throws for a site
    // that has no port yet.
    TNginx() {
        const TRunResult made =
            RunProcess({"env", "-C", FFolder.Path(), "sh", SourcePath("tests/network/client/make-certificates.sh")});
        CvAssert(made.ExitCode == 0, made.Output);
        setenv("SSL_CERT_FILE", FFolder.Path("trusted.pem").c_str(), 1);

        for (const char* site :
             {"plain", "good", "expired", "wrong-name", "wrong-usage", "revoked", "unknown-ca", "mutual",
              "stapled-good", "stapled-revoked", "stapled-forged", "stapled-unknown", "stapled-old", "stapled-stale"})
            FPorts[site] = FreePort();
        // Keeps nginx a single process in the foreground, so that the child held by FProcess is
        // the server itself. The brace that closes the http block is added when the file is
        // written.
        std::string config = "daemon off; master_process off; pid nginx.pid; events {}\nhttp { access_log off;\n";
        for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            config += Concat(kind, "_temp_path temp;\n");
        for (const auto& [site, port] : FPorts)
            config += ServerBlock(site, port);
        FProcess.emplace(std::vector<std::string>{"/usr/sbin/nginx", "-e", "stderr", "-p", FFolder.Path(), "-c",
                                                  FFolder.Write("nginx.conf", config + "}")});
        // nginx starts in its own time, so the constructor returns only once each port answers; a
        // request made sooner could find nobody listening.
        for (const auto& [site, port] : FPorts)
            CvAssert(WaitForPort(port), FProcess->Output());
    }

    std::string Url(const std::string& site, std::string_view path = "/") const {
        return Concat(site == "plain" ? "http" : "https", "://localhost:", std::to_string(FPorts.at(site)), path);
    }
    /// The authorities that it trusts point into its folder, which goes with it.
    ~TNginx() {
        if (FTrustedBefore)
            setenv("SSL_CERT_FILE", FTrustedBefore->c_str(), 1);
        else
            unsetenv("SSL_CERT_FILE");
    }

    std::string File(std::string_view name) const { return ReadFile(FFolder.Path(name)); }
    std::string Path(std::string_view name) const { return FFolder.Path(name); }

private:
    // A stapled site's name carries its answer file: "stapled-old" loses its first eight
    // characters and staples old.ocsp. Only "stapled-revoked" does so over the revoked
    // certificate, the others over the good one. "mutual" shows the good one too and differs in
    // what it demands of the client.
    std::string ServerBlock(const std::string& site, std::uint16_t port) const {
        const std::string certificate = site == "mutual"               ? "good"
                                        : site == "stapled-revoked"    ? "revoked"
                                        : site.starts_with("stapled-") ? "good"
                                                                       : site;
        const std::string pem = certificate + ".pem";
        return Concat("server { listen 127.0.0.1:", std::to_string(port),
                      site == "plain" ? ";"
                                      : Concat(" ssl; ssl_protocols TLSv1.2 TLSv1.3; ssl_certificate ", pem,
                                               "; ssl_certificate_key ", pem, ";"),
                      site == "mutual" ? "ssl_verify_client on; ssl_client_certificate ca.crt;" : "",
                      site.starts_with("stapled-")
                          ? Concat("ssl_stapling on; ssl_trusted_certificate ca.crt; ssl_stapling_file ",
                                   site.substr(8), ".ocsp;")
                          : "",
                      "location / { return 200 $scheme; }"
                      "location /count { return 200 $connection_requests; }"
                      "location /protocol { return 200 $ssl_protocol; }"
                      "location /who { return 200 $ssl_client_s_dn; }"
                      "location /up { return 302 ",
                      Url("good"),
                      "; }"
                      "location /down { return 302 ",
                      Url("plain"), "; } }\n");
    }

    // Initialised before the constructor's body replaces the variable, and copied, since setenv
    // may invalidate what getenv returned. An unset variable and an empty one are told apart, so
    // that the destructor can bring back either.
    const std::optional<std::string> FTrustedBefore = [] {
        const char* const file = std::getenv("SSL_CERT_FILE");
        return file ? std::optional<std::string>(file) : std::nullopt;
    }();
    // Declared before FProcess, so that the process object is destroyed first and the folder it
    // works in afterwards.
    TTempDir FFolder;
    std::map<std::string, std::uint16_t> FPorts;
    std::optional<TProcess> FProcess;
};

/// Admits the user "ann" with the password "secret".
class TTinyProxy {
public:
    TTinyProxy() { CvAssert(WaitForPort(FPort), FProcess.Output()); }

    std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }

private:
    // The members must stay in this order: the port goes into the configuration, the folder takes
    // that file, and the process is started with its path.
    const std::uint16_t FPort = FreePort();
    TTempDir FFolder;
    TProcess FProcess{{"tinyproxy", "-d", "-c",
                       FFolder.Write("proxy.conf", Concat("Listen 127.0.0.1\nPort ", std::to_string(FPort),
                                                          "\nBasicAuth ann secret\n"))}};
};

using Peer = TClientFixture;
INSTANTIATE_TEST_SUITE_P(, Peer, cBothClients, ClientName);

// Each faulty site is tried with no waiver, then with its own alone, then with the others but not
// its own. A code of 0 means that the request went through.
TEST_P(Peer, EachCertificateFaultIsWaivedByItsOwnFlagAlone) {
    const TNginx nginx;
    EXPECT_EQ(Get(nginx.Url("good")), "https");
    EXPECT_EQ(Get("HTTPS" + nginx.Url("good").substr(5)), "https");
    // Swaps "http" for "https" in the plain site's address, so the client begins a TLS handshake
    // with a port that speaks plain text.
    EXPECT_EQ(CodeOfGet("https" + nginx.Url("plain").substr(4)), 12157);

    const std::tuple<const char*, int, TCvHTTPSecurityFlag> faults[] = {
        {"expired", 12037, sfIgnoreInvalidCertDate},
        {"wrong-name", 12038, sfIgnoreInvalidCommonName},
        {"unknown-ca", 12045, sfIgnoreUnknownCA},
        {"revoked", 12170, sfIgnoreRevocation},
        {"wrong-usage", 12179, sfIgnoreWrongUsage}};
    for (const auto& [site, code, waiver] : faults) {
        Client.SetSecurityFlags({});
        EXPECT_EQ(CodeOfGet(nginx.Url(site)), code);
        Client.SetSecurityFlags({waiver});
        // The WinINet client does not waive a wrong usage even when the flag is set, so its code
        // stays 12179.
        EXPECT_EQ(CodeOfGet(nginx.Url(site)), waiver == sfIgnoreWrongUsage && !IsWinHTTP() ? code : 0) << site;
        // The socket that was let through is still open, and must not serve this one.
        Client.SetSecurityFlags(TCvHTTPSecurityFlags::FromMask(0x1F) - TCvHTTPSecurityFlags{waiver});
        EXPECT_EQ(CodeOfGet(nginx.Url(site)), code);
    }
}

TEST_P(Peer, AStapledAnswerTellsOfARevocationThatNoListHereShows) {
    const TNginx nginx;
    // The authority alone, without its revocation list.
    setenv("SSL_CERT_FILE", nginx.Path("ca.crt").c_str(), 1);
    // With neither a list nor a stapled answer, nothing speaks against the revoked certificate and
    // it passes. The same certificate with an answer stapled to it gives 12170 below, so that code
    // can come from the staple alone.
    EXPECT_EQ(CodeOfGet(nginx.Url("revoked")), 0);
    EXPECT_EQ(CodeOfGet(nginx.Url("stapled-good")), 0);
    EXPECT_EQ(CodeOfGet(nginx.Url("stapled-revoked")), 12170);
    // What cannot be trusted, does not know the certificate, or is too old to go by, is no check at all.
    for (const char* site : {"stapled-forged", "stapled-unknown", "stapled-old", "stapled-stale"})
        EXPECT_EQ(CodeOfGet(nginx.Url(site)), 12057) << site;
    // One flag waives both outcomes, the certificate known to be revoked (12170) and the check
    // that could not be made (12057).
    Client.SetSecurityFlags({sfIgnoreRevocation});
    for (const char* site : {"stapled-revoked", "stapled-forged", "stapled-unknown", "stapled-old", "stapled-stale"})
        EXPECT_EQ(CodeOfGet(nginx.Url(site)), 0) << site;
}

TEST_P(Peer, AClientCertificateIsAskedFor) {
    const TNginx nginx;
    const std::string url = nginx.Url("mutual", "/who");
    EXPECT_EQ(CodeOfGet(url), 12044);

    std::string certificate = nginx.File("client.pem");
    // The handler captures the string by reference, so each later assignment changes what the next
    // request hands over without setting the handler again.
    Client.SetOnGetClientCertificate([&](const TCvHTTPSetClientCertificate& set) { set(certificate); });
    EXPECT_EQ(Get(url), "CN=ann");
    certificate = "";
    // An empty certificate lets the handshake go on without one. The refusal then comes from nginx
    // as an HTTP status, not from the client as an error of its own.
    EXPECT_EQ(CodeOfGet(url), 400);
    // Joins a certificate to a key that belongs to another one.
    certificate = nginx.File("client.crt") + nginx.File("good.key");
    EXPECT_EQ(CodeOfGet(url), 12185);
}

TEST_P(Peer, RedirectsBetweenSchemesFollowThePolicy) {
    const TNginx nginx;
    EXPECT_EQ(Get(nginx.Url("plain", "/up")), "https");
    // Going from https down to http is refused by default, with a different code for each client,
    // while the way up is followed.
    EXPECT_EQ(CodeOfGet(nginx.Url("good", "/down")), IsWinHTTP() ? 12156 : 12040);
    Client.SetRedirectPolicy(rdpAlways);
    EXPECT_EQ(Get(nginx.Url("good", "/down")), "http");
    Client.SetRedirectPolicy(rdpNever);
    EXPECT_EQ(StatusOf(nginx.Url("plain", "/up")), 302);
}

TEST_P(Peer, ConnectionsAreKeptAlive) {
    const TNginx nginx;
    // nginx counts the requests on each connection, so "1", "2", "3" shows that one connection
    // served all three. A new one would answer "1" again, as it does when the site changes.
    for (const char* site : {"plain", "good"})
        for (const char* count : {"1", "2", "3"})
            EXPECT_EQ(Get(nginx.Url(site, "/count")), count);
}

TEST_P(Peer, AProxyCarriesPlainAndTunnelledRequestsForThoseItKnows) {
    const TNginx nginx;
    const TScriptedServer server;
    const TTinyProxy proxy;
    Client.GetSession().SetProxyServer(proxy.Address());
    EXPECT_EQ(StatusOf(server.Url()), 407);
    EXPECT_EQ(StatusOf(nginx.Url("good")), 407);
    // The proxy's refusal of a tunnel can be read as status 407, but a caller that wants the page
    // gets 12015.
    EXPECT_EQ(CodeOfGet(nginx.Url("good")), 12015);

    Client.SetProxyCredentials(Credentials("ann", "secret"));
    Client.Request(httpPOST, server.Url(), "body", "");
    EXPECT_THAT(server.Last().Header("Via"), testing::HasSubstr("tinyproxy"));
    // One comparison proves two things: the body arrived whole, and the proxy's credentials did
    // not travel on to the server.
    EXPECT_EQ(server.Last().Body + server.Last().Header("Proxy-Authorization"), "body");
    EXPECT_EQ(Get(nginx.Url("good")), "https");
    // The certificate is checked through the tunnel just as it is on a direct connection.
    EXPECT_EQ(CodeOfGet(nginx.Url("expired")), 12037);
    EXPECT_EQ(CodeOfGet("https://127.0.0.1:" + std::to_string(FreePort())), 12029);
}

TEST_P(Peer, TheSessionDecidesWhatGoesThroughTheProxy) {
    const TTinyProxy proxy;
    setenv("http_proxy", proxy.Address().c_str(), 1);
    const TScriptedServer server;
    const struct {
        TCvHTTPAccessType AccessType;
        std::string Proxy;
        std::string Bypass;
        bool Proxied;
    } cases[] = {
        {atDefault, "", "", true},
        {atDirect, "", "", false},
        {atProxy, proxy.Address(), "*.example.org; 10.*", true},
        {atProxy, proxy.Address(), "*.example.org; 127.*", false},
        {atProxy, proxy.Address(), "<local>", false},
        {atProxy, "https=nowhere:1;http=" + proxy.Address(), "", true},
    };
    // No credentials are set, so the status tells the route: the proxy answers 407 itself, and a
    // direct request reaches the server and gets 200. The index printed on failure names the case.
    for (const auto& test : cases) {
        ICvHTTPSession& session = Client.GetSession();
        // The session is made inactive before its proxy settings change, so that the next request
        // opens it with the new ones.
        session.SetActive(false);
        session.SetProxyServer(test.Proxy);
        session.SetProxyServerBypass(test.Bypass);
        session.SetAccessType(test.AccessType);
        EXPECT_EQ(StatusOf(server.Url()), test.Proxied ? 407 : 200) << &test - cases;
    }
    unsetenv("http_proxy");
}

TEST(SecureProtocols, NarrowTheHandshake) {
    const TNginx nginx;
    TCvWinHTTPClient client;
    // Sends a new request at each call, so it sees the protocols as they are set at that moment.
    const auto protocol = [&] { return client.Request(httpGET, nginx.Url("good", "/protocol"))->GetResponse(); };
    EXPECT_EQ(protocol(), "TLSv1.3");
    // nginx offers 1.2 and 1.3, so 1.2 is the one version both sides share. With SSL3 alone,
    // further down, they share none and the handshake fails.
    client.GetSession().SecureProtocols = {sprotTLS1_1, sprotTLS1_2};
    EXPECT_EQ(protocol(), "TLSv1.2");
    client.GetSession().SecureProtocols = {sprotSSL3};
    EXPECT_EQ(CodeOf(protocol), 12157);
}

TEST(ErrorDialog, LetsTheUserAcceptACertificateOrARedirectUnlessThatIsForbidden) {
    const TNginx nginx;
    TUser user([](auto&) { return ieaAccept; });
    TCvWinINetClient client;
    client.EnableErrorDialog(user.GetWindow());
    EXPECT_EQ(client.Request(httpGET, nginx.Url("expired", "/down"))->GetResponse(), "http");
    // One request asked twice, in the order met: first about the expired certificate, then about
    // the redirect down to http.
    EXPECT_THAT(user.Asked, ElementsAre(12037, 12040));

    client.OnError = [](TObject&, TErrorCode, HWND&, bool& allowContinue) { allowContinue = false; };
    // The user would still accept, and accepted this certificate before, yet the handler's refusal
    // decides and the error reaches the caller.
    EXPECT_EQ(CodeOf([&] { client.Request(httpGET, nginx.Url("expired")); }), 12037);
    EXPECT_EQ(CodeOf([&] { client.Request(httpGET, nginx.Url("good", "/down")); }), 12040);
}

}  // namespace
}  // namespace corvane::test

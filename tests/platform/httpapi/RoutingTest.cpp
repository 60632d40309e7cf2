/*
 * Checks, with curl and raw connections, how registered URL prefixes decide which server or queue
 * gets a request, who may register a prefix, and which certificate answers over TLS. A test
 * registers prefixes on a server's port and then reads the outcome from the reply, which repeats
 * the path or a fixed word, so a wrong route shows up as a wrong body. Reservations, listen
 * addresses and certificate bindings go in through the service configuration instead of through a
 * server object. Many steps build on the registrations left by earlier ones, so their order within
 * a test matters.
 */
#include <fmt/core.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/common/Codings.h"
#include "platform/rtl/Streams.h"
#include "tests/platform/httpapi/Fixture.h"
#include "tests/support/Certificate.h"

namespace corvane::test {
namespace {

// Curl exits with 7 when it cannot connect, so this means that nothing listens on the address, not
// that a prefix failed to match.
constexpr std::string_view cRefused = "exit 7";
// Curl exits with 22 for an HTTP status of 400 or above when told to fail on errors: the
// connection worked and the service declined the request.
constexpr std::string_view cErrorStatus = "exit 22";

// An IPv6 host has to come in brackets, since the port is appended after a colon.
std::string Fetch(std::string_view host, std::uint16_t port, std::string_view path = "/") {
    return Curl({fmt::format("http://{}:{}{}", host, port, path)});
}

// Two servers register on one port. Prefixes are told apart by host and path, without regard to
// case, and match whole path segments.
TEST(HttpRouting, ServersShareAPortByLongestPrefix) {
    TTestServer shop(Saying("shop"));
    // Optional, so that the test can destroy this server midway and see its prefixes go.
    std::optional<TTestServer> admin(Saying("admin"));
    ASSERT_EQ(shop.Add("localhost", shop.Port, "/Shop"), NO_ERROR);
    ASSERT_EQ(admin->Add("localhost", shop.Port, "/shop/admin/"), NO_ERROR);
    ASSERT_EQ(admin->Add("Admin.localhost", shop.Port, "/shop/"), NO_ERROR);
    // Clashes with "/Shop" of the other server: neither case nor the missing final slash makes a
    // different prefix. The line before succeeds with the same path because its host differs.
    EXPECT_EQ(admin->Add("LOCALHOST", shop.Port, "/shop/"), ERROR_ALREADY_EXISTS);

    // Paths are decoded and resolved before matching: "/shop/%41dmin/a" becomes "/shop/Admin/a"
    // and goes to admin, while "/shop/admin/../a" becomes "/shop/a" and goes to shop.
    // "/shop/administrator" shares letters with the longer prefix but not its segment. The last
    // target names its own host, which selects the prefix.
    const std::pair<std::string_view, std::string_view> cases[] = {{"/shop", "shop"},
                                                                   {"/SHOP/a?b", "shop"},
                                                                   {"/shop/admin", "admin"},
                                                                   {"/shop/%41dmin/a", "admin"},
                                                                   {"/shop/administrator", "shop"},
                                                                   {"/shop/admin/../a", "shop"},
                                                                   {"http://admin.localhost/shop/a", "admin"}};
    for (const auto& [target, server] : cases)
        EXPECT_THAT(shop.Ask(Get(target)), EndsWith(server)) << target;
    // "/shopping" is not below "/shop/", and "/shop/../a" resolves to "/a", so no prefix covers
    // them.
    for (const char* target : {"/", "/shopping", "/shop/../a"})
        EXPECT_THAT(shop.Ask(Get(target)), StartsWith("HTTP/1.1 404")) << target;

    // With the longer prefix gone, its paths fall back to the shorter one of the other server.
    admin.reset();
    EXPECT_THAT(shop.Ask(Get("/shop/admin")), EndsWith("shop"));
    // Removal ignores case as well. This was the last prefix on the port, so the listener closes
    // and the connection is refused instead of answered with 404.
    EXPECT_EQ(HttpRemoveUrl(shop.Queue, fmt::format("http://localhost:{}/SHOP/", shop.Port)), NO_ERROR);
    EXPECT_EQ(Fetch("127.0.0.1", shop.Port), cRefused);
}

// 127.0.0.2 stands for any address of the machine that "localhost" does not name.
TEST(HttpRouting, LoopbackPrefixesStayLoopbackBesideWildcards) {
    TTestServer server;
    const std::uint16_t port = server.Port;
    ASSERT_EQ(server.Add("localhost", port, "/private/"), NO_ERROR);
    EXPECT_EQ(Fetch("127.0.0.2", port, "/private/"), cRefused);
    // The kernel lists interfaces that have an IPv6 address here, with the name at the end of the
    // line. Without one on the loopback interface the check would fail for reasons of the machine.
    if (Contains(RunProcess({"cat", "/proc/net/if_inet6"}).Output, " lo\n")) {
        EXPECT_EQ(Fetch("[::1]", port, "/private/"), "/private/");
    }

    ASSERT_EQ(server.Add("+", port, "/public/"), NO_ERROR);
    EXPECT_EQ(Fetch("127.0.0.2", port, "/public/"), "/public/");
    // The wildcard has opened the port on this address too, so the connection now succeeds. Naming
    // localhost in the header is not enough: the address that the client connected to counts as
    // well.
    EXPECT_EQ(Curl({"-H", "Host: localhost", fmt::format("http://127.0.0.2:{}/private/", port)}), cErrorStatus);
    EXPECT_EQ(Fetch("127.0.0.1", port, "/private/"), "/private/");

    // Without the wildcard the port must shrink back to loopback, and the prefix that remains must
    // keep working.
    ASSERT_EQ(HttpRemoveUrl(server.Queue, fmt::format("http://+:{}/public/", port)), NO_ERROR);
    EXPECT_EQ(Fetch("127.0.0.2", port, "/public/"), cRefused);
    EXPECT_EQ(Fetch("127.0.0.1", port, "/private/"), "/private/");
}

TEST(HttpRouting, ReportsWhatCannotBeRegistered) {
    TTestServer server;
    for (const char* prefix :
         {"", "localhost:80/", "ftp://localhost/", "http://:80/", "http://h:0/", "http://h:70000/", "http://h/?q"})
        EXPECT_EQ(HttpAddUrl(server.Queue, prefix), ERROR_INVALID_PARAMETER) << prefix;
    EXPECT_EQ(HttpAddUrl(0, "http://localhost:80/"), ERROR_INVALID_HANDLE);
    // The address is from a range reserved for documentation, so no interface is expected to have
    // it.
    EXPECT_EQ(server.Add("192.0.2.77", server.Port), ERROR_INVALID_NETNAME);

    server.Listen();
    // One port cannot speak both plain HTTP and TLS, even for different paths.
    EXPECT_EQ(server.Add("localhost", server.Port, "/tls/", "https"), ERROR_SHARING_VIOLATION);
    // The other process holds the port on one loopback address, which a wildcard would need too.
    // Python runs unbuffered so that its "Serving" line arrives while it is still running.
    const TProcess other({"python3", "-u", "-m", "http.server", "--bind", "127.0.0.2", std::to_string(server.Port)});
    ASSERT_TRUE(other.WaitForOutput("Serving"));
    EXPECT_EQ(server.Add("*", server.Port), ERROR_SHARING_VIOLATION);
    // The failed wildcard must leave the existing listener in place.
    EXPECT_THAT(server.Ask(Get("/still")), EndsWith("/still"));
}

// A wildcard normally covers all addresses; the listen list narrows it to those listed.
TEST(HttpRouting, ObeysTheListenList) {
    ASSERT_EQ(HttpSetServiceConfiguration(THTTP_SERVICE_CONFIG_IP_LISTEN_PARAM{"127.0.0.2"}), NO_ERROR);
    TTestServer server;
    ASSERT_EQ(server.Add("*", server.Port), NO_ERROR);
    EXPECT_EQ(Fetch("127.0.0.2", server.Port), "/");
    EXPECT_EQ(Fetch("127.0.0.1", server.Port), cRefused);
}

TEST(HttpRouting, ObeysTheClosestReservation) {
    // Registering takes the execute right: GX or GA grants it, GW alone does not. S-1-22-1 and
    // S-1-22-2 are followed by a Unix user or group number. A deny entry ahead of a matching allow
    // entry wins, and an unknown account name is accepted in a descriptor but grants nothing to
    // the caller.
    const std::pair<std::string, TErrorCode> cases[] = {
        {"D:(A;;GX;;;WD)", NO_ERROR},
        {fmt::format("O:BAD:P(A;;GA;;;S-1-22-1-{})", geteuid()), NO_ERROR},
        {fmt::format("D:(A;;GX;;;{})", CvTrim(RunProcess({"id", "-un"}).Output)), NO_ERROR},
        {fmt::format("D:(D;;GX;;;S-1-22-2-{})(A;;GX;;;WD)", getegid()), ERROR_ACCESS_DENIED},
        {"D:(A;;GW;;;WD)", ERROR_ACCESS_DENIED},
        {"D:(A;;GX;;;no-such-user)", ERROR_ACCESS_DENIED},
    };
    TTestServer server;
    const auto reserve = [&](std::string_view path, const std::string& descriptor) {
        return HttpSetServiceConfiguration(
            THTTP_SERVICE_CONFIG_URLACL_SET{fmt::format("http://+:{}{}", server.Port, path), descriptor});
    };
    // A list without entries grants nobody anything. The cases below reserve paths inside this
    // one, so a success there proves that the closer reservation overrides it. "/open/" lies
    // outside and needs no reservation.
    ASSERT_EQ(reserve("/closed/", "D:"), NO_ERROR);
    EXPECT_EQ(server.Add("localhost", server.Port, "/CLOSED/a/"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(server.Add("localhost", server.Port, "/open/"), NO_ERROR);
    for (int index = 0; const auto& [descriptor, result] : cases) {
        const std::string path = fmt::format("/closed/{}/", index++);
        ASSERT_EQ(reserve(path, descriptor), NO_ERROR) << descriptor;
        EXPECT_EQ(server.Add("localhost", server.Port, path + "below/"), result) << descriptor;
    }
    // The third lacks one of the six fields of an entry, and the last contains a line break.
    for (const char* malformed : {"", "everyone", "D:(A;;GX;;WD)", "D:(A;;GX;;;WD\nhttp://+:80/)"})
        EXPECT_EQ(reserve("/bad/", malformed), ERROR_INVALID_PARAMETER) << malformed;
}

TEST(HttpRouting, UrlGroupsFeedNamedQueues) {
    // Lends its port and its client functions; the URL itself is registered through the group
    // below.
    const TTestServer poller;
    THTTP_SERVER_SESSION_ID session = 0;
    THTTP_URL_GROUP_ID group = 0;
    THTTP_QUEUE_HANDLE queue = 0;
    THTTP_QUEUE_HANDLE opened = 0;
    const auto create = [](std::uint32_t flags, THTTP_QUEUE_HANDLE& handle) {
        return HttpCreateRequestQueue(HTTPAPI_VERSION_2, "Shop", flags, handle);
    };
    EXPECT_EQ(create(HTTP_CREATE_REQUEST_QUEUE_FLAG_OPEN_EXISTING, opened), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(create(HTTP_CREATE_REQUEST_QUEUE_FLAG_CONTROLLER, queue), NO_ERROR);
    EXPECT_EQ(create(HTTP_CREATE_REQUEST_QUEUE_FLAG_CONTROLLER, opened), ERROR_ALREADY_EXISTS);
    ASSERT_EQ(create(HTTP_CREATE_REQUEST_QUEUE_FLAG_OPEN_EXISTING, opened), NO_ERROR);
    ASSERT_EQ(HttpCreateServerSession(HTTPAPI_VERSION_2, session), NO_ERROR);
    ASSERT_EQ(HttpCreateUrlGroup(session, group), NO_ERROR);
    ASSERT_EQ(HttpAddUrlToUrlGroup(group, fmt::format("http://localhost:{}/", poller.Port), 42), NO_ERROR);
    // The URL is registered, but its group has no queue yet, hence 503 and not 404.
    EXPECT_THAT(poller.Ask(Get("/unbound")), StartsWith("HTTP/1.1 503"));

    ASSERT_EQ(HttpSetUrlGroupProperty(group, HttpServerBindingProperty, queue), NO_ERROR);
    ASSERT_EQ(HttpSetRequestQueueProperty(queue, HttpServerQueueLengthProperty, 1), NO_ERROR);
    // Full verbosity puts the reason into the reply's body, where the check below looks for it.
    ASSERT_EQ(HttpSetRequestQueueProperty(queue, HttpServer503VerbosityProperty, Http503ResponseVerbosityFull),
              NO_ERROR);
    TRawConnection first(poller.Port);
    first.Send(Get("/first"));
    // Returns once a request is waiting, so the first one is sure to occupy the queue before the
    // second is sent.
    ASSERT_EQ(HttpWaitForDemandStart(queue), NO_ERROR);
    // The queue's length counts once its oldest request has waited for a second.
    TEvent().WaitFor(1'100);
    EXPECT_THAT(poller.Ask(Get("/second")), HasSubstr("queue is full"));

    THttpRequestPtr request;
    size_t ready = 0;
    // Received through the second handle although the group was bound to the first: both stand for
    // the same queue.
    ASSERT_EQ(HttpReceiveHttpRequest(opened, request, ready), NO_ERROR);
    EXPECT_EQ(request->UrlContext, 42u);
    Echo(*request);
    EXPECT_THAT(first.ReadHttpReply(), EndsWith("/first"));

    // The queue is empty by now, so this wait would block; closing the queue through the other
    // handle has to end it.
    std::thread waiter([&] { EXPECT_EQ(HttpWaitForDemandStart(opened), ERROR_OPERATION_ABORTED); });
    EXPECT_EQ(HttpCloseServerSession(session), NO_ERROR);
    EXPECT_EQ(HttpCloseRequestQueue(queue), NO_ERROR);
    waiter.join();
    EXPECT_EQ(first.ReadToEnd(), "");
}

TEST(Https, ServesWithTheBoundCertificate) {
    const TTempDir folder;
    const std::string content = Pattern(6 << 20);
    const std::string path = folder.Write("content", content);
    TTestServer server([&](THTTP_REQUEST& request) {
        EXPECT_TRUE(request.Secure && request.CookedUrl.FullUrl.starts_with("https://localhost:"));
        if (request.RawUrl == "/file")
            Reply(request, THTTP_FILE_CHUNK{TFileStream(path, fmOpenRead).GetHandle()});
        else
            Echo(request);
    });
    ASSERT_EQ(server.Add("localhost", server.Port, "/", "https"), NO_ERROR);
    const std::string url = fmt::format("https://localhost:{}/", server.Port);
    // No certificate is bound yet, so the handshake fails even for a client that would accept any
    // certificate.
    EXPECT_THAT(Curl({"--insecure", url}), StartsWith("exit"));

    // Both are stored but one is bound, so a verified connection proves that the thumbprint
    // selects the certificate.
    const TStoredCertificate other = StoreCertificate("a");
    const TStoredCertificate own = StoreCertificate("b");
    THTTP_SERVICE_CONFIG_SSL_SET binding{
        .Port = server.Port, .SslHash = CvHexDecode(own.Thumbprint), .SslCertStoreName = "MY"};
    ASSERT_EQ(HttpSetServiceConfiguration(binding), NO_ERROR);
    EXPECT_EQ(Curl({"--cacert", own.CertificatePath, "--tls-max", "1.2", url + "a", url + "b"}), "/a/b");
    EXPECT_EQ(Curl({"--cacert", own.CertificatePath, "--tlsv1.3", url}), "/");
    // The lowered security level lets curl's own TLS library offer 1.1, leaving the refusal to the
    // service.
    EXPECT_THAT(Curl({"--insecure", "--tls-max", "1.1", "--ciphers", "ALL:@SECLEVEL=0", url}), StartsWith("exit"));
    EXPECT_THAT(server.Ask(Get("/in-the-clear")), Not(HasSubstr("HTTP")));
    // The limit keeps the client slower than the service: 6 MiB take about 0.3 seconds, so the
    // file has to go out in pieces.
    EXPECT_TRUE(Curl({"--insecure", "--limit-rate", "20M", url + "file"}) == content);
    EXPECT_TRUE(Curl({"--insecure", "-H", "Transfer-Encoding: chunked", "--data-binary", "@" + path, url}) ==
                "/" + content);

    // The URL stays registered throughout, so new handshakes must pick up the changed binding by
    // themselves.
    ASSERT_EQ(HttpDeleteServiceConfiguration(binding), NO_ERROR);
    binding.SslHash = CvHexDecode(other.Thumbprint);
    ASSERT_EQ(HttpSetServiceConfiguration(binding), NO_ERROR);
    EXPECT_EQ(Curl({"--cacert", other.CertificatePath, url}), "/");
}

/// How often the file of certificate bindings has been opened since the last call, by anyone. Opens that follow one
/// another unread count as one.
class TBindingsOpenCounter {
public:
    // Watches the directory, which must exist for that, so that the file may be created or
    // replaced later. Non-blocking reads let Take stop when no events are left.
    TBindingsOpenCounter() : FNotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ForceDirectories(SettingsPath("http"));
        if (inotify_add_watch(FNotify.Get(), SettingsPath("http").c_str(), IN_OPEN) < 0)
            ADD_FAILURE() << "Cannot watch the settings";
    }

    int Take() const {
        int opened = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t size; (size = read(FNotify.Get(), buffer, sizeof buffer)) > 0;) {
            // Events vary in length: a header of 16 bytes, then a name padded with zeros.
            // "bindings" takes 9 bytes with its terminator, padded to 16, so the next event starts
            // 32 bytes on. An event for the directory itself has no name.
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                opened += event->len > 0 && std::string_view(event->name) == "bindings";
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opened;
    }

private:
    TFileDescriptor FNotify;
};

TEST(Https, ReadsTheBindingsOnlyWhenTheyChange) {
    TTestServer server;
    ASSERT_EQ(server.Add("localhost", server.Port, "/", "https"), NO_ERROR);
    const std::string url = fmt::format("https://localhost:{}/", server.Port);
    const TStoredCertificate first = StoreCertificate("first");
    const TStoredCertificate second = StoreCertificate("second");
    THTTP_SERVICE_CONFIG_SSL_SET binding{.Port = server.Port, .SslHash = CvHexDecode(first.Thumbprint)};
    ASSERT_EQ(HttpSetServiceConfiguration(binding), NO_ERROR);
    // Created after the binding is set, so that the writing of it is not counted.
    const TBindingsOpenCounter opens;
    EXPECT_EQ(Curl({"--cacert", first.CertificatePath, url}), "/");
    // Discards the opens up to the first handshake, which may have to read the file.
    opens.Take();

    // Each URL on a connection of its own.
    EXPECT_EQ(Curl({"--cacert", first.CertificatePath, "-H", "Connection: close", url + "1", url + "2", url + "3",
                    url + "4", url + "5"}),
              "/1/2/3/4/5");
    EXPECT_EQ(opens.Take(), 0);

    // Reading less often must not mean serving stale data: a changed and then a deleted binding
    // both have to show on the next connection.
    ASSERT_EQ(HttpDeleteServiceConfiguration(binding), NO_ERROR);
    binding.SslHash = CvHexDecode(second.Thumbprint);
    ASSERT_EQ(HttpSetServiceConfiguration(binding), NO_ERROR);
    EXPECT_EQ(Curl({"--cacert", second.CertificatePath, url}), "/");
    ASSERT_EQ(HttpDeleteServiceConfiguration(binding), NO_ERROR);
    EXPECT_THAT(Curl({"--insecure", url}), StartsWith("exit"));
}

}  // namespace
}  // namespace corvane::test

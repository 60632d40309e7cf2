#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Support.h"

namespace corvane::test {

/// A request as it came over the wire.
struct TSeenRequest {
    /// The values of all headers of that name, joined by "|".
    std::string Header(std::string_view name) const;

    /// Counts the server's connections from 1.
    int Connection = 0;
    std::string Line;
    std::string Path;
    std::string Head;
    std::string Body;
};

/// The bytes of a reply. `headers` are lines that end in CR LF.
std::string Reply(std::string_view status, std::string_view body = {}, std::string_view headers = {});

/// Ends a reply after which the server closes the connection.
inline const std::string cHangUp = "<hang up>";

/// Answers each request with whatever bytes its script returns, well-formed or not, and then awaits the next one.
class TScriptedServer {
public:
    using TScript = std::function<std::string(const TSeenRequest&)>;

    explicit TScriptedServer(TScript script);
    /// Always gives the same reply.
    explicit TScriptedServer(std::string reply = Reply("200 OK", "ok"));
    ~TScriptedServer();

    std::string Url(std::string_view path = "/", std::string_view host = "127.0.0.1") const;
    std::vector<TSeenRequest> Requests() const { return *FRequests.Lock(); }
    TSeenRequest Last() const { return Requests().at(Requests().size() - 1); }

    const std::uint16_t Port = FreePort();

private:
    void Accept();
    void Serve(int socket, int connection);

    const TScript FScript;
    TFileDescriptor FListener;
    TCvThreadSafeObject<std::vector<TSeenRequest>> FRequests;
    std::thread FAcceptor;
};

/// Listens on the port of 127.0.0.1. As long as nobody accepts, it takes connections and never reads from them.
TFileDescriptor Listen(std::uint16_t port);

}  // namespace corvane::test

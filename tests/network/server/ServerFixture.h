#pragma once

#include <string>
#include <vector>

#include "network/uCvHTTPServer.h"
#include "platform/rtl/Library.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"
#include "tests/support/HttpReply.h"
#include "tests/support/Support.h"

namespace corvane::test {

/// An entry point of the real service, for a test that puts one of its own in front.
template <class Pointer>
Pointer HttpApiProc(std::string_view name) {
    return TLibrary(cHttpApiLibrary).GetProcAddress<std::remove_pointer_t<Pointer>>(name);
}

/// Has the settings of a derived server within reach.
class TOpenServer : public TCvHTTPServer {
public:
    ~TOpenServer() override { SetActive(false); }

    using TCvHTTPServer::FNonceLifetime;
    using TCvHTTPServer::FResponseClass;
    using TCvHTTPServer::FSSLModes;
};

/// A server on a free port. Each test deactivates it by leaving the scope of what `Serve` returns, before the variables
/// that its handler uses are gone.
class TServerFixture : public testing::Test {
protected:
    using THandler = std::function<void(TCvHTTPServerRequest& request, TCvHTTPServerResponse& response)>;

    TServerFixture() { Server.SetBindings({Url("/")}); }

    [[nodiscard]] auto Serve(THandler handler) {
        Server.SetOnResponse([handler](auto&, auto& request, auto& response) { handler(request, response); });
        Server.SetActive(true);
        return TScopeGuard([this] { Server.SetActive(false); });
    }

    std::string Url(std::string_view path) const { return Concat("http://127.0.0.1:", std::to_string(Port), path); }

    /// `headers` are whole lines.
    std::string RequestText(std::string_view methodAndTarget, std::string_view headers = {}) const {
        return Concat(methodAndTarget, " HTTP/1.1\r\nHost: 127.0.0.1:", std::to_string(Port), "\r\n", headers, "\r\n");
    }
    TReply Exchange(std::string_view request) const {
        TRawConnection connection(Port);
        connection.Send(request);
        return TReply(connection.ReadHttpReply());
    }
    TReply Get(std::string_view target, std::string_view headers = {}) const {
        return Exchange(RequestText(Concat("GET ", target), headers));
    }
    static std::string Curl(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"curl", "--silent", "--show-error"});
        return RunProcess(arguments).Output;
    }

    const std::uint16_t Port = FreePort();
    TOpenServer Server;
};

}  // namespace corvane::test

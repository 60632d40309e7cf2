// Answers every request with its own body.
//
//   echo-server http://localhost:8080/echo/
//   curl --data 'Hello' http://localhost:8080/echo/

#include <cstdio>

#include "network/uCvHTTPServer.h"
#include "platform/rtl/Application.h"

using namespace corvane;

namespace {

void Echo(TCvCustomHTTPServer&, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
    response.ContentType = "application/octet-stream";
    if (const auto body = request.GetBody()) {
        if (!body->GetContentType().empty())
            response.ContentType = body->GetContentType();
        response.SetResponseBuffer(std::as_bytes(std::span(body->AsStream().Bytes())), body);
    }
}

}  // namespace

int main(int argc, char* argv[]) try {
    if (argc != 2) {
        std::fputs("Usage: echo-server URL-PREFIX\n", stderr);
        return 2;
    }
    Application().Initialize();

    TCvHTTPServer server;
    server.SetBindings({argv[1]});
    server.SetOnResponse(Echo);
    server.SetActive(true);

    std::printf("Listening on %s\n", argv[1]);
    std::fflush(stdout);
    Application().Run();
} catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}

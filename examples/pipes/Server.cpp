// Answers each command with its text in capitals, until Ctrl+C.
//
//   pipe-server NAME

#include <iostream>

#include "network/uCvNamedPipes.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Text.h"

using namespace corvane;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: pipe-server NAME\n";
        return 2;
    }
    int exitCode = 0;
    TCvNamedPipeServer server;
    server.PipeName = argv[1];
    server.OnConnected = [](TCvNamedPipeConnectionID id) { std::cout << "Client " << id << " came" << std::endl; };
    server.OnDisconnected = [](TCvNamedPipeConnectionID id) { std::cout << "Client " << id << " left" << std::endl; };
    server.OnCmdReceivedS = [](TCvNamedPipeConnectionID, std::string_view text) { return UpperCase(text); };
    server.OnNamedPipeException = [&](TCvNamedPipeConnectionID, const std::exception& error, bool&) {
        std::cerr << error.what() << '\n';
        if (dynamic_cast<const ECvNamedPipeConnectError*>(&error)) {
            exitCode = 1;
            Application().Terminate();
        }
    };

    Application().Initialize();
    server.Start();
    std::cout << "Serving " << server.PipeName << std::endl;
    Application().Run();
    return exitCode;
}

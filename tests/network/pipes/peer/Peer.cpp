// A server that sends back the data it gets, and answers a command with its bytes in reverse.
//
//   pipe-peer NAME threaded|synchronized

#include <cstdio>

#include "network/uCvNamedPipes.h"
#include "platform/rtl/Application.h"

using namespace corvane;

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    TCvNamedPipeServer server;
    server.PipeName = argv[1];
    server.SetReceiveSyncType(std::string_view(argv[2]) == "threaded" ? rsThreaded : rsSynchronized);
    server.OnDataReceivedS = [&](auto id, std::string_view text) { server.SendMsg(id, text); };
    server.OnDataReceivedB = [&](auto id, std::span<const std::byte> data) { server.SendMsg(id, data); };
    server.OnCmdReceivedS = [](auto, std::string_view text) { return std::string(text.rbegin(), text.rend()); };
    server.OnCmdReceivedB = [](auto, std::span<const std::byte> data) {
        return std::vector(data.rbegin(), data.rend());
    };
    Application().Initialize();
    server.Start();
    std::puts("ready");
    std::fflush(stdout);
    Application().Run();
}

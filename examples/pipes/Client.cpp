// Sends a command to pipe-server, and prints the reply.
//
//   pipe-client NAME TEXT

#include <iostream>

#include "network/uCvNamedPipes.h"

using namespace corvane;

int main(int argc, char** argv) try {
    if (argc != 3) {
        std::cerr << "Usage: pipe-client NAME TEXT\n";
        return 2;
    }
    constexpr TMilliSeconds cTimeOut = 30'000;
    TCvNamedPipeClient client;
    client.PipeName = argv[1];
    client.Connect(cTimeOut);
    std::cout << client.SendCmd(argv[2], cTimeOut) << '\n';
} catch (const ECvNamedPipe& error) {
    std::cerr << error.what() << '\n';
    return 1;
}

// Stands in for the log viewer: serves its pipe, announces itself, and prints each record on a line. An argument names
// the viewer instance, which only the appenders with that setting follow.

#include <iostream>

#include "ipc/uCvIPCLogAppenders.h"
#include "network/uCvNamedPipes.h"
#include "platform/rtl/Application.h"

using namespace corvane;

int main(int argc, char** argv) {
    const std::string instance = argc > 1 ? argv[1] : "";
    TCvNamedPipeServer server;
    server.PipeName = TracelensPipeName(instance);
    server.OnDataReceivedS = [](auto, std::string_view record) { std::cout << record << std::endl; };
    server.Start();
    BroadcastMessage(TracelensStartedMessage(instance));
    std::cout << "ready" << std::endl;
    Application().Run();
}

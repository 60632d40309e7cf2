// Stands in for the log viewer: serves its pipe, announces itself, and prints each record on a line.

#include <iostream>

#include "ipc/uCvIPCLogAppenders.h"
#include "network/uCvNamedPipes.h"
#include "platform/rtl/Application.h"

using namespace corvane;

int main() {
    TCvNamedPipeServer server;
    server.PipeName = "17FE2257-8920-4E50-92C3-1E30D0748C33";
    server.OnDataReceivedS = [](auto, std::string_view record) { std::cout << record << std::endl; };
    server.Start();
    BroadcastMessage(WM_TRACELENS_STARTED);
    std::cout << "ready" << std::endl;
    Application().Run();
}

#include <benchmark/benchmark.h>

#include "network/uCvNamedPipes.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Thread.h"

namespace corvane {
namespace {

/// A command of that many bytes, and its echo.
void PipeRoundTrip(benchmark::State& state) {
    constexpr TMilliSeconds cTimeOut = 30'000;
    TCvNamedPipeServer server;
    server.PipeName = "corvane-bench-" + std::to_string(GetCurrentProcessId());
    server.SetReceiveSyncType(rsThreaded);
    server.OnCmdReceivedS = [](TCvNamedPipeConnectionID, std::string_view text) { return std::string(text); };
    bool connected = false;
    server.OnConnected = [&](TCvNamedPipeConnectionID) { connected = true; };
    server.Start();

    TCvNamedPipeClient client;
    client.PipeName = server.PipeName;
    client.Connect(cTimeOut);
    // Even threaded handlers wait until this thread has seen the connection.
    while (!connected) {
        WaitMessage(cTimeOut);
        ProcessMessages();
    }

    const std::string command(state.range(0), 'x');
    for ([[maybe_unused]] const auto run : state)
        benchmark::DoNotOptimize(client.SendCmd(command, cTimeOut));
    state.SetBytesProcessed(2 * state.iterations() * state.range(0));
}

BENCHMARK(PipeRoundTrip)->Arg(64)->Arg(1 << 20)->UseRealTime();

}  // namespace
}  // namespace corvane

// The input is a message to a running pipe server, which must deliver or answer it, and stay in step.

#include "fuzz/Target.h"
#include "network/uCvNamedPipes.h"
#include "platform/rtl/Text.h"

namespace corvane::fuzz {
namespace {

constexpr TMilliSeconds cPatience = 60'000;

class TPipeTarget {
public:
    TPipeTarget() {
        FServer.PipeName = "fuzz-" + std::to_string(GetCurrentProcessId());
        FServer.DisableNetworkCheck = true;
        FServer.SetReceiveSyncType(rsThreaded);
        FServer.OnDataReceivedB = [this](auto, auto data) { *FDelivered.Lock() += AsText(data); };
        FServer.OnDataReceivedS = [this](auto, auto text) { *FDelivered.Lock() += text; };
        FServer.OnCmdReceivedB = [](auto, auto data) { return std::vector(data.begin(), data.end()); };
        FServer.OnCmdReceivedS = [](auto, auto text) { return std::string(text); };
        FServer.Start();
        Require(FClient.Open(R"(\\.\pipe\)" + FServer.PipeName, cPatience) == NO_ERROR, "a client can connect");
        for (; FServer.GetConnections().Count() == 0; ProcessMessages())
            WaitMessage(cPatience);
    }

    void Run(std::string_view input) {
        const std::optional<TCvNamedPipeMsg> decoded = DecodePipeMessage(input);
        if (decoded)
            Require(input.starts_with(Concat(EncodePipeMessageHead(*decoded), decoded->Payload)),
                    "a message encodes as it was decoded");
        const TCvNamedPipeMsg message = decoded.value_or(TCvNamedPipeMsg{.Payload = input});
        const std::string_view payload = message.DataType <= btUTF8 ? message.Payload : "";

        FClient.Write(input);
        if (message.MsgType == dtPingRequest)
            Receive(dtPingResponse);
        if (message.MsgType == dtCmdRequest) {
            const TCvNamedPipeMsg reply = Receive(dtCmdResponse);
            Require(reply.CommandID == message.CommandID && reply.Payload == payload, "a command gets its own reply");
        }
        // When this one is answered, the server is done with the input.
        FClient.Write(EncodePipeMessageHead({.MsgType = dtPingRequest}));
        Receive(dtPingResponse);
        const std::string delivered = std::exchange(*FDelivered.Lock(), {});
        Require(delivered == (message.MsgType == dtData ? payload : ""), "data, and only data, is delivered whole");
    }

private:
    TCvNamedPipeMsg Receive(TCvNamedPipeMsgType type) {
        Require(FClient.Read(FReceived) == NO_ERROR, "the connection stays");
        const std::optional<TCvNamedPipeMsg> reply = DecodePipeMessage(FReceived);
        Require(reply && reply->MsgType == type, "a reply is well-formed and of the right type", FReceived);
        return *reply;
    }

    TCvThreadSafeObject<std::string> FDelivered;
    TCvNamedPipeServer FServer;
    TPipe FClient{4096};
    std::string FReceived;
};

}  // namespace

TRun StartPipe() {
    return Start<TPipeTarget>();
}

}  // namespace corvane::fuzz

#pragma once

#include <string>
#include <vector>

#include "network/uCvNamedPipes.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {

/// A pipe name that no other test uses.
inline std::string OwnPipeName() {
    return "test-" + std::to_string(GetCurrentProcessId());
}

inline std::string OwnPipePath() {
    return R"(\\.\pipe\)" + OwnPipeName();
}

/// Writes down a component's events. Declare it before the component.
class TEventLog {
public:
    void Watch(TCvNamedPipe& pipe) {
        pipe.PipeName = OwnPipeName();
        pipe.OnConnected = [this](auto) { Add("connected"); };
        pipe.OnDisconnected = [this](auto) { Add("disconnected"); };
        pipe.OnNamedPipeException = [this](auto, const std::exception& error, bool&) {
            Add(Concat(ClassNameOf(error), ": ", error.what()));
        };
        pipe.OnDataReceivedS = [this](auto, std::string_view text) { Add(Concat("text ", text)); };
        pipe.OnDataReceivedB = [this](auto, std::span<const std::byte> data) { Add(Concat("bytes ", AsText(data))); };
    }

    void Add(std::string event) { FEvents.Lock()->push_back(std::move(event)); }

    /// Waits for that many events, and takes all that there are.
    std::vector<std::string> Take(size_t count) {
        EXPECT_TRUE(Eventually([&] { return FEvents.Lock()->size() >= count; }));
        return std::exchange(*FEvents.Lock(), {});
    }

private:
    TCvThreadSafeObject<std::vector<std::string>> FEvents;
};

/// The code of the ECvNamedPipe that the action raises.
inline TErrorCode CodeOf(const std::function<void()>& action) try {
    action();
    return NO_ERROR;
} catch (const ECvNamedPipe& error) {
    return error.GetErrorCode();
}

/// A server, and a client that speaks to it byte by byte.
class TRawClientTest : public testing::Test {
protected:
    void SetUp() override {
        Log.Watch(Server);
        Server.DisableNetworkCheck = true;
    }

    void Connect() {
        Server.Start();
        ASSERT_EQ(Raw.Open(OwnPipePath(), cPatience), NO_ERROR);
        ASSERT_THAT(Log.Take(1), testing::ElementsAre("connected"));
        Id = Server.GetConnections()[0]->GetID();
    }

    std::string Read() {
        std::string message;
        EXPECT_EQ(Raw.Read(message), NO_ERROR);
        return message;
    }

    TEventLog Log;
    TCvNamedPipeServer Server;
    TPipe Raw{4096};
    TCvNamedPipeConnectionID Id = 0;
};

}  // namespace corvane::test

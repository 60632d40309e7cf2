#pragma once

#include <functional>
#include <utility>

#include "platform/net/internal/Poll.h"
#include "platform/rtl/Reporting.h"
#include "platform/rtl/Thread.h"

namespace corvane {

/// A thread that calls a procedure whenever a socket has input, for as long as this object lives.
class TSocketListener final : public TThread {
public:
    using TReceiver = std::function<void(const TFileDescriptor& socket)>;

    TSocketListener(TFileDescriptor socket, TReceiver receive)
        : FSocket(std::move(socket)), FReceive(std::move(receive)) {
        Start();
    }
    ~TSocketListener() override {
        Terminate();
        WaitFor();
    }

    void Terminate() override {
        TThread::Terminate();
        FStop.Stop();
    }

private:
    void Execute() override {
        while (FStop.WaitForInput(FSocket))
            ReportingFailure([this] { FReceive(FSocket); });
    }

    TFileDescriptor FSocket;
    TReceiver FReceive;
    TStopSignal FStop;
};

}  // namespace corvane

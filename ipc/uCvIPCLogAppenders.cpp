#include <fmt/core.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "ipc/uCvIPCLogAppenders.h"
#include "ipc/uCvIPCLogAppenders/internal/Record.h"
#include "network/uCvNamedPipes.h"
#include "network/uCvWinHTTP.h"
#include "platform/net/Processes.h"
#include "platform/rtl/Immortal.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

/// Names both the viewer's pipe and its announcement.
constexpr std::string_view cViewerId = "17FE2257-8920-4E50-92C3-1E30D0748C33";
constexpr std::string_view cViewerProgram = "Tracelens.exe";
constexpr std::string_view cDefaultURL = "http://localhost:44488/tracelens";
constexpr int cHttpTimeOut = 100;
/// How many records wait for a viewer that does not read, and for how long one waits for room among them.
constexpr size_t cPipeQueueLength = 1000;
constexpr std::chrono::milliseconds cPipeWait{cHttpTimeOut};
/// How often the sending thread looks whether a connection that is being made is there.
constexpr std::chrono::milliseconds cConnectingPoll{5};

[[maybe_unused]] const bool cRegistered = [] {
    RegisteredAppenders().Add<TCvTracelensAppenderClient>();
    RegisteredAppenders().Add<TCvTracelensAppenderHttpClient>();
    return true;
}();

/// The process's one writer of that kind for the key, which is made from the arguments when nobody holds one.
template <class Writer, class... Args>
std::shared_ptr<Writer> SharedWriter(const std::string& key, const Args&... args) {
    static TImmortal<TCvThreadSafeObject<std::map<std::string, std::weak_ptr<Writer>>>> living;
    const auto writers = living->Lock();
    std::erase_if(*writers, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<Writer>& entry = (*writers)[key];
    std::shared_ptr<Writer> writer = entry.lock();
    if (!writer)
        entry = writer = std::make_shared<Writer>(args...);
    return writer;
}

bool IsUsable(const std::shared_ptr<TCvNamedPipeClient>& client) {
    if (!client)
        return false;
    const TCvNamedPipeClientStatus status = client->GetStatus();
    return status == npcsConnecting || status == npcsConnected;
}

}  // namespace

std::string TracelensPipeName(std::string_view instance) {
    return instance.empty() ? std::string(cViewerId) : Concat(cViewerId, "-", instance);
}

std::uint32_t TracelensStartedMessage(std::string_view instance) {
    return RegisterWindowMessage(TracelensPipeName(instance));
}

const std::uint32_t WM_TRACELENS_STARTED = TracelensStartedMessage({});

void TCvTracelensAppender::SetConfig(const ICvLogConfigurator& config) {
    const std::scoped_lock lock(FLock);
    FInstance = config.GetSetting(GetName(), "Instance").value_or("");
}

void TCvTracelensAppender::ListenForViewer(std::function<void()> reconnect) {
    if (FWindow)
        return;
    FWindow.emplace(
        [started = TracelensStartedMessage(FInstance), onStarted = std::move(reconnect)](TMessage& message) {
            if (message.Msg != started)
                return;
            onStarted();
            message.Result = 1;
        });
}

/// Thread-safe. Records go out on a thread of the writer's own, so that a viewer that does not read holds up nobody who
/// logs: records wait while the connection is being made, and when the queue is full, a record waits at most
/// `cPipeWait` for room, and once one has waited in vain the rest are dropped at once until the viewer reads again.
/// Records are dropped as well while there is no connection. The viewer learns how many before the next record.
class TCvPipeWriter {
public:
    explicit TCvPipeWriter(std::string instance)
        : FInstance(std::move(instance)), FState(std::make_shared<TState>()), FSender(&TCvPipeWriter::Send, FState) {}

    /// Returns once the sending thread has ended. A send that waits for a viewer that does not read ends with the
    /// connection; when this runs on another thread than the one that connected, that thread ends it at its next
    /// message.
    ~TCvPipeWriter() {
        std::shared_ptr<TCvNamedPipeClient> client;
        {
            const std::scoped_lock lock(FState->Mutex);
            FState->Stopped = true;
            client = std::move(FState->Client);
        }
        FState->Changed.notify_all();
        if (client) {
            try {
                client->Disconnect(true);
            } catch (const std::exception&) {  // on another thread than the client's
                client->Disconnect(false);
            }
        }
        FSender.join();
    }

    /// Starts to connect, unless it is connected or connecting, or there is no viewer. What waits, and the count of
    /// what was dropped, go to the new connection.
    void CheckActive() noexcept try {
        if (IsUsable(GetClient()) || !CvProcessExists(cViewerProgram, FInstance))
            return;
        // A client belongs to the thread that made it, and this may be another one than last time.
        auto client = std::make_shared<TCvNamedPipeClient>();
        client->PipeName = TracelensPipeName(FInstance);
        client->AutoReconnect = false;
        client->Connect(-1);
        const std::scoped_lock lock(FState->Mutex);
        FState->Client.swap(client);
        FState->Stalled = false;
        FState->Changed.notify_all();
    } catch (const std::exception&) {  // the next announcement is the next chance
    }

    void Write(const TCvLogEntry& entry) const noexcept try {
        TState& state = *FState;
        {
            const std::scoped_lock lock(state.Mutex);
            if (!IsUsable(state.Client)) {
                ++state.Dropped;
                return;
            }
        }
        std::string record = LogRecordToXML(entry);
        std::unique_lock lock(state.Mutex);
        if (!state.Stalled && state.Queue.size() >= cPipeQueueLength &&
            !state.Changed.wait_for(lock, cPipeWait, [&] { return state.Queue.size() < cPipeQueueLength; }))
            state.Stalled = true;
        if (state.Stalled) {
            ++state.Dropped;
            return;
        }
        state.Queue.push_back(std::move(record));
        state.Changed.notify_all();
    } catch (const std::exception&) {  // nothing of logging may reach the application
    }

private:
    struct TState {
        std::mutex Mutex;
        std::condition_variable Changed;
        std::shared_ptr<TCvNamedPipeClient> Client;
        std::deque<std::string> Queue;
        /// Records that found no room since the viewer last read.
        std::uint64_t Dropped = 0;
        /// A record has waited for room in vain, and the viewer has not read since.
        bool Stalled = false;
        bool Stopped = false;
    };

    std::shared_ptr<TCvNamedPipeClient> GetClient() const {
        const std::scoped_lock lock(FState->Mutex);
        return FState->Client;
    }

    static std::string DropNotice(std::uint64_t dropped) {
        const std::string message =
            fmt::format("{} log entries were dropped while the viewer was away or not reading.", dropped);
        return LogRecordToXML(
            {.Sender = "Tracelens", .LoggerName = "Tracelens", .Level = llWarning, .Message = message});
    }

    /// The sending thread.
    static void Send(const std::shared_ptr<TState>& state) {
        std::unique_lock lock(state->Mutex);
        for (;;) {
            state->Changed.wait(lock, [&] { return state->Stopped || !state->Queue.empty(); });
            if (state->Stopped)
                return;
            std::shared_ptr<TCvNamedPipeClient> client = state->Client;
            const TCvNamedPipeClientStatus status = client ? client->GetStatus() : npcsDisconnected;
            if (status == npcsConnecting) {
                state->Changed.wait_for(lock, cConnectingPoll, [&] { return state->Stopped; });
                continue;
            }
            if (status != npcsConnected) {
                DropQueue(*state);
                continue;
            }
            std::string record = std::move(state->Queue.front());
            state->Queue.pop_front();
            std::uint64_t dropped = std::exchange(state->Dropped, 0);
            lock.unlock();
            state->Changed.notify_all();
            bool sent = false;
            try {
                if (dropped) {
                    client->SendMsg(DropNotice(dropped));
                    dropped = 0;
                }
                client->SendMsg(record);
                sent = true;
            } catch (const std::exception&) {  // the client notices a broken pipe by itself
            }
            client.reset();  // the last holder ends a client that the writer has given up, outside the lock
            lock.lock();
            state->Dropped += dropped + (sent ? 0 : 1);
            if (sent)
                state->Stalled = false;
            state->Changed.notify_all();
        }
    }

    /// What waits for a connection that has gone, or never came, is dropped and counted.
    static void DropQueue(TState& state) {
        state.Dropped += state.Queue.size();
        state.Queue.clear();
        state.Stalled = false;
        state.Changed.notify_all();
    }

    const std::string FInstance;
    const std::shared_ptr<TState> FState;
    std::thread FSender;
};

/// Thread-safe: posts take turns.
class TCvHttpWriter {
public:
    explicit TCvHttpWriter(std::string_view url) : FURL(url.empty() ? cDefaultURL : url) {
        TCvHTTPTimeOuts& timeOuts = FHTTPClient.GetTimeOuts();
        timeOuts.ConnectTimeOut = timeOuts.SendTimeOut = timeOuts.ReceiveTimeOut = cHttpTimeOut;
        FHTTPClient.SetHTTPVersion(HTTP1_1);
        if (url.empty())
            FHTTPClient.SetAccessType(atDirect);  // a proxy's "localhost" is not this machine
    }

    /// Whether the viewer took it.
    bool Write(const TCvLogEntry& entry) noexcept try {
        const std::string record = LogRecordToXML(entry);
        const std::scoped_lock lock(FMutex);
        return FHTTPClient.Request(httpPOST, FURL, record, "text/xml; charset=utf-8", false)->GetStatus().StatusCode ==
               200;
    } catch (const std::exception&) {
        return false;
    }

private:
    const std::string FURL;
    std::mutex FMutex;
    TCvWinHTTPClient FHTTPClient;
};

void TCvTracelensAppenderClient::Initialize() {
    {
        const std::scoped_lock lock(FLock);
        FWriter = SharedWriter<TCvPipeWriter>(FInstance, FInstance);
        ListenForViewer([this] { GetWriter()->CheckActive(); });
    }
    GetWriter()->CheckActive();
}

std::shared_ptr<TCvPipeWriter> TCvTracelensAppenderClient::GetWriter() {
    const std::scoped_lock lock(FLock);
    return FWriter;
}

void TCvTracelensAppenderClient::Write(const TCvLogEntry& entry) {
    if (const auto writer = GetWriter())
        writer->Write(entry);
}

void TCvTracelensAppenderHttpClient::SetConfig(const ICvLogConfigurator& config) {
    TCvTracelensAppender::SetConfig(config);
    const std::scoped_lock lock(FLock);
    FURL = config.GetSetting(GetName(), "URL").value_or("");
}

void TCvTracelensAppenderHttpClient::Initialize() {
    const std::scoped_lock lock(FLock);
    ListenForViewer([this] { AttachWriter(); });
    AttachWriter();
}

void TCvTracelensAppenderHttpClient::AttachWriter() {
    const std::scoped_lock lock(FLock);
    FWriter = SharedWriter<TCvHttpWriter>({}, FURL);
}

std::shared_ptr<TCvHttpWriter> TCvTracelensAppenderHttpClient::GetWriter() {
    const std::scoped_lock lock(FLock);
    return FWriter;
}

void TCvTracelensAppenderHttpClient::Write(const TCvLogEntry& entry) {
    if (const auto writer = GetWriter(); writer && !writer->Write(entry)) {
        const std::scoped_lock lock(FLock);
        FWriter.reset();
    }
}

}  // namespace corvane

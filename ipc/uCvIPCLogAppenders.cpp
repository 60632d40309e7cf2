#include <mutex>
#include <utility>

#include "ipc/uCvIPCLogAppenders.h"
#include "ipc/uCvIPCLogAppenders/internal/Record.h"
#include "network/uCvNamedPipes.h"
#include "network/uCvWinHTTP.h"
#include "platform/net/Processes.h"
#include "platform/rtl/Immortal.h"

namespace corvane {
namespace {

/// Names both the viewer's pipe and its announcement.
constexpr std::string_view cViewerId = "17FE2257-8920-4E50-92C3-1E30D0748C33";
constexpr std::string_view cViewerProgram = "Tracelens.exe";
constexpr std::string_view cDefaultURL = "http://localhost:44488/tracelens";
constexpr int cHttpTimeOut = 100;

[[maybe_unused]] const bool cRegistered = [] {
    RegisteredAppenders().Add<TCvTracelensAppenderClient>();
    RegisteredAppenders().Add<TCvTracelensAppenderHttpClient>();
    return true;
}();

/// The process's one writer of that kind, which is made from the arguments when nobody holds one.
template <class Writer, class... Args>
std::shared_ptr<Writer> SharedWriter(const Args&... args) {
    static TImmortal<TCvThreadSafeObject<std::weak_ptr<Writer>>> living;
    const auto current = living->Lock();
    std::shared_ptr<Writer> writer = current->lock();
    if (!writer)
        *current = writer = std::make_shared<Writer>(args...);
    return writer;
}

/// Gives an appender that has no window one that calls `reconnect` when the viewer announces itself.
void ListenForViewer(std::optional<TBroadcastWindow>& window, std::function<void()> reconnect) {
    if (window)
        return;
    window.emplace([onStarted = std::move(reconnect)](TMessage& message) {
        if (message.Msg != WM_TRACELENS_STARTED)
            return;
        onStarted();
        message.Result = 1;
    });
}

}  // namespace

const std::uint32_t WM_TRACELENS_STARTED = RegisterWindowMessage(cViewerId);

/// Thread-safe.
class TCvPipeWriter {
public:
    /// Starts to connect, unless it is connected or there is no viewer.
    void CheckActive() noexcept try {
        if (GetConnectedClient() || !CvProcessExists(cViewerProgram))
            return;
        // A client belongs to the thread that made it, and this may be another one than last time.
        auto client = std::make_shared<TCvNamedPipeClient>();
        client->PipeName = cViewerId;
        client->AutoReconnect = false;
        client->Connect(-1);
        FPipeClient.Lock()->swap(client);
    } catch (const std::exception&) {  // the next announcement is the next chance
    }

    void Write(const TCvLogEntry& entry) const noexcept try {
        if (const auto client = GetConnectedClient())
            client->SendMsg(LogRecordToXML(entry));
    } catch (const std::exception&) {  // the client notices a broken pipe by itself
    }

private:
    std::shared_ptr<TCvNamedPipeClient> GetConnectedClient() const {
        const auto client = FPipeClient.Lock();
        return *client && (*client)->GetStatus() == npcsConnected ? *client : nullptr;
    }

    TCvThreadSafeObject<std::shared_ptr<TCvNamedPipeClient>> FPipeClient;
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
        FWriter = SharedWriter<TCvPipeWriter>();
        ListenForViewer(FWindow, [this] { GetWriter()->CheckActive(); });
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
    const std::scoped_lock lock(FLock);
    FURL = config.GetSetting(GetName(), "URL").value_or("");
}

void TCvTracelensAppenderHttpClient::Initialize() {
    const std::scoped_lock lock(FLock);
    ListenForViewer(FWindow, [this] { AttachWriter(); });
    AttachWriter();
}

void TCvTracelensAppenderHttpClient::AttachWriter() {
    const std::scoped_lock lock(FLock);
    FWriter = SharedWriter<TCvHttpWriter>(FURL);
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

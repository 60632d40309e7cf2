#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/uCvNamedPipes/Component.h"

namespace corvane {

/// A server's live connections, oldest first. Thread-safe. A connection that it hands out can be kept, and refuses to
/// send once it has ended.
class TCvNamedPipeConnectionList {
public:
    using TConnections = std::vector<std::shared_ptr<TCvNamedPipeConnection>>;

    size_t Count() const { return FConnections.Lock()->size(); }
    std::shared_ptr<TCvNamedPipeConnection> operator[](size_t index) const { return FConnections.Lock()->at(index); }
    /// All of them, as they are now.
    TConnections Snapshot() const { return *FConnections.Lock(); }

    bool HasConnection(const TCvNamedPipeConnection& connection) const;
    /// Null when there is none.
    std::shared_ptr<TCvNamedPipeConnection> FindConnection(TCvNamedPipeConnectionID id) const;
    /// Raises ECvNamedPipe when there is none.
    std::shared_ptr<TCvNamedPipeConnection> ConnectionByID(TCvNamedPipeConnectionID id) const;

private:
    friend class TCvNamedPipeServer;

    TCvThreadSafeObject<TConnections> FConnections;
};

/// Serves `PipeName` to the processes of this machine, whoever runs them. Any thread may send.
class TCvNamedPipeServer : public TCvNamedPipe {
public:
    explicit TCvNamedPipeServer(TComponent* owner = nullptr) : TCvNamedPipe(owner) {}
    ~TCvNamedPipeServer() override { BeforeDestruction(); }

    /// Clients can connect when it returns. A name that cannot be served is reported through `OnNamedPipeException`,
    /// and sets `MaxConnections` to -1: nothing is tried again until that is set anew.
    void Start();
    void Stop();
    bool GetActive() const override { return FActive; }
    void SetActive(bool active) override { active ? Start() : Stop(); }

    void StartAcceptingNewConnections();
    void StopAcceptingNewConnections();
    /// Raises ECvNamedPipe when there is no such connection.
    void CloseConnection(TCvNamedPipeConnectionID connectionID);
    const TCvNamedPipeConnectionList& GetConnections() const { return FConnections; }

    /// 0 means no limit. A new limit counts from the next time that a client comes or goes.
    int GetMaxConnections() const { return FMaxConnections; }
    void SetMaxConnections(int maxConnections);

    // These four send to one connection, if it exists, or with the ID 0 to all, newest first. The first failure ends
    // that, and is raised.
    void SendRaw(TCvNamedPipeConnectionID connectionID, std::span<const std::byte> buffer);
    void SendMsg(TCvNamedPipeConnectionID connectionID, std::span<const std::byte> buffer,
                 TCvDataBufType dataType = btBinary);
    void SendMsg(TCvNamedPipeConnectionID connectionID, const TAnsiString& text);
    void SendMsg(TCvNamedPipeConnectionID connectionID, std::string_view text);

    /// Null when there is no such connection. Commands for the same connection take turns.
    PCvDataBuffer SendCmd(TCvNamedPipeConnectionID connectionID, std::span<const std::byte> buffer,
                          TMilliSeconds timeOut, TCvDataBufType dataType = btBinary);
    /// These two raise when there is no such connection, and when the reply has another type than the command.
    TAnsiString SendCmd(TCvNamedPipeConnectionID connectionID, const TAnsiString& text, TMilliSeconds timeOut);
    std::string SendCmd(TCvNamedPipeConnectionID connectionID, std::string_view text, TMilliSeconds timeOut);

    TNotifyEvent OnStarted;
    TNotifyEvent OnStopped;

    static void Describe(TCvTypeBuilder<TCvNamedPipeServer, TCvNamedPipe>& type);

protected:
    bool IsActiveConnection(const TCvNamedPipeConnection& connection) const override;
    void DoConnDestroyed(TCvNamedPipeConnection& connection) override;
    void DoConnected(TCvNamedPipeConnection& connection) override;
    void DoDisconnected(TCvNamedPipeConnection& connection) override;
    void DoHandlePipeException(TCvNamedPipeConnection& connection, const std::exception& error, bool& handled) override;

private:
    /// Has one connection wait for the next client, if there is room for it.
    void CheckConnectionCount();
    void CleanupConnection(const TCvNamedPipeConnection& connection);
    TCvNamedPipeConnectionList::TConnections Recipients(TCvNamedPipeConnectionID connectionID) const;
    std::string SendTextCmd(TCvNamedPipeConnectionID connectionID, std::string_view text, TMilliSeconds timeOut,
                            TCvDataBufType dataType);

    std::atomic<bool> FActive = false;
    bool FStopping = false;
    bool FAcceptNewConnections = true;
    int FMaxConnections = 5;
    std::shared_ptr<const TServedPipe> FServedPipe;
    std::shared_ptr<TCvNamedPipeConnection> FPendingConnection;
    TCvNamedPipeConnectionList FConnections;
};

}  // namespace corvane

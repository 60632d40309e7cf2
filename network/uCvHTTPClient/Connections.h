#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "network/uCvHTTPClient/Interfaces.h"
#include "platform/httpclient/Internet.h"
#include "platform/rtl/Sync.h"

namespace corvane {

/// Closes a handle of one of the two platform libraries, without raising.
using TCvHTTPCloseHandle = void (*)(HINTERNET handle);

class ICvHTTPRequestHandle : public virtual IInterface {
public:
    /// Once it is closed: none or, with `raise`, EAbort.
    virtual HINTERNET GetHandle(bool raise) const = 0;
    /// Ends a call that is running on the handle. Thread-safe.
    virtual void CloseHandle() = 0;
};

/// Owns the platform's handle of a request.
class TCvHTTPRequestHandle final : public ICvHTTPRequestHandle {
public:
    TCvHTTPRequestHandle(HINTERNET handle, TCvHTTPCloseHandle close) : FHandle(handle), FClose(close) {}
    ~TCvHTTPRequestHandle() override { CloseHandle(); }

    HINTERNET GetHandle(bool raise) const override;
    void CloseHandle() override;

private:
    std::atomic<HINTERNET> FHandle;
    const TCvHTTPCloseHandle FClose;
};

/// Owns the platform's handle of a client's connection to one server.
class TCvHTTPConnection {
public:
    TCvHTTPConnection(const void* clientId, HINTERNET connection, TCvHTTPCloseHandle close,
                      const TCvHTTPTimeOuts& timeOuts, const TCvURLData& server);
    TCvHTTPConnection(const TCvHTTPConnection&) = delete;
    TCvHTTPConnection& operator=(const TCvHTTPConnection&) = delete;
    ~TCvHTTPConnection() { FClose(FConnection); }

    const void* GetClientId() const { return FClientId; }
    HINTERNET GetHandle() const { return FConnection; }
    const TCvHTTPTimeOuts& GetTimeOuts() const { return FTimeOuts; }
    const std::string& GetHostName() const { return FHostName; }

    /// Whether it was made for this scheme, host, port and connect time-out.
    bool Serves(const TCvURLData& url, const TCvHTTPTimeOuts& timeOuts) const;

private:
    const void* const FClientId;
    const HINTERNET FConnection;
    const TCvHTTPCloseHandle FClose;
    const TCvHTTPTimeOuts FTimeOuts;
    const std::string FScheme;
    const std::string FHostName;
    const std::uint16_t FPort;
};

/// The connections of a session: at most one for each client. One that leaves is closed as soon as no request uses it.
/// Thread-safe.
class TCvHTTPConnections {
public:
    explicit TCvHTTPConnections(TCvHTTPCloseHandle close) : FClose(close) {}

    /// The entries, oldest first. Other threads wait while the result lives; its holder can go on using the cache.
    auto Lock() const { return FCache.Lock(); }
    size_t Count() const { return FCache.Lock()->size(); }
    void Clear() { FCache.Lock()->clear(); }
    /// Null when the client has none.
    std::shared_ptr<TCvHTTPConnection> FindConnection(const void* clientId) const;
    /// Takes over the handle, unless it raises EListError because the client has a connection already.
    std::shared_ptr<TCvHTTPConnection> AddConnection(const void* clientId, HINTERNET connection,
                                                     const TCvHTTPTimeOuts& timeOuts, const TCvURLData& server);
    void RemoveClient(const void* clientId);
    void RemoveConnection(const TCvHTTPConnection& connection);

private:
    const TCvHTTPCloseHandle FClose;
    TCvThreadSafeObject<std::vector<std::shared_ptr<TCvHTTPConnection>>> FCache;
};

}  // namespace corvane

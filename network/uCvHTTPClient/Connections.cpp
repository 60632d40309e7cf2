#include "network/uCvHTTPClient/Connections.h"

#include "platform/rtl/Text.h"

namespace corvane {

HINTERNET TCvHTTPRequestHandle::GetHandle(bool raise) const {
    const HINTERNET handle = FHandle;
    if (handle == HINTERNET::None && raise)
        throw EAbort("The handle has already been closed!");
    return handle;
}

void TCvHTTPRequestHandle::CloseHandle() {
    if (const HINTERNET handle = FHandle.exchange(HINTERNET::None); handle != HINTERNET::None)
        FClose(handle);
}

TCvHTTPConnection::TCvHTTPConnection(const void* clientId, HINTERNET connection, TCvHTTPCloseHandle close,
                                     const TCvHTTPTimeOuts& timeOuts, const TCvURLData& server)
    : FClientId(clientId),
      FConnection(connection),
      FClose(close),
      FTimeOuts(timeOuts),
      FScheme(server.Scheme),
      FHostName(server.Hostname),
      FPort(server.Port) {}

bool TCvHTTPConnection::Serves(const TCvURLData& url, const TCvHTTPTimeOuts& timeOuts) const {
    return CvSameText(url.Scheme, FScheme) && url.Hostname == FHostName && url.Port == FPort &&
           timeOuts.ConnectTimeOut == FTimeOuts.ConnectTimeOut;
}

std::shared_ptr<TCvHTTPConnection> TCvHTTPConnections::FindConnection(const void* clientId) const {
    const auto cache = FCache.Lock();
    for (const auto& connection : *cache)
        if (connection->GetClientId() == clientId)
            return connection;
    return nullptr;
}

std::shared_ptr<TCvHTTPConnection> TCvHTTPConnections::AddConnection(const void* clientId, HINTERNET connection,
                                                                     const TCvHTTPTimeOuts& timeOuts,
                                                                     const TCvURLData& server) {
    const auto cache = FCache.Lock();
    if (FindConnection(clientId))
        throw EListError("The client already has a connection in the list!");
    return cache->emplace_back(std::make_shared<TCvHTTPConnection>(clientId, connection, FClose, timeOuts, server));
}

void TCvHTTPConnections::RemoveClient(const void* clientId) {
    std::erase_if(*FCache.Lock(), [&](const auto& entry) { return entry->GetClientId() == clientId; });
}

void TCvHTTPConnections::RemoveConnection(const TCvHTTPConnection& connection) {
    std::erase_if(*FCache.Lock(), [&](const auto& entry) { return entry.get() == &connection; });
}

}  // namespace corvane

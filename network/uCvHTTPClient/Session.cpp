#include "network/uCvHTTPClient/Session.h"

namespace corvane {

TCvHTTPSessionBase::TCvHTTPSessionBase(TComponent* owner, std::string_view userAgent, TCvHTTPCloseHandle close)
    : TCvComponent(owner), FClose(close), FConnections(close), FUserAgent(userAgent) {}

void TCvHTTPSessionBase::Open() {
    const auto state = FState.Lock();
    if (state->Session == HINTERNET::None)
        state->Session = OpenSession();
}

void TCvHTTPSessionBase::Close() {
    const auto state = FState.Lock();
    for (const auto& entry : std::exchange(state->Requests, {}))
        if (const auto request = entry.lock())
            request->CloseHandle();
    FConnections.Clear();
    if (state->Session != HINTERNET::None)
        FClose(std::exchange(state->Session, HINTERNET::None));
}

void TCvHTTPSessionBase::SetAccessType(TCvHTTPAccessType accessType) {
    FAccessType = accessType;
    if (accessType == atDefault)
        FProxyServer.clear();
}

void TCvHTTPSessionBase::SetProxyServer(std::string_view proxyServer) {
    FProxyServer = proxyServer;
    if (!proxyServer.empty())
        FAccessType = atProxy;
}

std::shared_ptr<TCvHTTPConnection> TCvHTTPSessionBase::Connect(const void* clientId, const TCvURLData& url,
                                                               const TCvHTTPTimeOuts& timeOuts) {
    // Making a connection does not wait for the network, so the lock can keep a close from coming in between.
    const auto state = FState.Lock();
    Open();
    if (auto cached = FConnections.FindConnection(clientId)) {
        if (cached->Serves(url, timeOuts))
            return cached;
        FConnections.RemoveConnection(*cached);
    }
    return FConnections.AddConnection(clientId, OpenConnection(state->Session, url), timeOuts, url);
}

std::shared_ptr<ICvHTTPRequestHandle> TCvHTTPSessionBase::AddRequest(HINTERNET handle) {
    if (handle == HINTERNET::None)
        throw ECvHTTPException("No RequestHandle provided!", 500);
    const auto request = std::make_shared<TCvHTTPRequestHandle>(handle, FClose);
    const auto state = FState.Lock();
    std::erase_if(state->Requests, [](const auto& entry) { return entry.expired(); });
    if (state->Session == HINTERNET::None)
        request->CloseHandle();
    else
        state->Requests.push_back(request);
    return request;
}

}  // namespace corvane

#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "platform/httpapi/internal/Network.h"
#include "platform/httpapi/internal/Queue.h"

namespace corvane::httpapi {

/// The queues, sessions and URL groups of the process, by their handles. Thread-safe.
///
/// Of the threads that wait for requests, one at a time polls the network for all of them.
class TService {
public:
    TErrorCode CreateQueue(std::string_view name, bool openExisting, THTTP_QUEUE_HANDLE& handle);
    TErrorCode SetQueueProperty(THTTP_QUEUE_HANDLE handle, THTTP_SERVER_PROPERTY property, std::uint64_t value);
    TErrorCode ShutDownQueue(THTTP_QUEUE_HANDLE handle);
    TErrorCode CloseQueue(THTTP_QUEUE_HANDLE handle);

    TErrorCode CreateSession(THTTP_SERVER_SESSION_ID& id);
    TErrorCode SetSessionProperty(THTTP_SERVER_SESSION_ID id, THTTP_SERVER_PROPERTY property, std::uint64_t value);
    TErrorCode CloseSession(THTTP_SERVER_SESSION_ID id);

    TErrorCode CreateGroup(THTTP_SERVER_SESSION_ID session, THTTP_URL_GROUP_ID& id);
    TErrorCode SetGroupProperty(THTTP_URL_GROUP_ID id, THTTP_SERVER_PROPERTY property, std::uint64_t value);
    TErrorCode CloseGroup(THTTP_URL_GROUP_ID id);

    /// `owner` is a URL group or a queue.
    TErrorCode AddUrl(std::uint64_t owner, std::string_view url, THTTP_URL_CONTEXT context);
    TErrorCode RemoveUrl(std::uint64_t owner, std::string_view url);

    /// Waits for a request, and takes it unless `request` is null.
    TErrorCode Receive(THTTP_QUEUE_HANDLE handle, THttpRequestPtr* request, size_t& ready);
    TErrorCode SetArrivalHint(THTTP_QUEUE_HANDLE handle, std::function<void()>& hint);

    /// Closes everything, and releases the threads that wait.
    void Close();

private:
    std::shared_ptr<TQueue> FindQueue(THTTP_QUEUE_HANDLE handle) const;
    TUrlGroup* FindGroup(std::uint64_t owner);
    void ShutDown(TQueue& queue);
    void Poll(std::unique_lock<std::mutex>& lock);

    std::mutex FMutex;
    /// Notified when a poll has ended or a queue was shut down.
    std::condition_variable FChanged;
    bool FPolling = false;
    TNetwork FNetwork;
    std::map<THTTP_QUEUE_HANDLE, std::shared_ptr<TQueue>> FQueues;
    std::map<THTTP_SERVER_SESSION_ID, TSession> FSessions;
    std::map<THTTP_URL_GROUP_ID, TUrlGroup> FGroups;
};

}  // namespace corvane::httpapi

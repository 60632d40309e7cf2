/*
 * Keeps the tables of queues, sessions and URL groups, and hands out the requests that the network
 * puts into the queues. One mutex guards the tables, the queues and the network; the public calls
 * hold it throughout, except while Receive waits. A thread in Receive either polls the network
 * itself or, when another thread is polling, sleeps on FChanged and then looks at its queue again.
 * Groups point directly at their session and queue, so whatever removes one of those has to deal
 * with the groups as well.
 */
#include "platform/httpapi/internal/Service.h"

#include <algorithm>
#include <array>

#include "platform/rtl/Text.h"

namespace corvane::httpapi {
namespace {

constexpr size_t cEventsPerPoll = 256;

TErrorCode SetState(bool& active, THTTP_SERVER_PROPERTY property, std::uint64_t value) {
    if (property != HttpServerStateProperty || value > HttpEnabledStateInactive)
        return ERROR_INVALID_PARAMETER;
    active = value == HttpEnabledStateActive;
    return NO_ERROR;
}

}  // namespace

std::shared_ptr<TQueue> TService::FindQueue(THTTP_QUEUE_HANDLE handle) const {
    const auto found = FQueues.find(handle);
    return found == FQueues.end() ? nullptr : found->second;
}

TUrlGroup* TService::FindGroup(std::uint64_t owner) {
    if (const auto found = FGroups.find(owner); found != FGroups.end())
        return &found->second;
    // The local shared pointer ends here, but FQueues still holds the queue, so the result stays
    // valid as long as the caller keeps the lock and the entry.
    const auto queue = FindQueue(owner);
    return queue ? &queue->OwnGroup : nullptr;
}

TErrorCode TService::CreateQueue(std::string_view name, bool openExisting, THTTP_QUEUE_HANDLE& handle) {
    const std::scoped_lock lock(FMutex);
    // A nameless queue matches nothing: any number of them can be created, and opening one by an
    // empty name gives ERROR_FILE_NOT_FOUND.
    const auto namesake = std::ranges::find_if(
        FQueues, [&](const auto& entry) { return !name.empty() && CvSameText(entry.second->Name, name); });
    if (openExisting != (namesake != FQueues.end()))
        return openExisting ? ERROR_FILE_NOT_FOUND : ERROR_ALREADY_EXISTS;
    // Opening gives a new handle to the same TQueue, while Creator stays the handle that made it.
    // CloseQueue relies on that difference.
    const THTTP_QUEUE_HANDLE id = NewId();
    const auto queue = openExisting ? namesake->second : std::make_shared<TQueue>();
    if (!openExisting) {
        queue->Name = name;
        queue->Creator = id;
    }
    FQueues.emplace(id, queue);
    handle = id;
    return NO_ERROR;
}

TErrorCode TService::SetQueueProperty(THTTP_QUEUE_HANDLE handle, THTTP_SERVER_PROPERTY property, std::uint64_t value) {
    const std::scoped_lock lock(FMutex);
    const auto queue = FindQueue(handle);
    if (!queue)
        return ERROR_INVALID_HANDLE;
    // A value out of range falls through to SetState, which refuses it because the property is not
    // the state: a queue length of 0 ends as ERROR_INVALID_PARAMETER.
    if (property == HttpServerQueueLengthProperty && value > 0)
        queue->MaxLength = value;
    else if (property == HttpServer503VerbosityProperty && value <= Http503ResponseVerbosityFull)
        queue->Verbosity = static_cast<THTTP_503_RESPONSE_VERBOSITY>(value);
    else
        return SetState(queue->Active, property, value);
    return NO_ERROR;
}

TErrorCode TService::ShutDownQueue(THTTP_QUEUE_HANDLE handle) {
    const std::scoped_lock lock(FMutex);
    const auto queue = FindQueue(handle);
    if (!queue)
        return ERROR_INVALID_HANDLE;
    ShutDown(*queue);
    return NO_ERROR;
}

// Needs the lock. Dropping the waiting requests makes Receive find an empty queue, see the flag
// and give up. Its threads may be in either of two places, so both are woken: the one that polls
// by Interrupt, the others by FChanged.
void TService::ShutDown(TQueue& queue) {
    queue.ShutDown = true;
    *queue.ArrivalHint = nullptr;
    queue.Waiting.clear();
    queue.Cancellation->Set();
    FNetwork.GetPoller().Interrupt();
    FChanged.notify_all();
}

TErrorCode TService::CloseQueue(THTTP_QUEUE_HANDLE handle) {
    const std::scoped_lock lock(FMutex);
    const auto queue = FindQueue(handle);
    if (!queue)
        return ERROR_INVALID_HANDLE;
    // The local shared pointer keeps the queue alive for the steps below, even if this was its
    // last handle.
    FQueues.erase(handle);
    // Closing an additional handle ends here. Closing the creator's ends the queue for the other
    // handles too: they can still be looked up, but Receive on them reports
    // ERROR_OPERATION_ABORTED.
    if (handle == queue->Creator) {
        ShutDown(*queue);
        // Frees the name, so that a new queue can take it while old handles still refer to this
        // one.
        queue->Name.clear();
        // Groups hold plain pointers, which would dangle once the last handle is gone.
        for (auto& [id, group] : FGroups)
            if (group.Queue == queue.get())
                group.Queue = nullptr;
        FNetwork.RemoveUrls(queue->OwnGroup);
    }
    return NO_ERROR;
}

TErrorCode TService::CreateSession(THTTP_SERVER_SESSION_ID& id) {
    const std::scoped_lock lock(FMutex);
    // The session is made inside its map node, which does not move when others come and go; groups
    // keep its address.
    id = FSessions.try_emplace(NewId()).first->first;
    return NO_ERROR;
}

TErrorCode TService::SetSessionProperty(THTTP_SERVER_SESSION_ID id, THTTP_SERVER_PROPERTY property,
                                        std::uint64_t value) {
    const std::scoped_lock lock(FMutex);
    const auto session = FSessions.find(id);
    return session == FSessions.end() ? ERROR_INVALID_HANDLE : SetState(session->second.Active, property, value);
}

TErrorCode TService::CloseSession(THTTP_SERVER_SESSION_ID id) {
    const std::scoped_lock lock(FMutex);
    const auto session = FSessions.find(id);
    if (session == FSessions.end())
        return ERROR_INVALID_HANDLE;
    // The groups have to go before the session, since they are recognised by its address and would
    // be left pointing at it.
    std::erase_if(FGroups, [&](const auto& entry) {
        const bool belongs = entry.second.Session == &session->second;
        if (belongs)
            FNetwork.RemoveUrls(entry.second);
        return belongs;
    });
    FSessions.erase(session);
    return NO_ERROR;
}

TErrorCode TService::CreateGroup(THTTP_SERVER_SESSION_ID session, THTTP_URL_GROUP_ID& id) {
    const std::scoped_lock lock(FMutex);
    const auto found = FSessions.find(session);
    if (found == FSessions.end())
        return ERROR_INVALID_HANDLE;
    id = FGroups.emplace(NewId(), TUrlGroup{.Session = &found->second}).first->first;
    return NO_ERROR;
}

TErrorCode TService::SetGroupProperty(THTTP_URL_GROUP_ID id, THTTP_SERVER_PROPERTY property, std::uint64_t value) {
    const std::scoped_lock lock(FMutex);
    const auto group = FGroups.find(id);
    if (group == FGroups.end())
        return ERROR_INVALID_HANDLE;
    if (property != HttpServerBindingProperty)
        return SetState(group->second.Active, property, value);
    const auto queue = FindQueue(value);
    // The value 0 passes without a queue, which leaves the group bound to none.
    if (value != 0 && (!queue || queue->ShutDown))
        return ERROR_INVALID_HANDLE;
    group->second.Queue = queue.get();
    return NO_ERROR;
}

TErrorCode TService::CloseGroup(THTTP_URL_GROUP_ID id) {
    const std::scoped_lock lock(FMutex);
    const auto group = FGroups.find(id);
    if (group == FGroups.end())
        return ERROR_INVALID_HANDLE;
    FNetwork.RemoveUrls(group->second);
    FGroups.erase(group);
    return NO_ERROR;
}

TErrorCode TService::AddUrl(std::uint64_t owner, std::string_view url, THTTP_URL_CONTEXT context) {
    const std::scoped_lock lock(FMutex);
    const TUrlGroup* group = FindGroup(owner);
    if (!group)
        return ERROR_INVALID_HANDLE;
    return group->Queue && group->Queue->ShutDown ? ERROR_OPERATION_ABORTED : FNetwork.AddUrl(*group, url, context);
}

TErrorCode TService::RemoveUrl(std::uint64_t owner, std::string_view url) {
    const std::scoped_lock lock(FMutex);
    const TUrlGroup* group = FindGroup(owner);
    if (!group)
        return ERROR_INVALID_HANDLE;
    const auto prefix = TUrlPrefix::Parse(url);
    if (!prefix)
        return ERROR_INVALID_PARAMETER;
    return FNetwork.RemoveUrls(*group, &*prefix) ? NO_ERROR : ERROR_FILE_NOT_FOUND;
}

TErrorCode TService::Receive(THTTP_QUEUE_HANDLE handle, THttpRequestPtr* request, size_t& ready) {
    std::unique_lock lock(FMutex);
    // This copy keeps the queue alive while the lock is released below, when another thread may
    // close the handle.
    const auto queue = FindQueue(handle);
    if (!queue)
        return ERROR_INVALID_HANDLE;
    // Checked anew after each wait, because a poll may have brought requests for other queues
    // only, or none.
    while (queue->Waiting.empty()) {
        if (queue->ShutDown)
            return ERROR_OPERATION_ABORTED;
        if (FPolling)
            FChanged.wait(lock);
        else
            Poll(lock);
    }
    if (request) {
        *request = std::move(queue->Waiting.front().Request);
        queue->Waiting.pop_front();
    }
    // Counts what is left: of 3 waiting requests, taking one reports 2, and only looking reports
    // 3.
    ready = queue->Waiting.size();
    return NO_ERROR;
}

TErrorCode TService::SetArrivalHint(THTTP_QUEUE_HANDLE handle, std::function<void()>& hint) {
    const std::scoped_lock lock(FMutex);
    const auto queue = FindQueue(handle);
    if (!queue)
        return ERROR_INVALID_HANDLE;
    // Clearing the hint is still allowed after the shutdown. When the call fails, the caller's
    // function has not been moved from.
    if (queue->ShutDown && hint)
        return ERROR_OPERATION_ABORTED;
    *queue->ArrivalHint = std::move(hint);
    return NO_ERROR;
}

void TService::Poll(std::unique_lock<std::mutex>& lock) {
    std::array<epoll_event, cEventsPerPoll> buffer;
    // The time-out and the flag are settled under the lock; the flag then keeps other threads out
    // of Poll while the lock is free for the wait.
    const int timeOut = FNetwork.GetPollTimeout();
    FPolling = true;
    lock.unlock();
    const auto events = FNetwork.Wait(buffer, timeOut);
    lock.lock();
    FPolling = false;
    // The woken threads cannot go on before the lock is released, so they see the queues as Handle
    // leaves them. One of them can then take over the polling if this thread returns with a
    // request.
    FChanged.notify_all();
    FNetwork.Handle(events);
}

void TService::Close() {
    const std::scoped_lock lock(FMutex);
    // A queue with several handles comes up once for each, and its shutdown is then repeated.
    for (const auto& [handle, queue] : FQueues) {
        ShutDown(*queue);
        FNetwork.RemoveUrls(queue->OwnGroup);
    }
    for (const auto& [id, group] : FGroups)
        FNetwork.RemoveUrls(group);
    // Groups go first, as they point into the other two maps. A thread still in Receive has its
    // own reference to its queue.
    FGroups.clear();
    FSessions.clear();
    FQueues.clear();
}

}  // namespace corvane::httpapi

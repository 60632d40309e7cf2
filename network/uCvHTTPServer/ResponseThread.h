#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "network/uCvHTTPServer/Request.h"
#include "platform/common/Languages.h"
#include "platform/rtl/Thread.h"

namespace corvane {

class TCvCustomHTTPServer;
class TCvHTTPServerResponse;
class TWorkerPool;

/// The request and the reply that the calling thread is serving; null on any other thread.
PCvHTTPServerRequest HTTPRequest();
TCvHTTPServerResponse* HTTPResponse();
/// Makes both null for the calling thread.
void InitThreadVars();

/// Memory for a request's body is first taken in a piece of at most 16 times this size, which doubles whenever the body
/// fills it, up to the announced length. It does not bound the request's head: the machine-wide `MaxHeaderBytes` of
/// the HTTP service does that (64 KiB by default), and answers a larger head with 431; see
/// docs/https-and-configuration.md.
inline std::atomic<int> RequestBufferSize = 2048;

using TCvHTTPAcceptedLanguages = std::vector<PCvLanguageIdent>;

/// A worker, which serves one request after the other. What concerns the current request is for its own thread only.
class TCvHTTPServerResponseThread final : public TThread {
public:
    TCvHTTPServerResponseThread(TCvCustomHTTPServer& server, TWorkerPool& pool);
    ~TCvHTTPServerResponseThread() override;

    void Terminate() override;

    THTTP_REQUEST& GetRequest() const { return *FRequest; }

    /// Empty when the header is absent.
    std::string_view GetHeaderValue(THTTP_HEADER_ID header) const;
    /// Of the first header of that name, in any case, that has no THTTP_HEADER_ID; without quotes around it.
    std::string_view GetHeaderValue(std::string_view header) const;
    /// Those headers by their position; name and value are empty past the last.
    THTTP_HEADER GetUnknownHeaderValue(size_t index) const;
    /// The known languages of Accept-Language, the preferred one first; US English when there are none.
    TCvHTTPAcceptedLanguages GetAcceptedLanguages() const;

    /// Reads the body on the first call. Null when there is none or it is empty. Raises ECvHTTPConnection when the
    /// client is gone, and EAbort when the body is shorter than announced.
    std::shared_ptr<ICvBodyContent> GetBody();

    /// Waits for one of n events and returns its index; n when the server is being deactivated, n + 1 when the client
    /// disconnects, WAIT_TIMEOUT, or WAIT_FAILED when the client was gone already.
    std::uint32_t WaitForEvents(TMilliSeconds timeOut, std::span<TEvent* const> events);

    /// HttpSendHttpResponse and HttpSendResponseEntityBody for the current request.
    TErrorCode SendHttpResponse(std::uint32_t flags, const THTTP_RESPONSE& response, std::uint64_t& bytesSent);
    TErrorCode SendHttpResponseEntityBody(std::uint32_t flags, std::span<const THTTP_DATA_CHUNK> chunks,
                                          std::uint64_t& bytesSent);

protected:
    void Execute() override;

private:
    friend class TCvCustomHTTPServer;
    friend class TWorkerPool;

    void Serve();
    /// For the pool, while this worker is idle and the next to be handed a request.
    void Anticipate();
    /// For whoever has handed this worker a request.
    void Wake();
    /// After an anticipated wake-up: true once the request is here, false when it is not coming soon.
    bool AwaitHandOff();
    static void SetThreadVars(PCvHTTPServerRequest request, TCvHTTPServerResponse* response);

    TCvCustomHTTPServer& FServer;
    TWorkerPool& FPool;
    TEvent FIdleEvent{false};
    TEvent FTerminateEvent;
    /// From the start of the handler until the last of the reply is being sent.
    std::atomic<bool> FBusy = false;

    /// The pool sets the request before the worker is woken.
    THttpRequestPtr FRequest;
    /// A worker that the pool has handed a request after this one, and that this one wakes on waking. Null while the
    /// pool may still add one; the worker itself once it has looked.
    std::atomic<TCvHTTPServerResponseThread*> FWakeNext = nullptr;
    enum TWatch : std::uint8_t { wNone, wWatching, wHanded };
    /// Watching from an anticipated wake-up until the request is handed over, or the worker stops watching.
    std::atomic<TWatch> FWatch = wNone;

    TCvHTTPServerRequest FRecord{*this};
    /// The body of the current request once it has been read. A body that nobody else holds when the request has been
    /// served keeps its memory for the next one.
    std::shared_ptr<TCvBodyContent> FBody;
    bool FBodyRead = false;
};

}  // namespace corvane

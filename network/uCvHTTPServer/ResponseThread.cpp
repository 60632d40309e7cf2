#include "network/uCvHTTPServer/ResponseThread.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "network/uCvHTTPServer/Server.h"
#include "network/uCvHTTPServer/internal/WorkerPool.h"
#include "platform/common/Codings.h"
#include "platform/httpapi/Scheduling.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"

namespace corvane {

namespace {

/// Lets the other hardware thread of the core run while this one waits for a store.
void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

/// What the calling thread serves. The two sit together, so that one look-up of the thread's storage finds both.
struct TServing {
    PCvHTTPServerRequest Request = nullptr;
    TCvHTTPServerResponse* Response = nullptr;
};
thread_local TServing serving;

struct TCvHttpLanguage {
    PCvLanguageIdent LanguageIdent;
    double Weight;
};

/// Reads "de-CH;q=0.8".
std::optional<TCvHttpLanguage> ParseLanguage(std::string_view entry) {
    const TCut tag = Cut(entry, ";");
    const TCut language = Cut(tag.Before, "-");
    const PCvLanguageIdent ident = CvGetLanguage(language.Before, language.After);
    const std::optional<double> weight = tag.Found ? TryStrToFloat(CvTrim(Cut(tag.After, "=").After)) : 1;
    if (!ident || !weight || !(*weight >= 0))
        return std::nullopt;
    return TCvHttpLanguage{ident, *weight};
}

/// The largest body whose memory a worker keeps for the next request.
constexpr size_t cKeptBodyBytes = 64 * 1024;

/// Reads `length` bytes or, without a length, to the end, into `bytes`. The memory follows what arrives, not what was
/// announced.
void ReceiveBody(THTTP_REQUEST& request, std::optional<size_t> length, std::string& bytes) {
    const size_t limit = length.value_or(SIZE_MAX);
    const size_t step = static_cast<size_t>(std::max<int>(RequestBufferSize, 1)) * 16;
    bytes.clear();
    size_t total = 0;
    while (total < limit) {
        if (total == bytes.size())
            bytes.resize(std::min(limit, total + std::max(total, step)));
        size_t received = 0;
        const TErrorCode result =
            HttpApi().HttpReceiveRequestEntityBody(request, std::span(bytes).subspan(total), received);
        total += received;
        if (result == NO_ERROR || total == limit)
            continue;
        if (result == ERROR_CONNECTION_INVALID)
            throw ECvHTTPConnection(SysErrorMessage(result), static_cast<int>(result));
        if (length && (result == ERROR_HANDLE_EOF || received == 0))
            throw EAbort("Failed to retrieve the complete content!");
        if (result == ERROR_HANDLE_EOF)
            break;
        CheckResult(result);
    }
    bytes.resize(total);
}

}  // namespace

PCvHTTPServerRequest HTTPRequest() {
    return serving.Request;
}

TCvHTTPServerResponse* HTTPResponse() {
    return serving.Response;
}

void InitThreadVars() {
    serving = {};
}

void TCvHTTPServerResponseThread::SetThreadVars(PCvHTTPServerRequest request, TCvHTTPServerResponse* response) {
    serving = {request, response};
}

TCvHTTPServerResponseThread::TCvHTTPServerResponseThread(TCvCustomHTTPServer& server, TWorkerPool& pool)
    : FServer(server), FPool(pool) {
    Start();
}

TCvHTTPServerResponseThread::~TCvHTTPServerResponseThread() {
    Terminate();
    WaitFor();
}

void TCvHTTPServerResponseThread::Terminate() {
    TThread::Terminate();
    FTerminateEvent.SetEvent();
    FIdleEvent.SetEvent();
}

void TCvHTTPServerResponseThread::Execute() {
    // Waiting is what resets the event, so neither a hand-off nor the termination can be missed.
    while (FIdleEvent.WaitFor() == wrSignaled && !GetTerminated()) {
        if (FWatch.load(std::memory_order_acquire) != wNone && !AwaitHandOff()) {
            // A termination may have come while watching, its wake-up already spent.
            if (GetTerminated())
                break;
            continue;
        }
        if (auto* next = FWakeNext.exchange(this, std::memory_order_acq_rel); next && next != this)
            next->Wake();
        Serve();
        FPool.AddIdle(*this);
    }
}

void TCvHTTPServerResponseThread::Anticipate() {
    if (FWatch.load(std::memory_order_relaxed) != wNone)
        return;
    FWatch.store(wWatching, std::memory_order_relaxed);
    FIdleEvent.SetEvent();
}

void TCvHTTPServerResponseThread::Wake() {
    // A worker that watches takes the request without another wake-up; one that has stopped needs it.
    TWatch watching = wWatching;
    if (!FWatch.compare_exchange_strong(watching, wHanded, std::memory_order_acq_rel))
        FIdleEvent.SetEvent();
}

/// Waits as long as the listen thread takes to read and parse a request: sleeping would cost the wake-up again. Now and
/// then it yields, in case the listen thread waits for this very processor.
bool TCvHTTPServerResponseThread::AwaitHandOff() {
    const auto until = std::chrono::steady_clock::now() + SchedulingPolicy().WatchFor;
    for (unsigned round = 1;; ++round) {
        if (FWatch.load(std::memory_order_acquire) == wHanded) {
            FWatch.store(wNone, std::memory_order_relaxed);
            return true;
        }
        if (round % 64 == 0) {
            TWatch watching = wWatching;
            if ((std::chrono::steady_clock::now() >= until || GetTerminated()) &&
                FWatch.compare_exchange_strong(watching, wNone, std::memory_order_acq_rel))
                return false;
            std::this_thread::yield();
        }
        Pause();
    }
}

void TCvHTTPServerResponseThread::Serve() {
    FBusy.store(true, std::memory_order_relaxed);
    try {
        FServer.DoOnResponseRaw(*this);
    } catch (...) {
        // Nobody is left to tell: dropping the request closes the connection that still waits for a reply.
    }
    FBusy.store(false, std::memory_order_relaxed);
    InitThreadVars();
    if (FBody && (FBody.use_count() > 1 || FBody->GetObject().Bytes().capacity() > cKeptBodyBytes))
        FBody.reset();
    FBodyRead = false;
    FRequest.reset();
    FRecord.FReplyMemory.release();
}

std::string_view TCvHTTPServerResponseThread::GetHeaderValue(THTTP_HEADER_ID header) const {
    return header < HttpHeaderRequestMaximum ? FRequest->Headers.KnownHeaders[header] : std::string_view();
}

std::string_view TCvHTTPServerResponseThread::GetHeaderValue(std::string_view header) const {
    // Clients mostly write a header as the application names it, and comparing bytes is quick.
    for (const auto& [name, value] : FRequest->Headers.UnknownHeaders)
        if (name == header || CvSameText(name, header))
            return CvStripLiterals(value);
    return {};
}

THTTP_HEADER TCvHTTPServerResponseThread::GetUnknownHeaderValue(size_t index) const {
    const std::vector<THTTP_HEADER>& headers = FRequest->Headers.UnknownHeaders;
    if (index >= headers.size())
        return {};
    return {headers[index].Name, CvStripLiterals(headers[index].Value)};
}

TCvHTTPAcceptedLanguages TCvHTTPServerResponseThread::GetAcceptedLanguages() const {
    std::vector<TCvHttpLanguage> languages;
    for (const std::string_view entry : CvTokenize(GetHeaderValue(HttpHeaderAcceptLanguage), ','))
        if (const auto language = ParseLanguage(entry))
            languages.push_back(*language);
    if (languages.empty())
        return {LANGID_ENGLISH_US};

    std::ranges::stable_sort(languages, std::greater(), &TCvHttpLanguage::Weight);
    TCvHTTPAcceptedLanguages idents(languages.size());
    std::ranges::transform(languages, idents.begin(), &TCvHttpLanguage::LanguageIdent);
    return idents;
}

std::shared_ptr<ICvBodyContent> TCvHTTPServerResponseThread::GetBody() {
    if (!FBodyRead) {
        // The service answers any Content-Length but plain digits with 400 itself.
        const size_t length = DecimalValue<size_t>(GetHeaderValue(HttpHeaderContentLength)).value_or(0);
        if (length == 0 && !CvSameText(GetHeaderValue(HttpHeaderTransferEncoding), "chunked"))
            return nullptr;
        if (!FBody)
            FBody = std::make_shared<TCvBodyContent>(std::string(), std::string_view());
        ReceiveBody(*FRequest, length > 0 ? std::optional(length) : std::nullopt, FBody->GetObject().Bytes());
        FBody->SetContentType(GetHeaderValue(HttpHeaderContentType));
        FBodyRead = true;
    }
    return FBody->IsEmpty() ? nullptr : FBody;
}

std::uint32_t TCvHTTPServerResponseThread::WaitForEvents(TMilliSeconds timeOut, std::span<TEvent* const> events) {
    TEvent disconnected;
    std::vector<TEvent*> all(events.begin(), events.end());
    all.insert(all.end(), {&FTerminateEvent, &disconnected});

    if (HttpApi().HttpWaitForDisconnect(*FRequest, &disconnected) != ERROR_IO_PENDING)
        return GetTerminated() ? static_cast<std::uint32_t>(events.size()) : WAIT_FAILED;
    const TScopeGuard cancel([this] { HttpApi().HttpWaitForDisconnect(*FRequest, nullptr); });
    return WaitForMultipleObjects(all, timeOut);
}

TErrorCode TCvHTTPServerResponseThread::SendHttpResponse(std::uint32_t flags, const THTTP_RESPONSE& response,
                                                         std::uint64_t& bytesSent) {
    FBusy.store((flags & HTTP_SEND_RESPONSE_FLAG_MORE_DATA) != 0, std::memory_order_relaxed);
    bytesSent = 0;
    return HttpApi().HttpSendHttpResponse(*FRequest, flags, response, bytesSent);
}

TErrorCode TCvHTTPServerResponseThread::SendHttpResponseEntityBody(std::uint32_t flags,
                                                                   std::span<const THTTP_DATA_CHUNK> chunks,
                                                                   std::uint64_t& bytesSent) {
    FBusy.store((flags & HTTP_SEND_RESPONSE_FLAG_MORE_DATA) != 0, std::memory_order_relaxed);
    bytesSent = 0;
    return HttpApi().HttpSendResponseEntityBody(*FRequest, flags, chunks, bytesSent);
}

}  // namespace corvane

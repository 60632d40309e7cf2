/*
 * Runs a request queue on two threads for the tests and builds the requests they send. The
 * receiver moves requests into a locked list and signals; the worker takes the whole list and
 * calls the handler for one request after another.
 */
#include "tests/platform/httpapi/Fixture.h"

#include <fmt/core.h>

namespace corvane::test {

TReceivedBody ReceiveBody(THTTP_REQUEST& request) {
    TReceivedBody body;
    char buffer[10'000];
    // Stops at the first code other than NO_ERROR, so the result that is returned is never
    // NO_ERROR.
    for (size_t count = 0; (body.Result = HttpReceiveRequestEntityBody(request, buffer, count)) == NO_ERROR;)
        body.Bytes.append(buffer, count);
    return body;
}

TErrorCode Reply(THTTP_REQUEST& request, THTTP_DATA_CHUNK body, std::uint32_t flags) {
    std::uint64_t sent = 0;
    return HttpSendHttpResponse(request, flags, {.EntityChunks = {&body, 1}}, sent);
}

void Echo(THTTP_REQUEST& request) {
    Reply(request, Concat(request.CookedUrl.AbsPath, ReceiveBody(request).Bytes));
}

THandler Saying(std::string text) {
    return [text](THTTP_REQUEST& request) { Reply(request, text); };
}

std::string Get(std::string_view target, std::string_view headers) {
    return Concat("GET ", target, " HTTP/1.1\r\nHost: localhost\r\n", headers, "\r\n");
}

// The claimed length may differ from that of the body, to imitate a client that breaks off.
std::string Post(std::string_view body, size_t claimedLength) {
    return fmt::format("POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: {}\r\n\r\n{}", claimedLength, body);
}

std::string Pattern(size_t size) {
    const std::string filler(1009, '.');
    std::string text;
    // Each number tells its own offset: "0" and 1009 dots fill 1010 bytes, then follows "1010",
    // then "2023".
    while (text.size() < size)
        text.append(std::to_string(text.size())).append(filler);
    text.resize(size);
    return text;
}

std::string Curl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"curl", "--silent", "--globoff", "--fail"});
    const TRunResult result = RunProcess(arguments);
    return result.ExitCode == 0 ? result.Output : fmt::format("exit {}", result.ExitCode);
}

TTestServer::TTestServer(THandler handler, std::string_view limits) : FHandler(std::move(handler)) {
    if (!limits.empty())
        WriteSettings("http/limits", limits);
    // The limits have to be written before this, and the threads start last because they use the
    // queue.
    CvAssert(HttpInitialize(HTTPAPI_VERSION_1, HTTP_INITIALIZE_SERVER) == NO_ERROR);
    CvAssert(HttpCreateHttpHandle(Queue) == NO_ERROR);
    FReceiver = std::thread([this] { Receive(); });
    FWorker = std::thread([this] { Work(); });
}

TTestServer::~TTestServer() {
    // Ends the receiver's blocking call; the event ends the worker. Both are joined before the
    // queue they use is closed.
    HttpShutdownRequestQueue(Queue);
    FStopped.SetEvent();
    FReceiver.join();
    FWorker.join();
    HttpCloseRequestQueue(Queue);
    HttpTerminate(HTTP_INITIALIZE_SERVER);
}

void TTestServer::Listen() {
    CvAssert(Add("localhost", Port) == NO_ERROR);
}

TErrorCode TTestServer::Add(std::string_view host, std::uint16_t port, std::string_view path, std::string_view scheme) {
    return HttpAddUrl(Queue, fmt::format("{}://{}:{}{}", scheme, host, port, path));
}

std::string TTestServer::Ask(std::string_view request) const {
    TRawConnection client(Port);
    client.Send(request);
    return client.ReadHttpReply();
}

void TTestServer::Receive() {
    THttpRequestPtr request;
    for (size_t ready = 0; HttpReceiveHttpRequest(Queue, request, ready) == NO_ERROR;) {
        FPending.Lock()->push_back(std::move(request));
        // Signals once for a batch, when no further request is ready.
        if (ready == 0)
            FArrived.SetEvent();
    }
}

void TTestServer::Work() {
    // Index 1 is FArrived; FStopped comes first and so wins when both are set.
    while (WaitForMultipleObjects({&FStopped, &FArrived}) == 1) {
        // The lock lasts for this statement only, so a slow handler does not hold up the receiver.
        std::vector<THttpRequestPtr> requests = std::exchange(*FPending.Lock(), {});
        for (THttpRequestPtr& request : requests)
            FHandler(*std::exchange(request, nullptr));
    }
}

}  // namespace corvane::test

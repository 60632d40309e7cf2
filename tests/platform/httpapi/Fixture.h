#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/httpapi/HttpApi.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using THandler = std::function<void(THTTP_REQUEST&)>;

struct TReceivedBody {
    std::string Bytes;
    /// What ended the reading.
    TErrorCode Result = NO_ERROR;
};
TReceivedBody ReceiveBody(THTTP_REQUEST& request);
TErrorCode Reply(THTTP_REQUEST& request, THTTP_DATA_CHUNK body, std::uint32_t flags = 0);
/// Answers with the path and the body.
void Echo(THTTP_REQUEST& request);
THandler Saying(std::string text);

std::string Get(std::string_view target, std::string_view headers = {});
std::string Post(std::string_view body, size_t claimedLength);
/// Bytes that show when a piece is lost, repeated or misplaced.
std::string Pattern(size_t size);
/// The body that curl gets, or "exit N".
std::string Curl(std::vector<std::string> arguments);

/// A queue with a receiving thread and one worker, so that a client which holds the worker holds up the test.
class TTestServer {
public:
    /// `limits` take effect when no other server exists.
    explicit TTestServer(THandler handler = Echo, std::string_view limits = {});
    ~TTestServer();

    /// Registers "http://localhost:<Port>/".
    void Listen();
    TErrorCode Add(std::string_view host, std::uint16_t port, std::string_view path = "/",
                   std::string_view scheme = "http");
    /// The reply to a request on a new connection.
    std::string Ask(std::string_view request) const;

    const std::uint16_t Port = FreePort();
    THTTP_QUEUE_HANDLE Queue = 0;

private:
    void Receive();
    void Work();

    THandler FHandler;
    TCvThreadSafeObject<std::vector<THttpRequestPtr>> FPending;
    TEvent FArrived{false};
    TEvent FStopped;
    std::thread FReceiver;
    std::thread FWorker;
};

}  // namespace corvane::test

#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/httpclient/internal/Headers.h"
#include "platform/httpclient/internal/Session.h"

namespace corvane::httpclient {

/// Lets any thread end the waits of a request.
class TCancellation {
public:
    void Cancel();
    /// Fails once it is cancelled.
    void Check() const { Require(!FCancelled.IsSet(), ERROR_INTERNET_OPERATION_CANCELLED); }
    /// Waits until the channel has work, the time is up or the request is cancelled.
    void Wait(TChannel& channel, std::chrono::milliseconds timeOut);
    TEvent& GetEvent() { return FCancelled; }

private:
    TEvent FCancelled;
    TCvThreadSafeObject<CURLM*> FWaiting;
};

/// One request as it goes to one server.
struct THop {
    TUrl Url;
    std::string Verb;
    bool IsHttp10;
    THead Head;
    /// Outlives the transfer.
    std::string_view Body;
    TSettings Settings;
};

/// The exchange of one hop, challenges included. It moves only while one of its calls waits, so that no more of a body
/// is held than the reader has asked for. A failure is final: every later wait reports it again.
class TTransfer {
public:
    TTransfer(TConnection& connection, TCancellation& cancellation, const THop& hop);
    TTransfer(const TTransfer&) = delete;
    TTransfer& operator=(const TTransfer&) = delete;
    ~TTransfer();

    void WaitUntilSent();
    void WaitForHead();
    /// Returns how many bytes of the body can be read; 0 at its end.
    size_t WaitForData();
    size_t Read(std::span<std::byte> buffer);
    /// Takes in what has already arrived of a response that nobody wants, so that its socket may serve again.
    void Abandon() noexcept;

    /// Null until the head of the final response is in.
    const THead* GetResponse() const { return FHasResponse ? &FResponse : nullptr; }

private:
    using TClock = std::chrono::steady_clock;

    template <class Value>
    void Set(CURLoption option, Value value);
    void SetRoute(const THop& hop);
    void SetContent(const THop& hop);
    void SetHeaders(const THead& head);
    void SetCredentials(const TSettings& settings);
    void SetCallbacks();

    template <class Condition>
    void RunUntil(Condition condition);
    void Step();
    void Wait();
    bool IsSent() const { return FConnected && FUploaded >= FBodySize; }
    void Complete(CURLcode result);
    TErrorCode Explain(CURLcode result) const;
    void ReportProxyChallenge();
    void Finish(TErrorCode result) noexcept;

    void ReceiveHeader(std::string_view line);
    void ReceiveData(std::string_view data);
    template <void (TTransfer::*Receive)(std::string_view)>
    static size_t OnReceive(char* data, size_t, size_t size, void* transfer) noexcept;

    TConnection& FConnection;
    TCancellation& FCancellation;
    const std::chrono::milliseconds FSendTimeOut;
    const std::chrono::milliseconds FReceiveTimeOut;
    const curl_off_t FBodySize;
    const std::string FOrigin;
    /// Whether libcurl holds credentials with which it answers a Digest challenge by itself.
    const bool FLibcurlAnswersDigest;

    std::shared_ptr<TChannel> FChannel;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> FHeaderLines{nullptr, curl_slist_free_all};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> FEasy{curl_easy_init(), curl_easy_cleanup};

    bool FConnected = false;
    curl_off_t FUploaded = 0;
    TClock::time_point FLastProgress;
    /// Why a callback broke off the transfer.
    TErrorCode FRefusal = NO_ERROR;
    /// The transfer was broken off at a Digest challenge that libcurl would have answered, for the session to answer.
    bool FDigestLeftToSession = false;
    /// Set when the transfer has ended.
    std::optional<TErrorCode> FResult;

    THead FResponse;
    size_t FHeaderBytes = 0;
    bool FInHead = false;
    bool FHasResponse = false;
    std::string FData;
    size_t FDataRead = 0;
};

}  // namespace corvane::httpclient

#include <atomic>
#include <future>

#include "platform/rtl/Library.h"
#include "tests/network/client/ClientFixture.h"

namespace corvane::test {
namespace {

using testing::StartsWith;

using Failure = TClientFixture;
INSTANTIATE_TEST_SUITE_P(, Failure, cBothClients, ClientName);

std::string StallOnDemand(const TSeenRequest& request) {
    if (request.Path == "/stall")
        return "";
    return request.Path == "/half" ? "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf" : Reply("200 OK", "ok");
}

TEST_P(Failure, AClosedPortGivesTheConnectException) {
    const std::string server = "127.0.0.1:" + std::to_string(FreePort());
    TErrorCode reported = 0;
    Client.SetOnRequestError([&](TObject&, ICvHTTPRequest&, TErrorCode errorCode) { reported = errorCode; });
    EXPECT_EQ(ErrorOf([&] { Get("http://ann:secret@" + server); }),
              IsWinHTTP()
                  ? "ECvWinHTTPConnect: The call to \"WinHttpSendRequest\" failed with errorcode \"12029\"!\r\n"
                    "Returned if connection to the server failed."
                  : "ECvWinINetInternetConnect: The call to \"HttpSendRequest\" failed with errorcode \"12029\"!\r\n"
                    "The attempt to connect to the server failed.\r\nURL: http://ann@" +
                        server);
    EXPECT_EQ(reported, 12029);
    // No resolver is asked about a name with a label this long.
    EXPECT_EQ(CodeOfGet("http://" + std::string(70, 'a') + ".invalid/"), 12007);
    EXPECT_EQ(Get(TScriptedServer().Url()), "ok");
}

TEST_P(Failure, EachTimeOutEndsItsOwnStall) {
    const TScriptedServer server(StallOnDemand);
    const std::uint16_t deafPort = FreePort();
    const TFileDescriptor deaf = Listen(deafPort);
    const std::string deafAddress = "://127.0.0.1:" + std::to_string(deafPort);
    const std::string moreThanSocketsHold(48'000'000, 'x');

    // Each stall ends in the call that waits for it, and only through its own time-out: the others wait forever.
    const std::tuple<int TCvHTTPTimeOuts::*, std::function<void()>, const char*, const char*> stalls[] = {
        {&TCvHTTPTimeOuts::ConnectTimeOut, [&] { Get("https" + deafAddress); }, "WinHttpSendRequest",
         "HttpSendRequest"},
        {&TCvHTTPTimeOuts::SendTimeOut, [&] { Client.Request(httpPUT, "http" + deafAddress, moreThanSocketsHold, ""); },
         "WinHttpSendRequest", "HttpSendRequest"},
        {&TCvHTTPTimeOuts::ReceiveTimeOut, [&] { Get(server.Url("/stall")); }, "WinHttpReceiveResponse",
         "HttpSendRequest"},
        {&TCvHTTPTimeOuts::ReceiveTimeOut, [&] { Get(server.Url("/half")); }, "WinHttpQueryDataAvailable",
         "InternetQueryDataAvailable"},
    };
    for (const auto& [timeOut, stall, winHTTPCall, winINetCall] : stalls) {
        TCvHTTPTimeOuts& timeOuts = Client.GetTimeOuts();
        timeOuts.ConnectTimeOut = timeOuts.SendTimeOut = timeOuts.ReceiveTimeOut = 0;
        timeOuts.*timeOut = 200;
        EXPECT_THAT(ErrorOf(stall),
                    StartsWith(IsWinHTTP() ? Concat("ECvWinHTTPTimeOut: The call to \"", winHTTPCall, "\"")
                                           : Concat("ECvWinINetInternetTimeOut: The call to \"", winINetCall, "\"")));
        Client.SetTimeOuts({});
        EXPECT_EQ(Get(server.Url()), "ok");
    }
}

TEST_P(Failure, AnotherThreadCancelsARequestOrClosesItsSession) {
    const TScriptedServer server(StallOnDemand);
    Client.GetTimeOuts().ReceiveTimeOut = 0;
    ICvHTTPSession& session = Client.GetSession();
    for (const char* path : {"/stall", "/half"}) {
        for (const bool closeSession : {false, true}) {
            const size_t seen = server.Requests().size();
            const auto request = Client.PrepareRequest(httpGET, server.Url(path), nullptr, "");
            std::atomic<bool> reading = false;
            Client.SetOnProgress([&](auto&&...) { reading = true; });
            const std::jthread canceller([&] {
                EXPECT_TRUE(Eventually(
                    [&] { return server.Requests().size() > seen && (server.Last().Path == "/stall" || reading); }));
                closeSession ? session.SetActive(false) : request->CancelRequest();
            });
            EXPECT_THROW(request->SendRequest()->GetResponse(), EAbort);
            Client.SetOnProgress(nullptr);
            EXPECT_EQ(Get(server.Url()), "ok");
        }
    }
}

TEST_P(Failure, WhatOutlivesItsClientOrSessionAborts) {
    const TScriptedServer server;
    auto client = std::make_unique<TCvHTTPClient>(IsWinHTTP());
    const auto response = client->Request(httpGET, server.Url());
    const auto request = client->PrepareRequest(httpGET, server.Url(), nullptr, "");
    client.reset();
    EXPECT_EQ(ErrorOf([&] { response->GetResponse(); }), "EAbort: The handle has already been closed!");
    EXPECT_THROW(request->SendRequest(), EAbort);

    TCvHTTPSession wrongKind(!IsWinHTTP());
    EXPECT_THROW(Client.SetSession(&wrongKind), EInvalidCast);
    auto session = std::make_unique<TCvHTTPSession>(IsWinHTTP());
    Client.SetSession(session.get());
    EXPECT_EQ(&Client.GetSession().Implementor(), &session->Implementor());
    Get(server.Url());
    session.reset();
    EXPECT_EQ(Get(server.Url()), "ok");
}

/// Two levels below a client of either kind, with state and an override at each; `Careful` says whether the lowest
/// class ends the client's lifetime first, as it must.
template <class Client>
class TMiddleClient : public Client {
public:
    ~TMiddleClient() override { this->EndLifetime(); }

protected:
    void DoProgress(TStream& data, std::int64_t bytesRead, std::int64_t totalBytes) override {
        if (FMiddle == "middle")
            Client::DoProgress(data, bytesRead, totalBytes);
    }

private:
    std::string FMiddle = "middle";
};

template <class Client, bool Careful>
class TLeafClient : public TMiddleClient<Client> {
public:
    ~TLeafClient() override {
        if (Careful)
            this->EndLifetime();
    }
    /// Told after each piece whether the override still found its state.
    std::atomic<bool>* Intact = nullptr;

protected:
    void DoProgress(TStream& data, std::int64_t bytesRead, std::int64_t totalBytes) override {
        TMiddleClient<Client>::DoProgress(data, bytesRead, totalBytes);
        if (Intact)
            *Intact = FLeaf == "leaf";
    }

private:
    std::string FLeaf = "leaf";
};

template <bool Careful>
std::unique_ptr<TCvHTTPClientBase> MakeLeafClient(bool winHTTP, std::atomic<bool>* intact = nullptr) {
    const auto make = [intact](auto* client) {
        client->Intact = intact;
        return std::unique_ptr<TCvHTTPClientBase>(client);
    };
    if (winHTTP)
        return make(new TLeafClient<TCvWinHTTPClient, Careful>);
    return make(new TLeafClient<TCvWinINetClient, Careful>);
}

TEST_P(Failure, DestroyingAClientWaitsWhileAnotherThreadUsesIt) {
    const TScriptedServer server(Reply("200 OK", "body"));
    std::atomic<bool> leafIntact = false;
    std::unique_ptr<TCvHTTPClientBase> client = MakeLeafClient<true>(IsWinHTTP(), &leafIntact);
    TEvent entered;
    TEvent release;
    std::atomic<bool> destroyed = false;
    std::atomic<bool> intact = false;
    client->OnProgress = [&](TObject& sender, auto&&...) {
        entered.SetEvent();
        release.WaitFor();
        intact = static_cast<TCvHTTPClientBase&>(sender).GetTimeOuts().ConnectTimeOut == 30000 && !destroyed;
    };
    const auto response = client->Request(httpGET, server.Url());
    auto reading = std::async(std::launch::async, [&] { return ErrorOf([&] { response->GetResponse(); }); });
    ASSERT_EQ(entered.WaitFor(cPatience), wrSignaled);
    auto destroying = std::async(std::launch::async, [&] {
        client.reset();
        destroyed = true;
    });
    EXPECT_FALSE(Eventually([&] { return destroyed.load(); }, 200));
    release.SetEvent();
    EXPECT_THAT(reading.get(), testing::AnyOf("", StartsWith("EAbort: ")));
    destroying.get();
    EXPECT_TRUE(intact);
    EXPECT_TRUE(leafIntact);
}

/// A third level, whose override of DoOnRequest holds a request until it is let go.
template <class Client>
class TDeepClient : public TLeafClient<Client, true> {
public:
    ~TDeepClient() override { this->EndLifetime(); }
    TEvent Entered;
    TEvent Release;
    /// Told whether the override still found its state after it was let go.
    std::atomic<bool>* DeepIntact = nullptr;

protected:
    void DoOnRequest(ICvHTTPRequest& request) override {
        if (FDeep != "deep")
            return;
        Entered.SetEvent();
        Release.WaitFor();
        TLeafClient<Client, true>::DoOnRequest(request);
        if (DeepIntact)
            *DeepIntact = FDeep == "deep";
    }

private:
    std::string FDeep = "deep";
};

TEST_P(Failure, DestroyingAClientThreeLevelsDownWaitsForTwoThreadsInDifferentOverrides) {
    const TScriptedServer server(Reply("200 OK", "body"));
    std::unique_ptr<TCvHTTPClientBase> owned;
    std::atomic<bool>* leafIntact = nullptr;
    TEvent* sending = nullptr;
    TEvent* release = nullptr;
    std::atomic<bool> deepIntact = false;
    const auto make = [&](auto* client) {
        owned.reset(client);
        leafIntact = new std::atomic<bool>(false);
        client->Intact = leafIntact;
        sending = &client->Entered;
        release = &client->Release;
        client->DeepIntact = &deepIntact;
    };
    if (IsWinHTTP())
        make(new TDeepClient<TCvWinHTTPClient>);
    else
        make(new TDeepClient<TCvWinINetClient>);
    const std::unique_ptr<std::atomic<bool>> leafIntactOwned(leafIntact);
    TCvHTTPClientBase* const client = owned.get();

    TEvent reading;
    TEvent readRelease;
    std::atomic<bool> destroyed = false;
    client->OnProgress = [&](auto&&...) {
        reading.SetEvent();
        readRelease.WaitFor();
    };
    // The first request goes out before the override holds any: it reads its body in DoProgress.
    release->SetEvent();
    const auto response = client->Request(httpGET, server.Url());
    release->ResetEvent();
    sending->ResetEvent();
    auto reader = std::async(std::launch::async, [&] { return ErrorOf([&] { response->GetResponse(); }); });
    ASSERT_EQ(reading.WaitFor(cPatience), wrSignaled);
    auto sender = std::async(std::launch::async,
                             [&] { return ErrorOf([&] { client->Request(httpGET, server.Url())->GetResponse(); }); });
    ASSERT_EQ(sending->WaitFor(cPatience), wrSignaled);
    auto destroying = std::async(std::launch::async, [&] {
        owned.reset();
        destroyed = true;
    });
    EXPECT_FALSE(Eventually([&] { return destroyed.load(); }, 200));
    readRelease.SetEvent();
    EXPECT_THAT(reader.get(), testing::AnyOf("", StartsWith("EAbort: ")));
    EXPECT_FALSE(Eventually([&] { return destroyed.load(); }, 100));
    release->SetEvent();
    EXPECT_THAT(sender.get(), testing::AnyOf("", StartsWith("EAbort: ")));
    destroying.get();
    EXPECT_TRUE(*leafIntact);
    EXPECT_TRUE(deepIntact);
}

TEST(ClientLifetimeDeathTest, AClientUsedElsewhereAbortsWhenALowerClassDoesNotEndItFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool winHTTP : {true, false}) {
        const auto useElsewhereAndDestroy = [winHTTP]<bool Careful>(std::bool_constant<Careful>) {
            const TScriptedServer server(Reply("200 OK", "body"));
            std::unique_ptr<TCvHTTPClientBase> client = MakeLeafClient<Careful>(winHTTP);
            std::async(std::launch::async, [&] { client->Request(httpGET, server.Url())->GetResponse(); }).get();
            client.reset();
        };
        EXPECT_DEATH(useElsewhereAndDestroy(std::false_type()),
                     "A .*TLeafClient<.*> was destroyed while another thread could use it: the destructor of "
                     ".*TLeafClient<.*> must begin with EndLifetime\\(\\)\\.")
            << winHTTP;
        useElsewhereAndDestroy(std::true_type());
    }
}

TEST(ClientLifetimeDeathTest, AHandlerThatDestroysItsOwnClientFailsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const TScriptedServer server;
            auto* client = new TCvWinHTTPClient;
            client->OnResponse = [&](auto&&...) { delete client; };
            client->Request(httpGET, server.Url());
        },
        "may not be destroyed by a thread that holds a lease on it");
}

TEST_P(Failure, ClientsOnManyThreadsShareASessionThatKeepsClosing) {
    const size_t descriptors = CountOpenDescriptors();
    {
        const TScriptedServer server(Reply("200 OK", "ok", "Set-Cookie: a=1\r\n"));
        TCvHTTPSession session(IsWinHTTP());
        std::vector<std::jthread> threads;
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back([&, i] {
                TCvHTTPClient client(IsWinHTTP());
                client.SetSession(&session);
                for (int done = 0; done < 40;) {
                    const std::string error =
                        ErrorOf([&] { EXPECT_EQ(client.Request(httpGET, server.Url())->GetResponse(), "ok"); });
                    ASSERT_THAT(error, testing::AnyOf("", StartsWith("EAbort: ")));
                    if (error.empty() && ++done % 4 == i)
                        session.SetActive(false);
                }
            });
        }
    }
    EXPECT_LE(CountOpenDescriptors(), descriptors + 1);  // one holds the claim on the server's port
}

TEST(WinHTTPBinding, ReportsAMissingLibraryOrFunction) {
    const auto open = [] {
        CvUnloadWinHTTP();
        return ErrorOf([] { WinHttpCloseHandle(WinHttpOpen("", atDirect), true); });
    };
    {
        const TLibraryRegistration missing("Winhttp.dll", {});
        EXPECT_EQ(open(), "Exception: Failed to load the WinHTTP Library!");
    }
    {
        const TLibraryRegistration older("Winhttp.dll", {{"WinHttpOpen", static_cast<winhttp::WinHttpOpen*>(nullptr)}});
        EXPECT_EQ(open(), "EAssertionFailed: There is no function WinHttpOpen in the Winhttp library.");
    }
    EXPECT_EQ(open(), "");
    EXPECT_THROW(WinHttpOpen("", atDirect, "proxy"), ECvWinHTTPInvalidArgument);
    EXPECT_THROW(WinHttpOpen("", atProxy), ECvWinHTTPInvalidArgument);
}

TEST(WinHTTPBinding, ResendsOnlySoOften) {
    static int sends = 0;
    winhttp::WinHttpSendRequest* const alwaysAgain = [](HINTERNET, std::string_view, std::string_view) {
        ++sends;
        return ERROR_INTERNET_FORCE_RETRY;
    };
    const TLibraryRegistration library("Winhttp.dll", {{"WinHttpSendRequest", alwaysAgain}});
    CvUnloadWinHTTP();
    EXPECT_EQ(CodeOf([] { TCvWinHTTPClient().Request(httpGET, "http://localhost/"); }), 12032);
    EXPECT_GT(sends, 1);
    CvUnloadWinHTTP();
}

TEST(ErrorTexts, FallBackFromWinINetToWinHTTPToTheNumber) {
    EXPECT_EQ(WinINetErrorMsg(12031), "The connection with the server has been reset.");
    EXPECT_EQ(WinINetErrorMsg(12185), WinHttpErrorMsg(12185));
    EXPECT_EQ(WinINetErrorMsg(42), "Error 42");
    EXPECT_EQ(ErrorOf([] { WinHttpCheckError("F", 12031); }),
              "ECvWinHTTPConnect: The call to \"F\" failed with errorcode \"12031\"!");
}

}  // namespace
}  // namespace corvane::test

#pragma once

#include "network/uCvWinHTTP.h"
#include "network/uCvWinINet.h"
#include "platform/rtl/Text.h"
#include "tests/network/client/ScriptedServer.h"

namespace corvane::test {

/// The code of the ECvException that the action throws; 0 when it throws nothing.
inline int CodeOf(const std::function<void()>& action) {
    try {
        action();
        return 0;
    } catch (const ECvException& error) {
        return error.GetErrorCode();
    }
}

inline TCvCredentials Credentials(std::string userName, std::string password) {
    TCvCredentials credentials;
    credentials.UserName = std::move(userName);
    credentials.Password = std::move(password);
    return credentials;
}

/// Runs a test against each of the two clients; instantiate it with `cBothClients` and `ClientName`.
class TClientFixture : public testing::TestWithParam<bool> {
protected:
    static bool IsWinHTTP() { return GetParam(); }
    std::string Get(std::string_view url) { return Client.Request(httpGET, url)->GetResponse(); }
    int StatusOf(std::string_view url) { return Client.Request(httpGET, url, false)->GetStatus().StatusCode; }
    int CodeOfGet(std::string_view url) {
        return CodeOf([&] { Get(url); });
    }

    TCvHTTPClient Client{IsWinHTTP()};
};

inline const auto cBothClients = testing::Bool();
inline std::string ClientName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "WinHTTP" : "WinINet";
}

/// A window that answers the WinINet client's questions as a user would.
class TUser {
public:
    explicit TUser(std::function<TInternetErrorAnswer(TInternetErrorPrompt&)> answer)
        : FWindow([this, answer = std::move(answer)](TMessage& message) {
              if (message.Msg != InternetErrorDlgMessage())
                  return;
              auto& prompt = *static_cast<TInternetErrorPrompt*>(message.Payload.get());
              Asked.push_back(prompt.Error);
              message.Result = answer(prompt);
          }) {}

    HWND GetWindow() const { return FWindow.GetHandle(); }

    std::vector<TErrorCode> Asked;

private:
    THiddenWindow FWindow;
};

}  // namespace corvane::test

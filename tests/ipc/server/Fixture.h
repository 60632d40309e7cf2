#pragma once

// A running application server with a session manager and one module, and a plain client for it.

#include <string>
#include <string_view>
#include <vector>

#include "ipc/uCvAppServer.h"
#include "platform/common/Logging.h"
#include "tests/support/Support.h"

namespace corvane::test {

inline constexpr std::string_view cPassword = "s3cr3t pa/ss";
inline constexpr std::string_view cEncodedPassword = "s3cr3t%20pa%2Fss";

class TShop : public TDataModule {
public:
    int Add(int a, int b) { return a + b; }
    std::string Echo(const std::string& text) { return text; }
    void Nothing() {}
    /// "coded" raises an HTTP exception, "number" an int, and anything else a plain exception.
    void Fail(const std::string& how);
    /// The logon name and role of the request. Only for users.
    std::string WhoAmI();
    std::string SessionOfHeader(TCvAppServerSessionHeader& header);
    /// Returns once `Gate` is set.
    std::string Block();
    int Unlock(int pinPassword) { return pinPassword; }

    std::string GetItem(int) { return "get"; }
    std::string CreateItem(int) { return "create"; }
    std::string UpdateItem(int) { return "update"; }
    std::string PartialUpdateItem(int) { return "patch"; }
    std::string DeleteItem(int) { return "delete"; }

    void Fire(int source, int number, std::string_view sessionIds = "**") {
        Module.TriggerEvent("OnChanged", {source, number}, sessionIds);
    }

    std::function<void(int source, int number)> OnChanged;
    std::function<void()> OnPing;
    TEvent Entered;
    TEvent Gate;
    TCvAppServerModule Module{this, "Shop"};

    static void Describe(TCvTypeBuilder<TShop, TDataModule>& type);
};

struct TReply {
    /// 0 when the connection was closed without a reply.
    int Status = 0;
    std::string Head;
    std::string Body;

    /// The values of all headers of that name, joined by "|".
    std::string Header(std::string_view name) const;
};

using THeaders = std::vector<std::string>;

TReply ReadReply(TRawConnection& connection);
std::string BasicLogin(std::string_view userName);
inline std::string InSession(std::string_view sessionId) {
    return "X-Session-Id: " + std::string(sessionId);
}
std::string SOAPRequest(std::string_view body, std::string_view header = {});

/// Collects every entry of every logger, with what is attached to it.
class TLogCapture {
public:
    TLogCapture();
    ~TLogCapture();

    std::string Text() const;
    /// Waits until the text has been logged that many times.
    [[nodiscard]] bool Sees(std::string_view text, size_t times = 1) const;

private:
    class TAppender;
    std::shared_ptr<TAppender> FAppender;
};

/// Every user but "nobody" has the password `cPassword`. "root" is an administrator, and the others are clerks.
class AppServer : public testing::Test {
protected:
    AppServer();

    /// The target is relative to the service root unless it begins with a slash. These start the server if need be.
    std::string RequestText(std::string_view verb, std::string_view target, const THeaders& headers = {},
                            std::string_view body = {}) const;
    TRawConnection Connect();
    TReply Send(std::string_view verb, std::string_view target, const THeaders& headers = {},
                std::string_view body = {});
    TReply Get(std::string_view target, const THeaders& headers = {}) { return Send("GET", target, headers); }
    TReply CallSOAP(std::string_view action, std::string_view body, std::string_view header = {});
    /// Returns the session's id.
    std::string LogOn(std::string_view userName = "ann");

    const std::uint16_t Port = FreePort();
    std::string Root = "/app/";
    TShop Shop;
    TCvAppServer Server;
    std::unique_ptr<TCvAppServerSessionManager> Sessions = std::make_unique<TCvAppServerSessionManager>(&Server);
};

}  // namespace corvane::test

// An application server with three modules, sessions and a web page. `./dev run` builds and starts it.

#include <cstdio>

#include "examples/orders/Calc.h"
#include "examples/orders/Docs.h"
#include "examples/orders/Orders.h"
#include "examples/orders/Settings.h"
#include "platform/common/Codings.h"
#include "platform/common/Crypto.h"
#include "platform/rtl/Text.h"

using namespace example;

namespace {

void PrintWelcome(std::string_view url, std::string_view demoPassword) {
    fmt::print("Listening on {}\n", url);
    if (!demoPassword.empty())
        fmt::print("User: demo\nPassword: {}\n", demoPassword);
    fmt::print(R"(
Open {0}html/ in a browser, or try:
  curl '{0}json/Calc/Add?a=20&b=22'
  curl -u {1} -X PUT '{0}rest/Orders/Order' -d 'customer=Ada&total=12.5'
  curl '{0}rest/Orders/Order/1'
  curl -u {1} '{0}soap/Orders?wsdl'
)",
               url, demoPassword.empty() ? "USER" : Concat("demo:", demoPassword));
    std::fflush(stdout);
}

void Serve(const TSettings& settings) {
    Application().Initialize();
    TCvLogger::Root().SetLevel(settings.LogLevel);
    TCvLogger::Root().AddAppender(std::make_shared<TCvConsoleAppender>());

    TCvAppServer server;
    server.SetName("OrdersServer");
    server.SetWebServerRootDir(settings.WebRoot);
    server.SetResourceDir(settings.ResourceDir);
    if (!settings.Bindings.IsEmpty())
        server.SetBindings(settings.Bindings);

    const std::string demoPassword = settings.Users ? "" : CvHexEncode(CvRandomBytes(8));
    const TUsers demo{{"demo", {server.CalculatePasswordHash("demo", demoPassword), "user"}}};
    server.OnGetStoredPassword = [users = settings.Users.value_or(demo)](auto&, auto, std::string_view name) {
        const auto found = users.find(name);
        return found == users.end() ? std::nullopt : std::optional(found->second);
    };

    TCvAppServerSessionManager sessions(&server);
    server.SetSessionManager(&sessions);

    TCalc calc;
    TOrders orders;
    TDocs docs(server);

    server.SetActive(true);
    PrintWelcome(server.GetServiceBinding(), demoPassword);
    Application().Run();
    server.SetActive(false);
}

}  // namespace

int main(int argc, char* argv[]) try {
    const TSettings settings({argv + 1, argv + argc});
    if (settings.Help)
        fmt::print("{}", cUsage);
    else
        Serve(settings);
} catch (const std::exception& error) {
    fmt::print(stderr, "orders-server: {}\n", ReplaceAll(error.what(), "\r\n", " "));
    return 1;
}

// CvNimbMAPI32 holds the session of a client that is marked as of the other bitness. cvmapi starts one for each
// session.

#include <fmt/core.h>

#include "platform/com/LocalServer.h"
#include "platform/mapi/Session.h"
#include "platform/mapi/Wrapper.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

/// There is no picker to show, so nothing is ever chosen.
class TServerFolderDialog final : public TCvMAPIFolderDialogBase {
public:
    using TCvMAPIFolderDialogBase::TCvMAPIFolderDialogBase;

    HRESULT Execute(bool& chosen) override {
        chosen = false;
        return MAPICall([&] { CheckActive("Execute", true); });
    }
};

class TServerSession final : public TSession {
public:
    HRESULT Get_Version(std::string& version) override { return SafeAssign(version, "8.2.3.21 32-bit"); }
    HRESULT CreateFolderDialog(TComPtr<ICvMAPIFolderDialog>& dialog) override {
        return MAPICall([&] { dialog = MakeCom<TServerFolderDialog>(*this); });
    }
};

/// Sends the session's events to the client.
class TClientEvents final : public TImplements<TAutoObject, ICvMAPISessionDEvents> {
public:
    explicit TClientEvents(OleVariant client) : FClient(std::move(client)) {}

    HRESULT BeforeLogon(ICvMAPISession&) override { return Tell("BeforeLogon"); }
    HRESULT AfterLogon(ICvMAPISession&) override { return Tell("AfterLogon"); }
    HRESULT BeforeLogoff(ICvMAPISession&) override { return Tell("BeforeLogoff"); }
    HRESULT AfterLogoff(ICvMAPISession&) override { return Tell("AfterLogoff"); }
    HRESULT GetParentWindow(ICvMAPISession&, HWND& window) override { return Ask("GetParentWindow", window); }
    /// This one is asked on the client's side, and arrives as WatchClient.
    HRESULT GetProcessID(ICvMAPISession&, int&, std::uint32_t&) override { return E_NOTIMPL; }
    HRESULT GetAppHandle(ICvMAPISession&, HWND& window) override { return Ask("GetAppHandle", window); }
    HRESULT OutlookFlushQueues(ICvMAPISession&) override { return Tell("OutlookFlushQueues"); }

private:
    HRESULT Tell(std::string_view event) const {
        return SafeCall([&] { FClient.Call(event); });
    }
    HRESULT Ask(std::string_view question, HWND& window) const {
        return SafeCall([&] { window = FClient.Call(question).As<HWND>(); });
    }

    OleVariant FClient;
};

class TServerRoot final : public TAutoObject {
public:
    explicit TServerRoot(TLocalServer& server) : FServer(server) {}

private:
    HRESULT CreateSession(const OleVariant& events, TComPtr<ICvMAPISession>& session) {
        return SafeCall([&] {
            session = MakeCom<TServerSession>();
            int cookie = 0;
            CvInterfaceConnect(*session, ICvMAPISessionDEvents::IID, *MakeCom<TClientEvents>(events), cookie);
        });
    }

    HRESULT WatchClient(std::uint32_t processID, int checkInterval) {
        return SafeCall([&] { FServer.WatchClient(processID, checkInterval); });
    }

    std::span<const TAutoMember> AutoMembers() const override {
        static constexpr TAutoMember cMembers[] = {AutoMethod<&TServerRoot::CreateSession>("CreateSession"),
                                                   AutoMethod<&TServerRoot::WatchClient>("WatchClient")};
        return cMembers;
    }

    TLocalServer& FServer;
};

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    using namespace corvane;
    if (!TLocalServer::IsEmbedded({argv, static_cast<size_t>(argc)})) {
        fmt::print(
            "cvmapi starts this server by itself, from the folder \"corvane\" beside it. It needs no registration.\n");
        return argc == 2 && CvSameText(argv[1], "/regserver") ? 0 : 2;
    }
    ModuleContainsClientExceptionHandler = true;  // every failure travels to the client
    TLocalServer server;
    server.Run(MakeCom<TServerRoot>(server));
}

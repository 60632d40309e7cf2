// CvNimbMAPI32 holds the session of a client that is marked as of the other bitness. cvmapi starts one for each
// session.

#include <fmt/core.h>

#include "platform/com/LocalServer.h"
#include "platform/mapi/Session.h"
#include "platform/mapi/Wrapper.h"
#include "platform/mapi/internal/Remote.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

/// There is no picker to show, so nothing is ever chosen.
class TServerFolderDialog final : public TCvMAPIFolderDialogBase {
public:
    using TCvMAPIFolderDialogBase::TCvMAPIFolderDialogBase;

    HRESULT Execute(bool& chosen) override {
        // Set before the check, so that the caller finds false even when CheckActive fails.
        chosen = false;
        return MAPICall([&] { CheckActive("Execute", true); });
    }
};

// Differs from TSession only in the version it reports and in the folder dialog it creates, which
// has no user interface.
class TServerSession final : public TSession {
public:
    HRESULT Get_Version(std::string& version) override { return SafeAssign(version, "8.2.3.21 32-bit"); }
    HRESULT CreateFolderDialog(TComPtr<ICvMAPIFolderDialog>& dialog) override {
        return MAPICall([&] { dialog = MakeCom<TServerFolderDialog>(*this); });
    }
};

class TServerRoot final : public TImplements<TAutoObject, ICvMAPIServer> {
public:
    explicit TServerRoot(TLocalServer& server) : FServer(server) {}

    // Builds the session in this process and returns a stub for it, through which the client's
    // calls arrive. A failure on the way leaves the caller's session pointer unassigned.
    HRESULT CreateSession(ICvMAPISessionDEvents& events, TComPtr<IRemoteCall>& session) override {
        return SafeCall([&] {
            const auto local = MakeCom<TServerSession>();
            int cookie = 0;
            // The client's event sink is connected before the session is handed over, so it is in
            // place for the first call. The cookie is dropped, as nothing here disconnects the
            // sink again.
            CvInterfaceConnect(*local, ICvMAPISessionDEvents::IID, events, cookie);
            session = MakeCom<TSlotStub<ICvMAPISession>>(local, TWireContext{local.Get()});
        });
    }

    HRESULT WatchClient(std::uint32_t processID, int checkInterval) override {
        return SafeCall([&] { FServer.WatchClient(processID, checkInterval); });
    }

private:
    // Not owned. The server object in main must outlive this root.
    TLocalServer& FServer;
};

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    using namespace corvane;
    // Started by hand, the program only explains itself. The exit code is 2, except that a lone
    // "/regserver" gets 0, as there is nothing to register.
    if (!TLocalServer::IsEmbedded({argv, static_cast<size_t>(argc)})) {
        fmt::print(
            "cvmapi starts this server by itself, from the folder \"corvane\" beside it. It needs no registration.\n");
        return argc == 2 && CvSameText(argv[1], "/regserver") ? 0 : 2;
    }
    ModuleContainsClientExceptionHandler = true;  // every failure travels to the client
    // Declared before the root object, which keeps a reference to it.
    TLocalServer server;
    server.Run(MakeCom<TSlotStub<ICvMAPIServer>>(MakeCom<TServerRoot>(server), TWireContext{}));
}

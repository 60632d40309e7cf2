/*
 * Runs a server program as a child process and talks to it over a socket pair. The client side
 * spawns the program with one end at a fixed descriptor, and its channel ends and collects the
 * process when destroyed. The server side recognises the switch on its command line, opens a
 * channel on that same descriptor and serves its root object. Either side can also check
 * periodically that the other is still there.
 */
#include "platform/com/LocalServer.h"

#include <fmt/core.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <system_error>

#include "platform/com/internal/Channel.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr char cEmbeddingSwitch[] = "-Embedding";
constexpr int cServerSocket = 3;
constexpr int cExitGraceMilliSeconds = 5000;

[[noreturn]] void RaiseCannotStart(const std::string& path, int error) {
    throw EOleException(
        Concat("The server \"", path, "\" could not be started!\n", std::generic_category().message(error)),
        CO_E_SERVER_EXEC_FAILURE);
}

/// The server inherits the standard streams and its end of the connection, and nothing else.
pid_t Spawn(std::string path, const TFileDescriptor& socket) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const TScopeGuard freeActions([&] { posix_spawn_file_actions_destroy(&actions); });
    // The duplicate does not inherit the close-on-exec flag of the original, so it survives into
    // the server. Everything from descriptor 4 upwards is closed next, which must come after the
    // duplication because the original may be among them.
    posix_spawn_file_actions_adddup2(&actions, socket.Get(), cServerSocket);
    posix_spawn_file_actions_addclosefrom_np(&actions, cServerSocket + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    const TScopeGuard freeAttributes([&] { posix_spawnattr_destroy(&attributes); });
    sigset_t none;
    // A child starts with the signal mask of the spawning thread; without this, signals blocked
    // there would stay blocked in the server.
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // In a group of its own, Ctrl+C reaches only the client, which can then still log off.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::string embedding = cEmbeddingSwitch;
    char* const arguments[] = {path.data(), embedding.data(), nullptr};
    pid_t process = 0;
    // posix_spawn returns the error number itself and does not report through errno.
    if (const int error = posix_spawn(&process, path.c_str(), &actions, &attributes, arguments, environ))
        RaiseCannotStart(path, error);
    return process;
}

/// Whether the process can still answer: it exists, and is neither stopped nor traced.
bool IsRunning(pid_t process) {
    std::string status;
    if (Failed(SafeCall([&] { status = ReadFile(fmt::format("/proc/{}/stat", process)); })))
        return false;
    // The program name stands in parentheses and may contain some itself, so the last one counts.
    // In "42 (a) b) S" it is at index 8, and the state S at 10.
    const size_t end = status.rfind(')');
    const char state = end + 2 < status.size() ? status[end + 2] : 'X';
    // T and t are stopped and traced, Z has ended but is not yet waited for, X and x are dead.
    return !Contains("TtZXx", std::string_view(&state, 1));
}

/// The client's end of the connection, which takes the server process with it.
class TClientChannel final : public TChannel {
public:
    TClientChannel(TFileDescriptor socket, pid_t server) : TChannel(std::move(socket)), FServer(server) {}

    /// A server that cannot answer any more is killed, so that the connection ends at once on both sides.
    void WatchServer(TMilliSeconds interval) {
        WatchPeer(interval, [server = FServer] {
            if (IsRunning(server))
                return true;
            kill(server, SIGKILL);
            return false;
        });
    }

    ~TClientChannel() override {
        // Closing only the sending direction tells the server that no more calls will come, while
        // its own hang-up can still be seen here.
        shutdown(GetSocket(), SHUT_WR);
        pollfd hangUp{GetSocket(), POLLRDHUP};
        // A result of 0 means that the grace period passed without a hang-up. The kill keeps the
        // wait below from blocking on a server that does not leave.
        if (TEMP_FAILURE_RETRY(poll(&hangUp, 1, cExitGraceMilliSeconds)) == 0)
            kill(FServer, SIGKILL);
        // Collects the ended child, which would otherwise remain as a zombie.
        TEMP_FAILURE_RETRY(waitpid(FServer, nullptr, 0));
    }

private:
    pid_t FServer;
};

}  // namespace

TComPtr<IDispatch> CoStartLocalServer(const std::string& programPath) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        RaiseCannotStart(programPath, errno);
    TFileDescriptor ours(ends[0]);
    const TFileDescriptor theirs(ends[1]);
    const pid_t server = Spawn(programPath, theirs);
    return std::make_shared<TClientChannel>(std::move(ours), server)->ImportRoot();
}

void CoWatchLocalServer(IUnknown& object, TMilliSeconds interval) {
    // The cast gives null for a plain TChannel, such as the one TLocalServer uses, since that has
    // no server process to watch.
    const auto channel = std::dynamic_pointer_cast<TClientChannel>(TChannel::ChannelOf(object));
    CvAssert(channel != nullptr, "Only an object of a server that CoStartLocalServer started can be watched!");
    channel->WatchServer(interval);
}

bool TLocalServer::IsEmbedded(std::span<const char* const> arguments) {
    return arguments.size() == 2 && std::string_view(arguments[1]) == cEmbeddingSwitch;
}

// The descriptor is the one that Spawn filled, so this belongs in a program for which IsEmbedded
// is true.
TLocalServer::TLocalServer() : FChannel(std::make_shared<TChannel>(TFileDescriptor(cServerSocket))) {}

void TLocalServer::Run(const TComPtr<IDispatch>& root) {
    FChannel->Serve(root);
}

void TLocalServer::WatchClient(std::uint32_t processId, TMilliSeconds interval) {
    // When the client ends, the system gives this process another parent, so the ids stop
    // matching.
    FChannel->WatchPeer(interval, [processId] { return std::cmp_equal(getppid(), processId); });
}

}  // namespace corvane

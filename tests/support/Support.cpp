#include "tests/support/Support.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

template <class Address>
const sockaddr* Generic(const Address& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

sockaddr_in Address(in_addr_t host, std::uint16_t port) {
    return {AF_INET, htons(port), {htonl(host)}};
}

/// Test processes agree on who has a port by binding an abstract socket named after it.
TFileDescriptor Claim(std::uint16_t port) {
    TFileDescriptor claim(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_un name{AF_UNIX};
    ("corvane-test-port-" + std::to_string(port)).copy(name.sun_path + 1, sizeof name.sun_path - 1);
    return bind(claim.Get(), Generic(name), sizeof name) == 0 ? std::move(claim) : TFileDescriptor();
}

bool CanBind(std::uint16_t port) {
    const TFileDescriptor probe(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = Address(INADDR_ANY, port);
    return bind(probe.Get(), Generic(address), sizeof address) == 0;
}

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& additions) {
    std::vector<std::string> lines = additions;
    for (char** line = environ; *line; ++line) {
        const auto sameName = [&](std::string_view added) { return Cut(added, "=").Before == Cut(*line, "=").Before; };
        if (std::ranges::none_of(additions, sameName))
            lines.emplace_back(*line);
    }
    return lines;
}

size_t CountEntries(const char* folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

}  // namespace

bool Eventually(const std::function<bool()>& condition, TMilliSeconds timeOut) {
    const std::uint64_t end = GetTickCount64() + timeOut;
    for (ProcessMessages(); !condition(); ProcessMessages()) {
        if (GetTickCount64() > end)
            return false;
        WaitMessage(2);
    }
    return true;
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
        return {};
    } catch (const std::exception& error) {
        return ClassNameOf(error) + ": " + error.what();
    }
}

std::string SourcePath(std::string_view relative) {
    return Concat(CORVANE_SOURCE_DIR, "/", relative);
}

std::string ProgramPath(std::string_view name) {
    return Concat(ExtractFilePath(ExecutablePath()), name);
}

TTempDir::TTempDir() : FPath(fs::temp_directory_path() / "corvane-test-XXXXXX") {
    if (!mkdtemp(FPath.data()))
        RaiseLastOSError("mkdtemp");
    FPath += '/';
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
}

std::string TTempDir::Write(std::string_view name, std::string_view content) const {
    std::string path = Path(name);
    fs::create_directories(ExtractFilePath(path));
    TFileStream(path, fmCreate).WriteString(content);
    return path;
}

std::uint16_t FreePort() {
    static TCvThreadSafeObject<std::vector<TFileDescriptor>> claims;
    std::random_device random;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Below the range from which the kernel gives ports to outgoing connections.
        const auto port = static_cast<std::uint16_t>(10'000 + random() % 22'000);
        if (TFileDescriptor claim = Claim(port); claim && CanBind(port)) {
            claims.Lock()->push_back(std::move(claim));
            return port;
        }
    }
    throw Exception("There is no free port!");
}

TProcess::TProcess(const std::vector<std::string>& command, const std::vector<std::string>& environment)
    : FOutput(memfd_create("output", MFD_CLOEXEC)) {
    fcntl(FOutput.Get(), F_SETFL, O_APPEND);
    const std::vector<std::string> lines = EnvironmentWith(environment);
    const std::vector<char*> arguments = Pointers(command);
    const std::vector<char*> variables = Pointers(lines);
    FId = fork();
    if (FId < 0)
        RaiseLastOSError("fork");
    if (FId > 0)
        return;

    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(open("/dev/null", O_RDONLY | O_CLOEXEC), STDIN_FILENO);
    dup2(FOutput.Get(), STDOUT_FILENO);
    dup2(FOutput.Get(), STDERR_FILENO);
    execvpe(arguments[0], arguments.data(), variables.data());
    _exit(127);
}

TProcess::~TProcess() {
    kill(-FId, SIGKILL);
    if (FExitCode < 0) {
        kill(FId, SIGKILL);
        waitpid(FId, nullptr, 0);
    }
}

void TProcess::Signal(int signal) const {
    if (FExitCode < 0)
        kill(FId, signal);
}

int TProcess::Wait(TMilliSeconds timeOut) {
    const auto ended = [&] {
        if (int status = 0; FExitCode < 0 && waitpid(FId, &status, WNOHANG) == FId)
            FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return FExitCode >= 0;
    };
    if (!Eventually(ended, timeOut))
        throw Exception("The process did not end. Its output:\n" + Output());
    return FExitCode;
}

std::string TProcess::Output() const {
    return ReadFile("/proc/self/fd/" + std::to_string(FOutput.Get()));
}

bool TProcess::WaitForOutput(std::string_view text) const {
    return Eventually([&] { return Contains(Output(), text); });
}

TRunResult RunProcess(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
    TProcess process(command, environment);
    const int exitCode = process.Wait(2 * cPatience);
    return {exitCode, process.Output()};
}

TRawConnection::TRawConnection(std::uint16_t port) : FSocket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const timeval patience{cPatience / 1000, 0};
    const int on = 1;
    setsockopt(FSocket.Get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    setsockopt(FSocket.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const sockaddr_in address = Address(INADDR_LOOPBACK, port);
    if (TEMP_FAILURE_RETRY(connect(FSocket.Get(), Generic(address), sizeof address)) != 0)
        RaiseLastOSError("connect");
}

bool TRawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(send(FSocket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL));
        if (count < 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return true;
}

bool TRawConnection::Receive() {
    char block[65536];
    const ssize_t count = TEMP_FAILURE_RETRY(recv(FSocket.Get(), block, sizeof block, 0));
    if (count < 0 && errno == EAGAIN)
        throw Exception("The peer neither sent nor closed. Received so far: " + Quoted(FReceived));
    if (count > 0)
        FReceived.append(block, static_cast<size_t>(count));
    return count > 0;
}

std::string TRawConnection::ReadUntil(std::string_view delimiter) {
    while (!Contains(FReceived, delimiter))
        if (!Receive())
            return std::exchange(FReceived, {});
    return Read(FReceived.find(delimiter) + delimiter.size());
}

std::string TRawConnection::Read(size_t count) {
    while (FReceived.size() < count && Receive()) {
    }
    std::string bytes = FReceived.substr(0, count);
    FReceived.erase(0, count);
    return bytes;
}

std::string TRawConnection::ReadHttpReply() {
    const std::string head = ReadUntil("\r\n\r\n");
    const std::string lowered = LowerCase(head);
    const std::string_view length = CvTrim(Cut(Cut(lowered, "\r\ncontent-length:").After, "\r\n").Before);
    return head + Read(TryStrToInt<size_t>(length).value_or(0));
}

void TRawConnection::Reset() {
    const linger atOnce{1, 0};
    setsockopt(FSocket.Get(), SOL_SOCKET, SO_LINGER, &atOnce, sizeof atOnce);
    Close();
}

bool WaitForPort(std::uint16_t port) {
    return Eventually([&] { return ErrorOf([&] { TRawConnection{port}; }).empty(); });
}

size_t CountOpenDescriptors() {
    return CountEntries("/proc/self/fd");
}

size_t CountThreads() {
    return CountEntries("/proc/self/task");
}

}  // namespace corvane::test

#pragma once

// What the tests share. Each test process has an empty settings folder of its own in $CORVANE_CONFIG_DIR, and no
// proxy variables.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/FileDescriptor.h"
#include "platform/rtl/Sync.h"

namespace corvane::test {

/// How long a test waits for something that must happen.
inline constexpr TMilliSeconds cPatience = 60'000;

/// Polls until the condition holds, handling the calling thread's messages meanwhile. False when it never did.
[[nodiscard]] bool Eventually(const std::function<bool()>& condition, TMilliSeconds timeOut = cPatience);

/// "ClassName: message" of what the action throws; empty when it throws nothing.
std::string ErrorOf(const std::function<void()>& action);

/// A file of the source tree, and a program of this build.
std::string SourcePath(std::string_view relative);
std::string ProgramPath(std::string_view name);

/// A new folder, removed with its content at the end.
class TTempDir {
public:
    TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    ~TTempDir();

    /// Without a name, the folder itself with its final slash.
    std::string Path(std::string_view name = {}) const { return FPath + std::string(name); }
    /// Writes a file, with the folders that it needs, and returns its path.
    std::string Write(std::string_view name, std::string_view content) const;

private:
    std::string FPath;
};

/// A port that is free, and that neither another test nor an outgoing connection takes while this process lives.
std::uint16_t FreePort();

/// A child process in a group of its own, which is killed with this object or with the thread that made it.
/// Its standard output and standard error are collected together.
class TProcess {
public:
    /// The program is searched in PATH. `environment` has lines "NAME=value" to add.
    explicit TProcess(const std::vector<std::string>& command, const std::vector<std::string>& environment = {});
    ~TProcess();

    int GetId() const { return FId; }
    void Signal(int signal) const;
    /// The exit code, or 128 plus the signal. Raises when the process has not ended in time.
    int Wait(TMilliSeconds timeOut = cPatience);
    std::string Output() const;
    [[nodiscard]] bool WaitForOutput(std::string_view text) const;

private:
    TFileDescriptor FOutput;
    int FId = 0;
    int FExitCode = -1;
};

struct TRunResult {
    int ExitCode;
    std::string Output;
};
TRunResult RunProcess(const std::vector<std::string>& command, const std::vector<std::string>& environment = {});

/// A blocking TCP connection to 127.0.0.1 for speaking a protocol by hand. Reading raises after `cPatience`.
class TRawConnection {
public:
    /// Raises EOSError when nothing listens.
    explicit TRawConnection(std::uint16_t port);

    /// False when the peer has gone.
    bool Send(std::string_view bytes);
    /// Up to and including the delimiter, or all that came before the peer closed.
    std::string ReadUntil(std::string_view delimiter);
    /// That many bytes, or all that came before the peer closed.
    std::string Read(size_t count);
    std::string ReadToEnd() { return Read(std::string::npos); }
    /// One HTTP reply: its head, and as much body as Content-Length says.
    std::string ReadHttpReply();
    /// Closes with a reset, as a client that crashes does.
    void Reset();
    void Close() { FSocket.Close(); }
    int GetHandle() const { return FSocket.Get(); }

private:
    bool Receive();

    TFileDescriptor FSocket;
    std::string FReceived;
};

/// Whether something accepts connections on that port of 127.0.0.1 before `cPatience` runs out.
[[nodiscard]] bool WaitForPort(std::uint16_t port);

/// Of this process, for finding leaks.
size_t CountOpenDescriptors();
size_t CountThreads();

}  // namespace corvane::test

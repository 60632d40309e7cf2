/*
 * Answers questions about the system, the user and the running program, and opens web addresses in
 * a browser. CvShellExecOpenWebSite checks the address and tries the configured browsers in turn:
 * BrowserCommand makes an argument list of each entry and Launch starts it, until one start
 * succeeds. The version record is read once and then shared, while the other queries ask the
 * system or the build afresh on each call.
 */
#include "platform/common/System.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/rtl/IniFile.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SystemError.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Thread.h"

namespace corvane {
namespace {

utsname SystemNames() {
    utsname names{};
    if (uname(&names) != 0)
        RaiseLastOSError("Cannot read the system's name");
    return names;
}

/// Starts a program that inherits none of this process's sockets and signal settings. Returns an `errno` value.
int Launch(std::vector<std::string> command) {
    // The pointers lead into the strings of `command`, which must stay unchanged until the spawn
    // call returns. The list ends in a null pointer, hence the extra place, and needs at least one
    // word, since arguments[0] names the program.
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (std::string& word : command)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
    const TScopeGuard release([&] {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    });
    sigset_t signals;
    // A blocked or ignored signal stays so in a started program, so the child gets an empty mask
    // and default handling for every signal. Neither setting counts without its flag below.
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    pid_t child = 0;
    const int error = posix_spawnp(&child, arguments[0], &actions, &attributes, arguments.data(), environ);
    // A child that has ended stays a zombie until someone waits for it; a thread does that here,
    // so the caller need not.
    if (error == 0)
        CvRunThreaded([child] { waitpid(child, nullptr, 0); });
    return error;
}

/// The words of an entry of $BROWSER, with the address in the place of "%s" or else at the end.
std::vector<std::string> BrowserCommand(std::string_view browser, std::string_view url) {
    std::vector<std::string> command;
    // The address goes in after the split, so it stays within one argument whatever it contains.
    // "viewer --tab %s" gives three words, the last being the address; plain "viewer" gets it
    // appended below.
    for (const std::string_view word : CvTokenize(browser, ' '))
        if (!word.empty())
            command.push_back(command.empty() ? std::string(word) : ReplaceAll(word, "%s", url));
    if (!Contains(browser, "%s"))
        command.emplace_back(url);
    return command;
}

}  // namespace

std::uint16_t CvGetWindowsVersion() {
    return 601;
}

bool IsWow64() {
    return !IsCPU64() && Contains(SystemNames().machine, "64");
}

bool IsCPU64() {
    // Goes by the pointer size of this build, so a 32-bit program gets false on a 64-bit processor
    // too.
    return sizeof(void*) == 8;
}

int CvGetElevationLevel() {
    return geteuid() == 0 ? 1 : 0;
}

std::string CvGetComputerName() {
    return SystemNames().nodename;
}

std::string CvGetUserName() {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[16 * 1024];
    // The entry's strings lie in `buffer`, so the name is copied into the result before returning.
    // A user without an entry is given as a number, such as "1000".
    getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found);
    return found ? found->pw_name : std::to_string(geteuid());
}

void CvShellExecOpenWebSite(std::string_view url) {
    if (!(StartsText(url, "http://") || StartsText(url, "https://")) ||
        std::ranges::any_of(url, [](unsigned char c) { return c < ' '; }))
        throw EInvalidArgument(Quoted(url) + " is not the address of a web site!");

    // secure_getenv ignores the variable in a program that runs with raised privileges, which then
    // uses xdg-open.
    const char* setting = secure_getenv("BROWSER");
    // Stays the result if the list holds nothing but blank entries, such as ":".
    int error = ENOENT;
    for (const std::string_view browser : CvTokenize(setting && *setting ? setting : "xdg-open", ':')) {
        if (CvTrim(browser).empty())
            continue;
        error = Launch(BrowserCommand(browser, url));
        if (error == 0)
            return;
    }
    errno = error;
    RaiseLastOSError("Cannot start a browser");
}

const TCvFileVersionInfo& CvFileVersionInfo() {
    // Initialised by the first call, even if several threads arrive together; the reference stays
    // valid until the program exits.
    static const TCvFileVersionInfo info = [] {
        const TIniFile record(FindResource(MainInstance(), "CORVANE_VERSION_INFO").value_or(""));
        return TCvFileVersionInfo{
            .CompanyName = record.ReadString("", "COMPANY_NAME"),
            .FileDescription = record.ReadString("", "FILE_DESCRIPTION"),
            .ProductName = record.ReadString("", "PRODUCT_NAME"),
            .FileVersion = record.ReadString("", "FILE_VERSION", "0.0.0.0"),
            .ProductVersion = record.ReadString("", "PRODUCT_VERSION", "0.0.0.0"),
            .LegalCopyright = record.ReadString("", "LEGAL_COPYRIGHT"),
        };
    }();
    return info;
}

}  // namespace corvane

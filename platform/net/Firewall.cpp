/*
 * Decides whether a peer may reach this program, from a settings file that it also parses and
 * rewrites. FirewallAdmits lets loopback through, takes the file's stat data and passes both to
 * the shared TAdmission, which parses the file again only when its stamp differs.
 * ReadFirewallSettings runs the lines through ReadLine, and TextOf writes the same format, so
 * those two must change together. ChangeFirewallSettings holds a lock file from before its read
 * until after its write.
 */
#include "platform/net/Firewall.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <ifaddrs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <span>
#include <tuple>

#include "platform/net/internal/NativeAddress.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileDescriptor.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Sync.h"
#include "platform/rtl/SystemError.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

// The settings file:
//
//   enabled = yes
//
//   [/opt/shop/server]
//   name = server
//   enabled = yes
//   scope = local-subnet
//   ip-version = any
constexpr std::string_view cSettingsFile = "firewall.conf";
// The position of a name in these three tables is the value it stands for: "local-subnet" at index
// 1 is NET_FW_SCOPE_LOCAL_SUBNET. ReadChoice and TextOf both index by it, so the order must follow
// the enums.
constexpr std::string_view cFlagNames[] = {"no", "yes"};
constexpr std::string_view cScopeNames[] = {"all", "local-subnet"};
constexpr std::string_view cIPVersionNames[] = {"4", "6", "any"};

// Leaves the value as it was when the text matches none of the names.
template <class Value>
bool ReadChoice(std::string_view text, std::span<const std::string_view> names, Value& value) {
    const auto found = std::ranges::find_if(names, [&](std::string_view name) { return CvSameText(name, text); });
    if (found != names.end())
        value = static_cast<Value>(found - names.begin());
    return found != names.end();
}

// Returns false for a line it cannot place, which makes the whole file invalid. Sections
// accumulate in the settings, so the last application is the one that the current line belongs to.
bool ReadLine(std::string_view line, TFirewallSettings& settings) {
    if (line.empty() || line.starts_with('#'))
        return true;
    if (line.starts_with('[') && line.ends_with(']')) {
        settings.Applications.push_back({.ProcessImageFileName = std::string(line.substr(1, line.size() - 2))});
        return true;
    }
    const TCut setting = Cut(line, "=");
    const std::string_view key = CvTrim(setting.Before);
    const std::string_view value = CvTrim(setting.After);
    // Before the first section only the global switch may appear.
    if (settings.Applications.empty())
        return key == "enabled" && ReadChoice(value, cFlagNames, settings.Enabled);
    TFirewallApplication& application = settings.Applications.back();
    if (key == "name") {
        application.Name = value;
        return true;
    }
    return (key == "enabled" && ReadChoice(value, cFlagNames, application.Enabled)) ||
           (key == "scope" && ReadChoice(value, cScopeNames, application.Scope)) ||
           (key == "ip-version" && ReadChoice(value, cIPVersionNames, application.IpVersion));
}

std::string TextOf(const TFirewallSettings& settings) {
    std::string text = fmt::format("enabled = {}\n", cFlagNames[settings.Enabled]);
    for (const TFirewallApplication& application : settings.Applications) {
        // A line break would be read back as further lines, and could so add settings of its own.
        if (Contains(application.Name + application.ProcessImageFileName, "\n"))
            throw EInvalidArgument("The name and the path of a program must not contain a line break!");
        text += fmt::format("\n[{}]\nname = {}\nenabled = {}\nscope = {}\nip-version = {}\n",
                            application.ProcessImageFileName, application.Name, cFlagNames[application.Enabled],
                            cScopeNames[application.Scope], cIPVersionNames[application.IpVersion]);
    }
    return text;
}

/// Only who may write the lock file can take the lock, so no other user can hold up a change.
TFileDescriptor LockSettings() {
    const std::string path = SettingsPath("firewall.lock");
    std::error_code ignored;
    // A failure here needs no report, since opening the lock file then fails as well.
    std::filesystem::create_directories(ExtractFilePath(path), ignored);
    TFileDescriptor lock(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0620));
    if (!lock || TEMP_FAILURE_RETRY(flock(lock.Get(), LOCK_EX)) != 0)
        RaiseLastOSError("Cannot change the firewall's settings");
    // The lock lasts as long as the returned descriptor stays open, so the caller must keep it
    // until its write is done.
    return lock;
}

std::span<const std::uint8_t> BytesOf(const TSockAddr& address) {
    return address.Family == afInet ? std::span<const std::uint8_t>(address.V4.Bytes) : address.V6.Bytes;
}

bool IsLoopback(const TSockAddr& peer) {
    constexpr TIn6Addr cLoopback{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
    return peer.Family == afInet ? peer.V4.Bytes[0] == 127 : peer.V6 == cLoopback;
}

struct TSubnet {
    TSockAddr Address;
    TSockAddr Mask;

    bool Contains(const TSockAddr& peer) const {
        if (peer.Family != Address.Family)
            return false;
        const auto mask = BytesOf(Mask);
        for (size_t i = 0; i < mask.size(); ++i)
            if ((BytesOf(peer)[i] ^ BytesOf(Address)[i]) & mask[i])
                return false;
        return true;
    }
};

std::vector<TSubnet> ReadLocalSubnets() {
    ifaddrs* first = nullptr;
    // Without a list no peer counts as local, so a rule for the local subnet then turns them away.
    if (getifaddrs(&first) != 0)
        return {};
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(first, &freeifaddrs);
    std::vector<TSubnet> subnets;
    for (const ifaddrs* entry = first; entry; entry = entry->ifa_next)
        if (entry->ifa_addr && entry->ifa_netmask)
            subnets.push_back({FromNative(*entry->ifa_addr), FromNative(*entry->ifa_netmask)});
    return subnets;
}

/// What the settings say about this program, read again only when their file has changed.
class TAdmission {
public:
    // The rule is stored before the stamp. When ReadRule throws, the old stamp stays, so the next
    // call parses the file again instead of using an outdated rule.
    bool Admits(const TSockAddr& peer, const struct stat& file) {
        const TStamp stamp{file.st_ino, file.st_size, file.st_ctim.tv_sec, file.st_ctim.tv_nsec};
        if (stamp != FStamp) {
            FRule = ReadRule();
            // File times are coarse: a file this young can change again and keep its stamp.
            FStamp = time(nullptr) - file.st_ctim.tv_sec > 1 ? stamp : TStamp();
        }
        // The rule is tested against the version that excludes this peer, so that both the peer's
        // own version and "any" pass.
        const auto otherVersion = peer.Family == afInet ? NET_FW_IP_VERSION_V6 : NET_FW_IP_VERSION_V4;
        return FRule.Enabled && FRule.IpVersion != otherVersion && (FRule.Scope == NET_FW_SCOPE_ALL || IsLocal(peer));
    }

private:
    using TStamp = std::tuple<ino_t, off_t, time_t, long>;
    static constexpr std::uint64_t cSubnetLifetime = 1000;

    static TFirewallApplication ReadRule() {
        const TFirewallSettings settings = ReadFirewallSettings();
        // With the firewall off, the default rule applies: enabled, all scopes, any version, so
        // every peer is admitted.
        if (!settings.Enabled)
            return {};
        // Paths are compared exactly, hence the need to list a program under its
        // FirewallImageName. Of two sections for one path the first counts. A program that is not
        // listed gets a disabled rule.
        const auto found =
            std::ranges::find(settings.Applications, ExecutablePath(), &TFirewallApplication::ProcessImageFileName);
        return found != settings.Applications.end() ? *found : TFirewallApplication{.Enabled = false};
    }

    bool IsLocal(const TSockAddr& peer) {
        // The subnets are kept for 1000 ms, so a change of the machine's addresses may take that
        // long to show. The initial expiry of 0 makes the first call read them.
        if (const std::uint64_t now = GetTickCount64(); now >= FSubnetsExpire) {
            FSubnets = ReadLocalSubnets();
            FSubnetsExpire = now + cSubnetLifetime;
        }
        return std::ranges::any_of(FSubnets, [&](const TSubnet& subnet) { return subnet.Contains(peer); });
    }

    TStamp FStamp;
    TFirewallApplication FRule;
    std::vector<TSubnet> FSubnets;
    std::uint64_t FSubnetsExpire = 0;
};

// Not local to its function, so that it outlives the servers that a program keeps in static variables.
TCvThreadSafeObject<TAdmission> admission;

}  // namespace

TFirewallSettings ReadFirewallSettings() {
    // A missing file yields no lines and thereby the defaults, with the firewall off.
    const std::string text = ReadSettings(cSettingsFile).value_or("");
    TFirewallSettings settings;
    for (const std::string_view line : CvTokenize(text, '\n'))
        if (!ReadLine(CvTrim(line), settings))
            throw EOSError(Concat("The line ", Quoted(line), " of ", SettingsPath(cSettingsFile), " is not valid!"),
                           ERROR_INVALID_DATA);
    return settings;
}

void ChangeFirewallSettings(const std::function<void(TFirewallSettings&)>& change) {
    // The lock must precede the read. Otherwise two callers could start from the same settings,
    // and the later write would drop the earlier change. If the callback throws, nothing is
    // written.
    const TFileDescriptor lock = LockSettings();
    const TFirewallSettings before = ReadFirewallSettings();
    TFirewallSettings settings = before;
    change(settings);
    if (settings != before)
        WriteSettings(cSettingsFile, TextOf(settings));
}

std::string FirewallImageName(std::string_view path) {
    std::error_code error;
    // The part of the path that exists is resolved and the rest is kept, so a program can be
    // listed before it is installed.
    const auto resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? std::string(path) : resolved.native();
}

bool FirewallAdmits(const sockaddr& peer) {
    const TSockAddr address = FromNative(peer);
    if (IsLoopback(address))
        return true;
    struct stat file;
    if (stat(SettingsPath(cSettingsFile).c_str(), &file) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    try {
        return admission.Lock()->Admits(address, file);
    } catch (const EOSError&) {
        return false;
    }
}

}  // namespace corvane

#pragma once

// The firewall of Corvane's own services: a machine-wide list of the programs that other machines may reach.
// The kernel's packet filter is not involved.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sockaddr;

namespace corvane {

enum TNetFwScope : std::uint8_t { NET_FW_SCOPE_ALL, NET_FW_SCOPE_LOCAL_SUBNET };
enum TNetFwIPVersion : std::uint8_t { NET_FW_IP_VERSION_V4, NET_FW_IP_VERSION_V6, NET_FW_IP_VERSION_ANY };

struct TFirewallApplication {
    std::string Name;
    /// The full path of the program, without symbolic links.
    std::string ProcessImageFileName;
    TNetFwScope Scope = NET_FW_SCOPE_ALL;
    TNetFwIPVersion IpVersion = NET_FW_IP_VERSION_ANY;
    bool Enabled = true;

    friend bool operator==(const TFirewallApplication&, const TFirewallApplication&) = default;
};

struct TFirewallSettings {
    bool Enabled = false;
    std::vector<TFirewallApplication> Applications;

    friend bool operator==(const TFirewallSettings&, const TFirewallSettings&) = default;
};

/// The firewall is off while it has no settings file. Raises EOSError when that is unreadable or malformed.
TFirewallSettings ReadFirewallSettings();
/// Reads, changes and replaces the settings, while other callers in any process wait. Writes nothing when nothing has
/// changed. Raises EOSError, with ERROR_ACCESS_DENIED for a user who may not, and EInvalidArgument for a name or path
/// with a line break.
void ChangeFirewallSettings(const std::function<void(TFirewallSettings&)>& change);

/// The name under which the list holds the program at that path.
std::string FirewallImageName(std::string_view path);

/// Whether this program may serve the peer, by the settings as they are now. Loopback is always admitted, at no cost;
/// any other peer costs a `stat`, and is turned away while the settings are unreadable or malformed. Thread-safe.
bool FirewallAdmits(const sockaddr& peer);

}  // namespace corvane

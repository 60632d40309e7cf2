#pragma once

// The machine's list of the programs whose Corvane HTTP servers other machines may reach. While the firewall is on,
// any other program serves loopback only. A path is that of a program file.
//
// A change takes the right to write the machine-wide settings; without it, it raises EOSError with ERROR_ACCESS_DENIED.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/net/Firewall.h"
#include "platform/rtl/Object.h"

namespace corvane {

/// The firewall's settings. Every call reads or changes the stored ones. Thread-safe.
class INetFwMgr : public virtual IInterface {
public:
    virtual bool GetFirewallEnabled() const = 0;
    virtual void SetFirewallEnabled(bool enabled) = 0;

    virtual std::vector<TFirewallApplication> GetAuthorizedApplications() const = 0;
    virtual std::optional<TFirewallApplication> Item(std::string_view path) const = 0;
    /// Replaces the entry with the same path, if there is one.
    virtual void Add(TFirewallApplication application) = 0;
    virtual void Remove(std::string_view path) = 0;
};

std::shared_ptr<INetFwMgr> CvWindowsFirewall();

bool CvWindowsFirewallEnabled();
/// False also when the list cannot be read.
bool CvWindowsFirewallAppIsEnabled(std::string_view path);
/// Enables the program's entry. A new one admits the local subnet only. Returns true, or raises.
bool CvWindowsFirewallEnableApp(std::string_view path);
/// Does nothing when the program is not listed or the list cannot be changed.
void CvWindowsFirewallRemoveApp(std::string_view path);

}  // namespace corvane

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/uCvIPHelper/AddressObjects.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Sync.h"

namespace corvane {

using TCvNetworkInterfaceList = std::vector<TAdapterIndexMap>;

/// An adapter as it was when its list was last refreshed.
class TCvNetworkAdapter : public TObject {
public:
    explicit TCvNetworkAdapter(const TAdapterAddresses& adapter);

    /// Its IPv4 interfaces, as they were at the first call.
    const TCvNetworkInterfaceList& GetInterfaces() const;
    /// Asks for a new DHCP lease. On Linux that is another program's business: ERROR_NOT_SUPPORTED, or ERROR_NOT_FOUND
    /// for an adapter without an IPv4 interface.
    TErrorCode RenewIPV4Address() const;

    const std::string Name;
    const std::string Description;
    /// The hardware address, such as "00:1A:2B:3C:4D:5E"; empty for loopback and tunnels.
    const std::string Address;
    const std::uint32_t AdapterIndex;
    const TCvIPAddressList IPAddresses;
    const TCvIPAddressList Gateways;
    const TCvIPAddressList DNSServers;

private:
    mutable std::optional<TCvNetworkInterfaceList> FInterfaces;
};

using TOnNotifyIpInterfaceChange = std::function<void(TCvIPAddrType addrType, int interfaceIdx, bool connected,
                                                      TMIB_NOTIFICATION_TYPE notificationType)>;

/// The machine's network adapters, with loopback last. For one thread at a time.
class TCvNetworkAdapters : public TComponent {
public:
    explicit TCvNetworkAdapters(TComponent* owner = nullptr);
    ~TCvNetworkAdapters() override;

    /// Reads the list anew, which ends the adapters that it has handed out. Raises EOSError.
    void Refresh();

    size_t Count() const { return FAdapters.size(); }
    const TCvNetworkAdapter& operator[](size_t index) const { return *FAdapters.at(index); }
    auto begin() const { return FAdapters.begin(); }
    auto end() const { return FAdapters.end(); }
    /// Ignores case; null when there is none.
    const TCvNetworkAdapter* FindAdapter(std::string_view name) const;

    TOnNotifyIpInterfaceChange GetOnInterfaceChanged() const { return *FOnInterfaceChanged.Lock(); }
    /// The handler runs on a thread of its own. Clearing it waits for a running call, and so is not for the handler
    /// itself to do. A subclass that overrides `DoInterfaceChanged` clears it in its destructor.
    void SetOnInterfaceChanged(TOnNotifyIpInterfaceChange handler);

protected:
    virtual void DoInterfaceChanged(const TMibIPInterfaceRow& row, TMIB_NOTIFICATION_TYPE notificationType);

private:
    std::vector<std::unique_ptr<const TCvNetworkAdapter>> FAdapters;
    TCvThreadSafeObject<TOnNotifyIpInterfaceChange> FOnInterfaceChanged;
    std::unique_ptr<TThread> FNotification;
};

/// The hardware address of the first adapter with a gateway, or else with an IP address, or else of any; empty when
/// none has one.
std::string CvGetMacAddress();
/// Adds the addresses of the adapters that have a gateway to the list.
void CvGetLocalIPs(TStringList& list, bool includeIPv4, bool includeIPv6);

}  // namespace corvane

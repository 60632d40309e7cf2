#include "network/uCvIPHelper/Adapters.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/common/Logging.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Thread.h"

namespace corvane {
namespace {

[[maybe_unused]] const TCvTypeInfo& cRegistered = RegisterClass<TCvNetworkAdapters>();

std::string HardwareAddressText(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 6)
        return {};
    return fmt::format("{:02X}:{:02X}:{:02X}:{:02X}:{:02X}:{:02X}", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                       bytes[5]);
}

TErrorCode ReadInterfaces(std::string_view adapterName, TCvNetworkInterfaceList& interfaces) {
    const TErrorCode result = GetInterfaceInfo(interfaces);
    std::erase_if(interfaces, [&](const TAdapterIndexMap& entry) { return entry.Name != adapterName; });
    return result;
}

/// The lower, the better its hardware address stands for the machine.
int RankOf(const std::unique_ptr<const TCvNetworkAdapter>& adapter) {
    if (adapter->Address.empty())
        return 3;
    if (adapter->IPAddresses.IsEmpty())
        return 2;
    return adapter->Gateways.IsEmpty() ? 1 : 0;
}

}  // namespace

TCvNetworkAdapter::TCvNetworkAdapter(const TAdapterAddresses& adapter)
    : Name(adapter.AdapterName),
      Description(adapter.Description),
      Address(HardwareAddressText(adapter.PhysicalAddress)),
      AdapterIndex(adapter.IfIndex),
      IPAddresses(adapter.UnicastAddresses),
      Gateways(adapter.Gateways),
      DNSServers(adapter.DnsServers) {}

const TCvNetworkInterfaceList& TCvNetworkAdapter::GetInterfaces() const {
    if (!FInterfaces)
        ReadInterfaces(Name, FInterfaces.emplace());
    return *FInterfaces;
}

TErrorCode TCvNetworkAdapter::RenewIPV4Address() const {
    TCvNetworkInterfaceList interfaces;
    if (const TErrorCode error = ReadInterfaces(Name, interfaces))
        return error;
    TErrorCode result = ERROR_NOT_FOUND;
    for (const TAdapterIndexMap& entry : interfaces) {
        IpReleaseAddress(entry);
        result = IpRenewAddress(entry);
    }
    return result;
}

TCvNetworkAdapters::TCvNetworkAdapters(TComponent* owner) : TComponent(owner) {
    InitializeWinsock();
    Refresh();
}

TCvNetworkAdapters::~TCvNetworkAdapters() = default;

void TCvNetworkAdapters::Refresh() {
    FAdapters.clear();
    std::vector<TAdapterAddresses> adapters;
    if (const TErrorCode error = GetAdaptersAddresses(adapters)) {
        TCvLogger::GetLogger("Network").Warning("Cannot list the network adapters: {}", SysErrorMessage(error));
        return;
    }
    for (const TAdapterAddresses& adapter : adapters)
        FAdapters.push_back(std::make_unique<TCvNetworkAdapter>(adapter));
}

const TCvNetworkAdapter* TCvNetworkAdapters::FindAdapter(std::string_view name) const {
    const auto found =
        std::ranges::find_if(FAdapters, [&](const auto& adapter) { return CvSameText(adapter->Name, name); });
    return found != FAdapters.end() ? found->get() : nullptr;
}

void TCvNetworkAdapters::SetOnInterfaceChanged(TOnNotifyIpInterfaceChange handler) {
    if (!handler && FNotification) {
        CvAssert(!FNotification->IsCurrentThread(), "The handler of interface changes cannot clear itself!");
        FNotification.reset();
    }
    const bool listen = handler && !FNotification;
    *FOnInterfaceChanged.Lock() = std::move(handler);
    if (listen)
        FNotification = NotifyIpInterfaceChange(std::bind_front(&TCvNetworkAdapters::DoInterfaceChanged, this));
}

void TCvNetworkAdapters::DoInterfaceChanged(const TMibIPInterfaceRow& row, TMIB_NOTIFICATION_TYPE notificationType) {
    if (const TOnNotifyIpInterfaceChange handler = GetOnInterfaceChanged())
        handler(row.Family == afInet ? ipV4 : ipV6, static_cast<int>(row.InterfaceIndex), row.Connected,
                notificationType);
}

std::string CvGetMacAddress() {
    const TCvNetworkAdapters adapters;
    const auto best = std::ranges::min_element(adapters, {}, RankOf);
    return best != adapters.end() ? (*best)->Address : std::string();
}

void CvGetLocalIPs(TStringList& list, bool includeIPv4, bool includeIPv6) {
    for (const auto& adapter : TCvNetworkAdapters()) {
        if (adapter->Gateways.Count() == 0)
            continue;
        for (const auto& address : adapter->IPAddresses)
            if (!address->IsEmpty() && (address->GetIPType() == ipV4 ? includeIPv4 : includeIPv6))
                list.Add(address->GetAsString());
    }
}

}  // namespace corvane

#include "platform/net/Wlan.h"

#include <linux/nl80211.h>
#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>

#include <algorithm>
#include <set>

#include "platform/net/internal/Netlink.h"
#include "platform/rtl/Library.h"
#include "platform/rtl/Sync.h"

namespace corvane {
namespace {

constexpr std::uint32_t cHighestVersion = 2;

struct THandles {
    std::set<TWlanHandle> Open;
    std::uint32_t Last = 0;
};

TCvThreadSafeObject<THandles> handles;

/// A request to the kernel's wireless service.
class TWirelessRequest {
public:
    /// ERROR_NOT_FOUND: the kernel has no such service.
    TErrorCode Begin(TWlanHandle handle, nl80211_commands command, int flags) {
        if (!handles.Lock()->Open.contains(handle))
            return ERROR_INVALID_HANDLE;
        if (const TErrorCode error = ConnectNetlink(NETLINK_GENERIC, FKernel))
            return error;
        const int service = genl_ctrl_resolve(FKernel.get(), NL80211_GENL_NAME);
        if (service < 0)
            return ErrorCodeOfNetlink(service);
        FMessage.reset(nlmsg_alloc());
        if (!FMessage || !genlmsg_put(FMessage.get(), NL_AUTO_PORT, NL_AUTO_SEQ, service, 0, flags, command, 0))
            return ERROR_NOT_ENOUGH_MEMORY;
        return NO_ERROR;
    }

    nl_msg* GetMessage() const { return FMessage.get(); }

    /// Sends the request, and hands each of the answers to `receive`.
    TErrorCode Run(nl_recvmsg_msg_cb_t receive = nullptr, void* context = nullptr) {
        if (receive)
            nl_socket_modify_cb(FKernel.get(), NL_CB_VALID, NL_CB_CUSTOM, receive, context);
        const int sent = nl_send_auto(FKernel.get(), FMessage.get());
        return ErrorCodeOfNetlink(sent < 0 ? sent : nl_recvmsgs_default(FKernel.get()));
    }

private:
    TNetlinkPtr<nl_sock> FKernel;
    TNetlinkPtr<nl_msg> FMessage;
};

int AddInterface(nl_msg* answer, void* list) {
    const auto attribute = [&](int type) { return nlmsg_find_attr(nlmsg_hdr(answer), GENL_HDRLEN, type); };
    const nlattr* index = attribute(NL80211_ATTR_IFINDEX);
    const nlattr* name = attribute(NL80211_ATTR_IFNAME);
    const nlattr* mode = attribute(NL80211_ATTR_IFTYPE);
    if (!index || !name)  // a device without a network interface
        return NL_SKIP;
    TWLAN_INTERFACE_INFO info{.strInterfaceDescription = nla_get_string(name)};
    nla_memcpy(info.InterfaceGuid.data(), index, sizeof(std::uint32_t));
    if (!attribute(NL80211_ATTR_SSID))
        info.isState = wlan_interface_state_disconnected;
    else if (mode && nla_get_u32(mode) == NL80211_IFTYPE_ADHOC)
        info.isState = wlan_interface_state_ad_hoc_network_formed;
    else
        info.isState = wlan_interface_state_connected;
    static_cast<TWLAN_INTERFACE_INFO_LIST*>(list)->InterfaceInfo.push_back(std::move(info));
    return NL_OK;
}

/// An empty SSID probes for every network.
bool PutScanOptions(nl_msg* message, const TWlanInterfaceGuid& guid, const TDOT11_SSID& ssid, PWLAN_RAW_DATA rawData) {
    if (nla_put(message, NL80211_ATTR_IFINDEX, sizeof(std::uint32_t), guid.data()) < 0)
        return false;
    nlattr* ssids = nla_nest_start(message, NL80211_ATTR_SCAN_SSIDS);
    if (!ssids || ssid.uSSIDLength > ssid.ucSSID.size() ||
        nla_put(message, 1, static_cast<int>(ssid.uSSIDLength), ssid.ucSSID.data()) < 0)
        return false;
    nla_nest_end(message, ssids);
    return !rawData || rawData->DataBlob.empty() ||
           nla_put(message, NL80211_ATTR_IE, static_cast<int>(rawData->DataBlob.size()), rawData->DataBlob.data()) >= 0;
}

TErrorCode OpenHandle(std::uint32_t clientVersion, std::uint32_t& negotiatedVersion, TWlanHandle& handle) {
    if (clientVersion == 0)
        return ERROR_INVALID_PARAMETER;
    negotiatedVersion = std::min(clientVersion, cHighestVersion);
    const auto table = handles.Lock();
    handle = TWlanHandle{++table->Last};
    table->Open.insert(handle);
    return NO_ERROR;
}

TErrorCode CloseHandle(TWlanHandle handle) {
    return handles.Lock()->Open.erase(handle) > 0 ? NO_ERROR : ERROR_INVALID_HANDLE;
}

TErrorCode EnumInterfaces(TWlanHandle handle, PWLAN_INTERFACE_INFO_LIST& list) {
    list = std::make_unique<TWLAN_INTERFACE_INFO_LIST>();
    TWirelessRequest request;
    if (const TErrorCode error = request.Begin(handle, NL80211_CMD_GET_INTERFACE, NLM_F_DUMP))
        return error == ERROR_NOT_FOUND ? NO_ERROR : error;
    return request.Run(AddInterface, list.get());
}

TErrorCode Scan(TWlanHandle handle, const TWlanInterfaceGuid& guid, PDOT11_SSID ssid, PWLAN_RAW_DATA rawData) {
    TWirelessRequest request;
    if (const TErrorCode error = request.Begin(handle, NL80211_CMD_TRIGGER_SCAN, 0))
        return error;
    if (!PutScanOptions(request.GetMessage(), guid, ssid ? *ssid : TDOT11_SSID(), rawData))
        return ERROR_INVALID_PARAMETER;
    return request.Run();
}

void FreeMemory(PWLAN_INTERFACE_INFO_LIST list) {
    list.reset();
}

const TLibraryRegistration cWlan("WlanAPI.dll", {{"WlanOpenHandle", &OpenHandle},
                                                 {"WlanCloseHandle", &CloseHandle},
                                                 {"WlanEnumInterfaces", &EnumInterfaces},
                                                 {"WlanScan", &Scan},
                                                 {"WlanFreeMemory", &FreeMemory}});

}  // namespace
}  // namespace corvane

#pragma once

// The entry points of "WlanAPI.dll", and their records. They are thread-safe.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SystemError.h"

namespace corvane {

enum class TWlanHandle : std::uint32_t { None };

/// Names a wireless interface for as long as that exists.
using TWlanInterfaceGuid = std::array<std::uint8_t, 16>;

enum TWLAN_INTERFACE_STATE : std::uint8_t {
    wlan_interface_state_not_ready = 0,
    wlan_interface_state_connected = 1,
    wlan_interface_state_ad_hoc_network_formed = 2,
    wlan_interface_state_disconnected = 4
};

struct TWLAN_INTERFACE_INFO {
    TWlanInterfaceGuid InterfaceGuid{};
    /// Such as "wlan0".
    std::string strInterfaceDescription;
    TWLAN_INTERFACE_STATE isState = wlan_interface_state_not_ready;
};

struct TWLAN_INTERFACE_INFO_LIST {
    std::vector<TWLAN_INTERFACE_INFO> InterfaceInfo;
};
using PWLAN_INTERFACE_INFO_LIST = std::unique_ptr<TWLAN_INTERFACE_INFO_LIST>;

struct TDOT11_SSID {
    std::uint32_t uSSIDLength = 0;
    std::array<std::uint8_t, 32> ucSSID{};
};
using PDOT11_SSID = const TDOT11_SSID*;

/// Information elements to add to the probe requests.
struct TWLAN_RAW_DATA {
    std::vector<std::uint8_t> DataBlob;
};
using PWLAN_RAW_DATA = const TWLAN_RAW_DATA*;

using TWlanOpenHandle = TErrorCode(std::uint32_t clientVersion, std::uint32_t& negotiatedVersion, TWlanHandle& handle);
using TWlanCloseHandle = TErrorCode(TWlanHandle handle);
/// A machine without wireless has an empty list.
using TWlanEnumInterfaces = TErrorCode(TWlanHandle handle, PWLAN_INTERFACE_INFO_LIST& list);
/// Starts a scan, which takes the capability CAP_NET_ADMIN. ERROR_NOT_FOUND: there is no such interface.
using TWlanScan = TErrorCode(TWlanHandle handle, const TWlanInterfaceGuid& interfaceGuid, PDOT11_SSID ssid,
                             PWLAN_RAW_DATA rawData);
using TWlanFreeMemory = void(PWLAN_INTERFACE_INFO_LIST list);

}  // namespace corvane

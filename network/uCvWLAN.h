#pragma once

// Wireless interfaces. The library behind these calls is loaded on first use; when it is missing, all but
// WlanAvailable raise EAssertionFailed. A call that fails raises an Exception with its code. Thread-safe.

#include <cstdint>

#include "platform/net/Wlan.h"

namespace corvane {

bool WlanAvailable();

TWlanHandle WlanOpenHandle(std::uint32_t& negotiatedVersion);
/// Returns its failure instead of raising it.
TErrorCode WlanCloseHandle(TWlanHandle handle);

/// Empty on a machine without wireless.
PWLAN_INTERFACE_INFO_LIST WlanEnumInterfaces(TWlanHandle handle);
/// Starts a scan, and does not wait for it.
void WlanScan(TWlanHandle handle, const TWlanInterfaceGuid& interfaceGuid, PDOT11_SSID ssid = nullptr,
              PWLAN_RAW_DATA rawData = nullptr);
/// Frees a list ahead of the end of its pointer.
void WlanFreeMemory(PWLAN_INTERFACE_INFO_LIST& memory);

}  // namespace corvane

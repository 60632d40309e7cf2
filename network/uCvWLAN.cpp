#include "network/uCvWLAN.h"

#include <string>

#include "platform/common/System.h"
#include "platform/rtl/Library.h"
#include "platform/rtl/Sync.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

/// Tries to load the library until that has succeeded once.
TLibrary WlanLibrary() {
    static TCvThreadSafeObject<TLibrary> loaded;
    const auto library = loaded.Lock();
    if (!*library)
        *library = TLibrary("WlanAPI.dll");
    return *library;
}

template <class Function>
Function& GetWlanProc(std::string_view name) {
    Function* const function = WlanLibrary().GetProcAddress<Function>(name);
    CvAssert(function != nullptr, Concat("There is no function ", name, " in the specfied library."));
    return *function;
}

void Check(TErrorCode result) {
    if (result != NO_ERROR)
        throw Exception("Error: " + std::to_string(result));
}

}  // namespace

bool WlanAvailable() {
    return static_cast<bool>(WlanLibrary());
}

TWlanHandle WlanOpenHandle(std::uint32_t& negotiatedVersion) {
    const std::uint32_t clientVersion = CvGetWindowsVersion() < 601 ? 1 : 2;
    TWlanHandle handle = TWlanHandle::None;
    Check(GetWlanProc<TWlanOpenHandle>("WlanOpenHandle")(clientVersion, negotiatedVersion, handle));
    return handle;
}

TErrorCode WlanCloseHandle(TWlanHandle handle) {
    return GetWlanProc<TWlanCloseHandle>("WlanCloseHandle")(handle);
}

PWLAN_INTERFACE_INFO_LIST WlanEnumInterfaces(TWlanHandle handle) {
    PWLAN_INTERFACE_INFO_LIST list;
    Check(GetWlanProc<TWlanEnumInterfaces>("WlanEnumInterfaces")(handle, list));
    return list;
}

void WlanScan(TWlanHandle handle, const TWlanInterfaceGuid& interfaceGuid, PDOT11_SSID ssid, PWLAN_RAW_DATA rawData) {
    Check(GetWlanProc<TWlanScan>("WlanScan")(handle, interfaceGuid, ssid, rawData));
}

void WlanFreeMemory(PWLAN_INTERFACE_INFO_LIST& memory) {
    GetWlanProc<TWlanFreeMemory>("WlanFreeMemory")(std::move(memory));
}

}  // namespace corvane

#include <algorithm>

#include "network/uCvIPHelper/internal/Bindings.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

TLibrary Load(std::string_view name) {
    TLibrary library(Concat(name, ".dll"));
    if (!library)
        throw Exception(Concat("Failed to load the ", name, " dll!"));
    return library;
}

template <class Function>
void Bind(Function*& entryPoint, const TLibrary& library, std::string_view name) {
    entryPoint = library.GetProcAddress<Function>(name);
}

}  // namespace

TIPBindings::TIPBindings() : Winsock(Load("ws2_32")), Ntdll(Load("Ntdll")), Iphlpapi(Load("Iphlpapi")) {
    Bind(GetAddrInfoW, Winsock, "GetAddrInfoW");
    Bind(RtlIpv6AddressToStringW, Ntdll, "RtlIpv6AddressToStringW");
    Bind(RtlIpv4StringToAddressW, Ntdll, "RtlIpv4StringToAddressW");
    Bind(RtlIpv6StringToAddressW, Ntdll, "RtlIpv6StringToAddressW");
    Bind(ConvertLengthToIpv4Mask, Iphlpapi, "ConvertLengthToIpv4Mask");

    Icmp = Iphlpapi.GetProcAddress<decltype(corvane::IcmpCreateFile)>("IcmpCreateFile") ? Iphlpapi : Load("Icmp");
    Bind(IcmpCreateFile, Icmp, "IcmpCreateFile");
    Bind(Icmp6CreateFile, Icmp, "Icmp6CreateFile");
    Bind(IcmpSendEcho, Icmp, "IcmpSendEcho");
    Bind(Icmp6SendEcho2, Icmp, "Icmp6SendEcho2");
}

const TIPBindings& IPBindings() {
    static const TIPBindings bindings;
    return bindings;
}

void InitializeWinsock() {
    IPBindings();
}

std::span<const TCvIPAddrType> TypesToTry(std::initializer_list<TCvIPAddrType> types) {
    static constexpr TCvIPAddrType cBoth[] = {ipV4, ipV6};
    if (types.size() == 0)
        return cBoth;
    return {types.begin(), std::min(types.size(), std::size(cBoth))};
}

}  // namespace corvane

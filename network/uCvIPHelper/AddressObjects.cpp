#include "network/uCvIPHelper/AddressObjects.h"

#include "network/uCvIPHelper/internal/Bindings.h"

namespace corvane {

TCvIPAddrType TCvIPAddress::GetIPType() const {
    throw Exception("Unknown IPType");
}

TCvIPV4AddressExt::TCvIPV4AddressExt(const TInAddr& address, std::uint32_t prefixLength) : TCvIPV4Address(address) {
    if (const auto toMask = IPBindings().ConvertLengthToIpv4Mask)
        FMask = toMask(prefixLength).value_or(TInAddr());
}

TCvIPAddressList::TCvIPAddressList(const std::vector<TSockAddr>& addresses) {
    for (const TSockAddr& address : addresses) {
        if (address.Family == afInet)
            FAddresses.push_back(std::make_unique<TCvIPV4Address>(address.V4));
        else
            FAddresses.push_back(std::make_unique<TCvIPV6Address>(address.V6, address.ScopeId));
    }
}

TCvIPAddressList::TCvIPAddressList(const std::vector<TUnicastAddress>& addresses) {
    for (const TUnicastAddress& unicast : addresses) {
        if (unicast.Address.Family == afInet)
            FAddresses.push_back(std::make_unique<TCvIPV4AddressExt>(unicast.Address.V4, unicast.OnLinkPrefixLength));
        else
            FAddresses.push_back(std::make_unique<TCvIPV6AddressExt>(unicast));
    }
}

}  // namespace corvane

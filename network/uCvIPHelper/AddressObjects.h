#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/uCvIPHelper/Addresses.h"
#include "platform/net/Adapters.h"
#include "platform/rtl/Object.h"

namespace corvane {

class TCvIPAddress : public TObject {
public:
    /// Raises unless overridden.
    virtual TCvIPAddrType GetIPType() const;
    virtual std::string GetAsString() const { return {}; }
    /// Whether it is all zeros.
    virtual bool IsEmpty() const { return true; }
};

class TCvIPV4Address : public TCvIPAddress {
public:
    explicit TCvIPV4Address(const TInAddr& address) : FAddress(address) {}

    TCvIPAddrType GetIPType() const override { return ipV4; }
    std::string GetAsString() const override { return CvIPAddrToStr(FAddress); }
    bool IsEmpty() const override { return FAddress == TInAddr(); }

private:
    TInAddr FAddress;
};

/// An adapter's own IPv4 address.
class TCvIPV4AddressExt : public TCvIPV4Address {
public:
    TCvIPV4AddressExt(const TInAddr& address, std::uint32_t prefixLength);

    /// Such as "255.255.255.0".
    std::string GetMask() const { return CvIPAddrToStr(FMask); }

private:
    TInAddr FMask;
};

class TCvIPV6Address : public TCvIPAddress {
public:
    TCvIPV6Address(const TIn6Addr& address, std::uint32_t scopeId) : FAddress(address), FScopeId(scopeId) {}

    TCvIPAddrType GetIPType() const override { return ipV6; }
    std::string GetAsString() const override { return CvIPAddrToStr(FAddress, FScopeId); }
    bool IsEmpty() const override { return FAddress == TIn6Addr(); }
    std::uint32_t GetScopeId() const { return FScopeId; }

private:
    TIn6Addr FAddress;
    std::uint32_t FScopeId;
};

/// An adapter's own IPv6 address.
class TCvIPV6AddressExt : public TCvIPV6Address {
public:
    explicit TCvIPV6AddressExt(const TUnicastAddress& unicast)
        : TCvIPV6Address(unicast.Address.V6, unicast.Address.ScopeId),
          PrefixLength(unicast.OnLinkPrefixLength),
          PrefixOrigin(unicast.PrefixOrigin),
          SuffixOrigin(unicast.SuffixOrigin) {}

    const std::uint32_t PrefixLength;
    const IP_PREFIX_ORIGIN PrefixOrigin;
    const IP_SUFFIX_ORIGIN SuffixOrigin;
};

class TCvIPAddressList : public TCvIPAddress {
public:
    explicit TCvIPAddressList(const std::vector<TSockAddr>& addresses);
    explicit TCvIPAddressList(const std::vector<TUnicastAddress>& addresses);

    size_t Count() const { return FAddresses.size(); }
    const TCvIPAddress& operator[](size_t index) const { return *FAddresses.at(index); }
    auto begin() const { return FAddresses.begin(); }
    auto end() const { return FAddresses.end(); }
    /// Whether the list has no first address, or an empty one.
    bool IsEmpty() const override { return FAddresses.empty() || FAddresses.front()->IsEmpty(); }

private:
    std::vector<std::unique_ptr<const TCvIPAddress>> FAddresses;
};

}  // namespace corvane

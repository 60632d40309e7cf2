#include "platform/httpapi/internal/Address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "platform/rtl/Text.h"

namespace corvane::httpapi {

std::optional<TAddress> TAddress::Parse(std::string_view text) {
    const TCut scope = Cut(text, "%");
    const std::string digits(scope.Before);
    TAddress address{.IsV6 = Contains(digits, ":")};
    if (digits.find('\0') != std::string::npos ||
        inet_pton(address.IsV6 ? AF_INET6 : AF_INET, digits.c_str(), address.Bytes.data()) != 1)
        return std::nullopt;
    if (scope.Found) {
        const auto id = TryStrToInt<std::uint32_t>(scope.After);
        if (!id || !address.IsV6)
            return std::nullopt;
        address.ScopeId = *id;
    }
    return address;
}

std::string TAddress::ToString() const {
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(IsV6 ? AF_INET6 : AF_INET, Bytes.data(), text, sizeof text);
    return ScopeId == 0 ? std::string(text) : Concat(text, "%", std::to_string(ScopeId));
}

bool TAddress::IsLoopback() const {
    return IsV6 ? *this == cLoopbackV6 : Bytes[0] == 127;
}

TEndpoint TEndpoint::Of(const sockaddr_storage& native) {
    TEndpoint endpoint;
    if (native.ss_family == AF_INET6) {
        sockaddr_in6 v6;
        std::memcpy(&v6, &native, sizeof v6);
        endpoint = {{.IsV6 = true, .ScopeId = v6.sin6_scope_id}, ntohs(v6.sin6_port)};
        std::memcpy(endpoint.Address.Bytes.data(), &v6.sin6_addr, sizeof v6.sin6_addr);
    } else {
        sockaddr_in v4;
        std::memcpy(&v4, &native, sizeof v4);
        endpoint.Port = ntohs(v4.sin_port);
        std::memcpy(endpoint.Address.Bytes.data(), &v4.sin_addr, sizeof v4.sin_addr);
    }
    return endpoint;
}

sockaddr_storage TEndpoint::ToNative() const {
    sockaddr_storage native{};
    if (Address.IsV6) {
        sockaddr_in6 v6{.sin6_family = AF_INET6, .sin6_port = htons(Port), .sin6_scope_id = Address.ScopeId};
        std::memcpy(&v6.sin6_addr, Address.Bytes.data(), sizeof v6.sin6_addr);
        std::memcpy(&native, &v6, sizeof v6);
    } else {
        sockaddr_in v4{.sin_family = AF_INET, .sin_port = htons(Port)};
        std::memcpy(&v4.sin_addr, Address.Bytes.data(), sizeof v4.sin_addr);
        std::memcpy(&native, &v4, sizeof v4);
    }
    return native;
}

}  // namespace corvane::httpapi

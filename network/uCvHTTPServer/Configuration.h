#pragma once

// The machine-wide configuration of the HTTP service: URL reservations, listen addresses and certificate bindings.
//
// A list is a snapshot, read when it is first asked for. What the service refuses, such as a change by a user who may
// not write the settings, raises ECvHTTPException with the service's code and leaves the list as it was.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/uCvHTTPServer/ApiBinding.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Strings.h"

namespace corvane {

/// The application id of the certificate bindings that this library makes.
inline constexpr std::string_view SSLGUID = "{CCAFDD84-764F-4A5A-AA8B-2F1ACE4AE99F}";

class TCvHTTPServerConfiguration;

struct TCvHTTPServerUrlAclReservation {
    std::string UrlPrefix;
    std::string SecurityDescriptor;

    bool operator==(const TCvHTTPServerUrlAclReservation&) const = default;
};

struct TCvHTTPServerSSLRegistration {
    std::string IP;
    int Port = 0;
    std::string CertStoreName;
    /// The certificate's SHA-1 hash in hexadecimal digits.
    std::string CertThumbPrint;

    bool operator==(const TCvHTTPServerSSLRegistration&) const = default;
};

/// What the three lists have in common. A list must not outlive its owner.
template <class Entry>
class TCvHTTPServerConfigurationList {
public:
    size_t Count() const { return FEntries.size(); }
    /// Raises for an index past the end.
    const Entry& operator[](size_t index) const {
        CvAssert(index < Count(), "List index out of bounds");
        return FEntries[index];
    }
    auto begin() const { return FEntries.begin(); }
    auto end() const { return FEntries.end(); }

protected:
    explicit TCvHTTPServerConfigurationList(TCvHTTPServerConfiguration& owner) : FOwner(owner) {}

    TCvHTTPServerConfiguration& FOwner;
    std::vector<Entry> FEntries;
};

/// Which accounts may register which URL prefixes.
class TCvHTTPServerUrlAclList : public TCvHTTPServerConfigurationList<TCvHTTPServerUrlAclReservation> {
public:
    explicit TCvHTTPServerUrlAclList(TCvHTTPServerConfiguration& owner);

    void Refresh();
    /// `Add("http://+:8080/shop/", "D:(A;;GX;;;www-data)")`
    void Add(std::string_view prefix, std::string_view securityDescriptor);
    void Delete(std::string_view prefix, std::string_view securityDescriptor);
};

/// The addresses that the hosts "+" and "*" stand for; all of the machine's while it is empty.
class TCvHTTPServerIPListenList : public TCvHTTPServerConfigurationList<std::string> {
public:
    explicit TCvHTTPServerIPListenList(TCvHTTPServerConfiguration& owner);

    void Refresh();
    const std::string& GetIPAddress(size_t index) const { return (*this)[index]; }
    /// Ignores case; -1 when the address is not listed.
    int IndexOf(std::string_view ipAddress) const;
    void FillIPList(TStringList& list) const { list.Lines = FEntries; }

    /// These raise "Invalid IPAddress!" for a text that is neither an IPv4 nor an IPv6 address.
    void Add(std::string_view ipAddress);
    void Delete(std::string_view ipAddress);
    void Delete(size_t index);
};

/// Which certificate serves HTTPS on which port.
class TCvHTTPServerSSLList : public TCvHTTPServerConfigurationList<TCvHTTPServerSSLRegistration> {
public:
    explicit TCvHTTPServerSSLList(TCvHTTPServerConfiguration& owner);

    void Refresh();
    /// Binds the certificate to the port on every address; `ip` is only shown in the new entry, until the next Refresh.
    void Add(std::string_view certStoreName, std::string_view certThumbPrint, std::string_view ip, int port);
    /// Deletes the binding of the entry's port on every address.
    void Delete(size_t index);
};

/// Holds the HTTP service from the first use of a list on. For one thread at a time.
class TCvHTTPServerConfiguration : public TComponent {
public:
    using TComponent::TComponent;

    TCvHTTPServerUrlAclList& GetUrlAclList();
    TCvHTTPServerIPListenList& GetIPListenList();
    TCvHTTPServerSSLList& GetSSLList();

private:
    friend TCvHTTPServerUrlAclList;
    friend TCvHTTPServerIPListenList;
    friend TCvHTTPServerSSLList;

    const THttpApi& Api();

    std::optional<THttpApiReference> FApi;
    std::optional<TCvHTTPServerUrlAclList> FUrlAclList;
    std::optional<TCvHTTPServerIPListenList> FIPListenList;
    std::optional<TCvHTTPServerSSLList> FSSLList;
};

}  // namespace corvane

#include "network/uCvHTTPServer/Configuration.h"

#include <algorithm>
#include <utility>

#include "network/uCvIPHelper.h"
#include "platform/common/Codings.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr std::string_view cCertificateHint =
    "The most common reasons for this error are: \r\n"
    " - The specified certificate is not placed in the \"LocalComputer\" store, but in the \"User\" store.\r\n"
    " - The specified certificate does not contain a private key. ";

TCvHTTPServerUrlAclReservation EntryOf(const THTTP_SERVICE_CONFIG_URLACL_SET& record) {
    return {record.UrlPrefix, record.SecurityDescriptor};
}

std::string EntryOf(const THTTP_SERVICE_CONFIG_IP_LISTEN_PARAM& record) {
    return record.Address;
}

TCvHTTPServerSSLRegistration EntryOf(const THTTP_SERVICE_CONFIG_SSL_SET& record) {
    return {record.Address, record.Port, record.SslCertStoreName.empty() ? "my" : record.SslCertStoreName,
            CvHexEncode(record.SslHash)};
}

template <class Record>
auto ReadEntries(const THttpApi& api, THTTP_SERVICE_CONFIG_ID list) {
    std::vector<decltype(EntryOf(Record()))> entries;
    for (THTTP_SERVICE_CONFIG_RECORD record;;) {
        const TErrorCode result = api.HttpQueryServiceConfiguration(list, entries.size(), record);
        if (result == ERROR_NO_MORE_ITEMS || result == ERROR_FILE_NOT_FOUND || result == ERROR_NOT_FOUND)
            return entries;
        CheckResult(result);
        entries.push_back(EntryOf(std::get<Record>(record)));
    }
}

THTTP_SERVICE_CONFIG_URLACL_SET ReservationOf(std::string_view prefix, std::string_view securityDescriptor) {
    return {std::string(prefix), std::string(securityDescriptor)};
}

THTTP_SERVICE_CONFIG_IP_LISTEN_PARAM ListenAddressOf(std::string_view text) {
    if (TInAddr v4; CvStrToIPAddr(text, v4))
        return {CvIPAddrToStr(v4)};
    TIn6Addr v6;
    if (std::uint32_t scopeId = 0; CvStrToIPAddr(text, v6, scopeId))
        return {CvIPAddrToStr(v6, scopeId)};
    throw Exception("Invalid IPAddress!");
}

THTTP_SERVICE_CONFIG_SSL_SET BindingOf(const TCvHTTPServerSSLRegistration& entry) {
    if (!std::in_range<std::uint16_t>(entry.Port))
        CheckResult(ERROR_INVALID_PARAMETER);
    return {.Port = static_cast<std::uint16_t>(entry.Port),
            .SslHash = CvHexDecode(entry.CertThumbPrint),
            .AppId = std::string(SSLGUID),
            .SslCertStoreName = entry.CertStoreName};
}

}  // namespace

TCvHTTPServerUrlAclList::TCvHTTPServerUrlAclList(TCvHTTPServerConfiguration& owner)
    : TCvHTTPServerConfigurationList(owner) {
    Refresh();
}

void TCvHTTPServerUrlAclList::Refresh() {
    FEntries = ReadEntries<THTTP_SERVICE_CONFIG_URLACL_SET>(FOwner.Api(), HttpServiceConfigUrlAclInfo);
}

void TCvHTTPServerUrlAclList::Add(std::string_view prefix, std::string_view securityDescriptor) {
    CheckResult(FOwner.Api().HttpSetServiceConfiguration(ReservationOf(prefix, securityDescriptor)));
    Refresh();
}

void TCvHTTPServerUrlAclList::Delete(std::string_view prefix, std::string_view securityDescriptor) {
    CheckResult(FOwner.Api().HttpDeleteServiceConfiguration(ReservationOf(prefix, securityDescriptor)));
    Refresh();
}

TCvHTTPServerIPListenList::TCvHTTPServerIPListenList(TCvHTTPServerConfiguration& owner)
    : TCvHTTPServerConfigurationList(owner) {
    Refresh();
}

void TCvHTTPServerIPListenList::Refresh() {
    FEntries = ReadEntries<THTTP_SERVICE_CONFIG_IP_LISTEN_PARAM>(FOwner.Api(), HttpServiceConfigIPListenList);
}

int TCvHTTPServerIPListenList::IndexOf(std::string_view ipAddress) const {
    const auto found =
        std::ranges::find_if(FEntries, [&](const std::string& entry) { return CvSameText(entry, ipAddress); });
    return found == FEntries.end() ? -1 : static_cast<int>(found - FEntries.begin());
}

void TCvHTTPServerIPListenList::Add(std::string_view ipAddress) {
    CheckResult(FOwner.Api().HttpSetServiceConfiguration(ListenAddressOf(ipAddress)));
    Refresh();
}

void TCvHTTPServerIPListenList::Delete(std::string_view ipAddress) {
    CheckResult(FOwner.Api().HttpDeleteServiceConfiguration(ListenAddressOf(ipAddress)));
    Refresh();
}

void TCvHTTPServerIPListenList::Delete(size_t index) {
    Delete(GetIPAddress(index));
}

TCvHTTPServerSSLList::TCvHTTPServerSSLList(TCvHTTPServerConfiguration& owner) : TCvHTTPServerConfigurationList(owner) {
    Refresh();
}

void TCvHTTPServerSSLList::Refresh() {
    FEntries = ReadEntries<THTTP_SERVICE_CONFIG_SSL_SET>(FOwner.Api(), HttpServiceConfigSSLCertInfo);
}

void TCvHTTPServerSSLList::Add(std::string_view certStoreName, std::string_view certThumbPrint, std::string_view ip,
                               int port) {
    TCvHTTPServerSSLRegistration entry{std::string(ip), port, std::string(certStoreName), std::string(certThumbPrint)};
    const TErrorCode result = FOwner.Api().HttpSetServiceConfiguration(BindingOf(entry));
    CheckResult(result, result == ERROR_NO_SUCH_LOGON_SESSION ? cCertificateHint : "");
    FEntries.push_back(std::move(entry));
}

void TCvHTTPServerSSLList::Delete(size_t index) {
    CheckResult(FOwner.Api().HttpDeleteServiceConfiguration(BindingOf((*this)[index])));
    FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(index));
}

const THttpApi& TCvHTTPServerConfiguration::Api() {
    if (!FApi)
        FApi.emplace();
    return HttpApi();
}

TCvHTTPServerUrlAclList& TCvHTTPServerConfiguration::GetUrlAclList() {
    return FUrlAclList ? *FUrlAclList : FUrlAclList.emplace(*this);
}

TCvHTTPServerIPListenList& TCvHTTPServerConfiguration::GetIPListenList() {
    return FIPListenList ? *FIPListenList : FIPListenList.emplace(*this);
}

TCvHTTPServerSSLList& TCvHTTPServerConfiguration::GetSSLList() {
    return FSSLList ? *FSSLList : FSSLList.emplace(*this);
}

}  // namespace corvane

#include "network/uCvHTTPBase/OAuth.h"

#include <limits>

#include "platform/rtl/DateTime.h"

namespace corvane {

TCvOAuthAccessToken::TCvOAuthAccessToken(std::string token, std::uint32_t expiresIn)
    : FToken(std::move(token)), FExpiresOn(GetTickCount64() + std::uint64_t{expiresIn} * 1000) {}

TCvOAuthAccessToken TCvOAuthAccessToken::UntilRefused(std::string token) {
    TCvOAuthAccessToken result(std::move(token), 0);
    result.FExpiresOn = std::numeric_limits<std::uint64_t>::max();
    return result;
}

bool TCvOAuthAccessToken::GetExpired() const {
    return FToken.empty() || GetTickCount64() >= FExpiresOn;
}

std::string TCvOAuth::GetParamAlias(std::string_view name) const {
    const std::string_view alias = FParamNames.GetValue(name);
    return std::string(alias.empty() ? name : alias);
}

void TCvOAuth::AssignTo(TPersistent& destination) const {
    AssignToSameClass(*this, destination);
}

}  // namespace corvane

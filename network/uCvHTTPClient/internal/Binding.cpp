#include "network/uCvHTTPClient/internal/Binding.h"

#include "platform/rtl/Text.h"

namespace corvane {

std::uint32_t BitsOf(THTTP_ADDREQ_FLAGS modifiers) {
    static constexpr std::uint32_t cBits[] = {HTTP_ADDREQ_FLAG_ADD,
                                              HTTP_ADDREQ_FLAG_ADD_IF_NEW,
                                              HTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA,
                                              HTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA,
                                              HTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON,
                                              HTTP_ADDREQ_FLAG_REPLACE};
    return BitsOf(modifiers, cBits);
}

std::uint32_t BitsOf(TCvHTTPSecurityFlags flags) {
    static constexpr std::uint32_t cBits[] = {SECURITY_FLAG_IGNORE_CERT_DATE_INVALID, SECURITY_FLAG_IGNORE_UNKNOWN_CA,
                                              SECURITY_FLAG_IGNORE_CERT_CN_INVALID, SECURITY_FLAG_IGNORE_REVOCATION,
                                              SECURITY_FLAG_IGNORE_WRONG_USAGE};
    return BitsOf(flags, cBits);
}

std::uint32_t OpenTypeOf(TCvHTTPAccessType accessType) {
    static constexpr std::uint32_t cTypes[] = {INTERNET_OPEN_TYPE_PRECONFIG, INTERNET_OPEN_TYPE_DIRECT,
                                               INTERNET_OPEN_TYPE_PROXY,
                                               INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY};
    return cTypes[accessType];
}

std::vector<std::string> SplitAcceptTypes(std::string_view acceptTypes) {
    std::vector<std::string> types;
    for (const std::string_view piece : CvTokenize(acceptTypes, ';')) {
        const TCut parameter = Cut(piece, "=");
        if (parameter.Found && !Contains(parameter.Before, "/") && !types.empty())
            types.back().append(";").append(piece);
        else if (!CvTrim(piece).empty())
            types.emplace_back(CvTrim(piece));
    }
    if (types.empty())
        types.emplace_back("*/*");
    return types;
}

}  // namespace corvane

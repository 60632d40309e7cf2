#pragma once

#include <string>
#include <string_view>

namespace corvane::test {

struct TStoredCertificate {
    /// In lower-case hexadecimal digits.
    std::string Thumbprint;
    std::string CertificatePath;
    std::string KeyPath;
};

/// Puts a new self-signed certificate for localhost, 127.0.0.1 and ::1 into a store of the HTTP service.
TStoredCertificate StoreCertificate(std::string_view name = "server", std::string_view store = "my");

}  // namespace corvane::test

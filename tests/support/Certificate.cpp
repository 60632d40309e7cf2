#include "tests/support/Certificate.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {

TStoredCertificate StoreCertificate(std::string_view name, std::string_view store) {
    const std::string folder = SettingsPath(Concat("certificates/", store, "/"));
    ForceDirectories(folder);
    TStoredCertificate stored{"", Concat(folder, name, ".pem"), Concat(folder, name, ".key")};
    const TRunResult made = RunProcess({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                        "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                                        "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1",
                                        "-out", stored.CertificatePath, "-keyout", stored.KeyPath});
    CvAssert(made.ExitCode == 0, made.Output);
    const TRunResult shown =
        RunProcess({"openssl", "x509", "-in", stored.CertificatePath, "-noout", "-fingerprint", "-sha1"});
    stored.Thumbprint = LowerCase(ReplaceAll(CvTrim(Cut(shown.Output, "=").After), ":", ""));
    return stored;
}

}  // namespace corvane::test

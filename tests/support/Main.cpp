#include <cstdlib>

#include "tests/support/Support.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const corvane::test::TTempDir settings;
    setenv("CORVANE_CONFIG_DIR", settings.Path().c_str(), 1);
    for (const char* name :
         {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"})
        unsetenv(name);
    return RUN_ALL_TESTS();
}

// fuzzer --target=NAME [libFuzzer's options and folders]

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/Target.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

using namespace corvane;

namespace {

const fuzz::TTarget* chosen = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* count, char*** arguments) {
    static const test::TTempDir settings;
    setenv("CORVANE_CONFIG_DIR", settings.Path().c_str(), 1);
    for (const std::string_view argument : std::span(*arguments, *count))
        for (const fuzz::TTarget& target : fuzz::Targets())
            if (argument == Concat("--target=", target.Name))
                chosen = &target;
    if (!chosen) {
        std::fputs("Name a folder of fuzz/corpus with --target=NAME.\n", stderr);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const fuzz::TRun run = chosen->Start();
    run({reinterpret_cast<const char*>(data), size});
    return 0;
}

// libFuzzer entry point for the settings-file reader (built by fuzz/run_fuzz.sh with clang).
#include "settings_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzSettingsBytes(data, size);
    return 0;
}

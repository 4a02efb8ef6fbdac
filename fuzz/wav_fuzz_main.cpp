// libFuzzer entry point for the WAV reader (built by fuzz/run_fuzz.sh with clang).
#include "wav_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzWavBytes(data, size);
    return 0;
}

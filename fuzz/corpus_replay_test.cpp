// Replays the fuzzing corpus through the WAV reader: every seed (and every input the fuzzer kept)
// must pass without a crash, a hang or a read past the end.
#include "wav_fuzz_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#ifndef QUORVEL_FUZZ_CORPUS
#error "QUORVEL_FUZZ_CORPUS names the corpus folder"
#endif

TEST(WavFuzzCorpus, EverySeedIsReadSafely)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVEL_FUZZ_CORPUS)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fuzzWavBytes(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GE(files, 8);
}

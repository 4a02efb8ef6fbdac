// Replays the settings reader's fuzzing corpus: every seed (and every input the fuzzer kept) must
// pass the reader's rules without a crash, a hang or a read past the end.
#include "settings_fuzz_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#ifndef QUORVEL_SETTINGS_FUZZ_CORPUS
#error "QUORVEL_SETTINGS_FUZZ_CORPUS names the corpus folder"
#endif

TEST(SettingsFuzzCorpus, EverySeedIsReadSafely)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVEL_SETTINGS_FUZZ_CORPUS)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fuzzSettingsBytes(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GE(files, 10);
}

// Replays a fuzz target's corpus as an ordinary test: every seed (and every input the fuzzer kept and
// was copied into the seed folder) must pass the target's rules without a crash, a hang or a read past
// the end. Built once per target, with that target's source.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#ifndef QUORVEL_FUZZ_CORPUS
#error "QUORVEL_FUZZ_CORPUS names the corpus folder"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(FuzzCorpus, EverySeedPassesTheRules)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVEL_FUZZ_CORPUS)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++files;
    }
    // A folder that lost its seeds would pass without reading anything.
    EXPECT_GE(files, QUORVEL_FUZZ_MIN_SEEDS);
}

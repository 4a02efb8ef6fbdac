// The peak scan: peaks of the data region only, blocks then the two-byte tail, progress at the
// checks with the percentage, bar and remaining time, and an abort at a check.
#include "wav/peak_scan.h"

#include "wav_test_files.h"

#include <gtest/gtest.h>

namespace {

// A clock that moves by `step` seconds each time it is read.
struct SteppingClock {
    double now = 0;
    double step;
    double operator()()
    {
        now += step;
        return now;
    }
};

ScanResult scanBytes(const Bytes& file, const PassControl& control = {})
{
    MemorySource source(file.data(), file.size());
    const WavLayout layout = locateForPass(source);
    EXPECT_TRUE(layout.ok());
    return scanPeaks(source, layout.data, control);
}

TEST(PeakScan, PeaksComeFromTheDataRegionOnly)
{
    struct Row {
        const char* name;
        std::vector<std::int16_t> samples;
        Bytes after;
        short minPeak;
        short maxPeak;
    } rows[] = {
        {"all positive gives a minimum of 0", {5, 100, 7, 3000}, {}, 0, 3000},
        {"all negative gives a maximum of 0", {-5, -100, -32768}, {}, -32768, 0},
        {"silent gives 0 and 0", {0, 0, 0, 0}, {}, 0, 0},
        {"both extremes", {-32768, 32767, 1, -1}, {}, -32768, 32767},
        {"bytes after the region never count", {10, -10}, {0xFF, 0x7F, 0x00, 0x80}, -10, 10},
        {"an odd last byte is not read", {10, -10}, {0x7F}, -10, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WavSpec spec;
        spec.region = samplesBytes(row.samples);
        spec.dataSize = static_cast<std::uint32_t>(spec.region.size() + (row.after.size() == 1 ? 1 : 0));
        spec.after = row.after;
        const ScanResult result = scanBytes(buildWav(spec));
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.minPeak, row.minPeak);
        EXPECT_EQ(result.maxPeak, row.maxPeak);
        EXPECT_EQ(result.bytesRead, row.samples.size() * 2);
    }
}

TEST(PeakScan, PeaksInTheLastBlockAndInTheTailAreFound)
{
    // Three blocks and 101 samples: the maximum sits in the last whole block, the minimum in the tail.
    std::vector<std::int16_t> samples(3 * kBlockSamples + 101, 7);
    samples[3 * kBlockSamples - 1] = 31000;
    samples[3 * kBlockSamples + 100] = -29000;
    WavSpec spec;
    spec.region = samplesBytes(samples);
    const ScanResult result = scanBytes(buildWav(spec));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.maxPeak, 31000);
    EXPECT_EQ(result.minPeak, -29000);
    EXPECT_FALSE(result.aborted);
}

TEST(PeakScan, EveryPlaceWithinABlockIsMarked)
{
    // A whole block is marked eight samples a turn from two eight-byte words: each place in a turn,
    // and the first and last of the block, must count, with its sign.
    std::vector<std::size_t> places;
    for (std::size_t p = 0; p < 16; ++p)
        places.push_back(p);
    places.push_back(kBlockSamples - 1);
    for (std::size_t place : places) {
        SCOPED_TRACE(place);
        for (const std::int16_t extreme : {std::int16_t(-32768), std::int16_t(-1), std::int16_t(1), std::int16_t(32767)}) {
            std::vector<std::int16_t> samples(kBlockSamples, 0);
            samples[place] = extreme;
            const Bytes block = samplesBytes(samples);
            PresenceTable table;
            table.markBlock(block.data());
            short minimum = 0;
            short maximum = 0;
            table.peaks(minimum, maximum);
            EXPECT_EQ(minimum, extreme < 0 ? extreme : 0);
            EXPECT_EQ(maximum, extreme > 0 ? extreme : 0);
        }
    }
}

// Bytes that end before the length the data chunk promised, as a file cut short during a scan.
TEST(PeakScan, SourceThatEndsEarlyIsAFailure)
{
    std::vector<std::int16_t> samples(6 * kBlockSamples + 10, 5);
    WavSpec spec;
    spec.region = samplesBytes(samples);
    const Bytes file = buildWav(spec);
    MemorySource whole(file.data(), file.size());
    const WavLayout layout = locateForPass(whole);
    ASSERT_TRUE(layout.ok());
    const std::size_t start = static_cast<std::size_t>(layout.data.dataStart);

    struct Row {
        const char* name;
        std::size_t kept; // bytes of the region still there
    } rows[] = {
        {"within the first read of several blocks", 2 * kBlockBytes + 100},
        {"right after a whole block", 5 * kBlockBytes},
        {"within the tail", 6 * kBlockBytes + 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemorySource cut(file.data(), start + row.kept);
        const ScanResult result = scanPeaks(cut, layout.data, PassControl{});
        EXPECT_EQ(result.error, "Cannot read the file \"source\": it became shorter while it was being read.");
    }
}

TEST(PeakScan, ProgressIsReportedOnlyWhenHalfASecondHasPassed)
{
    // Six blocks; the clock moves 0.3 s per reading: start at 0.3, checks at 0.6 (no), 0.9 (yes), ...
    WavSpec spec;
    spec.region = Bytes(6 * kBlockBytes, 0);
    const Bytes file = buildWav(spec);
    SteppingClock clock{0, 0.3};
    std::vector<ProgressReport> reports;
    PassControl control;
    control.clock = [&] { return clock(); };
    control.progress = [&](const ProgressReport& r) { reports.push_back(r); };
    const ScanResult result = scanBytes(file, control);
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(reports.size(), 3u);
    const double length = static_cast<double>(file.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        const std::uint64_t offset = 44 + (2 * i + 1) * kBlockBytes; // blocks 2, 4 and 6
        EXPECT_EQ(reports[i].offset, offset);
        const double ratio = static_cast<double>(offset + 1) * 100 / length;
        EXPECT_FLOAT_EQ(reports[i].bar, static_cast<float>(ratio));
        EXPECT_EQ(reports[i].percent, static_cast<int>(std::nearbyint(ratio)));
        EXPECT_NEAR(reports[i].elapsed, 0.6 * static_cast<double>(i + 1), 1e-9);
        EXPECT_EQ(reports[i].eta, etaText(reports[i].elapsed, reports[i].percent));
    }
}

TEST(PeakScan, AbortAtACheckGivesThePeaksOfTheBlocksRead)
{
    std::vector<std::int16_t> samples(4 * kBlockSamples + 10, 0);
    samples[5] = 1000;                    // block 1
    samples[kBlockSamples + 5] = 2000;    // block 2
    samples[3 * kBlockSamples] = -3000;   // block 4
    samples[4 * kBlockSamples + 1] = 4000; // tail
    WavSpec spec;
    spec.region = samplesBytes(samples);
    SteppingClock clock{0, 1};
    AbortFlag abort{0};
    int reports = 0;
    PassControl control;
    control.clock = [&] { return clock(); };
    control.abort = &abort;
    control.progress = [&](const ProgressReport&) {
        if (++reports == 2)
            abort = -1; // as a click on Abort between the checks
    };
    const ScanResult result = scanBytes(buildWav(spec), control);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(abort.load(), 0) << "the pass that sees the flag clears it";
    EXPECT_EQ(result.maxPeak, 2000);
    EXPECT_EQ(result.minPeak, 0);
    EXPECT_EQ(result.bytesRead, 2 * kBlockBytes);
}

TEST(PeakScan, RegionShorterThanABlockIsReadWithoutProgress)
{
    WavSpec spec;
    spec.region = samplesBytes(std::vector<std::int16_t>(kBlockSamples - 1, -12));
    int reports = 0;
    PassControl control;
    SteppingClock clock{0, 10};
    control.clock = [&] { return clock(); };
    control.progress = [&](const ProgressReport&) { ++reports; };
    const ScanResult result = scanBytes(buildWav(spec), control);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(result.minPeak, -12);
    EXPECT_EQ(result.bytesRead, kBlockBytes - 2);
}

TEST(PeakScan, ThroughputIsFiniteWhenNoTimePasses)
{
    WavSpec spec;
    spec.region = Bytes(kBlockBytes, 0);
    PassControl control;
    control.clock = [] { return 5.0; };
    const ScanResult result = scanBytes(buildWav(spec), control);
    EXPECT_EQ(result.throughput, 0.0f);
    EXPECT_FLOAT_EQ(megabytesPerSecond(3 * 1048576, 2.0), 1.5f);
}

TEST(PeakScan, ScanOfAFileByPathReportsAMissingFile)
{
    TempFolder folder;
    const ScanResult result = scanPeaks(folder.file("gone.wav"), PassControl{});
    EXPECT_EQ(result.error, "Cannot open the file \"" + folder.file("gone.wav") + "\": No such file or directory.");
}

TEST(RemainingTime, RoundsToTheNearestSecond)
{
    struct Row {
        const char* name;
        double elapsed;
        int percent;
        std::optional<std::string> text;
    } rows[] = {
        {"30 s at 25 % leaves 1:30", 30, 25, "1:30"},
        {"59.6 s shows 1:00", 59.6, 50, "1:00"},
        {"89.4 s shows 1:29", 89.4, 50, "1:29"},
        {"a seconds digit below ten gets a zero", 5, 50, "0:05"},
        {"done leaves nothing", 12, 100, "0:00"},
        {"hours show as minutes", 60, 1, "99:00"},
        {"0 % keeps the label's text", 10, 0, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(etaText(row.elapsed, row.percent), row.text);
    }
}

} // namespace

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

TEST(PeakScan, EveryPlaceWithinABlockCounts)
{
    // A whole block is compared many samples a turn in side-by-side lanes: each place in a turn,
    // and the first and last of the block, must count, with its sign.
    std::vector<std::size_t> places;
    for (std::size_t p = 0; p < 64; ++p)
        places.push_back(p);
    places.push_back(kBlockSamples - 1);
    for (std::size_t place : places) {
        SCOPED_TRACE(place);
        for (const std::int16_t extreme :
             {std::int16_t(-32768), std::int16_t(-1), std::int16_t(1), std::int16_t(32767)}) {
            std::vector<std::int16_t> samples(kBlockSamples, 0);
            samples[place] = extreme;
            const Bytes block = samplesBytes(samples);
            const SpanPeaks peaks = peaksOfSamples(kSixteenBit, block.data(), kBlockSamples);
            EXPECT_EQ(peaks.minimum, extreme < 0 ? extreme : 0);
            EXPECT_EQ(peaks.maximum, extreme > 0 ? extreme : 0);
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
    samples[5] = 1000;                     // block 1
    samples[kBlockSamples + 5] = 2000;     // block 2
    samples[3 * kBlockSamples] = -3000;    // block 4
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
    EXPECT_EQ(result.error, "Cannot open the file \"" + folder.file("gone.wav") + "\": " + missingFileReason() + ".");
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

class ScanFormats : public ::testing::TestWithParam<FormatCase> { };

// The extremes of every format: planted in the last whole block and in the tail, with a partial last
// sample of large bytes that must not count, and (for floats) infinities and not-a-number that carry
// no level.
TEST_P(ScanFormats, PeaksOfEveryFormatAsTheFileStoresThem)
{
    const FormatCase& format = GetParam();
    const RefFormat ref = refOf(format.sample);
    const std::size_t size = static_cast<std::size_t>(ref.bytes);
    const std::size_t blockSamples = blockBytesFor(format.sample) / size;
    const std::size_t samples = 3 * blockSamples + 101;
    Bytes region = refRandomRegion(ref, samples, 5);
    const FullScale scale = fullScaleOf(format.sample);
    const double step = ref.isFloat ? 1 : std::ldexp(1.0, 8 * ref.bytes - ref.validBits);
    const double lowest = ref.isFloat ? -0.875 : std::round(scale.minimum * 0.875 / step) * step;
    const double highest = ref.isFloat ? 1.5 : scale.maximum; // floats may go past full scale
    refStore(ref, region.data() + (3 * blockSamples - 1) * size, highest);
    refStore(ref, region.data() + (3 * blockSamples + 100) * size, lowest);
    if (ref.isFloat) {
        refStore(ref, region.data() + 7 * size, INFINITY);
        refStore(ref, region.data() + 8 * size, -INFINITY);
        refStore(ref, region.data() + 9 * size, NAN);
    }
    region.insert(region.end(), size - 1, 0x7F); // a partial sample: never read
    WavSpec spec;
    spec.format = format.body;
    spec.region = region;
    const Bytes file = buildWav(spec);

    MemorySource source(file.data(), file.size());
    const WavLayout layout = locateForPass(source);
    ASSERT_TRUE(layout.ok()) << wavProblemMessage(layout);
    ASSERT_EQ(layout.format.sample, format.sample);
    const ScanResult result = scanPeaks(source, layout.data, PassControl{}, layout.format.sample);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.minPeak, lowest);
    EXPECT_EQ(result.maxPeak, highest);
    EXPECT_EQ(result.bytesRead, samples * size);
    EXPECT_EQ(result.format, format.sample);

    // The track picture: one column per sample here (fewer samples than columns would need 4096),
    // each the sample over 2^(container bits - 1).
    const std::size_t stretch = (samples + kOverviewColumns - 1) / kOverviewColumns;
    ASSERT_EQ(result.overview.size(), (samples + stretch - 1) / stretch);
    const double unit = ref.isFloat ? 1 : std::ldexp(1.0, 8 * ref.bytes - 1);
    for (std::size_t column = 0; column < result.overview.size(); ++column) {
        double low = INFINITY;
        double high = -INFINITY;
        for (std::size_t i = column * stretch; i < std::min(samples, (column + 1) * stretch); ++i) {
            double v = refLoad(ref, region.data() + i * size);
            if (!std::isfinite(v))
                v = 0;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        ASSERT_EQ(result.overview[column],
                  (OverviewColumn{static_cast<float>(low / unit), static_cast<float>(high / unit)}))
            << "column " << column;
    }
}

TEST_P(ScanFormats, EveryPlaceOfARunCounts)
{
    // The samples of a run are compared many a turn in side-by-side lanes (24-bit ones four from
    // three words): each place of a turn, and the last of the run, must count with its sign.
    const FormatCase& format = GetParam();
    const RefFormat ref = refOf(format.sample);
    const std::size_t size = static_cast<std::size_t>(ref.bytes);
    const std::size_t count = blockBytesFor(format.sample) / size;
    const FullScale scale = fullScaleOf(format.sample);
    std::vector<std::size_t> places;
    for (std::size_t p = 0; p < 70; ++p)
        places.push_back(p);
    places.push_back(count - 1);
    for (const std::size_t place : places) {
        SCOPED_TRACE(place);
        for (const double extreme : {scale.minimum, scale.maximum}) {
            Bytes run(count * size);
            for (std::size_t i = 0; i < count; ++i)
                refStore(ref, run.data() + i * size, 0);
            refStore(ref, run.data() + place * size, extreme);
            const SpanPeaks peaks = peaksOfSamples(format.sample, run.data(), count);
            EXPECT_EQ(peaks.minimum, std::min(0.0, extreme));
            EXPECT_EQ(peaks.maximum, std::max(0.0, extreme));
        }
    }
}

TEST_P(ScanFormats, FileMadeByATagScansLikeTheSameSamplesInMemory)
{
    // The path form of the scan locates the file and takes its format from the header.
    const FormatCase& format = GetParam();
    WavSpec spec;
    spec.format = format.body;
    spec.region = refRandomRegion(refOf(format.sample), 5000, 9);
    TempFolder folder;
    writeBytes(folder.file("f.wav"), buildWav(spec));
    const ScanResult byPath = scanPeaks(folder.file("f.wav"), PassControl{});
    ASSERT_TRUE(byPath.ok()) << byPath.error;
    EXPECT_EQ(byPath.format, format.sample);
    const SpanPeaks direct = peaksOfSamples(format.sample, spec.region.data(), 5000);
    EXPECT_EQ(byPath.minPeak, std::min(0.0, direct.minimum));
    EXPECT_EQ(byPath.maxPeak, std::max(0.0, direct.maximum));
}

INSTANTIATE_TEST_SUITE_P(Formats, ScanFormats, ::testing::ValuesIn(formatCases()),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(PeakScan, SamplesAtFullScaleAreCountedInEveryFormatAndPlace)
{
    for (const FormatCase& format : formatCases()) {
        SCOPED_TRACE(format.name);
        const RefFormat ref = refOf(format.sample);
        const auto size = static_cast<std::size_t>(ref.bytes);
        const std::size_t blockSamples = blockBytesFor(format.sample) / size;
        const std::size_t samples = 5 * blockSamples + 77; // whole blocks and a tail
        Bytes region = refRandomRegion(ref, samples, 9);
        const FullScale scale = fullScaleOf(format.sample);
        // Full scale at the start, inside a block, in the last block and in the tail; one step short
        // of it does not count, past it (a float) does.
        const std::size_t atFull[] = {0, 1, blockSamples + 31, 4 * blockSamples + 5, samples - 2, samples - 1};
        for (std::size_t k = 0; k < std::size(atFull); ++k)
            refStore(ref, region.data() + atFull[k] * size, k % 2 ? scale.maximum : scale.minimum);
        const double step = ref.isFloat ? 1e-3 : std::ldexp(1.0, 8 * ref.bytes - ref.validBits);
        refStore(ref, region.data() + 7 * size, scale.maximum - step);
        refStore(ref, region.data() + 8 * size, scale.minimum + step);
        std::size_t expected = std::size(atFull);
        if (ref.isFloat) {
            refStore(ref, region.data() + 9 * size, -1.5);
            refStore(ref, region.data() + 10 * size, INFINITY); // no level: silence
            ++expected;
        }
        DataChunk data;
        data.dataStart = 0;
        data.length = region.size();
        data.size = region.size();
        data.fileLength = region.size();
        MemorySource source(region.data(), region.size());
        const ScanResult result = scanPeaks(source, data, PassControl{}, format.sample);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.fullScaleSamples, expected);
    }
}

TEST(PeakScan, FixturesFromRealToolsGiveThePeaksOfTheirSamples)
{
    struct Row {
        const char* file;
        RefFormat ref;
    } rows[] = {
        {"u8.wav", {false, 1, 8}},         {"s24.wav", {false, 3, 24}},      {"s32.wav", {false, 4, 32}},
        {"s32ext.wav", {false, 4, 32}},    {"f32.wav", {true, 4, 32}},       {"f64.wav", {true, 8, 64}},
        {"ext51_s24.wav", {false, 3, 24}}, {"ext51_f32.wav", {true, 4, 32}}, {"rf64.wav", {false, 2, 16}},
        {"ext6.wav", {false, 2, 16}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const Bytes bytes = readBytes(fixturePath(row.file));
        MemorySource source(bytes.data(), bytes.size());
        const WavLayout layout = locateForPass(source);
        ASSERT_TRUE(layout.ok());
        double low = 0;
        double high = 0;
        for (std::uint64_t at = layout.data.dataStart; at + row.ref.bytes <= layout.data.dataStart + layout.data.length;
             at += static_cast<std::uint64_t>(row.ref.bytes)) {
            const double v = refLoad(row.ref, bytes.data() + at);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        const ScanResult result = scanPeaks(fixturePath(row.file).string(), PassControl{});
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.minPeak, low);
        EXPECT_EQ(result.maxPeak, high);
        EXPECT_LT(low, 0);
        EXPECT_GT(high, 0);
    }
}

TEST(PeakScan, TwentyFourBitBlocksHoldWholeSamples)
{
    // 65535-byte blocks: a peak in the last sample of a block and one in the first of the next are
    // both read whole, and progress is reported at block starts.
    const SampleFormat format{SampleEncoding::Signed, 3, 24};
    ASSERT_EQ(blockBytesFor(format), 65535u);
    const std::size_t blockSamples = 21845;
    std::vector<std::int32_t> values(4 * blockSamples, 3);
    values[blockSamples - 1] = 8388607;
    values[blockSamples] = -8388608;
    Bytes region;
    for (const std::int32_t v : values) {
        const auto raw = static_cast<std::uint32_t>(v);
        region.push_back(static_cast<unsigned char>(raw));
        region.push_back(static_cast<unsigned char>(raw >> 8));
        region.push_back(static_cast<unsigned char>(raw >> 16));
    }
    WavSpec spec;
    spec.format = formatBody(2, 48000, 24);
    spec.region = region;
    const Bytes file = buildWav(spec);
    MemorySource source(file.data(), file.size());
    const WavLayout layout = locateForPass(source);
    ASSERT_TRUE(layout.ok());
    std::vector<std::uint64_t> offsets;
    PassControl control;
    SteppingClock clock{0, 1};
    control.clock = [&] { return clock(); };
    control.progress = [&](const ProgressReport& r) { offsets.push_back(r.offset); };
    const ScanResult result = scanPeaks(source, layout.data, control, format);
    EXPECT_EQ(result.maxPeak, 8388607);
    EXPECT_EQ(result.minPeak, -8388608);
    const std::uint64_t start = layout.data.dataStart;
    EXPECT_EQ(offsets, (std::vector<std::uint64_t>{start, start + 65535, start + 2 * 65535, start + 3 * 65535}));
}

TEST(PeakScan, AbortLeavesTheLaterColumnsOfThePictureEmpty)
{
    std::vector<std::int16_t> samples(4 * kBlockSamples, 1000);
    WavSpec spec;
    spec.region = samplesBytes(samples);
    AbortFlag abort{-1};
    SteppingClock clock{0, 1};
    PassControl control;
    control.clock = [&] { return clock(); };
    control.abort = &abort;
    const ScanResult result = scanBytes(buildWav(spec), control);
    ASSERT_TRUE(result.aborted);
    ASSERT_EQ(result.overview.size(), 4096u); // 32 samples each
    const float level = 1000.0f / 32768;
    EXPECT_EQ(result.overview[0], (OverviewColumn{level, level}));
    EXPECT_EQ(result.overview[1023], (OverviewColumn{level, level})) << "the first block is in the picture";
    EXPECT_EQ(result.overview[1024], (OverviewColumn{})) << "the blocks after the abort are not";
}

TEST(PeakScan, PictureIsReducedToThePixelsOfItsWidth)
{
    const std::vector<OverviewColumn> columns{{-0.1f, 0.1f}, {-0.5f, 0.2f}, {-0.2f, 0.9f}, {0, 0}};
    struct Row {
        const char* name;
        int width;
        std::vector<OverviewColumn> pixels;
    } rows[] = {
        {"two columns to a pixel", 2, {{-0.5f, 0.2f}, {-0.2f, 0.9f}}},
        {"the whole width in one pixel", 1, {{-0.5f, 0.9f}}},
        {"a wider picture repeats its columns",
         8,
         {{-0.1f, 0.1f}, {-0.1f, 0.1f}, {-0.5f, 0.2f}, {-0.5f, 0.2f}, {-0.2f, 0.9f}, {-0.2f, 0.9f}, {0, 0}, {0, 0}}},
        {"an uneven share", 3, {{-0.1f, 0.1f}, {-0.5f, 0.2f}, {-0.2f, 0.9f}}},
        {"no width", 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(overviewForWidth(columns, row.width), row.pixels);
    }
    EXPECT_TRUE(overviewForWidth({}, 100).empty());
}

TEST(PeakTexts, PeaksShowAsStoredAndTheLargerInDecibels)
{
    const SampleFormat f32{SampleEncoding::Float, 4, 32};
    const SampleFormat s24{SampleEncoding::Signed, 3, 24};
    const SampleFormat u8{SampleEncoding::Unsigned, 1, 8};
    const NumberFormat point{".", ","};
    const NumberFormat comma{",", "."};
    struct Row {
        const char* name;
        SampleFormat format;
        double minPeak, maxPeak;
        const char* minText;
        const char* maxText;
        const char* decibels;
        const char* decibelsComma;
    } rows[] = {
        {"16-bit full scale on both sides", kSixteenBit, -32768, 32767, "-32768", "32767", "0.0 dBFS", "0,0 dBFS"},
        {"16-bit, the positive side decides", kSixteenBit, -20000, 31000, "-20000", "31000", "-0.5 dBFS", "-0,5 dBFS"},
        {"16-bit, the negative side against 32768", kSixteenBit, -16384, 100, "-16384", "100", "-6.0 dBFS",
         "-6,0 dBFS"},
        {"a silent file has no decibels", kSixteenBit, 0, 0, "0", "0", "", ""},
        {"24-bit", s24, -8388608, 4194304, "-8388608", "4194304", "0.0 dBFS", "0,0 dBFS"},
        {"8-bit counted from 128", u8, -64, 12, "-64", "12", "-6.0 dBFS", "-6,0 dBFS"},
        {"float halves", f32, -0.5, 0.25, "-0.5", "0.25", "-6.0 dBFS", "-6,0 dBFS"},
        {"float with six decimals at most", f32, -0.1234567, 0.000001, "-0.123457", "0.000001", "-18.2 dBFS",
         "-18,2 dBFS"},
        {"float too small for six decimals in scientific notation", f32, -1.401298464324817e-45, 4e-7, "-1.401298e-45",
         "4e-07", "-128.0 dBFS", "-128,0 dBFS"},
        {"float too large for plain digits in scientific notation",
         {SampleEncoding::Float, 8, 64},
         -1e300,
         1e300,
         "-1e+300",
         "1e+300",
         "+6000.0 dBFS",
         "+6000,0 dBFS"},
        {"float past full scale carries its sign", f32, -1.5, 1, "-1.5", "1", "+3.5 dBFS", "+3,5 dBFS"},
        {"float just below full scale shows no minus zero", f32, -0.999, 0, "-0.999", "0", "0.0 dBFS", "0,0 dBFS"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(peakText(row.minPeak, row.format, point), row.minText);
        EXPECT_EQ(peakText(row.maxPeak, row.format, point), row.maxText);
        EXPECT_EQ(decibelText(row.minPeak, row.maxPeak, row.format, point), row.decibels);
        EXPECT_EQ(decibelText(row.minPeak, row.maxPeak, row.format, comma), row.decibelsComma);
    }
    EXPECT_EQ(peakText(-0.5, f32, comma), "-0,5");
    EXPECT_EQ(peakText(2.5e-9, f32, comma), "2,5e-09");
    EXPECT_FALSE(peakDecibels(0, 0, f32).has_value());
}

TEST(PeakScan, SparseRf64FileBeyondFourGibibytesOpensWithItsDurationAndScans)
{
    // 4 GiB and 2 MiB of 16-bit stereo at 44.1 kHz, sparse (no disk), with two samples near the end.
    constexpr std::uint64_t kDataBytes = (std::uint64_t(4) << 30) + (std::uint64_t(2) << 20);
    WavSpec spec;
    spec.riff = "RF64";
    spec.ds64 = ds64Body(kDataBytes + 100, kDataBytes);
    spec.dataSize = 0xFFFFFFFFu;
    const Bytes header = buildWav(spec);
    TempFolder folder;
    const std::string path = folder.file("long.wav");
    writeBytes(path, header);
    std::filesystem::resize_file(path, header.size() + kDataBytes);
    {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(header.size() + kDataBytes - 1000));
        const Bytes loud = samplesBytes({-31000, 29000});
        file.write(reinterpret_cast<const char*>(loud.data()), static_cast<std::streamsize>(loud.size()));
    }
    const InspectOutcome outcome = inspectWav(path, "long.wav", NumberFormat{".", ","});
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_TRUE(outcome.layout.rf64);
    EXPECT_EQ(outcome.layout.data.length, kDataBytes);
    // 4297064448 bytes / 176400 bytes per second = 24359.776...
    EXPECT_EQ(outcome.info.WavInfo5, "6:45:59.776");

    const ScanResult result = scanPeaks(path, PassControl{});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.bytesRead, kDataBytes);
    EXPECT_EQ(result.minPeak, -31000);
    EXPECT_EQ(result.maxPeak, 29000);
    EXPECT_EQ(result.overview.back(), (OverviewColumn{-31000.0f / 32768, 29000.0f / 32768}));
}

} // namespace

// The normalization pass: gain and tolerance, the gain table, the target rules, byte-exact output
// of both strategies (target and in place), abort at a check, failures, and the statistics text.
#include "wav/normalize.h"

#include "small_file_system.h"
#include "wav/peak_scan.h"
#include "wav/wav_reader.h"
#include "wav_test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const NumberFormat kPoint{".", ","};
const NumberFormat kComma{",", "."};

std::int16_t mapped(const GainTable& table, int v)
{
    return table[static_cast<std::size_t>(v + 32768)];
}

TEST(NormalizeGain, GainFollowsTheLargerPeakThePercentageAndTheTolerance)
{
    struct Row {
        const char* name;
        short minPeak, maxPeak;
        double percent;
        float tolerance;
        GainDecision::Kind kind;
        double gain;
    } rows[] = {
        {"half scale doubles", -16384, 16383, 100, 6, GainDecision::Normalize, 2},
        {"the negative peak decides", -30000, 20000, 100, 6, GainDecision::Normalize, 32768.0 / 30000},
        {"full scale is within the tolerance", -32768, 32767, 100, 6, GainDecision::NotRequired, 1},
        {"a tolerance of 0 never skips", -32768, 32767, 100, 0, GainDecision::Normalize, 1},
        {"50 % halves a full-scale file", -32768, 32767, 50, 6, GainDecision::Normalize, 0.5},
        {"0 % silences", -32768, 32767, 0, 6, GainDecision::Normalize, 0},
        {"a negative percentage inverts", -32768, 32767, -100, 6, GainDecision::Normalize, -1},
        {"the upper bound is excluded", -32768, 32767, 106, 6, GainDecision::Normalize, 1.06},
        {"the lower bound is excluded", -32768, 32767, 94, 6, GainDecision::Normalize, 0.94},
        {"just inside the bound", -32768, 32767, 105.9, 6, GainDecision::NotRequired, 1.059},
        {"the test is in single precision", -32768, 32767, 105.999999999, 6, GainDecision::Normalize, 1.05999999999},
        {"no negative samples: the maximum alone", 0, 16383, 100, 6, GainDecision::Normalize, 32767.0 / 16383},
        {"no positive samples: the minimum alone", -8192, 0, 100, 6, GainDecision::Normalize, 4},
        {"a silent file cannot be normalized", 0, 0, 100, 6, GainDecision::Silent, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GainDecision decision = chooseGain(row.minPeak, row.maxPeak, row.percent, row.tolerance);
        EXPECT_EQ(decision.kind, row.kind);
        if (row.kind != GainDecision::Silent) {
            EXPECT_DOUBLE_EQ(decision.gain, row.gain);
            EXPECT_DOUBLE_EQ(decision.amplification, row.gain * 100);
        }
    }
    EXPECT_NEAR(chooseGain(-30000, 20000, 100, 6).amplification, 109.2267, 1e-4);
}

TEST(NormalizeGainTable, MapsRoundsTiesToEvenAndClamps)
{
    GainTable table;
    buildGainTable(2, table);
    EXPECT_EQ(mapped(table, -16384), -32768);
    EXPECT_EQ(mapped(table, 16383), 32766);
    EXPECT_EQ(mapped(table, 20000), 32767) << "clamped, never wrapped";
    EXPECT_EQ(mapped(table, -20000), -32768);
    EXPECT_EQ(mapped(table, 0), 0);

    buildGainTable(32768.0 / 30000, table);
    EXPECT_EQ(mapped(table, -30000), -32768);
    EXPECT_EQ(mapped(table, 20000), 21845);

    struct Row {
        const char* name;
        double gain;
        int input;
        int output;
    } rows[] = {
        {"0.5 rounds down to even", 0.5, 1, 0},
        {"1.5 rounds up to even", 0.5, 3, 2},
        {"2.5 rounds down to even", 0.5, 5, 2},
        {"-0.5 rounds to 0", 0.5, -1, 0},
        {"-1.5 rounds to -2", 0.5, -3, -2},
        {"inverting the minimum clamps to the maximum", -1, -32768, 32767},
        {"inverting the maximum", -1, 32767, -32767},
        {"0 % gives 0", 0, -32768, 0},
        {"an infinite gain leaves 0 at 0", INFINITY, 0, 0},
        {"an infinite gain clamps", INFINITY, 1, 32767},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        buildGainTable(row.gain, table);
        EXPECT_EQ(mapped(table, row.input), row.output);
    }

    buildGainTable(1, table);
    for (int v = -32768; v <= 32767; ++v)
        ASSERT_EQ(mapped(table, v), v) << "a gain of 1 is the identity";
}

#ifdef _WIN32
std::string forwardSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
#endif

TEST(NormalizeTarget, TargetIsCheckedWhateverItsSpelling)
{
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    writeBytes(source, Bytes(10, 1));
    writeBytes(folder.file("empty.wav"), {});
    writeBytes(folder.file("full.wav"), Bytes(3, 0));
    std::filesystem::create_hard_link(folder.path() / "source.wav", folder.path() / "hard.wav");
    // Windows gives symbolic links only to some users; where none can be made the row is left out.
    std::error_code noLink;
    std::filesystem::create_symlink(folder.path() / "source.wav", folder.path() / "link.wav", noLink);
    std::filesystem::create_directory(folder.path() / "sub");

    struct Row {
        const char* name;
        std::string target;
        TargetCheck::Kind kind;
    };
    std::vector<Row> rows = {
        {"the same path", source, TargetCheck::SameAsSource},
        {"through a hard link", folder.file("hard.wav"), TargetCheck::SameAsSource},
        {"through another folder", folder.file("sub/../source.wav"), TargetCheck::SameAsSource},
        {"missing", folder.file("new.wav"), TargetCheck::Fresh},
        {"empty", folder.file("empty.wav"), TargetCheck::Fresh},
        {"with data", folder.file("full.wav"), TargetCheck::NonEmpty},
        {"a folder", folder.file("sub"), TargetCheck::Failed},
#ifdef _WIN32
        // Windows names one file in any case of letters and with either slash.
        {"in other letter case", folder.file("SOURCE.WAV"), TargetCheck::SameAsSource},
        {"with forward slashes", forwardSlashes(source), TargetCheck::SameAsSource},
        {"through the long-path prefix", "\\\\?\\" + folder.file("source.wav"), TargetCheck::SameAsSource},
        {"the null device", "NUL", TargetCheck::Failed},
        {"the console", "CON", TargetCheck::Failed},
        {"the null device in a folder", folder.file("NUL"), TargetCheck::Failed},
#else
        {"a drive letter is no place here", "C:\\Output.wav", TargetCheck::Unusable},
        {"the null device", "/dev/null", TargetCheck::Failed},
#endif
    };
    if (!noLink)
        rows.push_back({"through a symbolic link", folder.file("link.wav"), TargetCheck::SameAsSource});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(checkTarget(source, row.target).kind, row.kind);
    }

    // A relative spelling of the source.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    EXPECT_EQ(checkTarget(source, "source.wav").kind, TargetCheck::SameAsSource);
    std::filesystem::current_path(before);
}

// A test file: header with a chunk before the data, a region of `regionBytes` random bytes (so an
// odd count leaves an odd last byte), and a chunk after the region.
struct TestWav {
    Bytes bytes;
    std::size_t dataStart;
    std::size_t regionBytes;
};

TestWav makeTestWav(std::size_t regionBytes, unsigned seed)
{
    WavSpec spec;
    spec.region = randomBytes(regionBytes, seed);
    putChunk(spec.before, "LIST", Bytes{'I', 'N', 'F', 'O', 'd', 'a', 't', 'a'});
    putChunk(spec.after, "LIST", Bytes{'I', 'N', 'F', 'O', 'a', 'f', 't', 'r'});
    TestWav wav{buildWav(spec), 0, regionBytes};
    wav.dataStart = wav.bytes.size() - regionBytes - spec.after.size();
    return wav;
}

// The expected output, in place or in a target alike: the source with every sample of its region
// mapped, computed here sample by sample; the odd last byte and the chunk after the region stay.
Bytes expectedOutput(const TestWav& wav, double gain)
{
    Bytes out = wav.bytes;
    const std::size_t samples = wav.regionBytes / 2;
    for (std::size_t i = 0; i < samples; ++i) {
        const std::size_t at = wav.dataStart + 2 * i;
        const double product = get16(out, at) * gain;
        const double y = std::nearbyint(std::clamp(product, -32768.0, 32767.0));
        set16(out, at, static_cast<std::int16_t>(y));
    }
    return out;
}

using Names = std::vector<std::string>;

// Normalizing one source into a target (or in place) with a gain of 2, as most pass tests need.
class NormalizeInto : public ::testing::Test {
protected:
    NormalizeInto() { buildGainTable(2, table); }
    NormalizeResult run(bool inPlace = false, const PassControl& control = {})
    {
        return normalizeFile({source, inPlace ? std::string() : target, false, &table}, control);
    }
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    const std::string target = folder.file("out.wav");
    GainTable table;
};

// A pass control whose clock moves 1 s per reading, so that every check reports, and which runs
// `atFirstCheck` at the first report.
struct ActAtFirstCheck {
    explicit ActAtFirstCheck(std::function<void()> act) : atFirstCheck(std::move(act))
    {
        control.clock = [this] { return now += 1; };
        control.progress = [this](const ProgressReport&) {
            if (reports++ == 0)
                atFirstCheck();
        };
    }
    std::function<void()> atFirstCheck;
    double now = 0;
    int reports = 0;
    PassControl control;
};

struct StrategyRow {
    const char* name;
    bool multiBuffer;
    bool inPlace;
    std::size_t regionBytes;
};

class NormalizeOutput : public ::testing::TestWithParam<StrategyRow> { };

TEST_P(NormalizeOutput, OutputIsByteExact)
{
    const StrategyRow& row = GetParam();
    const TestWav wav = makeTestWav(row.regionBytes, 7);
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    const std::string target = folder.file("target.wav");
    writeBytes(source, wav.bytes);
    writeBytes(target, Bytes(5, 0xEE)); // an old target is replaced, never reused
    constexpr double kGain = 1.37;
    GainTable table;
    buildGainTable(kGain, table);

    NormalizeJob job{source, row.inPlace ? std::string() : target, row.multiBuffer, &table};
    const NormalizeResult result = normalizeFile(job, PassControl{});
    ASSERT_TRUE(result.completed()) << result.error;
    EXPECT_EQ(result.fileLength, wav.bytes.size());
    if (row.inPlace) {
        EXPECT_EQ(readBytes(source), expectedOutput(wav, kGain));
    } else {
        EXPECT_EQ(readBytes(target), expectedOutput(wav, kGain))
            << "the target differs from the source only in its samples";
        EXPECT_EQ(readBytes(source), wav.bytes) << "the source is only read";
    }
    EXPECT_EQ(namesIn(folder.path()), (Names{"source.wav", "target.wav"}));
}

constexpr std::size_t kB = 65536;
INSTANTIATE_TEST_SUITE_P(
    Strategies, NormalizeOutput,
    ::testing::Values(StrategyRow{"single_target_blocks_tail_odd", false, false, 3 * kB + 2001},
                      StrategyRow{"single_in_place_blocks_tail_odd", false, true, 3 * kB + 2001},
                      StrategyRow{"single_target_shorter_than_a_block", false, false, 1001},
                      StrategyRow{"single_in_place_shorter_than_a_block", false, true, 1000},
                      StrategyRow{"multi_target_groups_blocks_tail_odd", true, false, 2 * kGroupBytes + 3 * kB + 777},
                      StrategyRow{"multi_in_place_groups_blocks_tail_odd", true, true, 2 * kGroupBytes + 3 * kB + 777},
                      StrategyRow{"multi_target_exact_group", true, false, kGroupBytes},
                      StrategyRow{"multi_in_place_shorter_than_a_block", true, true, 999}),
    [](const ::testing::TestParamInfo<StrategyRow>& info) { return std::string(info.param.name); });

TEST(NormalizePass, AbortAtTheFirstCheckKeepsWhatWasWrittenInPlaceAndTheOldTarget)
{
    struct Row {
        const char* name;
        bool multiBuffer;
        bool inPlace;
        std::size_t written; // bytes of the region written before the first check
    } rows[] = {
        {"single buffer, target", false, false, kB},
        {"single buffer, in place", false, true, kB},
        {"multi buffer, target", true, false, kGroupBytes},
        {"multi buffer, in place", true, true, kGroupBytes},
    };
    const TestWav wav = makeTestWav(2 * kGroupBytes + 100, 11);
    GainTable table;
    buildGainTable(0.5, table);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string source = folder.file("source.wav");
        const std::string target = folder.file("target.wav");
        writeBytes(source, wav.bytes);
        const Bytes oldTarget{'o', 'l', 'd'};
        if (!row.inPlace)
            writeBytes(target, oldTarget);
        double now = 0;
        AbortFlag abort{0};
        std::vector<ProgressReport> reports;
        PassControl control;
        control.clock = [&] { return now += 1; };
        control.abort = &abort;
        control.progress = [&](const ProgressReport& r) {
            reports.push_back(r);
            abort = -1;
        };
        NormalizeJob job{source, row.inPlace ? std::string() : target, row.multiBuffer, &table};
        const NormalizeResult result = normalizeFile(job, control);
        EXPECT_TRUE(result.error.empty()) << result.error;
        EXPECT_TRUE(result.aborted);
        EXPECT_FALSE(result.completed());
        EXPECT_EQ(abort.load(), 0);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].offset, wav.dataStart);

        const Bytes full = expectedOutput(wav, 0.5);
        Bytes expected(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(wav.dataStart + row.written));
        if (row.inPlace) {
            expected.insert(expected.end(), wav.bytes.begin() + static_cast<std::ptrdiff_t>(expected.size()),
                            wav.bytes.end());
            EXPECT_EQ(readBytes(source), expected) << "normalized up to the last block written, unchanged after it";
            EXPECT_EQ(namesIn(folder.path()), (Names{"source.wav"}));
        } else {
            EXPECT_EQ(readBytes(target), oldTarget) << "an unfinished target never replaces the old one";
            EXPECT_EQ(namesIn(folder.path()), (Names{"source.wav", "target.wav"})) << "no temporary file is left";
        }
    }
}

TEST(NormalizePass, MultiBufferTailIsCheckedAfterEachSample)
{
    // Less than a block: the only checks are those of the tail, one per sample once 0.25 s passed.
    const TestWav wav = makeTestWav(20, 3);
    TempFolder folder;
    writeBytes(folder.file("s.wav"), wav.bytes);
    GainTable table;
    buildGainTable(1, table);
    double now = 0;
    std::vector<std::uint64_t> offsets;
    PassControl control;
    control.clock = [&] { return now += 0.2; };
    control.progress = [&](const ProgressReport& r) { offsets.push_back(r.offset); };
    NormalizeJob job{folder.file("s.wav"), "", true, &table};
    ASSERT_TRUE(normalizeFile(job, control).completed());
    // start at 0.2; samples checked at 0.4 (no), 0.6 (yes), 0.8 (no), 1.0 (yes), ...
    const std::vector<std::uint64_t> expected{wav.dataStart + 2, wav.dataStart + 6, wav.dataStart + 10,
                                              wav.dataStart + 14, wav.dataStart + 18};
    EXPECT_EQ(offsets, expected);
}

TEST_F(NormalizeInto, FailuresNameTheFileAndLeaveNoHalfTarget)
{
    writeBytes(source, makeTestWav(3 * kB, 5).bytes);

    const NormalizeResult missing = normalizeFile({folder.file("none.wav"), "", false, &table}, PassControl{});
    EXPECT_EQ(missing.error, "Cannot open the file \"" + folder.file("none.wav") + "\": " + missingFileReason() + ".");

    const std::string noFolder = folder.file("no/such/folder/out.wav");
    const NormalizeResult create = normalizeFile({source, noFolder, false, &table}, PassControl{});
    EXPECT_EQ(create.error, "Cannot create the file \"" + noFolder + "\": " + missingFolderReason() + ".");
    EXPECT_FALSE(create.completed());

    writeBytes(folder.file("bad.wav"), Bytes(100, 0));
    const NormalizeResult changed = normalizeFile({folder.file("bad.wav"), folder.file("t.wav"), false, &table}, {});
    EXPECT_EQ(changed.error, "The file \"" + folder.file("bad.wav") +
                                 "\" has changed since it was opened. This file does not appear to be a valid WAV.");
    EXPECT_FALSE(pathExists(folder.file("t.wav")));

    // An 8-bit file is never rewritten, even when it replaced the file that was opened.
    const Bytes eightBit = readBytes(fixturePath("u8.wav"));
    writeBytes(folder.file("u8.wav"), eightBit);
    EXPECT_FALSE(normalizeFile({folder.file("u8.wav"), "", false, &table}, {}).completed());
    EXPECT_EQ(readBytes(folder.file("u8.wav")), eightBit);

    const NormalizeResult same = normalizeFile({source, source, false, &table}, {});
    EXPECT_FALSE(same.completed());
    EXPECT_EQ(readBytes(source), makeTestWav(3 * kB, 5).bytes) << "a target naming the source never empties it";
}

TEST_F(NormalizeInto, ATargetOrSourceThatIsNoRegularFileIsRefusedUntouched)
{
#ifndef _WIN32
    // A named pipe stands for any special file (a device, a pipe): it is never deleted, replaced or
    // waited on.
    writeBytes(source, makeTestWav(3 * kB, 5).bytes);
    const std::string pipe = folder.file("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    const TargetCheck check = checkTarget(source, pipe);
    EXPECT_EQ(check.kind, TargetCheck::Failed);
    EXPECT_EQ(check.error.reason, "it is not a regular file");
    const NormalizeResult into = normalizeFile({source, pipe, false, &table}, {});
    EXPECT_EQ(into.error, "Cannot replace the file \"" + pipe + "\": it is not a regular file.");
    const NormalizeResult from = normalizeFile({pipe, "", false, &table}, {});
    EXPECT_FALSE(from.completed());
    EXPECT_NE(from.error.find("it is not a regular file"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_FALSE(inspectWav(pipe, "", NumberFormat{}).ok());
#endif
}

TEST(NormalizePass, RealFileIsNormalizedToFullScale)
{
    TempFolder folder;
    const std::string source = folder.file("stereo.wav");
    std::filesystem::copy_file(fixturePath("stereo16.wav"), source);
    const ScanResult before = scanPeaks(source, PassControl{});
    ASSERT_TRUE(before.ok());
    const GainDecision gain = chooseGain(before.minPeak, before.maxPeak, 100, 6);
    ASSERT_EQ(gain.kind, GainDecision::Normalize);
    GainTable table;
    buildGainTable(gain.gain, table);
    ASSERT_TRUE(normalizeFile({source, folder.file("out.wav"), true, &table}, {}).completed());
    const ScanResult after = scanPeaks(folder.file("out.wav"), PassControl{});
    EXPECT_TRUE(after.minPeak == -32768 || after.maxPeak == 32767) << after.minPeak << " " << after.maxPeak;
    EXPECT_TRUE(inspectWav(folder.file("out.wav"), "", kPoint).ok());
}

// A mono file at 1000 Hz (2000 bytes a second, so that a few blocks make whole seconds of track)
// whose region holds `regionBytes` random bytes; the header stores `storedSize` (by default the
// region's length).
Bytes slowWav(std::size_t regionBytes, unsigned seed, std::optional<std::uint32_t> storedSize = std::nullopt)
{
    WavSpec spec;
    spec.channels = 1;
    spec.rate = 1000;
    spec.region = randomBytes(regionBytes, seed);
    spec.dataSize = storedSize;
    return buildWav(spec);
}
constexpr std::size_t kSlowBytesPerSecond = 2000;

// The h:mm:ss in a partly-normalized message as seconds; -1 when the message has no such part.
int partlyNormalizedSeconds(const std::string& message, const std::string& error)
{
    const std::string lead = error + "\r\nThe file is now partly normalized, up to ";
    const std::string tail = " in the track, and should be restored from a copy.";
    if (message.rfind(lead, 0) != 0 || message.size() < lead.size() + tail.size() ||
        message.compare(message.size() - tail.size(), tail.size(), tail) != 0)
        return -1;
    const std::string time = message.substr(lead.size(), message.size() - lead.size() - tail.size());
    int h = 0, m = 0, sec = 0;
    char c1 = 0, c2 = 0;
    if (std::sscanf(time.c_str(), "%d%c%2d%c%2d", &h, &c1, &m, &c2, &sec) != 5 || c1 != ':' || c2 != ':')
        return -1;
    return h * 3600 + m * 60 + sec;
}

TEST(NormalizeTrackTime, PlacesInTheTrackAreWholeSeconds)
{
    EXPECT_EQ(formatTrackTime(0), "0:00:00");
    EXPECT_EQ(formatTrackTime(32.768), "0:00:32") << "the fraction is dropped, not rounded";
    EXPECT_EQ(formatTrackTime(3725.9), "1:02:05");
    EXPECT_EQ(formatTrackTime(36000), "10:00:00");
    EXPECT_EQ(formatTrackTime(-1), "0:00:00");
}

TEST(NormalizeTargetSafety, OldTargetStaysWhenTheDiskFillsUp)
{
    SmallFileSystem disk(256 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    const Bytes sourceBytes = slowWav(512 * 1024, 3);
    writeBytes(source, sourceBytes);
    const std::string target = disk.file("out.wav");
    const Bytes oldTarget(100 * 1024, 0xAB);
    writeBytes(target, oldTarget);
    GainTable table;
    buildGainTable(2, table);
    for (const bool multiBuffer : {false, true}) {
        SCOPED_TRACE(multiBuffer ? "multi buffer" : "single buffer");
        const NormalizeResult result = normalizeFile({source, target, multiBuffer, &table}, {});
        EXPECT_EQ(result.error, "Cannot write the file \"" + target + "\": No space left on device.");
        EXPECT_EQ(readBytes(target), oldTarget) << "the old target is kept whole";
        EXPECT_EQ(namesIn(disk.path()), (Names{"out.wav"})) << "the unfinished new one is removed";
        EXPECT_EQ(readBytes(source), sourceBytes);
    }
}

TEST(NormalizeTargetSafety, TargetOnAReadOnlyDiskCannotBeCreated)
{
    SmallFileSystem disk(64 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    const std::string kept = disk.file("kept.wav");
    writeBytes(kept, Bytes{'o', 'l', 'd'});
    ASSERT_TRUE(disk.makeReadOnly());
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    writeBytes(source, slowWav(3 * 65536, 4));
    GainTable table;
    buildGainTable(2, table);
    for (const std::string& target : {disk.file("new.wav"), kept}) {
        SCOPED_TRACE(target);
        const NormalizeResult result = normalizeFile({source, target, false, &table}, {});
        EXPECT_EQ(result.error, "Cannot create the file \"" + target + "\": Read-only file system.");
    }
    EXPECT_EQ(readBytes(kept), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(namesIn(disk.path()), (Names{"kept.wav"}));
}

TEST(NormalizeInPlace, FullDiskHalfwaySaysUpToWhereTheFileIsNormalized)
{
    // The first 128 KiB of the region are stored; the rest of its 1 MiB is a hole that takes disk
    // room only when written, and the disk has 256 KiB in all.
    SmallFileSystem disk(256 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    constexpr std::size_t kStored = 128 * 1024;
    constexpr std::size_t kRegion = 1024 * 1024;
    const std::string source = disk.file("source.wav");
    const Bytes stored = slowWav(kStored, 5, kRegion);
    writeBytes(source, stored);
    std::filesystem::resize_file(source, kPlainDataStart + kRegion);
    GainTable table;
    buildGainTable(2, table);
    for (const bool multiBuffer : {false, true}) {
        SCOPED_TRACE(multiBuffer ? "multi buffer" : "single buffer");
        const NormalizeResult result = normalizeFile({source, "", multiBuffer, &table}, {});
        const int seconds =
            partlyNormalizedSeconds(result.error, "Cannot write the file \"" + source + "\": No space left on device.");
        ASSERT_GE(seconds, 0) << result.error;
        if (!multiBuffer) {
            // Blocks are written one by one: at least the stored part, at most what the disk holds.
            EXPECT_GE(seconds, static_cast<int>(kStored / kSlowBytesPerSecond));
            EXPECT_LE(seconds, static_cast<int>(256 * 1024 / kSlowBytesPerSecond));
            const Bytes after = readBytes(source);
            ASSERT_EQ(after.size(), kPlainDataStart + kRegion);
            for (std::size_t at = kPlainDataStart; at < kPlainDataStart + kStored; at += 2)
                ASSERT_EQ(get16(after, at), table[static_cast<std::size_t>(get16(stored, at) + 32768)]) << at;
        }
    }
}

// Other programs changing the file under the pass: POSIX systems let them; Windows does not while the
// pass holds the file open, which the Windows test below shows.
#ifndef _WIN32
TEST(NormalizeInPlace, SourceThatShrinksDuringThePassSaysUpToWhereItIsNormalized)
{
    struct Row {
        const char* name;
        bool inPlace;
    } rows[] = {{"in place", true}, {"into a target", false}};
    GainTable table;
    buildGainTable(2, table);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string source = folder.file("source.wav");
        const std::string target = folder.file("target.wav");
        writeBytes(source, slowWav(4 * kBlockBytes, 6));
        if (!row.inPlace)
            writeBytes(target, Bytes{'o', 'l', 'd'});
        // After the first block, the file loses all but 1000 bytes of its second block.
        ActAtFirstCheck shrink([&] { std::filesystem::resize_file(source, kPlainDataStart + kBlockBytes + 1000); });
        const NormalizeResult result =
            normalizeFile({source, row.inPlace ? "" : target, false, &table}, shrink.control);
        const std::string error =
            "Cannot read the file \"" + source + "\": it became shorter while it was being normalized.";
        if (row.inPlace) {
            EXPECT_EQ(partlyNormalizedSeconds(result.error, error), 32) << result.error; // 65536 bytes at 2000 a second
            EXPECT_EQ(result.error, error + "\r\nThe file is now partly normalized, up to 0:00:32 in the track, and "
                                            "should be restored from a copy.");
        } else {
            EXPECT_EQ(result.error, error) << "a source that only was read is not damaged";
            EXPECT_EQ(readBytes(target), (Bytes{'o', 'l', 'd'}));
            EXPECT_EQ(namesIn(folder.path()), (Names{"source.wav", "target.wav"}));
        }
    }
}

TEST(NormalizeInPlace, FailureBeforeAnyWriteLeavesTheFileUnchangedAndSaysOnlyWhy)
{
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    writeBytes(source, slowWav(4 * kBlockBytes, 7));
    // The file is cut inside its first block after the pass located the data and before it read
    // that block (the start time is read in between): nothing was written, so nothing is partly
    // normalized.
    GainTable table;
    buildGainTable(2, table);
    PassControl control;
    bool cut = false;
    control.clock = [&] {
        if (!cut) {
            cut = true;
            std::filesystem::resize_file(source, kPlainDataStart + 1000);
        }
        return 0.0;
    };
    const NormalizeResult result = normalizeFile({source, "", false, &table}, control);
    EXPECT_EQ(result.error,
              "Cannot read the file \"" + source + "\": it became shorter while it was being normalized.");
}

TEST(NormalizeInPlace, SourceDeletedOrReplacedDuringThePassIsReported)
{
    struct Row {
        const char* name;
        std::function<void(const TempFolder&, const std::string&)> act;
    } rows[] = {
        {"deleted", [](const TempFolder&, const std::string& source) { std::filesystem::remove(source); }},
        {"replaced by another file",
         [](const TempFolder& folder, const std::string& source) {
             writeBytes(folder.file("other.wav"), slowWav(1000, 9));
             std::filesystem::rename(folder.file("other.wav"), source);
         }},
    };
    GainTable table;
    buildGainTable(2, table);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string source = folder.file("source.wav");
        writeBytes(source, slowWav(4 * kBlockBytes, 8));
        ActAtFirstCheck act([&] { row.act(folder, source); });
        const NormalizeResult result = normalizeFile({source, "", false, &table}, act.control);
        EXPECT_FALSE(result.completed()) << "never \"successfully normalized\"";
        EXPECT_EQ(result.error, "The file \"" + source +
                                    "\" was deleted or replaced while it was being normalized: "
                                    "the file now under this name does not hold the result.");
    }

    // The same file under another name (a link) is no replacement.
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    writeBytes(source, slowWav(4 * kBlockBytes, 8));
    std::filesystem::create_symlink(source, folder.file("link.wav"));
    EXPECT_TRUE(normalizeFile({folder.file("link.wav"), "", false, &table}, {}).completed());
}
#else
TEST(NormalizeInPlace, OthersCannotShortenDeleteOrReplaceTheSourceDuringThePass)
{
    struct Row {
        const char* name;
        bool inPlace;
        std::function<void(const TempFolder&, const std::string&)> act;
    } rows[] = {
        {"shortened, in place", true,
         [](const TempFolder&, const std::string& source) {
             std::filesystem::resize_file(pathFromUtf8(source), kPlainDataStart + 1000);
         }},
        {"shortened, into a target", false,
         [](const TempFolder&, const std::string& source) {
             std::filesystem::resize_file(pathFromUtf8(source), kPlainDataStart + 1000);
         }},
        {"deleted", true,
         [](const TempFolder&, const std::string& source) { std::filesystem::remove(pathFromUtf8(source)); }},
        {"replaced by another file", true,
         [](const TempFolder& folder, const std::string& source) {
             writeBytes(folder.file("other.wav"), slowWav(1000, 9));
             std::filesystem::rename(folder.path() / "other.wav", pathFromUtf8(source));
         }},
    };
    GainTable table;
    buildGainTable(2, table);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string source = folder.file("source.wav");
        const Bytes original = slowWav(4 * kBlockBytes, 8);
        writeBytes(source, original);
        bool refused = false;
        ActAtFirstCheck act([&] {
            try {
                row.act(folder, source);
            } catch (const std::filesystem::filesystem_error&) {
                refused = true;
            }
        });
        const NormalizeResult result =
            normalizeFile({source, row.inPlace ? "" : folder.file("target.wav"), false, &table}, act.control);
        EXPECT_GT(act.reports, 0) << "the pass reached a check";
        EXPECT_TRUE(refused) << "the system let another program change the file";
        EXPECT_TRUE(result.completed()) << result.error;
        EXPECT_EQ(readBytes(source).size(), original.size());
    }
}
#endif

TEST(NormalizeGain, FullScaleOfTheFormatSetsTheGain)
{
    struct Row {
        const char* name;
        SampleFormat format;
        double minPeak, maxPeak;
        double gain;
    } rows[] = {
        {"8-bit: 127 and -128 around 128", {SampleEncoding::Unsigned, 1, 8}, -64, 63, 2},
        {"8-bit, the positive side", {SampleEncoding::Unsigned, 1, 8}, -10, 100, 1.27},
        {"24-bit", {SampleEncoding::Signed, 3, 24}, -4194304, 1000, 2},
        {"24-bit, the positive side", {SampleEncoding::Signed, 3, 24}, -100, 4194304, 8388607.0 / 4194304},
        {"32-bit", {SampleEncoding::Signed, 4, 32}, -1073741824, 1073741823, 2},
        {"20 valid bits in 24", {SampleEncoding::Signed, 3, 20}, -100, 4194304, 8388592.0 / 4194304},
        {"float: 1 and -1", {SampleEncoding::Float, 4, 32}, -0.5, 0.25, 2},
        {"float past full scale attenuates", {SampleEncoding::Float, 8, 64}, -2, 1.5, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GainDecision decision = chooseGain(row.minPeak, row.maxPeak, 100, 0, fullScaleOf(row.format));
        EXPECT_EQ(decision.kind, GainDecision::Normalize);
        EXPECT_DOUBLE_EQ(decision.gain, row.gain);
    }
    EXPECT_EQ(chooseGain(-1, 0.999, 100, 0.5f, fullScaleOf({SampleEncoding::Float, 4, 32})).kind,
              GainDecision::NotRequired);
    EXPECT_EQ(chooseGain(0, 0, 100, 5, fullScaleOf({SampleEncoding::Float, 4, 32})).kind, GainDecision::Silent);
}

TEST(NormalizeMapping, EachFormatRoundsTiesToEvenClampsOrMultiplies)
{
    using E = SampleEncoding;
    struct Row {
        const char* name;
        SampleFormat format;
        double gain;
        double input; // as stored (8-bit counted from 128)
        double output;
    } rows[] = {
        {"8-bit 0.5 rounds to even", {E::Unsigned, 1, 8}, 0.5, 1, 0},
        {"8-bit 1.5 rounds to even", {E::Unsigned, 1, 8}, 0.5, 3, 2},
        {"8-bit clamps at 127", {E::Unsigned, 1, 8}, 2, 100, 127},
        {"8-bit inverting -128 clamps", {E::Unsigned, 1, 8}, -1, -128, 127},
        {"24-bit 2.5 rounds to even", {E::Signed, 3, 24}, 0.5, 5, 2},
        {"24-bit -2.5 rounds to even", {E::Signed, 3, 24}, 0.5, -5, -2},
        {"24-bit clamps, never wraps", {E::Signed, 3, 24}, 2, 5000000, 8388607},
        {"24-bit clamps below", {E::Signed, 3, 24}, 2, -5000000, -8388608},
        {"32-bit clamps", {E::Signed, 4, 32}, 1.5, 2147483647.0, 2147483647.0},
        {"32-bit inverting the minimum clamps", {E::Signed, 4, 32}, -1, -2147483648.0, 2147483647.0},
        {"32-bit exact large product", {E::Signed, 4, 32}, 0.5, 2147483647.0, 1073741824.0},
        {"20 in 24: steps of 16, a tie to even", {E::Signed, 3, 20}, 0.5, 48, 32},
        {"20 in 24: clamps at the top step", {E::Signed, 3, 20}, 4, 8388592, 8388592},
        {"12 in 16", {E::Signed, 2, 12}, 3, 16, 48},
        {"12 in 16 clamps", {E::Signed, 2, 12}, 3, 30000, 32752},
        {"float multiplies", {E::Float, 4, 32}, 2, 0.75, 1.5},
        {"float is not clipped", {E::Float, 8, 64}, 10, -0.5, -5},
        {"float in its own precision", {E::Float, 4, 32}, 1.0 / 3, 1, static_cast<double>(1.0f / 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RefFormat ref = refOf(row.format);
        for (const SampleKernels kernels : {SampleKernels::Best, SampleKernels::Portable}) {
            useSampleKernels(kernels);
            // One sample alone and the same sample inside a long run.
            for (const std::size_t count : {std::size_t(1), std::size_t(100)}) {
                Bytes bytes(count * static_cast<std::size_t>(ref.bytes));
                for (std::size_t i = 0; i < count; ++i)
                    refStore(ref, bytes.data() + i * static_cast<std::size_t>(ref.bytes), row.input);
                SampleMapping(row.format, row.gain).map(bytes.data(), count);
                for (std::size_t i = 0; i < count; ++i)
                    EXPECT_EQ(refLoad(ref, bytes.data() + i * static_cast<std::size_t>(ref.bytes)), row.output);
            }
        }
        useSampleKernels(SampleKernels::Best);
    }
    // Not-a-number and the infinities stay what they are.
    const RefFormat f32{true, 4, 32};
    Bytes specials(12);
    refStore(f32, specials.data(), NAN);
    refStore(f32, specials.data() + 4, INFINITY);
    refStore(f32, specials.data() + 8, -INFINITY);
    SampleMapping({E::Float, 4, 32}, 0.5).map(specials.data(), 3);
    EXPECT_TRUE(std::isnan(refLoad(f32, specials.data())));
    EXPECT_EQ(refLoad(f32, specials.data() + 4), INFINITY);
    EXPECT_EQ(refLoad(f32, specials.data() + 8), -INFINITY);
}

struct FormatRow {
    FormatCase format;
    const char* shape;
    bool multiBuffer;
    bool inPlace;
    double gain;
    SampleKernels kernels;
};

std::string formatRowText(const FormatRow& row)
{
    return std::string(row.format.name) + "_" + row.shape + (row.multiBuffer ? "_multi" : "_single") +
           (row.inPlace ? "_in_place" : "_target") + (row.kernels == SampleKernels::Portable ? "_portable" : "");
}

std::string formatRowName(const ::testing::TestParamInfo<FormatRow>& info)
{
    return formatRowText(info.param);
}

void PrintTo(const FormatRow& row, std::ostream* out)
{
    *out << formatRowText(row);
}

class NormalizeFormats : public ::testing::TestWithParam<FormatRow> { };

// Every format through both strategies, in place and into a target: the region holds whole groups
// (multi buffer), whole blocks, a tail of samples and a last partial sample, or less than a block;
// a chunk follows it.
TEST_P(NormalizeFormats, OutputIsByteExact)
{
    const FormatRow& row = GetParam();
    useSampleKernels(row.kernels);
    const RefFormat ref = refOf(row.format.sample);
    const std::size_t size = static_cast<std::size_t>(ref.bytes);
    const std::size_t blockSamples = blockBytesFor(row.format.sample) / size;
    const std::size_t samples = std::string(row.shape) == "short" ? blockSamples / 3
                                : row.multiBuffer                 ? kGroupBlocks * blockSamples + 3 * blockSamples + 777
                                                                  : 3 * blockSamples + 777;
    Bytes region = refRandomRegion(ref, samples, 21);
    const FullScale scale = fullScaleOf(row.format.sample);
    refStore(ref, region.data(), scale.minimum); // to be clamped by the gains above 1 and below 0
    refStore(ref, region.data() + size, scale.maximum);
    region.insert(region.end(), size - 1, 0x5A); // the last partial sample
    WavSpec spec;
    spec.format = row.format.body;
    spec.region = region;
    putChunk(spec.before, "LIST", Bytes{'I', 'N', 'F', 'O', 'd', 'a', 't', 'a'});
    putChunk(spec.after, "LIST", Bytes{'I', 'N', 'F', 'O', 'a', 'f', 't', 'r'});
    const Bytes file = buildWav(spec);
    const std::size_t dataStart = file.size() - region.size() - spec.after.size();

    Bytes expected = file;
    for (std::size_t i = 0; i < samples; ++i) {
        unsigned char* at = expected.data() + dataStart + i * size;
        refStore(ref, at, refMapped(ref, refLoad(ref, at), row.gain));
    }
    // A target is the source with its samples mapped: the partial sample and the chunk after the
    // region follow unchanged, as they stay in place.

    TempFolder folder;
    const std::string source = folder.file("source.wav");
    const std::string target = folder.file("target.wav");
    writeBytes(source, file);
    const SampleMapping mapping(row.format.sample, row.gain);
    NormalizeJob job{source, row.inPlace ? std::string() : target, row.multiBuffer, nullptr, &mapping};
    const NormalizeResult result = normalizeFile(job, PassControl{});
    useSampleKernels(SampleKernels::Best);
    ASSERT_TRUE(result.completed()) << result.error;
    const Bytes output = readBytes(row.inPlace ? source : target);
    ASSERT_EQ(output.size(), expected.size());
    const auto differ = std::mismatch(expected.begin(), expected.end(), output.begin()).first;
    const auto at = static_cast<std::size_t>(differ - expected.begin());
    EXPECT_EQ(differ, expected.end()) << "first different byte " << at << ", region sample "
                                      << (at >= dataStart ? (at - dataStart) / size : 0);
    if (!row.inPlace) {
        EXPECT_EQ(readBytes(source), file) << "the source is only read";
    }
}

std::vector<FormatRow> formatRows()
{
    std::vector<FormatRow> rows;
    for (const FormatCase& format : formatCases()) {
        for (const SampleKernels kernels : {SampleKernels::Best, SampleKernels::Portable}) {
            rows.push_back({format, "groups_blocks_tail", true, false, 1.37, kernels});
            rows.push_back({format, "groups_blocks_tail", true, true, 0.5, kernels});
            rows.push_back({format, "blocks_tail", false, false, -1, kernels});
            rows.push_back({format, "short", false, true, 2.5, kernels});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Formats, NormalizeFormats, ::testing::ValuesIn(formatRows()), formatRowName);

TEST(NormalizePass, AFileThatChangedFormatSinceTheScanIsNotRewritten)
{
    TempFolder folder;
    const std::string path = folder.file("changed.wav");
    WavSpec spec;
    spec.region = samplesBytes({100, -100, 200, -200});
    const Bytes sixteen = buildWav(spec);
    writeBytes(path, sixteen);
    const SampleMapping mapping({SampleEncoding::Signed, 3, 24}, 2);
    const NormalizeResult result = normalizeFile({path, "", false, nullptr, &mapping}, PassControl{});
    EXPECT_EQ(result.error, "The file \"" + path + "\" has changed since it was scanned: it now holds 16bit samples.");
    EXPECT_EQ(readBytes(path), sixteen);
}

TEST(NormalizePass, Rf64TargetKeepsTheSourceHeaderBytes)
{
    TempFolder folder;
    const std::string source = folder.file("rf64.wav");
    const std::string target = folder.file("out.wav");
    std::filesystem::copy_file(fixturePath("rf64.wav"), source);
    const Bytes before = readBytes(source);
    const ScanResult scan = scanPeaks(source, PassControl{});
    ASSERT_TRUE(scan.ok());
    const GainDecision gain = chooseGain(scan.minPeak, scan.maxPeak, 100, 0, fullScaleOf(scan.format));
    const SampleMapping mapping(scan.format, gain.gain);
    ASSERT_TRUE(normalizeFile({source, target, true, nullptr, &mapping}, PassControl{}).completed());
    const Bytes after = readBytes(target);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 80, after.begin())) << "RF64, ds64, fmt and data headers";
    const ScanResult again = scanPeaks(target, PassControl{});
    EXPECT_TRUE(again.minPeak == -32768 || again.maxPeak == 32767);
}

std::uint64_t getLittle(const Bytes& b, std::size_t at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
    return value;
}

void setLittle(Bytes& b, std::size_t at, std::uint64_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        b[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

TEST_F(NormalizeInto, TheTargetsSizeFieldsDescribeTheTargetAndInPlaceTheHeaderStays)
{
    struct Row {
        const char* name;
        std::function<Bytes()> make;
    };
    auto plain = [](std::optional<std::uint32_t> dataSize, std::size_t regionBytes) {
        WavSpec spec;
        spec.region = randomBytes(regionBytes, 4);
        spec.dataSize = dataSize;
        return buildWav(spec);
    };
    const Row rows[] = {
        {"a data size of 40000 over 4000 bytes", [&] { return plain(40000, 4000); }},
        {"a data size of all ones", [&] { return plain(0xFFFFFFFFu, 4000); }},
        {"a RIFF size of 20",
         [&] {
             Bytes b = plain(std::nullopt, 4000);
             setLittle(b, 4, 20, 4);
             return b;
         }},
        {"an odd region with a chunk after it",
         [&] {
             WavSpec spec;
             spec.region = randomBytes(4001, 5);
             spec.after = Bytes{0};
             putChunk(spec.after, "LIST", Bytes{'I', 'N', 'F', 'O'});
             return buildWav(spec);
         }},
        {"an RF64 file whose ds64 gives 2^62 bytes of data",
         [&] {
             WavSpec spec;
             spec.riff = "RF64";
             spec.region = randomBytes(4000, 6);
             spec.dataSize = 0xFFFFFFFFu;
             Bytes ds64;
             for (std::uint64_t v : {std::uint64_t(1) << 62, std::uint64_t(1) << 62, std::uint64_t(1000)}) {
                 for (int k = 0; k < 8; ++k)
                     ds64.push_back(static_cast<unsigned char>(v >> (8 * k)));
             }
             put32(ds64, 0);
             spec.ds64 = ds64;
             return buildWav(spec);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes original = row.make();
        MemorySource memory(original.data(), original.size());
        const WavLayout layout = inspectBytes(memory);
        ASSERT_TRUE(layout.ok());
        writeBytes(source, original);
        ASSERT_TRUE(run().completed());
        const Bytes out = readBytes(target);
        ASSERT_EQ(out.size(), original.size());
        const std::size_t sizeAt = static_cast<std::size_t>(layout.data.tagOffset + 4);
        if (layout.rf64) {
            const auto ds64 = static_cast<std::size_t>(layout.ds64Offset);
            EXPECT_EQ(getLittle(out, 4, 4), 0xFFFFFFFFu) << "the 64-bit sizes stand for these";
            EXPECT_EQ(getLittle(out, sizeAt, 4), 0xFFFFFFFFu);
            EXPECT_EQ(getLittle(out, ds64 + 8, 8), out.size() - 8) << "ds64 RIFF size";
            EXPECT_EQ(getLittle(out, ds64 + 16, 8), layout.data.length) << "ds64 data size";
        } else {
            EXPECT_EQ(getLittle(out, 4, 4), out.size() - 8) << "RIFF size";
            EXPECT_EQ(getLittle(out, sizeAt, 4), layout.data.length) << "data size";
        }
        // Every other byte of the header is the source's.
        Bytes header(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(layout.data.dataStart));
        Bytes sourceHeader(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(layout.data.dataStart));
        for (Bytes* h : {&header, &sourceHeader}) {
            for (std::size_t at : {std::size_t(4), sizeAt})
                setLittle(*h, at, 0, 4);
            if (layout.rf64) {
                setLittle(*h, static_cast<std::size_t>(layout.ds64Offset) + 8, 0, 8);
                setLittle(*h, static_cast<std::size_t>(layout.ds64Offset) + 16, 0, 8);
            }
        }
        EXPECT_EQ(header, sourceHeader);
        MemorySource written(out.data(), out.size());
        EXPECT_EQ(inspectBytes(written).data.length, layout.data.length) << "the target reads as it is";

        ASSERT_TRUE(run(true).completed());
        const Bytes inPlace = readBytes(source);
        EXPECT_TRUE(std::equal(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(layout.data.dataStart),
                               inPlace.begin()))
            << "in place the samples are all the pass may change";
    }
}

TEST_F(NormalizeInto, ALeftoverOfAKilledPassIsRemovedAndOneHeldByAnotherPassIsLeftAlone)
{
    writeBytes(source, makeTestWav(3 * kB, 5).bytes);
    const std::string partial = temporaryTargetPath(target);
    EXPECT_EQ(partial, target + ".quorvel-partial.tmp");

    // What a killed pass leaves: the whole length, held by nobody.
    writeBytes(partial, Bytes(3 * kB, 0x77));
    const NormalizeResult swept = run();
    ASSERT_TRUE(swept.completed()) << swept.error;
    EXPECT_EQ(swept.notes, "The unfinished file \"" + partial + "\" of an earlier pass was removed.");
    EXPECT_EQ(namesIn(folder.path()), (Names{"out.wav", "source.wav"}));
    EXPECT_NE(statisticsText(PassStatistics{1, 1, 200, true, 0, swept.notes}, kPoint).find(swept.notes),
              std::string::npos)
        << "the statistics say so";
    EXPECT_TRUE(run().notes.empty()) << "nothing to remove the next time";

    // Another pass writing the same target holds its file: it is neither removed nor written.
    const Bytes done = readBytes(target);
    BinaryFile other;
    bool existed = true;
    ASSERT_FALSE(other.openHeld(partial, existed));
    EXPECT_FALSE(existed);
    ASSERT_FALSE(other.writeAt(0, "busy", 4));
    const NormalizeResult refused = run();
    EXPECT_EQ(refused.error, "Cannot create the file \"" + target + "\": another pass is writing it.");
    EXPECT_EQ(readBytes(partial), (Bytes{'b', 'u', 's', 'y'}));
    EXPECT_EQ(readBytes(target), done);
    other.close();
    EXPECT_TRUE(run().completed());
    EXPECT_EQ(namesIn(folder.path()), (Names{"out.wav", "source.wav"}));
}

// Only POSIX systems let another program replace a file that the pass holds open.
#ifndef _WIN32
TEST_F(NormalizeInto, TheSourceReplacedDuringAPassIntoATargetIsNamedInTheNotes)
{
    writeBytes(source, slowWav(4 * kBlockBytes, 8));
    const Bytes original = readBytes(source);
    ActAtFirstCheck replace([&] {
        writeBytes(folder.file("other.wav"), slowWav(1000, 9));
        std::filesystem::rename(folder.file("other.wav"), source);
    });
    const NormalizeResult result = run(false, replace.control);
    ASSERT_TRUE(result.completed()) << result.error;
    EXPECT_EQ(result.notes, "The source \"" + source +
                                "\" was deleted or replaced during the pass: the target holds the normalized sound "
                                "of the file that was open when the pass began.");
    EXPECT_EQ(readBytes(target).size(), original.size()) << "the target is the file that was open";
}
#endif

#ifndef _WIN32
TEST_F(NormalizeInto, AReplacedTargetKeepsItsModeAndGroupAndANewOneTakesTheSourcesMode)
{
    struct Row {
        const char* name;
        std::filesystem::perms sourceMode;
        std::optional<std::filesystem::perms> targetMode; // an old target's
        std::filesystem::perms expected;
    } rows[] = {
        {"a new target from a 0600 source", std::filesystem::perms(0600), std::nullopt, std::filesystem::perms(0600)},
        {"a new target from a 0664 source", std::filesystem::perms(0664), std::nullopt, std::filesystem::perms(0664)},
        {"a replaced 0640 target", std::filesystem::perms(0644), std::filesystem::perms(0640),
         std::filesystem::perms(0640)},
        {"a replaced 0444 target", std::filesystem::perms(0600), std::filesystem::perms(0444),
         std::filesystem::perms(0444)},
    };
    constexpr gid_t kOtherGroup = 65534; // nogroup; root may give any group
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(target);
        writeBytes(source, makeTestWav(kB, 3).bytes);
        std::filesystem::permissions(source, row.sourceMode);
        const bool mayChangeGroup = ::geteuid() == 0;
        if (row.targetMode) {
            writeBytes(target, Bytes{'o', 'l', 'd'});
            std::filesystem::permissions(target, *row.targetMode);
            if (mayChangeGroup) {
                ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), kOtherGroup), 0);
            }
        }
        ASSERT_TRUE(run().completed());
        EXPECT_EQ(std::filesystem::status(target).permissions(), row.expected);
        struct stat info { };
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        if (row.targetMode && mayChangeGroup) {
            EXPECT_EQ(info.st_gid, kOtherGroup) << "the old target's group";
        } else if (!row.targetMode) {
            EXPECT_EQ(info.st_gid, ::getegid());
        }
    }
}
#endif

TEST(NormalizeTexts, StatisticsAndQuestionsReadAsTheUserSeesThem)
{
    EXPECT_EQ(statisticsText(123.456f, 87.0f, 32768.0 / 30000 * 100, true, kPoint),
              "WAV file was successfully normalized. Stats:\r\n\r\n"
              "Applied amplification: 109.23% (+0.77 dB)\r\n"
              "Average scanning throughput: 123.46MB/s\r\n"
              "Average normalization throughput: 87MB/s\r\n"
              "Buffer: 4096KB (multi buffer)");
    EXPECT_EQ(statisticsText(0.125f, 1.5f, 200, false, kComma), "WAV file was successfully normalized. Stats:\r\n\r\n"
                                                                "Applied amplification: 200% (+6,02 dB)\r\n"
                                                                "Average scanning throughput: 0,12MB/s\r\n"
                                                                "Average normalization throughput: 1,5MB/s\r\n"
                                                                "Buffer: 64KB (single buffer)");
    EXPECT_EQ(abortQuestionText(true, "track.wav"),
              "Aborting normalization is not recommended. track.wav will be left partly normalized: the part done "
              "so far is changed, the rest is not.\r\n"
              "                      Really abort normalization?");
    EXPECT_EQ(abortQuestionText(false, "out.wav"), "Aborting normalization writes nothing: out.wav stays as it was.\r\n"
                                                   "                      Really abort normalization?")
        << "into a target nothing is damaged";
    EXPECT_EQ(overwriteQuestionText("out.wav"), "The file out.wav already exists, overwrite it?");
    EXPECT_EQ(notRequiredText(""), "Normalization is not required");
    EXPECT_EQ(notRequiredText("out.wav"), "Normalization is not required: nothing was written to out.wav.");
}

TEST(NormalizeTexts, StatisticsGiveTheGainInDecibelsAndWarnOfLoudGainsAndClipping)
{
    struct Row {
        const char* name;
        double amplification;
        std::uint64_t fullScaleSamples;
        const char* amplificationLine;
        const char* warnings; // the lines after the buffer line
    } rows[] = {
        {"a plain gain", 200, 0, "Applied amplification: 200% (+6.02 dB)", ""},
        {"a lowering gain", 1, 0, "Applied amplification: 1% (-40.00 dB)", ""},
        {"an inverting gain", -50, 0, "Applied amplification: -50% (inverted, -6.02 dB)", ""},
        {"silence", 0, 0, "Applied amplification: 0% (silenced)", ""},
        {"exactly +40 dB is no warning", 10000, 0, "Applied amplification: 10000% (+40.00 dB)", ""},
        {"above +40 dB warns", 20000, 0, "Applied amplification: 20000% (+46.02 dB)",
         "\r\nWarning: a gain of +46.0 dB raises the noise of the recording as much as its sound."},
        {"clipped samples are counted", 150, 1234, "Applied amplification: 150% (+3.52 dB)",
         "\r\nWarning: 1234 samples were already at full scale: the source is clipped there, and no gain restores "
         "it."},
        {"one clipped sample", 150, 1, "Applied amplification: 150% (+3.52 dB)",
         "\r\nWarning: 1 sample was already at full scale: the source is clipped there, and no gain restores it."},
        {"a huge float gain in scientific notation", 7.1362384635298e46, 0,
         "Applied amplification: 7.136238e+46% (+897.07 dB)",
         "\r\nWarning: a gain of +897.1 dB raises the noise of the recording as much as its sound."},
        {"a tiny gain is not 0", 1e-298, 0, "Applied amplification: 1e-298% (-6000.00 dB)", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassStatistics statistics;
        statistics.scanThroughput = 1;
        statistics.normalizeThroughput = 2;
        statistics.amplification = row.amplification;
        statistics.multiBuffer = false;
        statistics.fullScaleSamples = row.fullScaleSamples;
        EXPECT_EQ(statisticsText(statistics, kPoint),
                  std::string("WAV file was successfully normalized. Stats:\r\n\r\n") + row.amplificationLine +
                      "\r\nAverage scanning throughput: 1MB/s\r\n"
                      "Average normalization throughput: 2MB/s\r\n"
                      "Buffer: 64KB (single buffer)" +
                      row.warnings);
    }
}

TEST(NormalizeTexts, APassInPlaceThatLowersOrInvertsAsksFirst)
{
    struct Row {
        const char* name;
        double gain;
        const char* question; // empty: no question
    } rows[] = {
        {"1 % lowers by 40 dB", 0.01,
         "This lowers the level of track.wav by 40.0 dB and replaces the original. Go on?"},
        {"half", 0.5, "This lowers the level of track.wav by 6.0 dB and replaces the original. Go on?"},
        {"0 % silences", 0, "This silences track.wav and replaces the original. Go on?"},
        {"-100 % inverts", -1, "This inverts the waveform of track.wav and replaces the original. Go on?"},
        {"-50 % inverts and lowers", -0.5,
         "This inverts the waveform of track.wav, lowers its level by 6.0 dB, and replaces the original. Go on?"},
        {"-200 % inverts and raises", -2,
         "This inverts the waveform of track.wav, raises its level by 6.0 dB, and replaces the original. Go on?"},
        {"a raising gain asks nothing", 2, ""},
        {"the identity asks nothing", 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(destructiveQuestionText(row.gain, "track.wav", kPoint), row.question);
    }
    EXPECT_EQ(destructiveQuestionText(0.5, "a.wav", kComma),
              "This lowers the level of a.wav by 6,0 dB and replaces the original. Go on?");
}

TEST(NormalizeGain, AGainGivenDirectlyPassesTheSameToleranceTest)
{
    EXPECT_EQ(decideGain(1.02, 5).kind, GainDecision::NotRequired);
    EXPECT_EQ(decideGain(1.02, 0).kind, GainDecision::Normalize);
    const GainDecision half = decideGain(0.5, 5);
    EXPECT_EQ(half.kind, GainDecision::Normalize);
    EXPECT_DOUBLE_EQ(half.amplification, 50);
    EXPECT_EQ(decideGain(INFINITY, 5).kind, GainDecision::OutOfRange);
    EXPECT_EQ(decideGain(2, 5).amplification, chooseGain(-16384, 0, 100, 5).amplification);
}

} // namespace

// The normalizer on the system's own paths: a file named outside the system's 8-bit code page opens,
// scans and normalizes; folders and devices are refused as source and as target; a file whose data
// lies past 4 GiB is read and rewritten at its own offsets. Under Wine these run the Win32 code.
#include "sparse_file.h"
#include "wav/normalize.h"
#include "wav/peak_scan.h"
#include "wav/wav_reader.h"
#include "wav_test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

const NumberFormat kPoint{".", ","};
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Samples that rise to -16384 and 16383 once each, so a gain of 2 reaches full scale.
std::vector<std::int16_t> halfScaleSamples(std::size_t count)
{
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 37 % 20001) - 10000);
    samples[count / 3] = -16384;
    samples[2 * count / 3] = 16383;
    return samples;
}

std::vector<std::int16_t> doubled(const std::vector<std::int16_t>& samples)
{
    std::vector<std::int16_t> out;
    for (std::int16_t s : samples)
        out.push_back(static_cast<std::int16_t>(std::clamp(s * 2, -32768, 32767)));
    return out;
}

TEST(WavPaths, AFileNamedOutsideTheCodePageOpensScansAndNormalizes)
{
    TempFolder folder("quorvel-Aufnahmen – Записи-");
    const std::string name = "Müller – Концерт.wav";
    const std::string source = folder.file(name);
    const std::vector<std::int16_t> samples = halfScaleSamples(3 * kBlockSamples + 11);
    WavSpec spec;
    spec.region = samplesBytes(samples);
    writeBytes(source, buildWav(spec));

    const InspectOutcome opened = inspectWav(source, "", kPoint);
    ASSERT_TRUE(opened.ok()) << opened.message;
    EXPECT_EQ(opened.info.WavInfo1, source) << "the full path, letter for letter";
    EXPECT_EQ(inspectWav(source, name, kPoint).info.WavInfo1, name);

    const ScanResult scan = scanPeaks(source, PassControl{});
    ASSERT_TRUE(scan.ok()) << scan.error;
    EXPECT_EQ(scan.minPeak, -16384);
    EXPECT_EQ(scan.maxPeak, 16383);

    GainTable table;
    buildGainTable(chooseGain(scan.minPeak, scan.maxPeak, 100, 6).gain, table);
    const std::string target = folder.file("Müller – Концерт (нормализовано).wav");
    ASSERT_EQ(checkTarget(source, target).kind, TargetCheck::Fresh);
    for (bool multiBuffer : {true, false}) {
        SCOPED_TRACE(multiBuffer ? "multi buffer" : "single buffer");
        const NormalizeResult into = normalizeFile({source, target, multiBuffer, &table}, PassControl{});
        ASSERT_TRUE(into.completed()) << into.error;
        spec.region = samplesBytes(doubled(samples));
        EXPECT_EQ(readBytes(target), buildWav(spec));
        spec.region = samplesBytes(samples);
    }
    EXPECT_EQ(checkTarget(source, target).kind, TargetCheck::NonEmpty);

    const NormalizeResult inPlace = normalizeFile({source, "", true, &table}, PassControl{});
    ASSERT_TRUE(inPlace.completed()) << inPlace.error;
    EXPECT_EQ(readBytes(source), readBytes(target));
}

// The objects that are no WAV file to read or write.
std::vector<std::pair<std::string, std::string>> notFiles(const TempFolder& folder)
{
    std::filesystem::create_directory(folder.path() / "folder.wav");
    std::vector<std::pair<std::string, std::string>> rows = {{"a folder", folder.file("folder.wav")}};
#ifdef _WIN32
    rows.insert(
        rows.end(),
        {{"the null device", "NUL"}, {"the console", "CON"}, {"a device name in a folder", folder.file("NUL")}});
#else
    rows.insert(rows.end(), {{"the null device", "/dev/null"}});
#endif
    return rows;
}

TEST(WavPaths, FoldersAndDevicesAreRefusedAsSource)
{
    TempFolder folder;
    GainTable table;
    buildGainTable(2, table);
    for (const auto& [name, path] : notFiles(folder)) {
        SCOPED_TRACE(name);
        const InspectOutcome opened = inspectWav(path, "", kPoint);
        EXPECT_FALSE(opened.ok());
        EXPECT_EQ(opened.layout.problem, WavProblem::CannotOpen);
        EXPECT_NE(opened.message.find("\"" + path + "\""), std::string::npos) << opened.message;
        EXPECT_FALSE(scanPeaks(path, PassControl{}).ok());
        EXPECT_FALSE(normalizeFile({path, "", true, &table}, PassControl{}).completed());
    }
}

TEST(WavPaths, FoldersAndDevicesAreRefusedAsTargetAndTheSourceStays)
{
    TempFolder folder;
    GainTable table;
    buildGainTable(2, table);
    const std::string source = folder.file("source.wav");
    WavSpec spec;
    spec.region = samplesBytes(halfScaleSamples(1000));
    const Bytes original = buildWav(spec);
    writeBytes(source, original);
    for (const auto& [name, path] : notFiles(folder)) {
        SCOPED_TRACE(name);
        const TargetCheck check = checkTarget(source, path);
        EXPECT_EQ(check.kind, TargetCheck::Failed);
        const NormalizeResult into = normalizeFile({source, path, true, &table}, PassControl{});
        EXPECT_FALSE(into.completed());
        EXPECT_EQ(into.error, "Cannot replace the file \"" + path + "\": " + check.error.reason + ".");
        EXPECT_EQ(readBytes(source), original);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "folder.wav"));
}

// A RIFF file whose data chunk starts `dataStart` bytes in, behind one JUNK chunk that holds only a
// hole, with its data size "up to the end of the file".
void writeFarWav(const std::string& path, std::uint64_t dataStart, const Bytes& region)
{
    ASSERT_TRUE(createSparseFile(path));
    Bytes head;
    putText(head, "RIFF");
    put32(head, 0xFFFFFFFFu);
    putText(head, "WAVE");
    putChunk(head, "fmt ", formatBody(2, 44100, 16));
    putText(head, "JUNK");
    const std::uint64_t junkBytes = dataStart - 8 - (head.size() + 4);
    ASSERT_LT(junkBytes, std::uint64_t{0xFFFFFFFF});
    ASSERT_EQ(junkBytes % 2, 0u);
    put32(head, static_cast<std::uint32_t>(junkBytes));
    Bytes dataHeader;
    putText(dataHeader, "data");
    put32(dataHeader, kSizeToEnd);

    BinaryFile file;
    ASSERT_FALSE(file.open(path, OpenMode::ReadWrite));
    ASSERT_FALSE(file.writeAt(0, head.data(), head.size()));
    ASSERT_FALSE(file.writeAt(dataStart - 8, dataHeader.data(), dataHeader.size()));
    ASSERT_FALSE(file.writeAt(dataStart, region.data(), region.size()));
    ASSERT_FALSE(file.close());
}

TEST(WavPaths, DataPastFourGibibytesIsScannedAndNormalizedInPlace)
{
    // The region runs across the 4 GiB mark: a whole group and some blocks and samples before it,
    // more after it.
    const std::uint64_t dataStart = 4 * kGiB - kGroupBytes - 2 * kBlockBytes + 2;
    const std::vector<std::int16_t> samples = halfScaleSamples(2 * kGroupBytes / 2 + 5 * kBlockSamples + 333);
    const Bytes region = samplesBytes(samples);
    const Bytes expected = samplesBytes(doubled(samples));
    const std::uint64_t length = dataStart + region.size();

    for (bool multiBuffer : {true, false}) {
        SCOPED_TRACE(multiBuffer ? "multi buffer" : "single buffer");
        TempFolder folder;
        const std::string path = folder.file("far.wav");
        writeFarWav(path, dataStart, region);
        if (HasFatalFailure())
            return;

        const InspectOutcome opened = inspectWav(path, "far.wav", kPoint);
        ASSERT_TRUE(opened.ok()) << opened.message;
        EXPECT_EQ(opened.layout.data.dataStart, dataStart);
        EXPECT_EQ(opened.layout.data.length, region.size());

        const ScanResult scan = scanPeaks(path, PassControl{});
        ASSERT_TRUE(scan.ok()) << scan.error;
        EXPECT_EQ(scan.minPeak, -16384);
        EXPECT_EQ(scan.maxPeak, 16383);
        EXPECT_EQ(scan.bytesRead, region.size());

        GainTable table;
        buildGainTable(2, table);
        double now = 0;
        std::vector<ProgressReport> reports;
        PassControl control;
        control.clock = [&] { return now += 1; }; // every check reports
        control.progress = [&](const ProgressReport& report) { reports.push_back(report); };
        const NormalizeResult pass = normalizeFile({path, "", multiBuffer, &table}, control);
        ASSERT_TRUE(pass.completed()) << pass.error;
        EXPECT_EQ(pass.fileLength, length);
        ASSERT_FALSE(reports.empty());
        for (const ProgressReport& report : reports) {
            EXPECT_GE(report.offset, dataStart);
            EXPECT_LT(report.offset, length);
            EXPECT_GE(report.percent, 99) << "offsets and length keep all 64 bits";
        }

        const std::string written = streamBytesAt(path, dataStart, expected.size());
        EXPECT_TRUE(written == std::string(expected.begin(), expected.end())) << "the region is doubled in place";
        EXPECT_EQ(std::filesystem::file_size(pathFromUtf8(path)), length);
        // Nothing landed where offsets cut to 32 bits would have put the bytes past 4 GiB: on the
        // header and the hole at the start of the file.
        EXPECT_EQ(streamBytesAt(path, 0, 4), "RIFF");
        EXPECT_EQ(streamBytesAt(path, 44, 1024), std::string(1024, '\0'));
        if (const auto allocated = allocatedBytes(path)) {
            EXPECT_LT(*allocated, 64 * 1024 * 1024u) << "the hole took disk room";
        }
    }
}

} // namespace

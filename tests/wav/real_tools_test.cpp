// Files that sox and ffmpeg write today, made while the test runs and long enough for every phase of
// the passes (groups of 4 MiB, blocks, a tail): each is described, scanned to the peaks of its samples, and
// normalized into a target and in place byte for byte as the reference arithmetic says. The tools
// come from scripts/setup.sh; the small committed fixtures (tests/wav/fixtures) cover the same
// headers without them.
#include "wav/normalize.h"
#include "wav/peak_scan.h"
#include "wav/wav_reader.h"

#include "wav_test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ToolFile {
    const char* name;
    std::string command; // OUT stands for the file to write
    SampleFormat sample;
    const char* channels;
    bool rf64;
};

std::vector<ToolFile> toolFiles()
{
    using E = SampleEncoding;
    // Each lasts long enough for more than one 4 MiB group.
    auto tone = [](int seconds) {
        return "ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) +
               ":sample_rate=48000 -af volume=0.6 -fflags +bitexact -flags:a +bitexact ";
    };
    return {
        {"sox_51_24bit", "sox -n -r 48000 -c 6 -b 24 OUT synth 6 sine 440 gain -4", {E::Signed, 3, 24}, "6Ch", false},
        {"sox_stereo_float",
         "sox -n -r 44100 -c 2 -b 32 -e floating-point OUT synth 13 sine 300 gain -2",
         {E::Float, 4, 32},
         "Stereo",
         false},
        {"sox_8bit", "sox -n -r 48000 -c 2 -b 8 OUT synth 48 sine 200 gain -8", {E::Unsigned, 1, 8}, "Stereo", false},
        {"sox_32bit",
         "sox -n -r 48000 -c 2 -b 32 -e signed-integer OUT synth 12 sine 500 gain -1",
         {E::Signed, 4, 32},
         "Stereo",
         false},
        {"ffmpeg_51_24bit", tone(6) + "-ac 6 -c:a pcm_s24le OUT", {E::Signed, 3, 24}, "6Ch", false},
        {"ffmpeg_51_float", tone(5) + "-ac 6 -c:a pcm_f32le OUT", {E::Float, 4, 32}, "6Ch", false},
        {"ffmpeg_stereo_double", tone(6) + "-ac 2 -c:a pcm_f64le OUT", {E::Float, 8, 64}, "Stereo", false},
        {"ffmpeg_rf64_16bit", tone(24) + "-ac 2 -c:a pcm_s16le -rf64 always OUT", kSixteenBit, "Stereo", true},
        {"ffmpeg_rf64_24bit", tone(6) + "-ac 6 -c:a pcm_s24le -rf64 always OUT", {E::Signed, 3, 24}, "6Ch", true},
    };
}

void PrintTo(const ToolFile& file, std::ostream* out)
{
    *out << file.name;
}

class RealToolFiles : public ::testing::TestWithParam<ToolFile> { };

TEST_P(RealToolFiles, AreDescribedScannedAndNormalizedByteForByte)
{
    const ToolFile& tool = GetParam();
    TempFolder folder;
    const std::string path = folder.file("made.wav");
    std::string command = tool.command;
    command.replace(command.find("OUT"), 3, "'" + path + "'");
    ASSERT_EQ(std::system(command.c_str()), 0) << command << " (scripts/setup.sh installs sox and ffmpeg)";
    const Bytes file = readBytes(path);

    const InspectOutcome outcome = inspectWav(path, "made.wav", NumberFormat{".", ","});
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(outcome.layout.format.sample, tool.sample);
    EXPECT_EQ(outcome.layout.rf64, tool.rf64);
    EXPECT_EQ(outcome.info.WavInfo3, depthText(tool.sample));
    EXPECT_EQ(outcome.info.WavInfo4, tool.channels);
    const DataChunk& data = outcome.layout.data;
    ASSERT_GT(data.length, kGroupBytes + 3 * kBlockBytes) << "long enough for groups, blocks and a tail";

    // The peaks of the samples as the reference reads them.
    const RefFormat ref = refOf(tool.sample);
    const auto size = static_cast<std::size_t>(ref.bytes);
    const auto start = static_cast<std::size_t>(data.dataStart);
    const std::size_t samples = static_cast<std::size_t>(data.length) / size;
    double low = 0;
    double high = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        const double v = refLoad(ref, file.data() + start + i * size);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    const ScanResult scan = scanPeaks(path, PassControl{});
    ASSERT_TRUE(scan.ok()) << scan.error;
    EXPECT_EQ(scan.minPeak, low);
    EXPECT_EQ(scan.maxPeak, high);
    EXPECT_LT(low, 0);
    EXPECT_GT(high, 0);

    // Normalized to full scale, into a target with one strategy and in place with the other.
    const GainDecision gain = chooseGain(scan.minPeak, scan.maxPeak, 100, 0, fullScaleOf(scan.format));
    ASSERT_EQ(gain.kind, GainDecision::Normalize);
    Bytes expected = file;
    for (std::size_t i = 0; i < samples; ++i) {
        unsigned char* at = expected.data() + start + i * size;
        refStore(ref, at, refMapped(ref, refLoad(ref, at), gain.gain));
    }
    const SampleMapping mapping(scan.format, gain.gain);
    const std::string target = folder.file("target.wav");
    ASSERT_TRUE(normalizeFile({path, target, false, nullptr, &mapping}, PassControl{}).completed());
    EXPECT_TRUE(readBytes(target) == expected) << "into a target, single buffer";
    ASSERT_TRUE(normalizeFile({path, "", true, nullptr, &mapping}, PassControl{}).completed());
    EXPECT_TRUE(readBytes(path) == expected) << "in place, multi buffer";
}

INSTANTIATE_TEST_SUITE_P(Tools, RealToolFiles, ::testing::ValuesIn(toolFiles()),
                         [](const ::testing::TestParamInfo<ToolFile>& info) { return std::string(info.param.name); });

} // namespace

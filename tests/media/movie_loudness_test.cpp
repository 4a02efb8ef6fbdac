// The loudness of a movie's audio tracks: files that ffmpeg writes as the test runs, holding a 1 kHz
// sine at -23 dBFS on every channel, are decoded and measured (directly and through `quorvel
// loudness`), with lossless and lossy codecs; non-media files and missing tracks give their message.
#include "media/audio_loudness.h"

#include "../cli/cli_run.h"
#include "media_tool_files.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

constexpr double kSineDbfs = -23.0;
// Lossless: the samples are the generated ones. Lossy coders at a high rate add quantization noise
// and round the level of their bands: a few hundredths of a dB on a lone sine, so a looser bound.
constexpr double kLosslessTolerance = 0.1;
constexpr double kLossyTolerance = 0.3;

std::string sineSource(int channels, int seconds)
{
    // The amplitude with a period in any locale, to the last digit of a double.
    char amplitude[64];
    const auto written = std::to_chars(amplitude, amplitude + sizeof amplitude, std::pow(10.0, kSineDbfs / 20));
    const std::string one = std::string(amplitude, written.ptr) + "*sin(2*PI*1000*t)";
    std::string expression = one;
    for (int c = 1; c < channels; ++c)
        expression += "|" + one;
    return "-f lavfi -i 'aevalsrc=" + expression + ":s=48000:d=" + std::to_string(seconds) + "'";
}

// A Matroska file with one track of the sine, the codec in ffmpeg's words.
std::string writeSine(const TempFolder& folder, const std::string& name, const std::string& codec, int channels,
                      int seconds = 6)
{
    const std::string path = folder.file(name);
    const std::string layout = channels == 6 ? " -channel_layout 5.1" : "";
    EXPECT_TRUE(media_test::run("ffmpeg -v error -y " + sineSource(channels, seconds) + layout + " -c:a " + codec +
                                " " + media_test::quoted(path)));
    return path;
}

// The loudness of the sine on these channels: every channel carries -23 LUFS as a stereo pair would
// share it, weighted by its position.
double expectedLoudness(int channels, std::uint32_t mask)
{
    double weight = 0;
    for (double w : channelWeights(channels, mask))
        weight += w;
    return kSineDbfs + 10 * std::log10(weight / 2);
}

TEST(MovieLoudness, SineTracksMeasureTheirLevel)
{
    struct Row {
        const char* name;
        std::string codec;
        int channels;
        std::uint32_t mask; // FFmpeg's speaker bits are the WAV header's
        double tolerance;
    };
    const Row rows[] = {
        {"flac_stereo", "flac -sample_fmt s32", 2, 0x3, kLosslessTolerance},
        {"pcm_stereo", "pcm_s24le", 2, 0x3, kLosslessTolerance},
        {"ac3_stereo", "ac3 -b:a 448k", 2, 0x3, kLossyTolerance},
        {"aac_stereo", "aac -b:a 256k", 2, 0x3, kLossyTolerance},
        {"flac_5_1", "flac -sample_fmt s32", 6, 0x60F, kLosslessTolerance},
        {"ac3_5_1", "ac3 -b:a 640k", 6, 0x60F, kLossyTolerance},
    };
    TempFolder folder("quorvel-movie-loudness-");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = writeSine(folder, std::string(row.name) + ".mkv", row.codec, row.channels);
        const media::AudioLoudnessResult result = media::measureAudioLoudness(path, std::nullopt);
        ASSERT_TRUE(result.ok()) << result.error;
        ASSERT_EQ(result.audioTracks, 1);
        ASSERT_EQ(result.tracks.size(), 1u);
        const media::TrackLoudness& track = result.tracks[0];
        EXPECT_EQ(track.track, 1);
        ASSERT_TRUE(track.error.empty()) << track.error;
        ASSERT_TRUE(track.figures.integrated);
        EXPECT_NEAR(*track.figures.integrated, expectedLoudness(row.channels, row.mask), row.tolerance);
        ASSERT_TRUE(track.figures.truePeak);
        EXPECT_NEAR(*track.figures.truePeak, kSineDbfs, row.tolerance);
        EXPECT_EQ(track.figures.sampleRate, 48000);
        EXPECT_NEAR(static_cast<double>(track.figures.frames) / 48000, 6.0, 0.1);
    }
}

TEST(MovieLoudness, AbortEndsThePassWithoutFigures)
{
    TempFolder folder("quorvel-movie-loudness-");
    const std::string path = writeSine(folder, "long.mkv", "pcm_s16le", 2, 30);
    int checks = 0;
    const media::AudioLoudnessResult result = media::measureAudioLoudness(path, std::nullopt, [&](double share) {
        EXPECT_GE(share, 0.0);
        EXPECT_LE(share, 1.0);
        return ++checks < 2;
    });
    EXPECT_TRUE(result.aborted);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.tracks.empty());
    EXPECT_EQ(checks, 2);
}

class MovieLoudnessCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TempFolder("quorvel-movie-loudness-");
        const std::string flac = writeSine(*s_folder, "one.mkv", "flac -sample_fmt s32", 2);
        const std::string ac3 = writeSine(*s_folder, "two.mkv", "ac3 -b:a 448k", 2);
        s_movie = s_folder->file("both.mkv");
        ASSERT_TRUE(media_test::run("ffmpeg -v error -y -i " + media_test::quoted(flac) + " -i " +
                                    media_test::quoted(ac3) + " -map 0:a -map 1:a -c copy " +
                                    media_test::quoted(s_movie)));
        s_text = s_folder->file("notes.txt");
        std::ofstream(s_text) << "These are no samples.\n";
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    static TempFolder* s_folder;
    static std::string s_movie;
    static std::string s_text;
};
TempFolder* MovieLoudnessCommand::s_folder = nullptr;
std::string MovieLoudnessCommand::s_movie;
std::string MovieLoudnessCommand::s_text;

TEST_F(MovieLoudnessCommand, JsonHasTheTracksUnderTheKeysOfWavFiles)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<int> tracks;
    };
    const Row rows[] = {
        {"every_track", {"loudness", "--json", s_movie}, {1, 2}},
        {"second_track", {"loudness", "--json", "--track", "2", s_movie}, {2}},
        {"first_track", {"loudness", "--json", "--track", "1", s_movie}, {1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliResult result = runCli(row.arguments);
        EXPECT_EQ(result.code, 0) << result.err;
        const nlohmann::json document = result.json();
        ASSERT_TRUE(document.is_object()) << result.out;
        const auto& files = document["files"];
        ASSERT_EQ(files.size(), row.tracks.size());
        for (std::size_t i = 0; i < row.tracks.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(files[i]["file"], s_movie);
            EXPECT_EQ(files[i]["track"], row.tracks[i]);
            for (const char* key : {"integrated_lufs", "loudness_range_lu", "true_peak_dbtp", "sample_peak_dbfs",
                                    "momentary_max_lufs", "short_term_max_lufs"})
                EXPECT_TRUE(files[i][key].is_number()) << key;
            const double tolerance = row.tracks[i] == 1 ? kLosslessTolerance : kLossyTolerance;
            EXPECT_NEAR(files[i]["integrated_lufs"].get<double>(), kSineDbfs, tolerance);
        }
    }
}

TEST_F(MovieLoudnessCommand, WhatCannotBeMeasuredIsNamed)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        std::string message; // on standard error
    };
    const Row rows[] = {
        {"not_media", {"loudness", s_text}, 2, s_text + ": not a WAV file: "},
        {"not_media_and_a_movie", {"loudness", s_text, s_movie}, 1, s_text + ": not a WAV file: "},
        {"no_such_track", {"loudness", "--track", "3", s_movie}, 2, "there is no audio track 3 (the file has 2)"},
        {"track_zero", {"loudness", "--track", "0", s_movie}, 2, "--track"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliResult result = runCli(row.arguments);
        EXPECT_EQ(result.code, row.code) << result.out << result.err;
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    }
}

} // namespace

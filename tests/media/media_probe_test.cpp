// The probe against files ffmpeg writes as the test runs: every stream's bytes and packets equal
// the sums over ffprobe's packets, the frame rates are the exact fractions the files were made at,
// the durations are within a frame of the length asked for, and bad files give a message naming the
// file instead of a crash.
#include "media/media_probe.h"

#include "media_tool_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>

namespace {

using media::Rational;
using media::StreamKind;
using media_test::MovieRecipe;

struct ProbeRow {
    const char* name;
    const char* file;
    MovieRecipe recipe;
    Rational rate;
    const char* videoCodec;
    std::vector<const char*> audioCodecs;
    int audioChannels;
    const char* subtitleCodec; // "" for none
    Rational sampleAspect;
    Rational displayAspect;
};

MovieRecipe recipe(std::string video, std::string audio, int channels, std::string subtitles, std::string rate)
{
    MovieRecipe r;
    r.video = std::move(video);
    r.audio = std::move(audio);
    r.audioChannels = channels;
    r.subtitles = std::move(subtitles);
    r.rate = std::move(rate);
    r.keyInterval = rate == "25" ? 25 : 24;
    return r;
}

std::vector<ProbeRow> probeRows()
{
    auto withSar = [](MovieRecipe r) {
        r.videoFilter = "setsar=4/3";
        return r;
    };
    auto withSecond = [](MovieRecipe r, std::string second) {
        r.secondAudio = std::move(second);
        return r;
    };
    return {
        {"mkv_h264_aac_srt_25",
         "a.mkv",
         recipe("libx264 -preset veryfast", "aac -b:a 96k", 2, "srt", "25"),
         {25, 1},
         "h264",
         {"aac"},
         2,
         "subrip",
         {1, 1},
         {16, 9}},
        {"mkv_hevc_ac3_51_ass_23976",
         "b.mkv",
         withSecond(recipe("libx265 -preset ultrafast", "ac3 -b:a 384k", 6, "ass", "24000/1001"), "libopus -b:a 64k"),
         {24000, 1001},
         "hevc",
         {"ac3", "opus"},
         6,
         "ass",
         {1, 1},
         {16, 9}},
        {"mp4_h264_aac_movtext_23976",
         "c.mp4",
         withSar(recipe("libx264 -preset veryfast", "aac -b:a 128k", 2, "mov_text", "24000/1001")),
         {24000, 1001},
         "h264",
         {"aac"},
         2,
         "mov_text",
         {4, 3},
         {64, 27}},
        {"mov_hevc_aac_25",
         "d.mov",
         recipe("libx265 -preset ultrafast", "aac -b:a 64k", 2, "", "25"),
         {25, 1},
         "hevc",
         {"aac"},
         2,
         "",
         {1, 1},
         {16, 9}},
        {"ts_h264_ac3_51_25",
         "e.ts",
         recipe("libx264 -preset veryfast", "ac3 -b:a 448k", 6, "", "25"),
         {25, 1},
         "h264",
         {"ac3"},
         6,
         "",
         {1, 1},
         {16, 9}},
        {"m2ts_hevc_aac_23976",
         "f.m2ts",
         recipe("libx265 -preset ultrafast", "aac -b:a 96k", 2, "", "24000/1001"),
         {24000, 1001},
         "hevc",
         {"aac"},
         2,
         "",
         {1, 1},
         {16, 9}},
        {"avi_h264_ac3_25",
         "g.avi",
         recipe("libx264 -preset ultrafast", "ac3 -b:a 192k", 2, "", "25"),
         {25, 1},
         "h264",
         {"ac3"},
         2,
         "",
         {1, 1},
         {16, 9}},
        {"webm_vp9_opus_25",
         "h.webm",
         recipe("libvpx-vp9 -deadline realtime -cpu-used 8", "libopus -b:a 64k", 2, "", "25"),
         {25, 1},
         "vp9",
         {"opus"},
         2,
         "",
         {1, 1},
         {16, 9}},
    };
}

void PrintTo(const ProbeRow& row, std::ostream* out)
{
    *out << row.name;
}

class ProbeToolFiles : public ::testing::TestWithParam<ProbeRow> { };

TEST_P(ProbeToolFiles, StreamsBytesRatesAndKeyFramesMatchFfprobe)
{
    const ProbeRow& row = GetParam();
    TempFolder folder("quorvel-media-");
    MovieRecipe r = row.recipe;
    if (std::string(row.file).ends_with(".m2ts"))
        r.format = "mpegts -mpegts_m2ts_mode 1";
    const std::string file = media_test::writeMovie(folder, row.file, r);

    const auto reference = media_test::ffprobeStreams(folder, file);
    const media::ProbeResult result = media::probeFile(file);
    ASSERT_TRUE(result.info) << result.error;
    const media::MediaInfo& info = *result.info;
    EXPECT_TRUE(info.warnings.empty()) << info.warnings.front();
    EXPECT_EQ(info.fileBytes, std::filesystem::file_size(file));

    ASSERT_EQ(info.streams.size(), reference.size());
    std::vector<std::string> audioCodecs;
    for (const media::StreamInfo& s : info.streams) {
        SCOPED_TRACE("stream " + std::to_string(s.index));
        const media_test::ProbedStream& p = reference.at(s.index);
        EXPECT_EQ(s.codec, p.codec);
        EXPECT_EQ(s.bytes, p.bytes);
        EXPECT_EQ(s.packets, p.packets);
        if (s.kind == StreamKind::Video) {
            EXPECT_EQ(p.kind, "video");
            EXPECT_EQ(s.codec, row.videoCodec);
            EXPECT_EQ(s.frameRate, row.rate);
            EXPECT_EQ(s.width, 320);
            EXPECT_EQ(s.height, 180);
            EXPECT_EQ(s.sampleAspect, row.sampleAspect);
            EXPECT_EQ(s.displayAspect, row.displayAspect);
            const double frame = 1.0 / row.rate.value();
            EXPECT_NEAR(s.durationSeconds, r.seconds, frame);
        } else if (s.kind == StreamKind::Audio) {
            EXPECT_EQ(p.kind, "audio");
            audioCodecs.push_back(s.codec);
            EXPECT_EQ(s.channels, p.channels);
            EXPECT_EQ(s.sampleRate, 48000);
            EXPECT_NEAR(s.durationSeconds, r.seconds, 1.0 / row.rate.value());
            EXPECT_NEAR(s.averageKbps, static_cast<double>(s.bytes) * 8 / 1000 / s.durationSeconds, 1e-9);
        } else {
            EXPECT_EQ(p.kind, "subtitle");
            EXPECT_EQ(s.codec, row.subtitleCodec);
        }
    }
    EXPECT_EQ(audioCodecs, std::vector<std::string>(row.audioCodecs.begin(), row.audioCodecs.end()));
    EXPECT_EQ(info.count(StreamKind::Subtitle), std::string(row.subtitleCodec).empty() ? 0 : 1);
    ASSERT_GE(info.count(StreamKind::Audio), 1);
    EXPECT_EQ(info.streams[info.count(StreamKind::Video) > 0 ? 1 : 0].channels, row.audioChannels);

    // The same bytes read from memory give the same figures.
    const std::string bytes = media_test::readText(file);
    const media::ProbeResult fromMemory =
        media::probeBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), file);
    ASSERT_TRUE(fromMemory.info) << fromMemory.error;
    ASSERT_EQ(fromMemory.info->streams.size(), info.streams.size());
    for (std::size_t s = 0; s < info.streams.size(); ++s) {
        EXPECT_EQ(fromMemory.info->streams[s].bytes, info.streams[s].bytes);
        EXPECT_EQ(fromMemory.info->streams[s].frameRate, info.streams[s].frameRate);
    }
    EXPECT_EQ(fromMemory.info->groups.size(), info.groups.size());

    // Key frames: the same count and places as ffprobe's, one group of pictures each, and the groups
    // together hold every stream's bytes.
    ASSERT_NE(info.video(), nullptr);
    const media_test::ProbedStream& video = reference.at(info.video()->index);
    ASSERT_EQ(info.groups.size(), video.keyTimes.size());
    const double expectedGroups = std::ceil(r.seconds * row.rate.value() / r.keyInterval);
    EXPECT_EQ(static_cast<double>(info.groups.size()), expectedGroups);
    std::uint64_t frames = 0;
    for (std::size_t g = 0; g < info.groups.size(); ++g) {
        SCOPED_TRACE("group " + std::to_string(g));
        const media::GroupOfPictures& group = info.groups[g];
        EXPECT_NEAR(group.startSeconds - info.groups[0].startSeconds, video.keyTimes[g] - video.keyTimes[0], 1e-6);
        EXPECT_EQ(group.bytePosition, video.keyPositions[g]);
        frames += group.videoFrames;
        EXPECT_EQ(group.videoFrames, video.framesPerGroup[g]);
    }
    EXPECT_EQ(frames, info.video()->packets);
    for (std::size_t s = 0; s < info.streams.size(); ++s) {
        const std::uint64_t bytes =
            std::accumulate(info.groups.begin(), info.groups.end(), std::uint64_t{0},
                            [&](std::uint64_t sum, const media::GroupOfPictures& g) { return sum + g.streamBytes[s]; });
        EXPECT_EQ(bytes, info.streams[s].bytes) << "stream " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, ProbeToolFiles, ::testing::ValuesIn(probeRows()),
                         [](const ::testing::TestParamInfo<ProbeRow>& row) { return std::string(row.param.name); });

// Files that are not movies, or not whole ones: a message that names the file and says what could
// not be read.
TEST(ProbeBadFiles, NameTheFileAndWhatCouldNotBeRead)
{
    TempFolder folder("quorvel-media-");
    MovieRecipe r;
    r.seconds = 6;
    const std::string whole = media_test::writeMovie(folder, "whole.mkv", r);
    const std::string text = folder.file("notes.mkv");
    std::ofstream(text) << "These are only words, not a movie.\n";
    const std::string empty = folder.file("empty.mp4");
    std::ofstream{empty};
    const std::string headOnly = folder.file("head.mp4");
    {
        // The first kilobytes of an MP4 whose index sits at its end: the index is missing.
        MovieRecipe m = r;
        const std::string mp4 = media_test::writeMovie(folder, "whole.mp4", m);
        std::filesystem::copy_file(mp4, headOnly);
        std::filesystem::resize_file(headOnly, 2000);
    }
    const std::string folderPath = folder.file("folder.mkv");
    std::filesystem::create_directory(folderPath);

    struct Row {
        const char* name;
        std::string path;
        const char* says;
    };
    const std::vector<Row> rows = {
        {"missing", folder.file("none.mkv"), "could not be found"},
        {"folder", folderPath, "not a regular file"},
        {"empty", empty, "empty"},
        {"text", text, "not a movie or audio file that can be read"},
        {"head_of_mp4", headOnly, "not a movie or audio file that can be read"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const media::ProbeResult result = media::probeFile(row.path);
        EXPECT_FALSE(result.info);
        EXPECT_FALSE(result.aborted);
        EXPECT_EQ(result.error.rfind(row.path + ": ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(row.says), std::string::npos) << result.error;
    }

    // A Matroska file cut in the middle: what is there is read, and the early end is reported.
    const std::string cut = folder.file("cut.mkv");
    std::filesystem::copy_file(whole, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2);
    const media::ProbeResult partial = media::probeFile(cut);
    ASSERT_TRUE(partial.info) << partial.error;
    EXPECT_LT(partial.info->durationSeconds, 4.5);
    ASSERT_FALSE(partial.info->warnings.empty());
    EXPECT_NE(partial.info->warnings.front().find("cut short"), std::string::npos) << partial.info->warnings.front();
}

TEST(ProbeProgress, ReportsRisingSharesAndStopsWhenTold)
{
    TempFolder folder("quorvel-media-");
    MovieRecipe r;
    r.seconds = 40;
    r.size = "160x90";
    const std::string file = media_test::writeMovie(folder, "long.mkv", r);

    std::vector<double> shares;
    const media::ProbeResult whole = media::probeFile(file, [&](double share) {
        shares.push_back(share);
        return true;
    });
    ASSERT_TRUE(whole.info) << whole.error;
    ASSERT_GE(shares.size(), 2u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.back(), 1.0);
    EXPECT_GT(shares[shares.size() - 2], 0.0);

    int calls = 0;
    const media::ProbeResult stopped = media::probeFile(file, [&](double) { return ++calls < 2; });
    EXPECT_TRUE(stopped.aborted);
    EXPECT_FALSE(stopped.info);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(stopped.error, file + ": reading was stopped");
}

} // namespace

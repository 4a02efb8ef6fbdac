// The split planner on described movies: cuts only at key frames, every part's file (payload and
// the container's overhead) at or under the cap less its margin, the fewest parts, equal parts
// nearest their shares, a group of pictures over the cap refused, and the tools' command lines.
#include "calc/splitplan/split_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using splitplan::Plan;
using splitplan::PlanRequest;
using splitplan::Tool;

// A movie of `groups` groups of pictures, each `groupSeconds` long at 25 fps, with one AAC track;
// `videoBytes` gives each group's video bytes (repeated when shorter than the groups).
media::MediaInfo movie(const std::string& path, std::size_t groups, std::vector<std::uint64_t> videoBytes,
                       double groupSeconds = 1)
{
    media::MediaInfo info;
    info.path = path;
    media::StreamInfo video;
    video.index = 0;
    video.kind = media::StreamKind::Video;
    video.codec = "h264";
    video.frameRate = {25, 1};
    media::StreamInfo audio;
    audio.index = 1;
    audio.kind = media::StreamKind::Audio;
    audio.codec = "aac";
    info.streams = {video, audio};
    info.videoStream = 0;
    const auto frames = static_cast<std::uint64_t>(groupSeconds * 25);
    const auto audioPackets = static_cast<std::uint64_t>(groupSeconds * 48000 / 1024);
    for (std::size_t g = 0; g < groups; ++g) {
        media::GroupOfPictures group;
        group.startSeconds = static_cast<double>(g) * groupSeconds;
        group.videoFrames = frames;
        group.videoBytes = videoBytes[g % videoBytes.size()];
        group.streamBytes = {group.videoBytes, audioPackets * 300};
        group.streamPackets = {frames, audioPackets};
        info.groups.push_back(group);
        info.streams[0].bytes += group.streamBytes[0];
        info.streams[1].bytes += group.streamBytes[1];
    }
    info.durationSeconds = static_cast<double>(groups) * groupSeconds;
    return info;
}

void expectCutsAtKeyFramesCoveringTheFile(const media::MediaInfo& info, const Plan& plan)
{
    ASSERT_FALSE(plan.parts.empty());
    std::size_t next = 0;
    std::uint64_t frames = 0;
    for (const auto& part : plan.parts) {
        EXPECT_EQ(part.firstGroup, next);
        EXPECT_GE(part.groupCount, 1u);
        EXPECT_EQ(part.startSeconds, next == 0 ? 0.0 : info.groups[next].startSeconds);
        next += part.groupCount;
        frames += part.frames;
    }
    EXPECT_EQ(next, info.groups.size());
    EXPECT_EQ(frames,
              std::accumulate(info.groups.begin(), info.groups.end(), std::uint64_t{0},
                              [](std::uint64_t sum, const media::GroupOfPictures& g) { return sum + g.videoFrames; }));
    EXPECT_EQ(plan.parts.back().endSeconds, info.durationSeconds);
}

TEST(SplitPlanCap, EveryPartFitsWithTheFewestParts)
{
    struct Row {
        const char* name;
        const char* path;
        Tool tool;
        std::size_t groups;
        std::vector<std::uint64_t> videoBytes;
        double cap;
        budget::Container container;
    };
    const std::vector<Row> rows = {
        {"steady_mkvmerge", "/m/movie.mp4", Tool::Mkvmerge, 600, {100000}, 10e6, budget::Container::Mkv},
        {"uneven_ffmpeg_mp4",
         "/m/movie.mp4",
         Tool::Ffmpeg,
         500,
         {50000, 250000, 120000, 30000},
         8388608,
         budget::Container::Mp4},
        {"ffmpeg_ts",
         "/m/movie.ts",
         Tool::Ffmpeg,
         300,
         {180000, 90000},
         4294967295.0 / 1000,
         budget::Container::MpegTs},
        {"ffmpeg_avi", "/m/film.AVI", Tool::Ffmpeg, 200, {70000}, 700e6 / 200, budget::Container::Avi},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const media::MediaInfo info = movie(row.path, row.groups, row.videoBytes);
        PlanRequest request;
        request.capBytes = row.cap;
        request.tool = row.tool;
        const Plan plan = splitplan::planSplit(info, request);
        ASSERT_TRUE(plan.planned) << plan.message;
        EXPECT_EQ(plan.container, row.container);
        EXPECT_EQ(plan.usableBytes, std::floor(row.cap * (1 - splitplan::kCapMarginShare)));
        expectCutsAtKeyFramesCoveringTheFile(info, plan);
        double largest = 0;
        double payload = 0;
        for (std::size_t i = 0; i < plan.parts.size(); ++i) {
            const auto& part = plan.parts[i];
            EXPECT_LE(part.bytes, plan.usableBytes) << "part " << i;
            largest = std::max(largest, part.bytes);
            // The fewest parts: the next group would not have fitted (its payload and a tenth of it
            // for the overhead it brings).
            if (i + 1 < plan.parts.size()) {
                const auto& nextGroup = info.groups[part.firstGroup + part.groupCount];
                const double nextBytes = static_cast<double>(nextGroup.streamBytes[0] + nextGroup.streamBytes[1]);
                EXPECT_GT(part.bytes + nextBytes * 1.1, plan.usableBytes) << "part " << i;
            }
            for (std::size_t g = part.firstGroup; g < part.firstGroup + part.groupCount; ++g)
                payload += static_cast<double>(info.groups[g].streamBytes[0] + info.groups[g].streamBytes[1]);
            // The overhead is counted: the file is larger than its streams.
            EXPECT_GT(part.bytes, 0.0);
        }
        EXPECT_GT(std::accumulate(plan.parts.begin(), plan.parts.end(), 0.0,
                                  [](double s, const auto& p) { return s + p.bytes; }),
                  payload);
        EXPECT_DOUBLE_EQ(plan.largestShare, largest / row.cap);
    }
}

TEST(SplitPlanParts, CutsNearestTheEqualShares)
{
    struct Row {
        const char* name;
        int parts;
        std::vector<std::uint64_t> videoBytes;
    };
    const std::vector<Row> rows = {
        {"two_steady", 2, {100000}},
        {"three_uneven", 3, {20000, 400000, 90000, 10000, 150000}},
        {"seven", 7, {60000, 80000}},
        {"one", 1, {60000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const media::MediaInfo info = movie("/m/movie.mkv", 400, row.videoBytes);
        PlanRequest request;
        request.parts = row.parts;
        const Plan plan = splitplan::planSplit(info, request);
        ASSERT_TRUE(plan.planned) << plan.message;
        ASSERT_EQ(plan.parts.size(), static_cast<std::size_t>(row.parts));
        expectCutsAtKeyFramesCoveringTheFile(info, plan);
        const auto [smallest, largest] = std::minmax_element(
            plan.parts.begin(), plan.parts.end(), [](const auto& a, const auto& b) { return a.bytes < b.bytes; });
        // Each cut is within half the largest group of its share, so a part is within one group of
        // the mean part.
        const double mean = std::accumulate(plan.parts.begin(), plan.parts.end(), 0.0,
                                            [](double sum, const auto& p) { return sum + p.bytes; }) /
                            row.parts;
        const double group = static_cast<double>(*std::max_element(row.videoBytes.begin(), row.videoBytes.end())) +
                             static_cast<double>(info.groups[0].streamBytes[1]);
        EXPECT_LE(largest->bytes - smallest->bytes, 2 * group);
        EXPECT_LE(largest->bytes, mean + group);
        EXPECT_GE(smallest->bytes, mean - group);
    }
}

TEST(SplitPlanRefusal, SaysWhyThereIsNoPlan)
{
    struct Row {
        const char* name;
        media::MediaInfo info;
        PlanRequest request;
        const char* says;
    };
    PlanRequest tightCap;
    tightCap.capBytes = 1.5e6;
    PlanRequest zeroCap;
    zeroCap.capBytes = 0.0;
    PlanRequest tooManyParts;
    tooManyParts.parts = 11;
    PlanRequest noParts;
    noParts.parts = 0;
    media::MediaInfo audioOnly = movie("/m/song.mka", 3, {1000});
    audioOnly.videoStream = -1;
    audioOnly.groups.clear();
    const std::vector<Row> rows = {
        {"group_over_cap", movie("/m/movie.mkv", 10, {100000, 2000000}), tightCap,
         "the group of pictures at 0:01 needs 2"},
        {"zero_cap", movie("/m/movie.mkv", 10, {1000}), zeroCap, "the cap must be a size above 0"},
        {"more_parts_than_key_frames", movie("/m/movie.mkv", 10, {1000}), tooManyParts,
         "the file has 10 key frames: it can be cut into at most 10 parts"},
        {"no_parts", movie("/m/movie.mkv", 10, {1000}), noParts, "the number of parts must be 1 or more"},
        {"no_video", audioOnly, tightCap, "no video stream"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Plan plan = splitplan::planSplit(row.info, row.request);
        EXPECT_FALSE(plan.planned);
        EXPECT_TRUE(plan.parts.empty());
        EXPECT_TRUE(plan.command.empty());
        EXPECT_NE(plan.message.find(row.says), std::string::npos) << plan.message;
    }
}

TEST(SplitPlanCommand, NamesTheInputThePatternAndTheCutsJustBeforeTheKeyFrames)
{
    // Groups of 2 s; a cap that takes 3 groups a part (3 x 1 MB and audio, under 3.5 MB).
    const media::MediaInfo info = movie("/films/My Movie.mkv", 8, {1000000}, 2);
    struct Row {
        const char* name;
        Tool tool;
        std::string pattern;
        std::vector<std::string> command;
        const char* text;
    };
    const std::vector<Row> rows = {
        {"mkvmerge_default_pattern",
         Tool::Mkvmerge,
         "",
         {"mkvmerge", "-o", "/films/My Movie-part.mkv", "--split", "timestamps:00:00:05.980000000,00:00:11.980000000",
          "/films/My Movie.mkv"},
         "mkvmerge -o '/films/My Movie-part.mkv' --split timestamps:00:00:05.980000000,00:00:11.980000000 '/films/My "
         "Movie.mkv'"},
        {"ffmpeg_given_pattern",
         Tool::Ffmpeg,
         "/out/part%03d.mkv",
         {"ffmpeg", "-i", "/films/My Movie.mkv", "-map", "0", "-c", "copy", "-f", "segment", "-segment_times",
          "5.980000,11.980000", "-reset_timestamps", "1", "/out/part%03d.mkv"},
         "ffmpeg -i '/films/My Movie.mkv' -map 0 -c copy -f segment -segment_times 5.980000,11.980000 "
         "-reset_timestamps 1 "
         "/out/part%03d.mkv"},
        {"ffmpeg_default_pattern",
         Tool::Ffmpeg,
         "",
         {"ffmpeg", "-i", "/films/My Movie.mkv", "-map", "0", "-c", "copy", "-f", "segment", "-segment_times",
          "5.980000,11.980000", "-reset_timestamps", "1", "/films/My Movie-part%03d.mkv"},
         "ffmpeg -i '/films/My Movie.mkv' -map 0 -c copy -f segment -segment_times 5.980000,11.980000 "
         "-reset_timestamps 1 "
         "'/films/My Movie-part%03d.mkv'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlanRequest request;
        request.capBytes = 3.5e6;
        request.tool = row.tool;
        request.outputPattern = row.pattern;
        const Plan plan = splitplan::planSplit(info, request);
        ASSERT_TRUE(plan.planned) << plan.message;
        ASSERT_EQ(plan.parts.size(), 3u);
        EXPECT_EQ(plan.command, row.command);
        EXPECT_EQ(plan.commandText, row.text);
    }

    PlanRequest roomy;
    roomy.capBytes = 1e9;
    const Plan whole = splitplan::planSplit(info, roomy);
    ASSERT_TRUE(whole.planned);
    EXPECT_EQ(whole.parts.size(), 1u);
    EXPECT_TRUE(whole.command.empty());
    EXPECT_EQ(whole.message, "the whole file fits: it needs no split");
}

TEST(SplitPlanTimes, WrittenAsEachToolReadsThem)
{
    struct Row {
        double seconds;
        const char* mkvmerge;
        const char* ffmpeg;
    };
    const Row rows[] = {
        {0, "00:00:00.000000000", "0.000000"},
        {7091.98, "01:58:11.980000000", "7091.980000"},
        {12.479979, "00:00:12.479979000", "12.479979"},
        {-1, "00:00:00.000000000", "0.000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mkvmerge);
        EXPECT_EQ(splitplan::mkvmergeTime(row.seconds), row.mkvmerge);
        EXPECT_EQ(splitplan::ffmpegSeconds(row.seconds), row.ffmpeg);
    }
}

} // namespace

// The size budget's inputs from a probed movie: sizes as the fields show them in both decimal
// formats, the command that reads the movie and keeps its subtitles, and a file without video.
#include "calc/budget/budget_source.h"

#include <gtest/gtest.h>

#include <string>

using namespace budget;

namespace {

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

media::StreamInfo stream(media::StreamKind kind, const char* codec, std::uint64_t bytes)
{
    media::StreamInfo s;
    s.kind = kind;
    s.codec = codec;
    s.bytes = bytes;
    s.durationSeconds = 100;
    return s;
}

// 100 s of 640 x 360 H.264 at 25 fps, one AAC track and the given subtitles.
media::MediaInfo movie(const std::string& path, std::uint64_t audioBytes, std::uint64_t subtitleBytes)
{
    media::MediaInfo info;
    info.path = path;
    info.durationSeconds = 100;
    media::StreamInfo video = stream(media::StreamKind::Video, "h264", 5000000);
    video.width = 640;
    video.height = 360;
    video.frameRate = {25, 1};
    info.streams.push_back(video);
    info.videoStream = 0;
    info.streams.push_back(stream(media::StreamKind::Audio, "aac", audioBytes));
    if (subtitleBytes > 0)
        info.streams.push_back(stream(media::StreamKind::Subtitle, "subrip", subtitleBytes));
    return info;
}

BudgetFields filled(const media::MediaInfo& info, int targetUnit, const NumberFormat& format, double& minutes)
{
    BudgetSettings record;
    record.Target = "10";
    record.TargetUnit = targetUnit;
    record.Margin = 0;
    minutes = 1;
    BudgetFields f = fieldsFromSettings(record, minutes, 640, 360, format);
    EXPECT_EQ(fillFromSource(f, minutes, info, format), "");
    return f;
}

TEST(BudgetSource, SizesShowInPlainDecimalsOfTheUsersFormat)
{
    const int mb = static_cast<int>(SizeUnit::MB);
    const int mib = static_cast<int>(SizeUnit::MiB);
    struct Row {
        const char* name;
        const NumberFormat& format;
        int unit;
        std::uint64_t audioBytes;
        std::uint64_t subtitleBytes;
        const char* asize;
        const char* extras;
    };
    const Row rows[] = {
        {"tiny_subtitles_period", kPeriod, mb, 1600000, 12, "1.6", "0.000012"},
        {"tiny_subtitles_comma", kComma, mb, 1600000, 12, "1,6", "0,000012"},
        {"tiny_audio_comma", kComma, mb, 7, 34567, "0,000007", "0,034567"},
        {"mebibytes_to_the_byte_period", kPeriod, mib, 1048576 + 1, 1, "1.000001", "0.000001"},
        {"large_audio_comma", kComma, mb, 1234567891, 0, "1234,567891", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        double minutes = 0;
        const BudgetFields f =
            filled(movie("/films/a.mkv", row.audioBytes, row.subtitleBytes), row.unit, row.format, minutes);
        EXPECT_EQ(f.ASize[0], row.asize);
        EXPECT_EQ(f.Extras, row.extras);
        EXPECT_EQ(f.ASize[0].find('E'), std::string::npos);
        EXPECT_EQ(f.Extras.find('E'), std::string::npos);
    }
}

// The budget's own command for the filled fields.
std::string commandFor(const media::MediaInfo& info, int container)
{
    double minutes = 0;
    BudgetFields f = filled(info, static_cast<int>(SizeUnit::MB), kPeriod, minutes);
    f.Container = container;
    BudgetSettings record;
    recomputeBudget(f, record, minutes, false, kPeriod, "/dev/null");
    return f.Command;
}

TEST(BudgetSource, TheCommandReadsTheMovieQuotedAndKeepsItsSubtitles)
{
    const int mkv = static_cast<int>(Container::Mkv);
    const int mp4 = static_cast<int>(Container::Mp4);
    struct Row {
        const char* name;
        std::string path;
        std::uint64_t subtitleBytes;
        int container;
        std::string input;
        bool subtitles;
    };
    const Row rows[] = {
        {"plain_path", "/films/a.mkv", 40000, mkv, "-i '/films/a.mkv' ", true},
        {"blanks_and_quote", "/films/Bob's cut (1).mkv", 40000, mkv, "-i '/films/Bob'\\''s cut (1).mkv' ", true},
        {"dollar_and_backquote", "/films/$HOME`x`.mkv", 40000, mkv, "-i '/films/$HOME`x`.mkv' ", true},
        {"no_subtitles", "/films/a.mkv", 0, mkv, "-i '/films/a.mkv' ", false},
        // MP4 takes no SubRip as it is: the subtitles stay out rather than fail the encode.
        {"mp4_leaves_subtitles", "/films/a.mkv", 40000, mp4, "-i '/films/a.mkv' ", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string command = commandFor(movie(row.path, 1600000, row.subtitleBytes), row.container);
        ASSERT_FALSE(command.empty());
        EXPECT_EQ(command.find("input.mkv"), std::string::npos) << command;
        // Both passes read the movie.
        const std::string ffmpeg = "ffmpeg -y " + row.input;
        const auto first = command.find(ffmpeg);
        ASSERT_EQ(first, 0u) << command;
        EXPECT_NE(command.find(" && " + ffmpeg), std::string::npos) << command;
        const auto second = command.find(" && ");
        EXPECT_EQ(command.find("-map 0:s?", second) != std::string::npos, row.subtitles) << command;
        EXPECT_EQ(command.find("-c:s copy", second) != std::string::npos, row.subtitles) << command;
        EXPECT_EQ(command.substr(0, second).find("0:s"), std::string::npos)
            << "the first pass maps video only: " << command;
    }
}

TEST(BudgetSource, AFileWithoutVideoIsRefusedAndChangesNothing)
{
    media::MediaInfo tone;
    tone.path = "/sounds/tone.wav";
    tone.durationSeconds = 20;
    tone.streams.push_back(stream(media::StreamKind::Audio, "pcm_s16le", 3528000));
    BudgetSettings record;
    record.Target = "10";
    double minutes = 90;
    BudgetFields f = fieldsFromSettings(record, minutes, 640, 360, kComma);
    const BudgetFields before = f;
    EXPECT_EQ(fillFromSource(f, minutes, tone, kComma), "tone.wav has no video stream");
    EXPECT_EQ(minutes, 90);
    EXPECT_EQ(f.ASize, before.ASize);
    EXPECT_EQ(f.ACodec, before.ACodec);
    EXPECT_EQ(f.time.Time1, before.time.Time1);
    EXPECT_EQ(f.time.Time2, before.time.Time2);
    EXPECT_EQ(f.Extras, before.Extras);
    EXPECT_EQ(f.SourcePath, "");
}

} // namespace

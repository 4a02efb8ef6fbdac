// The size budget: hand-computed budgets for each container, B-frames, passed-through audio, the
// margin, several discs, budgets that do not fit and inputs that make none; the overhead models on
// their own for large files; presets, units, quality words and the command line.
#include "calc/budget/budget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace budget;

namespace {

AudioTrack encoded(AudioCodec codec, double kbps)
{
    AudioTrack track;
    track.codec = codec;
    track.kbps = kbps;
    return track;
}

AudioTrack passedThrough(AudioCodec codec, double bytes)
{
    AudioTrack track;
    track.codec = codec;
    track.passthroughBytes = bytes;
    return track;
}

// 100 s at 25 fps (2500 frames, a key frame every 250: 10), one AAC track at 128 kbps (1,600,000
// bytes in 4688 frames of 1024 samples at 48 kHz), 10,000,000 bytes on one part, no margin. The
// audio leaves 8,400,000 bytes for the video and the container.
BudgetInputs tenMegabytes(Container container)
{
    BudgetInputs in;
    in.seconds = 100;
    in.frameRate = 25;
    in.targetBytes = 10e6;
    in.parts = 1;
    in.marginPercent = 0;
    in.container = container;
    in.bFrames = true;
    in.keyFrameInterval = 250;
    in.audio = {encoded(AudioCodec::Aac, 128)};
    in.width = 640;
    in.height = 360;
    in.codec = VideoCodec::H264;
    return in;
}

BudgetInputs withoutBFrames(BudgetInputs in)
{
    in.bFrames = false;
    return in;
}

// 100 minutes of film for a DVD-5 DVD+R (4,700,372,992 bytes) with a 2 % margin: an AC-3 track
// passed through at 288,000,000 bytes and an AAC commentary at 128 kbps (96,000,000 bytes).
BudgetInputs dvdWithPassthrough()
{
    BudgetInputs in;
    in.seconds = 6000;
    in.frameRate = 23.976;
    in.targetBytes = 4700372992.0;
    in.parts = 1;
    in.marginPercent = 2;
    in.container = Container::Mkv;
    in.bFrames = true;
    in.keyFrameInterval = 240;
    in.audio = {passedThrough(AudioCodec::Ac3, 288e6), encoded(AudioCodec::Aac, 128)};
    in.width = 1920;
    in.height = 800;
    in.codec = VideoCodec::H264;
    return in;
}

// 100 minutes at 25 fps on two 700 MB CDs (737,280,000 bytes each) in AVI with MPEG-4 ASP and MP3
// at 128 kbps (96,000,000 bytes in 250,000 frames of 1152 samples).
BudgetInputs twoCds()
{
    BudgetInputs in;
    in.seconds = 6000;
    in.frameRate = 25;
    in.targetBytes = 737280000.0;
    in.parts = 2;
    in.marginPercent = 0;
    in.container = Container::Avi;
    in.bFrames = false;
    in.keyFrameInterval = 250;
    in.audio = {encoded(AudioCodec::Mp3, 128)};
    in.width = 640;
    in.height = 272;
    in.codec = VideoCodec::Mpeg4Asp;
    return in;
}

struct BudgetRow {
    const char* name;
    BudgetInputs inputs;
    double kbps;
    double overhead;
    double total;
};

TEST(SizeBudget, HandComputedBudgetsFillTheTarget)
{
    const std::vector<BudgetRow> rows{
        // 2500 blocks of 7 bytes (1 ID, 2 size, 4 header) = 17,500; 4688 audio blocks of 7 = 32,816;
        // clusters ceil(100/5) + 10 key frames = 30 of 17 = 510; 10 cues of 20 = 200; file 5120 and
        // two tracks of 256 = 5632. 56,658 in all; (8,400,000 - 56,658) / 12,500 = 667.47.
        {"MKV, one AAC track", tenMegabytes(Container::Mkv), 667, 56658, 8337500 + 1600000 + 56658},
        // stsz 4 and ctts 8 per video frame = 30,000; stss 10 x 4 = 40; audio stsz 4688 x 4 =
        // 18,752; 2500 audio chunks (stco 10,000) with 1.8752 frames each, stsc 1 + 2500 x 2 x
        // 0.1248 = 625 entries of 12 = 7,500; 2500 video chunks (stco 10,000, stsc 12); file 512
        // and two tracks of 384 = 1280. 77,584; (8,400,000 - 77,584) / 12,500 = 665.79.
        {"MP4 keeps a composition time per frame with B-frames", tenMegabytes(Container::Mp4), 665, 77584,
         8312500 + 1600000 + 77584},
        // The same without the 2500 x 8 bytes of ctts: 57,584; 667.39.
        {"MP4 without B-frames", withoutBFrames(tenMegabytes(Container::Mp4)), 667, 57584, 8337500 + 1600000 + 57584},
        // trun 8 per video frame = 20,000 and 4 per audio frame = 18,752; 10 fragments of 32 + 2 x
        // (80 + 19) = 2,300; file 1280. 42,332; 668.61.
        {"MP4 fragmented at every key frame", tenMegabytes(Container::Mp4Fragmented), 668, 42332,
         8350000 + 1600000 + 42332},
        // Streams grow by 6 per frame and 40 per key frame (15,400) and by 7 per AAC frame
        // (32,816); PES headers 2500 x 19 + 586 audio PES (8 frames of 348.3 bytes each) x 14 =
        // 55,704; clock references 25/s x 100 s x 8 = 20,000; stuffing 3086 x 92 = 283,912. With
        // V video bytes that is (V + 2,007,832) / 184 packets, plus tables: PAT and PMT every 3
        // frames, SDT every 13, 1858.97 packets, and 3 at the start. 10,000,000 / 188 packets
        // leave V = 7,436,800 (594.94 kbps); at 594 kbps (7,425,000 bytes) the file has
        // (9,432,832 / 184 + 1861.97) x 188 = 9,987,944.74 bytes.
        {"MPEG-TS", tenMegabytes(Container::MpegTs), 594, 9987944.7447045706 - 7425000 - 1600000, 9987944.7447045706},
        // 5 bytes less of PES header a frame (12,500): 595 kbps, 9,987,944.74 bytes again.
        {"MPEG-TS without B-frames", withoutBFrames(tenMegabytes(Container::MpegTs)), 595,
         9987944.7447045706 - 7437500 - 1600000, 9987944.7447045706},
        // 192-byte packets and half an aligned unit (16 x 192) at the end: 578 kbps.
        {"M2TS", tenMegabytes(Container::M2ts), 578, 1169830.555183947, 9994830.555183947},
        // 7188 chunks of 8 + 0.5 + 16 = 176,106; file 1516 and two streams of 4228 = 9,972.
        // 186,078; 657.11.
        {"AVI", tenMegabytes(Container::Avi), 657, 186078, 8212500 + 1600000 + 186078},
        // 143,856 frames of ~29 KB: blocks of 8 = 1,150,848; AC-3 187,500 blocks of 7 =
        // 1,312,500; AAC 281,250 of 7 = 1,968,750; 1200 + 600 clusters of 17 = 30,600; 600 cues
        // = 12,000; file 5120 + 3 x 256 = 5,888. 4,480,586. 98 % of the disc less the audio is
        // 4,222,365,532.16; less the overhead, / 750,000 = 5623.85.
        {"passed-through track and a 2 % margin on a DVD-5", dvdWithPassthrough(), 5623, 4480586,
         4217250000.0 + 384e6 + 4480586},
        // 400,000 chunks of 24.5 = 9,800,000; two files of 1516 + 2 x 4228 = 19,944. 9,819,944;
        // (1,474,560,000 - 96,000,000 - 9,819,944) / 750,000 = 1824.99.
        {"two CDs in AVI", twoCds(), 1824, 9819944, 1368000000.0 + 96e6 + 9819944},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BudgetFigures figures = computeBudget(row.inputs);
        EXPECT_EQ(figures.fit, Fit::Fits);
        EXPECT_EQ(figures.videoKbps, row.kbps);
        EXPECT_DOUBLE_EQ(figures.videoBytes, row.kbps * 125 * row.inputs.seconds);
        EXPECT_NEAR(figures.overheadBytes, row.overhead, 1e-3);
        EXPECT_NEAR(figures.totalBytes, row.total, 1e-3);
        EXPECT_LE(figures.totalBytes, row.inputs.targetBytes * row.inputs.parts * (1 - row.inputs.marginPercent / 100));
    }
}

TEST(SizeBudget, BitsPerPixelFollowTheWholeKbps)
{
    const BudgetFigures dvd = computeBudget(dvdWithPassthrough());
    EXPECT_NEAR(dvd.bitsPerPixel, 5623000 / (1920.0 * 800 * 23.976), 1e-12);
    const BudgetFigures cds = computeBudget(twoCds());
    EXPECT_NEAR(cds.bitsPerPixel, 1824000 / (640.0 * 272 * 25), 1e-12);
}

TEST(SizeBudget, AnUnknownPictureSizeGivesNoBitsPerPixelButABitrate)
{
    BudgetInputs in = tenMegabytes(Container::Mkv);
    in.width = 0;
    const BudgetFigures figures = computeBudget(in);
    EXPECT_EQ(figures.fit, Fit::Fits);
    EXPECT_EQ(figures.videoKbps, 667);
    EXPECT_EQ(figures.bitsPerPixel, 0);
}

TEST(SizeBudget, PassedThroughSizeWinsOverTheBitrate)
{
    BudgetInputs in = tenMegabytes(Container::Mkv);
    in.audio[0].passthroughBytes = 1.6e6; // the same bytes as 128 kbps for 100 s
    in.audio[0].kbps = 640;
    const BudgetFigures figures = computeBudget(in);
    EXPECT_EQ(figures.audioBytes, 1.6e6);
    EXPECT_EQ(figures.videoKbps, 667);
}

TEST(SizeBudget, NoRoomForTheVideoDoesNotFit)
{
    // An hour of 192 kbps audio is 86,400,000 bytes, more than an 8 MB upload.
    BudgetInputs audioTooLarge = tenMegabytes(Container::Mp4);
    audioTooLarge.seconds = 3600;
    audioTooLarge.targetBytes = 8e6;
    audioTooLarge.audio[0].kbps = 192;
    const BudgetFigures tooLarge = computeBudget(audioTooLarge);
    EXPECT_EQ(tooLarge.fit, Fit::DoesNotFit);
    EXPECT_EQ(tooLarge.videoKbps, 0);
    EXPECT_EQ(tooLarge.videoBytes, 0);
    EXPECT_EQ(tooLarge.audioBytes, 86.4e6);
    EXPECT_GT(tooLarge.totalBytes, 86.4e6);

    // 1,650,000 bytes leave 50,000 beside the audio, less than the MKV overhead of empty video
    // frames: 2500 blocks of 6 = 15,000, audio blocks 32,816, clusters 510, cues 200, file 5632.
    BudgetInputs overheadTooLarge = tenMegabytes(Container::Mkv);
    overheadTooLarge.targetBytes = 1.65e6;
    const BudgetFigures noVideo = computeBudget(overheadTooLarge);
    EXPECT_EQ(noVideo.fit, Fit::DoesNotFit);
    EXPECT_EQ(noVideo.overheadBytes, 54158);
    EXPECT_EQ(noVideo.totalBytes, 1.6e6 + 54158);

    // Extras count like audio.
    BudgetInputs extras = tenMegabytes(Container::Mkv);
    extras.extrasBytes = 8.4e6;
    EXPECT_EQ(computeBudget(extras).fit, Fit::DoesNotFit);
}

TEST(SizeBudget, ZeroOrAbsurdInputsGiveAnEmptyResult)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        void (*change)(BudgetInputs&, double, double);
    };
    const std::vector<Row> rows{
        {"no running time", [](BudgetInputs& in, double, double) { in.seconds = 0; }},
        {"a negative running time", [](BudgetInputs& in, double, double) { in.seconds = -60; }},
        {"a running time shorter than one frame", [](BudgetInputs& in, double, double) { in.seconds = 1e-300; }},
        {"no frame rate", [](BudgetInputs& in, double, double) { in.frameRate = 0; }},
        {"a frame rate beyond counting", [](BudgetInputs& in, double, double) { in.frameRate = 1e308; }},
        {"no target", [](BudgetInputs& in, double, double) { in.targetBytes = 0; }},
        {"an infinite target", [](BudgetInputs& in, double i, double) { in.targetBytes = i; }},
        {"a target that overflows over its parts",
         [](BudgetInputs& in, double, double) {
             in.targetBytes = 1e308;
             in.parts = 10;
         }},
        {"no parts", [](BudgetInputs& in, double, double) { in.parts = 0; }},
        {"half a part", [](BudgetInputs& in, double, double) { in.parts = 0.5; }},
        {"a margin of the whole target", [](BudgetInputs& in, double, double) { in.marginPercent = 100; }},
        {"a negative margin", [](BudgetInputs& in, double, double) { in.marginPercent = -1; }},
        {"no key frame interval", [](BudgetInputs& in, double, double) { in.keyFrameInterval = 0; }},
        {"a negative audio bitrate", [](BudgetInputs& in, double, double) { in.audio[0].kbps = -128; }},
        {"an audio size that is not a number",
         [](BudgetInputs& in, double, double n) { in.audio[0].passthroughBytes = n; }},
        {"negative extras", [](BudgetInputs& in, double, double) { in.extrasBytes = -1; }},
        {"a width that is not a number", [](BudgetInputs& in, double, double n) { in.width = n; }},
        {"nine audio tracks", [](BudgetInputs& in, double, double) { in.audio.resize(9, in.audio[0]); }},
    };
    for (Container container : {Container::Mkv, Container::Mp4, Container::Mp4Fragmented, Container::MpegTs,
                                Container::M2ts, Container::Avi}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " in " + containerNames()[static_cast<int>(container)]);
            BudgetInputs in = tenMegabytes(container);
            row.change(in, inf, nan);
            const BudgetFigures figures = computeBudget(in);
            EXPECT_EQ(figures.fit, Fit::Empty);
            for (double value : {figures.videoKbps, figures.videoBytes, figures.audioBytes, figures.overheadBytes,
                                 figures.totalBytes, figures.bitsPerPixel})
                EXPECT_EQ(value, 0);
            EXPECT_EQ(commandLine(in, figures, "/dev/null"), "");
        }
    }
}

TEST(SizeBudget, LargeTargetsGiveFiniteFigures)
{
    // A BD-100 of one second: absurd, but every figure is a finite number.
    BudgetInputs in = tenMegabytes(Container::MpegTs);
    in.seconds = 1;
    in.targetBytes = 100103356416.0;
    in.parts = 999;
    const BudgetFigures figures = computeBudget(in);
    EXPECT_EQ(figures.fit, Fit::Fits);
    for (double value :
         {figures.videoKbps, figures.videoBytes, figures.overheadBytes, figures.totalBytes, figures.bitsPerPixel})
        EXPECT_TRUE(std::isfinite(value));
    EXPECT_LE(figures.totalBytes, in.targetBytes * in.parts);
}

TEST(SizeBudget, LayoutCountsFramesKeyFramesAndAudioFrames)
{
    BudgetInputs in = dvdWithPassthrough();
    in.audio.push_back(encoded(AudioCodec::Dts, 1509.75));
    in.audio.push_back(encoded(AudioCodec::Opus, 96));
    const StreamLayout layout = layoutFor(in, 1e9);
    EXPECT_EQ(layout.videoFrames, 143856); // 6000 s x 23.976, exactly
    EXPECT_EQ(layout.keyFrames, 600);      // 599.4 intervals of 240 frames, rounded up
    ASSERT_EQ(layout.audio.size(), 4u);
    EXPECT_EQ(layout.audio[0].frames, 187500); // AC-3: 32 ms
    EXPECT_EQ(layout.audio[0].bytes, 288e6);
    EXPECT_EQ(layout.audio[1].frames, 281250); // AAC: 1024 samples
    EXPECT_EQ(layout.audio[1].bytes, 96e6);
    EXPECT_EQ(layout.audio[2].frames, 562500); // DTS: 512 samples
    EXPECT_EQ(layout.audio[3].frames, 300000); // Opus: 20 ms
    // The file the streams make, not the target: 1e9 video, 288e6 and 96e6 audio, DTS 1509.75 and
    // Opus 96 kbps for 6000 s (1,132,312,500 and 72,000,000 bytes).
    EXPECT_DOUBLE_EQ(layout.partBytes, 1e9 + 288e6 + 96e6 + 1132312500.0 + 72e6);
}

// 40 s at 25 fps, 4 key frames, 100,000,000 video bytes, one AC-3 track of 1250 frames (960,000
// bytes), no B-frames.
StreamLayout bigFrames(double partBytes)
{
    StreamLayout layout;
    layout.seconds = 40;
    layout.frameRate = 25;
    layout.videoFrames = 1000;
    layout.keyFrames = 4;
    layout.videoBytes = 1e8;
    layout.partBytes = partBytes;
    layout.parts = 1;
    layout.bFrames = false;
    layout.codec = VideoCodec::H264;
    layout.audio = {{AudioCodec::Ac3, 1250, 960000}};
    return layout;
}

TEST(SizeBudget, OverheadModelsSwitchFormsForLargeFiles)
{
    struct Row {
        const char* name;
        Container container;
        double partBytes;
        double overhead;
    };
    const std::vector<Row> rows{
        // stsz 4000 + 5000, stss 16; 1000 audio chunks with 1.25 frames: stco 4000, stsc 501 x 12
        // = 6012; 1000 video chunks: stco 4000, stsc 12; file and tracks 1280.
        {"MP4 under 4 GiB: 32-bit chunk offsets", Container::Mp4, 1e9, 24320},
        // The same with 8-byte offsets: 8000 more.
        {"MP4 past 4 GiB: 64-bit chunk offsets", Container::Mp4, 5e9, 32320},
        // Blocks of 100,004 bytes need a 3-byte size: 8000; AC-3 blocks of 768: 8750; 8 + 4
        // clusters of 17 = 204; 4 cues = 80; file and two tracks 5632.
        {"MKV with frames over 16 KB", Container::Mkv, 1e9, 22666},
        // 2250 chunks of 8.5 = 19,125 and 16 of idx1 = 36,000; file and streams 9,972.
        {"AVI under 1 GiB: one RIFF with its idx1", Container::Avi, 5e8, 65097},
        // Three RIFFs: idx1 for the chunks of the first GiB (2250 x 16 x 2^30 / 3e9 = 12,884.90),
        // OpenDML 8 for each (18,000), three RIFF headers with two stream indexes of 32: 264.
        {"AVI past 1 GiB: OpenDML index", Container::Avi, 3e9, 19125 + 12884.901888 + 18000 + 264 + 9972},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(containerOverhead(row.container, bigFrames(row.partBytes)), row.overhead, 1e-6);
    }
}

TEST(SizeBudget, EveryPartCarriesItsOwnHeaders)
{
    StreamLayout one = bigFrames(1e9);
    StreamLayout three = one;
    three.parts = 3;
    // MKV: file 5120 and two tracks of 256 in each part.
    EXPECT_DOUBLE_EQ(containerOverhead(Container::Mkv, three) - containerOverhead(Container::Mkv, one), 2 * 5632);
    // AVI: file 1516 and two streams of 4228.
    EXPECT_DOUBLE_EQ(containerOverhead(Container::Avi, three) - containerOverhead(Container::Avi, one), 2 * 9972);
}

TEST(SizeBudget, PresetsAreExactByteCounts)
{
    struct Row {
        const char* name;
        double bytes;
    };
    const std::vector<Row> rows{
        {"CD 650 MB", 681984000.0},    {"CD 700 MB", 737280000.0},
        {"CD 800 MB", 829440000.0},    {"DVD-5 DVD+R", 4700372992.0},
        {"DVD-5 DVD-R", 4707319808.0}, {"DVD-9", 8543666176.0},
        {"BD-25", 25025314816.0},      {"BD-50", 50050629632.0},
        {"BD-100", 100103356416.0},    {"FAT32 file limit", 4294967295.0},
        {"Upload 8 MB", 8e6},          {"Upload 10 MB", 10e6},
        {"Upload 25 MB", 25e6},        {"Upload 50 MB", 50e6},
        {"Upload 64 MB", 64e6},        {"Upload 100 MB", 100e6},
    };
    ASSERT_EQ(targetPresets().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(targetPresets()[i].name, rows[i].name);
        EXPECT_EQ(presetBytes(rows[i].name), rows[i].bytes);
    }
    EXPECT_EQ(presetBytes("700"), std::nullopt);
    EXPECT_EQ(presetBytes("cd 700 mb"), std::nullopt);
}

TEST(SizeBudget, UnitsAndTheirFamilies)
{
    EXPECT_EQ(unitBytes(SizeUnit::MB), 1e6);
    EXPECT_EQ(unitBytes(SizeUnit::MiB), 1048576.0);
    EXPECT_EQ(unitBytes(SizeUnit::GB), 1e9);
    EXPECT_EQ(unitBytes(SizeUnit::GiB), 1073741824.0);
    EXPECT_EQ(sizeFamily(SizeUnit::MB), SizeUnit::MB);
    EXPECT_EQ(sizeFamily(SizeUnit::GB), SizeUnit::MB);
    EXPECT_EQ(sizeFamily(SizeUnit::MiB), SizeUnit::MiB);
    EXPECT_EQ(sizeFamily(SizeUnit::GiB), SizeUnit::MiB);
}

TEST(SizeBudget, QualityWordsPerCodec)
{
    struct Row {
        VideoCodec codec;
        double bitsPerPixel;
        const char* word;
    };
    const std::vector<Row> rows{
        {VideoCodec::H264, 0, ""},
        {VideoCodec::H264, -0.1, ""},
        // H.264 is good from 0.07 bits per pixel: poor below 0.028 (0.4 of it), fair below 0.0525,
        // good below 0.098, very good below 0.21.
        {VideoCodec::H264, 0.0279, "Poor"},
        {VideoCodec::H264, 0.0281, "Fair"},
        {VideoCodec::H264, 0.0524, "Fair"},
        {VideoCodec::H264, 0.0526, "Good"},
        {VideoCodec::H264, 0.097, "Good"},
        {VideoCodec::H264, 0.1, "Very Good"},
        {VideoCodec::H264, 0.209, "Very Good"},
        {VideoCodec::H264, 0.211, "Excellent"},
        {VideoCodec::Mpeg4Asp, 0.22, "Good"},
        {VideoCodec::Mpeg4Asp, 0.1, "Fair"},
        {VideoCodec::Mpeg4Asp, 0.07, "Poor"},
        {VideoCodec::Hevc, 0.07, "Very Good"},
        {VideoCodec::Hevc, 0.0482, "Good"},
        {VideoCodec::Av1, 0.036, "Good"},
        {VideoCodec::Av1, 0.0269, "Fair"},
        {VideoCodec::Av1, 0.12, "Excellent"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(videoCodecNames()[static_cast<int>(row.codec)]) + " at " +
                     std::to_string(row.bitsPerPixel));
        EXPECT_EQ(qualityWord(row.codec, row.bitsPerPixel), row.word);
    }
    EXPECT_EQ(qualityWord(VideoCodec::H264, std::numeric_limits<double>::infinity()), "");
}

TEST(SizeBudget, CommandLinesRunBothPassesAtTheComputedBitrate)
{
    struct Row {
        const char* name;
        BudgetInputs inputs;
        const char* nullDevice;
        const char* command;
    };
    BudgetInputs hevc = dvdWithPassthrough();
    hevc.codec = VideoCodec::Hevc;
    BudgetInputs av1 = tenMegabytes(Container::Mp4Fragmented);
    av1.codec = VideoCodec::Av1;
    av1.bFrames = false;
    BudgetInputs silent = withoutBFrames(tenMegabytes(Container::MpegTs));
    silent.audio.clear();
    BudgetInputs hevcMp4 = withoutBFrames(tenMegabytes(Container::Mp4));
    hevcMp4.codec = VideoCodec::Hevc;
    BudgetInputs opus = tenMegabytes(Container::Mkv);
    opus.audio[0].codec = AudioCodec::Opus;
    // Keep the source's first track (AC-3 5.1) and add a stereo AAC made from it.
    BudgetInputs stereoFromSurround = tenMegabytes(Container::Mkv);
    stereoFromSurround.audio = {passedThrough(AudioCodec::Ac3, 1e6), encoded(AudioCodec::Aac, 128)};
    stereoFromSurround.audio[0].sourceTrack = 0;
    stereoFromSurround.audio[1].sourceTrack = 0;
    stereoFromSurround.audio[1].channels = Channels::Stereo;
    stereoFromSurround.targetBytes = 20e6;
    BudgetInputs blurayPcm = tenMegabytes(Container::M2ts);
    blurayPcm.audio = {encoded(AudioCodec::Dts, 754.5), encoded(AudioCodec::Pcm, 0)};
    blurayPcm.audio[1].channels = Channels::Surround51;
    blurayPcm.targetBytes = 100e6; // 57,600,000 bytes of 5.1 PCM
    BudgetInputs flacMp4 = tenMegabytes(Container::Mp4);
    flacMp4.audio = {passedThrough(AudioCodec::Flac, 5e6)};
    flacMp4.targetBytes = 20e6;
    const std::vector<Row> rows{
        {"H.264 in MKV with AAC", tenMegabytes(Container::Mkv), "/dev/null",
         "ffmpeg -y -i input.mkv -map 0:v:0 -c:v libx264 -b:v 667k -g 250 -pass 1 -an -f null /dev/null && "
         "ffmpeg -y -i input.mkv -map 0:v:0 -c:v libx264 -b:v 667k -g 250 -pass 2 -map 0:a:0 -c:a:0 aac "
         "-b:a:0 128k output.mkv"},
        {"HEVC passes through x265's own parameters; a passed-through track is copied", hevc, "NUL",
         "ffmpeg -y -i input.mkv -map 0:v:0 -c:v libx265 -b:v 5623k -g 240 -x265-params pass=1 -an -f null NUL && "
         "ffmpeg -y -i input.mkv -map 0:v:0 -c:v libx265 -b:v 5623k -g 240 -x265-params pass=2 -map 0:a:0 "
         "-map 0:a:1 -c:a:0 copy -c:a:1 aac -b:a:1 128k output.mkv"},
        // No composition offsets for AV1: 42,332 - 2500 x 4 = 32,332 bytes; 669.41 kbps. SVT-AV1 in
        // one pass: ffmpeg's wrapper keeps no statistics for a second.
        {"AV1 in fragmented MP4", av1, "/dev/null",
         "ffmpeg -y -i input.mkv -map 0:v:0 -c:v libsvtav1 -b:v 669k -g 250 -map 0:a:0 -c:a:0 aac "
         "-b:a:0 128k -movflags +frag_keyframe+empty_moov+delay_moov+default_base_moof output.mp4"},
        // (V + 15,400 + 2500 x 14 + 20,000 + 2500 x 92) / 184 + 1861.97 packets of 188 in
        // 10,000,000 bytes: V = 9,144,232, 731.54 kbps.
        {"no audio track, no B-frames", silent, "/dev/null",
         "ffmpeg -y -i input.mkv -map 0:v:0 -c:v libx264 -b:v 731k -g 250 -bf 0 -pass 1 -an -f null /dev/null && "
         "ffmpeg -y -i input.mkv -map 0:v:0 -c:v libx264 -b:v 731k -g 250 -bf 0 -pass 2 -an output.ts"},
        // 57,584 bytes of MP4 without B-frames: 667 kbps.
        {"HEVC in MP4 is tagged hvc1, the index goes first", hevcMp4, "/dev/null",
         "ffmpeg -y -i input.mkv -map 0:v:0 -c:v libx265 -b:v 667k -g 250 -bf 0 -x265-params pass=1 -an -f null "
         "/dev/null && ffmpeg -y -i input.mkv -map 0:v:0 -c:v libx265 -b:v 667k -g 250 -bf 0 -x265-params pass=2 "
         "-tag:v hvc1 -map 0:a:0 -c:a:0 aac -b:a:0 128k -movflags +faststart output.mp4"},
        // Opus frames of 20 ms: 5000 blocks of 7 instead of 4688 (2,184 bytes more); 667.29 kbps.
        {"Opus keeps to its rate", opus, "/dev/null",
         "ffmpeg -y -i input.mkv -map 0:v:0 -c:v libx264 -b:v 667k -g 250 -pass 1 -an -f null /dev/null && "
         "ffmpeg -y -i input.mkv -map 0:v:0 -c:v libx264 -b:v 667k -g 250 -pass 2 -map 0:a:0 -c:a:0 libopus "
         "-b:a:0 128k -vbr:a:0 constrained output.mkv"},
        {"two tracks from the source's first, one mixed to stereo", stereoFromSurround, "/dev/null", nullptr},
        {"DTS and Blu-ray PCM in M2TS", blurayPcm, "/dev/null", nullptr},
        {"FLAC in MP4", flacMp4, "/dev/null", nullptr},
        {"MPEG-4 ASP asks for B-frames", twoCds(), "/dev/null", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BudgetFigures figures = computeBudget(row.inputs);
        ASSERT_EQ(figures.fit, Fit::Fits);
        EXPECT_EQ(pairingProblem(row.inputs), "");
        const std::string command = commandLine(row.inputs, figures, row.nullDevice);
        if (row.command) {
            EXPECT_EQ(command, row.command);
        }
    }

    BudgetInputs asp = twoCds();
    asp.bFrames = true;
    const std::string aspCommand = commandLine(asp, computeBudget(asp), "/dev/null");
    EXPECT_NE(aspCommand.find("-c:v mpeg4 -b:v "), std::string::npos) << aspCommand;
    EXPECT_NE(aspCommand.find(" -g 250 -bf 2 -pass 1 "), std::string::npos) << aspCommand;
    EXPECT_NE(aspCommand.find(" -c:a:0 libmp3lame -b:a:0 128k output.avi"), std::string::npos) << aspCommand;

    const std::string pair = commandLine(stereoFromSurround, computeBudget(stereoFromSurround), "/dev/null");
    EXPECT_NE(pair.find(" -map 0:a:0 -map 0:a:0 -c:a:0 copy -c:a:1 aac -b:a:1 128k -ac:a:1 2 output.mkv"),
              std::string::npos)
        << pair;
    const std::string bluray = commandLine(blurayPcm, computeBudget(blurayPcm), "/dev/null");
    EXPECT_NE(bluray.find(" -c:a:0 dca -b:a:0 754.5k -c:a:1 pcm_bluray -ac:a:1 6 -strict -2 output.m2ts"),
              std::string::npos)
        << bluray;
    const std::string flac = commandLine(flacMp4, computeBudget(flacMp4), "/dev/null");
    EXPECT_NE(flac.find(" -map 0:a:0 -c:a:0 copy -strict -2 -movflags +faststart output.mp4"), std::string::npos)
        << flac;
}

TEST(SizeBudget, PairsThatFfmpegCannotWriteSayWhatToChooseAndGiveNoCommand)
{
    struct Row {
        Container container;
        VideoCodec video;
        AudioCodec audio;
        const char* problem;
    };
    const std::vector<Row> rows{
        {Container::Avi, VideoCodec::H264, AudioCodec::Opus, "Opus cannot go in AVI: choose MP3 or AC-3"},
        {Container::Mp4, VideoCodec::H264, AudioCodec::Pcm, "PCM cannot go in MP4: choose FLAC or AAC"},
        {Container::Mp4Fragmented, VideoCodec::H264, AudioCodec::Pcm,
         "PCM cannot go in MP4 fragmented: choose FLAC or AAC"},
        {Container::MpegTs, VideoCodec::H264, AudioCodec::Pcm, "PCM cannot go in MPEG-TS: choose AC-3 or AAC"},
        {Container::MpegTs, VideoCodec::H264, AudioCodec::Flac, "FLAC cannot go in MPEG-TS: choose AC-3 or AAC"},
        {Container::M2ts, VideoCodec::H264, AudioCodec::Flac, "FLAC cannot go in M2TS: choose PCM or AC-3"},
        {Container::Avi, VideoCodec::Hevc, AudioCodec::Mp3, "HEVC cannot go in AVI: choose MPEG-4 ASP or H.264"},
        {Container::MpegTs, VideoCodec::Av1, AudioCodec::Aac, "AV1 cannot go in MPEG-TS: choose H.264 or HEVC"},
        {Container::M2ts, VideoCodec::Av1, AudioCodec::Ac3, "AV1 cannot go in M2TS: choose H.264 or HEVC"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.problem);
        BudgetInputs in = tenMegabytes(row.container);
        in.targetBytes = 50e6; // room for 19,200,000 bytes of PCM
        in.codec = row.video;
        in.audio = {row.audio == AudioCodec::Flac ? passedThrough(row.audio, 1e6) : encoded(row.audio, 128)};
        const BudgetFigures figures = computeBudget(in);
        EXPECT_EQ(figures.fit, Fit::Fits); // the budget itself still stands
        EXPECT_EQ(pairingProblem(in), row.problem);
        EXPECT_EQ(commandLine(in, figures, "/dev/null"), "");
    }
}

TEST(SizeBudget, AFlacTrackWithoutItsSizeMakesNoBudgetAndSaysWhy)
{
    BudgetInputs in = tenMegabytes(Container::Mkv);
    in.audio.push_back(encoded(AudioCodec::Flac, 900));
    const BudgetFigures figures = computeBudget(in);
    EXPECT_EQ(figures.fit, Fit::Empty);
    EXPECT_EQ(figures.videoKbps, 0);
    EXPECT_EQ(missingInput(in), "FLAC's size depends on the material: give the size of audio track 2");
    EXPECT_EQ(commandLine(in, figures, "/dev/null"), "");
    in.audio[1].passthroughBytes = 2e6;
    EXPECT_EQ(missingInput(in), "");
    EXPECT_EQ(computeBudget(in).fit, Fit::Fits);
}

TEST(SizeBudget, UncompressedTracksAreSizedFromTheirChannelsRateAndDepth)
{
    struct Row {
        const char* name;
        Channels channels;
        SourceAudio source;
        double bytes; // for 100 s
    };
    const std::vector<Row> rows{
        {"unknown source: stereo, 48 kHz, 16 bits", Channels::AsSource, {}, 100 * 48000 * 2 * 2.0},
        {"mixed to 5.1", Channels::Surround51, {}, 100 * 48000 * 6 * 2.0},
        {"a 5.1 source as it is", Channels::AsSource, {6, 48000, 16}, 100 * 48000 * 6 * 2.0},
        {"a 5.1 source mixed to stereo", Channels::Stereo, {6, 48000, 16}, 100 * 48000 * 2 * 2.0},
        {"a 24-bit 96 kHz source", Channels::AsSource, {2, 96000, 24}, 100 * 96000 * 2 * 3.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BudgetInputs in = tenMegabytes(Container::Mkv);
        in.targetBytes = 200e6;
        in.audio = {encoded(AudioCodec::Pcm, 1536)}; // a rate says nothing about PCM
        in.audio[0].channels = row.channels;
        in.audio[0].source = row.source;
        EXPECT_EQ(pcmBytes(in.audio[0], in.seconds), row.bytes);
        EXPECT_EQ(computeBudget(in).audioBytes, row.bytes);
    }
    // A given size wins, as for every passed-through track.
    BudgetInputs given = tenMegabytes(Container::Mkv);
    given.audio = {passedThrough(AudioCodec::Pcm, 3e6)};
    EXPECT_EQ(computeBudget(given).audioBytes, 3e6);
}

TEST(SizeBudget, Av1StopsAtTheEncodersHighestRate)
{
    // 100 MB in 100 s would be about 8000 kbps; 10 GB would be 800,000, beyond SVT-AV1's 100,000.
    BudgetInputs in = tenMegabytes(Container::Mkv);
    in.codec = VideoCodec::Av1;
    in.targetBytes = 10e9;
    const BudgetFigures figures = computeBudget(in);
    ASSERT_EQ(figures.fit, Fit::Fits);
    EXPECT_EQ(figures.videoKbps, 100000);
    EXPECT_LE(figures.totalBytes, in.targetBytes);
    in.codec = VideoCodec::H264;
    EXPECT_GT(computeBudget(in).videoKbps, 100000);
}

TEST(SizeBudget, DoesNotFitSaysByHowMuch)
{
    // 1,650,000 bytes; the smallest video (1 kbps, 12,500 bytes: frames of 5 bytes still fit
    // blocks of 6) with the 54,158 bytes of MKV overhead and the 1,600,000 of audio make
    // 1,666,658 bytes: 16,658 over.
    BudgetInputs in = tenMegabytes(Container::Mkv);
    in.targetBytes = 1.65e6;
    const BudgetFigures figures = computeBudget(in);
    ASSERT_EQ(figures.fit, Fit::DoesNotFit);
    EXPECT_DOUBLE_EQ(figures.shortfallBytes, 12500 + 54158 + 1.6e6 - 1.65e6);
}

TEST(SizeBudget, NoCommandLineWhenTheBudgetDoesNotFit)
{
    BudgetInputs in = tenMegabytes(Container::Mkv);
    in.targetBytes = 1e6;
    const BudgetFigures figures = computeBudget(in);
    ASSERT_EQ(figures.fit, Fit::DoesNotFit);
    EXPECT_EQ(commandLine(in, figures, "/dev/null"), "");
}

} // namespace

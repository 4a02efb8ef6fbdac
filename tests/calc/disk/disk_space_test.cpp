#include "calc/disk/disk_space.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace disk;

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

enum class VideoBy { Bitrate, Size };

struct SpaceRow {
    const char* name;
    double minutes;
    VideoBy videoBy;
    double bitrate; // kbps, used by the bitrate option
    double size;    // MB, used by the size option
    short divX;     // 0 DivX 3.xx, 1 DivX 4.xx/5.xx
    HdAudio audio;
    double otherRate; // kbps, used by the other option
    double video;     // expected video megabytes
    double total;     // expected total megabytes
    const char* result;
};

// Runs the inputs through the kept values as the window does after an edit.
DiskSpace compute(const SpaceRow& row)
{
    DiskSpace space;
    space.setCodec(row.divX);
    if (row.videoBy == VideoBy::Bitrate)
        space.videoFromBitrate(row.bitrate, row.minutes);
    else
        space.videoFromSize(row.size);
    space.audioFrom(row.audio, row.otherRate);
    space.recomputeTotal(row.minutes);
    return space;
}

TEST(DiskSpace, TotalAndResultFollowTheVideoAndAudioOptions)
{
    constexpr double kVideo910New = 650.88272094726562; // 910 kbps, DivX 4/5, 100 minutes
    constexpr double kVideo910Old = 666.50390625;       // the same with DivX 3
    constexpr double kWav44For100 = 1009.3688964843750;
    constexpr double kWav48For100 = 1098.6328125;
    const std::vector<SpaceRow> rows = {
        {"DivX 4/5 and WAV 44.1", 100, VideoBy::Bitrate, 910, 650, 1, HdAudio::Wav44, 224, kVideo910New,
         kVideo910New + kWav44For100, "1660"},
        {"DivX 3 counts 1024-bit kilobits", 100, VideoBy::Bitrate, 910, 650, 0, HdAudio::Wav44, 224, kVideo910Old,
         kVideo910Old + kWav44For100, "1676"},
        {"other audio at 224 kbps", 100, VideoBy::Bitrate, 910, 650, 1, HdAudio::Other, 224, kVideo910New,
         kVideo910New + 164.0625, "815"},
        {"WAV 48 kHz", 100, VideoBy::Bitrate, 910, 650, 1, HdAudio::Wav48, 224, kVideo910New,
         kVideo910New + kWav48For100, "1750"},
        {"other bitrate is ignored by a WAV option", 100, VideoBy::Bitrate, 910, 650, 1, HdAudio::Wav48, 0,
         kVideo910New, kVideo910New + kWav48For100, "1750"},
        {"size option", 100, VideoBy::Size, 910, 550, 1, HdAudio::Wav44, 224, 550, 550 + kWav44For100, "1559"},
        {"size option ignores the codec", 100, VideoBy::Size, 910, 550, 0, HdAudio::Wav44, 224, 550, 550 + kWav44For100,
         "1559"},
        {"size option ignores the bitrate", 100, VideoBy::Size, 5000, 550, 1, HdAudio::Wav44, 224, 550,
         550 + kWav44For100, "1559"},
        {"zero size and zero other audio", 100, VideoBy::Size, 910, 0, 1, HdAudio::Other, 0, 0, 0, ""},
        {"zero length leaves the video size", 0, VideoBy::Size, 910, 550, 1, HdAudio::Wav44, 224, 550, 550, "550"},
        {"zero length by bitrate", 0, VideoBy::Bitrate, 910, 550, 1, HdAudio::Wav44, 224, 0, 0, ""},
        {"one minute", 1, VideoBy::Bitrate, 910, 650, 1, HdAudio::Wav44, 224, kVideo910New / 100,
         kVideo910New / 100 + kWav44For100 / 100, "17"},
        {"fractional length and bitrate", 95.5, VideoBy::Bitrate, 1234.5, 650, 0, HdAudio::Other, 192.5,
         1234.5 * 60 * 95.5 / 8192, 1234.5 * 60 * 95.5 / 8192 + 95.5 * 60 * (192.5 / 8) / 1024, "998"},
    };
    for (const SpaceRow& row : rows) {
        SCOPED_TRACE(row.name);
        const DiskSpace space = compute(row);
        EXPECT_NEAR(space.videoMegabytes, row.video, 1e-9);
        EXPECT_NEAR(space.total, row.total, 1e-9);
        EXPECT_EQ(resultText(space.total, kPeriod), row.result);
        EXPECT_EQ(resultText(space.total, kComma), row.result);
    }
}

TEST(DiskSpace, FormulasAreEvaluatedInTheWrittenOrder)
{
    // ((B × f) × 60) × M ÷ 8192 and ((M × 60) × a) ÷ 1024 + V, bit for bit.
    const double video = ((910 * 0.9765625) * 60.0) * 100 / 8192;
    EXPECT_EQ(videoMegabytesFor(910, codecFactorFor(1), 100), video);
    EXPECT_EQ(totalMegabytes(100, 176400.0 / 1024, video), ((100 * 60.0) * (176400.0 / 1024)) / 1024 + video);
    EXPECT_EQ(codecFactorFor(0), 1.0);
    EXPECT_EQ(codecFactorFor(1), 0.9765625);
    EXPECT_EQ(audioRateFor(HdAudio::Wav44, 999), 172.265625);
    EXPECT_EQ(audioRateFor(HdAudio::Wav48, 999), 187.5);
    EXPECT_EQ(audioRateFor(HdAudio::Other, 224), 28.0);
}

struct ResultRow {
    const char* name;
    double total;
    const char* result;
};

TEST(DiskSpace, ResultIsWholeMegabytesAndEmptyWhenNothingIsNeeded)
{
    const std::vector<ResultRow> rows = {
        {"half rounds away from zero", 1660.5, "1661"},
        {"below a half", 1660.49, "1660"},
        {"a half megabyte shows 1", 0.5, "1"},
        {"less than a half shows nothing", 0.4, ""},
        {"zero", 0, ""},
        {"negative", -12, ""},
        {"no group separator", 1234567.4, "1234567"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), ""},
        {"overflowed", std::numeric_limits<double>::infinity(), ""},
    };
    for (const ResultRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(resultText(row.total, kPeriod), row.result);
        EXPECT_EQ(resultText(row.total, kComma), row.result);
    }
}

TEST(DiskSpace, StricterResultIsEmptyWhileTheLengthReadsAsZero)
{
    EXPECT_EQ(resultTextForLength(550, "0", kPeriod), "");
    EXPECT_EQ(resultTextForLength(550, "", kPeriod), "");
    EXPECT_EQ(resultTextForLength(550, "x", kPeriod), "");
    EXPECT_EQ(resultTextForLength(550, "0.5", kPeriod), "550");
    EXPECT_EQ(resultTextForLength(550, "0,5", kComma), "550");
    EXPECT_EQ(resultTextForLength(1660.25, "100", kPeriod), "1660");
    // A length above 0 does not rescue a total that is not.
    EXPECT_EQ(resultTextForLength(0, "100", kPeriod), "");
}

struct CleanRow {
    const char* name;
    const char* text;
    NumberFormat format;
    const char* cleaned;
};

TEST(DiskSpace, CleaningMakesEveryTextANumberThatIsNotNegative)
{
    const std::vector<CleanRow> rows = {
        {"letters after a number", "12xy", kPeriod, "12"},
        {"negative number", "-500", kPeriod, "500"},
        {"negative with letters", "-3x", kPeriod, "3"},
        {"letters only", "x", kPeriod, "0"},
        {"lone minus", "-", kPeriod, "0"},
        {"empty stays empty", "", kPeriod, ""},
        {"decimal kept", "1.5", kPeriod, "1.5"},
        {"two points", "1.5.3", kPeriod, "1.5"},
        {"decimal comma kept", "1,5", kComma, "1,5"},
        {"negative decimal comma", "-1,5", kComma, "1,5"},
        {"decimal comma with letters", "12,5kb", kComma, "12,5"},
        {"period read in a comma locale", "12.5x", kComma, "12,5"},
    };
    for (const CleanRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cleanField(row.text, row.format), row.cleaned);
    }
}

TEST(DiskSpace, OnlyAnEmptyFieldFallsBackToOne)
{
    EXPECT_EQ(fillEmptyText(""), "1");
    EXPECT_EQ(fillEmptyText("0"), "0");
    EXPECT_EQ(fillEmptyText("910"), "910");
}

struct OptionRow {
    const char* name;
    double stored;
    int last;
    int index;
};

TEST(DiskSpace, StoredOptionValuesAlwaysNameAnOption)
{
    const std::vector<OptionRow> rows = {
        {"video by bitrate", 0, 1, 0},
        {"video by size", 1, 1, 1},
        {"rounded down", 0.4, 1, 0},
        {"rounded up", 0.6, 1, 1},
        {"above the last option", 5, 1, 1},
        {"below the first option", -3, 2, 0},
        {"audio other", 2, 2, 2},
        {"audio beyond other", 7, 2, 2},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 2, 0},
    };
    for (const OptionRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(optionIndex(row.stored, row.last), row.index);
    }
}

} // namespace

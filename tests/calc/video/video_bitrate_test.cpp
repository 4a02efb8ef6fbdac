#include "calc/video/video_bitrate.h"

#include "core/settings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace video;

namespace {

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};
constexpr double kDefaultOverhead = 0.5859375 * 2; // both overheads at PAL, one frame

struct FormulaRow {
    const char* name;
    BitrateInputs in;
    double bitrate; // expected V, to 0.01
    const char* result;
    const char* video;
    const char* audio;
    const char* overhead;
};

TEST(VideoBitrate, FormulaSplitsTheCdSpaceIntoVideoAudioAndOverhead)
{
    const std::vector<FormulaRow> rows = {
        {"defaults, DivX 4/5",
         {128, 700, 1, 0, 100, kDefaultOverhead, 1.024},
         841.07,
         "841",
         "601.6MB",
         "91.6MB",
         "6.9MB"},
        {"defaults, DivX 3", {128, 700, 1, 0, 100, kDefaultOverhead, 1.0}, 821.36, "821", "601.6MB", "91.6MB", "6.9MB"},
        {"two CDs, DivX 4/5",
         {128, 700, 2, 0, 100, kDefaultOverhead, 1.024},
         1819.74,
         "1820",
         "1301.6MB",
         "91.6MB",
         "6.9MB"},
        {"overheads off: no overhead size", {128, 700, 1, 0, 100, 0, 1.024}, 850.67, "851", "608.4MB", "91.6MB", ""},
        {"extra material taken off",
         {128, 700, 1, 100, 100, kDefaultOverhead, 1.024},
         701.26,
         "701",
         "501.6MB",
         "91.6MB",
         "6.9MB"},
        {"capacity too small for the audio",
         {128, 10, 1, 0, 100, kDefaultOverhead, 1.024},
         -123.62,
         "",
         "",
         "91.6MB",
         "6.9MB"},
        {"no running time", {128, 700, 1, 0, 0, kDefaultOverhead, 1.024}, 0, "", "", "", ""},
    };
    for (const FormulaRow& row : rows) {
        SCOPED_TRACE(row.name);
        const BitrateFigures f = computeVideoBitrate(row.in);
        EXPECT_NEAR(f.VideoBitrate, row.bitrate, 0.01);
        EXPECT_EQ(bitrateText(f.VideoBitrate, kPeriod), row.result);
        EXPECT_EQ(sizeText(f.VideoSize, kPeriod), row.video);
        EXPECT_EQ(sizeText(f.AudioSize, kPeriod), row.audio);
        EXPECT_EQ(sizeText(f.OverheadSize, kPeriod), row.overhead);
    }
}

TEST(VideoBitrate, DefaultsGiveTheExactFigures)
{
    const BitrateFigures f = computeVideoBitrate({128, 700, 1, 0, 100, kDefaultOverhead, 1.024});
    EXPECT_DOUBLE_EQ(f.VideoBitrate, ((716800 - 7031.25) * 8 / 6000 - 125) * 1.024);
    EXPECT_DOUBLE_EQ(f.AudioSize, 125.0 * 6000 / 8192);
    EXPECT_DOUBLE_EQ(f.OverheadSize, kDefaultOverhead * 6000 / 1024);
}

TEST(VideoBitrate, ResultTextsFollowTheirPatterns)
{
    EXPECT_EQ(bitrateText(840.5, kPeriod), "841"); // halves away from zero
    EXPECT_EQ(bitrateText(-3, kPeriod), "");
    EXPECT_EQ(sizeText(0.5, kPeriod), ".5MB");
    EXPECT_EQ(sizeText(589.64, kComma), "589,6MB");
    EXPECT_EQ(sizeText(INFINITY, kPeriod), "");
    EXPECT_EQ(sizeText(0, kPeriod), "");
}

struct BandRow {
    double rate; // in units of 1024 bits per second
    short divX;
    std::optional<std::string> quality;
};

TEST(VideoBitrate, QualityBandEdgesBelongToTheUpperBandExceptTheTop)
{
    const std::vector<BandRow> rows = {
        {0, 1, ""},
        {-5, 1, ""},
        {NAN, 1, ""},
        {0.001, 1, "Very Poor"},
        {399.999, 1, "Very Poor"},
        {400, 1, "Poor"},
        {599.99, 1, "Poor"},
        {600, 1, "Medium-Poor"},
        {750, 1, "Average"},
        {949.99, 1, "Average"},
        {950, 1, "Good"},
        {1100, 1, "Very Good"},
        {1500, 1, "Excellent"},
        {2499.99, 1, "Excellent"},
        {2500, 1, "Maximum"},
        {8000, 1, "Maximum"},
        {10000, 1, "Maximum"},
        {10000.01, 1, "Max. setting is 10000"},

        {0, 0, ""},
        {499.99, 0, "Very Poor"},
        {500, 0, "Poor"},
        {700, 0, "Medium-Poor"},
        {900, 0, "Average-Good"},
        {1099.99, 0, "Average-Good"},
        {1100, 0, "Very Good"},
        {1500, 0, "Excellent"},
        {2500, 0, "Maximum"},
        {6000, 0, "Maximum"},
        {6000.01, 0, "Max. setting is 6000"},
        {8000, 0, "Max. setting is 6000"},

        {800, 2, std::nullopt},
        {800, -1, std::nullopt},
    };
    for (const BandRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "rate " << row.rate << ", DivX " << row.divX);
        EXPECT_EQ(qualityBand(row.rate, row.divX), row.quality);
    }
}

TEST(VideoBitrate, QualityIsJudgedInBinaryKilobitsWhateverTheCodec)
{
    EXPECT_EQ(qualityText(841.07, rateFactorFor(1), 1), "Average"); // b = 821.36
    EXPECT_EQ(qualityText(821.36, rateFactorFor(0), 0), "Medium-Poor");
    EXPECT_EQ(qualityText(1819.74, rateFactorFor(1), 1), "Excellent"); // b = 1777.09
    EXPECT_DOUBLE_EQ(rateFactorFor(1), 1.024);
    EXPECT_DOUBLE_EQ(rateFactorFor(0), 1.0);
}

struct FillRow {
    int exempt;
    const char* audio;
    const char* capacity;
    const char* cds;
    const char* extra;
    const char* length;
};

TEST(VideoBitrate, FillEmptyFieldsGivesFallbacksToAllButTheExemptField)
{
    const std::vector<FillRow> rows = {
        {0, "0", "1", "1", "0", "1"}, {1, "", "1", "1", "0", "1"}, {2, "0", "", "1", "0", "1"},
        {3, "0", "1", "", "0", "1"},  {4, "0", "1", "1", "", "1"}, {5, "0", "1", "1", "0", ""},
    };
    for (const FillRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "exempt " << row.exempt);
        VideoFields f;
        fillEmptyFields(f, row.exempt);
        EXPECT_EQ(f.Audio, row.audio);
        EXPECT_EQ(f.Capacity, row.capacity);
        EXPECT_EQ(f.CDs, row.cds);
        EXPECT_EQ(f.Extra, row.extra);
        EXPECT_EQ(f.time.MLength, row.length);
    }
    VideoFields typed;
    typed.Audio = "x";
    fillEmptyFields(typed, 0);
    EXPECT_EQ(typed.Audio, "x"); // only empty fields are filled
}

// The recompute over the window's texts.
class recompute : public testing::Test {
protected:
    void SetUp() override
    {
        resetSettings(settings);
        settings.ExtraMaterial = 0;
        fields.time = {"1", "40", "00.00", "100"};
        fields.Audio = "128";
        fields.CDs = "1";
        fields.Capacity = "700";
        fields.Extra = "0";
        fields.Qual = "Medium";
    }
    void run(const NumberFormat& format = kPeriod, bool typing = false)
    {
        computeVideoFields(fields, settings, rateFactorFor(settings.DivXVersion), typing, format);
    }
    Settings settings;
    VideoFields fields;
};

TEST_F(recompute, DefaultsShowTheBitrateSizesAndQuality)
{
    run();
    EXPECT_EQ(fields.Result, "841");
    EXPECT_EQ(fields.Stat[0], "601.6MB");
    EXPECT_EQ(fields.Stat[1], "91.6MB");
    EXPECT_EQ(fields.Stat[2], "6.9MB");
    EXPECT_EQ(fields.Qual, "Average");
    EXPECT_EQ(fields.time.Time1, "1");
    EXPECT_EQ(fields.time.Time2, "40");
    EXPECT_EQ(fields.time.Time3, "00.00");

    settings.DivXVersion = 0;
    run();
    EXPECT_EQ(fields.Result, "821");
    EXPECT_EQ(fields.Qual, "Medium-Poor");
}

TEST_F(recompute, InputsAreRepairedAndStored)
{
    fields.Audio = "-96";
    fields.Capacity = "650MB";
    fields.CDs = "2.5";
    fields.Extra = "x";
    fields.time.MLength = "90";
    run();
    EXPECT_EQ(fields.Audio, "96");
    EXPECT_EQ(fields.Capacity, "650");
    EXPECT_EQ(fields.CDs, "2.5");
    EXPECT_EQ(fields.Extra, "0");
    EXPECT_EQ(settings.AudioBitrate, 96);
    EXPECT_EQ(settings.CDCapacity, 650);
    EXPECT_EQ(settings.CDCount, 2); // 2.5 rounds to the even 2
    EXPECT_EQ(settings.ExtraMaterial, 0);
    EXPECT_EQ(settings.MovieLength, 90);
    EXPECT_EQ(fields.time.Time1, "1");
    EXPECT_EQ(fields.time.Time2, "30");
}

TEST_F(recompute, EmptyInputsCountAsZeroAndAnEmptyLengthKeepsTheStoredOne)
{
    fields.Audio = "";
    fields.Extra = "";
    fields.time.MLength = "";
    settings.MovieLength = 50;
    run();
    EXPECT_EQ(fields.Audio, "");
    EXPECT_EQ(settings.AudioBitrate, 0);
    EXPECT_EQ(settings.MovieLength, 50);
    EXPECT_EQ(fields.time.Time2, "40"); // the time fields are not rewritten
    // ((716800 - 1.171875 × 3000) × 8 ÷ 3000 - 0) × 1.024 over the kept 50 minutes
    EXPECT_EQ(fields.Result, "1948");
}

TEST_F(recompute, ZeroLengthBecomesOneMinute)
{
    fields.time.MLength = "0";
    run();
    EXPECT_EQ(fields.time.MLength, "1");
    EXPECT_EQ(settings.MovieLength, 1);
    EXPECT_EQ(fields.time.Time1, "0");
    EXPECT_EQ(fields.time.Time2, "1");
    EXPECT_EQ(fields.time.Time3, "00.00");
}

TEST_F(recompute, NegativeLengthIsMadePositiveBeforeTheTimeFieldsAreWritten)
{
    fields.time.MLength = "-5";
    run();
    EXPECT_EQ(fields.time.MLength, "5");
    EXPECT_EQ(settings.MovieLength, 5);
    EXPECT_EQ(fields.time.Time1, "0");
    EXPECT_EQ(fields.time.Time2, "5");
}

TEST_F(recompute, LengthFromTheTimeFieldsStaysExact)
{
    settings.MovieLength = 100 + 13.0 / 60;
    fields.time.MLength = "100.217";
    run();
    EXPECT_EQ(fields.time.Time3, "13.00");
    EXPECT_DOUBLE_EQ(settings.MovieLength, 100 + 13.0 / 60);

    // Minutes typed by the user are taken as they read.
    settings.MovieLength = 100;
    run();
    EXPECT_DOUBLE_EQ(settings.MovieLength, 100.217);
    EXPECT_EQ(fields.time.Time3, "13.02");
}

TEST_F(recompute, WorksWithTheUsersDecimalComma)
{
    fields.time.MLength = "100,5";
    fields.Capacity = "700,0";
    run(kComma);
    EXPECT_EQ(settings.MovieLength, 100.5);
    EXPECT_EQ(settings.CDCapacity, 700);
    EXPECT_EQ(fields.time.Time3, "30,00");
    EXPECT_EQ(fields.Stat[1], "92,0MB");
}

TEST_F(recompute, CdCountBeyondSixteenBitsIsHeldAtTheLargest)
{
    fields.CDs = "40000";
    run();
    EXPECT_EQ(fields.CDs, "40000");
    EXPECT_EQ(settings.CDCount, 32767);
    EXPECT_FALSE(fields.Result.empty());
}

TEST_F(recompute, PastedNumberBeyondADoubleDoesNotStopTheRecompute)
{
    fields.time.MLength = "1E400";
    fields.Capacity = "1E400";
    run();
    EXPECT_TRUE(std::isfinite(settings.MovieLength));
    EXPECT_EQ(settings.MovieLength, DBL_MAX);
    EXPECT_TRUE(std::isfinite(settings.CDCapacity));
    EXPECT_EQ(fields.Result, "");
    EXPECT_EQ(fields.Stat[1], ""); // an audio size beyond a double shows nothing
    EXPECT_EQ(fields.Qual, "");
}

TEST_F(recompute, UnknownCodecLeavesTheQualityLabel)
{
    settings.DivXVersion = 3;
    run();
    EXPECT_EQ(fields.Qual, "Medium");
}

} // namespace

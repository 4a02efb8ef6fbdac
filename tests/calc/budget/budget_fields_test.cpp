// The size budget window's texts: the clean-up of each kind of field, the result texts in MB or MiB
// in both decimal formats, passed-through tracks, "does not fit", empty results, what the record
// keeps, and the fill-empty step.
#include "calc/budget/budget_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace budget;

namespace {

const NumberFormat kPeriod{".", ","};
const NumberFormat kComma{",", "."};

// The hand-computed 10 MB budget of the logic tests, as the window's texts: 100 s (1.6667 min),
// 25 fps, 10 MB, one AAC track at 128 kbps, MKV, 640 x 360.
BudgetFields tenMegabyteFields(double& movieLength, const NumberFormat& format)
{
    BudgetSettings record;
    record.Target = "10";
    record.Margin = 0;
    movieLength = 100.0 / 60;
    BudgetFields f = fieldsFromSettings(record, movieLength, 640, 360, format);
    return f;
}

TEST(BudgetFields, ResultsAreWholeKbpsAndSizesInTheTargetsFamily)
{
    struct Row {
        const char* name;
        const NumberFormat& format;
        int unit;
        const char* target;
        const char* vbitrate;
        const char* vsize;
        const char* atotal;
        const char* overhead;
        const char* total;
        const char* bpp;
    };
    const std::vector<Row> rows{
        // 667 kbps, 8,337,500 + 1,600,000 + 56,658 bytes; 667,000 / (640 x 360 x 25) bits a pixel.
        {"MB", kPeriod, 0, "10", "667", "8.34 MB", "1.60 MB", "0.06 MB", "9.99 MB", "0.116"},
        {"MB, decimal comma", kComma, 0, "10", "667", "8,34 MB", "1,60 MB", "0,06 MB", "9,99 MB", "0,116"},
        // 0.01 GB is the same 10,000,000 bytes.
        {"GB", kPeriod, 2, "0.01", "667", "8.34 MB", "1.60 MB", "0.06 MB", "9.99 MB", "0.116"},
        // 10 MiB = 10,485,760 bytes: (8,885,760 - 56,658) / 12,500 = 706.3 kbps; 8,825,000 bytes
        // are 8.42 MiB, the audio 1.53 MiB, the total 10,481,658 bytes 10.00 MiB.
        {"MiB", kPeriod, 1, "10", "706", "8.42 MiB", "1.53 MiB", "0.05 MiB", "10.00 MiB", "0.123"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        double movieLength = 0;
        BudgetFields f = tenMegabyteFields(movieLength, row.format);
        f.TargetUnit = row.unit;
        f.Target = row.target;
        BudgetSettings record;
        recomputeBudget(f, record, movieLength, false, row.format, "/dev/null");
        EXPECT_EQ(f.VBitrate, row.vbitrate);
        EXPECT_EQ(f.VSize, row.vsize);
        EXPECT_EQ(f.ATotal, row.atotal);
        EXPECT_EQ(f.Overhead, row.overhead);
        EXPECT_EQ(f.Total, row.total);
        EXPECT_EQ(f.Bpp, row.bpp);
        EXPECT_EQ(f.Quality, "Very Good");
        EXPECT_NE(f.Command.find(std::string("-b:v ") + row.vbitrate + "k -g 250 -pass 1 "), std::string::npos)
            << f.Command;
    }
}

TEST(BudgetFields, TheOpeningShowsTheRecordTheRunningTimeAndThePictureSize)
{
    BudgetSettings record;
    record.Target = "4.7";
    record.TargetUnit = 2;
    record.ASize[1] = 288;
    const BudgetFields f = fieldsFromSettings(record, 100.21666666666667, 592, 336, kComma);
    EXPECT_EQ(f.time.Time1, "1");
    EXPECT_EQ(f.time.Time2, "40");
    EXPECT_EQ(f.time.Time3, "13,00");
    EXPECT_EQ(f.FrameRate, "25");
    EXPECT_EQ(f.Target, "4,7");
    EXPECT_EQ(f.TargetUnit, 2);
    EXPECT_EQ(f.Margin, "2");
    EXPECT_EQ(f.KeyInt, "250");
    EXPECT_EQ(f.ARate[0], "128");
    EXPECT_EQ(f.ASize[0], "");
    EXPECT_EQ(f.ARate[1], "");
    EXPECT_EQ(f.ASize[1], "288");
    EXPECT_EQ(f.Width, "592");
    EXPECT_EQ(f.Height, "336");
    EXPECT_EQ(f.Codec, 1);
}

TEST(BudgetFields, FieldsAreRepairedAsTheUserTypes)
{
    struct Row {
        const char* name;
        std::string (*clean)(std::string_view, const NumberFormat&);
        const char* typed;
        const char* shown;
    };
    const auto target = [](std::string_view t, const NumberFormat& f) { return cleanTarget(t, f); };
    const auto parts = [](std::string_view t, const NumberFormat& f) { return cleanWhole(t, kPartsLimit, f); };
    const auto margin = [](std::string_view t, const NumberFormat& f) { return cleanDecimal(t, kMarginLimit, f); };
    const std::vector<Row> rows{
        {"a preset's name stays", target, "DVD-5 DVD+R", "DVD-5 DVD+R"},
        {"a size with letters keeps its number", target, "700MB", "700"},
        {"a preset's name half deleted is no number", target, "CD 700 M", "0"},
        {"a negative size loses its sign", target, "-4.7", "4.7"},
        {"a size one digit too long is shrunk", target, "1234567", "123456.7"},
        {"the point being typed stays", target, "4.", "4."},
        {"an empty target stays empty", target, "", ""},
        {"parts are whole", parts, "2.5", "2"},
        {"parts beyond 99 are shrunk, then whole", parts, "123", "12"},
        {"a margin above 50 is shrunk", margin, "75", "7.5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.clean(row.typed, kPeriod), row.shown);
    }
    EXPECT_EQ(cleanTarget("4,7x", kComma), "4,7");
}

TEST(BudgetFields, APassedThroughSizeWinsOverTheRate)
{
    double movieLength = 0;
    BudgetFields f = tenMegabyteFields(movieLength, kPeriod);
    f.ARate[0] = "640";
    f.ASize[0] = "1.6"; // MB: the bytes of 128 kbps for 100 s
    BudgetSettings record;
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.VBitrate, "667");
    EXPECT_EQ(f.ATotal, "1.60 MB");
    EXPECT_NE(f.Command.find("-map 0:a:0 -c:a:0 copy output.mkv"), std::string::npos) << f.Command;
    // In MiB the same field is 1.6 x 1,048,576 bytes.
    f.TargetUnit = 1;
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.ATotal, "1.60 MiB");
}

TEST(BudgetFields, TracksWithoutRateOrSizeAreNoTracks)
{
    double movieLength = 0;
    BudgetFields f = tenMegabyteFields(movieLength, kPeriod);
    f.ARate[0] = "";
    f.ARate[3] = "0";
    f.ASize[5] = "0";
    BudgetSettings record;
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.ATotal, "0.00 MB");
    EXPECT_NE(f.Command.find(" -an output.mkv"), std::string::npos) << f.Command;
    EXPECT_EQ(record.ARate[0], std::nullopt);
    EXPECT_EQ(record.ARate[3], 0);
    EXPECT_EQ(record.ASize[5], 0);
}

TEST(BudgetFields, NoRoomForTheVideoSaysSo)
{
    double movieLength = 0;
    BudgetFields f = tenMegabyteFields(movieLength, kPeriod);
    f.Target = "Upload 8 MB";
    f.ARate[0] = "640"; // 8,000,000 bytes of audio in 100 s
    BudgetSettings record;
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.Quality, "does not fit");
    EXPECT_EQ(f.VBitrate, "");
    EXPECT_EQ(f.VSize, "");
    EXPECT_EQ(f.Bpp, "");
    EXPECT_EQ(f.Command, "");
    EXPECT_EQ(f.ATotal, "8.00 MB");
    EXPECT_FALSE(f.Total.empty());
}

TEST(BudgetFields, AnInputThatMakesNoBudgetEmptiesEveryResult)
{
    for (const char* field : {"target", "frame rate", "parts"}) {
        SCOPED_TRACE(field);
        double movieLength = 0;
        BudgetFields f = tenMegabyteFields(movieLength, kPeriod);
        std::string& text = std::string(field) == "target"  ? f.Target
                            : std::string(field) == "parts" ? f.Parts
                                                            : f.FrameRate;
        text = "0";
        BudgetSettings record;
        recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
        for (const std::string* result :
             {&f.VBitrate, &f.VSize, &f.ATotal, &f.Overhead, &f.Total, &f.Bpp, &f.Quality, &f.Command})
            EXPECT_EQ(*result, "");
    }
}

TEST(BudgetFields, TheRecordKeepsWhatTheFieldsHold)
{
    double movieLength = 0;
    BudgetFields f = tenMegabyteFields(movieLength, kComma);
    f.FrameRate = "23,976";
    f.Target = "4,7";
    f.TargetUnit = 2;
    f.Parts = ""; // empty: the record keeps its value
    f.Margin = "1,5";
    f.Container = 3;
    f.BFrames = false;
    f.KeyInt = "240";
    f.ACodec[1] = 1;
    f.ARate[1] = "448";
    f.ASize[1] = "288";
    f.Extras = "12,5";
    f.Codec = 2;
    BudgetSettings record;
    record.Parts = 3;
    recomputeBudget(f, record, movieLength, false, kComma, "/dev/null");
    EXPECT_EQ(record.FrameRate, 23.976);
    EXPECT_EQ(record.Target, "4.7");
    EXPECT_EQ(record.TargetUnit, 2);
    EXPECT_EQ(record.Parts, 3);
    EXPECT_EQ(record.Margin, 1.5);
    EXPECT_EQ(record.Container, 3);
    EXPECT_FALSE(record.BFrames);
    EXPECT_EQ(record.KeyInt, 240);
    EXPECT_EQ(record.ACodec[1], 1);
    EXPECT_EQ(record.ARate[1], 448);
    EXPECT_EQ(record.ASize[1], 288);
    EXPECT_EQ(record.Extras, 12.5);
    EXPECT_EQ(record.Codec, 2);
    f.Target = "BD-50";
    recomputeBudget(f, record, movieLength, false, kComma, "/dev/null");
    EXPECT_EQ(record.Target, "BD-50");
}

TEST(BudgetFields, EmptyFieldsGetTheirFallbacks)
{
    BudgetFields f;
    f.Margin = "3";
    fillEmptyFields(f, Refill::Parts);
    EXPECT_EQ(f.FrameRate, "25");
    EXPECT_EQ(f.Target, "1");
    EXPECT_EQ(f.Parts, "");
    EXPECT_EQ(f.Margin, "3");
    EXPECT_EQ(f.KeyInt, "250");
    EXPECT_EQ(f.Extras, "0");
    EXPECT_EQ(f.Width, "0");
    EXPECT_EQ(f.Height, "0");
    EXPECT_EQ(f.ARate[2], ""); // an empty rate is no track, not a field to refill
    fillEmptyFields(f);
    EXPECT_EQ(f.Parts, "1");
}

TEST(BudgetFields, TheTimeFieldsFollowTheRunningTime)
{
    double movieLength = 95.5;
    BudgetFields f = tenMegabyteFields(movieLength, kPeriod);
    movieLength = 95.5;
    f.time.Time3 = "3"; // being typed
    BudgetSettings record;
    recomputeBudget(f, record, movieLength, true, kPeriod, "/dev/null");
    EXPECT_EQ(f.time.Time1, "1");
    EXPECT_EQ(f.time.Time2, "35");
    EXPECT_EQ(f.time.Time3, "3");
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.time.Time3, "30.00");
}

} // namespace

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
    const auto target = [](std::string_view t, const NumberFormat& f) { return cleanTarget(t, 0, f); };
    const auto parts = [](std::string_view t, const NumberFormat& f) { return cleanWhole(t, kPartsLimit, f); };
    const auto margin = [](std::string_view t, const NumberFormat& f) { return cleanDecimal(t, kMarginLimit, f); };
    const std::vector<Row> rows{
        {"a preset's name stays", target, "DVD-5 DVD+R", "DVD-5 DVD+R"},
        {"a size with letters keeps its number", target, "700MB", "700"},
        {"a preset's name half deleted is no number", target, "CD 700 M", "0"},
        {"a negative size loses its sign", target, "-4.7", "4.7"},
        {"a size beyond the limit is the limit", target, "1234567", "999999"},
        {"an overflowing size is the limit", target, "1e999", "999999"},
        {"the point being typed stays", target, "4.", "4."},
        {"an empty target stays empty", target, "", ""},
        {"parts are whole", parts, "2.5", "2"},
        {"parts beyond 99 are 99", parts, "123", "99"},
        {"a margin above 50 is 50", margin, "75", "50"},
        {"an overflowing margin is 50", margin, "1e999", "50"},
        {"a margin within the limit stays as typed", margin, "2.50", "2.50"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.clean(row.typed, kPeriod), row.shown);
    }
    EXPECT_EQ(cleanTarget("4,7x", 0, kComma), "4,7");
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
    // 12,500 bytes of video at 1 kbps and 56,158 of MKV overhead beside 8,000,000 of audio.
    EXPECT_EQ(f.Quality, "does not fit by 0.07 MB");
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

TEST(BudgetFields, OverflowingInputBecomesTheFieldsLimit)
{
    struct Row {
        const char* name;
        std::string BudgetFields::*field;
        const char* typed;
        const char* shown;
    };
    const std::vector<Row> rows{
        {"margin", &BudgetFields::Margin, "1e999", "50"},
        {"key-frame interval", &BudgetFields::KeyInt, "1e999", "9999"},
        {"frame rate", &BudgetFields::FrameRate, "1e999", "1000"},
        {"extras", &BudgetFields::Extras, "1e999", "9999999"},
        {"width", &BudgetFields::Width, "1e999", "99999"},
    };
    for (const NumberFormat* format : {&kPeriod, &kComma}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " with " + format->decimal);
            double movieLength = 0;
            BudgetFields f = tenMegabyteFields(movieLength, *format);
            f.*row.field = row.typed;
            BudgetSettings record;
            recomputeBudget(f, record, movieLength, false, *format, "/dev/null");
            EXPECT_EQ(f.*row.field, row.shown);
        }
    }
}

TEST(BudgetFields, APastedByteCountKeepsItsSizeInTheBytesUnit)
{
    double movieLength = 0;
    BudgetFields preset = tenMegabyteFields(movieLength, kPeriod);
    preset.Target = "BD-25";
    BudgetFields bytes = preset;
    bytes.Target = "25025314816";
    bytes.TargetUnit = static_cast<int>(SizeUnit::B);
    BudgetSettings record;
    recomputeBudget(preset, record, movieLength, false, kPeriod, "/dev/null");
    recomputeBudget(bytes, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(bytes.Target, "25025314816");
    EXPECT_EQ(bytes.VBitrate, preset.VBitrate);
    EXPECT_EQ(bytes.Total, preset.Total);
    EXPECT_EQ(record.Target, "25025314816");
    // In MB the same digits are beyond the field: they become its limit, never a tenth of themselves.
    BudgetFields megabytes = bytes;
    megabytes.TargetUnit = static_cast<int>(SizeUnit::MB);
    recomputeBudget(megabytes, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(megabytes.Target, "999999");
}

TEST(BudgetFields, AFrameRateMayBeAFraction)
{
    struct Row {
        const char* name;
        const NumberFormat& format;
        const char* typed;
        const char* shown;
        std::optional<double> fps;
    };
    const std::vector<Row> rows{
        {"ffprobe's film rate", kPeriod, "24000/1001", "24000/1001", 24000.0 / 1001},
        {"the same with a decimal comma", kComma, "30000/1001", "30000/1001", 30000.0 / 1001},
        {"a numerator being typed is kept", kPeriod, "24000", "24000", std::nullopt},
        {"the slash typed, no denominator yet", kPeriod, "24000/", "24000/", std::nullopt},
        {"letters after the fraction go", kPeriod, "25/1fps", "25/1", 25},
        {"a fraction beyond the limit is the limit", kPeriod, "24000000/1001", "1000", 1000},
        {"a decimal beyond the limit is the limit", kPeriod, "2400.5", "1000", 1000},
        {"a zero denominator gives no rate", kPeriod, "25/0", "25/0", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cleanFrameRate(row.typed, row.format), row.shown);
        EXPECT_EQ(frameRateValue(row.shown, row.format), row.fps);
    }
    // Leaving the field puts whatever is beyond the limit at the limit.
    EXPECT_EQ(frameRateLeftText("24000", kPeriod), "1000");
    EXPECT_EQ(frameRateLeftText("50/", kPeriod), "50");
    EXPECT_EQ(frameRateLeftText("24000/1001", kPeriod), "24000/1001");

    // The fraction's budget is the one of its value, and the record keeps the fraction.
    double movieLength = 0;
    BudgetFields fraction = tenMegabyteFields(movieLength, kPeriod);
    fraction.FrameRate = "24000/1001";
    BudgetFields decimal = fraction;
    decimal.FrameRate = "23.976023976024";
    BudgetSettings record;
    recomputeBudget(decimal, record, movieLength, false, kPeriod, "/dev/null");
    recomputeBudget(fraction, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(fraction.VBitrate, decimal.VBitrate);
    EXPECT_EQ(fraction.Bpp, decimal.Bpp);
    EXPECT_DOUBLE_EQ(record.FrameRate, 24000.0 / 1001);
    EXPECT_EQ(record.FrameRateText, "24000/1001");
    EXPECT_EQ(fieldsFromSettings(record, movieLength, 640, 360, kPeriod).FrameRate, "24000/1001");
}

TEST(BudgetFields, AUnitSwitchKeepsTheBytesOfTypedSizes)
{
    double movieLength = 0;
    BudgetFields f = tenMegabyteFields(movieLength, kComma);
    f.Target = "700";
    f.ASize[0] = "1,6";
    f.Extras = "0,5";
    BudgetSettings record;
    recomputeBudget(f, record, movieLength, false, kComma, "/dev/null");
    const BudgetFields before = f;

    switchTargetUnit(f, static_cast<int>(SizeUnit::MiB), kComma);
    EXPECT_EQ(f.TargetUnit, 1);
    EXPECT_EQ(f.Target, "667,572021484375"); // 700,000,000 bytes
    EXPECT_EQ(f.ASize[0], "1,52587890625");  // 1,600,000 bytes
    EXPECT_EQ(f.Extras, "0,476837158203125");
    recomputeBudget(f, record, movieLength, false, kComma, "/dev/null");
    EXPECT_EQ(f.VBitrate, before.VBitrate);
    EXPECT_EQ(f.Command, before.Command);

    // MiB to GiB is the same family: the track and extras keep their texts.
    switchTargetUnit(f, static_cast<int>(SizeUnit::GiB), kComma);
    EXPECT_EQ(f.Target, "0,651925802230835");
    EXPECT_EQ(f.ASize[0], "1,52587890625");
    recomputeBudget(f, record, movieLength, false, kComma, "/dev/null");
    EXPECT_EQ(f.VBitrate, before.VBitrate);

    // A preset has no unit to follow.
    f.Target = "DVD-9";
    switchTargetUnit(f, static_cast<int>(SizeUnit::B), kComma);
    EXPECT_EQ(f.Target, "DVD-9");
}

TEST(BudgetFields, EachTrackNamesItsSourceTrackAndChannels)
{
    double movieLength = 0;
    BudgetFields f = tenMegabyteFields(movieLength, kPeriod);
    f.Target = "20";
    f.ACodec[0] = static_cast<int>(AudioCodec::Ac3);
    f.ASize[0] = "1";
    f.ACodec[1] = static_cast<int>(AudioCodec::Aac);
    f.ARate[1] = "128";
    f.ASource[1] = 0; // made from the first source track
    f.AChannels[1] = static_cast<int>(Channels::Stereo);
    BudgetSettings record;
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_NE(f.Command.find(" -map 0:a:0 -map 0:a:0 -c:a:0 copy -c:a:1 aac -b:a:1 128k -ac:a:1 2 output.mkv"),
              std::string::npos)
        << f.Command;
    EXPECT_EQ(record.ASource[1], 0);
    EXPECT_EQ(record.AChannels[1], static_cast<short>(Channels::Stereo));
    const BudgetFields reopened = fieldsFromSettings(record, movieLength, 640, 360, kPeriod);
    EXPECT_EQ(reopened.ASource[1], 0);
    EXPECT_EQ(reopened.ASource[2], 2); // the default: the row's own number
    EXPECT_EQ(reopened.AChannels[1], static_cast<int>(Channels::Stereo));
}

TEST(BudgetFields, LosslessRowsTakeASizeAndSayWhatIsMissing)
{
    double movieLength = 0;
    BudgetFields f = tenMegabyteFields(movieLength, kPeriod);
    f.Target = "100";
    f.ACodec[1] = static_cast<int>(AudioCodec::Flac);
    BudgetSettings record;
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.Notice, "FLAC's size depends on the material: give the size of audio track 2");
    EXPECT_EQ(f.ASizeHint[1], "needed");
    EXPECT_TRUE(f.ARateUnused[1]);
    EXPECT_EQ(f.VBitrate, "");
    EXPECT_EQ(f.Command, ""); // never a command without the track

    f.ASize[1] = "5";
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.Notice, "");
    EXPECT_EQ(f.ATotal, "6.60 MB");
    EXPECT_NE(f.Command.find(" -map 0:a:0 -map 0:a:1 -c:a:0 aac -b:a:0 128k -c:a:1 copy output.mkv"), std::string::npos)
        << f.Command;

    // PCM is sized from the running time and its channels: 100 s at 48 kHz and 16 bits.
    f.ACodec[1] = static_cast<int>(AudioCodec::Pcm);
    f.ASize[1] = "";
    f.ARate[1] = "999";
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.ASizeHint[1], "about 19.20 MB");
    EXPECT_EQ(f.ATotal, "20.80 MB");
    f.AChannels[1] = static_cast<int>(Channels::Surround51);
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.ASizeHint[1], "about 57.60 MB");
    EXPECT_EQ(f.ATotal, "59.20 MB");
    EXPECT_NE(f.Command.find(" -c:a:1 pcm_s16le -ac:a:1 6 output.mkv"), std::string::npos) << f.Command;
}

TEST(BudgetFields, APairFfmpegCannotWriteIsSaidBeforeAnyPass)
{
    double movieLength = 0;
    BudgetFields f = tenMegabyteFields(movieLength, kPeriod);
    f.Container = static_cast<int>(Container::Avi);
    f.ACodec[0] = static_cast<int>(AudioCodec::Opus);
    BudgetSettings record;
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.Notice, "Opus cannot go in AVI: choose MP3 or AC-3");
    EXPECT_EQ(f.Command, "");
    EXPECT_FALSE(f.VBitrate.empty()); // the budget itself stands
    f.ACodec[0] = static_cast<int>(AudioCodec::Mp3);
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.Notice, "");
    EXPECT_FALSE(f.Command.empty());
}

TEST(BudgetFields, ARateOverriddenBySizeIsMarkedUnused)
{
    double movieLength = 0;
    BudgetFields f = tenMegabyteFields(movieLength, kPeriod);
    f.ASize[0] = "1.6";
    BudgetSettings record;
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_TRUE(f.ARateUnused[0]);
    EXPECT_FALSE(f.ARateUnused[1]);
    f.ASize[0] = "";
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_FALSE(f.ARateUnused[0]);
}

TEST(BudgetFields, ThePictureSizeIsTheWindowsOwn)
{
    double movieLength = 0;
    BudgetFields f = tenMegabyteFields(movieLength, kPeriod);
    f.Width = "1920";
    f.Height = "1080";
    BudgetSettings record;
    recomputeBudget(f, record, movieLength, false, kPeriod, "/dev/null");
    EXPECT_EQ(record.Width, 1920);
    EXPECT_EQ(record.Height, 1080);
    // Reopened beside a resolution calculator that shows 720 x 304.
    const BudgetFields reopened = fieldsFromSettings(record, movieLength, 720, 304, kPeriod);
    EXPECT_EQ(reopened.Width, "1920");
    EXPECT_EQ(reopened.Height, "1080");
    // A record that never had a picture size opens with the resolution calculator's.
    EXPECT_EQ(fieldsFromSettings(BudgetSettings{}, movieLength, 720, 304, kPeriod).Width, "720");
}

TEST(BudgetFields, ARunningTimeUnderASecondIsLeftAsTyped)
{
    double movieLength = 0;
    BudgetFields f = tenMegabyteFields(movieLength, kPeriod);
    f.time = {"0", "0", "00.00", ""};
    BudgetSettings record;
    recomputeBudget(f, record, 0, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.time.Time1, "0");
    EXPECT_EQ(f.time.Time2, "0"); // not turned into a minute
    EXPECT_EQ(f.time.Time3, "00.00");
    EXPECT_EQ(f.VBitrate, "");
    // 45 seconds are a running time of their own.
    f.time = {"0", "0", "45", ""};
    recomputeBudget(f, record, 0.75, false, kPeriod, "/dev/null");
    EXPECT_EQ(f.time.Time2, "0");
    EXPECT_EQ(f.time.Time3, "45.00");
    EXPECT_FALSE(f.VBitrate.empty());
    recomputeBudget(f, record, 1.0 / 60, false, kPeriod, "/dev/null");
    EXPECT_FALSE(f.VBitrate.empty()); // one second is enough
}

} // namespace

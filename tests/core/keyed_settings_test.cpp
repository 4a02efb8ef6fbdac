// The keyed settings files: rows read by key, defaults for what is missing or unreadable, ranges,
// lines of other versions kept, and the file's fate when nothing in it can be read.
#include "core/keyed_settings.h"

#include "platform/file_io.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Sample {
    double Rate = 25;
    float Ratio = 1.5f;
    short Mode = 1;
    bool On = true;
    std::string Name = "DVD-5";
    std::array<short, 2> Codec{};
    std::optional<double> Size;

    bool operator==(const Sample&) const = default;
};

const keyed::Table<Sample>& sampleTable()
{
    static const keyed::Table<Sample> table = keyed::Table<Sample>()
                                                  .number("Rate", &Sample::Rate, 1, 1000)
                                                  .number("Ratio", &Sample::Ratio, 0, 10)
                                                  .number("Mode", &Sample::Mode, 0, 3)
                                                  .boolean("On", &Sample::On)
                                                  .text("Name", &Sample::Name)
                                                  .number(
                                                      "Codec(0)", [](auto& s) -> auto& { return s.Codec[0]; }, 0, 7)
                                                  .number(
                                                      "Codec(1)", [](auto& s) -> auto& { return s.Codec[1]; }, 0, 7)
                                                  .optionalNumber("Size", &Sample::Size, 0, 9999);
    return table;
}

Sample changedSample()
{
    Sample s;
    s.Rate = 23.976;
    s.Ratio = 1.778f;
    s.Mode = 3;
    s.On = false;
    s.Name = " with blanks = and an equals sign ";
    s.Codec = {7, 2};
    s.Size = 0.5;
    return s;
}

std::string fileAt(const fs::path& path)
{
    std::string bytes;
    EXPECT_EQ(readWholeFile(path, bytes), std::nullopt) << path;
    return bytes;
}

void writeAt(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(KeyedSettings, WritesEveryRowByKeyInTableOrder)
{
    EXPECT_EQ(keyed::text(Sample{}, sampleTable()),
              "Rate=25\r\nRatio=1.5\r\nMode=1\r\nOn=#TRUE#\r\nName=DVD-5\r\nCodec(0)=0\r\nCodec(1)=0\r\nSize=\r\n");
    EXPECT_EQ(keyed::text(changedSample(), sampleTable()),
              "Rate=23.976\r\nRatio=1.778\r\nMode=3\r\nOn=#FALSE#\r\nName= with blanks = and an equals sign \r\n"
              "Codec(0)=7\r\nCodec(1)=2\r\nSize=0.5\r\n");
}

TEST(KeyedSettings, EveryValueComesBackAndOtherLinesFollowTheKnownKeys)
{
    const keyed::OtherLines others{"NewerKey=12", "Another = text"};
    const std::string bytes = keyed::text(changedSample(), sampleTable(), others);
    const keyed::Parse<Sample> parsed = keyed::parse(bytes, sampleTable());
    EXPECT_EQ(parsed.record, changedSample());
    EXPECT_EQ(parsed.otherLines, others);
    EXPECT_EQ(parsed.problem, std::nullopt);
    EXPECT_EQ(parsed.lines.valuesRead, 8);
    EXPECT_EQ(keyed::text(parsed.record, sampleTable(), parsed.otherLines), bytes);
    EXPECT_TRUE(bytes.ends_with("Size=0.5\r\nNewerKey=12\r\nAnother = text\r\n")) << bytes;
}

TEST(KeyedSettings, ReadsByKeyWithDefaultsRangesAndOneProblem)
{
    struct Case {
        const char* name;
        std::string bytes;
        Sample expected;
        const char* problem; // empty: none
        int valuesRead;
    };
    Sample reordered;
    reordered.Mode = 2;
    reordered.Rate = 30;
    Sample clamped;
    clamped.Rate = 1000;
    clamped.Ratio = 0;
    clamped.Mode = 3;
    clamped.Codec = {0, 7};
    clamped.Size = 9999;
    Sample tiesToEven;
    tiesToEven.Mode = 2;
    tiesToEven.Codec = {2, 4};
    Sample lastWins;
    lastWins.Rate = 50;
    Sample emptied;
    emptied.Size.reset();
    emptied.Name = "";
    Sample onlyMode;
    onlyMode.Mode = 0;
    const std::vector<Case> cases{
        {"an empty file gives the defaults", "", Sample{}, "", 0},
        {"order does not matter, missing keys keep their defaults", "Mode=2\nRate=30\n", reordered, "", 2},
        {"blanks around key and value, any line end", "  Mode =  2 \r Rate\t=30\r\n\r\n", reordered, "", 2},
        {"values beyond their ranges are held at the ends",
         "Rate=1e999\r\nRatio=-4\r\nMode=70000\r\nCodec(1)=8\r\nSize=123456\r\n", clamped, "", 5},
        {"whole numbers are rounded, ties to even", "Mode=2.5\r\nCodec(0)=1.5\r\nCodec(1)=4.4\r\n", tiesToEven, "", 3},
        {"a key given twice: the last counts", "Rate=40\r\nRate=50\r\n", lastWins, "", 2},
        {"an empty optional value and an empty text", "Size=\r\nName=\r\n", emptied, "", 2},
        {"an unreadable value keeps its default and is named", "Rate=fast\r\nMode=0\r\n", onlyMode,
         "the value of Rate (\"fast\") cannot be read", 1},
        {"keys are matched exactly", "rate=30\r\nMode=0\r\n", onlyMode, "", 1},
        {"several unreadable lines make one problem", "On=yes\r\nMode=0\r\nno equals sign\r\nRate=\r\n", onlyMode,
         "the value of On (\"yes\") cannot be read (nor can 2 other lines)", 1},
        {"a line without a key is named by its number", "Mode=0\r\n=5\r\n", onlyMode, "line 2 (\"=5\") cannot be read",
         1},
        {"a number with trailing text is not a number", "Mode=0\r\nRate=30 fps\r\n", onlyMode,
         "the value of Rate (\"30 fps\") cannot be read", 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const keyed::Parse<Sample> parsed = keyed::parse(row.bytes, sampleTable());
        EXPECT_EQ(parsed.record, row.expected);
        EXPECT_EQ(parsed.problem.value_or(""), row.problem);
        EXPECT_EQ(parsed.lines.valuesRead, row.valuesRead);
    }
}

TEST(KeyedSettings, NumbersAreReadAsTheFileWillHoldThem)
{
    // More digits than a save writes: the value read is the one a save and a new read give, so that
    // loading a file and saving it changes nothing more the next time.
    const keyed::Parse<Sample> parsed =
        keyed::parse("Rate=23.9760000000000019\r\nRatio=1.77777777777\r\nSize=0.30000000000000004\r\n", sampleTable());
    EXPECT_EQ(parsed.record.Rate, 23.976);
    EXPECT_EQ(parsed.record.Ratio, 1.777778f);
    EXPECT_EQ(parsed.record.Size, 0.3);
    const std::string saved = keyed::text(parsed.record, sampleTable());
    EXPECT_EQ(keyed::parse(saved, sampleTable()).record, parsed.record);
}

TEST(KeyedSettings, AHugeUnreadableValueIsQuotedShort)
{
    const std::string huge(10'000'000, 'x');
    const keyed::Parse<Sample> parsed = keyed::parse("Rate=" + huge + "\r\n", sampleTable());
    ASSERT_TRUE(parsed.problem);
    EXPECT_LT(parsed.problem->size(), 120u);
    EXPECT_NE(parsed.problem->find("\"" + std::string(60, 'x') + "\xE2\x80\xA6\""), std::string::npos)
        << *parsed.problem;
}

TEST(KeyedSettings, TextsAreWrittenOnOneLine)
{
    Sample s;
    s.Name = "two\r\nlines";
    const std::string bytes = keyed::text(s, sampleTable());
    EXPECT_NE(bytes.find("Name=twolines\r\n"), std::string::npos);
    EXPECT_EQ(keyed::parse(bytes, sampleTable()).record.Name, "twolines");
}

class KeyedFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path file = folder.path() / "Sample.ini";
};

TEST_F(KeyedFileTest, NoFileGivesTheDefaultsAndASaveReadsBack)
{
    const keyed::FileLoad<Sample> none = keyed::loadFile(file, sampleTable());
    EXPECT_EQ(none.record, Sample{});
    EXPECT_FALSE(none.problem);
    EXPECT_FALSE(none.fileKept);

    const keyed::OtherLines others{"Later=1"};
    ASSERT_EQ(keyed::writeFile(file, changedSample(), sampleTable(), others), std::nullopt);
    EXPECT_EQ(fileAt(file), keyed::text(changedSample(), sampleTable(), others));
    const keyed::FileLoad<Sample> loaded = keyed::loadFile(file, sampleTable());
    EXPECT_EQ(loaded.record, changedSample());
    EXPECT_EQ(loaded.otherLines, others);
    EXPECT_FALSE(loaded.problem);
}

TEST_F(KeyedFileTest, AFileOfWhichNothingCanBeReadIsKeptAsBackup)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"lines of another form", "700\r\n#TRUE#\r\nH.264\r\n"},
        {"only keys of which no value can be read", "Rate=fast\r\nMode=x\r\n"},
        {"binary bytes", std::string("\x00\x01\xff\xfe=\x80", 6)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        writeAt(file.string() + ".bak", "an older backup");
        writeAt(file, row.bytes);
        const keyed::FileLoad<Sample> loaded = keyed::loadFile(file, sampleTable());
        EXPECT_EQ(loaded.record, Sample{});
        ASSERT_TRUE(loaded.problem);
        EXPECT_NE(loaded.problem->find("kept as Sample.ini.bak"), std::string::npos) << *loaded.problem;
        EXPECT_FALSE(loaded.fileKept) << "the next save writes a new file";
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(fileAt(file.string() + ".bak"), row.bytes);
    }
}

TEST_F(KeyedFileTest, AnEarlierFormIsReadAndThenWrittenKeyed)
{
    const keyed::EarlierForm<Sample> earlier = [](const std::string& bytes) -> std::optional<keyed::Parse<Sample>> {
        if (bytes != "old\r\n")
            return std::nullopt;
        keyed::Parse<Sample> read;
        read.record.Mode = 0;
        read.lines.valuesRead = 1;
        return read;
    };
    writeAt(file, "old\r\n");
    const keyed::FileLoad<Sample> loaded = keyed::loadFile(file, sampleTable(), earlier);
    EXPECT_EQ(loaded.record.Mode, 0);
    EXPECT_FALSE(loaded.problem);
    EXPECT_FALSE(loaded.fileKept);
    EXPECT_FALSE(fs::exists(file.string() + ".bak"));
    // A keyed file is not taken for the earlier form.
    writeAt(file, "Mode=2\r\n");
    EXPECT_EQ(keyed::loadFile(file, sampleTable(), earlier).record.Mode, 2);
}

} // namespace

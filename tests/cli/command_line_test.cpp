// The command line in the test's process: the strict reading of values, the aligned tables and the
// progress bar, the usage errors (one line, exit code 2), and each subcommand's exit codes and
// documents on real files: budget, info and normalize, the batch with several workers, and an
// interruption before the batch starts (a signal during the passes is the process test's).
#include "cli/option_values.h"
#include "cli/subcommand.h"
#include "cli/text_table.h"
#include "cli/wav_batch.h"
#include "cli_run.h"
#include "core/settings.h"
#include "temp_folder.h"
#include "wav_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OptionValues, NumbersAreReadStrictlyWithAPeriod)
{
    struct Row {
        const char* text;
        bool accepted;
        double value;
    };
    const Row rows[] = {
        {"25", true, 25},  {"23.976", true, 23.976}, {"+3", true, 3},   {"-1.5", true, -1.5}, {"1e3", true, 1000},
        {".5", true, 0.5}, {"abc", false, 0},        {"1,5", false, 0}, {"2x", false, 0},     {" 5", false, 0},
        {"inf", false, 0}, {"nan", false, 0},        {"", false, 0},    {"0x10", false, 0},   {"1e999", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        if (row.accepted) {
            EXPECT_EQ(cli::numberValue("--fps", row.text), row.value);
            continue;
        }
        try {
            cli::numberValue("--fps", row.text);
            ADD_FAILURE() << "accepted";
        } catch (const cli::UsageError& error) {
            EXPECT_EQ(std::string(error.what()), "--fps: '" + std::string(row.text) + "' is not a number");
        }
    }
}

TEST(OptionValues, RangesAndWholeNumbersNameTheirLimits)
{
    EXPECT_EQ(cli::wholeInRange("--parts", "3", 1, 99), 3);
    EXPECT_EQ(cli::numberInRange("--margin", "50", 0, 50), 50);
    const std::pair<std::function<void()>, const char*> refused[] = {
        {[] { cli::wholeInRange("--parts", "1.5", 1, 99); }, "--parts: '1.5' must be a whole number from 1 to 99"},
        {[] { cli::wholeInRange("--parts", "100", 1, 99); }, "--parts: '100' must be a whole number from 1 to 99"},
        {[] { cli::numberInRange("--margin", "50.1", 0, 50); }, "--margin: '50.1' is out of range (0 to 50)"},
    };
    for (const auto& [call, message] : refused) {
        SCOPED_TRACE(message);
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const cli::UsageError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

TEST(OptionValues, RunningTimesAreClockTextsOrSeconds)
{
    struct Row {
        const char* text;
        bool accepted;
        double hours, minutes, seconds;
    };
    const Row rows[] = {
        {"1:40:00", true, 1, 40, 0},    {"100:00", true, 1, 40, 0},  {"6000", true, 1, 40, 0},
        {"45:10.5", true, 0, 45, 10.5}, {"0:00:01", true, 0, 0, 1},  {"90061", true, 25, 1, 1},
        {"1:60:00", false, 0, 0, 0},    {"1:2:3:4", false, 0, 0, 0}, {"a:b", false, 0, 0, 0},
        {"0", false, 0, 0, 0},          {"-5", false, 0, 0, 0},      {"1.5:00:00", false, 0, 0, 0},
        {"1000:00:00", false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        if (!row.accepted) {
            EXPECT_THROW(cli::runningTimeValue("--time", row.text), cli::UsageError);
            continue;
        }
        const cli::RunningTime time = cli::runningTimeValue("--time", row.text);
        EXPECT_EQ(time.hours, row.hours);
        EXPECT_EQ(time.minutes, row.minutes);
        EXPECT_DOUBLE_EQ(time.seconds, row.seconds);
    }
}

TEST(TextTable, ColumnsLineUpByCharacters)
{
    cli::TextTable table({cli::Align::Left, cli::Align::Right, cli::Align::Left});
    table.add({"file", "rate", "level"});
    table.add({"Überspielung.wav", "44100Hz", "-0.4 dBFS"});
    table.add({"a.wav", "8000Hz", "silent"});
    EXPECT_EQ(table.text(), "file                 rate  level\n"
                            "Überspielung.wav  44100Hz  -0.4 dBFS\n"
                            "a.wav              8000Hz  silent\n");
    table.reserve(0, 20);
    EXPECT_EQ(table.line({"b.wav", "1Hz", "x"}), "b.wav                     1Hz  x");
}

TEST(ProgressBar, ShowsFilesBytesRateAndTimeLeft)
{
    struct Row {
        const char* name;
        cli::BatchProgress progress;
        std::size_t width;
        const char* text;
    };
    const Row rows[] = {
        {"half way",
         {3, 8, 50.0 * 1048576, 100.0 * 1048576, 2},
         79,
         "[###############...............] 3/8 files  50.0/100.0 MB  25.0 MB/s  0:02 left"},
        {"nothing done yet: no time left",
         {0, 8, 0, 100.0 * 1048576, 0.5},
         79,
         "[..............................] 0/8 files  0.0/100.0 MB  0.0 MB/s"},
        {"an hour left",
         {0, 50, 1048576, 3601.0 * 1048576, 1},
         79,
         "[...........................] 0/50 files  1.0/3601.0 MB  1.0 MB/s  1:00:00 left"},
        {"a narrow terminal cuts it",
         {3, 8, 50.0 * 1048576, 100.0 * 1048576, 2},
         40,
         "[#####.....] 3/8 files  50.0/100.0 MB  2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cli::progressBarText(row.progress, row.width), row.text);
    }
}

TEST(CommandLine, UsageErrorsAreOneLineWithExitCodeTwo)
{
    struct Row {
        std::vector<std::string> arguments;
        const char* message; // the whole line
    };
    const std::string nine = "--audio=aac:64";
    const Row rows[] = {
        {{"--nonsense"}, "quorvel: unknown option '--nonsense' (see quorvel --help)"},
        {{"nonsense"}, "quorvel: unknown subcommand 'nonsense' (see quorvel --help)"},
        {{}, ""},
        {{"budget", "--fps"}, "quorvel budget: option --fps needs a value (see quorvel budget --help)"},
        {{"budget", "--fps", "abc"}, "quorvel budget: --fps: 'abc' is not a number (see quorvel budget --help)"},
        {{"budget", "--fps", "0"},
         "quorvel budget: --fps: '0' is out of range (1 to 1000) (see quorvel budget --help)"},
        {{"budget", "--fps", "30000/0"},
         "quorvel budget: --fps: '30000/0' is out of range (1 to 1000) (see quorvel budget --help)"},
        {{"budget", "--nonsense"}, "quorvel budget: unknown option '--nonsense' (see quorvel budget --help)"},
        {{"budget", "extra"}, "quorvel budget: unexpected argument 'extra' (see quorvel budget --help)"},
        {{"budget", "--container", "mov"},
         "quorvel budget: --container: 'mov' is not one of mkv, mp4, fmp4, ts, m2ts, avi (see quorvel budget --help)"},
        {{"budget", "--audio", "aac"},
         "quorvel budget: --audio: 'aac' is not of the form CODEC:KBPS[:CHANNELS][@N] (see quorvel budget --help)"},
        {{"budget", "--audio", "wma:128"},
         "quorvel budget: --audio: 'wma' is not one of aac, ac3, eac3, dts, opus, mp3, flac, pcm (see quorvel budget "
         "--help)"},
        {{"budget", "--audio", "aac:128:7.1"},
         "quorvel budget: --audio: '7.1' is not one of source, stereo, 5.1 (see quorvel budget --help)"},
        {{"budget", "--audio", "flac:900"},
         "quorvel budget: --audio: 'flac:900': FLAC has no bitrate of its own (see quorvel budget --help)"},
        {{"budget", "--audio-copy", "dts:1500@9"},
         "quorvel budget: --audio-copy: '9' must be a whole number from 1 to 8 (see quorvel budget --help)"},
        {{"budget", "--audio", "flac"},
         "quorvel budget: nothing to compute: FLAC's size depends on the material: give the size of audio track 1"},
        {{"budget", "--target", "7XB"},
         "quorvel budget: --target: '7XB' is neither a preset (cd650 cd700 cd800 dvd5 dvd5-r dvd9 bd25 bd50 bd100 "
         "fat32 upload8 ... upload100) nor a size above 0 and up to 999999 of its unit (MB, MiB, GB or GiB) (see "
         "quorvel budget --help)"},
        {{"budget", "--target", "foo"},
         "quorvel budget: --target: 'foo' is neither a preset (cd650 cd700 cd800 dvd5 dvd5-r dvd9 bd25 bd50 bd100 "
         "fat32 upload8 ... upload100) nor a size above 0 and up to 999999 of its unit (MB, MiB, GB or GiB) (see "
         "quorvel budget --help)"},
        {{"budget", "--time", "1:75:00"},
         "quorvel budget: --time: '1:75:00' has minutes or seconds of 60 or more after a larger part (see quorvel "
         "budget --help)"},
        {{"budget", nine, nine, nine, nine, nine, nine, nine, nine, nine},
         "quorvel budget: --audio: at most 8 audio tracks (see quorvel budget --help)"},
        {{"normalize", "a.wav"},
         "quorvel normalize: the level is missing: --peak PERCENT or --loudness LUFS (see quorvel normalize --help)"},
        {{"normalize", "--peak", "98", "a.wav"},
         "quorvel normalize: where to write is missing: -o OUTPUT, --output-dir DIR or --in-place (see quorvel "
         "normalize --help)"},
        {{"normalize", "--peak", "9 8", "--in-place", "a.wav"},
         "quorvel normalize: --peak: '9 8' is not a number (see quorvel normalize --help)"},
        {{"normalize", "--peak", "98", "-o", "x.wav", "a.wav", "b.wav"},
         "quorvel normalize: -o names one output, but 2 files are given (use --output-dir) (see quorvel normalize "
         "--help)"},
        {{"normalize", "--peak", "98", "-j", "0", "--in-place", "a.wav"},
         "quorvel normalize: --jobs: '0' must be a whole number from 1 to 256 (see quorvel normalize --help)"},
        {{"normalize", "--peak", "98", "--tolerance", "31", "--in-place", "a.wav"},
         "quorvel normalize: --tolerance: '31' is out of range (0 to 30) (see quorvel normalize --help)"},
        {{"info"}, "quorvel info: FILE is required (see quorvel info --help)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.empty() ? "(none)" : row.arguments.front() + " ..." + row.arguments.back());
        const CliResult result = runCli(row.arguments);
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(lineCount(result.err), 1u) << result.err;
        if (*row.message) {
            EXPECT_EQ(result.err, std::string(row.message) + "\n");
        }
    }
}

TEST(CommandLine, EachSubcommandHasItsHelpWithAnExampleAndTheExitCodes)
{
    for (const char* name : {"budget", "info", "loudness", "normalize"}) {
        SCOPED_TRACE(name);
        const CliResult result = runCli({name, "--help"});
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find(std::string("Example:\n  quorvel ") + name), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("130  interrupted"), std::string::npos);
        EXPECT_NE(result.out.find("--json"), std::string::npos);
    }
    const CliResult top = runCli({"--help"});
    for (const char* name : {"budget", "info", "loudness", "normalize", "3    the target cannot be reached"})
        EXPECT_NE(top.out.find(name), std::string::npos) << name;
}

TEST(Budget, TheIssuesExampleFitsAndItsDocumentHasEveryFigure)
{
    const CliResult result = runCli(
        {"budget", "--target", "dvd5", "--time", "1:40:00", "--container", "mkv", "--audio", "aac:128", "--json"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const json document = result.json();
    ASSERT_TRUE(document.is_object()) << result.out;
    EXPECT_EQ(document["schema"], 1);
    for (const char* key : {"video_kbps", "video_bytes", "audio_bytes", "overhead_bytes", "extras_bytes", "total_bytes",
                            "bits_per_pixel"})
        EXPECT_TRUE(document[key].is_number()) << key;
    EXPECT_TRUE(document["video_kbps"].is_number_integer());
    EXPECT_EQ(document["fits"], true);
    EXPECT_TRUE(document["quality"].is_string());
    EXPECT_EQ(document["audio_bytes"], 6000 * 128 * 125) << "100 minutes of 128 kbps";
    EXPECT_EQ(document["total_bytes"].get<double>(),
              document["video_bytes"].get<double>() + document["audio_bytes"].get<double>() +
                  document["overhead_bytes"].get<double>() + document["extras_bytes"].get<double>());
    EXPECT_NE(
        document["command"].get<std::string>().find("-b:v " + std::to_string(document["video_kbps"].get<int>()) + "k"),
        std::string::npos);
    // The text of the document keeps its periods whatever the locale (the _de run).
    EXPECT_EQ(result.out.find(','), result.out.find(",\n")) << "a comma outside the line ends";
}

TEST(Budget, ExitCodesAndNullsWhenTheTargetCannotBeReached)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        bool fits;
    };
    const Row rows[] = {
        {"the window's defaults fit", {"budget", "--json"}, 0, true},
        {"the audio alone is larger than the target",
         {"budget", "--target", "upload8", "--audio", "ac3:640", "--json"},
         3,
         false},
        {"extras fill the disc", {"budget", "--target", "cd700", "--extras", "700MiB", "--json"}, 3, false},
        {"a picture size of 0 leaves bits per pixel out", {"budget", "--width", "0", "--json"}, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliResult result = runCli(row.arguments);
        EXPECT_EQ(result.code, row.code) << result.err;
        const json document = result.json();
        ASSERT_TRUE(document.is_object()) << result.out;
        EXPECT_EQ(document["fits"], row.fits);
        if (!row.fits) {
            for (const char* key : {"video_kbps", "video_bytes", "bits_per_pixel", "quality", "command"})
                EXPECT_TRUE(document[key].is_null()) << key;
            EXPECT_TRUE(document["audio_bytes"].is_number());
            EXPECT_NE(result.err.find("does not fit"), std::string::npos) << result.err;
            EXPECT_EQ(lineCount(result.err), 1u);
        } else {
            EXPECT_EQ(result.err, "");
        }
    }
    EXPECT_TRUE(runCli({"budget", "--width", "0", "--json"}).json()["bits_per_pixel"].is_null());
}

TEST(Budget, TracksKeepTheirOrderAndBareSizesFollowTheTargetsUnit)
{
    // The copied track first, then the encoded one, whatever options come between.
    const CliResult result = runCli({"budget", "--extras", "100", "--audio-copy", "dts:1500", "--fps", "24", "--audio",
                                     "ac3:448", "--target", "4GiB", "--json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const json document = result.json();
    const std::string command = document["command"];
    EXPECT_NE(command.find("-c:a:0 copy -c:a:1 ac3 -b:a:1 448k"), std::string::npos) << command;
    EXPECT_EQ(document["extras_bytes"], 100 * 1048576) << "MiB, the unit family of GiB";
    const json inMegabytes = runCli({"budget", "--extras", "100", "--json"}).json();
    EXPECT_EQ(inMegabytes["extras_bytes"], 100 * 1000 * 1000);
}

TEST(Budget, SourceTracksAndChannelsReachTheCommand)
{
    const CliResult result = runCli({"budget", "--audio", "aac:128:stereo@2", "--audio-copy", "dts:1500@3", "--json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const std::string command = result.json()["command"];
    EXPECT_NE(command.find("-map 0:a:1 -map 0:a:2 -c:a:0 aac -b:a:0 128k -ac:a:0 2 -c:a:1 copy"), std::string::npos)
        << command;
}

TEST(Budget, TheTableShowsTheWindowsTexts)
{
    const CliResult result = runCli({"budget", "--target", "cd700", "--audio", "mp3:128"});
    ASSERT_EQ(result.code, 0) << result.err;
    const json document = runCli({"budget", "--target", "cd700", "--audio", "mp3:128", "--json"}).json();
    EXPECT_NE(result.out.find("Video bitrate   " + std::to_string(document["video_kbps"].get<int>()) + " kbps\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Command         ffmpeg "), std::string::npos) << result.out;
}

class WavCommandTest : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return folder.file(name); }
    // A stereo file of random samples up to `peak`.
    std::string wav(const std::string& name, int peak, std::size_t samples = 200000, unsigned seed = 1)
    {
        const std::string path = file(name);
        writeWav(path, randomSamples(samples, peak, seed));
        return path;
    }
    TempFolder folder{"quorvel-cli-"};
};

TEST_F(WavCommandTest, InfoGivesFormatDurationAndPeaksWithNullForASilentFile)
{
    const std::string loud = wav("loud.wav", 16000);
    const std::string silent = file("silent.wav");
    writeWav(silent, std::vector<std::int16_t>(44100 * 2, 0));
    const CliResult result = runCli({"info", "--peaks", "--json", loud, silent});
    ASSERT_EQ(result.code, 0) << result.err;
    const json document = result.json();
    ASSERT_EQ(document["files"].size(), 2u);
    const json& first = document["files"][0];
    EXPECT_EQ(first["sample_rate"], 44100);
    EXPECT_EQ(first["channels"], 2);
    EXPECT_EQ(first["bits"], 16);
    EXPECT_EQ(first["data_bytes"], 400000);
    EXPECT_DOUBLE_EQ(first["duration_seconds"].get<double>(), 100000.0 / 44100);
    EXPECT_EQ(first["max_peak"], 16000);
    EXPECT_NEAR(first["peak_dbfs"].get<double>(), 20 * std::log10(16000.0 / 32767), 1e-9);
    const json& second = document["files"][1];
    EXPECT_EQ(second["max_peak"], 0);
    EXPECT_TRUE(second["peak_dbfs"].is_null());
    EXPECT_DOUBLE_EQ(second["duration_seconds"].get<double>(), 1.0);

    const CliResult table = runCli({"info", "--peaks", loud, silent});
    EXPECT_NE(table.out.find("silent\n"), std::string::npos) << table.out;
}

TEST_F(WavCommandTest, InfoExitCodesForFilesThatCannotBeRead)
{
    const std::string good = wav("good.wav", 1000);
    const std::string text = file("notes.wav");
    std::ofstream(text) << "not a wave file";
    struct Row {
        const char* name;
        std::vector<std::string> files;
        int code;
    };
    const Row rows[] = {
        {"all read", {good}, 0},
        {"one missing", {good, file("missing.wav")}, 1},
        {"none could be read", {text, file("missing.wav")}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> arguments{"info", "--json"};
        arguments.insert(arguments.end(), row.files.begin(), row.files.end());
        const CliResult result = runCli(arguments);
        EXPECT_EQ(result.code, row.code);
        EXPECT_EQ(lineCount(result.err), static_cast<std::size_t>(row.code == 0 ? 0 : row.code == 1 ? 1 : 2));
        EXPECT_TRUE(result.json().is_object());
    }
}

TEST_F(WavCommandTest, NormalizeExitCodesOfEachCase)
{
    const std::string loud = wav("loud.wav", 16000);
    const std::string full = wav("full.wav", 32767, 2000, 2);
    const std::string silent = file("silent.wav");
    writeWav(silent, std::vector<std::int16_t>(1000, 0));
    const std::string out = file("out");
    enum Output { Untouched, Replaced };
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        std::vector<std::string> written; // in out/, after the run
        Output loudOutput = Untouched;    // out/loud.wav, when it was there before
    };
    const Row rows[] = {
        {"one file", {"--peak", "98", "--output-dir", out, loud}, 0, {"loud.wav"}},
        {"an existing output is kept without --force", {"--peak", "90", "--output-dir", out, loud}, 2, {"loud.wav"}},
        {"and replaced with it", {"--peak", "90", "--output-dir", out, "--force", loud}, 0, {"loud.wav"}, Replaced},
        {"already at the level: nothing to write", {"--peak", "100", "--output-dir", out, full}, 0, {"loud.wav"}},
        {"a silent file cannot reach any level", {"--peak", "98", "--output-dir", out, silent}, 3, {"loud.wav"}},
        {"a batch goes on past a missing file",
         {"--peak", "98", "--output-dir", out, "--force", file("missing.wav"), loud},
         1,
         {"loud.wav"},
         Replaced},
        {"above full scale: nothing runs", {"--peak", "101", "--output-dir", out, "--force", loud}, 3, {"loud.wav"}},
        {"only missing files", {"--peak", "98", "--output-dir", out, file("missing.wav")}, 2, {"loud.wav"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> arguments{"normalize", "--json"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const std::string before = fs::exists(out) ? fileBytes(out + "/loud.wav") : "";
        const CliResult result = runCli(arguments);
        EXPECT_EQ(result.code, row.code) << result.err << result.out;
        EXPECT_EQ(namesIn(out), row.written);
        if (!before.empty()) {
            EXPECT_EQ(fileBytes(out + "/loud.wav") == before, row.loudOutput == Untouched);
        }
    }
    const json notRequired = runCli({"normalize", "--json", "--peak", "100", "--output-dir", out, full}).json();
    EXPECT_EQ(notRequired["files"][0]["status"], "not_required");
    EXPECT_TRUE(notRequired["files"][0]["output"].is_null());
    const json unreachable = runCli({"normalize", "--json", "--peak", "98", "--output-dir", out, silent}).json();
    EXPECT_EQ(unreachable["files"][0]["status"], "unreachable");
    EXPECT_TRUE(unreachable["files"][0]["peak_dbfs"].is_null());
}

TEST_F(WavCommandTest, FourWorkersWriteTheSameBytesAsOneAndInPlaceTheSameAsATarget)
{
    std::vector<std::string> sources;
    for (int i = 0; i < 8; ++i)
        sources.push_back(wav("take" + std::to_string(i) + ".wav", 4000 + 3000 * i, 300000 + 7 * i, 10 + i));
    auto normalize = [&](const std::string& jobs, const std::string& folderName) {
        std::vector<std::string> arguments{"normalize", "--peak", "97", "-j", jobs, "--output-dir", file(folderName)};
        arguments.insert(arguments.end(), sources.begin(), sources.end());
        return runCli(arguments);
    };
    const CliResult one = normalize("1", "one");
    const CliResult four = normalize("4", "four");
    ASSERT_EQ(one.code, 0) << one.err;
    ASSERT_EQ(four.code, 0) << four.err;
    EXPECT_EQ(lineCount(four.out), 9u) << "a line per file and the summary";
    EXPECT_NE(four.out.find("\n8 files: 8 normalized, 0 not required, 0 cannot reach the level, 0 failed in "),
              std::string::npos)
        << four.out;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "take" + std::to_string(i) + ".wav";
        const std::string bytes = fileBytes(file("one/" + name));
        EXPECT_TRUE(bytes == fileBytes(file("four/" + name)));
        EXPECT_FALSE(bytes == fileBytes(sources[static_cast<std::size_t>(i)]));
    }
    std::vector<std::string> inPlace{"normalize", "--peak", "97", "-j", "3", "--in-place"};
    inPlace.insert(inPlace.end(), sources.begin(), sources.end());
    ASSERT_EQ(runCli(inPlace).code, 0);
    for (int i = 0; i < 8; ++i) {
        const std::string name = "take" + std::to_string(i) + ".wav";
        EXPECT_TRUE(fileBytes(sources[static_cast<std::size_t>(i)]) == fileBytes(file("one/" + name))) << name;
    }
    std::vector<std::string> left = namesIn(folder.path());
    EXPECT_EQ(left.size(), 10u) << "the eight files and two folders, no temporary";
}

TEST_F(WavCommandTest, InPlaceKeepsTheFilesAccess)
{
    const std::string source = wav("shared.wav", 5000);
    const auto access = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::group_write | fs::perms::others_read;
    fs::permissions(source, access);
    ASSERT_EQ(runCli({"normalize", "--peak", "98", "--in-place", source}).code, 0);
#ifndef _WIN32 // Windows files take their access from their folder
    EXPECT_EQ(fs::status(source).permissions(), access);
#endif
    EXPECT_EQ(runCli({"info", "--peaks", "--json", source}).json()["files"][0]["max_peak"], 32112);
}

TEST_F(WavCommandTest, ToleranceAndBufferingFollowTheWindowsSettingsUnlessTheLineSetsThem)
{
    // A peak of 28500: 98 % of full scale is an amplification of about 112.7 %.
    const std::string source = wav("near.wav", 28500);
    Settings window;
    window.Tolerance = 20;
    window.MultiBuffer = false;
    struct Row {
        const char* name;
        std::vector<std::string> options;
        const char* status;
        bool multiBuffer;
    };
    const Row rows[] = {
        {"the window's 20 %: within it", {}, "not_required", false},
        {"--tolerance 10 on the line", {"--tolerance", "10"}, "normalized", false},
        {"--multi-buffer on the line", {"--tolerance", "0", "--multi-buffer"}, "normalized", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::ostringstream out;
        std::ostringstream err;
        cli::Interruption interruption;
        cli::Session session(out, err, interruption);
        session.windowSettings = [&window] { return window; };
        std::vector<std::string> arguments{"quorvel", "normalize", "--json", "--force",
                                           "--peak",  "98",        "-o",     file("out.wav")};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        arguments.push_back(source);
        EXPECT_EQ(cli::runCommandLine(arguments, session), 0) << err.str();
        const json document = json::parse(out.str());
        EXPECT_EQ(document["files"][0]["status"], row.status);
        EXPECT_EQ(document["multi_buffer"], row.multiBuffer);
        EXPECT_EQ(document["tolerance_percent"], row.options.empty() ? 20 : std::stoi(row.options[1]));
    }
    // Without the windows' settings the program's own defaults hold: 6 % and multi-buffering.
    const json defaults =
        runCli({"normalize", "--json", "--force", "--peak", "98", "-o", file("out.wav"), source}).json();
    EXPECT_EQ(defaults["tolerance_percent"], 6);
    EXPECT_EQ(defaults["multi_buffer"], true);
    EXPECT_EQ(defaults["files"][0]["status"], "normalized");
}

TEST_F(WavCommandTest, AnInterruptionBeforeTheBatchStartsWritesNothing)
{
    const std::string source = wav("a.wav", 2000);
    const std::string original = fileBytes(source);
    std::ostringstream out;
    std::ostringstream err;
    cli::Interruption interruption;
    cli::Session session(out, err, interruption);
    interruption.raise();
    const int code = cli::runCommandLine({"quorvel", "normalize", "--peak", "98", "--in-place", source}, session);
    EXPECT_EQ(code, 130);
    EXPECT_TRUE(fileBytes(source) == original);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"a.wav"});
    EXPECT_NE(err.str().find("interrupted"), std::string::npos);
}

} // namespace

TEST(ProgressBar, TheTotalIsTheFilesBytesWhateverThePassesPerFile)
{
    struct Row {
        const char* name;
        double passBytesDone, passBytes;
        int passes;
        const char* figures;
    };
    const double mb = 1048576;
    const Row rows[] = {
        {"one pass", 330 * mb, 660 * mb, 1, "330.0/660.0 MB"},
        {"two passes, the scans done", 660 * mb, 1320 * mb, 2, "330.0/660.0 MB"},
        {"two passes, all done", 1320 * mb, 1320 * mb, 2, "660.0/660.0 MB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const cli::BatchProgress progress = cli::passProgress(1, 4, row.passBytesDone, row.passBytes, row.passes, 2);
        EXPECT_NE(cli::progressBarText(progress, 200).find(row.figures), std::string::npos)
            << cli::progressBarText(progress, 200);
    }
}

TEST_F(WavCommandTest, AFileThatIsNoWavFileIsSaidToBeOneWithTheExitCodeOfTheBatch)
{
    const std::string good = wav("good.wav", 8000, 20000);
    const std::string movie = file("tiny.mkv");
    std::ofstream(movie) << "\x1a\x45\xdf\xa3 not a sound file at all, but long enough to be looked at";
    const std::string out = file("out");
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int code;
    };
    const Row rows[] = {
        {"loudness, alone", {"loudness", movie}, 2},
        {"loudness, beside a good file", {"loudness", good, movie}, 1},
        {"normalize, alone", {"normalize", "--peak", "90", "--output-dir", out, movie}, 2},
        {"normalize, beside a good file",
         {"normalize", "--peak", "90", "--output-dir", out, "--force", good, movie},
         1},
        {"normalize to a loudness", {"normalize", "--loudness", "-23", "--output-dir", out, movie}, 2},
        {"info", {"info", movie}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliResult result = runCli(row.arguments);
        EXPECT_EQ(result.code, row.code) << result.err;
        const std::string line = "quorvel " + row.arguments.front() + ": " + movie + ": not a WAV file: ";
        EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("changed since"), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("changed since"), std::string::npos) << result.out;
    }
}

TEST_F(WavCommandTest, EverySubcommandGivesTheSameExitCodeForTheSameFailure)
{
    const std::string good = wav("good.wav", 8000, 20000);
    const std::string missing = file("missing.wav");
    const bool media = runCli({"--help"}).out.find("split-plan") != std::string::npos;
    const std::string out = file("out");
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        std::string message; // the start of the line on standard error
    };
    std::vector<Row> rows = {
        {"info, a missing file", {"info", missing}, 2, "quorvel info: " + missing + ": cannot be read: "},
        {"info, one of two missing", {"info", good, missing}, 1, "quorvel info: " + missing + ": cannot be read: "},
        {"loudness, a missing file", {"loudness", missing}, 2, "quorvel loudness: " + missing + ": cannot be read: "},
        {"loudness, one of two missing",
         {"loudness", good, missing},
         1,
         "quorvel loudness: " + missing + ": cannot be read: "},
        {"normalize, a missing file",
         {"normalize", "--peak", "90", "--output-dir", out, missing},
         2,
         "quorvel normalize: " + missing + ": cannot be read: "},
        {"normalize, one of two missing",
         {"normalize", "--peak", "90", "--output-dir", out, "--force", good, missing},
         1,
         "quorvel normalize: " + missing + ": cannot be read: "},
    };
    if (media) {
        rows.push_back({"split-plan, a missing file",
                        {"split-plan", "--cap", "1MB", missing},
                        2,
                        "quorvel split-plan: " + missing + ": "});
        rows.push_back({"split-plan, a file without pictures",
                        {"split-plan", "--cap", "1MB", good},
                        2,
                        "quorvel split-plan: " + good + ": no video stream"});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliResult result = runCli(row.arguments);
        EXPECT_EQ(result.code, row.code) << result.err;
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
        // One line per message, the file named once, no full stop at the end.
        std::istringstream lines(result.err);
        for (std::string line; std::getline(lines, line);) {
            const std::string named = row.arguments.back();
            if (line.find(named) == std::string::npos)
                continue;
            EXPECT_EQ(line.find(named), line.rfind(named)) << line;
            EXPECT_NE(line.back(), '.') << line;
        }
    }
}

TEST_F(WavCommandTest, AFolderThatCannotBeMadeIsNamedWithTheSystemsReason)
{
    const std::string good = wav("good.wav", 8000, 20000);
    const std::string blocker = file("blocker");
    std::ofstream(blocker) << "a file where the folder would be";
    const std::string folder = blocker + "/sub";
    const CliResult result = runCli({"normalize", "--peak", "90", "--output-dir", folder, good});
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.err, "quorvel normalize: " + folder + ": cannot make the folder: " +
                              std::make_error_code(std::errc::not_a_directory).message() + "\n");
}

TEST_F(WavCommandTest, TheSummaryGivesNoRateWhenNothingWasWritten)
{
    const std::string good = wav("good.wav", 8000, 20000);
    const std::string out = file("out");
    ASSERT_EQ(runCli({"normalize", "--peak", "90", "--output-dir", out, good}).code, 0);
    // The output is there now: without --force nothing is written.
    const CliResult kept = runCli({"normalize", "--peak", "90", "--output-dir", out, good});
    EXPECT_EQ(kept.code, 2);
    EXPECT_NE(kept.out.find("1 failed in "), std::string::npos) << kept.out;
    EXPECT_EQ(kept.out.find("MB/s"), std::string::npos) << kept.out;
}

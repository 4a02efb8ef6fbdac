// The command lines that read a movie file: `quorvel split-plan` plans, prints JSON that a script
// can run as it stands (the parts it writes are measured), and refuses bad lines by name;
// `quorvel budget --source` fills the budget from the file, and its two-pass command, run on that
// file with the audio passed through, lands within 1 % of the target.
#include "cli/command_line.h"

#include "media_tool_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

struct Answer {
    int exitCode = 0;
    std::string out;
    std::string err;
};

Answer run(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "quorvel");
    std::ostringstream out;
    std::ostringstream err;
    cli::Interruption interruption;
    cli::Session session{out, err, interruption};
    Answer answer;
    answer.exitCode = cli::runCommandLine(arguments, session);
    answer.out = out.str();
    answer.err = err.str();
    return answer;
}

// One movie for the whole suite: a key frame every 0.48 s, AAC and AC-3 audio, subtitles.
class SourceCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TempFolder("quorvel-commands-");
        media_test::MovieRecipe recipe;
        recipe.seconds = 60;
        recipe.keyInterval = 12;
        recipe.videoBitrate = "400k";
        recipe.size = "192x108";
        recipe.secondAudio = "ac3 -b:a 192k";
        recipe.subtitles = "srt";
        s_movie = media_test::writeMovie(*s_folder, "movie.mkv", recipe);
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    static TempFolder* s_folder;
    static std::string s_movie;
};
TempFolder* SourceCommands::s_folder = nullptr;
std::string SourceCommands::s_movie;

TEST_F(SourceCommands, SplitPlanJsonRunsAsItStandsAndItsPartsFit)
{
    const std::string pattern = s_folder->file("cut%03d.mkv");
    const Answer answer =
        run({"split-plan", "--cap", "1MB", "--tool", "ffmpeg", "--output", pattern, "--json", s_movie});
    ASSERT_EQ(answer.exitCode, 0) << answer.err;
    const auto doc = nlohmann::json::parse(answer.out);
    EXPECT_EQ(doc.at("subcommand"), "split-plan");
    EXPECT_EQ(doc.at("cap_bytes"), 1000000);
    const auto& parts = doc.at("parts");
    ASSERT_GE(parts.size(), 3u);
    double previousEnd = 0;
    for (const auto& part : parts) {
        EXPECT_EQ(part.at("start_s").get<double>(), previousEnd);
        EXPECT_GT(part.at("end_s").get<double>(), part.at("start_s").get<double>());
        EXPECT_LE(part.at("bytes").get<double>(), 1000000 * 0.99);
        previousEnd = part.at("end_s").get<double>();
    }
    EXPECT_NEAR(previousEnd, 60, 0.05);

    const auto command = doc.at("command").get<std::vector<std::string>>();
    ASSERT_GE(command.size(), 3u);
    EXPECT_EQ(command.front(), "ffmpeg");
    EXPECT_EQ(command[2], s_movie);
    EXPECT_EQ(command.back(), pattern);
    std::string line;
    for (const std::string& argument : command)
        line += media_test::quoted(argument) + " ";
    ASSERT_TRUE(media_test::run(line + "-v error"));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "cut%03zu.mkv", i);
        const auto size = std::filesystem::file_size(s_folder->file(name));
        EXPECT_LE(size, 1000000u) << name;
        EXPECT_NEAR(static_cast<double>(size), parts[i].at("bytes").get<double>(), 0.03 * 1000000) << name;
    }
    EXPECT_FALSE(
        std::filesystem::exists(s_folder->file("cut" + std::to_string(100 + parts.size()).substr(1) + ".mkv")));
}

TEST_F(SourceCommands, SplitPlanTableShowsThePartsTheShareAndTheCommand)
{
    const Answer answer = run({"split-plan", "--parts", "3", s_movie});
    ASSERT_EQ(answer.exitCode, 0) << answer.err;
    std::istringstream lines(answer.out);
    std::string header;
    std::getline(lines, header);
    for (const char* column : {"Part", "Start", "End", "Duration", "Frames", "Bytes"})
        EXPECT_NE(header.find(column), std::string::npos) << column;
    std::string row;
    int rows = 0;
    while (std::getline(lines, row) && !row.empty() && row.find("mkvmerge") == std::string::npos)
        ++rows;
    EXPECT_EQ(rows, 3);
    EXPECT_NE(answer.out.find("mkvmerge -o " + s_folder->file("movie-part.mkv") + " --split timestamps:"),
              std::string::npos)
        << answer.out;
}

TEST_F(SourceCommands, BadLinesAreRefusedByName)
{
    const std::string text = s_folder->file("notes.txt");
    std::ofstream(text) << "not a movie";
    const std::string tone = s_folder->file("tone");
    for (const char* extension : {".wav", ".mka"})
        ASSERT_TRUE(
            media_test::run("ffmpeg -v error -y -f lavfi -i sine=duration=1 " + media_test::quoted(tone + extension)));
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string says;
    };
    const std::vector<Row> rows = {
        {"neither_cap_nor_parts", {"split-plan", s_movie}, 2, "--cap or --parts is needed"},
        {"both", {"split-plan", "--cap", "1MB", "--parts", "2", s_movie}, 2, "--cap"},
        {"unknown_unit", {"split-plan", "--cap", "12XB", s_movie}, 2, "--cap: '12XB' is neither a preset nor a size"},
        {"unknown_tool", {"split-plan", "--cap", "1MB", "--tool", "vdub", s_movie}, 2, "--tool: 'vdub' is not one of"},
        {"zero_parts", {"split-plan", "--parts", "0", s_movie}, 2, "--parts: '0' is not 1 or more"},
        {"not_a_movie", {"split-plan", "--cap", "1MB", text}, 2, text + ": not a movie or audio file"},
        {"kilobytes_are_no_unit", {"split-plan", "--cap", "20kB", s_movie}, 2, "--cap: '20kB'"},
        {"group_over_small_cap", {"split-plan", "--cap", "0.02MB", s_movie}, 3, "the group of pictures at 0:00 needs"},
        {"budget_not_a_movie", {"budget", "--source", text}, 2, "--source: " + text + ": not a movie"},
        {"budget_wav_has_no_video", {"budget", "--source", tone + ".wav"}, 2, "--source: tone.wav has no video stream"},
        {"budget_mka_has_no_video", {"budget", "--source", tone + ".mka"}, 2, "--source: tone.mka has no video stream"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Answer answer = run(row.arguments);
        EXPECT_EQ(answer.exitCode, row.exitCode) << answer.err;
        EXPECT_NE(answer.err.find(row.says), std::string::npos) << answer.err;
        if (row.exitCode == 2) {
            EXPECT_EQ(answer.out, "") << "no plan for a refused line";
        }
    }
}

TEST_F(SourceCommands, BudgetFromTheSourceLandsWithinOnePercentOfTheTarget)
{
    const double target = 4e6;
    const Answer answer = run({"budget", "--source", s_movie, "--target", "4MB", "--margin", "0", "--json"});
    ASSERT_EQ(answer.exitCode, 0) << answer.err;
    const auto doc = nlohmann::json::parse(answer.out);

    // The audio passed through at the streams' exact sizes, the subtitles as extras.
    const auto reference = media_test::ffprobeStreams(*s_folder, s_movie);
    double audio = 0;
    double subtitles = 0;
    for (const auto& [index, stream] : reference) {
        if (stream.kind == "audio")
            audio += static_cast<double>(stream.bytes);
        if (stream.kind == "subtitle")
            subtitles += static_cast<double>(stream.bytes);
    }
    EXPECT_NEAR(doc.at("audio_bytes").get<double>(), audio, 1);
    EXPECT_NEAR(doc.at("extras_bytes").get<double>(), subtitles, 1);
    ASSERT_TRUE(doc.at("fits").get<bool>());

    // The command reads this file; the output's stand-in name becomes the result beside it.
    std::string command = doc.at("command").get<std::string>();
    EXPECT_NE(command.find("-i " + media_test::quoted(s_movie) + " "), std::string::npos) << command;
    const std::string output = s_folder->file("encoded.mkv");
    const std::string from = "output.mkv";
    const auto at = command.find(from);
    ASSERT_NE(at, std::string::npos) << command;
    command.replace(at, from.size(), media_test::quoted(output));
    const std::string log = s_folder->file("encode.log");
    ASSERT_TRUE(media_test::run("cd " + media_test::quoted(s_folder->path().string()) + " && (" + command + ") > " +
                                media_test::quoted(log) + " 2>&1"))
        << command << "\n"
        << media_test::readText(log);
    const double written = static_cast<double>(std::filesystem::file_size(output));
    RecordProperty("written_bytes", std::to_string(static_cast<long long>(written)));
    EXPECT_NEAR(written, target, 0.01 * target) << command;
}

// A short clip with SubRip subtitles in a folder whose name needs quoting: the printed command runs
// as it stands, reads the clip, keeps its subtitles and stays within the target.
TEST_F(SourceCommands, BudgetCommandRunsAsItStandsAndKeepsTheSubtitles)
{
    const std::filesystem::path films = s_folder->path() / "Bob's films $1";
    std::filesystem::create_directory(films);
    media_test::MovieRecipe recipe;
    recipe.seconds = 3;
    recipe.videoBitrate = "400k";
    recipe.size = "192x108";
    recipe.subtitles = "srt";
    const std::string clip = media_test::writeMovie(*s_folder, "Bob's films $1/clip.mkv", recipe);
    const double target = 0.2e6;
    const Answer answer = run({"budget", "--source", clip, "--target", "0.2MB", "--margin", "0", "--json"});
    ASSERT_EQ(answer.exitCode, 0) << answer.err;
    const auto doc = nlohmann::json::parse(answer.out);
    ASSERT_TRUE(doc.at("fits").get<bool>());
    const std::string command = doc.at("command").get<std::string>();
    EXPECT_NE(command.find("-map 0:s? "), std::string::npos) << command;

    const std::string log = s_folder->file("clip.log");
    ASSERT_TRUE(media_test::run("cd " + media_test::quoted(films.string()) + " && (" + command + ") > " +
                                media_test::quoted(log) + " 2>&1"))
        << command << "\n"
        << media_test::readText(log);
    const std::string output = (films / "output.mkv").string();
    const double written = static_cast<double>(std::filesystem::file_size(output));
    RecordProperty("written_bytes", std::to_string(static_cast<long long>(written)));
    EXPECT_LE(written, target) << command;
    int subtitles = 0;
    for (const auto& [index, stream] : media_test::ffprobeStreams(*s_folder, output))
        subtitles += stream.kind == "subtitle" && stream.codec == "subrip" && stream.packets > 0;
    EXPECT_EQ(subtitles, 1) << command;
}

} // namespace

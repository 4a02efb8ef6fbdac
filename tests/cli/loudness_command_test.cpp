// quorvel loudness and quorvel normalize --loudness on real files: the JSON keys and their nulls,
// the album figures, a normalized output measured back at the target, and a gain past the
// true-peak ceiling that writes nothing and exits with 3.
#include "cli_run.h"
#include "temp_folder.h"
#include "wav_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

namespace fs = std::filesystem;

// A 1 kHz sine at a peak level in dBFS on both channels, 16-bit, 44.1 kHz.
std::vector<std::int16_t> toneSamples(double seconds, double dbfs)
{
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    const double amplitude = 32768 * std::pow(10.0, dbfs / 20);
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 44100)));
        samples.push_back(v);
        samples.push_back(v);
    }
    return samples;
}

const char* const kFigureKeys[] = {"file",
                                   "integrated_lufs",
                                   "loudness_range_lu",
                                   "true_peak_dbtp",
                                   "sample_peak_dbfs",
                                   "momentary_max_lufs",
                                   "short_term_max_lufs"};

TEST(LoudnessCommand, FiguresAndNullsUnderTheirKeys)
{
    TempFolder folder;
    const std::string tone = folder.file("tone.wav");
    const std::string silent = folder.file("silent.wav");
    writeWav(tone, toneSamples(10, -23));
    writeWav(silent, std::vector<std::int16_t>(2 * 44100, 0));
    const CliResult result = runCli({"loudness", "--json", "-j", "3", tone, silent});
    ASSERT_EQ(result.code, 0) << result.err;
    const nlohmann::json document = result.json();
    ASSERT_EQ(document["files"].size(), 2u);
    for (const auto& file : document["files"]) {
        EXPECT_EQ(file.size(), std::size(kFigureKeys));
        for (const char* key : kFigureKeys)
            EXPECT_TRUE(file.contains(key)) << key;
    }
    const auto& t = document["files"][0];
    EXPECT_EQ(t["file"], tone);
    EXPECT_NEAR(t["integrated_lufs"].get<double>(), -23.0, 0.05);
    EXPECT_NEAR(t["momentary_max_lufs"].get<double>(), -23.0, 0.05);
    EXPECT_NEAR(t["short_term_max_lufs"].get<double>(), -23.0, 0.05);
    EXPECT_NEAR(t["loudness_range_lu"].get<double>(), 0.0, 0.1);
    EXPECT_NEAR(t["sample_peak_dbfs"].get<double>(), -23.0, 0.01);
    EXPECT_GE(t["true_peak_dbtp"].get<double>(), t["sample_peak_dbfs"].get<double>());
    for (const char* key : kFigureKeys) {
        if (std::string(key) != "file") {
            EXPECT_TRUE(document["files"][1][key].is_null()) << key;
        }
    }
    EXPECT_FALSE(document.contains("album"));

    // The table says it in words, never -inf or nan.
    const CliResult text = runCli({"loudness", silent});
    EXPECT_EQ(text.code, 0);
    EXPECT_NE(text.out.find("silent"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("inf"), std::string::npos);
    EXPECT_EQ(text.out.find("nan"), std::string::npos);
}

TEST(LoudnessCommand, AlbumAndExitCodes)
{
    TempFolder folder;
    const std::string loud = folder.file("loud.wav");
    const std::string quiet = folder.file("quiet.wav");
    writeWav(loud, toneSamples(8, -20));
    writeWav(quiet, toneSamples(8, -26));
    const CliResult album = runCli({"loudness", "--json", "--album", loud, quiet});
    ASSERT_EQ(album.code, 0) << album.err;
    const double pooled = 10 * std::log10((std::pow(10.0, -2.0) + std::pow(10.0, -2.6)) / 2);
    EXPECT_NEAR(album.json()["album"]["integrated_lufs"].get<double>(), pooled, 0.05);
    EXPECT_TRUE(album.json()["album"]["file"].is_null());

    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int code;
    };
    const Row rows[] = {
        {"one_missing", {"loudness", loud, folder.file("none.wav")}, 1},
        {"all_missing", {"loudness", folder.file("none.wav")}, 2},
        {"no_file", {"loudness"}, 2},
        {"bad_jobs", {"loudness", "-j", "0", loud}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(runCli(row.arguments).code, row.code);
    }
}

TEST(NormalizeLoudness, ReachesTheTargetAndMeasuresBackThere)
{
    TempFolder folder;
    const std::string source = folder.file("tone.wav");
    const std::string target = folder.file("out.wav");
    writeWav(source, toneSamples(10, -30));
    const CliResult result = runCli({"normalize", "--loudness", "-16", "--json", "-o", target, source});
    ASSERT_EQ(result.code, 0) << result.err;
    const nlohmann::json file = result.json()["files"][0];
    EXPECT_EQ(file["status"], "normalized");
    EXPECT_NEAR(file["gain_db"].get<double>(), 14.0, 0.06);
    const nlohmann::json after = runCli({"loudness", "--json", target}).json()["files"][0];
    EXPECT_NEAR(after["integrated_lufs"].get<double>(), -16.0, 0.05);
    EXPECT_LE(after["true_peak_dbtp"].get<double>(), -1.0);
    // The bytes before the samples are the source's.
    EXPECT_EQ(fileBytes(target).substr(0, 44), fileBytes(source).substr(0, 44));
}

TEST(NormalizeLoudness, AGainPastTheCeilingWritesNothingAndExitsWithThree)
{
    TempFolder folder;
    const std::string quiet = folder.file("quiet.wav");
    const std::string tone = folder.file("tone.wav");
    writeWav(quiet, toneSamples(6, -40));
    writeWav(tone, toneSamples(6, -23));
    const std::string outDir = folder.file("out");
    // The tone's true peak is its sample peak, -23 dBTP: 0 LUFS would put it at 0 dBTP.
    const CliResult result = runCli({"normalize", "--loudness", "0", "--output-dir", outDir, quiet, tone});
    EXPECT_EQ(result.code, 3);
    EXPECT_FALSE(fs::exists(outDir));
    EXPECT_NE(result.err.find("above the ceiling of -1.0 dBTP"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("the highest loudness reachable under the ceiling is -1.0 LUFS"), std::string::npos)
        << result.err;
    // The reachable loudness, asked for, is written.
    const CliResult reachable =
        runCli({"normalize", "--loudness", "-1.1", "--true-peak", "-1", "--output-dir", outDir, tone});
    EXPECT_EQ(reachable.code, 0) << reachable.err;
    EXPECT_TRUE(fs::exists(fs::path(outDir) / "tone.wav"));

    struct Row {
        const char* name;
        std::vector<std::string> arguments;
    };
    const Row usage[] = {
        {"no_level", {"normalize", "-o", folder.file("x.wav"), tone}},
        {"both_levels", {"normalize", "--peak", "98", "--loudness", "-23", "-o", folder.file("x.wav"), tone}},
        {"ceiling_without_loudness",
         {"normalize", "--peak", "98", "--true-peak", "-1", "-o", folder.file("x.wav"), tone}},
        {"loudness_not_a_number", {"normalize", "--loudness", "loud", "-o", folder.file("x.wav"), tone}},
    };
    for (const Row& row : usage) {
        SCOPED_TRACE(row.name);
        const CliResult r = runCli(row.arguments);
        EXPECT_EQ(r.code, 2);
        EXPECT_FALSE(fs::exists(folder.file("x.wav")));
    }
}

} // namespace

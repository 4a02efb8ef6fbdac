// quorvel loudness: each WAV file's integrated loudness, loudness range, true peak, sample peak and
// momentary and short-term maxima, and with --album the figures of all files as one programme.
// Files are measured one after another, each by every worker thread (-j) side by side.
#include "cli/file_messages.h"
#include "cli/json_values.h"
#include "cli/loudness_values.h"
#include "cli/option_values.h"
#include "cli/subcommands.h"
#include "cli/text_table.h"
#include "cli/wav_batch.h"
#include "wav/loudness.h"

#include <filesystem>
#include <memory>

namespace cli {

namespace {

struct LoudnessCommandOptions {
    std::vector<std::string> files;
    bool album = false;
    std::string jobs;
};

std::vector<std::string> figureRow(const std::string& name, const LoudnessResult& r)
{
    const LoudnessAbsence absence = r.loudnessAbsence();
    const LoudnessAbsence peakAbsence = r.samplePeak ? LoudnessAbsence::None : LoudnessAbsence::Silent;
    return {name,
            loudnessFigureText(r.integrated, "LUFS", absence),
            loudnessFigureText(r.range, "LU", absence),
            loudnessFigureText(r.truePeak, "dBTP", peakAbsence),
            loudnessFigureText(r.samplePeak, "dBFS", peakAbsence),
            loudnessFigureText(r.momentaryMax, "LUFS", absence),
            loudnessFigureText(r.shortTermMax, "LUFS", absence)};
}

Action defineLoudness(CLI::App& command)
{
    auto o = std::make_shared<LoudnessCommandOptions>();
    command.add_option("FILE", o->files, "WAV files")->type_name("FILE")->required();
    command.add_flag("--album", o->album, "Also the figures of all files taken as one programme (one album)");
    command.add_option("-j,--jobs", o->jobs, "Threads that measure each file side by side [default: the processor's]")
        ->type_name("N");
    return [o](Session& session) {
        const int jobs = o->jobs.empty() ? defaultWorkers() : static_cast<int>(wholeInRange("--jobs", o->jobs, 1, 256));
        std::vector<std::uint64_t> bytes;
        for (const std::string& path : o->files) {
            std::error_code error;
            const auto size = std::filesystem::file_size(path, error);
            bytes.push_back(error ? 0 : static_cast<std::uint64_t>(size));
        }
        std::vector<LoudnessResult> results(o->files.size());
        std::vector<std::string> errors(o->files.size());
        std::vector<bool> measured(o->files.size(), false);
        LoudnessOptions options;
        options.threads = static_cast<unsigned>(jobs);
        WavBatch batch(session, bytes, 1, 1);
        const bool finished = batch.run(
            [&](std::size_t file, FileRun& run) {
                errors[file] = wavFileProblem(o->files[file]);
                if (!errors[file].empty())
                    return;
                results[file] = measureLoudness(o->files[file], run.nextPass(), options);
                if (!results[file].error.empty())
                    errors[file] = results[file].error;
                else if (results[file].aborted)
                    errors[file] = "interrupted";
                else
                    measured[file] = true;
            },
            [](std::size_t) {});
        std::size_t failed = 0;
        std::vector<LoudnessResult> done;
        for (std::size_t i = 0; i < results.size(); ++i) {
            failed += !measured[i];
            if (measured[i])
                done.push_back(results[i]);
        }
        const LoudnessResult album = albumLoudness(done);
        if (session.json) {
            Json document = jsonDocument("loudness");
            Json files = Json::array();
            for (std::size_t i = 0; i < results.size(); ++i)
                files.push_back(loudnessJson(o->files[i], measured[i] ? &results[i] : nullptr));
            document["files"] = files;
            if (o->album)
                document["album"] = loudnessJson(std::nullopt, done.empty() ? nullptr : &album);
            session.out << document.dump(2) << "\n";
        } else {
            TextTable table(
                {Align::Left, Align::Right, Align::Right, Align::Right, Align::Right, Align::Right, Align::Right});
            table.add({"file", "integrated", "range", "true peak", "sample peak", "momentary max", "short-term max"});
            for (std::size_t i = 0; i < results.size(); ++i) {
                if (measured[i])
                    table.add(figureRow(o->files[i], results[i]));
                else
                    table.add({o->files[i], "-", "-", "-", "-", "-", "-"}); // the reason is on standard error
            }
            if (o->album && !done.empty())
                table.add(figureRow("album", album));
            session.out << table.text();
        }
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (!errors[i].empty())
                writeFileProblem(session, "loudness", o->files[i], errors[i]);
        }
        return batchExitCode(results.size(), failed, !finished);
    };
}

} // namespace

Json loudnessJson(const std::optional<std::string>& file, const LoudnessResult* result)
{
    auto figure = [&](std::optional<double> LoudnessResult::*member) {
        if (!result || !(result->*member))
            return Json();
        return jsonNumber(std::round(*(result->*member) * 1000) / 1000);
    };
    Json json;
    json["file"] = file ? Json(*file) : Json();
    json["integrated_lufs"] = figure(&LoudnessResult::integrated);
    json["loudness_range_lu"] = figure(&LoudnessResult::range);
    json["true_peak_dbtp"] = figure(&LoudnessResult::truePeak);
    json["sample_peak_dbfs"] = figure(&LoudnessResult::samplePeak);
    json["momentary_max_lufs"] = figure(&LoudnessResult::momentaryMax);
    json["short_term_max_lufs"] = figure(&LoudnessResult::shortTermMax);
    return json;
}

Subcommand loudnessSubcommand()
{
    return {"loudness", "Each WAV file's loudness: integrated, range, true peak, maxima (with --album as one)",
            "quorvel loudness --json --album track1.wav track2.wav", defineLoudness};
}

} // namespace cli

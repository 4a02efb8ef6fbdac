// quorvel loudness: each WAV file's integrated loudness, loudness range, true peak, sample peak and
// momentary and short-term maxima, and with --album the figures of all files as one programme.
// Files are measured one after another, each by every worker thread (-j) side by side. A movie file
// (anything that is not a WAV file) has each audio track, or the one of --track, decoded and measured.
#include "cli/file_messages.h"
#include "cli/json_values.h"
#include "cli/loudness_values.h"
#include "cli/option_values.h"
#include "cli/subcommands.h"
#include "cli/text_table.h"
#include "cli/wav_batch.h"
#include "wav/loudness.h"

#ifdef QUORVEL_MEDIA
#include "media/audio_loudness.h"
#endif

#include <filesystem>
#include <fstream>
#include <memory>

namespace cli {

namespace {

#ifdef QUORVEL_MEDIA
constexpr bool kMovies = true;
#else
constexpr bool kMovies = false;
#endif

// What the media layer says of a file it cannot open at all.
constexpr const char* kNotMedia = "not a movie or audio file that can be read";

struct LoudnessCommandOptions {
    std::vector<std::string> files;
    bool album = false;
    std::string jobs;
    std::string track;
};

// One line of the result: a WAV file, or one audio track of a movie.
struct Measured {
    std::optional<int> track;
    LoudnessResult figures;
    std::string error; // empty: measured
};

bool isWavFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    const std::string head(magic, 4);
    return head == "RIFF" || head == "RF64" || head == "BW64";
}

std::string lineName(const std::string& file, const Measured& m)
{
    return m.track ? file + " track " + std::to_string(*m.track) : file;
}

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
    command.add_option("FILE", o->files, kMovies ? "WAV files or movie files" : "WAV files")
        ->type_name("FILE")
        ->required();
    if (kMovies)
        command
            .add_option("--track", o->track,
                        "Only this audio track of a movie file (1 is the first) [default: every one]")
            ->type_name("N");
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
        std::optional<int> track;
        if (!o->track.empty())
            track = static_cast<int>(wholeInRange("--track", o->track, 1, 9999));
        std::vector<std::vector<Measured>> results(o->files.size());
        LoudnessOptions options;
        options.threads = static_cast<unsigned>(jobs);
        WavBatch batch(session, bytes, 1, 1);
        const bool finished = batch.run(
            [&](std::size_t file, FileRun& run) {
                const std::string& path = o->files[file];
                std::vector<Measured>& lines = results[file];
                if (isWavFile(path) || !kMovies) {
                    Measured m;
                    if (track) {
                        m.error = "--track is for the audio tracks of a movie file";
                    } else if (m.error = wavFileProblem(path); m.error.empty()) {
                        m.figures = measureLoudness(path, run.nextPass(), options);
                        if (!m.figures.error.empty())
                            m.error = m.figures.error;
                        else if (m.figures.aborted)
                            m.error = "interrupted";
                    }
                    lines.push_back(std::move(m));
                    return;
                }
#ifdef QUORVEL_MEDIA
                ProgressChecker checker(run.nextPass(), bytes[file]);
                checker.start();
                auto progress = [&](double share) {
                    return !checker.check(static_cast<std::uint64_t>(share * static_cast<double>(bytes[file])),
                                          kLoudnessCheckSeconds);
                };
                const media::AudioLoudnessResult movie = media::measureAudioLoudness(path, track, progress, options);
                if (!movie.ok()) {
                    Measured m;
                    m.track = track;
                    // Neither a movie nor a WAV file: the WAV reader says what it is not, as for
                    // every other subcommand.
                    if (!movie.aborted && movie.audioTracks == 0 && movie.error.find(kNotMedia) != std::string::npos) {
                        m.error = wavFileProblem(path);
                        if (!m.error.empty()) {
                            lines.push_back(std::move(m));
                            return;
                        }
                    }
                    // The message names the file already; the line below names it again.
                    const std::string prefix = path + ": ";
                    m.error = movie.aborted                       ? "interrupted"
                              : movie.error.rfind(prefix, 0) == 0 ? movie.error.substr(prefix.size())
                                                                  : movie.error;
                    lines.push_back(std::move(m));
                    return;
                }
                for (const media::TrackLoudness& t : movie.tracks)
                    lines.push_back({t.track, t.figures,
                                     t.error.empty() ? "" : "audio track " + std::to_string(t.track) + ": " + t.error});
#endif
            },
            [](std::size_t) {});
        std::size_t failed = 0, lineCount = 0;
        std::vector<LoudnessResult> done;
        for (const auto& lines : results)
            for (const Measured& m : lines) {
                ++lineCount;
                failed += !m.error.empty();
                if (m.error.empty())
                    done.push_back(m.figures);
            }
        const LoudnessResult album = albumLoudness(done);
        if (session.json) {
            Json document = jsonDocument("loudness");
            Json files = Json::array();
            for (std::size_t i = 0; i < results.size(); ++i)
                for (const Measured& m : results[i]) {
                    Json line = loudnessJson(o->files[i], m.error.empty() ? &m.figures : nullptr);
                    if (m.track)
                        line["track"] = *m.track;
                    files.push_back(line);
                }
            document["files"] = files;
            if (o->album)
                document["album"] = loudnessJson(std::nullopt, done.empty() ? nullptr : &album);
            session.out << document.dump(2) << "\n";
        } else {
            TextTable table(
                {Align::Left, Align::Right, Align::Right, Align::Right, Align::Right, Align::Right, Align::Right});
            table.add({"file", "integrated", "range", "true peak", "sample peak", "momentary max", "short-term max"});
            for (std::size_t i = 0; i < results.size(); ++i)
                for (const Measured& m : results[i]) {
                    if (m.error.empty())
                        table.add(figureRow(lineName(o->files[i], m), m.figures));
                    else // the reason is on standard error
                        table.add({lineName(o->files[i], m), "-", "-", "-", "-", "-", "-"});
                }
            if (o->album && !done.empty())
                table.add(figureRow("album", album));
            session.out << table.text();
        }
        for (std::size_t i = 0; i < results.size(); ++i)
            for (const Measured& m : results[i])
                if (!m.error.empty())
                    writeFileProblem(session, "loudness", o->files[i], m.error);
        return batchExitCode(lineCount, failed, !finished);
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
    return {"loudness",
            kMovies ? "Each WAV file's or movie audio track's loudness: integrated, range, true peak, maxima"
                    : "Each WAV file's loudness: integrated, range, true peak, maxima (with --album as one)",
            "quorvel loudness --json --album track1.wav track2.wav", defineLoudness};
}

} // namespace cli

// quorvel normalize: the normalizer window's scan and pass over a batch of files. Each file is
// scanned, its gain chosen by the window's rule (chooseGain with the tolerance), and written by the
// engine's pass into a target (through a temporary name and a rename) or back over the source.
// In place, the pass writes a complete copy beside the source that is then renamed over it, so
// that an interruption never leaves a file half normalized.
#include "cli/file_messages.h"
#include "cli/json_values.h"
#include "cli/loudness_values.h"
#include "cli/option_values.h"
#include "cli/subcommands.h"
#include "cli/text_table.h"
#include "cli/wav_batch.h"
#include "core/settings.h"
#include "platform/binary_file.h"
#include "platform/path_text.h"
#include "wav/loudness.h"
#include "wav/normalize.h"
#include "wav/peak_scan.h"
#include "wav/samples.h"

#include <filesystem>
#include <map>
#include <memory>

namespace cli {

namespace {

// Below this the summary's time reads 0.00 s and a rate would be noise.
constexpr double kShortestRatedSeconds = 0.01;

constexpr double kToleranceHighest = 30; // the window's slider, percent

constexpr double kDefaultCeilingDbtp = -1.0; // the window's true-peak ceiling

struct NormalizeOptions {
    std::string peak;
    std::string loudness;
    std::string truePeak;
    bool album = false;
    std::vector<std::string> files;
    std::string output;
    std::string outputDir;
    bool inPlace = false;
    bool force = false;
    std::string tolerance;
    bool singleBuffer = false;
    bool multiBuffer = false;
    std::string jobs;
};

enum class Status { Normalized, NotRequired, Unreachable, Failed, Interrupted };

const char* statusName(Status status)
{
    switch (status) {
    case Status::Normalized: return "normalized";
    case Status::NotRequired: return "not_required";
    case Status::Unreachable: return "unreachable";
    case Status::Failed: return "failed";
    case Status::Interrupted: return "interrupted";
    }
    return "failed";
}

const char* statusText(Status status)
{
    switch (status) {
    case Status::Normalized: return "normalized";
    case Status::NotRequired: return "not required";
    case Status::Unreachable: return "cannot reach";
    case Status::Failed: return "failed";
    case Status::Interrupted: return "interrupted";
    }
    return "failed";
}

struct FilePlan {
    std::string source;
    std::string target; // empty: in place
    std::uint64_t bytes = 0;
    std::string problem; // why the file is not even scanned
};

struct FileOutcome {
    Status status = Status::Failed;
    std::string message;
    bool scanned = false;
    ScanResult scan;
    GainDecision decision;
    bool ended = false;
    // With --loudness: the measurement and the gain it gives.
    bool measured = false;
    LoudnessResult loudness;
    LoudnessGain loudnessGain;
};

std::string outputName(const FilePlan& plan)
{
    return plan.target.empty() ? plan.source : plan.target;
}

void writeNormalized(const FilePlan& plan, const SampleFormat& format, double gain, bool multiBuffer, FileRun& run,
                     FileOutcome& outcome);

FileOutcome normalizeOne(const FilePlan& plan, double percent, float tolerance, bool multiBuffer, FileRun& run)
{
    FileOutcome outcome;
    if (!plan.problem.empty()) {
        outcome.message = plan.problem;
        return outcome;
    }
    outcome.message = wavFileProblem(plan.source);
    if (!outcome.message.empty())
        return outcome;
    outcome.scan = scanPeaks(plan.source, run.nextPass());
    if (!outcome.scan.ok()) {
        outcome.message = outcome.scan.error;
        return outcome;
    }
    if (outcome.scan.aborted || run.interrupted()) {
        outcome.status = Status::Interrupted;
        return outcome;
    }
    outcome.scanned = true;
    const ScanResult& scan = outcome.scan;
    outcome.decision = chooseGain(scan.minPeak, scan.maxPeak, percent, tolerance, fullScaleOf(scan.format));
    switch (outcome.decision.kind) {
    case GainDecision::NotRequired:
        outcome.status = Status::NotRequired;
        outcome.message = kNotRequiredText;
        return outcome;
    case GainDecision::Silent:
        outcome.status = Status::Unreachable;
        outcome.message = kSilentText;
        return outcome;
    case GainDecision::OutOfRange:
        outcome.status = Status::Unreachable;
        outcome.message = kOutOfRangeText;
        return outcome;
    case GainDecision::Normalize: break;
    }

    writeNormalized(plan, scan.format, outcome.decision.gain, multiBuffer, run, outcome);
    return outcome;
}

// The pass with `gain` into the plan's target, or in place through a whole copy beside the source
// renamed over it; the outcome's status and message say how it went.
void writeNormalized(const FilePlan& plan, const SampleFormat& format, double gain, bool multiBuffer, FileRun& run,
                     FileOutcome& outcome)
{
    // In place: the whole normalized copy first, beside the source, then renamed over it.
    std::string target = plan.target;
    std::string copy;
    if (target.empty()) {
        BinaryFile file;
        if (const FileStatus status = createFileBeside(plan.source, file, copy)) {
            outcome.message = "cannot write beside \"" + status->path + "\": " + status->reason;
            return;
        }
        // The copy takes the source's access now; the pass keeps it when it replaces the copy.
        if (const FileStatus status = file.copyAccessFrom(plan.source, true)) {
            file.close();
            removeFile(copy);
            outcome.message = "cannot give \"" + copy + "\" the access of the source: " + status->reason;
            return;
        }
        file.close();
        target = copy;
    }
    const SampleMapping mapping(format, gain);
    NormalizeJob job{plan.source, target, multiBuffer};
    job.mapping = &mapping;
    const NormalizeResult result = normalizeFile(job, run.nextPass());
    if (!result.completed()) {
        if (!copy.empty())
            removeFile(copy);
        outcome.status = result.aborted ? Status::Interrupted : Status::Failed;
        outcome.message = result.error;
        return;
    }
    if (!copy.empty()) {
        if (const FileStatus status = renameOver(copy, plan.source)) {
            removeFile(copy);
            outcome.message = "cannot replace \"" + plan.source + "\": " + status->reason;
            return;
        }
    }
    outcome.status = Status::Normalized;
}

// With --loudness, the first step: the file measured (the gain is chosen once every file is).
void measureOne(const FilePlan& plan, unsigned threads, FileRun& run, FileOutcome& outcome)
{
    if (!plan.problem.empty()) {
        outcome.message = plan.problem;
        return;
    }
    outcome.message = wavFileProblem(plan.source);
    if (!outcome.message.empty())
        return;
    LoudnessOptions options;
    options.threads = threads;
    outcome.loudness = measureLoudness(plan.source, run.nextPass(), options);
    if (!outcome.loudness.error.empty()) {
        outcome.message = outcome.loudness.error;
        return;
    }
    if (outcome.loudness.aborted || run.interrupted()) {
        outcome.status = Status::Interrupted;
        return;
    }
    outcome.measured = true;
}

std::string decibels(const FileOutcome& outcome)
{
    const auto level = peakDecibels(outcome.scan.minPeak, outcome.scan.maxPeak, outcome.scan.format);
    return level ? patternText(*level, "#0.0") + " dBFS" : "silent";
}

Json fileJson(const FilePlan& plan, const FileOutcome& outcome)
{
    Json file;
    file["file"] = plan.source;
    file["output"] = outcome.status == Status::Normalized ? Json(outputName(plan)) : Json();
    file["status"] = statusName(outcome.status);
    file["message"] = outcome.message.empty() ? Json() : Json(outcome.message);
    const bool scanned = outcome.scanned;
    file["min_peak"] = scanned ? jsonNumber(outcome.scan.minPeak) : Json();
    file["max_peak"] = scanned ? jsonNumber(outcome.scan.maxPeak) : Json();
    const auto level =
        scanned ? peakDecibels(outcome.scan.minPeak, outcome.scan.maxPeak, outcome.scan.format) : std::nullopt;
    file["peak_dbfs"] = level ? jsonNumber(*level) : Json();
    const bool gain =
        scanned && outcome.decision.kind != GainDecision::Silent && outcome.decision.kind != GainDecision::OutOfRange;
    file["amplification_percent"] = gain ? jsonNumber(outcome.decision.amplification) : Json();
    file["bytes"] = jsonNumber(static_cast<double>(plan.bytes));
    return file;
}

Json loudnessFileJson(const FilePlan& plan, const FileOutcome& outcome)
{
    Json file;
    file["file"] = plan.source;
    file["output"] = outcome.status == Status::Normalized ? Json(outputName(plan)) : Json();
    file["status"] = statusName(outcome.status);
    file["message"] = outcome.message.empty() ? Json() : Json(outcome.message);
    file["measured"] = loudnessJson(std::nullopt, outcome.measured ? &outcome.loudness : nullptr);
    file["measured"].erase("file");
    const LoudnessGain& g = outcome.loudnessGain;
    const bool planned = outcome.measured && g.kind != LoudnessGain::NoLoudness;
    auto rounded = [](double v) { return jsonNumber(std::round(v * 1000) / 1000); };
    file["gain_db"] = planned ? rounded(g.gainDb) : Json();
    file["true_peak_after_dbtp"] = planned && g.truePeakAfter ? rounded(*g.truePeakAfter) : Json();
    file["highest_reachable_lufs"] = planned && g.highestReachable ? rounded(*g.highestReachable) : Json();
    file["bytes"] = jsonNumber(static_cast<double>(plan.bytes));
    return file;
}

std::string signedDb(double value)
{
    return (value > 0 ? "+" : "") + patternText(value, "#0.0") + " dB";
}

std::vector<FilePlan> planFiles(const NormalizeOptions& o)
{
    std::vector<FilePlan> plans;
    std::map<std::string, std::string> targets; // target name -> its source, to find two on one name
    for (const std::string& source : o.files) {
        FilePlan plan;
        plan.source = source;
        if (!o.output.empty())
            plan.target = o.output;
        else if (!o.outputDir.empty())
            plan.target = utf8FromPath(pathFromUtf8(o.outputDir) / pathFromUtf8(source).filename());
        std::error_code error;
        const auto size = std::filesystem::file_size(pathFromUtf8(source), error);
        plan.bytes = error ? 0 : static_cast<std::uint64_t>(size);
        if (!isRegularFile(source)) {
            plan.problem = wavFileProblem(source);
            if (plan.problem.empty())
                plan.problem = pathExists(source) ? "not a file" : "no such file";
        } else if (!plan.target.empty()) {
            const auto [at, fresh] = targets.emplace(plan.target, source);
            if (!fresh)
                throw UsageError("\"" + source + "\" and \"" + at->second + "\" would both be written to \"" +
                                 plan.target + "\"");
            const TargetCheck check = checkTarget(source, plan.target);
            switch (check.kind) {
            case TargetCheck::SameAsSource: plan.target.clear(); break;
            case TargetCheck::Fresh: break;
            case TargetCheck::NonEmpty:
                if (!o.force)
                    plan.problem = "\"" + plan.target + "\" exists (--force replaces it)";
                break;
            case TargetCheck::Unusable: plan.problem = "\"" + plan.target + "\" cannot name a file here"; break;
            case TargetCheck::Failed:
                plan.problem = "cannot open \"" + check.error.path + "\": " + check.error.reason;
                break;
            }
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

// 0 when every file is done; 1 when some are; 3 when none could reach the level and none failed
// otherwise; 2 when nothing could be done.
int outcomesExitCode(const std::vector<FileOutcome>& outcomes, bool interrupted)
{
    std::size_t done = 0;
    std::size_t unreachable = 0;
    for (const FileOutcome& outcome : outcomes) {
        done += outcome.status == Status::Normalized || outcome.status == Status::NotRequired;
        unreachable += outcome.status == Status::Unreachable;
    }
    if (!interrupted && done == 0 && unreachable > 0 && unreachable == outcomes.size())
        return kExitUnreachable;
    return batchExitCode(outcomes.size(), outcomes.size() - done, interrupted);
}

// A folder for the outputs, made when missing; false (and the reason on the messages) when it
// cannot be made.
bool makeOutputFolder(Session& session, const std::string& folder, bool* made = nullptr)
{
    std::error_code error;
    const bool created = std::filesystem::create_directories(pathFromUtf8(folder), error);
    if (made)
        *made = created;
    std::error_code statusError;
    if (std::filesystem::is_directory(pathFromUtf8(folder), statusError))
        return true;
    const std::error_code& reason = error ? error : statusError;
    writeFileProblem(session, "normalize", folder,
                     "cannot make the folder" + (reason ? ": " + reason.message() : std::string(": not a folder")));
    return false;
}

void checkOutputs(const NormalizeOptions& o)
{
    if (o.output.empty() && o.outputDir.empty() && !o.inPlace)
        throw UsageError("where to write is missing: -o OUTPUT, --output-dir DIR or --in-place");
    if (!o.output.empty() && o.files.size() > 1)
        throw UsageError("-o names one output, but " + std::to_string(o.files.size()) +
                         " files are given (use --output-dir)");
}

// --loudness: every file measured first; when any gain would put a true peak above the ceiling,
// nothing is written and the exit code is 3; else each file is written with its gain (or, with
// --album, all with the gain of the album).
int runLoudness(const NormalizeOptions& o, Session& session)
{
    const double target = numberInRange("--loudness", o.loudness, -70, 0);
    const double ceiling = o.truePeak.empty() ? kDefaultCeilingDbtp : numberInRange("--true-peak", o.truePeak, -60, 6);
    const int jobs = o.jobs.empty() ? defaultWorkers() : static_cast<int>(wholeInRange("--jobs", o.jobs, 1, 256));
    checkOutputs(o);
    // The folder is made for the targets' checks and taken away again when nothing is written.
    bool madeFolder = false;
    if (!o.outputDir.empty() && !makeOutputFolder(session, o.outputDir, &madeFolder))
        return static_cast<int>(kExitUsage);
    const std::vector<FilePlan> plans = planFiles(o);
    std::vector<std::uint64_t> bytes;
    for (const FilePlan& plan : plans)
        bytes.push_back(plan.bytes);
    std::vector<FileOutcome> outcomes(plans.size());
    const bool multiBuffer = !o.singleBuffer;
    WavBatch measuring(session, bytes, 1, 1);
    bool finished =
        measuring.run([&](std::size_t file,
                          FileRun& run) { measureOne(plans[file], static_cast<unsigned>(jobs), run, outcomes[file]); },
                      [](std::size_t) {});
    double seconds = measuring.seconds();

    std::vector<LoudnessResult> measured;
    for (const FileOutcome& outcome : outcomes)
        if (outcome.measured)
            measured.push_back(outcome.loudness);
    const LoudnessResult album = albumLoudness(measured);
    const LoudnessGain albumGain = planLoudnessGain(album.integrated, album.truePeak, target, ceiling);
    bool aboveCeiling = false;
    for (FileOutcome& outcome : outcomes) {
        if (!outcome.measured)
            continue;
        outcome.loudnessGain =
            o.album ? albumGain
                    : planLoudnessGain(outcome.loudness.integrated, outcome.loudness.truePeak, target, ceiling);
        if (outcome.loudnessGain.kind == LoudnessGain::AboveCeiling) {
            aboveCeiling = true;
            outcome.status = Status::Unreachable;
            outcome.message = loudnessGainMessage(outcome.loudnessGain, target, ceiling);
        } else if (outcome.loudnessGain.kind == LoudnessGain::NoLoudness) {
            outcome.status = Status::Unreachable;
            outcome.message = loudnessGainMessage(outcome.loudnessGain, target, ceiling);
        }
    }
    if (aboveCeiling && madeFolder) {
        std::error_code error;
        std::filesystem::remove(pathFromUtf8(o.outputDir), error);
    }
    if (finished && !aboveCeiling) {
        std::vector<std::size_t> toWrite;
        std::vector<std::uint64_t> writeBytes;
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            if (outcomes[i].measured && outcomes[i].loudnessGain.kind == LoudnessGain::Normalize) {
                toWrite.push_back(i);
                writeBytes.push_back(plans[i].bytes);
            }
        }
        WavBatch writing(session, writeBytes, 1, jobs);
        finished = writing.run(
            [&](std::size_t k, FileRun& run) {
                const std::size_t i = toWrite[k];
                writeNormalized(plans[i], outcomes[i].loudness.format, outcomes[i].loudnessGain.gain, multiBuffer, run,
                                outcomes[i]);
            },
            [](std::size_t) {});
        seconds += writing.seconds();
    } else if (aboveCeiling) {
        for (FileOutcome& outcome : outcomes)
            if (outcome.measured && outcome.status == Status::Failed) {
                outcome.status = Status::Unreachable;
                outcome.message = "not written: another file's gain would pass the ceiling";
            }
    }
    for (FileOutcome& outcome : outcomes) {
        if (outcome.status == Status::Failed && outcome.message.empty() && !finished) {
            outcome.status = Status::Interrupted;
            outcome.message = "not started";
        }
    }
    int code = outcomesExitCode(outcomes, !finished);
    if (aboveCeiling && finished)
        code = kExitUnreachable;
    if (session.json) {
        Json document = jsonDocument("normalize");
        document["loudness_lufs"] = jsonNumber(target);
        document["true_peak_ceiling_dbtp"] = jsonNumber(ceiling);
        document["album"] = o.album;
        document["jobs"] = jobs;
        Json files = Json::array();
        for (std::size_t i = 0; i < plans.size(); ++i)
            files.push_back(loudnessFileJson(plans[i], outcomes[i]));
        document["files"] = files;
        if (o.album)
            document["album_measured"] = loudnessJson(std::nullopt, measured.empty() ? nullptr : &album);
        Json summary;
        std::map<Status, std::size_t> counts;
        for (const FileOutcome& outcome : outcomes)
            ++counts[outcome.status];
        for (const Status status :
             {Status::Normalized, Status::NotRequired, Status::Unreachable, Status::Failed, Status::Interrupted})
            summary[statusName(status)] = counts[status];
        summary["seconds"] = jsonNumber(seconds);
        summary["exit_code"] = code;
        document["summary"] = summary;
        session.out << document.dump(2) << "\n";
    } else {
        std::size_t longest = 4;
        for (const FilePlan& plan : plans)
            longest = std::max(longest, characterCount(plan.source));
        TextTable table({Align::Left, Align::Left, Align::Right, Align::Left});
        table.reserve(0, longest);
        for (std::size_t i = 0; i < plans.size(); ++i) {
            const FileOutcome& outcome = outcomes[i];
            const bool planned = outcome.measured && outcome.loudnessGain.kind != LoudnessGain::NoLoudness;
            const std::string from =
                outcome.measured
                    ? loudnessFigureText(outcome.loudness.integrated, "LUFS", outcome.loudness.loudnessAbsence()) +
                          ", " + loudnessFigureText(outcome.loudness.truePeak, "dBTP", LoudnessAbsence::Silent)
                    : "";
            const std::string detail = outcome.status == Status::Normalized ? "-> " + outputName(plans[i]) : "";
            table.add({plans[i].source, statusText(outcome.status),
                       planned ? signedDb(outcome.loudnessGain.gainDb) : "",
                       from + (detail.empty() ? "" : "  " + detail)});
        }
        session.out << table.text();
    }
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (!outcomes[i].message.empty() && outcomes[i].status != Status::Normalized)
            writeFileProblem(session, "normalize", plans[i].source, outcomes[i].message);
    }
    if (aboveCeiling && finished)
        session.err << session.program << " normalize: nothing written (a gain would pass the true-peak ceiling)\n";
    if (!finished)
        session.err << session.program << " normalize: interrupted; unfinished outputs removed\n";
    return code;
}

Action defineNormalize(CLI::App& command)
{
    auto o = std::make_shared<NormalizeOptions>();
    const Settings defaults;
    auto* peak =
        command.add_option("--peak", o->peak, "The larger peak's level, percent of full scale (as the window's field)")
            ->type_name("PERCENT");
    auto* loudness =
        command.add_option("--loudness", o->loudness, "The integrated loudness to reach (one linear gain), LUFS")
            ->type_name("LUFS");
    peak->excludes(loudness);
    command
        .add_option("--true-peak", o->truePeak,
                    "With --loudness: the true-peak ceiling the gain must keep to [default: -1.0], dBTP")
        ->type_name("DBTP")
        ->needs(loudness);
    command.add_flag("--album", o->album, "With --loudness: one gain for all files, from their loudness as one")
        ->needs(loudness);
    command.add_option("FILE", o->files, "WAV files")->type_name("FILE")->required();
    auto* output =
        command.add_option("-o,--output", o->output, "The output file (one input only)")->type_name("OUTPUT");
    auto* outputDir = command.add_option("--output-dir", o->outputDir, "A folder for the outputs, named as the inputs")
                          ->type_name("DIR");
    auto* inPlace = command.add_flag("--in-place", o->inPlace, "Replace each input by its normalized copy");
    output->excludes(outputDir)->excludes(inPlace);
    outputDir->excludes(inPlace);
    command.add_flag("--force", o->force, "Replace an existing output");
    command
        .add_option("--tolerance", o->tolerance,
                    "No pass when the amplification is within this many percent of 100 [default: the "
                    "normalizer window's setting, " +
                        plainText(Settings{}.Tolerance) + " unless changed there]")
        ->type_name("PERCENT");
    auto* single =
        command.add_flag("--single-buffer", o->singleBuffer, "Blocks of 64 KiB one at a time [default: as the window]");
    auto* multi = command.add_flag("--multi-buffer", o->multiBuffer,
                                   "Groups of 64 blocks (4 MiB) at a time, the window's multi-buffering");
    single->excludes(multi);
    command.add_option("-j,--jobs", o->jobs, "Files worked on at once [default: the processor's threads]")
        ->type_name("N");
    return [o](Session& session) {
        if (o->peak.empty() && o->loudness.empty())
            throw UsageError("the level is missing: --peak PERCENT or --loudness LUFS");
        if (!o->loudness.empty())
            return runLoudness(*o, session);
        const double percent = numberValue("--peak", o->peak);
        if (!(percent > 0))
            throw UsageError("--peak: '" + o->peak + "' must be above 0");
        // The window's options as the user left them, unless the line sets them.
        const Settings window = session.windowSettings ? session.windowSettings() : Settings{};
        const float tolerance =
            o->tolerance.empty() ? window.Tolerance
                                 : static_cast<float>(numberInRange("--tolerance", o->tolerance, 0, kToleranceHighest));
        const int jobs = o->jobs.empty() ? defaultWorkers() : static_cast<int>(wholeInRange("--jobs", o->jobs, 1, 256));
        checkOutputs(*o);
        if (percent > 100) {
            session.err << session.program << " normalize: --peak " << o->peak
                        << ": the peaks would pass full scale (100 %); nothing written\n";
            return static_cast<int>(kExitUnreachable);
        }
        if (!o->outputDir.empty() && !makeOutputFolder(session, o->outputDir))
            return static_cast<int>(kExitUsage);
        const std::vector<FilePlan> plans = planFiles(*o);
        std::vector<std::uint64_t> bytes;
        std::size_t longest = 4;
        for (const FilePlan& plan : plans) {
            bytes.push_back(plan.bytes);
            longest = std::max(longest, characterCount(plan.source));
        }
        std::vector<FileOutcome> outcomes(plans.size());
        WavBatch batch(session, bytes, 2, jobs);
        TextTable table({Align::Left, Align::Left, Align::Right, Align::Left});
        table.reserve(0, longest);
        table.reserve(1, 12);
        table.reserve(2, 10);
        const bool multiBuffer = o->singleBuffer ? false : o->multiBuffer ? true : window.MultiBuffer;
        const bool finished = batch.run(
            [&](std::size_t file, FileRun& run) {
                outcomes[file] = normalizeOne(plans[file], percent, tolerance, multiBuffer, run);
            },
            [&](std::size_t file) {
                FileOutcome& outcome = outcomes[file];
                outcome.ended = true;
                if (session.json)
                    return;
                std::string detail = outcome.status == Status::Normalized
                                         ? "-> " + outputName(plans[file])
                                         : problemText(outcome.message, plans[file].source);
                const std::string amplification = outcome.scanned && outcome.decision.kind == GainDecision::Normalize
                                                      ? patternText(outcome.decision.amplification, "#0.00") + " %"
                                                      : "";
                batch.writeLine(table.line({plans[file].source, statusText(outcome.status), amplification,
                                            (outcome.scanned ? decibels(outcome) + "  " : "") + detail}));
            });
        for (FileOutcome& outcome : outcomes) {
            if (!outcome.ended) {
                outcome.status = Status::Interrupted;
                outcome.message = "not started";
            }
        }
        const int code = outcomesExitCode(outcomes, !finished);
        std::map<Status, std::size_t> counts;
        double workedBytes = 0; // of the files scanned and written
        for (std::size_t i = 0; i < plans.size(); ++i) {
            ++counts[outcomes[i].status];
            if (outcomes[i].status == Status::Normalized || outcomes[i].status == Status::NotRequired)
                workedBytes += static_cast<double>(plans[i].bytes);
        }
        if (session.json) {
            Json document = jsonDocument("normalize");
            document["peak_percent"] = jsonNumber(percent);
            document["tolerance_percent"] = jsonNumber(tolerance);
            document["multi_buffer"] = multiBuffer;
            document["jobs"] = jobs;
            Json files = Json::array();
            for (std::size_t i = 0; i < plans.size(); ++i)
                files.push_back(fileJson(plans[i], outcomes[i]));
            document["files"] = files;
            Json summary;
            for (const Status status :
                 {Status::Normalized, Status::NotRequired, Status::Unreachable, Status::Failed, Status::Interrupted})
                summary[statusName(status)] = counts[status];
            summary["seconds"] = jsonNumber(batch.seconds());
            summary["exit_code"] = code;
            document["summary"] = summary;
            session.out << document.dump(2) << "\n";
        } else {
            std::string summary = std::to_string(plans.size()) + (plans.size() == 1 ? " file: " : " files: ") +
                                  std::to_string(counts[Status::Normalized]) + " normalized, " +
                                  std::to_string(counts[Status::NotRequired]) + " not required, " +
                                  std::to_string(counts[Status::Unreachable]) + " cannot reach the level, " +
                                  std::to_string(counts[Status::Failed]) + " failed";
            if (counts[Status::Interrupted] > 0)
                summary += ", " + std::to_string(counts[Status::Interrupted]) + " interrupted";
            const double seconds = batch.seconds();
            summary += " in " + patternText(seconds, "#0.00") + " s";
            if (counts[Status::Normalized] > 0 && seconds >= kShortestRatedSeconds)
                summary += " (" + patternText(workedBytes / 1048576 / seconds, "#0.0") + " MB/s)";
            session.out << summary << "\n";
        }
        for (std::size_t i = 0; i < plans.size(); ++i) {
            if (outcomes[i].status == Status::Failed && !outcomes[i].message.empty())
                writeFileProblem(session, "normalize", plans[i].source, outcomes[i].message);
        }
        if (!finished)
            session.err << session.program << " normalize: interrupted; unfinished outputs removed\n";
        return code;
    };
}

} // namespace

Subcommand normalizeSubcommand()
{
    return {"normalize", "Amplify WAV files to a peak level or a loudness (the WAV normalizer's scan and pass)",
            "quorvel normalize --peak 98 --output-dir out -j 8 *.wav", defineNormalize};
}

} // namespace cli

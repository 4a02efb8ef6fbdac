// quorvel info: each WAV file's format and duration as the normalizer's File Info shows them, and
// with --peaks the normalizer's scan: its peaks and their level in dBFS.
#include "cli/file_messages.h"
#include "cli/json_values.h"
#include "cli/option_values.h"
#include "cli/subcommands.h"
#include "cli/text_table.h"
#include "cli/wav_batch.h"
#include "wav/peak_scan.h"
#include "wav/wav_reader.h"

#include <filesystem>
#include <memory>

namespace cli {

namespace {

struct InfoOptions {
    std::vector<std::string> files;
    bool peaks = false;
    std::string jobs;
};

struct FileInfo {
    InspectOutcome inspected;
    ScanResult scan;
    bool scanned = false;
    std::string error; // why the file could not be read, empty otherwise
};

const char* encodingName(SampleEncoding encoding)
{
    switch (encoding) {
    case SampleEncoding::Unsigned: return "unsigned";
    case SampleEncoding::Signed: return "signed";
    case SampleEncoding::Float: return "float";
    }
    return "signed";
}

double durationSeconds(const WavLayout& layout)
{
    const WavFormat& f = layout.format;
    const double bytesPerSecond = static_cast<double>(f.channels) * f.sample.containerBits() * f.sampleRate / 8;
    return bytesPerSecond > 0 ? static_cast<double>(layout.data.length) / bytesPerSecond : 0;
}

Json fileJson(const std::string& path, const FileInfo& info, bool peaks)
{
    Json file;
    file["file"] = path;
    file["error"] = info.error.empty() ? Json() : Json(info.error);
    const bool ok = info.inspected.ok();
    const WavLayout& layout = info.inspected.layout;
    file["sample_rate"] = ok ? Json(layout.format.sampleRate) : Json();
    file["channels"] = ok ? Json(layout.format.channels) : Json();
    file["bits"] = ok ? Json(layout.format.sample.validBits) : Json();
    file["container_bits"] = ok ? Json(layout.format.sample.containerBits()) : Json();
    file["encoding"] = ok ? Json(encodingName(layout.format.sample.encoding)) : Json();
    file["depth"] = ok ? Json(info.inspected.info.WavInfo3) : Json();
    file["duration_seconds"] = ok ? jsonNumber(durationSeconds(layout)) : Json();
    file["duration"] = ok ? Json(info.inspected.info.WavInfo5) : Json();
    file["data_bytes"] = ok ? jsonNumber(static_cast<double>(layout.data.length)) : Json();
    file["file_bytes"] = ok ? jsonNumber(static_cast<double>(layout.data.fileLength)) : Json();
    if (peaks) {
        const bool scanned = info.scanned;
        file["min_peak"] = scanned ? jsonNumber(info.scan.minPeak) : Json();
        file["max_peak"] = scanned ? jsonNumber(info.scan.maxPeak) : Json();
        const auto level =
            scanned ? peakDecibels(info.scan.minPeak, info.scan.maxPeak, info.scan.format) : std::nullopt;
        file["peak_dbfs"] = level ? jsonNumber(*level) : Json(); // null for a silent file
    }
    return file;
}

std::vector<std::string> fileRow(const std::string& path, const FileInfo& info, bool peaks)
{
    if (!info.error.empty() && !info.inspected.ok())
        return {path, "-", "-", "-", "-", "-", "-", "-"}; // the reason is on standard error
    const WavInfoTexts& t = info.inspected.info;
    std::vector<std::string> row{path, t.WavInfo2, t.WavInfo3, t.WavInfo4, t.WavInfo5};
    if (peaks) {
        if (!info.scanned) {
            row.insert(row.end(), {"-", "-", "-"});
            return row;
        }
        row.push_back(peakText(info.scan.minPeak, info.scan.format, periodFormat()));
        row.push_back(peakText(info.scan.maxPeak, info.scan.format, periodFormat()));
        const std::string level = decibelText(info.scan.minPeak, info.scan.maxPeak, info.scan.format, periodFormat());
        row.push_back(level.empty() ? "silent" : level);
    }
    return row;
}

Action defineInfo(CLI::App& command)
{
    auto o = std::make_shared<InfoOptions>();
    command.add_option("FILE", o->files, "WAV files")->type_name("FILE")->required();
    command.add_flag("--peaks", o->peaks, "Scan each file for its peaks and their level in dBFS");
    command.add_option("-j,--jobs", o->jobs, "Files scanned at once [default: the processor's threads]")
        ->type_name("N");
    return [o](Session& session) {
        const int jobs = o->jobs.empty() ? defaultWorkers() : static_cast<int>(wholeInRange("--jobs", o->jobs, 1, 256));
        std::vector<FileInfo> infos(o->files.size());
        std::vector<std::uint64_t> bytes;
        for (const std::string& path : o->files) {
            std::error_code error;
            const auto size = std::filesystem::file_size(path, error);
            bytes.push_back(error ? 0 : static_cast<std::uint64_t>(size));
        }
        WavBatch batch(session, o->peaks ? bytes : std::vector<std::uint64_t>(bytes.size(), 0), 1, jobs);
        const bool finished = batch.run(
            [&](std::size_t file, FileRun& run) {
                FileInfo& info = infos[file];
                const std::string& path = o->files[file];
                info.inspected = inspectWav(path, path, periodFormat());
                if (!info.inspected.ok()) {
                    info.error = wavProblemText(info.inspected.layout);
                    return;
                }
                if (!o->peaks)
                    return;
                info.scan = scanPeaks(path, run.nextPass());
                if (!info.scan.ok())
                    info.error = info.scan.error;
                else if (info.scan.aborted)
                    info.error = "interrupted";
                else
                    info.scanned = true;
            },
            [](std::size_t) {});
        std::size_t failed = 0;
        for (const FileInfo& info : infos)
            failed += !info.error.empty() || (o->peaks && !info.scanned);
        if (session.json) {
            Json document = jsonDocument("info");
            Json files = Json::array();
            for (std::size_t i = 0; i < infos.size(); ++i)
                files.push_back(fileJson(o->files[i], infos[i], o->peaks));
            document["files"] = files;
            session.out << document.dump(2) << "\n";
        } else {
            std::vector<Align> columns{Align::Left, Align::Right, Align::Left, Align::Left, Align::Right};
            std::vector<std::string> header{"file", "rate", "depth", "channels", "duration"};
            if (o->peaks) {
                columns.insert(columns.end(), {Align::Right, Align::Right, Align::Right});
                header.insert(header.end(), {"min peak", "max peak", "level"});
            }
            TextTable table(columns);
            table.add(header);
            for (std::size_t i = 0; i < infos.size(); ++i)
                table.add(fileRow(o->files[i], infos[i], o->peaks));
            session.out << table.text();
        }
        for (std::size_t i = 0; i < infos.size(); ++i) {
            if (!infos[i].error.empty())
                writeFileProblem(session, "info", o->files[i], infos[i].error);
        }
        return batchExitCode(infos.size(), failed, !finished);
    };
}

} // namespace

Subcommand infoSubcommand()
{
    return {"info", "Each WAV file's format and duration; with --peaks its peaks in dBFS",
            "quorvel info --peaks --json recording.wav", defineInfo};
}

} // namespace cli

// quorvel split-plan: the Split Plan window's plan for a movie file, as a table or JSON, with the
// mkvmerge or ffmpeg command that writes the parts, ready to run as it stands.
#include "calc/splitplan/split_plan.h"
#include "cli/file_messages.h"
#include "cli/json_values.h"
#include "cli/option_values.h"
#include "cli/subcommands.h"
#include "cli/text_table.h"
#include "media/media_probe.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace cli {

namespace {

struct SplitLine {
    std::string cap;
    int parts = 0;
    std::string tool = "mkvmerge";
    std::string output;
    std::string file;
};

// "1:05:07.320": hours only when there are any, milliseconds always.
std::string clockText(double seconds)
{
    const auto milliseconds = static_cast<long long>(std::llround(std::max(0.0, seconds) * 1000));
    const long long whole = milliseconds / 1000;
    char text[48];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", whole / 3600, (whole / 60) % 60, whole % 60,
                      milliseconds % 1000);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", whole / 60, whole % 60, milliseconds % 1000);
    return text;
}

// Seconds to the microsecond, so that sums of frame times print as the times they are.
Json secondsJson(double seconds)
{
    return jsonNumber(std::round(seconds * 1e6) / 1e6);
}

std::string percentText(double share)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, share * 100, std::chars_format::fixed, 1);
    return std::string(text, end) + " %";
}

Json planJson(const SplitLine& line, const splitplan::Plan& plan)
{
    Json document = jsonDocument("split-plan");
    document["input"] = line.file;
    document["tool"] = line.tool;
    document["cap_bytes"] = plan.capBytes > 0 ? jsonNumber(plan.capBytes) : Json();
    document["margin_share"] = plan.capBytes > 0 ? jsonNumber(splitplan::kCapMarginShare) : Json();
    Json parts = Json::array();
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        const splitplan::PartPlan& p = plan.parts[i];
        Json part;
        part["part"] = i + 1;
        part["start_s"] = secondsJson(p.startSeconds);
        part["end_s"] = secondsJson(p.endSeconds);
        part["frames"] = p.frames;
        part["bytes"] = jsonNumber(std::ceil(p.bytes));
        parts.push_back(part);
    }
    document["parts"] = parts;
    document["largest_share"] = jsonNumber(plan.largestShare);
    document["output"] = plan.outputPattern;
    document["command"] = plan.command.empty() ? Json() : Json(plan.command);
    document["command_text"] = plan.command.empty() ? Json() : Json(plan.commandText);
    document["message"] = plan.message.empty() ? Json() : Json(plan.message);
    return document;
}

std::string planTable(const splitplan::Plan& plan)
{
    TextTable table({Align::Right, Align::Right, Align::Right, Align::Right, Align::Right, Align::Right});
    table.add({"Part", "Start", "End", "Duration", "Frames", "Bytes"});
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        const splitplan::PartPlan& p = plan.parts[i];
        table.add({std::to_string(i + 1), clockText(p.startSeconds), clockText(p.endSeconds),
                   clockText(p.endSeconds - p.startSeconds), std::to_string(p.frames),
                   std::to_string(static_cast<long long>(std::ceil(p.bytes)))});
    }
    std::string text = table.text();
    if (plan.capBytes > 0)
        text += "Largest part: " + percentText(plan.largestShare) + " of the cap (" +
                std::to_string(static_cast<long long>(plan.capBytes)) + " bytes, " +
                percentText(splitplan::kCapMarginShare) + " kept as margin)\n";
    if (!plan.message.empty())
        text += plan.message + "\n";
    if (!plan.commandText.empty())
        text += plan.commandText + "\n";
    return text;
}

Action defineSplitPlan(CLI::App& command)
{
    auto line = std::make_shared<SplitLine>();
    CLI::Option* cap =
        command
            .add_option("--cap", line->cap,
                        "Largest part: a size with its unit (4GiB, 700MB; MB and GB count powers of ten) or "
                        "a preset as the window lists it (\"FAT32 file limit\", \"CD 700 MB\", \"DVD-5 DVD+R\", "
                        "\"Upload 25 MB\")")
            ->type_name("SIZE");
    CLI::Option* parts = command.add_option("--parts", line->parts, "Or this many parts of equal size")->type_name("N");
    cap->excludes(parts);
    command.add_option("--tool", line->tool, "The program the command runs: mkvmerge or ffmpeg [default: mkvmerge]")
        ->type_name("NAME");
    command
        .add_option("--output", line->output,
                    "The parts' names as the tool takes them (mkvmerge numbers them itself: part.mkv writes "
                    "part-001.mkv ...; ffmpeg takes a pattern: part%03d.mkv) [default: beside the file]")
        ->type_name("PATTERN");
    command.add_option("FILE", line->file, "The movie file")->required();
    return [line, cap, parts](Session& session) {
        splitplan::PlanRequest request;
        const auto tool = splitplan::toolFromName(line->tool);
        if (!tool)
            throw UsageError("--tool: '" + line->tool + "' is not one of mkvmerge, ffmpeg");
        request.tool = *tool;
        request.outputPattern = line->output;
        if (cap->count() > 0) {
            const auto bytes = splitplan::capBytesFromText(line->cap, budget::SizeUnit::MB);
            if (!bytes)
                throw UsageError("--cap: '" + line->cap +
                                 "' is neither a preset nor a size above 0 with a unit of MB, MiB, GB or GiB");
            request.capBytes = *bytes;
        } else if (parts->count() > 0) {
            if (line->parts < 1)
                throw UsageError("--parts: '" + std::to_string(line->parts) + "' is not 1 or more");
            request.parts = line->parts;
        } else {
            throw UsageError("--cap or --parts is needed");
        }

        const media::ProbeResult probe =
            media::probeFile(line->file, [&session](double) { return !session.interruption.requested(); });
        if (probe.aborted)
            return static_cast<int>(kExitInterrupted);
        if (!probe.info) {
            writeFileProblem(session, "split-plan", line->file, probe.error);
            return batchExitCode(1, 1, false);
        }
        for (const std::string& warning : probe.info->warnings)
            writeFileProblem(session, "split-plan", line->file, warning);
        const splitplan::Plan plan = splitplan::planSplit(*probe.info, request);
        if (!plan.planned) {
            if (session.json)
                session.out << planJson(*line, plan).dump(2) << "\n";
            writeFileProblem(session, "split-plan", line->file, plan.message);
            // A movie without pictures has nothing to cut: nothing could be done. A group of
            // pictures over the cap is a cap that cannot be reached.
            const bool noPictures = !probe.info->video() || probe.info->groups.empty();
            return noPictures ? batchExitCode(1, 1, false) : static_cast<int>(kExitUnreachable);
        }
        if (session.json)
            session.out << planJson(*line, plan).dump(2) << "\n";
        else
            session.out << planTable(plan);
        return static_cast<int>(kExitDone);
    };
}

} // namespace

Subcommand splitPlanSubcommand()
{
    return {"split-plan", "Where to cut a movie at key frames so that every part fits a cap (the Split Plan window)",
            "quorvel split-plan --cap \"FAT32 file limit\" --tool ffmpeg --json movie.mkv", defineSplitPlan};
}

} // namespace cli

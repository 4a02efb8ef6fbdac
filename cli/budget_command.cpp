// quorvel budget: the Size Budget window's inputs as options, its figures as JSON or a table. The
// options are turned into the window's field texts and go through the window's own recompute
// (budget::recomputeBudget), so that every figure is the one the window shows for those inputs.
#include "calc/budget/budget.h"
#include "calc/budget/budget_fields.h"
#include "calc/budget/budget_settings.h"
#include "cli/json_values.h"
#include "cli/option_values.h"
#include "cli/subcommands.h"
#include "cli/text_table.h"
#include "core/settings.h"
#ifdef QUORVEL_MEDIA
#include "calc/budget/budget_source.h"
#include "media/media_probe.h"
#endif

#include <algorithm>
#include <cmath>
#include <memory>

namespace cli {

namespace {

using namespace budget;

#ifdef _WIN32
const char* const kNullDevice = "NUL";
#else
const char* const kNullDevice = "/dev/null";
#endif

// The line's inputs as the window would hold them.
struct BudgetLine {
    BudgetFields fields;
    double movieLength = 0; // minutes, as the shared MovieLength
    int tracks = 0;         // audio tracks given so far; the first one replaces the window's default
};

BudgetLine windowDefaults()
{
    const Settings settings;
    BudgetLine line;
    line.movieLength = settings.MovieLength;
    line.fields =
        fieldsFromSettings(BudgetSettings{}, settings.MovieLength, settings.HorzRes, settings.VertRes, periodFormat());
    return line;
}

// A name typed for an item of one of the window's lists: its name there, or a short name.
struct ListName {
    int index;
    const char* shortName;
};

template <std::size_t N>
int listIndex(std::string_view option, std::string_view text, const std::array<const char*, N>& names,
              std::initializer_list<ListName> shortNames)
{
    const std::string key = nameKey(text);
    for (const ListName& name : shortNames) {
        if (key == nameKey(name.shortName))
            return name.index;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (key == nameKey(names[i]))
            return static_cast<int>(i);
    }
    std::string known;
    for (const ListName& name : shortNames)
        known += std::string(known.empty() ? "" : ", ") + name.shortName;
    throw UsageError(std::string(option) + ": '" + std::string(text) + "' is not one of " + known);
}

constexpr std::array<const char*, kContainerCount> kContainerShortNames{"mkv", "mp4", "fmp4", "ts", "m2ts", "avi"};
constexpr std::array<const char*, kVideoCodecCount> kVideoCodecShortNames{"mpeg4", "h264", "hevc", "av1"};

int containerIndex(std::string_view option, std::string_view text)
{
    return listIndex(option, text, containerNames(),
                     {{0, "mkv"}, {1, "mp4"}, {2, "fmp4"}, {3, "ts"}, {4, "m2ts"}, {5, "avi"}});
}

int audioCodecIndex(std::string_view option, std::string_view text)
{
    return listIndex(
        option, text, audioCodecNames(),
        {{0, "aac"}, {1, "ac3"}, {2, "eac3"}, {3, "dts"}, {4, "opus"}, {5, "mp3"}, {6, "flac"}, {7, "pcm"}});
}

int videoCodecIndex(std::string_view option, std::string_view text)
{
    return listIndex(option, text, videoCodecNames(), {{0, "mpeg4"}, {1, "h264"}, {2, "hevc"}, {3, "av1"}});
}

// Short names of the target presets; any preset's own name works too, in any letter case.
constexpr std::array<std::pair<const char*, const char*>, 17> kTargetShortNames{{
    {"cd650", "CD 650 MB"},
    {"cd700", "CD 700 MB"},
    {"cd800", "CD 800 MB"},
    {"dvd5", "DVD-5 DVD+R"},
    {"dvd5+r", "DVD-5 DVD+R"},
    {"dvd5-r", "DVD-5 DVD-R"},
    {"dvd9", "DVD-9"},
    {"bd25", "BD-25"},
    {"bd50", "BD-50"},
    {"bd100", "BD-100"},
    {"fat32", "FAT32 file limit"},
    {"upload8", "Upload 8 MB"},
    {"upload10", "Upload 10 MB"},
    {"upload25", "Upload 25 MB"},
    {"upload50", "Upload 50 MB"},
    {"upload64", "Upload 64 MB"},
    {"upload100", "Upload 100 MB"},
}};

// The short names as the messages list them (and --target's help).
constexpr const char* kTargetShortList =
    "cd650 cd700 cd800 dvd5 dvd5-r dvd9 bd25 bd50 bd100 fat32 upload8 ... upload100";

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

std::optional<std::string> presetName(std::string_view text)
{
    const std::string lower = lowerCase(text);
    for (const auto& [shortName, name] : kTargetShortNames) {
        if (lower == shortName && presetBytes(name))
            return std::string(name);
    }
    for (const TargetPreset& preset : targetPresets()) {
        if (lower == lowerCase(preset.name))
            return std::string(preset.name);
    }
    return std::nullopt;
}

// "700MB", "4 GiB", "4.7GB": the number and its unit; a bare number is in `bareUnit`.
std::pair<double, SizeUnit> sizeValue(std::string_view option, std::string_view text, SizeUnit bareUnit)
{
    std::size_t split = text.size();
    while (split > 0 &&
           ((text[split - 1] >= 'A' && text[split - 1] <= 'Z') || (text[split - 1] >= 'a' && text[split - 1] <= 'z')))
        --split;
    std::string_view number = text.substr(0, split);
    while (!number.empty() && number.back() == ' ')
        number.remove_suffix(1);
    const std::string unitText = lowerCase(text.substr(split));
    SizeUnit unit = bareUnit;
    if (!unitText.empty()) {
        bool found = false;
        for (int i = 0; i < kSizeUnitCount; ++i) {
            if (unitText == lowerCase(sizeUnitNames()[i])) {
                unit = static_cast<SizeUnit>(i);
                found = true;
            }
        }
        if (!found)
            throw UsageError(std::string(option) + ": '" + std::string(text) +
                             "' has an unknown unit (MB, MiB, GB or GiB)");
    }
    const double value = numberValue(option, number);
    if (value < 0)
        throw UsageError(std::string(option) + ": '" + std::string(text) + "' is negative");
    return {value, unit};
}

SizeUnit targetUnit(const BudgetLine& line)
{
    return static_cast<SizeUnit>(line.fields.TargetUnit);
}

// A size for one of the window's other size fields (extras, passed-through tracks): in MB when the
// target is in MB or GB, in MiB when it is in MiB or GiB.
std::string familySizeText(std::string_view option, std::string_view text, const BudgetLine& line)
{
    const SizeUnit family = sizeFamily(targetUnit(line));
    const auto [value, unit] = sizeValue(option, text, family);
    const double amount = unit == family ? value : value * unitBytes(unit) / unitBytes(family);
    if (amount > kSizeLimit)
        throw UsageError(std::string(option) + ": '" + std::string(text) + "' is larger than the window's " +
                         plainText(kSizeLimit) + " " + sizeUnitNames()[static_cast<int>(family)]);
    return plainText(amount);
}

// An audio track as the line gives it: "aac:128", "ac3:448:5.1@2", "dts:1500MB@3".
struct TrackSpec {
    int codec = 0;
    std::string value;    // a bitrate or a size, as typed
    int channels = 0;     // budget::Channels
    int sourceTrack = -1; // from 0; -1: the track's own number
};

TrackSpec trackSpec(std::string_view option, std::string_view text, std::string_view form, bool withChannels)
{
    TrackSpec spec;
    std::string_view rest = text;
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        spec.sourceTrack = static_cast<int>(wholeInRange(option, rest.substr(at + 1), 1, kMaxAudioTracks)) - 1;
        rest = rest.substr(0, at);
    }
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = rest.find(':', start);
        parts.emplace_back(
            rest.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() > (withChannels ? 3u : 2u))
        throw UsageError(std::string(option) + ": '" + std::string(text) + "' is not of the form " + std::string(form));
    spec.codec = audioCodecIndex(option, parts[0]);
    if (parts.size() > 1)
        spec.value = parts[1];
    if (parts.size() > 2) {
        spec.channels = listIndex(option, parts[2], channelChoiceNames(), {{0, "source"}, {1, "stereo"}, {2, "5.1"}});
    }
    return spec;
}

void addTrack(std::string_view option, BudgetLine& line, const TrackSpec& spec, std::string rate, std::string size)
{
    if (line.tracks == kMaxAudioTracks)
        throw UsageError(std::string(option) + ": at most " + std::to_string(kMaxAudioTracks) + " audio tracks");
    if (line.tracks == 0) {
        line.fields.ARate.fill(std::string());
        line.fields.ASize.fill(std::string());
        line.fields.ACodec.fill(0);
    }
    const int i = line.tracks;
    line.fields.ACodec[i] = spec.codec;
    line.fields.ARate[i] = std::move(rate);
    line.fields.ASize[i] = std::move(size);
    line.fields.ASource[i] = spec.sourceTrack >= 0 ? spec.sourceTrack : i;
    line.fields.AChannels[i] = spec.channels;
    ++line.tracks;
}

// One option of the window's inputs: its name, what it takes, its help and default, and how its
// value enters the window's fields. A new input of the window is one more row here.
struct BudgetOption {
    const char* name;
    const char* value; // the value's name in the help; empty for a flag
    const char* help;
    std::string (*shownDefault)(const BudgetLine& defaults);
    void (*apply)(BudgetLine& line, std::string_view option, const std::string& value);
    bool repeatable = false;
};

constexpr std::size_t kTargetRow = 2; // --target in the table below

std::string wholeText(std::string_view option, const std::string& value, double lowest, double highest)
{
    return plainText(wholeInRange(option, value, lowest, highest));
}

const std::vector<BudgetOption>& budgetOptions()
{
    static const std::vector<BudgetOption> options{
        {"--time", "TIME", "Running time: h:mm:ss, m:ss or seconds",
         [](const BudgetLine& d) {
             return d.fields.time.Time1 + ":" + d.fields.time.Time2 + ":" + d.fields.time.Time3;
         },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             const RunningTime time = runningTimeValue(option, value);
             line.fields.time.Time1 = plainText(time.hours);
             line.fields.time.Time2 = plainText(time.minutes);
             line.fields.time.Time3 = plainText(time.seconds);
             lengthFromTime(line.fields.time, line.movieLength, periodFormat());
         }},
        {"--fps", "FPS", "Frame rate, frames per second", [](const BudgetLine& d) { return d.fields.FrameRate; },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             // A fraction as ffprobe prints it (24000/1001) is kept as the window keeps it.
             if (value.find('/') != std::string::npos) {
                 const auto rate = frameRateValue(value, periodFormat());
                 if (!rate || *rate < kLowestFrameRate || *rate > kHighestFrameRate)
                     throw UsageError(std::string(option) + ": '" + value + "' is out of range (" +
                                      plainText(kLowestFrameRate) + " to " + plainText(kHighestFrameRate) + ")");
                 line.fields.FrameRate = value;
                 return;
             }
             line.fields.FrameRate = plainText(numberInRange(option, value, kLowestFrameRate, kHighestFrameRate));
         }},
        {"--target", "TARGET",
         "Target size: a preset as the window lists it (\"DVD-5 DVD+R\", \"BD-25\", \"Upload 25 MB\"; short "
         "names cd650 cd700 cd800 dvd5 dvd5-r dvd9 bd25 bd50 bd100 fat32 upload8 ... upload100) or a size with "
         "its unit (700MB, 4GiB; MB and GB count powers of ten)",
         [](const BudgetLine& d) { return d.fields.Target; },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             if (const auto preset = presetName(value)) {
                 line.fields.Target = *preset;
                 return;
             }
             const std::string neither = std::string(option) + ": '" + value + "' is neither a preset (" +
                                         kTargetShortList + ") nor a size above 0 and up to " +
                                         plainText(kTargetLimit) + " of its unit (MB, MiB, GB or GiB)";
             std::pair<double, SizeUnit> size;
             try {
                 size = sizeValue(option, value, SizeUnit::MB);
             } catch (const UsageError&) {
                 throw UsageError(neither);
             }
             const auto [amount, unit] = size;
             if (!(amount > 0) || amount > kTargetLimit)
                 throw UsageError(neither);
             line.fields.Target = plainText(amount);
             line.fields.TargetUnit = static_cast<int>(unit);
         }},
        {"--parts", "N", "Discs or parts the movie is spread over", [](const BudgetLine& d) { return d.fields.Parts; },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             line.fields.Parts = wholeText(option, value, 1, kPartsLimit);
         }},
        {"--margin", "PERCENT", "Safety margin kept free of the target",
         [](const BudgetLine& d) { return d.fields.Margin; },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             line.fields.Margin = plainText(numberInRange(option, value, 0, kMarginLimit));
         }},
        {"--container", "NAME", "Container: mkv, mp4, fmp4 (fragmented MP4), ts, m2ts or avi",
         [](const BudgetLine& d) { return std::string(kContainerShortNames[d.fields.Container]); },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             line.fields.Container = containerIndex(option, value);
         }},
        {"--no-b-frames", "", "The encoder uses no B-frames (reordered frames)",
         [](const BudgetLine& d) { return std::string(d.fields.BFrames ? "B-frames on" : "off"); },
         [](BudgetLine& line, std::string_view, const std::string&) { line.fields.BFrames = false; }},
        {"--key-interval", "FRAMES", "Frames between key frames", [](const BudgetLine& d) { return d.fields.KeyInt; },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             line.fields.KeyInt = wholeText(option, value, 1, kKeyIntLimit);
         }},
        {"--audio", "CODEC:KBPS[:CHANNELS][@N]",
         "An audio track encoded at a bitrate (aac, ac3, eac3, dts, opus, mp3; flac and pcm take no bitrate: "
         "pcm's size is estimated, flac's is given with --audio-copy), mixed to CHANNELS (source, stereo, 5.1; "
         "default source), made from the source's track N (1 to 8; default: the track's own number); repeat "
         "for up to eight tracks, in order with --audio-copy",
         [](const BudgetLine&) { return std::string("aac:128"); },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             const TrackSpec spec = trackSpec(option, value, "CODEC:KBPS[:CHANNELS][@N]", true);
             if (isLossless(static_cast<AudioCodec>(spec.codec))) {
                 if (!spec.value.empty())
                     throw UsageError(std::string(option) + ": '" + value + "': " + audioCodecNames()[spec.codec] +
                                      " has no bitrate of its own");
                 addTrack(option, line, spec, "", "");
                 return;
             }
             if (spec.value.empty())
                 throw UsageError(std::string(option) + ": '" + value +
                                  "' is not of the form CODEC:KBPS[:CHANNELS][@N]");
             const double kbps = numberValue(option, spec.value);
             if (!(kbps > 0) || kbps > kRateLimit)
                 throw UsageError(std::string(option) + ": '" + value + "' needs a bitrate above 0 and up to " +
                                  plainText(kRateLimit) + " kbps");
             addTrack(option, line, spec, plainText(kbps), "");
         },
         true},
        {"--audio-copy", "CODEC:SIZE[@N]",
         "An audio track passed through at its size (300MB, 1.2GiB; a bare number is in the unit of the "
         "window's other sizes: MB, or MiB for a target in MiB or GiB), from the source's track N; repeatable",
         [](const BudgetLine&) { return std::string("none"); },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             const TrackSpec spec = trackSpec(option, value, "CODEC:SIZE[@N]", false);
             if (spec.value.empty())
                 throw UsageError(std::string(option) + ": '" + value + "' is not of the form CODEC:SIZE[@N]");
             const std::string text = familySizeText(option, spec.value, line);
             if (!(numberValue(option, text) > 0))
                 throw UsageError(std::string(option) + ": '" + value + "' needs a size above 0");
             addTrack(option, line, spec, "", text);
         },
         true},
        {"--extras", "SIZE", "Subtitles, menus and other extras (300MB; a bare number as for --audio-copy)",
         [](const BudgetLine& d) { return d.fields.Extras; },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             line.fields.Extras = familySizeText(option, value, line);
         }},
        {"--width", "PIXELS", "Picture width (bits per pixel only)", [](const BudgetLine& d) { return d.fields.Width; },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             line.fields.Width = wholeText(option, value, 0, kPictureLimit);
         }},
        {"--height", "PIXELS", "Picture height (bits per pixel only)",
         [](const BudgetLine& d) { return d.fields.Height; },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             line.fields.Height = wholeText(option, value, 0, kPictureLimit);
         }},
        {"--codec", "NAME", "Video codec: mpeg4 (MPEG-4 ASP), h264, hevc or av1",
         [](const BudgetLine& d) { return std::string(kVideoCodecShortNames[d.fields.Codec]); },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             line.fields.Codec = videoCodecIndex(option, value);
         }},
#ifdef QUORVEL_MEDIA
        {"--source", "FILE",
         "A movie file that gives the running time, frame rate, picture size and codec, one passed-through "
         "audio track per audio stream at its exact size and the subtitles' bytes as extras, as the window's "
         "OpenSource does; the other options change what it gave",
         [](const BudgetLine&) { return std::string("none"); },
         [](BudgetLine& line, std::string_view option, const std::string& value) {
             const media::ProbeResult probe = media::probeFile(value);
             if (!probe.info)
                 throw UsageError(std::string(option) + ": " + probe.error);
             const std::string refused = fillFromSource(line.fields, line.movieLength, *probe.info, periodFormat());
             if (!refused.empty())
                 throw UsageError(std::string(option) + ": " + refused);
             line.tracks = static_cast<int>(std::count_if(line.fields.ASize.begin(), line.fields.ASize.end(),
                                                          [](const std::string& size) { return !size.empty(); }));
         }},
#endif
    };
    return options;
}

// A size as the window shows it beside its results: "4217.25 MB".
std::string sizeText(double bytes, SizeUnit family)
{
    return patternText(bytes / unitBytes(family), "#0.00") + " " + sizeUnitNames()[static_cast<int>(family)];
}

struct BudgetRun {
    BudgetFields fields; // after the window's recompute: inputs cleaned, result texts written
    BudgetInputs inputs;
    BudgetFigures figures;
};

BudgetRun runBudget(const BudgetLine& line)
{
    BudgetRun run;
    run.fields = line.fields;
    BudgetSettings record;
    recomputeBudget(run.fields, record, line.movieLength, false, periodFormat(), kNullDevice);
    run.inputs = inputsFromFields(run.fields, line.movieLength, periodFormat());
    run.figures = computeBudget(run.inputs);
    return run;
}

Json budgetJson(const BudgetRun& run)
{
    const BudgetFigures& f = run.figures;
    const bool fits = f.fit == Fit::Fits;
    Json document = jsonDocument("budget");
    document["video_kbps"] = fits ? jsonNumber(f.videoKbps) : Json();
    document["video_bytes"] = fits ? jsonNumber(f.videoBytes) : Json();
    document["audio_bytes"] = jsonNumber(f.audioBytes);
    document["overhead_bytes"] = jsonNumber(f.overheadBytes);
    document["extras_bytes"] = jsonNumber(run.inputs.extrasBytes);
    document["total_bytes"] = jsonNumber(f.totalBytes);
    document["target_bytes"] = jsonNumber(run.inputs.targetBytes * run.inputs.parts);
    document["bits_per_pixel"] = fits && f.bitsPerPixel > 0 ? jsonNumber(f.bitsPerPixel) : Json();
    document["quality"] = fits && !run.fields.Quality.empty() ? Json(run.fields.Quality) : Json();
    document["fits"] = fits;
    document["command"] = fits && !run.fields.Command.empty() ? Json(run.fields.Command) : Json();
    // Why there is no command (or no budget) although the numbers make sense, as the window says it.
    document["notice"] = run.fields.Notice.empty() ? Json() : Json(run.fields.Notice);
    return document;
}

std::string budgetTable(const BudgetRun& run)
{
    const BudgetFields& f = run.fields;
    const SizeUnit family = sizeFamily(static_cast<SizeUnit>(f.TargetUnit));
    TextTable table({Align::Left, Align::Left});
    const bool fits = run.figures.fit == Fit::Fits;
    table.add({"Video bitrate", fits ? f.VBitrate + " kbps" : "does not fit"});
    if (fits)
        table.add({"Video size", f.VSize});
    table.add({"Audio", f.ATotal});
    table.add({"Extras", sizeText(run.inputs.extrasBytes, family)});
    table.add({"Overhead", f.Overhead});
    table.add({"Total", f.Total});
    table.add({"Target", sizeText(run.inputs.targetBytes * run.inputs.parts, family)});
    if (fits && !f.Bpp.empty()) {
        table.add({"Bits per pixel", f.Bpp});
        table.add({"Quality", f.Quality});
    }
    if (fits)
        table.add({"Command", f.Command});
    return table.text();
}

Action defineBudget(CLI::App& command)
{
    // The values each option received, in the order the line gave them.
    auto values = std::make_shared<std::vector<std::vector<std::string>>>(budgetOptions().size());
    auto flags = std::make_shared<std::vector<std::int64_t>>(budgetOptions().size(), 0);
    std::vector<CLI::Option*> declared;
    const BudgetLine defaults = windowDefaults();
    for (std::size_t i = 0; i < budgetOptions().size(); ++i) {
        const BudgetOption& option = budgetOptions()[i];
        const std::string help = std::string(option.help) + " [default: " + option.shownDefault(defaults) + "]";
        CLI::Option* declaredOption = nullptr;
        if (*option.value == '\0') {
            declaredOption = command.add_flag(option.name, (*flags)[i], help);
        } else {
            declaredOption = command.add_option(option.name, (*values)[i], help)->type_name(option.value);
            if (!option.repeatable)
                declaredOption->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
            else
                declaredOption->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        }
        declared.push_back(declaredOption);
    }
    return [&command, values, flags, declared, defaults](Session& session) {
        BudgetLine line = defaults;
        // The target first, whose unit sets the unit of the bare sizes; then the source file, whose
        // figures the other options change; then each option in the order of the line, so that the
        // audio tracks keep their order.
        std::vector<const CLI::Option*> order{declared[kTargetRow]};
        const auto source = std::find_if(declared.begin(), declared.end(),
                                         [](const CLI::Option* option) { return option->get_name() == "--source"; });
        if (source != declared.end())
            order.push_back(*source);
        for (const CLI::Option* parsed : command.parse_order()) {
            if (parsed != declared[kTargetRow] && (source == declared.end() || parsed != *source))
                order.push_back(parsed);
        }
        std::vector<std::size_t> taken(declared.size(), 0);
        std::vector<bool> seen(declared.size(), false);
        for (const CLI::Option* parsed : order) {
            const auto at = std::find(declared.begin(), declared.end(), parsed);
            if (at == declared.end())
                continue;
            const std::size_t i = static_cast<std::size_t>(at - declared.begin());
            const BudgetOption& option = budgetOptions()[i];
            if (*option.value == '\0') {
                option.apply(line, option.name, "");
                continue;
            }
            if (!option.repeatable) {
                if ((*values)[i].empty())
                    continue;
                // TakeLast keeps one value: a repeated option counts once, with its last value.
                if (seen[i])
                    continue;
                seen[i] = true;
                option.apply(line, option.name, (*values)[i].back());
                continue;
            }
            if (taken[i] < (*values)[i].size())
                option.apply(line, option.name, (*values)[i][taken[i]++]);
        }
        const BudgetRun run = runBudget(line);
        if (run.figures.fit == Fit::Empty) {
            // The window's own word for what is missing, when it has one.
            session.err << session.program << " budget: nothing to compute: "
                        << (run.fields.Notice.empty() ? "an input makes no sense" : run.fields.Notice) << "\n";
            return static_cast<int>(kExitUsage);
        }
        if (session.json)
            session.out << budgetJson(run).dump(2) << "\n";
        else
            session.out << budgetTable(run);
        if (!run.fields.Notice.empty())
            session.err << session.program << " budget: " << run.fields.Notice << "\n";
        if (run.figures.fit == Fit::DoesNotFit) {
            const SizeUnit family = sizeFamily(static_cast<SizeUnit>(run.fields.TargetUnit));
            session.err << session.program << " budget: does not fit: the audio (" << run.fields.ATotal
                        << "), the extras (" << sizeText(run.inputs.extrasBytes, family) << ") and the overhead ("
                        << run.fields.Overhead << ") leave no room for the video in "
                        << sizeText(run.inputs.targetBytes * run.inputs.parts, family) << "\n";
            return static_cast<int>(kExitUnreachable);
        }
        return static_cast<int>(kExitDone);
    };
}

} // namespace

Subcommand budgetSubcommand()
{
    return {"budget", "The video bitrate that fills a target size (the Size Budget window)",
            "quorvel budget --target dvd5 --time 1:40:00 --container mkv --audio aac:128 --json", defineBudget};
}

} // namespace cli

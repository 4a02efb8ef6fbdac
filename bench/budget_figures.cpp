// The size budget's figures for one set of inputs, printed as "name=value" lines for
// bench/run_budget_check.sh, which encodes at the printed bitrate and compares the real file with
// the target. Numbers on the command line and in the output use the period, whatever the locale.
//
// Usage: quorvel_budget_figures --seconds S --fps F --target-bytes B --container mkv|mp4|fmp4|ts|m2ts|avi
//          [--margin P] [--keyint N] [--no-bframes] [--codec asp|h264|hevc|av1]
//          [--width W --height H] [--audio CODEC:KBPS]... [--passthrough CODEC:BYTES]... [--extras B]
#include "calc/budget/budget.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Succeeds only when the whole text is one number: "12x" stops before the end and gives nothing,
// as does an empty text. from_chars ignores the locale, which keeps the period as decimal mark.
std::optional<double> number(std::string_view text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Fixed notation with precision 0 gives a rounded whole number without exponent or separators:
// 1234.6 becomes "1235".
std::string text(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    return std::string(buffer, result.ptr);
}

// N is deduced from the table, so a longer table needs no change here. The result is the position:
// "ts" in kContainers gives 3.
template <std::size_t N>
std::optional<int> indexOf(std::string_view name, const char* const (&names)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == names[i])
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// The order of these three tables matters: a position is cast straight to the matching budget
// enum, so entries must stay in step with its enumerators.
constexpr const char* kContainers[] = {"mkv", "mp4", "fmp4", "ts", "m2ts", "avi"};
constexpr const char* kAudioCodecs[] = {"aac", "ac3", "eac3", "dts", "opus", "mp3", "flac", "pcm"};
constexpr const char* kVideoCodecs[] = {"asp", "h264", "hevc", "av1"};

// "aac:64" as a track of that codec and amount.
std::optional<budget::AudioTrack> track(std::string_view spec, bool passthrough)
{
    // "aac:64" splits at the first colon into codec index 0 and amount 64. A missing colon, an
    // unknown codec or a malformed amount yields no track.
    const auto colon = spec.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto codec = indexOf(spec.substr(0, colon), kAudioCodecs);
    const auto amount = number(spec.substr(colon + 1));
    if (!codec || !amount)
        return std::nullopt;
    budget::AudioTrack result;
    result.codec = static_cast<budget::AudioCodec>(*codec);
    // The same number means bytes for a passthrough track and kbps for an encoded one; the other
    // field keeps its default.
    if (passthrough)
        result.passthroughBytes = *amount;
    else
        result.kbps = *amount;
    return result;
}

// Writes to stderr, leaving stdout for the figures, and returns the exit status so that main can
// end with it directly.
int usage(const char* problem)
{
    std::fprintf(stderr, "quorvel_budget_figures: %s\n", problem);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    budget::BudgetInputs in;
    // Starting values for options that may be left out; a later option overwrites them.
    in.parts = 1;
    in.keyFrameInterval = 250;
    in.marginPercent = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Tested before the value is fetched, since this flag has none and would otherwise swallow
        // the next option.
        if (option == "--no-bframes") {
            in.bFrames = false;
            continue;
        }
        if (i + 1 >= argc)
            return usage("an option lacks its value");
        const std::string_view value = argv[++i];
        // Parsed for every option, but empty for words such as "mkv"; the branches that take words
        // come first and never read it.
        const auto amount = number(value);
        if (option == "--container") {
            const auto index = indexOf(value, kContainers);
            if (!index)
                return usage("unknown container");
            in.container = static_cast<budget::Container>(*index);
        } else if (option == "--codec") {
            const auto index = indexOf(value, kVideoCodecs);
            if (!index)
                return usage("unknown codec");
            in.codec = static_cast<budget::VideoCodec>(*index);
        } else if (option == "--audio" || option == "--passthrough") {
            const auto parsed = track(value, option == "--passthrough");
            if (!parsed)
                return usage("a track is CODEC:AMOUNT");
            in.audio.push_back(*parsed);
        } else if (!amount) {
            // Past this check the amount is present, so the branches below may dereference it. An
            // unknown option with a non-numeric value also ends here.
            return usage("a number was expected");
        } else if (option == "--seconds") {
            in.seconds = *amount;
        } else if (option == "--fps") {
            in.frameRate = *amount;
        } else if (option == "--target-bytes") {
            in.targetBytes = *amount;
        } else if (option == "--parts") {
            in.parts = *amount;
        } else if (option == "--margin") {
            in.marginPercent = *amount;
        } else if (option == "--keyint") {
            in.keyFrameInterval = *amount;
        } else if (option == "--extras") {
            in.extrasBytes = *amount;
        } else if (option == "--width") {
            in.width = *amount;
        } else if (option == "--height") {
            in.height = *amount;
        } else {
            return usage("unknown option");
        }
    }
    const budget::BudgetFigures figures = budget::computeBudget(in);
    // Figures are printed only for a budget that fits; any other outcome leaves stdout empty and
    // exits with 2.
    if (figures.fit != budget::Fit::Fits)
        return usage(figures.fit == budget::Fit::DoesNotFit ? "does not fit" : "the inputs make no budget");
    std::printf("kbps=%s\nvideo_bytes=%s\naudio_bytes=%s\noverhead_bytes=%s\ntotal_bytes=%s\n",
                text(figures.videoKbps).c_str(), text(figures.videoBytes).c_str(), text(figures.audioBytes).c_str(),
                text(figures.overheadBytes).c_str(), text(figures.totalBytes).c_str());
    std::printf("command=%s\n", budget::commandLine(in, figures, "/dev/null").c_str());
    return 0;
}

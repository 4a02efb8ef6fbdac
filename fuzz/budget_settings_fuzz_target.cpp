// Fuzz target: the size budget's settings reader on arbitrary bytes, keyed or in the earlier positional
// form. Whatever the file holds, every value comes out finite and inside the window's limits, a
// problem says what it is, and what was read is saved as a file that reads back to the same record,
// the same lines of other versions and the same bytes.
#include "calc/budget/budget_settings.h"
#include "fuzz_rule.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

bool within(double value, double lowest, double highest)
{
    return std::isfinite(value) && value >= lowest && value <= highest;
}

bool whole(double value)
{
    return std::floor(value) == value;
}

// A typed target as the file keeps it: a number in the period format.
std::optional<double> sizeText(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

bool optionalWithin(const std::optional<double>& value, double highest)
{
    return !value || within(*value, 0, highest);
}

void checkLimits(const budget::BudgetSettings& s)
{
    using namespace budget;
    require(within(s.FrameRate, kLowestFrameRate, kHighestFrameRate), "the frame rate is within its limits");
    const auto typedTarget = sizeText(s.Target);
    require(presetBytes(s.Target).has_value() || (typedTarget && within(*typedTarget, 0, kTargetBytesLimit)),
            "the target names a preset or is a size within its limits");
    require(within(s.TargetUnit, 0, kSizeUnitCount - 1), "the target unit is one of the list");
    require(within(s.Parts, 1, kPartsLimit) && whole(s.Parts), "the parts are a whole number within limits");
    require(within(s.Margin, 0, kMarginLimit), "the margin is within its limits");
    require(within(s.Container, 0, kContainerCount - 1), "the container is one of the list");
    require(within(s.KeyInt, 1, kKeyIntLimit) && whole(s.KeyInt), "the key interval is whole, within limits");
    require(within(s.Extras, 0, kSizeLimit), "the extras are within their limits");
    require(within(s.Codec, 0, kVideoCodecCount - 1), "the video codec is one of the list");
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        require(within(s.ACodec[i], 0, kAudioCodecCount - 1), "an audio codec is one of the list");
        require(optionalWithin(s.ARate[i], kRateLimit), "an audio rate is empty or within its limits");
        require(optionalWithin(s.ASize[i], kSizeLimit), "an audio size is empty or within its limits");
        require(within(s.ASource[i], 0, kMaxAudioTracks - 1), "a source track is one of the list");
        require(within(s.AChannels[i], 0, kChannelChoiceCount - 1), "a channel choice is one of the list");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const budget::BudgetLoad load = budget::parseBudgetSettings(bytes);
    require(!load.problem || !load.problem->empty(), "a problem says what it is");
    checkLimits(load.settings);

    // Saved (with the lines of other versions it kept), read back and saved again: the same record
    // (numbers are read at the digits a save writes, so a hand-typed 1000.188888888885 is already
    // 1000.18888888889 when read), the same other lines, the same bytes.
    const std::string written = budget::budgetSettingsText(load.settings, load.otherLines);
    const budget::BudgetLoad again = budget::parseBudgetSettings(written);
    require(!again.problem, "the written file can be read");
    require(again.settings == load.settings, "what was read survives a save");
    require(again.otherLines == load.otherLines, "the lines of other versions survive a save");
    require(budget::budgetSettingsText(again.settings, again.otherLines) == written,
            "a save of a loaded save gives the same bytes");
    return 0;
}

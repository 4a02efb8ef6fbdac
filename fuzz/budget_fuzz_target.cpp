// Fuzz target: the size budget's computation on inputs made from the fuzzer's bytes, with what every
// answer must satisfy: every figure finite, an empty result all zeros, the total within the target
// when the budget fits, and, for inputs within the window's limits, a larger target never giving a
// smaller bitrate nor turning "fits" into "does not fit". A few inputs beyond the limits (not a number,
// infinite, negative, huge) test the first two rules where the window's clean-up would not let them.
#include "calc/budget/budget.h"
#include "calc/budget/budget_settings.h"
#include "fuzz_rule.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>
#include <string>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kLongestRunningTime = 999 * 3600.0 + 59 * 60 + 59; // seconds the time fields hold
constexpr double kLargestTarget = budget::kTargetLimit * 1024 * 1024 * 1024;

// Takes the fuzzer's bytes in order; zeros once they run out.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data, size) { }

    std::uint32_t word()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | byte();
        return value;
    }
    std::uint8_t byte() { return m_next < m_data.size() ? m_data[m_next++] : 0; }
    bool flag() { return byte() & 1; }
    int choice(int count) { return byte() % count; }

    // A value between the two ends: spread evenly, or (one time in four) spread evenly over the
    // powers of two, so that small and huge values are both common.
    double between(double lowest, double highest)
    {
        const int shape = choice(4);
        const double unit = word() / 4294967295.0;
        if (shape == 0 && lowest >= 0) {
            const double low = std::log2(lowest + 1), high = std::log2(highest + 1);
            return std::min(highest, std::max(lowest, std::exp2(low + (high - low) * unit) - 1));
        }
        return lowest + (highest - lowest) * unit;
    }
    double wholeBetween(double lowest, double highest) { return std::round(between(lowest, highest)); }

    // Now and then a value the window never passes on.
    double wild(double sane)
    {
        if (choice(32) != 0)
            return sane;
        constexpr double kWild[] = {std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    -1,
                                    0,
                                    1e300,
                                    std::numeric_limits<double>::denorm_min()};
        m_wild = true;
        return kWild[choice(static_cast<int>(std::size(kWild)))];
    }
    bool anyWild() const { return m_wild; }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_next = 0;
    bool m_wild = false;
};

double targetBytes(Bytes& in)
{
    const auto presets = budget::targetPresets();
    if (in.flag())
        return presets[static_cast<std::size_t>(in.choice(static_cast<int>(presets.size())))].bytes;
    return in.between(1, kLargestTarget);
}

budget::BudgetInputs inputsFrom(Bytes& in)
{
    using namespace budget;
    BudgetInputs inputs;
    inputs.seconds = in.wild(in.wholeBetween(1, kLongestRunningTime));
    inputs.frameRate = in.wild(in.between(kLowestFrameRate, kHighestFrameRate));
    inputs.targetBytes = in.wild(targetBytes(in));
    inputs.parts = in.wild(in.wholeBetween(1, kPartsLimit));
    inputs.marginPercent = in.wild(in.between(0, kMarginLimit));
    inputs.container = static_cast<Container>(in.choice(kContainerCount));
    inputs.bFrames = in.flag();
    inputs.keyFrameInterval = in.wild(in.wholeBetween(1, kKeyIntLimit));
    inputs.extrasBytes = in.wild(in.flag() ? 0 : in.between(0, kSizeLimit * kMiB));
    const int tracks = in.choice(kMaxAudioTracks + 1);
    for (int i = 0; i < tracks; ++i) {
        AudioTrack track;
        track.codec = static_cast<AudioCodec>(in.choice(kAudioCodecCount));
        track.kbps = in.wild(in.wholeBetween(0, kRateLimit));
        if (in.choice(4) == 0)
            track.passthroughBytes = in.wild(in.between(0, kSizeLimit * kMiB));
        inputs.audio.push_back(track);
    }
    inputs.width = in.wild(in.wholeBetween(0, kPictureLimit));
    inputs.height = in.wild(in.wholeBetween(0, kPictureLimit));
    inputs.codec = static_cast<VideoCodec>(in.choice(kVideoCodecCount));
    return inputs;
}

void checkFigures(const budget::BudgetInputs& inputs, const budget::BudgetFigures& f)
{
    using budget::Fit;
    for (double figure : {f.videoKbps, f.videoBytes, f.audioBytes, f.overheadBytes, f.totalBytes, f.bitsPerPixel})
        require(std::isfinite(figure), "every figure is finite");
    if (f.fit == Fit::Empty) {
        require(f.videoKbps == 0 && f.videoBytes == 0 && f.audioBytes == 0 && f.overheadBytes == 0 &&
                    f.totalBytes == 0 && f.bitsPerPixel == 0,
                "an empty result is all zeros");
        return;
    }
    require(f.videoKbps >= 0 && f.audioBytes >= 0 && f.overheadBytes >= 0, "no figure is negative");
    if (f.fit == Fit::DoesNotFit) {
        require(f.videoKbps == 0 && f.videoBytes == 0, "a budget that does not fit has no video");
        return;
    }
    require(f.videoKbps >= 1 && std::floor(f.videoKbps) == f.videoKbps, "the bitrate is whole kbps");
    const double usable = inputs.targetBytes * std::floor(inputs.parts) * (1 - inputs.marginPercent / 100);
    require(f.totalBytes <= usable, "the total stays within the target when the budget fits");
    (void)budget::commandLine(inputs, f, "/dev/null");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    budget::BudgetInputs inputs = inputsFrom(in);
    const budget::BudgetFigures figures = budget::computeBudget(inputs);
    checkFigures(inputs, figures);
    if (in.anyWild())
        return 0;

    // The same inputs with a larger target: a byte more, a little more, or much more.
    budget::BudgetInputs larger = inputs;
    const int step = in.choice(3);
    const double more = step == 0 ? 1 : step == 1 ? in.between(1, 1e6) : in.between(1, kLargestTarget);
    larger.targetBytes = std::min(kLargestTarget, inputs.targetBytes + more);
    if (!(larger.targetBytes > inputs.targetBytes))
        return 0;
    const budget::BudgetFigures largerFigures = budget::computeBudget(larger);
    checkFigures(larger, largerFigures);
    require(largerFigures.videoKbps >= figures.videoKbps, "a larger target never gives a smaller bitrate");
    require(figures.fit != budget::Fit::Fits || largerFigures.fit == budget::Fit::Fits,
            "a budget that fits still fits in a larger target");
    return 0;
}

// The size budget over generated inputs: a larger target never gives a smaller bitrate, an input
// that fits keeps fitting when the target grows, the file stays within its target, and every figure
// is finite. The inputs come from a fixed seed, so a failure names a case that can be replayed.
#include "calc/budget/budget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

using namespace budget;

namespace {

class InputMaker {
public:
    explicit InputMaker(std::uint64_t seed) : m_random(seed) { }

    BudgetInputs next()
    {
        BudgetInputs in;
        in.seconds = std::floor(logUniform(1, 36000));
        constexpr double kRates[] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60};
        in.frameRate = chance(0.8) ? kRates[whole(0, 7)] : uniform(1, 240);
        in.targetBytes = std::floor(logUniform(1e6, 2e11));
        in.parts = static_cast<double>(whole(1, 4));
        in.marginPercent = chance(0.3) ? 0 : uniform(0, 10);
        in.container = static_cast<Container>(whole(0, kContainerCount - 1));
        in.bFrames = chance(0.5);
        in.keyFrameInterval = static_cast<double>(whole(1, 500));
        in.codec = static_cast<VideoCodec>(whole(0, kVideoCodecCount - 1));
        const int tracks = whole(0, 4);
        for (int i = 0; i < tracks; ++i) {
            AudioTrack track;
            track.codec = static_cast<AudioCodec>(whole(0, kAudioCodecCount - 1));
            track.channels = static_cast<Channels>(whole(0, kChannelChoiceCount - 1));
            if (track.codec == AudioCodec::Flac || chance(0.3))
                track.passthroughBytes = std::floor(logUniform(1e4, 3e9));
            else
                track.kbps = std::floor(uniform(32, 1536));
            in.audio.push_back(track);
        }
        in.extrasBytes = chance(0.5) ? 0 : std::floor(logUniform(1e3, 1e9));
        in.width = 1920;
        in.height = 1080;
        return in;
    }

    // A larger target: by one byte, by a hair, or by up to a tenth.
    double larger(double target)
    {
        switch (whole(0, 2)) {
        case 0: return target + 1;
        case 1: return target * (1 + logUniform(1e-12, 1e-6));
        default: return target * (1 + logUniform(1e-6, 0.1));
        }
    }

private:
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    double logUniform(double low, double high) { return std::exp(uniform(std::log(low), std::log(high))); }
    int whole(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(double p) { return uniform(0, 1) < p; }

    std::mt19937_64 m_random;
};

std::string describe(const BudgetInputs& in)
{
    std::ostringstream text;
    text.precision(17);
    text << containerNames()[static_cast<int>(in.container)] << ", " << in.seconds << " s at " << in.frameRate
         << " fps, target " << in.targetBytes << " x " << in.parts << ", margin " << in.marginPercent << " %, "
         << in.audio.size() << " audio tracks, extras " << in.extrasBytes;
    return text.str();
}

bool allFinite(const BudgetFigures& f)
{
    for (double value :
         {f.videoKbps, f.videoBytes, f.audioBytes, f.overheadBytes, f.totalBytes, f.bitsPerPixel, f.shortfallBytes}) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

TEST(SizeBudgetProperties, ALargerTargetNeverGivesLessVideoAndAFileStaysWithinItsTarget)
{
    InputMaker maker(20270104);
    int fitting = 0;
    for (int i = 0; i < 20000; ++i) {
        BudgetInputs in = maker.next();
        const BudgetFigures smaller = computeBudget(in);
        BudgetInputs grown = in;
        grown.targetBytes = maker.larger(in.targetBytes);
        const BudgetFigures larger = computeBudget(grown);
        ASSERT_TRUE(allFinite(smaller) && allFinite(larger)) << describe(in);
        if (smaller.fit == Fit::Empty) {
            ASSERT_EQ(smaller.videoKbps + smaller.totalBytes + smaller.audioBytes + smaller.overheadBytes, 0)
                << describe(in);
            continue;
        }
        ASSERT_NE(larger.fit, Fit::Empty) << describe(in);
        if (smaller.fit == Fit::DoesNotFit) {
            // Not even 1 kbps of video fits: the file it would make lands over the target.
            const double video = in.seconds * 125;
            const double file =
                video + containerOverhead(in.container, layoutFor(in, video)) + smaller.audioBytes + in.extrasBytes;
            ASSERT_GT(file, in.targetBytes * in.parts * (1 - in.marginPercent / 100)) << describe(in);
        }
        if (smaller.fit == Fit::Fits) {
            ++fitting;
            ASSERT_EQ(larger.fit, Fit::Fits) << describe(in) << ", grown to " << grown.targetBytes;
            ASSERT_LE(smaller.totalBytes, in.targetBytes * in.parts) << describe(in);
            ASSERT_LE(smaller.totalBytes, in.targetBytes * in.parts * (1 - in.marginPercent / 100)) << describe(in);
        }
        ASSERT_GE(larger.videoKbps, smaller.videoKbps) << describe(in) << ", grown to " << grown.targetBytes;
    }
    // The generator must reach both sides of the question, or the property says little.
    EXPECT_GT(fitting, 5000);
    EXPECT_LT(fitting, 19000);
}

TEST(SizeBudgetProperties, TheFat32LimitGivesNoMoreThanFourGibibytes)
{
    // A file of at most 4,294,967,295 bytes has 32-bit chunk offsets, whichever target it was made for.
    BudgetInputs in;
    in.seconds = 5400;
    in.frameRate = 25;
    in.parts = 1;
    in.container = Container::Mp4;
    in.keyFrameInterval = 250;
    AudioTrack aac;
    aac.kbps = 160;
    in.audio = {aac};
    in.targetBytes = 4294967295.0;
    const BudgetFigures fat32 = computeBudget(in);
    in.targetBytes = 4294967296.0;
    const BudgetFigures fourGibibytes = computeBudget(in);
    ASSERT_EQ(fat32.fit, Fit::Fits);
    EXPECT_GE(fourGibibytes.videoKbps, fat32.videoKbps);
    EXPECT_LE(fat32.totalBytes, 4294967295.0);
}

} // namespace

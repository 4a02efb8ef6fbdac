// The loudness measurement against a second meter, libebur128, on the same samples: noise that
// changes level and music-like material, at two sample rates; integrated loudness and loudness
// range must agree within 0.05 LU. Linked only in the Linux build.
#include "wav/loudness.h"

#include "loudness_signals.h"

#include <ebur128.h>

#include <gtest/gtest.h>

namespace {

struct PeerFigures {
    double integrated = 0;
    double range = 0;
};

PeerFigures peerMeasure(const Signal& signal, int rate)
{
    ebur128_state* state = ebur128_init(static_cast<unsigned>(signal.size()), static_cast<unsigned long>(rate),
                                        EBUR128_MODE_I | EBUR128_MODE_LRA);
    std::vector<double> frames;
    frames.reserve(signal.size() * signal[0].size());
    for (std::size_t i = 0; i < signal[0].size(); ++i)
        for (const auto& channel : signal)
            frames.push_back(channel[i]);
    ebur128_add_frames_double(state, frames.data(), signal[0].size());
    PeerFigures figures;
    ebur128_loudness_global(state, &figures.integrated);
    ebur128_loudness_range(state, &figures.range);
    ebur128_destroy(&state);
    return figures;
}

// Noise whose level changes every few seconds, as speech and music do.
Signal steppedNoise(int rate, double seconds, unsigned seed)
{
    Signal signal = noiseSignal(rate, 2, seconds, -20, seed);
    const double levels[] = {0, -6, -3, -12, -1, -9, -4, -15};
    const auto section = static_cast<std::size_t>(5 * rate);
    for (auto& channel : signal)
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] *= std::pow(10.0, levels[(i / section) % 8] / 20);
    return signal;
}

TEST(LoudnessPeer, AgreesWithLibebur128)
{
    struct Row {
        const char* name;
        Signal signal;
        int rate;
        const char* format;
    };
    const Row rows[] = {
        {"stepped_noise_48k", steppedNoise(48000, 60, 11), 48000, "f32"},
        {"stepped_noise_44k_s16", steppedNoise(44100, 45, 12), 44100, "s16"},
        {"music_like_48k", musicLikeSignal(48000, 60, 13), 48000, "s24"},
        {"music_like_96k", musicLikeSignal(96000, 40, 14), 96000, "f32"},
    };
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.file("peer.wav");
        writeBytes(path, wavOfSignal(row.signal, row.rate, row.format));
        LoudnessOptions options;
        options.truePeak = false;
        const LoudnessResult result = measureLoudness(path, PassControl{}, options);
        ASSERT_TRUE(result.ok()) << result.error;
        const PeerFigures peer = peerMeasure(quantized(row.signal, row.format), row.rate);
        ASSERT_TRUE(result.integrated && result.range);
        EXPECT_NEAR(*result.integrated, peer.integrated, 0.05);
        EXPECT_NEAR(*result.range, peer.range, 0.05);
        // The figures are not the same by accident of a silent signal.
        EXPECT_GT(*result.range, 1.0);
    }
}

} // namespace

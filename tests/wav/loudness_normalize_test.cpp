// Normalizing to a loudness: the measured gain applied by the normalization pass brings the output
// to the target with the true peak at or under the ceiling and every byte outside the samples
// unchanged; a gain that would pass the ceiling is refused with its figures; album mode gives one
// gain for several files.
#include "wav/loudness.h"
#include "wav/normalize.h"
#include "wav/samples.h"

#include "loudness_signals.h"

#include <gtest/gtest.h>

namespace {

struct Normalized {
    LoudnessResult before;
    LoudnessGain plan;
    LoudnessResult after;
};

// Measures `source`, and when the plan allows it writes `target` with the gain and measures it.
Normalized normalizeToLoudness(const std::string& source, const std::string& target, double lufs, double ceiling,
                               bool multiBuffer)
{
    Normalized n;
    n.before = measureLoudness(source, PassControl{});
    n.plan = planLoudnessGain(n.before.integrated, n.before.truePeak, lufs, ceiling);
    if (n.plan.kind != LoudnessGain::Normalize)
        return n;
    const SampleMapping mapping(n.before.format, n.plan.gain);
    NormalizeJob job{source, target, multiBuffer};
    job.mapping = &mapping;
    const NormalizeResult result = normalizeFile(job, PassControl{});
    EXPECT_TRUE(result.completed()) << result.error;
    n.after = measureLoudness(target, PassControl{});
    return n;
}

TEST(LoudnessNormalize, ReachesTheTargetUnderTheCeiling)
{
    struct Row {
        const char* name;
        Signal signal;
        int rate;
        const char* format;
        double target;
        double ceiling;
        bool multiBuffer;
    };
    const Row rows[] = {
        {"music_like_s24_to_ebu", musicLikeSignal(48000, 12, 21), 48000, "s24", -23, -1, true},
        {"music_like_s16_to_replay_gain", musicLikeSignal(44100, 12, 22), 44100, "s16", -20, -1, false},
        {"noise_f32_up", noiseSignal(48000, 2, 8, -40, 23), 48000, "f32", -18, -1, true},
        {"noise_s32_down", noiseSignal(96000, 2, 5, -14, 24), 96000, "s32", -24, -2, false},
    };
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A chunk after the data, which must come through unchanged as the header does.
        const Bytes plain = wavOfSignal(row.signal, row.rate, row.format);
        Bytes file(plain.begin(), plain.end());
        const Bytes tail{'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
        file.insert(file.end(), tail.begin(), tail.end());
        const auto riffSize = static_cast<std::uint32_t>(file.size() - 8);
        for (int i = 0; i < 4; ++i)
            file[static_cast<std::size_t>(4 + i)] = static_cast<unsigned char>(riffSize >> (8 * i));
        const std::string source = folder.file(std::string(row.name) + ".wav");
        const std::string target = folder.file(std::string(row.name) + "-out.wav");
        writeBytes(source, file);
        const Normalized n = normalizeToLoudness(source, target, row.target, row.ceiling, row.multiBuffer);
        ASSERT_EQ(n.plan.kind, LoudnessGain::Normalize);
        ASSERT_TRUE(n.after.integrated && n.after.truePeak);
        EXPECT_NEAR(*n.after.integrated, row.target, 0.05);
        EXPECT_LE(*n.after.truePeak, row.ceiling + 0.01);
        const Bytes out = readBytes(target);
        ASSERT_EQ(out.size(), file.size());
        const std::size_t dataEnd = plain.size();
        const std::size_t headerEnd = 44;
        for (std::size_t i = 0; i < headerEnd; ++i)
            EXPECT_EQ(out[i], file[i]) << "header byte " << i;
        EXPECT_TRUE(std::equal(file.begin() + static_cast<std::ptrdiff_t>(dataEnd), file.end(),
                               out.begin() + static_cast<std::ptrdiff_t>(dataEnd)));
    }
}

TEST(LoudnessNormalize, AGainPastTheCeilingIsRefusedWithItsFigures)
{
    TempFolder folder;
    const std::string source = folder.file("loud.wav");
    const std::string output = folder.file("out.wav");
    writeBytes(source, wavOfSignal(musicLikeSignal(48000, 10, 31), 48000, "s24"));
    const LoudnessResult measured = measureLoudness(source, PassControl{});
    ASSERT_TRUE(measured.integrated && measured.truePeak);
    // A target 6 LU above what the ceiling allows.
    const double ceiling = -1;
    const double reachable = *measured.integrated + ceiling - *measured.truePeak;
    const double target = reachable + 6;
    const LoudnessGain plan = planLoudnessGain(measured.integrated, measured.truePeak, target, ceiling);
    ASSERT_EQ(plan.kind, LoudnessGain::AboveCeiling);
    EXPECT_NEAR(plan.gainDb, target - *measured.integrated, 1e-12);
    EXPECT_NEAR(*plan.truePeakAfter, ceiling + 6, 1e-9);
    EXPECT_NEAR(*plan.highestReachable, reachable, 1e-9);
    const std::string message = loudnessGainMessage(plan, target, ceiling);
    for (const std::string& part : {std::string("takes a gain of +"), std::string("above the ceiling of -1.0 dBTP"),
                                    std::string("reachable under the ceiling is ")})
        EXPECT_NE(message.find(part), std::string::npos) << message;
    // The shown reachable loudness, chosen as the target, is accepted and lands under the ceiling.
    const Normalized n = normalizeToLoudness(source, output, shownReachable(reachable), ceiling, true);
    ASSERT_EQ(n.plan.kind, LoudnessGain::Normalize);
    EXPECT_NEAR(*n.after.integrated, shownReachable(reachable), 0.05);
    EXPECT_LE(*n.after.truePeak, ceiling + 0.01);
}

TEST(LoudnessNormalize, SilentFilesHaveNoGain)
{
    const LoudnessGain plan = planLoudnessGain(std::nullopt, std::nullopt, -23, -1);
    EXPECT_EQ(plan.kind, LoudnessGain::NoLoudness);
    EXPECT_NE(loudnessGainMessage(plan, -23, -1).find("no loudness"), std::string::npos);
}

TEST(LoudnessNormalize, AlbumGainKeepsTheTracksApart)
{
    TempFolder folder;
    std::vector<std::string> sources;
    std::vector<LoudnessResult> measured;
    for (double level : {-18.0, -26.0}) {
        sources.push_back(folder.file("track" + std::to_string(sources.size()) + ".wav"));
        writeBytes(sources.back(), wavOfSignal(toneSignal(48000, {{15, level}}, {0, 0}), 48000, "s24"));
        measured.push_back(measureLoudness(sources.back(), PassControl{}));
    }
    const LoudnessResult album = albumLoudness(measured);
    const LoudnessGain plan = planLoudnessGain(album.integrated, album.truePeak, -23, -1);
    ASSERT_EQ(plan.kind, LoudnessGain::Normalize);
    std::vector<LoudnessResult> after;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const SampleMapping mapping(measured[i].format, plan.gain);
        const std::string target = sources[i] + ".out.wav";
        NormalizeJob job{sources[i], target, true};
        job.mapping = &mapping;
        ASSERT_TRUE(normalizeFile(job, PassControl{}).completed());
        after.push_back(measureLoudness(target, PassControl{}));
    }
    EXPECT_NEAR(*albumLoudness(after).integrated, -23, 0.05);
    // One gain: the tracks keep their 8 LU apart.
    EXPECT_NEAR(*after[0].integrated - *after[1].integrated, 8, 0.05);
}

} // namespace

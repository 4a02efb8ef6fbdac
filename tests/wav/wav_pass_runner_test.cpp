// The owner of the normalizer's running pass, without any window: both passes start and end through
// it, one at a time; the gate holds a pass at its check point while the abort question is open; an
// answer of Yes ends it there, No lets it run on, and a pass that ended meanwhile keeps its result;
// stopping ends a pass at its next check point.
#include "wav/wav_pass_runner.h"

#include "wav_test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

constexpr double kWaitSeconds = 10; // far longer than any pass here takes; reached only on a fault

// What the runner tells its owner, recorded as it comes from the worker thread.
class RecordingOwner {
public:
    WavPassRunner::Listener listener()
    {
        return {[this](const ProgressReport& report) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    offsets.push_back(report.offset);
                },
                [this] {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    ++m_ends;
                    m_changed.notify_all();
                }};
    }
    // Waits until the runner has said that a pass ended (the count of ends reaches `count`).
    bool waitForEnd(int count = 1)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::duration<double>(kWaitSeconds), [&] { return m_ends >= count; });
    }
    std::size_t reports()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return offsets.size();
    }

    std::vector<std::uint64_t> offsets;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_ends = 0;
};

// A stereo file of `blocks` blocks of samples at half scale; its data starts at kPlainDataStart.
std::string halfScaleFile(const TempFolder& folder, std::size_t blocks, std::size_t extraBytes = 0)
{
    std::vector<std::int16_t> samples(blocks * kBlockSamples + extraBytes / 2, 1000);
    samples[0] = -16384;
    samples[1] = 16383;
    WavSpec spec;
    spec.region = samplesBytes(samples);
    const std::string path = folder.file("source.wav");
    writeBytes(path, buildWav(spec));
    return path;
}

std::unique_ptr<SampleMapping> doubling()
{
    return std::make_unique<SampleMapping>(kSixteenBit, 2.0);
}

// A clock that moves one second per reading, so that every check point reports.
std::function<double()> secondPerReading()
{
    auto now = std::make_shared<double>(0);
    return [now] { return *now += 1; };
}

TEST(WavPassRunner, BothPassesRunOneAtATimeAndEndWithTheirOutcome)
{
    TempFolder folder;
    const std::string source = halfScaleFile(folder, 3);
    RecordingOwner owner;
    WavPassRunner runner(owner.listener());
    EXPECT_FALSE(runner.busy());
    EXPECT_FALSE(runner.collect()) << "nothing ran";

    ASSERT_TRUE(runner.startScan(source));
    EXPECT_EQ(runner.running(), WavPassRunner::Pass::Scan);
    EXPECT_FALSE(runner.startScan(source)) << "a second pass waits for the first";
    EXPECT_FALSE(runner.startNormalize({source, "", false, nullptr}, doubling()));
    ASSERT_TRUE(owner.waitForEnd(1));
    EXPECT_TRUE(runner.busy()) << "running until its outcome is collected";
    std::optional<WavPassRunner::Outcome> scan = runner.collect();
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->pass, WavPassRunner::Pass::Scan);
    EXPECT_TRUE(scan->scan.ok()) << scan->scan.error;
    EXPECT_EQ(scan->scan.minPeak, -16384);
    EXPECT_EQ(scan->scan.maxPeak, 16383);
    EXPECT_FALSE(runner.busy());
    EXPECT_FALSE(runner.collect()) << "an outcome is collected once";

    const std::string target = folder.file("out.wav");
    ASSERT_TRUE(runner.startNormalize({source, target, true, nullptr}, doubling()));
    EXPECT_EQ(runner.running(), WavPassRunner::Pass::Normalize);
    ASSERT_TRUE(owner.waitForEnd(2));
    std::optional<WavPassRunner::Outcome> normalized = runner.collect();
    ASSERT_TRUE(normalized);
    EXPECT_EQ(normalized->pass, WavPassRunner::Pass::Normalize);
    EXPECT_TRUE(normalized->normalize.completed()) << normalized->normalize.error;
    EXPECT_EQ(get16(readBytes(target), kPlainDataStart), -32768);
    EXPECT_FALSE(runner.startNormalize({source, target, true, nullptr}, nullptr)) << "no pass without a gain table";
}

TEST(WavPassRunner, HeldPassWaitsAtItsCheckPointUntilTheAnswer)
{
    struct Row {
        const char* name;
        bool abort;
    } rows[] = {{"Yes ends it at that check point", true}, {"No lets it run on", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string source = halfScaleFile(folder, 4);
        const Bytes before = readBytes(source);
        RecordingOwner owner;
        WavPassRunner runner(owner.listener());
        runner.setClock(secondPerReading());
        runner.hold(); // the question is open before the first check point comes
        ASSERT_TRUE(runner.startNormalize({source, "", false, nullptr}, doubling()));
        ASSERT_TRUE(runner.waitUntilHeldAtGate(kWaitSeconds)) << "the pass stands at its first check point";
        EXPECT_EQ(owner.reports(), 1u) << "it reported, then stopped";
        EXPECT_TRUE(runner.held());
        EXPECT_FALSE(runner.collect());

        EXPECT_FALSE(runner.answer(row.abort)) << "the pass had not ended";
        EXPECT_FALSE(runner.held());
        ASSERT_TRUE(owner.waitForEnd());
        const std::optional<WavPassRunner::Outcome> outcome = runner.collect();
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->normalize.error.empty()) << outcome->normalize.error;
        EXPECT_EQ(outcome->normalize.aborted, row.abort);
        const Bytes after = readBytes(source);
        EXPECT_EQ(get16(after, kPlainDataStart), -32768) << "the first block is normalized";
        const std::size_t secondBlock = kPlainDataStart + kBlockBytes;
        if (row.abort) {
            EXPECT_EQ(owner.reports(), 1u);
            EXPECT_TRUE(std::equal(before.begin() + secondBlock, before.end(), after.begin() + secondBlock))
                << "nothing after the block in hand is written";
        } else {
            EXPECT_EQ(owner.reports(), 4u) << "every block reported";
            EXPECT_EQ(get16(after, secondBlock), 2000);
        }
    }
}

TEST(WavPassRunner, PassThatEndsWhileTheQuestionIsOpenKeepsItsResultUntilTheAnswer)
{
    TempFolder folder;
    // Shorter than a block: the single-buffer strategy has no check point at which to wait.
    const std::string source = halfScaleFile(folder, 0, 1000);
    RecordingOwner owner;
    WavPassRunner runner(owner.listener());
    runner.hold();
    ASSERT_TRUE(runner.startNormalize({source, "", false, nullptr}, doubling()));
    ASSERT_TRUE(owner.waitForEnd());
    EXPECT_FALSE(runner.collect()) << "the answer comes first";
    EXPECT_TRUE(runner.busy());
    EXPECT_TRUE(runner.answer(true)) << "Yes to a pass that has ended";
    const std::optional<WavPassRunner::Outcome> outcome = runner.collect();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->normalize.completed()) << "its result stands";
    EXPECT_EQ(get16(readBytes(source), kPlainDataStart), -32768);
}

TEST(WavPassRunner, AbortEndsAScanAtItsNextCheckPoint)
{
    TempFolder folder;
    const std::string source = halfScaleFile(folder, 8);
    RecordingOwner owner;
    WavPassRunner runner(owner.listener());
    runner.setClock(secondPerReading());
    runner.hold();
    ASSERT_TRUE(runner.startScan(source));
    ASSERT_TRUE(runner.waitUntilHeldAtGate(kWaitSeconds));
    runner.requestAbort(); // Abort during a scan asks nothing
    runner.answer(false);
    ASSERT_TRUE(owner.waitForEnd());
    const std::optional<WavPassRunner::Outcome> outcome = runner.collect();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->scan.aborted);
    EXPECT_EQ(outcome->scan.bytesRead, kBlockBytes) << "one block read before the abort";
    runner.requestAbort();
    EXPECT_FALSE(runner.busy()) << "an abort with nothing running changes nothing";
}

TEST(WavPassRunner, StopEndsAHeldPassAtItsCheckPointAndGivesItsOutcome)
{
    TempFolder folder;
    const std::string source = halfScaleFile(folder, 8);
    const std::string target = folder.file("out.wav");
    writeBytes(target, Bytes{'o', 'l', 'd'});
    RecordingOwner owner;
    WavPassRunner runner(owner.listener());
    runner.setClock(secondPerReading());
    runner.hold();
    ASSERT_TRUE(runner.startNormalize({source, target, false, nullptr}, doubling()));
    ASSERT_TRUE(runner.waitUntilHeldAtGate(kWaitSeconds));
    const WavPassRunner::Outcome outcome = runner.stop();
    EXPECT_EQ(outcome.pass, WavPassRunner::Pass::Normalize);
    EXPECT_TRUE(outcome.normalize.aborted);
    EXPECT_FALSE(runner.busy());
    EXPECT_FALSE(runner.collect()) << "the outcome was given by stop";
    EXPECT_EQ(readBytes(target), (Bytes{'o', 'l', 'd'})) << "an unfinished target never replaces the old one";
    EXPECT_EQ(runner.stop().pass, WavPassRunner::Pass::None) << "nothing runs now";
}

} // namespace

#include "wav/loudness.h"

#include "wav/sample_codec.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>

namespace {

constexpr int kSubBlocksPerSecond = 100; // the 10 ms step of every window
constexpr std::size_t kMomentarySubBlocks = 40;
constexpr std::size_t kShortTermSubBlocks = 300;
constexpr std::size_t kGatingStepSubBlocks = 10; // gating blocks start every 100 ms
constexpr std::size_t kRangeStepSubBlocks = 100; // range windows start every second
constexpr double kWarmUpSeconds = 0.5;
constexpr double kDefaultStretchSeconds = 30;
constexpr std::size_t kChunkFrames = 4096;

// The analogue prototypes of the two K-weighting stages: a high shelf and a second-order high-pass.
constexpr double kShelfFrequency = 1681.974450955533;
constexpr double kShelfGainDb = 3.999843853973347;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kShelfBandExponent = 0.4996667741545416; // gain of the shelf's middle term, as a power of its top
constexpr double kHighPassFrequency = 38.13547087602444;
constexpr double kHighPassQ = 0.5003270373238773;

// Oversampling of the true-peak search: the first look and the second one.
constexpr int kCoarsePhases = 4;
constexpr int kCoarseHalfTaps = 12;
constexpr double kCoarseKaiserBeta = 6;
constexpr int kFinePhases = 32;
constexpr int kFineHalfTaps = 64;
constexpr double kFineKaiserBeta = 10;
// An interval is read again when its first look comes within this factor of the highest peak so
// far: 1 - pi^2/128 (0.70 dB) for the ideal band-limited signal, with room for the short filter.
constexpr double kCandidateFactor = 0.85; // -1.4 dB
// The same for the second look (8x): 1 - pi^2/512 (0.17 dB), with room for the long filter.
constexpr double kSecondFactor = 0.97;
constexpr int kRefineReach = kFinePhases / kCoarsePhases / 2 + 2; // 32x points looked at beyond the interval
// Samples the search needs on each side of an interval.
constexpr int kContext = kFineHalfTaps + 1;

double besselI0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 200; ++k) {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
        if (term < sum * 1e-18)
            break;
    }
    return sum;
}

// Taps of a windowed-sinc interpolator: for each phase, 2 * halfTaps weights of the samples from
// p - halfTaps + 1 to p + halfTaps, giving the signal at p + phase / phases. Each phase sums to 1,
// so a constant stays exactly constant; phase 0 is the sample itself.
struct Interpolator {
    int phases = 0;
    int halfTaps = 0;
    std::vector<double> taps; // phases * 2 * halfTaps
    double tapMagnitudes = 1; // the largest sum of one phase's taps' magnitudes
    const double* phase(int k) const { return taps.data() + static_cast<std::size_t>(k) * 2 * halfTaps; }
};

Interpolator makeInterpolator(int phases, int halfTaps, double beta)
{
    Interpolator result{phases, halfTaps, {}};
    const int width = 2 * halfTaps;
    result.taps.resize(static_cast<std::size_t>(phases) * width);
    const double norm = besselI0(beta);
    for (int k = 0; k < phases; ++k) {
        const double fraction = static_cast<double>(k) / phases;
        double sum = 0;
        double* row = result.taps.data() + static_cast<std::size_t>(k) * width;
        for (int j = 0; j < width; ++j) {
            const double t = fraction - (j - halfTaps + 1); // distance from the tap's sample
            double sinc = 1;
            if (t != 0)
                sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
            const double r = t / halfTaps;
            const double window = std::abs(r) >= 1 ? 0 : besselI0(beta * std::sqrt(1 - r * r)) / norm;
            row[j] = sinc * window;
            sum += row[j];
        }
        double magnitudes = 0;
        for (int j = 0; j < width; ++j) {
            row[j] /= sum;
            magnitudes += std::abs(row[j]);
        }
        result.tapMagnitudes = std::max(result.tapMagnitudes, magnitudes);
    }
    return result;
}

const Interpolator& coarseInterpolator()
{
    static const Interpolator interpolator = makeInterpolator(kCoarsePhases, kCoarseHalfTaps, kCoarseKaiserBeta);
    return interpolator;
}

const Interpolator& fineInterpolator()
{
    static const Interpolator interpolator = makeInterpolator(kFinePhases, kFineHalfTaps, kFineKaiserBeta);
    return interpolator;
}

// The first look at `count` intervals from base[0]: the values at the three inner 4x points into
// values[1..3], and into top the largest magnitude of each interval's five points. Eight intervals a
// turn, each turn's sums held in registers.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define QUORVEL_LOUDNESS_AVX2 1
#include <immintrin.h>
#endif

inline void coarseBody(const double* base, std::size_t count, const Interpolator& coarse, double* const* values,
                       double* top, double skipBelow)
{
    constexpr std::size_t kTurn = 8;
    constexpr int kWidth = 2 * kCoarseHalfTaps;
    const double* x = base - (kCoarseHalfTaps - 1);
    for (std::size_t i = 0; i < count; i += kTurn) {
        const std::size_t n = std::min(kTurn, count - i);
        // No point of these intervals can reach the sum of the taps' magnitudes times the largest
        // sample they weigh: below the bar, none can be a candidate and the turn is skipped.
        double largest = 0;
        for (std::size_t j = 0; j < n + kWidth - 1; ++j)
            largest = std::max(largest, std::abs(x[i + j]));
        if (largest < skipBelow) {
            for (std::size_t t = 0; t < n; ++t)
                top[i + t] = 0;
            continue;
        }
        for (std::size_t t = 0; t < n; ++t)
            top[i + t] = std::max(std::abs(base[i + t]), std::abs(base[i + t + 1]));
        for (int k = 1; k < kCoarsePhases; ++k) {
            const double* taps = coarse.phase(k);
            double* v = values[k];
            if (n == kTurn) {
                double acc[kTurn] = {};
                for (int j = 0; j < kWidth; ++j)
                    for (std::size_t t = 0; t < kTurn; ++t)
                        acc[t] += taps[j] * x[i + t + static_cast<std::size_t>(j)];
                for (std::size_t t = 0; t < kTurn; ++t) {
                    v[i + t] = acc[t];
                    top[i + t] = std::max(top[i + t], std::abs(acc[t]));
                }
                continue;
            }
            for (std::size_t t = 0; t < n; ++t) {
                double acc = 0;
                for (int j = 0; j < kWidth; ++j)
                    acc += taps[j] * x[i + t + static_cast<std::size_t>(j)];
                v[i + t] = acc;
                top[i + t] = std::max(top[i + t], std::abs(acc));
            }
        }
    }
}

void coarsePortable(const double* base, std::size_t count, const Interpolator& coarse, double* const* values,
                    double* top, double skipBelow)
{
    coarseBody(base, count, coarse, values, top, skipBelow);
}

#ifdef QUORVEL_LOUDNESS_AVX2
__attribute__((target("avx2,fma"))) void coarseAvx2(const double* base, std::size_t count, const Interpolator& coarse,
                                                    double* const* values, double* top, double skipBelow)
{
    coarseBody(base, count, coarse, values, top, skipBelow);
}
#endif

void coarseLook(const double* base, std::size_t count, const Interpolator& coarse, double* const* values, double* top,
                double skipBelow)
{
#ifdef QUORVEL_LOUDNESS_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (avx2) {
        coarseAvx2(base, count, coarse, values, top, skipBelow);
        return;
    }
#endif
    coarsePortable(base, count, coarse, values, top, skipBelow);
}

// Samples of one format as fractions of full scale, channel by channel.
template <typename Load>
void spread(const unsigned char* bytes, std::size_t frames, int channels, int sampleBytes, double* const* out,
            Load load)
{
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * sampleBytes;
    for (int c = 0; c < channels; ++c) {
        const unsigned char* at = bytes + static_cast<std::size_t>(c) * sampleBytes;
        double* target = out[c];
        for (std::size_t i = 0; i < frames; ++i)
            target[i] = load(at + i * frameBytes);
    }
}

template <typename T>
T loadRaw(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
        auto* b = reinterpret_cast<unsigned char*>(&value);
        std::reverse(b, b + sizeof(T));
    }
    return value;
}

// The stored values times the encoding's own scale to full scale (the one of the track picture).
void toFractions(const SampleFormat& format, int channels, const unsigned char* bytes, std::size_t frames,
                 double* const* out)
{
    const int size = format.containerBytes;
    const double scale = sampleCodecOf(format).unitScale(format);
    switch (format.encoding) {
    case SampleEncoding::Unsigned:
        spread(bytes, frames, channels, size, out, [scale](const unsigned char* p) { return (p[0] - 128) * scale; });
        return;
    case SampleEncoding::Float:
        if (size == 4)
            spread(bytes, frames, channels, size, out, [](const unsigned char* p) {
                const double v = loadRaw<float>(p);
                return std::isfinite(v) ? v : 0.0;
            });
        else
            spread(bytes, frames, channels, size, out, [](const unsigned char* p) {
                const double v = loadRaw<double>(p);
                return std::isfinite(v) ? v : 0.0;
            });
        return;
    case SampleEncoding::Signed:
        if (size == 2)
            spread(bytes, frames, channels, size, out,
                   [scale](const unsigned char* p) { return loadRaw<std::int16_t>(p) * scale; });
        else if (size == 3)
            spread(bytes, frames, channels, size, out, [scale](const unsigned char* p) {
                const auto raw = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                           static_cast<std::uint32_t>(p[1]) << 16 |
                                                           static_cast<std::uint32_t>(p[2]) << 24);
                return (raw >> 8) * scale;
            });
        else
            spread(bytes, frames, channels, size, out,
                   [scale](const unsigned char* p) { return loadRaw<std::int32_t>(p) * scale; });
        return;
    }
}

// The frame at which 10 ms step k starts.
std::uint64_t subBlockStart(std::uint64_t k, std::uint32_t rate)
{
    return k * rate / kSubBlocksPerSecond;
}

struct Stretch {
    std::uint64_t firstSub = 0, endSub = 0;     // the 10 ms steps it sums
    std::uint64_t firstFrame = 0, endFrame = 0; // the frames it owns (peaks and sums)
};

// What the workers share.
struct Shared {
    ByteSource* source = nullptr;
    SampleFormat format;
    int channels = 0;
    std::uint32_t rate = 0;
    std::uint64_t dataStart = 0;
    std::uint64_t frames = 0;
    std::uint64_t subBlocks = 0;
    bool truePeak = true;
    KWeighting filter;
    std::vector<double> weights;
    std::vector<Stretch> stretches;
    std::vector<double> sums; // weighted sum of squares of each 10 ms step

    std::atomic<std::size_t> nextStretch{0};
    std::atomic<std::uint64_t> framesDone{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable wake;
    unsigned running = 0;
    std::size_t stretchesDone = 0;
    std::string error;
    std::uint64_t bytesRead = 0;
    double samplePeak = 0;
    double truePeakValue = 0;
};

class StretchWorker {
public:
    explicit StretchWorker(Shared& shared) : m_s(shared)
    {
        const auto channels = static_cast<std::size_t>(shared.channels);
        m_chunk.resize(kChunkFrames * channels * static_cast<std::size_t>(shared.format.containerBytes));
        m_planar.assign(channels, std::vector<double>(kChunkFrames));
        m_lines.assign(channels, {});
        m_state.assign(channels, {});
    }

    // Measures stretches until none is left; false on a read failure (the message is in shared).
    void run()
    {
        for (;;) {
            const std::size_t index = m_s.nextStretch.fetch_add(1);
            if (index >= m_s.stretches.size() || m_s.stop.load())
                break;
            if (!measure(m_s.stretches[index])) {
                m_s.stop = true;
                break;
            }
            std::lock_guard lock(m_s.mutex);
            ++m_s.stretchesDone;
            m_s.wake.notify_all();
        }
        pool();
        std::lock_guard lock(m_s.mutex);
        if (--m_s.running == 0)
            m_s.wake.notify_all();
    }

private:
    struct ChannelState {
        double s1 = 0, s2 = 0, t1 = 0, t2 = 0; // the two sections' memories
    };

public:
    bool measure(const Stretch& stretch)
    {
        const auto warm = static_cast<std::uint64_t>(std::ceil(kWarmUpSeconds * m_s.rate));
        const std::uint64_t warmStart = stretch.firstFrame > warm ? stretch.firstFrame - warm : 0;
        const auto lookAhead = static_cast<std::uint64_t>(kContext);
        const std::uint64_t readEnd = std::min(m_s.frames, stretch.endFrame + (m_s.truePeak ? lookAhead : 0));
        begin(stretch);
        const std::uint64_t frameBytes = static_cast<std::uint64_t>(m_s.channels) * m_s.format.containerBytes;
        for (std::uint64_t at = warmStart; at < readEnd;) {
            if (m_s.stop.load())
                return true;
            const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkFrames, readEnd - at));
            std::size_t got = 0;
            const std::size_t want = count * frameBytes;
            if (FileStatus status = m_s.source->readAt(m_s.dataStart + at * frameBytes, m_chunk.data(), want, got)) {
                fail("Cannot read the file \"" + status->path + "\": " + status->reason + ".");
                return false;
            }
            if (got < want) {
                fail("Cannot read the file: it became shorter while it was being read.");
                return false;
            }
            m_bytesRead += want;
            toFractions(m_s.format, m_s.channels, m_chunk.data(), count, planes().data());
            take(at, count, stretch);
            at += count;
        }
        end(stretch);
        return true;
    }

    // Samples handed over one block after the other (one stretch from the first frame, whose end is
    // known only at the end): each block of at most kChunkFrames frames goes through planes() and
    // take(); end() once the last one is in.
    void begin(const Stretch& stretch)
    {
        for (auto& state : m_state)
            state = {};
        m_sub = stretch.firstSub;
        m_subEnd = stretch.firstSub < m_s.subBlocks ? subBlockStart(stretch.firstSub + 1, m_s.rate) : 0;
        // The true-peak lines start with the samples before the stretch that its first intervals
        // need (zeros before the file).
        const auto history = static_cast<std::int64_t>(kContext);
        m_nextInterval = static_cast<std::int64_t>(stretch.firstFrame);
        m_lineStart = m_nextInterval - history;
        m_trueStart = m_lineStart > 0 ? static_cast<std::uint64_t>(m_lineStart) : 0;
        for (auto& line : m_lines)
            line.assign(static_cast<std::size_t>(static_cast<std::int64_t>(m_trueStart) - m_lineStart), 0.0);
    }

    std::vector<double*> planes()
    {
        std::vector<double*> out(m_planar.size());
        for (std::size_t c = 0; c < out.size(); ++c)
            out[c] = m_planar[c].data();
        return out;
    }

    // The `count` frames from frame `at` now in the planes.
    void take(std::uint64_t at, std::size_t count, const Stretch& stretch)
    {
        const std::uint64_t filterEnd = std::min<std::uint64_t>(at + count, stretch.endFrame);
        if (at < filterEnd)
            weigh(at, static_cast<std::size_t>(filterEnd - at), stretch);
        const std::uint64_t ownFirst = std::max(at, stretch.firstFrame);
        if (m_s.truePeak && at + count > m_trueStart) {
            const std::uint64_t from = std::max(at, m_trueStart);
            appendLines(static_cast<std::size_t>(from - at), count - static_cast<std::size_t>(from - at),
                        static_cast<std::int64_t>(from), stretch);
        }
        if (ownFirst < filterEnd)
            m_s.framesDone.fetch_add(filterEnd - ownFirst);
    }

    void end(const Stretch& stretch)
    {
        if (m_s.truePeak) {
            // Zeros after the file for the last intervals.
            const auto have = static_cast<std::int64_t>(m_lines[0].size()) + m_lineStart;
            const auto need = static_cast<std::int64_t>(stretch.endFrame) + kContext;
            if (have < need) {
                for (auto& line : m_lines)
                    line.resize(line.size() + static_cast<std::size_t>(need - have), 0.0);
                searchIntervals(stretch);
            }
        }
    }

    // What a worker found, into the shared figures.
    void pool()
    {
        std::lock_guard lock(m_s.mutex);
        m_s.bytesRead += m_bytesRead;
        m_s.samplePeak = std::max(m_s.samplePeak, m_samplePeak);
        m_s.truePeakValue = std::max(m_s.truePeakValue, m_truePeak);
    }

private:
    void fail(std::string message)
    {
        std::lock_guard lock(m_s.mutex);
        if (m_s.error.empty())
            m_s.error = std::move(message);
    }

    // K-weighting of `count` frames from `first` (file frame numbers), adding the owned ones' squares
    // to their 10 ms steps.
    void weigh(std::uint64_t first, std::size_t count, const Stretch& stretch)
    {
        const KWeighting& k = m_s.filter;
        const std::size_t channels = m_planar.size();
        // The frames before the stretch only warm the filters up; they fill m_filtered but add nothing.
        std::size_t i = 0;
        while (i < count) {
            const std::uint64_t frame = first + i;
            std::size_t run;
            bool owned = frame >= stretch.firstFrame && m_sub < stretch.endSub;
            if (frame < stretch.firstFrame)
                run = static_cast<std::size_t>(std::min<std::uint64_t>(count - i, stretch.firstFrame - frame));
            else if (owned)
                run = static_cast<std::size_t>(std::min<std::uint64_t>(count - i, m_subEnd - frame));
            else
                run = count - i;
            double total = 0;
            std::size_t c = 0;
            // The sample peak is taken on the way, over the frames the stretch owns.
            double* peak = frame >= stretch.firstFrame ? &m_samplePeak : nullptr;
            // Two channels at a time: their filters are independent chains the processor overlaps.
            for (; c + 2 <= channels; c += 2) {
                double squares[2];
                filterRun<2>(k, &m_state[c], &m_planar[c], i, run, squares, peak);
                total += m_s.weights[c] * squares[0] + m_s.weights[c + 1] * squares[1];
            }
            for (; c < channels; ++c) {
                double squares[1];
                filterRun<1>(k, &m_state[c], &m_planar[c], i, run, squares, peak);
                total += m_s.weights[c] * squares[0];
            }
            if (owned) {
                if (m_sub >= m_s.sums.size()) // handed-over samples: the steps grow with them
                    m_s.sums.resize(static_cast<std::size_t>(m_sub) + 1, 0.0);
                m_s.sums[static_cast<std::size_t>(m_sub)] += total;
                if (frame + run == m_subEnd) {
                    ++m_sub;
                    m_subEnd = subBlockStart(m_sub + 1, m_s.rate);
                }
            }
            i += run;
        }
    }

    template <std::size_t N>
    static void filterLoop(const Biquad& shelf, const Biquad& highPass, ChannelState* st, const double* const* x,
                           std::size_t run, double* sum)
    {
        // Copies in registers: through the pointers every sample would be stored and loaded again.
        const Biquad f = shelf, g = highPass;
        ChannelState h[N];
        double total[N];
        for (std::size_t c = 0; c < N; ++c) {
            h[c] = st[c];
            total[c] = sum[c];
        }
        for (std::size_t n = 0; n < run; ++n) {
            for (std::size_t c = 0; c < N; ++c) {
                const double in = x[c][n];
                const double mid = f.b0 * in + h[c].s1;
                h[c].s1 = f.b1 * in - f.a1 * mid + h[c].s2;
                h[c].s2 = f.b2 * in - f.a2 * mid;
                const double out = g.b0 * mid + h[c].t1;
                h[c].t1 = g.b1 * mid - g.a1 * out + h[c].t2;
                h[c].t2 = g.b2 * mid - g.a2 * out;
                total[c] += out * out;
            }
        }
        for (std::size_t c = 0; c < N; ++c) {
            st[c] = h[c];
            sum[c] = total[c];
        }
    }

#ifdef QUORVEL_LOUDNESS_AVX2
    // The same with fused multiply-adds: from one output to the next there are two of them instead
    // of a product and two sums, and the recursion sets the pace.
    template <std::size_t N>
    __attribute__((target("fma"))) static void filterLoopFused(const Biquad& shelf, const Biquad& highPass,
                                                               ChannelState* st, const double* const* x,
                                                               std::size_t run, double* sum)
    {
        // Copies in registers: through the pointers every sample would be stored and loaded again.
        const Biquad f = shelf, g = highPass;
        ChannelState h[N];
        double total[N];
        for (std::size_t c = 0; c < N; ++c) {
            h[c] = st[c];
            total[c] = sum[c];
        }
        for (std::size_t n = 0; n < run; ++n) {
            for (std::size_t c = 0; c < N; ++c) {
                const double in = x[c][n];
                const double mid = __builtin_fma(f.b0, in, h[c].s1);
                h[c].s1 = __builtin_fma(-f.a1, mid, __builtin_fma(f.b1, in, h[c].s2));
                h[c].s2 = __builtin_fma(-f.a2, mid, f.b2 * in);
                const double out = __builtin_fma(g.b0, mid, h[c].t1);
                h[c].t1 = __builtin_fma(-g.a1, out, __builtin_fma(g.b1, mid, h[c].t2));
                h[c].t2 = __builtin_fma(-g.a2, out, g.b2 * mid);
                total[c] = __builtin_fma(out, out, total[c]);
            }
        }
        for (std::size_t c = 0; c < N; ++c) {
            st[c] = h[c];
            sum[c] = total[c];
        }
    }
#endif

#ifdef QUORVEL_LOUDNESS_AVX2
    // Two channels side by side in the two lanes of one register each: the same operations as the
    // fused loop above, in fewer registers than the processor has.
    __attribute__((target("fma"))) static void filterPairFused(const Biquad& shelf, const Biquad& highPass,
                                                               ChannelState* st, const double* const* x,
                                                               std::size_t run, double* sum)
    {
        auto both = [](double v) { return _mm_set1_pd(v); };
        const __m128d b0 = both(shelf.b0), b1 = both(shelf.b1), b2 = both(shelf.b2);
        const __m128d na1 = both(-shelf.a1), na2 = both(-shelf.a2);
        const __m128d c0 = both(highPass.b0), c1 = both(highPass.b1), c2 = both(highPass.b2);
        const __m128d nd1 = both(-highPass.a1), nd2 = both(-highPass.a2);
        __m128d s1 = _mm_set_pd(st[1].s1, st[0].s1), s2 = _mm_set_pd(st[1].s2, st[0].s2);
        __m128d t1 = _mm_set_pd(st[1].t1, st[0].t1), t2 = _mm_set_pd(st[1].t2, st[0].t2);
        __m128d total = _mm_set_pd(sum[1], sum[0]);
        const double* left = x[0];
        const double* right = x[1];
        for (std::size_t n = 0; n < run; ++n) {
            const __m128d in = _mm_set_pd(right[n], left[n]);
            const __m128d mid = _mm_fmadd_pd(b0, in, s1);
            s1 = _mm_fmadd_pd(na1, mid, _mm_fmadd_pd(b1, in, s2));
            s2 = _mm_fmadd_pd(na2, mid, _mm_mul_pd(b2, in));
            const __m128d out = _mm_fmadd_pd(c0, mid, t1);
            t1 = _mm_fmadd_pd(nd1, out, _mm_fmadd_pd(c1, mid, t2));
            t2 = _mm_fmadd_pd(nd2, out, _mm_mul_pd(c2, mid));
            total = _mm_fmadd_pd(out, out, total);
        }
        alignas(16) double lanes[2];
        auto store = [&](__m128d v, double ChannelState::*member) {
            _mm_store_pd(lanes, v);
            st[0].*member = lanes[0];
            st[1].*member = lanes[1];
        };
        store(s1, &ChannelState::s1);
        store(s2, &ChannelState::s2);
        store(t1, &ChannelState::t1);
        store(t2, &ChannelState::t2);
        _mm_store_pd(lanes, total);
        sum[0] = lanes[0];
        sum[1] = lanes[1];
    }
#endif

    // N channels' K-weighting over `run` frames from `offset`, with the sums of the outputs' squares
    // and, when `peak` is given, the largest magnitude of the inputs folded into it. Everything the
    // loop touches is local, so that nothing is stored or loaded again per sample.
    template <std::size_t N>
    static void filterRun(const KWeighting& k, ChannelState* states, const std::vector<double>* planes,
                          std::size_t offset, std::size_t run, double* squares, double* peak)
    {
        const Biquad shelf = k.shelf;
        const Biquad highPass = k.highPass;
        ChannelState st[N];
        const double* x[N];
        double sum[N];
        for (std::size_t c = 0; c < N; ++c) {
            st[c] = states[c];
            x[c] = planes[c].data() + offset;
            sum[c] = 0;
        }
#ifdef QUORVEL_LOUDNESS_AVX2
        static const bool fused = __builtin_cpu_supports("fma");
        if (fused && N == 2)
            filterPairFused(shelf, highPass, st, x, run, sum);
        else if (fused)
            filterLoopFused<N>(shelf, highPass, st, x, run, sum);
        else
#endif
            filterLoop<N>(shelf, highPass, st, x, run, sum);
        for (std::size_t c = 0; c < N; ++c) {
            states[c] = st[c];
            squares[c] = sum[c];
        }
        if (peak) {
            // Separate from the filter loop: a maximum has no order, so this one runs four wide.
            for (std::size_t c = 0; c < N; ++c) {
                double top[4] = {};
                std::size_t n = 0;
                for (; n + 4 <= run; n += 4)
                    for (std::size_t j = 0; j < 4; ++j) {
                        const double v = std::abs(x[c][n + j]);
                        top[j] = v > top[j] ? v : top[j];
                    }
                for (; n < run; ++n)
                    top[0] = std::max(top[0], std::abs(x[c][n]));
                *peak = std::max({*peak, top[0], top[1], top[2], top[3]});
            }
        }
    }

    void appendLines(std::size_t from, std::size_t count, std::int64_t firstFrame, const Stretch& stretch)
    {
        // Continue where the line ends (the first append may start after a warm-up).
        const std::int64_t lineEnd = m_lineStart + static_cast<std::int64_t>(m_lines[0].size());
        if (firstFrame != lineEnd) {
            const std::size_t skip = static_cast<std::size_t>(lineEnd - firstFrame);
            if (skip >= count)
                return;
            from += skip;
            count -= skip;
        }
        for (std::size_t c = 0; c < m_lines.size(); ++c)
            m_lines[c].insert(m_lines[c].end(), m_planar[c].begin() + static_cast<std::ptrdiff_t>(from),
                              m_planar[c].begin() + static_cast<std::ptrdiff_t>(from + count));
        searchIntervals(stretch);
    }

    // Reads every interval whose samples the lines now hold, then drops what no later one needs.
    void searchIntervals(const Stretch& stretch)
    {
        const Interpolator& coarse = coarseInterpolator();
        const std::int64_t lineEnd = m_lineStart + static_cast<std::int64_t>(m_lines[0].size());
        const std::int64_t last =
            std::min<std::int64_t>(static_cast<std::int64_t>(stretch.endFrame), lineEnd - kContext);
        if (last <= m_nextInterval)
            return;
        const auto count = static_cast<std::size_t>(last - m_nextInterval);
        m_coarse.resize(count);
        for (auto& values : m_phaseValues)
            values.resize(count);
        for (const auto& line : m_lines) {
            const double* base = line.data() + (m_nextInterval - m_lineStart); // sample p of the first interval
            double* values[kCoarsePhases];
            for (int k = 0; k < kCoarsePhases; ++k)
                values[k] = m_phaseValues[static_cast<std::size_t>(k)].data();
            coarseLook(base, count, coarse, values, m_coarse.data(),
                       kCandidateFactor * m_truePeak / coarse.tapMagnitudes);
            for (std::size_t i = 0; i < count; ++i)
                if (m_coarse[i] > 0 && m_coarse[i] >= kCandidateFactor * m_truePeak)
                    refine(base + i, i);
        }
        m_nextInterval = last;
        const std::int64_t keepFrom = m_nextInterval - kContext;
        if (keepFrom > m_lineStart) {
            const auto drop = static_cast<std::ptrdiff_t>(keepFrom - m_lineStart);
            for (auto& line : m_lines)
                line.erase(line.begin(), line.begin() + drop);
            m_lineStart = keepFrom;
        }
    }

    // The signal at p + m / 32 by the long interpolator (m may reach a few points past the interval).
    double fineAt(const double* p, int m) const
    {
        const int whole = m >= 0 ? m / kFinePhases : -((kFinePhases - 1 - m) / kFinePhases);
        const int phase = m - whole * kFinePhases;
        const double* x = p + whole;
        if (phase == 0)
            return std::abs(x[0]);
        const double* taps = fineInterpolator().phase(phase);
        double value = 0;
        for (int j = 0; j < 2 * kFineHalfTaps; ++j)
            value += taps[j] * x[j - kFineHalfTaps + 1];
        return std::abs(value);
    }

    // The second and third looks at an interval whose first look came near the highest peak: the
    // 8x points around each first-look point that did, then the 32x points around each 8x point
    // that came within kSecondFactor.
    void refine(const double* p, std::size_t i)
    {
        constexpr int kStep4 = kFinePhases / kCoarsePhases; // 8 points of 32 between two 4x points
        constexpr int kStep8 = kStep4 / 2;
        std::array<double, kFinePhases + 2 * kRefineReach + 1> seen;
        seen.fill(-1);
        auto valueAt = [&](int m) {
            double& slot = seen[static_cast<std::size_t>(m + kRefineReach)];
            if (slot < 0)
                slot = fineAt(p, m);
            return slot;
        };
        for (int k = 0; k <= kCoarsePhases; ++k) {
            const double first = k == 0               ? std::abs(p[0])
                                 : k == kCoarsePhases ? std::abs(p[1])
                                                      : std::abs(m_phaseValues[static_cast<std::size_t>(k)][i]);
            if (!(first > 0) || first < kCandidateFactor * m_truePeak)
                continue;
            for (int d = -1; d <= 1; ++d) {
                const int r = k * kStep4 + d * kStep8;
                const double second = valueAt(r);
                m_truePeak = std::max(m_truePeak, second);
                if (second < kSecondFactor * m_truePeak)
                    continue;
                for (int e = -2; e <= 2; ++e)
                    m_truePeak = std::max(m_truePeak, valueAt(r + e));
            }
        }
    }

    Shared& m_s;
    std::vector<unsigned char> m_chunk;
    std::vector<std::vector<double>> m_planar;
    std::vector<ChannelState> m_state;
    std::uint64_t m_sub = 0, m_subEnd = 0;
    std::vector<std::vector<double>> m_lines; // samples from m_lineStart, per channel
    std::int64_t m_lineStart = 0;
    std::int64_t m_nextInterval = 0; // the first interval not yet searched
    std::vector<double> m_coarse;
    std::array<std::vector<double>, kCoarsePhases> m_phaseValues; // the first look's points, by phase
    std::uint64_t m_trueStart = 0;
    std::uint64_t m_bytesRead = 0;
    double m_samplePeak = 0;
    double m_truePeak = 0;
};

// The weighted mean square of each window of `length` steps starting every `step` steps.
// The running total of the 10 ms sums, one more entry than there are steps. Extended precision, so
// that a quiet window after an hour of loud ones keeps its digits; additions of values that are
// not negative never decrease it, so no window comes out below 0.
std::vector<long double> runningTotals(const Shared& s)
{
    std::vector<long double> totals(s.sums.size() + 1, 0.0L);
    for (std::size_t k = 0; k < s.sums.size(); ++k)
        totals[k + 1] = totals[k] + static_cast<long double>(s.sums[k]);
    return totals;
}

std::vector<double> windowPowers(const Shared& s, const std::vector<long double>& totals, std::size_t length,
                                 std::size_t step)
{
    std::vector<double> powers;
    if (s.subBlocks < length)
        return powers;
    for (std::uint64_t k = 0; k + length <= s.subBlocks; k += step) {
        const auto sum =
            static_cast<double>(totals[static_cast<std::size_t>(k + length)] - totals[static_cast<std::size_t>(k)]);
        const auto frames = static_cast<double>(subBlockStart(k + length, s.rate) - subBlockStart(k, s.rate));
        powers.push_back(sum / frames);
    }
    return powers;
}

std::optional<double> maxLoudness(const std::vector<double>& powers)
{
    if (powers.empty())
        return std::nullopt;
    const double top = *std::max_element(powers.begin(), powers.end());
    if (!(top > 0))
        return std::nullopt;
    return loudnessOfPower(top);
}

std::optional<double> decibels(double magnitude)
{
    if (!(magnitude > 0))
        return std::nullopt;
    return 20 * std::log10(magnitude);
}

// The figures from the 10 ms sums and the peaks.
void addFigures(const Shared& s, LoudnessResult& result, const LoudnessOptions& options)
{
    const std::vector<long double> totals = runningTotals(s);
    result.blocks.gatingBlocks = windowPowers(s, totals, kMomentarySubBlocks, kGatingStepSubBlocks);
    result.blocks.shortTermBlocks = windowPowers(s, totals, kShortTermSubBlocks, kRangeStepSubBlocks);
    result.integrated = integratedLoudness(result.blocks.gatingBlocks);
    result.range = loudnessRange(result.blocks.shortTermBlocks);
    result.momentaryMax = maxLoudness(windowPowers(s, totals, kMomentarySubBlocks, 1));
    result.shortTermMax = maxLoudness(windowPowers(s, totals, kShortTermSubBlocks, 1));
    result.samplePeak = decibels(s.samplePeak);
    if (options.truePeak)
        result.truePeak = decibels(std::max(s.truePeakValue, s.samplePeak));
}

std::string fixedOne(double value, const std::string& decimal, const std::string& minus)
{
    char buffer[64];
    const double rounded = std::abs(value) < 0.05 ? 0.0 : value;
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, std::abs(rounded), std::chars_format::fixed, 1);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0.0");
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        text.replace(point, 1, decimal);
    return (rounded < 0 ? minus : std::string()) + text;
}

} // namespace

KWeighting kWeightingFor(double sampleRate)
{
    KWeighting result;
    {
        const double k = std::tan(std::numbers::pi * kShelfFrequency / sampleRate);
        const double top = std::pow(10.0, kShelfGainDb / 20);
        const double band = std::pow(top, kShelfBandExponent);
        const double a0 = 1 + k / kShelfQ + k * k;
        result.shelf = {(top + band * k / kShelfQ + k * k) / a0, 2 * (k * k - top) / a0,
                        (top - band * k / kShelfQ + k * k) / a0, 2 * (k * k - 1) / a0, (1 - k / kShelfQ + k * k) / a0};
    }
    {
        const double k = std::tan(std::numbers::pi * kHighPassFrequency / sampleRate);
        const double a0 = 1 + k / kHighPassQ + k * k;
        result.highPass = {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / kHighPassQ + k * k) / a0};
    }
    return result;
}

std::vector<double> channelWeights(int channels, std::uint32_t channelMask)
{
    constexpr double kSurround = 1.41;
    // Speaker bits: front left, right, centre, LFE, back left, back right, front left/right of
    // centre, back centre, side left, side right, and the higher ones.
    auto weightOfBit = [](int bit) {
        switch (bit) {
        case 3: return 0.0; // LFE
        case 4:
        case 5:
        case 9:
        case 10: return kSurround;
        default: return 1.0;
        }
    };
    std::vector<double> weights(static_cast<std::size_t>(std::max(channels, 0)), 1.0);
    if (channelMask != 0) {
        int c = 0;
        for (int bit = 0; bit < 32 && c < channels; ++bit)
            if (channelMask & (std::uint32_t(1) << bit))
                weights[static_cast<std::size_t>(c++)] = weightOfBit(bit);
        return weights;
    }
    if (channels == 4) {
        weights[2] = weights[3] = kSurround;
    } else if (channels == 5) {
        weights[3] = weights[4] = kSurround;
    } else if (channels == 6) {
        weights[3] = 0;
        weights[4] = weights[5] = kSurround;
    }
    return weights;
}

double loudnessOfPower(double power)
{
    return -0.691 + 10 * std::log10(power);
}

std::optional<double> integratedLoudness(const std::vector<double>& gatingBlocks)
{
    const double absolute = std::pow(10.0, (kAbsoluteGateLufs + 0.691) / 10);
    double sum = 0;
    std::size_t count = 0;
    for (double p : gatingBlocks)
        if (p > absolute) {
            sum += p;
            ++count;
        }
    if (count == 0)
        return std::nullopt;
    const double relative = sum / static_cast<double>(count) * std::pow(10.0, kRelativeGateLu / 10);
    sum = 0;
    count = 0;
    for (double p : gatingBlocks)
        if (p > absolute && p > relative) {
            sum += p;
            ++count;
        }
    if (count == 0)
        return std::nullopt;
    return loudnessOfPower(sum / static_cast<double>(count));
}

std::optional<double> loudnessRange(const std::vector<double>& shortTermBlocks)
{
    const double absolute = std::pow(10.0, (kAbsoluteGateLufs + 0.691) / 10);
    std::vector<double> passed;
    double sum = 0;
    for (double p : shortTermBlocks)
        if (p > absolute) {
            passed.push_back(p);
            sum += p;
        }
    if (passed.empty())
        return std::nullopt;
    const double relative = sum / static_cast<double>(passed.size()) * std::pow(10.0, kRangeRelativeGateLu / 10);
    std::erase_if(passed, [&](double p) { return !(p > relative); });
    if (passed.empty())
        return std::nullopt;
    std::sort(passed.begin(), passed.end());
    const double last = static_cast<double>(passed.size() - 1);
    const double low = passed[static_cast<std::size_t>(std::lround(last * 0.10))];
    const double high = passed[static_cast<std::size_t>(std::lround(last * 0.95))];
    return loudnessOfPower(high) - loudnessOfPower(low);
}

LoudnessAbsence LoudnessResult::loudnessAbsence() const
{
    if (sampleRate > 0 && static_cast<double>(frames) < 0.4 * sampleRate)
        return LoudnessAbsence::TooShort;
    if (!integrated)
        return LoudnessAbsence::Silent;
    return LoudnessAbsence::None;
}

LoudnessResult measureLoudness(ByteSource& source, const WavFormat& format, const DataChunk& data,
                               const PassControl& control, const LoudnessOptions& options)
{
    LoudnessResult result;
    Shared s;
    s.source = &source;
    s.format = format.sample;
    s.channels = format.channels;
    s.rate = format.sampleRate;
    s.dataStart = data.dataStart;
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(format.channels) * format.sample.containerBytes;
    if (frameBytes == 0 || format.sampleRate == 0) {
        result.error = "The file has no channels or no sample rate.";
        return result;
    }
    s.frames = data.length / frameBytes;
    s.subBlocks = s.frames * kSubBlocksPerSecond / s.rate;
    s.truePeak = options.truePeak;
    s.filter = kWeightingFor(s.rate);
    s.weights = channelWeights(format.channels, format.formatTag == kFormatExtensible ? format.channelMask : 0);
    s.sums.assign(static_cast<std::size_t>(s.subBlocks), 0.0);
    result.frames = s.frames;
    result.sampleRate = s.rate;
    result.format = format.sample;

    unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    // Stretches of whole 10 ms steps; the last one also takes the frames after the last whole step.
    const double stretchSeconds = options.stretchSeconds > 0 ? options.stretchSeconds : kDefaultStretchSeconds;
    std::uint64_t stretchSubs = static_cast<std::uint64_t>(stretchSeconds * kSubBlocksPerSecond);
    if (threads > 1)
        stretchSubs = std::max<std::uint64_t>(stretchSubs, s.subBlocks / (4ull * threads) + 1);
    else
        stretchSubs = std::max<std::uint64_t>(s.subBlocks, 1);
    stretchSubs = std::max<std::uint64_t>(stretchSubs, 1);
    for (std::uint64_t k = 0;; k += stretchSubs) {
        Stretch stretch;
        stretch.firstSub = k;
        stretch.endSub = std::min(s.subBlocks, k + stretchSubs);
        stretch.firstFrame = subBlockStart(k, s.rate);
        const bool lastOne = stretch.endSub >= s.subBlocks;
        stretch.endFrame = lastOne ? s.frames : subBlockStart(stretch.endSub, s.rate);
        if (stretch.firstFrame < stretch.endFrame || s.stretches.empty())
            s.stretches.push_back(stretch);
        if (lastOne)
            break;
    }
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, s.stretches.size()));

    ProgressChecker checker(control, data.fileLength);
    checker.start();
    s.running = threads;
    std::vector<std::thread> workers;
    std::vector<std::unique_ptr<StretchWorker>> states;
    for (unsigned t = 0; t < threads; ++t) {
        states.push_back(std::make_unique<StretchWorker>(s));
        workers.emplace_back([&worker = *states.back()] { worker.run(); });
    }
    {
        std::unique_lock lock(s.mutex);
        // A check after each stretch and at least every half threshold; the last one may come after
        // the workers are done, and an abort there still ends the measurement without figures.
        for (;;) {
            const std::size_t stretchesDone = s.stretchesDone;
            s.wake.wait_for(lock, std::chrono::duration<double>(kLoudnessCheckSeconds / 2),
                            [&] { return s.running == 0 || s.stretchesDone != stretchesDone; });
            const bool finished = s.running == 0;
            lock.unlock();
            const std::uint64_t offset = data.dataStart + s.framesDone.load() * frameBytes;
            if (!result.aborted && checker.check(std::min(offset, data.fileLength), kLoudnessCheckSeconds)) {
                result.aborted = true;
                s.stop = true;
            }
            lock.lock();
            if (finished)
                break;
        }
    }
    for (auto& worker : workers)
        worker.join();
    result.seconds = checker.elapsed();
    result.bytesRead = s.bytesRead;
    if (!s.error.empty()) {
        result.error = s.error;
        return result;
    }
    if (result.aborted)
        return result;

    addFigures(s, result, options);
    return result;
}

LoudnessResult measureLoudness(const std::string& path, const PassControl& control, const LoudnessOptions& options)
{
    BinaryFile file;
    WavLayout layout;
    if (std::string message = openForPass(file, path, OpenMode::Read, layout); !message.empty()) {
        LoudnessResult result;
        result.error = message;
        return result;
    }
    file.adviseSequential();
    LoudnessResult result = measureLoudness(file, layout.format, layout.data, control, options);
    file.close();
    return result;
}

// One stretch from frame 0 whose end is open until finish().
constexpr std::uint64_t kOpenEnd = std::uint64_t(1) << 60;

struct LoudnessStream::State {
    Shared shared;
    Stretch stretch;
    LoudnessOptions options;
    std::unique_ptr<StretchWorker> worker;
    std::string error;
    std::uint64_t frames = 0;
    std::size_t pending = 0; // frames in the worker's planes not yet taken
    bool finished = false;
};

LoudnessStream::LoudnessStream(int sampleRate, int channels, std::uint32_t channelMask, const LoudnessOptions& options)
    : m_state(std::make_unique<State>())
{
    State& st = *m_state;
    st.options = options;
    Shared& s = st.shared;
    if (sampleRate <= 0 || channels <= 0) {
        st.error = "The samples have no channels or no sample rate.";
        return;
    }
    s.format = SampleFormat{SampleEncoding::Float, 4, 32};
    s.channels = channels;
    s.rate = static_cast<std::uint32_t>(sampleRate);
    s.frames = kOpenEnd;
    s.subBlocks = kOpenEnd;
    s.truePeak = options.truePeak;
    s.filter = kWeightingFor(s.rate);
    s.weights = channelWeights(channels, channelMask);
    st.stretch = Stretch{0, kOpenEnd, 0, kOpenEnd};
    st.worker = std::make_unique<StretchWorker>(s);
    st.worker->begin(st.stretch);
}

LoudnessStream::~LoudnessStream() = default;

void LoudnessStream::add(const float* interleaved, std::size_t frames)
{
    State& st = *m_state;
    if (!st.worker || st.finished)
        return;
    const auto channels = static_cast<std::size_t>(st.shared.channels);
    std::vector<double*> planes = st.worker->planes();
    while (frames > 0) {
        const std::size_t count = std::min(frames, kChunkFrames - st.pending);
        for (std::size_t c = 0; c < channels; ++c) {
            double* out = planes[c] + st.pending;
            for (std::size_t i = 0; i < count; ++i) {
                const double v = interleaved[i * channels + c];
                out[i] = std::isfinite(v) ? v : 0.0;
            }
        }
        st.pending += count;
        interleaved += count * channels;
        frames -= count;
        if (st.pending == kChunkFrames)
            flush();
    }
}

void LoudnessStream::flush()
{
    State& st = *m_state;
    if (st.pending == 0)
        return;
    st.worker->take(st.frames, st.pending, st.stretch);
    st.frames += st.pending;
    st.pending = 0;
}

std::uint64_t LoudnessStream::frames() const
{
    return m_state->frames + m_state->pending;
}

LoudnessResult LoudnessStream::finish()
{
    State& st = *m_state;
    LoudnessResult result;
    if (!st.worker) {
        result.error = st.error;
        return result;
    }
    if (!st.finished) {
        flush();
        st.finished = true;
        Shared& s = st.shared;
        s.frames = st.frames;
        s.subBlocks = s.frames * kSubBlocksPerSecond / s.rate;
        st.stretch.endFrame = s.frames;
        st.stretch.endSub = s.subBlocks;
        st.worker->end(st.stretch);
        st.worker->pool();
        // The last step that the samples do not fill is not a step.
        s.sums.resize(static_cast<std::size_t>(s.subBlocks), 0.0);
    }
    const Shared& s = st.shared;
    result.format = s.format;
    result.frames = s.frames;
    result.sampleRate = s.rate;
    result.bytesRead = s.frames * static_cast<std::uint64_t>(s.channels) * 4;
    addFigures(s, result, st.options);
    return result;
}

LoudnessResult albumLoudness(const std::vector<LoudnessResult>& files)
{
    LoudnessResult album;
    auto higher = [](std::optional<double>& into, const std::optional<double>& value) {
        if (value && (!into || *value > *into))
            into = value;
    };
    for (const LoudnessResult& file : files) {
        album.blocks.gatingBlocks.insert(album.blocks.gatingBlocks.end(), file.blocks.gatingBlocks.begin(),
                                         file.blocks.gatingBlocks.end());
        album.blocks.shortTermBlocks.insert(album.blocks.shortTermBlocks.end(), file.blocks.shortTermBlocks.begin(),
                                            file.blocks.shortTermBlocks.end());
        higher(album.momentaryMax, file.momentaryMax);
        higher(album.shortTermMax, file.shortTermMax);
        higher(album.truePeak, file.truePeak);
        higher(album.samplePeak, file.samplePeak);
        album.frames += file.frames;
        album.bytesRead += file.bytesRead;
        album.seconds += file.seconds;
    }
    album.integrated = integratedLoudness(album.blocks.gatingBlocks);
    album.range = loudnessRange(album.blocks.shortTermBlocks);
    return album;
}

std::string loudnessFigureText(std::optional<double> value, const std::string& unit, LoudnessAbsence absence,
                               const std::string& decimal, const std::string& minus)
{
    if (!value)
        return absence == LoudnessAbsence::TooShort ? "too short" : "silent";
    return fixedOne(*value, decimal, minus) + " " + unit;
}

double shownReachable(double highest)
{
    // Rounded down, so that the figure shown, taken as the target, is reachable.
    return std::floor(highest * 10 + 1e-9) / 10;
}

LoudnessGain planLoudnessGain(std::optional<double> integrated, std::optional<double> truePeak, double targetLufs,
                              double ceilingDbtp)
{
    LoudnessGain plan;
    if (!integrated)
        return plan;
    plan.gainDb = targetLufs - *integrated;
    plan.gain = std::pow(10.0, plan.gainDb / 20);
    plan.kind = LoudnessGain::Normalize;
    if (truePeak) {
        plan.truePeakAfter = *truePeak + plan.gainDb;
        plan.highestReachable = *integrated + (ceilingDbtp - *truePeak);
        // A hair of rounding room, so that the reachable loudness chosen as a target is accepted.
        if (*plan.truePeakAfter > ceilingDbtp + 1e-9)
            plan.kind = LoudnessGain::AboveCeiling;
    }
    return plan;
}

std::string loudnessGainMessage(const LoudnessGain& plan, double targetLufs, double ceilingDbtp,
                                const std::string& decimal, const std::string& minus)
{
    auto signedText = [&](double value) {
        const std::string text = fixedOne(value, decimal, minus);
        return (text.rfind(minus, 0) == 0 || fixedOne(value, ".", "-") == "0.0") ? text : "+" + text;
    };
    if (plan.kind == LoudnessGain::NoLoudness)
        return "The file has no loudness to start from (it is silent or shorter than 0.4 s), so no gain can "
               "bring it to " +
               fixedOne(targetLufs, decimal, minus) + " LUFS.";
    if (plan.kind != LoudnessGain::AboveCeiling || !plan.truePeakAfter || !plan.highestReachable)
        return {};
    return "Cannot reach " + fixedOne(targetLufs, decimal, minus) + " LUFS: it takes a gain of " +
           signedText(plan.gainDb) + " dB, which would put the true peak at " + signedText(*plan.truePeakAfter) +
           " dBTP, above the ceiling of " + fixedOne(ceilingDbtp, decimal, minus) +
           " dBTP. The highest loudness reachable under the ceiling is " +
           fixedOne(shownReachable(*plan.highestReachable), decimal, minus) + " LUFS.";
}

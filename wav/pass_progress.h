#pragma once
// Progress checks shared by the peak scan and the normalization pass. A pass calls its check after
// each block (or group, or tail sample, as each strategy says); a check does something only when
// the clock shows more than the threshold past the last update. It then reports the percentage,
// the bar value and the remaining time through PassControl::progress, and right after that reads
// the abort flag: a set flag is cleared and ends the pass.
//
// The engine knows nothing of windows: progress may be called on any thread and may block (the
// window holds the pass there while its abort question is open).

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The abort flag: 0, or -1 when an abort is requested.
using AbortFlag = std::atomic<short>;

struct ProgressReport {
    std::uint64_t offset = 0;       // file offset of the block, group or sample just done
    int percent = 0;                // (offset + 1) * 100 / file length, nearest whole, ties to even
    float bar = 0;                  // the same ratio, not rounded (the bar runs from 0 to 100)
    double elapsed = 0;             // seconds since the pass started
    std::optional<std::string> eta; // etaText's text; nothing when the label keeps its text
};

struct PassControl {
    // At each check point that passes its threshold, on the pass's thread.
    std::function<void(const ProgressReport&)> progress;
    // Read (and cleared when set) right after each report. May be null: never aborted.
    AbortFlag* abort = nullptr;
    // Seconds with fractions from any fixed origin; the steady clock when empty. Tests pass their own.
    std::function<double()> clock;
};

// The remaining time as "m:ss" (the remaining seconds rounded to the nearest second, ties to even):
// 30 s at 25 % gives "1:30", a remainder of 59.6 s "1:00", 89.4 s "1:29". Nothing when percent is 0
// or less, so that the label keeps its text.
std::optional<std::string> etaText(double elapsed, int percent);

// Seconds of the steady clock.
double steadySeconds();

// The clock and check logic of one pass.
class ProgressChecker {
public:
    ProgressChecker(const PassControl& control, std::uint64_t fileLength);
    // The start time and the time of the last update become now.
    void start();
    // A check point. Returns true when the pass must end (the abort flag was set; it is now clear).
    bool check(std::uint64_t offset, double thresholdSeconds);
    // Seconds since start().
    double elapsed() const;

private:
    double now() const;
    const PassControl& m_control;
    std::uint64_t m_fileLength;
    double m_start = 0;
    double m_lastUpdate = 0;
};

// Megabytes (1,048,576 bytes) per second; 0 when no time has passed, never infinite.
float megabytesPerSecond(std::uint64_t bytes, double seconds);

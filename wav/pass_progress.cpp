#include "wav/pass_progress.h"

#include "core/convert.h"

#include <chrono>
#include <cmath>

namespace {
constexpr double kBytesPerMegabyte = 1048576.0;
}

std::optional<std::string> etaText(double elapsed, int percent)
{
    if (percent <= 0)
        return std::nullopt;
    const double remaining = elapsed * (100 - percent) / percent;
    // The minutes come from the rounded remainder, so the seconds lie in [-0.5, 59.5] and round to 0..59.
    const double minutes = std::trunc(nearestWhole(remaining) / 60);
    double seconds = nearestWhole(remaining - 60 * minutes);
    if (seconds == 0)
        seconds = 0; // a rounded negative zero shows as 00
    const long long wholeSeconds = static_cast<long long>(seconds);
    std::string text = std::to_string(static_cast<long long>(minutes)) + ":";
    if (wholeSeconds < 10)
        text += "0";
    return text + std::to_string(wholeSeconds);
}

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ProgressChecker::ProgressChecker(const PassControl& control, std::uint64_t fileLength)
    : m_control(control), m_fileLength(fileLength)
{
}

double ProgressChecker::now() const
{
    return m_control.clock ? m_control.clock() : steadySeconds();
}

void ProgressChecker::start()
{
    m_start = now();
    m_lastUpdate = m_start;
}

bool ProgressChecker::check(std::uint64_t offset, double thresholdSeconds)
{
    const double time = now();
    if (!(time - m_lastUpdate > thresholdSeconds))
        return false;
    m_lastUpdate = time;
    ProgressReport report;
    report.offset = offset;
    const double ratio =
        m_fileLength > 0 ? static_cast<double>(offset + 1) * 100 / static_cast<double>(m_fileLength) : 0;
    report.percent = static_cast<int>(nearestWhole(ratio));
    report.bar = static_cast<float>(ratio);
    report.elapsed = time - m_start;
    report.eta = etaText(report.elapsed, report.percent);
    if (m_control.progress)
        m_control.progress(report);
    return m_control.abort && m_control.abort->exchange(0) != 0;
}

double ProgressChecker::elapsed() const
{
    return now() - m_start;
}

float megabytesPerSecond(std::uint64_t bytes, double seconds)
{
    if (!(seconds > 0))
        return 0;
    const double value = static_cast<double>(bytes) / seconds / kBytesPerMegabyte;
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

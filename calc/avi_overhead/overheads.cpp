#include "calc/avi_overhead/overheads.h"

#include "core/tv_systems.h"

#include <cmath>

namespace {

constexpr double kRecordBytes = 24; // one AVI index/chunk record
constexpr double kBytesPerKilobyte = 1024;
constexpr double kMillisecondsPerSecond = 1000;

// A non-number becomes the plain text of its leading value, so that the checks read a number.
std::string numberText(std::string_view text, const NumberFormat& format)
{
    if (isNumeric(text, format))
        return std::string(text);
    return plainText(leadingValue(text, format), format);
}

std::string boundedWhole(std::string_view text, double lower, double upper, const NumberFormat& format)
{
    double value = fieldNumber(numberText(text, format), format);
    if (value < lower)
        value = lower;
    if (value > upper)
        value = upper;
    return plainText(std::fabs(floorOf(value)), format);
}

} // namespace

short tvSystemOfMode(short interlMode)
{
    return static_cast<short>(interlMode - kInterlPal);
}

short openingInterlMode(short interlMode, short tvSystem)
{
    if (interlMode < kInterlPal)
        return kInterlByTime;
    if (tvSystem < 0 || tvSystem > 2)
        return kInterlPal;
    return static_cast<short>(tvSystem + kInterlPal);
}

double videoFrameOverhead(short tvSystem)
{
    return kRecordBytes * tvSystemFrameRate(tvSystem) / kBytesPerKilobyte;
}

double interleaveOverheadForPeriod(double periodMs)
{
    // (24000 ÷ 1024) ÷ period: 24 bytes a chunk, 1000 ÷ period chunks a second, in kilobytes.
    return (kRecordBytes * kMillisecondsPerSecond / kBytesPerKilobyte) / periodMs;
}

void computeOverheads(Settings& settings, const OverheadControls& controls, bool testInterleaveBox)
{
    settings.VideoOverhead = 0;
    settings.InterleaveOverhead = 0;
    // Read before a frame option below switches the video system.
    const short system = settings.TvSystem;
    if (controls.VOver)
        settings.VideoOverhead = videoFrameOverhead(system);
    if (testInterleaveBox && !controls.AOver)
        return;
    const auto framePeriodMs = [](double frames, double rate) { return frames * (kMillisecondsPerSecond / rate); };
    switch (controls.option) {
    case kInterlByTime:
        settings.InterlMode = kInterlByTime;
        settings.InterleaveOverhead = interleaveOverheadForPeriod(controls.Itime);
        break;
    case kInterlPal:
        settings.InterlMode = kInterlPal;
        settings.TvSystem = 0;
        settings.InterleaveOverhead =
            interleaveOverheadForPeriod(framePeriodMs(controls.Iframe1, tvSystemFrameRate(tvSystemOfMode(kInterlPal))));
        break;
    case kInterlNtscFilm:
        settings.InterlMode = kInterlNtscFilm;
        settings.TvSystem = 1;
        settings.InterleaveOverhead = interleaveOverheadForPeriod(
            framePeriodMs(controls.Iframe2, tvSystemFrameRate(tvSystemOfMode(kInterlNtscFilm))));
        break;
    case kInterlNtscVideo:
        settings.InterlMode = kInterlNtscVideo;
        settings.TvSystem = 2;
        settings.InterleaveOverhead = interleaveOverheadForPeriod(
            framePeriodMs(controls.Iframe3, tvSystemFrameRate(tvSystemOfMode(kInterlNtscVideo))));
        break;
    default: break;
    }
}

std::string cleanInterlTime(std::string_view text, const NumberFormat& format)
{
    return boundedWhole(text, kInterlTimeMinMs, kInterlTimeMaxMs, format);
}

std::string cleanInterlFrames(std::string_view text, const NumberFormat& format)
{
    return boundedWhole(text, kInterlFramesMin, kInterlFramesMax, format);
}

std::string indicatorText(double videoOverhead, double interleaveOverhead)
{
    return interleaveOverhead + videoOverhead <= 0 ? "OFF" : "ON";
}

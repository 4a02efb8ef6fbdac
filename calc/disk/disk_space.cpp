#include "calc/disk/disk_space.h"

#include "core/cleanup.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBitsPerByte = 8;
constexpr double kBytesPerKilobyte = 1024;
constexpr double kKilobytesPerMegabyte = 1024;
// kbps × seconds ÷ 8192 is megabytes: 8 bits per byte, 1024 kilobytes per megabyte.
constexpr double kKilobitsPerMegabyte = kBitsPerByte * kKilobytesPerMegabyte;
// A DivX 4.xx/5.xx kilobit is 1000 bits: 1 − 24/1024 of the 1024-bit kilobit.
constexpr double kNewCodecShrink = 0.0234375;

// 16-bit stereo: 2 channels × 2 bytes per sample, in bytes per second.
constexpr double kWav44BytesPerSecond = 44100 * 2 * 2;
constexpr double kWav48BytesPerSecond = 48000 * 2 * 2;

} // namespace

namespace disk {

double codecFactorFor(short divXVersion)
{
    return 1 - kNewCodecShrink * divXVersion;
}

double videoMegabytesFor(double bitrate, double codecFactor, double minutes)
{
    return ((bitrate * codecFactor) * kSecondsPerMinute) * minutes / kKilobitsPerMegabyte;
}

double audioRateFor(HdAudio mode, double otherBitrate)
{
    switch (mode) {
    case HdAudio::Wav44: return kWav44BytesPerSecond / kBytesPerKilobyte;
    case HdAudio::Wav48: return kWav48BytesPerSecond / kBytesPerKilobyte;
    case HdAudio::Other: break;
    }
    return otherBitrate / kBitsPerByte;
}

double totalMegabytes(double minutes, double audioRate, double videoMegabytes)
{
    return ((minutes * kSecondsPerMinute) * audioRate) / kKilobytesPerMegabyte + videoMegabytes;
}

void DiskSpace::recompute(const DiskFields& fields, const NumberFormat& format)
{
    const double minutes = fieldNumber(fields.MLength, format);
    setCodec(fields.DivX);
    if (fields.Video == 0)
        videoFromBitrate(fieldNumber(fields.Video1, format), minutes);
    else
        videoFromSize(fieldNumber(fields.Video2, format));
    audioFrom(fields.Audio, fieldNumber(fields.MP2, format));
    recomputeTotal(minutes);
}

std::string resultText(double total, const NumberFormat& format)
{
    // An overflowing total (a length or bitrate typed with a huge exponent) is no size to show.
    if (!std::isfinite(total) || !(total > 0))
        return {};
    return patternText(total, "#", format);
}

std::string resultTextForLength(double total, std::string_view lengthText, const NumberFormat& format)
{
    if (!(leadingValue(lengthText, format) > 0))
        return {};
    return resultText(total, format);
}

std::string cleanField(std::string_view text, const NumberFormat& format)
{
    return signFix(repairText(text, format), format);
}

std::string fillEmptyText(std::string_view text)
{
    if (text.empty())
        return "1";
    return std::string(text);
}

int optionIndex(double stored, int last)
{
    if (std::isnan(stored))
        return 0;
    return static_cast<int>(std::clamp(nearestWhole(stored), 0.0, static_cast<double>(last)));
}

const std::array<const char*, 16>& audioBitrateItems()
{
    static const std::array<const char*, 16> items{"0",   "32",  "64",  "96",  "112", "128", "160", "192",
                                                   "224", "256", "320", "384", "448", "512", "576", "640"};
    return items;
}

} // namespace disk

#include "calc/audio/audio_bitrate.h"

#include <array>
#include <cmath>

namespace audio {

namespace {

constexpr double kKilobytesPerMegabyte = 1024;
// One kilobyte per second is 1024 × 8 bits per second, 8.192 kbps at 1000 bits per kbps.
constexpr double kKbpsPerKilobytePerSecond = 8.192;

struct SuggestedStep {
    double lowerKbps; // the row holds rates from this bound up to the next row's bound
    const char* caption;
};

// The MPEG-1 Layer III bitrates from 32 to 320 kbps, highest first. There is no 80 kbps step: the
// 64 kbps row runs up to 96.
constexpr std::array<SuggestedStep, 13> kSuggestedSteps{{
    {320, "320kbps (Maximum)"},
    {256, "256kbps (Excellent)"},
    {224, "224kbps (Excellent)"},
    {192, "192kbps (Excellent)"},
    {160, "160kbps (Very Good)"},
    {128, "128kbps (Good)"},
    {112, "112kbps (Medium)"},
    {96, "96kbps (Poor)"},
    {64, "64kbps (Very Poor)"},
    {56, "56kbps (Very Poor)"},
    {48, "48kbps (Pathetic)"},
    {40, "40kbps (Pathetic)"},
    {32, "32kbps (Pathetic)"},
}};

} // namespace

std::optional<double> audioRateFor(double movieLength, double videoSize, double targetSize, double interleaveOverhead)
{
    const double seconds = movieLength * kSecondsPerMinute;
    if (seconds == 0)
        return std::nullopt;
    // The two sizes in kilobytes are subtracted first, then the chunk records of the whole running
    // time; what remains becomes kilobits and is spread over the running time.
    const double rate = (targetSize * kKilobytesPerMegabyte - videoSize * kKilobytesPerMegabyte -
                         interleaveOverhead * movieLength * kSecondsPerMinute) *
                        kKbpsPerKilobytePerSecond / (movieLength * kSecondsPerMinute);
    if (!std::isfinite(rate))
        return std::nullopt;
    return rate;
}

std::string suggestedBitrateText(double rate)
{
    if (!(rate > 0))
        return {};
    for (const SuggestedStep& step : kSuggestedSteps) {
        if (rate >= step.lowerKbps)
            return step.caption;
    }
    return "Inadequate Space";
}

std::string resultText(std::optional<double> rate, const NumberFormat& format)
{
    if (!rate || !(*rate > 0))
        return {};
    return patternText(*rate, "#", format);
}

std::string tidyFieldText(std::string_view text, const NumberFormat& format)
{
    return signFix(repairText(text, format), format);
}

AudioOutcome computeAudioBitrate(const AudioFields& fields, double interleaveOverhead, const NumberFormat& format,
                                 double storedLength)
{
    AudioOutcome out;
    out.fields.MLength = tidyFieldText(fields.MLength, format);
    out.fields.Source = tidyFieldText(fields.Source, format);
    out.fields.Target = tidyFieldText(fields.Target, format);
    // leadingValue of the empty text is 0, so an empty field counts as 0.
    out.MovieLength = fieldLength(out.fields.MLength, storedLength, format, leadingValue);
    out.VideoSize = leadingValue(out.fields.Source, format);
    out.TargetSize = leadingValue(out.fields.Target, format);
    out.rate = audioRateFor(out.MovieLength, out.VideoSize, out.TargetSize, interleaveOverhead);
    out.Result = resultText(out.rate, format);
    out.Qual = out.rate ? suggestedBitrateText(*out.rate) : std::string{};
    return out;
}

std::string fillEmptySize(std::string_view text)
{
    return text.empty() ? std::string("1") : std::string(text);
}

std::string fillEmptyLengthText(std::string_view text, const NumberFormat& format)
{
    std::string tidied = tidyFieldText(text, format);
    if (tidied.empty() || fieldNumber(tidied, format) == 0)
        return "1";
    return tidied;
}

SpinBound sizeBound(std::string_view otherText, const NumberFormat& format)
{
    const std::string tidied = tidyFieldText(otherText, format);
    if (tidied.empty())
        return std::nullopt;
    return nearestWhole(fieldNumber(tidied, format));
}

} // namespace audio

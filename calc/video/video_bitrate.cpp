#include "calc/video/video_bitrate.h"

#include "core/cleanup.h"
#include "core/movie_length.h"

#include <cmath>

namespace video {

namespace {

constexpr double kKilobytesPerMegabyte = 1024;
constexpr double kKilobitsPerMegabyte = 8192; // 1024-bit kilobits in a megabyte
constexpr double kBitsPerByte = 8;
constexpr double kBinaryPerDecimalKilobit = 1.024; // 1024 bits per kilobit against 1000
constexpr double kRateFactorStep = 0.024;

struct Band {
    double below; // the band holds rates under this edge
    const char* text;
};

// DivX 4/5, rates in units of 1024 bits per second.
constexpr std::array<Band, 7> kDivX45Bands{{{400, "Very Poor"},
                                            {600, "Poor"},
                                            {750, "Medium-Poor"},
                                            {950, "Average"},
                                            {1100, "Good"},
                                            {1500, "Very Good"},
                                            {2500, "Excellent"}}};
constexpr double kDivX45Top = 10000;

constexpr std::array<Band, 6> kDivX3Bands{{{500, "Very Poor"},
                                           {700, "Poor"},
                                           {900, "Medium-Poor"},
                                           {1100, "Average-Good"},
                                           {1500, "Very Good"},
                                           {2500, "Excellent"}}};
constexpr double kDivX3Top = 6000;

template <std::size_t N>
std::string bandOf(double rate, const std::array<Band, N>& bands, double top, const char* overTop)
{
    // A rate that is not a number shows no band, like one of 0.
    if (!(rate > 0))
        return {};
    for (const Band& band : bands) {
        if (rate < band.below)
            return band.text;
    }
    return rate <= top ? "Maximum" : overTop;
}

// Repair, then sign fix: the clean-up every input of the window gets.
std::string tidy(const std::string& text, const NumberFormat& format)
{
    return signFix(repairText(text, format), format);
}

} // namespace

double rateFactorFor(short divXVersion)
{
    return divXVersion * kRateFactorStep + 1;
}

BitrateFigures computeVideoBitrate(const BitrateInputs& in)
{
    BitrateFigures out;
    const double L = in.MovieLength;
    if (!(L > 0))
        return out;
    const double O = in.Overhead;
    const double seconds = L * kSecondsPerMinute;
    // Kilobytes of all CDs, less the extra material and the overhead of the whole running time, as a
    // rate in 1024-bit kilobits per second; less the audio in the same unit; in the codec's unit.
    out.VideoBitrate = ((in.CDCapacity * kKilobytesPerMegabyte * in.CDCount - in.ExtraMaterial * kKilobytesPerMegabyte -
                         O * L * kSecondsPerMinute) *
                            kBitsPerByte / seconds -
                        in.AudioBitrate / kBinaryPerDecimalKilobit) *
                       in.rateFactorFor;
    out.VideoSize = L * kSecondsPerMinute * out.VideoBitrate / kKilobitsPerMegabyte / in.rateFactorFor;
    out.AudioSize = in.AudioBitrate / kBinaryPerDecimalKilobit * seconds / kKilobitsPerMegabyte;
    out.OverheadSize = O * L * kSecondsPerMinute / kKilobytesPerMegabyte;
    return out;
}

namespace {

// A figure beyond the range of a double (from a pasted 1E400) is no figure at all.
bool shown(double value)
{
    return value > 0 && std::isfinite(value);
}

} // namespace

std::string bitrateText(double videoBitrate, const NumberFormat& format)
{
    if (!shown(videoBitrate))
        return {};
    return patternText(videoBitrate, "#", format);
}

std::string sizeText(double megabytes, const NumberFormat& format)
{
    if (!shown(megabytes))
        return {};
    return patternText(megabytes, "#.0", format) + "MB";
}

std::optional<std::string> qualityBand(double rate1024, short divXVersion)
{
    switch (divXVersion) {
    case 1: return bandOf(rate1024, kDivX45Bands, kDivX45Top, "Max. setting is 10000");
    case 0: return bandOf(rate1024, kDivX3Bands, kDivX3Top, "Max. setting is 6000");
    default: return std::nullopt;
    }
}

std::optional<std::string> qualityText(double videoBitrate, double rateFactor, short divXVersion)
{
    return qualityBand(videoBitrate / rateFactor, divXVersion);
}

void fillEmptyFields(VideoFields& f, int exempt)
{
    const auto fill = [exempt](std::string& text, int code, const char* fallback) {
        if (code != exempt && text.empty())
            text = fallback;
    };
    fill(f.Audio, kFillAudio, "0");
    fill(f.Capacity, kFillCapacity, "1");
    fill(f.CDs, kFillCDs, "1");
    fill(f.Extra, kFillExtra, "0");
    fill(f.time.MLength, kFillLength, "1");
}

void computeVideoFields(VideoFields& f, Settings& s, double rateFactor, bool secondsTyping, const NumberFormat& format)
{
    f.Audio = tidy(f.Audio, format);
    s.AudioBitrate = leadingValue(f.Audio, format);
    f.Capacity = tidy(f.Capacity, format);
    s.CDCapacity = leadingValue(f.Capacity, format);
    f.CDs = tidy(f.CDs, format);
    s.CDCount = toInteger16(leadingValue(f.CDs, format)); // held at 32767 beyond 16 bits
    f.Extra = tidy(f.Extra, format);
    s.ExtraMaterial = leadingValue(f.Extra, format);

    TimeFields& t = f.time;
    t.MLength = repairText(t.MLength, format);
    if (!t.MLength.empty()) {
        // Made positive before the time fields are written from it, so that they never show a
        // negative running time beside a positive length.
        if (leadingValue(t.MLength, format) < 0)
            t.MLength = plainText(leadingValue(t.MLength, format) * -1, format);
        timeFromLength(t, s.MovieLength, secondsTyping, format);
        s.MovieLength = fieldLength(t.MLength, s.MovieLength, format);
    }

    BitrateInputs in;
    in.AudioBitrate = s.AudioBitrate;
    in.CDCapacity = s.CDCapacity;
    in.CDCount = s.CDCount;
    in.ExtraMaterial = s.ExtraMaterial;
    in.MovieLength = s.MovieLength;
    in.Overhead = s.InterleaveOverhead + s.VideoOverhead;
    in.rateFactorFor = rateFactor;
    const BitrateFigures figures = computeVideoBitrate(in);

    f.Result = bitrateText(figures.VideoBitrate, format);
    f.Stat[0] = sizeText(figures.VideoSize, format);
    f.Stat[1] = sizeText(figures.AudioSize, format);
    f.Stat[2] = sizeText(figures.OverheadSize, format);
    if (auto quality = qualityText(figures.VideoBitrate, rateFactor, s.DivXVersion))
        f.Qual = *quality;
}

} // namespace video

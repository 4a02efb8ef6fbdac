#include "calc/resolution/resolution.h"

#include <cmath>

namespace resolution {

namespace {

// Rounded at the given decimal, a tie going to the even digit.
double roundToDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return nearestWhole(value * scale) / scale;
}

// round(quotient) steps of the increment, as a double so that a huge quotient cannot overflow.
double onIncrement(double quotient, int increment)
{
    return nearestWhole(quotient) * increment;
}

constexpr int kRatioDecimals = 3;
constexpr int kErrorDecimals = 2;
constexpr double kPercent = 100;
constexpr int kSingleDigits = 7; // significant digits of a single-precision value

} // namespace

int holdInRange(double value, PixelRange range)
{
    if (std::isnan(value) || value < range.minimum)
        return range.minimum;
    if (value > range.maximum)
        return range.maximum;
    return static_cast<int>(value);
}

int snapToIncrement(int value, int increment, PixelRange range)
{
    if (increment <= 0 || value % increment == 0)
        return holdInRange(value, range);
    return holdInRange(onIncrement(static_cast<double>(value) / increment, increment), range);
}

std::optional<int> heightFromWidth(int width, float targetAspect, int increment)
{
    if (targetAspect == 0 || increment <= 0)
        return std::nullopt;
    const double target = targetAspect;
    return holdInRange(onIncrement((width / target) / increment, increment), kHeightRange);
}

std::optional<int> widthFromHeight(int height, float targetAspect, int increment)
{
    if (targetAspect == 0 || increment <= 0)
        return std::nullopt;
    const double target = targetAspect;
    return holdInRange(onIncrement((target * height) / increment, increment), kWidthRange);
}

short validAspectMode(short mode)
{
    return (mode >= kAspectFree && mode <= kAspectCustom) ? mode : kDefaultAspectMode;
}

short validStdAspect(short index)
{
    return (index >= 0 && index < static_cast<short>(kStandardAspects.size())) ? index : kDefaultStdAspect;
}

float standardAspectValue(int index, float previous)
{
    if (index < 0 || index >= static_cast<int>(kStandardAspects.size()))
        return previous;
    return kStandardAspects[static_cast<std::size_t>(index)].value;
}

float customAspectValue(std::string_view text, const NumberFormat& format)
{
    return static_cast<float>(fieldNumber(text, format));
}

std::string cleanCustomAspect(std::string_view text, const NumberFormat& format)
{
    std::string cleaned(text);
    if (!isNumeric(cleaned, format))
        cleaned = plainText(leadingValue(cleaned, format), format);
    if (fieldNumber(cleaned, format) < 0)
        cleaned = plainText(-fieldNumber(cleaned, format), format);
    // Written in the user's format, so that with a decimal comma it reads back as 99.999 and not as
    // 99999 with a group separator.
    if (fieldNumber(cleaned, format) >= kCustomAspectCeiling)
        cleaned = plainText(kCustomAspectMaximum, format);
    return cleaned;
}

std::string aspectText(float value, const NumberFormat& format)
{
    return plainTextDigits(value, kSingleDigits, format);
}

ResolutionStats updateStats(int width, int height, float targetAspect, const NumberFormat& format)
{
    ResolutionStats stats;
    // Both factors are at most 720, so the 32-bit product cannot overflow.
    const int pixels = width * height;
    stats.pixels = plainText(pixels, format);

    const auto wholeBlocks = [](int pixelsAcross) {
        return pixelsAcross / kMacroblockPixels + (pixelsAcross % kMacroblockPixels != 0 ? 1 : 0);
    };
    stats.macroblocks = plainText(static_cast<double>(wholeBlocks(height)) * wholeBlocks(width), format);

    // The sliders never reach 0, so the height is never 0; a zero height shows no ratio at all.
    const double ratio = height != 0 ? roundToDecimals(static_cast<double>(width) / height, kRatioDecimals) : 0.0;
    stats.ratio = plainText(ratio, format);

    if (targetAspect == 0) {
        stats.error = "N/A";
    } else {
        // The error is taken from the ratio as displayed, already rounded to 3 decimals.
        const double shown = fieldNumber(stats.ratio, format);
        const double target = targetAspect;
        stats.error = plainText(roundToDecimals(shown / target * kPercent - kPercent, kErrorDecimals), format) + "%";
    }
    return stats;
}

} // namespace resolution

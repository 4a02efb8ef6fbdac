/*
 * Cleans the text of number fields, holds values under a limit and moves spin values by one. The
 * text steps read a number with the conversion routines and write it back with plainText;
 * limitWhenOver hands over to limitAlways, which shrinks through shrinkToLimit. No state is kept
 * between calls.
 */
#include "core/cleanup.h"

#include <cmath>

std::string repairText(std::string_view text, const NumberFormat& format)
{
    // "12." already counts as numeric, so a half-typed decimal keeps its point; a lone "-" does
    // not and becomes 0.
    if (text.empty() || isNumeric(text, format))
        return std::string(text);
    return plainText(std::fabs(leadingValue(text, format)), format);
}

std::string signFix(std::string_view text, const NumberFormat& format)
{
    if (text.empty())
        return {};
    const double v = fieldNumber(text, format);
    if (v < 0)
        return plainText(v * -1, format);
    // Returned as typed, so 1.50 keeps its last zero.
    return std::string(text);
}

std::string absoluteWholeText(std::string_view text, const NumberFormat& format)
{
    if (text.empty())
        return {};
    return plainText(std::fabs(floorOf(fieldNumber(text, format))), format);
}

std::string wholeText(std::string_view text, const NumberFormat& format)
{
    if (text.empty())
        return {};
    return plainText(floorOf(fieldNumber(text, format)), format);
}

std::string limitAlways(std::string_view text, double limit, const NumberFormat& format)
{
    if (text.empty())
        return {};
    double v = leadingValue(text, format);
    // With a limit of 700, 8000 passes through 800 and ends at 80.
    shrinkToLimit(v, limit);
    return plainText(v, format);
}

std::string limitWhenOver(std::string_view text, double limit, const NumberFormat& format)
{
    if (text.empty() || !(leadingValue(text, format) > limit))
        return std::string(text);
    return limitAlways(text, limit, format);
}

void shrinkToLimit(double& value, double limit)
{
    value = leadingValue(plainText(value));
    // A value above the limit shrinks by tenths; it reaches any limit of 0 or more, and stops at 0
    // below a negative one.
    while (value > limit && value != 0)
        value /= 10;
}

SpinBound boundFromText(std::string_view text, const NumberFormat& format)
{
    // fieldNumber reads a text without digits as 0, which would act as a real bound.
    if (!isNumeric(text, format))
        return std::nullopt;
    return fieldNumber(text, format);
}

double stepUp(double value, SpinBound upper)
{
    if (!upper)
        return value + 1;
    if (value >= *upper)
        return *upper;
    // With an upper bound of 10, 9 moves to 10 but 9.5 stays, since 10.5 would pass it.
    if (value + 1 > *upper)
        return value;
    return value + 1;
}

double stepDown(double value, SpinBound lower)
{
    if (!lower)
        return value - 1;
    if (value <= *lower)
        return *lower;
    if (value - 1 < *lower)
        return value;
    return value - 1;
}

std::string quotedName(std::string_view text)
{
    const std::size_t p1 = text.find('\'');
    if (p1 == std::string_view::npos)
        return {};
    const std::size_t p2 = text.find('\'', p1 + 1);
    if (p2 == std::string_view::npos)
        return {};
    return std::string(text.substr(p1 + 1, p2 - p1 - 1));
}

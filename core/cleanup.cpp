#include "core/cleanup.h"

#include <cmath>

std::string Repair(std::string_view text, const NumberFormat& format)
{
    if (text.empty() || IsNumeric(text, format))
        return std::string(text);
    return PlainText(std::fabs(LeadingValue(text, format)), format);
}

std::string SignFix(std::string_view text, const NumberFormat& format)
{
    if (text.empty())
        return {};
    const double v = FieldNumber(text, format);
    if (v < 0)
        return PlainText(v * -1, format);
    return std::string(text);
}

std::string AbsoluteWhole(std::string_view text, const NumberFormat& format)
{
    if (text.empty())
        return {};
    return PlainText(std::fabs(Floor(FieldNumber(text, format))), format);
}

std::string Whole(std::string_view text, const NumberFormat& format)
{
    if (text.empty())
        return {};
    return PlainText(Floor(FieldNumber(text, format)), format);
}

std::string LimitAlways(std::string_view text, double limit, const NumberFormat& format)
{
    if (text.empty())
        return {};
    double v = LeadingValue(text, format);
    ShrinkToLimit(v, limit);
    return PlainText(v, format);
}

std::string LimitWhenOver(std::string_view text, double limit, const NumberFormat& format)
{
    if (text.empty() || !(LeadingValue(text, format) > limit))
        return std::string(text);
    return LimitAlways(text, limit, format);
}

void ShrinkToLimit(double& value, double limit)
{
    value = LeadingValue(PlainText(value));
    // A value above the limit shrinks by tenths; it reaches any limit of 0 or more, and stops at 0
    // below a negative one.
    while (value > limit && value != 0)
        value /= 10;
}

SpinBound BoundFromText(std::string_view text, const NumberFormat& format)
{
    if (!IsNumeric(text, format))
        return std::nullopt;
    return FieldNumber(text, format);
}

double StepUp(double value, SpinBound upper)
{
    if (!upper)
        return value + 1;
    if (value >= *upper)
        return *upper;
    if (value + 1 > *upper)
        return value;
    return value + 1;
}

double StepDown(double value, SpinBound lower)
{
    if (!lower)
        return value - 1;
    if (value <= *lower)
        return *lower;
    if (value - 1 < *lower)
        return value;
    return value - 1;
}

std::string QuotedName(std::string_view text)
{
    const std::size_t p1 = text.find('\'');
    if (p1 == std::string_view::npos)
        return {};
    const std::size_t p2 = text.find('\'', p1 + 1);
    if (p2 == std::string_view::npos)
        return {};
    return std::string(text.substr(p1 + 1, p2 - p1 - 1));
}

#include "core/movie_length.h"

namespace {

constexpr double kSecondsPerMinute = 60;

} // namespace

std::string MovieLengthText(double minutes, const NumberFormat& format)
{
    return PatternText(minutes, Floor(minutes) == minutes ? "#" : "#0.###", format);
}

double FieldLength(std::string_view text, double movieLength, const NumberFormat& format, FieldReader read)
{
    if (!text.empty() && text == MovieLengthText(movieLength, format))
        return movieLength;
    return read(text, format);
}

double StepLength(std::string_view text, double& movieLength, bool up, SpinBound bound, const NumberFormat& format)
{
    const auto step = [up, bound](double value) { return up ? StepUp(value, bound) : StepDown(value, bound); };
    const double shown = FieldNumber(text, format);
    const double length = FieldLength(text, movieLength, format);
    if (length == shown)
        return step(shown); // the text is the whole length, as the user typed it
    movieLength = step(length);
    return FieldNumber(MovieLengthText(movieLength, format), format);
}

double WholeFrames(double minutes, double frameRate)
{
    return Floor(LeadingValue(PlainText(minutes * kSecondsPerMinute * frameRate)));
}

#include "core/movie_length.h"

#include <cmath>

std::string movieLengthText(double minutes, const NumberFormat& format)
{
    return patternText(minutes, floorOf(minutes) == minutes ? "#" : "#0.###", format);
}

double fieldLength(std::string_view text, double movieLength, const NumberFormat& format, FieldReader read)
{
    if (!text.empty() && text == movieLengthText(movieLength, format))
        return movieLength;
    return read(text, format);
}

double stepLength(std::string_view text, double& movieLength, bool up, SpinBound bound, const NumberFormat& format)
{
    const auto step = [up, bound](double value) { return up ? stepUp(value, bound) : stepDown(value, bound); };
    const double shown = fieldNumber(text, format);
    const double length = fieldLength(text, movieLength, format);
    // movieLength is not written on this path; the step reaches the caller only as the return
    // value.
    if (length == shown)
        return step(shown); // the text is the whole length, as the user typed it
    movieLength = step(length);
    return fieldNumber(movieLengthText(movieLength, format), format);
}

double wholeFrames(double minutes, double frameRate)
{
    return floorOf(leadingValue(plainText(minutes * kSecondsPerMinute * frameRate)));
}

double openingMovieLength(double minutes)
{
    return std::isfinite(minutes) && minutes > 0 ? minutes : kShortestMovieMinutes;
}

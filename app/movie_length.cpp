/*
 * Chooses between two number patterns by testing whether the minutes equal their own floor.
 */
#include "app/movie_length.h"

std::string MovieLengthText(double minutes, const NumberFormat& format)
{
    return PatternText(minutes, Floor(minutes) == minutes ? "#" : "#0.###", format);
}

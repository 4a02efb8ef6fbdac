#pragma once
// The movie length in minutes (the shared MovieLength) as the calculators' minutes fields show it,
// read it and step it, and the whole frames it holds.
//
// A minutes field shows at most three decimals, but MovieLength keeps the exact running time: the
// seconds typed in the video bitrate window's time fields (1:40:13 is 100.21666... minutes, shown as
// "100.217") must come back unchanged in every calculator, never as 13.02 seconds.

#include "core/cleanup.h"
#include "core/convert.h"

#include <string>
#include <string_view>

// Units of a running time.
inline constexpr double kSecondsPerMinute = 60;
inline constexpr double kMinutesPerHour = 60;
inline constexpr double kSecondsPerHour = 3600;

// Whole minutes without a separator ("100"), otherwise up to three decimals ("95.5", "1.235"); a
// length that rounds up to a whole keeps the separator ("100." for 99.9999).
std::string movieLengthText(double minutes, const NumberFormat& format);

// How a window reads the number of a field's text: fieldNumber, or leadingValue where the window
// reads the number at the start of the text.
using FieldReader = double (*)(std::string_view text, const NumberFormat& format);

// The length a movie-length field stands for: the stored MovieLength while the field shows exactly
// that length's own movieLengthText (the text is only its rounded form), else the field's number as
// read reads it. A length the user typed is thus taken as typed, and one merely shown stays exact.
double fieldLength(std::string_view text, double movieLength, const NumberFormat& format,
                   FieldReader read = fieldNumber);

// The shortest length a movie-length field's minus button steps down to, in minutes.
constexpr double kShortestMovieMinutes = 1;

// The stored length every calculator opens with: a hand-edited file may hold 0, a negative length
// or no number at all, and each of those opens as kShortestMovieMinutes.
double openingMovieLength(double minutes);

// One step of a minutes field's spin buttons (stepUp when up, else stepDown, with the bound). The
// step moves the length the field stands for: while the field shows MovieLength's own text, the exact
// running time moves by the minute and MovieLength takes it, so that typed seconds survive (1:40:13
// and a minute more is 1:41:13, not 1:41:13.02). Returns the number the field is to show: the stepped
// length as the field shows it.
double stepLength(std::string_view text, double& movieLength, bool up, SpinBound bound, const NumberFormat& format);

// The whole frames in the given minutes at frameRate (frames per second), minutes to seconds first and
// then seconds to frames. The product is rounded to 15 significant digits before it is cut to whole
// frames, so that a frame count turned into minutes and back gives the same count (29 frames at 25
// fps are 29, not 28.999999999999996 cut down to 28) and repeated recomputations never lose a frame.
double wholeFrames(double minutes, double frameRate);

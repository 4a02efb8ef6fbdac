#pragma once
// A running time typed as hours, minutes and seconds: the limits and clean-up steps of those three
// fields, written once for every window that has them (the video bitrate window, the quick converter).
//
// The running time of the video bitrate window, held in four texts: whole hours (Time1), whole
// minutes (Time2), seconds with decimals (Time3) and the length in minutes (MLength). Editing a time
// field rewrites the minutes field and MovieLength (lengthFromTime); every recompute rewrites the
// time fields from the minutes field (timeFromLength), except the seconds while they are typed.
//
// MLength shows at most three decimals, but MovieLength keeps the exact running time: as long as
// MLength still shows MovieLength's own text, MovieLength is the length (fieldLength of
// core/movie_length.h), so that the seconds the user typed come back unchanged ("13" stays 13.00,
// never 13.02).

#include "core/cleanup.h"
#include "core/convert.h"
#include "core/movie_length.h"

#include <string>
#include <string_view>

struct TimeFields {
    std::string Time1;   // whole hours
    std::string Time2;   // whole minutes
    std::string Time3;   // seconds with decimals
    std::string MLength; // minutes
};

// Largest values the time fields hold; a longer number is shrunk by tenths (1234 hours become 123.4).
constexpr double kHoursLimit = 999;
constexpr double kMinutesLimit = 99;
constexpr double kSecondsLimit = 99.999;

// Codes of completeClockFields: the field left as it is when empty.
enum TimeFieldExempt : int { kExemptNone = 0, kExemptHours = 2, kExemptMinutes = 3, kExemptSeconds = 4 };

// Steps on one time field's text, as the window's events run them. Key press steps see the text
// before the typed character enters it.
std::string hoursKeyPressText(std::string_view text, const NumberFormat& format);   // repair; limit 999; whole
std::string minutesKeyPressText(std::string_view text, const NumberFormat& format); // repair; |whole|; limit 99; whole
std::string secondsKeyPressText(std::string_view text, const NumberFormat& format); // repair; limit when over 99.999
std::string hoursKeyUpText(std::string_view text, const NumberFormat& format); // repair; sign fix; limit 999; whole
std::string secondsKeyUpText(std::string_view text,
                             const NumberFormat& format); // repair; sign fix; limit when over 99.999
std::string secondsMouseUpText(std::string_view text, const NumberFormat& format); // limit when over 99.999
// The seconds as the field shows them once the focus has left it: "00.00" (5.5 shows 05.50).
std::string secondsText(std::string_view text, const NumberFormat& format);

// Tidies the time fields, sets MovieLength to the exact running time they give and MLength to its
// text; a running time of 0 becomes 1 minute. The caller recomputes the window afterwards.
void lengthFromTime(TimeFields& fields, double& movieLength, const NumberFormat& format);
// The same for a window that takes any running time: a time of 0 stays 0 and the fields as typed.
void lengthFromTimeAsTyped(TimeFields& fields, double& minutes, const NumberFormat& format);

// Rewrites hours and minutes from the length; reduces seconds of 60 or more modulo 60 (the minute is
// already counted in the length); rewrites the seconds in "00.00" form unless they are being typed.
// A minutes text of 0 becomes "1".
void timeFromLength(TimeFields& fields, double movieLength, bool secondsTyping, const NumberFormat& format);

// The running time in minutes that hours, minutes and seconds texts give: h × 60 + m + s ÷ 60.
double clockMinutes(std::string_view hours, std::string_view minutes, std::string_view seconds,
                    const NumberFormat& format);

// Makes the hours, minutes and seconds texts whole (seconds keep decimals, and a seconds text that
// ends in the decimal separator is left to be typed on), fills the empty ones (but the exempt one) with
// "0" and carries minutes and seconds above 60 into the next field (exactly 60 stays). Recomputes nothing.
void completeClockFields(std::string& hours, std::string& minutes, std::string& seconds, int exempt,
                         const NumberFormat& format);
// The same on the video bitrate window's time fields.
void completeTimeFields(TimeFields& fields, int exempt, const NumberFormat& format);

#pragma once
// Values typed on the command line, read strictly: a script's typing mistake is refused with a
// message that names the option and says why (a UsageError), never repaired as the windows repair a
// field. Numbers are read with a period whatever the locale.

#include <string>
#include <string_view>

namespace cli {

// Digits with an optional sign, one period and an exponent ("25", "23.976", "-1", "1e3"); blanks,
// commas and anything after the number are refused, as are infinities and NaN.
double numberValue(std::string_view option, std::string_view text);
// The same within [lowest, highest].
double numberInRange(std::string_view option, std::string_view text, double lowest, double highest);
// A whole number within [lowest, highest].
double wholeInRange(std::string_view option, std::string_view text, double lowest, double highest);

// A running time: "h:mm:ss", "m:ss" or seconds, each part a number (the last may have decimals);
// minutes and seconds after a larger part are below 60.
struct RunningTime {
    double hours = 0;
    double minutes = 0;
    double seconds = 0;
};
RunningTime runningTimeValue(std::string_view option, std::string_view text);

// The text in lower case with everything but letters, digits and "+" dropped, so that "E-AC-3",
// "eac3" and "E-AC3" compare equal.
std::string nameKey(std::string_view text);

// The text between the start and the first ':' and after it; a UsageError names the form wanted
// when there is no ':'.
std::pair<std::string, std::string> splitPair(std::string_view option, std::string_view text, std::string_view form);

} // namespace cli

#pragma once
// Text and number conversions shared by every window. Fields hold text; every computation reads a
// field's text through these functions and writes numbers back as text through them.
//
// The user's decimal and group separators are parameters (the windows pass the system locale's), so
// that the logic stays independent of any toolkit and is tested with "." and with ",". The settings
// file always uses the default format (a period, no groups).

#include <string>
#include <string_view>

struct NumberFormat {
    std::string decimal = ".";
    std::string group = ",";
};

// The format of the settings file and of every text that must not depend on the locale.
inline const NumberFormat& periodFormat()
{
    static const NumberFormat format{".", ","};
    return format;
}

// The number formed by the longest start of the text that reads as a number. Blanks are skipped; the
// decimal point is a period or the user's decimal separator; an exponent is "E" or "D" followed by
// digits. A text with no such start gives 0. Beyond the range of a double the value is held at the
// largest finite double of its sign, so that a pasted 1E400 never turns into infinity.
double leadingValue(std::string_view text, const NumberFormat& format = periodFormat());

// True when the whole text, apart from blanks at either end, is a number in the user's format:
// optional sign, digits with group separators between groups of three, at most one decimal separator,
// optional exponent. The empty text is not numeric. As in the leading value, the period is a decimal
// point whatever the locale, so a locale whose group separator is the period has none here: every
// text then reads as the same number through the leading value, the numeric test and the field
// number ("12.5" is 12.5 in a comma locale, not 125).
bool isNumeric(std::string_view text, const NumberFormat& format);

// The text read as a number in the user's format. Meant for texts that passed isNumeric or that the
// program wrote itself; any other text gives its leading value, so it never fails.
double fieldNumber(std::string_view text, const NumberFormat& format);

// Rounded to the nearest whole number, a tie going to the even one (60.5 gives 60, 61.5 gives 62).
double nearestWhole(double value);

// The largest whole number not above the value.
double floorOf(double value);

// At most 15 significant digits, no trailing zeros or separator, exponent form ("1E+15",
// "9.5367431640625E-07") when the decimal exponent is 15 or more or below -4.
std::string plainText(double value, const NumberFormat& format = periodFormat());
// The same with another number of significant digits (7 for single-precision values); the exponent
// form then starts at that many digits.
std::string plainTextDigits(double value, int significant, const NumberFormat& format = periodFormat());

// A digit pattern: "#" an optional digit, "0" a compulsory one, "." the decimal separator. Rounds half
// away from zero to the pattern's places. "#" shows 0 as the empty text, "#0.###" shows 2 as "2.",
// "#.0" shows 0.5 as ".5", "00.00" shows 5.5 as "05.50".
std::string patternText(double value, std::string_view pattern, const NumberFormat& format = periodFormat());

// Whole numbers convert to 16-bit and 32-bit fields through these: rounding ties to even, then held
// inside the type's range instead of overflowing.
short toInteger16(double value);
int toInteger32(double value);

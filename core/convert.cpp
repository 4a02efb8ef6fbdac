#include "core/convert.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isExponentLetter(char c)
{
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

bool startsWithAt(std::string_view text, std::size_t pos, std::string_view what)
{
    return !what.empty() && text.substr(pos, what.size()) == what;
}

// For a clean number text that std::from_chars found out of range: whether its magnitude is above
// the range (rather than below it). Its decimal exponent is the exponent written plus the position
// of the first significant digit relative to the point.
bool tooLargeForDouble(std::string_view clean)
{
    const std::size_t e = clean.find('e');
    const std::string_view mantissa = clean.substr(0, e);
    long long written = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = clean.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        // An exponent too long for 64 bits is far beyond either end of the range anyway; held well
        // inside 64 bits, so that adding the digits' position below cannot overflow.
        constexpr long long kFarExponent = std::numeric_limits<long long>::max() / 4;
        if (std::from_chars(digits.data(), digits.data() + digits.size(), written).ec != std::errc{} ||
            written > kFarExponent)
            written = kFarExponent;
        if (negative)
            written = -written;
    }
    const std::size_t point = mantissa.find('.');
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return false;
    const long long wholeEnd = static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point);
    long long position =
        wholeEnd - static_cast<long long>(first); // digits before the point, from the first significant one
    if (point != std::string_view::npos && first > point)
        position = wholeEnd - static_cast<long long>(first) + 1;
    return written + position > 0;
}

// A clean "[-]digits[.digits][e[+-]digits]" text read as a double, held inside the finite range.
// std::from_chars reads the period whatever the process's C locale is (strtod would follow
// LC_NUMERIC, which Qt sets from the environment: under a comma locale it stops at the period).
double parseClean(const std::string& clean)
{
    if (clean.empty())
        return 0.0;
    const char* first = clean.data();
    const char* last = clean.data() + clean.size();
    double v = 0.0;
    const auto [end, error] = std::from_chars(first, last, v, std::chars_format::general);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: the largest finite double of its sign, or zero.
        const bool negative = clean.front() == '-';
        return tooLargeForDouble(clean) ? (negative ? -DBL_MAX : DBL_MAX) : (negative ? -0.0 : 0.0);
    }
    if (error != std::errc{})
        return 0.0;
    return v;
}

// The value's significant decimal digits (trailing zeros kept) and the decimal exponent of the
// first digit, for a finite non-zero magnitude. std::to_chars writes the same digits as printf's
// "%.*e" but never a locale's decimal separator.
void significantDigits(double magnitude, std::string& digits, int& exponent, int significant = 15)
{
    char buf[64];
    const auto written =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, significant - 1);
    // buf: d.dddddddddddddde+XX
    digits.clear();
    const char* p = buf;
    for (; p != written.ptr && *p != 'e'; ++p) {
        if (isDigit(*p))
            digits.push_back(*p);
    }
    exponent = 0;
    if (p != written.ptr && *p == 'e') {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        std::from_chars(p, written.ptr, exponent);
        if (negative)
            exponent = -exponent;
    }
}

double sanitize(double value)
{
    if (std::isnan(value))
        return 0.0;
    if (std::isinf(value))
        return std::copysign(DBL_MAX, value);
    return value;
}

} // namespace

double leadingValue(std::string_view text, const NumberFormat& format)
{
    std::string clean;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(text[i]))
            ++i;
    };
    skipBlanks();
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-')
            clean.push_back('-');
        ++i;
    }
    bool anyDigit = false;
    bool pointSeen = false;
    while (true) {
        skipBlanks();
        if (i >= n)
            break;
        if (isDigit(text[i])) {
            clean.push_back(text[i]);
            anyDigit = true;
            ++i;
        } else if (!pointSeen && text[i] == '.') {
            clean.push_back('.');
            pointSeen = true;
            ++i;
        } else if (!pointSeen && startsWithAt(text, i, format.decimal)) {
            clean.push_back('.');
            pointSeen = true;
            i += format.decimal.size();
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0.0;
    // An exponent counts only when digits follow its letter (and optional sign).
    if (i < n && isExponentLetter(text[i])) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        while (j < n && isBlank(text[j]))
            ++j;
        if (j < n && (text[j] == '-' || text[j] == '+')) {
            exponent.push_back(text[j]);
            ++j;
        }
        bool expDigit = false;
        while (j < n) {
            if (isBlank(text[j])) {
                ++j;
                continue;
            }
            if (!isDigit(text[j]))
                break;
            exponent.push_back(text[j]);
            expDigit = true;
            ++j;
        }
        if (expDigit)
            clean += exponent;
    }
    return parseClean(clean);
}

namespace {

// Parses a numeric text in the user's format into a clean period text; empty when not numeric.
std::string numericClean(std::string_view text, const NumberFormat& format)
{
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    std::string_view t = text.substr(b, e - b);
    std::string clean;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        if (t[i] == '-')
            clean.push_back('-');
        ++i;
    }
    // Whole part: digits, with group separators only between groups of exactly three digits.
    int groupDigits = 0;
    bool grouped = false;
    int wholeDigits = 0;
    while (i < t.size()) {
        if (isDigit(t[i])) {
            clean.push_back(t[i]);
            ++groupDigits;
            ++wholeDigits;
            ++i;
        } else if (startsWithAt(t, i, format.group) && format.group != format.decimal && format.group != ".") {
            if (groupDigits == 0 || (grouped && groupDigits != 3) || (!grouped && groupDigits > 3))
                return {};
            grouped = true;
            groupDigits = 0;
            i += format.group.size();
        } else {
            break;
        }
    }
    if (grouped && groupDigits != 3)
        return {};
    int fractionDigits = 0;
    // The period is a decimal point in every locale, as in the leading value.
    const std::size_t pointSize = startsWithAt(t, i, format.decimal) ? format.decimal.size()
                                  : (i < t.size() && t[i] == '.')    ? 1
                                                                     : 0;
    if (pointSize > 0) {
        clean.push_back('.');
        i += pointSize;
        while (i < t.size() && isDigit(t[i])) {
            clean.push_back(t[i]);
            ++fractionDigits;
            ++i;
        }
    }
    if (wholeDigits + fractionDigits == 0)
        return {};
    if (i < t.size() && isExponentLetter(t[i])) {
        clean.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+'))
            clean.push_back(t[i++]);
        int expDigits = 0;
        while (i < t.size() && isDigit(t[i])) {
            clean.push_back(t[i++]);
            ++expDigits;
        }
        if (expDigits == 0)
            return {};
    }
    if (i != t.size())
        return {};
    return clean;
}

} // namespace

bool isNumeric(std::string_view text, const NumberFormat& format)
{
    return !numericClean(text, format).empty();
}

double fieldNumber(std::string_view text, const NumberFormat& format)
{
    const std::string clean = numericClean(text, format);
    if (clean.empty())
        return leadingValue(text, format);
    return parseClean(clean);
}

double nearestWhole(double value)
{
    value = sanitize(value);
    return std::nearbyint(value); // the default rounding mode rounds ties to even
}

double floorOf(double value)
{
    return std::floor(sanitize(value));
}

std::string plainText(double value, const NumberFormat& format)
{
    return plainTextDigits(value, 15, format);
}

std::string plainTextDigits(double value, int significant, const NumberFormat& format)
{
    value = sanitize(value);
    if (value == 0.0)
        return "0";
    std::string digits;
    int exponent = 0;
    significantDigits(std::fabs(value), digits, exponent, significant);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    if (exponent >= significant || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += format.decimal;
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            out += '0';
        char exp[8];
        out.append(exp, std::to_chars(exp, exp + sizeof exp, magnitude).ptr);
        return out;
    }
    if (exponent < 0) {
        out += "0";
        out += format.decimal;
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
    } else {
        out.append(digits, 0, whole);
        out += format.decimal;
        out.append(digits, whole, std::string::npos);
    }
    return out;
}

std::string patternText(double value, std::string_view pattern, const NumberFormat& format)
{
    value = sanitize(value);
    const std::size_t point = pattern.find('.');
    const std::string_view wholePattern = pattern.substr(0, point);
    const std::string_view fractionPattern =
        point == std::string_view::npos ? std::string_view{} : pattern.substr(point + 1);
    std::size_t minWhole = 0;
    for (char c : wholePattern)
        minWhole += (c == '0');
    const std::size_t places = fractionPattern.size();
    std::size_t minFraction = 0;
    for (char c : fractionPattern)
        minFraction += (c == '0');

    // Fixed decimal digits of the value at 15 significant digits, then rounded half away from zero
    // in decimal, so that a value shown as 0.125 rounds like 0.125 and not like its binary neighbour.
    std::string whole = "0";
    std::string fraction;
    if (value != 0.0) {
        std::string digits;
        int exponent = 0;
        significantDigits(std::fabs(value), digits, exponent);
        if (exponent >= 0) {
            const std::size_t w = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= w) {
                whole = digits + std::string(w - digits.size(), '0');
            } else {
                whole = digits.substr(0, w);
                fraction = digits.substr(w);
            }
        } else {
            fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
    }
    if (fraction.size() < places + 1)
        fraction.append(places + 1 - fraction.size(), '0');
    const bool roundUp = fraction[places] >= '5';
    fraction.resize(places);
    if (roundUp) {
        std::string all = whole + fraction;
        std::size_t k = all.size();
        while (k > 0) {
            --k;
            if (all[k] == '9') {
                all[k] = '0';
            } else {
                ++all[k];
                break;
            }
            if (k == 0) {
                all.insert(all.begin(), '1');
                break;
            }
        }
        whole = all.substr(0, all.size() - places);
        fraction = all.substr(all.size() - places);
    }
    // Strip the leading zeros of the whole part down to the pattern's compulsory digits.
    std::size_t firstNonZero = whole.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        whole.clear();
    else
        whole.erase(0, firstNonZero);
    if (whole.size() < minWhole)
        whole.insert(0, minWhole - whole.size(), '0');
    while (fraction.size() > minFraction && fraction.back() == '0')
        fraction.pop_back();

    const bool allZero =
        whole.find_first_not_of('0') == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = (value < 0 && !allZero) ? "-" : "";
    out += whole;
    if (point != std::string_view::npos) {
        out += format.decimal;
        out += fraction;
    }
    return out;
}

short toInteger16(double value)
{
    const double v = nearestWhole(value);
    if (v < std::numeric_limits<short>::min())
        return std::numeric_limits<short>::min();
    if (v > std::numeric_limits<short>::max())
        return std::numeric_limits<short>::max();
    return static_cast<short>(v);
}

int toInteger32(double value)
{
    const double v = nearestWhole(value);
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

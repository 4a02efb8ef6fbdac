#include "core/time_fields.h"

#include "core/cleanup.h"

#include <cmath>

namespace {

// A seconds text that ends in the decimal point is being typed: it is left for the user to go on.
bool endsInPoint(std::string_view text, const NumberFormat& format)
{
    if (text.empty())
        return false;
    if (text.back() == '.')
        return true;
    return !format.decimal.empty() && text.size() >= format.decimal.size() &&
           text.substr(text.size() - format.decimal.size()) == format.decimal;
}

double number(std::string_view text, const NumberFormat& format)
{
    return fieldNumber(text, format);
}

std::string wholeOfLeading(std::string_view text, const NumberFormat& format)
{
    return plainText(floorOf(leadingValue(text, format)), format);
}

// Carries whole hours out of a minutes field above 60 (a field of exactly 60 keeps it).
void carryMinutes(std::string& hours, std::string& minutes, const NumberFormat& format)
{
    if (!(number(minutes, format) > kMinutesPerHour))
        return;
    const double whole = nearestWhole(number(minutes, format));
    hours = plainText(number(hours, format) + std::trunc(whole / kMinutesPerHour), format);
    minutes = plainText(std::fmod(whole, kMinutesPerHour), format);
}

} // namespace

std::string hoursKeyPressText(std::string_view text, const NumberFormat& format)
{
    std::string t = repairText(text, format);
    t = limitAlways(t, kHoursLimit, format);
    return wholeText(t, format);
}

std::string minutesKeyPressText(std::string_view text, const NumberFormat& format)
{
    std::string t = repairText(text, format);
    t = absoluteWholeText(t, format);
    t = limitAlways(t, kMinutesLimit, format);
    return wholeText(t, format);
}

std::string secondsKeyPressText(std::string_view text, const NumberFormat& format)
{
    return limitWhenOver(repairText(text, format), kSecondsLimit, format);
}

std::string hoursKeyUpText(std::string_view text, const NumberFormat& format)
{
    std::string t = repairText(text, format);
    t = signFix(t, format);
    t = limitAlways(t, kHoursLimit, format);
    return wholeText(t, format);
}

std::string secondsKeyUpText(std::string_view text, const NumberFormat& format)
{
    return limitWhenOver(signFix(repairText(text, format), format), kSecondsLimit, format);
}

std::string secondsMouseUpText(std::string_view text, const NumberFormat& format)
{
    return limitWhenOver(text, kSecondsLimit, format);
}

std::string secondsText(std::string_view text, const NumberFormat& format)
{
    return patternText(number(text, format), "00.00", format);
}

void lengthFromTime(TimeFields& f, double& movieLength, const NumberFormat& format)
{
    lengthFromTimeAsTyped(f, movieLength, format);
    if (movieLength == 0) {
        movieLength = 1;
        f.Time2 = "1";
        f.MLength = movieLengthText(1, format);
    }
}

void lengthFromTimeAsTyped(TimeFields& f, double& movieLength, const NumberFormat& format)
{
    if (!f.Time1.empty()) {
        f.Time1 = plainText(floorOf(std::fabs(leadingValue(f.Time1, format))), format);
        f.Time1 = limitAlways(f.Time1, kHoursLimit, format);
    }
    if (!f.Time2.empty()) {
        f.Time2 = plainText(floorOf(std::fabs(leadingValue(f.Time2, format))), format);
        f.Time2 = limitAlways(f.Time2, kMinutesLimit, format);
    }
    f.Time3 = limitWhenOver(repairText(f.Time3, format), kSecondsLimit, format);
    if (!f.Time3.empty() && !endsInPoint(f.Time3, format))
        f.Time3 = plainText(leadingValue(f.Time3, format), format); // 05.50 becomes 5.5

    movieLength = clockMinutes(f.Time1, f.Time2, f.Time3, format);
    f.MLength = movieLengthText(movieLength, format);
}

void timeFromLength(TimeFields& f, double movieLength, bool secondsTyping, const NumberFormat& format)
{
    if (number(f.MLength, format) == 0)
        f.MLength = "1";
    // Seconds at 15 significant digits, as the field shows them: the exact length times 60 may land
    // a hair below a whole minute, which must not drop the minute.
    double s = leadingValue(plainText(fieldLength(f.MLength, movieLength, format) * kSecondsPerMinute));
    f.Time1 = plainText(floorOf(s / kSecondsPerHour), format);
    s = s - number(f.Time1, format) * kSecondsPerHour;
    f.Time2 = plainText(floorOf(s / kSecondsPerMinute), format);
    if (!isNumeric(f.Time3, format))
        f.Time3 = plainText(leadingValue(f.Time3, format), format);
    // The length already counts these seconds as minutes; 60 itself is reduced too, or leaving the
    // field would count that minute a second time.
    if (number(f.Time3, format) >= kSecondsPerMinute)
        f.Time3 = plainText(std::fmod(nearestWhole(number(f.Time3, format)), kSecondsPerMinute), format);
    s = s - number(f.Time2, format) * kSecondsPerMinute;
    if (!f.Time3.empty() && !secondsTyping && isNumeric(f.Time3, format))
        f.Time3 = patternText(leadingValue(plainText(s)), "00.00", format);
}

double clockMinutes(std::string_view hours, std::string_view minutes, std::string_view seconds,
                    const NumberFormat& format)
{
    return (number(hours, format) * kMinutesPerHour + number(minutes, format)) +
           number(seconds, format) / kSecondsPerMinute;
}

void completeClockFields(std::string& hours, std::string& minutes, std::string& seconds, int exempt,
                         const NumberFormat& format)
{
    if (!hours.empty())
        hours = wholeOfLeading(hours, format);
    if (!minutes.empty())
        minutes = wholeOfLeading(minutes, format);
    if (!seconds.empty() && !endsInPoint(seconds, format))
        seconds = plainText(leadingValue(seconds, format), format);
    if (exempt != kExemptHours && hours.empty())
        hours = "0";
    if (exempt != kExemptMinutes) {
        if (minutes.empty())
            minutes = "0";
        carryMinutes(hours, minutes, format);
    }
    if (exempt != kExemptSeconds && seconds.empty())
        seconds = "0";
    // Only above 60: a field that holds exactly 60 keeps it. The fraction of a carried value is lost.
    if (exempt == kExemptSeconds || !(number(seconds, format) > kSecondsPerMinute))
        return;
    const double whole = nearestWhole(number(seconds, format));
    minutes = plainText(number(minutes, format) + std::trunc(whole / kSecondsPerMinute), format);
    seconds = plainText(std::fmod(whole, kSecondsPerMinute), format);
    carryMinutes(hours, minutes, format);
}

void completeTimeFields(TimeFields& f, int exempt, const NumberFormat& format)
{
    completeClockFields(f.Time1, f.Time2, f.Time3, exempt, format);
}

#include "calc/quick/time_frames.h"

#include "core/cleanup.h"

#include <cmath>

namespace {

constexpr int kExemptNone = 0;

constexpr double kHoursLimit = 999;
constexpr double kMinutesLimit = 99;
constexpr double kSecondsLimit = 99.999;
constexpr double kMinLimit = 10000;
constexpr double kFramesLimit = 3000000;

constexpr double kSecondsPerMinute = 60;
constexpr double kSecondsPerHour = 3600;
constexpr double kMinutesPerHour = 60;

constexpr double kPalRate = 25;
constexpr double kNtscFilmRate = 23.976;
constexpr double kNtscTvRate = 29.97;

double number(const std::string& text, const NumberFormat& format)
{
    return FieldNumber(text, format);
}

// Hours, minutes and seconds of a number of seconds; each step takes off what the field above shows.
void splitSeconds(QuickTimeFields& f, double seconds, const NumberFormat& format)
{
    f.Time1 = PlainText(Floor(seconds / kSecondsPerHour), format);
    seconds = seconds - number(f.Time1, format) * kSecondsPerHour;
    f.Time2 = PlainText(Floor(seconds / kSecondsPerMinute), format);
    seconds = seconds - number(f.Time2, format) * kSecondsPerMinute;
    f.Time3 = PatternText(seconds, "00.00", format);
}

// Minutes above 60 go into the hours as whole numbers.
void carryMinutes(QuickTimeFields& f, const NumberFormat& format)
{
    if (!(number(f.Time2, format) > kMinutesPerHour))
        return;
    const double m = NearestWhole(number(f.Time2, format));
    f.Time1 = PlainText(number(f.Time1, format) + std::trunc(m / kMinutesPerHour), format);
    f.Time2 = PlainText(std::fmod(m, kMinutesPerHour), format);
}

void chainFromTime(QuickTimeState& state, const NumberFormat& format)
{
    MinutesFromTime(state, format);
    FramesFromLength(state, state.FrameRate, format);
}

void chainFromMinutes(QuickTimeState& state, const NumberFormat& format)
{
    // While Min still shows the stored length's text (a click or a key that changed nothing), it
    // stands for that exact length, not for its three decimals. The time is written before the
    // frames cut the length to whole frames, so that it shows the length Min stands for.
    state.MovieLength = FieldLength(state.fields.Min, state.MovieLength, format);
    TimeFromMinutes(state, format);
    FramesFromLength(state, state.FrameRate, format);
}

void chainFromFrames(QuickTimeState& state, const NumberFormat& format)
{
    TimeFromFrames(state, state.FrameRate, format);
    MinutesFromTime(state, format);
}

std::string& textOf(QuickTimeFields& f, QuickTimeField field)
{
    switch (field) {
    case QuickTimeField::Time1:
        return f.Time1;
    case QuickTimeField::Time2:
        return f.Time2;
    case QuickTimeField::Time3:
        return f.Time3;
    case QuickTimeField::Min:
        return f.Min;
    case QuickTimeField::Frames:
        break;
    }
    return f.Frames;
}

} // namespace

double SystemFrameRate(int tvSystem)
{
    switch (tvSystem) {
    case 0:
        return kPalRate;
    case 1:
        return kNtscFilmRate;
    case 2:
        return kNtscTvRate;
    default:
        return 0;
    }
}

int OpeningSystem(int tvSystem)
{
    return SystemFrameRate(tvSystem) > 0 ? tvSystem : 0;
}

void FramesFromLength(QuickTimeState& state, double rate, const NumberFormat& format)
{
    if (!(rate > 0))
        return;
    state.fields.Frames = PlainText(WholeFrames(state.MovieLength, rate), format);
    state.MovieLength = number(state.fields.Frames, format) / rate / kSecondsPerMinute;
}

void TimeFromFrames(QuickTimeState& state, double rate, const NumberFormat& format)
{
    if (!(rate > 0))
        return;
    const double frames = number(state.fields.Frames, format);
    state.MovieLength = frames / rate / kSecondsPerMinute;
    splitSeconds(state.fields, frames / rate, format);
}

void TimeFromMinutes(QuickTimeState& state, const NumberFormat& format)
{
    splitSeconds(state.fields, FieldLength(state.fields.Min, state.MovieLength, format) * kSecondsPerMinute, format);
}

void MinutesFromTime(QuickTimeState& state, const NumberFormat& format)
{
    QuickTimeFields& f = state.fields;
    const double t = (number(f.Time1, format) * kMinutesPerHour + number(f.Time2, format)) +
                     number(f.Time3, format) / kSecondsPerMinute;
    state.MovieLength = t;
    f.Min = t == 0 ? "0" : MovieLengthText(t, format);
}

void CompleteFields(QuickTimeFields& f, QuickSizeFields& sizes, int exempt, const NumberFormat& format)
{
    if (!f.Time1.empty())
        f.Time1 = PlainText(Floor(LeadingValue(f.Time1, format)), format);
    if (!f.Time2.empty())
        f.Time2 = PlainText(Floor(LeadingValue(f.Time2, format)), format);
    // A text that ends in the separator is left for the user to go on typing.
    if (!f.Time3.empty() && f.Time3.back() != '.' && !f.Time3.ends_with(format.decimal))
        f.Time3 = PlainText(LeadingValue(f.Time3, format), format);
    FillEmptySizes(sizes);
    if (exempt != static_cast<int>(QuickTimeField::Time1) && f.Time1.empty())
        f.Time1 = "0";
    if (exempt != static_cast<int>(QuickTimeField::Time2)) {
        if (f.Time2.empty())
            f.Time2 = "0";
        carryMinutes(f, format);
    }
    if (exempt != static_cast<int>(QuickTimeField::Time3)) {
        if (f.Time3.empty())
            f.Time3 = "0";
        // Only above 60: a field that holds exactly 60 keeps it. The fraction of a carried value is lost.
        if (number(f.Time3, format) > kSecondsPerMinute) {
            const double s = NearestWhole(number(f.Time3, format));
            f.Time2 = PlainText(number(f.Time2, format) + std::trunc(s / kSecondsPerMinute), format);
            f.Time3 = PlainText(std::fmod(s, kSecondsPerMinute), format);
            carryMinutes(f, format);
        }
    }
    if (exempt != static_cast<int>(QuickTimeField::Min) && f.Min.empty())
        f.Min = "0";
    if (exempt != static_cast<int>(QuickTimeField::Frames) && f.Frames.empty())
        f.Frames = "0";
}

std::string FramesRepair(std::string_view text, const NumberFormat& format)
{
    if (text.empty() || IsNumeric(text, format))
        return std::string(text);
    return PlainText(Floor(std::fabs(LeadingValue(text, format))), format);
}

std::string DecimalTrim(std::string_view text, const NumberFormat& format)
{
    if (text.empty())
        return std::string(text);
    const double value = FieldNumber(text, format);
    if (value == 0)
        return std::string(text);
    const std::string six = PatternText(value, "#.######", format);
    const std::string five = PatternText(value, "#.#####", format);
    // A value below 0.000005 trims to a lone separator, which reads as 0.
    if (FieldNumber(six, format) != FieldNumber(five, format))
        return five;
    return std::string(text);
}

void TimeKeyPress(QuickTimeState& state, QuickTimeField field, const NumberFormat& format)
{
    std::string& text = textOf(state.fields, field);
    switch (field) {
    case QuickTimeField::Time1:
        text = Repair(text, format);
        text = LimitAlways(text, kHoursLimit, format);
        text = Whole(text, format);
        break;
    case QuickTimeField::Time2:
        text = Repair(text, format);
        text = AbsoluteWhole(text, format);
        text = LimitAlways(text, kMinutesLimit, format);
        text = Whole(text, format);
        break;
    case QuickTimeField::Time3:
        text = Repair(text, format);
        text = LimitWhenOver(text, kSecondsLimit, format);
        break;
    case QuickTimeField::Min:
        text = Repair(text, format);
        text = LimitWhenOver(text, kMinLimit, format);
        text = DecimalTrim(text, format);
        break;
    case QuickTimeField::Frames:
        text = LimitAlways(text, kFramesLimit, format);
        text = Whole(text, format);
        break;
    }
}

void TimeKeyRelease(QuickTimeState& state, QuickTimeField field, const NumberFormat& format)
{
    std::string& text = textOf(state.fields, field);
    switch (field) {
    case QuickTimeField::Time1:
        text = Repair(text, format);
        text = SignFix(text, format);
        text = LimitAlways(text, kHoursLimit, format);
        text = Whole(text, format);
        if (!text.empty())
            chainFromTime(state, format);
        break;
    case QuickTimeField::Time2:
        text = Repair(text, format);
        text = AbsoluteWhole(text, format);
        text = LimitAlways(text, kMinutesLimit, format);
        text = Whole(text, format);
        if (!text.empty())
            chainFromTime(state, format);
        break;
    case QuickTimeField::Time3:
        text = Repair(text, format);
        // A pasted negative number of seconds turns positive, as the hours do.
        text = SignFix(text, format);
        text = LimitWhenOver(text, kSecondsLimit, format);
        if (!text.empty())
            chainFromTime(state, format);
        break;
    case QuickTimeField::Min:
        text = Repair(text, format);
        text = SignFix(text, format);
        text = LimitWhenOver(text, kMinLimit, format);
        text = DecimalTrim(text, format);
        if (!text.empty())
            chainFromMinutes(state, format);
        break;
    case QuickTimeField::Frames:
        text = FramesRepair(text, format);
        // A pasted negative frame count turns positive.
        text = SignFix(text, format);
        text = LimitAlways(text, kFramesLimit, format);
        text = Whole(text, format);
        if (!text.empty())
            chainFromFrames(state, format);
        break;
    }
}

void TimeMouseDown(QuickTimeState& state, QuickSizeFields& sizes, QuickTimeField field, const NumberFormat& format)
{
    CompleteFields(state.fields, sizes, static_cast<int>(field), format);
    TimeKeyRelease(state, field, format);
}

void TimeMouseUp(QuickTimeState& state, QuickTimeField field, const NumberFormat& format)
{
    std::string& text = textOf(state.fields, field);
    switch (field) {
    case QuickTimeField::Time1:
    case QuickTimeField::Time2:
        break;
    case QuickTimeField::Time3:
        text = LimitWhenOver(text, kSecondsLimit, format);
        break;
    case QuickTimeField::Min:
        text = LimitWhenOver(text, kMinLimit, format);
        break;
    case QuickTimeField::Frames:
        text = LimitAlways(text, kFramesLimit, format);
        text = Whole(text, format);
        break;
    }
}

void TimeLostFocus(QuickTimeState& state, QuickSizeFields& sizes, QuickTimeField field, const NumberFormat& format)
{
    QuickTimeFields& f = state.fields;
    // Text pasted without a key (dropped into the field) has not been cleaned yet: it is repaired and
    // made positive before the completion reads it.
    switch (field) {
    case QuickTimeField::Time1:
    case QuickTimeField::Time2:
        break;
    case QuickTimeField::Time3:
        f.Time3 = SignFix(Repair(f.Time3, format), format);
        break;
    case QuickTimeField::Min:
        f.Min = SignFix(Repair(f.Min, format), format);
        break;
    case QuickTimeField::Frames:
        f.Frames = SignFix(FramesRepair(f.Frames, format), format);
        break;
    }
    CompleteFields(f, sizes, kExemptNone, format);
    switch (field) {
    case QuickTimeField::Time1:
    case QuickTimeField::Time2:
        break;
    case QuickTimeField::Time3:
        f.Time3 = PatternText(number(f.Time3, format), "00.00", format);
        break;
    case QuickTimeField::Min:
        // 0 shows as the empty text.
        f.Min = MovieLengthText(number(f.Min, format), format);
        break;
    case QuickTimeField::Frames:
        f.Frames = Whole(f.Frames, format);
        break;
    }
}

void SystemChosen(QuickTimeState& state, int tvSystem, const NumberFormat& format)
{
    state.FrameRate = SystemFrameRate(tvSystem);
    FramesFromLength(state, state.FrameRate, format);
}

void OpenTime(QuickTimeState& state, int tvSystem, const NumberFormat& format)
{
    state.FrameRate = SystemFrameRate(OpeningSystem(tvSystem));
    state.fields.Min = MovieLengthText(state.MovieLength, format);
    if (!state.fields.Min.empty()) {
        FramesFromLength(state, state.FrameRate, format);
        TimeFromFrames(state, state.FrameRate, format);
    }
}

double SizeMouseDown(QuickSizeFields& sizes, QuickTimeFields& time, SizeUnit field, const NumberFormat& format)
{
    CompleteFields(time, sizes, kExemptNone, format);
    return ConvertFrom(sizes, field, format);
}

double SizeLostFocus(QuickSizeFields& sizes, QuickTimeFields& time, SizeUnit field, double quickSize,
                     const NumberFormat& format)
{
    const std::string& text = field == SizeUnit::B    ? sizes.B
                              : field == SizeUnit::KB ? sizes.KB
                              : field == SizeUnit::MB ? sizes.MB
                                                      : sizes.GB;
    if (!text.empty() && !IsNumeric(text, format))
        quickSize = ConvertFrom(sizes, field, format);
    CompleteFields(time, sizes, kExemptNone, format);
    return quickSize;
}

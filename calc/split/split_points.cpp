#include "calc/split/split_points.h"

#include "core/cleanup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kSecondsPerMinute = 60;
constexpr double kSecondsPerHour = 3600;
constexpr double kPalRate = 25;
constexpr double kNtscFilmRate = 23.976;
constexpr double kNtscTvRate = 29.97;
constexpr int kTwoPartCells = 4;   // SetF(0)..SetF(3)
constexpr int kThreePartCells = 8; // SetF(0)..SetF(7)
// Whole numbers below this convert to 64-bit integers exactly enough for the key frame count.
constexpr double kInt64Bound = 9.0e18;

struct Reader {
    const NumberFormat& format;
    double number(const std::string& text) const { return FieldNumber(text, format); }
    double leading(const std::string& text) const { return LeadingValue(text, format); }
    std::string plain(double value) const { return PlainText(value, format); }
};

void emptyCells(SplitFields& fields, int count)
{
    for (int i = 0; i < count; ++i)
        fields.SetF[static_cast<std::size_t>(i)].clear();
}

// A cell whose number is below 0 (the end of a part shorter than one key frame step) stays empty.
void emptyNegativeCells(SplitFields& fields, int count, const Reader& read)
{
    for (int i = 0; i < count; ++i) {
        std::string& cell = fields.SetF[static_cast<std::size_t>(i)];
        if (read.number(cell) < 0)
            cell.clear();
    }
}

// The frame proportional to a part's share of the file, cut to whole frames, then moved down to a
// multiple of the key frame step.
double keyframeCut(double partSize, double frames, double aviSize, double step)
{
    return Floor(Floor(partSize * frames / aviSize) / step) * step;
}

// The key frame count: the whole frames divided by the step, the quotient cut toward zero. Counted in
// 64 bits so that a frame count derived from a very long movie still gives its true count.
std::string keyframeCount(double frames, double step, const Reader& read)
{
    const double whole = NearestWhole(frames);
    if (std::fabs(whole) < kInt64Bound && step < kInt64Bound) {
        const auto quotient = static_cast<std::int64_t>(whole) / static_cast<std::int64_t>(step);
        return read.plain(static_cast<double>(quotient));
    }
    return read.plain(std::trunc(whole / step));
}

// A split needs an AVI size above 0 and a key frame step of at least one frame; otherwise the cut
// would divide by zero and the ranges stay empty.
bool canCut(double aviSize, double step)
{
    return aviSize > 0 && step >= 1;
}

// The seconds left after the whole units (hours or minutes), between 0 and the unit. Taken exactly, so
// that it stays in range when the hours of an absurdly long movie show rounded to 15 digits; for any
// real movie it is the seconds less the hours (or minutes) shown.
double belowUnit(double seconds, double unit)
{
    const double rest = std::fmod(seconds, unit);
    return rest < 0 ? rest + unit : rest;
}

std::string& fieldOf(SplitFields& fields, int code)
{
    switch (code) {
    case kAVIsizeCode:
        return fields.AVIsize;
    case kSize1Code:
        return fields.Size1;
    default:
        return fields.Size2;
    }
}

} // namespace

short SplitSystemIndex(short tvSystem)
{
    return (tvSystem == 1 || tvSystem == 2) ? tvSystem : 0;
}

double SplitFrameRate(short tvSystem)
{
    switch (SplitSystemIndex(tvSystem)) {
    case 1:
        return kNtscFilmRate;
    case 2:
        return kNtscTvRate;
    default:
        return kPalRate;
    }
}

double SplitRoundedRate(double frameRate)
{
    return LeadingValue(PatternText(frameRate, "#"));
}

void CalcFramesAndDuration(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    SplitFields& f = state.fields;
    f.Frames = read.plain(WholeFrames(settings.MovieLength, state.FrameRate));
    double seconds = read.number(f.Frames) / state.FrameRate;
    // The length the other calculators share is cut to whole frames here.
    settings.MovieLength = seconds / kSecondsPerMinute;

    // The running time is split after rounding to the hundredths it shows, so that 59.996 seconds
    // read as the next whole minute rather than as "60.00".
    seconds = LeadingValue(PatternText(seconds, "0.00"));
    f.Time1 = read.plain(Floor(seconds / kSecondsPerHour));
    seconds = belowUnit(seconds, kSecondsPerHour);
    f.Time2 = read.plain(Floor(seconds / kSecondsPerMinute));
    seconds = belowUnit(seconds, kSecondsPerMinute);
    f.Time3 = PatternText(seconds, "00.00", format);
}

double CalcKeyframes(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    SplitFields& f = state.fields;
    CalcFramesAndDuration(state, settings, format);
    if (read.number(f.KeyFs) == 0)
        f.KeyFs = "1";
    const double step = Floor(read.number(f.KeyFs) * SplitRoundedRate(state.FrameRate));
    if (step >= 1)
        f.KeyFr = keyframeCount(read.number(f.Frames), step, read);
    else
        f.KeyFr.clear();
    return step;
}

void CalcTwoSegments(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    SplitFields& f = state.fields;
    const double step = CalcKeyframes(state, settings, format);
    f.Size2 = read.plain(read.number(f.AVIsize) - read.number(f.Size1));
    if (read.number(f.Size2) < 0) {
        f.Size2.clear();
        emptyCells(f, kTwoPartCells);
        return;
    }
    if (read.leading(f.Size1) > read.leading(f.AVIsize)) {
        emptyCells(f, kTwoPartCells);
        return;
    }
    const double aviSize = read.number(f.AVIsize);
    if (!canCut(aviSize, step)) {
        emptyCells(f, kTwoPartCells);
        return;
    }
    const double cut = keyframeCut(read.number(f.Size1), read.number(f.Frames), aviSize, step);
    f.SetF[0] = read.plain(cut);
    f.SetF[1] = f.Frames;
    f.SetF[2] = "0";
    f.SetF[3] = read.plain(cut - 1);
    emptyNegativeCells(f, kTwoPartCells, read);
}

void CalcThreeSegments(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    SplitFields& f = state.fields;
    const double step = CalcKeyframes(state, settings, format);
    f.Size3 = read.plain(read.number(f.AVIsize) - (read.leading(f.Size2) + read.leading(f.Size1)));
    if (read.number(f.Size3) < 0) {
        f.Size3.clear();
        emptyCells(f, kThreePartCells);
        return;
    }
    if (read.leading(f.Size1) + read.leading(f.Size2) > read.leading(f.AVIsize)) {
        emptyCells(f, kThreePartCells);
        return;
    }
    const double aviSize = read.number(f.AVIsize);
    if (!canCut(aviSize, step)) {
        emptyCells(f, kThreePartCells);
        return;
    }
    const double frames = read.number(f.Frames);
    const double cut1 = keyframeCut(read.number(f.Size1), frames, aviSize, step);
    // The second part's length is moved down to a key frame on its own, not its end position.
    const double length2 = keyframeCut(read.number(f.Size2), frames, aviSize, step);
    f.SetF[0] = read.plain(cut1);
    f.SetF[1] = f.Frames;
    f.SetF[2] = "0";
    f.SetF[3] = read.plain(cut1 - 1);
    f.SetF[4] = read.plain(length2 + cut1);
    f.SetF[5] = f.Frames;
    f.SetF[6] = "0";
    f.SetF[7] = read.plain(length2 + cut1 - 1);
    emptyNegativeCells(f, kThreePartCells, read);
}

void Recalc(SplitState& state, Settings& settings, const NumberFormat& format)
{
    if (state.threeParts)
        CalcThreeSegments(state, settings, format);
    else
        CalcTwoSegments(state, settings, format);
}

void FillEmptyFields(SplitState& state, int exempt, const NumberFormat& format)
{
    const Reader read{format};
    SplitFields& f = state.fields;
    if (exempt != kAVIsizeCode && f.AVIsize.empty())
        f.AVIsize = "1";
    if (exempt != kFramesCode && f.Frames.empty())
        f.Frames = "1";
    // A part is never pulled below 0 MB: with part 1 being typed above the AVI size (or a negative AVI
    // size pasted) a negative part 2 would pass the three-part checks and give ranges beyond the file.
    if (exempt != kSize1Code) {
        if (f.Size1.empty())
            f.Size1 = "1";
        const double aviSize = read.leading(f.AVIsize);
        if (read.number(f.Size1) > aviSize)
            f.Size1 = read.plain(std::max(aviSize, 0.0));
    }
    if (exempt != kSize2Code && state.threeParts) {
        if (f.Size2.empty())
            f.Size2 = "1";
        const double room = read.leading(f.AVIsize) - read.leading(f.Size1);
        if (read.number(f.Size2) > room)
            f.Size2 = read.plain(std::max(room, 0.0));
    }
    if (exempt != kKeyFsCode && f.KeyFs.empty())
        f.KeyFs = "1";
}

void SizeRule(SplitState& state, Settings& settings, int code, const NumberFormat& format)
{
    const Reader read{format};
    FillEmptyFields(state, code, format);
    std::string& text = fieldOf(state.fields, code);
    text = SignFix(Repair(text, format), format);
    if (text.empty())
        return;
    const double value = read.number(text);
    switch (code) {
    case kAVIsizeCode:
        settings.SplitAviSize = value;
        break;
    case kSize1Code:
        settings.SplitSize1 = value;
        break;
    default:
        settings.SplitSize2 = value;
        break;
    }
    if (value > 0)
        Recalc(state, settings, format);
}

void FrameRule(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    FillEmptyFields(state, kFramesCode, format);
    std::string& text = state.fields.Frames;
    text = SignFix(Whole(LimitAlways(Repair(text, format), kFramesLimit, format), format), format);
    if (text.empty() || !(read.number(text) > 0))
        return;
    settings.MovieLength = read.number(text) / state.FrameRate / kSecondsPerMinute;
    Recalc(state, settings, format);
}

void FramePreRule(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    std::string& text = state.fields.Frames;
    text = Whole(LimitAlways(text, kFramesLimit, format), format);
    // Like the frame rule, a count of 0 or below is not stored: the other calculators divide by the
    // movie length.
    if (!text.empty() && read.number(text) > 0)
        settings.MovieLength = read.number(text) / state.FrameRate / kSecondsPerMinute;
}

std::string OverHundredStep(const std::string& text, const NumberFormat& format)
{
    if (text.empty())
        return text;
    const Reader read{format};
    double value = read.number(text);
    if (!(value > kKeyIntervalLimit))
        return text;
    value = value / 10;
    if (value > kKeyIntervalLimit)
        value = value / 10;
    return read.plain(value);
}

void KeyFrameRule(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    FillEmptyFields(state, kKeyFsCode, format);
    std::string& text = state.fields.KeyFs;
    text = Whole(OverHundredStep(SignFix(Repair(text, format), format), format), format);
    if (text.empty())
        return;
    settings.KeyframeInterval = ToInteger16(read.number(text));
    if (read.number(text) > 0)
        Recalc(state, settings, format);
}

void KeyFramePreRule(SplitState& state, Settings& settings, const NumberFormat& format)
{
    std::string& text = state.fields.KeyFs;
    if (!IsNumeric(text, format))
        return;
    text = Whole(OverHundredStep(text, format), format);
    settings.KeyframeInterval = ToInteger16(FieldNumber(text, format));
}

void SystemClick(SplitState& state, Settings& settings, short tvSystem, const NumberFormat& format)
{
    FillEmptyFields(state, kNoSplitField, format);
    const short system = SplitSystemIndex(tvSystem);
    state.FrameRate = SplitFrameRate(system);
    settings.TvSystem = system;
    Recalc(state, settings, format);
}

void SegsClick(SplitState& state, Settings& settings, bool threeParts, const NumberFormat& format)
{
    // The option is already chosen when its click runs, so the fill sees the new number of parts.
    state.threeParts = threeParts;
    FillEmptyFields(state, kNoSplitField, format);
    settings.SplitSegments = threeParts ? 1 : 0;
    if (threeParts)
        CalcThreeSegments(state, settings, format);
    else
        CalcTwoSegments(state, settings, format);
}

double SplitOpeningLength(double movieLength)
{
    return (std::isfinite(movieLength) && movieLength > 0) ? movieLength : 1;
}

bool SplitOpeningThreeParts(double splitSegments)
{
    return splitSegments == 1;
}

void LoadSplitFields(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    SplitFields& f = state.fields;
    f.AVIsize = read.plain(settings.SplitAviSize);
    f.Size1 = read.plain(settings.SplitSize1);
    f.Size2 = read.plain(settings.SplitSize2);
    f.Frames = read.plain(WholeFrames(settings.MovieLength, state.FrameRate));
    settings.MovieLength = read.number(f.Frames) / (state.FrameRate * kSecondsPerMinute);
    f.KeyFs = read.plain(settings.KeyframeInterval);
}

void EmptyNegativeSizes(SplitState& state, const NumberFormat& format)
{
    const Reader read{format};
    if (read.number(state.fields.Size2) < 0)
        state.fields.Size2.clear();
    if (read.number(state.fields.Size3) < 0)
        state.fields.Size3.clear();
}

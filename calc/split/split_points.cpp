#include "calc/split/split_points.h"

#include "core/cleanup.h"
#include "core/tv_systems.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace split {

namespace {

constexpr int kTwoPartCells = 4;   // SetF(0)..SetF(3)
constexpr int kThreePartCells = 8; // SetF(0)..SetF(7)
// Whole numbers below this convert to 64-bit integers exactly enough for the key frame count.
constexpr double kInt64Bound = 9.0e18;

struct Reader {
    const NumberFormat& format;
    double number(const std::string& text) const { return fieldNumber(text, format); }
    double leading(const std::string& text) const { return leadingValue(text, format); }
    std::string plain(double value) const { return plainText(value, format); }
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
    return floorOf(floorOf(partSize * frames / aviSize) / step) * step;
}

// The key frame count: the whole frames divided by the step, the quotient cut toward zero. Counted in
// 64 bits so that a frame count derived from a very long movie still gives its true count.
std::string keyframeCount(double frames, double step, const Reader& read)
{
    const double whole = nearestWhole(frames);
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
    case kAVIsizeCode: return fields.AVIsize;
    case kSize1Code: return fields.Size1;
    default: return fields.Size2;
    }
}

} // namespace

double splitRoundedRate(double frameRate)
{
    return leadingValue(patternText(frameRate, "#"));
}

void computeFramesAndDuration(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    SplitFields& f = state.fields;
    f.Frames = read.plain(wholeFrames(settings.MovieLength, state.frameRate));
    double seconds = read.number(f.Frames) / state.frameRate;
    // The length the other calculators share is cut to whole frames here.
    settings.MovieLength = seconds / kSecondsPerMinute;

    // The running time is split after rounding to the hundredths it shows, so that 59.996 seconds
    // read as the next whole minute rather than as "60.00".
    seconds = leadingValue(patternText(seconds, "0.00"));
    f.Time1 = read.plain(floorOf(seconds / kSecondsPerHour));
    seconds = belowUnit(seconds, kSecondsPerHour);
    f.Time2 = read.plain(floorOf(seconds / kSecondsPerMinute));
    seconds = belowUnit(seconds, kSecondsPerMinute);
    f.Time3 = patternText(seconds, "00.00", format);
}

double computeKeyframes(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    SplitFields& f = state.fields;
    computeFramesAndDuration(state, settings, format);
    if (read.number(f.KeyFs) == 0)
        f.KeyFs = "1";
    const double step = floorOf(read.number(f.KeyFs) * splitRoundedRate(state.frameRate));
    if (step >= 1)
        f.KeyFr = keyframeCount(read.number(f.Frames), step, read);
    else
        f.KeyFr.clear();
    return step;
}

void computeTwoParts(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    SplitFields& f = state.fields;
    const double step = computeKeyframes(state, settings, format);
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

void computeThreeParts(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    SplitFields& f = state.fields;
    const double step = computeKeyframes(state, settings, format);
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

void recompute(SplitState& state, Settings& settings, const NumberFormat& format)
{
    if (state.threeParts)
        computeThreeParts(state, settings, format);
    else
        computeTwoParts(state, settings, format);
}

void fillEmptyFields(SplitState& state, int exempt, const NumberFormat& format)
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

void sizeRule(SplitState& state, Settings& settings, int code, const NumberFormat& format)
{
    const Reader read{format};
    fillEmptyFields(state, code, format);
    std::string& text = fieldOf(state.fields, code);
    text = signFix(repairText(text, format), format);
    if (text.empty())
        return;
    const double value = read.number(text);
    switch (code) {
    case kAVIsizeCode: settings.SplitAviSize = value; break;
    case kSize1Code: settings.SplitSize1 = value; break;
    default: settings.SplitSize2 = value; break;
    }
    if (value > 0)
        recompute(state, settings, format);
}

void frameRule(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    fillEmptyFields(state, kFramesCode, format);
    std::string& text = state.fields.Frames;
    text = signFix(wholeText(limitAlways(repairText(text, format), kFramesLimit, format), format), format);
    if (text.empty() || !(read.number(text) > 0))
        return;
    settings.MovieLength = read.number(text) / state.frameRate / kSecondsPerMinute;
    recompute(state, settings, format);
}

void framePreRule(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    std::string& text = state.fields.Frames;
    text = wholeText(limitAlways(text, kFramesLimit, format), format);
    // Like the frame rule, a count of 0 or below is not stored: the other calculators divide by the
    // movie length.
    if (!text.empty() && read.number(text) > 0)
        settings.MovieLength = read.number(text) / state.frameRate / kSecondsPerMinute;
}

std::string overHundredStep(const std::string& text, const NumberFormat& format)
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

void keyFrameRule(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    fillEmptyFields(state, kKeyFsCode, format);
    std::string& text = state.fields.KeyFs;
    text = wholeText(overHundredStep(signFix(repairText(text, format), format), format), format);
    if (text.empty())
        return;
    settings.KeyframeInterval = toInteger16(read.number(text));
    if (read.number(text) > 0)
        recompute(state, settings, format);
}

void keyFramePreRule(SplitState& state, Settings& settings, const NumberFormat& format)
{
    std::string& text = state.fields.KeyFs;
    if (!isNumeric(text, format))
        return;
    text = wholeText(overHundredStep(text, format), format);
    settings.KeyframeInterval = toInteger16(fieldNumber(text, format));
}

void systemClick(SplitState& state, Settings& settings, short tvSystem, const NumberFormat& format)
{
    fillEmptyFields(state, kNoSplitField, format);
    const auto system = static_cast<short>(knownTvSystem(tvSystem));
    state.frameRate = tvSystemFrameRate(system);
    settings.TvSystem = system;
    recompute(state, settings, format);
}

void segsClick(SplitState& state, Settings& settings, bool threeParts, const NumberFormat& format)
{
    // The option is already chosen when its click runs, so the fill sees the new number of parts.
    state.threeParts = threeParts;
    fillEmptyFields(state, kNoSplitField, format);
    settings.SplitSegments = threeParts ? 1 : 0;
    if (threeParts)
        computeThreeParts(state, settings, format);
    else
        computeTwoParts(state, settings, format);
}

bool splitOpeningThreeParts(double splitSegments)
{
    return splitSegments == 1;
}

void loadSplitFields(SplitState& state, Settings& settings, const NumberFormat& format)
{
    const Reader read{format};
    SplitFields& f = state.fields;
    f.AVIsize = read.plain(settings.SplitAviSize);
    f.Size1 = read.plain(settings.SplitSize1);
    f.Size2 = read.plain(settings.SplitSize2);
    f.Frames = read.plain(wholeFrames(settings.MovieLength, state.frameRate));
    settings.MovieLength = read.number(f.Frames) / (state.frameRate * kSecondsPerMinute);
    f.KeyFs = read.plain(settings.KeyframeInterval);
}

void emptyNegativeSizes(SplitState& state, const NumberFormat& format)
{
    const Reader read{format};
    if (read.number(state.fields.Size2) < 0)
        state.fields.Size2.clear();
    if (read.number(state.fields.Size3) < 0)
        state.fields.Size3.clear();
}

} // namespace split

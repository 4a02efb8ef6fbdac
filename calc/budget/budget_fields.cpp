#include "calc/budget/budget_fields.h"

#include "core/cleanup.h"
#include "core/movie_length.h"

#include <algorithm>
#include <cmath>

namespace budget {

namespace {

const char* const kDoesNotFit = "does not fit";

std::string cleanRate(std::string_view text, const NumberFormat& format)
{
    return cleanDecimal(text, kRateLimit, format);
}

std::string cleanSize(std::string_view text, const NumberFormat& format)
{
    return cleanDecimal(text, kSizeLimit, format);
}

// The number of a cleaned field, or nothing for an empty one.
std::optional<double> fieldValue(const std::string& text, const NumberFormat& format)
{
    if (text.empty())
        return std::nullopt;
    return fieldNumber(text, format);
}

int clampIndex(int index, int count)
{
    return std::clamp(index, 0, count - 1);
}

// A size in the window's MB or MiB as text with its unit: "4217.25 MB".
std::string sizeText(double bytes, SizeUnit family, const NumberFormat& format)
{
    return patternText(bytes / unitBytes(family), "#0.00", format) + " " + sizeUnitNames()[static_cast<int>(family)];
}

} // namespace

const char* refillText(Refill field)
{
    switch (field) {
    case Refill::FrameRate: return "25";
    case Refill::Target:
    case Refill::Parts: return "1";
    case Refill::Margin:
    case Refill::Extras:
    case Refill::Width:
    case Refill::Height: return "0";
    case Refill::KeyInt: return "250";
    }
    return "0";
}

void fillEmptyFields(BudgetFields& f, std::optional<Refill> exempt)
{
    const std::array<std::pair<Refill, std::string*>, kRefillCount> fields{{
        {Refill::FrameRate, &f.FrameRate},
        {Refill::Target, &f.Target},
        {Refill::Parts, &f.Parts},
        {Refill::Margin, &f.Margin},
        {Refill::KeyInt, &f.KeyInt},
        {Refill::Extras, &f.Extras},
        {Refill::Width, &f.Width},
        {Refill::Height, &f.Height},
    }};
    for (const auto& [which, text] : fields) {
        if (text->empty() && exempt != which)
            *text = refillText(which);
    }
}

std::string cleanDecimal(std::string_view text, double limit, const NumberFormat& format)
{
    return limitWhenOver(signFix(repairText(text, format), format), limit, format);
}

std::string cleanWhole(std::string_view text, double limit, const NumberFormat& format)
{
    const std::string limited = cleanDecimal(text, limit, format);
    return wholeText(limited, format);
}

std::string cleanTarget(std::string_view text, const NumberFormat& format)
{
    if (presetBytes(text))
        return std::string(text);
    return cleanDecimal(text, kTargetLimit, format);
}

const char* sizeFamilyName(int targetUnit)
{
    const auto unit = static_cast<SizeUnit>(clampIndex(targetUnit, kSizeUnitCount));
    return sizeUnitNames()[static_cast<int>(sizeFamily(unit))];
}

BudgetFields fieldsFromSettings(const BudgetSettings& r, double movieLength, double width, double height,
                                const NumberFormat& format)
{
    BudgetFields f;
    f.time.MLength = movieLengthText(movieLength, format);
    timeFromLength(f.time, movieLength, false, format);
    f.FrameRate = plainText(r.FrameRate, format);
    // A typed size is kept with a period; it is shown in the user's format.
    f.Target = presetBytes(r.Target) ? r.Target : plainText(leadingValue(r.Target), format);
    f.TargetUnit = clampIndex(r.TargetUnit, kSizeUnitCount);
    f.Parts = plainText(r.Parts, format);
    f.Margin = plainText(r.Margin, format);
    f.Container = clampIndex(r.Container, kContainerCount);
    f.BFrames = r.BFrames;
    f.KeyInt = plainText(r.KeyInt, format);
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        f.ACodec[i] = clampIndex(r.ACodec[i], kAudioCodecCount);
        f.ARate[i] = r.ARate[i] ? plainText(*r.ARate[i], format) : std::string();
        f.ASize[i] = r.ASize[i] ? plainText(*r.ASize[i], format) : std::string();
    }
    f.Extras = plainText(r.Extras, format);
    f.Width = plainText(width, format);
    f.Height = plainText(height, format);
    f.Codec = clampIndex(r.Codec, kVideoCodecCount);
    return f;
}

BudgetInputs inputsFromFields(const BudgetFields& f, double movieLength, const NumberFormat& format)
{
    const auto number = [&format](const std::string& text) { return fieldValue(text, format).value_or(0); };
    const auto unit = static_cast<SizeUnit>(clampIndex(f.TargetUnit, kSizeUnitCount));
    const double familyBytes = unitBytes(sizeFamily(unit));
    BudgetInputs in;
    in.seconds = movieLength * kSecondsPerMinute;
    in.frameRate = number(f.FrameRate);
    const std::optional<double> preset = presetBytes(f.Target);
    in.targetBytes = preset ? *preset : number(f.Target) * unitBytes(unit);
    in.parts = number(f.Parts);
    in.marginPercent = number(f.Margin);
    in.container = static_cast<Container>(clampIndex(f.Container, kContainerCount));
    in.bFrames = f.BFrames;
    in.keyFrameInterval = number(f.KeyInt);
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        AudioTrack track;
        track.codec = static_cast<AudioCodec>(clampIndex(f.ACodec[i], kAudioCodecCount));
        // A size given wins over the rate: the track is copied from the source.
        if (const auto size = fieldValue(f.ASize[i], format)) {
            if (!(*size > 0))
                continue;
            track.passthroughBytes = *size * familyBytes;
        } else {
            const double kbps = number(f.ARate[i]);
            if (!(kbps > 0))
                continue;
            track.kbps = kbps;
        }
        in.audio.push_back(track);
    }
    in.extrasBytes = number(f.Extras) * familyBytes;
    in.width = number(f.Width);
    in.height = number(f.Height);
    in.codec = static_cast<VideoCodec>(clampIndex(f.Codec, kVideoCodecCount));
    return in;
}

void recomputeBudget(BudgetFields& f, BudgetSettings& r, double movieLength, bool secondsTyping,
                     const NumberFormat& format, std::string_view nullDevice)
{
    f.FrameRate = cleanDecimal(f.FrameRate, kHighestFrameRate, format);
    f.Target = cleanTarget(f.Target, format);
    f.Parts = cleanWhole(f.Parts, kPartsLimit, format);
    f.Margin = cleanDecimal(f.Margin, kMarginLimit, format);
    f.KeyInt = cleanWhole(f.KeyInt, kKeyIntLimit, format);
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        f.ARate[i] = cleanRate(f.ARate[i], format);
        f.ASize[i] = cleanSize(f.ASize[i], format);
    }
    f.Extras = cleanSize(f.Extras, format);
    f.Width = cleanWhole(f.Width, kPictureLimit, format);
    f.Height = cleanWhole(f.Height, kPictureLimit, format);

    // The record keeps what the fields hold, in the ranges its file is read with.
    const auto store = [&format](const std::string& text, double& value, double lowest, double highest) {
        if (const auto v = fieldValue(text, format))
            value = std::clamp(*v, lowest, highest);
    };
    store(f.FrameRate, r.FrameRate, kLowestFrameRate, kHighestFrameRate);
    if (presetBytes(f.Target))
        r.Target = f.Target;
    else if (const auto v = fieldValue(f.Target, format))
        r.Target = plainText(*v);
    r.TargetUnit = static_cast<short>(clampIndex(f.TargetUnit, kSizeUnitCount));
    store(f.Parts, r.Parts, 1, kPartsLimit);
    store(f.Margin, r.Margin, 0, kMarginLimit);
    r.Container = static_cast<short>(clampIndex(f.Container, kContainerCount));
    r.BFrames = f.BFrames;
    store(f.KeyInt, r.KeyInt, 1, kKeyIntLimit);
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        r.ACodec[i] = static_cast<short>(clampIndex(f.ACodec[i], kAudioCodecCount));
        r.ARate[i] = fieldValue(f.ARate[i], format);
        r.ASize[i] = fieldValue(f.ASize[i], format);
    }
    store(f.Extras, r.Extras, 0, kSizeLimit);
    r.Codec = static_cast<short>(clampIndex(f.Codec, kVideoCodecCount));

    f.time.MLength = movieLengthText(movieLength, format);
    timeFromLength(f.time, movieLength, secondsTyping, format);

    const BudgetInputs in = inputsFromFields(f, movieLength, format);
    const BudgetFigures figures = computeBudget(in);
    const SizeUnit family = sizeFamily(static_cast<SizeUnit>(clampIndex(f.TargetUnit, kSizeUnitCount)));
    f.VBitrate.clear();
    f.VSize.clear();
    f.ATotal.clear();
    f.Overhead.clear();
    f.Total.clear();
    f.Bpp.clear();
    f.Quality.clear();
    f.Command.clear();
    if (figures.fit == Fit::Empty)
        return;
    f.ATotal = sizeText(figures.audioBytes, family, format);
    f.Overhead = sizeText(figures.overheadBytes, family, format);
    f.Total = sizeText(figures.totalBytes, family, format);
    if (figures.fit == Fit::DoesNotFit) {
        f.Quality = kDoesNotFit;
        return;
    }
    f.VBitrate = patternText(figures.videoKbps, "#", format);
    f.VSize = sizeText(figures.videoBytes, family, format);
    if (figures.bitsPerPixel > 0) {
        f.Bpp = patternText(figures.bitsPerPixel, "#0.000", format);
        f.Quality = qualityWord(in.codec, figures.bitsPerPixel);
    }
    f.Command = commandLine(in, figures, nullDevice);
}

} // namespace budget

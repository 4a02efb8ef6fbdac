#include "calc/budget/budget_fields.h"

#include "core/cleanup.h"
#include "core/movie_length.h"

#include <algorithm>
#include <cmath>

namespace budget {

namespace {

const char* const kDoesNotFit = "does not fit by ";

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

// A shortfall is never shown as nothing: 0.004 MB over is "0.01 MB".
std::string shortfallText(double bytes, SizeUnit family, const NumberFormat& format)
{
    const double hundredths = std::ceil(bytes / unitBytes(family) * 100);
    return sizeText(std::max(1.0, hundredths) / 100 * unitBytes(family), family, format);
}

// The number of a text beyond the limit is the limit; a text within it stays as it is.
std::string limitedText(std::string_view text, double limit, const NumberFormat& format)
{
    if (text.empty())
        return {};
    const double value = fieldNumber(text, format);
    if (value > limit)
        return plainText(limit, format);
    return std::string(text);
}

SizeUnit unitOf(int targetUnit)
{
    return static_cast<SizeUnit>(clampIndex(targetUnit, kSizeUnitCount));
}

// A size text of one unit in another, keeping its bytes; an empty text or one that is no number stays.
std::string convertedSize(const std::string& text, SizeUnit from, SizeUnit to, const NumberFormat& format)
{
    if (text.empty() || from == to || !isNumeric(text, format))
        return text;
    return plainText(fieldNumber(text, format) * unitBytes(from) / unitBytes(to), format);
}

// A fraction's two sides: "24000/1001" as "24000" and "1001" (either may be empty while typed).
struct Fraction {
    std::string numerator;
    std::string denominator;
};

std::optional<Fraction> fractionOf(std::string_view text)
{
    const auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    return Fraction{std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

// A whole number of digits only: while typed, it may still become a fraction's numerator.
bool digitsOnly(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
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
    return limitedText(signFix(repairText(text, format), format), limit, format);
}

std::string cleanWhole(std::string_view text, double limit, const NumberFormat& format)
{
    const std::string limited = cleanDecimal(text, limit, format);
    return wholeText(limited, format);
}

std::string sizeFieldText(double size, const NumberFormat& format)
{
    std::string text = patternText(size, "#0.######", format);
    if (text.size() > format.decimal.size() && text.ends_with(format.decimal))
        text.resize(text.size() - format.decimal.size());
    return text;
}

double targetLimit(int targetUnit)
{
    return unitOf(targetUnit) == SizeUnit::B ? kTargetBytesLimit : kTargetLimit;
}

std::string cleanTarget(std::string_view text, int targetUnit, const NumberFormat& format)
{
    if (presetBytes(text))
        return std::string(text);
    return cleanDecimal(text, targetLimit(targetUnit), format);
}

std::string cleanFrameRate(std::string_view text, const NumberFormat& format)
{
    if (const auto fraction = fractionOf(text)) {
        // Each side keeps only its number (no sign, no letters); the value is held within the limit
        // once both sides are there.
        const std::string numerator = signFix(repairText(fraction->numerator, format), format);
        const std::string denominator =
            fraction->denominator.empty() ? std::string() : signFix(repairText(fraction->denominator, format), format);
        const std::string cleaned = numerator + "/" + denominator;
        const auto value = frameRateValue(cleaned, format);
        if (!denominator.empty() && fieldNumber(denominator, format) > 0 && !value)
            return plainText(kHighestFrameRate, format);
        return cleaned;
    }
    const std::string repaired = signFix(repairText(text, format), format);
    if (digitsOnly(repaired))
        return repaired;
    return limitedText(repaired, kHighestFrameRate, format);
}

std::string frameRateLeftText(std::string_view text, const NumberFormat& format)
{
    const std::string cleaned = cleanFrameRate(text, format);
    if (cleaned.empty() || frameRateValue(cleaned, format))
        return cleaned;
    if (const auto fraction = fractionOf(cleaned)) {
        // "24000/" or "24000/0": the numerator alone is the rate.
        return limitedText(fraction->numerator.empty() ? std::string("0") : fraction->numerator, kHighestFrameRate,
                           format);
    }
    return limitedText(cleaned, kHighestFrameRate, format);
}

std::optional<double> frameRateValue(std::string_view text, const NumberFormat& format)
{
    if (text.empty())
        return std::nullopt;
    double value = 0;
    if (const auto fraction = fractionOf(text)) {
        if (fraction->numerator.empty() || fraction->denominator.empty())
            return std::nullopt;
        const double denominator = fieldNumber(fraction->denominator, format);
        if (!(denominator > 0))
            return std::nullopt;
        value = fieldNumber(fraction->numerator, format) / denominator;
    } else {
        value = fieldNumber(text, format);
    }
    if (!std::isfinite(value) || value > kHighestFrameRate)
        return std::nullopt;
    return value;
}

void switchTargetUnit(BudgetFields& f, int newUnit, const NumberFormat& format)
{
    const SizeUnit from = unitOf(f.TargetUnit);
    const SizeUnit to = unitOf(newUnit);
    if (!presetBytes(f.Target))
        f.Target = convertedSize(f.Target, from, to, format);
    const SizeUnit fromFamily = sizeFamily(from);
    const SizeUnit toFamily = sizeFamily(to);
    for (std::string& size : f.ASize)
        size = convertedSize(size, fromFamily, toFamily, format);
    f.Extras = convertedSize(f.Extras, fromFamily, toFamily, format);
    f.TargetUnit = static_cast<int>(to);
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
    const auto typedRate = frameRateValue(r.FrameRateText, format);
    // The file keeps the rate to 15 digits: the fraction still names it.
    const bool fractionNamesRate = typedRate && std::fabs(*typedRate - r.FrameRate) <= 1e-12 * r.FrameRate;
    f.FrameRate = fractionNamesRate ? r.FrameRateText : plainText(r.FrameRate, format);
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
        f.ASource[i] = clampIndex(r.ASource[i], kMaxAudioTracks);
        f.AChannels[i] = clampIndex(r.AChannels[i], kChannelChoiceCount);
        f.ARate[i] = r.ARate[i] ? plainText(*r.ARate[i], format) : std::string();
        f.ASize[i] = r.ASize[i] ? plainText(*r.ASize[i], format) : std::string();
        f.ALoud[i] = r.ALoud[i];
    }
    f.Extras = plainText(r.Extras, format);
    f.Width = plainText(r.Width > 0 ? r.Width : width, format);
    f.Height = plainText(r.Height > 0 ? r.Height : height, format);
    f.Codec = clampIndex(r.Codec, kVideoCodecCount);
    return f;
}

std::optional<double> loudnessTargetOf(const std::string& text, const NumberFormat& format)
{
    std::string number = text;
    if (const auto unit = number.find("LUFS"); unit != std::string::npos)
        number.erase(unit);
    while (!number.empty() && number.back() == ' ')
        number.pop_back();
    const std::optional<double> value = fieldValue(number, format);
    if (!value || !std::isfinite(*value) || *value >= 0 || *value < -70)
        return std::nullopt;
    return value;
}

BudgetInputs inputsFromFields(const BudgetFields& f, double movieLength, const NumberFormat& format)
{
    const auto number = [&format](const std::string& text) { return fieldValue(text, format).value_or(0); };
    const auto unit = static_cast<SizeUnit>(clampIndex(f.TargetUnit, kSizeUnitCount));
    const double familyBytes = unitBytes(sizeFamily(unit));
    BudgetInputs in;
    in.seconds = movieLength * kSecondsPerMinute;
    in.frameRate = frameRateValue(f.FrameRate, format).value_or(0);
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
        track.sourceTrack = clampIndex(f.ASource[i], kMaxAudioTracks);
        track.channels = static_cast<Channels>(clampIndex(f.AChannels[i], kChannelChoiceCount));
        // A size given wins over the rate: the track is copied from the source. A lossless row is
        // a track without a rate too: PCM is sized from its channels, FLAC must be given its size.
        if (const auto size = fieldValue(f.ASize[i], format)) {
            if (!(*size > 0))
                continue;
            track.passthroughBytes = *size * familyBytes;
        } else if (!isLossless(track.codec)) {
            const double kbps = number(f.ARate[i]);
            if (!(kbps > 0))
                continue;
            track.kbps = kbps;
        }
        if (!track.passthroughBytes && loudnessTargetOf(f.ALoud[i], format))
            track.gainDb = f.AGainDb[i];
        in.audio.push_back(track);
    }
    in.extrasBytes = number(f.Extras) * familyBytes;
    in.width = number(f.Width);
    in.height = number(f.Height);
    in.codec = static_cast<VideoCodec>(clampIndex(f.Codec, kVideoCodecCount));
    in.sourcePath = f.SourcePath;
    in.sourceSubtitles = f.SourceSubtitles;
    return in;
}

void recomputeBudget(BudgetFields& f, BudgetSettings& r, double movieLength, bool secondsTyping,
                     const NumberFormat& format, std::string_view nullDevice)
{
    f.FrameRate = cleanFrameRate(f.FrameRate, format);
    f.Target = cleanTarget(f.Target, f.TargetUnit, format);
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
    if (const auto rate = frameRateValue(f.FrameRate, format)) {
        r.FrameRate = std::clamp(*rate, kLowestFrameRate, kHighestFrameRate);
        r.FrameRateText = fractionOf(f.FrameRate) ? f.FrameRate : std::string();
    }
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
        r.ASource[i] = static_cast<short>(clampIndex(f.ASource[i], kMaxAudioTracks));
        r.AChannels[i] = static_cast<short>(clampIndex(f.AChannels[i], kChannelChoiceCount));
        r.ARate[i] = fieldValue(f.ARate[i], format);
        r.ASize[i] = fieldValue(f.ASize[i], format);
        r.ALoud[i] = f.ALoud[i];
    }
    store(f.Extras, r.Extras, 0, kSizeLimit);
    store(f.Width, r.Width, 0, kPictureLimit);
    store(f.Height, r.Height, 0, kPictureLimit);
    r.Codec = static_cast<short>(clampIndex(f.Codec, kVideoCodecCount));

    // A time under a second (0:00:00 on the way to 0:00:45) is left as typed: rewriting it would
    // change the fields under the user's fingers.
    const bool timeCounts = movieLength >= kShortestBudgetMinutes * (1 - 1e-12);
    f.time.MLength = movieLengthText(movieLength, format);
    if (timeCounts)
        timeFromLength(f.time, movieLength, secondsTyping, format);

    BudgetInputs in = inputsFromFields(f, movieLength, format);
    if (!timeCounts)
        in.seconds = 0;
    const BudgetFigures figures = computeBudget(in);
    const SizeUnit family = sizeFamily(unitOf(f.TargetUnit));
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        const auto codec = static_cast<AudioCodec>(clampIndex(f.ACodec[i], kAudioCodecCount));
        const bool sized = fieldValue(f.ASize[i], format).has_value();
        f.ARateUnused[i] = sized || isLossless(codec);
        f.ASizeHint[i].clear();
        if (!sized && codec == AudioCodec::Pcm && in.seconds > 0) {
            AudioTrack track;
            track.codec = codec;
            track.channels = static_cast<Channels>(clampIndex(f.AChannels[i], kChannelChoiceCount));
            f.ASizeHint[i] = "about " + sizeText(pcmBytes(track, in.seconds), family, format);
        } else if (!sized && codec == AudioCodec::Flac) {
            f.ASizeHint[i] = "needed";
        }
    }
    f.Notice = missingInput(in);
    if (f.Notice.empty() && figures.fit != Fit::Empty)
        f.Notice = pairingProblem(in);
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
        f.Quality = kDoesNotFit + shortfallText(figures.shortfallBytes, family, format);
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

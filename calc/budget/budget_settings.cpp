#include "calc/budget/budget_settings.h"

#include "core/convert.h"
#include "core/ini_lines.h"

#include <algorithm>
#include <vector>

namespace budget {

namespace {

constexpr const char* kFileName = "SizeBudget.ini";
constexpr int kFixedLines = 10; // the lines before the audio tracks
constexpr int kLinesPerTrack = 3;

// A numeric line is a number text in the period format (blanks around it allowed), read at the
// digits a save writes.
std::optional<double> lineNumber(const std::string& line)
{
    return keyed::numberValue(line);
}

std::string numberLine(double value)
{
    return plainText(value, periodFormat());
}

// Reads the lines in order; each reader returns false when its line cannot be read.
class LineReader {
public:
    LineReader(const std::vector<std::string>& lines, keyed::Parse<BudgetSettings>& read) : m_lines(lines), m_read(read)
    {
    }

    void number(double& field, double lowest, double highest, bool whole = false)
    {
        const std::string& line = next();
        if (const auto value = lineNumber(line)) {
            const double v = whole ? nearestWhole(*value) : *value;
            field = std::clamp(v, lowest, highest);
        } else {
            report(line);
        }
    }

    void index(short& field, int count)
    {
        double value = field;
        number(value, 0, count - 1, true);
        field = static_cast<short>(value);
    }

    void boolean(bool& field)
    {
        const std::string& line = next();
        const std::string word = trimmedIniLine(line);
        if (word == "#TRUE#")
            field = true;
        else if (word == "#FALSE#")
            field = false;
        else
            report(line);
    }

    // An empty line is an empty value.
    void optionalNumber(std::optional<double>& field, double highest)
    {
        const std::string& line = next();
        if (trimmedIniLine(line).empty()) {
            field.reset();
        } else if (const auto value = lineNumber(line)) {
            field = std::clamp(*value, 0.0, highest);
        } else {
            report(line);
        }
    }

    // A preset's name exactly, or a size.
    void target(std::string& field)
    {
        const std::string& line = next();
        if (presetBytes(line)) {
            field = line;
        } else if (const auto value = lineNumber(line)) {
            field = numberLine(std::clamp(*value, 0.0, kTargetLimit));
        } else {
            report(line);
        }
    }

private:
    const std::string& next() { return m_lines[m_position++]; }
    void report(const std::string& line)
    {
        if (!m_read.problem)
            m_read.problem = unreadableLineReason(static_cast<int>(m_position), line);
        ++m_read.lines.unreadable;
    }

    const std::vector<std::string>& m_lines;
    keyed::Parse<BudgetSettings>& m_read;
    std::size_t m_position = 0;
};

// The earlier form: exactly 34 positional lines, none of them a "key=value" line (no value of that
// form holds "=", and a keyed file can have 34 lines too).
std::optional<keyed::Parse<BudgetSettings>> readPositionalForm(const std::string& bytes)
{
    const std::vector<std::string> lines = splitIniLines(bytes);
    static_assert(kFixedLines + kLinesPerTrack * kMaxAudioTracks == kBudgetLineCount);
    if (static_cast<int>(lines.size()) != kBudgetLineCount)
        return std::nullopt;
    for (const std::string& line : lines)
        if (line.find('=') != std::string::npos)
            return std::nullopt;
    keyed::Parse<BudgetSettings> out;
    BudgetSettings& s = out.record;
    LineReader read(lines, out);
    read.number(s.FrameRate, kLowestFrameRate, kHighestFrameRate);
    read.target(s.Target);
    read.index(s.TargetUnit, kSizeUnitCount);
    read.number(s.Parts, 1, kPartsLimit, true);
    read.number(s.Margin, 0, kMarginLimit);
    read.index(s.Container, kContainerCount);
    read.boolean(s.BFrames);
    read.number(s.KeyInt, 1, kKeyIntLimit, true);
    read.number(s.Extras, 0, kSizeLimit);
    read.index(s.Codec, kVideoCodecCount);
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        read.index(s.ACodec[i], kAudioCodecCount);
        read.optionalNumber(s.ARate[i], kRateLimit);
        read.optionalNumber(s.ASize[i], kSizeLimit);
    }
    out.lines.valuesRead = kBudgetLineCount - out.lines.unreadable;
    return out;
}

// A preset's name exactly, or a size in the target's unit.
bool readTarget(const std::string& value, BudgetSettings& s)
{
    if (presetBytes(value)) {
        s.Target = value;
        return true;
    }
    const auto size = lineNumber(value);
    if (!size)
        return false;
    s.Target = numberLine(std::clamp(*size, 0.0, kTargetBytesLimit));
    return true;
}

keyed::Table<BudgetSettings> makeTable()
{
    using S = BudgetSettings;
    keyed::Table<S> table;
    table.number("FrameRate", &S::FrameRate, kLowestFrameRate, kHighestFrameRate)
        .row(
            "Target", [](const S& s) { return keyed::textOnOneLine(s.Target); }, readTarget)
        .number("TargetUnit", &S::TargetUnit, 0, kSizeUnitCount - 1)
        .wholeNumber("Parts", &S::Parts, 1, kPartsLimit)
        .number("Margin", &S::Margin, 0, kMarginLimit)
        .number("Container", &S::Container, 0, kContainerCount - 1)
        .boolean("BFrames", &S::BFrames)
        .wholeNumber("KeyInt", &S::KeyInt, 1, kKeyIntLimit)
        .number("Extras", &S::Extras, 0, kSizeLimit)
        .number("Codec", &S::Codec, 0, kVideoCodecCount - 1);
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        const std::string n = "(" + std::to_string(i) + ")";
        table
            .number(
                "ACodec" + n, [i](auto& s) -> auto& { return s.ACodec[static_cast<std::size_t>(i)]; }, 0,
                kAudioCodecCount - 1)
            .optionalNumber(
                "ARate" + n, [i](auto& s) -> auto& { return s.ARate[static_cast<std::size_t>(i)]; }, 0, kRateLimit)
            .optionalNumber(
                "ASize" + n, [i](auto& s) -> auto& { return s.ASize[static_cast<std::size_t>(i)]; }, 0, kSizeLimit)
            .number(
                "ASource" + n, [i](auto& s) -> auto& { return s.ASource[static_cast<std::size_t>(i)]; }, 0,
                kMaxAudioTracks - 1)
            .number(
                "AChannels" + n, [i](auto& s) -> auto& { return s.AChannels[static_cast<std::size_t>(i)]; }, 0,
                kChannelChoiceCount - 1);
    }
    // The picture size is the window's own once typed (0: the resolution calculator's is shown).
    table.wholeNumber("Width", &S::Width, 0, kPictureLimit)
        .wholeNumber("Height", &S::Height, 0, kPictureLimit)
        .text("FrameRateText", &S::FrameRateText);
    // The loudness targets came later: after the older keys, which keep their places.
    for (int i = 0; i < kMaxAudioTracks; ++i)
        table.text(
            "ALoud(" + std::to_string(i) + ")", [i](auto& s) -> auto& { return s.ALoud[static_cast<std::size_t>(i)]; });
    return table;
}

BudgetLoad fromParse(keyed::Parse<BudgetSettings> read)
{
    return {std::move(read.record), std::move(read.otherLines), std::move(read.problem), false};
}

} // namespace

std::filesystem::path budgetSettingsPath(const std::filesystem::path& folder)
{
    return folder / kFileName;
}

const keyed::Table<BudgetSettings>& budgetSettingsTable()
{
    static const keyed::Table<BudgetSettings> table = makeTable();
    return table;
}

std::string budgetSettingsText(const BudgetSettings& s, const keyed::OtherLines& otherLines)
{
    return keyed::text(s, budgetSettingsTable(), otherLines);
}

BudgetLoad parseBudgetSettings(const std::string& bytes)
{
    if (auto earlier = readPositionalForm(bytes))
        return fromParse(std::move(*earlier));
    return fromParse(keyed::parse(bytes, budgetSettingsTable()));
}

BudgetLoad loadBudgetSettings(const std::filesystem::path& folder)
{
    keyed::FileLoad<BudgetSettings> loaded = keyed::loadFile(budgetSettingsPath(folder), budgetSettingsTable(),
                                                             keyed::EarlierForm<BudgetSettings>(readPositionalForm));
    return {std::move(loaded.record), std::move(loaded.otherLines), std::move(loaded.problem), loaded.fileKept};
}

std::optional<std::string> writeBudgetSettings(const BudgetSettings& settings, const std::filesystem::path& folder,
                                               const keyed::OtherLines& otherLines)
{
    return keyed::writeFile(budgetSettingsPath(folder), settings, budgetSettingsTable(), otherLines);
}

} // namespace budget

#include "calc/budget/budget_settings.h"

#include "core/convert.h"
#include "core/ini_lines.h"
#include "core/settings_file.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

namespace budget {

namespace {

constexpr const char* kFileName = "SizeBudget.ini";
constexpr int kFixedLines = 10; // the lines before the audio tracks
constexpr int kLinesPerTrack = 3;

// A numeric line is a whole number text in the period format (blanks around it allowed).
std::optional<double> lineNumber(const std::string& line)
{
    const std::string text = trimmedIniLine(line);
    if (!isNumeric(text, periodFormat()))
        return std::nullopt;
    const double value = fieldNumber(text, periodFormat());
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

std::string numberLine(double value)
{
    return plainText(value, periodFormat());
}

std::string optionalLine(const std::optional<double>& value)
{
    return value ? numberLine(*value) : std::string();
}

// Reads the lines in order; each reader returns false when its line cannot be read.
class LineReader {
public:
    LineReader(const std::vector<std::string>& lines, BudgetLoad& load) : m_lines(lines), m_load(load) { }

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
        if (!m_load.problem)
            m_load.problem = unreadableLineReason(static_cast<int>(m_position), line);
    }

    const std::vector<std::string>& m_lines;
    BudgetLoad& m_load;
    std::size_t m_position = 0;
};

} // namespace

std::filesystem::path budgetSettingsPath(const std::filesystem::path& folder)
{
    return folder / kFileName;
}

std::string budgetSettingsText(const BudgetSettings& s)
{
    std::vector<std::string> lines{
        numberLine(s.FrameRate),
        s.Target,
        numberLine(s.TargetUnit),
        numberLine(s.Parts),
        numberLine(s.Margin),
        numberLine(s.Container),
        s.BFrames ? "#TRUE#" : "#FALSE#",
        numberLine(s.KeyInt),
        numberLine(s.Extras),
        numberLine(s.Codec),
    };
    for (int i = 0; i < kMaxAudioTracks; ++i) {
        lines.push_back(numberLine(s.ACodec[i]));
        lines.push_back(optionalLine(s.ARate[i]));
        lines.push_back(optionalLine(s.ASize[i]));
    }
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + kIniLineEnd;
    return bytes;
}

BudgetLoad parseBudgetSettings(const std::string& bytes)
{
    BudgetLoad load;
    const std::vector<std::string> lines = splitIniLines(bytes);
    static_assert(kFixedLines + kLinesPerTrack * kMaxAudioTracks == kBudgetLineCount);
    if (static_cast<int>(lines.size()) != kBudgetLineCount)
        return load; // another version's file, or a broken one: the defaults, as for Quorvel.ini
    BudgetSettings& s = load.settings;
    LineReader read(lines, load);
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
    return load;
}

BudgetLoad loadBudgetSettings(const std::filesystem::path& folder)
{
    const std::filesystem::path path = budgetSettingsPath(folder);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec)
        return {};
    std::string bytes;
    if (auto error = readSettingsFile(path, bytes)) {
        BudgetLoad load;
        load.problem = *error;
        return load;
    }
    return parseBudgetSettings(bytes);
}

std::optional<std::string> writeBudgetSettings(const BudgetSettings& settings, const std::filesystem::path& folder)
{
    return writeSettingsFile(budgetSettingsPath(folder), budgetSettingsText(settings));
}

} // namespace budget

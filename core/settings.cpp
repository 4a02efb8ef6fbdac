#include "core/settings.h"

#include "core/convert.h"
#include "core/ini_lines.h"
#include "platform/file_io.h"
#include "platform/path_text.h"

#include <array>
#include <cmath>
#include <variant>
#include <vector>

namespace {

constexpr const char* kFileName = "Quorvel.ini";

// Line 12 is the "Save On Exit" box, not a field of the record.
struct SaveOnExitLine { };

using FieldRef = std::variant<double Settings::*, float Settings::*, short Settings::*, bool Settings::*,
                              std::string Settings::*, SaveOnExitLine>;

// The file's lines in order.
const std::array<FieldRef, kSettingsLineCount>& lineFields()
{
    static const std::array<FieldRef, kSettingsLineCount> fields{
        &Settings::VideoOverhead,    &Settings::InterleaveOverhead,
        &Settings::InterlMode,       &Settings::VOverOn,
        &Settings::AOverOn,          &Settings::InterlTime,
        &Settings::InterlFrames1,    &Settings::InterlFrames2,
        &Settings::InterlFrames3,    &Settings::MovieLength,
        &Settings::TvSystem,         SaveOnExitLine{},
        &Settings::AudioBitrate,     &Settings::CDCount,
        &Settings::CDCapacity,       &Settings::ExtraMaterial,
        &Settings::HdVideoMode,      &Settings::HdVideoBitrate,
        &Settings::HdAudioMode,      &Settings::HdAudioBitrate,
        &Settings::VideoSize,        &Settings::TargetSize,
        &Settings::SplitSegments,    &Settings::SplitAviSize,
        &Settings::SplitSize1,       &Settings::SplitSize2,
        &Settings::KeyframeInterval, &Settings::QuickSize,
        &Settings::DivXVersion,      &Settings::AutoNorm,
        &Settings::RemFolders,       &Settings::OverwriteSource,
        &Settings::NormPercent,      &Settings::Tolerance,
        &Settings::HorzRes,          &Settings::VertRes,
        &Settings::AspectMode,       &Settings::StdAspect,
        &Settings::CustomAspect,     &Settings::MultiBuffer,
        &Settings::LastSource,       &Settings::TargetPath,
    };
    return fields;
}

std::string booleanText(bool value)
{
    return value ? "#TRUE#" : "#FALSE#";
}

// A numeric line must start, after blanks, with a number.
bool startsWithNumber(const std::string& line)
{
    // leadingValue gives 0 for text without a number, so this test is what tells a bad line from a
    // real 0. One sign and one point may precede the digit: "-.5" passes, "+-5" and "." do not.
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos)
        return false;
    if (line[i] == '-' || line[i] == '+')
        ++i;
    if (i < line.size() && line[i] == '.')
        ++i;
    return i < line.size() && line[i] >= '0' && line[i] <= '9';
}

} // namespace

std::filesystem::path settingsPath(const std::filesystem::path& folder)
{
    return folder / kFileName;
}

void resetSettings(Settings& s)
{
    // ExtraMaterial is the one member that outlives a reset; the others return to their initial
    // values.
    const double extra = s.ExtraMaterial;
    s = Settings{};
    s.ExtraMaterial = extra;
}

std::string settingsText(const Settings& s, int saveOnExit)
{
    std::string out;
    for (const FieldRef& field : lineFields()) {
        // The lambda is compiled once for each member type, so the branches need if constexpr; a
        // plain if would not compile. Floats are cut to 7 digits because 0.1f widened to double
        // would otherwise be written as 0.100000001490116.
        std::visit(
            [&](auto member) {
                using T = decltype(member);
                if constexpr (std::is_same_v<T, SaveOnExitLine>)
                    out += std::to_string(saveOnExit);
                else if constexpr (std::is_same_v<T, double Settings::*>)
                    out += plainText(s.*member);
                else if constexpr (std::is_same_v<T, float Settings::*>)
                    out += plainTextDigits(s.*member, 7);
                else if constexpr (std::is_same_v<T, short Settings::*>)
                    out += std::to_string(s.*member);
                else if constexpr (std::is_same_v<T, bool Settings::*>)
                    out += booleanText(s.*member);
                else
                    out += s.*member;
            },
            field);
        // The last line is ended too, so an empty TargetPath still counts as a line when the file
        // is split again.
        out += kIniLineEnd;
    }
    return out;
}

SettingsResult writeSettings(const Settings& settings, int saveOnExit, const std::filesystem::path& folder)
{
    const std::filesystem::path path = settingsPath(folder);
    // A returned value means failure, an empty optional success.
    if (auto error = writeFileAtomically(path, settingsText(settings, saveOnExit)))
        return SettingsError{utf8FromPath(path), *error, SettingsStep::Write};
    return std::nullopt;
}

SettingsResult writeDefaultSettings(Settings& settings, const std::filesystem::path& folder)
{
    // The reset comes first, so the caller holds the defaults even when the write fails.
    resetSettings(settings);
    return writeSettings(settings, kSaveOnExitDefault, folder);
}

int settingsLineCount(const std::string& bytes)
{
    return static_cast<int>(splitIniLines(bytes).size());
}

std::optional<std::string> parseSettingsText(const std::string& bytes, Settings& settings, int& saveOnExit)
{
    const std::vector<std::string> lines = splitIniLines(bytes);
    // Must precede the loop, which indexes lines without a further check.
    if (static_cast<int>(lines.size()) != kSettingsLineCount)
        return "the file does not have exactly " + std::to_string(kSettingsLineCount) + " lines";
    // Values go into copies that are handed over after the last line, so a bad line halfway leaves
    // the caller's settings and saveOnExit unchanged.
    Settings loaded = settings;
    int loadedSaveOnExit = kSaveOnExitDefault;
    for (int i = 0; i < kSettingsLineCount; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        bool ok = true;
        std::visit(
            [&](auto member) {
                using T = decltype(member);
                if constexpr (std::is_same_v<T, std::string Settings::*>) {
                    // Taken as it stands, blanks included, so a string line cannot be refused.
                    loaded.*member = line;
                } else if constexpr (std::is_same_v<T, bool Settings::*>) {
                    const std::size_t b = line.find_first_not_of(" \t");
                    const std::string word = b == std::string::npos ? std::string() : line.substr(b);
                    // The word need only start the line: "#TRUE# x" reads as true, while "#true#"
                    // is refused.
                    if (word.rfind("#TRUE#", 0) == 0)
                        loaded.*member = true;
                    else if (word.rfind("#FALSE#", 0) == 0)
                        loaded.*member = false;
                    else
                        ok = false;
                } else {
                    if (!startsWithNumber(line)) {
                        ok = false;
                        // Leaves only the lambda; ok carries the refusal to the check after the
                        // visit.
                        return;
                    }
                    const double v = leadingValue(line);
                    // Each type is held inside its range: 40000 becomes 32767 in a short, and a
                    // float stops at 3.4e38, since converting a double beyond the float range is
                    // undefined.
                    if constexpr (std::is_same_v<T, SaveOnExitLine>)
                        loadedSaveOnExit = toInteger16(v);
                    else if constexpr (std::is_same_v<T, double Settings::*>)
                        loaded.*member = v;
                    else if constexpr (std::is_same_v<T, float Settings::*>)
                        loaded.*member = static_cast<float>(std::fmin(std::fmax(v, -3.4e38), 3.4e38));
                    else
                        loaded.*member = toInteger16(v);
                }
            },
            lineFields()[static_cast<std::size_t>(i)]);
        if (!ok)
            return unreadableLineReason(i + 1, line);
    }
    settings = loaded;
    saveOnExit = loadedSaveOnExit;
    return std::nullopt;
}

LoadOutcome loadSettings(Settings& settings, const std::filesystem::path& folder)
{
    const std::filesystem::path path = settingsPath(folder);
    LoadOutcome outcome;
    const SettingsFileRead found = readSettingsFile(path);
    std::optional<std::string> reason;
    if (found.state == SettingsFileRead::State::Missing)
        reason = "the file does not exist";
    else if (found.state == SettingsFileRead::State::Kept)
        reason = found.reason;
    else
        reason = parseSettingsText(found.bytes, settings, outcome.saveOnExit);
    if (reason)
        outcome.error = SettingsError{utf8FromPath(path), *reason, SettingsStep::Read};
    return outcome;
}

std::filesystem::path settingsBackupPath(const std::filesystem::path& settingsFile)
{
    std::filesystem::path file;
    // If the links cannot be followed, the given path is used. Otherwise the name comes from the
    // same path that startSettings renames, so the file and its backup share a folder.
    if (followLinks(settingsFile, file))
        file = settingsFile;
    file += ".bak";
    return file;
}

namespace {

// The user's file stays as it is and the program runs on the defaults, with "Save On Exit" clear.
LoadOutcome keepFile(Settings& settings, SettingsError error, bool replaceable = true)
{
    resetSettings(settings);
    LoadOutcome outcome;
    outcome.error = std::move(error);
    outcome.fileKept = true;
    outcome.replaceable = replaceable;
    outcome.saveOnExit = 0;
    return outcome;
}

} // namespace

LoadOutcome startSettings(Settings& settings, const std::filesystem::path& folder)
{
    const std::filesystem::path path = settingsPath(folder);
    const SettingsFileRead found = readSettingsFile(path);
    if (found.state == SettingsFileRead::State::Missing) {
        LoadOutcome outcome;
        outcome.error = writeDefaultSettings(settings, folder);
        return outcome;
    }
    if (found.state == SettingsFileRead::State::Kept)
        return keepFile(settings, {utf8FromPath(path), found.reason, SettingsStep::Read}, found.replaceable);
    const std::string& bytes = found.bytes;
    if (!bytes.empty() && settingsLineCount(bytes) == kSettingsLineCount) {
        LoadOutcome outcome;
        if (auto reason = parseSettingsText(bytes, settings, outcome.saveOnExit))
            return keepFile(settings, {utf8FromPath(path), *reason, SettingsStep::Read});
        return outcome;
    }
    // An empty file holds nothing worth keeping, and must not replace an older backup.
    if (!bytes.empty()) {
        // Another program's file, or one the user keeps elsewhere on purpose: not the program's to
        // rename or replace.
        if (found.linkLeavesFolder)
            return keepFile(settings, {utf8FromPath(path),
                                       "it does not have exactly " + std::to_string(kSettingsLineCount) +
                                           " lines, and it is a link to " + utf8FromPath(found.linkTarget) +
                                           " outside the program's folder, which is not replaced or renamed",
                                       SettingsStep::Read});
        std::filesystem::path file;
        if (auto reason = followLinks(path, file))
            return keepFile(settings, {utf8FromPath(path), *reason, SettingsStep::Write});
        if (auto refusal = replaceRefusal(file))
            return keepFile(settings, {utf8FromPath(path), *refusal, SettingsStep::Write});
        const std::filesystem::path backup = settingsBackupPath(path);
        if (auto reason = renameReplacing(file, backup))
            return keepFile(settings,
                            {utf8FromPath(path),
                             "it does not have exactly " + std::to_string(kSettingsLineCount) +
                                 " lines and cannot be renamed to " + utf8FromPath(backup.filename()) + ": " + *reason,
                             SettingsStep::Write});
    }
    LoadOutcome outcome;
    outcome.error = writeDefaultSettings(settings, folder);
    return outcome;
}

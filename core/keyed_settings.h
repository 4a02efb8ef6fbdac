#pragma once
// Settings files of "key=value" lines read by key, so that adding, renaming or dropping a setting
// never costs the user the others:
// - a key the file lacks keeps the record's default (the record's initial values are the defaults);
// - a number is held inside its row's range (whole-number fields are rounded, ties to even);
// - a line whose key no row knows is kept as it is and written back after the known keys, so that a
//   file shared with another version of the program keeps that version's settings;
// - a value that cannot be read keeps its default, and the problem names the first such key (and
//   counts the others) in one text for one message;
// - blank lines are skipped; when a key comes twice, the last one counts.
// Written lines end in CR LF, read ones in CR LF, CR or LF; numbers have a period whatever the
// locale; booleans are "#TRUE#" and "#FALSE#"; texts are written as they are, without line ends.
//
// A record and its table, once:
//
//     struct LoudnessSettings {
//         double Target = -23;               // the defaults
//         bool TruePeak = true;
//         std::array<short, 2> Mode{};
//     };
//     const keyed::Table<LoudnessSettings>& loudnessTable()
//     {
//         static const keyed::Table<LoudnessSettings> table =
//             keyed::Table<LoudnessSettings>()
//                 .number("Target", &LoudnessSettings::Target, -70, 0)
//                 .boolean("TruePeak", &LoudnessSettings::TruePeak)
//                 .number("Mode(0)", [](auto& s) -> auto& { return s.Mode[0]; }, 0, 3)
//                 .number("Mode(1)", [](auto& s) -> auto& { return s.Mode[1]; }, 0, 3);
//         return table;
//     }
//
// Loading and saving (a window keeps `otherLines` and `fileKept` from its load until it saves):
//
//     keyed::FileLoad<LoudnessSettings> loaded = keyed::loadFile(path, loudnessTable());
//     if (loaded.problem) ...show "<path> could not be read: " + *loaded.problem...
//     ...
//     if (!loaded.fileKept)
//         if (auto error = keyed::writeFile(path, record, loudnessTable(), loaded.otherLines)) ...
//
// keyed::parse and keyed::text do the same on bytes (for tests and fuzzing). loadFile reads through
// readSettingsFile (bounded, never blocking, regular files only) and writes through the atomic write
// (a temporary file beside the target, flushed, renamed over it).

#include "core/convert.h"
#include "core/ini_lines.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace keyed {

// The lines of a file that no row knows, as they were read, in file order.
using OtherLines = std::vector<std::string>;

template <class Record>
struct Row {
    std::string key;
    // The value's text, without the key and "=".
    std::function<std::string(const Record&)> write;
    // Takes the value's text into the record; false (the record untouched) when it cannot be read.
    std::function<bool(const std::string&, Record&)> read;
};

// The value readers and writers behind the rows. A number is read at the significant digits it is
// written with (15 for a double, 7 for a float), so that what was read is what a save keeps.
std::optional<double> numberValue(const std::string& value, int significantDigits = 15);
std::optional<bool> booleanValue(const std::string& value);
std::string numberText(double value, int significantDigits = 15);
std::string booleanText(bool value);
// The text without CR and LF, which would split the line.
std::string textOnOneLine(const std::string& text);

// The rows of a record, in the order the file is written. Each row maker takes the key and the field:
// a member pointer (&Record::Margin) or an accessor that gives a reference to it, for a field inside
// an array or a nested struct ([](auto& r) -> auto& { return r.ACodec[2]; }). The accessor is called
// on both a Record& and a const Record&, hence `auto&`.
template <class Record>
class Table {
public:
    // A double, float or whole-number field (short, int, long...), held in [lowest, highest].
    template <class Field>
    Table& number(std::string key, Field field, double lowest, double highest)
    {
        return row(
            std::move(key), [field](const Record& r) { return writtenNumber(std::invoke(field, r)); },
            [field, lowest, highest](const std::string& value, Record& r) {
                return readNumber(value, std::invoke(field, r), lowest, highest);
            });
    }

    // A number field of any type that holds whole numbers only: the value is rounded (ties to even)
    // before it is held in [lowest, highest].
    template <class Field>
    Table& wholeNumber(std::string key, Field field, double lowest, double highest)
    {
        return row(
            std::move(key), [field](const Record& r) { return writtenNumber(std::invoke(field, r)); },
            [field, lowest, highest](const std::string& value, Record& r) {
                return readNumber(value, std::invoke(field, r), lowest, highest, true);
            });
    }

    // A std::optional<double>, float or whole-number field: an empty value is an empty field.
    template <class Field>
    Table& optionalNumber(std::string key, Field field, double lowest, double highest)
    {
        return row(
            std::move(key),
            [field](const Record& r) {
                const auto& value = std::invoke(field, r);
                return value ? writtenNumber(*value) : std::string();
            },
            [field, lowest, highest](const std::string& value, Record& r) {
                auto& target = std::invoke(field, r);
                if (trimmedIniLine(value).empty()) {
                    target.reset();
                    return true;
                }
                typename std::remove_reference_t<decltype(target)>::value_type number{};
                if (!readNumber(value, number, lowest, highest))
                    return false;
                target = number;
                return true;
            });
    }

    template <class Field>
    Table& boolean(std::string key, Field field)
    {
        return row(
            std::move(key), [field](const Record& r) { return booleanText(std::invoke(field, r)); },
            [field](const std::string& value, Record& r) {
                const std::optional<bool> b = booleanValue(value);
                if (b)
                    std::invoke(field, r) = *b;
                return b.has_value();
            });
    }

    // A std::string field, read as it stands after "=" (blanks included).
    template <class Field>
    Table& text(std::string key, Field field)
    {
        return row(
            std::move(key), [field](const Record& r) { return textOnOneLine(std::invoke(field, r)); },
            [field](const std::string& value, Record& r) {
                std::invoke(field, r) = value;
                return true;
            });
    }

    // A field with a rule of its own: its writer and its reader (false when the value cannot be read).
    Table& row(std::string key, std::function<std::string(const Record&)> write,
               std::function<bool(const std::string&, Record&)> read)
    {
        m_rows.push_back(Row<Record>{std::move(key), std::move(write), std::move(read)});
        return *this;
    }

    const std::vector<Row<Record>>& rows() const { return m_rows; }

    const Row<Record>* find(const std::string& key) const
    {
        const auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row<Record>& r) { return r.key == key; });
        return it == m_rows.end() ? nullptr : &*it;
    }

private:
    template <class T>
    static std::string writtenNumber(T value)
    {
        if constexpr (std::is_same_v<T, float>)
            return numberText(value, 7);
        else
            return numberText(static_cast<double>(value));
    }

    template <class T>
    static bool readNumber(const std::string& text, T& field, double lowest, double highest, bool whole = false)
    {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "a number row needs a number field");
        std::optional<double> value = numberValue(text, std::is_same_v<T, float> ? 7 : 15);
        if (!value)
            return false;
        double v = *value;
        if (whole || std::is_integral_v<T>)
            v = nearestWhole(v);
        field = static_cast<T>(std::clamp(v, lowest, highest));
        return true;
    }

    std::vector<Row<Record>> m_rows;
};

// What reading a file's lines found, besides the record.
struct LineCount {
    int valuesRead = 0; // lines whose key a row knows and whose value was taken
    int unreadable = 0; // lines whose value (or whole line) could not be read
    int otherLines = 0; // lines kept for a key no row knows
    int blankLines = 0;
};

template <class Record>
struct Parse {
    Record record;
    OtherLines otherLines;
    std::optional<std::string> problem; // the first unreadable line, naming its key, and how many more
    LineCount lines;
};

// The reason for the first unreadable value and the count of the others.
std::string unreadableValueReason(const std::string& key, const std::string& value, int othersUnreadable);
std::string notAKeyedLineReason(int lineNumber, const std::string& line, int othersUnreadable);

// Reads the bytes into a copy of `defaults`.
template <class Record>
Parse<Record> parse(const std::string& bytes, const Table<Record>& table, Record defaults = Record{})
{
    Parse<Record> out{std::move(defaults), {}, {}, {}};
    std::string firstKey, firstValue, firstLine;
    int firstLineNumber = 0;
    const std::vector<std::string> lines = splitIniLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (trimmedIniLine(line).empty()) {
            ++out.lines.blankLines;
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? std::string() : trimmedIniLine(line.substr(0, equals));
        const Row<Record>* row = key.empty() ? nullptr : table.find(key);
        if (row && row->read(line.substr(equals + 1), out.record)) {
            ++out.lines.valuesRead;
        } else if (row || key.empty()) {
            if (out.lines.unreadable++ == 0) {
                firstKey = key;
                firstValue = row ? line.substr(equals + 1) : std::string();
                firstLine = line;
                firstLineNumber = static_cast<int>(i) + 1;
            }
        } else {
            out.otherLines.push_back(line);
            ++out.lines.otherLines;
        }
    }
    if (out.lines.unreadable > 0)
        out.problem = firstKey.empty() ? notAKeyedLineReason(firstLineNumber, firstLine, out.lines.unreadable - 1)
                                       : unreadableValueReason(firstKey, firstValue, out.lines.unreadable - 1);
    return out;
}

// The file's bytes: every row in table order, then the other lines.
template <class Record>
std::string text(const Record& record, const Table<Record>& table, const OtherLines& otherLines = {})
{
    std::string out;
    for (const Row<Record>& row : table.rows())
        out += row.key + "=" + row.write(record) + kIniLineEnd;
    for (const std::string& line : otherLines)
        out += textOnOneLine(line) + kIniLineEnd;
    return out;
}

// How an earlier form of a file (positional lines, say) is read: what it gives when the bytes are in
// that form (its record and problem count; otherLines stay empty), nothing when they are not.
template <class Record>
using EarlierForm = std::function<std::optional<Parse<Record>>(const std::string& bytes)>;

template <class Record>
struct FileLoad {
    Record record;         // what could be read, defaults for the rest
    OtherLines otherLines; // to be passed back to writeFile
    // For a message after "<file> could not be read: ": why, and what became of the file.
    std::optional<std::string> problem;
    // The file is left as it is and must not be written over: it is not a regular file, too large,
    // unreadable, or a link out of the folder to a file of which nothing could be read.
    bool fileKept = false;
    // Kept and no file at all (a folder, a device, a pipe, links in a circle): no save can work.
    bool replaceable = true;
};

// What became of a file of which nothing could be read, and why; see FileLoad.
struct SetAside {
    std::string problem;
    bool fileKept = false;
};
// Renames the file to its name with ".bak" (an older backup is replaced), so that the next save starts
// afresh and the user's bytes are still there; but a file behind a link that leaves the file's folder
// is never renamed (it is not the program's own), and is kept instead.
SetAside setAsideUnreadable(const std::filesystem::path& path, const SettingsFileRead& found);

// Reads the file. A missing or empty file gives the defaults without a problem; a file in the earlier
// form is read by `earlier` (and written keyed by the next save); a file of which nothing can be read
// is set aside (setAsideUnreadable).
template <class Record>
FileLoad<Record> loadFile(const std::filesystem::path& path, const Table<Record>& table,
                          const EarlierForm<Record>& earlier = {})
{
    FileLoad<Record> out;
    const SettingsFileRead found = readSettingsFile(path);
    if (found.state == SettingsFileRead::State::Missing)
        return out;
    if (found.state == SettingsFileRead::State::Kept) {
        out.problem = found.reason + "; the file is left as it is";
        out.fileKept = true;
        out.replaceable = found.replaceable;
        return out;
    }
    std::optional<Parse<Record>> earlierRead;
    if (earlier)
        earlierRead = earlier(found.bytes);
    Parse<Record> parsed = earlierRead ? std::move(*earlierRead) : parse(found.bytes, table);
    if (parsed.lines.valuesRead == 0 && parsed.lines.unreadable + parsed.lines.otherLines > 0) {
        const SetAside aside = setAsideUnreadable(path, found);
        out.problem = aside.problem;
        out.fileKept = aside.fileKept;
        return out;
    }
    out.record = std::move(parsed.record);
    out.otherLines = std::move(parsed.otherLines);
    out.problem = std::move(parsed.problem);
    return out;
}

// Writes the file atomically; the reason on failure (the old file is then as it was).
std::optional<std::string> writeBytes(const std::filesystem::path& path, const std::string& bytes);

template <class Record>
std::optional<std::string> writeFile(const std::filesystem::path& path, const Record& record,
                                     const Table<Record>& table, const OtherLines& otherLines = {})
{
    return writeBytes(path, text(record, table, otherLines));
}

} // namespace keyed

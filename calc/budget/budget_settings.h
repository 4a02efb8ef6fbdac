#pragma once
// The size budget window's own inputs and their file "SizeBudget.ini", beside "Quorvel.ini" in the
// same folder: "key=value" lines read by key, the keys being the window's objectNames ("Target",
// "ACodec(0)"), written by the keyed settings rules (core/keyed_settings.h): a missing key keeps its
// default, a value beyond its range is held at the range's end, keys of another version are kept, an
// unreadable value takes its default and is reported. A new input is one row in the table in
// budget_settings.cpp and its member here. The 42-line settings file is not touched; the running
// time and the picture size come from it through Settings.
//
// The file's earlier form, 34 positional lines (ten for the target, container and video, then codec,
// rate and size of each of the eight audio tracks), is read once with its values and written keyed by
// the next save.

#include "calc/budget/budget.h"
#include "core/keyed_settings.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace budget {

// The line count of the earlier, positional form.
constexpr int kBudgetLineCount = 34;

// The ranges the file's values are held in, which are also the window's field limits.
constexpr double kLowestFrameRate = 1;
constexpr double kHighestFrameRate = 1000;
constexpr double kTargetLimit = 999999;               // a typed target, in its unit
constexpr double kTargetBytesLimit = 999999999999999; // a typed target in bytes (15 digits)
constexpr double kPartsLimit = 99;
constexpr double kMarginLimit = 50;     // percent
constexpr double kKeyIntLimit = 9999;   // frames
constexpr double kSizeLimit = 9999999;  // extras and passed-through tracks, MB or MiB
constexpr double kRateLimit = 99999;    // kbps
constexpr double kPictureLimit = 99999; // pixels

struct BudgetSettings {
    double FrameRate = 25;
    std::string Target = "DVD-5 DVD+R"; // a preset's name, or a size in TargetUnit (period decimals)
    short TargetUnit = 0;               // SizeUnit
    double Parts = 1;
    double Margin = 2;   // percent
    short Container = 0; // budget::Container
    bool BFrames = true;
    double KeyInt = 250;                                                // frames
    double Extras = 0;                                                  // MB or MiB, as the target's unit
    short Codec = 1;                                                    // budget::VideoCodec, H.264
    std::array<short, kMaxAudioTracks> ACodec{};                        // budget::AudioCodec
    std::array<std::optional<double>, kMaxAudioTracks> ARate{128};      // kbps; empty: no such track
    std::array<std::optional<double>, kMaxAudioTracks> ASize{};         // MB or MiB; set: passed through
    std::array<short, kMaxAudioTracks> ASource{0, 1, 2, 3, 4, 5, 6, 7}; // the source's audio track, from 0
    std::array<short, kMaxAudioTracks> AChannels{};                     // budget::Channels
    std::array<std::string, kMaxAudioTracks> ALoud{};                   // "none", empty, or LUFS
    double Width = 0; // pixels; 0: not typed yet, the resolution calculator's is shown
    double Height = 0;
    std::string FrameRateText; // a fraction as typed ("24000/1001"), shown while it gives FrameRate

    bool operator==(const BudgetSettings&) const = default;
};

// "SizeBudget.ini" in the settings file's folder.
std::filesystem::path budgetSettingsPath(const std::filesystem::path& folder);

// The rows of the file, in the order it is written.
const keyed::Table<BudgetSettings>& budgetSettingsTable();

// The file's exact bytes for the record, and the lines of other versions after it.
std::string budgetSettingsText(const BudgetSettings& settings, const keyed::OtherLines& otherLines = {});

struct BudgetLoad {
    BudgetSettings settings;
    keyed::OtherLines otherLines;       // lines of other versions, for the next save
    std::optional<std::string> problem; // why a value (or the file) could not be read, for a message
    bool fileKept = false;              // the file is left as it is: the window must not write it
};

// The record from the file's bytes, keyed or in the earlier form (the entry point for fuzzing).
BudgetLoad parseBudgetSettings(const std::string& bytes);
// The record from the file in the folder: a missing file is no problem; a file of which nothing can
// be read is kept as "SizeBudget.ini.bak"; a file that is no regular file, too large, or a link to a
// file of which nothing can be read is kept where it is (fileKept).
BudgetLoad loadBudgetSettings(const std::filesystem::path& folder);
// Writes the file atomically (a temporary file beside it, flushed, renamed over it); the reason on
// failure.
std::optional<std::string> writeBudgetSettings(const BudgetSettings& settings, const std::filesystem::path& folder,
                                               const keyed::OtherLines& otherLines = {});

} // namespace budget

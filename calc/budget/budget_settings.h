#pragma once
// The size budget window's own inputs and their file "SizeBudget.ini", beside "Quorvel.ini" in the
// same folder and written in the same style: one value per line identified by its line number
// (34 lines: ten for the target, container and video, then codec, rate and size of each of the
// eight audio tracks), lines ended by CR LF, numbers with a period whatever the locale, booleans as
// "#TRUE#"/"#FALSE#", an empty line for an empty rate or size. The 42-line settings file is not
// touched; the running time and the picture size come from it through Settings.
//
// Reading never fails the window: a missing or empty file, or one with another number of lines,
// gives the defaults without a word (as the main settings rule does); a line that cannot be read
// takes its default and is reported; a value outside its range is held at the range's end.

#include "calc/budget/budget.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace budget {

constexpr int kBudgetLineCount = 34;

// The ranges the file's values are held in, which are also the window's field limits.
constexpr double kLowestFrameRate = 1;
constexpr double kHighestFrameRate = 1000;
constexpr double kTargetLimit = 999999; // a typed target, in its unit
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
    double KeyInt = 250;                                           // frames
    double Extras = 0;                                             // MB or MiB, as the target's unit
    short Codec = 1;                                               // budget::VideoCodec, H.264
    std::array<short, kMaxAudioTracks> ACodec{};                   // budget::AudioCodec
    std::array<std::optional<double>, kMaxAudioTracks> ARate{128}; // kbps; empty: no such track
    std::array<std::optional<double>, kMaxAudioTracks> ASize{};    // MB or MiB; set: passed through

    bool operator==(const BudgetSettings&) const = default;
};

// "SizeBudget.ini" in the settings file's folder.
std::filesystem::path budgetSettingsPath(const std::filesystem::path& folder);

// The file's exact bytes for the record.
std::string budgetSettingsText(const BudgetSettings& settings);

struct BudgetLoad {
    BudgetSettings settings;
    std::optional<std::string> problem; // why a line (or the file) could not be read, for a message
};

// The record from the file's bytes, by the rules above.
BudgetLoad parseBudgetSettings(const std::string& bytes);
// The record from the file in the folder; a missing file is no problem.
BudgetLoad loadBudgetSettings(const std::filesystem::path& folder);
// Writes the file atomically (a temporary file beside it, flushed, renamed over it); the reason on
// failure.
std::optional<std::string> writeBudgetSettings(const BudgetSettings& settings, const std::filesystem::path& folder);

} // namespace budget

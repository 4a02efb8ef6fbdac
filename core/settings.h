#pragma once
// The program-wide record of every persisted input, and its file "Quorvel.ini": exactly 42 lines,
// one value per line in the order of the fields below, identified by line number only, lines ended
// by CR LF, numbers with a period whatever the locale, booleans as "#TRUE#"/"#FALSE#".
//
// Line 12 is not a field: it is the state of the main window's "Save On Exit" box, passed in and
// out of the file routines as a number (0 clear, 1 ticked).

#include <filesystem>
#include <optional>
#include <string>

constexpr int kSettingsLineCount = 42;

// The record's initial values are the defaults: a fresh start, a file that cannot be used, and "Load
// Defaults" all take them from here.
struct Settings {
    double VideoOverhead = 0.5859375;       // 1: KB/s of AVI frame records
    double InterleaveOverhead = 0.5859375;  // 2: KB/s of interleaved audio chunk records
    short InterlMode = 2;                   // 3: 1 time, 2 PAL frames, 3 NTSC 23.976 frames, 4 NTSC 29.97
    short VOverOn = 1;                      // 4
    short AOverOn = 1;                      // 5
    double InterlTime = 400;                // 6: ms
    double InterlFrames1 = 1;               // 7
    double InterlFrames2 = 1;               // 8
    double InterlFrames3 = 1;               // 9
    double MovieLength = 100;               // 10: minutes, shared by every calculator
    short TvSystem = 0;                     // 11: 0 PAL 25, 1 NTSC 23.976, 2 NTSC 29.97
                                            // 12: the "Save On Exit" box
    double AudioBitrate = 128;              // 13: kbps
    short CDCount = 1;                      // 14
    double CDCapacity = 700;                // 15: MB
    double ExtraMaterial = 0;               // 16: MB, kept by a reset to defaults
    double HdVideoMode = 0;                 // 17: 0 by bitrate, 1 by size
    double HdVideoBitrate = 910;            // 18: kbps
    short HdAudioMode = 0;                  // 19: 0 WAV 44.1 kHz, 1 WAV 48 kHz, 2 other
    double HdAudioBitrate = 224;            // 20: kbps
    double VideoSize = 550;                 // 21: MB
    double TargetSize = 700;                // 22: MB
    double SplitSegments = 0;               // 23: 0 two parts, 1 three
    double SplitAviSize = 1300;             // 24: MB
    double SplitSize1 = 700;                // 25: MB
    double SplitSize2 = 700;                // 26: MB
    short KeyframeInterval = 10;            // 27: seconds
    double QuickSize = 1024;                // 28: MB
    short DivXVersion = 1;                  // 29: 0 DivX 3, 1 DivX 4/5
    bool AutoNorm = false;                  // 30
    bool RemFolders = true;                 // 31
    bool OverwriteSource = true;            // 32
    short NormPercent = 100;                // 33
    float Tolerance = 6;                    // 34: percent
    short HorzRes = 592;                    // 35
    short VertRes = 336;                    // 36
    short AspectMode = 1;                   // 37: 0 free, 1 standard, 2 custom
    short StdAspect = 3;                    // 38
    float CustomAspect = 1.778f;            // 39
    bool MultiBuffer = true;                // 40
    std::string LastSource;                 // 41
    std::string TargetPath = "C:\\Out.wav"; // 42

    bool operator==(const Settings&) const = default;
};

// Which step failed: reading the file or saving it. The message says which.
enum class SettingsStep { Read, Write };

// What went wrong with the settings file, for a message that names the file and the reason.
struct SettingsError {
    std::string path;
    std::string reason;
    SettingsStep step = SettingsStep::Write;
};
using SettingsResult = std::optional<SettingsError>;

// The state of the "Save On Exit" box after a reset.
constexpr int kSaveOnExitDefault = 1;

// "Quorvel.ini" in the given folder.
std::filesystem::path settingsPath(const std::filesystem::path& folder);

// Where a file that is not a settings file of exactly 42 lines is kept before the defaults replace
// it: the file's own name (the file a link points to) with ".bak" added.
std::filesystem::path settingsBackupPath(const std::filesystem::path& settingsFile);

// Every field but ExtraMaterial set to its default.
void resetSettings(Settings& settings);

// The file's exact bytes for the record and the box state.
std::string settingsText(const Settings& settings, int saveOnExit);

// Resets the record (not ExtraMaterial) and writes the file; the caller ticks "Save On Exit".
SettingsResult writeDefaultSettings(Settings& settings, const std::filesystem::path& folder);

// Writes the record: a temporary file beside the target, flushed to the disk, then renamed over it,
// so that a failed write or a power cut never leaves a truncated file. A link named "Quorvel.ini" is
// written through; a read-only file is refused.
SettingsResult writeSettings(const Settings& settings, int saveOnExit, const std::filesystem::path& folder);

struct LoadOutcome {
    int saveOnExit = kSaveOnExitDefault;
    SettingsResult error; // set when the file could not be read or saved; the record then holds defaults
    // The user's file is there but could be neither loaded nor replaced. It is left as it is, and
    // nothing writes it until the user asks: the start-up clears "Save On Exit" (saveOnExit is 0).
    bool fileKept = false;
    // Kept and no file at all (a folder, a device, a pipe, links in a circle): no save can replace it,
    // so none is offered.
    bool replaceable = true;
};

// Counts the lines of a file's bytes as the start-up rule does: lines end with CR LF, CR or LF; an
// unterminated last line counts, an empty line counts.
int settingsLineCount(const std::string& bytes);

// Reads the 42 lines of a file's bytes into the record and the box state. A line that cannot be read
// as its field's type, or another line count, leaves both as they were and gives the reason; values
// beyond a field's range are held at the range's end.
std::optional<std::string> parseSettingsText(const std::string& bytes, Settings& settings, int& saveOnExit);

// Reads the file into the record (parseSettingsText on its bytes).
LoadOutcome loadSettings(Settings& settings, const std::filesystem::path& folder);

// The start-up rule. A file of exactly 42 lines is loaded. A missing or empty file is replaced by
// defaults. A file of any other line count is renamed to its backup name (an older backup is
// replaced), then replaced by defaults, without a message. A file that cannot be read (no regular
// file, larger than kMostSettingsFileBytes, unreadable), read-only, not renamed to its backup, or of
// another line count behind a link that leaves the program's folder, is kept: the defaults are used
// in memory and the outcome says why. The file is read without blocking (a pipe in its place).
LoadOutcome startSettings(Settings& settings, const std::filesystem::path& folder);

#pragma once
// The size budget window's texts and what its recompute does with them: each input field is
// repaired as the user types (the number at the start of a text that is no number, no sign, a
// number beyond the field's limit becomes the limit, whole numbers where only whole ones make
// sense), the inputs are stored in the window's record, the budget is computed and the result
// texts are written (here, so that the command line prints the window's own texts). The running
// time is the window's own length in minutes, any length from one second: the hours, minutes and
// seconds fields follow the time field rules of the video bitrate window, but a time of zero is
// left as typed (the results are then empty), never rewritten to a minute.
//
// Sizes other than the target (extras, passed-through tracks, the results) are in MB when the
// target's unit is MB, GB or B and in MiB when it is MiB or GiB.

#include "calc/budget/budget.h"
#include "calc/budget/budget_settings.h"
#include "core/convert.h"
#include "core/time_fields.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace budget {

struct BudgetFields {
    TimeFields time; // Time1, Time2, Time3; MLength is the running time's minutes text, not shown
    std::string FrameRate;
    std::string Target;
    int TargetUnit = 0;
    std::string Parts;
    std::string Margin;
    int Container = 0;
    bool BFrames = true;
    std::string KeyInt;
    std::array<int, kMaxAudioTracks> ACodec{};
    std::array<int, kMaxAudioTracks> ASource{0, 1, 2, 3, 4, 5, 6, 7}; // the source's track, from 0
    std::array<int, kMaxAudioTracks> AChannels{};                     // budget::Channels
    std::array<std::string, kMaxAudioTracks> ARate;
    std::array<std::string, kMaxAudioTracks> ASize;
    std::array<std::string, kMaxAudioTracks> ALoud; // "none" (or empty), or a loudness target in LUFS
    // The gain that reaches a row's loudness target, from the measured source track (the window
    // measures it); used for encoded rows only.
    std::array<std::optional<double>, kMaxAudioTracks> AGainDb{};
    std::string Extras;
    std::string Width;
    std::string Height;
    int Codec = 1;
    // The opened movie, if any: the command reads it instead of a stand-in name and keeps the
    // subtitle streams that the extras count.
    std::string SourcePath;
    int SourceSubtitles = 0;

    std::string VBitrate;
    std::string VSize;
    std::string ATotal;
    std::string Overhead;
    std::string Total;
    std::string Bpp;
    std::string Quality;
    std::string Command;
    std::string Notice; // why there is no budget or no command although the numbers make sense
    // Per track: the rate field counts for nothing (a size wins, or the codec is lossless), and
    // what an empty size field stands for (a PCM track's estimated size, FLAC's missing size).
    std::array<bool, kMaxAudioTracks> ARateUnused{};
    std::array<std::string, kMaxAudioTracks> ASizeHint;
};

// The fields the fill-empty step refills, with their fallback texts.
enum class Refill { FrameRate, Target, Parts, Margin, KeyInt, Extras, Width, Height };
constexpr int kRefillCount = 8;
const char* refillText(Refill field);
// Gives every empty refillable field its fallback, except the exempt one (none when nullopt).
void fillEmptyFields(BudgetFields& fields, std::optional<Refill> exempt = std::nullopt);

// The clean-up of each kind of field; an empty text stays empty. A number beyond the limit (an
// overflow such as 1e999 included) becomes the limit.
std::string cleanDecimal(std::string_view text, double limit, const NumberFormat& format); // repair, sign, limit
std::string cleanWhole(std::string_view text, double limit, const NumberFormat& format);   // and whole
// A size in MB or MiB as a field shows it: plain decimals to the byte, never an exponent ("0.000012").
std::string sizeFieldText(double size, const NumberFormat& format);
// A preset's name stays as it is; any other text is cleaned as a decimal with the unit's limit.
std::string cleanTarget(std::string_view text, int targetUnit, const NumberFormat& format);
// The largest size a target field holds in a unit (a byte count needs more digits).
double targetLimit(int targetUnit);

// The frame rate: a decimal, or a fraction as ffprobe prints it ("24000/1001"). While it is typed,
// a whole number beyond the limit is kept (it may be a fraction's numerator) and gives no budget;
// frameRateLeftText, run when the field is left, puts any value beyond the limit at the limit.
std::string cleanFrameRate(std::string_view text, const NumberFormat& format);
std::string frameRateLeftText(std::string_view text, const NumberFormat& format);
// The frames per second a cleaned frame-rate text gives, or nothing (an empty text, a zero
// denominator, a value beyond the limit).
std::optional<double> frameRateValue(std::string_view text, const NumberFormat& format);

// A new unit for the target: the typed sizes (a typed target, the passed-through tracks and the
// extras) are converted so that they keep their bytes; a preset stays as it is.
void switchTargetUnit(BudgetFields& fields, int newUnit, const NumberFormat& format);

// The opening texts: the record's inputs, the running time, and the picture size the record keeps
// (the resolution calculator's, given here, until the window has one of its own).
BudgetFields fieldsFromSettings(const BudgetSettings& record, double movieLength, double width, double height,
                                const NumberFormat& format);

// The budget's inputs as the (cleaned) fields give them.
// A row's loudness target: nothing for "none" or an empty or unreadable text.
std::optional<double> loudnessTargetOf(const std::string& text, const NumberFormat& format);

BudgetInputs inputsFromFields(const BudgetFields& fields, double movieLength, const NumberFormat& format);

// The recompute: cleans every input field, stores the inputs in the record (an empty field leaves
// its value as it was, except a rate or size, which empty means none), rewrites the time fields
// from the running time (the seconds only when they are not being typed; a running time under a
// second leaves them as typed) and writes the results.
void recomputeBudget(BudgetFields& fields, BudgetSettings& record, double movieLength, bool secondsTyping,
                     const NumberFormat& format, std::string_view nullDevice);

// The unit name of the window's other sizes for a target unit: "MB" or "MiB".
const char* sizeFamilyName(int targetUnit);

// The shortest running time the budget takes, in minutes: one second.
constexpr double kShortestBudgetMinutes = 1.0 / 60;

} // namespace budget

#pragma once
// The size budget window's texts and what its recompute does with them: each input field is
// repaired as the user types (the number at the start of a text that is no number, no sign, a
// number beyond the field's limit shrunk by tenths, whole numbers where only whole ones make
// sense), the inputs are stored in the window's record, the budget is computed and the result
// texts are written. The running time lives in the shared MovieLength: the hours, minutes and
// seconds fields follow the time field rules of the video bitrate window, with the minutes text
// kept here instead of in a field of its own.
//
// Sizes other than the target (extras, passed-through tracks, the results) are in MB when the
// target's unit is MB or GB and in MiB when it is MiB or GiB.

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
    std::array<std::string, kMaxAudioTracks> ARate;
    std::array<std::string, kMaxAudioTracks> ASize;
    std::string Extras;
    std::string Width;
    std::string Height;
    int Codec = 1;

    std::string VBitrate;
    std::string VSize;
    std::string ATotal;
    std::string Overhead;
    std::string Total;
    std::string Bpp;
    std::string Quality;
    std::string Command;
};

// The fields the fill-empty step refills, with their fallback texts.
enum class Refill { FrameRate, Target, Parts, Margin, KeyInt, Extras, Width, Height };
constexpr int kRefillCount = 8;
const char* refillText(Refill field);
// Gives every empty refillable field its fallback, except the exempt one (none when nullopt).
void fillEmptyFields(BudgetFields& fields, std::optional<Refill> exempt = std::nullopt);

// The clean-up of each kind of field; an empty text stays empty.
std::string cleanDecimal(std::string_view text, double limit, const NumberFormat& format); // repair, sign, limit
std::string cleanWhole(std::string_view text, double limit, const NumberFormat& format);   // and whole
// A preset's name stays as it is; any other text is cleaned as a decimal.
std::string cleanTarget(std::string_view text, const NumberFormat& format);

// The opening texts: the record's inputs, the running time and the picture size of Settings.
BudgetFields fieldsFromSettings(const BudgetSettings& record, double movieLength, double width, double height,
                                const NumberFormat& format);

// The budget's inputs as the (cleaned) fields give them.
BudgetInputs inputsFromFields(const BudgetFields& fields, double movieLength, const NumberFormat& format);

// The recompute: cleans every input field, stores the inputs in the record (an empty field leaves
// its value as it was, except a rate or size, which empty means none), rewrites the time fields
// from the running time (the seconds only when they are not being typed) and writes the results.
void recomputeBudget(BudgetFields& fields, BudgetSettings& record, double movieLength, bool secondsTyping,
                     const NumberFormat& format, std::string_view nullDevice);

// The unit name of the window's other sizes for a target unit: "MB" or "MiB".
const char* sizeFamilyName(int targetUnit);

} // namespace budget

#pragma once
// The quick converter's time half: one running time shown as hours, minutes and seconds, as minutes,
// and as a number of video frames of the chosen video system. The running time in minutes is the
// shared MovieLength; every conversion starts from it or ends by setting it. The field texts are the
// only store of the values: every step reads a field's current text.
//
// The event steps below are the whole event table of the five fields; the window only reads its
// texts into these records, calls one step, and writes the texts back.

#include "calc/quick/size_units.h"
#include "core/convert.h"
#include "core/movie_length.h"

#include <string>

namespace quick {

struct QuickTimeFields {
    std::string Time1;  // whole hours
    std::string Time2;  // whole minutes
    std::string Time3;  // seconds with decimals
    std::string Min;    // the whole running time in minutes
    std::string Frames; // whole frames

    bool operator==(const QuickTimeFields&) const = default;
};

// The time half as the steps see it: the texts, the shared running time (minutes) and the frame rate
// of the chosen video system (frames per second).
struct QuickTimeState {
    QuickTimeFields fields;
    double MovieLength = 0;
    double frameRate = 0;
};

// The field codes double as the exempt codes of completeFields (0 is none; the time fields' codes are
// those of completeClockFields). The limits: Min 10000, Frames 3000000; the time fields' are those of
// core/time_fields.h.
enum class QuickTimeField { Time1 = 2, Time2 = 3, Time3 = 4, Min = 5, Frames = 6 };

// Frames from MovieLength (wholeFrames); MovieLength then becomes the length of that whole number of
// frames. Min is not rewritten. A rate that is not above 0 changes nothing.
void framesFromLength(QuickTimeState& state, double rate, const NumberFormat& format);
// MovieLength, hours, minutes and seconds ("00.00") from the frames.
void timeFromFrames(QuickTimeState& state, double rate, const NumberFormat& format);
// Hours, minutes and seconds from the length Min stands for (MovieLength while Min shows its text,
// else Min's number); MovieLength is not touched.
void timeFromMinutes(QuickTimeState& state, const NumberFormat& format);
// Min and MovieLength from hours, minutes and seconds; a total of 0 shows "0".
void minutesFromTime(QuickTimeState& state, const NumberFormat& format);

// Makes the whole numbers whole, fills empty fields with "0" (all four sizes when any is empty; not
// the exempt field) and carries seconds and minutes above 60 (exactly 60 stays). Recomputes nothing.
void completeFields(QuickTimeFields& time, QuickSizeFields& sizes, int exempt, const NumberFormat& format);

// Frames repair: a text that is not a number becomes the plain text of the whole part of its absolute
// leading value.
std::string framesRepair(std::string_view text, const NumberFormat& format);
// Decimal trim of Min: at most five decimals stay (0.1234567 becomes ".12346").
std::string decimalTrim(std::string_view text, const NumberFormat& format);

// The steps of one field's events, in the order they run. A key press sees the text before the
// typed character enters; the key release cleans the field and runs its recompute chain when the
// field is not empty; a mouse press completes the fields and then runs the key-release steps.
void applyTimeKeyPress(QuickTimeState& state, QuickTimeField field, const NumberFormat& format);
void applyTimeKeyRelease(QuickTimeState& state, QuickTimeField field, const NumberFormat& format);
void applyTimeMouseDown(QuickTimeState& state, QuickSizeFields& sizes, QuickTimeField field,
                        const NumberFormat& format);
void applyTimeMouseUp(QuickTimeState& state, QuickTimeField field, const NumberFormat& format);
void applyTimeLostFocus(QuickTimeState& state, QuickSizeFields& sizes, QuickTimeField field,
                        const NumberFormat& format);

// A video system chosen: its rate becomes FrameRate and the frames follow from MovieLength; the time
// fields and Min keep their texts.
void systemChosen(QuickTimeState& state, int tvSystem, const NumberFormat& format);

// Opening the window, up to the choice of the system button: the rate from the system, Min from
// MovieLength, and when Min is not empty the frames and then the time from the frames.
void openTime(QuickTimeState& state, int tvSystem, const NumberFormat& format);

// The steps of a size field's events that reach beyond the size half.
// Mouse press: completeFields(0), then the field's conversion. Returns the new QuickSize.
double applySizeMouseDown(QuickSizeFields& sizes, QuickTimeFields& time, SizeUnit field, const NumberFormat& format);
// Focus lost: completeFields(0). A text that is not a number (pasted without a key) is converted first,
// which repairs it and brings the other sizes in line. Returns the new QuickSize, or quickSize when
// nothing was converted.
double applySizeLostFocus(QuickSizeFields& sizes, QuickTimeFields& time, SizeUnit field, double quickSize,
                          const NumberFormat& format);

} // namespace quick

#pragma once
// The AVI splitting calculator's arithmetic: the total frame count from the movie length and the
// frame rate, the running time, the key frame step and count, and the frame ranges to select and
// delete in copies of the AVI so that each copy becomes one of two or three parts of chosen sizes,
// every cut moved down to a key frame. Frames are numbered from 0.
//
// The routines work on the texts of the splitting window's fields, as the window shows them, and on
// the shared Settings record; the window only copies texts in and out and shows or hides controls.

#include "core/convert.h"
#include "core/movie_length.h"
#include "core/settings.h"

#include <array>
#include <string>

namespace split {

// The texts of the window's fields and result labels.
struct SplitFields {
    std::string AVIsize; // MB, the file to split
    std::string Frames;  // total frames
    std::string Size1;   // MB, part 1
    std::string Size2;   // MB, part 2 (typed for three parts, computed for two)
    std::string Size3;   // MB, part 3 (computed)
    std::string KeyFs;   // key frame interval, whole seconds
    std::string KeyFr;   // number of key frames
    std::string Time1;   // running time: hours
    std::string Time2;   // minutes
    std::string Time3;   // seconds, "00.00"
    // The frame ranges: part 1 deletes SetF(0)..SetF(1); part 2 deletes SetF(2)..SetF(3) and, for
    // three parts, SetF(4)..SetF(5); part 3 deletes SetF(6)..SetF(7).
    std::array<std::string, 8> SetF;
};

// Everything the computations read and write besides Settings.
struct SplitState {
    SplitFields fields;
    double frameRate = 25;   // frames per second of the chosen video system
    bool threeParts = false; // Segs(1) chosen
};

// The field codes passed as the exempt field of fillEmptyFields (0: none, the option clicks).
enum SplitFieldCode : int {
    kNoSplitField = 0,
    kAVIsizeCode = 1,
    kFramesCode = 2,
    kSize1Code = 3,
    kSize2Code = 4,
    kKeyFsCode = 5,
};

// A typed frame count is shrunk below this.
constexpr double kFramesLimit = 99999999;
// The key frame interval in seconds is cut by tenths below this (100 itself stays).
constexpr double kKeyIntervalLimit = 100;

// The frame rate rounded half away from zero to whole frames per second (25, 24, 30): the key frame
// step is a whole number of these per interval second.
double splitRoundedRate(double frameRate);

// Frames from MovieLength (wholeFrames), MovieLength back from the frames (cut to whole frames), and
// the running time in hours, minutes and seconds with two decimals.
void computeFramesAndDuration(SplitState& state, Settings& settings, const NumberFormat& format);

// computeFramesAndDuration; an interval of 0 shows 1; the key frame count. Returns the key frame step P
// in frames; a step below 1 (an interval shorter than one frame) leaves the count empty.
double computeKeyframes(SplitState& state, Settings& settings, const NumberFormat& format);

// The size left for part 2 and the ranges of parts 1 and 2.
void computeTwoParts(SplitState& state, Settings& settings, const NumberFormat& format);
// The size left for part 3 and the ranges of the three parts.
void computeThreeParts(SplitState& state, Settings& settings, const NumberFormat& format);
// The computation of the chosen number of parts.
void recompute(SplitState& state, Settings& settings, const NumberFormat& format);

// Fills empty fields other than the exempt one with "1" and pulls the part sizes inside the AVI size
// (part 1 to the AVI size, for three parts part 2 to what part 1 leaves). Changes field texts only.
void fillEmptyFields(SplitState& state, int exempt, const NumberFormat& format);

// The rules run by the window's field events.
// A key released in, or the mouse pressed on, AVIsize (code 1), Size1 (3) or Size2 (4).
void sizeRule(SplitState& state, Settings& settings, int code, const NumberFormat& format);
// A key released in, or the mouse pressed on, Frames.
void frameRule(SplitState& state, Settings& settings, const NumberFormat& format);
// A key pressed in, or the mouse released on, Frames: before the typed character enters the text.
void framePreRule(SplitState& state, Settings& settings, const NumberFormat& format);
// A key released in, or the mouse pressed on, KeyFs.
void keyFrameRule(SplitState& state, Settings& settings, const NumberFormat& format);
// A key pressed in KeyFs.
void keyFramePreRule(SplitState& state, Settings& settings, const NumberFormat& format);
// Above 100 the interval is divided by 10, and once more if still above 100.
std::string overHundredStep(const std::string& text, const NumberFormat& format);

// The option clicks. A System option: the frame rate and TvSystem, then the computation.
void systemClick(SplitState& state, Settings& settings, short tvSystem, const NumberFormat& format);
// A Segs option: SplitSegments and the computation of that many parts (the window sets the layout).
void segsClick(SplitState& state, Settings& settings, bool threeParts, const NumberFormat& format);

// Opening (the movie length by openingMovieLength).
// Three parts only for SplitSegments 1; any other value opens with two.
bool splitOpeningThreeParts(double splitSegments);
// The fields shown from Settings, the frames from MovieLength and MovieLength back from them.
void loadSplitFields(SplitState& state, Settings& settings, const NumberFormat& format);
// A negative size left in Size2 or Size3 is emptied.
void emptyNegativeSizes(SplitState& state, const NumberFormat& format);

} // namespace split

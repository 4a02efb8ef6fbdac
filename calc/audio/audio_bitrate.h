#pragma once
// The audio bitrate calculator's arithmetic: the highest constant audio bitrate that fits beside a
// finished video-only AVI in a target size once the interleaving overhead is taken off, the standard
// MP3 step at or below it, and the text rules of its window's three fields (movie length in minutes,
// video-only size and target size in megabytes).

#include "core/cleanup.h"
#include "core/convert.h"
#include "core/movie_length.h"

#include <optional>
#include <string>
#include <string_view>

namespace audio {

// The audio rate in kbps (1000 bits per second) that fills targetSize (MB) beside videoSize (MB) over
// movieLength minutes, with interleaveOverhead KB/s of chunk records. No rate when the running time
// is 0 (the user is still typing the length) or the sizes leave the range of a double.
std::optional<double> audioRateFor(double movieLength, double videoSize, double targetSize, double interleaveOverhead);

// The caption of the suggestion: the largest MP3 step at or below the rate with its quality mark,
// "Inadequate Space" below 32 kbps, empty for a rate of 0 or below (or no number at all).
std::string suggestedBitrateText(double rate);

// The rate as the result field shows it: a whole number, halves away from zero; empty for no rate,
// a rate of 0 or below, or one below one half.
std::string resultText(std::optional<double> rate, const NumberFormat& format);

// The three input texts of the window.
struct AudioFields {
    std::string MLength;
    std::string Source;
    std::string Target;
};

// One recomputation: the tidied texts, the values stored back into Settings, and what the result
// field and the suggestion label show.
struct AudioOutcome {
    AudioFields fields;
    double MovieLength = 0; // minutes
    double VideoSize = 0;   // MB
    double TargetSize = 0;  // MB
    std::optional<double> rate;
    std::string Result;
    std::string Qual;
};

// Every field is repaired and sign-fixed; its value is the leading value of the tidied text (an empty
// field counts 0), the movie length's the length the field stands for against the stored length
// (fieldLength: the stored length while the field shows its text); then the rate, its text and the
// suggestion follow.
AudioOutcome computeAudioBitrate(const AudioFields& fields, double interleaveOverhead, const NumberFormat& format,
                                 double storedLength = 0);

// The tidying every recomputation applies to a field: repair, then sign fix.
std::string tidyFieldText(std::string_view text, const NumberFormat& format);

// The fallback of an empty size field when another field is edited.
std::string fillEmptySize(std::string_view text);
// The fallback of the movie length when another field is edited or it loses the focus: the text is
// tidied first (a pasted "12min" reads as 12), then an empty text or a length of 0 becomes "1".
std::string fillEmptyLengthText(std::string_view text, const NumberFormat& format);

// The bound one size field's spin button takes from the other field: the nearest whole number of
// the other field's tidied text, or no bound while that field is empty.
SpinBound sizeBound(std::string_view otherText, const NumberFormat& format);

} // namespace audio

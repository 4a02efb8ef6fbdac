#pragma once
// The video bitrate calculator's arithmetic: the constant video bitrate that fills the chosen CDs
// beside the audio, the extra material and the AVI overhead, the three sizes it splits into, the
// coarse quality bands, and recompute's whole recompute over the window's texts (clean-up, storing the
// five inputs in Settings, time fields, result texts).

#include "core/convert.h"
#include "core/settings.h"
#include "core/time_fields.h"

#include <array>
#include <optional>
#include <string>

namespace video {

// The factor from units of 1024 bits per second to the codec's bitrate unit: 1 for DivX 3 (0),
// 1.024 for DivX 4/5 (1, whose setting counts 1000 bits per second).
double rateFactorFor(short divXVersion);

struct BitrateInputs {
    double AudioBitrate = 0; // kbps of 1000 bits per second
    double CDCapacity = 0;   // MB of one CD
    short CDCount = 0;
    double ExtraMaterial = 0; // MB
    double MovieLength = 0;   // minutes
    double Overhead = 0;      // KB/s, VideoOverhead + InterleaveOverhead
    double rateFactorFor = 1;
};

struct BitrateFigures {
    double VideoBitrate = 0; // in the codec's unit
    double VideoSize = 0;    // MB
    double AudioSize = 0;    // MB
    double OverheadSize = 0; // MB
};

// All four are 0 for a running time of 0 or less.
BitrateFigures computeVideoBitrate(const BitrateInputs& inputs);

// Result's text: empty for a bitrate of 0 or less (or beyond the range of a double), else a whole number (halves away
// from zero).
std::string bitrateText(double videoBitrate, const NumberFormat& format);
// A size label's text: empty for 0 or less (or beyond the range of a double), else one decimal and "MB" (589.6MB,
// .5MB).
std::string sizeText(double megabytes, const NumberFormat& format);

// The quality band of a bitrate in units of 1024 bits per second; band edges belong to the upper band
// except the top one. Empty for 0 or less; no text at all (the label stays) for a codec other than
// 0 or 1.
std::optional<std::string> qualityBand(double rate1024, short divXVersion);
// The quality label's text for a bitrate in the codec's unit.
std::optional<std::string> qualityText(double videoBitrate, double rateFactor, short divXVersion);

// The texts of the video bitrate window that recompute reads and writes.
struct VideoFields {
    TimeFields time; // MLength and the three time fields
    std::string Audio;
    std::string CDs;
    std::string Capacity;
    std::string Extra;
    std::string Result;
    std::array<std::string, 3> Stat; // video, audio and overhead size
    std::string Qual;
};

// fillEmptyFields codes: the field that is left empty. The fields are visited in code order.
enum VideoFieldCode : int {
    kFillAll = 0,
    kFillAudio = 1,
    kFillCapacity = 2,
    kFillCDs = 3,
    kFillExtra = 4,
    kFillLength = 5
};

// Gives every empty field but the exempt one its fallback text ("0", "1", "1", "0", "1").
void fillEmptyFields(VideoFields& fields, int exempt);

// The window's recompute(): repairs and sign-fixes the four inputs and stores them (AudioBitrate, CDCapacity,
// CDCount, ExtraMaterial); repairs MLength and, when it is not empty, makes it positive, rewrites the
// time fields and stores MovieLength (an empty MLength keeps it); then writes Result, the sizes and
// Qual from VideoOverhead, InterleaveOverhead and DivXVersion as they stand.
void computeVideoFields(VideoFields& fields, Settings& settings, double rateFactor, bool secondsTyping,
                        const NumberFormat& format);

} // namespace video

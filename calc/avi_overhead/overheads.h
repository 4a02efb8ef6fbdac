#pragma once
// The AVI overhead model shared by the video and audio bitrate calculators. An AVI file spends a
// 24-byte record on every video frame and on every interleaved audio chunk; the two overheads are
// kept in Settings in kilobytes (1024 bytes) per second of movie. The overhead window ("Advanced")
// computes them here, and cleans up its four interleave periods here before using them.

#include "core/convert.h"
#include "core/settings.h"

#include <string>
#include <string_view>

// Interleave options of the overhead window (Settings::InterlMode).
enum InterlModeCode : short {
    kInterlByTime = 1,    // every Itime milliseconds
    kInterlPal = 2,       // every Iframe1 frames at 25 fps
    kInterlNtscFilm = 3,  // every Iframe2 frames at 23.976 fps
    kInterlNtscVideo = 4, // every Iframe3 frames at 29.97 fps
};

// Bounds of the interleave periods, applied when the window's OK is pressed.
constexpr double kInterlTimeMinMs = 40;
constexpr double kInterlTimeMaxMs = 400000;
constexpr double kInterlFramesMin = 1;
constexpr double kInterlFramesMax = 10000;

// The video system whose frame option is the given interleave option (2, 3, 4 give 0, 1, 2).
short tvSystemOfMode(short interlMode);

// The option the window opens with: a frame option follows the current video system (the quick
// converter or the splitting calculator may have changed it); the time option stays. A mode below 1
// (a hand-edited settings file) opens as the time option, a system outside 0..2 as the PAL option.
short openingInterlMode(short interlMode, short tvSystem);

// KB/s of frame records at the system's frame rate: 24 × rate ÷ 1024.
double videoFrameOverhead(short tvSystem);
// KB/s of chunk records for one chunk every periodMs milliseconds: 24 bytes × (1000 ÷ period) ÷ 1024.
double interleaveOverheadForPeriod(double periodMs);

// What the overhead window's controls hold when the overheads are computed: the two boxes, the
// chosen option (0 for none) and the field numbers of the four period fields.
struct OverheadControls {
    bool VOver = false;
    bool AOver = false;
    short option = 0;
    double Itime = 0;   // ms
    double Iframe1 = 0; // frames at 25 fps
    double Iframe2 = 0; // frames at 23.976 fps
    double Iframe3 = 0; // frames at 29.97 fps
};

// Sets VideoOverhead and InterleaveOverhead from the controls and, for the chosen option, InterlMode
// and (for a frame option) TvSystem. The frame rate of the video overhead is read before the option
// changes TvSystem. testInterleaveBox false computes the interleave overhead even when AOver is clear
// (an option can only be clicked while it is ticked). Periods must already be cleaned up.
void computeOverheads(Settings& settings, const OverheadControls& controls, bool testInterleaveBox = true);

// The OK clean-up of the period fields: a text that is not a number becomes the plain text of its
// leading value; then the value is held to its bounds and made whole (|floor|). Time: 40..400000 ms;
// frames: 1..10000. The results never divide by zero.
std::string cleanInterlTime(std::string_view text, const NumberFormat& format);
std::string cleanInterlFrames(std::string_view text, const NumberFormat& format);

// The opener's interleaving indicator: "OFF" when the overheads add up to 0 or less, else "ON".
std::string indicatorText(double videoOverhead, double interleaveOverhead);

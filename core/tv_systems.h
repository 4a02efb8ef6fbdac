#pragma once
// The video systems a movie comes in, by the code Settings::TvSystem keeps: 0 PAL, 1 NTSC film,
// 2 NTSC video. Every window and every computation that needs a frame rate or a system's option
// caption reads it here. A code outside 0..2 (only a hand-edited settings file holds one) counts as PAL.

#include <array>

struct TvSystemEntry {
    double frameRate;        // frames per second, as this decimal number (23.976, not 24000/1001)
    const char* caption;     // the option's caption in the quick converter and the splitting calculator
    const char* description; // the option's tool tip there
    const char* rateCaption; // the system with its frame rate: the overhead window's option caption
};

inline constexpr int kPalSystem = 0;
inline constexpr std::array<TvSystemEntry, 3> kTvSystems{{
    {25, "PAL", "European PAL - 25 fps", "PAL 25 fps"},
    {23.976, "NTSC 23.976", "American NTSC DVD 23.976 fps", "NTSC 23.976 fps"},
    {29.97, "NTSC 29.97", "American NTSC TV-DVD 29.97 fps", "NTSC 29.97 fps"},
}};

// The code itself when it names a system, else PAL.
int knownTvSystem(int code);

// Frames per second of the system the code names (PAL's for an unknown code), so that no frame
// count or overhead is ever undefined.
double tvSystemFrameRate(int code);

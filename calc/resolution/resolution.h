#pragma once
// The resolution and aspect ratio computation: a width and a height on a chosen pixel step whose
// ratio stays close to a target aspect ratio, and the figures shown beside them (pixel count, 16 x 16
// macroblocks, the ratio of the size and its error against the target).
//
// Widths and heights are whole pixels held inside the sliders' ranges. The target ratio is a
// single-precision value (as the settings file keeps it) that takes part in the arithmetic widened to
// a double; 0 means "no ratio", and every division by it is guarded by that test.

#include "core/convert.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace resolution {

// The range of a slider, in pixels.
struct PixelRange {
    int minimum;
    int maximum;
};

inline constexpr PixelRange kWidthRange{320, 720};
inline constexpr PixelRange kHeightRange{160, 576};

// The pixel steps offered, in list order; 16 each time the window opens.
inline constexpr std::array<int, 5> kIncrements{2, 4, 8, 16, 32};
inline constexpr int kDefaultIncrement = 16;

// Macroblocks of the video codecs are 16 x 16 pixels whatever the pixel step.
inline constexpr int kMacroblockPixels = 16;

struct StandardAspect {
    const char* text; // the list text
    float value;      // width / height, single precision (1.33 is 1.33000004)
};

inline constexpr std::array<StandardAspect, 6> kStandardAspects{{
    {"1:1", 1.0f},
    {"4:3 (1.33:1)", 1.33f},
    {"1.66:1", 1.66f},
    {"16:9 (1.778:1)", 1.778f},
    {"1.85:1", 1.85f},
    {"2.35:1", 2.35f},
}};

// The ratio modes (Settings field AspectMode) and their fallbacks for a hand-edited settings file.
inline constexpr short kAspectFree = 0;
inline constexpr short kAspectStandard = 1;
inline constexpr short kAspectCustom = 2;
inline constexpr short kDefaultAspectMode = kAspectStandard;
inline constexpr short kDefaultStdAspect = 3; // "16:9 (1.778:1)"

// The largest custom ratio: a typed 100 or more becomes this.
inline constexpr double kCustomAspectCeiling = 100;
inline constexpr double kCustomAspectMaximum = 99.999;

// The value held inside the range (a slider set outside its range lands at the nearest end).
int holdInRange(double value, PixelRange range);

// A value that is not a multiple of the increment moves to the nearest multiple (a tie to the even
// multiple: 720 on a step of 32 is 22.5 steps and becomes 704), held inside the range.
int snapToIncrement(int value, int increment, PixelRange range);

// The height that keeps the ratio for the width, on the increment, held inside the height range;
// nothing when there is no ratio (0). Divided in this order: width / ratio / increment.
std::optional<int> heightFromWidth(int width, float targetAspect, int increment);
// The width that keeps the ratio for the height: ratio x height / increment, on the increment, held
// inside the width range; nothing when there is no ratio.
std::optional<int> widthFromHeight(int height, float targetAspect, int increment);

// A mode outside 0 to 2 (only a hand-edited settings file holds one) falls back to "Standard:", a
// standard ratio index outside 0 to 5 to "16:9 (1.778:1)".
short validAspectMode(short mode);
short validStdAspect(short index);

// The value of the standard ratio at the index; an index outside the list keeps the previous ratio.
float standardAspectValue(int index, float previous);

// The ratio a custom text stands for, as a single-precision value.
float customAspectValue(std::string_view text, const NumberFormat& format);

// The text the custom ratio field must hold: a text that is not a number becomes the plain text of
// its leading value (an emptied field shows 0), a negative number its negation, 100 or more 99.999.
// A text that needs none of these is returned unchanged.
std::string cleanCustomAspect(std::string_view text, const NumberFormat& format);

// The plain text of a single-precision ratio (at most 7 significant digits: 1.778 shows as 1.778).
std::string aspectText(float value, const NumberFormat& format);

// The four figures beside the sliders, as the labels show them.
struct ResolutionStats {
    std::string pixels;      // Stats(0): width x height
    std::string macroblocks; // Stats(1): whole macroblocks across x down, each dimension rounded up
    std::string ratio;       // Stats(4): width / height to 3 decimals
    std::string error;       // Stats(5): the displayed ratio against the target, 2 decimals and "%", or "N/A"
};

ResolutionStats updateStats(int width, int height, float targetAspect, const NumberFormat& format);

} // namespace resolution

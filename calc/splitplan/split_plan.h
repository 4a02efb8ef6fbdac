#pragma once
// The split planner: where to cut a movie so that every part stays at or under a size cap (or into
// a number of parts of equal size), from the real packet sizes of the probed file. Cuts fall only on
// key frames, so the parts are written by copying (no re-encoding); each part's size is its streams'
// payload plus the output container's overhead as the size budget models it, and a small stated
// margin of the cap is kept for what the model does not see. The plan ends in the command line of
// mkvmerge or of ffmpeg's segment muxer that writes those parts.
//
// Units: bytes and seconds.

#include "calc/budget/budget.h"
#include "media/media_info.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace splitplan {

enum class Tool : int { Mkvmerge, Ffmpeg };
constexpr int kToolCount = 2;
// The names the window's list and the command line take, in the enumeration's order.
const char* toolName(Tool tool);
std::optional<Tool> toolFromName(const std::string& name);

// Share of the cap kept free for what the overhead model does not see (the muxer's own choices of
// cluster and chunk sizes, tags).
constexpr double kCapMarginShare = 0.01;

struct PlanRequest {
    std::optional<double> capBytes; // plan parts at or under this size
    int parts = 0;                  // or this many parts of equal size (when no cap is given)
    Tool tool = Tool::Mkvmerge;
    std::string outputPattern; // empty: beside the input, named after it
};

struct PartPlan {
    double startSeconds = 0;
    double endSeconds = 0;
    std::uint64_t frames = 0; // video frames
    double bytes = 0;         // payload and container overhead, as the part's file will be
    std::size_t firstGroup = 0;
    std::size_t groupCount = 0;
};

struct Plan {
    bool planned = false;
    std::string message; // why there is no plan (a group of pictures over the cap, no video...)
    std::vector<PartPlan> parts;
    budget::Container container = budget::Container::Mkv; // of the parts' files
    double capBytes = 0;                                  // 0 in parts mode
    double usableBytes = 0;                               // the cap less the margin
    double largestShare = 0; // the largest part over the cap (parts mode: over the mean part)
    std::string outputPattern;
    std::vector<std::string> command; // program and arguments, as a script passes them
    std::string commandText;          // the same for a shell, quoted where needed
};

// The caps offered in the window's list: the size budget's target presets (the FAT32 file limit of
// 4 GiB less one byte, CDs, DVDs, upload caps).
std::span<const budget::TargetPreset> capPresets();

// A cap typed as a preset's name or as a number with its unit ("700MB", "4 GiB", "4.7GB"; a bare
// number is in `bareUnit`; MB and GB count powers of ten). Nothing when the text is neither or the
// size is not above 0. The number is read with a period, or with the comma of `decimalComma`.
std::optional<double> capBytesFromText(std::string_view text, budget::SizeUnit bareUnit, bool decimalComma = false);

// The container a tool writes for this input: mkvmerge always Matroska, ffmpeg the input's own.
budget::Container outputContainer(Tool tool, const std::string& inputPath);

Plan planSplit(const media::MediaInfo& info, const PlanRequest& request);

// A time as mkvmerge reads it, "HH:MM:SS.nnnnnnnnn".
std::string mkvmergeTime(double seconds);
// A time as ffmpeg's options read it, in seconds with six decimals and a period.
std::string ffmpegSeconds(double seconds);
// An argument as a POSIX shell reads it back: plain when it is safe, else in single quotes.
std::string shellQuoted(const std::string& argument);

} // namespace splitplan

#pragma once
// The size budget's inputs read from a movie file, as the window's OpenSource and the command line's
// --source fill them: the running time, the frame rate, the picture size and a codec suggestion
// from the video stream, one passed-through audio row per audio stream at its exact size, and the
// subtitle streams' bytes as the extras; and the line that says what was read.

#include "calc/budget/budget_fields.h"
#include "media/media_info.h"

#include <string>
#include <vector>

namespace budget {

// Writes the fields the file gives (the others stay as they are) and the running time in minutes,
// and names the file as the command's input. Sizes are in the unit of the window's other sizes for
// its target unit (MB or MiB). A file with more audio streams than the window has rows fills the
// rows it has. A file without video changes nothing and gives the reason; otherwise the empty text.
std::string fillFromSource(BudgetFields& fields, double& movieLength, const media::MediaInfo& info,
                           const NumberFormat& format);

// The file's audio tracks as a row's source list names them: "1: AC-3 5.1 eng", "2: AAC stereo".
std::vector<std::string> sourceTrackLabels(const media::MediaInfo& info);

// "movie.mkv: 1:58:12, 23.976 fps, 1920×1080, 3 audio, 2 subtitles" (the file's name without its folder).
std::string sourceInfoText(const media::MediaInfo& info);

} // namespace budget

#pragma once
// The loudness of a movie's audio tracks: one pass over the file's packets that decodes the chosen
// audio tracks (libavcodec, converted to float by libswresample) and hands the samples to the same
// measurement as the WAV files. Nothing here throws on bad input; a file that cannot be read gives
// one message naming it.

#include "media/media_probe.h"
#include "wav/loudness.h"

#include <optional>
#include <string>
#include <vector>

namespace media {

struct TrackLoudness {
    int track = 0;     // 1-based among the file's audio tracks
    std::string error; // this track could not be decoded
    LoudnessResult figures;
};

struct AudioLoudnessResult {
    std::string error; // the whole file: "movie.mkv: ..."
    bool aborted = false;
    int audioTracks = 0; // in the file
    std::vector<TrackLoudness> tracks;
    bool ok() const { return error.empty() && !aborted; }
};

// Measures audio track `track` (1-based, as the file orders its audio streams), or every audio
// track when none is given. `progress` is called at check points with the share of the file read
// and ends the pass (aborted) when it returns false.
AudioLoudnessResult measureAudioLoudness(const std::string& path, std::optional<int> track,
                                         const ProbeProgress& progress = {}, const LoudnessOptions& options = {});

} // namespace media

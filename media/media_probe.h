#pragma once
// The probe: opens a movie file with FFmpeg's demuxers, reads the streams' parameters, then makes
// one pass over every packet (no decoding) for the figures of MediaInfo. A broken, truncated or
// unreadable file gives an error text that names the file and what could not be read; nothing here
// throws on bad input.

#include "media/media_info.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace media {

// Called on the probing thread at check points with the share of the file read (0 to 1); the probe
// ends early, with an error, when it returns false.
using ProbeProgress = std::function<bool(double fraction)>;

struct ProbeResult {
    std::optional<MediaInfo> info;
    std::string error; // when info is empty: "movie.mkv: ..." naming the file and what failed
    bool aborted = false;
};

ProbeResult probeFile(const std::string& path, const ProbeProgress& progress = {});

// The same on a file's bytes held in memory; `name` stands for the file in messages and in
// MediaInfo::path (its extension helps to tell the container). For fuzzing and tests.
ProbeResult probeBytes(const std::uint8_t* data, std::size_t size, const std::string& name);

} // namespace media

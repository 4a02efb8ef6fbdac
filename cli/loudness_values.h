#pragma once
// The loudness figures of a file in the command line's JSON documents, under the same keys in
// `quorvel loudness` and `quorvel normalize --loudness`; null where a figure is undefined.
#include "cli/subcommand.h"
#include "wav/loudness.h"

#include <optional>
#include <string>

namespace cli {

// "file", "integrated_lufs", "loudness_range_lu", "true_peak_dbtp", "sample_peak_dbfs",
// "momentary_max_lufs", "short_term_max_lufs" (three decimals); every figure null without a result.
Json loudnessJson(const std::optional<std::string>& file, const LoudnessResult* result);

} // namespace cli

#pragma once
// The normalizer's loudness options in a keyed settings file of their own, WavLoudness.ini beside
// Quorvel.ini: the normalization mode (NormMode: 0 peak, 1 loudness), the loudness target as its
// field shows it (LoudTarget) and the true-peak ceiling in dBTP (TPCeiling).

#include "core/keyed_settings.h"

#include <filesystem>
#include <optional>
#include <string>

struct LoudnessSettings {
    short NormMode = 0;
    std::string LoudTarget = "-23 LUFS (EBU R128)";
    double TPCeiling = -1.0;
};

const keyed::Table<LoudnessSettings>& loudnessSettingsTable();
std::filesystem::path loudnessSettingsPath(const std::filesystem::path& folder);

// The targets the LoudTarget list offers; the field also takes a typed value.
inline constexpr const char* kLoudnessTargets[] = {
    "-23 LUFS (EBU R128)", "-24 LKFS (ATSC A/85)", "-16 LUFS", "-14 LUFS", "-18 LUFS (ReplayGain 2.0)",
};

#include "wav/loudness_settings.h"

const keyed::Table<LoudnessSettings>& loudnessSettingsTable()
{
    static const keyed::Table<LoudnessSettings> table = keyed::Table<LoudnessSettings>()
                                                            .wholeNumber("NormMode", &LoudnessSettings::NormMode, 0, 1)
                                                            .text("LoudTarget", &LoudnessSettings::LoudTarget)
                                                            .number("TPCeiling", &LoudnessSettings::TPCeiling, -60, 6);
    return table;
}

std::filesystem::path loudnessSettingsPath(const std::filesystem::path& folder)
{
    return folder / "WavLoudness.ini";
}

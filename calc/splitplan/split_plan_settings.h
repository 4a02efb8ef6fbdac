#pragma once
// The Split Plan window's inputs and their file "SplitPlan.ini" beside "Quorvel.ini": "key=value"
// lines read by key, the keys being the window's objectNames, under the keyed settings rules
// (core/keyed_settings.h). A new input is one row in the table and its member here.

#include "calc/splitplan/split_plan.h"
#include "core/convert.h"
#include "core/keyed_settings.h"

#include <filesystem>
#include <string>

namespace splitplan {

constexpr double kPartsLimit = 99;
// The cap's units are the size budget's first four: MB, MiB, GB, GiB.
constexpr int kCapUnitCount = 4;

struct SplitSettings {
    std::string SplitCap = "FAT32 file limit"; // a preset's name, or a size in SplitCapUnit (period decimals)
    short SplitCapUnit = 0;                    // budget::SizeUnit
    short SplitMode = 0;                       // 0: under the cap, 1: equal parts
    double SplitParts = 2;
    short SplitTool = 0;    // Tool
    std::string LastFolder; // where the open dialog starts

    bool operator==(const SplitSettings&) const = default;
};

// The window's field texts and choices, named as its controls.
struct SplitFields {
    std::string SplitCap; // a preset's name or a number in the user's format
    int SplitCapUnit = 0;
    int SplitMode = 0;
    std::string SplitParts;
    int SplitTool = 0;
};

SplitFields fieldsFromSettings(const SplitSettings& record, const NumberFormat& format);

// Cleans the fields (a typed cap and the parts as the size budget cleans its target and parts),
// stores what they hold in the record and gives the plan's request; nothing when the mode's field is
// empty or 0.
std::optional<PlanRequest> requestFromFields(SplitFields& fields, SplitSettings& record, const NumberFormat& format);

std::filesystem::path splitSettingsPath(const std::filesystem::path& folder);
const keyed::Table<SplitSettings>& splitSettingsTable();

} // namespace splitplan

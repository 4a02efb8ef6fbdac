// The Split Plan window's keyed settings file.
#include "calc/splitplan/split_plan_settings.h"

#include "calc/budget/budget.h"
#include "calc/budget/budget_fields.h"
#include "calc/budget/budget_settings.h"
#include "calc/splitplan/split_plan.h"

#include <algorithm>
#include <cmath>

namespace splitplan {

SplitFields fieldsFromSettings(const SplitSettings& r, const NumberFormat& format)
{
    SplitFields f;
    f.SplitCap = budget::presetBytes(r.SplitCap) ? r.SplitCap : plainText(leadingValue(r.SplitCap), format);
    f.SplitCapUnit = r.SplitCapUnit;
    f.SplitMode = r.SplitMode;
    f.SplitParts = plainText(r.SplitParts, format);
    f.SplitTool = r.SplitTool;
    return f;
}

std::optional<PlanRequest> requestFromFields(SplitFields& f, SplitSettings& r, const NumberFormat& format)
{
    f.SplitCapUnit = std::clamp(f.SplitCapUnit, 0, kCapUnitCount - 1);
    f.SplitCap = budget::cleanTarget(f.SplitCap, f.SplitCapUnit, format);
    f.SplitParts = budget::cleanWhole(f.SplitParts, kPartsLimit, format);
    f.SplitMode = std::clamp(f.SplitMode, 0, 1);
    f.SplitTool = std::clamp(f.SplitTool, 0, kToolCount - 1);
    r.SplitCapUnit = static_cast<short>(f.SplitCapUnit);
    r.SplitMode = static_cast<short>(f.SplitMode);
    r.SplitTool = static_cast<short>(f.SplitTool);

    std::optional<double> capBytes;
    if (const auto preset = budget::presetBytes(f.SplitCap)) {
        r.SplitCap = f.SplitCap;
        capBytes = *preset;
    } else if (!f.SplitCap.empty()) {
        const double amount = fieldNumber(f.SplitCap, format);
        r.SplitCap = plainText(amount);
        if (amount > 0)
            capBytes = std::floor(amount * budget::unitBytes(static_cast<budget::SizeUnit>(f.SplitCapUnit)));
    }
    std::optional<double> parts;
    if (!f.SplitParts.empty()) {
        parts = fieldNumber(f.SplitParts, format);
        if (*parts >= 1)
            r.SplitParts = *parts;
    }

    PlanRequest request;
    request.tool = static_cast<Tool>(f.SplitTool);
    if (f.SplitMode == 0) {
        if (!capBytes)
            return std::nullopt;
        request.capBytes = capBytes;
    } else {
        if (!parts || *parts < 1)
            return std::nullopt;
        request.parts = static_cast<int>(*parts);
    }
    return request;
}

std::filesystem::path splitSettingsPath(const std::filesystem::path& folder)
{
    return folder / "SplitPlan.ini";
}

const keyed::Table<SplitSettings>& splitSettingsTable()
{
    static const keyed::Table<SplitSettings> table =
        keyed::Table<SplitSettings>()
            .text("SplitCap", &SplitSettings::SplitCap)
            .wholeNumber("SplitCapUnit", &SplitSettings::SplitCapUnit, 0, kCapUnitCount - 1)
            .wholeNumber("SplitMode", &SplitSettings::SplitMode, 0, 1)
            .wholeNumber("SplitParts", &SplitSettings::SplitParts, 1, kPartsLimit)
            .wholeNumber("SplitTool", &SplitSettings::SplitTool, 0, kToolCount - 1)
            .text("LastFolder", &SplitSettings::LastFolder);
    return table;
}

} // namespace splitplan

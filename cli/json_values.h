#pragma once
// Numbers in the command line's JSON documents: a whole figure (bytes, kbps) as a JSON integer, any
// other as a JSON number with a period, whatever the locale.

#include "cli/subcommand.h"

#include <cmath>
#include <cstdint>

namespace cli {

inline Json jsonNumber(double value)
{
    constexpr double kExactLimit = 9007199254740992.0; // 2^53: every whole double below is exact
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < kExactLimit)
        return Json(static_cast<std::int64_t>(value));
    if (!std::isfinite(value))
        return Json();
    return Json(value);
}

} // namespace cli

// Frame rates, running times and counts of a probed movie.
#include "media/media_info.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numeric>

namespace media {

namespace {

// A measured rate this close to a nominal one is that rate (a millisecond time base turns
// 24000/1001 into 23.9760...).
constexpr double kFrameRateSnapTolerance = 1e-4;

constexpr std::array<Rational, 26> kNominalRates{{
    {24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1},  {50, 1},        {60000, 1001}, {60, 1},  {48000, 1001},
    {48, 1},       {15, 1}, {12, 1}, {25, 2},       {10, 1},  {20, 1},        {5, 1},        {6, 1},   {8, 1},
    {72, 1},       {90, 1}, {96, 1}, {100, 1},      {120, 1}, {120000, 1001}, {144, 1},      {240, 1},
}};

std::optional<Rational> nominalNear(Rational measured)
{
    if (!measured.known())
        return std::nullopt;
    const double value = measured.value();
    for (const Rational& nominal : kNominalRates) {
        if (std::abs(value - nominal.value()) <= nominal.value() * kFrameRateSnapTolerance)
            return nominal;
    }
    return std::nullopt;
}

} // namespace

int MediaInfo::count(StreamKind kind) const
{
    return static_cast<int>(
        std::count_if(streams.begin(), streams.end(), [&](const StreamInfo& s) { return s.kind == kind; }));
}

Rational reducedRational(std::int64_t num, std::int64_t den)
{
    if (num <= 0 || den <= 0)
        return {};
    const std::int64_t divisor = std::gcd(num, den);
    return {num / divisor, den / divisor};
}

std::optional<Rational> nominalFrameRate(Rational measured)
{
    return nominalNear(measured);
}

Rational snapFrameRate(Rational measured)
{
    if (const auto nominal = nominalNear(measured))
        return *nominal;
    return reducedRational(measured.num, measured.den);
}

std::string frameRateText(Rational rate)
{
    if (!rate.known())
        return {};
    // Three decimals, trailing zeros dropped: 25, 23.976, 29.97, 12.5.
    const double thousandths = std::round(rate.value() * 1000.0);
    std::array<char, 32> text{};
    const auto whole = static_cast<long long>(thousandths / 1000.0);
    auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), whole);
    std::string out(text.data(), end);
    int fraction = static_cast<int>(std::llround(thousandths) - whole * 1000);
    if (fraction > 0) {
        std::string digits = std::to_string(fraction + 1000).substr(1);
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        out += '.' + digits;
    }
    return out;
}

std::string durationText(double seconds)
{
    if (!(seconds > 0))
        seconds = 0;
    const auto total = static_cast<long long>(std::floor(seconds));
    const long long hours = total / 3600;
    const long long minutes = (total / 60) % 60;
    const long long secs = total % 60;
    auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    if (hours > 0)
        return std::to_string(hours) + ":" + two(minutes) + ":" + two(secs);
    return std::to_string(minutes) + ":" + two(secs);
}

} // namespace media

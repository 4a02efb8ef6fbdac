#include "cli/option_values.h"

#include "cli/subcommand.h"
#include "core/convert.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace cli {

namespace {

std::string quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

[[noreturn]] void refuse(std::string_view option, std::string_view text, std::string_view why)
{
    throw UsageError(std::string(option) + ": " + quoted(text) + " " + std::string(why));
}

std::string rangeText(double lowest, double highest)
{
    return plainText(lowest) + " to " + plainText(highest);
}

} // namespace

double numberValue(std::string_view option, std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, std::chars_format::general);
    if (digits.empty() || error != std::errc() || stop != end || !std::isfinite(value) ||
        (digits.front() != '-' && digits.front() != '.' && (digits.front() < '0' || digits.front() > '9')))
        refuse(option, text, "is not a number");
    return value;
}

double numberInRange(std::string_view option, std::string_view text, double lowest, double highest)
{
    const double value = numberValue(option, text);
    if (value < lowest || value > highest)
        refuse(option, text, "is out of range (" + rangeText(lowest, highest) + ")");
    return value;
}

double wholeInRange(std::string_view option, std::string_view text, double lowest, double highest)
{
    const double value = numberValue(option, text);
    if (value != std::floor(value) || value < lowest || value > highest)
        refuse(option, text, "must be a whole number from " + rangeText(lowest, highest));
    return value;
}

RunningTime runningTimeValue(std::string_view option, std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() > 3)
        refuse(option, text, "is not a running time (h:mm:ss, m:ss or seconds)");
    std::vector<double> values;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        double value = 0;
        try {
            value = numberValue(option, parts[i]);
        } catch (const UsageError&) {
            refuse(option, text, "is not a running time (h:mm:ss, m:ss or seconds)");
        }
        if (value < 0 || (!last && value != std::floor(value)))
            refuse(option, text, "is not a running time (h:mm:ss, m:ss or seconds)");
        if (i > 0 && value >= 60)
            refuse(option, text, "has minutes or seconds of 60 or more after a larger part");
        values.push_back(value);
    }
    RunningTime time;
    if (values.size() == 1) {
        // Seconds alone are laid out on the clock as the window's fields hold them.
        const double total = values[0];
        time.hours = std::floor(total / 3600);
        time.minutes = std::floor((total - time.hours * 3600) / 60);
        time.seconds = total - time.hours * 3600 - time.minutes * 60;
    } else if (values.size() == 2) {
        time.hours = std::floor(values[0] / 60);
        time.minutes = values[0] - time.hours * 60;
        time.seconds = values[1];
    } else {
        time = {values[0], values[1], values[2]};
    }
    if (time.hours > 999)
        refuse(option, text, "is longer than 999 hours");
    if (time.hours * 3600 + time.minutes * 60 + time.seconds <= 0)
        refuse(option, text, "is no running time (it must be longer than 0)");
    return time;
}

std::string nameKey(std::string_view text)
{
    std::string key;
    for (const char c : text) {
        if (c >= 'A' && c <= 'Z')
            key.push_back(static_cast<char>(c - 'A' + 'a'));
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+')
            key.push_back(c);
    }
    return key;
}

std::pair<std::string, std::string> splitPair(std::string_view option, std::string_view text, std::string_view form)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        refuse(option, text, "is not of the form " + std::string(form));
    return {std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

} // namespace cli

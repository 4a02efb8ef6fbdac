#include "calc/quick/size_units.h"

#include "core/cleanup.h"

namespace quick {

namespace {

// One unit is this many of the next smaller one.
constexpr double kUnitFactor = 1024.0;

constexpr double kBytesLimit = 1E+20;
constexpr double kKilobytesLimit = 9.765625E+16;     // 1E+20 / 1024
constexpr double kMegabytesLimit = 95367431640625.0; // 1E+20 / 1024 / 1024
constexpr double kGigabytesLimit = 93132257462.0;    // 1E+20 / 1024 / 1024 / 1024, rounded up

// Above this a value is shown with at most one decimal.
constexpr double kLongSize = 9999999999.0;

std::string& textOf(QuickSizeFields& fields, SizeUnit unit)
{
    switch (unit) {
    case SizeUnit::B: return fields.B;
    case SizeUnit::KB: return fields.KB;
    case SizeUnit::MB: return fields.MB;
    case SizeUnit::GB: break;
    }
    return fields.GB;
}

} // namespace

double sizeLimit(SizeUnit unit)
{
    switch (unit) {
    case SizeUnit::B: return kBytesLimit;
    case SizeUnit::KB: return kKilobytesLimit;
    case SizeUnit::MB: return kMegabytesLimit;
    case SizeUnit::GB: break;
    }
    return kGigabytesLimit;
}

double convertFrom(QuickSizeFields& fields, SizeUnit driver, const NumberFormat& format)
{
    std::string& driverText = textOf(fields, driver);
    driverText = repairText(driverText, format);
    driverText = limitWhenOver(driverText, sizeLimit(driver), format);

    const auto number = [&format](const std::string& text) { return fieldNumber(text, format); };
    const auto show = [&format](std::string& text, double value) { text = plainText(value, format); };
    if (!driverText.empty()) {
        // Each step reads the text the previous one wrote, in this order.
        switch (driver) {
        case SizeUnit::B:
            show(fields.KB, number(fields.B) / kUnitFactor);
            show(fields.MB, number(fields.KB) / kUnitFactor);
            show(fields.GB, number(fields.MB) / kUnitFactor);
            break;
        case SizeUnit::KB:
            show(fields.MB, number(fields.KB) / kUnitFactor);
            show(fields.B, number(fields.KB) * kUnitFactor);
            show(fields.GB, number(fields.MB) / kUnitFactor);
            break;
        case SizeUnit::MB:
            show(fields.GB, number(fields.MB) / kUnitFactor);
            show(fields.KB, number(fields.MB) * kUnitFactor);
            show(fields.B, number(fields.KB) * kUnitFactor);
            break;
        case SizeUnit::GB:
            show(fields.MB, number(fields.GB) * kUnitFactor);
            show(fields.KB, number(fields.MB) * kUnitFactor);
            show(fields.B, number(fields.KB) * kUnitFactor);
            break;
        }
    } else {
        for (SizeUnit unit : {SizeUnit::B, SizeUnit::KB, SizeUnit::MB, SizeUnit::GB}) {
            if (unit != driver)
                textOf(fields, unit) = "0";
        }
        // The megabytes are the stored size, so an emptied MB counts 0 at once.
        if (driver == SizeUnit::MB)
            fields.MB = "0";
    }

    const double quickSize = number(fields.MB);
    if (!driverText.empty())
        tidySizes(fields, driver, format);
    return quickSize;
}

double convertFromB(QuickSizeFields& fields, const NumberFormat& format)
{
    return convertFrom(fields, SizeUnit::B, format);
}

double convertFromKB(QuickSizeFields& fields, const NumberFormat& format)
{
    return convertFrom(fields, SizeUnit::KB, format);
}

double convertFromMB(QuickSizeFields& fields, const NumberFormat& format)
{
    return convertFrom(fields, SizeUnit::MB, format);
}

double convertFromGB(QuickSizeFields& fields, const NumberFormat& format)
{
    return convertFrom(fields, SizeUnit::GB, format);
}

void tidySizes(QuickSizeFields& fields, SizeUnit driver, const NumberFormat& format)
{
    for (SizeUnit unit : {SizeUnit::B, SizeUnit::KB, SizeUnit::MB, SizeUnit::GB}) {
        if (unit == driver)
            continue;
        std::string& text = textOf(fields, unit);
        if (text.empty())
            continue;
        if (fieldNumber(text, format) > kLongSize)
            text = patternText(fieldNumber(text, format), "#.#", format);
        const double value = fieldNumber(text, format);
        if (value == floorOf(value))
            text = unit == SizeUnit::B ? plainText(value, format) : patternText(value, "#", format);
    }
}

QuickSizeFields sizesFromQuickSize(double quickSize, const NumberFormat& format)
{
    QuickSizeFields fields;
    fields.MB = plainText(quickSize, format);
    fields.GB = plainText(quickSize / kUnitFactor, format);
    fields.KB = plainText(fieldNumber(fields.MB, format) * kUnitFactor, format);
    fields.B = plainText(fieldNumber(fields.KB, format) * kUnitFactor, format);
    return fields;
}

void fillEmptySizes(QuickSizeFields& fields)
{
    if (fields.B.empty() || fields.KB.empty() || fields.MB.empty() || fields.GB.empty())
        fields = {"0", "0", "0", "0"};
}

} // namespace quick

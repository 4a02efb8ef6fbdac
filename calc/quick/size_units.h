#pragma once
// The quick converter's size half: one data size shown as bytes, kilobytes, megabytes and gigabytes
// (each unit 1024 of the next smaller one). Whichever field the user edits drives the other three;
// every step of a conversion starts from the plain text the previous step wrote, so each value is
// already rounded to 15 significant digits. The megabytes are what the window keeps as QuickSize.

#include "core/convert.h"

#include <string>

namespace quick {

// The four field texts; nothing else holds the values.
struct QuickSizeFields {
    std::string B;
    std::string KB;
    std::string MB;
    std::string GB;

    bool operator==(const QuickSizeFields&) const = default;
};

// The code of the edited field, which the tidying leaves alone.
enum class SizeUnit { B = 1, KB = 2, MB = 3, GB = 4 };

// The most a field takes: every limit stands for 1E+20 bytes (the gigabyte limit is the whole number
// just above it).
double sizeLimit(SizeUnit unit);

// The conversions driven by one field: repair it, shrink it to its limit, compute the other three
// (or show "0" in them when the driver is empty; an emptied MB shows "0" itself too), then tidy the
// others. The result is the new QuickSize: the field number of MB.
double convertFromB(QuickSizeFields& fields, const NumberFormat& format);
double convertFromKB(QuickSizeFields& fields, const NumberFormat& format);
double convertFromMB(QuickSizeFields& fields, const NumberFormat& format);
double convertFromGB(QuickSizeFields& fields, const NumberFormat& format);
double convertFrom(QuickSizeFields& fields, SizeUnit driver, const NumberFormat& format);

// Reformats every non-empty field but the driver: values above 9999999999 get at most one decimal,
// and whole values drop their separator (KB, MB and GB show 0 as the empty text, B keeps "0").
void tidySizes(QuickSizeFields& fields, SizeUnit driver, const NumberFormat& format);

// The four fields as the window opens: MB from QuickSize, GB from QuickSize, then KB from MB and B
// from KB. Nothing is tidied.
QuickSizeFields sizesFromQuickSize(double quickSize, const NumberFormat& format);

// When any of the four is empty, all four show "0" (the focus-lost completion).
void fillEmptySizes(QuickSizeFields& fields);

} // namespace quick

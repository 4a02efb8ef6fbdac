#pragma once
// The movie length in minutes (the shared MovieLength) as the calculators' minutes fields show it.

#include "app/convert.h"

#include <string>

// Whole minutes without a separator ("100"), otherwise up to three decimals ("95.5", "1.235"); a
// length that rounds up to a whole keeps the separator ("100." for 99.9999).
std::string MovieLengthText(double minutes, const NumberFormat& format);

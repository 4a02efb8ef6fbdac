#pragma once
// The field clean-up steps that every calculator applies as the user types, the limit rule, the
// spin-button step routines and the quoted-name helper. Each clean-up step takes a field's text and
// returns the text the field should hold; an empty text is returned unchanged, and so is a text the
// step leaves alone, so that writing the result back through the replacement rule keeps the caret.

#include "core/convert.h"

#include <optional>
#include <string>
#include <string_view>

// Not numeric: the plain text of the absolute leading value (12x becomes 12, x 0, -3x 3).
std::string repairText(std::string_view text, const NumberFormat& format);
// Below 0: the plain text of its negation.
std::string signFix(std::string_view text, const NumberFormat& format);
// The plain text of |floor(field number)| (-2.5 becomes 3).
std::string absoluteWholeText(std::string_view text, const NumberFormat& format);
// The plain text of floor(field number).
std::string wholeText(std::string_view text, const NumberFormat& format);
// The leading value shrunk by shrinkToLimit, as plain text.
std::string limitAlways(std::string_view text, double limit, const NumberFormat& format);
// As limitAlways, only when the leading value is above the limit.
std::string limitWhenOver(std::string_view text, double limit, const NumberFormat& format);

// Rounds the value to 15 significant digits, then divides it by 10 until it is not above the limit:
// a number typed one digit too long loses its last digit into a decimal place.
void shrinkToLimit(double& value, double limit);

// A spin bound: a number, or nothing for no bound.
using SpinBound = std::optional<double>;
// A bound given as a field's text: its number when the text is numeric, else no bound.
SpinBound boundFromText(std::string_view text, const NumberFormat& format);

// One step of exactly 1 towards the bound; a value beyond the bound is pulled back to it, a value less
// than 1 away from it does not move.
double stepUp(double value, SpinBound upper);
double stepDown(double value, SpinBound lower);

// The text between the first two single quotes, without them; empty when there are fewer than two.
std::string quotedName(std::string_view text);

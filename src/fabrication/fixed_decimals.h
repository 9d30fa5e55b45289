#pragma once
// Reals written for people in the workshop: a fixed number of decimals,
// never in exponent notation.

#include <string>

namespace sarvel {

// Appends value rounded to the given number of decimals (0 to 17) in
// positional notation, e.g. 1234.5 or 0.0; a value that rounds to zero has no
// minus sign. Not-a-number is "nan", the infinities "inf" and "-inf".
void append_fixed(std::string& out, double value, int decimals);

// The same, returned as a new string.
std::string fixed_text(double value, int decimals);

}  // namespace sarvel

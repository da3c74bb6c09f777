#pragma once
// The mark text: what a mark or an average read from the source becomes before
// it is written into a column of the student record.

#include <string>

class RegionalSettings;

// value >= 0 in the general 15-digit number format with the user's decimal
// separator; empty text for a negative value, a NaN or an infinite value.
std::string MoyToText(double value);
std::string MoyToText(double value, const RegionalSettings& settings);

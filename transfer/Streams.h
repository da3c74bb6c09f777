#pragma once
// The orientation streams: the name of the stream that a code of the student's
// orientation row stands for.

#include <string>
#include <string_view>

namespace eleve {

// "1".."4" (blanks before, sign and leading zeros allowed) give the stream's
// name; any other number or text that is no whole number gives empty text.
std::string StreamOfCode(std::string_view code);

}  // namespace eleve

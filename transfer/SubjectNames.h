#pragma once
// The 26 subjects of the pedagogy program, each with its five accepted name
// variants, and the test that tells whether a name read from the source is one of them.

#include <array>
#include <cstdint>
#include <string_view>

// SubjectNames[k - 1][v - 1] is variant v of subject k (UTF-8, stored exactly as
// the pedagogy program spells it: blanks, article and letter forms included).
extern const std::array<std::array<std::string_view, 5>, 26> SubjectNames;

// True when name equals one of the five variants of subject k (1..26) exactly:
// no trimming, no case folding, no normalisation. False for any other k.
bool MatchSubject(uint8_t k, std::string_view name);

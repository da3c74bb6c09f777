#pragma once
// The code pages a Paradox table may carry (its language driver's page),
// as Windows numbers them: the pages both systems must read alike.

#include <array>

namespace eleve {

inline constexpr std::array<int, 25> kTableCodePages = {437, 737, 775, 850, 852, 855, 857, 860, 861,
                                                        862, 863, 864, 865, 866, 869, 874, 1250, 1251,
                                                        1252, 1253, 1254, 1255, 1256, 1257, 1258};

}  // namespace eleve

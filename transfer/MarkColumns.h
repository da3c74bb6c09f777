#pragma once
// The columns the marks of a student go to: the fifteen steps of the annual
// averages and exam marks, the fourteen subjects with trimester columns, and
// the source columns they are read from. The run fills the record from these
// tables; the level report reads them to tell why a column stays empty.

#include <array>
#include <cstddef>
#include <cstdint>

namespace eleve {

// One step of the annual averages: the subject, the TOTE column of its average
// (none: the constant 0), the column the average goes to, and the exam column.
struct AnnualStep {
  uint8_t subject;  // 0: no subject, no exam
  const char* average;
  const char* averageColumn;
  const char* examColumn;
};

inline constexpr std::array<AnnualStep, 15> kAnnualSteps = {{
    {4, "M4", "N13", "EX4"},
    {26, "M13", "NZ", nullptr},
    {7, "M5", "N24", "EX7"},
    {8, "M6", "N28", "EX8"},
    {6, "M8", "NA2", "EX9"},
    {24, "M9", "NA1", "EX5"},
    {5, "M7", "N20", "EX6"},
    {1, "M1", "N1", "EX1"},
    {3, "M2", "N9", "EX3"},
    {2, "M3", "N5", "EX2"},
    {14, nullptr, "Na3", "EX10"},
    {9, "M11", "NA4", "EX11"},
    {25, "M12", "NA6", "EX13"},
    {10, "M10", "NA5", "EX12"},
    {0, "M14", "NA7", nullptr},
}};

// The subjects that have trimester columns, in the order they are tested, with
// the columns of the first, second and third trimester.
struct TrimesterSubject {
  uint8_t subject;
  std::array<const char*, 3> columns;
};

inline constexpr std::array<TrimesterSubject, 14> kTrimesterSubjects = {{
    {4, {"N14", "N15", "N16"}},
    {26, {"NZ1", "NZ2", "NZ3"}},
    {7, {"N25", "N26", "N27"}},
    {8, {"N29", "N30", "N31"}},
    {6, {"N32", "N33", "N34"}},
    {24, {"N17", "N18", "N19"}},
    {5, {"N21", "N22", "N23"}},
    {1, {"N2", "N3", "N4"}},
    {3, {"N10", "N11", "N12"}},
    {2, {"N6", "N7", "N8"}},
    {14, {"N35", "N36", "N37"}},
    {9, {"N38", "N39", "N40"}},
    {25, {"N44", "N45", "N46"}},
    {10, {"N41", "N42", "N43"}},
}};

// The subject numbers of the list above, in its order.
inline constexpr std::array<uint8_t, kTrimesterSubjects.size()> kTrimesterSubjectNumbers = [] {
  std::array<uint8_t, kTrimesterSubjects.size()> numbers{};
  for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = kTrimesterSubjects[i].subject;
  return numbers;
}();

inline constexpr std::array<const char*, 3> kTrimesterAverages = {"Moy1", "Moy2", "Moy3"};

// Column names by number, spelled as the reads spell them.
inline constexpr std::array<const char*, 13> kExamSubjectColumns = {
    nullptr,     "BACBEFM1", "BACBEFM2", "BACBEFM3",  "BACBEFM4",  "BACBEFM5", "BACBEFM6",
    "BACBEFM7", "BACBEFM8", "BACBEFM9", "BACBEFM10", "BACBEFM11", "BACBEFM12"};
inline constexpr std::array<const char*, 13> kExamMarkColumns = {
    nullptr,    "BACBEF1", "BACBEF2", "BACBEF3",  "BACBEF4",  "BACBEF5", "BACBEF6",
    "BACBEF7", "BACBEF8", "BACBEF9", "BACBEF10", "BACBEF11", "BACBEF12"};
inline constexpr std::array<const char*, 17> kClassSubjectColumns = {
    nullptr, "MA1", "MA2",  "MA3",  "MA4",  "MA5",  "MA6",  "MA7",  "MA8",
    "MA9",   "MA10", "MA11", "MA12", "MA13", "MA14", "MA15", "MA16"};

}  // namespace eleve

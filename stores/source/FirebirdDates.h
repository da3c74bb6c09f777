#pragma once
// Firebird's date and time encodings: a DATE is the count of days since
// 1858-11-17, a TIME the count of 1/10000 seconds since midnight.

#include <cstdint>

#include "common/CivilDays.h"
#include "common/RegionalSettings.h"

namespace eleve {

// Firebird's day zero.
inline constexpr int64_t kFirebirdEpoch = DaysFromCivil(1858, 11, 17);

inline int32_t FirebirdDaysFromCivil(int year, int month, int day) {
  return static_cast<int32_t>(DaysFromCivil(year, month, day) - kFirebirdEpoch);
}

inline CivilDateTime FirebirdCivilFromDays(int32_t firebirdDays) {
  const CivilDay civil = CivilFromDays(int64_t{firebirdDays} + kFirebirdEpoch);
  CivilDateTime out;
  out.year = civil.year;
  out.month = civil.month;
  out.day = civil.day;
  return out;
}

inline uint32_t FirebirdTimeFromCivil(const CivilDateTime& t) {
  return static_cast<uint32_t>((t.hour * 3600 + t.minute * 60 + t.second) * 10000);
}

inline void FirebirdSetTime(CivilDateTime& out, uint32_t firebirdTime) {
  uint32_t seconds = firebirdTime / 10000;
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.second = static_cast<int>(seconds % 60);
}

}  // namespace eleve

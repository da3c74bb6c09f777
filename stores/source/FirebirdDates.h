#pragma once
// Firebird's date and time encodings: a DATE is the count of days since
// 1858-11-17, a TIME the count of 1/10000 seconds since midnight.

#include <cstdint>

#include "common/RegionalSettings.h"

inline int32_t FirebirdDaysFromCivil(int year, int month, int day) {
  // Days since 1970-01-01 of the proleptic Gregorian calendar, in eras of 400 years.
  year -= month <= 2 ? 1 : 0;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = year - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int32_t unixDays = era * 146097 + doe - 719468;
  return unixDays + 40587;  // 1858-11-17 lies 40587 days before 1970-01-01
}

inline CivilDateTime FirebirdCivilFromDays(int32_t firebirdDays) {
  int32_t z = firebirdDays - 40587 + 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  CivilDateTime out;
  out.day = doy - (153 * mp + 2) / 5 + 1;
  out.month = mp < 10 ? mp + 3 : mp - 9;
  out.year = yoe + era * 400 + (out.month <= 2 ? 1 : 0);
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

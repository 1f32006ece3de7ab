/*
 * Turns a clock reading into the fixed-width date text kept in the run's context. The reading is
 * first rounded to the second, and only then are its fields printed, so a carry reaches the date
 * as well.
 */
#include "message/DateStamp.h"

#include <cstdio>

#include "run/Run.h"

namespace morvel {
namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

ClockReading roundedToSecond(ClockReading t) {
  if (t.hundredths < 50) return t;
  t.hundredths = 0;
  if (++t.second < 60) return t;
  t.second = 0;
  if (++t.minute < 60) return t;
  t.minute = 0;
  if (++t.hour < 24) return t;
  t.hour = 0;
  // The day is tested against the old month, before that advances: 28 Feb 2023 becomes day 29,
  // which exceeds 28, and so 1 March.
  if (++t.day <= daysInMonth(t.year, t.month)) return t;
  t.day = 1;
  if (++t.month <= 12) return t;
  t.month = 1;
  ++t.year;
  return t;
}

}  // namespace

std::string dateStampOf(ClockReading clock) {
  const ClockReading t = roundedToSecond(clock);
  char stamp[32];
  // The remainders hold each non-negative field to two digits, which keeps the stamp at 19
  // characters.
  std::snprintf(stamp, sizeof stamp, "%02d %s %02d  %02d:%02d:%02d", t.day % 100,
                kMonthNames[(t.month - 1) % 12], t.year % 100, t.hour % 100, t.minute % 100,
                t.second % 100);
  return std::string(stamp, 19);
}

void buildDateStamp(Run& run) {
  run.context.dateStamp = dateStampOf(run.platform.readClock());
}

}  // namespace morvel

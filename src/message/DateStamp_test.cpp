/*
 * Checks dateStampOf with fixed clock readings, so no test depends on the real time. A
 * parameterised test compares whole stamps from a table of readings, covering the month names,
 * rounding and leap years. A separate loop looks at the day's leading zero.
 */
#include "message/DateStamp.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

// One row of the table: a reading and the complete stamp it must give.
struct Stamp {
  ClockReading clock;
  std::string expected;
};

// Adds nothing to the base class; it gives TEST_P a name to which the table below is bound.
class DateStamps : public ::testing::TestWithParam<Stamp> {};

TEST_P(DateStamps, DayMonthTwoDigitYearTwoBlanksAndTheRoundedTime) {
  const Stamp& c = GetParam();
  const std::string stamp = dateStampOf(c.clock);
  EXPECT_EQ(stamp, c.expected);
  // Checks the width by itself, since the stamp is stored in a header field of fixed size.
  EXPECT_EQ(stamp.size(), 19u);
}

// Readings are given as year, month, day, hour, minute, second and hundredths. Rounding turns at
// 50: 49 hundredths leave second 7 as it is, while 50 take second 27 to 28. At 23:59:58 and 99
// hundredths only the second moves, to 59. The years 1900 and 2100 both print as "00", so the day
// and month alone show that they were not taken for leap years.
INSTANTIATE_TEST_SUITE_P(
    Table, DateStamps,
    ::testing::Values(Stamp{{2000, 1, 5, 14, 3, 27, 0}, "05 Jan 00  14:03:27"},
                      Stamp{{1999, 12, 31, 9, 8, 7, 49}, "31 Dec 99  09:08:07"},
                      Stamp{{2009, 2, 1, 0, 0, 0, 0}, "01 Feb 09  00:00:00"},
                      Stamp{{2026, 3, 9, 23, 59, 58, 99}, "09 Mar 26  23:59:59"},
                      // Every month's name.
                      Stamp{{2001, 4, 10, 1, 2, 3, 0}, "10 Apr 01  01:02:03"},
                      Stamp{{2001, 5, 10, 1, 2, 3, 0}, "10 May 01  01:02:03"},
                      Stamp{{2001, 6, 10, 1, 2, 3, 0}, "10 Jun 01  01:02:03"},
                      Stamp{{2001, 7, 10, 1, 2, 3, 0}, "10 Jul 01  01:02:03"},
                      Stamp{{2001, 8, 10, 1, 2, 3, 0}, "10 Aug 01  01:02:03"},
                      Stamp{{2001, 9, 10, 1, 2, 3, 0}, "10 Sep 01  01:02:03"},
                      Stamp{{2001, 10, 10, 1, 2, 3, 0}, "10 Oct 01  01:02:03"},
                      Stamp{{2001, 11, 10, 1, 2, 3, 0}, "10 Nov 01  01:02:03"},
                      Stamp{{2001, 3, 10, 1, 2, 3, 0}, "10 Mar 01  01:02:03"},
                      // Rounding to the second, carried as far as it goes.
                      Stamp{{2000, 1, 5, 14, 3, 27, 50}, "05 Jan 00  14:03:28"},
                      Stamp{{2000, 1, 5, 14, 3, 59, 50}, "05 Jan 00  14:04:00"},
                      Stamp{{2000, 1, 5, 14, 59, 59, 60}, "05 Jan 00  15:00:00"},
                      Stamp{{2000, 1, 5, 23, 59, 59, 50}, "06 Jan 00  00:00:00"},
                      Stamp{{2000, 4, 30, 23, 59, 59, 50}, "01 May 00  00:00:00"},
                      Stamp{{2000, 1, 31, 23, 59, 59, 99}, "01 Feb 00  00:00:00"},
                      Stamp{{1999, 12, 31, 23, 59, 59, 50}, "01 Jan 00  00:00:00"},
                      Stamp{{2009, 12, 31, 23, 59, 59, 50}, "01 Jan 10  00:00:00"},
                      // February: 29 days in leap years, 1900 and 2100 not among them, 2000 is.
                      Stamp{{2024, 2, 28, 23, 59, 59, 50}, "29 Feb 24  00:00:00"},
                      Stamp{{2024, 2, 29, 23, 59, 59, 50}, "01 Mar 24  00:00:00"},
                      Stamp{{2023, 2, 28, 23, 59, 59, 50}, "01 Mar 23  00:00:00"},
                      Stamp{{2000, 2, 28, 23, 59, 59, 50}, "29 Feb 00  00:00:00"},
                      Stamp{{1900, 2, 28, 23, 59, 59, 50}, "01 Mar 00  00:00:00"},
                      Stamp{{2100, 2, 28, 23, 59, 59, 50}, "01 Mar 00  00:00:00"}));

TEST(DateStamps, TheFirstNineDaysHaveALeadingZero) {
  for (int day = 1; day <= 9; ++day) {
    const std::string stamp = dateStampOf({2000, 1, day, 12, 0, 0, 0});
    // The braces build a string from three characters. '0' + day is an int, and the cast is needed
    // because a brace list does not allow narrowing it to char.
    const std::string expected{'0', static_cast<char>('0' + day), ' '};
    EXPECT_EQ(stamp.substr(0, 3), expected) << day;
  }
  // Day 10 is the first whose own digits fill both places.
  EXPECT_EQ(dateStampOf({2000, 1, 10, 12, 0, 0, 0}).substr(0, 3), "10 ");
}

}  // namespace
}  // namespace morvel

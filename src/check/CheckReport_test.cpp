/*
 * Pins the exact bytes and rows of the report: the marks for blanks and tabs, the wrapping, and
 * the order of traps and verdict.
 */
#include "check/CheckReport.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

TEST(Visible, BlanksAndTabsCanBeSeen) {
  EXPECT_EQ(visible("net mail \t;x"), "\"net\xFAmail\xFA\xAF;x\"");
  EXPECT_EQ(visible(""), "\"\"");
}

TEST(CheckReport, LongLinesWrapAtABlankWithinEightyColumns) {
  CheckReport report;
  report.item(std::string(70, 'a') + " " + std::string(20, 'b'));
  // No blank to break at: 78 bytes fit behind the indent of 2, then 74 behind the margin of 6, and
  // the last 48 make up the 200.
  report.item(std::string(200, 'c'));
  report.finish("done");
  const auto& lines = report.lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "  " + std::string(70, 'a'));
  EXPECT_EQ(lines[1], "      " + std::string(20, 'b'));
  EXPECT_EQ(lines[2], "  " + std::string(78, 'c'));
  EXPECT_EQ(lines[3], "      " + std::string(74, 'c'));
  EXPECT_EQ(lines[4], "      " + std::string(48, 'c'));
  EXPECT_EQ(lines.back(), "done");
}

TEST(CheckReport, TrapsComeBeforeTheVerdictAndTheFirstFailureIsIt) {
  CheckReport report;
  report.heading("Values");
  report.trap(3, "one");
  report.trap(0, "two");
  report.fail("first");
  report.fail("second");
  report.finish("fine");
  EXPECT_EQ(report.lines(), (std::vector<std::string>{"Values", "", "Warnings (2)", "  line 3: one",
                                                      "  two", "", "A run would fail: first"}));
}

}  // namespace
}  // namespace morvel

/*
 * Checks numericValue against a table of texts and values, then against exponents with long runs
 * of leading zeros. A text without a number must give 0, so those rows expect the same result as a
 * real zero.
 */
#include "text/NumericValue.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

using namespace std::string_literals;

struct Reading {
  std::string text;
  double value;
};

TEST(NumericValue, Table) {
  const Reading cases[] = {
      {"", 0},
      {"        ", 0},
      {"17", 17},
      {"17      ", 17},
      {"0017    ", 17},
      {"12AB    ", 12},
      {"ABC     ", 0},
      {"README  ", 0},
      {"E5", 0},
      {".", 0},
      {"..", 0},
      {"-", 0},
      {"+", 0},
      {" \t\n 42", 42},
      {"\r5", 0},
      {"\r-5", 0},
      {" \r5", 0},
      {"1 7", 17},
      {"1\t2\n3\r4", 1234},
      {"-5", -5},
      {"+5", 5},
      {"- 5", -5},
      {"+-5", 0},
      {"1.5", 1.5},
      {".5", 0.5},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"1 . 5", 1.5},
      {"1E3", 1000},
      {"1e3", 1000},
      {"1D3", 1000},
      {"1d-2", 0.01},
      {"2E+2", 200},
      {"1E", 1},
      {"1E+", 1},
      {"1E 2", 100},
      {"12D", 12},
      {"7%", 7},
      {"9999999 ", 9999999},
      {"16777217", 16777217},
      {"1\0"
       "2"s,
       1},
  };
  // The quotes in the failure message make leading and trailing blanks visible.
  for (const Reading& c : cases)
    EXPECT_DOUBLE_EQ(numericValue(c.text), c.value) << "'" << c.text << "'";
}

// Leading zeros of an exponent count for nothing, however many there are.
TEST(NumericValue, ExponentLeadingZerosCountForNothing) {
  // numericValue keeps at most 11 characters after the "e". If the eleven zeros took that room,
  // the 2 would be dropped and the result would be 1.
  EXPECT_DOUBLE_EQ(numericValue("1E000000000002"), 100);
  EXPECT_DOUBLE_EQ(numericValue("1E-0000000000002"), 0.01);
  EXPECT_DOUBLE_EQ(numericValue("5E0000000000000000"), 5);
}

}  // namespace
}  // namespace morvel

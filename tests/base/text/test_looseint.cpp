// The tolerant number conversion of typed and stored values.
#include <gtest/gtest.h>

#include "text/errors.h"
#include "text/looseint.h"

namespace {

// The allowed set decides which characters may stay, but "-" and "," must also stand in a fitting
// place.
struct KeepCase {
    const char* text;
    const char* allowed;
    const char* expected;
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << '"' << c.text << "\" in \"" << c.allowed << '"'; }

class KeepOnlyCharsTable : public testing::TestWithParam<KeepCase> {};

TEST_P(KeepOnlyCharsTable, Filters) {
    EXPECT_EQ(KeepOnlyChars(GetParam().text, GetParam().allowed), GetParam().expected);
}

// A minus stays only in front, and a comma only once, after a digit and before another.
// "a-b-1,2-,3," thus gives "-1,23": the second and third minus, the second comma and the last one
// go. In ",-5" the dropped comma still costs the minus its place in front, while the letter in
// "a-b" does not. When no digit is left the result is "0", never an empty text.
INSTANTIATE_TEST_SUITE_P(Table, KeepOnlyCharsTable,
                         testing::Values(KeepCase{"12abc3", "0123456789-", "123"}, KeepCase{"7-", "0123456789-", "7"},
                                         KeepCase{"--9", "0123456789-", "-9"}, KeepCase{"-", "0123456789-", "0"},
                                         KeepCase{"", "0123456789-", "0"}, KeepCase{"abc", "0123456789-", "0"},
                                         KeepCase{"1,2,3", "0123456789-,", "1,23"}, KeepCase{",5", "0123456789-,", "5"},
                                         KeepCase{"-,5", "0123456789-,", "-5"}, KeepCase{"5,", "0123456789-,", "5"},
                                         KeepCase{"-,", "0123456789-,", "0"}, KeepCase{",", "0123456789-,", "0"},
                                         KeepCase{"1-1-1-1", "0123456789-", "1111"},
                                         KeepCase{"a-b-1,2-,3,", "0123456789-,", "-1,23"},
                                         KeepCase{",-5", "0123456789-,", "5"}));

struct ParseCase {
    std::string text;
    std::int64_t value;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseIntLooseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseIntLooseTable, Converts) { EXPECT_EQ(ParseIntLoose(GetParam().text), GetParam().value); }

// The comma is no part of a whole number here, so "1,5" closes up to 15, as "5Count=7" does to 57.
// 4294967301 is 2^32 + 5 and would come out as 5 if cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(Table, ParseIntLooseTable,
                         testing::Values(ParseCase{"40", 40}, ParseCase{"12abc3", 123}, ParseCase{"-7", -7},
                                         ParseCase{"7-", 7}, ParseCase{"--9", -9}, ParseCase{"1,5", 15},
                                         ParseCase{"0", 0}, ParseCase{"", 0}, ParseCase{" 12abc", 12},
                                         ParseCase{"5Count=7", 57}, ParseCase{"-000", 0}, ParseCase{"007", 7},
                                         ParseCase{"4294967301", 4294967301},
                                         ParseCase{"9223372036854775807", INT64_MAX},
                                         ParseCase{"-9223372036854775808", INT64_MIN}));

TEST(ParseIntLoose, TooLongForSixtyFourBitsIsAConversionError) {
    const std::string nines(20, '9');
    try {
        // The letters around the nines show that the message quotes the filtered digits, not the
        // text passed in.
        ParseIntLoose("x" + nines + "y");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + nines + "' is not a valid integer value");
    }
    // One more than the largest 64-bit value, so the limit is exact and nothing wraps round.
    EXPECT_THROW(ParseIntLoose("9223372036854775808"), EConvertError);
}

}  // namespace

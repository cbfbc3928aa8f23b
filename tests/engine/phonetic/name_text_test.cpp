/*
 * Checks the text helpers for names: cleaning, upper-casing, replacing, translating and comparing
 * without case. Each expectation passes literals and compares the result, so no state is shared
 * between tests.
 */
#include "engine/phonetic/name_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(NameTextTest, NormalizeNameDigitsKeepsLettersAndReadsZeroAndOne) {
    // 0 becomes "O" and 1 becomes "l", while the hyphen, the blank and the 3 are dropped.
    EXPECT_EQ(NormalizeNameDigits("J0hn-1ee 3"), "JOhnlee");
    EXPECT_EQ(NormalizeNameDigits("O'Brien, Jr."), "OBrienJr");
    EXPECT_EQ(NormalizeNameDigits("\xC9mile 2"), "mile");
    EXPECT_EQ(NormalizeNameDigits(""), "");
}

TEST(NameTextTest, ToUpperCaseFoldsAsciiOnly) {
    EXPECT_EQ(ToUpperCase("smith-Jones \xE9z1"), "SMITH-JONES \xE9Z1");
}

TEST(NameTextTest, ReplaceAllRestartsWhereTheReplacementBegan) {
    // The first replacement gives "AAW". Searching again from where it began finds the new "AW" at
    // index 1 and gives "AAA"; a single pass would stop at "AAW".
    EXPECT_EQ(ReplaceAll("AWW", "AW", "AA"), "AAA");
    EXPECT_EQ(ReplaceAll("SHH", "SH", "SS"), "SSS");
    EXPECT_EQ(ReplaceAll("XAWYAW", "AW", "AA"), "XAAYAA");
    EXPECT_EQ(ReplaceAll("SCHSCH", "SCH", "SSS"), "SSSSSS");
    EXPECT_EQ(ReplaceAll("AB", "ABC", "XYZ"), "AB");

    char buffer[] = "AWWW";
    ReplaceAllInPlace(buffer, 4, "AW", "AA");
    EXPECT_STREQ(buffer, "AAAA");
}

TEST(NameTextTest, ReplaceAllEndsOnEveryPattern) {
    EXPECT_EQ(ReplaceAll("ABAB", "", "X"), "ABAB");
    EXPECT_EQ(ReplaceAll("ABAB", "AB", "AB"), "ABAB");
    EXPECT_EQ(ReplaceAll("AAA", "AA", "A"), "A");   // shorter: restarts at the replacement
    EXPECT_EQ(ReplaceAll("AA", "A", "AA"), "AAAA"); // longer: goes on behind the replacement
    EXPECT_EQ(ReplaceAll("A", "A", "BA"), "BA");
}

TEST(NameTextTest, TranslateCharsReplacesEachByteOnce) {
    EXPECT_EQ(TranslateChars("EVIOUS", "AAAA", "EIOU"), "AVAAAS");
    // The third argument lists the bytes to find, the second their replacements. A becomes B, and
    // that B is not translated again to C.
    EXPECT_EQ(TranslateChars("AB", "BC", "AB"), "BC");
}

TEST(NameTextTest, EqualNoCaseFoldsLettersOnly) {
    EXPECT_TRUE(EqualNoCase("Smith", "sMITH"));
    EXPECT_FALSE(EqualNoCase("Smith", "Smit"));
    EXPECT_FALSE(EqualNoCase("[", "{")); // differ by 32, but not letters
}

} // namespace
} // namespace corvane

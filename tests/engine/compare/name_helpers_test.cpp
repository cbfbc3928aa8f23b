/*
 * Checks the helpers that take compound names apart and relate their parts. SplitCompoundName
 * yields two parts and a flag; ClassifyNamePattern takes the parts and flags of two names and
 * returns a code for how they line up, while NameContainment looks for one whole name at an end of
 * the other. The codes are compared as plain numbers, so renumbering them breaks these tables.
 */
#include "engine/compare/name_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// The result tells whether a separator was found, not whether both parts hold text: "SMITH " is
// split with an empty second part. Later separators are dropped, so "A-B C" gives "A" and "BC".
TEST(NameHelpersTest, SplitCompoundNameAtTheFirstSeparator) {
    const struct {
        const char* name;
        const char* first;
        const char* second;
        bool split;
    } cases[] = {
        {"SMITH-JONES", "SMITH", "JONES", true},
        {"MARY ANN", "MARY", "ANN", true},
        {"A-B C", "A", "BC", true},
        {"SMITH", "SMITH", "", false},
        {"SMITH ", "SMITH", "", true},
        {" SMITH", "", "SMITH", true},
        {"", "", "", false},
    };
    for (const auto& c : cases) {
        // Both strings must be new for each row, since the function appends to them.
        std::string first;
        std::string second;
        EXPECT_EQ(SplitCompoundName(c.name, first, second), c.split) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(second, c.second) << c.name;
    }
    // The parts are appended to.
    std::string first = "X";
    std::string second = "Y";
    SplitCompoundName("A B", first, second);
    EXPECT_EQ(first, "XA");
    EXPECT_EQ(second, "YB");
}

// Codes 1 and 2 mean that the first name starts or ends the second, 3 and 4 the reverse. SMITH in
// SMITHSONIAN passes with lengths 5 and 11; a difference of 5, a shorter name of 4 letters, or a
// match in the middle gives 0.
TEST(NameHelpersTest, NameContainment) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"SMITHSONIAN", "SMITH", 3},  {"SMITH", "SMITHSONIAN", 1},
        {"JOHNSONSMITH", "SMITH", 4}, {"SMITH", "JOHNSONSMITH", 2},
        {"smithsonian", "SMITH", 3},  {"ABCDEFGHIJK", "ABCDEF", 0}, // differ by 5
        {"ABCDEFGHIJ", "ABCD", 0},    {"ABCD", "ABCDXXXXXXXXXXX", 0},
        {"ABCDEFGHIJ", "ABCDE", 0}, // both <= 10
        {"SMITHJONESX", "JONES", 0},  {"", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameContainment(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
}

// With both names split, a two-digit code compares the parts in order, 1 for equal and 2 for
// different, so 12 is same first, different second. A leading third digit of 1 means compared
// crosswise: 112 has p equal to t but q unlike r. A 3 stands for the side with no second part, and
// a single name equal to the joined parts gives 11.
TEST(NameHelpersTest, ClassifyNamePattern) {
    const struct {
        const char* p;
        const char* q;
        const char* r;
        const char* t;
        bool split1;
        bool split2;
        int expected;
    } cases[] = {
        {"MARY", "ANN", "MARY", "ANN", true, true, 11},
        {"MARY", "ANN", "ANN", "MARY", true, true, 111},
        {"MARY", "ANN", "MARY", "JANE", true, true, 12},
        {"JOAN", "ANN", "MARY", "ANN", true, true, 21},
        {"MARY", "ANN", "JOAN", "MARY", true, true, 112},
        {"MARY", "ANN", "ANN", "JOAN", true, true, 121},
        {"MARY", "ANN", "JOAN", "JANE", true, true, 122},
        {"MARY", "ANN", "MARYANN", "", true, false, 11},
        {"MARY", "ANN", "MARY", "", true, false, 13},
        {"MARY", "ANN", "ANN", "", true, false, 113},
        {"MARY", "ANN", "JOAN", "", true, false, 123},
        {"MARYANN", "", "MARY", "ANN", false, true, 11},
        {"MARY", "", "MARY", "ANN", false, true, 31},
        {"ANN", "", "MARY", "ANN", false, true, 131},
        {"JOAN", "", "MARY", "ANN", false, true, 132},
        {"MARY", "", "MARY", "", false, false, 0},
        {"mary", "ann", "MARY", "ANN", true, true, 11},        // case ignored
        {"J0HN", "1EE", "JOHN", "lee", true, true, 11},        // digits 0 and 1 read as O and l
        {"O'NEIL", "SMITH", "ONEIL", "SMYTH", true, true, 12}, // other bytes dropped
        {"MARY", "ANN", "MARYANNE", "", true, false, 123},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyNamePattern(c.p, c.q, c.r, c.t, c.split1, c.split2), c.expected)
            << c.p << "," << c.q << " / " << c.r << "," << c.t;
    }
}

} // namespace
} // namespace corvane

/*
 * Pins the results the field comparison methods give for fixed pairs of values. The fixture sets
 * known settings and works out the full agreement and disagreement weights for one pair of
 * parameters; the table tests then call FieldWeightByMethod and expect a fraction of one of those
 * weights or a literal number. The codes of CompareDates and CompareMiddleNames, which the graded
 * methods reflect, are also checked on their own, so a wrong weight can be traced to the code or
 * to its grading. Settings and the nickname table outlive a test, so tests set them before use.
 */
#include "engine/compare/method_weight.h"
#include "engine/input/name_tables.h"
#include "engine/settings/engine_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

class MethodWeightTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come before the assignments, and it drops what an earlier test left
        // behind, such as deduplicating = 1 or the short missing value of the date test.
        ResetSettingsForTesting();
        Settings().dateMissingValue = "99999999";
        Settings().dateMissingValue0 = "99999999";
        params_.m = 0.95;
        params_.u = 0.01;
        agree_ = MethodAgreementWeight(params_);
        disagree_ = MethodDisagreementWeight(params_);
    }

    MatchFieldParams params_;
    double agree_ = 0.0;
    double disagree_ = 0.0;
};

TEST_F(MethodWeightTest, WeightsOfTheExampleField) {
    // Both figures are logarithms to base 3: m / u is 0.95 / 0.01 = 95, which gives 4.145117, and
    // (1 - m) / (1 - u) is 0.05 / 0.99, about 0.0505, which gives -2.717685.
    EXPECT_NEAR(agree_, 4.145117, 5e-7);
    EXPECT_NEAR(disagree_, -2.717685, 5e-7);
}

// Cases whose weight is a fraction of W+ (or W-, when `ofDisagree`), or a literal value.
TEST_F(MethodWeightTest, EveryMethodGradesItsExamples) {
    struct Case {
        int method;
        const char* v1;
        const char* v2;
        double factor; // of W+ unless ofDisagree
        // Rows of four values leave this false. W- is itself negative, so a factor of 1.0 with
        // true expects the full penalty, not a reward.
        bool ofDisagree = false;
    };
    // An SSN with one differing digit earns half of W+, one with two earns nothing, and 987654321,
    // which differs in eight places, earns W-. The zip fractions over 27 are Jaro similarities:
    // eight of nine digits in common give (8/9 + 8/9 + 1) / 3 = 25/27, and seven give 23/27, here
    // cut to a fifth.
    const Case cases[] = {
        // first and last names: the worked values are checked literally below
        {2, "SMITH-JONES", "JONES", 1.0},
        {2, "JONES", "SMITH JONES", 1.0},
        {2, "SMITH", "SMITH", 1.0},
        {3, "MARY ANN", "ANN MARIE", 1.0},
        // SSN
        {4, "123456789", "123456789", 1.0},
        {4, "123456789", "123456788", 0.5},
        {4, "123456789", "123456798", 0.0},
        {4, "123456789", "987654321", 1.0, true},
        {4, "6789", "123456789", 0.95},
        {4, "123456789", "6789", 0.95},
        {4, "12345678", "123456789", 1.0},
        {4, "123456789", "12345678", 0.5},
        // a partial number is compared by its last four digits
        {4, "6789", "123456788", 0.5},
        {4, "6789", "123451111", 1.0, true},
        // dates
        {5, "20010315", "20010315", 1.0},
        {5, "20010315", "20010316", 0.3},
        {5, "20010315", "20011503", 0.8},
        {5, "20010302", "20010203", 0.2},
        {5, "20019915", "20010315", 0.1},
        {5, "20010399", "20010315", 0.4},
        {5, "20010399", "20020315", 1.0, true},
        {5, "2001", "2001", 0.9},
        {5, "2001", "2002", 0.6},
        {5, "2001", "1902", 1.0, true},
        // middle names
        {6, "J", "JOHN", 0.8},
        {6, "j", "JOHN", 1.0, true},
        {6, "JOHN", "john", 1.0},
        {6, "", "J", 0.0},
        {6, "JOHN", "JACK", 1.0, true},
        // zip codes
        {8, "12345", "12345", 0.95},
        {8, "12345", "123456789", 0.95},
        {8, "123456789", "123456789", 1.0},
        {8, "123456789", "123456780", 25.0 / 27.0},
        {8, "123456789", "123456700", 0.2 * 23.0 / 27.0},
        {8, "1234", "5678", 1.0, true},
        // confirmation never subtracts
        {9, "ABC", "ABC", 1.0},
        {9, "ABC", "ABD", 0.0},
        {9, "ABCDEFGHIJKL", "ABCDEFGHIJKM", 1.0},
        {9, "ABCDEFGHIJKL", "ZYXWVUTSRQPO", 0.0},
        // leading characters
        {13, "ABCD", "ABCX", 1.0},
        {13, "ABXD", "ABCD", 1.0, true},
        {13, "AB", "AB", 1.0},
        {13, "AB", "ABC", 1.0, true},
        // exact, whatever other code
        {0, "ABC", "abc", 1.0, true},
        {1, "ABC", "ABC", 1.0},
        {10, "ABC", "ABD", 1.0, true},
        {-3, "ABC", "ABC", 1.0},
        {21, "ABCD", "ABCX", 1.0, true},
    };
    for (const Case& c : cases) {
        const double expected = c.factor * (c.ofDisagree ? disagree_ : agree_);
        EXPECT_NEAR(FieldWeightByMethod(c.v1, c.v2, c.method, params_), expected, 1e-12)
            << c.method << " " << c.v1 << " / " << c.v2;
    }
}

TEST_F(MethodWeightTest, NameAndStringWeightsOnTheBands) {
    struct Case {
        int method;
        const char* v1;
        const char* v2;
        double weight;
    };
    // MARTHA / MARHTA has a Jaro-Winkler similarity of 0.961111, and 0.961111 * 4.145117 =
    // 3.983918. CATHERINE / KATHERINE shares no prefix, so its plain Jaro value of 0.925926 gives
    // 3.838072.
    const Case cases[] = {
        {2, "SMITH", "SMYTH", 2.072559},   // the floor of half W+
        {2, "MARTHA", "MARHTA", 3.983918}, // prefix bonus reaches the band
        {2, "JOHNSON", "JONSON", 3.987208},      {3, "DWAYNE", "DUANE", 2.498045},
        {3, "CATHERINE", "KATHERINE", 3.838072}, {7, "SMITH", "SMYTH", 2.072559},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(FieldWeightByMethod(c.v1, c.v2, c.method, params_), c.weight, 5e-7)
            << c.method << " " << c.v1 << " / " << c.v2;
    }
}

// A five-character zip code against one at least as long whose first five differ: the values from their
// first differing character on decide, not the whole values.
TEST_F(MethodWeightTest, ZipCodesThatDifferInTheirFirstFive) {
    struct Case {
        const char* v1;
        const char* v2;
        const char* tail1;
        const char* tail2;
    };
    const Case cases[] = {
        {"47144", "44174", "7144", "4174"},
        {"44174", "47144", "4174", "7144"},
        {"12345", "12354-6789", "45", "54-6789"},
        {"912345678", "12345", "912345678", "12345"}, // differ from the first character on: whole values
    };
    for (const Case& c : cases) {
        // Exact equality can be asked for because both calls come down to the same two strings.
        // The tails of each row must differ in their first character, or the second call would
        // drop more of them.
        EXPECT_EQ(FieldWeightByMethod(c.v1, c.v2, kMethodZipCode, params_),
                  FieldWeightByMethod(c.tail1, c.tail2, kMethodZipCode, params_))
            << c.v1 << " / " << c.v2;
    }
    // The shared leading 4 must not lift the pair to half of W+.
    EXPECT_LT(FieldWeightByMethod("47144", "44174", kMethodZipCode, params_), 0.5 * agree_);
}

TEST_F(MethodWeightTest, LongValuesCompareWhole) {
    const std::string a(200, 'A');
    std::string b = a;
    b[150] = 'B';
    EXPECT_GT(FieldWeightByMethod(a, b, kMethodLastName, params_), 0.99 * agree_);
    EXPECT_GT(FieldWeightByMethod(a + "-" + a, b + " " + b, kMethodFirstName, params_), 0.99 * agree_);
    // A comparison that stopped before index 150 would find the values equal and return W+. The
    // similarity checks above would still pass then, so this line is what proves the later bytes
    // are read.
    EXPECT_EQ(FieldWeightByMethod(a, b, kMethodExact, params_), disagree_);
}

TEST_F(MethodWeightTest, DateCodes) {
    struct Case {
        const char* d1;
        const char* d2;
        int code;
    };
    // Code 5 is a swap of month and day where 15 can be no month, and method 5 grades it 0.8; code
    // 4 is a swap that reads as a date both ways, graded only 0.2. A missing month gives 2 and a
    // missing day 3, but only while the parts before them agree: 20010399 against 20010415 is 1.
    // Years alone give negative codes, -3 when equal and -2 when one apart.
    const Case cases[] = {
        {"20010315", "20010315", 0}, {"20010315", "20020316", 1}, {"20019915", "20010315", 2},
        {"20019915", "20020315", 1}, {"20010315", "20019915", 2}, {"20010399", "20010315", 3},
        {"20010399", "20010415", 1}, {"20010302", "20010203", 4}, {"20010315", "20011503", 5},
        {"2001", "2001", -3},        {"2001", "2002", -2},        {"2001", "2012", -1},
        {"2001", "1902", -5},        {"", "20010315", -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareDates(c.d1, c.d2), c.code) << c.d1 << " / " << c.d2;
    }
}

TEST_F(MethodWeightTest, DatesUseTheMissingValueOfTheirFile) {
    Settings().dateMissingValue = "99999999";
    Settings().dateMissingValue0 = "00000000";
    EXPECT_EQ(CompareDates("20010015", "20010315"), 1); // 00 is no month of file 1
    // The second date is held against the file 2 value, whose month is 00, so here the month
    // counts as missing.
    EXPECT_EQ(CompareDates("20010315", "20010015"), 2);
    Settings().deduplicating = 1; // both dates come from file 1
    // The file 2 value is no longer consulted, so 00 is an ordinary month that differs from 03.
    EXPECT_EQ(CompareDates("20010315", "20010015"), 1);
    EXPECT_EQ(CompareDates("20010315", "20019915"), 2);
    // a missing value too short for a month or a day matches no date
    Settings().dateMissingValue = "9999";
    EXPECT_EQ(CompareDates("20019915", "20019915"), 0);
}

TEST_F(MethodWeightTest, MiddleNames) {
    EXPECT_EQ(CompareMiddleNames("", "J"), -1);
    EXPECT_EQ(CompareMiddleNames("J", ""), -1);
    EXPECT_EQ(CompareMiddleNames("John", "JOHN"), 0);
    // Code 2 marks an initial that fits the full name, which method 6 grades 0.8 of W+. Whole
    // names ignore case but the initial does not, so j against JOHN is a plain difference, code 1.
    EXPECT_EQ(CompareMiddleNames("J", "JOHN"), 2);
    EXPECT_EQ(CompareMiddleNames("JOHN", "j"), 1);
    EXPECT_EQ(CompareMiddleNames("JOHN", "JACK"), 1);
}

TEST_F(MethodWeightTest, Nicknames) {
    Nicknames().clear();
    EXPECT_FALSE(IsNickname("ROBERT", "BOB"));
    // Each nickname ends in a semicolon, the last one too. The expected results fit a search for
    // the candidate with its semicolon: "OB;" occurs in the list, "BO;" does not. The lookup goes
    // one way, from name to nickname, so BOB does not lead to ROBERT.
    Nicknames()["ROBERT"] = "BOB;ROB;BOBBY;";
    struct Case {
        const char* name;
        const char* candidate;
        bool nickname;
    };
    const Case cases[] = {
        {"robert", "bob", true},  {"ROBERT", "BOBBY", true},
        {"ROBERT", "BO", false},  {"ROBERT", "OB", true}, // the ending of a listed nickname counts
        {"BOB", "ROBERT", false}, {"ROBERT", "JIM", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNickname(c.name, c.candidate), c.nickname) << c.name << " " << c.candidate;
    }
    // The table is shared, so ROBERT's entry must not reach later tests.
    Nicknames().clear();
}

TEST_F(MethodWeightTest, StringsEqualComparesBytes) {
    EXPECT_TRUE(StringsEqual("", ""));
    EXPECT_TRUE(StringsEqual("AB", "AB"));
    EXPECT_FALSE(StringsEqual("AB", "ab"));
    EXPECT_FALSE(StringsEqual("AB", "AB "));
}

} // namespace
} // namespace corvane

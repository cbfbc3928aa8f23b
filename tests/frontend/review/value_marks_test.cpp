// Display formats and the marking of missing and disagreeing values of matching fields.
#include "frontend/core/match_setting.h"
#include "frontend/review/value_marks.h"

#include <gtest/gtest.h>

namespace veltro {
namespace {

// Checks what text a stored value shows under a format code, and which colour, if any, a pair of
// values gets in review. The format checks run from a table of code, stored value and shown text.
// The marking checks share a fixture holding the settings and column names; its helper builds a
// new MatchingFields from them on each call, so a test may change the settings between calls. A
// missing value is marked before disagreement is considered, and white for either colour turns
// that mark off.
struct FormatCase {
    std::int16_t code;
    const char* value;
    const char* shown;
};

class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, ShowTheStoredValue) {
    EXPECT_EQ(FormatValue(GetParam().code, GetParam().value), GetParam().shown);
}

// Separators stand even where the digits run out: under code 2, "555" gives "(555)-", and the
// eleventh digit of "12345678901" is dropped. Code 0 keeps the value with its blanks; codes 1 and
// 10 show nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Formats,
    ::testing::Values(FormatCase{0, " a b ", " a b "}, FormatCase{2, "1234567890", "(123)456-7890"},
                      FormatCase{2, "12345678901", "(123)456-7890"}, FormatCase{2, "555", "(555)-"},
                      FormatCase{2, "", "()-"}, FormatCase{4, "123456789", "12345-6789"},
                      FormatCase{4, "12345", "12345-"}, FormatCase{6, "123456789", "123-45-6789"},
                      FormatCase{8, "12312000", "12/31/2000"}, FormatCase{9, "20001231", "2000/12/31"},
                      FormatCase{9, "ab", "ab//"}, FormatCase{1, "123", ""}, FormatCase{10, "1", ""}),
    [](const auto& param) {
        // Several rows share a code, so the row's index keeps the test names unique, as in Code2_1
        // and Code2_2.
        return "Code" + std::to_string(param.param.code) + "_" + std::to_string(param.index);
    });

TEST(Formats, DefaultStrTakesTheSeparatorsOut) {
    EXPECT_EQ(defaultStr("(123)456-7890"), "1234567890");
    EXPECT_EQ(defaultStr("12/31/2000 x"), "12312000 x");
}

// A linkage of two files whose matching fields are last (text, missing 99;999) and birth (date).
class Marks : public ::testing::Test {
protected:
    // Five fixed columns come before the matching fields, so last is column 5 and birth column 6.
    // The blanks before "last" must not keep it from being found.
    Marks() {
        s_.datatype(3);
        s_.NumofMatchFlds(2);
        s_.MissingVals("99;999,99;99;9999;MMDDYYYY");
        s_.MissingVals0("99;999,99;99;9999;YYYYMMDD");
        s_.pmatchvals("L,D");
        names_ = {"Score", "Class", "Linkage ID", "Set ID", "Record #", "     last", "birth"};
    }
    std::optional<std::int32_t> Mark(const char* header, const char* t1, const char* t2,
                                     std::int32_t missing = kMissing, std::int32_t noMatch = kNoMatch) {
        return MatchingFields(s_, names_, 7).Mark(header, t1, t2, missing, noMatch);
    }
    static constexpr std::int32_t kMissing = 0xC0FFFF;
    static constexpr std::int32_t kNoMatch = 0xC0C0FF;
    static constexpr std::int32_t kWhite = 0xFFFFFF;
    MatchSetting s_;
    std::vector<std::string> names_;
};

TEST_F(Marks, MissingAndDisagreeingValuesOfALinkage) {
    EXPECT_EQ(Mark("last;lname", "", "Smith"), kMissing);
    EXPECT_EQ(Mark("last;lname", "99", "Smith"), kMissing);
    EXPECT_EQ(Mark("last;lname", "Smith", "999"), kMissing);
    EXPECT_EQ(Mark("last;lname", "9", "Smith"), kNoMatch);
    // A missing code must be the whole value: "0099" only ends in 99, and "9" above is only part
    // of it.
    EXPECT_EQ(Mark("last;lname", "0099", "0099"), std::nullopt);
    EXPECT_EQ(Mark("last;lname", "Smith", "SMITH "), std::nullopt);
    EXPECT_EQ(Mark("last;lname", "", "x", kWhite), std::nullopt); // and not tested for disagreement
    EXPECT_EQ(Mark("last;lname", "a", "b", kMissing, kWhite), std::nullopt);
    EXPECT_EQ(Mark("last", "a", "b"), std::nullopt);    // a header without ";"
    EXPECT_EQ(Mark("Class;x", "1", "2"), std::nullopt); // no matching field
    EXPECT_EQ(Mark("Link ID", "1", "2"), std::nullopt);
}

// Values compare as the grid shows them, whichever encoding each file holds: a letter in Latin-1 (or the
// Windows code page) and the same letter in UTF-8 agree, blanks trimmed and either case alike.
TEST_F(Marks, ValuesAgreeByTheTextTheyShow) {
    struct Case {
        const char* t1;
        const char* t2;
        bool agree;
    };
    // Byte 80 is the euro sign in the Windows code page and E2 82 AC is the same sign in UTF-8.
    // Accents count: C7 against a plain C disagrees.
    const Case cases[] = {
        {"FRAN\xC7OIS", "FRAN\xC3\x87OIS", true},
        {"M\xDCLLER", "M\xC3\x9CLLER", true},
        {"\x80URO", "\xE2\x82\xACURO", true},
        {" fran\xE7ois", "FRAN\xC3\x87OIS ", true},
        {"Jos\xE9", "JOS\xC9", true},
        {"REN\xC9", "REN\xC3\x88", false},
        {"FRAN\xC7OIS", "FRANCOIS", false},
        {"\x80URO", "EURO", false},
        {"Smith", "SMITH ", true},
        {"Smith", "Smyth", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.t1) + " / " + c.t2);
        // None of these values is a missing code, so Mark's answer rests on the comparison alone
        // and must follow isExactmatch.
        EXPECT_EQ(MatchingFields(s_, names_, 7).isExactmatch(c.t1, c.t2, 0), c.agree);
        EXPECT_EQ(Mark("last;lname", c.t1, c.t2), c.agree ? std::nullopt : std::optional(kNoMatch));
    }
}

TEST_F(Marks, DateFieldsOfBothFormats) {
    // Field 1 is the date. One part holding its code is enough to make it missing: month 99 in
    // "99152000", day 99 in "12992000", year 9999 in "12319999".
    const MatchingFields m(s_, names_, 7);
    EXPECT_TRUE(m.ismissing("99152000", 1));
    EXPECT_TRUE(m.ismissing("12992000", 1));
    EXPECT_TRUE(m.ismissing("12319999", 1));
    EXPECT_FALSE(m.ismissing("1231200", 1));
    EXPECT_TRUE(m.ismissing("", 1));
    EXPECT_TRUE(m.ismissing0("99991231", 1));
    EXPECT_TRUE(m.ismissing0("20009931", 1));
    // Both are 31 December 2000 in different orders, so the parts are compared and not the text.
    EXPECT_TRUE(m.isExactmatch("12312000", "20001231", 1));
    EXPECT_FALSE(m.isExactmatch("12312000", "20001230", 1));
    EXPECT_EQ(Mark("birth;dob", "12312000", "20001230"), kNoMatch);
    EXPECT_EQ(Mark("birth;dob", "12312000", "20001231"), std::nullopt);
    EXPECT_EQ(Mark("birth;dob", "99/31/2000", "20001231"), kMissing); // shown formatted
}

TEST_F(Marks, DateFormatsReadAsTheRunHandsThemToTheEngine) {
    // Only "MMDDYYYY" means MMDDYYYY; any other format, an empty one or none at all, YYYYMMDD.
    struct Case {
        const char* missing1;
        const char* missing0;
        const char* t1;
        const char* t2;
        std::optional<std::int32_t> mark;
    };
    // The last two rows use codes 88 and 77 to tell the formats apart. Read as YYYYMMDD,
    // "99991231" has the missing year 9999, while "12319999" has year 1231 with month and day 99,
    // no codes here, so it only disagrees.
    const Case cases[] = {
        {"99;999,99;99;9999;YYYYMMDD", "99;999,", "20001231", "20001231", std::nullopt},
        {"99;999,99;99;9999;MMDDYYYY", "99;999,", "12312000", "20001231", std::nullopt},
        {"99;999,99;99;9999;mmddyyyy", "99;999,", "20001231", "20001231", std::nullopt},
        {"99;999,88;77;9999;", "99;999,", "99991231", "20001231", kMissing},
        {"99;999,88;77;9999;", "99;999,", "12319999", "20001231", kNoMatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.missing1) + " " + c.t1);
        s_.MissingVals(c.missing1);
        s_.MissingVals0(c.missing0);
        EXPECT_EQ(Mark("birth;dob", c.t1, c.t2), c.mark);
    }
}

TEST_F(Marks, DeduplicationComparesNamesWholeAndValuesByCase) {
    s_.deduplicating(-1);
    const MatchingFields m(s_, names_, 7);
    EXPECT_EQ(m.findNameIndex("last"), 5);
    // An unknown name gives 0, the index of Score, which is no matching field.
    EXPECT_EQ(m.findNameIndex("zip"), 0);
    EXPECT_EQ(Mark("last", "Smith", "SMITH"), std::nullopt);
    // A trailing blank counts here, unlike in a linkage, where "Smith" agrees with "SMITH ".
    EXPECT_EQ(Mark("last", "Smith", "Smith "), kNoMatch);
    EXPECT_EQ(Mark("last", "Smith", "99"), kMissing);
    EXPECT_EQ(Mark("last", "FRAN\xC7OIS", "fran\xC3\xA7ois"), std::nullopt);
    EXPECT_EQ(Mark("last", "FRAN\xC7OIS", "FRAN\xC3\x87OIS "), kNoMatch);
    EXPECT_EQ(Mark("last", "REN\xC9", "REN\xC3\x88"), kNoMatch);
}

} // namespace
} // namespace veltro

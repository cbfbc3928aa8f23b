#include "engine/compare/missing_values.h"
#include "engine/settings/engine_settings.h"
#include "tests/support/missing_value_cases.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

class MissingValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsForTesting();
        EngineSettings& s = Settings();
        s.numBlockingOnlyFields = 1;
        s.numLinkFields = 2;
        s.LinkField(0).role = kRoleLastName;
        s.LinkField(1).role = kRoleBirthDate;
        s.matchParams[0].missing[0] = "UNKNOWN";
        s.matchParams[0].missing[1] = "NONE";
        s.matchParams[0].missing[2] = "LATER";
        s.matchParams[0].numMissing = 2;
        s.matchParams[0].missing0[0] = "99";
        s.matchParams[0].numMissing0 = 1;
        s.dateMissingValue = "99999999";
        s.dateMissingValue0 = "00000000";
    }
};

TEST_F(MissingValuesTest, TestsEachFileWithItsOwnValues) {
    struct Case {
        int k;
        const char* value;
        bool missing1;
        bool missing2;
    };
    const Case cases[] = {
        {0, "UNKNOWN", true, false},  {0, "NONE", true, false},
        {0, "LATER", false, false}, // beyond numMissing
        {0, "99", false, true},       {0, "unknown", false, false},
        {0, "", true, true},          {1, "99999999", true, false},
        {1, "00000000", false, true}, {1, "20010101", false, false},
        {1, "", true, true}, // an empty birth date is missing too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsMissingValue1(c.k, c.value), c.missing1) << c.k << " " << c.value;
        EXPECT_EQ(IsMissingValue2(c.k, c.value), c.missing2) << c.k << " " << c.value;
    }
}

TEST_F(MissingValuesTest, CountsAboveFiveReadNoFurther) {
    Settings().matchParams[0].numMissing = 99;
    Settings().matchParams[0].missing[4] = 'X';
    EXPECT_TRUE(IsMissingValue1(0, "X"));
    EXPECT_FALSE(IsMissingValue1(0, "Y"));
}

// A value is missing where it shows a missing value's text, whichever of the two encodings each holds, once
// the run has worked out the other forms; the birth date's missing value stays bytes.
TEST_F(MissingValuesTest, AValueShowingAMissingValuesTextIsMissingInEitherEncoding) {
    EngineSettings& s = Settings();
    for (const auto& c : veltro::test_support::kMissingValueCases) {
        SCOPED_TRACE(std::string(c.missing) + " / " + c.value);
        s.matchParams[0].missing[0] = s.matchParams[0].missing0[0] = c.missing;
        s.matchParams[0].numMissing = s.matchParams[0].numMissing0 = 1;
        SetMissingValueForms(s);
        EXPECT_EQ(IsMissingValue1(0, c.value), c.isMissing);
        EXPECT_EQ(IsMissingValue2(0, c.value), c.isMissing);
    }
    s.dateMissingValue = "INCONN\xC9";
    SetMissingValueForms(s);
    EXPECT_FALSE(IsMissingValue1(1, "INCONN\xC3\x89"));
}

// Five missing values of two other forms each: all ten are kept, and none of a value past numMissing.
TEST_F(MissingValuesTest, EveryValueCountedHasItsFormsAndNoOtherHas) {
    EngineSettings& s = Settings();
    MatchFieldParams& p = s.matchParams[0];
    struct Letter {
        const char* utf8;
        const char* western;
    };
    const Letter letters[] = {{"\xC3\x80", "\xC0"},
                              {"\xC3\x89", "\xC9"},
                              {"\xC3\x87", "\xC7"},
                              {"\xC3\x9C", "\xDC"},
                              {"\xC3\x96", "\xD6"}};
    for (int i = 0; i < kMaxMissing; ++i) {
        p.missing[i] = std::string("\xEF\xBB\xBFX") + letters[i].utf8;
    }
    p.numMissing = kMaxMissing;
    p.missing0[0] = "INCONN\xC9";
    p.missing0[1] = "INCONNU\xC9";
    p.numMissing0 = 1;
    SetMissingValueForms(s);
    EXPECT_EQ(s.missingForms[0].count, 2 * kMaxMissing);
    for (const Letter& l : letters) {
        EXPECT_TRUE(IsMissingValue1(0, std::string("X") + l.utf8)) << l.western;
        EXPECT_TRUE(IsMissingValue1(0, std::string("X") + l.western)) << l.western;
    }
    EXPECT_TRUE(IsMissingValue2(0, "INCONN\xC3\x89"));
    EXPECT_FALSE(IsMissingValue2(0, "INCONNU\xC3\x89"));
    // A form that is a value of the field already is not kept again.
    p.missing[1] = "X\xC0";
    p.numMissing = 2;
    SetMissingValueForms(s);
    EXPECT_EQ(s.missingForms[0].count, 1);
    EXPECT_EQ(s.missingForms[0].value[0], "X\xC3\x80");
}

} // namespace
} // namespace corvane

#include "engine/compare/missing_values.h"
#include "engine/settings/engine_settings.h"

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

} // namespace
} // namespace corvane

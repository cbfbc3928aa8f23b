// The review's missing colour takes a value as missing where the run does: where it shows a missing value's
// text, whichever of the two encodings each holds.
#include "frontend/core/match_setting.h"
#include "frontend/review/value_marks.h"
#include "tests/support/missing_value_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltro {
namespace {

TEST(MissingMarks, AValueShowingAMissingValuesTextIsMissingInEitherEncoding) {
    constexpr std::int32_t kMissing = 0xC0FFFF;
    constexpr std::int32_t kNoMatch = 0xC0C0FF;
    MatchSetting s;
    s.datatype(3);
    s.NumofMatchFlds(2);
    s.pmatchvals("M,M");
    const std::vector<std::string> names = {"Score", "Class", "Record #", "  middle", "other"};
    for (const auto& c : test_support::kMissingValueCases) {
        SCOPED_TRACE(std::string(c.missing) + " / " + c.value);
        s.MissingVals(std::string("NONE;") + c.missing + ",");
        s.MissingVals0(std::string(",") + c.missing);
        const MatchingFields fields(s, names, 5);
        EXPECT_EQ(fields.ismissing(c.value, 0), c.isMissing);
        EXPECT_EQ(fields.ismissing0(c.value, 1), c.isMissing);
        EXPECT_EQ(fields.Mark("middle;middle", c.value, "Z", kMissing, kNoMatch),
                  c.isMissing ? kMissing : kNoMatch);
    }
}

} // namespace
} // namespace veltro

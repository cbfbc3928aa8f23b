/*
 * Checks how field weights are derived from the m and u probabilities and how they are adjusted
 * for a particular value. The fixture resets the shared settings and name tables, then builds
 * small record stores with known value counts. The tests pass these stores in either position and
 * vary the mode, which selects the name tables, one of the stores or the default weight.
 */
#include "engine/compare/field_weights.h"
#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/input/name_tables.h"
#include "engine/store/record_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace corvane {
namespace {

class FieldWeightsTest : public ::testing::Test {
protected:
    // Settings and frequency tables are global, so they are reset before each test. The roles set
    // here tie field 0 to surnames and field 1 to first names.
    void SetUp() override {
        ResetSettingsForTesting();
        SurnameFrequencies().clear();
        FirstNameFrequencies().clear();
        Settings().fields[0].role = kRoleLastName;
        Settings().fields[1].role = kRoleFirstName;
        fields_[0].len = 10;
        fields_[1].len = 10;
    }
    void TearDown() override {
        SurnameFrequencies().clear();
        FirstNameFrequencies().clear();
    }

    // A store of `total` records whose field 0 holds "SMITH" `smiths` times and "JONES" otherwise, counted.
    std::unique_ptr<RecordStore> Store(std::uint32_t total, std::uint32_t smiths) {
        auto store = std::make_unique<RecordStore>(total, 2, fields_, StoreSide::File1);
        for (std::uint32_t r = 0; r < total; ++r) {
            store->StoreFieldValue(r, 0, r < smiths ? "SMITH" : "JONES");
        }
        // The counting has to follow the loop, since it works on the values already stored.
        store->ComputeValueFrequencies(0);
        return store;
    }

    FieldDesc fields_[kMaxFields];
};

TEST_F(FieldWeightsTest, ScorerWeightsCarryNoSmallTerms) {
    MatchFieldParams p;
    p.m = 0.95;
    p.u = 0.01;
    EXPECT_EQ(AgreementWeight(p), std::log(0.95 / 0.01) * kLog3Factor);
    EXPECT_EQ(DisagreementWeight(p), std::log((1.0 - 0.95) / (1.0 - 0.01)) * kLog3Factor);
    // the comparators' own agreement weight adds 1e-9 inside the logarithm
    EXPECT_NE(AgreementWeight(p), MethodAgreementWeight(p));
}

TEST_F(FieldWeightsTest, NameFrequencyMode) {
    SurnameFrequencies()["SMITH"] = 1.006;
    FirstNameFrequencies()["MARY"] = 100.0;
    auto store = Store(1, 1);
    const double c = kLog3Factor;
    // Mode 2 ignores case in the lookup and adds 0.0001 to the listed frequency: 1.006 becomes
    // 1.0061.
    EXPECT_EQ(ValueSpecificWeight(*store, *store, "Smith", 0, 7.0, 2),
              (std::log(100.0) - std::log(1.0061)) * c);
    // The same small term makes a frequency of 100 give a weight just below zero.
    EXPECT_EQ(ValueSpecificWeight(*store, *store, "mary", 1, 7.0, 2),
              (std::log(100.0) - std::log(100.0001)) * c);
    EXPECT_LT(ValueSpecificWeight(*store, *store, "MARY", 1, 7.0, 2), 0.0);
    // not listed: the two tables differ
    EXPECT_DOUBLE_EQ(ValueSpecificWeight(*store, *store, "ZZYZX", 0, 7.0, 2), 12.575419641937277);
    EXPECT_EQ(ValueSpecificWeight(*store, *store, "ZZYZX", 1, 7.0, 2), 12.5);
}

TEST_F(FieldWeightsTest, StoreCountModesDivideInIntegers) {
    // 1000 records with 7 equal values give 1000 / 7 = 142 in integers, not 142.86, and the weight
    // is the scaled logarithm of that.
    auto file1 = Store(1000, 7);
    // Its single record holds "JONES", so looking up "SMITH" here finds no count and yields the
    // default weight.
    auto holder = Store(1, 0);
    // mode 0 looks in the second store, mode 1 in the first
    EXPECT_DOUBLE_EQ(ValueSpecificWeight(*holder, *file1, "SMITH", 0, 7.0, 0), 4.510988186844559);
    EXPECT_EQ(ValueSpecificWeight(*holder, *file1, "SMITH", 0, 7.0, 0), std::log(142.0) * kLog3Factor);
    EXPECT_EQ(ValueSpecificWeight(*file1, *holder, "SMITH", 0, 7.0, 1), std::log(142.0) * kLog3Factor);
    // a value not counted (case counts here) gives the default weight unscaled
    EXPECT_EQ(ValueSpecificWeight(*holder, *file1, "Smith", 0, 7.0, 0), 7.0);
    EXPECT_EQ(ValueSpecificWeight(*holder, *file1, "SMITH", 0, 7.0, 1), 7.0);
    // A mode outside those handled also returns the default weight.
    EXPECT_EQ(ValueSpecificWeight(*holder, *file1, "SMITH", 0, 7.0, 5), 7.0);
}

} // namespace
} // namespace corvane

#include "engine/compare/jaro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace corvane {
namespace {

TEST(JaroTest, SimilarityOfPairsIsTheSameEitherWayRound) {
    const struct {
        std::string a;
        std::string b;
        double expected;
    } cases[] = {
        {"MARTHA", "MARHTA", 0.944444},
        {"DWAYNE", "DUANE", 0.822222},
        {"DIXON", "DICKSONX", 0.766667},
        {"ABCDEF", "DEFABC", 0.833333}, // all six match inside the window of 3, t = 6
        {"ABCD", "XXXABCDXXX", 0.0},    // window 2
        {"AB", "AB", 1.0},
        {"AB", "BA", 0.0}, // 0.833333, but both shorter than 4
        {"AB", "ABX", 0.0},
        {"ABC", "ABC", 1.0},
        {"", "", 0.0},
        {"", "ABCD", 0.0},
        {"martha", "MARTHA", 0.0}, // case matters
        {"ABCD", "ABCD", 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(JaroSimilarity(c.a, c.b), c.expected, 5e-7) << c.a << " / " << c.b;
        EXPECT_EQ(JaroSimilarity(c.a, c.b), JaroSimilarity(c.b, c.a)) << c.a << " / " << c.b;
    }
}

TEST(JaroTest, LongValuesAreComparedWhole) {
    // Past the inline buffers: the matches beyond 256 bytes still count.
    const std::string a(300, 'A');
    std::string b = a;
    b[299] = 'B';
    EXPECT_NEAR(JaroSimilarity(a, b), (299.0 / 300 + 299.0 / 300 + 1.0) / 3.0, 1e-12);
    EXPECT_EQ(JaroSimilarity(a, a), 1.0);
    // Marks straddling a 64-bit word boundary.
    const std::string c = std::string(63, 'x') + "AB" + std::string(10, 'y');
    const std::string d = std::string(63, 'x') + "BA" + std::string(10, 'y');
    EXPECT_NEAR(JaroSimilarity(c, d), (1.0 + 1.0 + 1.0 - 2.0 / 150.0) / 3.0, 1e-12);
}

class StringComparatorWeightTest : public ::testing::Test {
protected:
    StringComparatorWeightTest() {
        params_.m = 0.95;
        params_.u = 0.01;
        agreement_ = std::log(params_.m / params_.u) * kLog3Factor;
    }
    double Weight(const char* a, const char* b, int nameType) const {
        return StringComparatorWeight(a, b, nameType, agreement_, params_);
    }
    MatchFieldParams params_;
    double agreement_ = 0.0;
};

TEST_F(StringComparatorWeightTest, GradesByTheBandsOfTheNameType) {
    EXPECT_NEAR(agreement_, 4.145117, 5e-7);
    const struct {
        const char* a;
        const char* b;
        int nameType;
        double expected;
    } cases[] = {
        {"SMITH", "SMYTH", kRoleLastName, 1.399997},    {"JOHN", "JON", kRoleFirstName, 3.287267},
        {"DWAYNE", "DUANE", kRoleLastName, 0.484956},   {"DWAYNE", "DUANE", kRoleFirstName, 2.315037},
        {"J", "JOHN", kRoleFirstName, 2.072559}, // an initial counts half
        {"john", "J", kRoleFirstName, 2.072559},        {"K", "JOHN", kRoleFirstName, -2.717685},
        {"MARTHA", "marhta", kRoleFirstName, 3.914833}, // agreement band, case ignored
        {"MARTHA", "marhta", kRoleLastName, 3.001317},  {"SMITH", "SMITH", kRoleLastName, 4.145117},
        {"ABCDEF", "UVWXYZ", kRoleLastName, -2.717685}, {"", "", kRoleLastName, -2.717685},
        {"", "J", kRoleFirstName, -2.717685},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Weight(c.a, c.b, c.nameType), c.expected, 2e-6)
            << c.a << " / " << c.b << " " << c.nameType;
    }
}

TEST(CountMismatchesTest, CountsPositionByPosition) {
    EXPECT_EQ(CountMismatchesNoCase("Smith", "SMYTH"), 1);
    EXPECT_EQ(CountMismatchesNoCase("ABC", "AB"), 0);
    EXPECT_EQ(CountMismatchesNoCase("AB", "ABC"), 0);
    EXPECT_EQ(CountMismatchesNoCase("", "ABC"), 0);
    EXPECT_EQ(CountMismatchesNoCase("[1", "{1"), 0); // any two bytes 32 apart agree

    EXPECT_EQ(CountMismatches("1234", "1243"), 2);
    EXPECT_EQ(CountMismatches("ABC", "AB"), 1);
    EXPECT_EQ(CountMismatches("AB", "ABC"), 0);
    EXPECT_EQ(CountMismatches("", "ABC"), 0);
    EXPECT_EQ(CountMismatches("abc", "ABC"), 3);
    EXPECT_EQ(CountMismatches("ABC", ""), 3);
}

} // namespace
} // namespace corvane

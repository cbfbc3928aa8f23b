/*
 * Tests the Jaro similarity, the comparator weight built on it and the byte mismatch counts. Fixed
 * cases pin down known results and the edges of the bands, while random values are run against
 * slow versions written straight from the definitions. The plain weight calls the plain similarity
 * on upper-cased values, so an error in the plain similarity would show in both random
 * comparisons.
 */
#include "engine/compare/jaro.h"

#include "engine/phonetic/name_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

TEST(JaroTest, SimilarityOfPairsIsTheSameEitherWayRound) {
    const struct {
        std::string a;
        std::string b;
        // MARTHA and MARHTA match in all six letters with two out of order, so the result is (1 +
        // 1 + 1 - 2/12) / 3 = 0.944444.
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
    // Only the last byte differs, so 299 bytes match in order and the last term stays 1.
    std::string b = a;
    b[299] = 'B';
    EXPECT_NEAR(JaroSimilarity(a, b), (299.0 / 300 + 299.0 / 300 + 1.0) / 3.0, 1e-12);
    EXPECT_EQ(JaroSimilarity(a, a), 1.0);
    // Marks straddling a 64-bit word boundary.
    const std::string c = std::string(63, 'x') + "AB" + std::string(10, 'y');
    // The swapped pair sits at positions 63 and 64, on either side of the boundary. All 75 bytes
    // match with two out of order, hence 2 / (2 * 75) in the expected value.
    const std::string d = std::string(63, 'x') + "BA" + std::string(10, 'y');
    EXPECT_NEAR(JaroSimilarity(c, d), (1.0 + 1.0 + 1.0 - 2.0 / 150.0) / 3.0, 1e-12);
}

// The similarity as its definition reads: every probe byte scans the whole target for the lowest unmarked
// equal byte inside the window.
double PlainJaro(const std::string& first, const std::string& second) {
    // The shorter value is the probe; on equal lengths it is the first. The choice matters because
    // the window is half the probe's length, rounded down.
    const std::string& probe = second.size() < first.size() ? second : first;
    const std::string& target = second.size() < first.size() ? first : second;
    const long window = static_cast<long>(probe.size() / 2);
    std::vector<bool> marked(target.size());
    std::string probeMatched;
    for (std::size_t i = 0; i < probe.size(); ++i) {
        for (std::size_t j = 0; j < target.size(); ++j) {
            // The indexes are made signed before subtracting, as the unsigned difference would
            // wrap whenever j is greater than i.
            if (target[j] == probe[i] && std::labs(static_cast<long>(i) - static_cast<long>(j)) <= window &&
                !marked[j]) {
                marked[j] = true;
                probeMatched += probe[i];
                break;
            }
        }
    }
    const std::size_t m = probeMatched.size();
    // Covers empty values as well, and keeps the divisions below from having a zero divisor.
    if (m == 0) {
        return 0.0;
    }
    std::size_t t = 0;
    // Walks the marked target bytes beside the matched probe bytes. Each match marked one byte and
    // appended one, so k stays within probeMatched.
    for (std::size_t j = 0, k = 0; j < target.size(); ++j) {
        if (marked[j]) {
            t += target[j] != probeMatched[k++];
        }
    }
    const double md = static_cast<double>(m);
    const double jaro = (md / static_cast<double>(first.size()) + md / static_cast<double>(second.size()) +
                         1.0 - static_cast<double>(t) / (2.0 * md)) /
                        3.0;
    // When both values are shorter than four bytes, anything below 0.98 counts as no similarity:
    // "AB" and "BA" would give 0.833333 but return 0.
    return first.size() < 4 && second.size() < 4 && jaro < 0.98 ? 0.0 : jaro;
}

// StringComparatorWeight as its definition reads, from the similarity of the upper-cased values.
double PlainComparatorWeight(const std::string& a, const std::string& b, int nameType, double agree,
                             double disagree) {
    // If either value is a single byte, only the first bytes are compared. An empty value stands
    // in as a zero byte, so "" against "J" disagrees.
    if (a.size() == 1 || b.size() == 1) {
        const char x = a.empty() ? '\0' : UpperAscii(a[0]);
        const char y = b.empty() ? '\0' : UpperAscii(b[0]);
        return x == y ? 0.5 * agree : disagree;
    }
    // The similarity itself is sensitive to case, so both values are upper-cased first.
    const double c = PlainJaro(ToUpperCase(a), ToUpperCase(b));
    const bool firstName = nameType == kRoleFirstName;
    if (c >= (firstName ? 0.92 : 0.96)) {
        return c * agree;
    }
    if (c < (firstName ? 0.75 : 0.80)) {
        return disagree;
    }
    // There is no floor at half the agreement weight here: a similarity just above the lower band
    // can fall well below it, as DWAYNE and DUANE do as last names.
    return std::min(agree - (firstName ? 1.5 : 3.0) * (1.0 - c) * (agree - disagree), c * agree);
}

TEST(JaroTest, AgreesWithTheDefinitionOnRandomValues) {
    // Every length to 40, across the short forms' limits of 16 and 64 bytes, and some longer ones; small
    // alphabets so that matches and transpositions are frequent, with the two cases of letters, digits,
    // blanks and hyphens.
    std::mt19937 random(7);
    const std::size_t longer[] = {63, 64, 65, 100, 130, 300};
    const std::string alphabets[] = {"AB", "ABCDEFab", "aAbB0 -1", "abcdefghij", "Aa"};
    const auto length = [&](int round) {
        return round % 10 == 9 ? longer[random() % std::size(longer)] : random() % 41;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::size_t la = length(round);
        // At least a third of the rounds use equal lengths, where the choice of probe falls to the
        // first value.
        const std::size_t lb = round % 3 == 0 ? la : length(round);
        const std::string& alphabet = alphabets[round % std::size(alphabets)];
        std::string a;
        std::string b;
        for (std::size_t i = 0; i < la; ++i) {
            a += alphabet[random() % alphabet.size()];
        }
        for (std::size_t i = 0; i < lb; ++i) {
            b += alphabet[random() % alphabet.size()];
        }
        // Exact equality requires the plain version to add and divide in the same order as the
        // tested one.
        ASSERT_EQ(JaroSimilarity(a, b), PlainJaro(a, b)) << a << " / " << b;
        const int nameType = round % 2 ? kRoleFirstName : kRoleLastName;
        ASSERT_EQ(StringComparatorWeight(a, b, nameType, 2.5, -1.5),
                  PlainComparatorWeight(a, b, nameType, 2.5, -1.5))
            << a << " / " << b;
    }
}

class StringComparatorWeightTest : public ::testing::Test {
protected:
    StringComparatorWeightTest() {
        params_.m = 0.95;
        params_.u = 0.01;
        agreement_ = std::log(params_.m / params_.u) * kLog3Factor;
    }
    // The agreement weight is passed in ready-made, while the disagreement weight has to come from
    // the parameters: log(0.05 / 0.99) * kLog3Factor = -2.717685.
    double Weight(const char* a, const char* b, int nameType) const {
        return StringComparatorWeight(a, b, nameType, agreement_, params_);
    }
    MatchFieldParams params_;
    double agreement_ = 0.0;
};

TEST_F(StringComparatorWeightTest, GradesByTheBandsOfTheNameType) {
    EXPECT_NEAR(agreement_, 4.145117, 5e-7);
    // JOHN and JON have similarity 0.916667, just under the first-name band of 0.92, so the weight
    // is 4.145117 - 1.5 * 0.083333 * 6.862802 = 3.287267.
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
    // Case is ignored past the inline buffers too.
    std::string lower;
    std::string upper;
    for (int i = 0; i < 10; ++i) {
        lower += "abcdefghijk";
        upper += "ABCDEFGHIJK";
    }
    // The similarity of these 110-byte values is exactly 1, so the weight must equal the agreement
    // weight with no tolerance.
    EXPECT_EQ(Weight(lower.c_str(), upper.c_str(), kRoleLastName), agreement_);
}

TEST(CountMismatchesTest, CountsPositionByPosition) {
    EXPECT_EQ(CountMismatchesNoCase("Smith", "SMYTH"), 1);
    EXPECT_EQ(CountMismatchesNoCase("ABC", "AB"), 0);
    EXPECT_EQ(CountMismatchesNoCase("AB", "ABC"), 0);
    EXPECT_EQ(CountMismatchesNoCase("", "ABC"), 0);
    EXPECT_EQ(CountMismatchesNoCase("[1", "{1"), 0); // any two bytes 32 apart agree

    // The case-sensitive count also charges for positions of the first value beyond the second's
    // end, so swapping the arguments can change the result.
    EXPECT_EQ(CountMismatches("1234", "1243"), 2);
    EXPECT_EQ(CountMismatches("ABC", "AB"), 1);
    EXPECT_EQ(CountMismatches("AB", "ABC"), 0);
    EXPECT_EQ(CountMismatches("", "ABC"), 0);
    EXPECT_EQ(CountMismatches("abc", "ABC"), 3);
    EXPECT_EQ(CountMismatches("ABC", ""), 3);
}

} // namespace
} // namespace corvane

#include "engine/score/cutoff_threshold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace corvane {
namespace {

// The threshold must decide every score as the division does, above all the scores within a few units in
// the last place of cutoff x fields, where rounding decides.
TEST(LeastScoreReaching, DecidesEveryScoreAsTheDivisionDoes) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> wide(-50.0, 50.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double special[] = {
        0.0, -0.0, 1e-310, -1e-310, 1e308, -1e308, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
    for (int round = 0; round < 20000; ++round) {
        const int fields = 1 + static_cast<int>(random() % 15);
        const double cutoff = round < 9 * 15 ? special[round % 9] : wide(random) / (1 + random() % 7);
        const double t = LeastScoreReaching(cutoff, fields);
        double score = cutoff * fields;
        for (int step = 0; step < 6; ++step) {
            score = std::nextafter(score, -inf);
        }
        for (int step = 0; step < 12; ++step) {
            ASSERT_EQ(score / fields < cutoff, score < t) << cutoff << " " << fields << " " << score;
            score = std::nextafter(score, inf);
        }
        const double other = wide(random);
        ASSERT_EQ(other / fields < cutoff, other < t);
        for (const double s : special) {
            ASSERT_EQ(s / fields < cutoff, s < t) << cutoff << " " << fields << " " << s;
        }
    }
}

} // namespace
} // namespace corvane

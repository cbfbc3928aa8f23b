#include "engine/score/field_states.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace corvane {
namespace {

// The outcomes of every whole pattern that `pattern` may still become, its open fields taking each state.
std::vector<std::uint8_t> WholeOutcomes(std::uint32_t pattern, int fields,
                                        const std::vector<std::uint8_t>& whole) {
    for (int k = 0; k < fields; ++k) {
        if (((pattern >> (2 * k)) & 3) == kFieldOpen) {
            std::vector<std::uint8_t> all;
            for (std::uint32_t state = kFieldMissing; state < kFieldOpen; ++state) {
                const std::uint32_t next = (pattern & ~(3u << (2 * k))) | (state << (2 * k));
                for (const std::uint8_t outcome : WholeOutcomes(next, fields, whole)) {
                    all.push_back(outcome);
                }
            }
            return all;
        }
    }
    return {whole[pattern]};
}

// A walk stops on an open pattern only when its entry settles every candidate: bits 0 and 1 must be the
// union of what its whole patterns give, and bit 2 their intersection, however the open fields lie.
TEST(TabulateOutcomes, OpenPatternsHoldTheUnionAndIntersectionOfTheirWholePatterns) {
    std::mt19937 random(11);
    for (int fields = 1; fields <= 4; ++fields) {
        const std::uint32_t size = std::uint32_t{1} << (2 * fields);
        std::vector<std::uint8_t> whole(size);
        for (std::uint8_t& outcome : whole) {
            outcome = static_cast<std::uint8_t>(random() % 8);
        }
        std::vector<std::uint8_t> outcomes(size, 0xff);
        std::vector<std::uint32_t> asked;
        TabulateOutcomes(fields, outcomes.data(), [&](std::uint32_t pattern) {
            asked.push_back(pattern);
            return whole[pattern];
        });
        for (std::uint32_t pattern = 0; pattern < size; ++pattern) {
            std::uint8_t any = 0;
            std::uint8_t every = 7;
            for (const std::uint8_t outcome : WholeOutcomes(pattern, fields, whole)) {
                any |= outcome;
                every &= outcome;
            }
            EXPECT_EQ(outcomes[pattern], (any & 3) | (every & 4)) << fields << " fields, pattern " << pattern;
        }
        // Only whole patterns are given to the scorer, each once.
        std::uint32_t wholePatterns = 1;
        for (int k = 0; k < fields; ++k) {
            wholePatterns *= 3;
        }
        EXPECT_EQ(asked.size(), wholePatterns);
    }
}

TEST(OrderBySwing, LargestSwingFirstAndEqualSwingsInFieldOrder) {
    const double agree[] = {1.0, 3.0, 2.0, 3.0, -1.0};
    const double disagree[] = {0.0, 0.0, 0.0, 1.0, -4.0};
    int order[5] = {};
    OrderBySwing(agree, disagree, 5, order);
    // Swings 1, 3, 2, 2 and 3.
    const int expected[] = {1, 4, 2, 3, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(order[i], expected[i]) << i;
    }
}

} // namespace
} // namespace corvane

#pragma once

#include "engine/estimate/pattern_table.h"

#include <cstdint>
#include <vector>

namespace corvane {

// Working quantities of the EM estimation: the proportion of matches and the m- and u-probabilities of the
// L linking fields.
struct EmState {
    double p = 0.0;
    double m[15] = {};
    double u[15] = {};
    // Set by RunEm for a quantity whose M-step had a zero denominator (it has no defined value). Such an m
    // keeps no number that means anything; such a u is put back to its start value, so no NaN leaves RunEm.
    bool pUndefined = false;
    bool mUndefined[15] = {};
    bool uUndefined[15] = {};
};

// The seen patterns of a table prepared for the iterations: counts and codes, ascending pattern number,
// pattern 0 left out (it never counts).
struct EmPatterns {
    int numFields = 0;
    std::vector<double> counts;
    std::vector<std::uint8_t> codes; // numFields codes per pattern
    std::vector<std::uint8_t> kind;  // 0 mixed, 1 all disagree, 2 all agree
};
EmPatterns PrepareEmPatterns(const std::vector<std::pair<std::uint32_t, std::int64_t>>& seen, int numFields);

// One E-step and one M-step: an all-disagree pattern adds its count to every field's non-match disagreement,
// an all-agree pattern to every field's match agreement, and a mixed pattern splits its count by
// PM / (PM + PU), the products running over the fields in order; missing fields contribute nothing.
// A zero denominator leaves NaN, which later iterations carry on through the products.
void EmIteration(const EmPatterns& patterns, EmState& state);

// Runs `iterations` EM iterations (the runs use 99), then flags and clears what has no defined value.
void RunEm(const PatternTable& table, int iterations, EmState& state);

// The estimated m clamped into the run's band: raised to `low` when below it (or undefined), then lowered
// to `high` when above it.
double ClampM(const EmState& state, int field, double low, double high);

} // namespace corvane

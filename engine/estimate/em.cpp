/*
 * Turns the counted agreement patterns of record pairs into estimates of p and of each field's m
 * and u. RunEm has PrepareEmPatterns unpack the table once into flat arrays, then passes them to
 * EmIteration again and again, each pass reading the EmState the last one left and overwriting it.
 * Undefined results travel as NaN until the loop ends, when RunEm turns them into flags, which
 * ClampM reads. The fixed arrays hold 15 fields, so the number of fields must not exceed that.
 */
#include "engine/estimate/em.h"

#include <cmath>
#include <cstddef>

namespace corvane {

EmPatterns PrepareEmPatterns(const std::vector<std::pair<std::uint32_t, std::int64_t>>& seen, int numFields) {
    EmPatterns out;
    out.numFields = numFields;
    for (const auto& [t, count] : seen) {
        if (t == 0 || count <= 0) {
            continue;
        }
        bool allDisagree = true;
        bool allAgree = true;
        // The pattern number is read in base 3, field 0 being its lowest digit: with two fields, t
        // = 5 gives 5 % 3 = 2, then 5 / 3 = 1, so codes 2 and 1.
        std::uint32_t rest = t;
        for (int k = 0; k < numFields; ++k) {
            auto code = static_cast<std::uint8_t>(rest % 3);
            rest /= 3;
            out.codes.push_back(code);
            allDisagree = allDisagree && code == kCodeDisagree;
            allAgree = allAgree && code == kCodeAgree;
        }
        out.counts.push_back(static_cast<double>(count));
        // One missing field clears both flags, so a pattern whose other fields all agree still
        // counts as mixed.
        out.kind.push_back(allDisagree ? 1 : allAgree ? 2 : 0);
    }
    return out;
}

void EmIteration(const EmPatterns& patterns, EmState& s) {
    const int L = patterns.numFields;
    // factorM[k][code]: what field k multiplies PM by (1 for a missing field); likewise factorU for PU.
    double factorM[15][3];
    double factorU[15][3];
    // Filled before any mass is summed, so every pattern of this pass is weighed with the previous
    // pass's m and u.
    for (int k = 0; k < L; ++k) {
        factorM[k][kCodeMissing] = 1.0;
        factorM[k][kCodeDisagree] = 1.0 - s.m[k];
        factorM[k][kCodeAgree] = s.m[k];
        factorU[k][kCodeMissing] = 1.0;
        factorU[k][kCodeDisagree] = 1.0 - s.u[k];
        factorU[k][kCodeAgree] = s.u[k];
    }
    // massM[k][code] and massU[k][code]: the match and non-match masses of agreeing and disagreeing values.
    double massM[15][3] = {};
    double massU[15][3] = {};
    double matchTotal = 0.0;
    double nonmatchTotal = 0.0;

    const std::size_t count = patterns.counts.size();
    for (std::size_t i = 0; i < count; ++i) {
        const double n = patterns.counts[i];
        const std::uint8_t* codes = &patterns.codes[i * static_cast<std::size_t>(L)];
        // Patterns of kinds 1 and 2 skip the totals below, so p is estimated from mixed patterns
        // alone.
        if (patterns.kind[i] == 1) {
            for (int k = 0; k < L; ++k) {
                massU[k][kCodeDisagree] += n;
            }
            continue;
        }
        if (patterns.kind[i] == 2) {
            for (int k = 0; k < L; ++k) {
                massM[k][kCodeAgree] += n;
            }
            continue;
        }
        double pm = s.p;
        double pu = 1.0 - s.p;
        for (int k = 0; k < L; ++k) {
            pm *= factorM[k][codes[k]];
            pu *= factorU[k][codes[k]];
        }
        // With n = 10, pm = 0.3 and pu = 0.1, 7.5 pairs go to the matches and 2.5 to the
        // non-matches.
        const double gm = n * pm / (pm + pu);
        const double gu = n * pu / (pm + pu);
        matchTotal += gm;
        nonmatchTotal += gu;
        for (int k = 0; k < L; ++k) {
            // Missing fields land in the unused slot 0.
            massM[k][codes[k]] += gm;
            massU[k][codes[k]] += gu;
        }
    }
    for (int k = 0; k < L; ++k) {
        // Slot 0 stays out of the denominator, so m is a share of the present values: masses 30
        // and 10 give 0.75.
        s.m[k] = massM[k][kCodeAgree] / (massM[k][kCodeAgree] + massM[k][kCodeDisagree]);
        s.u[k] = massU[k][kCodeAgree] / (massU[k][kCodeAgree] + massU[k][kCodeDisagree]);
    }
    s.p = matchTotal / (matchTotal + nonmatchTotal);
}

void RunEm(const PatternTable& table, int iterations, EmState& state) {
    const EmPatterns patterns = PrepareEmPatterns(table.SeenPatterns(), table.NumFields());
    // Kept aside because every iteration overwrites state.u.
    double startU[15];
    for (int k = 0; k < table.NumFields(); ++k) {
        startU[k] = state.u[k];
    }
    for (int i = 0; i < iterations; ++i) {
        EmIteration(patterns, state);
    }
    for (int k = 0; k < table.NumFields(); ++k) {
        state.mUndefined[k] = std::isnan(state.m[k]);
        if (state.mUndefined[k]) {
            state.m[k] = 0.0;
        }
        state.uUndefined[k] = std::isnan(state.u[k]);
        if (state.uUndefined[k]) {
            state.u[k] = startU[k];
        }
    }
    state.pUndefined = std::isnan(state.p);
    if (state.pUndefined) {
        state.p = 0.0;
    }
}

// For a band of 0.95 to 0.99, 0.5 gives 0.95 and 0.995 gives 0.99.
double ClampM(const EmState& state, int field, double low, double high) {
    double m = state.m[field];
    if (state.mUndefined[field] || m < low) {
        m = low;
    }
    if (m > high) {
        m = high;
    }
    return m;
}

} // namespace corvane

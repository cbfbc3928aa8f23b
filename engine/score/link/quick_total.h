#pragma once

#include "engine/score/field_states.h"
#include "engine/score/link/quick_outcomes.h"
#include "engine/settings/engine_settings.h"

#include <algorithm>
#include <cstdint>

// The quick score of a pair from its linking fields' states, and the correction for the duplicate-item list
// that both scores end with. The scorer (link_scorer.cpp) and the tables of outcomes (quick_outcomes.cpp)
// sum each pattern with this one code, so that a table decides each pair as the quick score would, bit for
// bit. Its unnamed namespace keeps both copies internal, so that the compiler sees through the calls.
namespace corvane::link_scoring {
namespace {

// The fields of the duplicate-item list count once: the best agreement among them, or the worst
// disagreement when none agrees. `w` holds each linking field's recorded weight.
double ListCorrected(const EngineSettings& s, int L, const double* w, double score) {
    double positive = 0.0;
    double negative = 0.0;
    const int n = std::clamp(s.array1Count, 0, kMaxGroupEntries);
    for (int i = 0; i < n; ++i) {
        const int j = s.array1[i];
        if (j < 0 || j >= L) {
            continue; // not a linking field of this run
        }
        score -= w[j];
        if (w[j] < 0 && w[j] < negative) {
            negative = w[j];
        }
        if (w[j] > 0 && w[j] > positive) {
            positive = w[j];
        }
    }
    if (positive > 0) {
        score += positive;
    } else if (negative < 0) {
        score += negative;
    }
    return score;
}

// The quick score of a pair from its fields' states: each field adds its agreement or disagreement weight,
// then (Best) the swapped-name term when `swapped()` says last and first names agree the other way round,
// then (not InMemory) the duplicate-item list correction. Records each field's weight into w (SSN and birth
// date as 0) and its agreement into `agree` (for names only, SSN and birth date).
template <ScorerKind Kind, typename Swapped>
double QuickTotal(const EngineSettings& s, int L, const LinkRoles& roles, const double* a, const double* d,
                  const std::uint8_t* states, double* w, bool* agree, const Swapped& swapped) {
    double score = 0.0;
    for (int k = 0; k < L; ++k) {
        w[k] = 0.0;
        agree[k] = false;
        if (states[k] == kFieldMissing) {
            continue;
        }
        const bool agrees = states[k] == kFieldAgrees;
        const double weight = agrees ? a[k] : d[k];
        score += weight;
        if (k == roles.ssn || k == roles.birthDate) {
            agree[k] = agrees;
        } else {
            w[k] = weight;
            agree[k] = agrees && (k == roles.lastName || k == roles.firstName);
        }
    }
    if constexpr (Kind == ScorerKind::Best) {
        const int last = roles.lastName;
        const int first = roles.firstName;
        if (last >= 0 && first >= 0 && !agree[last] && !agree[first] && swapped()) {
            score += a[last] - d[last];
        }
    }
    return Kind == ScorerKind::InMemory ? score : ListCorrected(s, L, w, score);
}

} // namespace
} // namespace corvane::link_scoring

/*
 * Builds the quick score's lookup table: each pattern that TabulateOutcomes hands over is unpacked
 * into field states and summed by QuickTotal twice, with the swapped-name test answered false,
 * then true.
 */
#include "engine/score/link/quick_outcomes.h"

#include "engine/score/link/quick_total.h"

namespace corvane::link_scoring {

namespace {

template <ScorerKind Kind>
void Tabulate(const EngineSettings& s, int nb, int L, const double* a, const double* d, double floor,
              std::uint8_t* outcomes) {
    const LinkRoles roles = FindLinkRoles(s, nb, L);
    std::uint8_t states[kMaxLinkFields] = {};
    double w[kMaxLinkFields];
    bool agree[kMaxLinkFields];
    TabulateOutcomes(L, outcomes, [&](std::uint32_t pattern) {
        for (int k = 0; k < L; ++k) {
            // Field k sits in bits 2k and 2k+1: pattern 9 (binary 1001) gives field 0 state 1 and
            // field 1 state 2.
            states[k] = static_cast<std::uint8_t>((pattern >> (2 * k)) & 3);
        }
        const auto reaches = [&](bool swapped) {
            // A total equal to the floor reaches it; so does a NaN, which >= would reject.
            return !(QuickTotal<Kind>(s, L, roles, a, d, states, w, agree, [swapped] { return swapped; }) <
                     floor);
        };
        // Alt and InMemory totals ignore the swapped answer, so their patterns give 0 or 3 here.
        return static_cast<std::uint8_t>((reaches(false) ? 1 : 0) | (reaches(true) ? 2 : 0));
    });
}

} // namespace

void TabulateQuickOutcomes(ScorerKind kind, const EngineSettings& s, int nb, int L, const double* a,
                           const double* d, double floor, std::uint8_t* outcomes) {
    switch (kind) {
    case ScorerKind::Best:
        Tabulate<ScorerKind::Best>(s, nb, L, a, d, floor, outcomes);
        break;
    case ScorerKind::Alt:
        Tabulate<ScorerKind::Alt>(s, nb, L, a, d, floor, outcomes);
        break;
    case ScorerKind::InMemory:
        Tabulate<ScorerKind::InMemory>(s, nb, L, a, d, floor, outcomes);
        break;
    }
}

} // namespace corvane::link_scoring

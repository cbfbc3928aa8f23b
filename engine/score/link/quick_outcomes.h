#pragma once

#include "engine/score/field_states.h"
#include "engine/settings/engine_settings.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

// The per-run tables of the quick score's outcome by pattern of the linking fields' states (field_states.h),
// one for each kind of linkage scorer. A pair whose pattern's outcome is 0 cannot reach the low cutoff,
// whatever the fields not compared yet hold; bit 0 of a whole pattern's outcome tells that it reaches it
// without the swapped-name term, bit 1 with it.
namespace corvane::link_scoring {

// Best: the best pair of one streamed file-2 record. Alt: the high-score set: no agreement flags, no
// swapped-name term in the quick score, middle-name weights not recorded, every passing record appended.
// InMemory: the best pair of a record of a whole file-2 store: no swapped-name term in the quick score, no
// duplicate-item list, and a cross comparison of swapped names that only needs to beat the name weights.
enum class ScorerKind { Best, Alt, InMemory };

// The file-1 values of linking field k (field f) that the quick score takes as missing, besides the empty
// value, into `values` (room for kMaxMissingForms): the missing values and their other forms; returns how
// many.
inline int QuickMissingValues(const EngineSettings& s, int f, int k, std::string_view* values) {
    if (s.fields[f].role == kRoleBirthDate) {
        values[0] = s.dateMissingValue;
        return 1;
    }
    const int n = std::clamp(s.matchParams[k].numMissing, 0, kMaxMissing);
    std::copy(s.matchParams[k].missing, s.matchParams[k].missing + n, values);
    const OtherMissingForms& forms = s.missingForms[k];
    std::copy(forms.value, forms.value + forms.count, values + n);
    return n + forms.count;
}

// The quick score's outcome for every pattern of states of the L linking fields (L at most
// kMaxTabledFields) of a scorer of kind `kind`, as TabulateOutcomes lays it out: bit 0 set when the pattern
// reaches `floor` without the swapped-name term, bit 1 when it does with it. Into `outcomes`, 4^L entries.
void TabulateQuickOutcomes(ScorerKind kind, const EngineSettings& s, int nb, int L, const double* a,
                           const double* d, double floor, std::uint8_t* outcomes);

} // namespace corvane::link_scoring

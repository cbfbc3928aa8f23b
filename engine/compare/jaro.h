#pragma once

#include "engine/compare/packed_text.h"
#include "engine/settings/engine_settings.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace corvane {

// Weights are logarithms to base 3: natural logarithms times this factor (1 / 1.098612289).
inline constexpr double kLog3Factor = 0.9102392263518544;

// The Jaro similarity of two values, from 0 to 1, comparing bytes exactly (case matters). The match window is
// half the shorter value's length; there is no prefix bonus. Two values both shorter than 4 bytes give 0
// unless they are identical; an empty value gives 0. Values of any length; nothing is allocated below 256
// bytes.
double JaroSimilarity(std::string_view a, std::string_view b);

// The weight of a last-name (nameType 2) or first-name (nameType 3) comparison: from the field's disagreement
// weight (from params.m and params.u) up to `agreementWeight`, graded by the Jaro similarity of the
// upper-cased values; a one-character value earns half the agreement weight when its initial matches. Any
// other nameType is graded with the last-name bands.
double StringComparatorWeight(std::string_view value1, std::string_view value2, int nameType,
                              double agreementWeight, const MatchFieldParams& params);
// The disagreement weight StringComparatorWeight grades down to, from the field's m and u; and the comparison
// with that weight worked out beforehand, for callers that weigh many pairs of one field.
double StringComparatorDisagreement(const MatchFieldParams& params);
double StringComparatorWeight(std::string_view value1, std::string_view value2, int nameType,
                              double agreementWeight, double disagreementWeight);

// The positions, up to the end of the shorter value, at which the bytes neither are equal nor differ by
// exactly 32 (the same letter in the other case). 0 when `a` is empty.
inline int CountMismatchesNoCase(std::string_view a, std::string_view b) {
    int mismatches = 0;
    packed::ForEachWordPair(a.data(), b.data(), std::min(a.size(), b.size()),
                            [&mismatches](std::uint64_t x, std::uint64_t y) {
                                mismatches += packed::HighBits(packed::CaseMismatchBytes(x, y));
                            });
    return mismatches;
}

// The positions of `a` at which `b` does not hold the same byte (case matters); where `b` has ended, every
// position of `a` counts, while the bytes of `b` beyond `a` count nothing. 0 when `a` is empty.
inline int CountMismatches(std::string_view a, std::string_view b) {
    const std::size_t shared = std::min(a.size(), b.size());
    int mismatches = static_cast<int>(a.size() - shared);
    packed::ForEachWordPair(a.data(), b.data(), shared, [&mismatches](std::uint64_t x, std::uint64_t y) {
        mismatches += packed::NonzeroBytes(x ^ y);
    });
    return mismatches;
}

} // namespace corvane

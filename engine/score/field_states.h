#pragma once

#include <cstdint>

// The states in which a quick pass over a pair finds its linking fields, and the tables, made once for a
// run, of what a pair's pattern of states leads to. Both scorers screen a candidate with them and stop
// comparing its fields as soon as its outcome is settled.
//
// A pattern holds two bits a field, field k at bits 2k. The scorer gives the outcome of every whole pattern
// (no field open) as a few bits. A pattern with open fields holds in bits 0 and 1 the union, and in bit 2
// the intersection, of the outcomes of the three states that its lowest open field may still take, each
// worked out the same way down to whole patterns. So 0 proves that no candidate with the states found so
// far has any of those outcomes, and bit 2 that every one has it: a walk that stops there decides each
// candidate exactly as the comparison of all its fields would.
namespace corvane {

enum FieldState : std::uint8_t {
    kFieldMissing = 0, // missing on either side
    kFieldAgrees = 1,
    kFieldDisagrees = 2,
    kFieldOpen = 3, // not compared yet
};

// Up to this many linking fields the outcomes are tabled: 4^8 bytes a table.
inline constexpr int kMaxTabledFields = 8;

// Fills outcomes[0 .. 4^fields - 1] (fields at most kMaxTabledFields) with outcomeOf(pattern) for the whole
// patterns and the union and intersection above for the others, each from entries at lower indexes.
template <typename OutcomeOf>
void TabulateOutcomes(int fields, std::uint8_t* outcomes, const OutcomeOf& outcomeOf) {
    const std::uint32_t size = std::uint32_t{1} << (2 * fields);
    const std::uint32_t fieldBits = size / 3; // bit 0 of every field's two
    for (std::uint32_t pattern = 0; pattern < size; ++pattern) {
        if (const std::uint32_t open = pattern & (pattern >> 1) & fieldBits) {
            // States 2, 1 and 0 of the lowest open field
            const std::uint32_t one = open & (~open + 1);
            const std::uint8_t a = outcomes[pattern - one];
            const std::uint8_t b = outcomes[pattern - 2 * one];
            const std::uint8_t c = outcomes[pattern - 3 * one];
            outcomes[pattern] = static_cast<std::uint8_t>(((a | b | c) & 3) | (a & b & c & 4));
            continue;
        }
        outcomes[pattern] = outcomeOf(pattern);
    }
}

// The order in which a walk compares the linking fields of a candidate: by swing, agree[k] - disagree[k],
// the largest first, fields of equal swing in field order; the fields whose outcome moves the score most
// rule most candidates out soonest. Into order[0 .. fields - 1].
void OrderBySwing(const double* agree, const double* disagree, int fields, int* order);

} // namespace corvane

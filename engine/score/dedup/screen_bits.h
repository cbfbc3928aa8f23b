#pragma once

#include "engine/compare/packed_text.h"
#include "engine/score/field_states.h"

#include <array>
#include <cstdint>

// The screening pattern of a pair in the deduplication scorer: the linking fields' states (field_states.h)
// in bits 0 .. 15, and in bit 16 + k a mark on field k while its agreement, found from a hash or a first
// word, is still to be confirmed; and each field as the screening compares it for one walked record.
//
// Part of the translation unit of dedup_scorer.cpp, which alone includes it: the unnamed namespace gives
// the scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::dedup_scoring {
namespace {

// Each bit of a byte spread to the two bits of a field's state in a pattern (bit k to bits 2k, 2k + 1).
constexpr std::array<std::uint32_t, 256> kStateBits = [] {
    std::array<std::uint32_t, 256> bits{};
    for (unsigned b = 0; b < 256; ++b) {
        for (int k = 0; k < 8; ++k) {
            bits[b] |= ((b >> k) & 1u) * (3u << (2 * k));
        }
    }
    return bits;
}();

// In a screening pattern, bit 16 + k marks linking field k as still to be confirmed.
constexpr unsigned kUnconfirmedShift = 16;

// The bits of a screening pattern that fields with these missing bits (the first 8 fields) clear: both bits
// of each one's state and its mark.
std::uint32_t MissingMask(unsigned missing) {
    missing &= 0xffu;
    return kStateBits[missing] | (missing << kUnconfirmedShift);
}

// One field of the screening pass, prepared for the walked record: its field and r's value, when short
// enough, as words (folded for a field compared by equality with case ignored).
struct ScreenStep {
    int k = 0;
    bool count = false; // screened by mismatch count
    // r's value as words, made when a pair first compares the field in full (PackOnce)
    mutable bool made = false;
    mutable bool packed = false; // x holds r's value
    mutable packed::PackedValue x;
    std::uint64_t firstWord = 0; // r's first 8 bytes, 0 past its end
    bool noZeroByte = false;     // none of those up to its end is 0
    std::uint32_t size = 0;      // of r's value
};

} // namespace
} // namespace corvane::dedup_scoring

#pragma once

#include "engine/compare/name_helpers.h"
#include "engine/compare/packed_text.h"
#include "engine/score/record_cache.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What the linkage scorer keeps of the names of one scored record, and of the file-1 values already
// weighed against them, so that a block's many equal values are weighed once: everything here holds for
// one scored record and is renewed, not cleared, for the next.
//
// Part of the translation unit of link_scorer.cpp, which alone includes it: the unnamed namespace gives the
// scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::link_scoring {
namespace {

// A name split at its first separator, when it holds one: SplitCompoundName's parts, built only then.
struct SplitName {
    bool compound = false;
    std::string first, second;

    void Split(std::string_view name) {
        first.clear();
        second.clear();
        compound = std::any_of(name.begin(), name.end(), [](char c) { return c == '-' || c == ' '; }) &&
                   SplitCompoundName(name, first, second);
    }
};

// The weights of file-1 values of one field already weighed against the scored record's value: for one
// scored record the name rules' outcome, or the weight by the field's method, depends on the file-1 value
// alone. An entry holds its value's words, so that a hit is exact.
class NameCache {
public:
    struct Entry {
        std::uint64_t w[packed::kMaxWords] = {};
        double result = 0.0;
        std::uint32_t stamp = 0;
        std::uint8_t size = 0;
        bool has = false;
    };

    // Starts the entries of a new scored record.
    void Renew() { entries_.Renew(); }

    // The entry of `value` (up to kMaxBytes bytes, read as whole words from its start: a value in a record's
    // slot), with `found` telling whether it holds its outcome; a new entry, to be filled, when it does not.
    // Placed by the first word alone, which tells most values apart.
    Entry& Find(std::string_view value, bool& found) {
        const std::size_t n = value.size();
        const std::uint64_t first = packed::Word(value.data()) & packed::kKeep[n < 8 ? n : 8];
        const std::uint64_t h = (first ^ (n * 0x9e3779b97f4a7c15ULL)) * 0xff51afd7ed558ccdULL;
        Entry& e = entries_.At(0, h >> 56);
        found = e.stamp == entries_.Stamp() && e.size == n && e.w[0] == first;
        if (n > 8) {
            std::uint64_t rest[packed::kMaxWords - 1];
            std::uint64_t differ = 0;
            for (int j = 1; j < packed::kMaxWords; ++j) {
                rest[j - 1] = packed::Word(value.data() + 8 * j) & packed::PrefixMask(n, j);
                differ |= rest[j - 1] ^ e.w[j];
            }
            found = found && differ == 0;
            if (!found) {
                std::copy(rest, rest + packed::kMaxWords - 1, e.w + 1);
            }
        } else if (!found) {
            std::fill(e.w + 1, e.w + packed::kMaxWords, 0);
        }
        if (!found) {
            e.stamp = entries_.Stamp();
            e.size = static_cast<std::uint8_t>(n);
            e.w[0] = first;
        }
        return e;
    }

private:
    RecordCache<Entry, 256> entries_; // placed by the top byte of a hash
};

// What the name rules derive from the scored record's own name, the same for all its candidates: worked
// out at its first use for each field.
struct OwnName {
    bool ready = false;
    SplitName split;
    std::string normalized; // NormalizeNameDigits of the name
    double specific = 0.0;  // the value-specific weight of `normalized`
    bool haveRaw = false;
    double specificRaw = 0.0; // the value-specific weight of the name as it stands
};

} // namespace
} // namespace corvane::link_scoring

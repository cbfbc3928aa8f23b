#pragma once

#include "engine/compare/packed_text.h"
#include "engine/compare/quick_keys.h"
#include "engine/score/link_scoring_tables.h"
#include "engine/settings/engine_settings.h"

#include <cstdint>

// The linking fields of the scored record as the quick score compares them, prepared once for each scored
// record: the scored value packed into words, and the file-1 missing values it is tested against, so that
// comparing a candidate's field reads its slot and nothing else.
//
// Part of the translation unit of link_scorer.cpp, which alone includes it: the unnamed namespace gives the
// scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::link_scoring {
namespace {

// How the quick score compares one linking field: not at all (the scored record's value is missing), by
// counting mismatching positions (SSN and birth date), or by equality with case ignored; as packed words
// when the values are short enough, else byte by byte.
enum class QuickKind : std::uint8_t { Skipped, Count, Equal, CountBytes, EqualBytes };

// One linking field as the quick score sees it, prepared for each scored record.
struct QuickField {
    QuickKind kind = QuickKind::Skipped;
    bool missingPacked = false; // the file-1 missing values are in `missing`, else tested byte by byte
    int numMissing = 0;
    std::uint32_t offset = 0; // of the field's slot in a file-1 record
    packed::PackedValue x;    // the scored record's value: folded for Equal, as it is for Count
    packed::PackedValue missing[kMaxMissingForms];
};

// One field as the walk over a block compares it when the table of outcomes is made, laid out so that a
// comparison reads nothing else: the scored value's words (folded for Equal), the masks of its bytes and
// the missing values of file 1 that are as short as a word.
struct QuickStep {
    enum Kind : std::uint8_t { Equal, Count, Other };
    Kind kind = Other;
    std::uint8_t words = 0;     // of x
    std::uint32_t size = 0;     // of x
    std::uint32_t lengthAt = 0; // the byte of a record holding the value's length
    std::uint32_t offset = 0;   // of the value's slot
    std::uint32_t shift = 0;    // of the field's state in a pattern
    int k = 0;                  // the linking field
    std::uint64_t x[packed::kMaxWords] = {};
    std::uint64_t keep[packed::kMaxWords] = {}; // bytes 0 .. size - 1 of each word
    // Up to two missing values of a word or less; an unused one has a size no value has.
    static constexpr int kMissing = 2;
    std::uint64_t missing[kMissing] = {};
    std::uint32_t missingSize[kMissing] = {~0u, ~0u};
    bool hasMissing = false;
    std::uint64_t fold = 0; // all ones for Equal: the record's words are folded before they are compared
    // The field's keys in the order walked, when the tables hold them, and what they are compared with: the
    // scored value's number (none: a number no value has) or its digits.
    LinkScoringTables::KeyKind keyKind = LinkScoringTables::KeyKind::None;
    std::uint8_t keyBytes = 0;
    const std::uint8_t* keys = nullptr;
    std::uint32_t id = 0;
    quick::DigitProbe digits;
};

} // namespace
} // namespace corvane::link_scoring

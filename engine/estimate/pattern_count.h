#pragma once

#include "engine/estimate/pattern_table.h"
#include "engine/interface/sink.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane {

class RecordStore;

// Whether a file-1 (file-2) value of linking field k counts as missing for the two-file pattern counts: an
// empty value always; for a birth-date field a value whose first two characters equal those of the field's
// first file-1 (file-2) missing value; for any other field a value equal to one of its first numMissing
// (numMissing0) missing values.
bool IsMissingInPattern1(int k, std::string_view value);
bool IsMissingInPattern2(int k, std::string_view value);

// Counts into `table` the agreement pattern of every pair of records that share a block of field 0 of
// `store` (the pairs i < j of each block, missing values by IsMissingValue1), sending KepEvent1(block,
// blocks) before each block, then logs "computing EM done.". The table's field count is L; linking field k is
// store field numBlockingOnlyFields + k. Throws std::bad_alloc when the table cannot grow.
void CountPatternsDedup(const RecordStore& store, PatternTable& table, const Sink& sink);

// Counts the pattern of every pair of a file-1 and a file-2 record whose field-0 values are equal, going
// through the field-0 blocks of `store1` and sending KepEvent3(block, blocks) before each. Missing values by
// IsMissingInPattern1/2. Throws std::bad_alloc when the table cannot grow.
void CountPatternsLink(const RecordStore& store1, const RecordStore& store2, PatternTable& table,
                       const Sink& sink);

// The same count with file 2 streamed: CountRecord counts the pairs of one file-2 record with the file-1
// records of its field-0 block. Over every record of file 2 it gives the counts of CountPatternsLink (the
// progress events are the caller's). Keeps the file-1 missing-value tests, 2 bytes a file-1 record, so
// `store1` and the settings must not change while it lives.
class LinkPatternCounter {
public:
    LinkPatternCounter(const RecordStore& store1, int numFields);

    // Counts record `record` of `store2` (a file-2 store, for instance the one-record holder of a streamed
    // line).
    void CountRecord(const RecordStore& store2, std::uint32_t record, PatternTable& table) const;

private:
    const RecordStore& store1_;
    int numFields_;
    std::vector<std::uint16_t> missing1_;
};

} // namespace corvane

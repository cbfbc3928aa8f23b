#pragma once

#include "engine/compare/quick_keys.h"
#include "engine/estimate/pattern_table.h"
#include "engine/interface/sink.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/page_buffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class RecordStore;
struct PreparedRecords;
namespace pattern_counting {
class PatternCountThreads;
}

// Whether a file-1 (file-2) value of linking field k counts as missing for the two-file pattern counts: an
// empty value always; for a birth-date field a value whose first two characters equal those of the field's
// first file-1 (file-2) missing value; for any other field a value equal to one of its first numMissing
// (numMissing0) missing values or to one of their other forms.
bool IsMissingInPattern1(int k, std::string_view value);
bool IsMissingInPattern2(int k, std::string_view value);

// Counts into `table` the agreement pattern of every pair of records that share a block of field 0 of
// `store` (the pairs i < j of each block, missing values by IsMissingValue1), sending KepEvent1(block,
// blocks) for each block, then logs "computing EM done.". The table's field count is L; linking field k is
// store field numBlockingOnlyFields + k. Throws std::bad_alloc when the table cannot grow. The blocks are
// counted on ScoringThreadCount() threads, a window of them at a time; the events, all sent on the calling
// thread in block order, then follow each window's count. The counts, and the events up to a failure, are
// those of a count on one thread.
void CountPatternsDedup(const RecordStore& store, PatternTable& table, const Sink& sink);

// Makes the threaded pattern counts share out windows of `rows` records and pieces of about `pairs` pairs (0:
// the usual sizes), so that tests reach several of each with little data.
void SetPatternCountSizesForTesting(std::size_t rows, std::uint64_t pairs);

// Counts the pattern of every pair of a file-1 and a file-2 record whose field-0 values are equal, going
// through the field-0 blocks of `store1` and sending KepEvent3(block, blocks) before each. Missing values by
// IsMissingInPattern1/2. Throws std::bad_alloc when the table cannot grow.
void CountPatternsLink(const RecordStore& store1, const RecordStore& store2, PatternTable& table,
                       const Sink& sink);

// The same count with file 2 streamed: Add takes the file-2 records one by one (for instance the one-record
// holder of each streamed line) and Finish ends the count; together they give the counts of
// CountPatternsLink (the progress events are the caller's). On construction it ranks, once, each linking
// value of file 1 among the values of its field-0 block; a file-2 record is then kept as its block and the
// ranks of its values in that block (looked up, not copied), and the kept records are counted a batch at a
// time, on ScoringThreadCount() threads each into its own table, the tables then added into `table`.
// `store1`, `table` and the settings must outlive the counter unchanged. The constructors, Add and Finish
// throw std::bad_alloc when memory runs out.
class LinkPatternCounter {
public:
    LinkPatternCounter(const RecordStore& store1, PatternTable& table);
    // Ranks file 1 for a count of `numFields` linking fields into a table that CountInto names later, so
    // that the ranking may be done before the table exists. Only field 0's block index of `store1` must be
    // built by then.
    LinkPatternCounter(const RecordStore& store1, int numFields);
    // The table of the counts, of numFields fields; named before the first Add.
    void CountInto(PatternTable& table) { table_ = &table; }
    ~LinkPatternCounter();
    LinkPatternCounter(const LinkPatternCounter&) = delete;
    LinkPatternCounter& operator=(const LinkPatternCounter&) = delete;

    // Takes record `record` of the file-2 store `store2`; counts the kept records when the batch is full.
    void Add(const RecordStore& store2, std::uint32_t record);

    // Room for file-2 records that threads prepare in place (PrepareAt) and that Add(PreparedBatch&) then
    // takes over whole, so that the thread adding them neither copies them nor reads what other threads
    // wrote. Its records are those of the latest Ready.
    class PreparedBatch {
    public:
        PreparedBatch();
        ~PreparedBatch();
        PreparedBatch(const PreparedBatch&) = delete;
        PreparedBatch& operator=(const PreparedBatch&) = delete;

    private:
        friend class LinkPatternCounter;
        std::unique_ptr<PreparedRecords> records_;
    };
    // Makes room in `batch` for `records` records, reusing room that a finished count gave back.
    void Ready(PreparedBatch& batch, std::size_t records);
    // Works out what Add keeps of record `record` of `store2` into record `i` of `batch`. Safe to call from
    // several threads at once, each with its own records.
    void PrepareAt(const RecordStore& store2, std::uint32_t record, PreparedBatch& batch,
                   std::size_t i) const;
    // Add of every record of `batch`, in order; leaves `batch` without records.
    void Add(PreparedBatch& batch);
    // Counts every record taken and not yet counted. Call it after the last Add.
    void Finish();

private:
    // The first sort position of file-1 block b (the blocks of a field follow each other).
    std::int32_t First(std::size_t b) const;
    // What Add keeps of a file-2 record, into `words`: its field-0 block of file 1 (kNoBlock: none), then,
    // when there is one, the rank of each linking value among that block's values (a mark of its own for a
    // missing value and for a value no file-1 record of the block holds).
    void PrepareWords(const RecordStore& store2, std::uint32_t record, std::uint32_t* words) const;
    // Records taken and not yet counted.
    std::size_t Pending() const;

    // IsMissingInPattern2 of one linking field, its settings looked up once.
    struct MissingTest {
        bool birthDate = false;
        const std::string* values = nullptr;
        int count = 0;
        const OtherMissingForms* forms = nullptr;
        bool Test(std::string_view value) const;
    };

    const RecordStore& store1_;
    PatternTable* table_ = nullptr;
    int numFields_;
    std::size_t positions_;               // file-1 sort positions of field 0
    std::vector<std::int32_t> blockEnds_; // per field-0 block of file 1: its end position
    // Per linking field, per sort position: the rank of the record's value within its block.
    PageArray<std::uint32_t> ranks_;
    // Per linking field, per block: its distinct values; then, per linking field, at the block's positions,
    // the key prefix and a record holding each distinct value in ascending order.
    std::vector<std::uint32_t> distinct_;
    PageArray<std::uint64_t> prefixes_;
    PageArray<std::int32_t> holders_;
    PageArray<std::uint16_t> tags_;   // as prefixes_: each distinct value's size and ninth byte
    std::vector<std::uint32_t> kept_; // per kept record: its block, then its numFields_ ranks
    // Batches taken over by Add(PreparedBatch&), as kept_ but with records of no block among them; then the
    // room of counted ones, for Ready.
    std::vector<std::unique_ptr<PreparedRecords>> taken_;
    std::vector<std::unique_ptr<PreparedRecords>> spare_;
    // Of the kept records, by block: left unset when sized, the placing threads write every entry first.
    std::vector<const std::uint32_t*, quick::Unset<const std::uint32_t*>> order_;
    std::vector<std::uint32_t> starts_;      // per batch and block, of the counting sort
    std::vector<std::uint32_t> blockCounts_; // per block, of the counting sort
    MissingTest missing2_[kMaxLinkFields];
    std::unique_ptr<pattern_counting::PatternCountThreads> threads_; // none on one thread
};

} // namespace corvane

#pragma once

#include "engine/settings/engine_settings.h"
#include "engine/store/page_buffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace corvane {

class RecordStore;
class WorkerPool;

// One block of a blocking field: `count` records sharing `key`, at sort positions end - count .. end - 1.
// `key` views the store's records: valid while the store lives and that record's slot is not rewritten.
struct BlockEntry {
    std::string_view key;
    std::int32_t count = 0;
    std::int32_t end = 0;
};

// The blocks of one field in ascending key order. It keeps each block's end and the first 8 bytes of its key
// (12 bytes a block) and makes the entries on access from the store's sort index, so it lives and dies with
// its store.
class BlockList {
public:
    BlockList() = default;

    std::int32_t size() const { return static_cast<std::int32_t>(ends_.size()); }
    bool empty() const { return ends_.empty(); }
    // Entry b; b must be below size().
    BlockEntry operator[](std::int32_t b) const;

private:
    friend class RecordStore;
    friend std::int32_t FindBlock(std::string_view key, const BlockList& blocks, std::int32_t lo,
                                  std::int32_t hi);
    const RecordStore* store_ = nullptr;
    std::uint32_t field_ = 0;
    std::vector<std::int32_t> ends_;
    std::vector<std::uint64_t> prefixes_; // each key's first 8 bytes, big-endian, zero beyond its end
};

// How many records of a store hold each value of one field, in ascending key order. The values are copied
// into one buffer the table owns, so later changes of the store's slots do not reach it.
class ValueFrequencies {
public:
    struct Entry {
        std::string_view value;
        std::int32_t count = 0;
    };

    // The count of `value` (compared byte for byte), or nullptr when no record held it.
    const std::int32_t* Find(std::string_view value) const;
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Entry* begin() const { return entries_.get(); }
    const Entry* end() const { return entries_.get() + size_; }

private:
    friend class RecordStore;
    // Builds the hash index Find uses, on the threads of `pool` when given; on a failed allocation Find falls
    // back to a binary search.
    void Index(WorkerPool* pool);

    std::unique_ptr<char[]> text_;
    // Large ones in fresh pages, first touched by the threads that fill them.
    PagePointer<Entry> entries_; // size_ of them, ascending by value
    std::size_t size_ = 0;
    PagePointer<std::int32_t> slots_; // open addressing: entry number + 1, 0 for an empty slot
    std::size_t slotCount_ = 0;       // none without an index
};

// A store's own descriptor of one field: the copied flags and position, and the indexes the store builds.
struct StoreField {
    std::uint8_t valueSpecific = 0;
    std::uint8_t blocking = 0;
    std::int32_t pos = 0;                // pos for a file-1 store, pos0 for a file-2 store
    PagePointer<std::int32_t> sortIndex; // NumRecords() entries; null until InitSortIndexes
    BlockList blocks;                    // empty until BuildBlockIndex
    ValueFrequencies valueFrequencies;   // empty until ComputeValueFrequencies
};

// Which members of the settings' field table give the store its positions and widths.
enum class StoreSide { File1, File2 };

// One input held in memory: NumRecords() records in a single zero-filled buffer, each the lengths of its
// values (one byte a field; two, or four, when a field is wider than 255, or 65535) followed by fixed-width,
// zero-terminated text
// slots; with per-field sort indexes, block lists and value counts. Owns all of it; neither copyable nor
// movable (block lists point back at their store).
class RecordStore {
public:
    // Builds a store of `numRecords` records over fields 0..numFields-1 of `settingsFields` (kMaxFields
    // entries; numFields is capped at kMaxFields), with widths len/pos (File1) or len0/pos0 (File2). When the
    // buffer cannot be allocated it logs "Insufficient memory!", sets RunErrorCode to 201 (File1) or 202
    // (File2), and the store is Failed() with no records.
    RecordStore(std::uint32_t numRecords, std::uint32_t numFields, const FieldDesc* settingsFields,
                StoreSide side);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // True when construction could not allocate the records; the run must stop without reading.
    bool Failed() const { return failed_; }

    std::uint32_t NumRecords() const { return numRecords_; }
    std::uint32_t NumFields() const { return numFields_; }
    // Bytes a record takes: its lengths and its slots.
    std::uint32_t RecordSize() const { return recordSize_; }
    // Width of field f's slot, without its terminator.
    std::uint32_t FieldWidth(std::uint32_t f) const { return f < numFields_ ? widths_[f] : 0; }
    // The store's descriptor of field f (f below kMaxFields; fields from NumFields() on are empty).
    const StoreField& Field(std::uint32_t f) const { return fields_[f]; }

    // Copies `text` into the slot of field f of record r, cut to the field's width (a text with a NUL keeps
    // what precedes it). Does nothing when r or f is out of range.
    void StoreFieldValue(std::uint32_t r, std::uint32_t f, std::string_view text);
    // The text in the slot of field f of record r: a view into the records whose data is NUL-terminated,
    // valid until the slot is rewritten or the store dies. Empty when r or f is out of range.
    std::string_view FieldValue(std::uint32_t r, std::uint32_t f) const {
        if (r >= numRecords_ || f >= numFields_) {
            return std::string_view("", 0);
        }
        return ValueIn(RecordData(r), f);
    }
    // Where record r begins (r below NumRecords()), and the value of field f (below NumFields()) of the
    // record beginning at `record`: for walks that read many fields of one record.
    const char* RecordData(std::uint32_t r) const {
        return records_.data() + static_cast<std::size_t>(r) * recordSize_;
    }
    // Where field f's slot lies within a record, and whether lengths take more than one byte (else field f's
    // length is byte f of the record).
    std::uint32_t SlotOffset(std::uint32_t f) const { return offsets_[f]; }
    bool WideLengths() const { return lengthBytes_ > 1; }
    // Bytes that may be read from the start of any slot, even the last record's: the buffers reach that far.
    static constexpr std::size_t kSlotReadBytes = 32;
    std::string_view ValueIn(const char* record, std::uint32_t f) const {
        std::size_t n = static_cast<unsigned char>(record[f]);
        if (lengthBytes_ == 2) {
            std::uint16_t wide;
            std::memcpy(&wide, record + 2 * f, sizeof wide);
            n = wide;
        } else if (lengthBytes_ == 4) {
            std::uint32_t wide;
            std::memcpy(&wide, record + 4 * f, sizeof wide);
            n = wide;
        }
        return std::string_view(record + offsets_[f], n);
    }

    // Allocates the sort index of every blocking field. On a failed allocation it logs "Insufficient
    // memory!", sets RunErrorCode to 201 and leaves that field and the later ones without an index; returns
    // false then. Always logs "init index done" last.
    bool InitSortIndexes();
    // Puts field f's sort index in key order and builds its block list (replacing an earlier one). Does
    // nothing for a field without a sort index or a store without records. With a pool its threads share
    // the work; the order is that of one thread.
    void BuildBlockIndex(std::uint32_t f, WorkerPool* pool = nullptr);
    // Counts the records holding each value of field f into its value frequencies; a value counted by an
    // earlier call takes the new count, other values stay. On a failed allocation logs "Insufficient memory!"
    // and leaves the table as it was. With a pool, its threads count a share each.
    void ComputeValueFrequencies(std::uint32_t f, WorkerPool* pool = nullptr);

    // What the two calls above did, for doing them without their log lines (and without RunErrorCode), so
    // that several fields can be indexed on several threads at once and the lines logged afterwards in
    // order. Calls for different fields, or a block index and the value counts of one field, may run at
    // the same time.
    enum class IndexResult { Skipped, Built, NoMemory };
    IndexResult BuildBlockIndexUnlogged(std::uint32_t f, WorkerPool* pool = nullptr);
    IndexResult ComputeValueFrequenciesUnlogged(std::uint32_t f, WorkerPool* pool = nullptr);

    // Copies the records in the order of field f's sort index, so that a walk over a block reads its records
    // one after the other instead of from all over the store. Needs field f's block index and as much memory
    // again as the records; false when there is none (nothing is logged: walks then read the records where
    // they are). Dropped by any later change of a slot or of f's index. With a pool, its threads copy shares
    // in turn.
    bool ClusterRecords(std::uint32_t f, WorkerPool* pool = nullptr);
    // The records in field f's sort order from ClusterRecords (position p at p * RecordSize()), or null.
    const char* ClusteredRecords(std::uint32_t f) const {
        return f < numFields_ ? clustered_[f].data() : nullptr;
    }
    // Frees every copy ClusterRecords made.
    void DropClusters();

    // Entry p of field f's sort index; f must have one and p must be below NumRecords().
    std::int32_t SortedRecord(std::uint32_t f, std::int32_t p) const { return fields_[f].sortIndex[p]; }
    // The first sort position of block b of field f; b must be below BlockCount(f).
    std::int32_t BlockStart(std::int32_t b, std::uint32_t f) const;
    // Number of blocks of field f (0 when it has none).
    std::int32_t BlockCount(std::uint32_t f) const { return f < numFields_ ? fields_[f].blocks.size() : 0; }

private:
    const char* Slot(std::uint32_t r, std::uint32_t f) const { return RecordData(r) + offsets_[f]; }

    StoreField fields_[kMaxFields];
    PageBuffer clustered_[kMaxFields];
    bool haveClusters_ = false;
    std::uint32_t offsets_[kMaxFields] = {};
    std::uint32_t widths_[kMaxFields] = {};
    PageBuffer records_; // zero-filled
    std::uint32_t numRecords_ = 0;
    std::uint32_t recordSize_ = 0;
    std::uint32_t numFields_ = 0;
    std::uint32_t lengthBytes_ = 1; // bytes of a value's length: 1, 2 or 4
    bool failed_ = false;
};

// The first 8 bytes of a value as a big-endian number, zero beyond its end: prefixes order as values without
// NUL bytes (all stored values) do, and equal prefixes leave the order to the bytes after the eighth.
std::uint64_t KeyPrefix(std::string_view key);

// The number of the entry of `blocks` (searched between lo and hi inclusive) whose key equals `key`, or -1.
std::int32_t FindBlock(std::string_view key, const BlockList& blocks, std::int32_t lo, std::int32_t hi);

// Makes every later store and sort-index allocation above `maxBytes` fail (0: no limit). For tests of the
// out-of-memory path.
void SetStoreAllocationLimitForTesting(std::size_t maxBytes);

} // namespace corvane

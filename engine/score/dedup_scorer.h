#pragma once

#include "engine/interface/sink.h"
#include "engine/score/scored_pair.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/page_buffer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace corvane {

class RecordStore;
class WorkerPool;

// What the scoring works out once per record of the store rather than once per pair: the missing bits of
// its linking values and a hash of each. Made before the scoring, so that the threads of earlier work, once
// free, may take shares of the records (Test); the scoring tests the records no share of which was taken.
// The store's values and the settings' missing values must not change while it lives.
class DedupRecordTests {
public:
    // Room for the store's records, taken from fresh pages that the tests first touch; none (Made false)
    // when there is no memory for it.
    DedupRecordTests(const RecordStore& store, const EngineSettings& settings);
    bool Made() const { return missing_ && hashes_; }
    // Tests shares of the records on the threads of `pool` (on the calling thread without one) until none is
    // left to take. Any number of threads may call it at once: the shares others took may still be under way
    // when it returns.
    void Test(WorkerPool* pool);
    // By record: bit k set when linking value k is missing; FoldedHash of each linking value.
    const std::uint16_t* Missing() const { return missing_.get(); }
    const std::uint32_t* Hashes() const { return hashes_.get(); }

private:
    void TestShare(std::size_t share);

    const RecordStore& store_;
    int b_ = 0;
    int l_ = 0;
    std::uint32_t n_ = 0;
    PagePointer<std::uint16_t> missing_;
    PagePointer<std::uint32_t> hashes_;
    std::atomic<std::size_t> next_{0}; // the next share to take
};

// Finds the probable duplicates within one blocked store: every two records sharing a block of a blocking
// field are screened and scored with the m and u of the linking fields, and each pair whose score per
// linking field reaches the cutoff is appended to `pairs` once, as (walked record, larger partner, score),
// in walk order. Logs the Double Metaphone test of "smith", the weights of every linking field and
// "Computing score done!"; sends KepEvent3(position + 1, records) for each walked record. Changes neither the
// store nor the settings. Throws std::bad_alloc when its working arrays cannot be allocated.
// The walk is spread over ScoringThreadCount() threads (each keeps a list of 4 bytes a record); the pairs,
// the log lines and the sink calls are those of one thread, and every sink call is made on the caller's.
// `path` picks how pairs are worked out: Shortcut screens by a table of outcomes by pattern of field states,
// made once, keeps a walked record's name weights for its partners of the same name, and leaves out without
// a full score each pair an upper bound of its score proves below the cutoff; PairByPair screens each pair
// field by field and weighs each in full. Both give the same pairs bit for bit. `tests`, when given and
// made, are the store's record tests, some or all done; else the scoring makes its own.
enum class DedupPath { Shortcut, PairByPair };
void ScoreDuplicatePairs(const RecordStore& store, const EngineSettings& settings, PairList& pairs,
                         const Sink& sink, DedupPath path = DedupPath::Shortcut,
                         DedupRecordTests* tests = nullptr);

} // namespace corvane

#pragma once

#include "engine/compare/quick_keys.h"
#include "engine/parallel/worker_pool.h"
#include "engine/score/link/distinct_bits.h"
#include "engine/score/link_scoring_tables.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

// What LinkScoringTables::Build carries from one round of the pool to the next. Each round runs the parts
// of every step that can go on: the tables of outcomes, the hash tables of the blocks, the quick keys (digit
// codes, numbers of folded values) and the name weights do not wait for one another. A step that runs out
// of memory marks itself failed and leaves its tables unmade; the scorers then work without them.
namespace corvane::link_scoring {

// The parts of several independent steps run in one round of the pool, the steps' parts one after another
// (the longest first), so that no step waits for a round of its own. A step whose part runs out of memory
// is marked failed and its further parts are passed over.
class Round {
public:
    void Add(std::size_t count, std::atomic<bool>& failed, std::function<void(std::size_t)> each);
    void Run(WorkerPool* pool);

private:
    struct Step {
        std::size_t count;
        std::atomic<bool>* failed;
        std::function<void(std::size_t)> each;
    };
    std::vector<Step> steps_;
};

} // namespace corvane::link_scoring

namespace corvane {

struct LinkScoringTables::Setup {
    using Round = link_scoring::Round;

    LinkScoringTables& t;
    const RecordStore& store1;
    const EngineSettings& s;
    WorkerPool* pool;
    const std::uint32_t n;
    const int nb;
    // Shares of 0 .. n - 1: several a thread, taken in turn, so that a thread held up by other work on the
    // machine delays only its share.
    const std::size_t shares;
    // The values of a text field fall into 2^kGroupBits groups by their hash on several threads.
    const int groupBits;
    const std::size_t groups;
    std::vector<std::uint32_t> orders; // the blocking fields, whose sort orders keys and numbers follow
    std::vector<std::uint32_t> bounds; // From(share) by share, and n
    static constexpr std::uint32_t kAhead = 16;
    static constexpr std::uint8_t kNoGroup = 0xff;

    Setup(LinkScoringTables& tables, const RecordStore& store, const EngineSettings& settings, WorkerPool* p)
        : t(tables), store1(store), s(settings), pool(p), n(store.NumRecords()),
          nb(std::clamp(settings.numBlockingOnlyFields, 0, kMaxFields)),
          shares(p && p->size() > 1 ? 8 * std::size_t{p->size()} : 1), groupBits(shares > 1 ? 6 : 0),
          groups(std::size_t{1} << groupBits) {
        for (std::uint32_t b = 0; b < store1.NumFields(); ++b) {
            if (store1.Field(b).sortIndex && !store1.Field(b).blocks.empty()) {
                orders.push_back(b);
            }
        }
        for (std::size_t share = 0; share <= shares; ++share) {
            bounds.push_back(From(share));
        }
    }

    std::uint32_t From(std::size_t share) const {
        return static_cast<std::uint32_t>(n * std::uint64_t{share} / shares);
    }
    // ShareOf's factor: shares / n in 32-bit fixed point.
    std::uint64_t Scale() const { return n == 0 ? 0 : (std::uint64_t{shares} << 32) / n; }
    // The share that holds record r: from its place, put right by the shares' bounds.
    std::size_t ShareOf(std::uint32_t r, std::uint64_t scale) const {
        auto share = static_cast<std::size_t>((std::uint64_t{r} * scale) >> 32);
        while (share + 1 < shares && bounds[share + 1] <= r) {
            ++share;
        }
        while (bounds[share] > r) {
            --share;
        }
        return share;
    }
    // Calls each(b, p) for the positions p of each blocking order b, a share a part.
    template <typename Each> void EachPosition(Round& round, std::atomic<bool>& failed, const Each& each) {
        round.Add(orders.size() * shares, failed, [this, each](std::size_t part) {
            each(orders[part / shares], From(part % shares), From(part % shares + 1));
        });
    }

    // ---- The quick score's tables of outcomes, one a part, made while the fields' weights are at hand
    // (scoring_tables.cpp).
    std::atomic<bool> outcomesFailed{false};
    double agree[kMaxLinkFields] = {};
    double disagree[kMaxLinkFields] = {};
    double least = 0.0; // the least quick score that may reach the cutoff

    void OutcomesFirst(Round& round);

    // ---- Block tables (block_tables.cpp): open addressing with linear probing, the table's slots split into
    // ranges that parts fill at the same time. A block whose probe would leave its range is placed
    // afterwards. The keys are distinct, so that where each lands does not change what FindBlockOf finds.
    static constexpr std::size_t kBlockParts = 8;
    struct MadeSlot {
        union {
            BlockSlot slot; // left unset when made
        };
        MadeSlot() {}
    };
    struct BlockTable {
        explicit BlockTable(std::uint32_t field) : f(field) {}
        std::uint32_t f;
        std::size_t size = 16;
        // By block, left unset when sized: the parts write each entry before it is read, and take the
        // pages' first faults. Its slot, its key read once; its first slot to try.
        std::vector<MadeSlot, Unset<MadeSlot>> made;
        std::vector<std::uint32_t, Unset<std::uint32_t>> homes;
        std::vector<std::int32_t> rest[kBlockParts];
        std::atomic<bool> unmade{false};
    };
    std::deque<BlockTable> blockTables;
    std::size_t BlockParts() const { return shares > 1 ? kBlockParts : 1; }

    void BlockTablesFirst(Round& round);
    void BlockTablesSecond(Round& round);
    void BlockTablesLast();

    // ---- Quick keys (quick_keys.cpp): digit codes for SSN and birth date, numbers of folded values for the
    // other fields.
    std::atomic<bool> keysFailed{false};
    struct DigitField {
        int k = 0;
        std::uint32_t f = 0;
        std::size_t bytes = 0;
        std::string_view missing[kMaxMissingForms];
        int numMissing = 0;
    };
    std::vector<DigitField> digitFields;
    struct TextField {
        int k = 0;
        std::uint32_t f = 0;
        int words = 0;
        std::string_view missing[kMaxMissingForms];
        int numMissing = 0;
        // By record, in buffers that the fields take in turn: the group (kNoGroup: no number) and the
        // number within it
        std::uint8_t* groupOf = nullptr;
        std::uint32_t* localId = nullptr;
        // Each share's own numbers, while every share holds few distinct values: then they are mapped to
        // the field's, and the groups serve nothing.
        std::vector<quick::FoldedIds> ofShare;
        std::atomic<bool> many{false};
        // While few: by share, by the share's number, the field's number
        std::vector<std::vector<std::uint32_t>> toField;
        std::vector<quick::FoldedIds> grouped;
        std::vector<std::uint32_t> firstId; // of each group, less 1
        std::vector<std::vector<std::uint32_t>> rest;
        bool Missing(std::string_view v) const {
            return v.empty() || std::find(missing, missing + numMissing, v) != missing + numMissing;
        }
    };
    std::deque<TextField> textFields;

    void QuickKeysFirst(Round& round);

    std::uint32_t SortedAt(std::uint32_t b, std::uint32_t p) const {
        return static_cast<std::uint32_t>(store1.SortedRecord(b, static_cast<std::int32_t>(p)));
    }

    void TextGroups(Round& round, TextField& text, std::size_t slot);
    void TextNumbers(Round& round, TextField& text);
    void TextJoin(Round& round, TextField& text);
    void TextKeys(Round& round, TextField& text);
    static void Free(TextField& text);
    void QuickKeysLast();

    // ---- Name weights (name_weights.cpp): each share of the records numbers its distinct weights, and the
    // shares' numbers are then mapped to those of the field.
    std::atomic<bool> namesFailed{false};
    std::vector<int> names; // the linking fields weighed by name
    int mode = 0;
    // By name field, by record: the share's number of the weight; the first two then serve the text
    // fields' numbers.
    std::vector<std::vector<std::uint32_t, Unset<std::uint32_t>>> numbers;
    Bytes groupsOf[2];
    std::vector<link_scoring::DistinctBits> ofShare; // by name field and share
    std::vector<std::vector<std::uint32_t>> toField; // by name field and share, by the share's number

    void NamesFirst(Round& round);
    void NamesSecond(Round& round);
    void Buffers();
    void NamesLast();
};

} // namespace corvane

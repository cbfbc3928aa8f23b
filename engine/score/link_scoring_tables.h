#pragma once

#include "engine/compare/field_weights.h"
#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/compare/quick_keys.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace corvane {

class WorkerPool;

// What the scorers work out once for a run rather than once for every record or pair: each linking field's
// weights, and the value-specific weights of the file-1 names — for each last-name and first-name linking
// field weighed by the name rules, the weight of each file-1 record's name with its digits read as letters,
// kept in the order of each block index, so that a walk over a block reads them one after the other. The name
// weights are made when they come from file 1's value counts or from the name tables; with file 2's counts
// the pairs are weighed one by one. Build is spread over link/: the tables of outcomes
// (scoring_tables.cpp), the hash tables of the blocks (block_tables.cpp), the quick keys (quick_keys.cpp) and
// the name weights (name_weights.cpp).
class LinkScoringTables {
public:
    struct FieldWeights {
        double agree = 0.0;        // AgreementWeight
        double disagree = 0.0;     // DisagreementWeight
        MethodWeights method;      // what FieldWeightByMethod grades between
        double nameDisagree = 0.0; // what StringComparatorWeight grades down to
    };

    // From the settings' final m and u and store1's block indexes. Without memory the name weights stay
    // unmade and the scorers work without them. With a pool, its threads share the records out.
    void Build(const RecordStore& store1, const EngineSettings& s, WorkerPool* pool = nullptr);
    const FieldWeights& Weights(int k) const { return weights_[k]; }
    // The weights of a linking field of these parameters, as Build keeps them.
    static FieldWeights WeightsOf(const MatchFieldParams& params) {
        return {AgreementWeight(params), DisagreementWeight(params), MethodWeightsOf(params),
                StringComparatorDisagreement(params)};
    }
    // The name weights of linking field k by sort position of blocking field f, as numbers (2 or 4 bytes
    // each) into a table of the field's distinct weights, or null when not made: far fewer bytes a record
    // than a double.
    const std::uint8_t* InBlockOrder(std::uint32_t f, int k) const {
        const Bytes& v = ordered_[f][k];
        return v.empty() ? nullptr : v.data();
    }
    // Asks for the name weight's number at sort position p of blocking field f ahead of NameWeightAt.
    void PrefetchNameWeight(std::uint32_t f, int k, std::int32_t p) const {
        __builtin_prefetch(ordered_[f][k].data() + static_cast<std::size_t>(p) * numberBytes_[k]);
    }
    // The name weight at sort position p of blocking field f, where InBlockOrder(f, k) is not null.
    double NameWeightAt(std::uint32_t f, int k, std::int32_t p) const {
        const std::uint8_t* at = ordered_[f][k].data() + static_cast<std::size_t>(p) * numberBytes_[k];
        std::uint16_t narrow;
        std::uint32_t wide;
        std::memcpy(&narrow, at, sizeof narrow);
        if (numberBytes_[k] == sizeof narrow) {
            return nameWeights_[k][narrow];
        }
        std::memcpy(&wide, at, sizeof wide);
        return nameWeights_[k][wide];
    }

    // The quick score's outcome by pattern of the linking fields' states for scorer `kind` (two bits a
    // field), or null when not made for `fields` linking fields; and the order in which to compare them.
    const std::uint8_t* QuickOutcomes(int kind, int fields) const {
        return fields == quickFields_ && !quickOutcomes_[kind].empty() ? quickOutcomes_[kind].data()
                                                                       : nullptr;
    }
    int QuickOrder(int i) const { return quickOrder_[i]; }

    // What the quick score compares in place of the values of linking field k, when the table of outcomes
    // is made: the number of each value folded (Ids: 0 for a missing value) or its digit code (Digits:
    // quick::kNoDigits for a missing value), `bytes` a key, in the sort order of each blocking field, so
    // that a walk over a block reads them one after the other.
    enum class KeyKind : std::uint8_t { None, Ids, Digits };
    KeyKind QuickKeyKind(int k) const { return keyKind_[k]; }
    int QuickKeyBytes(int k) const { return keyBytes_[k]; }
    // The keys of field k by sort position of blocking field f, or null when not made.
    const std::uint8_t* QuickKeys(std::uint32_t f, int k) const {
        const Bytes& v = keys_[f][k];
        return v.empty() ? nullptr : v.data();
    }
    // The number of a value of an Ids field, folded and packed; 0 when no value of file 1 has it.
    std::uint32_t FoldedId(int k, const packed::PackedValue& folded) const { return ids_[k].Find(folded); }
    // The folded value of number `id` (not 0) of an Ids field k, as quick::FoldedIds holds it.
    const quick::FoldedIds& FoldedValues(int k) const { return ids_[k]; }

    // The sort positions start .. end - 1 of the block of field f of store1 whose key is `key`, as FindBlock
    // finds it, from a hash table of the keys; false when there is none.
    bool FindBlockOf(std::uint32_t f, std::string_view key, const RecordStore& store1, std::int32_t& start,
                     std::int32_t& end) const;

private:
    struct Setup; // what Build carries from one round of the pool to the next

    FieldWeights weights_[kMaxLinkFields];
    int quickFields_ = 0;
    std::vector<std::uint8_t> quickOutcomes_[3];
    int quickOrder_[kMaxLinkFields] = {};
    // Bytes left unset when made: Build writes each itself, on the pool's threads, which then take the
    // pages' first faults too.
    template <typename T> using Unset = quick::Unset<T>;
    using Bytes = std::vector<std::uint8_t, Unset<std::uint8_t>>;
    Bytes ordered_[kMaxFields][kMaxLinkFields];
    std::vector<double> nameWeights_[kMaxLinkFields]; // distinct by their bits
    std::size_t numberBytes_[kMaxLinkFields] = {};
    KeyKind keyKind_[kMaxLinkFields] = {};
    int keyBytes_[kMaxLinkFields] = {};
    quick::FoldedIds ids_[kMaxLinkFields];
    Bytes keys_[kMaxFields][kMaxLinkFields];
    // Open addressing by block key of up to 16 bytes: the key's words, its size (kNoBlock when the slot is
    // empty) and its block's sort positions. Empty for a field with a longer key: FindBlock searches those.
    struct BlockSlot {
        std::uint64_t w[2] = {};
        std::uint32_t size = kNoBlock;
        std::int32_t start = 0;
        std::int32_t end = 0;
    };
    static constexpr std::uint32_t kNoBlock = ~0u;
    std::vector<BlockSlot> blockSlots_[kMaxFields];
};

} // namespace corvane

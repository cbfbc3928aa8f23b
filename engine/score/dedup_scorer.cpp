#include "engine/score/dedup_scorer.h"

#include "engine/compare/field_weights.h"
#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/compare/missing_values.h"
#include "engine/compare/name_helpers.h"
#include "engine/compare/packed_text.h"
#include "engine/parallel/worker_pool.h"
#include "engine/phonetic/double_metaphone.h"
#include "engine/phonetic/name_text.h"
#include "engine/phonetic/scratch_buffer.h"
#include "engine/settings/engine_log.h"
#include "engine/store/page_buffer.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {
namespace {

// What a name weight holds until its field is weighed by a name rule: positive, so that no correction for
// swapped names applies to a field that was not compared.
constexpr double kNameWeightUnset = 0.001;

using ValueBuffer = ScratchBuffer<char, 64>;

// How a pair came up: through a blocking-only field the crosswise name comparison replaces the straight
// one only when it is better; through a linking field used for blocking it always does.
enum class CrosswiseRule { Better, Always };

// The partner record of a pair as the passes read it: its number, its missing bits, the FoldedHash of each
// linking value, and its values, read only when a pass needs them. A gathered partner's values are in a
// row of its gathered block; a stored partner's in its record in the store.
struct GatheredPartner {
    std::uint32_t record = 0;
    unsigned missing = 0;
    const std::uint32_t* hashes = nullptr;
    const char* row = nullptr;
    const std::uint32_t* lengths = nullptr;
    const std::size_t* offsets = nullptr;

    std::string_view Value(int k) const { return {row + offsets[k], lengths[k]}; }
};

struct StoredPartner {
    std::uint32_t record = 0;
    unsigned missing = 0;
    const std::uint32_t* hashes = nullptr;
    const char* data = nullptr; // the record's bytes
    const RecordStore* store = nullptr;
    std::uint32_t firstLinkField = 0;

    std::string_view Value(int k) const {
        return store->ValueIn(data, firstLinkField + static_cast<std::uint32_t>(k));
    }
};

// A hash of a value with a to z taken as A to Z: values equal ignoring case hash alike, so unequal hashes
// settle most comparisons of the screening pass without reading the values.
std::uint32_t FoldedHash(std::string_view value) {
    std::uint32_t h = 2166136261u;
    for (const char c : value) {
        h = (h ^ static_cast<unsigned char>(UpperAscii(c))) * 16777619u;
    }
    return h;
}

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

// The linking values of the records of one block of the walk's field, copied next to each other in block
// order: every walked record of the block reads them all, so they are gathered once per block rather than
// fetched from all over the store for every pair.
class GatheredBlock {
public:
    void Gather(const RecordStore& store, std::uint32_t walkField, std::int32_t start, std::int32_t end,
                int b, int l, const std::uint16_t* missing, const std::uint32_t* hashes);
    std::int32_t size() const { return static_cast<std::int32_t>(records_.size()); }
    std::uint32_t Record(std::int32_t m) const { return records_[static_cast<std::size_t>(m)]; }
    GatheredPartner Partner(std::int32_t m) const;
    // Field k of every record of the block, one after the other in the order of the record numbers:
    // hashes, lengths and first 8 bytes (0 past a value's end); and their missing bits.
    const std::uint32_t* FieldHashes(int k) const { return byField_.data() + Column(k, 0); }
    const std::uint32_t* FieldLengths(int k) const { return byField_.data() + Column(k, 1); }
    const std::uint64_t* FieldWords(int k) const { return words_.data() + Column(k, 0) / 2; }
    // MissingMask of each record's missing bits.
    const std::uint32_t* MissingMasks() const { return missingMasks_.data(); }
    // In that order, the place of the first record numbered above `record`.
    std::int32_t FirstAbove(std::uint32_t record) const {
        return static_cast<std::int32_t>(std::upper_bound(numbers_.begin(), numbers_.end(), record) -
                                         numbers_.begin());
    }
    // The record at place i in that order, as its place in block order.
    std::int32_t AtPlace(std::int32_t i) const { return order_[static_cast<std::size_t>(i)]; }

private:
    // Where field k's column `c` (0 hashes, 1 lengths) starts in byField_.
    std::size_t Column(int k, int c) const { return (static_cast<std::size_t>(k) * 2 + c) * records_.size(); }

    int l_ = 0;
    std::size_t stride_ = 0;
    std::size_t offsets_[kMaxLinkFields] = {};
    std::vector<std::uint32_t> records_;
    std::vector<std::uint16_t> missing_;
    std::vector<std::uint32_t> lengths_; // l_ per record
    std::vector<std::uint32_t> hashes_;  // l_ per record
    std::vector<char> text_;             // stride_ per record
    // In the order of the record numbers, which makes the partners of a walked record the records from one
    // place to the end:
    std::vector<std::uint32_t> numbers_;      // the records
    std::vector<std::uint32_t> missingMasks_; // MissingMask of the missing bits
    std::vector<std::uint32_t> byField_;      // per field: the records' hashes, then their lengths
    std::vector<std::uint64_t> words_;        // per field: the records' first 8 bytes
    std::vector<std::int32_t> order_;         // by place in that order: the place in block order
};

void GatheredBlock::Gather(const RecordStore& store, std::uint32_t walkField, std::int32_t start,
                           std::int32_t end, int b, int l, const std::uint16_t* missing,
                           const std::uint32_t* hashes) {
    l_ = l;
    stride_ = 0;
    for (int k = 0; k < l; ++k) {
        offsets_[k] = stride_;
        stride_ += store.FieldWidth(static_cast<std::uint32_t>(b + k));
    }
    const auto n = static_cast<std::size_t>(end - start);
    records_.resize(n);
    missing_.resize(n);
    lengths_.resize(n * static_cast<std::size_t>(l));
    hashes_.resize(n * static_cast<std::size_t>(l));
    text_.resize(n * stride_ + packed::kMaxBytes); // a value is read a word at a time, past its end
    constexpr std::size_t kAhead = 4;              // the records lie all over the store: fetched a few ahead
    for (std::size_t m = 0; m < n; ++m) {
        if (m + kAhead < n) {
            const auto ahead = static_cast<std::uint32_t>(
                store.SortedRecord(walkField, start + static_cast<std::int32_t>(m + kAhead)));
            __builtin_prefetch(store.RecordData(ahead));
            __builtin_prefetch(hashes + static_cast<std::size_t>(ahead) * static_cast<std::size_t>(l));
            __builtin_prefetch(missing + ahead);
        }
        const auto q =
            static_cast<std::uint32_t>(store.SortedRecord(walkField, start + static_cast<std::int32_t>(m)));
        records_[m] = q;
        missing_[m] = missing[q];
        char* row = text_.data() + m * stride_;
        std::copy_n(hashes + static_cast<std::ptrdiff_t>(q) * l, l,
                    hashes_.begin() + static_cast<std::ptrdiff_t>(m) * l);
        for (int k = 0; k < l; ++k) {
            const std::string_view v = store.FieldValue(q, static_cast<std::uint32_t>(b + k));
            std::copy(v.begin(), v.end(), row + offsets_[k]);
            lengths_[m * static_cast<std::size_t>(l) + static_cast<std::size_t>(k)] =
                static_cast<std::uint32_t>(v.size());
        }
    }
    std::vector<std::int32_t>& byNumber = order_;
    byNumber.resize(n);
    for (std::size_t m = 0; m < n; ++m) {
        byNumber[m] = static_cast<std::int32_t>(m);
    }
    std::sort(byNumber.begin(), byNumber.end(), [this](std::int32_t x, std::int32_t y) {
        return records_[static_cast<std::size_t>(x)] < records_[static_cast<std::size_t>(y)];
    });
    numbers_.resize(n);
    missingMasks_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto m = static_cast<std::size_t>(byNumber[i]);
        numbers_[i] = records_[m];
        missingMasks_[i] = MissingMask(missing_[m]);
    }
    byField_.resize(n * 2 * static_cast<std::size_t>(l));
    words_.resize(n * static_cast<std::size_t>(l));
    for (int k = 0; k < l; ++k) {
        std::uint32_t* hashColumn = byField_.data() + Column(k, 0);
        std::uint32_t* lengthColumn = byField_.data() + Column(k, 1);
        std::uint64_t* wordColumn = words_.data() + Column(k, 0) / 2;
        for (std::size_t i = 0; i < n; ++i) {
            const auto m = static_cast<std::size_t>(byNumber[i]);
            const std::size_t at = m * static_cast<std::size_t>(l) + static_cast<std::size_t>(k);
            hashColumn[i] = hashes_[at];
            lengthColumn[i] = lengths_[at];
            wordColumn[i] = packed::Word(text_.data() + m * stride_ + offsets_[k]) &
                            packed::kKeep[std::min<std::uint32_t>(lengths_[at], 8)];
        }
    }
}

GatheredPartner GatheredBlock::Partner(std::int32_t m) const {
    const auto at = static_cast<std::size_t>(m);
    const std::size_t fields = static_cast<std::size_t>(l_);
    return {records_[at],
            missing_[at],
            hashes_.data() + at * fields,
            text_.data() + at * stride_,
            lengths_.data() + at * fields,
            offsets_};
}

// How a linking field enters the bound on the full score: weighed exactly as the full score weighs it
// (value-specific or exact, middle name, a method comparing the values or their beginnings for equality, a
// method that reads no name rule, this one only when the bound needs it), or by its largest weight (a name
// field, by the name rules for the walked record's name; a name-like method, by the method's largest).
enum class FieldBound : std::uint8_t { ValueSpecific, Name, Middle, Same, Method, MethodCap };

// What every walker reads and none changes: the weights of the linking fields and, per record, its missing
// bits and value hashes. Made once, before any walk.
struct ScoringTables {
    int b = 0;
    int l = 0;
    std::uint32_t n = 0;
    int walkField = -1; // -1: no blocking field, no pair
    double agree[kMaxLinkFields] = {};
    MethodWeights methodWeights[kMaxLinkFields]; // what FieldWeightByMethod grades between
    double disagree[kMaxLinkFields] = {};
    bool countMismatches[kMaxLinkFields] = {}; // the SSN and birth-date fields screen by mismatch count
    bool keepNames = false; // name weights kept for the walked record's partners of the same name
    LinkRoles roles;
    // Per record: bit k set when linking value k is missing; FoldedHash of each linking value. Those of the
    // record tests given to the scoring, or of its own.
    const std::uint16_t* missing = nullptr;
    const std::uint32_t* hashes = nullptr;
    std::unique_ptr<DedupRecordTests> ownTests;
    // The screening pass stops a pair as soon as even agreement on every field left cannot bring it to the
    // low cutoff: best[k] is the most that fields k .. L - 1 and the swapped-name gain can add, and
    // screenFloor the low cutoff as a total, lowered by a margin far above any rounding of the sums.
    double best[kMaxLinkFields + 1] = {};
    double screenFloor = 0.0;
    double swapGain = 0.0; // the most the swapped-name test adds; none once a name field agrees
    // The screening pass's outcome by pattern of the fields' states (ScreenState, two bits a field, field k
    // at bits 2k) when made: bit 0 set when the pattern's score reaches the low cutoff without the
    // swapped-name term, bit 1 when it does with it, bit 2 when it reaches it either way; for a pattern with
    // fields not compared yet, bits 0 and 1 are the union of the outcomes the fields may lead to and bit 2
    // their intersection, so that 0 proves no such pair reaches the cutoff and bit 2 that every one does.
    // With it the fields of a partner read from the store are compared in `order`, largest swing first,
    // until the outcome is settled; those of a gathered block's records all at once, field by field.
    std::vector<std::uint8_t> outcomes;
    int order[kMaxLinkFields] = {};
    // The bound on the full score (ScoreCannotReach), used when each name role belongs to one field at most:
    // how each field enters it, the most FieldWeightByMethod gives by each field's method, the name rules'
    // disagreement weight, and the cutoff as a total with a margin far above any rounding of the sums.
    bool bounded = false;
    FieldBound boundKind[kMaxLinkFields] = {};
    double methodCap[kMaxLinkFields] = {};
    std::size_t sameBytes[kMaxLinkFields] = {}; // FieldBound::Same: the bytes compared
    double comparatorDisagree[kMaxLinkFields] = {};
    double scoreFloor = 0.0;
    double boundMargin = 0.0;
};

// The pairs each record keeps through the blocks of one blocking field other than the walk's, worked out a
// block at a time before the walk (the block's records gathered once, not read from all over the store for
// each walked record), as the walk would keep them with no pair of the record kept before.
struct SideList {
    // Left unset when made without values: the joined list's arrays are written whole by the threads that
    // join them.
    struct Kept {
        std::uint32_t partner;
        double score;
    };
    // A record's pairs: kept[first .. first + count - 1], in block order.
    struct Group {
        std::uint32_t record;
        std::uint32_t first;
        std::uint32_t count;
    };
    // A share's pairs, as WalkSide finds them: its groups in the order of their records' positions.
    std::vector<Kept> kept;
    std::vector<Group> groups;
    // The joined list's: the pairs of all shares, and the groups by record, first touched by the threads
    // that join them rather than zeroed on one thread first.
    std::unique_ptr<Kept[]> allKept;
    std::unique_ptr<Group[]> allGroups;
    std::vector<std::uint64_t> holds;  // bit r: record r has a group
    std::vector<std::uint32_t> before; // by word of holds: the groups of the records of the words before

    // Makes this the joined list of the pairs `shares` found, its groups in record order and their records
    // marked, for a store of n records; the threads of `pool` share the work. A record has a group in one
    // share at most (it lies in one block of the field), so that a group's place is the count of records
    // marked before its own.
    void Join(const std::vector<SideList>& shares, std::uint32_t n, WorkerPool* pool);
    // Of the joined list.
    const Group* Find(std::uint32_t record) const;

private:
    // The place of marked record r's group.
    std::size_t Place(std::uint32_t r) const {
        const std::uint64_t lower = (std::uint64_t{1} << (r % 64)) - 1;
        return before[r / 64] + static_cast<std::size_t>(std::popcount(holds[r / 64] & lower));
    }
};

void SideList::Join(const std::vector<SideList>& shares, std::uint32_t n, WorkerPool* pool) {
    std::vector<std::size_t> keptAt(shares.size() + 1, 0);
    for (std::size_t i = 0; i < shares.size(); ++i) {
        keptAt[i + 1] = keptAt[i] + shares[i].kept.size();
    }
    const std::size_t words = (std::size_t{n} + 63) / 64;
    holds.assign(words, 0);
    allKept = std::make_unique_for_overwrite<Kept[]>(keptAt.back());
    ForEachPart(pool, shares.size(), [&](std::size_t i) {
        const SideList& share = shares[i];
        if (!share.kept.empty()) {
            std::copy(share.kept.begin(), share.kept.end(), allKept.get() + keptAt[i]);
        }
        for (const Group& g : share.groups) {
            std::atomic_ref<std::uint64_t>(holds[g.record / 64])
                .fetch_or(std::uint64_t{1} << (g.record % 64), std::memory_order_relaxed);
        }
    });
    before.resize(words);
    std::uint32_t marked = 0;
    for (std::size_t w = 0; w < words; ++w) {
        before[w] = marked;
        marked += static_cast<std::uint32_t>(std::popcount(holds[w]));
    }
    allGroups = std::make_unique_for_overwrite<Group[]>(marked);
    ForEachPart(pool, shares.size(), [&](std::size_t i) {
        for (Group g : shares[i].groups) {
            g.first += static_cast<std::uint32_t>(keptAt[i]);
            allGroups[Place(g.record)] = g;
        }
    });
}

const SideList::Group* SideList::Find(std::uint32_t record) const {
    if (((holds[record / 64] >> (record % 64)) & 1u) == 0) {
        return nullptr; // most records keep no pair through the field
    }
    return &allGroups[Place(record)];
}

// The blocking fields other than the walk's whose pairs are worked out before the walk, by store field
// (null for the others).
using SideLists = std::array<const SideList*, kMaxFields>;

// What the screening pass finds of one linking field of a pair; in the table, also not compared yet.
enum ScreenState : std::uint8_t {
    kScreenMissing = 0,
    kScreenAgrees = 1,
    kScreenDisagrees = 2,
    kScreenOpen = 3
};

// Up to this many linking fields the screening outcomes are tabled (4^8 bytes).
constexpr int kMaxTabledFields = 8;

// Fills t.outcomes and t.order from the weights and roles, for 1 to kMaxTabledFields linking fields. Each
// whole pattern's score is summed as the screening pass sums it, field by field in field order, so that
// the table decides each pair as the pass would, bit for bit.
void TabulateScreen(const EngineSettings& s, ScoringTables& t) {
    const int l = t.l;
    t.outcomes.clear();
    if (l == 0 || l > kMaxTabledFields) {
        return;
    }
    for (int k = 0; k < l; ++k) {
        t.order[k] = k;
    }
    std::stable_sort(t.order, t.order + l,
                     [&t](int i, int j) { return t.agree[i] - t.disagree[i] > t.agree[j] - t.disagree[j]; });
    const int last = t.roles.lastName;
    const int first = t.roles.firstName;
    const double perField = static_cast<double>(l);
    const std::uint32_t fieldBits = (1u << (2 * l)) / 3; // bit 0 of every field's two
    t.outcomes.resize(std::size_t{1} << (2 * l));
    for (std::uint32_t pattern = 0; pattern < t.outcomes.size(); ++pattern) {
        if (const std::uint32_t open = pattern & (pattern >> 1) & fieldBits) {
            // States 2, 1 and 0 of the lowest open field: patterns already worked out.
            const std::uint32_t one = open & (~open + 1);
            const std::uint8_t a = t.outcomes[pattern - one];
            const std::uint8_t b = t.outcomes[pattern - 2 * one];
            const std::uint8_t c = t.outcomes[pattern - 3 * one];
            t.outcomes[pattern] = static_cast<std::uint8_t>(((a | b | c) & 3) | (a & b & c & 4));
            continue;
        }
        double score = 0.0;
        bool nameAgrees = false;
        for (int k = 0; k < l; ++k) {
            const unsigned state = (pattern >> (2 * k)) & 3;
            if (state == kScreenMissing) {
                continue;
            }
            const bool agrees = state == kScreenAgrees;
            nameAgrees = nameAgrees || (agrees && !t.countMismatches[k] && (k == last || k == first));
            score += agrees ? t.agree[k] : t.disagree[k];
        }
        const bool plain = score / perField >= s.lowCutoff;
        bool swapped = plain;
        if (last >= 0 && first >= 0 && !nameAgrees) {
            swapped = (score + (t.agree[last] - t.disagree[last])) / perField >= s.lowCutoff;
        }
        t.outcomes[pattern] =
            static_cast<std::uint8_t>((plain ? 1 : 0) | (swapped ? 2 : 0) | (plain && swapped ? 4 : 0));
    }
}

// Fills the tables of the bound on the full score. Every term a full score can hold is at most the largest
// of |agree|, |disagree|, the method and name rule weights and the largest frequency weight ln(N) x C of a
// field, a few of them per field; the margin, 1e-9 of their sum, is far above the rounding of sums of so
// few terms.
void PrepareBound(const EngineSettings& s, ScoringTables& t) {
    const int l = t.l;
    int names[3] = {};
    for (int k = 0; k < l; ++k) {
        const int role = s.fields[t.b + k].role;
        names[0] += role == kRoleLastName ? 1 : 0;
        names[1] += role == kRoleFirstName ? 1 : 0;
        names[2] += role == kRoleMiddleName ? 1 : 0;
    }
    t.bounded = l > 0 && names[0] <= 1 && names[1] <= 1 && names[2] <= 1;
    if (!t.bounded) {
        return;
    }
    const double rarest = std::log(static_cast<double>(std::max(t.n, 1u))) * kLog3Factor +
                          (t.roles.ssn >= 0 ? std::fabs(t.agree[t.roles.ssn]) : 0.0);
    double magnitude = 1.0 + std::fabs(s.cutoff * l) + 4 * rarest;
    for (int k = 0; k < l; ++k) {
        const MatchFieldParams& params = s.matchParams[k];
        const MethodWeights method = MethodWeightsOf(params);
        t.methodCap[k] = std::max({method.agree, method.disagree, 0.0});
        t.comparatorDisagree[k] = StringComparatorDisagreement(params);
        magnitude += std::fabs(t.agree[k]) + std::fabs(t.disagree[k]) + std::fabs(method.agree) +
                     std::fabs(method.disagree) + std::fabs(t.comparatorDisagree[k]) + 2 * rarest;
        if (params.method == kMethodValueSpecificOrExact) {
            t.boundKind[k] = FieldBound::ValueSpecific;
            continue;
        }
        switch (s.fields[t.b + k].role) {
        case kRoleLastName:
        case kRoleFirstName:
            t.boundKind[k] = FieldBound::Name;
            break;
        case kRoleMiddleName:
            t.boundKind[k] = FieldBound::Middle;
            break;
        default:
            // The methods that grade by Jaro over name parts are bounded; the rest are weighed.
            if (params.method == kMethodLastName || params.method == kMethodFirstName ||
                params.method == kMethodGenericString) {
                t.boundKind[k] = FieldBound::MethodCap;
            } else if (params.method >= kMethodSsn && params.method <= kMethodConfirmation) {
                t.boundKind[k] = FieldBound::Method;
            } else {
                t.boundKind[k] = FieldBound::Same;
                t.sameBytes[k] = params.method >= 11 && params.method <= 20
                                     ? static_cast<std::size_t>(params.method - 10)
                                     : std::string_view::npos;
            }
            break;
        }
    }
    t.scoreFloor = s.cutoff * l;
    t.boundMargin = 1e-9 * magnitude;
}

// The store fields of the blocking-only fields (0 .. b - 1) and of the linking fields (b .. b + l - 1).
struct LinkSpan {
    int b = 0;
    int l = 0;
};
LinkSpan LinkSpanOf(const RecordStore& store, const EngineSettings& s) {
    const auto numFields = static_cast<int>(store.NumFields());
    LinkSpan span;
    span.b = std::clamp(s.numBlockingOnlyFields, 0, numFields);
    span.l = std::clamp(numFields - std::max(s.numIdFields, 0) - span.b, 0, kMaxLinkFields);
    return span;
}

// Records a share of the record tests holds: a few pages of hashes.
constexpr std::uint32_t kTestShare = 4096;

} // namespace

DedupRecordTests::DedupRecordTests(const RecordStore& store, const EngineSettings& settings)
    : store_(store), n_(store.NumRecords()) {
    const LinkSpan span = LinkSpanOf(store, settings);
    b_ = span.b;
    l_ = span.l;
    // Left as they are: the threads that test the records write each entry, and so first touch its page.
    missing_ = MakePageArray<std::uint16_t>(n_);
    hashes_ = MakePageArray<std::uint32_t>(static_cast<std::size_t>(n_) * static_cast<std::size_t>(l_));
}

void DedupRecordTests::TestShare(std::size_t share) {
    MissingValueTest isMissing[kMaxLinkFields];
    for (int k = 0; k < l_; ++k) {
        isMissing[k] = MissingValueTest(k, MissingValueTest::Side::File1);
    }
    const auto from = static_cast<std::uint32_t>(share) * kTestShare;
    const std::uint32_t to = std::min(n_, from + kTestShare);
    const auto l = static_cast<std::size_t>(l_);
    for (std::uint32_t r = from; r < to; ++r) {
        std::uint16_t bits = 0;
        for (int k = 0; k < l_; ++k) {
            const std::string_view value = store_.FieldValue(r, static_cast<std::uint32_t>(b_ + k));
            hashes_[static_cast<std::size_t>(r) * l + static_cast<std::size_t>(k)] = FoldedHash(value);
            if (isMissing[k](value)) {
                bits = static_cast<std::uint16_t>(bits | (1u << k));
            }
        }
        missing_[r] = bits;
    }
}

void DedupRecordTests::Test(WorkerPool* pool) {
    if (!Made()) {
        return;
    }
    const std::size_t shares = (std::size_t{n_} + kTestShare - 1) / kTestShare;
    // Each thread takes the next share left until none is, whichever caller's thread it is.
    ForEachPart(pool, pool ? pool->size() : 1, [&](std::size_t) {
        for (std::size_t share; (share = next_.fetch_add(1, std::memory_order_relaxed)) < shares;) {
            TestShare(share);
        }
    });
}

namespace {

// Logs the Double Metaphone test and the weights, and fills the tables; the record tests are those of
// `tests`, when made, else its own.
void Prepare(const RecordStore& store, const EngineSettings& s, DedupPath path, WorkerPool* pool,
             DedupRecordTests* tests, ScoringTables& t) {
    const LinkSpan span = LinkSpanOf(store, s);
    t.b = span.b;
    t.l = span.l;
    t.n = store.NumRecords();
    const int b = t.b;
    const int l = t.l;
    const auto field = [b](int k) { return static_cast<std::uint32_t>(b + k); };

    std::vector<std::string> keys;
    DoubleMetaphone("smith", keys);
    Log().Line(keys[0]);
    Log().Line(keys[1]);

    t.roles = FindLinkRoles(s, b, l);
    const LinkRoles& roles = t.roles;
    for (int k = 0; k < l; ++k) {
        t.disagree[k] = DisagreementWeight(s.matchParams[k]);
        t.agree[k] = AgreementWeight(s.matchParams[k]);
        t.methodWeights[k] = MethodWeightsOf(s.matchParams[k]);
        Log().Line("dwgt=", t.disagree[k]);
        Log().Line("wgt=", t.agree[k]);
    }
    if (roles.ssn >= 0) {
        t.countMismatches[roles.ssn] = true;
    }
    if (roles.birthDate >= 0) {
        t.countMismatches[roles.birthDate] = true;
    }

    // Missing values are tested once per record rather than once per pair; with a pool, its threads share
    // out the records that no thread took before.
    if (!tests || !tests->Made()) {
        t.ownTests = std::make_unique<DedupRecordTests>(store, s);
        tests = t.ownTests.get();
        if (!tests->Made()) {
            throw std::bad_alloc();
        }
    }
    tests->Test(pool);
    t.missing = tests->Missing();
    t.hashes = tests->Hashes();

    double swapGain = 0.0;
    if (roles.lastName >= 0 && roles.firstName >= 0) {
        swapGain = std::max(0.0, t.agree[roles.lastName] - t.disagree[roles.lastName]);
    }
    t.swapGain = swapGain;
    double magnitude = 1.0 + std::fabs(s.lowCutoff * l) + swapGain;
    t.best[l] = swapGain;
    for (int k = l - 1; k >= 0; --k) {
        t.best[k] = t.best[k + 1] + std::max({t.agree[k], t.disagree[k], 0.0});
        magnitude += std::fabs(t.agree[k]) + std::fabs(t.disagree[k]);
    }
    t.screenFloor = s.lowCutoff * l - 1e-9 * magnitude;
    t.keepNames = path == DedupPath::Shortcut;
    if (path == DedupPath::Shortcut) {
        TabulateScreen(s, t);
        PrepareBound(s, t);
    }

    // The walk follows field 0, or without blocking-only fields the first linking field used for blocking;
    // a configuration without any blocking field forms no pair.
    t.walkField = b > 0 ? 0 : -1;
    for (int k = 0; t.walkField < 0 && k < l; ++k) {
        if (store.Field(field(k)).blocking == 1) {
            t.walkField = static_cast<int>(field(k));
        }
    }
    if (t.walkField >= 0 && !store.Field(static_cast<std::uint32_t>(t.walkField)).sortIndex) {
        t.walkField = -1;
    }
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

// What the bound reads of a name byte, in one word: the bit of the letter the name comparisons see for it
// (bits 0 .. 25: a letter upper-cased, digits 0 and 1 read as O and L; none for a byte they drop), bit 32
// for a separator of compound names, bit 33 for a byte that is not a letter.
constexpr std::uint64_t kSeparatorBit = std::uint64_t{1} << 32;
constexpr std::uint64_t kNotLetterBit = std::uint64_t{1} << 33;
constexpr std::array<std::uint64_t, 256> kNameBytes = [] {
    std::array<std::uint64_t, 256> bytes{};
    for (unsigned c = 0; c < 256; ++c) {
        std::uint64_t& b = bytes[c];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            b = std::uint64_t{1} << ((c & ~32u) - 'A');
        } else {
            b = kNotLetterBit;
            if (c == '0') {
                b |= std::uint64_t{1} << ('O' - 'A');
            } else if (c == '1') {
                b |= std::uint64_t{1} << ('L' - 'A');
            } else if (c == '-' || c == ' ') {
                b |= kSeparatorBit;
            }
        }
    }
    return bytes;
}();

std::uint32_t LetterOf(char c) {
    return static_cast<std::uint32_t>(kNameBytes[static_cast<unsigned char>(c)]);
}

// The letters of a name as the bound reads them: their set, their number, how many of them are in each of
// two given sets, and whether the name has a separator or any byte that is not a letter.
struct NameLetters {
    std::uint32_t set = 0;
    std::uint32_t size = 0;
    std::uint32_t inSet = 0;
    std::uint32_t inOther = 0;
    bool split = false;
    bool lettersOnly = true;
};

NameLetters ReadNameLetters(std::string_view name, std::uint32_t set, std::uint32_t other) {
    NameLetters n;
    std::uint64_t all = 0;
    for (const char c : name) {
        const std::uint64_t b = kNameBytes[static_cast<unsigned char>(c)];
        const auto letter = static_cast<std::uint32_t>(b);
        all |= b;
        n.size += letter != 0 ? 1 : 0;
        n.inSet += (letter & set) != 0 ? 1 : 0;
        n.inOther += (letter & other) != 0 ? 1 : 0;
    }
    n.set = static_cast<std::uint32_t>(all);
    n.split = (all & kSeparatorBit) != 0;
    n.lettersOnly = (all & kNotLetterBit) == 0;
    return n;
}

// How many of the letters of `name` are in `set`.
std::uint32_t LettersIn(std::string_view name, std::uint32_t set) {
    std::uint32_t count = 0;
    for (const char c : name) {
        count += (LetterOf(c) & set) != 0 ? 1 : 0;
    }
    return count;
}

// At least the Jaro similarity of two names of l1 and l2 letters of which at most m may match:
// (m / l1 + m / l2 + 1) / 3, the transpositions taken as none, with a margin far above the rounding of
// either figure; 0 when either is empty.
double MostJaro(std::uint32_t m, std::uint32_t l1, std::uint32_t l2) {
    if (l1 == 0 || l2 == 0) {
        return 0.0;
    }
    const auto matched = static_cast<double>(m);
    return std::min(1.0, (matched / l1 + matched / l2 + 1.0) / 3.0 + 1e-9);
}

// The end of block b of field f: the blocks lie end to end over all sort positions.
std::int32_t BlockEnd(const RecordStore& store, std::uint32_t f, std::int32_t b) {
    return b + 1 < store.BlockCount(f) ? store.BlockStart(b + 1, f) : store.Field(f).blocks[b].end;
}

// Walked records a thread takes at a time.
constexpr std::int32_t kSliceRecords = 128;

// Side blocks of up to this many records are walked in the store rather than gathered.
constexpr std::int32_t kFewSideRecords = 4;

// The blocks of the walk's field that span several slices, each gathered once by the first thread to walk
// one of its slices, read by all the threads walking its slices at the same time, and given back when the
// last of its slices is done, rather than gathered again for each slice.
class SharedBlocks {
public:
    // `ahead`: the slices after a thread's own it gathers blocks for (GatherAhead).
    SharedBlocks(const RecordStore& store, const ScoringTables& t, std::int32_t ahead);

    // Whether block b is shared.
    bool Holds(std::int32_t b) const { return Find(b) != nullptr; }
    // Gathers the first shared block holding positions of the slices after `slice` that no thread has taken
    // up yet; false when there is none. Called by a thread for the slices a little ahead of the one it takes,
    // so that the threads reaching a block find it gathered rather than all waiting for one thread to gather
    // it.
    bool GatherAhead(std::int32_t slice);
    // Shared block b gathered, for slice `slice`; each slice that holds positions of it takes it once and
    // gives it back once (Release). While another thread gathers it, gathers blocks ahead of the slice.
    const GatheredBlock& Acquire(std::int32_t b, std::int32_t slice);
    void Release(std::int32_t b);

private:
    enum State : int { kEmpty, kGathering, kGathered, kFailed };
    struct Entry {
        std::int32_t block = 0;
        std::atomic<int> state{kEmpty};
        std::atomic<std::int32_t> slicesLeft{0};
        std::unique_ptr<GatheredBlock> gathered;
    };
    Entry* Find(std::int32_t b) const;
    // Gathers e's block for a thread that has just moved its state from kEmpty to kGathering.
    void Gather(Entry& e);

    const RecordStore& store_;
    const ScoringTables& t_;
    std::unique_ptr<Entry[]> entries_; // by block number
    std::size_t size_ = 0;
    std::int32_t ahead_ = 0;
    // By slice: the entry of the last shared block holding positions of it, or -1.
    std::vector<std::int32_t> lastOfSlice_;

    std::mutex mutex_;
    std::vector<std::unique_ptr<GatheredBlock>> spare_;              // given back, for reuse
    static constexpr std::int32_t kLargestSpare = 8 * kSliceRecords; // records of a block kept for reuse
};

SharedBlocks::SharedBlocks(const RecordStore& store, const ScoringTables& t, std::int32_t ahead)
    : store_(store), t_(t), ahead_(ahead) {
    const auto walk = static_cast<std::uint32_t>(t.walkField);
    const std::int32_t blocks = store.BlockCount(walk);
    std::vector<std::pair<std::int32_t, std::int32_t>> spanning; // (block, slices)
    for (std::int32_t b = 0; b < blocks; ++b) {
        const std::int32_t start = store.BlockStart(b, walk);
        const std::int32_t end = BlockEnd(store, walk, b);
        const std::int32_t slices = (end - 1) / kSliceRecords - start / kSliceRecords + 1;
        if (end - start > kSliceRecords) {
            spanning.emplace_back(b, slices);
            const auto last = static_cast<std::size_t>((end - 1) / kSliceRecords);
            lastOfSlice_.resize(last + 1, -1);
            std::fill(lastOfSlice_.begin() + start / kSliceRecords, lastOfSlice_.end(),
                      static_cast<std::int32_t>(spanning.size() - 1));
        }
    }
    size_ = spanning.size();
    entries_ = std::make_unique<Entry[]>(size_);
    for (std::size_t i = 0; i < size_; ++i) {
        entries_[i].block = spanning[i].first;
        entries_[i].slicesLeft.store(spanning[i].second, std::memory_order_relaxed);
    }
}

SharedBlocks::Entry* SharedBlocks::Find(std::int32_t b) const {
    Entry* const first = entries_.get();
    Entry* const at =
        std::lower_bound(first, first + size_, b, [](const Entry& e, std::int32_t x) { return e.block < x; });
    return at != first + size_ && at->block == b ? at : nullptr;
}

bool SharedBlocks::GatherAhead(std::int32_t slice) {
    const auto end =
        std::min(static_cast<std::size_t>(slice) + 1 + static_cast<std::size_t>(ahead_), lastOfSlice_.size());
    std::int32_t seen = -1;
    for (auto at = static_cast<std::size_t>(slice) + 1; at < end; ++at) {
        const std::int32_t i = lastOfSlice_[at];
        if (i < 0 || i == seen) {
            continue;
        }
        seen = i;
        Entry& e = entries_[static_cast<std::size_t>(i)];
        int state = kEmpty;
        if (e.state.load(std::memory_order_relaxed) == kEmpty &&
            e.state.compare_exchange_strong(state, kGathering, std::memory_order_acq_rel)) {
            Gather(e);
            return true;
        }
    }
    return false;
}

void SharedBlocks::Gather(Entry& e) {
    try {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!spare_.empty()) {
                e.gathered = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (!e.gathered) {
            e.gathered = std::make_unique<GatheredBlock>();
        }
        const auto walk = static_cast<std::uint32_t>(t_.walkField);
        e.gathered->Gather(store_, walk, store_.BlockStart(e.block, walk), BlockEnd(store_, walk, e.block),
                           t_.b, t_.l, t_.missing, t_.hashes);
    } catch (...) {
        e.state.store(kFailed, std::memory_order_release);
        e.state.notify_all();
        throw;
    }
    e.state.store(kGathered, std::memory_order_release);
    e.state.notify_all();
}

const GatheredBlock& SharedBlocks::Acquire(std::int32_t b, std::int32_t slice) {
    Entry& e = *Find(b);
    int state = kEmpty;
    if (e.state.compare_exchange_strong(state, kGathering, std::memory_order_acq_rel)) {
        Gather(e);
        return *e.gathered;
    }
    while ((state = e.state.load(std::memory_order_acquire)) == kGathering) {
        if (!GatherAhead(slice)) {
            e.state.wait(kGathering, std::memory_order_acquire);
        }
    }
    if (state != kGathered) {
        throw std::bad_alloc(); // the thread gathering it ran out of memory
    }
    return *e.gathered;
}

void SharedBlocks::Release(std::int32_t b) {
    Entry& e = *Find(b);
    if (e.slicesLeft.fetch_sub(1, std::memory_order_acq_rel) == 1 && e.gathered) {
        // A large block's arrays are freed rather than kept: with blocks gathered ahead more are held at
        // once, and each kept one would hold on to the room of the largest block it ever held.
        if (e.gathered->size() > kLargestSpare) {
            e.gathered.reset();
            return;
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        spare_.push_back(std::move(e.gathered));
    }
}

// Walks a range of sort positions of the walk's field and appends the pairs of each walked record. Holds all
// that changes during a walk, so that each thread walks with its own.
class DedupWalker {
public:
    DedupWalker(const RecordStore& store, const EngineSettings& settings, const ScoringTables& tables)
        : store_(store), s_(settings), t_(tables), walk_(static_cast<std::uint32_t>(tables.walkField)),
          walkBlocks_(store.Field(walk_).blocks), kept_((tables.n + 63) / 64, 0) {}

    // Walks the records at sort positions from .. to - 1 in order, appending their pairs to `pairs`; sends
    // KepEvent3 before each record when `progress` is given. The pairs of the fields in `sides` are taken
    // from their lists.
    void Walk(std::int32_t from, std::int32_t to, PairList& pairs, const Sink* progress);
    // Works out into `out` the pairs of blocks from .. to - 1 of field f (store field b + k for linking field
    // k, or -1) for each of their records, as Walk keeps them through that field with no pair kept before.
    void WalkSide(std::uint32_t f, int k, CrosswiseRule rule, std::int32_t from, std::int32_t to,
                  SideList& out);
    void UseSides(const SideLists& sides) { sides_ = sides; }
    // Walks take the blocks `shared` holds from it, each walk a slice (kSliceRecords positions from a
    // multiple of them).
    void UseShared(SharedBlocks* shared) { shared_ = shared; }

private:
    void Begin(std::uint32_t r);
    void GatherBlockOf(std::int32_t position);
    void EnterBlock(std::int32_t b);
    void LeaveBlock();
    void NewNameStamp();
    void ClearKept();
    template <typename Partner> double NameWeightOf(int k, const Partner& q);
    void WalkOther(std::uint32_t field, std::string_view key, CrosswiseRule rule);
    void WalkBlock(std::uint32_t field, std::string_view key, CrosswiseRule rule);
    void WalkStored(std::uint32_t field, std::int32_t start, std::int32_t end, CrosswiseRule rule);
    void WalkGatheredBlock(const GatheredBlock& block, CrosswiseRule rule);
    template <typename Partner> void Consider(const Partner& q, CrosswiseRule rule);
    template <typename Partner> void ScoreScreened(const Partner& q, CrosswiseRule rule);
    void ScreenGatheredBlock(const GatheredBlock& block, std::int32_t first);
    bool GatheredReaches(const GatheredBlock& block, std::int32_t m, std::uint32_t screened);
    template <typename Partner> double Screen(const Partner& q) const;
    void StartScreen();
    template <typename Partner> bool ScreenReaches(const Partner& q) const;
    template <typename Partner> bool SwappedNamesAgree(const Partner& q) const;
    template <typename Partner> bool Agrees(const ScreenStep& step, const Partner& q) const;
    void PackOnce(const ScreenStep& step) const;
    template <typename Partner> double Score(const Partner& q, CrosswiseRule rule);
    void StartBound();
    double NameCap(int k, std::string_view w, const NameLetters& letters) const;
    double CrosswiseCap(int k, std::string_view w, const NameLetters& letters) const;
    double SwappedRareness();
    template <typename Partner> bool ScoreCannotReach(const Partner& q);
    // NameWeight of r's name in name field k and the name w.
    double NameWeight(int k, std::string_view w);
    // The frequency weight of r's value of linking field k, and the weight of agreeing on it as the full
    // score weighs a value-specific or exact field: worked out once for each walked record.
    double OwnFrequencyWeight(int k);
    double OwnValueWeight(int k);
    double UpperMethodWeight(std::string_view v, std::string_view w, int k) const;
    double MiddleNameWeight(int k, std::string_view v, std::string_view w) const;
    bool SurelyDisagrees(int k, std::string_view v, std::string_view w) const;
    // ln(N div count) x C; 0 for a value not counted.
    double Rareness(std::int32_t count) const;
    // The count of r's value of linking field k in the value counts of store field f (0 when not counted).
    std::int32_t Count(std::uint32_t field, int k);

    std::uint32_t Field(int k) const { return static_cast<std::uint32_t>(t_.b + k); }
    std::string_view Value(std::uint32_t record, int k) const { return store_.FieldValue(record, Field(k)); }

    const RecordStore& store_;
    const EngineSettings& s_;
    const ScoringTables& t_;
    const std::uint32_t walk_;
    const BlockList& walkBlocks_;
    PairList* pairs_ = nullptr;
    SideLists sides_ = {};
    // The partners kept with the walked record: a bit by record number, and their numbers, to clear the
    // bits by before the next record (a bit a record rather than a word: each thread's walker has one).
    std::vector<std::uint64_t> kept_;
    std::vector<std::uint32_t> keptNow_;
    bool Kept(std::uint32_t q) const { return ((kept_[q >> 6] >> (q & 63)) & 1) != 0; }
    void Keep(std::uint32_t q) {
        kept_[q >> 6] |= std::uint64_t{1} << (q & 63);
        keptNow_.push_back(q);
    }

    std::uint32_t r_ = 0;                      // the walked record
    std::string_view rValues_[kMaxLinkFields]; // its linking values
    const std::uint32_t* rHashes_ = nullptr;
    // r's last and first names as words, for the swapped-name test, when both are short enough; made when
    // the test first reads them
    enum NamesState : std::uint8_t { kNamesToPack, kNamesPacked, kNamesUnpacked };
    mutable packed::PackedValue rLast_, rFirst_;
    mutable NamesState rNamesState_ = kNamesUnpacked;
    // The screening pattern before any field of a partner is compared, its outcome, and the fields to
    // compare in the table's order (those not missing in r).
    std::uint32_t screenStart_ = 0;
    std::uint8_t startOutcome_ = 0;
    ScreenStep steps_[kMaxLinkFields];
    int numSteps_ = 0;
    int stepOf_[kMaxLinkFields] = {};
    // For the walk over the gathered block, by record of the block: its screening pattern with fields
    // whose hashes or first words agree taken as agreeing, and those fields, still to be confirmed.
    std::vector<std::uint32_t> patterns_;
    std::vector<std::uint32_t> open_;       // places from `first` whose outcome the patterns leave open
    std::vector<std::int32_t> passed_;      // the gathered partners that pass the screening, by block order
    std::vector<std::uint8_t> passedMarks_; // by block order: 1 for a partner in passed_, else 0
    std::string first1_, second1_, first2_, second2_;
    std::int32_t block_ = -1; // the block of the walk's field in walkBlock_
    std::int32_t blockEnd_ = 0;
    GatheredBlock walkBlock_;
    const GatheredBlock* current_ = &walkBlock_; // walkBlock_, or a shared block taken from shared_
    SharedBlocks* shared_ = nullptr;
    std::int32_t slice_ = 0; // the slice walked, when walks take blocks from shared_
    bool holdsShared_ = false;
    GatheredBlock sideBlock_;
    // Name weights of partners' names against the walked record's, by field and FoldedHash of the name:
    // for one walked record the weight depends on the partner's name alone, and a block holds the same
    // names many times. An entry counts while its stamp is nameStamp_, renewed for each walked record, so
    // that its name, a view into the store or the gathered block, is still in place.
    struct KeptName {
        std::uint32_t stamp = 0;
        std::uint32_t hash = 0;
        std::string_view name;
        double weight = 0.0;
    };
    static constexpr std::size_t kKeptNames = 256; // a field
    std::vector<KeptName> keptNames_ = std::vector<KeptName>(kKeptNames * kMaxLinkFields);
    std::uint32_t nameStamp_ = 0;
    unsigned ownFrequencyMade_ = 0; // bit k: ownFrequency_[k] holds r's
    unsigned ownValueMade_ = 0;
    double ownFrequency_[kMaxLinkFields] = {};
    double ownValue_[kMaxLinkFields] = {};
    // What the bound on the full score takes from r's values alone, made when r's first pair is scored:
    // by name field, the agreement weight its name rules grade with, the most they give against a name with
    // separators, and its letters (NameLetters); by value-specific field, the weight of agreeing on r's
    // value; and, made when first needed, the weight of r's last and first names found in each other's
    // fields (NaN until then).
    bool boundStarted_ = false;
    double rare_[kMaxLinkFields] = {}; // the agreement weight NameWeight grades r's name with
    double splitNameCap_[kMaxLinkFields] = {};
    bool rSplit_[kMaxLinkFields] = {};
    std::uint32_t rLetterCount_[kMaxLinkFields] = {};
    std::uint32_t rLetterSet_[kMaxLinkFields] = {};
    bool rLettersOnly_[kMaxLinkFields] = {};
    NameLetters partnerNames_[kMaxLinkFields]; // the pair's partner's names, read by ScoreCannotReach
    // Value counts of walked records' values by store field, FoldedHash and bytes: the common names come up
    // for many walked records, and each lookup in the store's counts reads from all over memory.
    struct KeptCount {
        static constexpr std::size_t kBytes = 22;
        std::uint32_t hash = 0;
        std::uint8_t field = 0xff; // none yet
        std::uint8_t size = 0;
        char bytes[kBytes] = {};
        std::int32_t count = 0;
    };
    static constexpr int kKeptCountBits = 10;
    std::vector<KeptCount> keptCounts_ = std::vector<KeptCount>(std::size_t{1} << kKeptCountBits);
    double sameValueWeight_[kMaxLinkFields] = {};
    double swappedRareness_ = 0.0;
};

// Gathers the block of the walk's field that holds `position`: the blocks lie end to end over all positions.
void DedupWalker::GatherBlockOf(std::int32_t position) {
    std::int32_t lo = 0;
    std::int32_t hi = walkBlocks_.size() - 1;
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (BlockEnd(store_, walk_, mid) > position) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    EnterBlock(lo);
}

// Makes block b of the walk's field the gathered one: taken from the shared blocks when they hold it, else
// gathered by this walker.
void DedupWalker::EnterBlock(std::int32_t b) {
    LeaveBlock();
    block_ = b;
    blockEnd_ = BlockEnd(store_, walk_, b);
    if (shared_ && shared_->Holds(b)) {
        current_ = &shared_->Acquire(b, slice_);
        holdsShared_ = true;
        return;
    }
    current_ = &walkBlock_;
    walkBlock_.Gather(store_, walk_, store_.BlockStart(b, walk_), blockEnd_, t_.b, t_.l, t_.missing,
                      t_.hashes);
}

void DedupWalker::LeaveBlock() {
    if (holdsShared_) {
        holdsShared_ = false;
        shared_->Release(block_);
        current_ = &walkBlock_;
        block_ = -1; // walkBlock_ holds no block now
        blockEnd_ = 0;
    }
}

void DedupWalker::NewNameStamp() {
    if (++nameStamp_ == 0) { // after 2^32 stamps the old ones could match again
        keptNames_.assign(keptNames_.size(), KeptName());
        nameStamp_ = 1;
    }
}

void DedupWalker::ClearKept() {
    for (const std::uint32_t q : keptNow_) {
        kept_[q >> 6] &= ~(std::uint64_t{1} << (q & 63));
    }
    keptNow_.clear();
}

// Makes r the walked record, none of its pairs kept yet.
void DedupWalker::Begin(std::uint32_t r) {
    r_ = r;
    for (int k = 0; k < t_.l; ++k) {
        rValues_[k] = Value(r_, k);
    }
    StartScreen();
    NewNameStamp();
    ClearKept();
    boundStarted_ = false;
    ownFrequencyMade_ = 0;
    ownValueMade_ = 0;
}

void DedupWalker::Walk(std::int32_t from, std::int32_t to, PairList& pairs, const Sink* progress) {
    pairs_ = &pairs;
    slice_ = from / kSliceRecords;
    const int b = t_.b;
    const int l = t_.l;
    if (from < to && !walkBlocks_.empty() &&
        (block_ < 0 || from >= blockEnd_ || from < store_.BlockStart(block_, walk_))) {
        GatherBlockOf(from);
    }
    const auto total = static_cast<INT>(t_.n);
    for (std::int32_t position = from; position < to; ++position) {
        if (progress) {
            progress->Event3(static_cast<INT>(position + 1), total);
        }
        Begin(static_cast<std::uint32_t>(store_.SortedRecord(walk_, position)));
        // r's block of the walk's field is the block holding its position: the one FindBlock finds by r's
        // value, since the sort index keeps equal values together.
        if (position >= blockEnd_ && block_ + 1 < walkBlocks_.size()) {
            EnterBlock(block_ + 1);
        }
        const bool inBlock = position < blockEnd_;
        for (int j = 0; j < b; ++j) {
            const auto f = static_cast<std::uint32_t>(j);
            if (f == walk_) {
                if (inBlock) {
                    WalkGatheredBlock(*current_, CrosswiseRule::Better);
                }
            } else {
                WalkOther(f, store_.FieldValue(r_, f), CrosswiseRule::Better);
            }
        }
        for (int k = 0; k < l; ++k) {
            if (store_.Field(Field(k)).blocking != 1 || (t_.missing[r_] & (1u << k)) != 0) {
                continue;
            }
            if (Field(k) == walk_) {
                if (inBlock) {
                    WalkGatheredBlock(*current_, CrosswiseRule::Always);
                }
            } else {
                WalkOther(Field(k), rValues_[k], CrosswiseRule::Always);
            }
        }
    }
    LeaveBlock(); // a shared block is held for one slice
}

// The pairs of r through the block of a field other than the walk's: from the field's list when it has one
// (none of them kept yet), else walked.
void DedupWalker::WalkOther(std::uint32_t field, std::string_view key, CrosswiseRule rule) {
    const SideList* side = sides_[field];
    if (!side) {
        WalkBlock(field, key, rule);
        return;
    }
    if (const SideList::Group* group = side->Find(r_)) {
        for (std::uint32_t i = group->first; i < group->first + group->count; ++i) {
            const SideList::Kept& kept = side->allKept[i];
            if (!Kept(kept.partner)) {
                pairs_->push_back(ScoredPair{r_, kept.partner, kept.score});
                Keep(kept.partner);
            }
        }
    }
}

void DedupWalker::WalkSide(std::uint32_t f, int k, CrosswiseRule rule, std::int32_t from, std::int32_t to,
                           SideList& out) {
    PairList found;
    pairs_ = &found;
    const BlockList& blocks = store_.Field(f).blocks;
    for (std::int32_t b = from; b < to; ++b) {
        const std::int32_t start = store_.BlockStart(b, f);
        const std::int32_t end = b + 1 < blocks.size() ? store_.BlockStart(b + 1, f) : blocks[b].end;
        if (end - start < 2) {
            continue; // a record alone in its block pairs with nothing
        }
        // A block of a few records is read where its records lie: gathering it would cost more than its
        // few pairs.
        const bool gathered = end - start > kFewSideRecords;
        std::uint32_t highest = 0;
        if (gathered) {
            sideBlock_.Gather(store_, f, start, end, t_.b, t_.l, t_.missing, t_.hashes);
        } else {
            for (std::int32_t position = start; position < end; ++position) {
                highest = std::max(highest, static_cast<std::uint32_t>(store_.SortedRecord(f, position)));
            }
        }
        for (std::int32_t position = start; position < end; ++position) {
            const auto r = static_cast<std::uint32_t>(store_.SortedRecord(f, position));
            if ((k >= 0 && (t_.missing[r] & (1u << k)) != 0) ||
                (gathered ? sideBlock_.FirstAbove(r) == sideBlock_.size() : r == highest)) {
                continue; // no pair through the field, or no partner numbered above r
            }
            Begin(r);
            if (gathered) {
                WalkGatheredBlock(sideBlock_, rule);
            } else {
                WalkStored(f, start, end, rule);
            }
            if (!found.empty()) {
                out.groups.push_back(SideList::Group{r, static_cast<std::uint32_t>(out.kept.size()),
                                                     static_cast<std::uint32_t>(found.size())});
                for (const ScoredPair& pair : found) {
                    out.kept.push_back(SideList::Kept{pair.file1Record, pair.score});
                }
                found.clear();
            }
        }
    }
    pairs_ = nullptr;
}

void DedupWalker::WalkBlock(std::uint32_t field, std::string_view key, CrosswiseRule rule) {
    const BlockList& blocks = store_.Field(field).blocks;
    const std::int32_t b = FindBlock(key, blocks, 0, blocks.size() - 1);
    if (b < 0) {
        return;
    }
    WalkStored(field, store_.BlockStart(b, field), blocks[b].end, rule);
}

// r's partners at sort positions start .. end - 1 of `field`, read from the store.
void DedupWalker::WalkStored(std::uint32_t field, std::int32_t start, std::int32_t end, CrosswiseRule rule) {
    // The partners lie all over the store: their tables and record are fetched a few partners ahead.
    constexpr std::int32_t kAhead = 4;
    for (std::int32_t p = start; p < end; ++p) {
        if (p + kAhead < end) {
            const auto ahead = static_cast<std::uint32_t>(store_.SortedRecord(field, p + kAhead));
            if (ahead > r_) {
                __builtin_prefetch(t_.hashes +
                                   static_cast<std::size_t>(ahead) * static_cast<std::size_t>(t_.l));
                __builtin_prefetch(t_.missing + ahead);
                __builtin_prefetch(store_.RecordData(ahead));
            }
        }
        const auto q = static_cast<std::uint32_t>(store_.SortedRecord(field, p));
        if (q <= r_) {
            continue;
        }
        const StoredPartner partner{q,
                                    t_.missing[q],
                                    t_.hashes + static_cast<std::size_t>(q) * static_cast<std::size_t>(t_.l),
                                    store_.RecordData(q),
                                    &store_,
                                    Field(0)};
        Consider(partner, rule);
    }
}

void DedupWalker::WalkGatheredBlock(const GatheredBlock& block, CrosswiseRule rule) {
    if (t_.outcomes.empty()) {
        for (std::int32_t m = 0; m < block.size(); ++m) {
            if (block.Record(m) > r_) {
                Consider(block.Partner(m), rule);
            }
        }
        return;
    }
    if (startOutcome_ == 0) {
        return; // no partner can reach the low cutoff
    }
    const std::int32_t first = block.FirstAbove(r_);
    ScreenGatheredBlock(block, first);
    // The partners that reach the low cutoff, found in the order of the record numbers and scored in block
    // order, as the walk takes them; most fail on their pattern alone.
    const std::uint32_t* patterns = patterns_.data();
    passed_.clear();
    for (const std::uint32_t i : open_) {
        const std::int32_t m = block.AtPlace(first + static_cast<std::int32_t>(i));
        if (GatheredReaches(block, m, patterns[i])) {
            passed_.push_back(m);
        }
    }
    // A few are sorted; many are marked and the block read in order.
    const std::int32_t size = block.size();
    if (passed_.size() * 16 < static_cast<std::size_t>(size)) {
        std::sort(passed_.begin(), passed_.end());
        for (const std::int32_t m : passed_) {
            ScoreScreened(block.Partner(m), rule);
        }
        return;
    }
    passedMarks_.resize(static_cast<std::size_t>(size));
    for (const std::int32_t m : passed_) {
        passedMarks_[static_cast<std::size_t>(m)] = 1;
    }
    for (std::int32_t m = 0; m < size; ++m) {
        if (passedMarks_[static_cast<std::size_t>(m)] != 0) {
            passedMarks_[static_cast<std::size_t>(m)] = 0;
            ScoreScreened(block.Partner(m), rule);
        }
    }
}

// The screening of all r's partners in the gathered block at once, field by field, those from place
// `first` on in the order of the record numbers: each one's pattern (bits 0 .. 15), a field still to be
// confirmed (marked by bit 16 + k for field k; GatheredReaches) taken as not compared yet. A field agrees
// only if its hashes are equal (equality) or its first 8 bytes mismatch in fewer than 3 places (mismatch
// count); it disagrees otherwise.
// The places whose outcome the pattern does not settle as failing go to open_.
void DedupWalker::ScreenGatheredBlock(const GatheredBlock& block, std::int32_t first) {
    const auto n = static_cast<std::size_t>(block.size() - first);
    const auto from = static_cast<std::size_t>(first);
    patterns_.assign(n, 0);
    std::uint32_t* __restrict pattern = patterns_.data();
    unsigned present = 0;
    for (int i = 0; i < numSteps_; ++i) {
        const ScreenStep& step = steps_[i];
        const unsigned shift = 2 * static_cast<unsigned>(step.k);
        present |= 1u << step.k;
        const std::uint32_t agrees =
            (std::uint32_t{kScreenOpen} << shift) | (1u << (kUnconfirmedShift + step.k));
        const std::uint32_t disagrees = 2u << shift;
        if (!step.count) {
            const std::uint32_t* __restrict hashes = block.FieldHashes(step.k) + from;
            const std::uint32_t own = rHashes_[step.k];
            for (std::size_t m = 0; m < n; ++m) {
                pattern[m] |= hashes[m] == own ? agrees : disagrees;
            }
            continue;
        }
        // The first word's mismatches are part of the count: 3 of them settle a disagreement. When the
        // first word holds all of r's value they settle an agreement too.
        const std::uint32_t* __restrict lengths = block.FieldLengths(step.k) + from;
        const std::uint64_t* __restrict words = block.FieldWords(step.k) + from;
        const std::uint32_t maybe = step.size <= 8 ? std::uint32_t{kScreenAgrees} << shift : agrees;
        if (!step.noZeroByte) {
            for (std::size_t m = 0; m < n; ++m) {
                const std::uint32_t shared = std::min(step.size, lengths[m]);
                const int count =
                    static_cast<int>(step.size - shared) +
                    packed::NonzeroBytes((words[m] ^ step.firstWord) & packed::kKeep[std::min(shared, 8u)]);
                pattern[m] |= count < 3 ? maybe : disagrees;
            }
        } else if (step.size <= 8) {
            // The partner's bytes past its end are 0 and r's are not: each such position of r's value
            // mismatches by itself, as the count has it.
            const std::uint64_t keep = packed::kKeep[step.size];
            for (std::size_t m = 0; m < n; ++m) {
                pattern[m] |=
                    packed::NonzeroBytes((words[m] ^ step.firstWord) & keep) < 3 ? maybe : disagrees;
            }
        } else {
            // Past the first word, r's positions beyond the partner's end count.
            const auto size = static_cast<int>(step.size);
            for (std::size_t m = 0; m < n; ++m) {
                const int beyond = size - std::max(static_cast<int>(lengths[m]), 8);
                const int count = std::max(beyond, 0) + packed::NonzeroBytes(words[m] ^ step.firstWord);
                pattern[m] |= count < 3 ? maybe : disagrees;
            }
        }
    }
    // Fields missing in the partner: state 0, nothing to confirm. Then the partners whose outcome is not
    // settled as failing with the fields to confirm left open.
    const std::uint32_t* __restrict missing = block.MissingMasks() + from;
    const std::uint32_t presentMask = MissingMask(present);
    const std::uint8_t* outcomes = t_.outcomes.data();
    open_.resize(n);
    std::uint32_t* __restrict open = open_.data();
    std::size_t opened = 0;
    for (std::size_t m = 0; m < n; ++m) {
        const std::uint32_t screened = pattern[m] & ~(missing[m] & presentMask);
        pattern[m] = screened;
        open[opened] = static_cast<std::uint32_t>(m);
        opened += outcomes[screened & 0xffffu] != 0 ? 1 : 0;
    }
    open_.resize(opened);
}

// Whether the gathered block's record m reaches the low cutoff in the screening pass, from its pattern:
// fields still to be confirmed are left open while the table settles the outcome without them, else
// compared in full.
bool DedupWalker::GatheredReaches(const GatheredBlock& block, std::int32_t m, std::uint32_t screened) {
    const std::uint8_t* outcomes = t_.outcomes.data();
    const unsigned unconfirmed = screened >> kUnconfirmedShift;
    std::uint32_t pattern = screened & 0xffffu; // the fields to confirm not compared yet
    std::uint8_t outcome = outcomes[pattern];
    if (outcome == 0 || (outcome & 4) != 0) {
        return outcome != 0;
    }
    const GatheredPartner q = block.Partner(m);
    if (unconfirmed != 0) {
        for (int k = 0; k < t_.l; ++k) {
            if ((unconfirmed >> k) & 1u) {
                const std::uint32_t state = Agrees(steps_[stepOf_[k]], q) ? kScreenAgrees : kScreenDisagrees;
                pattern = (pattern & ~(3u << (2 * k))) | (state << (2 * k));
            }
        }
        outcome = outcomes[pattern];
        if (outcome == 0 || (outcome & 4) != 0) {
            return outcome != 0;
        }
    }
    return ((outcome >> (SwappedNamesAgree(q) ? 1 : 0)) & 1) != 0;
}

template <typename Partner> void DedupWalker::Consider(const Partner& q, CrosswiseRule rule) {
    const double perField = static_cast<double>(t_.l);
    if (t_.outcomes.empty() ? !(Screen(q) / perField >= s_.lowCutoff) : !ScreenReaches(q)) {
        return;
    }
    ScoreScreened(q, rule);
}

// Scores a pair that passed the screening and keeps it when it reaches the cutoff.
template <typename Partner> void DedupWalker::ScoreScreened(const Partner& q, CrosswiseRule rule) {
    if (Kept(q.record) || (t_.bounded && ScoreCannotReach(q))) {
        return; // kept already, or proved below the cutoff
    }
    const double perField = static_cast<double>(t_.l);
    const double score = Score(q, rule);
    if (score / perField >= s_.cutoff)
        if (score / perField >= s_.cutoff && !Kept(q.record)) {
            pairs_->push_back(ScoredPair{r_, q.record, score});
            Keep(q.record);
        }
}

void DedupWalker::StartScreen() {
    rHashes_ = t_.hashes + static_cast<std::size_t>(r_) * static_cast<std::size_t>(t_.l);
    if (t_.outcomes.empty()) {
        return;
    }
    const unsigned missing = t_.missing[r_];
    screenStart_ = 0;
    numSteps_ = 0;
    for (int i = 0; i < t_.l; ++i) {
        const int k = t_.order[i];
        if ((missing & (1u << k)) == 0) {
            screenStart_ |= std::uint32_t{kScreenOpen} << (2 * k);
            ScreenStep& step = steps_[numSteps_++];
            step.k = k;
            step.count = t_.countMismatches[k];
            step.made = false;
            const std::size_t head = std::min<std::size_t>(rValues_[k].size(), 8);
            step.firstWord = packed::PartialWord(rValues_[k].data(), head);
            step.noZeroByte = static_cast<std::size_t>(packed::NonzeroBytes(step.firstWord)) == head;
            step.size = static_cast<std::uint32_t>(rValues_[k].size());
            stepOf_[k] = numSteps_ - 1;
        }
    }
    startOutcome_ = t_.outcomes[screenStart_];
    const int last = t_.roles.lastName;
    const int first = t_.roles.firstName;
    rNamesState_ = last >= 0 && first >= 0 ? kNamesToPack : kNamesUnpacked;
}

void DedupWalker::PackOnce(const ScreenStep& step) const {
    if (!step.made) {
        step.made = true;
        step.packed = step.x.Pack(rValues_[step.k], !step.count);
    }
}

// Whether the step's field, missing on neither side, agrees in the screening pass.
template <typename Partner> bool DedupWalker::Agrees(const ScreenStep& step, const Partner& q) const {
    const int k = step.k;
    if (!step.count) {
        if (rHashes_[k] != q.hashes[k]) {
            return false;
        }
        PackOnce(step);
        const std::string_view w = q.Value(k);
        return step.packed ? packed::SameAsFolded(step.x, w.data(), w.size()) : EqualNoCase(rValues_[k], w);
    }
    PackOnce(step);
    const std::string_view w = q.Value(k);
    if (!step.packed) {
        return CountMismatches(rValues_[k], w) < 3;
    }
    // The first word settles most values: its mismatches are part of the count (packed::Mismatches).
    const std::size_t shared = std::min(step.x.size, w.size());
    const int first =
        static_cast<int>(step.x.size - shared) +
        packed::NonzeroBytes((packed::Word(w.data()) ^ step.x.w[0]) & packed::PrefixMask(shared, 0));
    return first < 3 && (step.x.words <= 1 || packed::Mismatches(step.x, w.data(), w.size()) < 3);
}

// The screening pass from the table of outcomes: whether the pair's screening score reaches the low cutoff.
template <typename Partner> bool DedupWalker::ScreenReaches(const Partner& q) const {
    const std::uint8_t* outcomes = t_.outcomes.data();
    if (startOutcome_ == 0 || (startOutcome_ & 4) != 0) {
        return startOutcome_ != 0; // settled whatever the fields hold
    }
    std::uint32_t pattern = screenStart_;
    for (int i = 0; i < numSteps_; ++i) {
        const ScreenStep& step = steps_[i];
        const int k = step.k;
        const std::uint32_t state = (q.missing & (1u << k)) != 0 ? kScreenMissing
                                    : Agrees(step, q)            ? kScreenAgrees
                                                                 : kScreenDisagrees;
        pattern -= (kScreenOpen - state) << (2 * k);
        if (outcomes[pattern] == 0 || (outcomes[pattern] & 4) != 0) {
            return outcomes[pattern] != 0;
        }
    }
    // Only the swapped-name test decides: neither name agrees.
    return ((outcomes[pattern] >> (SwappedNamesAgree(q) ? 1 : 0)) & 1) != 0;
}

// The screening's test of r's last and first names against the partner's first and last names.
template <typename Partner> bool DedupWalker::SwappedNamesAgree(const Partner& q) const {
    const std::string_view qLast = q.Value(t_.roles.lastName);
    const std::string_view qFirst = q.Value(t_.roles.firstName);
    if (rNamesState_ == kNamesToPack) {
        rNamesState_ = rLast_.Pack(rValues_[t_.roles.lastName], false) &&
                               rFirst_.Pack(rValues_[t_.roles.firstName], false)
                           ? kNamesPacked
                           : kNamesUnpacked;
    }
    return rNamesState_ == kNamesPacked
               ? packed::MismatchesNoCase(rLast_, qFirst.data(), qFirst.size()) < 3 &&
                     packed::MismatchesNoCase(rFirst_, qLast.data(), qLast.size()) < 3
               : CountMismatchesNoCase(rValues_[t_.roles.lastName], qFirst) < 3 &&
                     CountMismatchesNoCase(rValues_[t_.roles.firstName], qLast) < 3;
}

// The cheap pass: plain equality and mismatch counts only.
template <typename Partner> double DedupWalker::Screen(const Partner& q) const {
    const unsigned missing = t_.missing[r_] | q.missing;
    const std::uint32_t* rHashes = rHashes_;
    double score = 0.0;
    bool lastMarked = false;
    bool firstMarked = false;
    for (int k = 0; k < t_.l; ++k) {
        if (missing & (1u << k)) {
            continue;
        }
        const std::string_view w = q.Value(k);
        bool agrees;
        if (t_.countMismatches[k]) {
            agrees = CountMismatches(rValues_[k], w) < 3;
        } else {
            agrees = rHashes[k] == q.hashes[k] && EqualNoCase(rValues_[k], w);
            if (agrees && k == t_.roles.lastName) {
                lastMarked = true;
            } else if (agrees && k == t_.roles.firstName) {
                firstMarked = true;
            }
        }
        score += agrees ? t_.agree[k] : t_.disagree[k];
        if (score + t_.best[k + 1] - (lastMarked || firstMarked ? t_.swapGain : 0.0) < t_.screenFloor) {
            return -std::numeric_limits<double>::infinity();
        }
    }
    const int last = t_.roles.lastName;
    const int first = t_.roles.firstName;
    if (last >= 0 && first >= 0 && !lastMarked && !firstMarked &&
        CountMismatchesNoCase(rValues_[last], q.Value(first)) < 3 &&
        CountMismatchesNoCase(rValues_[first], q.Value(last)) < 3) {
        score += t_.agree[last] - t_.disagree[last];
    }
    return score;
}

// The most NameWeight gives r's name in name field k against w (read as `letters`) when neither has a
// separator: a share of the agreement weight for a name beginning or ending the other, a quarter of `rare`
// for a nickname, half of it or the disagreement weight for an initial, and what StringComparatorWeight
// grades: the disagreement weight below the lower band, at most J x rare above it (J the Jaro similarity,
// at most MostJaro of the letters of either name found in the other).
double DedupWalker::NameCap(int k, std::string_view w, const NameLetters& letters) const {
    if (rSplit_[k] || letters.split) {
        return splitNameCap_[k];
    }
    const double a = t_.agree[k];
    const double rare = rare_[k];
    double cap = t_.comparatorDisagree[k];
    const std::size_t la = rValues_[k].size();
    const std::size_t lb = w.size();
    if (!((la <= 10 && lb <= 10) || la < 5 || lb < 5) && (lb >= la + 6 || la >= lb + 6)) {
        cap = std::max({cap, 0.6 * a, 0.5 * a});
    }
    const bool firstName = s_.fields[t_.b + k].role == kRoleFirstName;
    if (firstName) {
        cap = std::max(cap, 0.25 * rare);
    }
    const std::uint32_t l1 = rLetterCount_[k];
    const std::uint32_t l2 = letters.size;
    if (l1 == 1 || l2 == 1) {
        return std::max(cap, 0.5 * rare);
    }
    const double most = MostJaro(std::min(LettersIn(rValues_[k], letters.set), letters.inSet), l1, l2);
    if (most < (firstName ? 0.75 : 0.80)) {
        return cap;
    }
    return std::max({cap, most * rare, 0.0});
}

// The most UpperMethodWeight gives r's name in field k against the partner's name w of the other name field
// (read as `letters`, inOther counting its letters in the set of r's name in field k): the method's largest
// weight, unless it is a name method and both are letters only. Then the method grades the Jaro similarity of
// the upper-cased names with a bonus of 0.1 x p x (1 - J) for p leading bytes alike (at most 4), rising with
// J: the disagreement weight below the lower band, at most that similarity x the agreement weight above it.
double DedupWalker::CrosswiseCap(int k, std::string_view w, const NameLetters& letters) const {
    const std::int16_t method = s_.matchParams[k].method;
    const MethodWeights& weights = t_.methodWeights[k];
    if ((method != kMethodLastName && method != kMethodFirstName) || !rLettersOnly_[k] ||
        !letters.lettersOnly) {
        return t_.methodCap[k];
    }
    const std::string_view v = rValues_[k];
    const std::size_t shared = std::min({v.size(), w.size(), std::size_t{4}});
    std::size_t prefix = 0;
    while (prefix < shared && UpperAscii(v[prefix]) == UpperAscii(w[prefix])) {
        ++prefix;
    }
    const double jaro =
        MostJaro(std::min(LettersIn(v, letters.set), letters.inOther), rLetterCount_[k], letters.size);
    const double most = std::min(1.0, jaro + 0.1 * static_cast<double>(prefix) * (1.0 - jaro) + 1e-9);
    if (most < (method == kMethodFirstName ? 0.75 : 0.80)) {
        return weights.disagree;
    }
    return std::max({weights.disagree, most * weights.agree, 0.0});
}

void DedupWalker::StartBound() {
    boundStarted_ = true;
    const unsigned missing = t_.missing[r_];
    const int ssn = t_.roles.ssn;
    for (int k = 0; k < t_.l; ++k) {
        if ((missing & (1u << k)) != 0) {
            continue;
        }
        const std::string_view v = rValues_[k];
        if (t_.boundKind[k] == FieldBound::ValueSpecific) {
            // As Score weighs agreement on v.
            sameValueWeight_[k] = OwnValueWeight(k);
            continue;
        }
        if (t_.boundKind[k] != FieldBound::Name) {
            continue;
        }
        // Every weight NameWeight can return for v against a name with separators: fixed shares of the
        // agreement weight, the frequency weight of v or a share of it, the field's disagreement weight, and
        // whatever the rules for names without them give (NameCap).
        const double a = t_.agree[k];
        const double frequency = OwnFrequencyWeight(k);
        const double rare = ssn >= 0 ? std::min(frequency, 0.8 * t_.agree[ssn]) : frequency;
        rare_[k] = rare;
        splitNameCap_[k] =
            std::max({0.6 * a, 0.5 * a, rare, 0.5 * rare, 0.25 * rare, 0.0, t_.comparatorDisagree[k],
                      frequency, 0.8 * frequency, 0.25 * a, 0.2 * a, 0.4 * a, t_.disagree[k]});
        const NameLetters letters = ReadNameLetters(v, 0, 0);
        rLetterSet_[k] = letters.set;
        rLetterCount_[k] = letters.size;
        rSplit_[k] = letters.split;
        rLettersOnly_[k] = letters.lettersOnly;
    }
    swappedRareness_ = std::numeric_limits<double>::quiet_NaN(); // worked out when needed
}

// The weight of r's last and first names found in each other's fields, as Score weighs them.
double DedupWalker::SwappedRareness() {
    if (std::isnan(swappedRareness_)) {
        const int last = t_.roles.lastName;
        const int first = t_.roles.firstName;
        swappedRareness_ = Rareness(std::max(Count(Field(last), last), Count(Field(first), last))) +
                           Rareness(std::max(Count(Field(first), first), Count(Field(last), first)));
    }
    return swappedRareness_;
}

// Whether the pair's full score proves below the cutoff without being worked out. The bound is Score's sum
// with the cheap fields weighed as Score weighs them and the name fields and name-like methods at their
// largest weights; the swapped-name term replaces the two name weights by at most the larger of the
// crosswise weights (bounded, or worked out as Score works them out) and r's names' frequency weights; a
// pair the first and middle name term may apply to is left to Score. The sums differ from the exact ones
// only in rounding, far below the margin.
template <typename Partner> bool DedupWalker::ScoreCannotReach(const Partner& q) {
    if (!boundStarted_) {
        StartBound();
    }
    const unsigned missing = t_.missing[r_] | q.missing;
    double sum = 0.0;    // the fields weighed
    double capped = 0.0; // the fields bounded, the name fields apart
    double names = 0.0;  // the name fields' bounds
    double middleWeight = kNameWeightUnset;
    unsigned nameFields = 0;
    unsigned weighLater = 0; // FieldBound::Method fields, bounded until the bound needs their weights
    for (int k = 0; k < t_.l; ++k) {
        if (missing & (1u << k)) {
            continue;
        }
        switch (t_.boundKind[k]) {
        case FieldBound::ValueSpecific:
            sum += rHashes_[k] == q.hashes[k] && EqualNoCase(rValues_[k], q.Value(k)) ? sameValueWeight_[k]
                                                                                      : t_.disagree[k];
            break;
        case FieldBound::Name: {
            const std::string_view w = q.Value(k);
            // Also read against r's other name, for the crosswise comparison.
            const int other = k == t_.roles.lastName ? t_.roles.firstName : t_.roles.lastName;
            partnerNames_[k] = ReadNameLetters(w, rLetterSet_[k], other >= 0 ? rLetterSet_[other] : 0);
            names += NameCap(k, w, partnerNames_[k]);
            nameFields |= 1u << k;
            break;
        }
        case FieldBound::Middle:
            middleWeight = MiddleNameWeight(k, rValues_[k], q.Value(k));
            sum += middleWeight;
            break;
        case FieldBound::Same: {
            // FieldWeightByMethod of the upper-cased values: equal upper-cased is equal with case ignored.
            const std::size_t n = t_.sameBytes[k];
            const bool same = n == std::string_view::npos
                                  ? rHashes_[k] == q.hashes[k] && EqualNoCase(rValues_[k], q.Value(k))
                                  : EqualNoCase(rValues_[k].substr(0, n), q.Value(k).substr(0, n));
            sum += same ? t_.methodWeights[k].agree : t_.methodWeights[k].disagree;
            break;
        }
        case FieldBound::Method:
            if (SurelyDisagrees(k, rValues_[k], q.Value(k))) {
                sum += t_.methodWeights[k].disagree;
            } else {
                weighLater |= 1u << k;
                capped += t_.methodCap[k];
            }
            break;
        case FieldBound::MethodCap:
            capped += t_.methodCap[k];
            break;
        }
    }
    const int last = t_.roles.lastName;
    const int first = t_.roles.firstName;
    const int middle = t_.roles.middleName;
    if (first >= 0 && middle >= 0 && (nameFields & (1u << first)) != 0 && middleWeight < 0 &&
        rHashes_[first] == q.hashes[middle] && rHashes_[middle] == q.hashes[first]) {
        return false; // the first and middle name term may apply
    }
    const double floor = t_.scoreFloor - t_.boundMargin;
    // The swapped-name term can apply only with both names weighed; then their weights are replaced by at
    // most the crosswise weights, or r's names' frequency weights when each equals the other's partner.
    const bool swappable =
        last >= 0 && first >= 0 && (nameFields & (1u << last)) != 0 && (nameFields & (1u << first)) != 0;
    const bool crossed = swappable && rHashes_[last] == q.hashes[first] && rHashes_[first] == q.hashes[last];
    double lastAndFirst = names;
    if (swappable) {
        // r's first name against the partner's last, and r's last against the partner's first.
        lastAndFirst = std::max(names, CrosswiseCap(first, q.Value(last), partnerNames_[last]) +
                                           CrosswiseCap(last, q.Value(first), partnerNames_[first]));
        if (crossed) {
            lastAndFirst = std::max(lastAndFirst, SwappedRareness());
        }
    }
    if (sum + capped + lastAndFirst < floor) {
        return true;
    }
    for (int k = 0; weighLater != 0; ++k) {
        if ((weighLater >> k) & 1u) {
            weighLater &= ~(1u << k);
            capped -= t_.methodCap[k];
            sum += UpperMethodWeight(rValues_[k], q.Value(k), k);
            if (sum + capped + lastAndFirst < floor) {
                return true;
            }
        }
    }
    if (!swappable || sum + capped + names >= floor) {
        return false;
    }
    // Only the crosswise weights stand between the pair and the proof: work them out as Score does.
    lastAndFirst = std::max(names, UpperMethodWeight(rValues_[first], q.Value(last), first) +
                                       UpperMethodWeight(rValues_[last], q.Value(first), last));
    if (crossed) {
        lastAndFirst = std::max(lastAndFirst, SwappedRareness());
    }
    return sum + capped + lastAndFirst < floor;
}

template <typename Partner> double DedupWalker::Score(const Partner& q, CrosswiseRule rule) {
    const unsigned missing = t_.missing[r_] | q.missing;
    double score = 0.0;
    double lastWeight = kNameWeightUnset;
    double firstWeight = kNameWeightUnset;
    double middleWeight = kNameWeightUnset;
    for (int k = 0; k < t_.l; ++k) {
        if (missing & (1u << k)) {
            continue;
        }
        const std::string_view v = rValues_[k];
        const std::string_view w = q.Value(k);
        const MatchFieldParams& params = s_.matchParams[k];
        double weight;
        if (params.method == kMethodValueSpecificOrExact) {
            weight = EqualNoCase(v, w) ? OwnValueWeight(k) : t_.disagree[k];
        } else {
            switch (s_.fields[t_.b + k].role) {
            case kRoleLastName:
                weight = lastWeight = NameWeightOf(k, q);
                break;
            case kRoleFirstName:
                weight = firstWeight = NameWeightOf(k, q);
                break;
            case kRoleMiddleName:
                weight = middleWeight = MiddleNameWeight(k, v, w);
                break;
            default:
                weight = UpperMethodWeight(v, w, k);
                break;
            }
        }
        score += weight;
    }

    const int last = t_.roles.lastName;
    const int first = t_.roles.firstName;
    const int middle = t_.roles.middleName;
    if (last >= 0 && first >= 0 && lastWeight < 0 && firstWeight < 0) {
        const std::string_view rLast = rValues_[last];
        const std::string_view rFirst = rValues_[first];
        if (EqualNoCase(rLast, q.Value(first)) && EqualNoCase(rFirst, q.Value(last))) {
            // Names entered in each other's fields: weigh each by how rare it is in either field.
            const auto lastCount = std::max(Count(Field(last), last), Count(Field(first), last));
            const auto firstCount = std::max(Count(Field(first), first), Count(Field(last), first));
            score += Rareness(lastCount) - lastWeight + Rareness(firstCount) - firstWeight;
        } else {
            const double cross = UpperMethodWeight(rFirst, q.Value(last), first) +
                                 UpperMethodWeight(rLast, q.Value(first), last);
            if (rule == CrosswiseRule::Always || cross > lastWeight + firstWeight) {
                score += cross - lastWeight - firstWeight;
            }
        }
    }
    if (first >= 0 && middle >= 0 && firstWeight < 0 && middleWeight < 0 &&
        EqualNoCase(rValues_[first], q.Value(middle)) && EqualNoCase(rValues_[middle], q.Value(first))) {
        score += t_.agree[first] - firstWeight + t_.agree[middle] - middleWeight;
    }
    return score;
}

// NameWeight of r's name and the partner's in name field k, kept for the walked record's other partners
// with the same name.
template <typename Partner> double DedupWalker::NameWeightOf(int k, const Partner& q) {
    const std::string_view name = q.Value(k);
    if (!t_.keepNames) {
        return NameWeight(k, name);
    }
    const std::uint32_t hash = q.hashes[k];
    KeptName& kept = keptNames_[static_cast<std::size_t>(k) * kKeptNames + (hash & (kKeptNames - 1))];
    if (kept.stamp != nameStamp_ || kept.hash != hash || kept.name != name) {
        kept = {nameStamp_, hash, name, NameWeight(k, name)};
    }
    return kept.weight;
}

// CountMismatches of v and w upper-cased.
int UpperMismatches(std::string_view v, std::string_view w) {
    const std::size_t shared = std::min(v.size(), w.size());
    int mismatches = static_cast<int>(v.size() - shared);
    for (std::size_t i = 0; i < shared; ++i) {
        mismatches += UpperAscii(v[i]) != UpperAscii(w[i]) ? 1 : 0;
    }
    return mismatches;
}

// Whether UpperMethodWeight(v, w, k) is the method's disagreement weight, as its code shows for an SSN or a
// date method without weighing: two numbers neither of 4 bytes (the last four of a full number) that
// mismatch in 3 places or more; two dates of 8 bytes or more of different years (no missing part, swap or
// equality can then apply) that mismatch in 3 places or more.
bool DedupWalker::SurelyDisagrees(int k, std::string_view v, std::string_view w) const {
    switch (s_.matchParams[k].method) {
    case kMethodSsn:
        return v.size() != 4 && w.size() != 4 && UpperMismatches(v, w) >= 3;
    case kMethodDate:
        return v.size() >= 8 && w.size() >= 8 && UpperMismatches(v.substr(0, 4), w.substr(0, 4)) != 0 &&
               UpperMismatches(v, w) >= 3;
    default:
        return false;
    }
}

// The weight of middle names v and w in linking field k.
double DedupWalker::MiddleNameWeight(int k, std::string_view v, std::string_view w) const {
    switch (CompareMiddleNames(v, w)) {
    case 0:
        return t_.agree[k];
    case 1:
        return t_.disagree[k];
    case 2:
        return 0.8 * t_.agree[k];
    default:
        return 0.0;
    }
}

// FieldWeightByMethod of the two values upper-cased, by the method and parameters of linking field k.
double DedupWalker::UpperMethodWeight(std::string_view v, std::string_view w, int k) const {
    ValueBuffer upper1(v.size());
    ValueBuffer upper2(w.size());
    std::transform(v.begin(), v.end(), upper1.data(), UpperAscii);
    std::transform(w.begin(), w.end(), upper2.data(), UpperAscii);
    return FieldWeightByMethod(std::string_view(upper1.data(), v.size()),
                               std::string_view(upper2.data(), w.size()), s_.matchParams[k].method,
                               t_.methodWeights[k]);
}

double DedupWalker::NameWeight(int k, std::string_view w) {
    const std::string_view v = rValues_[k];
    const double a = t_.agree[k];
    first1_.clear();
    second1_.clear();
    first2_.clear();
    second2_.clear();
    const bool compound1 = SplitCompoundName(v, first1_, second1_);
    const bool compound2 = SplitCompoundName(w, first2_, second2_);
    if (compound1 || compound2) {
        switch (ClassifyNamePattern(first1_, second1_, first2_, second2_, compound1, compound2)) {
        case 11:
            return OwnFrequencyWeight(k);
        case 12:
            return 0.25 * a;
        case 13:
            return 0.5 * a;
        case 21:
            return 0.2 * a;
        case 31:
            return 0.5 * a;
        case 111:
            return 0.8 * OwnFrequencyWeight(k);
        case 112:
            return 0.2 * a;
        case 113:
            return 0.4 * a;
        case 121:
            return 0.2 * a;
        case 131:
            return 0.4 * a;
        default:
            return t_.disagree[k]; // 0, 122, 123, 132
        }
    }
    switch (NameContainment(v, w)) {
    case 1:
        return 0.6 * a;
    case 2:
    case 3:
    case 4:
        return 0.5 * a;
    default:
        break;
    }
    double rare = OwnFrequencyWeight(k);
    if (t_.roles.ssn >= 0) {
        rare = std::min(rare, 0.8 * t_.agree[t_.roles.ssn]);
    }
    ValueBuffer letters1(v.size());
    ValueBuffer letters2(w.size());
    const std::string_view v2(letters1.data(), NormalizeNameDigitsInto(v, letters1.data()));
    const std::string_view w2(letters2.data(), NormalizeNameDigitsInto(w, letters2.data()));
    const MatchFieldParams& params = s_.matchParams[k];
    if (s_.fields[t_.b + k].role == kRoleLastName) {
        return StringComparatorWeight(v2, w2, 2, rare, params);
    }
    if (IsNickname(v2, w2) || IsNickname(w2, v2)) {
        return 0.25 * rare;
    }
    return StringComparatorWeight(v2, w2, 3, rare, params);
}

double DedupWalker::OwnFrequencyWeight(int k) {
    if ((ownFrequencyMade_ & (1u << k)) == 0 || !t_.keepNames) { // worked out each time pair by pair
        ownFrequency_[k] = Rareness(Count(Field(k), k));
        ownFrequencyMade_ |= 1u << k;
    }
    return ownFrequency_[k];
}

double DedupWalker::OwnValueWeight(int k) {
    if ((ownValueMade_ & (1u << k)) == 0 || !t_.keepNames) {
        double weight = t_.agree[k];
        if (store_.Field(Field(k)).valueSpecific == 1) {
            const std::int32_t f = Count(Field(k), k);
            weight = f > 0 ? std::log(static_cast<double>(t_.n) / f) * kLog3Factor : t_.agree[k];
        }
        ownValue_[k] = weight;
        ownValueMade_ |= 1u << k;
    }
    return ownValue_[k];
}

std::int32_t DedupWalker::Count(std::uint32_t field, int k) {
    const std::string_view value = rValues_[k];
    const auto find = [&] {
        const std::int32_t* count = store_.Field(field).valueFrequencies.Find(value);
        return count ? *count : 0;
    };
    if (value.size() > KeptCount::kBytes) {
        return find();
    }
    const std::uint32_t hash = rHashes_[k];
    KeptCount& kept = keptCounts_[((hash + field) * 0x9E3779B1u) >> (32 - kKeptCountBits)];
    if (kept.hash != hash || kept.field != field || kept.size != value.size() ||
        !std::equal(value.begin(), value.end(), kept.bytes)) {
        kept.hash = hash;
        kept.field = static_cast<std::uint8_t>(field);
        kept.size = static_cast<std::uint8_t>(value.size());
        std::copy(value.begin(), value.end(), kept.bytes);
        kept.count = find();
    }
    return kept.count;
}

double DedupWalker::Rareness(std::int32_t count) const {
    return count > 0 ? std::log(static_cast<double>(t_.n / static_cast<std::uint32_t>(count))) * kLog3Factor
                     : 0.0;
}

// Positions of a blocking field's sort order a thread takes at a time when working out its side list: few
// enough that the shares left when the others run out keep few threads waiting.
constexpr std::int32_t kSideShare = 256;

// Works out the side list of every blocking field other than the walk's that has blocks, a share of its
// blocks at a time on each thread of the pool, and lends them to the walkers. `lists` keeps them.
void WorkOutSides(const RecordStore& store, const ScoringTables& t,
                  const std::vector<std::unique_ptr<DedupWalker>>& walkers, WorkerPool* pool,
                  std::vector<SideList>& lists) {
    struct Side {
        std::uint32_t field;
        int k; // linking field, or -1
        CrosswiseRule rule;
    };
    std::vector<Side> fields;
    const auto walk = static_cast<std::uint32_t>(t.walkField);
    for (int j = 0; j < t.b; ++j) {
        const auto f = static_cast<std::uint32_t>(j);
        if (f != walk && !store.Field(f).blocks.empty()) {
            fields.push_back(Side{f, -1, CrosswiseRule::Better});
        }
    }
    for (int k = 0; k < t.l; ++k) {
        const auto f = static_cast<std::uint32_t>(t.b + k);
        if (f != walk && store.Field(f).blocking == 1 && !store.Field(f).blocks.empty()) {
            fields.push_back(Side{f, k, CrosswiseRule::Always});
        }
    }
    lists.resize(fields.size());
    SideLists sides = {};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Side side = fields[i];
        const std::int32_t numBlocks = store.BlockCount(side.field);
        // Shares of whole blocks, each beginning with the block that holds its first position.
        std::vector<std::int32_t> cuts{0};
        for (std::int32_t at = kSideShare; at < static_cast<std::int32_t>(t.n); at += kSideShare) {
            std::int32_t lo = cuts.back();
            std::int32_t hi = numBlocks;
            while (lo < hi) { // the first block starting at `at` or later
                const std::int32_t mid = lo + (hi - lo) / 2;
                if (store.BlockStart(mid, side.field) < at) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            if (lo > cuts.back()) {
                cuts.push_back(lo);
            }
        }
        if (cuts.back() < numBlocks) {
            cuts.push_back(numBlocks);
        }
        const std::size_t shares = cuts.size() - 1;
        std::vector<SideList> found(shares);
        const auto walkShares = [&](DedupWalker& walker, std::atomic<std::size_t>& next) {
            for (std::size_t share; (share = next.fetch_add(1, std::memory_order_relaxed)) < shares;) {
                walker.WalkSide(side.field, side.k, side.rule, cuts[share], cuts[share + 1], found[share]);
            }
        };
        std::atomic<std::size_t> next{0};
        if (pool) {
            pool->RunShared([&](unsigned part) { walkShares(*walkers[part], next); });
        } else {
            walkShares(*walkers[0], next);
        }
        lists[i].Join(found, t.n, pool);
        sides[side.field] = &lists[i];
    }
    for (const auto& walker : walkers) {
        walker->UseSides(sides);
    }
}

// The walk in slices of consecutive positions, which the threads take one at a time, each into the slice's
// own list, with no wait between slices. The calling thread, which walks slices too, sends the progress
// events of the slices done so far and appends their lists in slice order, so that the pairs and the sink
// calls are those of one walk.
void WalkInSlices(const RecordStore& store, const ScoringTables& tables,
                  const std::vector<std::unique_ptr<DedupWalker>>& walkers, WorkerPool& pool, PairList& pairs,
                  const Sink& sink) {
    // Slices a thread looks ahead of the one it takes for a block to gather: eight for each thread, so that
    // even a large block after small ones is gathered while the threads still walk the slices before it.
    SharedBlocks shared(store, tables, static_cast<std::int32_t>(8 * pool.size()));
    for (const auto& walker : walkers) {
        walker->UseShared(&shared);
    }
    const auto n = static_cast<std::int32_t>(tables.n);
    const std::int32_t slices = (n + kSliceRecords - 1) / kSliceRecords;
    std::vector<PairList> found(static_cast<std::size_t>(slices));
    const auto done = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(slices));
    std::int32_t sent = 0; // the slices whose events and pairs the calling thread has passed on
    const auto pass = [&] {
        for (; sent < slices && done[static_cast<std::size_t>(sent)].load(std::memory_order_acquire);
             ++sent) {
            const std::int32_t from = sent * kSliceRecords;
            for (std::int32_t position = from; position < std::min(n, from + kSliceRecords); ++position) {
                sink.Event3(static_cast<INT>(position + 1), static_cast<INT>(n));
            }
            PairList& list = found[static_cast<std::size_t>(sent)];
            pairs.insert(pairs.end(), list.begin(), list.end());
            PairList().swap(list);
        }
    };
    std::atomic<std::int32_t> next{0};
    pool.Run([&](unsigned part) {
        DedupWalker& walker = *walkers[part];
        for (std::int32_t slice; (slice = next.fetch_add(1, std::memory_order_relaxed)) < slices;) {
            shared.GatherAhead(slice);
            const std::int32_t from = slice * kSliceRecords;
            walker.Walk(from, std::min(n, from + kSliceRecords), found[static_cast<std::size_t>(slice)],
                        nullptr);
            done[static_cast<std::size_t>(slice)].store(true, std::memory_order_release);
            if (part == 0) {
                pass();
            }
        }
    });
    pass();
}

} // namespace

void ScoreDuplicatePairs(const RecordStore& store, const EngineSettings& settings, PairList& pairs,
                         const Sink& sink, DedupPath path, DedupRecordTests* tests) {
    // No more threads than slices, so that a small store is walked as it always was.
    const std::uint32_t slices = (store.NumRecords() + kSliceRecords - 1) / kSliceRecords;
    const unsigned threads = std::min(ScoringThreadCount(), std::max(slices, 1u));
    std::unique_ptr<WorkerPool> pool = threads > 1 ? std::make_unique<WorkerPool>(threads) : nullptr;
    ScoringTables tables;
    Prepare(store, settings, path, pool.get(), tests, tables);
    if (tables.walkField >= 0) {
        // Each thread makes its own walker, so that their tables are set up at the same time.
        std::vector<std::unique_ptr<DedupWalker>> walkers(pool ? pool->size() : 1);
        const auto make = [&](unsigned part) {
            walkers[part] = std::make_unique<DedupWalker>(store, settings, tables);
        };
        if (pool) {
            pool->Run(make);
        } else {
            make(0);
        }
        std::vector<SideList> lists;
        if (path == DedupPath::Shortcut) {
            WorkOutSides(store, tables, walkers, pool.get(), lists);
        }
        if (!pool) {
            walkers[0]->Walk(0, static_cast<std::int32_t>(tables.n), pairs, &sink);
        } else {
            WalkInSlices(store, tables, walkers, *pool, pairs, sink);
        }
    }
    Log().Line("Computing score done!");
}

} // namespace corvane

#include "engine/score/link_scorer.h"

#include "engine/compare/field_weights.h"
#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/compare/missing_values.h"
#include "engine/compare/name_helpers.h"
#include "engine/compare/packed_text.h"
#include "engine/compare/quick_keys.h"
#include "engine/input/name_tables.h"
#include "engine/parallel/worker_pool.h"
#include "engine/phonetic/name_text.h"
#include "engine/phonetic/scratch_buffer.h"
#include "engine/score/cutoff_threshold.h"
#include "engine/score/jaro_ceiling.h"
#include "engine/settings/engine_log.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace {

std::atomic<bool> useFullScoreBound{true};

using Buffer = ScratchBuffer<char, 64>;

std::string_view UpperInto(std::string_view text, Buffer& buffer) {
    std::transform(text.begin(), text.end(), buffer.data(), UpperAscii);
    return {buffer.data(), text.size()};
}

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
// alone, and a block holds the same values many times. Entries of earlier scored records are told apart by
// their stamp, so that nothing is cleared between records.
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
    void Renew() {
        if (++stamp_ == 0) { // after 2^32 records: the old stamps could match again
            std::fill(std::begin(entries_), std::end(entries_), Entry());
            stamp_ = 1;
        }
    }

    // The entry of `value` (up to kMaxBytes bytes, read as whole words from its start: a value in a record's
    // slot), with `found` telling whether it holds its outcome; a new entry, to be filled, when it does not.
    // Placed by the first word alone, which tells most values apart.
    Entry& Find(std::string_view value, bool& found) {
        const std::size_t n = value.size();
        const std::uint64_t first = packed::Word(value.data()) & packed::kKeep[n < 8 ? n : 8];
        const std::uint64_t h = (first ^ (n * 0x9e3779b97f4a7c15ULL)) * 0xff51afd7ed558ccdULL;
        Entry& e = entries_[h >> 56];
        found = e.stamp == stamp_ && e.size == n && e.w[0] == first;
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
            e.stamp = stamp_;
            e.size = static_cast<std::uint8_t>(n);
            e.w[0] = first;
        }
        return e;
    }

private:
    static constexpr std::size_t kEntries = 256; // the top byte of a hash
    Entry entries_[kEntries];
    std::uint32_t stamp_ = 0;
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
    packed::PackedValue missing[kMaxMissing];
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

// The file-1 values of linking field k (field f) that the quick score takes as missing, besides the empty
// value, into `values`; returns how many.
int QuickMissingValues(const EngineSettings& s, int f, int k, std::string_view* values) {
    if (s.fields[f].role == kRoleBirthDate) {
        values[0] = s.dateMissingValue;
        return 1;
    }
    const int n = std::clamp(s.matchParams[k].numMissing, 0, kMaxMissing);
    std::copy(s.matchParams[k].missing, s.matchParams[k].missing + n, values);
    return n;
}

template <typename T> T Load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

LinkScoringTables::FieldWeights FieldWeightsOf(const MatchFieldParams& params) {
    return {AgreementWeight(params), DisagreementWeight(params), MethodWeightsOf(params),
            StringComparatorDisagreement(params)};
}

// Best: the best pair of one streamed file-2 record. Alt: the high-score set: no agreement flags, no
// swapped-name term in the quick score, middle-name weights not recorded, every passing record appended.
// InMemory: the best pair of a record of a whole file-2 store: no swapped-name term in the quick score, no
// duplicate-item list, and a cross comparison of swapped names that only needs to beat the name weights.
enum class ScorerKind { Best, Alt, InMemory };

// The fields of the duplicate-item list count once: the best agreement among them, or the worst
// disagreement when none agrees. `w` holds each linking field's recorded weight.
double ListCorrected(const EngineSettings& s, int L, const double* w, double score) {
    double positive = 0.0;
    double negative = 0.0;
    const int n = std::clamp(s.array1Count, 0, kMaxGroupEntries);
    for (int i = 0; i < n; ++i) {
        const int j = s.array1[i];
        if (j < 0 || j >= L) {
            continue; // not a linking field of this run
        }
        score -= w[j];
        if (w[j] < 0 && w[j] < negative) {
            negative = w[j];
        }
        if (w[j] > 0 && w[j] > positive) {
            positive = w[j];
        }
    }
    if (positive > 0) {
        score += positive;
    } else if (negative < 0) {
        score += negative;
    }
    return score;
}

// What the quick score finds of one linking field of a pair: missing on either side, agreeing or not; and,
// in the tables of outcomes, not compared yet.
enum QuickState : std::uint8_t {
    kQuickMissing = 0,
    kQuickAgrees = 1,
    kQuickDisagrees = 2,
    kQuickUnknown = 3
};

// The quick score of a pair from its fields' states: each field adds its agreement or disagreement weight,
// then (Best) the swapped-name term when `swapped()` says last and first names agree the other way round,
// then (not InMemory) the duplicate-item list correction. Records each field's weight into w (SSN and birth
// date as 0) and its agreement into `agree` (for names only, SSN and birth date).
template <ScorerKind Kind, typename Swapped>
double QuickTotal(const EngineSettings& s, int L, const LinkRoles& roles, const double* a, const double* d,
                  const std::uint8_t* states, double* w, bool* agree, const Swapped& swapped) {
    double score = 0.0;
    for (int k = 0; k < L; ++k) {
        w[k] = 0.0;
        agree[k] = false;
        if (states[k] == kQuickMissing) {
            continue;
        }
        const bool agrees = states[k] == kQuickAgrees;
        const double weight = agrees ? a[k] : d[k];
        score += weight;
        if (k == roles.ssn || k == roles.birthDate) {
            agree[k] = agrees;
        } else {
            w[k] = weight;
            agree[k] = agrees && (k == roles.lastName || k == roles.firstName);
        }
    }
    if constexpr (Kind == ScorerKind::Best) {
        const int last = roles.lastName;
        const int first = roles.firstName;
        if (last >= 0 && first >= 0 && !agree[last] && !agree[first] && swapped()) {
            score += a[last] - d[last];
        }
    }
    return Kind == ScorerKind::InMemory ? score : ListCorrected(s, L, w, score);
}

// The quick score's outcome for every pattern of states of L linking fields, two bits a field (field k at
// bits 2k): bit 0 set when the pattern reaches `floor` without the swapped-name term, bit 1 when it does
// with it. A pattern with fields not yet compared holds the union over all the ways they may come out, so
// that 0 proves no pair with the states found so far can reach `floor`. Into `outcomes`, 4^L entries.
template <ScorerKind Kind>
void TabulateQuickOutcomes(const EngineSettings& s, int nb, int L, const double* a, const double* d,
                           double floor, std::uint8_t* outcomes) {
    const LinkRoles roles = FindLinkRoles(s, nb, L);
    const std::size_t size = std::size_t{1} << (2 * L);
    std::uint8_t states[kMaxLinkFields] = {};
    double w[kMaxLinkFields];
    bool agree[kMaxLinkFields];
    for (std::size_t i = 0; i < size; ++i) {
        int unknown = -1;
        for (int k = 0; k < L && unknown < 0; ++k) {
            states[k] = static_cast<std::uint8_t>((i >> (2 * k)) & 3);
            unknown = states[k] == kQuickUnknown ? k : -1;
        }
        if (unknown >= 0) { // the union of the three states of that field, each at a lower index
            const std::size_t step = std::size_t{1} << (2 * unknown);
            outcomes[i] = outcomes[i - step] | outcomes[i - 2 * step] | outcomes[i - 3 * step];
            continue;
        }
        const auto reaches = [&](bool swapped) {
            return !(QuickTotal<Kind>(s, L, roles, a, d, states, w, agree, [swapped] { return swapped; }) <
                     floor);
        };
        outcomes[i] = static_cast<std::uint8_t>((reaches(false) ? 1 : 0) | (reaches(true) ? 2 : 0));
    }
}

template <ScorerKind Kind> class LinkScorer {
    static constexpr bool Alt = Kind == ScorerKind::Alt;
    static constexpr bool InMemory = Kind == ScorerKind::InMemory;

public:
    // `holderRecord` is the record of `holder` that is scored; `file2Record` names it in the pairs.
    LinkScorer(std::uint32_t file2Record, const RecordStore& holder, std::uint32_t holderRecord,
               const RecordStore& store1, const EngineSettings& s, PairList& pairs,
               const LinkScoringTables* tables)
        : file2Record_(file2Record), holderRecord_(holderRecord), holder_(holder), store1_(store1), s_(s),
          pairs_(pairs), tables_(tables) {}

    void Run() {
        nb_ = std::clamp(s_.numBlockingOnlyFields, 0, kMaxFields);
        const std::int64_t l = static_cast<std::int64_t>(holder_.NumFields()) - s_.numIdFields0 - nb_;
        L_ = static_cast<int>(std::clamp<std::int64_t>(l, 0, kMaxLinkFields));
        L_ = std::min(L_, kMaxFields - nb_);
        if (L_ == 0) {
            return; // nothing to compare on: no pair can be scored
        }
        mode_ = s_.nameFreqSource == 3 ? 2 : s_.nameFreqSource;
        if (nameCache_.size() < static_cast<std::size_t>(L_) + 2) {
            nameCache_.resize(static_cast<std::size_t>(L_) + 2);
        }
        nameCache_[CrossLastCache()].Renew();
        nameCache_[CrossFirstCache()].Renew();
        for (int k = 0; k < L_; ++k) {
            const int f = nb_ + k;
            const LinkScoringTables::FieldWeights weights =
                tables_ ? tables_->Weights(k) : FieldWeightsOf(s_.matchParams[k]);
            a_[k] = weights.agree;
            d_[k] = weights.disagree;
            x_[k] = holder_.FieldValue(holderRecord_, static_cast<std::uint32_t>(f));
            missing2_[k] = IsMissingValue2(k, x_[k]);
            own_[k].ready = false;
            nameCache_[k].Renew();
            upperOwn_[k].clear();
            methodWeights_[k] = weights.method;
            nameDisagree_[k] = weights.nameDisagree;
        }
        const LinkRoles roles = FindLinkRoles(s_, nb_, L_);
        roles_ = roles;
        ssn_ = roles.ssn;
        last_ = roles.lastName;
        first_ = roles.firstName;
        birth_ = roles.birthDate;
        middle_ = roles.middleName;
        PrepareQuick();
        quickFloor_ = LeastScoreReaching(s_.lowCutoff, L_);
        passFloor_ = LeastScoreReaching(s_.cutoff, L_);
        boundPrepared_ = false;
        boundField_ = ~std::uint32_t{0};
        if constexpr (Alt) {
            listed_.clear();
        }
        for (int j = 0; j < nb_; ++j) {
            EvaluateBlock(j, holder_.FieldValue(holderRecord_, static_cast<std::uint32_t>(j)));
        }
        for (int k = 0; k < L_; ++k) {
            if (store1_.Field(static_cast<std::uint32_t>(nb_ + k)).blocking == 1 && !missing2_[k]) {
                EvaluateBlock(nb_ + k, x_[k]);
            }
        }
        if constexpr (!Alt) {
            if (haveBest_) {
                pairs_.push_back(best_);
            }
        }
    }

private:
    void EvaluateBlock(int field, std::string_view key) {
        const auto f = static_cast<std::uint32_t>(field);
        const BlockList& blocks = store1_.Field(f).blocks;
        if (blocks.empty()) {
            return;
        }
        std::int32_t start = 0;
        std::int32_t end = 0;
        if (tables_) {
            if (!tables_->FindBlockOf(f, key, store1_, start, end)) {
                return;
            }
        } else {
            const std::int32_t b = FindBlock(key, blocks, 0, blocks.size() - 1);
            if (b < 0) {
                return;
            }
            start = store1_.BlockStart(b, f);
            end = blocks[b].end;
        }
        blockField_ = f;
        if (outcomes_) {
            WalkBlock(f, start, end);
            return;
        }
        if (const char* clustered = store1_.ClusteredRecords(f)) {
            const std::size_t size = store1_.RecordSize();
            for (std::int32_t p = start; p < end; ++p) {
                position_ = p;
                Evaluate(static_cast<std::uint32_t>(store1_.SortedRecord(f, p)),
                         clustered + static_cast<std::size_t>(p) * size);
            }
            return;
        }
        for (std::int32_t p = start; p < end; ++p) {
            if (p + kPrefetchDistance < end) {
                Prefetch(store1_.SortedRecord(f, p + kPrefetchDistance));
            }
            const auto r = static_cast<std::uint32_t>(store1_.SortedRecord(f, p));
            position_ = p;
            Evaluate(r, store1_.RecordData(r));
        }
    }

    // Candidates lie scattered over the store, so reading their values waits on memory; asking for a later
    // candidate's record early overlaps those waits. A hint only: an address past the store is never read.
    static constexpr std::int32_t kPrefetchDistance = 8;
    void Prefetch(std::int32_t r) const {
        const std::size_t size = store1_.RecordSize();
        const char* record = store1_.RecordData(static_cast<std::uint32_t>(r));
        for (std::size_t line = 0; line < size; line += 64) {
            __builtin_prefetch(record + line);
        }
    }

    void PrepareQuick() {
        wideLengths_ = store1_.WideLengths();
        crossPacked_ =
            last_ >= 0 && first_ >= 0 && ownLast_.Pack(x_[last_], false) && ownFirst_.Pack(x_[first_], false);
        swapKeysOwn_ = Kind == ScorerKind::Best && crossPacked_ && !FoldSensitive(x_[last_]) &&
                       !FoldSensitive(x_[first_]);
        quickFields_ = quick_;
        for (int k = 0; k < L_; ++k) {
            QuickField& q = quick_[k];
            const auto f = static_cast<std::uint32_t>(nb_ + k);
            q.offset = store1_.SlotOffset(f);
            const bool count = k == ssn_ || k == birth_;
            if (missing2_[k]) {
                q.kind = QuickKind::Skipped;
            } else if (q.x.Pack(x_[k], !count)) {
                q.kind = count ? QuickKind::Count : QuickKind::Equal;
            } else {
                q.kind = count ? QuickKind::CountBytes : QuickKind::EqualBytes;
            }
            std::string_view missing[kMaxMissing];
            q.numMissing = QuickMissingValues(s_, static_cast<int>(f), k, missing);
            q.missingPacked = true;
            for (int i = 0; i < q.numMissing; ++i) {
                q.missingPacked = q.missing[i].Pack(missing[i], false) && q.missingPacked;
            }
            if (!q.missingPacked) {
                missing1_[k] = MissingValueTest(k, MissingValueTest::Side::File1);
            }
        }
        // The table of outcomes, when made for these fields: fields missing in the scored record start out
        // missing, the others unknown until compared.
        outcomes_ = tables_ ? tables_->QuickOutcomes(static_cast<int>(Kind), L_) : nullptr;
        if (outcomes_) {
            quickStart_ = 0;
            numQuickOrder_ = 0;
            for (int i = 0; i < L_; ++i) {
                const int k = tables_->QuickOrder(i);
                if (quick_[k].kind != QuickKind::Skipped) {
                    quickStart_ |= std::uint32_t{kQuickUnknown} << (2 * k);
                    PrepareStep(k, steps_[numQuickOrder_++]);
                }
            }
        }
    }

    void PrepareStep(int k, QuickStep& step) const {
        const QuickField& q = quick_[k];
        // Set member by member: the step is prepared for every scored record.
        step.kind = QuickStep::Other;
        step.k = k;
        step.shift = static_cast<std::uint32_t>(2 * k);
        step.lengthAt = static_cast<std::uint32_t>(nb_ + k);
        step.offset = q.offset;
        step.keyKind = tables_->QuickKeyKind(k);
        step.keyBytes = static_cast<std::uint8_t>(tables_->QuickKeyBytes(k));
        if (step.keyKind == LinkScoringTables::KeyKind::Ids) {
            step.id = 0; // looked up when first needed
        } else if (step.keyKind == LinkScoringTables::KeyKind::Digits) {
            step.digits = quick::DigitProbe(x_[k], step.keyBytes == 4 ? 8 : 16);
        }
        bool fast =
            !wideLengths_ && q.missingPacked && (q.kind == QuickKind::Equal || q.kind == QuickKind::Count);
        fast = fast && q.numMissing <= QuickStep::kMissing;
        for (int i = 0; i < QuickStep::kMissing; ++i) {
            step.missing[i] = 0;
            step.missingSize[i] = ~0u;
        }
        for (int i = 0; i < q.numMissing && fast; ++i) {
            fast = q.missing[i].size <= 8;
            step.missing[i] = q.missing[i].w[0];
            step.missingSize[i] = static_cast<std::uint32_t>(q.missing[i].size);
        }
        if (!fast) {
            return; // QuickStateFast compares it
        }
        step.kind = q.kind == QuickKind::Equal ? QuickStep::Equal : QuickStep::Count;
        step.hasMissing = q.numMissing > 0;
        step.fold = step.kind == QuickStep::Equal ? ~std::uint64_t{0} : 0;
        step.words = static_cast<std::uint8_t>(q.x.words);
        step.size = static_cast<std::uint32_t>(q.x.size);
        for (int j = 0; j < packed::kMaxWords; ++j) {
            step.x[j] = q.x.w[j];
            step.keep[j] = packed::PrefixMask(q.x.size, j);
        }
    }

    // The state of a step's field in the record at `record`: as QuickStateOf finds it.
    std::uint32_t StepState(const QuickStep& step, const char* record) const {
        if (step.kind == QuickStep::Other) {
            return QuickStateFast(step.k, record);
        }
        const std::uint32_t n = static_cast<unsigned char>(record[step.lengthAt]);
        const char* v = record + step.offset;
        const std::uint64_t first = packed::Word(v);
        bool missing = n == 0;
        if (step.hasMissing) {
            const std::uint64_t head = first & packed::kKeep[n > 8 ? 8 : n];
            missing = missing || (n == step.missingSize[0] && head == step.missing[0]) ||
                      (n == step.missingSize[1] && head == step.missing[1]);
        }
        // The first word settles most values: Equal compares it folded, Count counts its mismatching bytes up
        // to the end of the shorter value (packed::SameAsFolded and packed::Mismatches).
        const std::uint32_t shared = std::min(step.size, n);
        const std::uint64_t y = (packed::FoldWord(first) & step.fold) | (first & ~step.fold);
        const std::uint64_t differ = (y ^ step.x[0]) & packed::kKeep[shared < 8 ? shared : 8];
        const int count = static_cast<int>(step.size - shared) + packed::NonzeroBytes(differ);
        bool agrees = step.kind == QuickStep::Equal ? n == step.size && differ == 0 : count < 3;
        if (agrees && step.words > 1) {
            agrees = RestAgrees(step, v, shared, count);
        }
        return missing ? std::uint32_t{kQuickMissing} : kQuickDisagrees - (agrees ? 1u : 0u);
    }

    // StepState's test of the words after the first, when the first agreed.
    static bool RestAgrees(const QuickStep& step, const char* v, std::uint32_t shared, int count) {
        if (step.kind == QuickStep::Equal) {
            std::uint64_t differ = 0;
            for (int j = 1; j < step.words; ++j) {
                differ |= (packed::FoldWord(packed::Word(v + 8 * j)) & step.keep[j]) ^ step.x[j];
            }
            return differ == 0;
        }
        for (int j = 1; j < step.words && count < 3; ++j) {
            count +=
                packed::NonzeroBytes((packed::Word(v + 8 * j) ^ step.x[j]) & packed::PrefixMask(shared, j));
        }
        return count < 3;
    }

    // Walks sort positions start .. end - 1 of field f with the table of outcomes, a few dozen records at a
    // time: each field in the table's order is compared for the records whose states found so far leave an
    // outcome open, from the field's keys when the tables hold them, else from the records; the records left
    // are scored in order.
    void WalkBlock(std::uint32_t f, std::int32_t start, std::int32_t end) {
        clustered_ = store1_.ClusteredRecords(f);
        swapKeys_ = false;
        if (swapKeysOwn_ && tables_->QuickKeyKind(last_) == LinkScoringTables::KeyKind::Ids &&
            tables_->QuickKeyKind(first_) == LinkScoringTables::KeyKind::Ids) {
            lastKeys_ = tables_->QuickKeys(f, last_);
            firstKeys_ = tables_->QuickKeys(f, first_);
            lastKeyBytes_ = tables_->QuickKeyBytes(last_);
            firstKeyBytes_ = tables_->QuickKeyBytes(first_);
            swapKeys_ = lastKeys_ && firstKeys_;
            lastIds_ = &tables_->FoldedValues(last_);
            firstIds_ = &tables_->FoldedValues(first_);
        }
        for (int i = 0; i < numQuickOrder_; ++i) {
            steps_[i].keys = tables_->QuickKeys(f, steps_[i].k);
        }
        numNameOrders_ = 0;
        for (const int k : {last_, first_}) {
            if (k >= 0 && tables_->InBlockOrder(f, k) != nullptr) {
                nameOrders_[numNameOrders_++] = k;
            }
        }
        // Three chunks in flight, so that what a chunk's records are read for has been asked for while
        // the next chunks were filtered: chunk c is filtered (and the names' values of its records left
        // asked for) while chunk c - 1 is tested by those values (and its records left asked for) and
        // chunk c - 2 is scored. The chunks are scored in order; filtering depends on no score.
        Chunk chunks[3];
        int c = 0;
        AskKeys(start, end);
        AskKeys(start + kChunk, end);
        for (std::int64_t base = start; base < end + std::int64_t{2 * kChunk};
             base += kChunk, c = c == 2 ? 0 : c + 1) {
            if (base < end) {
                if (base + 2 * kChunk < end) {
                    AskKeys(static_cast<std::int32_t>(base + 2 * kChunk), end);
                }
                FilterChunk(static_cast<std::int32_t>(base),
                            static_cast<int>(std::min<std::int64_t>(kChunk, end - base)), chunks[c]);
            }
            const std::int64_t tested = base - kChunk;
            if (tested >= start && tested < end) {
                TestChunk(chunks[c == 0 ? 2 : c - 1]);
            }
            const std::int64_t scored = base - 2 * kChunk;
            if (scored >= start && scored < end) {
                ScoreChunk(f, chunks[c == 2 ? 0 : c + 1]);
            }
        }
    }

    static constexpr int kChunk = 64;

    // Asks for the keys of the chunk from sort position base (below end) of every field compared by its
    // keys: each walk starts on keys that no walk read lately.
    void AskKeys(std::int32_t base, std::int32_t end) const {
        if (base >= end) {
            return;
        }
        const auto n = static_cast<std::size_t>(std::min<std::int32_t>(kChunk, end - base));
        for (int i = 0; i < numQuickOrder_; ++i) {
            const QuickStep& step = steps_[i];
            if (step.keys) {
                const std::uint8_t* from = step.keys + static_cast<std::size_t>(base) * step.keyBytes;
                const std::size_t bytes = n * step.keyBytes;
                for (std::size_t line = 0; line < bytes; line += 64) {
                    __builtin_prefetch(from + line);
                }
                __builtin_prefetch(from + bytes - 1);
            }
        }
    }

    // The records of a chunk still open: at sort positions base + live[j], with the states patterns[j],
    // and the numbers of their names' values when the swapped-name test is to be read from them.
    struct Chunk {
        std::int32_t base = 0;
        int count = 0;
        std::uint8_t live[kChunk];
        std::uint32_t patterns[kChunk];
        std::uint32_t ids[kChunk][2];
    };

    // Compares the fields of the `count` records from sort position base, keeping those whose outcome
    // stays open.
    void FilterChunk(std::int32_t base, int count, Chunk& chunk) {
        std::uint8_t* live = chunk.live;
        std::uint32_t* patterns = chunk.patterns;
        chunk.base = base;
        if (numQuickOrder_ == 0) {
            for (int j = 0; j < count; ++j) {
                live[j] = static_cast<std::uint8_t>(j);
                patterns[j] = quickStart_;
            }
            chunk.count = count;
            return;
        }
        // The first field for every record. While a step rules out many records the next is compared only
        // for those left; when most are left, the remaining fields are compared for every record, in loops
        // without a list of records, and the outcome looked up once, on the whole pattern (which is 0
        // exactly when one of the patterns on the way there is).
        const int n = count;
        for (int j = 0; j < n; ++j) {
            patterns[j] = quickStart_;
        }
        AddStates(steps_[0], base, n, patterns);
        int open = 0;
        for (int j = 0; j < n; ++j) {
            open += outcomes_[patterns[j]] != 0 ? 1 : 0;
        }
        int i = 1;
        if (4 * open < 3 * n) {
            count = 0;
            for (int j = 0; j < n; ++j) {
                live[count] = static_cast<std::uint8_t>(j);
                patterns[count] = patterns[j];
                count += outcomes_[patterns[j]] != 0 ? 1 : 0;
            }
            int before = n; // the records the last step compared
            for (; i < numQuickOrder_ && count > 0 && 4 * count < 3 * before; ++i) {
                before = count;
                count = Filter<Pass::Keep>(steps_[i], base, live, patterns, count);
            }
            if (i < numQuickOrder_ && count > 0) {
                for (; i < numQuickOrder_; ++i) {
                    Filter<Pass::Add>(steps_[i], base, live, patterns, count);
                }
                int kept = 0;
                for (int j = 0; j < count; ++j) {
                    live[kept] = live[j];
                    patterns[kept] = patterns[j];
                    kept += outcomes_[patterns[j]] != 0 ? 1 : 0;
                }
                count = kept;
            }
        } else {
            for (; i < numQuickOrder_; ++i) {
                AddStates(steps_[i], base, n, patterns);
            }
            count = 0;
            for (int j = 0; j < n; ++j) {
                live[count] = static_cast<std::uint8_t>(j);
                patterns[count] = patterns[j];
                count += outcomes_[patterns[j]] != 0 ? 1 : 0;
            }
        }
        chunk.count = count;
        if (swapKeys_) {
            AskNames(chunk);
        }
    }

    // Drops the records of the chunk that the swapped-name test rules out by their names' keys, then asks
    // for the records left.
    void TestChunk(Chunk& chunk) const {
        if (swapKeys_) {
            KeepReachingByKeys(chunk);
        }
        if (!clustered_) {
            return;
        }
        const std::size_t size = store1_.RecordSize();
        for (int j = 0; j < chunk.count; ++j) {
            const std::int32_t p = chunk.base + chunk.live[j];
            const char* record = clustered_ + static_cast<std::size_t>(p) * size;
            for (std::size_t line = 0; line < size; line += 64) {
                __builtin_prefetch(record + line);
            }
            __builtin_prefetch(record + size - 1);
            // and the name weights that the bound of the full score reads
            for (int i = 0; i < numNameOrders_; ++i) {
                tables_->PrefetchNameWeight(blockField_, nameOrders_[i], p);
            }
        }
    }

    // Scores the records left in the chunk, in order.
    void ScoreChunk(std::uint32_t f, const Chunk& chunk) {
        for (int j = 0; j < chunk.count; ++j) {
            const std::int32_t p = chunk.base + chunk.live[j];
            const char* record = RecordAt(p);
            position_ = p;
            pattern_ = chunk.patterns[j];
            if (PatternReaches(record)) {
                QuickScoreOfPattern(record); // the values, states and weights the full score starts from
                Score([&] { return static_cast<std::uint32_t>(store1_.SortedRecord(f, p)); });
            }
        }
    }

    // Reads the numbers of the names' values of the records whose outcome the swapped-name test alone
    // decides (Best, neither name agreeing), and asks for the values, so that the waits overlap.
    void AskNames(Chunk& chunk) const {
        for (int j = 0; j < chunk.count; ++j) {
            const std::uint8_t outcome = outcomes_[chunk.patterns[j]];
            const std::int32_t p = chunk.base + chunk.live[j];
            const bool test = outcome == 1 || outcome == 2;
            chunk.ids[j][0] = test ? KeyAt(lastKeys_, lastKeyBytes_, p) : 0;
            chunk.ids[j][1] = test ? KeyAt(firstKeys_, firstKeyBytes_, p) : 0;
            if (chunk.ids[j][0] != 0 && chunk.ids[j][1] != 0) {
                lastIds_->Prefetch(chunk.ids[j][0]);
                firstIds_->Prefetch(chunk.ids[j][1]);
            }
        }
    }

    // Keeps, in order, the records of the chunk that may reach the quick floor: drops those whose names'
    // folded values prove that the swapped-name test fails. Folding the file-1 name changes no comparison
    // with an own name that holds no byte 0x21 to 0x3a or 0x81 to 0x9a (swapKeys_ is set only then): such a
    // byte is the only one that is 32 apart from a letter of one case and not of the other.
    void KeepReachingByKeys(Chunk& chunk) const {
        int kept = 0;
        for (int j = 0; j < chunk.count; ++j) {
            chunk.live[kept] = chunk.live[j];
            chunk.patterns[kept] = chunk.patterns[j];
            const std::uint32_t lastId = chunk.ids[j][0];
            const std::uint32_t firstId = chunk.ids[j][1];
            // Missing, unread or not decided by the test: PatternReaches reads the record
            bool reaches = true;
            if (lastId != 0 && firstId != 0) {
                const std::uint64_t* yLast = lastIds_->Words(lastId);
                const std::uint64_t* yFirst = firstIds_->Words(firstId);
                const bool swapped = MismatchesNoCase(ownLast_, yFirst, firstIds_->SizeOf(yFirst)) < 3 &&
                                     MismatchesNoCase(ownFirst_, yLast, lastIds_->SizeOf(yLast)) < 3;
                reaches = ((outcomes_[chunk.patterns[j]] >> (swapped ? 1 : 0)) & 1) != 0;
            }
            kept += reaches ? 1 : 0;
        }
        chunk.count = kept;
    }

    // packed::MismatchesNoCase of words read in place.
    [[gnu::always_inline]] static int MismatchesNoCase(const packed::PackedValue& x, const std::uint64_t* y,
                                                       std::size_t ySize) {
        const std::size_t shared = std::min(x.size, ySize);
        int count = 0;
        for (int j = 0; j < x.words; ++j) {
            count +=
                packed::HighBits(packed::CaseMismatchBytes(x.w[j], y[j]) & packed::PrefixMask(shared, j));
        }
        return count;
    }

    static std::uint32_t KeyAt(const std::uint8_t* keys, int bytes, std::int32_t p) {
        const std::uint8_t* at = keys + static_cast<std::size_t>(p) * static_cast<std::size_t>(bytes);
        return bytes == 1 ? *at : bytes == 2 ? Load<std::uint16_t>(at) : Load<std::uint32_t>(at);
    }

    // Whether an own name holds a byte that the folding of the other name's letters could make 32 apart
    // from it or no longer so.
    static bool FoldSensitive(std::string_view name) {
        return std::any_of(name.begin(), name.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return (u >= 0x21 && u <= 0x3a) || (u >= 0x81 && u <= 0x9a);
        });
    }

    // The record at sort position p of the field walked.
    const char* RecordAt(std::int32_t p) const {
        if (clustered_) {
            return clustered_ + static_cast<std::size_t>(p) * store1_.RecordSize();
        }
        return store1_.RecordData(static_cast<std::uint32_t>(store1_.SortedRecord(blockField_, p)));
    }

    // Adds one step's field states of the n records from sort position base to their patterns.
    void AddStates(QuickStep& step, std::int32_t base, int n, std::uint32_t* patterns) const {
        using Keys = LinkScoringTables::KeyKind;
        if (step.keys && step.keyKind == Keys::Ids) {
            PrepareId(step);
            const std::uint8_t* keys = step.keys + static_cast<std::size_t>(base) * step.keyBytes;
            switch (step.keyBytes) {
            case 1:
                AddIdStates<std::uint8_t>(step, keys, n, patterns);
                return;
            case 2:
                AddIdStates<std::uint16_t>(step, keys, n, patterns);
                return;
            default:
                AddIdStates<std::uint32_t>(step, keys, n, patterns);
                return;
            }
        }
        if (step.keys && step.keyKind == Keys::Digits) {
            if (step.keyBytes == 4) {
                AddDigitStates<std::uint32_t>(step, base, n, patterns);
            } else {
                AddDigitStates<std::uint64_t>(step, base, n, patterns);
            }
            return;
        }
        for (int j = 0; j < n; ++j) {
            patterns[j] -= (kQuickUnknown - StepState(step, RecordAt(base + j))) << step.shift;
        }
    }

    // The scored value's number, looked up when first needed; a value longer than any key's cannot be one
    // of them.
    void PrepareId(QuickStep& step) const {
        if (step.id == 0) {
            const QuickField& q = quick_[step.k];
            step.id = q.kind == QuickKind::Equal ? tables_->FoldedId(step.k, q.x) : 0;
            step.id = step.id == 0 ? ~std::uint32_t{0} : step.id;
        }
    }

    // Loops of few operations a record, which the compiler may carry out for several records at once.
    // A number that no value has narrows to one that no key holds: keys of 1 and 2 bytes number fewer
    // values than their largest number.
    template <typename T>
    static void AddIdStates(const QuickStep& step, const std::uint8_t* __restrict keys, int n,
                            std::uint32_t* __restrict patterns) {
        const auto id = static_cast<T>(step.id);
        const std::uint32_t shift = step.shift;
        for (int j = 0; j < n; ++j) {
            const T key = Load<T>(keys + static_cast<std::size_t>(j) * sizeof(T));
            // kQuickUnknown - state: 3 missing, 2 agreeing, 1 disagreeing
            const std::uint32_t less = 1u + (key == id ? 1u : 0u) + (key == 0 ? 2u : 0u);
            patterns[j] -= less << shift;
        }
    }

    template <typename T>
    void AddDigitStates(const QuickStep& step, std::int32_t base, int n, std::uint32_t* patterns) const {
        const std::uint8_t* __restrict keys = step.keys + static_cast<std::size_t>(base) * sizeof(T);
        std::uint32_t* __restrict out = patterns;
        const std::uint32_t shift = step.shift;
        const auto key = [keys](int j) { return Load<T>(keys + static_cast<std::size_t>(j) * sizeof(T)); };
        const quick::DigitProbe probe = step.digits;
        // The codes as keyed: of 4 bytes, the low half of the code, whose high half is all ones.
        constexpr auto kNone = static_cast<T>(quick::kNoDigits);
        constexpr auto kUnread = static_cast<T>(quick::kUnread);
        T unread = 0;
        if constexpr (sizeof(T) == 8) {
            // The halves of each code, in 32-bit operations
            constexpr auto kUnreadLow = static_cast<std::uint32_t>(quick::kUnread);
            constexpr auto kUnreadHigh = static_cast<std::uint32_t>(quick::kUnread >> 32);
            std::uint32_t unreadHalves = 0;
            for (int j = 0; j < n; ++j) {
                const auto lo = Load<std::uint32_t>(keys + 8 * static_cast<std::size_t>(j));
                const auto hi = Load<std::uint32_t>(keys + 8 * static_cast<std::size_t>(j) + 4);
                unreadHalves |= lo == kUnreadLow && hi == kUnreadHigh ? 1u : 0u;
                const std::uint32_t compared = probe.FewerThan3Halves(lo, hi) ? 2u : 1u;
                const bool none = (lo & hi) == ~std::uint32_t{0};
                out[j] -= (none ? 3u : compared) << shift; // kQuickUnknown - state
            }
            unread = unreadHalves;
        } else {
            for (int j = 0; j < n; ++j) {
                const T code = key(j);
                unread |= code == kUnread ? 1 : 0;
                const std::uint32_t compared = probe.FewerThan3Of<T>(code) ? 2u : 1u;
                const std::uint32_t less = code == kNone ? 3u : compared; // kQuickUnknown - state
                out[j] -= less << shift;
            }
        }
        if (unread == 0) [[likely]] {
            return;
        }
        // A value that its code does not hold: its state from the record, in place of the one counted
        for (int j = 0; j < n; ++j) {
            if (key(j) == kUnread) {
                const bool fewer =
                    sizeof(T) == 8 ? probe.FewerThan3Halves(static_cast<std::uint32_t>(quick::kUnread),
                                                            static_cast<std::uint32_t>(quick::kUnread >> 32))
                                   : probe.FewerThan3Of<T>(kUnread);
                const std::uint32_t counted = fewer ? 2u : 1u;
                patterns[j] += counted << shift;
                patterns[j] -= (kQuickUnknown - StepState(step, RecordAt(base + j))) << shift;
            }
        }
    }

    // How Filter passes over the records left after the first step: keeping those whose outcome stays
    // open, or only adding the field's states to the patterns of all `count` records.
    enum class Pass { Keep, Add };

    // Compares one step's field for the `count` records at positions base + live[j], whose patterns so far
    // are patterns[j]; keeps, in order, those whose outcome stays open (except in an Add pass) and returns
    // how many.
    template <Pass P>
    int Filter(QuickStep& step, std::int32_t base, std::uint8_t* live, std::uint32_t* patterns,
               int count) const {
        using Keys = LinkScoringTables::KeyKind;
        if (step.keys && step.keyKind == Keys::Ids) {
            PrepareId(step);
            switch (step.keyBytes) {
            case 1:
                return FilterIds<P, std::uint8_t>(step, base, live, patterns, count);
            case 2:
                return FilterIds<P, std::uint16_t>(step, base, live, patterns, count);
            default:
                return FilterIds<P, std::uint32_t>(step, base, live, patterns, count);
            }
        }
        if (step.keys && step.keyKind == Keys::Digits) {
            return step.keyBytes == 4 ? FilterDigits<P, std::uint32_t>(step, base, live, patterns, count)
                                      : FilterDigits<P, std::uint64_t>(step, base, live, patterns, count);
        }
        return FilterBy<P>(step, live, patterns, count,
                           [&](int i) { return StepState(step, RecordAt(base + i)); });
    }

    template <Pass P, typename StateOf>
    int FilterBy(const QuickStep& step, std::uint8_t* live, std::uint32_t* patterns, int count,
                 const StateOf& stateOf) const {
        if constexpr (P == Pass::Add) {
            for (int j = 0; j < count; ++j) {
                patterns[j] -= (kQuickUnknown - stateOf(live[j])) << step.shift;
            }
            return count;
        }
        int kept = 0;
        for (int j = 0; j < count; ++j) {
            const std::uint8_t i = live[j];
            const std::uint32_t pattern = patterns[j] - ((kQuickUnknown - stateOf(i)) << step.shift);
            live[kept] = i;
            patterns[kept] = pattern;
            kept += outcomes_[pattern] != 0 ? 1 : 0;
        }
        return kept;
    }

    template <Pass P, typename T>
    int FilterIds(const QuickStep& step, std::int32_t base, std::uint8_t* live, std::uint32_t* patterns,
                  int count) const {
        const std::uint8_t* keys = step.keys + static_cast<std::size_t>(base) * sizeof(T);
        return FilterBy<P>(step, live, patterns, count, [&](int i) {
            const std::uint32_t id = Load<T>(keys + i * sizeof(T));
            const std::uint32_t disagrees = id != step.id ? 1 : 0;
            return id == 0 ? std::uint32_t{kQuickMissing} : kQuickAgrees + disagrees;
        });
    }

    template <Pass P, typename T>
    int FilterDigits(const QuickStep& step, std::int32_t base, std::uint8_t* live, std::uint32_t* patterns,
                     int count) const {
        const std::uint8_t* keys = step.keys + static_cast<std::size_t>(base) * sizeof(T);
        return FilterBy<P>(step, live, patterns, count, [&](int i) {
            const T key = Load<T>(keys + i * sizeof(T));
            const std::uint64_t code = sizeof(T) == 4 ? quick::WidenDigitCode(static_cast<std::uint32_t>(key))
                                                      : static_cast<std::uint64_t>(key);
            if (code == quick::kUnread) [[unlikely]] {
                return StepState(step, RecordAt(base + i));
            }
            const std::uint32_t disagrees = step.digits.FewerThan3(code) ? 0 : 1;
            return code == quick::kNoDigits ? std::uint32_t{kQuickMissing} : kQuickAgrees + disagrees;
        });
    }

    // Scores file-1 record r, whose bytes are at `record`, without the table of outcomes.
    void Evaluate(std::uint32_t r, const char* record) {
        if (QuickScore(record) < quickFloor_) { // score / L_ < lowCutoff
            return;
        }
        Score([r] { return r; });
    }

    // The full score of the file-1 record numbered recordOf(), whose values and quick states are read,
    // unless it is proved that the score could change nothing. The number, which a walk reads from the
    // sort index, is read only past the bound.
    template <typename RecordOf> void Score(const RecordOf& recordOf) {
        cheapKnown_ = false;
        if (BoundApplies() && CannotMatter()) {
            return;
        }
        const std::uint32_t r = recordOf();
        if constexpr (!Alt) {
            if (haveBest_ && r == best_.file1Record) {
                return; // reached again through another block: the same score, which does not beat itself
            }
        }
        if constexpr (Alt) {
            if (std::find(listed_.begin(), listed_.end(), r) != listed_.end()) {
                return;
            }
        }
        const double score = FullScore();
        const bool passes = score / L_ >= s_.cutoff;
        if constexpr (Alt) {
            if (passes) {
                pairs_.push_back({file2Record_, r, score});
                listed_.push_back(r);
            }
        } else {
            if (passes && score > bestScore_) {
                best_ = {file2Record_, r, score};
                bestScore_ = score;
                haveBest_ = true;
            }
        }
    }

    // Whether the quick score of the record whose fields' states are pattern_ reaches quickFloor_, when
    // the table of outcomes leaves it open.
    bool PatternReaches(const char* record) {
        const std::uint8_t outcome = outcomes_[pattern_];
        if (outcome == 3 || outcome == 0) { // 0 only when no field was compared
            return outcome == 3;
        }
        // Only the swapped-name test decides (Best, neither name agreeing): it reads both names, compared
        // or not.
        y_[last_] = store1_.ValueIn(record, static_cast<std::uint32_t>(nb_ + last_));
        y_[first_] = store1_.ValueIn(record, static_cast<std::uint32_t>(nb_ + first_));
        const int swapped = SwappedNamesAgree() ? 1 : 0;
        return ((outcome >> swapped) & 1) != 0;
    }

    // The quick score's state of linking field k of the file-1 record at `record`, whose value it puts in y.
    std::uint8_t QuickStateOf(int k, const char* record, std::string_view& y) const {
        const QuickField& q = quickFields_[k];
        const auto f = static_cast<std::uint32_t>(nb_ + k);
        const char* v = record + q.offset;
        const std::size_t n =
            wideLengths_ ? store1_.ValueIn(record, f).size() : static_cast<unsigned char>(record[f]);
        y = std::string_view(v, n);
        if (q.kind == QuickKind::Skipped || n == 0) {
            return kQuickMissing;
        }
        if (q.missingPacked) {
            for (int i = 0; i < q.numMissing; ++i) {
                if (packed::SameAs(q.missing[i], v, n)) {
                    return kQuickMissing;
                }
            }
        } else if (missing1_[k](y)) {
            return kQuickMissing;
        }
        return Agrees(q, k, v, n) ? kQuickAgrees : kQuickDisagrees;
    }

    bool Agrees(const QuickField& q, int k, const char* v, std::size_t n) const {
        switch (q.kind) {
        case QuickKind::Count:
            return packed::Mismatches(q.x, v, n) < 3;
        case QuickKind::CountBytes:
            return CountMismatches(x_[k], std::string_view(v, n)) < 3;
        case QuickKind::Equal:
            return packed::SameAsFolded(q.x, v, n);
        default:
            return EqualNoCase(x_[k], std::string_view(v, n));
        }
    }

    // QuickStateOf without the value, with few branches: for the walk over a block.
    std::uint32_t QuickStateFast(int k, const char* record) const {
        const QuickField& q = quickFields_[k];
        const auto f = static_cast<std::uint32_t>(nb_ + k);
        const char* v = record + q.offset;
        const std::size_t n =
            wideLengths_ ? store1_.ValueIn(record, f).size() : static_cast<unsigned char>(record[f]);
        bool missing = n == 0;
        if (q.missingPacked) {
            for (int i = 0; i < q.numMissing; ++i) {
                missing |= packed::SameAs(q.missing[i], v, n);
            }
        } else {
            missing = missing1_[k](std::string_view(v, n));
        }
        const std::uint32_t agrees = Agrees(q, k, v, n) ? 1 : 0;
        return missing ? std::uint32_t{kQuickMissing} : kQuickDisagrees - agrees;
    }

    // QuickScore of a record whose pattern WalkBlock found whole.
    double QuickScoreOfPattern(const char* record) {
        std::uint8_t states[kMaxLinkFields] = {};
        for (int k = 0; k < L_; ++k) {
            y_[k] = store1_.ValueIn(record, static_cast<std::uint32_t>(nb_ + k));
            states[k] = static_cast<std::uint8_t>((pattern_ >> (2 * k)) & 3);
            skip_[k] = states[k] == kQuickMissing;
            quickAgrees_[k] = states[k] == kQuickAgrees;
        }
        return QuickTotal<Kind>(s_, L_, roles_, a_, d_, states, w_, agree_,
                                [this] { return SwappedNamesAgree(); });
    }

    // The first-stage score: each linking field agrees or not by a plain comparison. Also reads the
    // record's linking values and which of them are missing, for the full score.
    double QuickScore(const char* record) {
        std::uint8_t states[kMaxLinkFields] = {};
        for (int k = 0; k < L_; ++k) {
            states[k] = QuickStateOf(k, record, y_[k]);
            skip_[k] = states[k] == kQuickMissing;
            quickAgrees_[k] = states[k] == kQuickAgrees;
        }
        return QuickTotal<Kind>(s_, L_, roles_, a_, d_, states, w_, agree_,
                                [this] { return SwappedNamesAgree(); });
    }

    // The quick score's test of last and first names given the other way round.
    bool SwappedNamesAgree() const {
        if (crossPacked_) {
            return packed::MismatchesNoCase(ownLast_, y_[first_].data(), y_[first_].size()) < 3 &&
                   packed::MismatchesNoCase(ownFirst_, y_[last_].data(), y_[last_].size()) < 3;
        }
        return CountMismatchesNoCase(x_[last_], y_[first_]) < 3 &&
               CountMismatchesNoCase(x_[first_], y_[last_]) < 3;
    }

    double FullScore() {
        double score = 0.0;
        lastWeight_ = firstWeight_ = middleWeight_ = 0.001;
        for (int k = 0; k < L_; ++k) {
            if (skip_[k]) {
                continue;
            }
            const MatchFieldParams& params = s_.matchParams[k];
            const int role = s_.fields[nb_ + k].role;
            // CannotMatter may have worked out the cheap fields' weights already: the very same numbers.
            const bool known = cheapKnown_ && class_[k] != FieldClass::Name &&
                               (class_[k] != FieldClass::Costly || costlyKnown_[k]);
            if (params.method == 0) {
                score += known ? known_[k] : ExactWeight(k);
            } else if (role == kRoleLastName || role == kRoleFirstName) {
                score += NameWeight(k, role);
            } else if (role == kRoleMiddleName) {
                const double weight = known ? known_[k] : MiddleWeight(k);
                middleWeight_ = weight;
                if constexpr (!Alt) {
                    w_[k] = weight;
                }
                score += weight;
            } else {
                w_[k] = known ? known_[k] : MethodWeight(k);
                score += w_[k];
            }
        }
        if constexpr (InMemory) {
            return score + SwappedNamesInMemory();
        }
        score += SwappedNames();
        return ListCorrection(score);
    }

    double MiddleWeight(int k) const {
        const int c = CompareMiddleNames(x_[k], y_[k]);
        return c == 0 ? a_[k] : c == 1 ? d_[k] : c == 2 ? 0.8 * a_[k] : 0.0;
    }

    // The weight by its method of a field without a name role.
    double MethodWeight(int k) {
        return EqualByQuick(k) ? (quickAgrees_[k] ? methodWeights_[k].agree : methodWeights_[k].disagree)
                               : CachedByMethod(k, y_[k], k, static_cast<std::size_t>(k));
    }

    // A method-0 field: exact agreement, weighted by the value's rarity in file 1 when value-specific.
    double ExactWeight(int k) const {
        if (!EqualNoCase(x_[k], y_[k])) {
            return d_[k];
        }
        const StoreField& field = store1_.Field(static_cast<std::uint32_t>(nb_ + k));
        if (field.valueSpecific != 1) {
            return a_[k];
        }
        const std::int32_t* count = field.valueFrequencies.Find(x_[k]);
        if (count == nullptr) {
            return a_[k];
        }
        return std::log(static_cast<double>(store1_.NumRecords()) / *count) * kLog3Factor;
    }

    // The last-name or first-name rules; records the name weight into w and returns what it adds.
    double NameWeight(int k, int role) {
        bool has = false;
        double result = 0.0;
        if (cheapKnown_ && nameKnown_[k]) {
            result = nameValue_[k]; // what NameRule gives, worked out by CannotMatter
            has = true;
        } else if (y_[k].size() <= packed::kMaxBytes) {
            bool found = false;
            NameCache::Entry& entry = nameCache_[k].Find(y_[k], found);
            if (!found) {
                entry.result = NameRule(k, role, entry.has);
            }
            result = entry.result;
            has = entry.has;
        } else {
            result = NameRule(k, role, has);
        }
        double& nameWeight = role == kRoleLastName ? lastWeight_ : firstWeight_;
        if (has) {
            nameWeight = result;
        }
        w_[k] = nameWeight;
        return has ? result : 0.0;
    }

    double CapBySsn(double weight) const { return ssn_ >= 0 ? std::min(weight, 0.8 * a_[ssn_]) : weight; }

    // FieldWeightByMethod of the upper-cased own value of field k and the upper-cased y, by the method and
    // weights of field `method`.
    double ByMethodNoCase(int k, std::string_view y, int method) {
        std::string& upper = upperOwn_[k];
        if (upper.empty() && !x_[k].empty()) {
            upper.resize(x_[k].size());
            std::transform(x_[k].begin(), x_[k].end(), upper.begin(), UpperAscii);
        }
        Buffer uy(y.size());
        return FieldWeightByMethod(upper, UpperInto(y, uy), s_.matchParams[method].method,
                                   methodWeights_[method]);
    }

    // ByMethodNoCase through cache c of the scored record, for the methods that grade by Jaro and the like:
    // SSNs, dates and exact values, compared position by position, cost less than a look-up. The caches
    // after the fields' own hold the cross weights of swapped names, by the file-1 value.
    double CachedByMethod(int k, std::string_view y, int method, std::size_t c) {
        const int m = s_.matchParams[method].method;
        if (y.size() > packed::kMaxBytes || m == kMethodSsn || m == kMethodExact || m == kMethodDate ||
            (m >= 11 && m <= 20)) {
            return ByMethodNoCase(k, y, method);
        }
        bool found = false;
        NameCache::Entry& entry = nameCache_[c].Find(y, found);
        if (!found) {
            entry.result = ByMethodNoCase(k, y, method);
        }
        return entry.result;
    }
    // Whether field k's weight by its method is settled by the quick score's state: the exact method
    // compares the upper-cased values for equality, as the quick score compares them with case ignored.
    bool EqualByQuick(int k) const {
        const QuickKind kind = quickFields_[k].kind;
        return s_.matchParams[k].method == kMethodExact &&
               (kind == QuickKind::Equal || kind == QuickKind::EqualBytes);
    }
    std::size_t CrossLastCache() const { return static_cast<std::size_t>(L_); }
    std::size_t CrossFirstCache() const { return static_cast<std::size_t>(L_) + 1; }

    // The value-specific weight of a name of field k (the field's number among all fields is nb_ + k).
    double SpecificWeight(int k, std::string_view name) const {
        return ValueSpecificWeight(holder_, store1_, name, nb_ + k, a_[k], mode_);
    }

    OwnName& Own(int k) {
        OwnName& own = own_[k];
        if (!own.ready) {
            own.split.Split(x_[k]);
            own.normalized.resize(x_[k].size());
            own.normalized.resize(NormalizeNameDigitsInto(x_[k], own.normalized.data()));
            own.specific = SpecificWeight(k, own.normalized);
            own.haveRaw = false;
            own.ready = true;
        }
        return own;
    }

    double OwnRawWeight(int k) {
        OwnName& own = Own(k);
        if (!own.haveRaw) {
            own.specificRaw = SpecificWeight(k, x_[k]);
            own.haveRaw = true;
        }
        return own.specificRaw;
    }

    double NameRule(int k, int role, bool& has) {
        const double a = a_[k];
        const double d = d_[k];
        has = true;
        OwnName& own = Own(k);
        other_.Split(y_[k]);
        const bool cx = own.split.compound;
        const bool cy = other_.compound;
        if (!cx && !cy) {
            const int r = NameContainment(x_[k], y_[k]);
            if (r == 1) {
                return 0.6 * a;
            }
            if (r >= 2 && r <= 4) {
                return 0.5 * a;
            }
            Buffer by(y_[k].size());
            const std::string_view nx = own.normalized;
            const std::string_view ny(by.data(), NormalizeNameDigitsInto(y_[k], by.data()));
            const bool known = tables_ && tables_->InBlockOrder(blockField_, k);
            double sw = std::min(own.specific, known ? tables_->NameWeightAt(blockField_, k, position_)
                                                     : SpecificWeight(k, ny));
            sw = CapBySsn(sw);
            if (role == kRoleLastName) {
                return StringComparatorWeight(nx, ny, 2, sw, nameDisagree_[k]);
            }
            if (IsNickname(nx, ny) || IsNickname(ny, nx)) {
                return 0.25 * sw;
            }
            return StringComparatorWeight(nx, ny, 3, sw, nameDisagree_[k]);
        }
        // A name without a separator passes its whole value as its first part.
        const std::string_view px = cx ? std::string_view(own.split.first) : x_[k];
        const std::string_view qx = cx ? std::string_view(own.split.second) : std::string_view();
        const std::string_view py = cy ? std::string_view(other_.first) : y_[k];
        const std::string_view qy = cy ? std::string_view(other_.second) : std::string_view();
        const int r = ClassifyNamePattern(px, qx, py, qy, cx, cy);
        switch (r) {
        case 0:
        case 122:
        case 123:
        case 132:
            return d;
        case 11:
            return role == kRoleLastName ? CapBySsn(OwnRawWeight(k)) : a;
        case 12:
            return 0.25 * a;
        case 13:
        case 31:
            return 0.5 * a;
        case 21:
        case 112:
        case 121:
            return 0.2 * a;
        case 111:
            return 0.8 * CapBySsn(OwnRawWeight(k));
        case 113:
        case 131:
            return 0.4 * a;
        default:
            has = false;
            return 0.0;
        }
    }

    // Last and first names, or first and middle names, given the other way round: what this adds.
    double SwappedNames() {
        double add = 0.0;
        if (last_ >= 0 && first_ >= 0 && lastWeight_ < 0 && firstWeight_ < 0) {
            if (EqualNoCase(x_[last_], y_[first_]) && EqualNoCase(x_[first_], y_[last_])) {
                add += a_[first_] + a_[last_] - lastWeight_ - firstWeight_;
                w_[last_] = a_[last_];
                w_[first_] = a_[first_];
            } else {
                // The cross weights count only when both are above 0: the second is not needed otherwise.
                const double crossLast = CachedByMethod(last_, y_[first_], last_, CrossLastCache());
                const double crossFirst =
                    crossLast > 0 ? CachedByMethod(first_, y_[last_], first_, CrossFirstCache()) : 0.0;
                if (crossLast > 0 && crossFirst > 0) {
                    w_[last_] = crossLast;
                    w_[first_] = crossFirst;
                    add += w_[first_] + w_[last_] - firstWeight_ - lastWeight_;
                } else {
                    w_[first_] = firstWeight_;
                    w_[last_] = lastWeight_;
                }
            }
        }
        if (first_ >= 0 && middle_ >= 0 && firstWeight_ < 0 && middleWeight_ < 0 &&
            EqualNoCase(x_[first_], y_[middle_]) && EqualNoCase(x_[middle_], y_[first_])) {
            add += a_[first_] - firstWeight_ + a_[middle_] - middleWeight_;
            w_[first_] = a_[first_];
            w_[middle_] = a_[middle_];
        }
        return add;
    }

    // As SwappedNames, without recording weights: the cross comparison counts when it beats the two name
    // weights together, and either exchange of first and last names rules out that of first and middle.
    double SwappedNamesInMemory() {
        if (last_ >= 0 && first_ >= 0 && lastWeight_ < 0 && firstWeight_ < 0) {
            if (EqualNoCase(x_[last_], y_[first_]) && EqualNoCase(x_[first_], y_[last_])) {
                return a_[first_] + a_[last_] - lastWeight_ - firstWeight_;
            }
            const double wl = CachedByMethod(last_, y_[first_], last_, CrossLastCache());
            const double wf = CachedByMethod(first_, y_[last_], first_, CrossFirstCache());
            if (wl + wf > lastWeight_ + firstWeight_) {
                return wl + wf - firstWeight_ - lastWeight_;
            }
        }
        if (first_ >= 0 && middle_ >= 0 && firstWeight_ < 0 && middleWeight_ < 0 &&
            EqualNoCase(x_[first_], y_[middle_]) && EqualNoCase(x_[middle_], y_[first_])) {
            return a_[first_] - firstWeight_ + a_[middle_] - middleWeight_;
        }
        return 0.0;
    }

    // The upper bound of the full score. A pair past the quick score changes the result only when its score
    // reaches the cutoff and (Best, InMemory) beats the record's best so far. CannotMatter works out an upper
    // bound of the full score from what costs little: the exact weights of the fields compared position by
    // position or settled by the quick score, and for the names and the fields graded by Jaro the most any
    // branch of their rules can give, given the letters the two values share. The swapped-name term and the
    // duplicate-item list correction are bounded with them. The bound and the score are sums of at most a
    // few dozen terms no larger than `size` (the sum of the terms' largest magnitudes), so their rounding
    // errors stay below 1e-15 x size; a pair is passed over only when the bound plus 1e-9 x size is still
    // short.
    enum class FieldClass : std::uint8_t { Exact0, ByQuick, Middle, Cheap, Costly, Name };
    static constexpr double kMargin = 1e-9;
    static constexpr double kJaroGap = 1e-9; // room for rounding between a Jaro ceiling and Jaro itself

    // Whether the bound serves the block being walked; prepares it for the scored record first.
    bool BoundApplies() {
        if (!boundPrepared_) {
            PrepareBound();
        }
        if (!boundRecord_) {
            return false;
        }
        if (boundField_ != blockField_) {
            // The name weights of the file-1 records are read from the tables in this block's order.
            boundField_ = blockField_;
            boundBlock_ = true;
            for (int k = 0; k < L_; ++k) {
                boundBlock_ = boundBlock_ && (class_[k] != FieldClass::Name || missing2_[k] ||
                                              tables_->InBlockOrder(blockField_, k) != nullptr);
            }
        }
        return boundBlock_;
    }

    void PrepareBound() {
        boundPrepared_ = true;
        boundRecord_ = false;
        if (!tables_ || !useFullScoreBound.load(std::memory_order_relaxed)) {
            return;
        }
        // One field a name role: the weights the swapped-name term reads are then those of these fields.
        int last = 0, first = 0, middle = 0;
        for (int k = 0; k < L_; ++k) {
            const int role = s_.fields[nb_ + k].role;
            last += role == kRoleLastName ? 1 : 0;
            first += role == kRoleFirstName ? 1 : 0;
            middle += role == kRoleMiddleName ? 1 : 0;
        }
        if (last > 1 || first > 1 || middle > 1) {
            return;
        }
        for (int k = 0; k < L_; ++k) {
            const int method = s_.matchParams[k].method;
            const int role = s_.fields[nb_ + k].role;
            FieldClass c = FieldClass::Cheap;
            if (method == 0) {
                c = FieldClass::Exact0;
            } else if (role == kRoleLastName || role == kRoleFirstName) {
                c = FieldClass::Name;
            } else if (role == kRoleMiddleName) {
                c = FieldClass::Middle;
            } else if (EqualByQuick(k)) {
                c = FieldClass::ByQuick;
            } else if (method == kMethodLastName || method == kMethodFirstName ||
                       method == kMethodGenericString || method == kMethodZipCode ||
                       method == kMethodConfirmation) {
                c = FieldClass::Costly;
            }
            class_[k] = c;
            // Every method grades between 0, its agreement and its disagreement weight.
            const MethodWeights& w = methodWeights_[k];
            methodHi_[k] = std::max({w.agree, w.disagree, 0.0});
            methodLo_[k] = std::min({w.agree, w.disagree, 0.0});
            if (c == FieldClass::Name && !missing2_[k]) {
                profile_[k].Build(Own(k).normalized);
                std::uint32_t unused = 0;
                rawLetters_[k] = jaro_ceiling::Read(x_[k], 0, 0, unused, unused).onlyLetters;
                // A name of letters alone is its own normalized name: its raw weight is the same.
                const double raw = CapBySsn(rawLetters_[k] ? Own(k).specific : OwnRawWeight(k));
                compoundHi_[k] = std::max({a_[k], d_[k], raw, 0.0});
                compoundLo_[k] = std::min({a_[k], d_[k], raw, 0.0});
                ownCompound_[k] = own_[k].split.compound;
                ownSpecific_[k] = own_[k].specific;
                const double low = method == kMethodLastName ? 0.80 : 0.75;
                for (int p = 0; p <= 4; ++p) {
                    crossLimit_[k][p] = (low - kJaroGap - 0.1 * p) / (1.0 - 0.1 * p);
                }
            }
        }
        nicknames_ = !Nicknames().empty();
        std::fill(memoSet_, memoSet_ + kMaxLinkFields, false);
        // The magnitudes of every weight but the value-specific ones (added for each pair), and of what the
        // swapped-name term adds and takes off.
        sizeConst_ = 0.0;
        for (int k = 0; k < L_; ++k) {
            fieldSize_[k] = std::max({std::abs(a_[k]), std::abs(d_[k]), methodHi_[k], -methodLo_[k],
                                      std::abs(nameDisagree_[k]), 0.001});
            if (class_[k] == FieldClass::Name && !missing2_[k]) {
                fieldSize_[k] = std::max({fieldSize_[k], compoundHi_[k], -compoundLo_[k]});
            }
            sizeConst_ += fieldSize_[k];
        }
        for (const int k : {last_, first_, middle_}) {
            if (k >= 0) {
                sizeConst_ += 4 * fieldSize_[k];
            }
        }
        listFields_ = 0;
        for (int i = 0; i < std::clamp(s_.array1Count, 0, kMaxGroupEntries); ++i) {
            listFields_ += s_.array1[i] >= 0 && s_.array1[i] < L_ ? 1 : 0;
        }
        boundRecord_ = true;
    }

    // Whether the pair read cannot change the result, whatever its full score. The fields outside the names
    // come first, then the names from their weights alone, then from their letters with the cross weights
    // of swapped names; each stage stops as soon as the bound decides.
    bool CannotMatter() {
        double rest = 0.0;        // the fields outside the name group, and the list correction
        double size = sizeConst_; // covers every weight but the value-specific ones
        double middle = 0.0;
        bool hasMiddle = false;
        const bool lastName = last_ >= 0 && !skip_[last_] && class_[last_] == FieldClass::Name;
        const bool firstName = first_ >= 0 && !skip_[first_] && class_[first_] == FieldClass::Name;
        for (int k = 0; k < L_; ++k) {
            nameKnown_[k] = false;
            if (skip_[k]) {
                continue; // adds nothing and records 0
            }
            switch (class_[k]) {
            case FieldClass::Exact0:
                known_[k] = ExactWeight(k);
                rest += known_[k];
                size += std::abs(known_[k]);
                break;
            case FieldClass::ByQuick:
            case FieldClass::Cheap:
                known_[k] = CheapWeight(k);
                rest += known_[k];
                break;
            case FieldClass::Middle:
                middle = known_[k] = MiddleWeight(k);
                hasMiddle = true;
                break;
            case FieldClass::Costly:
                costlyKnown_[k] = false;
                if (s_.matchParams[k].method == kMethodZipCode) {
                    known_[k] = ZipBound(k, costlyKnown_[k]);
                    rest += known_[k];
                } else {
                    rest += methodHi_[k];
                }
                break;
            case FieldClass::Name:
                CoarseName(k);
                size += 3 * std::abs(sw_[k]); // its weight, taken off again by the swapped-name term
                break;
            }
        }
        cheapKnown_ = true;
        if constexpr (!InMemory) {
            if (listFields_ > 0) {
                rest += ListBound(middle, size);
            }
        }
        const double margin = kMargin * size;

        // The name group from the names' weights alone, the cross weights at their methods' highest.
        NameGroup g;
        g.lastName = lastName;
        g.firstName = firstName;
        g.hasMiddle = hasMiddle;
        g.middle = middle;
        g.crossLast = lastName ? methodHi_[last_] : 0.0;
        g.crossFirst = firstName ? methodHi_[first_] : 0.0;
        if (Decides(rest + Group(g) + margin)) {
            return true;
        }
        if (!lastName && !firstName) {
            return false; // the bound is as fine as it gets
        }
        // The names and the cross weights from the letters.
        jaro_ceiling::Letters lastLetters, firstLetters;
        std::uint32_t lastInLast = 0, lastInFirst = 0, firstInFirst = 0, firstInLast = 0;
        const std::uint32_t lastMask = lastName ? profile_[last_].letters.mask : 0;
        const std::uint32_t firstMask = firstName ? profile_[first_].letters.mask : 0;
        if (lastName) {
            lastLetters = jaro_ceiling::Read(y_[last_], lastMask, firstMask, lastInLast, lastInFirst);
            FineName(last_, lastLetters, lastInLast);
        }
        if (firstName) {
            firstLetters = jaro_ceiling::Read(y_[first_], firstMask, lastMask, firstInFirst, firstInLast);
            FineName(first_, firstLetters, firstInFirst);
        }
        if (lastName && firstName && nameLo_[last_] < 0 && nameLo_[first_] < 0) {
            g.crossLast = CrossBound(last_, firstLetters, firstInLast, y_[first_]);
            g.crossFirst = CrossBound(first_, lastLetters, lastInFirst, y_[last_]);
        }
        return Decides(rest + Group(g) + margin);
    }

    // The most the duplicate-item list correction adds: the score less the listed fields' recorded weights
    // plus their best agreement or worst disagreement is at most the score less all but the greatest of
    // their least recorded weights. Adds the magnitudes of the weights it takes off to `size`.
    double ListBound(double middle, double& size) const {
        const int n = std::clamp(s_.array1Count, 0, kMaxGroupEntries);
        double most = -std::numeric_limits<double>::infinity();
        double all = 0.0;
        for (int i = 0; i < n; ++i) {
            const int j = s_.array1[i];
            if (j < 0 || j >= L_) {
                continue;
            }
            double least = 0.0; // a field missing on either side records 0
            if (!skip_[j]) {
                switch (class_[j]) {
                case FieldClass::Exact0:
                    least = w_[j]; // the quick score's weight stays recorded
                    break;
                case FieldClass::ByQuick:
                case FieldClass::Cheap:
                    least = known_[j];
                    break;
                case FieldClass::Middle: // its own weight (the quick score's in Alt), or the agreement weight
                    least = std::min(Alt ? w_[j] : middle, a_[j]);
                    break;
                case FieldClass::Costly:
                    least = costlyKnown_[j] ? known_[j] : methodLo_[j];
                    break;
                case FieldClass::Name: // also 0.001 without an outcome, the agreement or a cross weight
                    least = std::min({nameLo_[j], a_[j], 0.0});
                    size += 2 * std::abs(sw_[j]);
                    break;
                }
            }
            size += 2 * (fieldSize_[j] + std::abs(least));
            all += least;
            most = std::max(most, least);
        }
        return most - all;
    }

    // Whether a score of at most `top` changes nothing: short of the cutoff, or (Best, InMemory) not above
    // the best so far. False for a NaN.
    bool Decides(double top) const {
        if constexpr (Alt) {
            return top < passFloor_;
        } else {
            return top < passFloor_ || top <= bestScore_;
        }
    }

    // What the name group's bound reads, and whether the cross weights of swapped names entered it.
    struct NameGroup {
        bool lastName = false, firstName = false, hasMiddle = false;
        double middle = 0.0;
        double crossLast = 0.0, crossFirst = 0.0;
        bool crossWeighed = false;
        int same = -1;       // last and first names given the other way round, when worked out
        int sameMiddle = -1; // first and middle names alike
    };

    // The most the last, first and middle names add with the swapped-name term (SwappedNames, or
    // SwappedNamesInMemory, which comes out as one of the same sums), by the names' highest and lowest
    // weights in nameHi_ and nameLo_.
    double Group(NameGroup& g) {
        const double hl = g.lastName ? nameHi_[last_] : 0.0;
        const double ll = g.lastName ? nameLo_[last_] : 0.0;
        const double hf = g.firstName ? nameHi_[first_] : 0.0;
        const double lf = g.firstName ? nameLo_[first_] : 0.0;
        double group = hl + hf + g.middle;
        const bool crossed = g.lastName && g.firstName && ll < 0 && lf < 0;
        bool crossWeights = false;
        g.crossWeighed = false;
        if (crossed) {
            if (g.same < 0) {
                g.same = EqualNoCase(x_[last_], y_[first_]) && EqualNoCase(x_[first_], y_[last_]) ? 1 : 0;
            }
            if (g.same == 1) {
                group = std::max(group, a_[last_] + a_[first_] + g.middle);
            } else {
                crossWeights = InMemory || (g.crossLast > 0 && g.crossFirst > 0);
                g.crossWeighed = crossWeights;
                if (crossWeights) {
                    group = std::max(group, g.crossLast + g.crossFirst + g.middle);
                }
            }
        }
        if (g.firstName && g.hasMiddle && g.middle < 0 && lf < 0) {
            if (g.sameMiddle < 0) {
                g.sameMiddle =
                    EqualNoCase(x_[first_], y_[middle_]) && EqualNoCase(x_[middle_], y_[first_]) ? 1 : 0;
            }
            if (g.sameMiddle == 1) {
                const double agree = a_[first_] + a_[middle_];
                group = std::max(group, hl + agree);
                // After an exchange of last and first names the first name's weight is taken off again.
                const double again = -lf;
                if (crossed && g.same == 1) {
                    group = std::max(group, a_[last_] + a_[first_] + agree + again);
                }
                if (crossed && crossWeights) {
                    group = std::max(group, g.crossLast + g.crossFirst + agree + again);
                }
            }
        }
        return group;
    }

    // The highest and lowest weight name field k may get from the name rules (NameRule and NameWeight),
    // from the weights alone, into nameHi_ and nameLo_: the compound patterns give fractions of the
    // agreement weight or the own name's raw weight, the disagreement weight, or no outcome (adding 0); the
    // others a fraction of the agreement weight, or up to the lower of the two names' weights (sw).
    void CoarseName(int k) {
        double hi = compoundHi_[k];
        double lo = compoundLo_[k];
        sw_[k] = 0.0;
        nameFinal_[k] = false;
        if (!ownCompound_[k]) {
            double sw = std::min(ownSpecific_[k], tables_->NameWeightAt(blockField_, k, position_));
            sw = CapBySsn(sw);
            sw_[k] = sw;
            if (quickAgrees_[k]) {
                // The same name, case aside, and no compound one: its letters are alike, so the rules give
                // the Jaro similarity 1 times sw, half sw for an initial, the disagreement weight for a name
                // without letters; a first name may also be its own nickname.
                const std::uint32_t size = profile_[k].letters.size;
                hi = lo = size == 0 ? nameDisagree_[k] : size == 1 ? 0.5 * sw : 1.0 * sw;
                nameFinal_[k] = true;
                if (k == first_ && nicknames_) {
                    hi = std::max(hi, 0.25 * sw);
                    lo = std::min(lo, 0.25 * sw);
                } else {
                    nameValue_[k] = hi;
                    nameKnown_[k] = true;
                }
            } else {
                hi = std::max({hi, nameDisagree_[k], sw});
                lo = std::min({lo, nameDisagree_[k], sw});
            }
        }
        nameHi_[k] = hi;
        nameLo_[k] = lo;
    }

    // CoarseName refined by the letters of the file-1 name, `yInX` of which occur in the own name. Records
    // the weight in nameKnown_ and nameValue_ when it is settled.
    void FineName(int k, const jaro_ceiling::Letters& y, std::uint32_t yInX) {
        if (nameFinal_[k]) {
            return; // CoarseName settled it
        }
        const double a = a_[k];
        if (ownCompound_[k] || y.separator) {
            nameHi_[k] = compoundHi_[k]; // the compound patterns only
            nameLo_[k] = compoundLo_[k];
            return;
        }
        const int r = NameContainment(x_[k], y_[k]);
        if (r >= 1 && r <= 4) {
            nameHi_[k] = nameLo_[k] = nameValue_[k] = r == 1 ? 0.6 * a : 0.5 * a;
            nameKnown_[k] = true;
            return;
        }
        const double sw = sw_[k];
        const double nd = nameDisagree_[k];
        const std::uint32_t xSize = profile_[k].letters.size;
        double hi = nd;
        double lo = nd;
        bool settled = true;
        if (xSize == 1 || y.size == 1) { // an initial: half the weight when it matches
            const bool same = xSize > 0 && y.size > 0 && profile_[k].letters.first == y.first;
            hi = lo = same ? 0.5 * sw : nd;
        } else {
            const std::uint32_t m = jaro_ceiling::MostMatches(profile_[k], y, yInX);
            const double low = k == first_ ? 0.75 : 0.80;
            if (!jaro_ceiling::CeilingBelow(m, xSize, y.size, low - kJaroGap)) {
                const double c = jaro_ceiling::Ceiling(m, xSize, y.size);
                hi = std::max(nd, (std::min(c, 1.0) + kJaroGap) * std::max(sw, 0.0));
                lo = std::min({nd, sw, 0.0});
                settled = false;
            }
        }
        if (k == first_ && nicknames_) { // a nickname gives a quarter of the weight
            hi = std::max(hi, 0.25 * sw);
            lo = std::min(lo, 0.25 * sw);
            settled = false;
        }
        nameHi_[k] = hi;
        nameLo_[k] = lo;
        if (settled) {
            nameValue_[k] = hi;
            nameKnown_[k] = true;
        }
    }

    // MethodWeight of a field settled by the quick score or compared position by position: an SSN weighed
    // in place, the others remembered for the last file-1 value, which a block of that field hands out many
    // times in a row.
    double CheapWeight(int k) {
        if (class_[k] == FieldClass::ByQuick || s_.matchParams[k].method != kMethodSsn) {
            if (memoSet_[k] && StringsEqual(y_[k], memoY_[k])) {
                return memoW_[k];
            }
            memoSet_[k] = class_[k] == FieldClass::Cheap;
            memoY_[k] = y_[k];
            return memoW_[k] = MethodWeight(k);
        }
        return SsnWeightNoCase(x_[k], y_[k], methodWeights_[k]);
    }

    // The highest weight a zip-code field k can get (ZipWeight of the upper-cased values), and whether it
    // is that weight exactly: five digits alike give 0.95 of the agreement weight; otherwise the Jaro
    // similarity of what follows the common start grades it, and two different values shorter than 4
    // bytes have a similarity of 0.
    double ZipBound(int k, bool& exact) const {
        const MethodWeights& w = methodWeights_[k];
        std::string_view v1 = x_[k];
        std::string_view v2 = y_[k];
        const auto same = [](char a, char b) { return UpperAscii(a) == UpperAscii(b); };
        const bool fiveDigit = (v1.size() == 5 && v2.size() >= 5) || (v2.size() == 5 && v1.size() >= 5);
        exact = true;
        if (fiveDigit) {
            std::size_t from = 0;
            while (from < 5 && same(v1[from], v2[from])) {
                ++from;
            }
            if (from == 5) {
                return 0.95 * w.agree;
            }
            v1.remove_prefix(from);
            v2.remove_prefix(from);
        }
        if (v1.size() < 4 && v2.size() < 4 && !EqualNoCase(v1, v2)) {
            return w.disagree;
        }
        // Matches pair equal bytes: no more than the bytes of one value found in the other (bytes told
        // apart by their low six bits only, which can only find more).
        std::uint64_t mask1 = 0, mask2 = 0;
        for (const char c : v1) {
            mask1 |= std::uint64_t{1} << (UpperAscii(c) & 63);
        }
        for (const char c : v2) {
            mask2 |= std::uint64_t{1} << (UpperAscii(c) & 63);
        }
        std::uint32_t in1 = 0, in2 = 0;
        for (const char c : v1) {
            in1 += (mask2 >> (UpperAscii(c) & 63)) & 1;
        }
        for (const char c : v2) {
            in2 += (mask1 >> (UpperAscii(c) & 63)) & 1;
        }
        const std::uint32_t m = std::min(in1, in2);
        if (jaro_ceiling::CeilingBelow(m, v1.size(), v2.size(), 0.85 - kJaroGap)) {
            return w.disagree;
        }
        exact = false;
        const double c = jaro_ceiling::Ceiling(m, v1.size(), v2.size());
        return std::max(w.disagree, (std::min(c, 1.0) + kJaroGap) * std::max(w.agree, 0.0));
    }

    // The highest cross weight of own name k against the scored record's other name `y`, whose letters
    // are `letters`, yInX of them in the own name (CachedByMethod by field k's method).
    double CrossBound(int k, const jaro_ceiling::Letters& letters, std::uint32_t yInX,
                      std::string_view y) const {
        const int method = s_.matchParams[k].method;
        if ((method != kMethodLastName && method != kMethodFirstName) || !rawLetters_[k] ||
            !letters.onlyLetters) {
            return methodHi_[k];
        }
        // Two values of letters alone: graded by their Jaro similarity with the bonus of a common start.
        const std::size_t n = std::min({x_[k].size(), y.size(), std::size_t{4}});
        int prefix = 0;
        while (static_cast<std::size_t>(prefix) < n && UpperAscii(x_[k][prefix]) == UpperAscii(y[prefix])) {
            ++prefix;
        }
        const std::uint32_t m = jaro_ceiling::MostMatches(profile_[k], letters, yInX);
        const MethodWeights& w = methodWeights_[k];
        // j + 0.1 prefix (1 - j) is below the band's low end when j is below crossLimit_.
        if (jaro_ceiling::CeilingBelow(m, x_[k].size(), y.size(), crossLimit_[k][prefix])) {
            return w.disagree;
        }
        const double j = jaro_ceiling::Ceiling(m, x_[k].size(), y.size());
        const double c = j + 0.1 * prefix * (1.0 - j);
        return std::max(w.disagree, (std::min(c, 1.0) + kJaroGap) * std::max(w.agree, 0.0));
    }

    double ListCorrection(double score) const { return ListCorrected(s_, L_, w_, score); }

    std::uint32_t file2Record_;
    std::uint32_t holderRecord_;
    const RecordStore& holder_;
    const RecordStore& store1_;
    const EngineSettings& s_;
    PairList& pairs_;
    const LinkScoringTables* tables_;
    std::uint32_t blockField_ = 0; // the field whose block is walked
    std::int32_t position_ = 0;    // the sort position in it of the file-1 record being scored

    int nb_ = 0;
    int L_ = 0;
    int mode_ = 0;
    int ssn_ = -1, last_ = -1, first_ = -1, birth_ = -1, middle_ = -1;
    double a_[kMaxLinkFields] = {};
    double d_[kMaxLinkFields] = {};
    std::string_view x_[kMaxLinkFields];
    std::string_view y_[kMaxLinkFields];
    bool missing2_[kMaxLinkFields] = {};
    MethodWeights methodWeights_[kMaxLinkFields];
    double nameDisagree_[kMaxLinkFields] = {};
    bool wideLengths_ = false;
    double quickFloor_ = 0.0; // the least quick score that goes on to the full score
    LinkRoles roles_;
    const QuickField* quickFields_ = nullptr; // this thread's quick_
    const std::uint8_t* outcomes_ = nullptr;  // the quick score's outcomes by pattern, when made
    std::uint32_t quickStart_ = 0;            // the pattern before any field is compared
    std::uint32_t pattern_ = 0;               // the states WalkBlock found
    const char* clustered_ = nullptr;         // the records of the walked field in its sort order, if any
    static thread_local QuickStep steps_[kMaxLinkFields]; // the fields compared, in the order compared
    int numQuickOrder_ = 0;
    bool crossPacked_ = false; // ownLast_ and ownFirst_ hold the own names
    bool swapKeysOwn_ = false; // the own names allow the swapped-name test from the names' keys
    bool swapKeys_ = false;    // and the block walked has them
    const std::uint8_t* lastKeys_ = nullptr;
    const std::uint8_t* firstKeys_ = nullptr;
    int lastKeyBytes_ = 0, firstKeyBytes_ = 0;
    int nameOrders_[2] = {}; // the name fields whose weights the tables hold in the walked block's order
    int numNameOrders_ = 0;
    const quick::FoldedIds* lastIds_ = nullptr;
    const quick::FoldedIds* firstIds_ = nullptr;
    packed::PackedValue ownLast_, ownFirst_; // as they are, for the swapped-name test
    bool skip_[kMaxLinkFields] = {};
    bool quickAgrees_[kMaxLinkFields] = {}; // the quick score's state of each field not skipped
    bool agree_[kMaxLinkFields] = {};
    double w_[kMaxLinkFields] = {};
    double lastWeight_ = 0.001, firstWeight_ = 0.001, middleWeight_ = 0.001;

    ScoredPair best_;
    double bestScore_ = -1.0;
    bool haveBest_ = false;

    double passFloor_ = 0.0;         // the least score that reaches the cutoff
    bool boundPrepared_ = false;     // PrepareBound ran for this record
    bool boundRecord_ = false;       // the bound serves this record
    bool boundBlock_ = false;        // and the block of boundField_
    std::uint32_t boundField_ = ~0u; // the block field boundBlock_ was worked out for
    bool nicknames_ = false;
    bool cheapKnown_ = false; // known_ and nameKnown_ hold this pair's weights
    FieldClass class_[kMaxLinkFields] = {};
    double methodHi_[kMaxLinkFields] = {};
    double methodLo_[kMaxLinkFields] = {};
    double known_[kMaxLinkFields] = {};
    bool nameKnown_[kMaxLinkFields] = {};
    double nameValue_[kMaxLinkFields] = {};
    bool rawLetters_[kMaxLinkFields] = {};   // the own value is letters alone
    double compoundHi_[kMaxLinkFields] = {}; // the most and least of the compound name patterns
    double compoundLo_[kMaxLinkFields] = {};
    bool ownCompound_[kMaxLinkFields] = {};
    double ownSpecific_[kMaxLinkFields] = {};
    double fieldSize_[kMaxLinkFields] = {};
    double sizeConst_ = 0.0;
    int listFields_ = 0;                // linking fields in the duplicate-item list
    bool memoSet_[kMaxLinkFields] = {}; // CheapWeight's weight of file-1 value memoY_
    std::string_view memoY_[kMaxLinkFields];
    double memoW_[kMaxLinkFields] = {};
    double crossLimit_[kMaxLinkFields][5] = {}; // by the length of the common start
    double nameHi_[kMaxLinkFields] = {};
    double nameLo_[kMaxLinkFields] = {};
    double sw_[kMaxLinkFields] = {};
    bool nameFinal_[kMaxLinkFields] = {};   // CoarseName's bounds are as fine as FineName's
    bool costlyKnown_[kMaxLinkFields] = {}; // known_ holds the weight of a field graded by Jaro

    // Reused by every call on this thread, so that no pair allocates.
    static thread_local OwnName own_[kMaxLinkFields];
    static thread_local SplitName other_;
    static thread_local std::string upperOwn_[kMaxLinkFields]; // the own values upper-cased, once used
    static thread_local QuickField quick_[kMaxLinkFields];
    static thread_local jaro_ceiling::Profile profile_[kMaxLinkFields]; // of the own names' letters
    static thread_local MissingValueTest missing1_[kMaxLinkFields];     // made for the fields that need it
    // On the heap, for the fields of the run: only the threads that score take the memory.
    static thread_local std::vector<NameCache> nameCache_;
    static thread_local std::vector<std::uint32_t> listed_;
};

template <ScorerKind Kind> thread_local OwnName LinkScorer<Kind>::own_[kMaxLinkFields];
template <ScorerKind Kind> thread_local SplitName LinkScorer<Kind>::other_;
template <ScorerKind Kind> thread_local std::string LinkScorer<Kind>::upperOwn_[kMaxLinkFields];
template <ScorerKind Kind> thread_local QuickField LinkScorer<Kind>::quick_[kMaxLinkFields];
template <ScorerKind Kind> thread_local jaro_ceiling::Profile LinkScorer<Kind>::profile_[kMaxLinkFields];
template <ScorerKind Kind> thread_local MissingValueTest LinkScorer<Kind>::missing1_[kMaxLinkFields];
template <ScorerKind Kind> thread_local QuickStep LinkScorer<Kind>::steps_[kMaxLinkFields];
template <ScorerKind Kind> thread_local std::vector<NameCache> LinkScorer<Kind>::nameCache_;
template <ScorerKind Kind> thread_local std::vector<std::uint32_t> LinkScorer<Kind>::listed_;

// The order in which the in-memory scorer walks file 2: the sort index of its first blocking field, or
// none when no field of file 2 blocks.
std::int32_t FirstBlockingField(const RecordStore& store2, const EngineSettings& s) {
    if (s.numBlockingOnlyFields >= 1) {
        return store2.NumFields() > 0 && store2.Field(0).sortIndex ? 0 : -1;
    }
    const int n = std::min(s.numLinkFields, kMaxLinkFields);
    for (int k = 0; k < n; ++k) {
        const auto f = static_cast<std::uint32_t>(k);
        if (f < store2.NumFields() && store2.Field(f).blocking == 1 && store2.Field(f).sortIndex) {
            return k;
        }
    }
    return -1;
}

// The words of a key of up to 16 bytes, zero beyond it, and their hash.
void KeyWords(std::string_view key, std::uint64_t* w) {
    char bytes[16] = {};
    std::memcpy(bytes, key.data(), key.size());
    w[0] = packed::Word(bytes);
    w[1] = packed::Word(bytes + 8);
}

std::size_t KeyHash(const std::uint64_t* w, std::size_t size) {
    std::uint64_t h = (size * 0x9e3779b97f4a7c15ULL ^ w[0]) * 0xff51afd7ed558ccdULL;
    h = (h ^ w[1]) * 0xff51afd7ed558ccdULL;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

} // namespace

bool LinkScoringTables::FindBlockOf(std::uint32_t f, std::string_view key, const RecordStore& store1,
                                    std::int32_t& start, std::int32_t& end) const {
    const std::vector<BlockSlot>& slots = blockSlots_[f];
    if (slots.empty() || key.size() > 16) {
        const BlockList& blocks = store1.Field(f).blocks;
        const std::int32_t b = blocks.empty() ? -1 : FindBlock(key, blocks, 0, blocks.size() - 1);
        if (b >= 0) {
            start = store1.BlockStart(b, f);
            end = blocks[b].end;
        }
        return b >= 0;
    }
    std::uint64_t w[2];
    KeyWords(key, w);
    for (std::size_t i = KeyHash(w, key.size()) & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
        const BlockSlot& slot = slots[i];
        if (slot.size == kNoBlock) {
            return false;
        }
        if (slot.size == key.size() && slot.w[0] == w[0] && slot.w[1] == w[1]) {
            start = slot.start;
            end = slot.end;
            return true;
        }
    }
}

namespace {

// Numbers for doubles told apart by their bits: each one's place in Bits(), where each bits occur once, so
// that reading the double back from its number gives the very same double.
class DistinctBits {
public:
    std::uint32_t Add(std::uint64_t w) {
        std::size_t i = Home(w, slots_.size());
        while (slots_[i] != ~0u && bits_[slots_[i]] != w) {
            i = (i + 1) & (slots_.size() - 1);
        }
        if (slots_[i] != ~0u) {
            return slots_[i];
        }
        const auto number = static_cast<std::uint32_t>(bits_.size());
        slots_[i] = number;
        bits_.push_back(w);
        if (2 * bits_.size() > slots_.size()) {
            std::vector<std::uint32_t> grown(2 * slots_.size(), ~0u);
            for (std::uint32_t id = 0; id < bits_.size(); ++id) {
                std::size_t j = Home(bits_[id], grown.size());
                while (grown[j] != ~0u) {
                    j = (j + 1) & (grown.size() - 1);
                }
                grown[j] = id;
            }
            slots_.swap(grown);
        }
        return number;
    }
    const std::vector<std::uint64_t>& Bits() const { return bits_; }

private:
    static std::size_t Home(std::uint64_t w, std::size_t size) {
        return static_cast<std::size_t>((w * 0x9e3779b97f4a7c15ULL) >> 32) & (size - 1);
    }

    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(64, ~0u); // a number, ~0u: empty
};

// The parts of several independent steps run in one round of the pool, the steps' parts one after another
// (the longest first), so that no step waits for a round of its own. A step whose part runs out of memory
// is marked failed and its further parts are passed over.
class Round {
public:
    void Add(std::size_t count, std::atomic<bool>& failed, std::function<void(std::size_t)> each) {
        if (count > 0) {
            steps_.push_back({count, &failed, std::move(each)});
        }
    }
    void Run(WorkerPool* pool) {
        std::size_t total = 0;
        for (const Step& step : steps_) {
            total += step.count;
        }
        ForEachPart(pool, total, [&](std::size_t i) {
            for (const Step& step : steps_) {
                if (i >= step.count) {
                    i -= step.count;
                    continue;
                }
                if (!step.failed->load(std::memory_order_relaxed)) {
                    try {
                        step.each(i);
                    } catch (const std::bad_alloc&) {
                        step.failed->store(true, std::memory_order_relaxed);
                    }
                }
                return;
            }
        });
        steps_.clear();
    }

private:
    struct Step {
        std::size_t count;
        std::atomic<bool>* failed;
        std::function<void(std::size_t)> each;
    };
    std::vector<Step> steps_;
};

// The byte positions of `word` that hold `byte`, as the high bit of each such byte.
std::uint64_t BytesEqual(std::uint64_t word, std::uint8_t byte) {
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
    const std::uint64_t x = word ^ (0x0101010101010101ULL * byte);
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

} // namespace

// What Build carries from one round of the pool to the next. Each round runs the parts of every step that
// can go on: the block tables, the quick keys (digit codes, numbers of folded values) and the name weights
// do not wait for one another.
struct LinkScoringTables::Setup {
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

    // ---- The quick score's tables of outcomes, one a part, made while the fields' weights are at hand.
    std::atomic<bool> outcomesFailed{false};
    double agree[kMaxLinkFields] = {};
    double disagree[kMaxLinkFields] = {};
    double least = 0.0; // the least quick score that may reach the cutoff

    void OutcomesFirst(Round& round) {
        const int l = std::clamp(std::min(s.numLinkFields, kMaxFields - nb), 0, kMaxLinkFields);
        t.quickFields_ = 0;
        for (auto& outcomes : t.quickOutcomes_) {
            outcomes.clear();
        }
        if (l == 0 || l > kMaxQuickTableFields) {
            return;
        }
        for (int k = 0; k < l; ++k) {
            agree[k] = t.weights_[k].agree;
            disagree[k] = t.weights_[k].disagree;
            t.quickOrder_[k] = k;
        }
        // The fields whose outcome moves the score most first: they rule most pairs out soonest.
        std::stable_sort(t.quickOrder_, t.quickOrder_ + l,
                         [&](int i, int j) { return agree[i] - disagree[i] > agree[j] - disagree[j]; });
        least = LeastScoreReaching(s.lowCutoff, l);
        try {
            for (auto& outcomes : t.quickOutcomes_) {
                outcomes.resize(std::size_t{1} << (2 * l));
            }
        } catch (const std::bad_alloc&) {
            for (auto& outcomes : t.quickOutcomes_) {
                outcomes.clear(); // the walk compares every field
            }
            return;
        }
        t.quickFields_ = l;
        // A table that rules nothing out still serves: the walk's keys tell the fields' states for the full
        // score more cheaply than the records do.
        round.Add(3, outcomesFailed, [this, l](std::size_t kind) {
            std::uint8_t* outcomes = t.quickOutcomes_[kind].data();
            switch (static_cast<ScorerKind>(kind)) {
            case ScorerKind::Best:
                TabulateQuickOutcomes<ScorerKind::Best>(s, nb, l, agree, disagree, least, outcomes);
                break;
            case ScorerKind::Alt:
                TabulateQuickOutcomes<ScorerKind::Alt>(s, nb, l, agree, disagree, least, outcomes);
                break;
            case ScorerKind::InMemory:
                TabulateQuickOutcomes<ScorerKind::InMemory>(s, nb, l, agree, disagree, least, outcomes);
                break;
            }
        });
    }

    // ---- Block tables: open addressing with linear probing, the table's slots split into ranges that
    // parts fill at the same time. A block whose probe would leave its range is placed afterwards. The keys
    // are distinct, so that where each lands does not change what FindBlockOf finds.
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

    void BlockTablesFirst(Round& round) {
        for (auto& slots : t.blockSlots_) {
            slots.clear();
        }
        for (const std::uint32_t f : orders) {
            BlockTable& table = blockTables.emplace_back(f);
            const auto blocks = static_cast<std::size_t>(store1.Field(f).blocks.size());
            while (table.size < 2 * blocks) {
                table.size *= 2;
            }
            try {
                table.made.resize(blocks);
                table.homes.resize(blocks);
            } catch (const std::bad_alloc&) {
                table.unmade = true;
            }
        }
        // Part 0 of a table makes its slots, the others its blocks' slots and where they go.
        for (BlockTable& table : blockTables) {
            round.Add(BlockParts() + 1, table.unmade, [this, &table](std::size_t part) {
                if (part == 0) {
                    t.blockSlots_[table.f].resize(table.size);
                    return;
                }
                const BlockList& blocks = store1.Field(table.f).blocks;
                const std::size_t count = table.made.size();
                const std::size_t parts = BlockParts();
                for (std::size_t b = count * (part - 1) / parts; b < count * part / parts; ++b) {
                    const BlockEntry block = blocks[static_cast<std::int32_t>(b)];
                    if (block.key.size() > 16) {
                        table.unmade = true; // FindBlock searches the blocks
                        return;
                    }
                    BlockSlot& slot = table.made[b].slot;
                    KeyWords(block.key, slot.w);
                    slot.size = static_cast<std::uint32_t>(block.key.size());
                    slot.start = store1.BlockStart(static_cast<std::int32_t>(b), table.f);
                    slot.end = block.end;
                    table.homes[b] =
                        static_cast<std::uint32_t>(KeyHash(slot.w, block.key.size()) & (table.size - 1));
                }
            });
        }
    }

    void BlockTablesSecond(Round& round) {
        for (BlockTable& table : blockTables) {
            round.Add(BlockParts(), table.unmade, [this, &table](std::size_t part) {
                std::vector<BlockSlot>& slots = t.blockSlots_[table.f];
                const std::size_t from = table.size * part / BlockParts();
                const std::size_t to = table.size * (part + 1) / BlockParts();
                for (std::size_t b = 0; b < table.homes.size(); ++b) {
                    std::size_t i = table.homes[b];
                    if (i < from || i >= to) {
                        continue;
                    }
                    while (i < to && slots[i].size != kNoBlock) {
                        ++i;
                    }
                    if (i == to) {
                        table.rest[part].push_back(static_cast<std::int32_t>(b));
                    } else {
                        slots[i] = table.made[b].slot;
                    }
                }
            });
        }
    }

    void BlockTablesLast() {
        for (BlockTable& table : blockTables) {
            std::vector<BlockSlot>& slots = t.blockSlots_[table.f];
            if (table.unmade) {
                slots.clear();
                slots.shrink_to_fit();
                continue;
            }
            for (const std::vector<std::int32_t>& rest : table.rest) {
                for (const std::int32_t b : rest) {
                    std::size_t i = table.homes[static_cast<std::size_t>(b)];
                    while (slots[i].size != kNoBlock) {
                        i = (i + 1) & (slots.size() - 1);
                    }
                    slots[i] = table.made[static_cast<std::size_t>(b)].slot;
                }
            }
        }
        blockTables.clear();
    }

    // ---- Quick keys: digit codes for SSN and birth date, numbers of folded values for the other fields.
    std::atomic<bool> keysFailed{false};
    struct DigitField {
        int k = 0;
        std::uint32_t f = 0;
        std::size_t bytes = 0;
        std::string_view missing[kMaxMissing];
        int numMissing = 0;
    };
    std::vector<DigitField> digitFields;
    struct TextField {
        int k = 0;
        std::uint32_t f = 0;
        int words = 0;
        std::string_view missing[kMaxMissing];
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

    void QuickKeysFirst(Round& round) {
        for (int k = 0; k < kMaxLinkFields; ++k) {
            t.keyKind_[k] = KeyKind::None;
            t.keyBytes_[k] = 0;
            t.ids_[k].Reset(packed::kMaxWords);
            for (auto& field : t.keys_) {
                field[k].clear();
            }
        }
        if (t.quickFields_ == 0) {
            return; // the keys serve the walk with the table of outcomes only
        }
        const LinkRoles roles = FindLinkRoles(s, nb, t.quickFields_);
        try {
            for (int k = 0; k < t.quickFields_; ++k) {
                const auto f = static_cast<std::uint32_t>(nb + k);
                const bool digits = k == roles.ssn || k == roles.birthDate;
                if (f >= store1.NumFields() || store1.FieldWidth(f) > (digits ? 16 : packed::kMaxBytes)) {
                    continue; // compared from the records
                }
                if (digits) {
                    DigitField& d = digitFields.emplace_back();
                    d.k = k;
                    d.f = f;
                    d.bytes = store1.FieldWidth(f) <= 8 ? 4 : 8;
                    d.numMissing = QuickMissingValues(s, nb + k, k, d.missing);
                    for (const std::uint32_t b : orders) {
                        t.keys_[b][k].resize(std::size_t{n} * d.bytes);
                    }
                } else {
                    TextField& text = textFields.emplace_back();
                    text.k = k;
                    text.f = f;
                    text.words = static_cast<int>((store1.FieldWidth(f) + 7) / 8);
                    text.numMissing = QuickMissingValues(s, nb + k, k, text.missing);
                }
            }
        } catch (const std::bad_alloc&) {
            keysFailed = true;
            return;
        }
        // The codes go straight into the keys, the values read in each order, from its copy when there is
        // one.
        EachPosition(round, keysFailed, [this](std::uint32_t b, std::uint32_t from, std::uint32_t to) {
            const char* clustered = store1.ClusteredRecords(b);
            for (std::uint32_t p = from; p < to; ++p) {
                const char* record;
                if (clustered) {
                    record = clustered + std::size_t{p} * store1.RecordSize();
                } else {
                    if (p + kAhead < to) {
                        __builtin_prefetch(store1.RecordData(SortedAt(b, p + kAhead)));
                    }
                    record = store1.RecordData(SortedAt(b, p));
                }
                for (const DigitField& d : digitFields) {
                    const std::string_view v = store1.ValueIn(record, d.f);
                    const bool none = v.empty() || std::find(d.missing, d.missing + d.numMissing, v) !=
                                                       d.missing + d.numMissing;
                    // The low bytes of the code: all of it, or its first 8 digits
                    const std::uint64_t key =
                        none ? quick::kNoDigits : quick::DigitCodeOfSlot(v.data(), v.size(), 2 * d.bytes);
                    std::memcpy(t.keys_[b][d.k].data() + std::size_t{p} * d.bytes, &key, d.bytes);
                }
            }
        });
    }

    std::uint32_t SortedAt(std::uint32_t b, std::uint32_t p) const {
        return static_cast<std::uint32_t>(store1.SortedRecord(b, static_cast<std::int32_t>(p)));
    }

    // Each record's group and, while its share holds few distinct values, the share's number of its value,
    // into buffers `slot`: the field before's are still read meanwhile.
    void TextGroups(Round& round, TextField& text, std::size_t slot) {
        if (keysFailed) {
            return;
        }
        try {
            text.firstId.assign(groups + 1, 0);
            if (groups > 1) {
                groupsOf[slot].resize(n);
                text.ofShare.assign(shares, quick::FoldedIds(text.words));
            }
        } catch (const std::bad_alloc&) {
            keysFailed = true;
            return;
        }
        text.groupOf = groupsOf[slot].data();
        text.localId = numbers[slot].data();
        quick::FoldedIds& ids = t.ids_[text.k];
        ids.Reset(text.words);
        if (groups == 1) {
            return;
        }
        // Past this many distinct values in a share the groups number the field: they spread a few
        // values' records over few threads only.
        const std::size_t few = std::clamp<std::size_t>(n / shares / 4, 16, 2048);
        round.Add(shares, keysFailed, [this, &text, &ids, few](std::size_t share) {
            quick::FoldedIds& own = text.ofShare[share];
            bool numbering = true;
            for (std::uint32_t r = From(share), end = From(share + 1); r < end; ++r) {
                const std::string_view v = store1.FieldValue(r, text.f);
                packed::PackedValue folded;
                const bool none = text.Missing(v) || !folded.Pack(v, true);
                text.groupOf[r] = none ? kNoGroup : static_cast<std::uint8_t>(ids.GroupOf(folded, groupBits));
                if (numbering) {
                    text.localId[r] = none ? 0 : own.Add(folded);
                    numbering = own.size() <= few && !text.many.load(std::memory_order_relaxed);
                }
            }
            if (!numbering) {
                text.many = true;
            }
        });
    }

    // Each group numbered by one thread, in record order, so that the numbers do not depend on the number
    // of threads beyond one.
    void TextNumbers(Round& round, TextField& text) {
        if (keysFailed) {
            return;
        }
        if (groups == 1) {
            round.Add(1, keysFailed, [this, &text](std::size_t) {
                quick::FoldedIds& ids = t.ids_[text.k];
                for (std::uint32_t r = 0; r < n; ++r) {
                    const std::string_view v = store1.FieldValue(r, text.f);
                    packed::PackedValue folded;
                    const bool none = text.Missing(v) || !folded.Pack(v, true);
                    text.localId[r] = none ? 0 : ids.Add(folded);
                }
                ids.ShrinkToFit();
            });
            return;
        }
        if (!text.many) {
            // The shares' values numbered in turn, then each record's number mapped
            std::vector<std::vector<std::uint32_t>> shareToField(shares);
            try {
                quick::FoldedIds& ids = t.ids_[text.k];
                for (std::size_t share = 0; share < shares; ++share) {
                    const quick::FoldedIds& own = text.ofShare[share];
                    shareToField[share].push_back(0);
                    for (std::uint32_t id = 1; id <= own.size(); ++id) {
                        packed::PackedValue folded;
                        std::memcpy(folded.w, own.Words(id),
                                    sizeof(std::uint64_t) * static_cast<std::size_t>(text.words));
                        folded.words = text.words;
                        shareToField[share].push_back(ids.Add(folded));
                    }
                }
                ids.ShrinkToFit();
            } catch (const std::bad_alloc&) {
                keysFailed = true;
                return;
            }
            text.ofShare = {};
            // The keys map each record's number as they are made: no round of its own.
            text.toField = std::move(shareToField);
            return;
        }
        try {
            text.ofShare = {};
            text.grouped.assign(groups, quick::FoldedIds(text.words, groupBits));
            text.rest.resize(groups);
        } catch (const std::bad_alloc&) {
            keysFailed = true;
            return;
        }
        round.Add(groups, keysFailed, [this, &text](std::size_t g) {
            constexpr std::uint32_t kBatch = 32;
            std::uint32_t batch[kBatch];
            std::uint32_t count = 0;
            quick::FoldedIds& ids = text.grouped[g];
            // The records gathered a few at a time, their values asked for ahead of reading them
            const auto number = [&] {
                for (std::uint32_t i = 0; i < count; ++i) {
                    __builtin_prefetch(store1.RecordData(batch[i])); // the lengths
                    __builtin_prefetch(store1.RecordData(batch[i]) + store1.SlotOffset(text.f));
                }
                for (std::uint32_t i = 0; i < count; ++i) {
                    packed::PackedValue folded;
                    folded.Pack(store1.FieldValue(batch[i], text.f), true);
                    text.localId[batch[i]] = ids.Add(folded);
                }
                count = 0;
            };
            const auto byte = static_cast<std::uint8_t>(g);
            std::uint32_t r = 0;
            for (; r + 8 <= n; r += 8) {
                std::uint64_t word;
                std::memcpy(&word, text.groupOf + r, sizeof word);
                for (std::uint64_t hits = BytesEqual(word, byte); hits != 0; hits &= hits - 1) {
                    batch[count++] = r + static_cast<std::uint32_t>(std::countr_zero(hits) / 8);
                }
                if (count > kBatch - 8) {
                    number();
                }
            }
            for (; r < n; ++r) {
                if (text.groupOf[r] == byte) {
                    batch[count++] = r;
                }
            }
            number();
        });
    }

    // The groups' numbers follow one another in the field's table.
    void TextJoin(Round& round, TextField& text) {
        if (groups == 1 || !text.many || keysFailed) {
            return;
        }
        for (std::size_t g = 0; g < groups; ++g) {
            text.firstId[g + 1] = text.firstId[g] + static_cast<std::uint32_t>(text.grouped[g].size());
        }
        quick::FoldedIds& ids = t.ids_[text.k];
        try {
            ids.Prepare(text.firstId[groups]);
        } catch (const std::bad_alloc&) {
            keysFailed = true;
            return;
        }
        round.Add(groups, keysFailed, [this, &text, &ids](std::size_t g) {
            ids.Join(text.grouped[g], text.firstId[g], g, groupBits, text.rest[g]);
            text.grouped[g] = quick::FoldedIds();
        });
    }

    void TextKeys(Round& round, TextField& text) {
        if (keysFailed) {
            return;
        }
        quick::FoldedIds& ids = t.ids_[text.k];
        for (const std::vector<std::uint32_t>& left : text.rest) {
            ids.JoinRest(left);
        }
        const int bytes = ids.size() < 0xff ? 1 : ids.size() < 0xffff ? 2 : 4;
        t.keyKind_[text.k] = KeyKind::Ids;
        t.keyBytes_[text.k] = bytes;
        try {
            for (const std::uint32_t b : orders) {
                t.keys_[b][text.k].resize(std::size_t{n} * static_cast<std::size_t>(bytes));
            }
        } catch (const std::bad_alloc&) {
            keysFailed = true;
            return;
        }
        const std::uint64_t scale = Scale();
        EachPosition(round, keysFailed,
                     [this, &text, bytes, scale](std::uint32_t b, std::uint32_t from, std::uint32_t to) {
                         const auto size = static_cast<std::size_t>(bytes);
                         std::uint8_t* keys = t.keys_[b][text.k].data();
                         for (std::uint32_t p = from; p < to; ++p) {
                             const std::uint32_t r = SortedAt(b, p);
                             // The low bytes of the number
                             std::uint64_t key = 0;
                             if (groups == 1) {
                                 key = text.localId[r];
                             } else if (!text.many) {
                                 key = text.toField[ShareOf(r, scale)][text.localId[r]];
                             } else if (const std::uint8_t g = text.groupOf[r]; g != kNoGroup) {
                                 key = text.localId[r] + text.firstId[g];
                             }
                             // The records lie all over: the entries of a later position asked for early
                             if (p + kAhead < to) {
                                 const std::uint32_t later = SortedAt(b, p + kAhead);
                                 __builtin_prefetch(&text.localId[later]);
                                 if (groups > 1) {
                                     __builtin_prefetch(&text.groupOf[later]);
                                 }
                             }
                             std::memcpy(keys + std::size_t{p} * size, &key, size);
                         }
                     });
    }

    static void Free(TextField& text) {
        text.grouped = {};
        text.rest = {};
        text.toField = {};
    }

    void QuickKeysLast() {
        if (!keysFailed) {
            for (const DigitField& d : digitFields) {
                t.keyKind_[d.k] = KeyKind::Digits;
                t.keyBytes_[d.k] = static_cast<int>(d.bytes);
            }
            return;
        }
        for (int k = 0; k < kMaxLinkFields; ++k) {
            t.keyKind_[k] = KeyKind::None; // the walk reads the records
            t.ids_[k].Reset(packed::kMaxWords);
            for (auto& field : t.keys_) {
                field[k].clear();
                field[k].shrink_to_fit();
            }
        }
    }

    // ---- Name weights: each share of the records numbers its distinct weights, and the shares' numbers
    // are then mapped to those of the field.
    std::atomic<bool> namesFailed{false};
    std::vector<int> names; // the linking fields weighed by name
    int mode = 0;
    // By name field, by record: the share's number of the weight; the first two then serve the text
    // fields' numbers.
    std::vector<std::vector<std::uint32_t, Unset<std::uint32_t>>> numbers;
    Bytes groupsOf[2];
    std::vector<DistinctBits> ofShare;               // by name field and share
    std::vector<std::vector<std::uint32_t>> toField; // by name field and share, by the share's number

    void NamesFirst(Round& round) {
        for (auto& field : t.ordered_) {
            for (auto& weights : field) {
                weights.clear();
            }
        }
        for (auto& weights : t.nameWeights_) {
            weights.clear();
        }
        mode = s.nameFreqSource == 3 ? 2 : s.nameFreqSource;
        if (mode != 0 && mode != 2) {
            return; // file 2's counts: they belong to each scored record's holder
        }
        const int l = std::clamp(std::min(s.numLinkFields, kMaxFields - nb), 0, kMaxLinkFields);
        for (int k = 0; k < l; ++k) {
            const int f = nb + k;
            const int role = s.fields[f].role;
            if (s.matchParams[k].method != 0 && (role == kRoleLastName || role == kRoleFirstName) &&
                static_cast<std::uint32_t>(f) < store1.NumFields()) {
                names.push_back(k);
            }
        }
        try {
            ofShare.resize(names.size() * shares);
            toField.resize(names.size() * shares);
        } catch (const std::bad_alloc&) {
            namesFailed = true;
            return;
        }
        round.Add(names.size() * shares, namesFailed, [this](std::size_t part) {
            const int k = names[part / shares];
            const int f = nb + k;
            const double a = AgreementWeight(s.matchParams[k]);
            auto& number = numbers[part / shares];
            DistinctBits& distinct = ofShare[part];
            std::string normalized;
            for (std::uint32_t r = From(part % shares), end = From(part % shares + 1); r < end; ++r) {
                const std::string_view name = store1.FieldValue(r, static_cast<std::uint32_t>(f));
                normalized.resize(name.size());
                normalized.resize(NormalizeNameDigitsInto(name, normalized.data()));
                // In mode 0 the weight comes from file 1's counts: the first store argument is not read.
                const double weight = ValueSpecificWeight(store1, store1, normalized, f, a, mode);
                number[r] = distinct.Add(std::bit_cast<std::uint64_t>(weight));
            }
        });
    }

    void NamesSecond(Round& round) {
        if (names.empty() || namesFailed) {
            return;
        }
        try {
            for (std::size_t i = 0; i < names.size(); ++i) {
                const int k = names[i];
                DistinctBits field;
                for (std::size_t share = 0; share < shares; ++share) {
                    for (const std::uint64_t w : ofShare[i * shares + share].Bits()) {
                        toField[i * shares + share].push_back(field.Add(w));
                    }
                }
                t.nameWeights_[k].resize(field.Bits().size());
                for (std::size_t id = 0; id < field.Bits().size(); ++id) {
                    t.nameWeights_[k][id] = std::bit_cast<double>(field.Bits()[id]);
                }
                t.numberBytes_[k] = t.nameWeights_[k].size() <= 0x10000 ? 2 : 4;
                for (const std::uint32_t b : orders) {
                    t.ordered_[b][k].resize(std::size_t{n} * t.numberBytes_[k]);
                }
            }
        } catch (const std::bad_alloc&) {
            namesFailed = true;
            return;
        }
        ofShare.clear();
        const std::uint64_t scale = Scale();
        round.Add(names.size() * orders.size() * shares, namesFailed, [this, scale](std::size_t part) {
            const std::size_t i = part / (orders.size() * shares);
            const std::uint32_t b = orders[part / shares % orders.size()];
            const int k = names[i];
            const std::size_t bytes = t.numberBytes_[k];
            std::uint8_t* ordered = t.ordered_[b][k].data();
            const std::uint32_t* number = numbers[i].data();
            const std::vector<std::uint32_t>* map = toField.data() + i * shares;
            const std::uint32_t to = From(part % shares + 1);
            for (std::uint32_t p = From(part % shares); p < to; ++p) {
                const std::uint32_t r = SortedAt(b, p);
                // The low bytes of the number
                const std::uint32_t field = map[ShareOf(r, scale)][number[r]];
                std::memcpy(ordered + std::size_t{p} * bytes, &field, bytes);
            }
        });
    }

    // The buffers of numbers by record, for the name fields and then the text fields.
    void Buffers() {
        try {
            numbers.resize(std::max(names.size(), textFields.empty() ? std::size_t{0} : std::size_t{2}));
            for (auto& v : numbers) {
                v.resize(n);
            }
        } catch (const std::bad_alloc&) {
            numbers.clear();
            namesFailed = true;
            keysFailed = true;
        }
    }

    void NamesLast() {
        toField.clear();
        if (!namesFailed) {
            return;
        }
        for (auto& field : t.ordered_) {
            for (auto& weights : field) {
                weights.clear(); // the scorers weigh each pair themselves
            }
        }
        for (auto& weights : t.nameWeights_) {
            weights.clear();
        }
    }
};

void LinkScoringTables::Build(const RecordStore& store1, const EngineSettings& s, WorkerPool* pool) {
    for (int k = 0; k < kMaxLinkFields; ++k) {
        weights_[k] = FieldWeightsOf(s.matchParams[k]);
    }
    Setup setup(*this, store1, s, pool);
    Round round;
    setup.OutcomesFirst(round);
    setup.BlockTablesFirst(round);
    setup.QuickKeysFirst(round);
    setup.NamesFirst(round);
    setup.Buffers();
    round.Run(pool);

    std::deque<Setup::TextField>& text = setup.textFields;
    setup.BlockTablesSecond(round);
    setup.NamesSecond(round);
    round.Run(pool);
    setup.BlockTablesLast();
    setup.NamesLast();
    if (!text.empty()) {
        setup.TextGroups(round, text[0], 0); // into the buffers the name weights' numbers took
        round.Run(pool);
    }

    // Each text field's values numbered and joined, then its keys made while the next one's values are
    // grouped, into the other buffers.
    for (std::size_t i = 0; i < text.size(); ++i) {
        setup.TextNumbers(round, text[i]);
        round.Run(pool);
        setup.TextJoin(round, text[i]);
        round.Run(pool);
        setup.TextKeys(round, text[i]);
        if (i + 1 < text.size()) {
            setup.TextGroups(round, text[i + 1], (i + 1) % 2);
        }
        round.Run(pool);
        Setup::Free(text[i]);
    }
    setup.QuickKeysLast();
    setup.numbers.clear();
    for (Bytes& groupOf : setup.groupsOf) {
        groupOf = {};
    }
}

void UseFullScoreBound(bool on) {
    useFullScoreBound.store(on, std::memory_order_relaxed);
}

void ScoreLinkRecord(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                     const EngineSettings& s, PairList& pairs, const LinkScoringTables* tables) {
    LinkScorer<ScorerKind::Best>(file2Record, holder, 0, store1, s, pairs, tables).Run();
}

void ScoreLinkRecordAlt(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                        const EngineSettings& s, PairList& pairs, const LinkScoringTables* tables) {
    LinkScorer<ScorerKind::Alt>(file2Record, holder, 0, store1, s, pairs, tables).Run();
}

void ScoreLinkPairs(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                    const EngineSettings& s, PairList& pairs, const Sink& sink) {
    sink.Event3(static_cast<INT>(file2Record), s.rows0);
    ScoreLinkRecord(file2Record, holder, store1, s, pairs);
}

void ScoreLinkPairsAlt(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                       const EngineSettings& s, PairList& pairs, const Sink& sink) {
    sink.Event3(static_cast<INT>(file2Record), s.rows0);
    ScoreLinkRecordAlt(file2Record, holder, store1, s, pairs);
}

void ScoreLinkPairsBest(const RecordStore& store2, const RecordStore& store1, const EngineSettings& s,
                        PairList& pairs, const Sink& sink) {
    const int l = s.numLinkFields;
    for (int k = 0; k < l && k < kMaxLinkFields; ++k) {
        Log().Line("dwgt=", DisagreementWeight(s.matchParams[k]));
        Log().Line("wgt=", AgreementWeight(s.matchParams[k]));
    }
    LinkScoringTables tables;
    tables.Build(store1, s);
    const std::int32_t order = FirstBlockingField(store2, s);
    const auto n2 = static_cast<std::int32_t>(store2.NumRecords());
    for (std::int32_t i = 0; i < n2 && order >= 0; ++i) {
        sink.Event3(i + 1, n2);
        const auto r2 = static_cast<std::uint32_t>(store2.SortedRecord(static_cast<std::uint32_t>(order), i));
        LinkScorer<ScorerKind::InMemory>(r2, store2, r2, store1, s, pairs, &tables).Run();
    }
    Log().Line("computing score done!");
}

} // namespace corvane

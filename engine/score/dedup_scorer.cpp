#include "engine/score/dedup_scorer.h"

#include "engine/compare/field_weights.h"
#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/compare/missing_values.h"
#include "engine/compare/name_helpers.h"
#include "engine/phonetic/double_metaphone.h"
#include "engine/phonetic/name_text.h"
#include "engine/phonetic/scratch_buffer.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {
namespace {

// What a name weight holds until its field is weighed by a name rule: positive, so that no correction for
// swapped names applies to a field that was not compared.
constexpr double kNameWeightUnset = 0.001;

using ValueBuffer = ScratchBuffer<char, 64>;

// The role fields among the linking fields (the last linking field of each role), -1 for none.
struct RoleFields {
    int ssn = -1;
    int lastName = -1;
    int firstName = -1;
    int birthDate = -1;
    int middleName = -1;
};

// How a pair came up: through a blocking-only field the crosswise name comparison replaces the straight
// one only when it is better; through a linking field used for blocking it always does.
enum class CrosswiseRule { Better, Always };

// The partner record of a pair as the passes read it: its number, its missing bits and its linking values.
struct Partner {
    std::uint32_t record = 0;
    unsigned missing = 0;
    const std::uint32_t* hashes = nullptr; // FoldedHash of each linking value
    // The values: in a gathered row (read only when a pass needs them), or else in `values`.
    const char* row = nullptr;
    const std::uint32_t* lengths = nullptr;
    const std::size_t* offsets = nullptr;
    std::string_view values[kMaxLinkFields];

    std::string_view Value(int k) const {
        return row ? std::string_view(row + offsets[k], lengths[k]) : values[k];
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

// The linking values of the records of one block of the walk's field, copied next to each other in block
// order: every walked record of the block reads them all, so they are gathered once per block rather than
// fetched from all over the store for every pair.
class GatheredBlock {
public:
    void Gather(const RecordStore& store, std::uint32_t walkField, std::int32_t start, std::int32_t end,
                int b, int l, const std::vector<std::uint16_t>& missing,
                const std::vector<std::uint32_t>& hashes);
    std::int32_t size() const { return static_cast<std::int32_t>(records_.size()); }
    std::uint32_t Record(std::int32_t m) const { return records_[static_cast<std::size_t>(m)]; }
    void Fill(std::int32_t m, Partner& partner) const;

private:
    int l_ = 0;
    std::size_t stride_ = 0;
    std::size_t offsets_[kMaxLinkFields] = {};
    std::vector<std::uint32_t> records_;
    std::vector<std::uint16_t> missing_;
    std::vector<std::uint32_t> lengths_; // l_ per record
    std::vector<std::uint32_t> hashes_;  // l_ per record
    std::vector<char> text_;             // stride_ per record
};

void GatheredBlock::Gather(const RecordStore& store, std::uint32_t walkField, std::int32_t start,
                           std::int32_t end, int b, int l, const std::vector<std::uint16_t>& missing,
                           const std::vector<std::uint32_t>& hashes) {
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
    text_.resize(n * stride_);
    for (std::size_t m = 0; m < n; ++m) {
        const auto q =
            static_cast<std::uint32_t>(store.SortedRecord(walkField, start + static_cast<std::int32_t>(m)));
        records_[m] = q;
        missing_[m] = missing[q];
        char* row = text_.data() + m * stride_;
        std::copy_n(hashes.begin() + static_cast<std::ptrdiff_t>(q) * l, l,
                    hashes_.begin() + static_cast<std::ptrdiff_t>(m) * l);
        for (int k = 0; k < l; ++k) {
            const std::string_view v = store.FieldValue(q, static_cast<std::uint32_t>(b + k));
            std::copy(v.begin(), v.end(), row + offsets_[k]);
            lengths_[m * static_cast<std::size_t>(l) + static_cast<std::size_t>(k)] =
                static_cast<std::uint32_t>(v.size());
        }
    }
}

void GatheredBlock::Fill(std::int32_t m, Partner& partner) const {
    const auto at = static_cast<std::size_t>(m);
    partner.record = records_[at];
    partner.missing = missing_[at];
    partner.hashes = hashes_.data() + at * static_cast<std::size_t>(l_);
    partner.row = text_.data() + at * stride_;
    partner.lengths = lengths_.data() + at * static_cast<std::size_t>(l_);
    partner.offsets = offsets_;
}

class DedupScorer {
public:
    DedupScorer(const RecordStore& store, const EngineSettings& settings, PairList& pairs, const Sink& sink)
        : store_(store), s_(settings), pairs_(pairs), sink_(sink) {}

    void Run();

private:
    void Prepare();
    void WalkBlock(std::uint32_t field, std::string_view key, CrosswiseRule rule);
    void WalkGatheredBlock(CrosswiseRule rule);
    void Consider(const Partner& q, CrosswiseRule rule);
    double Screen(const Partner& q) const;
    double Score(const Partner& q, CrosswiseRule rule);
    double NameWeight(int k, std::string_view v, std::string_view w);
    double UpperMethodWeight(std::string_view v, std::string_view w, int k) const;
    // ln(N div f) x C, f the count of `value` in the value counts of store field f (0 when not counted).
    double FrequencyWeight(std::uint32_t field, std::string_view value) const {
        return Rareness(Count(field, value));
    }
    // ln(N div count) x C; 0 for a value not counted.
    double Rareness(std::int32_t count) const;
    std::int32_t Count(std::uint32_t field, std::string_view value) const;

    std::uint32_t Field(int k) const { return static_cast<std::uint32_t>(b_ + k); }
    std::string_view Value(std::uint32_t record, int k) const { return store_.FieldValue(record, Field(k)); }

    const RecordStore& store_;
    const EngineSettings& s_;
    PairList& pairs_;
    const Sink& sink_;

    int b_ = 0;
    int l_ = 0;
    std::uint32_t n_ = 0;
    double agree_[kMaxLinkFields] = {};
    double disagree_[kMaxLinkFields] = {};
    bool countMismatches_[kMaxLinkFields] = {}; // the SSN and birth-date fields screen by mismatch count
    RoleFields roles_;

    std::vector<std::uint16_t> missing_; // per record: bit k set when linking value k is missing
    std::vector<std::uint32_t> hashes_;  // per record: FoldedHash of each linking value
    // The screening pass stops a pair as soon as even agreement on every field left cannot bring it to the
    // low cutoff: best_[k] is the most that fields k .. L - 1 and the swapped-name gain can add, and
    // screenFloor_ the low cutoff as a total, lowered by a margin far above any rounding of the sums.
    double best_[kMaxLinkFields + 1] = {};
    double screenFloor_ = 0.0;
    double swapGain_ = 0.0; // the most the swapped-name test adds; none once a name field agrees
    std::vector<std::uint32_t> keptWith_; // keptWith_[q] = r + 1 once (r, q) is kept

    std::uint32_t r_ = 0;                      // the walked record
    std::string_view rValues_[kMaxLinkFields]; // its linking values
    std::string first1_, second1_, first2_, second2_;
    GatheredBlock walkBlock_;
    Partner partner_;
};

void DedupScorer::Prepare() {
    const auto numFields = static_cast<int>(store_.NumFields());
    b_ = std::clamp(s_.numBlockingOnlyFields, 0, numFields);
    l_ = std::clamp(numFields - std::max(s_.numIdFields, 0) - b_, 0, kMaxLinkFields);
    n_ = store_.NumRecords();

    std::vector<std::string> keys;
    DoubleMetaphone("smith", keys);
    Log().Line(keys[0]);
    Log().Line(keys[1]);

    for (int k = 0; k < l_; ++k) {
        disagree_[k] = DisagreementWeight(s_.matchParams[k]);
        agree_[k] = AgreementWeight(s_.matchParams[k]);
        Log().Line("dwgt=", disagree_[k]);
        Log().Line("wgt=", agree_[k]);
        switch (s_.fields[b_ + k].role) {
        case kRoleSsn:
            roles_.ssn = k;
            break;
        case kRoleLastName:
            roles_.lastName = k;
            break;
        case kRoleFirstName:
            roles_.firstName = k;
            break;
        case kRoleBirthDate:
            roles_.birthDate = k;
            break;
        case kRoleMiddleName:
            roles_.middleName = k;
            break;
        default:
            break;
        }
    }
    if (roles_.ssn >= 0) {
        countMismatches_[roles_.ssn] = true;
    }
    if (roles_.birthDate >= 0) {
        countMismatches_[roles_.birthDate] = true;
    }

    // Missing values are tested once per record rather than once per pair.
    missing_.assign(n_, 0);
    hashes_.resize(static_cast<std::size_t>(n_) * static_cast<std::size_t>(l_));
    for (std::uint32_t r = 0; r < n_; ++r) {
        std::uint16_t bits = 0;
        for (int k = 0; k < l_; ++k) {
            hashes_[static_cast<std::size_t>(r) * static_cast<std::size_t>(l_) +
                    static_cast<std::size_t>(k)] = FoldedHash(Value(r, k));
            if (IsMissingValue1(k, Value(r, k))) {
                bits = static_cast<std::uint16_t>(bits | (1u << k));
            }
        }
        missing_[r] = bits;
    }
    keptWith_.assign(n_, 0);

    double swapGain = 0.0;
    if (roles_.lastName >= 0 && roles_.firstName >= 0) {
        swapGain = std::max(0.0, agree_[roles_.lastName] - disagree_[roles_.lastName]);
    }
    swapGain_ = swapGain;
    double magnitude = 1.0 + std::fabs(s_.lowCutoff * l_) + swapGain;
    best_[l_] = swapGain;
    for (int k = l_ - 1; k >= 0; --k) {
        best_[k] = best_[k + 1] + std::max({agree_[k], disagree_[k], 0.0});
        magnitude += std::fabs(agree_[k]) + std::fabs(disagree_[k]);
    }
    screenFloor_ = s_.lowCutoff * l_ - 1e-9 * magnitude;
}

void DedupScorer::Run() {
    Prepare();

    // The walk follows field 0, or without blocking-only fields the first linking field used for blocking;
    // a configuration without any blocking field forms no pair.
    int walkField = b_ > 0 ? 0 : -1;
    for (int k = 0; walkField < 0 && k < l_; ++k) {
        if (store_.Field(Field(k)).blocking == 1) {
            walkField = static_cast<int>(Field(k));
        }
    }
    if (walkField >= 0 && store_.Field(static_cast<std::uint32_t>(walkField)).sortIndex) {
        const auto walk = static_cast<std::uint32_t>(walkField);
        const BlockList& walkBlocks = store_.Field(walk).blocks;
        std::int32_t block = -1;
        std::int32_t blockEnd = 0;
        const auto total = static_cast<INT>(n_);
        for (std::uint32_t i = 0; i < n_; ++i) {
            sink_.Event3(static_cast<INT>(i + 1), total);
            const auto position = static_cast<std::int32_t>(i);
            r_ = static_cast<std::uint32_t>(store_.SortedRecord(walk, position));
            for (int k = 0; k < l_; ++k) {
                rValues_[k] = Value(r_, k);
            }
            // r's block of the walk's field is the block holding position i: the one FindBlock finds by r's
            // value, since the sort index keeps equal values together.
            if (position >= blockEnd && block + 1 < walkBlocks.size()) {
                ++block;
                blockEnd = walkBlocks[block].end;
                walkBlock_.Gather(store_, walk, store_.BlockStart(block, walk), blockEnd, b_, l_, missing_,
                                  hashes_);
            }
            const bool inBlock = position < blockEnd;
            for (int j = 0; j < b_; ++j) {
                const auto f = static_cast<std::uint32_t>(j);
                if (f == walk) {
                    if (inBlock) {
                        WalkGatheredBlock(CrosswiseRule::Better);
                    }
                } else {
                    WalkBlock(f, store_.FieldValue(r_, f), CrosswiseRule::Better);
                }
            }
            for (int k = 0; k < l_; ++k) {
                if (store_.Field(Field(k)).blocking != 1 || (missing_[r_] & (1u << k)) != 0) {
                    continue;
                }
                if (Field(k) == walk) {
                    if (inBlock) {
                        WalkGatheredBlock(CrosswiseRule::Always);
                    }
                } else {
                    WalkBlock(Field(k), rValues_[k], CrosswiseRule::Always);
                }
            }
        }
    }
    Log().Line("Computing score done!");
}

void DedupScorer::WalkBlock(std::uint32_t field, std::string_view key, CrosswiseRule rule) {
    const BlockList& blocks = store_.Field(field).blocks;
    const std::int32_t b = FindBlock(key, blocks, 0, blocks.size() - 1);
    if (b < 0) {
        return;
    }
    const std::int32_t end = blocks[b].end;
    for (std::int32_t p = store_.BlockStart(b, field); p < end; ++p) {
        const auto q = static_cast<std::uint32_t>(store_.SortedRecord(field, p));
        if (q <= r_) {
            continue;
        }
        partner_.record = q;
        partner_.missing = missing_[q];
        partner_.hashes = hashes_.data() + static_cast<std::size_t>(q) * static_cast<std::size_t>(l_);
        partner_.row = nullptr;
        for (int k = 0; k < l_; ++k) {
            partner_.values[k] = Value(q, k);
        }
        Consider(partner_, rule);
    }
}

void DedupScorer::WalkGatheredBlock(CrosswiseRule rule) {
    for (std::int32_t m = 0; m < walkBlock_.size(); ++m) {
        if (walkBlock_.Record(m) > r_) {
            walkBlock_.Fill(m, partner_);
            Consider(partner_, rule);
        }
    }
}

void DedupScorer::Consider(const Partner& q, CrosswiseRule rule) {
    const double perField = static_cast<double>(l_);
    if (!(Screen(q) / perField >= s_.lowCutoff)) {
        return;
    }
    const double score = Score(q, rule);
    if (score / perField >= s_.cutoff && keptWith_[q.record] != r_ + 1) {
        pairs_.push_back(ScoredPair{r_, q.record, score});
        keptWith_[q.record] = r_ + 1;
    }
}

// The cheap pass: plain equality and mismatch counts only.
double DedupScorer::Screen(const Partner& q) const {
    const unsigned missing = missing_[r_] | q.missing;
    const std::uint32_t* rHashes =
        hashes_.data() + static_cast<std::size_t>(r_) * static_cast<std::size_t>(l_);
    double score = 0.0;
    bool lastMarked = false;
    bool firstMarked = false;
    for (int k = 0; k < l_; ++k) {
        if (missing & (1u << k)) {
            continue;
        }
        const std::string_view w = q.Value(k);
        bool agrees;
        if (countMismatches_[k]) {
            agrees = CountMismatches(rValues_[k], w) < 3;
        } else {
            agrees = rHashes[k] == q.hashes[k] && EqualNoCase(rValues_[k], w);
            if (agrees && k == roles_.lastName) {
                lastMarked = true;
            } else if (agrees && k == roles_.firstName) {
                firstMarked = true;
            }
        }
        score += agrees ? agree_[k] : disagree_[k];
        if (score + best_[k + 1] - (lastMarked || firstMarked ? swapGain_ : 0.0) < screenFloor_) {
            return -std::numeric_limits<double>::infinity();
        }
    }
    const int last = roles_.lastName;
    const int first = roles_.firstName;
    if (last >= 0 && first >= 0 && !lastMarked && !firstMarked &&
        CountMismatchesNoCase(rValues_[last], q.Value(first)) < 3 &&
        CountMismatchesNoCase(rValues_[first], q.Value(last)) < 3) {
        score += agree_[last] - disagree_[last];
    }
    return score;
}

double DedupScorer::Score(const Partner& q, CrosswiseRule rule) {
    const unsigned missing = missing_[r_] | q.missing;
    double score = 0.0;
    double lastWeight = kNameWeightUnset;
    double firstWeight = kNameWeightUnset;
    double middleWeight = kNameWeightUnset;
    for (int k = 0; k < l_; ++k) {
        if (missing & (1u << k)) {
            continue;
        }
        const std::string_view v = rValues_[k];
        const std::string_view w = q.Value(k);
        const MatchFieldParams& params = s_.matchParams[k];
        double weight;
        if (params.method == kMethodValueSpecificOrExact) {
            if (!EqualNoCase(v, w)) {
                weight = disagree_[k];
            } else if (store_.Field(Field(k)).valueSpecific == 1) {
                const std::int32_t f = Count(Field(k), v);
                weight = f > 0 ? std::log(static_cast<double>(n_) / f) * kLog3Factor : agree_[k];
            } else {
                weight = agree_[k];
            }
        } else {
            switch (s_.fields[b_ + k].role) {
            case kRoleLastName:
                weight = lastWeight = NameWeight(k, v, w);
                break;
            case kRoleFirstName:
                weight = firstWeight = NameWeight(k, v, w);
                break;
            case kRoleMiddleName:
                switch (CompareMiddleNames(v, w)) {
                case 0:
                    weight = agree_[k];
                    break;
                case 1:
                    weight = disagree_[k];
                    break;
                case 2:
                    weight = 0.8 * agree_[k];
                    break;
                default:
                    weight = 0.0;
                    break;
                }
                middleWeight = weight;
                break;
            default:
                weight = UpperMethodWeight(v, w, k);
                break;
            }
        }
        score += weight;
    }

    const int last = roles_.lastName;
    const int first = roles_.firstName;
    const int middle = roles_.middleName;
    if (last >= 0 && first >= 0 && lastWeight < 0 && firstWeight < 0) {
        const std::string_view rLast = rValues_[last];
        const std::string_view rFirst = rValues_[first];
        if (EqualNoCase(rLast, q.Value(first)) && EqualNoCase(rFirst, q.Value(last))) {
            // Names entered in each other's fields: weigh each by how rare it is in either field.
            const auto lastCount = std::max(Count(Field(last), rLast), Count(Field(first), rLast));
            const auto firstCount = std::max(Count(Field(first), rFirst), Count(Field(last), rFirst));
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
        score += agree_[first] - firstWeight + agree_[middle] - middleWeight;
    }
    return score;
}

// FieldWeightByMethod of the two values upper-cased, by the method and parameters of linking field k.
double DedupScorer::UpperMethodWeight(std::string_view v, std::string_view w, int k) const {
    ValueBuffer upper1(v.size());
    ValueBuffer upper2(w.size());
    std::transform(v.begin(), v.end(), upper1.data(), UpperAscii);
    std::transform(w.begin(), w.end(), upper2.data(), UpperAscii);
    const MatchFieldParams& params = s_.matchParams[k];
    return FieldWeightByMethod(std::string_view(upper1.data(), v.size()),
                               std::string_view(upper2.data(), w.size()), params.method, params);
}

double DedupScorer::NameWeight(int k, std::string_view v, std::string_view w) {
    const double a = agree_[k];
    first1_.clear();
    second1_.clear();
    first2_.clear();
    second2_.clear();
    const bool compound1 = SplitCompoundName(v, first1_, second1_);
    const bool compound2 = SplitCompoundName(w, first2_, second2_);
    if (compound1 || compound2) {
        switch (ClassifyNamePattern(first1_, second1_, first2_, second2_, compound1, compound2)) {
        case 11:
            return FrequencyWeight(Field(k), v);
        case 12:
            return 0.25 * a;
        case 13:
            return 0.5 * a;
        case 21:
            return 0.2 * a;
        case 31:
            return 0.5 * a;
        case 111:
            return 0.8 * FrequencyWeight(Field(k), v);
        case 112:
            return 0.2 * a;
        case 113:
            return 0.4 * a;
        case 121:
            return 0.2 * a;
        case 131:
            return 0.4 * a;
        default:
            return disagree_[k]; // 0, 122, 123, 132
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
    double rare = FrequencyWeight(Field(k), v);
    if (roles_.ssn >= 0) {
        rare = std::min(rare, 0.8 * agree_[roles_.ssn]);
    }
    ValueBuffer letters1(v.size());
    ValueBuffer letters2(w.size());
    const std::string_view v2(letters1.data(), NormalizeNameDigitsInto(v, letters1.data()));
    const std::string_view w2(letters2.data(), NormalizeNameDigitsInto(w, letters2.data()));
    const MatchFieldParams& params = s_.matchParams[k];
    if (s_.fields[b_ + k].role == kRoleLastName) {
        return StringComparatorWeight(v2, w2, 2, rare, params);
    }
    if (IsNickname(v2, w2) || IsNickname(w2, v2)) {
        return 0.25 * rare;
    }
    return StringComparatorWeight(v2, w2, 3, rare, params);
}

std::int32_t DedupScorer::Count(std::uint32_t field, std::string_view value) const {
    const std::int32_t* count = store_.Field(field).valueFrequencies.Find(value);
    return count ? *count : 0;
}

double DedupScorer::Rareness(std::int32_t count) const {
    return count > 0 ? std::log(static_cast<double>(n_ / static_cast<std::uint32_t>(count))) * kLog3Factor
                     : 0.0;
}

} // namespace

void ScoreDuplicatePairs(const RecordStore& store, const EngineSettings& settings, PairList& pairs,
                         const Sink& sink) {
    DedupScorer(store, settings, pairs, sink).Run();
}

} // namespace corvane

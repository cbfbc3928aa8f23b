#include "engine/score/link_scorer.h"

#include "engine/compare/field_weights.h"
#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/compare/missing_values.h"
#include "engine/compare/name_helpers.h"
#include "engine/phonetic/name_text.h"
#include "engine/phonetic/scratch_buffer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace {

using Buffer = ScratchBuffer<char, 64>;

std::string_view UpperInto(std::string_view text, Buffer& buffer) {
    std::transform(text.begin(), text.end(), buffer.data(), UpperAscii);
    return {buffer.data(), text.size()};
}

double WeightByMethodNoCase(std::string_view a, std::string_view b, const MatchFieldParams& params) {
    Buffer ua(a.size());
    Buffer ub(b.size());
    return FieldWeightByMethod(UpperInto(a, ua), UpperInto(b, ub), params.method, params);
}

// Working strings of the name rules, kept between calls so that their capacity is reused.
struct NameParts {
    std::string px, qx, py, qy;
};

// One file-2 record against its candidates. `Alt` selects the high-score-set scorer: no agreement flags, no
// swapped-name term in the quick score, middle-name weights not recorded, every passing record appended.
template <bool Alt> class LinkScorer {
public:
    LinkScorer(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
               const EngineSettings& s, PairList& pairs)
        : file2Record_(file2Record), holder_(holder), store1_(store1), s_(s), pairs_(pairs) {}

    void Run() {
        nb_ = std::clamp(s_.numBlockingOnlyFields, 0, kMaxFields);
        const std::int64_t l = static_cast<std::int64_t>(holder_.NumFields()) - s_.numIdFields0 - nb_;
        L_ = static_cast<int>(std::clamp<std::int64_t>(l, 0, kMaxLinkFields));
        L_ = std::min(L_, kMaxFields - nb_);
        if (L_ == 0) {
            return; // nothing to compare on: no pair can be scored
        }
        mode_ = s_.nameFreqSource == 3 ? 2 : s_.nameFreqSource;
        for (int k = 0; k < L_; ++k) {
            const int f = nb_ + k;
            a_[k] = AgreementWeight(s_.matchParams[k]);
            d_[k] = DisagreementWeight(s_.matchParams[k]);
            x_[k] = holder_.FieldValue(0, static_cast<std::uint32_t>(f));
            missing2_[k] = IsMissingValue2(k, x_[k]);
            switch (s_.fields[f].role) {
            case kRoleSsn:
                ssn_ = k;
                break;
            case kRoleLastName:
                last_ = k;
                break;
            case kRoleFirstName:
                first_ = k;
                break;
            case kRoleBirthDate:
                birth_ = k;
                break;
            case kRoleMiddleName:
                middle_ = k;
                break;
            default:
                break;
            }
        }
        if constexpr (Alt) {
            listed_.clear();
        }
        recordBase_ = store1_.FieldValue(0, 0).data();
        for (int j = 0; j < nb_; ++j) {
            EvaluateBlock(j, holder_.FieldValue(0, static_cast<std::uint32_t>(j)));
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
        const std::int32_t b = FindBlock(key, blocks, 0, blocks.size() - 1);
        if (b < 0) {
            return;
        }
        const std::int32_t end = blocks[b].end;
        for (std::int32_t p = store1_.BlockStart(b, f); p < end; ++p) {
            if (p + kPrefetchDistance < end) {
                Prefetch(store1_.SortedRecord(f, p + kPrefetchDistance));
            }
            Evaluate(static_cast<std::uint32_t>(store1_.SortedRecord(f, p)));
        }
    }

    // Candidates lie scattered over the store, so reading their values waits on memory; asking for a later
    // candidate's record early overlaps those waits. A hint only: an address past the store is never read.
    static constexpr std::int32_t kPrefetchDistance = 8;
    void Prefetch(std::int32_t r) const {
        const std::size_t size = store1_.RecordSize();
        const char* record = recordBase_ + static_cast<std::size_t>(r) * size;
        for (std::size_t line = 0; line < size; line += 64) {
            __builtin_prefetch(record + line);
        }
    }

    void Evaluate(std::uint32_t r) {
        for (int k = 0; k < L_; ++k) {
            y_[k] = store1_.FieldValue(r, static_cast<std::uint32_t>(nb_ + k));
            skip_[k] = missing2_[k] || IsMissingValue1(k, y_[k]);
        }
        double score = QuickScore();
        if (score / L_ < s_.lowCutoff) {
            return;
        }
        score = FullScore();
        const bool passes = score / L_ >= s_.cutoff;
        if constexpr (Alt) {
            if (passes && std::find(listed_.begin(), listed_.end(), r) == listed_.end()) {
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

    double QuickScore() {
        double score = 0.0;
        for (int k = 0; k < L_; ++k) {
            w_[k] = 0.0;
            agree_[k] = false;
            if (skip_[k]) {
                continue;
            }
            if (k == ssn_ || k == birth_) {
                if (CountMismatches(x_[k], y_[k]) < 3) {
                    score += a_[k];
                    agree_[k] = true;
                } else {
                    score += d_[k];
                }
            } else if (EqualNoCase(x_[k], y_[k])) {
                score += a_[k];
                w_[k] = a_[k];
                if (k == last_ || k == first_) {
                    agree_[k] = true;
                }
            } else {
                score += d_[k];
                w_[k] = d_[k];
            }
        }
        if constexpr (!Alt) {
            if (last_ >= 0 && first_ >= 0 && !agree_[last_] && !agree_[first_] &&
                CountMismatchesNoCase(x_[last_], y_[first_]) < 3 &&
                CountMismatchesNoCase(x_[first_], y_[last_]) < 3) {
                score += a_[last_] - d_[last_];
            }
        }
        return ListCorrection(score);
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
            if (params.method == 0) {
                score += ExactWeight(k);
            } else if (role == kRoleLastName || role == kRoleFirstName) {
                score += NameWeight(k, role, params);
            } else if (role == kRoleMiddleName) {
                const int c = CompareMiddleNames(x_[k], y_[k]);
                const double weight = c == 0 ? a_[k] : c == 1 ? d_[k] : c == 2 ? 0.8 * a_[k] : 0.0;
                middleWeight_ = weight;
                if constexpr (!Alt) {
                    w_[k] = weight;
                }
                score += weight;
            } else {
                w_[k] = WeightByMethodNoCase(x_[k], y_[k], params);
                score += w_[k];
            }
        }
        score += SwappedNames();
        return ListCorrection(score);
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
    double NameWeight(int k, int role, const MatchFieldParams& params) {
        bool has = false;
        const double result = NameRule(k, role, params, has);
        double& nameWeight = role == kRoleLastName ? lastWeight_ : firstWeight_;
        if (has) {
            nameWeight = result;
        }
        w_[k] = nameWeight;
        return has ? result : 0.0;
    }

    double CapBySsn(double weight) const { return ssn_ >= 0 ? std::min(weight, 0.8 * a_[ssn_]) : weight; }

    double NameRule(int k, int role, const MatchFieldParams& params, bool& has) {
        const int f = nb_ + k;
        const double a = a_[k];
        const double d = d_[k];
        has = true;
        names_.px.clear();
        names_.qx.clear();
        names_.py.clear();
        names_.qy.clear();
        const bool cx = SplitCompoundName(x_[k], names_.px, names_.qx);
        const bool cy = SplitCompoundName(y_[k], names_.py, names_.qy);
        if (!cx && !cy) {
            const int r = NameContainment(x_[k], y_[k]);
            if (r == 1) {
                return 0.6 * a;
            }
            if (r >= 2 && r <= 4) {
                return 0.5 * a;
            }
            Buffer bx(x_[k].size());
            Buffer by(y_[k].size());
            const std::string_view nx(bx.data(), NormalizeNameDigitsInto(x_[k], bx.data()));
            const std::string_view ny(by.data(), NormalizeNameDigitsInto(y_[k], by.data()));
            double sw = std::min(ValueSpecificWeight(holder_, store1_, nx, f, a, mode_),
                                 ValueSpecificWeight(holder_, store1_, ny, f, a, mode_));
            sw = CapBySsn(sw);
            if (role == kRoleLastName) {
                return StringComparatorWeight(nx, ny, 2, sw, params);
            }
            if (IsNickname(nx, ny) || IsNickname(ny, nx)) {
                return 0.25 * sw;
            }
            return StringComparatorWeight(nx, ny, 3, sw, params);
        }
        const int r = ClassifyNamePattern(names_.px, names_.qx, names_.py, names_.qy, cx, cy);
        switch (r) {
        case 0:
        case 122:
        case 123:
        case 132:
            return d;
        case 11:
            return role == kRoleLastName ? CapBySsn(ValueSpecificWeight(holder_, store1_, x_[k], f, a, mode_))
                                         : a;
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
            return 0.8 * CapBySsn(ValueSpecificWeight(holder_, store1_, x_[k], f, a, mode_));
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
                w_[last_] = WeightByMethodNoCase(x_[last_], y_[first_], s_.matchParams[last_]);
                w_[first_] = WeightByMethodNoCase(x_[first_], y_[last_], s_.matchParams[first_]);
                if (w_[last_] > 0 && w_[first_] > 0) {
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

    // The fields of the duplicate-item list count once: the best agreement among them, or the worst
    // disagreement when none agrees.
    double ListCorrection(double score) const {
        double positive = 0.0;
        double negative = 0.0;
        const int n = std::clamp(s_.array1Count, 0, kMaxGroupEntries);
        for (int i = 0; i < n; ++i) {
            const int j = s_.array1[i];
            if (j < 0 || j >= L_) {
                continue; // not a linking field of this run
            }
            score -= w_[j];
            if (w_[j] < 0 && w_[j] < negative) {
                negative = w_[j];
            }
            if (w_[j] > 0 && w_[j] > positive) {
                positive = w_[j];
            }
        }
        if (positive > 0) {
            score += positive;
        } else if (negative < 0) {
            score += negative;
        }
        return score;
    }

    std::uint32_t file2Record_;
    const RecordStore& holder_;
    const RecordStore& store1_;
    const EngineSettings& s_;
    PairList& pairs_;

    const char* recordBase_ = nullptr; // the first record's first slot: where the store's records begin
    int nb_ = 0;
    int L_ = 0;
    int mode_ = 0;
    int ssn_ = -1, last_ = -1, first_ = -1, birth_ = -1, middle_ = -1;
    double a_[kMaxLinkFields] = {};
    double d_[kMaxLinkFields] = {};
    std::string_view x_[kMaxLinkFields];
    std::string_view y_[kMaxLinkFields];
    bool missing2_[kMaxLinkFields] = {};
    bool skip_[kMaxLinkFields] = {};
    bool agree_[kMaxLinkFields] = {};
    double w_[kMaxLinkFields] = {};
    double lastWeight_ = 0.001, firstWeight_ = 0.001, middleWeight_ = 0.001;

    ScoredPair best_;
    double bestScore_ = -1.0;
    bool haveBest_ = false;

    // Reused by every call on this thread, so that no pair allocates.
    static thread_local NameParts names_;
    static thread_local std::vector<std::uint32_t> listed_;
};

template <bool Alt> thread_local NameParts LinkScorer<Alt>::names_;
template <bool Alt> thread_local std::vector<std::uint32_t> LinkScorer<Alt>::listed_;

} // namespace

void ScoreLinkRecord(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                     const EngineSettings& s, PairList& pairs) {
    LinkScorer<false>(file2Record, holder, store1, s, pairs).Run();
}

void ScoreLinkRecordAlt(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                        const EngineSettings& s, PairList& pairs) {
    LinkScorer<true>(file2Record, holder, store1, s, pairs).Run();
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

} // namespace corvane

#pragma once

#include "engine/compare/field_weights.h"
#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/compare/name_helpers.h"
#include "engine/input/name_tables.h"
#include "engine/phonetic/name_text.h"
#include "engine/phonetic/scratch_buffer.h"
#include "engine/score/link/quick_score.h"
#include "engine/score/link/record_scorer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

// The full score of a pair that passed the quick score: each linking field weighed by its matching method
// and role, with the name rules for last and first names, then the corrections for names given the other
// way round and for the duplicate-item list. It records each field's weight into w_, as the list
// correction reads it. The weights of file-1 names already weighed against the scored record are taken
// from its caches (name_caches.h), which hold the very numbers the rules give. The bound in score_bound.h
// covers every term here and must follow any change to one (for the swapped names, see FirstMiddleGain).
//
// Part of the translation unit of link_scorer.cpp, which alone includes it: the unnamed namespace gives the
// scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::link_scoring {
namespace {

using Buffer = ScratchBuffer<char, 64>;

std::string_view UpperInto(std::string_view text, Buffer& buffer) {
    std::transform(text.begin(), text.end(), buffer.data(), UpperAscii);
    return {buffer.data(), text.size()};
}

template <ScorerKind Kind> inline double LinkScorer<Kind>::FullScore() {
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

template <ScorerKind Kind> inline double LinkScorer<Kind>::MiddleWeight(int k) const {
    const int c = CompareMiddleNames(x_[k], y_[k]);
    return c == 0 ? a_[k] : c == 1 ? d_[k] : c == 2 ? 0.8 * a_[k] : 0.0;
}

// The weight by its method of a field without a name role.
template <ScorerKind Kind> inline double LinkScorer<Kind>::MethodWeight(int k) {
    return EqualByQuick(k) ? (quickAgrees_[k] ? methodWeights_[k].agree : methodWeights_[k].disagree)
                           : CachedByMethod(k, y_[k], k, static_cast<std::size_t>(k));
}

// A method-0 field: exact agreement, weighted by the value's rarity in file 1 when value-specific.
template <ScorerKind Kind> inline double LinkScorer<Kind>::ExactWeight(int k) const {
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
template <ScorerKind Kind> inline double LinkScorer<Kind>::NameWeight(int k, int role) {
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

// FieldWeightByMethod of the upper-cased own value of field k and the upper-cased y, by the method and
// weights of field `method`.
template <ScorerKind Kind>
inline double LinkScorer<Kind>::ByMethodNoCase(int k, std::string_view y, int method) {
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
template <ScorerKind Kind>
inline double LinkScorer<Kind>::CachedByMethod(int k, std::string_view y, int method, std::size_t c) {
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
template <ScorerKind Kind> inline bool LinkScorer<Kind>::EqualByQuick(int k) const {
    const QuickKind kind = quickFields_[k].kind;
    return s_.matchParams[k].method == kMethodExact &&
           (kind == QuickKind::Equal || kind == QuickKind::EqualBytes);
}

// The value-specific weight of a name of field k (the field's number among all fields is nb_ + k).
template <ScorerKind Kind>
inline double LinkScorer<Kind>::SpecificWeight(int k, std::string_view name) const {
    return ValueSpecificWeight(holder_, store1_, name, nb_ + k, a_[k], mode_);
}

template <ScorerKind Kind> inline OwnName& LinkScorer<Kind>::Own(int k) {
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

template <ScorerKind Kind> inline double LinkScorer<Kind>::OwnRawWeight(int k) {
    OwnName& own = Own(k);
    if (!own.haveRaw) {
        own.specificRaw = SpecificWeight(k, x_[k]);
        own.haveRaw = true;
    }
    return own.specificRaw;
}

template <ScorerKind Kind> inline double LinkScorer<Kind>::NameRule(int k, int role, bool& has) {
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
template <ScorerKind Kind> inline double LinkScorer<Kind>::SwappedNames() {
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
    if (const auto gain = FirstMiddleGain()) {
        add += *gain;
        w_[first_] = a_[first_];
        w_[middle_] = a_[middle_];
    }
    return add;
}

// As SwappedNames, without recording weights: the cross comparison counts when it beats the two name
// weights together, and either exchange of first and last names rules out that of first and middle.
template <ScorerKind Kind> inline double LinkScorer<Kind>::SwappedNamesInMemory() {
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
    return FirstMiddleGain().value_or(0.0);
}

// The term for first and middle names given the other way round (FirstMiddleSwapGain), from the weights
// FullScore counted. The bound on the full score (score_bound.h) must follow any change to it: Group adds
// it at its most (the sameMiddle branch), alone and after either exchange of last and first names;
// CannotMatter weighs the middle name as MiddleWeight does; ListBound takes the middle name's recorded
// weight, which the term sets to the agreement weight, as at most that; PrepareBound counts what the term
// adds and takes off in the rounding size of the sums. The quick score (quick_total.h) and its tables of
// outcomes (quick_outcomes.cpp) hold no such term: they decide which pairs are scored in full, not how.
template <ScorerKind Kind> inline std::optional<double> LinkScorer<Kind>::FirstMiddleGain() const {
    if (first_ < 0 || middle_ < 0) {
        return std::nullopt;
    }
    return FirstMiddleSwapGain(x_[first_], x_[middle_], y_[first_], y_[middle_], firstWeight_, middleWeight_,
                               a_[first_], a_[middle_]);
}

} // namespace
} // namespace corvane::link_scoring

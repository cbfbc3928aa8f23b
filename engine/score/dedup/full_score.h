#pragma once

#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/compare/name_helpers.h"
#include "engine/phonetic/name_text.h"
#include "engine/phonetic/scratch_buffer.h"
#include "engine/score/dedup/walker.h"

#include <algorithm>
#include <cmath>
#include <string_view>

// The full score of a pair that passed the screening: each linking field weighed by its matching method
// and role, names by the name rules with the store's own value counts, then the corrections for names
// given the other way round (the exact swap, the crosswise comparison under the pair's rule, first and
// middle names). The weights that depend on the walked record's values alone are worked out once for it,
// and a partner's name weight is kept for its other partners of the same name (RecordCache).
//
// Part of the translation unit of dedup_scorer.cpp, which alone includes it: the unnamed namespace gives
// the scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::dedup_scoring {
namespace {

using ValueBuffer = ScratchBuffer<char, 64>;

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
    // First and middle names given the other way round (FirstMiddleSwapGain). ScoreCannotReach
    // (score_bound.h) must follow any change to this term: it leaves every pair the term may apply to to this
    // function, by the names' hashes, and weighs the middle name as MiddleNameWeight does. The screening pass
    // and its table of outcomes (screening.h, TabulateScreen) hold no such term: they decide which pairs are
    // scored in full, not how.
    if (first >= 0 && middle >= 0) {
        if (const auto gain =
                FirstMiddleSwapGain(rValues_[first], rValues_[middle], q.Value(first), q.Value(middle),
                                    firstWeight, middleWeight, t_.agree[first], t_.agree[middle])) {
            score += *gain;
        }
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
    KeptName& kept = keptNames_.At(static_cast<std::size_t>(k), hash & (keptNames_.kSlots - 1));
    if (kept.stamp != keptNames_.Stamp() || kept.hash != hash || kept.name != name) {
        kept = {keptNames_.Stamp(), hash, name, NameWeight(k, name)};
    }
    return kept.weight;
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

} // namespace
} // namespace corvane::dedup_scoring

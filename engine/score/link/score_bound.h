#pragma once

#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/compare/name_helpers.h"
#include "engine/input/name_tables.h"
#include "engine/score/jaro_ceiling.h"
#include "engine/score/link/full_score.h"
#include "engine/score/link/record_scorer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string_view>

// The upper bound of the full score. A pair past the quick score changes the result only when its score
// reaches the cutoff and (Best, InMemory) beats the record's best so far. CannotMatter works out an upper
// bound of the full score from what costs little: the exact weights of the fields compared position by
// position or settled by the quick score, and for the names and the fields graded by Jaro the most any
// branch of their rules can give, given the letters the two values share. The swapped-name term and the
// duplicate-item list correction are bounded with them. The bound and the score are sums of at most a
// few dozen terms no larger than `size` (the sum of the terms' largest magnitudes), so their rounding
// errors stay below 1e-15 x size; a pair is passed over only when the bound plus 1e-9 x size is still
// short, so that a pair passed over could have changed nothing.
//
// Part of the translation unit of link_scorer.cpp, which alone includes it: the unnamed namespace gives the
// scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::link_scoring {
namespace {

// Whether the scorers use the bound (UseFullScoreBound).
std::atomic<bool> useFullScoreBound{true};

// Whether the bound serves the block being walked; prepares it for the scored record first.
template <ScorerKind Kind> inline bool LinkScorer<Kind>::BoundApplies() {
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

template <ScorerKind Kind> inline void LinkScorer<Kind>::PrepareBound() {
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
template <ScorerKind Kind> inline bool LinkScorer<Kind>::CannotMatter() {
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
template <ScorerKind Kind> inline double LinkScorer<Kind>::ListBound(double middle, double& size) const {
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
template <ScorerKind Kind> inline bool LinkScorer<Kind>::Decides(double top) const {
    if constexpr (Alt) {
        return top < passFloor_;
    } else {
        return top < passFloor_ || top <= bestScore_;
    }
}

// The most the last, first and middle names add with the swapped-name term (SwappedNames, or
// SwappedNamesInMemory, which comes out as one of the same sums), by the names' highest and lowest
// weights in nameHi_ and nameLo_.
template <ScorerKind Kind> inline double LinkScorer<Kind>::Group(NameGroup& g) {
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
            g.sameMiddle = FirstAndMiddleCrossed(x_[first_], x_[middle_], y_[first_], y_[middle_]) ? 1 : 0;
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
template <ScorerKind Kind> inline void LinkScorer<Kind>::CoarseName(int k) {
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
template <ScorerKind Kind>
inline void LinkScorer<Kind>::FineName(int k, const jaro_ceiling::Letters& y, std::uint32_t yInX) {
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
template <ScorerKind Kind> inline double LinkScorer<Kind>::CheapWeight(int k) {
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
template <ScorerKind Kind> inline double LinkScorer<Kind>::ZipBound(int k, bool& exact) const {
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
template <ScorerKind Kind>
inline double LinkScorer<Kind>::CrossBound(int k, const jaro_ceiling::Letters& letters, std::uint32_t yInX,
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

} // namespace
} // namespace corvane::link_scoring

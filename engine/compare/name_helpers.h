#pragma once

#include "engine/phonetic/name_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Splits a compound name at its first hyphen or blank: the bytes before it are appended to `first`, every
// later byte that is not a hyphen or blank to `second`. Returns whether the name held a separator at all
// (also a leading or trailing one). A name without one ends up whole in `first`.
bool SplitCompoundName(std::string_view name, std::string& first, std::string& second);

// Whether one long name begins or ends with the other, case ignored: 1 when `a` is a prefix of `b`, 2 when a
// suffix of it, 3 when `b` is a prefix of `a`, 4 when a suffix of it. 0 unless the longer name is at least 6
// characters longer, the shorter has at least 5 and one of them more than 10.
int NameContainment(std::string_view a, std::string_view b);

// How the parts of two names agree, as a code: 11 same name, 12/21 one part agrees, 111/112/121 parts
// crossed, 122 none (both split); 11/13/113/123 (only name 1 split); 11/31/131/132 (only name 2 split); 0
// when neither was split. Parts are compared by their letters with case ignored, digits 0 and 1 read as O and
// L. A name that was not split passes its whole value as its first part.
int ClassifyNamePattern(std::string_view first1, std::string_view second1, std::string_view first2,
                        std::string_view second2, bool split1, bool split2);

// Whether record 1's first name is record 2's middle name and record 1's middle name record 2's first name,
// case ignored: first and middle names given the other way round.
inline bool FirstAndMiddleCrossed(std::string_view first1, std::string_view middle1, std::string_view first2,
                                  std::string_view middle2) {
    return EqualNoCase(first1, middle2) && EqualNoCase(middle1, first2);
}

// The full score's term for first and middle names given the other way round, which the linkage and the
// deduplication scorers share. When both names were weighed as disagreeing (below 0: `firstWeight`,
// `middleWeight`) and are crossed (FirstAndMiddleCrossed), both count as agreeing: the result is what that
// adds to the score, each field's agreement weight in place of the weight counted. Nothing otherwise.
inline std::optional<double> FirstMiddleSwapGain(std::string_view first1, std::string_view middle1,
                                                 std::string_view first2, std::string_view middle2,
                                                 double firstWeight, double middleWeight, double agreeFirst,
                                                 double agreeMiddle) {
    if (firstWeight < 0 && middleWeight < 0 && FirstAndMiddleCrossed(first1, middle1, first2, middle2)) {
        return agreeFirst - firstWeight + agreeMiddle - middleWeight;
    }
    return std::nullopt;
}

} // namespace corvane

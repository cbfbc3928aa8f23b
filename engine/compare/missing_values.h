#pragma once

#include <string_view>

namespace corvane {

// Whether a file-1 value of linking field k (0-based among the linking fields) counts as missing: an empty
// value always; for a birth-date field (role 4) a value equal to `dateMissingValue`; for any other field a
// value equal, byte for byte, to one of the field's first `numMissing` file-1 missing values (at most 5).
bool IsMissingValue1(int k, std::string_view value);

// The same for a file-2 value, with `dateMissingValue0` and the file-2 missing values.
bool IsMissingValue2(int k, std::string_view value);

} // namespace corvane

#pragma once

#include <string_view>

namespace veltro {

// The date format of a matching date field, part 3 of its missing-value entry ("day;month;year;format").
// A file holds its dates as MMDDYYYY only where the entry says exactly "MMDDYYYY"; any other text, an
// empty one included, means YYYYMMDD. The run tells the engine so, and the review compares dates under the
// same rule, so that both agree on which dates match.
inline bool IsMMDDYYYY(std::string_view format) {
    return format == "MMDDYYYY";
}

} // namespace veltro

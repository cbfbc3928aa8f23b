#include "engine/store/sort_index.h"

namespace corvane {

void SortIndexByText(const std::string_view* keys, std::int32_t n, std::int32_t* index) {
    detail::SortIndexByKey(
        index, n, [keys](std::int32_t entry) { return keys[entry]; },
        [](std::string_view a, std::string_view b) { return a < b; });
}

} // namespace corvane

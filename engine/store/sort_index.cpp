/*
 * Sorts an index of text keys on the calling thread: both overloads share one template, so equal
 * keys end in the same order for either string type.
 */
#include "engine/store/sort_index.h"

namespace corvane {

namespace {
// `index` must already hold valid positions, since the sort only permutes them.
template <typename Text> void SortTexts(const Text* keys, std::int32_t n, std::int32_t* index) {
    detail::SortIndexByKey(
        index, n, [keys](std::int32_t entry) { return std::string_view(keys[entry]); },
        [](std::string_view a, std::string_view b) { return a < b; });
}
} // namespace

void SortIndexByText(const std::string_view* keys, std::int32_t n, std::int32_t* index) {
    SortTexts(keys, n, index);
}

void SortIndexByText(const std::string* keys, std::int32_t n, std::int32_t* index) {
    SortTexts(keys, n, index);
}

} // namespace corvane

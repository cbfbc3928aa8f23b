#pragma once

#include <cstdint>

namespace corvane {

class WorkerPool;

// Reorders `index` (n entries, each a position in `keys`) so that the keys it designates ascend. The order
// left among equal keys is the one the reports' Linkage IDs and Set IDs are defined by, so it is fixed: the
// quicksort's own steps decide it. Uses O(log n) stack for any input; an input that would make the quicksort
// quadratic (keys already in order, or in reverse) is finished by a stable sort once a work bound of about
// 4 n log2 n steps is spent, so it stays O(n log n).
void SortIndexByNumber(const double* keys, std::int32_t n, std::int32_t* index);
void SortIndexByNumber(const std::int32_t* keys, std::int32_t n, std::int32_t* index);
// The same order, worked out on the threads of `pool`.
void SortIndexByNumber(const double* keys, std::int32_t n, std::int32_t* index, WorkerPool& pool);
void SortIndexByNumber(const std::int32_t* keys, std::int32_t n, std::int32_t* index, WorkerPool& pool);

} // namespace corvane

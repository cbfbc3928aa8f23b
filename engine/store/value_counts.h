#pragma once

#include "engine/store/page_buffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace corvane {

class RecordStore;
class WorkerPool;

// From this many records up, a ValueCounter with a pool counts on the pool's threads.
inline constexpr std::uint32_t kThreadedCountRecords = std::uint32_t{1} << 16;

// The distinct values of one field of a store and how many records hold each, in ascending byte order, as
// consecutive ranges: every value of a range sorts before every value of the next one.
struct SortedValueCounts {
    struct Range {
        std::vector<std::int32_t> counts;
        std::vector<std::string_view> values; // views of the store's records; only when asked for
    };
    std::vector<Range> ranges;
    std::size_t total = 0; // the values counted: the sum of the counts

    bool empty() const { return total == 0; }
};

// Counts the values of a store's fields, one field after another, reusing its buffers. With a pool of more
// than one thread and enough records, each thread sorts the values of a share of the records, then merges
// one range of keys out of every share; the counts are those of one sort.
class ValueCounter {
public:
    explicit ValueCounter(WorkerPool* pool = nullptr);
    ~ValueCounter();
    ValueCounter(const ValueCounter&) = delete;
    ValueCounter& operator=(const ValueCounter&) = delete;

    // The values of field f of `store` that `skip` (when given) does not refuse, with the values themselves
    // when `withValues`. `skip` is called on the pool's threads at once and must only read. The result lives
    // until the next call. Throws std::bad_alloc when memory runs out.
    const SortedValueCounts& Count(const RecordStore& store, std::uint32_t f,
                                   const std::function<bool(std::string_view)>& skip, bool withValues);

    struct Key;

private:
    WorkerPool* pool_;
    PageBuffer keys_; // room for capacity_ keys
    std::size_t capacity_ = 0;
    SortedValueCounts result_;
};

} // namespace corvane

/*
 * Decides whether a count is threaded; on a null result LinkPatternCounter ranks and counts on the
 * calling thread instead.
 */
#include "engine/estimate/pattern_count/count_threads.h"

#include <new>

namespace corvane::pattern_counting {

std::unique_ptr<PatternCountThreads> MakeCountThreads(int numFields) {
    const unsigned threads = ScoringThreadCount();
    if (threads == 1) {
        return nullptr;
    }
    try {
        return std::make_unique<PatternCountThreads>(threads, numFields);
    } catch (const std::bad_alloc&) {
        // Tables already built are freed by now; exceptions other than bad_alloc reach the caller.
        return nullptr;
    }
}

} // namespace corvane::pattern_counting

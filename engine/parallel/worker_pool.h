#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

// A fixed pool of threads for work that splits into a known number of independent parts. The calling thread
// takes part 0 itself, so a pool of one thread starts none. The threads are kept for a while after a pool
// ends and lent to the next one, so that a run making many pools starts its threads once; a pool ends
// without waiting for them, and the next pool may take them before they have woken.
namespace corvane {

// The threads to score with: VELTRO_THREADS when it holds a number from 1 to 256, else the machine's cores.
unsigned ScoringThreadCount();

// Runs f on a thread of its own when `aside` holds and a thread can be started; else f runs on the thread
// that first waits for the returned future. Either way the future gives f's result.
template <typename F> std::future<std::invoke_result_t<F>> RunAside(bool aside, F f) {
    if (aside) {
        try {
            return std::async(std::launch::async, f);
        } catch (const std::system_error&) {
            // No thread to be had: f waits for the caller.
        }
    }
    return std::async(std::launch::deferred, std::move(f));
}

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned size() const { return size_; }

    // Calls job(part) for every part in 0 .. size() - 1, each on its own thread (part 0 on the caller; a part
    // no thread could be started for, after the part of the thread that tried to start it), and
    // returns when all have returned. An exception of a part is thrown again here, after all have ended.
    void Run(const std::function<void(unsigned)>& job);

    // As Run, but once part 0 has returned the caller also runs, one after another, the parts whose threads
    // have not begun them yet: for jobs whose parts take their work from a shared counter, where a late part
    // finds nothing left, so that a thread kept waiting by other work on the machine holds nobody up. Each
    // part still runs exactly once, and never at the same time as itself.
    void RunShared(const std::function<void(unsigned)>& job);

private:
    // What the pool's threads share with it. Held by the pool and by each of its threads, so that an ended
    // pool returns at once, its threads letting go of it when they next wake.
    struct State;

    void RunParts(const std::function<void(unsigned)>& job, bool shared);

    unsigned size_;
    std::shared_ptr<State> state_;
};

// Calls each(i) for every i in 0 .. count - 1, the threads of `pool` each taking the next one when free, so
// that a thread held up by other work on the machine delays only the part it holds. Without a pool, or with
// one of one thread, on the calling thread in order.
void ForEachPart(WorkerPool* pool, std::size_t count, const std::function<void(std::size_t)>& each);

// Calls each(k) for every k in 0 .. count - 1, in shares of `share` consecutive k handed out as ForEachPart
// hands out its parts.
template <typename Each>
void ForEachInShares(WorkerPool* pool, std::size_t count, std::size_t share, const Each& each) {
    ForEachPart(pool, (count + share - 1) / share, [&](std::size_t part) {
        for (std::size_t k = part * share, end = std::min(count, (part + 1) * share); k < end; ++k) {
            each(k);
        }
    });
}

} // namespace corvane

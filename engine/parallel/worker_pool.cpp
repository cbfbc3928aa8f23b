#include "engine/parallel/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace corvane {

namespace {

// How long a thread that waits for a word to change keeps looking before it sleeps: rounds of a pool often
// follow each other closely, and a thread woken from sleep starts some tens of microseconds late. Short, so
// that threads looking on take little from the one working between two rounds.
constexpr std::chrono::microseconds kLookBeforeSleeping{40};
// How long the caller of a round keeps looking for its last parts to end: the round holds it up anyway, and
// a caller woken from sleep goes on some tens of microseconds late.
constexpr std::chrono::microseconds kCallerLooksBeforeSleeping{300};

inline void PauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Looks at `word` for a while until done(value) holds; returns the last value read (acquire), for which
// done may not hold yet.
template <typename T, typename Done>
T AwaitChange(const std::atomic<T>& word, const Done& done,
              std::chrono::microseconds look = kLookBeforeSleeping) {
    T value = word.load(std::memory_order_acquire);
    if (done(value)) {
        return value;
    }
    const auto until = std::chrono::steady_clock::now() + look;
    for (unsigned i = 1;; ++i) {
        PauseBriefly();
        value = word.load(std::memory_order_acquire);
        if (done(value)) {
            return value;
        }
        if (i % 64 == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                return value;
            }
            std::this_thread::yield(); // a thread waiting for this core gets it
        }
    }
}

// Threads that outlive the pools they served: an ended pool's threads wait here a while for the next pool,
// so that the many short pools of a run do not each start and end their threads. Each waits on its own
// seat, looking at it a moment before it sleeps, so that a pool following another at once finds its threads
// awake, and those woken do not all take one lock in turn. A pool gives its threads back as it ends, before
// they have seen it end: one taken again meanwhile goes on to its new task once it has left the old one.
class ThreadCache {
public:
    struct Seat;
    // A thread's task. It returns whether it has had its seat given back already; if not, the thread gives
    // it back itself once the task has returned.
    using Task = std::function<bool(Seat&)>;

    // Runs `task` on a waiting thread, or on a new one when none waits.
    void Start(Task task) {
        if (!StartWaiting(task)) {
            StartNew(std::move(task));
        }
    }

    // Runs `task` on a waiting thread, if one waits; else leaves it.
    bool StartWaiting(Task& task) {
        Seat* seat = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                seat = idle_.back();
                idle_.pop_back();
            }
        }
        if (seat) {
            // Under the seat's own lock, which its thread takes before it goes on: it cannot end while this
            // still touches it.
            std::lock_guard lock(seat->mutex);
            seat->task = std::move(task);
            seat->woken.store(true, std::memory_order_release);
            seat->wake.notify_one();
            return true;
        }
        return false;
    }

    // Runs `task` on a new thread.
    void StartNew(Task task) {
        auto made = std::make_unique<Seat>();
        std::thread([this, self = made.get(), first = std::move(task)]() mutable {
            Serve(self, std::move(first));
        }).detach();
        made.release(); // the thread's own from now on: it deletes it when it ends
    }

    // Lets the next Start take the seat's thread, which takes the task once its present one has returned.
    void GiveBack(Seat& seat) {
        std::lock_guard lock(mutex_);
        idle_.push_back(&seat);
    }

    struct Seat {
        Task task;
        std::mutex mutex;
        std::condition_variable wake;
        std::atomic<bool> woken{false};
    };

private:
    // How long a thread waits for another pool before it ends.
    static constexpr std::chrono::seconds kKeep{5};

    void Serve(Seat* self, Task task);

    std::mutex mutex_; // of idle_
    std::vector<Seat*> idle_;
};

// Kept for the whole process: waiting threads may still hold it while the program ends.
ThreadCache& Threads() {
    static ThreadCache* const cache = new ThreadCache;
    return *cache;
}

} // namespace

void ThreadCache::Serve(Seat* self, Task task) {
    for (;;) {
        if (!task(*self)) {
            GiveBack(*self);
        }
        task = {};
        AwaitChange(self->woken, [](bool woken) { return woken; });
        std::unique_lock own(self->mutex);
        while (!self->woken.load(std::memory_order_acquire)) {
            if (self->wake.wait_for(own, kKeep) == std::cv_status::timeout &&
                !self->woken.load(std::memory_order_acquire)) {
                std::lock_guard lock(mutex_);
                const auto at = std::find(idle_.begin(), idle_.end(), self);
                if (at != idle_.end()) {
                    idle_.erase(at);
                    own.unlock();
                    delete self;
                    return;
                }
                // Taken by a Start that has yet to hand its task over: it comes.
            }
        }
        task = std::move(self->task);
        self->task = {};
        self->woken.store(false, std::memory_order_relaxed);
    }
}

unsigned ScoringThreadCount() {
    if (const char* text = std::getenv("VELTRO_THREADS")) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(text, &end, 10);
        if (end != text && *end == '\0' && n >= 1 && n <= 256) {
            return static_cast<unsigned>(n);
        }
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

struct WorkerPool::State {
    explicit State(unsigned n)
        : size(n), claimed(std::make_unique<std::atomic<unsigned char>[]>(n)),
          seats(std::make_unique<std::atomic<ThreadCache::Seat*>[]>(n)) {
        for (unsigned part = 0; part < size; ++part) {
            claimed[part].store(1, std::memory_order_relaxed);
            seats[part].store(nullptr, std::memory_order_relaxed);
        }
    }

    // Starts the threads of parts first + 1 .. size - 1, on the thread of part `first`.
    void StartOthers(const std::shared_ptr<State>& self, unsigned first);
    // Serves part `part` (and those in taken) on the thread of `seat` until the pool ends; returns whether
    // the pool has given the seat back.
    bool Work(unsigned part, ThreadCache::Seat& seat);
    // Claims an unclaimed part of the present round for the caller; false when none is left.
    bool ClaimForCaller(unsigned& part);
    // Ends a part of the present round other than part 0, with the exception it threw, if any.
    void EndPart(std::exception_ptr error);
    // Ends the pool: gives back the seats of the threads serving it and lets them go.
    void End();

    unsigned size;
    // A round is started by moving generation on, and is over once pending is 0. The threads and the caller
    // wait on these words themselves, so that a round wakes its threads without any of them taking a lock,
    // and a thread that ended a round a moment ago sees the next one start without sleeping at all.
    std::atomic<std::uint32_t> generation{0};
    std::atomic<std::uint32_t> pending{0}; // parts 1 .. size - 1 of the present round not yet ended
    std::atomic<bool> stop{false};
    std::atomic<const std::function<void(unsigned)>*> job{nullptr};
    std::unique_ptr<std::atomic<unsigned char>[]> claimed; // by part, for the present round
    // By part, the seat of the thread serving it once that thread has begun; Ended() once the pool has ended.
    std::unique_ptr<std::atomic<ThreadCache::Seat*>[]> seats;
    std::mutex mutex;
    std::exception_ptr error; // under mutex
    // Parts no thread could be started for, run by the thread that tried to start them after its own part.
    // Only that thread touches it.
    std::vector<unsigned> taken;

    // Stands in seats for the parts of an ended pool.
    static ThreadCache::Seat* Ended() {
        static ThreadCache::Seat mark;
        return &mark;
    }
};

WorkerPool::WorkerPool(unsigned threads)
    : size_(threads == 0 ? 1 : threads), state_(std::make_shared<State>(size_)) {
    unsigned part = 1;
    for (; part < size_; ++part) {
        ThreadCache::Task task = [state = state_, part](ThreadCache::Seat& seat) {
            return state->Work(part, seat);
        };
        if (!Threads().StartWaiting(task)) {
            break;
        }
    }
    if (part == size_) {
        return;
    }
    // Making a thread takes a while (up to some hundreds of microseconds here and there): the first new
    // thread makes the others, so that this one goes on to its own part meanwhile.
    const unsigned first = part;
    try {
        Threads().StartNew([state = state_, first](ThreadCache::Seat& seat) {
            state->StartOthers(state, first);
            return state->Work(first, seat);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the pool works with those it has. Parts first .. are not run by anyone, and
        // no round has started yet.
        size_ = first;
        state_->size = first;
    }
}

void WorkerPool::State::StartOthers(const std::shared_ptr<State>& self, unsigned first) {
    for (unsigned part = first + 1; part < size; ++part) {
        try {
            Threads().Start(
                [state = self, part](ThreadCache::Seat& seat) { return state->Work(part, seat); });
        } catch (...) {
            // No thread to be had: this thread takes the part on as well.
            taken.push_back(part);
        }
    }
}

WorkerPool::~WorkerPool() {
    state_->End();
}

void WorkerPool::State::End() {
    // A thread that has not begun yet finds the pool ended when it does, and goes back by itself.
    for (unsigned part = 1; part < size; ++part) {
        if (ThreadCache::Seat* seat = seats[part].exchange(Ended(), std::memory_order_acq_rel)) {
            Threads().GiveBack(*seat);
        }
    }
    stop.store(true, std::memory_order_relaxed);
    generation.fetch_add(1, std::memory_order_release);
    generation.notify_all();
}

void WorkerPool::Run(const std::function<void(unsigned)>& job) {
    RunParts(job, false);
}

void WorkerPool::RunShared(const std::function<void(unsigned)>& job) {
    RunParts(job, true);
}

bool WorkerPool::State::ClaimForCaller(unsigned& part) {
    for (unsigned p = 1; p < size; ++p) {
        if (claimed[p].load(std::memory_order_relaxed) == 0 &&
            claimed[p].exchange(1, std::memory_order_acq_rel) == 0) {
            part = p;
            return true;
        }
    }
    return false;
}

void WorkerPool::State::EndPart(std::exception_ptr failure) {
    if (failure) {
        std::lock_guard lock(mutex);
        if (!error) {
            error = std::move(failure);
        }
    }
    if (pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        pending.notify_one();
    }
}

void WorkerPool::RunParts(const std::function<void(unsigned)>& job, bool shared) {
    State& state = *state_;
    if (size_ > 1) {
        // No part of the last round is under way: it ended when pending reached 0.
        state.error = nullptr;
        state.job.store(&job, std::memory_order_relaxed);
        state.pending.store(size_ - 1, std::memory_order_relaxed);
        for (unsigned part = 1; part < size_; ++part) {
            // A thread that claims a part reads the job after this store, and so the job of this round.
            state.claimed[part].store(0, std::memory_order_release);
        }
        state.generation.fetch_add(1, std::memory_order_release);
        state.generation.notify_all();
    }
    std::exception_ptr mine;
    try {
        job(0);
    } catch (...) {
        mine = std::current_exception();
    }
    for (unsigned part = 0; shared && state.ClaimForCaller(part);) {
        std::exception_ptr error;
        try {
            job(part);
        } catch (...) {
            error = std::current_exception();
        }
        state.EndPart(std::move(error));
    }
    if (size_ > 1) {
        std::uint32_t left = AwaitChange(
            state.pending, [](std::uint32_t n) { return n == 0; }, kCallerLooksBeforeSleeping);
        while (left != 0) {
            state.pending.wait(left, std::memory_order_acquire);
            left = state.pending.load(std::memory_order_acquire);
        }
        state.job.store(nullptr, std::memory_order_relaxed);
    }
    if (mine) {
        std::rethrow_exception(mine);
    }
    std::lock_guard lock(state.mutex);
    if (state.error) {
        std::rethrow_exception(std::exchange(state.error, nullptr));
    }
}

void ForEachPart(WorkerPool* pool, std::size_t count, const std::function<void(std::size_t)>& each) {
    if (!pool || pool->size() == 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            each(i);
        }
        return;
    }
    std::atomic<std::size_t> next{0};
    pool->RunShared([&](unsigned) {
        for (std::size_t i = next++; i < count; i = next++) {
            each(i);
        }
    });
}

bool WorkerPool::State::Work(unsigned part, ThreadCache::Seat& seat) {
    ThreadCache::Seat* none = nullptr;
    if (!seats[part].compare_exchange_strong(none, &seat, std::memory_order_acq_rel)) {
        return false; // the pool ended before this thread began
    }
    std::uint32_t seen = 0;
    for (;;) {
        std::uint32_t now = AwaitChange(generation, [seen](std::uint32_t g) { return g != seen; });
        while (now == seen) {
            generation.wait(seen, std::memory_order_acquire);
            now = generation.load(std::memory_order_acquire);
        }
        seen = now;
        if (stop.load(std::memory_order_relaxed)) {
            return true;
        }
        // A part is skipped when the caller ran it, or when this thread ran it in a round it had not seen
        // start.
        const auto runPart = [this](unsigned p) {
            if (claimed[p].exchange(1, std::memory_order_acq_rel) != 0) {
                return;
            }
            std::exception_ptr failure;
            try {
                (*job.load(std::memory_order_relaxed))(p);
            } catch (...) {
                failure = std::current_exception();
            }
            EndPart(std::move(failure));
        };
        runPart(part);
        for (const unsigned p : taken) {
            runPart(p);
        }
    }
}

} // namespace corvane

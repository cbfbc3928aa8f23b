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

inline void PauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Looks at `word` for a while until done(value) holds; returns the last value read (acquire), for which
// done may not hold yet.
template <typename T, typename Done> T AwaitChange(const std::atomic<T>& word, const Done& done) {
    T value = word.load(std::memory_order_acquire);
    if (done(value)) {
        return value;
    }
    const auto until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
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
// flag, looking at it a moment before it sleeps, so that a pool following another at once finds its threads
// awake, and those woken do not all take one lock in turn.
class ThreadCache {
public:
    // Runs `task` on a waiting thread, or on a new one when none waits.
    void Start(std::function<void()> task) {
        if (!StartWaiting(task)) {
            StartNew(std::move(task));
        }
    }

    // Runs `task` on a waiting thread, if one waits; else leaves it.
    bool StartWaiting(std::function<void()>& task) {
        Idle* idle = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                idle = idle_.back();
                idle_.pop_back();
            }
        }
        if (idle) {
            // Under the thread's own lock, which it takes before it goes on: it cannot end while this
            // still touches it.
            std::lock_guard lock(idle->mutex);
            idle->task = std::move(task);
            idle->woken.store(true, std::memory_order_release);
            idle->wake.notify_one();
            return true;
        }
        return false;
    }

    // Runs `task` on a new thread.
    void StartNew(std::function<void()> task) {
        auto made = std::make_unique<Idle>();
        std::thread([this, self = made.get(), first = std::move(task)]() mutable {
            Serve(self, std::move(first));
        }).detach();
        made.release(); // the thread's own from now on: it deletes it when it ends
    }

private:
    struct Idle {
        std::function<void()> task;
        std::mutex mutex;
        std::condition_variable wake;
        std::atomic<bool> woken{false};
    };

    // How long a thread waits for another pool before it ends.
    static constexpr std::chrono::seconds kKeep{5};

    void Serve(Idle* self, std::function<void()> task);

    std::mutex mutex_; // of idle_
    std::vector<Idle*> idle_;
};

// Kept for the whole process: waiting threads may still hold it while the program ends.
ThreadCache& Threads() {
    static ThreadCache* const cache = new ThreadCache;
    return *cache;
}

} // namespace

void ThreadCache::Serve(Idle* self, std::function<void()> task) {
    for (;;) {
        if (task) {
            task();
            task = {};
        }
        self->woken.store(false, std::memory_order_relaxed);
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(self);
        }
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

WorkerPool::WorkerPool(unsigned threads)
    : size_(threads == 0 ? 1 : threads), claimed_(std::make_unique<std::atomic<unsigned char>[]>(size_)) {
    for (unsigned part = 0; part < size_; ++part) {
        claimed_[part].store(1, std::memory_order_relaxed);
    }
    unsigned part = 1;
    for (; part < size_; ++part) {
        std::function<void()> task = [this, part] { Work(part); };
        {
            std::lock_guard lock(mutex_);
            ++live_;
        }
        if (!Threads().StartWaiting(task)) {
            std::lock_guard lock(mutex_);
            --live_;
            break;
        }
    }
    if (part == size_) {
        return;
    }
    // Making a thread takes a while (up to some hundreds of microseconds here and there): the first new
    // thread makes the others, so that this one goes on to its own part meanwhile.
    const unsigned first = part;
    {
        std::lock_guard lock(mutex_);
        live_ += size_ - first;
    }
    try {
        Threads().StartNew([this, first] {
            StartOthers(first);
            Work(first);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the pool works with those it has.
        std::lock_guard lock(mutex_);
        live_ -= size_ - first;
        size_ = first;
    }
}

void WorkerPool::StartOthers(unsigned first) {
    for (unsigned part = first + 1; part < size_; ++part) {
        bool started = false;
        try {
            Threads().Start([this, part] { Work(part); });
            started = true;
        } catch (...) {
            // No thread to be had: this thread takes the part on as well.
        }
        if (!started) {
            taken_.push_back(part);
            std::lock_guard lock(mutex_);
            --live_;
            done_.notify_all();
        }
    }
}

WorkerPool::~WorkerPool() {
    stop_.store(true, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return live_ == 0; });
}

void WorkerPool::Run(const std::function<void(unsigned)>& job) {
    RunParts(job, false);
}

void WorkerPool::RunShared(const std::function<void(unsigned)>& job) {
    RunParts(job, true);
}

bool WorkerPool::ClaimForCaller(unsigned& part) {
    for (unsigned p = 1; p < size_; ++p) {
        if (claimed_[p].load(std::memory_order_relaxed) == 0 &&
            claimed_[p].exchange(1, std::memory_order_acq_rel) == 0) {
            part = p;
            return true;
        }
    }
    return false;
}

void WorkerPool::EndPart(std::exception_ptr error) {
    if (error) {
        std::lock_guard lock(mutex_);
        if (!error_) {
            error_ = std::move(error);
        }
    }
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        pending_.notify_one();
    }
}

void WorkerPool::RunParts(const std::function<void(unsigned)>& job, bool shared) {
    if (size_ > 1) {
        // No part of the last round is under way: it ended when pending_ reached 0.
        error_ = nullptr;
        job_.store(&job, std::memory_order_relaxed);
        pending_.store(size_ - 1, std::memory_order_relaxed);
        for (unsigned part = 1; part < size_; ++part) {
            // A thread that claims a part reads the job after this store, and so the job of this round.
            claimed_[part].store(0, std::memory_order_release);
        }
        generation_.fetch_add(1, std::memory_order_release);
        generation_.notify_all();
    }
    std::exception_ptr mine;
    try {
        job(0);
    } catch (...) {
        mine = std::current_exception();
    }
    for (unsigned part = 0; shared && ClaimForCaller(part);) {
        std::exception_ptr error;
        try {
            job(part);
        } catch (...) {
            error = std::current_exception();
        }
        EndPart(std::move(error));
    }
    if (size_ > 1) {
        std::uint32_t left = AwaitChange(pending_, [](std::uint32_t n) { return n == 0; });
        while (left != 0) {
            pending_.wait(left, std::memory_order_acquire);
            left = pending_.load(std::memory_order_acquire);
        }
        job_.store(nullptr, std::memory_order_relaxed);
    }
    if (mine) {
        std::rethrow_exception(mine);
    }
    std::lock_guard lock(mutex_);
    if (error_) {
        std::rethrow_exception(std::exchange(error_, nullptr));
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

void WorkerPool::Work(unsigned part) {
    std::uint32_t seen = 0;
    for (;;) {
        std::uint32_t now = AwaitChange(generation_, [seen](std::uint32_t g) { return g != seen; });
        while (now == seen) {
            generation_.wait(seen, std::memory_order_acquire);
            now = generation_.load(std::memory_order_acquire);
        }
        seen = now;
        if (stop_.load(std::memory_order_relaxed)) {
            std::lock_guard lock(mutex_);
            --live_;
            done_.notify_all(); // under the lock: the pool may end as soon as it is released
            return;
        }
        // A part is skipped when the caller ran it, or when this thread ran it in a round it had not seen
        // start.
        const auto runPart = [this](unsigned p) {
            if (claimed_[p].exchange(1, std::memory_order_acq_rel) != 0) {
                return;
            }
            std::exception_ptr error;
            try {
                (*job_.load(std::memory_order_relaxed))(p);
            } catch (...) {
                error = std::current_exception();
            }
            EndPart(std::move(error));
        };
        runPart(part);
        for (const unsigned p : taken_) {
            runPart(p);
        }
    }
}

} // namespace corvane

#include "engine/parallel/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace corvane {

namespace {

// Threads that outlive the pools they served: an ended pool's threads wait here a while for the next pool,
// so that the many short pools of a run do not each start and end their threads.
class ThreadCache {
public:
    // Runs `task` on a waiting thread, or on a new one when none waits.
    void Start(std::function<void()> task) {
        std::unique_lock lock(mutex_);
        if (!idle_.empty()) {
            Idle* idle = idle_.back();
            idle_.pop_back();
            idle->task = std::move(task);
            idle->woken = true;
            idle->wake.notify_one();
            return;
        }
        lock.unlock();
        auto idle = std::make_unique<Idle>();
        std::thread([this, self = idle.get(), first = std::move(task)]() mutable {
            Serve(self, std::move(first));
        }).detach();
        idle.release(); // the thread's own from now on: it deletes it when it ends
    }

private:
    struct Idle {
        std::function<void()> task;
        std::condition_variable wake;
        bool woken = false;
    };

    // How long a thread waits for another pool before it ends.
    static constexpr std::chrono::seconds kKeep{5};

    void Serve(Idle* self, std::function<void()> task);

    std::mutex mutex_;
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
        std::unique_lock lock(mutex_);
        self->woken = false;
        idle_.push_back(self);
        if (!self->wake.wait_for(lock, kKeep, [self] { return self->woken; })) {
            std::erase(idle_, self);
            lock.unlock();
            delete self;
            return;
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

WorkerPool::WorkerPool(unsigned threads) : size_(threads == 0 ? 1 : threads), claimed_(size_, 1) {
    for (unsigned part = 1; part < size_; ++part) {
        {
            std::lock_guard lock(mutex_);
            ++live_;
        }
        try {
            Threads().Start([this, part] { Work(part); });
        } catch (const std::system_error&) {
            // No thread to be had: the pool works with those it has.
            std::lock_guard lock(mutex_);
            --live_;
            size_ = part;
            claimed_.resize(size_);
            break;
        }
    }
}

WorkerPool::~WorkerPool() {
    std::unique_lock lock(mutex_);
    stop_ = true;
    start_.notify_all();
    done_.wait(lock, [this] { return live_ == 0; });
}

void WorkerPool::Run(const std::function<void(unsigned)>& job) {
    RunParts(job, false);
}

void WorkerPool::RunShared(const std::function<void(unsigned)>& job) {
    RunParts(job, true);
}

bool WorkerPool::ClaimForCaller(unsigned& part) {
    std::lock_guard lock(mutex_);
    for (unsigned p = 1; p < size_ && unclaimed_ > 0; ++p) {
        if (!claimed_[p]) {
            claimed_[p] = 1;
            --unclaimed_;
            part = p;
            return true;
        }
    }
    return false;
}

void WorkerPool::RunParts(const std::function<void(unsigned)>& job, bool shared) {
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        std::fill(claimed_.begin(), claimed_.end(), 0);
        claimed_[0] = 1;
        unclaimed_ = size_ - 1;
        running_ = 0;
        error_ = nullptr;
        ++generation_;
    }
    start_.notify_all();
    std::exception_ptr mine;
    try {
        job(0);
    } catch (...) {
        mine = std::current_exception();
    }
    for (unsigned part = 0; shared && ClaimForCaller(part);) {
        try {
            job(part);
        } catch (...) {
            if (!mine) {
                mine = std::current_exception();
            }
        }
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return unclaimed_ == 0 && running_ == 0; });
    job_ = nullptr;
    if (mine) {
        std::rethrow_exception(mine);
    }
    if (error_) {
        std::rethrow_exception(error_);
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
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        start_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) {
            --live_;
            done_.notify_all(); // under the lock: the pool may end as soon as it is released
            return;
        }
        seen = generation_;
        if (claimed_[part]) {
            continue; // the caller ran it
        }
        claimed_[part] = 1;
        --unclaimed_;
        ++running_;
        const std::function<void(unsigned)>* job = job_;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*job)(part);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !error_) {
            error_ = error;
        }
        --running_;
        done_.notify_all();
    }
}

} // namespace corvane

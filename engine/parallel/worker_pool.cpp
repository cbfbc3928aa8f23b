#include "engine/parallel/worker_pool.h"

#include <atomic>
#include <cstdlib>

namespace corvane {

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

WorkerPool::WorkerPool(unsigned threads) : size_(threads == 0 ? 1 : threads) {
    threads_.reserve(size_ - 1);
    for (unsigned part = 1; part < size_; ++part) {
        threads_.emplace_back([this, part] { Work(part); });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) {
        t.join();
    }
}

void WorkerPool::Run(const std::function<void(unsigned)>& job) {
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        running_ = size_ - 1;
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
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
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
    pool->Run([&](unsigned) {
        for (std::size_t i = next++; i < count; i = next++) {
            each(i);
        }
    });
}

void WorkerPool::Work(unsigned part) {
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void(unsigned)>* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            start_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) {
                return;
            }
            seen = generation_;
            job = job_;
        }
        std::exception_ptr error;
        try {
            (*job)(part);
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            if (error && !error_) {
                error_ = error;
            }
            --running_;
        }
        done_.notify_one();
    }
}

} // namespace corvane

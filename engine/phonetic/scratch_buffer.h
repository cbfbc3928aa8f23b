#pragma once

#include <cstddef>
#include <memory>

namespace corvane {

// Working storage for the coders and comparators, which run once per compared pair: n elements, kept inside
// the object when n is at most N and on the heap only for longer values. The elements are not initialised.
template <typename T, std::size_t N> class ScratchBuffer {
public:
    explicit ScratchBuffer(std::size_t n) {
        if (n > N) {
            heap_ = std::make_unique_for_overwrite<T[]>(n);
            data_ = heap_.get();
        }
    }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

private:
    T inline_[N];
    std::unique_ptr<T[]> heap_;
    T* data_ = inline_;
};

} // namespace corvane

#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>

namespace corvane {

// A zero-filled buffer of fresh pages. Large ones are mapped on 2 MB boundaries with huge pages where the
// system allows, which spares the first write to each 4 KB page a fault of its own (on some machines the
// dearest part of filling a buffer). Neither copyable nor movable.
class PageBuffer {
public:
    // The size of a huge page; buffers of at least this size are mapped.
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;

    PageBuffer() = default;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    ~PageBuffer() { Release(); }

    // Replaces the buffer by `size` zero bytes; false (and no buffer) when there is no memory.
    bool Allocate(std::size_t size);
    void Release();

    // Exchanges the buffers of the two.
    void Swap(PageBuffer& other) noexcept;

    char* data() const { return data_; }
    std::size_t size() const { return bytes_; }

private:
    char* data_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t mapped_ = 0; // bytes mapped from data_, 0 when allocated on the heap
};

// An array of plain `T` in a PageBuffer, its elements left as they are: its pages are first touched by
// whichever threads write the elements, not by the thread that makes room for them.
template <typename T> class PageArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "elements live in plain bytes");

public:
    // Makes room for at least `n` elements; the elements are kept only when there was room already. A large
    // array takes a huge page at least, so that its pages are few.
    void Reserve(std::size_t n) {
        if (n > capacity_) {
            capacity_ = 0;
            std::size_t bytes = n * sizeof(T);
            if (bytes >= PageBuffer::kHugePage / 4) {
                bytes = std::max(bytes, PageBuffer::kHugePage);
            }
            if (!buffer_.Allocate(bytes)) {
                throw std::bad_alloc();
            }
            capacity_ = bytes / sizeof(T);
        }
    }
    T& operator[](std::size_t i) { return reinterpret_cast<T*>(buffer_.data())[i]; }
    const T& operator[](std::size_t i) const { return reinterpret_cast<const T*>(buffer_.data())[i]; }

private:
    PageBuffer buffer_;
    std::size_t capacity_ = 0;
};

} // namespace corvane

#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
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
    // As Allocate, for an array whose pages are first touched one at a time: one of a quarter of a huge page
    // or more takes a whole huge page at least, so that its pages are few.
    bool AllocateArray(std::size_t size) {
        return Allocate(size >= kHugePage / 4 ? std::max(size, kHugePage) : size);
    }
    void Release();

    // Gives up the buffer, leaving this one empty: the caller frees it as PageRelease{mapped} does.
    char* Detach(std::size_t& mapped);

    // Exchanges the buffers of the two.
    void Swap(PageBuffer& other) noexcept;

    char* data() const { return data_; }
    std::size_t size() const { return bytes_; }

private:
    char* data_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t mapped_ = 0; // bytes mapped from data_, 0 when allocated on the heap
};

// Elements that may live in plain bytes: they are left as the pages hold them.
template <typename T>
concept PlainElement = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;

// An array of plain `T` in a PageBuffer (AllocateArray), its elements left as they are: its pages are first
// touched by whichever threads write the elements, not by the thread that makes room for them.
template <PlainElement T> class PageArray {
public:
    // Makes room for at least `n` elements; the elements are kept only when there was room already.
    void Reserve(std::size_t n) {
        if (n > capacity_) {
            capacity_ = 0;
            if (!buffer_.AllocateArray(n * sizeof(T))) {
                throw std::bad_alloc();
            }
            capacity_ = buffer_.size() / sizeof(T);
        }
    }
    T& operator[](std::size_t i) { return reinterpret_cast<T*>(buffer_.data())[i]; }
    const T& operator[](std::size_t i) const { return reinterpret_cast<const T*>(buffer_.data())[i]; }

private:
    PageBuffer buffer_;
    std::size_t capacity_ = 0;
};

// What frees an array taken from a PageBuffer (MakePageArray).
struct PageRelease {
    std::size_t mapped = 0; // bytes mapped, 0 when the array is on the heap
    void operator()(void* p) const;
};
template <typename T> using PagePointer = std::unique_ptr<T[], PageRelease>;

// `n` plain `T`, left as they are, in pages of their own (PageBuffer::AllocateArray); null when there is no
// memory.
template <PlainElement T> PagePointer<T> MakePageArray(std::size_t n) {
    PageBuffer buffer;
    if (!buffer.AllocateArray(n * sizeof(T))) {
        return nullptr;
    }
    std::size_t mapped = 0;
    T* data = reinterpret_cast<T*>(buffer.Detach(mapped));
    return PagePointer<T>(data, PageRelease{mapped});
}

} // namespace corvane

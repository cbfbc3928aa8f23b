#pragma once

#include <cstddef>

namespace corvane {

// A zero-filled buffer of fresh pages. Large ones are mapped on 2 MB boundaries with huge pages where the
// system allows, which spares the first write to each 4 KB page a fault of its own (on some machines the
// dearest part of filling a buffer). Neither copyable nor movable.
class PageBuffer {
public:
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

} // namespace corvane

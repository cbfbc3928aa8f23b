/*
 * Gets zeroed memory from an aligned anonymous mapping for large sizes, and from calloc for small
 * ones or when mapping fails. mapped_ tells the two apart: above 0 it is the length munmap needs,
 * 0 means free. Whoever owns the pointer needs that number, so Detach hands it out and PageRelease
 * carries it.
 */
#include "engine/store/page_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include <sys/mman.h>

namespace corvane {

namespace {
constexpr std::size_t kHugePage = PageBuffer::kHugePage;
constexpr std::size_t kMapAtLeast = kHugePage;
} // namespace

bool PageBuffer::Allocate(std::size_t size) {
    Release();
    if (size >= kMapAtLeast && size <= SIZE_MAX - 2 * kHugePage) {
        // Mapped with a huge page's room to spare, then cut to 2 MB boundaries, so that every 2 MB of it can
        // be one huge page.
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        void* p =
            mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            const auto at = reinterpret_cast<std::uintptr_t>(p);
            const std::uintptr_t aligned = (at + kHugePage - 1) / kHugePage * kHugePage;
            // A mapping at 5 MB is aligned to 6 MB: 1 MB is cut off in front and 1 MB behind.
            if (aligned > at) {
                munmap(p, aligned - at);
            }
            if (const std::size_t tail = kHugePage - (aligned - at); tail > 0) {
                munmap(reinterpret_cast<void*>(aligned + rounded), tail);
            }
            data_ = reinterpret_cast<char*>(aligned);
            // Only advice: if the system declines, the pages stay ordinary ones and the buffer
            // still works.
            madvise(data_, rounded, MADV_HUGEPAGE);
            bytes_ = size;
            mapped_ = rounded;
            return true;
        }
    }
    // An empty request takes one byte, since calloc may return null for 0 and that would read as
    // failure.
    data_ = static_cast<char*>(std::calloc(size == 0 ? 1 : size, 1));
    bytes_ = data_ ? size : 0;
    return data_ != nullptr;
}

char* PageBuffer::Detach(std::size_t& mapped) {
    char* data = data_;
    mapped = mapped_;
    data_ = nullptr;
    bytes_ = 0;
    mapped_ = 0;
    return data;
}

void PageRelease::operator()(void* p) const {
    if (mapped > 0) {
        munmap(p, mapped);
    } else {
        std::free(p);
    }
}

void PageBuffer::Swap(PageBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(bytes_, other.bytes_);
    std::swap(mapped_, other.mapped_);
}

void PageBuffer::Release() {
    if (mapped_ > 0) {
        munmap(data_, mapped_);
    } else {
        std::free(data_);
    }
    // Cleared so that a second call, as from the destructor, finds null, which free accepts.
    data_ = nullptr;
    bytes_ = 0;
    mapped_ = 0;
}

} // namespace corvane

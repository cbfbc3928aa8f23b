#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::link_scoring {

// Numbers for doubles told apart by their bits: each one's place in Bits(), where each bits occur once, so
// that reading the double back from its number gives the very same double.
class DistinctBits {
public:
    std::uint32_t Add(std::uint64_t w) {
        std::size_t i = Home(w, slots_.size());
        while (slots_[i] != ~0u && bits_[slots_[i]] != w) {
            i = (i + 1) & (slots_.size() - 1);
        }
        if (slots_[i] != ~0u) {
            return slots_[i];
        }
        const auto number = static_cast<std::uint32_t>(bits_.size());
        slots_[i] = number;
        bits_.push_back(w);
        if (2 * bits_.size() > slots_.size()) {
            std::vector<std::uint32_t> grown(2 * slots_.size(), ~0u);
            for (std::uint32_t id = 0; id < bits_.size(); ++id) {
                std::size_t j = Home(bits_[id], grown.size());
                while (grown[j] != ~0u) {
                    j = (j + 1) & (grown.size() - 1);
                }
                grown[j] = id;
            }
            slots_.swap(grown);
        }
        return number;
    }
    const std::vector<std::uint64_t>& Bits() const { return bits_; }

private:
    static std::size_t Home(std::uint64_t w, std::size_t size) {
        return static_cast<std::size_t>((w * 0x9e3779b97f4a7c15ULL) >> 32) & (size - 1);
    }

    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(64, ~0u); // a number, ~0u: empty
};

} // namespace corvane::link_scoring

#pragma once

#include "engine/compare/packed_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Small keys that stand for short values in the quick comparisons of a scorer, so that a walk over many
// records reads a few bytes of each instead of its values. Equal values (a to z taken as A to Z) get equal
// numbers; numbers of digits get one nibble a digit, from which the mismatching positions are counted.
namespace corvane::quick {

// A value of up to 16 decimal digits as one nibble a digit (nibble i for byte i), 0xF beyond its end. The
// empty value's code is kNoDigits; a value that is longer or holds another byte is kUnread: its positions
// have to be compared byte by byte. Codes of up to 8 digits keep their meaning in the low 32 bits.
inline constexpr std::uint64_t kNoDigits = ~std::uint64_t{0};
inline constexpr std::uint64_t kUnread = ~std::uint64_t{0xf0}; // 0xF before a digit: no value's code

inline std::uint64_t DigitCode(std::string_view value, std::size_t maxDigits) {
    if (value.size() > maxDigits) {
        return kUnread;
    }
    std::uint64_t code = kNoDigits;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(value[i]) - '0');
        if (digit > 9) {
            return kUnread;
        }
        code &= ~(std::uint64_t{0xf ^ digit} << (4 * i));
    }
    return code;
}

// A 32-bit code read back as the 64-bit one.
inline std::uint64_t WidenDigitCode(std::uint32_t code) {
    return code | (std::uint64_t{0xffffffff} << 32);
}

// One value compared with the digit codes of values of at most `maxDigits` digits as CountMismatches(value,
// other) does: every position of `value` counts where the other holds another byte or has ended.
class DigitProbe {
public:
    DigitProbe() = default;
    DigitProbe(std::string_view value, std::size_t maxDigits) {
        const std::size_t n = std::min(value.size(), maxDigits);
        beyond_ = static_cast<int>(value.size() - n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto digit = static_cast<unsigned>(static_cast<unsigned char>(value[i]) - '0');
            // 0xA: no digit and no end, so that a byte other than a digit mismatches every code
            code_ |= std::uint64_t{digit > 9 ? 0xau : digit} << (4 * i);
            mask_ |= std::uint64_t{0xf} << (4 * i);
        }
    }

    // The mismatching positions against a code that is neither kNoDigits nor kUnread.
    int Mismatches(std::uint64_t code) const {
        std::uint64_t differ = (code ^ code_) & mask_;
        differ = (differ | differ >> 1 | differ >> 2 | differ >> 3) & 0x1111111111111111ULL;
        // One bit a nibble, summed a byte at a time (at most 2 each), then the bytes summed
        const std::uint64_t bytes = (differ + (differ >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
        return beyond_ + static_cast<int>((bytes * 0x0101010101010101ULL) >> 56);
    }

private:
    std::uint64_t code_ = 0;
    std::uint64_t mask_ = 0;
    int beyond_ = 0;
};

// Numbers from 1 for the distinct values of up to packed::kMaxBytes bytes once folded (a to z as A to Z):
// two values are equal with case ignored exactly when their numbers are.
class FoldedIds {
public:
    // The number of a folded value, 0 when none has been given.
    std::uint32_t Find(const packed::PackedValue& folded) const {
        if (slots_.empty()) {
            return 0;
        }
        for (std::size_t i = Hash(folded) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint32_t id = slots_[i];
            if (id == 0 || Same(keys_[id - 1], folded)) {
                return id;
            }
        }
    }

    // The number of a folded value, given it when it has none.
    std::uint32_t Add(const packed::PackedValue& folded) {
        if (2 * (keys_.size() + 1) > slots_.size()) {
            Grow();
        }
        std::size_t i = Hash(folded) & (slots_.size() - 1);
        for (; slots_[i] != 0; i = (i + 1) & (slots_.size() - 1)) {
            if (Same(keys_[slots_[i] - 1], folded)) {
                return slots_[i];
            }
        }
        keys_.push_back(folded);
        slots_[i] = static_cast<std::uint32_t>(keys_.size());
        return slots_[i];
    }

    std::size_t size() const { return keys_.size(); }
    void clear() {
        keys_.clear();
        slots_.clear();
    }

private:
    static std::uint64_t Hash(const packed::PackedValue& v) {
        std::uint64_t h = v.size * 0x9e3779b97f4a7c15ULL;
        for (int j = 0; j < v.words; ++j) {
            h = (h ^ v.w[j]) * 0xff51afd7ed558ccdULL;
        }
        return h ^ (h >> 29);
    }
    static bool Same(const packed::PackedValue& a, const packed::PackedValue& b) {
        return a.size == b.size && a.w[0] == b.w[0] && a.w[1] == b.w[1] && a.w[2] == b.w[2] &&
               a.w[3] == b.w[3];
    }
    void Grow() {
        std::vector<std::uint32_t> slots(slots_.empty() ? 64 : 2 * slots_.size());
        for (std::size_t id = 1; id <= keys_.size(); ++id) {
            std::size_t i = Hash(keys_[id - 1]) & (slots.size() - 1);
            while (slots[i] != 0) {
                i = (i + 1) & (slots.size() - 1);
            }
            slots[i] = static_cast<std::uint32_t>(id);
        }
        slots_.swap(slots);
    }

    std::vector<packed::PackedValue> keys_; // by number - 1
    std::vector<std::uint32_t> slots_;      // open addressing: a number, 0 for an empty slot
};

} // namespace corvane::quick

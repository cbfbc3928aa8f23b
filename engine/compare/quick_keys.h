#pragma once

#include "engine/compare/packed_text.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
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

// DigitCode of the `size` bytes at `value`, of which 16 can be read whatever the size (as from a stored
// slot): eight bytes at a time.
inline std::uint64_t DigitCodeOfSlot(const char* value, std::size_t size, std::size_t maxDigits) {
    if (size > maxDigits || size > 16) {
        return kUnread;
    }
    std::uint64_t code = 0;
    for (std::size_t half = 0; half < 2; ++half) {
        const std::size_t from = 8 * half;
        const std::size_t n = size > from ? std::min<std::size_t>(size - from, 8) : 0;
        if (n == 0) {
            code |= std::uint64_t{0xffffffff} << (32 * half);
            continue;
        }
        std::uint64_t x;
        std::memcpy(&x, value + from, sizeof x);
        x ^= 0x3030303030303030ULL; // '0' .. '9' become 0 .. 9, every other byte above 9
        const std::uint64_t mine = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
        if (((x & 0xf0f0f0f0f0f0f0f0ULL) | ((x & 0x0f0f0f0f0f0f0f0fULL) + 0x0606060606060606ULL)) &
            0xf0f0f0f0f0f0f0f0ULL & mine) {
            return kUnread;
        }
        x = (x & mine) | (0x0f0f0f0f0f0f0f0fULL & ~mine); // 0xF past the end
        // Byte i's low nibble to nibble i
        x = (x | (x >> 4)) & 0x00ff00ff00ff00ffULL;
        x = (x | (x >> 8)) & 0x0000ffff0000ffffULL;
        x = (x | (x >> 16)) & 0x00000000ffffffffULL;
        code |= x << (32 * half);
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
        drop1_ = beyond_ <= 1 ? ~std::uint64_t{0} : 0;
        drop2_ = beyond_ == 0 ? ~std::uint64_t{0} : 0;
        never_ = beyond_ >= 3 ? 1 : 0;
        need_ = beyond_ >= 3 ? 0 : static_cast<std::uint32_t>(3 - beyond_);
    }

    // The mismatching positions against a code that is neither kNoDigits nor kUnread.
    int Mismatches(std::uint64_t code) const {
        const std::uint64_t differ = Differ(code);
        // One bit a nibble, summed a byte at a time (at most 2 each), then the bytes summed
        const std::uint64_t bytes = (differ + (differ >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
        return beyond_ + static_cast<int>((bytes * 0x0101010101010101ULL) >> 56);
    }

    // Whether Mismatches(code) is below 3. Inlined: walks call it for every record.
    [[gnu::always_inline]] bool FewerThan3(std::uint64_t code) const {
        const std::uint64_t differ = Differ(code);
        const std::uint64_t less1 = differ & (differ - 1); // the lowest mismatch dropped
        const std::uint64_t less2 = less1 & (less1 - 1);
        const std::uint64_t rest = beyond_ == 0 ? less2 : beyond_ == 1 ? less1 : beyond_ == 2 ? differ : 1;
        return rest == 0;
    }

    // FewerThan3 in word type W: the code's low 32 bits for a probe of at most 8 digits, else all 64. No
    // branch, so that the compiler can carry it out for several codes at once.
    template <typename W> bool FewerThan3Of(W code) const {
        W differ = (code ^ static_cast<W>(code_)) & static_cast<W>(mask_);
        differ = (differ | differ >> 1 | differ >> 2 | differ >> 3) & static_cast<W>(0x1111111111111111ULL);
        // Up to two mismatches dropped, lowest first: as many as the value's positions past the codes'
        // digits leave room for
        differ &= (differ - 1) | ~static_cast<W>(drop1_);
        differ &= (differ - 1) | ~static_cast<W>(drop2_);
        return (differ | static_cast<W>(never_)) == 0;
    }

    // FewerThan3 of the code whose low and high 32 bits are lo and hi, in 32-bit operations alone, which
    // the compiler can carry out for more codes at once than 64-bit ones.
    bool FewerThan3Halves(std::uint32_t lo, std::uint32_t hi) const {
        std::uint32_t dlo = (lo ^ static_cast<std::uint32_t>(code_)) & static_cast<std::uint32_t>(mask_);
        std::uint32_t dhi =
            (hi ^ static_cast<std::uint32_t>(code_ >> 32)) & static_cast<std::uint32_t>(mask_ >> 32);
        dlo = (dlo | dlo >> 1 | dlo >> 2 | dlo >> 3) & 0x11111111u;
        dhi = (dhi | dhi >> 1 | dhi >> 2 | dhi >> 3) & 0x11111111u;
        // The mismatching positions: nibbles of at most 2 summed a byte at a time, then the bytes
        std::uint32_t sum = dlo + dhi;
        sum = (sum + (sum >> 4)) & 0x0f0f0f0fu;
        sum += sum >> 8;
        sum += sum >> 16;
        return (sum & 0xffu) < need_;
    }

private:
    // One bit (the lowest of its nibble) for each position of the value that the code does not match.
    std::uint64_t Differ(std::uint64_t code) const {
        const std::uint64_t differ = (code ^ code_) & mask_;
        return (differ | differ >> 1 | differ >> 2 | differ >> 3) & 0x1111111111111111ULL;
    }

    std::uint64_t code_ = 0;
    std::uint64_t mask_ = 0;
    int beyond_ = 0;
    std::uint64_t drop1_ = ~std::uint64_t{0}, drop2_ = ~std::uint64_t{0}; // all ones: drop a mismatch
    std::uint64_t never_ = 0; // 1: three or more positions past the codes' digits
    std::uint32_t need_ = 3;  // the mismatches within the codes' digits must be fewer than this
};

// An allocator that leaves elements unset when a size is asked for: for buffers whose every place is written
// before it is read, by the threads that fill them, which then also take the pages' first faults.
template <typename T> struct Unset : std::allocator<T> {
    template <typename U> struct rebind { using other = Unset<U>; };
    Unset() = default;
    template <typename U> Unset(const Unset<U>&) {}
    template <typename U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
};

// Numbers from 1 for the distinct values of up to `words` packed words (8 bytes each) once folded (a to z as
// A to Z): two values are equal with case ignored exactly when their numbers are. The values hold no NUL
// byte (as no stored value does), so that their words alone tell their length.
class FoldedIds {
    using Slots = std::vector<std::uint32_t, Unset<std::uint32_t>>;

public:
    // `skip`: high bits of the values' hashes that every value of this table shares (those of its group,
    // see GroupOf), left out of the choice of slots.
    explicit FoldedIds(int words = packed::kMaxWords, int skip = 0) : words_(words), skip_(skip) {}

    // The number of a folded value, 0 when none has been given.
    std::uint32_t Find(const packed::PackedValue& folded) const {
        if (slots_.empty() || folded.words > words_) {
            return 0;
        }
        for (std::size_t i = Home(Hash(folded.w), slots_.size());; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint32_t id = slots_[i];
            if (id == 0 || Same(id, folded.w)) {
                return id;
            }
        }
    }

    // The number of a folded value of at most `words` words, given it when it has none.
    std::uint32_t Add(const packed::PackedValue& folded) {
        if (2 * (size() + 1) > slots_.size()) {
            Grow();
        }
        std::size_t i = Home(Hash(folded.w), slots_.size());
        for (; slots_[i] != 0; i = (i + 1) & (slots_.size() - 1)) {
            if (Same(slots_[i], folded.w)) {
                return slots_[i];
            }
        }
        if (keys_.empty()) {
            keys_.assign(packed::kMaxWords, 0); // read past the last value's words
        }
        keys_.insert(keys_.end() - packed::kMaxWords, folded.w, folded.w + words_);
        slots_[i] = static_cast<std::uint32_t>(size());
        return slots_[i];
    }

    std::size_t size() const {
        return keys_.empty() ? 0 : (keys_.size() - packed::kMaxWords) / static_cast<std::size_t>(words_);
    }
    int words() const { return words_; }
    // The words of the folded value of number `id` (1 .. size()): kMaxWords of them can be read, those
    // past words() belonging to the next number or zero.
    const std::uint64_t* Words(std::uint32_t id) const {
        return keys_.data() + (id - 1) * static_cast<std::size_t>(words_);
    }
    // The size of the folded value whose words are at `w`: its bytes are not NUL and the rest are.
    std::size_t SizeOf(const std::uint64_t* w) const {
        std::size_t zeros = 0;
        for (int j = 0; j < words_; ++j) {
            zeros += static_cast<std::size_t>(packed::HighBits(packed::ZeroBytes(w[j])));
        }
        return 8 * static_cast<std::size_t>(words_) - zeros;
    }
    // Asks for the folded value of number `id` ahead of reading it.
    void Prefetch(std::uint32_t id) const { __builtin_prefetch(Words(id)); }
    // Gives back the room kept for further values.
    void ShrinkToFit() { keys_.shrink_to_fit(); }
    // Empties the table for values of up to `words` words.
    void Reset(int words) {
        words_ = words;
        skip_ = 0;
        keys_.clear();
        slots_.clear();
    }

    // Tables built in parallel: the values fall into 2^bits groups by the high bits of their hashes, each
    // group is numbered in a table of its own (made with skip = bits), and the groups are then joined
    // into an empty table of `words` words: Prepare(count), with count the groups' sizes summed, then
    // Join(group g, the numbers before it, g, bits) for each group (at the same time for different
    // groups), then JoinRest with what the Joins left over, one after another.
    std::size_t GroupOf(const packed::PackedValue& folded, int bits) const {
        return bits == 0 ? 0 : static_cast<std::size_t>(Hash(folded.w) >> (64 - bits));
    }
    // The Joins fill the numbers' words and clear their groups' slots, on the threads that take them.
    void Prepare(std::size_t count) {
        keys_.clear();
        keys_.resize(count * static_cast<std::size_t>(words_) + packed::kMaxWords);
        std::fill(keys_.end() - packed::kMaxWords, keys_.end(), 0);
        std::size_t slots = 64;
        while (2 * count > slots) {
            slots *= 2;
        }
        slots_.clear();
        slots_.resize(slots);
    }
    // The group's values become numbers before + 1 on; those whose slot would lie past the slots that
    // the group's hashes begin at are added to `rest`.
    void Join(const FoldedIds& group, std::uint32_t before, std::size_t g, int bits,
              std::vector<std::uint32_t>& rest) {
        const std::size_t end = (g + 1) * (slots_.size() >> bits); // the first slot of the next group
        std::fill(slots_.begin() + static_cast<std::ptrdiff_t>(end - (slots_.size() >> bits)),
                  slots_.begin() + static_cast<std::ptrdiff_t>(end), 0);
        const std::size_t count = group.size();
        if (count == 0) {
            return;
        }
        std::copy(group.keys_.begin(), group.keys_.begin() + static_cast<std::ptrdiff_t>(count * words_),
                  keys_.begin() + static_cast<std::ptrdiff_t>(before * static_cast<std::size_t>(words_)));
        for (std::uint32_t id = before + 1; id <= before + count; ++id) {
            std::size_t i = Home(Hash(Words(id)), slots_.size());
            while (i < end && slots_[i] != 0) {
                ++i;
            }
            if (i == end) {
                rest.push_back(id);
            } else {
                slots_[i] = id;
            }
        }
    }
    void JoinRest(const std::vector<std::uint32_t>& rest) {
        for (const std::uint32_t id : rest) {
            Place(id, slots_);
        }
    }

private:
    std::uint64_t Hash(const std::uint64_t* w) const {
        std::uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (int j = 0; j < words_; ++j) {
            h = (h ^ w[j]) * 0xff51afd7ed558ccdULL;
        }
        return h ^ (h >> 29);
    }
    // The first slot to try for a hash among `slots` (a power of 2, at least 64): from its high bits, past
    // those shared by the table's group, so that each group of a joined table begins in slots of its own.
    std::size_t Home(std::uint64_t h, std::size_t slots) const {
        return static_cast<std::size_t>((h << skip_) >> (64 - std::countr_zero(slots)));
    }
    bool Same(std::uint32_t id, const std::uint64_t* w) const {
        const std::uint64_t* key = keys_.data() + (id - 1) * static_cast<std::size_t>(words_);
        std::uint64_t differ = 0;
        for (int j = 0; j < words_; ++j) {
            differ |= key[j] ^ w[j];
        }
        return differ == 0;
    }
    void Grow() { Rehash(slots_.empty() ? 64 : 2 * slots_.size()); }
    void Rehash(std::size_t size) {
        Slots slots(size, 0);
        for (std::size_t id = 1; id <= this->size(); ++id) {
            Place(static_cast<std::uint32_t>(id), slots);
        }
        slots_.swap(slots);
    }
    // Puts number id, which no slot holds, into the first free slot from its value's hash.
    void Place(std::uint32_t id, Slots& slots) const {
        std::size_t i = Home(Hash(Words(id)), slots.size());
        while (slots[i] != 0) {
            i = (i + 1) & (slots.size() - 1);
        }
        slots[i] = id;
    }

    int words_;
    int skip_;
    std::vector<std::uint64_t, Unset<std::uint64_t>> keys_; // `words_` words a number, from number 1 on, then
                                                            // kMaxWords zeros
    Slots slots_;                                           // open addressing: a number, 0 for an empty slot
};

} // namespace corvane::quick

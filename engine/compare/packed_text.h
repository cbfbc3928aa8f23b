#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Short values compared eight bytes at a time: a value of up to 32 bytes is held as four 64-bit words, zero
// beyond its length, and compared with a few word operations instead of a loop with a branch per byte.
// Only A to Z and a to z are folded, as UpperAscii does.
namespace corvane::packed {

static_assert(std::endian::native == std::endian::little, "the byte masks assume little-endian words");

inline constexpr std::size_t kMaxBytes = 32;
inline constexpr int kMaxWords = 4;
inline constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
inline constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;

// The word mask keeping bytes 0 .. n-1, for n from 0 to 8.
inline constexpr std::uint64_t kKeep[9] = {
    0,
    0xffULL,
    0xffffULL,
    0xffffffULL,
    0xffffffffULL,
    0xffffffffffULL,
    0xffffffffffffULL,
    0xffffffffffffffULL,
    ~0ULL,
};

// The mask of word j of a value's first n bytes.
inline std::uint64_t PrefixMask(std::size_t n, int j) {
    const std::ptrdiff_t keep = static_cast<std::ptrdiff_t>(n) - 8 * j;
    return kKeep[std::clamp<std::ptrdiff_t>(keep, 0, 8)];
}

inline std::uint64_t Word(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The n bytes at p (n at most 8) as a word, zero beyond them; reads no byte past p + n, so that values of
// any size can be taken a word at a time. Two overlapping loads in place of a loop over the bytes.
inline std::uint64_t PartialWord(const char* p, std::size_t n) {
    if (n >= 8) {
        return Word(p);
    }
    if (n >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        return head | (std::uint64_t{tail} << (8 * (n - 4)));
    }
    if (n == 0) {
        return 0;
    }
    const auto byte = [p](std::size_t i) {
        return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    };
    return byte(0) | byte(n / 2) | byte(n - 1);
}

// Writes bytes 0 .. n-1 of w (n at most 8) to out, and nothing past out + n.
inline void StorePartialWord(char* out, std::uint64_t w, std::size_t n) {
    if (n >= 8) {
        std::memcpy(out, &w, 8);
    } else if (n >= 4) {
        const auto head = static_cast<std::uint32_t>(w);
        const auto tail = static_cast<std::uint32_t>(w >> (8 * (n - 4)));
        std::memcpy(out, &head, 4);
        std::memcpy(out + n - 4, &tail, 4);
    } else if (n > 0) {
        const auto byte = [w](std::size_t i) { return static_cast<char>(w >> (8 * i)); };
        out[0] = byte(0);
        out[n / 2] = byte(n / 2);
        out[n - 1] = byte(n - 1);
    }
}

// The high bit of each byte of v that is one of the 52 ASCII letters: with bit 5 set, the letters are the
// bytes 0x61 to 0x7a (bytes of 0x80 and above are no letters).
inline std::uint64_t LetterBytes(std::uint64_t v) {
    const std::uint64_t lower = (v & kLow7) | 0x2020202020202020ULL;
    const std::uint64_t atLeastA = lower + 0x1f1f1f1f1f1f1f1fULL; // high bit set where lower >= 'a'
    const std::uint64_t aboveZ = lower + 0x0505050505050505ULL;   // high bit set where lower > 'z'
    return atLeastA & ~aboveZ & ~v & kHigh;
}

// Whether every byte of `text` is one of the 52 ASCII letters (true for an empty text).
inline bool AllLetters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); i += 8) {
        const std::size_t n = std::min<std::size_t>(text.size() - i, 8);
        const std::uint64_t all = kHigh & kKeep[n];
        if ((LetterBytes(PartialWord(text.data() + i, n)) & all) != all) {
            return false;
        }
    }
    return true;
}

// Calls each(wordA, wordB) for the first n bytes of a and b, eight at a time, the last word zero-padded.
template <typename Each>
inline void ForEachWordPair(const char* a, const char* b, std::size_t n, Each&& each) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        each(Word(a + i), Word(b + i));
    }
    if (i < n) {
        each(PartialWord(a + i, n - i), PartialWord(b + i, n - i));
    }
}

// Each byte from a to z made A to Z, every other byte kept.
inline std::uint64_t FoldWord(std::uint64_t v) {
    const std::uint64_t h = v & kLow7;
    const std::uint64_t atLeastA = h + 0x1f1f1f1f1f1f1f1fULL; // high bit set where h >= 'a'
    const std::uint64_t aboveZ = h + 0x0505050505050505ULL;   // high bit set where h > 'z'
    const std::uint64_t lower = atLeastA & ~aboveZ & ~v & kHigh;
    return v - (lower >> 2);
}

// How many bytes of v are not zero.
inline int NonzeroBytes(std::uint64_t v) {
    const std::uint64_t t = (((v & kLow7) + kLow7) | v) & kHigh;
    return static_cast<int>(((t >> 7) * 0x0101010101010101ULL) >> 56);
}

// How many bytes of v have their high bit set, for v holding no other bits.
inline int HighBits(std::uint64_t v) {
    return static_cast<int>(((v >> 7) * 0x0101010101010101ULL) >> 56);
}

// The high bit of each byte of v that is zero.
inline std::uint64_t ZeroBytes(std::uint64_t v) {
    return ~(((v & kLow7) + kLow7) | v) & kHigh;
}

inline constexpr std::uint64_t Repeat(unsigned char c) {
    return 0x0101010101010101ULL * c;
}

// The high bit of each byte position where x and y neither are equal nor differ by exactly 32 (as
// CountMismatchesNoCase counts). Bytes 32 apart differ in bit 5 alone, or, when the addition of 32 carries,
// in bits 5 and 6 (x's bits 6 and 5 differing) or in bits 5, 6 and 7 (x's bits 7-5 being 011 or 100).
inline std::uint64_t CaseMismatchBytes(std::uint64_t x, std::uint64_t y) {
    const std::uint64_t e = x ^ y;
    const std::uint64_t shifted = (x << 1) ^ x; // bit 6: bits 5 and 6 differ; bit 7: bits 6 and 7
    const std::uint64_t differ56 = (shifted & Repeat(0x40)) << 1; // moved to bit 7
    const std::uint64_t differ67 = shifted & kHigh;
    const std::uint64_t ok = ZeroBytes(e) | ZeroBytes(e ^ Repeat(0x20)) |
                             (ZeroBytes(e ^ Repeat(0x60)) & differ56) |
                             (ZeroBytes(e ^ Repeat(0xe0)) & differ67 & ~differ56);
    return ~ok & kHigh;
}

// A value of up to kMaxBytes bytes as words, zero beyond its size; folded when made with `fold`.
struct PackedValue {
    std::uint64_t w[kMaxWords] = {};
    std::size_t size = 0;
    int words = 0;

    // False, leaving the value empty, when `text` is longer than kMaxBytes.
    bool Pack(std::string_view text, bool fold) {
        *this = PackedValue();
        if (text.size() > kMaxBytes) {
            return false;
        }
        char bytes[kMaxBytes] = {};
        std::memcpy(bytes, text.data(), text.size());
        size = text.size();
        words = static_cast<int>((size + 7) / 8);
        for (int j = 0; j < words; ++j) {
            w[j] = Word(bytes + 8 * j);
            w[j] = fold ? FoldWord(w[j]) : w[j];
        }
        return true;
    }
};

// The functions below read 8 * x.words bytes from `y`, whatever the size of y: the caller makes sure they
// can be read.

// Whether the y bytes of size `ySize` equal x byte for byte (x made without folding).
inline bool SameAs(const PackedValue& x, const char* y, std::size_t ySize) {
    std::uint64_t differ = ySize ^ x.size;
    for (int j = 0; j < x.words; ++j) {
        differ |= (Word(y + 8 * j) & PrefixMask(x.size, j)) ^ x.w[j];
    }
    return differ == 0;
}

// Whether the y bytes equal x once a to z are taken as A to Z (x made with folding).
inline bool SameAsFolded(const PackedValue& x, const char* y, std::size_t ySize) {
    std::uint64_t differ = ySize ^ x.size;
    for (int j = 0; j < x.words; ++j) {
        differ |= (FoldWord(Word(y + 8 * j)) & PrefixMask(x.size, j)) ^ x.w[j];
    }
    return differ == 0;
}

// CountMismatches(x, y) for x made without folding: the positions of x that y does not match, every
// position beyond the end of y counting.
inline int Mismatches(const PackedValue& x, const char* y, std::size_t ySize) {
    const std::size_t shared = std::min(x.size, ySize);
    int count = static_cast<int>(x.size - shared);
    for (int j = 0; j < x.words; ++j) {
        count += NonzeroBytes((Word(y + 8 * j) ^ x.w[j]) & PrefixMask(shared, j));
    }
    return count;
}

// CountMismatchesNoCase(x, y) for x made without folding: the positions up to the end of the shorter value
// where the bytes neither are equal nor 32 apart.
inline int MismatchesNoCase(const PackedValue& x, const char* y, std::size_t ySize) {
    const std::size_t shared = std::min(x.size, ySize);
    int count = 0;
    for (int j = 0; j < x.words; ++j) {
        count += HighBits(CaseMismatchBytes(x.w[j], Word(y + 8 * j)) & PrefixMask(shared, j));
    }
    return count;
}

} // namespace corvane::packed

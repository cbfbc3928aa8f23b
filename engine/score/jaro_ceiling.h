#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Upper bounds of the Jaro similarity of two values from the letters they hold, without comparing them:
// every match of Jaro pairs two equal bytes, so there are no more matches than letters of one value that
// occur anywhere in the other. The scorers use them to prove that a pair cannot reach a cutoff.
namespace corvane::jaro_ceiling {

// The letter 0 .. 25 a byte counts as, case ignored, with the digits 0 and 1 read as O and L (as the name
// rules read them); kNoLetter for any other byte.
inline constexpr std::uint8_t kNoLetter = 0xff;
inline constexpr std::array<std::uint8_t, 256> kLetterOf = [] {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) {
        v = kNoLetter;
    }
    for (int c = 0; c < 26; ++c) {
        t['A' + c] = static_cast<std::uint8_t>(c);
        t['a' + c] = static_cast<std::uint8_t>(c);
    }
    t['0'] = 'O' - 'A';
    t['1'] = 'L' - 'A';
    return t;
}();

inline std::uint8_t LetterOf(char c) {
    return kLetterOf[static_cast<unsigned char>(c)];
}

// The letters of one value: which occur, how many bytes are letters (or 0 and 1), the first of them, and
// whether every byte is a letter A to Z in either case.
struct Letters {
    std::uint32_t mask = 0;
    std::uint32_t size = 0;
    std::uint8_t first = kNoLetter;
    bool onlyLetters = true;
    bool separator = false; // a hyphen or blank: a compound name
};

// Each byte's letter as a bit (none for other bytes), and whether it is no letter A to Z (bit 0) or a
// separator of compound names (bit 1).
inline constexpr std::array<std::uint32_t, 256> kBitOf = [] {
    std::array<std::uint32_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[c] = kLetterOf[c] == kNoLetter ? 0 : std::uint32_t{1} << kLetterOf[c];
    }
    return t;
}();
inline constexpr std::array<std::uint8_t, 256> kKindOf = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        t[c] = static_cast<std::uint8_t>((letter ? 0 : 1) | (c == '-' || c == ' ' ? 2 : 0));
    }
    return t;
}();

// Reads the letters of `text`; inA and inB count those that occur in the values of letter masks maskA and
// maskB.
inline Letters Read(std::string_view text, std::uint32_t maskA, std::uint32_t maskB, std::uint32_t& inA,
                    std::uint32_t& inB) {
    Letters out;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t mask = 0;
    std::uint8_t kinds = 0;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const std::uint32_t bit = kBitOf[u];
        kinds |= kKindOf[u];
        mask |= bit;
        a += (maskA & bit) != 0 ? 1 : 0;
        b += (maskB & bit) != 0 ? 1 : 0;
    }
    out.mask = mask;
    out.onlyLetters = (kinds & 1) == 0;
    out.separator = (kinds & 2) != 0;
    if (out.onlyLetters) { // every byte a letter
        out.size = static_cast<std::uint32_t>(text.size());
        out.first = text.empty() ? kNoLetter : LetterOf(text[0]);
    } else {
        for (const char c : text) {
            const std::uint8_t l = LetterOf(c);
            out.first = out.size == 0 ? l : out.first;
            out.size += l != kNoLetter ? 1 : 0;
        }
    }
    inA = a;
    inB = b;
    return out;
}

// The letters of a value compared with many others, with how often each occurs.
struct Profile {
    Letters letters;
    std::uint32_t count[26] = {};

    void Build(std::string_view text) {
        std::uint32_t unused = 0;
        letters = Read(text, 0, 0, unused, unused);
        std::fill(std::begin(count), std::end(count), 0u);
        for (const char c : text) {
            const std::uint8_t l = LetterOf(c);
            count[l == kNoLetter ? 0 : l] += l == kNoLetter ? 0 : 1;
        }
    }
};

// The most matches Jaro can find between a value of profile `x` and one with letters `y`, `yInX` of which
// occur in x.
inline std::uint32_t MostMatches(const Profile& x, const Letters& y, std::uint32_t yInX) {
    std::uint32_t xInY = 0;
    for (std::uint32_t bits = x.letters.mask & y.mask; bits != 0; bits &= bits - 1) {
        xInY += x.count[__builtin_ctz(bits)];
    }
    return xInY < yInX ? xInY : yInX;
}

// The Jaro similarity of values of len1 and len2 bytes with at most m matches and no transpositions, which
// is at least that of any m, transpositions and lengths alike (0 when m or a length is 0).
inline double Ceiling(std::size_t m, std::size_t len1, std::size_t len2) {
    if (m == 0 || len1 == 0 || len2 == 0) {
        return 0.0;
    }
    const double md = static_cast<double>(m);
    return (md / static_cast<double>(len1) + md / static_cast<double>(len2) + 1.0) / 3.0;
}

// Whether Ceiling(m, len1, len2) is below `limit`, without a division: (m/len1 + m/len2 + 1)/3 < limit
// exactly when m (len1 + len2) + len1 len2 < 3 limit len1 len2. The products of lengths are exact; only
// 3 limit len1 len2 is rounded, by a few parts in 10^16.
inline bool CeilingBelow(std::size_t m, std::size_t len1, std::size_t len2, double limit) {
    if (m == 0 || len1 == 0 || len2 == 0) {
        return 0.0 < limit;
    }
    const double p = static_cast<double>(len1) * static_cast<double>(len2);
    return static_cast<double>(m) * static_cast<double>(len1 + len2) + p < 3.0 * limit * p;
}

} // namespace corvane::jaro_ceiling

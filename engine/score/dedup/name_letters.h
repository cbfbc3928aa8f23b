#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

// The letters of a name as the bound on the deduplication's full score reads them, and the most Jaro
// similarity two names can reach given the letters they share: the bound never falls below the weight the
// name rules give.
//
// Part of the translation unit of dedup_scorer.cpp, which alone includes it: the unnamed namespace gives
// the scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::dedup_scoring {
namespace {

// What the bound reads of a name byte, in one word: the bit of the letter the name comparisons see for it
// (bits 0 .. 25: a letter upper-cased, digits 0 and 1 read as O and L; none for a byte they drop), bit 32
// for a separator of compound names, bit 33 for a byte that is not a letter.
constexpr std::uint64_t kSeparatorBit = std::uint64_t{1} << 32;
constexpr std::uint64_t kNotLetterBit = std::uint64_t{1} << 33;
constexpr std::array<std::uint64_t, 256> kNameBytes = [] {
    std::array<std::uint64_t, 256> bytes{};
    for (unsigned c = 0; c < 256; ++c) {
        std::uint64_t& b = bytes[c];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            b = std::uint64_t{1} << ((c & ~32u) - 'A');
        } else {
            b = kNotLetterBit;
            if (c == '0') {
                b |= std::uint64_t{1} << ('O' - 'A');
            } else if (c == '1') {
                b |= std::uint64_t{1} << ('L' - 'A');
            } else if (c == '-' || c == ' ') {
                b |= kSeparatorBit;
            }
        }
    }
    return bytes;
}();

std::uint32_t LetterOf(char c) {
    return static_cast<std::uint32_t>(kNameBytes[static_cast<unsigned char>(c)]);
}

// The letters of a name as the bound reads them: their set, their number, how many of them are in each of
// two given sets, and whether the name has a separator or any byte that is not a letter.
struct NameLetters {
    std::uint32_t set = 0;
    std::uint32_t size = 0;
    std::uint32_t inSet = 0;
    std::uint32_t inOther = 0;
    bool split = false;
    bool lettersOnly = true;
};

NameLetters ReadNameLetters(std::string_view name, std::uint32_t set, std::uint32_t other) {
    NameLetters n;
    std::uint64_t all = 0;
    for (const char c : name) {
        const std::uint64_t b = kNameBytes[static_cast<unsigned char>(c)];
        const auto letter = static_cast<std::uint32_t>(b);
        all |= b;
        n.size += letter != 0 ? 1 : 0;
        n.inSet += (letter & set) != 0 ? 1 : 0;
        n.inOther += (letter & other) != 0 ? 1 : 0;
    }
    n.set = static_cast<std::uint32_t>(all);
    n.split = (all & kSeparatorBit) != 0;
    n.lettersOnly = (all & kNotLetterBit) == 0;
    return n;
}

// How many of the letters of `name` are in `set`.
std::uint32_t LettersIn(std::string_view name, std::uint32_t set) {
    std::uint32_t count = 0;
    for (const char c : name) {
        count += (LetterOf(c) & set) != 0 ? 1 : 0;
    }
    return count;
}

// At least the Jaro similarity of two names of l1 and l2 letters of which at most m may match:
// (m / l1 + m / l2 + 1) / 3, the transpositions taken as none, with a margin far above the rounding of
// either figure; 0 when either is empty.
double MostJaro(std::uint32_t m, std::uint32_t l1, std::uint32_t l2) {
    if (l1 == 0 || l2 == 0) {
        return 0.0;
    }
    const auto matched = static_cast<double>(m);
    return std::min(1.0, (matched / l1 + matched / l2 + 1.0) / 3.0 + 1e-9);
}

} // namespace
} // namespace corvane::dedup_scoring

#include "engine/compare/jaro.h"

#include "engine/compare/packed_text.h"
#include "engine/phonetic/name_text.h"
#include "engine/phonetic/scratch_buffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane {
namespace {

struct SameBytes {
    char operator()(char c) const { return c; }
};
struct UpperBytes {
    char operator()(char c) const { return UpperAscii(c); }
};

double JaroFormula(std::size_t m, std::size_t t, std::size_t len1, std::size_t len2) {
    const double md = static_cast<double>(m);
    const double jaro = (md / static_cast<double>(len1) + md / static_cast<double>(len2) + 1.0 -
                         static_cast<double>(t) / (2.0 * md)) /
                        3.0;
    // Short values count only when they are identical.
    if (len1 < 4 && len2 < 4 && jaro < 0.98) {
        return 0.0;
    }
    return jaro;
}

// Bit j set where the first `size` bytes of `text` (padded to 64) equal c.
std::uint64_t EqualBytes(const char* text, std::size_t size, char c) {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    for (std::size_t chunk = 0; chunk * 16 < size; ++chunk) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + chunk * 16));
        const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle)));
        mask |= std::uint64_t{bits} << (chunk * 16);
    }
#else
    for (std::size_t j = 0; j < size; ++j) {
        mask |= std::uint64_t{text[j] == c} << j;
    }
#endif
    return mask;
}

#if defined(__SSE2__)
// A value of 1 to 16 bytes as two words, zero beyond it, folded when `fold` changes bytes. Inlined: it is
// the larger part of the work on short names.
template <typename Fold>
[[gnu::always_inline]] inline void LoadFolded(std::string_view text, std::uint64_t& low,
                                              std::uint64_t& high) {
    const std::size_t n = text.size();
    if (n > 8) {
        // The last eight bytes moved down over those already in `low`.
        low = packed::Word(text.data());
        high = packed::Word(text.data() + n - 8) >> (8 * (16 - n));
    } else {
        low = packed::PartialWord(text.data(), n);
        high = 0;
    }
    if constexpr (!std::is_same_v<Fold, SameBytes>) {
        low = packed::FoldWord(low);
        high = packed::FoldWord(high);
    }
}

// Jaro for a target of at most 16 bytes, the common case of names: both values are loaded as words without
// a copy, the target is one SSE register, and a probe byte's open positions are a mask operation. The same
// matches and transpositions as JaroShort: each probe byte takes the lowest unmarked equal position of its
// window.
template <typename Fold>
double JaroUpTo16(std::string_view probe, std::string_view target, std::size_t len1, std::size_t len2) {
    alignas(16) std::uint64_t t[2];
    alignas(16) std::uint64_t p[2];
    LoadFolded<Fold>(target, t[0], t[1]);
    LoadFolded<Fold>(probe, p[0], p[1]);
    const __m128i chunk = _mm_load_si128(reinterpret_cast<const __m128i*>(t));
    const auto* probeBytes = reinterpret_cast<const unsigned char*>(p);
    const auto* targetBytes = reinterpret_cast<const unsigned char*>(t);
    const std::size_t n = probe.size();
    const std::size_t window = n / 2;
    // Positions i - window .. i + window: the 2 window + 1 low bits moved up by i, then down by window.
    const std::uint64_t width = (std::uint64_t{2} << (2 * window)) - 1;
    std::uint64_t open = (std::uint64_t{1} << target.size()) - 1; // not yet matched
    unsigned char matched[16];
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = probeBytes[i];
        const auto equal = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(c)))));
        const std::uint64_t candidates = equal & open & ((width << i) >> window);
        open ^= candidates & (~candidates + 1);
        matched[m] = c;
        m += candidates != 0;
    }
    if (m == 0) {
        return 0.0;
    }
    std::size_t transposed = 0;
    std::size_t k = 0;
    for (std::uint64_t bits = open ^ ((std::uint64_t{1} << target.size()) - 1); bits != 0; bits &= bits - 1) {
        transposed += targetBytes[std::countr_zero(bits)] != matched[k++];
    }
    return JaroFormula(m, transposed, len1, len2);
}
#endif

// Jaro for a target of at most 64 bytes (those above 16 where SSE2 serves the shorter): the marks are one
// word, and the window search is a mask operation.
template <typename Fold>
double JaroShort(std::string_view probe, std::string_view target, std::size_t len1, std::size_t len2,
                 Fold fold) {
    alignas(16) char t[64];
    char matched[64];
    // The comparison reads whole 16-byte chunks: the tail of the last one is defined, and masked off below.
    const std::size_t padded = (target.size() + 15) & ~std::size_t{15};
    std::memset(t + padded - 16, 0, 16);
    std::memcpy(t, target.data(), target.size());
    if constexpr (!std::is_same_v<Fold, SameBytes>) {
        // Eight bytes at a time (the bytes after the value are zero and stay so): as UpperAscii does.
        for (std::size_t j = 0; j < target.size(); j += 8) {
            const std::uint64_t folded = packed::FoldWord(packed::Word(t + j));
            std::memcpy(t + j, &folded, sizeof folded);
        }
    }
    const std::size_t window = probe.size() / 2;
    const std::uint64_t inTarget =
        target.size() == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << target.size()) - 1;

    // The window of probe position i within the target: its top end moves up with i, its bottom end once i
    // has passed the window.
    std::uint64_t span =
        inTarget & (window + 1 >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (window + 1)) - 1);
    std::uint64_t marks = 0;
    std::size_t m = 0;
    const auto match = [&](const auto& equalBytes) {
        for (std::size_t i = 0; i < probe.size(); ++i) {
            const char c = fold(probe[i]);
            const std::uint64_t open = equalBytes(c) & span & ~marks;
            // Branch-free: the lowest open position, if any, is marked, and the byte is kept only then.
            marks |= open & (~open + 1);
            matched[m] = c;
            m += open != 0;
            span = ((span << 1) | std::uint64_t{i < window}) & inTarget;
        }
    };
    match([&](char c) { return EqualBytes(t, target.size(), c); });
    if (m == 0) {
        return 0.0;
    }
    std::size_t transposed = 0;
    std::size_t k = 0;
    for (std::uint64_t bits = marks; bits != 0; bits &= bits - 1) {
        transposed += t[std::countr_zero(bits)] != matched[k++];
    }
    return JaroFormula(m, transposed, len1, len2);
}

// Jaro over the values as seen through `fold`, so the upper-cased comparison needs no copies of the values.
template <typename Fold> double Jaro(std::string_view first, std::string_view second, Fold fold) {
    const std::size_t len1 = first.size();
    const std::size_t len2 = second.size();
    if (len1 == 0 || len2 == 0) {
        return 0.0;
    }
    if (len1 < 4 && len2 < 4) {
        // Below 0.98 such values count 0, and only identical ones reach it (every byte matched in order): 1.
        std::size_t same = len1 == len2 ? 1 : 0;
        for (std::size_t i = 0; same != 0 && i < len1; ++i) {
            same = fold(first[i]) == fold(second[i]) ? 1 : 0;
        }
        return same != 0 ? 1.0 : 0.0;
    }
    // The shorter value probes the longer; of two of one length the first probes.
    std::string_view probe = first;
    std::string_view target = second;
    if (len2 < len1) {
        std::swap(probe, target);
    }
#if defined(__SSE2__)
    if (target.size() <= 16) {
        return JaroUpTo16<Fold>(probe, target, len1, len2);
    }
#endif
    if (target.size() <= 64) {
        return JaroShort(probe, target, len1, len2, fold);
    }
    const std::size_t window = probe.size() / 2;

    // One bit a target position: set once the position is matched.
    const std::size_t words = (target.size() + 63) / 64;
    ScratchBuffer<std::uint64_t, 4> marks(words);
    std::memset(marks.data(), 0, words * sizeof(std::uint64_t));
    ScratchBuffer<char, 256> probeMatched(probe.size());

    std::size_t m = 0;
    for (std::size_t i = 0; i < probe.size(); ++i) {
        const char c = fold(probe[i]);
        const std::size_t lo = i > window ? i - window : 0;
        const std::size_t hi = std::min(i + window + 1, target.size());
        for (std::size_t j = lo; j < hi; ++j) {
            const std::uint64_t bit = std::uint64_t{1} << (j & 63);
            if (fold(target[j]) == c && (marks[j >> 6] & bit) == 0) {
                marks[j >> 6] |= bit;
                probeMatched[m++] = c;
                break;
            }
        }
    }
    if (m == 0) {
        return 0.0;
    }

    // The target's matched bytes in target order against the probe's in probe order.
    std::size_t transposed = 0;
    std::size_t k = 0;
    for (std::size_t w = 0; w < words; ++w) {
        for (std::uint64_t bits = marks[w]; bits != 0; bits &= bits - 1) {
            const std::size_t j = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            transposed += fold(target[j]) != probeMatched[k++];
        }
    }
    return JaroFormula(m, transposed, len1, len2);
}

} // namespace

double JaroSimilarity(std::string_view a, std::string_view b) {
    return Jaro(a, b, SameBytes{});
}

double StringComparatorDisagreement(const MatchFieldParams& params) {
    return std::log((1.0 - params.m + 0.000000001) / (1.0 - params.u + 0.000000001)) * kLog3Factor;
}

double StringComparatorWeight(std::string_view value1, std::string_view value2, int nameType,
                              double agreementWeight, const MatchFieldParams& params) {
    return StringComparatorWeight(value1, value2, nameType, agreementWeight,
                                  StringComparatorDisagreement(params));
}

double StringComparatorWeight(std::string_view value1, std::string_view value2, int nameType,
                              double agreementWeight, double disagreementWeight) {

    if (value1.size() == 1 || value2.size() == 1) {
        // An initial against a name counts half.
        const char a = value1.empty() ? '\0' : value1[0];
        const char b = value2.empty() ? '\0' : value2[0];
        return UpperAscii(a) == UpperAscii(b) ? 0.5 * agreementWeight : disagreementWeight;
    }

    const double c = Jaro(value1, value2, UpperBytes{});
    const bool firstName = nameType == kRoleFirstName;
    const double high = firstName ? 0.92 : 0.96;
    const double low = firstName ? 0.75 : 0.80;
    const double slope = firstName ? 1.5 : 3.0;
    if (c >= high) {
        return c * agreementWeight;
    }
    if (c < low) {
        return disagreementWeight;
    }
    return std::min(agreementWeight - slope * (1.0 - c) * (agreementWeight - disagreementWeight),
                    c * agreementWeight);
}

} // namespace corvane

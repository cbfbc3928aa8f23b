#include "engine/phonetic/name_text.h"

#include "engine/compare/packed_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace corvane {

std::size_t NormalizeNameDigitsInto(std::string_view name, char* out) {
    // Names are mostly letters alone: eight bytes at a time while every byte is one, copied as they are.
    std::size_t n = 0;
    const char* p = name.data();
    const std::size_t size = name.size();
    for (; n < size; n += 8) {
        const std::size_t chunk = std::min<std::size_t>(size - n, 8);
        const std::uint64_t w = packed::PartialWord(p + n, chunk);
        const std::uint64_t all = packed::kHigh & packed::kKeep[chunk];
        if ((packed::LetterBytes(w) & all) != all) {
            break;
        }
        packed::StorePartialWord(out + n, w, chunk);
    }
    if (n >= size) {
        return size;
    }
    for (char c : name.substr(n)) {
        if (IsAsciiLetter(static_cast<unsigned char>(c))) {
            out[n++] = c;
        } else if (c == '0') {
            out[n++] = 'O';
        } else if (c == '1') {
            out[n++] = 'l';
        }
    }
    return n;
}

std::string NormalizeNameDigits(std::string_view name) {
    std::string out(name.size(), '\0');
    out.resize(NormalizeNameDigitsInto(name, out.data()));
    return out;
}

std::string ToUpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = UpperAscii(c);
    }
    return out;
}

void TranslateCharsInPlace(char* text, std::size_t n, std::string_view target, std::string_view source) {
    const std::size_t pairs = std::min(target.size(), source.size());
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < pairs; ++j) {
            if (text[i] == source[j]) {
                text[i] = target[j];
                break;
            }
        }
    }
}

std::string TranslateChars(std::string_view text, std::string_view target, std::string_view source) {
    std::string out(text);
    TranslateCharsInPlace(out.data(), out.size(), target, source);
    return out;
}

void ReplaceAllInPlace(char* text, std::size_t n, std::string_view pattern, std::string_view replacement) {
    const std::size_t k = pattern.size();
    if (k == 0 || k > n || replacement.size() != k) {
        return;
    }
    // A replacement equal to its pattern changes nothing (and the loop below relies on their difference).
    std::size_t same = 0;
    while (same < k && pattern[same] == replacement[same]) {
        ++same;
    }
    if (same == k) {
        return;
    }
    // The bytes at the search start never equal the pattern after a replacement there, so the start moves on.
    for (std::size_t pos = 0; pos + k <= n; ++pos) {
        std::size_t i = 0;
        while (i < k && text[pos + i] == pattern[i]) {
            ++i;
        }
        if (i == k) {
            for (i = 0; i < k; ++i) {
                text[pos + i] = replacement[i];
            }
        }
    }
}

std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement) {
    std::string out(text);
    if (pattern.empty() || pattern == replacement) {
        return out;
    }
    // A longer replacement searched from its own start could grow the text without end.
    const std::size_t step = replacement.size() > pattern.size() ? replacement.size() : 0;
    std::size_t pos = 0;
    while ((pos = out.find(pattern, pos)) != std::string::npos) {
        out.replace(pos, pattern.size(), replacement);
        pos += step;
    }
    return out;
}

} // namespace corvane

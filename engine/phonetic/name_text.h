#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The byte-string operations that the phonetic coders are built from and that the comparators and scorers
// share. A text is the bytes of its view; callers pass a stored value up to its terminator. Only the 26 ASCII
// letters count as letters, and case folding touches A to Z and a to z only.
namespace corvane {

constexpr bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// True when the two texts have the same length and the same bytes once a to z are taken as A to Z.
inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// The letters of `name` in order with their case kept, each digit 0 as the letter O and each digit 1 as the
// letter l; every other byte is dropped ("J0hn-1ee 3" gives "JOhnlee").
std::string NormalizeNameDigits(std::string_view name);

// The same into `out`, which must hold name.size() bytes; returns the number of bytes written. Allocates
// nothing.
std::size_t NormalizeNameDigitsInto(std::string_view name, char* out);

// A copy of `text` with a to z turned into A to Z and every other byte unchanged.
std::string ToUpperCase(std::string_view text);

// A copy of `text` in which each byte equal to source[j] becomes target[j] (the first j that matches; each
// byte is replaced at most once). Lists of unequal length are used up to the shorter one.
std::string TranslateChars(std::string_view text, std::string_view target, std::string_view source);

// A copy of `text` with every occurrence of `pattern` replaced by `replacement`. After a replacement the
// search goes on where that replacement began, so a replacement can complete a new occurrence that begins
// inside it
// ("AWW" with AW replaced by AA gives "AAA"). An empty pattern, or a replacement equal to the pattern, leaves
// the text unchanged; a replacement longer than the pattern goes on behind itself, so every call ends.
std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);

// In-place forms over the n bytes at `text`, for callers working in their own buffers. The in-place
// ReplaceAll takes a pattern and a replacement of the same length.
void TranslateCharsInPlace(char* text, std::size_t n, std::string_view target, std::string_view source);
void ReplaceAllInPlace(char* text, std::size_t n, std::string_view pattern, std::string_view replacement);

} // namespace corvane

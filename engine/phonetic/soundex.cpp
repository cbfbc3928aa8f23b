#include "engine/phonetic/soundex.h"

#include <array>

namespace corvane {
namespace {

constexpr int kNotLetter = -1;
// Stands for the digit before a non-letter: equal to no digit.
constexpr int kNoDigit = -2;

// The Soundex digit of every byte, kNotLetter for bytes that are not ASCII letters.
constexpr std::array<signed char, 256> MakeDigitTable() {
    constexpr const char* digits = "01230120022455012623010202";
    std::array<signed char, 256> table{};
    for (auto& d : table) {
        d = kNotLetter;
    }
    for (int i = 0; i < 26; ++i) {
        table['A' + i] = static_cast<signed char>(digits[i] - '0');
        table['a' + i] = static_cast<signed char>(digits[i] - '0');
    }
    return table;
}

constexpr std::array<signed char, 256> kDigit = MakeDigitTable();

int DigitOf(char c) {
    return kDigit[static_cast<unsigned char>(c)];
}

} // namespace

char* Soundex(std::string_view name, char* code) {
    code[0] = code[1] = code[2] = code[3] = '0';
    code[4] = '\0';

    std::size_t i = 0;
    const std::size_t n = name.size();
    while (i < n && DigitOf(name[i]) == kNotLetter) {
        ++i;
    }
    if (i == n) {
        return code;
    }
    const char first = name[i];
    code[0] = (first >= 'a' && first <= 'z') ? static_cast<char>(first - ('a' - 'A')) : first;
    int previous = DigitOf(first);
    ++i;

    int written = 1;
    for (; i < n && written < 4; ++i) {
        const char c = name[i];
        const int digit = DigitOf(c);
        if (digit == kNotLetter) {
            previous = kNoDigit;
        } else if (digit == previous) {
            // Adjacent letters of one digit are coded once.
        } else if (c == 'H' || c == 'W' || c == 'h' || c == 'w') {
            // H and W do not separate two letters of one digit: the letter after them is swallowed.
            if (i + 1 < n && DigitOf(name[i + 1]) == previous) {
                ++i;
            } else {
                previous = 0;
            }
        } else {
            if (digit != 0) {
                code[written++] = static_cast<char>('0' + digit);
            }
            previous = digit;
        }
    }
    return code;
}

} // namespace corvane

/*
 * Codes a name by rewriting one buffer in place. The letters are copied in upper case, a JR or SR
 * ending and trailing S or Z are cut, a fixed sequence of same-length replacements folds similar
 * spellings together, and a last pass collapses runs into at most six letters. Work carries the
 * buffer and its live length, so cutting the end only lowers a count. Each step sees the result of
 * the ones before it, so their order is part of the code's definition.
 */
#include "engine/phonetic/nysiis.h"

#include "engine/phonetic/scratch_buffer.h"

#include <cstring>

namespace corvane {
namespace {

constexpr std::size_t kMaxCode = 6;

// The working string of the coder: a buffer whose live part shrinks from the end.
struct Work {
    char* s;
    std::size_t n;

    bool EndsWith(std::string_view tail) const {
        return n >= tail.size() && std::memcmp(s + n - tail.size(), tail.data(), tail.size()) == 0;
    }
    bool StartsWith(std::string_view head) const {
        return n >= head.size() && std::memcmp(s, head.data(), head.size()) == 0;
    }
    void Put(std::size_t at, std::string_view text) const { std::memcpy(s + at, text.data(), text.size()); }
    void Replace(std::string_view pattern, std::string_view replacement) const {
        ReplaceAllInPlace(s, n, pattern, replacement);
    }
    // Needs n of at least 1, since n - 1 would wrap at 0; the callers ask for 2.
    void ReplaceAfterFirst(std::string_view pattern, std::string_view replacement) const {
        ReplaceAllInPlace(s + 1, n - 1, pattern, replacement);
    }
};

// The rewrite of the last two letters.
void RewriteLastPair(Work& w) {
    const char a = w.s[w.n - 2];
    const char b = w.s[w.n - 1];
    if (a == 'I' && b == 'X') {
        w.s[w.n - 1] = 'C';
    } else if ((a == 'Y' && b == 'E') || (a == 'D' && b == 'T') || (a == 'N' && b == 'T') ||
               (a == 'N' && b == 'D')) {
        --w.n;
    } else if (a == 'E' && b == 'E') {
        w.s[w.n - 2] = 'Y';
        --w.n;
    } else if (a == 'R' && (b == 'T' || b == 'D')) {
        w.s[w.n - 2] = 'D';
        --w.n;
    }
}

} // namespace

std::string Nysiis(std::string_view name) {
    ScratchBuffer<char, 64> buffer(name.size());
    Work w{buffer.data(), NormalizeNameDigitsInto(name, buffer.data())};
    for (std::size_t i = 0; i < w.n; ++i) {
        w.s[i] = UpperAscii(w.s[i]);
    }
    if (w.n == 0) {
        return {};
    }
    const char first = w.s[0];

    if (w.n >= 2 && (w.EndsWith("JR") || w.EndsWith("SR"))) {
        w.n -= 2;
        if (w.n == 0) {
            return {};
        }
    }
    while (w.n >= 2 && (w.s[w.n - 1] == 'S' || w.s[w.n - 1] == 'Z')) {
        --w.n;
    }
    if (w.StartsWith("MAC")) {
        w.Put(0, "MCC");
    }
    if (w.StartsWith("PF")) {
        w.Put(0, "FF");
    }
    if (w.n >= 2) {
        RewriteLastPair(w);
    }
    // Tested again because the pair rewrite can leave a single letter: "EE" becomes "Y".
    if (w.n >= 2) {
        w.ReplaceAfterFirst("EV", "EF");
        TranslateCharsInPlace(w.s + 1, w.n - 1, "NGS", "MQZ");
    }
    TranslateCharsInPlace(w.s, w.n, "AAAA", "EIOU");
    w.Replace("AW", "AA");
    w.Replace("DG", "GG");
    w.Replace("GHT", "GTT");
    if (w.n >= 2) {
        w.ReplaceAfterFirst("HA", "AA");
    }
    w.Replace("AH", "AA");
    w.Replace("KN", "NN");
    // Has to follow the KN step, which would find no K after this.
    TranslateCharsInPlace(w.s, w.n, "C", "K");
    w.Replace("PH", "FF");
    // The A written here is cut again by the loop below: BUSH goes through BASH and BASA to BAS.
    if (w.n >= 2 && w.EndsWith("SH")) {
        w.Put(w.n - 2, "SA");
    }
    w.Replace("SH", "SS");
    if (w.n >= 3 && w.EndsWith("SCH")) {
        w.Put(w.n - 3, "SSA");
    }
    w.Replace("SCH", "SSS");
    w.Replace("WR", "RR");
    if (w.n >= 3) {
        TranslateCharsInPlace(w.s + 1, w.n - 2, "A", "Y");
    }
    w.Replace("YW", "YY");
    while (w.n >= 2 && w.s[w.n - 1] == 'A') {
        --w.n;
    }

    std::string code;
    code.push_back(w.s[0] == 'A' ? first : w.s[0]);
    for (std::size_t i = 1; i < w.n && code.size() < kMaxCode; ++i) {
        // Neighbours are compared in the rewritten text, not in the code: OAKS becomes AAC, the
        // second A is skipped, and the result is "OC".
        if (w.s[i] != w.s[i - 1]) {
            code.push_back(w.s[i]);
        }
    }
    return code;
}

} // namespace corvane

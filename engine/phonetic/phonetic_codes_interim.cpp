// INTERIM: a self-contained Soundex and NYSIIS so that the readers can store phonetic codes before the
// phonetic coders land. Replace this file with the coders' own when they are merged; keep phonetic_codes.h.
#include "engine/phonetic/phonetic_codes.h"

namespace corvane {

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
// The argument must be a letter, as it indexes the table directly: 'r' gives index 17 and digit 6.
// Vowels, H, W and Y give 0.
int SoundexDigit(char letter) {
    static constexpr char kDigits[] = "01230120022455012623010202";
    return kDigits[Upper(letter) - 'A'] - '0';
}

// Same-length replacement; the next search starts where the last replacement began.
void ReplaceAll(std::string& w, size_t from, std::string_view pattern, std::string_view replacement) {
    size_t at = w.find(pattern, from);
    while (at != std::string::npos) {
        w.replace(at, pattern.size(), replacement);
        // Searching from the same place lets a replacement complete the next match: AWW becomes
        // AAW, then AAA. The loop ends because no caller passes a replacement equal to its
        // pattern.
        at = w.find(pattern, at);
    }
}

// Works on the half-open range from..to and turns source[j] into target[j]. The target comes
// first, so "NGS", "MQZ" turns M into N, Q into G and Z into S. The target must be at least as
// long as the source.
void TranslateChars(std::string& w, size_t from, size_t to, std::string_view target,
                    std::string_view source) {
    for (size_t i = from; i < to; ++i) {
        size_t j = source.find(w[i]);
        if (j != std::string_view::npos) {
            w[i] = target[j];
        }
    }
}

bool EndsWith(const std::string& w, std::string_view tail) {
    return w.ends_with(tail);
}

} // namespace

std::string Soundex(std::string_view name) {
    constexpr int kNone = -1;
    std::string code = "0000";
    size_t i = 0;
    while (i < name.size() && !IsLetter(name[i])) {
        ++i;
    }
    if (i == name.size()) {
        return code;
    }
    code[0] = Upper(name[i]);
    // Starting from the first letter's own digit keeps a second letter of that digit out: in
    // Pfister the f is skipped and the code is P236.
    int previous = SoundexDigit(name[i]);
    size_t written = 1;
    for (++i; i < name.size() && written < 4; ++i) {
        char c = name[i];
        if (!IsLetter(c)) {
            // No digit equals kNone, so a repeated digit after a non-letter is coded again: "BB"
            // gives B000 but "B-B" gives B100.
            previous = kNone;
            continue;
        }
        int digit = SoundexDigit(c);
        if (digit == previous) {
            continue;
        }
        // For Ashcraft, s writes 2, h finds c with the same digit and skips it, and r and f
        // complete A261.
        if (Upper(c) == 'H' || Upper(c) == 'W') {
            if (i + 1 < name.size() && IsLetter(name[i + 1]) && SoundexDigit(name[i + 1]) == previous) {
                ++i; // the letter after H or W is absorbed
            } else {
                previous = 0;
            }
            continue;
        }
        if (digit != 0) {
            code[written++] = static_cast<char>('0' + digit);
        }
        // A vowel writes nothing but sets this to 0, so "BAB" codes its second B.
        previous = digit;
    }
    return code;
}

std::string Nysiis(std::string_view name) {
    std::string w;
    for (char c : name) {
        if (IsLetter(c)) {
            w += Upper(c);
        } else if (c == '0') {
            w += 'O';
        } else if (c == '1') {
            w += 'L';
        }
    }
    if (w.empty()) {
        return {};
    }
    // Kept before any vowel turns into A, so that the code can still begin with the name's own
    // vowel.
    const char first = w[0];
    if (w.size() >= 2 && (EndsWith(w, "JR") || EndsWith(w, "SR"))) {
        w.resize(w.size() - 2);
        if (w.empty()) {
            return {};
        }
    }
    while (w.size() >= 2 && (w.back() == 'S' || w.back() == 'Z')) {
        w.pop_back();
    }
    if (w.starts_with("MAC")) {
        w.replace(0, 3, "MCC");
    }
    if (w.starts_with("PF")) {
        w.replace(0, 2, "FF");
    }
    if (w.size() >= 2) {
        // A view into w itself, so it must not be read after a branch has changed w; at most one
        // branch runs.
        std::string_view last(w.data() + w.size() - 2, 2);
        if (last == "IX") {
            w.back() = 'C';
        } else if (last == "YE" || last == "DT" || last == "NT" || last == "ND") {
            w.pop_back();
        } else if (last == "EE") {
            w.replace(w.size() - 2, 2, "Y");
        } else if (last == "RT" || last == "RD") {
            w.replace(w.size() - 2, 2, "D");
        }
    }
    if (w.size() >= 2) {
        ReplaceAll(w, 1, "EV", "EF");
        TranslateChars(w, 1, w.size(), "NGS", "MQZ");
    }
    TranslateChars(w, 0, w.size(), "AAAA", "EIOU");
    // Vowels are already A here, so EW, IW, OW and UW are caught as well.
    ReplaceAll(w, 0, "AW", "AA");
    ReplaceAll(w, 0, "DG", "GG");
    ReplaceAll(w, 0, "GHT", "GTT");
    if (w.size() >= 2) {
        ReplaceAll(w, 1, "HA", "AA");
    }
    ReplaceAll(w, 0, "AH", "AA");
    ReplaceAll(w, 0, "KN", "NN");
    TranslateChars(w, 0, w.size(), "C", "K");
    ReplaceAll(w, 0, "PH", "FF");
    if (w.size() >= 2 && EndsWith(w, "SH")) {
        w.back() = 'A';
    }
    ReplaceAll(w, 0, "SH", "SS");
    if (w.size() >= 3 && EndsWith(w, "SCH")) {
        w.replace(w.size() - 3, 3, "SSA");
    }
    ReplaceAll(w, 0, "SCH", "SSS");
    ReplaceAll(w, 0, "WR", "RR");
    if (w.size() >= 3) {
        // The first and last letters are left out, so a Y there survives.
        TranslateChars(w, 1, w.size() - 1, "A", "Y");
    }
    ReplaceAll(w, 0, "YW", "YY");
    while (w.size() >= 2 && w.back() == 'A') {
        w.pop_back();
    }
    std::string code(1, w[0] == 'A' ? first : w[0]);
    for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] != w[i - 1]) {
            code += w[i];
        }
    }
    // Cut only after runs are collapsed, so repeated letters use up none of the six places.
    if (code.size() >= 7) {
        code.resize(6);
    }
    return code;
}

} // namespace corvane

/*
 * Splits and compares names that may be compound. SplitCompoundName produces the parts and the
 * flag that ClassifyNamePattern takes for each name. The classification reads parts through
 * NameLetters, a cursor that normalises while it walks, so no cleaned copies are built.
 * NameContainment stands apart: it compares the bytes as given, ignoring only case.
 */
#include "engine/compare/name_helpers.h"

#include "engine/phonetic/name_text.h"

namespace corvane {
namespace {

bool IsSeparator(char c) {
    return c == '-' || c == ' ';
}

// Matches byte for byte with a to z taken as A to Z.
bool EqualsAt(std::string_view text, std::size_t at, std::string_view part) {
    // substr throws if `at` lies past the end; NameContainment passes the longer name as `text`,
    // which keeps both 0 and the length difference in range.
    return EqualNoCase(text.substr(at, part.size()), part);
}

// The letters of one or two name parts in order, as NormalizeNameDigits keeps them, upper-cased.
class NameLetters {
public:
    explicit NameLetters(std::string_view first, std::string_view second = {}) : parts_{first, second} {}

    // The next letter, or false at the end.
    bool Next(char& out) {
        // Bytes other than letters, 0 and 1 are skipped, so "0'Nei1" yields O, N, E, I, L.
        while (part_ < 2) {
            const std::string_view p = parts_[part_];
            while (index_ < p.size()) {
                const char c = p[index_++];
                if (IsAsciiLetter(static_cast<unsigned char>(c))) {
                    out = UpperAscii(c);
                    return true;
                }
                if (c == '0') {
                    out = 'O';
                    return true;
                }
                if (c == '1') {
                    out = 'L';
                    return true;
                }
            }
            ++part_;
            index_ = 0;
        }
        return false;
    }

private:
    std::string_view parts_[2];
    int part_ = 0;
    std::size_t index_ = 0;
};

// The cursors are taken by value, so a caller's stay where they were. Two names without any
// letters count as the same, since both end at once.
bool SameName(NameLetters a, NameLetters b) {
    for (;;) {
        char x = 0;
        char y = 0;
        const bool moreA = a.Next(x);
        const bool moreB = b.Next(y);
        if (moreA != moreB) {
            return false;
        }
        if (!moreA) {
            return true;
        }
        if (x != y) {
            return false;
        }
    }
}

bool SameName(std::string_view a, std::string_view b) {
    return SameName(NameLetters(a), NameLetters(b));
}

} // namespace

bool SplitCompoundName(std::string_view name, std::string& first, std::string& second) {
    bool split = false;
    for (char c : name) {
        if (IsSeparator(c)) {
            split = true;
        } else if (split) {
            // Later separators are dropped: "ANNA-MARIA LUISA" gives "ANNA" and "MARIALUISA".
            second.push_back(c);
        } else {
            first.push_back(c);
        }
    }
    return split;
}

int NameContainment(std::string_view a, std::string_view b) {
    const std::size_t la = a.size();
    const std::size_t lb = b.size();
    if ((la <= 10 && lb <= 10) || la < 5 || lb < 5) {
        return 0;
    }
    // "MARIA" (5) against "MARIAMAGDALENA" (14) passes, as 14 >= 11, and returns 1. The prefix is
    // tried first, so it wins when both ends match.
    if (lb >= la + 6) {
        if (EqualsAt(b, 0, a)) {
            return 1;
        }
        return EqualsAt(b, lb - la, a) ? 2 : 0;
    }
    if (la >= lb + 6) {
        if (EqualsAt(a, 0, b)) {
            return 3;
        }
        return EqualsAt(a, la - lb, b) ? 4 : 0;
    }
    return 0;
}

int ClassifyNamePattern(std::string_view first1, std::string_view second1, std::string_view first2,
                        std::string_view second2, bool split1, bool split2) {
    const std::string_view p = first1;
    const std::string_view q = second1;
    const std::string_view r = first2;
    const std::string_view t = second2;
    if (split1 && split2) {
        const bool pr = SameName(p, r);
        const bool qt = SameName(q, t);
        if (pr && qt) {
            return 11;
        }
        if (pr) {
            return 12;
        }
        if (qt) {
            return 21;
        }
        // Crossed parts are tried only when neither straight pair agrees: ANNA/MARIA against
        // MARIA/JOSE gives 121, but ANNA/ANNA against ANNA/MARIA has already returned 12.
        const bool pt = SameName(p, t);
        const bool qr = SameName(q, r);
        if (pt && qr) {
            return 111;
        }
        if (pt) {
            return 112;
        }
        return qr ? 121 : 122;
    }
    if (split1) {
        // Reads both parts as one run, so "ANNA-MARIA" equals "ANNAMARIA". This must precede the
        // single-part tests, or "ANNA-" against "ANNA" would give 13 instead of 11.
        if (SameName(NameLetters(p, q), NameLetters(r))) {
            return 11;
        }
        if (SameName(p, r)) {
            return 13;
        }
        return SameName(q, r) ? 113 : 123;
    }
    // Mirrors the case above with the last two digits swapped: 13 becomes 31, 113 becomes 131, 123
    // becomes 132.
    if (split2) {
        if (SameName(NameLetters(r, t), NameLetters(p))) {
            return 11;
        }
        if (SameName(p, r)) {
            return 31;
        }
        return SameName(p, t) ? 131 : 132;
    }
    return 0;
}

} // namespace corvane

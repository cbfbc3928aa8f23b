/*
 * Turns a name into two sound keys, so that names spelled differently but spoken alike can meet on
 * a key. The name is copied in upper case with blanks after it, then walked from left to right: a
 * switch on the current letter picks a rule, which looks at the letters around it, adds a code to
 * both keys or a different one to each, and moves the position on. The rules share the text, the
 * position and a flag worked out from the whole name, so they depend on the flag being set before
 * the walk starts. The order of tests inside a rule matters, as the first match usually ends it.
 */
#include "engine/phonetic/double_metaphone.h"

#include "engine/phonetic/name_text.h"
#include "engine/phonetic/scratch_buffer.h"

#include <cstring>
#include <initializer_list>

namespace corvane {
namespace {

constexpr std::size_t kMaxKey = 32;
// Rules look up to five characters past the one they code.
constexpr int kPadding = 5;
// The byte of a capital C with cedilla in Latin-1.
constexpr unsigned char kCedilla = 0xC7;

// One key, built in place. Coding goes on until both keys are full, so the longer one may be
// offered codes past the limit: the four spare characters and the test in Append take care of
// these, and View cuts the result to 32.
class Key {
public:
    // A code that does not fit is dropped whole. At 35 characters a two-letter code is refused
    // though a later single letter still fits, which does not show, since both lie beyond the 32
    // that View gives out.
    void Append(std::string_view code) {
        // A rule adds at most two characters to a key that is still shorter than the limit.
        if (size_ + code.size() <= sizeof(text_)) {
            std::memcpy(text_ + size_, code.data(), code.size());
            size_ += code.size();
        }
    }
    std::size_t size() const { return size_; }
    std::string_view View() const { return {text_, size_ < kMaxKey ? size_ : kMaxKey}; }

private:
    char text_[kMaxKey + 4];
    std::size_t size_ = 0;
};

// One coding of one name: the upper-cased name padded with blanks, the position of the letter being coded and
// the two keys. Each letter rule codes the letter at the position and moves the position past what it
// consumed.
class Coder {
public:
    // An empty name gives a length of 0, a last position of -1 and a text of blanks alone, so Run
    // adds nothing.
    explicit Coder(std::string_view name)
        : length_(static_cast<int>(name.size())), last_(length_ - 1), text_(name.size() + kPadding) {
        for (int i = 0; i < length_; ++i) {
            text_[i] = UpperAscii(name[i]);
        }
        for (int i = 0; i < kPadding; ++i) {
            text_[length_ + i] = ' ';
        }
        const std::string_view upper(text_.data(), name.size());
        // Searches the whole name, so a W, K or CZ anywhere changes how G, J, R, S and Z are coded
        // elsewhere in it. It needs the upper-cased text, hence its place after the loops.
        slavoGermanic_ = upper.find('W') != std::string_view::npos ||
                         upper.find('K') != std::string_view::npos ||
                         upper.find("CZ") != std::string_view::npos;
    }

    void Run() {
        // The first letter of these pairs is silent: KNIGHT is coded from its N. Starting at 1
        // also keeps the rules for position 0 from applying to what follows.
        if (HasAny(0, {"GN", "KN", "PN", "WR", "PS"})) {
            pos_ = 1;
        }
        // An X at the start sounds as S, as in XAVIER. Handled here, it does not reach CodeX,
        // which would give KS.
        if (At(0) == 'X') {
            Add("S");
            pos_ = 1;
        }
        // A rule may step past the end: DISC has length 4, and its SC at position 2 moves the
        // position to 5. So the test is for less than the length, not for equality.
        while ((primary_.size() < kMaxKey || alternate_.size() < kMaxKey) && pos_ < length_) {
            CodeLetter();
        }
    }

    std::string_view Primary() const { return primary_.View(); }
    std::string_view Alternate() const { return alternate_.View(); }

private:
    // Positions outside the padded text give a zero character, which equals no letter or blank, so
    // rules can look behind the first letter without a check of their own.
    char At(int pos) const { return pos >= 0 && pos < length_ + kPadding ? text_[pos] : '\0'; }

    // False when any part of the match would fall outside the padded text, so a rule may pass p -
    // 2 at position 0. The blanks count as text: a pattern ending in a blank also matches at the
    // end of the name.
    bool Has(int start, std::string_view s) const {
        if (start < 0 || start + static_cast<int>(s.size()) > length_ + kPadding) {
            return false;
        }
        return std::memcmp(text_.data() + start, s.data(), s.size()) == 0;
    }

    bool HasAny(int start, std::initializer_list<std::string_view> options) const {
        for (std::string_view s : options) {
            if (Has(start, s)) {
                return true;
            }
        }
        return false;
    }

    // Y counts as a vowel. The padding does not, nor does a position before the start.
    bool IsVowel(int pos) const {
        if (pos < 0 || pos >= length_) {
            return false;
        }
        const char c = text_[pos];
        return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U' || c == 'Y';
    }

    // Matches only at the start of the name. The blank after VAN may come from the padding, so the
    // name VAN alone matches too.
    bool Germanic() const { return HasAny(0, {"VAN ", "VON "}) || Has(0, "SCH"); }

    void Add(std::string_view both) {
        primary_.Append(both);
        alternate_.Append(both);
    }
    // An empty code adds nothing to its key.
    void Add(std::string_view main, std::string_view alternate) {
        primary_.Append(main);
        alternate_.Append(alternate);
    }

    // A letter coded alike whether single or doubled.
    void Single(char letter, std::string_view code) {
        Add(code);
        pos_ += At(pos_ + 1) == letter ? 2 : 1;
    }

    void CodeLetter() {
        // Where char is signed, the cedilla byte would be negative and would not match its case
        // without this cast.
        const unsigned char c = static_cast<unsigned char>(text_[pos_]);
        switch (c) {
        case 'A':
        case 'E':
        case 'I':
        case 'O':
        case 'U':
        case 'Y':
            // Vowels leave a mark only at the start, where they all become A; ANNA gives AN.
            if (pos_ == 0) {
                Add("A");
            }
            ++pos_;
            return;
        // Only blanks of the name itself come here, since the walk stops before the padding.
        case ' ':
            Add("N");
            ++pos_;
            return;
        case 'B':
            Single('B', "P");
            return;
        case kCedilla:
            Add("S");
            ++pos_;
            return;
        case 'C':
            CodeC();
            return;
        case 'D':
            CodeD();
            return;
        case 'F':
            Single('F', "F");
            return;
        case 'G':
            CodeG();
            return;
        case 'H':
            CodeH();
            return;
        case 'J':
            CodeJ();
            return;
        case 'K':
            Single('K', "K");
            return;
        case 'L':
            CodeL();
            return;
        case 'M':
            CodeM();
            return;
        case 'N':
            Single('N', "N");
            return;
        case 'P':
            CodeP();
            return;
        case 'Q':
            Single('Q', "K");
            return;
        case 'R':
            CodeR();
            return;
        case 'S':
            CodeS();
            return;
        case 'T':
            CodeT();
            return;
        case 'V':
            Single('V', "F");
            return;
        case 'W':
            CodeW();
            return;
        case 'X':
            CodeX();
            return;
        case 'Z':
            CodeZ();
            return;
        default:
            ++pos_;
            return;
        }
    }

    void CodeC() {
        const int p = pos_;
        // Germanic ACH, as in BACHER, but not in MACHER-like forms before I or E.
        if (p > 1 && !IsVowel(p - 2) && Has(p - 1, "ACH") && At(p + 2) != 'I' &&
            (At(p + 2) != 'E' || HasAny(p - 2, {"BACHER", "MACHER"}))) {
            Add("K");
            pos_ += 2;
            return;
        }
        if (p == 0 && Has(p, "CAESAR")) {
            Add("S");
            pos_ += 2;
            return;
        }
        if (Has(p, "CHIA")) {
            Add("K");
            pos_ += 2;
            return;
        }
        if (Has(p, "CH")) {
            CodeCH();
            return;
        }
        // The C of WICZ usually goes with its W in CodeW. In a name starting with SCH the W is
        // consumed alone, and the C then arrives here and is kept from this rule.
        if (Has(p, "CZ") && !Has(p - 2, "WICZ")) {
            Add("S", "X");
            pos_ += 2;
            return;
        }
        if (Has(p + 1, "CIA")) {
            Add("X");
            pos_ += 3;
            return;
        }
        // MCC at the start is left to the plain C below, which takes both letters as one K, as in
        // MCCLELLAN.
        if (Has(p, "CC") && !(p == 1 && At(0) == 'M')) {
            // ACCIDENT and SUCCESS take KS, other soft forms X. In BACCHUS the HU gives K instead,
            // and the H left over is silent because no vowel stands before it.
            if (HasAny(p + 2, {"I", "E", "H"}) && !Has(p + 2, "HU")) {
                if ((p == 1 && At(p - 1) == 'A') || HasAny(p - 1, {"UCCEE", "UCCES"})) {
                    Add("KS");
                } else {
                    Add("X");
                }
                pos_ += 3;
            } else {
                Add("K");
                pos_ += 2;
            }
            return;
        }
        if (HasAny(p, {"CK", "CG", "CQ"})) {
            Add("K");
            pos_ += 2;
            return;
        }
        if (HasAny(p, {"CI", "CE", "CY"})) {
            if (HasAny(p, {"CIO", "CIE", "CIA"})) {
                Add("S", "X");
            } else {
                Add("S");
            }
            pos_ += 2;
            return;
        }
        Add("K");
        // Takes the blank and the second hard letter along, as in MAC CAFFREY; otherwise the blank
        // would be coded N and the C would add a second K.
        if (HasAny(p + 1, {" C", " Q", " G"})) {
            pos_ += 3;
        } else if (HasAny(p + 1, {"C", "K", "Q"}) && !HasAny(p + 1, {"CE", "CI"})) {
            pos_ += 2;
        } else {
            pos_ += 1;
        }
    }

    void CodeCH() {
        const int p = pos_;
        // The position moves first, so the tests below use p, which still points at the C.
        pos_ += 2;
        if (p > 0 && Has(p, "CHAE")) {
            Add("K", "X");
            return;
        }
        // Greek roots at the start, as in CHORUS, but not CHORE.
        if (p == 0 && (HasAny(p + 1, {"HARAC", "HARIS"}) || HasAny(p + 1, {"HOR", "HYM", "HIA", "HEM"})) &&
            !Has(0, "CHORE")) {
            Add("K");
            return;
        }
        // The blank in the last list lets CH at the end of a name match through the padding: KOCH
        // ends in K.
        if (Germanic() || HasAny(p - 2, {"ORCHES", "ARCHIT", "ORCHID"}) || HasAny(p + 2, {"T", "S"}) ||
            ((HasAny(p - 1, {"A", "O", "U", "E"}) || p == 0) &&
             HasAny(p + 2, {"L", "R", "N", "M", "B", "H", "F", "V", "W", " "}))) {
            Add("K");
        } else if (p > 0) {
            // In MCHUGH the C belongs to the prefix and gives K. The later GH is silent after H,
            // so both keys are MK.
            if (Has(0, "MC")) {
                Add("K");
            } else {
                Add("X", "K");
            }
        } else {
            Add("X");
        }
    }

    void CodeD() {
        const int p = pos_;
        // Soft before I, E or Y, as in EDGE, which gives J; hard otherwise, as in EDGAR, which
        // gives TK.
        if (Has(p, "DG")) {
            if (HasAny(p + 2, {"I", "E", "Y"})) {
                Add("J");
                pos_ += 3;
            } else {
                Add("TK");
                pos_ += 2;
            }
            return;
        }
        Add("T");
        pos_ += HasAny(p, {"DT", "DD"}) ? 2 : 1;
    }

    void CodeG() {
        const int p = pos_;
        if (At(p + 1) == 'H') {
            CodeGH();
            return;
        }
        if (At(p + 1) == 'N') {
            // The G is sounded in the primary key only after a single opening vowel, before EY as
            // in CAGNEY, or in a name with the Slavo-Germanic flag; elsewhere it moves to the
            // alternate key.
            if (p == 1 && IsVowel(0) && !slavoGermanic_) {
                Add("KN", "N");
            } else if (!Has(p + 2, "EY") && At(p + 1) != 'Y' && !slavoGermanic_) {
                Add("N", "KN");
            } else {
                Add("KN");
            }
            pos_ += 2;
            return;
        }
        if (Has(p + 1, "LI") && !slavoGermanic_) {
            Add("KL", "L");
            pos_ += 2;
            return;
        }
        if (p == 0 && (At(p + 1) == 'Y' ||
                       HasAny(p + 1, {"ES", "EP", "EB", "EL", "EY", "IB", "IL", "IN", "IE", "EI", "ER"}))) {
            Add("K", "J");
            pos_ += 2;
            return;
        }
        // The exceptions are not coded here but fall to the next rule, which puts the soft sound
        // first: DANGER gives TNJR and TNKR.
        if ((Has(p + 1, "ER") || At(p + 1) == 'Y') && !HasAny(0, {"DANGER", "RANGER", "MANGER"}) &&
            !HasAny(p - 1, {"E", "I"}) && !HasAny(p - 1, {"RGY", "OGY"})) {
            Add("K", "J");
            pos_ += 2;
            return;
        }
        // Italian forms such as BIAGGI.
        if (HasAny(p + 1, {"E", "I", "Y"}) || HasAny(p - 1, {"AGGI", "OGGI"})) {
            if (Germanic() || Has(p + 1, "ET")) {
                Add("K");
            } else if (Has(p + 1, "IER ")) {
                Add("J");
            } else {
                Add("J", "K");
            }
            pos_ += 2;
            return;
        }
        Single('G', "K");
    }

    void CodeGH() {
        const int p = pos_;
        pos_ += 2;
        if (p > 0 && !IsVowel(p - 1)) {
            Add("K");
            return;
        }
        if (p == 0) {
            Add(At(p + 2) == 'I' ? "J" : "K");
            return;
        }
        // Silent after B, H or D a little way back, as in HUGH, BOUGH and BROUGHTON.
        if ((p > 1 && HasAny(p - 2, {"B", "H", "D"})) || (p > 2 && HasAny(p - 3, {"B", "H", "D"})) ||
            (p > 3 && HasAny(p - 4, {"B", "H"}))) {
            return;
        }
        // LAUGH, COUGH, ROUGH, TOUGH.
        if (p > 2 && At(p - 1) == 'U' && HasAny(p - 3, {"C", "G", "L", "R", "T"})) {
            Add("F");
        } else if (p > 0 && At(p - 1) != 'I') {
            Add("K");
        }
    }

    void CodeH() {
        // Coded only at the start before a vowel, or between two vowels.
        if ((pos_ == 0 || IsVowel(pos_ - 1)) && IsVowel(pos_ + 1)) {
            Add("H");
            // The vowel is taken along with the H, since past the start it would add nothing.
            pos_ += 2;
        } else {
            pos_ += 1;
        }
    }

    void CodeJ() {
        const int p = pos_;
        // Spanish, as in JOSE and SAN JACINTO.
        if (Has(p, "JOSE") || Has(0, "SAN ")) {
            // JOSE as a whole word takes H in both keys, while JOSEPH keeps both readings: JSF and
            // HSF.
            if ((p == 0 && At(p + 4) == ' ') || Has(0, "SAN ")) {
                Add("H");
            } else {
                Add("J", "H");
            }
            pos_ += 1;
            return;
        }
        if (p == 0) {
            Add("J", "A");
        } else if (IsVowel(p - 1) && !slavoGermanic_ && (At(p + 1) == 'A' || At(p + 1) == 'O')) {
            Add("J", "H");
        } else if (p == last_) {
            Add("J", "");
        } else if (!HasAny(p + 1, {"L", "T", "K", "S", "N", "M", "B", "Z"}) &&
                   !HasAny(p - 1, {"S", "K", "L"})) {
            Add("J");
        }
        pos_ += At(p + 1) == 'J' ? 2 : 1;
    }

    void CodeL() {
        const int p = pos_;
        if (At(p + 1) != 'L') {
            Add("L");
            pos_ += 1;
            return;
        }
        // Spanish LL, as in CABRILLO and GALLEGOS: no L in the alternate key.
        if ((p == length_ - 3 && HasAny(p - 1, {"ILLO", "ILLA", "ALLE"})) ||
            ((HasAny(last_ - 1, {"AS", "OS"}) || HasAny(last_, {"A", "O"})) && Has(p - 1, "ALLE"))) {
            Add("L", "");
        } else {
            Add("L");
        }
        pos_ += 2;
    }

    void CodeM() {
        const int p = pos_;
        // The silent B of DUMB and THUMB goes with the M.
        if ((Has(p - 1, "UMB") && (p + 1 == last_ || Has(p + 2, "ER"))) || At(p + 1) == 'M') {
            pos_ += 2;
        } else {
            pos_ += 1;
        }
        Add("M");
    }

    void CodeP() {
        const int p = pos_;
        if (At(p + 1) == 'H') {
            Add("F");
            pos_ += 2;
            return;
        }
        // CAMPBELL, RASPBERRY.
        pos_ += HasAny(p + 1, {"P", "B"}) ? 2 : 1;
        Add("P");
    }

    void CodeR() {
        const int p = pos_;
        // A French ending as in ROGIER, but not HOCHMEIER.
        if (p == last_ && !slavoGermanic_ && Has(p - 2, "IE") && !HasAny(p - 4, {"ME", "MA"})) {
            Add("", "R");
        } else {
            Add("R");
        }
        pos_ += At(p + 1) == 'R' ? 2 : 1;
    }

    void CodeS() {
        const int p = pos_;
        // ISLAND, CARLYSLE.
        if (HasAny(p - 1, {"ISL", "YSL"})) {
            pos_ += 1;
            return;
        }
        if (p == 0 && Has(p, "SUGAR")) {
            Add("X", "S");
            pos_ += 1;
            return;
        }
        if (Has(p, "SH")) {
            if (HasAny(p + 1, {"HEIM", "HOEK", "HOLM", "HOLZ"})) {
                Add("S");
            } else {
                Add("X");
            }
            pos_ += 2;
            return;
        }
        if (HasAny(p, {"SIO", "SIA"}) || Has(p, "SIAN")) {
            if (!slavoGermanic_) {
                Add("S", "X");
            } else {
                Add("S");
            }
            pos_ += 3;
            return;
        }
        // SMITH against SCHMIDT, SNIDER against SCHNEIDER; Slavic SZ.
        if ((p == 0 && HasAny(p + 1, {"M", "N", "L", "W"})) || Has(p + 1, "Z")) {
            Add("S", "X");
            pos_ += Has(p + 1, "Z") ? 2 : 1;
            return;
        }
        if (Has(p, "SC")) {
            CodeSC();
            return;
        }
        // A French ending as in RESNAIS and ARTOIS.
        if (p == last_ && HasAny(p - 2, {"AI", "OI"})) {
            Add("", "S");
        } else {
            Add("S");
        }
        pos_ += HasAny(p + 1, {"S", "Z"}) ? 2 : 1;
    }

    void CodeSC() {
        const int p = pos_;
        pos_ += 3;
        if (At(p + 2) == 'H') {
            // Dutch, as in SCHOOL and SCHENKER.
            if (HasAny(p + 3, {"OO", "ER", "EN", "UY", "ED", "EM"})) {
                if (HasAny(p + 3, {"ER", "EN"})) {
                    Add("X", "SK");
                } else {
                    Add("SK");
                }
            } else if (p == 0 && !IsVowel(3) && At(3) != 'W') {
                Add("X", "S");
            } else {
                Add("X");
            }
            return;
        }
        if (HasAny(p + 2, {"I", "E", "Y"})) {
            Add("S");
        } else {
            Add("SK");
        }
    }

    void CodeT() {
        const int p = pos_;
        // Three letters are consumed and the O adds nothing, so the N is still coded by its own
        // rule.
        if (Has(p, "TION")) {
            Add("X");
            pos_ += 3;
            return;
        }
        if (HasAny(p, {"TIA", "TCH"})) {
            Add("X");
            pos_ += 3;
            return;
        }
        if (Has(p, "TH") || Has(p, "TTH")) {
            // THOMAS, THAMES and Germanic names keep a plain T.
            if (HasAny(p + 2, {"OM", "AM"}) || Germanic()) {
                Add("T");
            } else {
                Add("0", "T");
            }
            pos_ += 2;
            return;
        }
        pos_ += HasAny(p + 1, {"T", "D"}) ? 2 : 1;
        Add("T");
    }

    void CodeW() {
        const int p = pos_;
        if (Has(p, "WR")) {
            Add("R");
            pos_ += 2;
            return;
        }
        // Does not return or move the position, so the tests below still see this W. In WHITE the
        // H then follows a consonant and is silent, giving AT.
        if (p == 0 && (IsVowel(p + 1) || Has(p, "WH"))) {
            // WASSERMAN against VASSERMAN.
            if (IsVowel(p + 1)) {
                Add("A", "F");
            } else {
                Add("A");
            }
        }
        // ARNOW against ARNOFF.
        if ((p == last_ && IsVowel(p - 1)) || HasAny(p - 1, {"EWSKI", "EWSKY", "OWSKI", "OWSKY"}) ||
            Has(0, "SCH")) {
            Add("", "F");
            pos_ += 1;
            return;
        }
        // Polish, as in FILIPOWICZ.
        if (HasAny(p, {"WICZ", "WITZ"})) {
            Add("TS", "FX");
            pos_ += 4;
            return;
        }
        pos_ += 1;
    }

    void CodeX() {
        const int p = pos_;
        // A silent French ending, as in BREAUX.
        if (!(p == last_ && (HasAny(p - 3, {"IAU", "EAU"}) || HasAny(p - 2, {"AU", "OU"})))) {
            Add("KS");
        }
        pos_ += HasAny(p + 1, {"C", "X"}) ? 2 : 1;
    }

    void CodeZ() {
        const int p = pos_;
        // Chinese pinyin, as in ZHAO.
        if (At(p + 1) == 'H') {
            Add("J");
            pos_ += 2;
            return;
        }
        // PIZZA gives PS and PTS. After a T the alternate TS would repeat the T already coded, so
        // the flag has no effect there: SCHWARTZ ends in TS in both keys.
        if (HasAny(p + 1, {"ZO", "ZI", "ZA"}) || (slavoGermanic_ && p > 0 && At(p - 1) != 'T')) {
            Add("S", "TS");
        } else {
            Add("S");
        }
        pos_ += At(p + 1) == 'Z' ? 2 : 1;
    }

    int length_;
    // Initialised from length_, so it must stay declared after it.
    int last_;
    int pos_ = 0;
    bool slavoGermanic_ = false;
    ScratchBuffer<char, 64> text_;
    Key primary_;
    Key alternate_;
};

} // namespace

void DoubleMetaphone(std::string_view name, std::vector<std::string>& keys) {
    Coder coder(name);
    coder.Run();
    // The views point into the coder, so the keys are copied into strings before it goes out of
    // scope.
    keys.emplace_back(coder.Primary());
    keys.emplace_back(coder.Alternate());
}

} // namespace corvane

// The comparisons that work eight bytes at a time, against the plain byte loops they replace, on random
// values over small alphabets (so that equal bytes, the two cases of a letter, digits and separators are
// frequent) at every length up to and past a word. Each value lies in a heap block of its own size, so
// that the sanitizers catch a read past its end.
#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/input/name_tables.h"
#include "engine/phonetic/name_text.h"
#include "engine/settings/engine_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace corvane {
namespace {

// A value in a heap block of exactly its size.
class Value {
public:
    // A length of 0 still allocates a block, one with no readable byte, and draws nothing from the
    // generator. Each other byte takes one draw, so adding or reordering Values in a test changes
    // every value that follows for the same seed.
    Value(std::mt19937& random, std::size_t length, std::string_view alphabet)
        : bytes_(std::make_unique<char[]>(length)), size_(length) {
        for (std::size_t i = 0; i < length; ++i) {
            bytes_[i] = alphabet[random() % alphabet.size()];
        }
    }
    // The view has no terminating zero and is valid only while this Value lives. Text() makes a
    // copy that may outlive it.
    std::string_view View() const { return {bytes_.get(), size_}; }
    std::string Text() const { return std::string(View()); }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

// '[' and '{' lie 32 apart, as do '@' and '`', so they behave like the two cases of a letter
// without being letters. The last set adds bytes above 127, which are negative where char is
// signed.
const std::string_view kAlphabets[] = {"AB", "Aa", "aA0 -1bB", "09", "AB[{`@", "aZzA\x80\xe1"};

// The count is one-sided: positions of a past the end of b count as mismatches, but a longer b
// adds nothing. "ABC" against "AB" gives 1, the other way round 0.
int PlainMismatches(std::string_view a, std::string_view b) {
    int k = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The length test comes first, so b[i] is not read once b has ended.
        k += i >= b.size() || a[i] != b[i] ? 1 : 0;
    }
    return k;
}

// Counts over the shorter length only, and takes any two bytes 32 apart as equal, whether or not
// they are letters.
int PlainMismatchesNoCase(std::string_view a, std::string_view b) {
    int k = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // The cast keeps the distance right for high bytes. With a signed char, 0xF0 and 0x10
        // would be -16 and 16, exactly 32 apart, and would wrongly agree.
        const int x = static_cast<unsigned char>(a[i]);
        const int y = static_cast<unsigned char>(b[i]);
        k += x != y && std::abs(x - y) != 32 ? 1 : 0;
    }
    return k;
}

// Letters keep their case, the two digits become the letters they resemble and everything else is
// dropped: "A0-1b" gives "AOlb". The result is never longer than the input.
std::string PlainNormalized(std::string_view name) {
    std::string out;
    for (char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out += c;
        } else if (c == '0') {
            out += 'O';
        } else if (c == '1') {
            out += 'l';
        }
    }
    return out;
}

TEST(ByteLoops, WordComparisonsCountAsTheLoops) {
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        const std::string_view alphabet = kAlphabets[round % std::size(kAlphabets)];
        // Lengths run from 0 to 40, which covers up to five whole words and every count of bytes
        // left over after the last one.
        const Value a(random, random() % 41, alphabet);
        // Often of one length, so that StringsEqual gets past the sizes.
        const Value b(random, round % 2 ? a.View().size() : random() % 41, alphabet);
        const std::string_view x = a.View();
        const std::string_view y = b.View();
        ASSERT_EQ(CountMismatches(x, y), PlainMismatches(x, y)) << x << " / " << y;
        ASSERT_EQ(CountMismatchesNoCase(x, y), PlainMismatchesNoCase(x, y)) << x << " / " << y;
        ASSERT_EQ(StringsEqual(x, y), x == y) << x << " / " << y;
        // Random pairs are seldom equal, so a copy at another address checks the equal result in
        // each round.
        ASSERT_TRUE(StringsEqual(x, a.Text()));

        // The buffer has only as many bytes as the input, which is enough because normalizing
        // never lengthens a name. A write of whole words past that size would be caught by the
        // sanitizers.
        auto out = std::make_unique<char[]>(x.size());
        const std::size_t n = NormalizeNameDigitsInto(x, out.get());
        ASSERT_EQ(std::string_view(out.get(), n), PlainNormalized(x)) << x;
    }
}

// The name weight as first written: the parts copied into strings, the similarity of the values themselves
// worked out whenever they are not split.
double PlainNameWeight(std::string_view v1, std::string_view v2, bool firstName, const MethodWeights& w) {
    const double high = firstName ? 0.92 : 0.96;
    const double low = firstName ? 0.75 : 0.80;
    const double slope = firstName ? 1.5 : 3.0;
    // Splits at the first hyphen or blank and drops later separators from the second part: "ab-c
    // d" gives "ab" and "cd". Without a separator, first is the whole value and both second
    // strings stay empty.
    struct Parts {
        bool split = false;
        std::string first, second, letters, firstLetters, secondLetters;
        explicit Parts(std::string_view v) {
            const std::size_t sep = v.find_first_of("- ");
            split = sep != std::string_view::npos;
            first = std::string(v.substr(0, split ? sep : v.size()));
            if (split) {
                for (char c : v.substr(sep + 1)) {
                    if (c != '-' && c != ' ') {
                        second += c;
                    }
                }
            }
            letters = PlainNormalized(v);
            firstLetters = PlainNormalized(first);
            secondLetters = split ? PlainNormalized(v.substr(sep + 1)) : std::string();
        }
    };
    const Parts n1(v1);
    const Parts n2(v2);
    // The common prefix is counted on the values as given, so case and separators matter, and it
    // stops at four bytes.
    int prefix = 0;
    while (prefix < 4 && static_cast<std::size_t>(prefix) < std::min(v1.size(), v2.size()) &&
           v1[prefix] == v2[prefix]) {
        ++prefix;
    }
    // Closes a tenth of the gap to 1 for each prefix byte: 0.8 with a prefix of 2 becomes 0.8 +
    // 0.2 * 0.2 = 0.84. A similarity of 1 stays 1.
    const auto bonus = [prefix](double c) { return c + 0.1 * prefix * (1.0 - c); };
    // The letters of the whole names decide first; the parts matter only when this falls short of
    // the upper band.
    const double c = bonus(JaroSimilarity(n1.letters, n2.letters));
    if (c >= high) {
        return c * w.agree;
    }
    double s = 0.0;
    // Of the four cases below, only this one applies the prefix bonus, and it compares the raw
    // values, digits included.
    if (!n1.split && !n2.split) {
        s = bonus(JaroSimilarity(v1, v2));
    } else if (!n2.split) {
        s = std::max({JaroSimilarity(n1.firstLetters, n2.letters),
                      JaroSimilarity(n1.secondLetters, n2.letters), JaroSimilarity(n1.letters, n2.letters)});
    } else if (!n1.split) {
        s = std::max({JaroSimilarity(n1.letters, n2.firstLetters),
                      JaroSimilarity(n1.letters, n2.secondLetters), JaroSimilarity(n1.letters, n2.letters)});
    } else {
        // The second parts are compared with their digits kept, unlike the other three pairs,
        // which use the normalized letters.
        s = std::max({JaroSimilarity(n1.firstLetters, n2.firstLetters), JaroSimilarity(n1.second, n2.second),
                      JaroSimilarity(n1.firstLetters, n2.secondLetters),
                      JaroSimilarity(n1.secondLetters, n2.firstLetters)});
    }
    // With weights 3.5 and -2.25 and a last name, s = 0.9 gives 3.5 - 3 * 0.1 * 5.75 = 1.775. At s
    // = 0.85 the line falls to 0.9125, so the floor of half the agreement weight, 1.75, applies.
    const double line = w.agree - slope * (1.0 - s) * (w.agree - w.disagree);
    return s >= high ? s * w.agree
           : s < low ? w.disagree
                     : std::min(std::max(line, 0.5 * w.agree), s * w.agree);
}

// The doubles are compared exactly, so the plain version must keep its order of operations; a
// rearranged but mathematically equal formula could fail in the last bit.
TEST(ByteLoops, NameWeightsAsFromCopiedParts) {
    std::mt19937 random(3);
    const MethodWeights w{3.5, -2.25};
    const std::string_view alphabets[] = {"aAbB0 -1", "ABab", "AB-", "abcdefg", "lO01", "AB'."};
    for (int round = 0; round < 20000; ++round) {
        const std::string_view alphabet = alphabets[round % std::size(alphabets)];
        const Value a(random, random() % 41, alphabet);
        const Value b(random, round % 4 == 0 ? a.View().size() : random() % 41, alphabet);
        const bool firstName = round % 2 == 1;
        ASSERT_EQ(FieldWeightByMethod(a.View(), b.View(), firstName ? kMethodFirstName : kMethodLastName, w),
                  PlainNameWeight(a.View(), b.View(), firstName, w))
            << a.View() << " / " << b.View();
    }
}

TEST(ByteLoops, NicknamesLookedUpUpperCased) {
    Nicknames().clear();
    // Keys are upper case and each nickname ends with a semicolon, which the lookup below relies
    // on to find where a name stops.
    Nicknames()["AB"] = "BA;ABBA;B;";
    // This key is longer than eight bytes, and names of up to 11 letters can reach it.
    Nicknames()["ABABABABAB"] = "AB;BAB;";
    std::mt19937 random(9);
    for (int round = 0; round < 20000; ++round) {
        const Value name(random, random() % 12, "aAbB");
        const Value candidate(random, random() % 5, "aAbB");
        const std::string key = ToUpperCase(name.View());
        const std::string wanted = ToUpperCase(candidate.View());
        const auto it = Nicknames().find(key);
        bool listed = false;
        if (it != Nicknames().end()) {
            const std::size_t at = it->second.find(wanted);
            // The bound is checked before indexing. An empty candidate is found at position 0,
            // where no semicolon stands, so it is not listed.
            listed = at != std::string::npos && at + wanted.size() < it->second.size() &&
                     it->second[at + wanted.size()] == ';';
        }
        ASSERT_EQ(IsNickname(name.View(), candidate.View()), listed)
            << name.View() << " / " << candidate.View();
    }
    // The table is shared by the whole process, so the entries must not remain for other tests.
    Nicknames().clear();
}

// The date codes as first written, part by part.
int PlainCompareDates(std::string_view date1, std::string_view date2, std::string_view missing1,
                      std::string_view missing2) {
    // When either date is short, 0, 1 or 2 mismatches give -3, -2 or -1, and more give -5.
    // "199901" against "199902" gives -2.
    if (date1.size() < 8 || date2.size() < 8) {
        const int k = PlainMismatches(date1, date2);
        return k <= 2 ? k - 3 : -5;
    }
    // Yields an empty part when the value is too short, because substr throws if the start lies
    // past the end.
    const auto part = [](std::string_view s, std::size_t at) {
        return s.size() >= at + 2 ? s.substr(at, 2) : std::string_view();
    };
    const auto samePart = [&](std::string_view date, std::string_view missing, std::size_t at) {
        return !part(missing, at).empty() && part(date, at) == part(missing, at);
    };
    const bool sameYear = date1.substr(0, 4) == date2.substr(0, 4);
    // Missing parts are tested before equality: with "00000000" as the missing value, two dates
    // "19990012" give 2, not 0. The month is tested before the day.
    if (samePart(date1, missing1, 4) || samePart(date2, missing2, 4)) {
        return sameYear ? 2 : 1;
    }
    if (samePart(date1, missing1, 6) || samePart(date2, missing2, 6)) {
        return date1.substr(0, 6) == date2.substr(0, 6) ? 3 : 1;
    }
    if (date1 == date2) {
        return 0;
    }
    const auto invalid = [](std::string_view m) { return m[0] >= '2' || (m[0] == '1' && m[1] >= '3'); };
    // Day and month exchanged within one year: 19990405 and 19990504 give 4, while 19990413 and
    // 19991304 give 5, since 13 cannot be a month.
    if (date1.substr(4, 2) == date2.substr(6, 2) && date1.substr(6, 2) == date2.substr(4, 2) && sameYear) {
        return invalid(date1.substr(4, 2)) || invalid(date2.substr(4, 2)) ? 5 : 4;
    }
    return 1;
}

TEST(ByteLoops, DateCodesAsPartByPart) {
    ResetSettingsForTesting();
    std::mt19937 random(5);
    // Two-digit alphabets make equal years, parts equal to a missing value and swapped parts frequent.
    const std::string_view alphabets[] = {"01239", "19", "09", "12"};
    for (int round = 0; round < 20000; ++round) {
        const std::string_view digits = alphabets[round % std::size(alphabets)];
        EngineSettings& s = Settings();
        s.deduplicating = round % 3 == 0 ? 1 : 0;
        // Text() copies the bytes before the temporary Value is destroyed. Lengths from 0 to 9
        // include missing values too short to have a month or day part.
        s.dateMissingValue = Value(random, random() % 10, digits).Text();
        s.dateMissingValue0 = Value(random, random() % 10, digits).Text();
        // Lengths from 6 to 10 reach both the short-date branch and the full comparison.
        const Value d1(random, 6 + random() % 5, digits);
        const Value d2(random, 6 + random() % 5, digits);
        // The second date has its own missing value unless deduplicating, when both dates share
        // one.
        const std::string_view missing2 = s.deduplicating == 1 ? s.dateMissingValue : s.dateMissingValue0;
        ASSERT_EQ(CompareDates(d1.View(), d2.View()),
                  PlainCompareDates(d1.View(), d2.View(), s.dateMissingValue, missing2))
            << d1.View() << " / " << d2.View() << " missing " << s.dateMissingValue << " " << missing2;
    }
    ResetSettingsForTesting();
}

} // namespace
} // namespace corvane

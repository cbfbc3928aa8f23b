#include "engine/compare/method_weight.h"

#include "engine/compare/jaro.h"
#include "engine/input/name_tables.h"
#include "engine/phonetic/name_text.h"
#include "engine/phonetic/scratch_buffer.h"

#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

constexpr std::size_t kShortValue = 64;
using NameBuffer = ScratchBuffer<char, kShortValue>;

using Weights = MethodWeights;

// The grade of a similarity s between the bands: s x W+ from `high` up, W- below `low`, between them a line
// of the given slope, never below half nor above s times the agreement weight.
double BandWeight(double s, double high, double low, double slope, const Weights& w) {
    if (s >= high) {
        return s * w.agree;
    }
    if (s < low) {
        return w.disagree;
    }
    return std::min(std::max(w.agree - slope * (1.0 - s) * (w.agree - w.disagree), 0.5 * w.agree),
                    s * w.agree);
}

// The leading bytes two values share, at most 4.
int CommonPrefix(std::string_view a, std::string_view b) {
    const std::size_t n = std::min({a.size(), b.size(), std::size_t{4}});
    int p = 0;
    while (static_cast<std::size_t>(p) < n && a[p] == b[p]) {
        ++p;
    }
    return p;
}

double WithPrefixBonus(double c, int prefix) {
    return c + 0.1 * prefix * (1.0 - c);
}

bool IsNameSeparator(char c) {
    return c == '-' || c == ' ';
}

// One name value taken apart as a compound name: its letters (NormalizeNameDigits) with the first part's
// letters first, and the unchanged second part (the bytes after the first separator, separators dropped).
class NameParts {
public:
    explicit NameParts(std::string_view value)
        : plain_(packed::AllLetters(value)), buffer_(plain_ ? 0 : value.size()),
          second_(plain_ ? 0 : value.size()) {
        if (plain_) {
            // Letters alone, and so no separator: the value is its own letters.
            letters_ = value;
            firstLetters_ = value.size();
            return;
        }
        const std::size_t sep = std::find_if(value.begin(), value.end(), IsNameSeparator) - value.begin();
        split_ = sep < value.size();
        // Separators are not letters, so the letters of the whole value are those of its first part followed
        // by those of the rest.
        firstLetters_ = NormalizeNameDigitsInto(value.substr(0, sep), buffer_.data());
        std::size_t all = firstLetters_;
        if (split_) {
            const std::string_view rest = value.substr(sep + 1);
            all += NormalizeNameDigitsInto(rest, buffer_.data() + firstLetters_);
            for (char c : rest) {
                if (!IsNameSeparator(c)) {
                    second_[secondSize_++] = c;
                }
            }
        }
        letters_ = std::string_view(buffer_.data(), all);
    }

    // Whether the value is letters alone: then, and only then, its letters are the value itself (a digit 0
    // or 1 would be read as a letter, any other byte dropped).
    bool Plain() const { return plain_; }
    bool Split() const { return split_; }
    std::string_view Letters() const { return letters_; }
    std::string_view FirstLetters() const { return letters_.substr(0, firstLetters_); }
    std::string_view SecondLetters() const { return letters_.substr(firstLetters_); }
    std::string_view Second() const { return {second_.data(), secondSize_}; }

private:
    bool plain_ = false;
    NameBuffer buffer_;
    NameBuffer second_;
    std::string_view letters_;
    std::size_t firstLetters_ = 0;
    std::size_t secondSize_ = 0;
    bool split_ = false;
};

double NameWeight(std::string_view v1, std::string_view v2, double high, double low, double slope,
                  const Weights& w) {
    const NameParts n1(v1);
    const NameParts n2(v2);
    const int prefix = CommonPrefix(v1, v2);
    const double letters = JaroSimilarity(n1.Letters(), n2.Letters());
    const double c = WithPrefixBonus(letters, prefix);
    if (c >= high) {
        return c * w.agree;
    }
    double s = 0.0;
    if (!n1.Split() && !n2.Split()) {
        // Values of letters alone are their own letters: the similarity is the one just worked out.
        s = WithPrefixBonus(n1.Plain() && n2.Plain() ? letters : JaroSimilarity(v1, v2), prefix);
    } else if (!n2.Split()) {
        s = std::max({JaroSimilarity(n1.FirstLetters(), n2.Letters()),
                      JaroSimilarity(n1.SecondLetters(), n2.Letters()),
                      JaroSimilarity(n1.Letters(), n2.Letters())});
    } else if (!n1.Split()) {
        s = std::max({JaroSimilarity(n1.Letters(), n2.FirstLetters()),
                      JaroSimilarity(n1.Letters(), n2.SecondLetters()),
                      JaroSimilarity(n1.Letters(), n2.Letters())});
    } else {
        s = std::max({JaroSimilarity(n1.FirstLetters(), n2.FirstLetters()),
                      JaroSimilarity(n1.Second(), n2.Second()),
                      JaroSimilarity(n1.FirstLetters(), n2.SecondLetters()),
                      JaroSimilarity(n1.SecondLetters(), n2.FirstLetters())});
    }
    return BandWeight(s, high, low, slope, w);
}

double MismatchWeight(int mismatches, const Weights& w) {
    switch (mismatches) {
    case 0:
        return w.agree;
    case 1:
        return 0.5 * w.agree;
    case 2:
        return 0.0;
    default:
        return w.disagree;
    }
}

// SSNs: the mismatches counted by `mismatches` grade the weight.
template <typename Mismatches>
double SsnWeightBy(std::string_view v1, std::string_view v2, const Weights& w, const Mismatches& mismatches) {
    const bool partial = (v1.size() == 4 && v2.size() >= 4) || (v2.size() == 4 && v1.size() >= 4);
    if (partial) {
        // Four digits are the end of a full number: only the last four of each count.
        const int count = mismatches(v1.substr(v1.size() - 4), v2.substr(v2.size() - 4));
        return count == 0 ? 0.95 * w.agree : MismatchWeight(count, w);
    }
    return MismatchWeight(mismatches(v1, v2), w);
}

double SsnWeight(std::string_view v1, std::string_view v2, const Weights& w) {
    return SsnWeightBy(v1, v2, w,
                       [](std::string_view a, std::string_view b) { return CountMismatches(a, b); });
}

double DateWeight(std::string_view v1, std::string_view v2, const Weights& w) {
    switch (CompareDates(v1, v2)) {
    case 0:
        return w.agree;
    case 5:
        return 0.8 * w.agree;
    case 3:
        return 0.4 * w.agree;
    case 4:
        return 0.2 * w.agree;
    case 2:
        return 0.1 * w.agree;
    case -3:
        return 0.9 * w.agree;
    case -2:
        return 0.6 * w.agree;
    case -1:
        return 0.1 * w.agree;
    default:
        break;
    }
    switch (CountMismatches(v1, v2)) {
    case 0:
        return w.agree;
    case 1:
        return 0.3 * w.agree;
    case 2:
        return 0.1 * w.agree;
    default:
        return w.disagree;
    }
}

double MiddleNameWeight(std::string_view v1, std::string_view v2, const Weights& w) {
    switch (CompareMiddleNames(v1, v2)) {
    case 0:
        return w.agree;
    case 2:
        return 0.8 * w.agree;
    case -1:
        return 0.0;
    default:
        return w.disagree;
    }
}

double ZipWeight(std::string_view v1, std::string_view v2, const Weights& w) {
    const bool fiveDigit = (v1.size() == 5 && v2.size() >= 5) || (v2.size() == 5 && v1.size() >= 5);
    if (fiveDigit && StringsEqual(v1.substr(0, 5), v2.substr(0, 5))) {
        return 0.95 * w.agree;
    }
    if (fiveDigit) {
        // A five-digit code against a longer one: what follows the common beginning decides, so that two
        // codes sharing most digits in other places are not taken for the same area.
        std::size_t from = 0;
        while (v1[from] == v2[from]) {
            ++from;
        }
        v1.remove_prefix(from);
        v2.remove_prefix(from);
    }
    const double c = JaroSimilarity(v1, v2);
    if (c > 0.92) {
        return c * w.agree;
    }
    if (c > 0.85) {
        return 0.2 * c * w.agree;
    }
    return w.disagree;
}

double ConfirmationWeight(std::string_view v1, std::string_view v2, double agree) {
    if (v1.size() > 10 && v2.size() > 10) {
        return JaroSimilarity(v1, v2) > 0.92 ? agree : 0.0;
    }
    return StringsEqual(v1, v2) ? agree : 0.0;
}

bool IsInvalidMonth(std::string_view month) {
    return month[0] >= '2' || (month[0] == '1' && month[1] >= '3');
}

// Kept out of FieldWeightByMethod, whose other methods need no buffers.
[[gnu::noinline]] double GenericStringWeight(std::string_view v1, std::string_view v2, const Weights& w) {
    NameBuffer n1(v1.size());
    NameBuffer n2(v2.size());
    const std::string_view l1(n1.data(), NormalizeNameDigitsInto(v1, n1.data()));
    const std::string_view l2(n2.data(), NormalizeNameDigitsInto(v2, n2.data()));
    return BandWeight(JaroSimilarity(l1, l2), 0.96, 0.80, 3.0, w);
}

// The upper-cased copy of `text` into `out`, which holds text.size() bytes.
std::string_view UpperInto(std::string_view text, char* out) {
    for (std::size_t i = 0; i < text.size(); i += 8) {
        const std::size_t n = std::min<std::size_t>(text.size() - i, 8);
        packed::StorePartialWord(out + i, packed::FoldWord(packed::PartialWord(text.data() + i, n)), n);
    }
    return {out, text.size()};
}

[[gnu::noinline]] bool ListedNickname(const NicknameTable& table, std::string_view name,
                                      std::string_view candidate) {
    NameBuffer nameBuffer(name.size());
    const auto it = table.find(UpperInto(name, nameBuffer.data()));
    if (it == table.end()) {
        return false;
    }
    NameBuffer candidateBuffer(candidate.size());
    const std::string_view list = it->second;
    const std::size_t at = list.find(UpperInto(candidate, candidateBuffer.data()));
    if (at == std::string_view::npos) {
        return false;
    }
    const std::size_t after = at + candidate.size();
    return after < list.size() && list[after] == ';';
}

} // namespace

double MethodAgreementWeight(const MatchFieldParams& params) {
    return std::log(params.m / params.u + 0.000000001) * kLog3Factor;
}

double MethodDisagreementWeight(const MatchFieldParams& params) {
    return std::log((1.0 - params.m) / (1.0 - params.u)) * kLog3Factor;
}

MethodWeights MethodWeightsOf(const MatchFieldParams& params) {
    return {MethodAgreementWeight(params), MethodDisagreementWeight(params)};
}

double FieldWeightByMethod(std::string_view value1, std::string_view value2, int method,
                           const MatchFieldParams& params) {
    return FieldWeightByMethod(value1, value2, method, MethodWeightsOf(params));
}

double FieldWeightByMethod(std::string_view value1, std::string_view value2, int method,
                           const MethodWeights& w) {
    switch (method) {
    case kMethodLastName:
        return NameWeight(value1, value2, 0.96, 0.80, 3.0, w);
    case kMethodFirstName:
        return NameWeight(value1, value2, 0.92, 0.75, 1.5, w);
    case kMethodSsn:
        return SsnWeight(value1, value2, w);
    case kMethodDate:
        return DateWeight(value1, value2, w);
    case kMethodMiddleName:
        return MiddleNameWeight(value1, value2, w);
    case kMethodGenericString:
        return GenericStringWeight(value1, value2, w);
    case kMethodZipCode:
        return ZipWeight(value1, value2, w);
    case kMethodConfirmation:
        return ConfirmationWeight(value1, value2, w.agree);
    default:
        break;
    }
    if (method >= 11 && method <= 20) {
        const std::size_t n = static_cast<std::size_t>(method - 10);
        return StringsEqual(value1.substr(0, n), value2.substr(0, n)) ? w.agree : w.disagree;
    }
    return StringsEqual(value1, value2) ? w.agree : w.disagree;
}

int CompareDates(std::string_view date1, std::string_view date2) {
    if (date1.size() < 8 || date2.size() < 8) {
        const int k = CountMismatches(date1, date2);
        return k <= 2 ? k - 3 : -5;
    }
    // The one settings object of the program, changed in place: its reference is taken once.
    static const EngineSettings& s = Settings();
    const std::string_view missing1 = s.dateMissingValue;
    const std::string_view missing2 = s.deduplicating == 1 ? s.dateMissingValue : s.dateMissingValue0;
    // The first eight bytes as words: year in bytes 0-3, month 4-5, day 6-7 (of the missing values as far as
    // they reach; a part they do not reach matches no date).
    const std::uint64_t d1 = packed::Word(date1.data());
    const std::uint64_t d2 = packed::Word(date2.data());
    const std::uint64_t m1 = packed::PartialWord(missing1.data(), std::min<std::size_t>(missing1.size(), 8));
    const std::uint64_t m2 = packed::PartialWord(missing2.data(), std::min<std::size_t>(missing2.size(), 8));
    constexpr std::uint64_t kYear = 0xffffffffULL;
    constexpr std::uint64_t kMonth = 0xffffULL << 32;
    constexpr std::uint64_t kDay = 0xffffULL << 48;
    const auto samePart = [](std::uint64_t date, std::uint64_t missing, std::size_t missingSize,
                             std::uint64_t part, std::size_t end) {
        return missingSize >= end && ((date ^ missing) & part) == 0;
    };
    const bool sameYear = ((d1 ^ d2) & kYear) == 0;
    if (samePart(d1, m1, missing1.size(), kMonth, 6) || samePart(d2, m2, missing2.size(), kMonth, 6)) {
        return sameYear ? 2 : 1;
    }
    if (samePart(d1, m1, missing1.size(), kDay, 8) || samePart(d2, m2, missing2.size(), kDay, 8)) {
        return ((d1 ^ d2) & (kYear | kMonth)) == 0 ? 3 : 1;
    }
    if (StringsEqual(date1, date2)) {
        return 0;
    }
    const std::uint64_t month1 = (d1 & kMonth) >> 32;
    const std::uint64_t month2 = (d2 & kMonth) >> 32;
    if (month1 == (d2 & kDay) >> 48 && (d1 & kDay) >> 48 == month2 && sameYear) {
        return IsInvalidMonth(date1.substr(4, 2)) || IsInvalidMonth(date2.substr(4, 2)) ? 5 : 4;
    }
    return 1;
}

int CompareMiddleNames(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) {
        return -1;
    }
    if (EqualNoCase(a, b)) {
        return 0;
    }
    if (a.size() == 1 || b.size() == 1) {
        return a[0] == b[0] ? 2 : 1;
    }
    return 1;
}

bool IsNickname(std::string_view name, std::string_view candidate) {
    // One table for the life of the program, filled or emptied in place: its reference is taken once. Most
    // runs have no table, and the look-up is kept out of line so that they pay for nothing more.
    static const NicknameTable& table = Nicknames();
    return !table.empty() && ListedNickname(table, name, candidate);
}

double SsnWeightNoCase(std::string_view v1, std::string_view v2, const MethodWeights& weights) {
    return SsnWeightBy(v1, v2, weights, [](std::string_view a, std::string_view b) {
        const std::size_t shared = std::min(a.size(), b.size());
        int count = static_cast<int>(a.size() - shared);
        for (std::size_t i = 0; i < shared; ++i) {
            count += UpperAscii(a[i]) != UpperAscii(b[i]) ? 1 : 0;
        }
        return count;
    });
}

} // namespace corvane

#include "frontend/review/value_marks.h"

#include "frontend/core/date_format.h"
#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "frontend/review/review_text.h"
#include "platform/text/shown_text.h"
#include "platform/text/vb_values.h"

#include <initializer_list>
#include <utility>

namespace veltro {

namespace {

constexpr std::int32_t kWhite = 0xFFFFFF;

// Characters a..b (1-based) of the value, shorter where it ends.
std::string Chars(std::string_view v, size_t a, size_t b) {
    return a > v.size() ? std::string() : std::string(v.substr(a - 1, b - a + 1));
}

std::string Entry(const std::string& list, int f, char delimiter = ',') {
    const auto items = review_text::ListItems(list, delimiter);
    return f >= 0 && static_cast<size_t>(f) < items.size() ? items[static_cast<size_t>(f)] : std::string();
}

std::string Part(const std::vector<std::string>& parts, size_t i) {
    return i < parts.size() ? parts[i] : std::string();
}

} // namespace

std::string FormatValue(std::int16_t code, std::string_view v) {
    // Ranges of the value (1-based character ranges) and the separators after each.
    struct Range {
        size_t from;
        size_t to;
        const char* after;
    };
    auto join = [v](const char* before, std::initializer_list<Range> ranges) {
        std::string out = before;
        for (const Range& p : ranges) {
            out += Chars(v, p.from, p.to);
            out += p.after;
        }
        return out;
    };
    switch (code) {
    case 0:
        return std::string(v);
    case 2:
        return join("(", {{1, 3, ")"}, {4, 6, "-"}, {7, 10, ""}});
    case 4:
        return join("", {{1, 5, "-"}, {6, 9, ""}});
    case 6:
        return join("", {{1, 3, "-"}, {4, 5, "-"}, {6, 9, ""}});
    case 8:
        return join("", {{1, 2, "/"}, {3, 4, "/"}, {5, 8, ""}});
    case 9:
        return join("", {{1, 4, "/"}, {5, 6, "/"}, {7, 8, ""}});
    default:
        return {};
    }
}

std::string defaultStr(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c != '/' && c != '-' && c != '(' && c != ')') {
            out += c;
        }
    }
    return out;
}

MatchingFields::MatchingFields(const MatchSetting& settings, const std::vector<std::string>& rptColName,
                               std::int16_t numRptCols)
    : settings_(settings), rptColName_(rptColName), numRptCols_(numRptCols) {}

int MatchingFields::findNameIndex(std::string_view name) const {
    const int nmf = settings_.NumofMatchFlds();
    const int from = numRptCols_ - nmf;
    auto column = [&](int j) {
        return j >= 0 && static_cast<size_t>(j) < rptColName_.size()
                   ? vb::Trim(rptColName_[static_cast<size_t>(j)])
                   : std::string();
    };
    if (settings_.datatype() < 4 && !settings_.deduplicating()) {
        const size_t p = name.find(';');
        if (p == std::string_view::npos) {
            return -1;
        }
        for (int j = from; j < numRptCols_; ++j) {
            if (name.substr(0, p) == column(j)) {
                return j;
            }
        }
        return -1;
    }
    const std::string wanted = vb::Trim(name);
    for (int j = from; j < numRptCols_; ++j) {
        if (wanted == column(j)) {
            return j;
        }
    }
    return 0;
}

bool MatchingFields::missingIn(const std::string& list, std::string_view value, int f) const {
    const std::string t = vb::Trim(value);
    if (t.empty()) {
        return true;
    }
    const auto parts = review_text::ListItems(Entry(list, f), ';');
    if (Entry(settings_.pmatchvals(), f) != "D") {
        // A value showing a missing value's text is missing whichever encoding either holds: the run's test.
        for (const std::string& p : parts) {
            for (const std::string& form : text::SameTextForms(p)) {
                if (form == value) {
                    return true;
                }
            }
        }
        return false;
    }
    if (t.size() < 8) {
        return false;
    }
    auto equals = [](const std::string& a, const std::string& b) { return !b.empty() && a == b; };
    if (IsMMDDYYYY(Part(parts, 3))) {
        return equals(Chars(t, 1, 2), Part(parts, 1)) || equals(Chars(t, 3, 4), Part(parts, 0)) ||
               equals(Chars(t, 5, 8), Part(parts, 2));
    }
    return equals(Chars(t, 1, 4), Part(parts, 2)) || equals(Chars(t, 5, 6), Part(parts, 1)) ||
           equals(Chars(t, 7, 8), Part(parts, 0));
}

bool MatchingFields::ismissing(std::string_view value, int f) const {
    return missingIn(settings_.MissingVals(), value, f);
}

bool MatchingFields::ismissing0(std::string_view value, int f) const {
    return missingIn(settings_.MissingVals0(), value, f);
}

namespace {

// The agreement marks compare the values as the grid shows them. Plain ASCII, nearly every value, is
// compared byte for byte; any other value by the text the display rule shows for it, so that a letter one
// file holds in Latin-1 and the other in UTF-8 is one letter. The same steps serve both kinds of text.
using text::IsAscii;

std::string Trimmed(std::string_view v) {
    return vb::Trim(v);
}
QString Trimmed(const QString& v) {
    qsizetype from = 0, to = v.size();
    while (from < to && v[from] == QLatin1Char(' ')) {
        ++from;
    }
    while (to > from && v[to - 1] == QLatin1Char(' ')) {
        --to;
    }
    return v.mid(from, to - from);
}

// Letters of either case alike: A-Z in plain ASCII, every letter in shown text (as Find compares them).
std::string Folded(std::string_view v) {
    return vb::UCaseAscii(v);
}
QString Folded(const QString& v) {
    return v.toCaseFolded();
}

QString Chars(const QString& v, qsizetype a, qsizetype b) {
    return v.mid(a - 1, b - a + 1);
}

// isExactmatch over one kind of text; `mmdd` gives the date formats of the two files.
template <class Text, class DateFormats>
bool ExactMatch(const Text& value1, const Text& value2, bool date, const DateFormats& mmdd) {
    const auto t1 = Trimmed(value1);
    const auto t2 = Trimmed(value2);
    if (!date) {
        return Folded(t1) == Folded(t2);
    }
    if (t1.size() < 8 || t2.size() < 8) {
        return value1 == value2;
    }
    const auto [mmdd1, mmdd2] = mmdd();
    if (mmdd1 != mmdd2) {
        return Chars(value2, 5, 8) == Chars(value1, 1, 4) && Chars(value2, 1, 4) == Chars(value1, 5, 8);
    }
    return t1 == t2;
}

// The two values show the same text, letters of either case alike; blanks count.
bool SameFolded(std::string_view value1, std::string_view value2) {
    if (IsAscii(value1) && IsAscii(value2)) {
        return Folded(value1) == Folded(value2);
    }
    return Folded(DisplayText(value1)) == Folded(DisplayText(value2));
}

} // namespace

bool MatchingFields::isExactmatch(std::string_view value1, std::string_view value2, int f) const {
    const bool date = Entry(settings_.pmatchvals(), f) == "D";
    // The formats as the run handed them to the engine: one file MMDDYYYY, the other YYYYMMDD.
    const auto mmdd = [this, f] {
        return std::pair{
            IsMMDDYYYY(Part(review_text::ListItems(Entry(settings_.MissingVals(), f), ';'), 3)),
            IsMMDDYYYY(Part(review_text::ListItems(Entry(settings_.MissingVals0(), f), ';'), 3))};
    };
    if (IsAscii(value1) && IsAscii(value2)) {
        return ExactMatch(value1, value2, date, mmdd);
    }
    return ExactMatch(DisplayText(value1), DisplayText(value2), date, mmdd);
}

std::optional<std::int32_t> MatchingFields::Mark(std::string_view header, std::string_view shown1,
                                                 std::string_view shown2, std::int32_t missingColor,
                                                 std::int32_t noMatchColor) const {
    const int idx = findNameIndex(header);
    if (idx < 1) {
        return std::nullopt;
    }
    const int f = idx - (numRptCols_ - settings_.NumofMatchFlds());
    const bool dedup = settings_.deduplicating() != 0;
    const std::string plain1 = defaultStr(shown1);
    const std::string plain2 = defaultStr(shown2);
    const bool missing = ismissing(plain1, f) || (dedup ? ismissing(plain2, f) : ismissing0(plain2, f));
    if (missing) {
        return missingColor == kWhite ? std::nullopt : std::optional<std::int32_t>(missingColor);
    }
    const bool agree = dedup ? SameFolded(shown1, shown2) : isExactmatch(shown1, shown2, f);
    if (!agree && noMatchColor != kWhite) {
        return noMatchColor;
    }
    return std::nullopt;
}

} // namespace veltro

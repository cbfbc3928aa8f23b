#include "frontend/core/shown_data_source.h"

#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "platform/text/secret_text.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace veltro {

namespace {

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

const QString& Mask() {
    static const QString mask = QString::fromLatin1(text::kPasswordMask);
    return mask;
}

// The most cells the alignment of an edited text may take; a longer text than any data source is read as
// typed whole.
constexpr size_t kMostAlignmentCells = size_t{1} << 22;

// `text` a byte a character, where the structure of a connection string (";", "=", braces, blanks, the
// keys' letters) is ASCII: any other character becomes a byte that no structure uses.
std::string Structure(QStringView text) {
    std::string bytes(static_cast<size_t>(text.size()), '\x80');
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 0x80) {
            bytes[static_cast<size_t>(i)] = static_cast<char>(text[i].unicode());
        }
    }
    return bytes;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One attribute of a connection string, as offsets: its key without the blanks around it, and its value
// when it has an "=".
struct Attribute {
    size_t begin = 0;
    size_t keyBegin = 0;
    size_t keyEnd = 0;
    bool hasValue = false;
    size_t valueBegin = 0;
    size_t valueEnd = 0;
};

// The attributes of `text`, in order: each runs from the start or a ";" to the next ";" that no braced value
// holds; a value is read as text::WithoutPassword reads it.
std::vector<Attribute> Attributes(std::string_view text) {
    std::vector<Attribute> attributes;
    for (size_t begin = 0; begin < text.size();) {
        Attribute a;
        a.begin = begin;
        size_t i = std::min(text.find_first_of(";=", begin), text.size());
        a.keyBegin = begin;
        a.keyEnd = i;
        while (a.keyBegin < a.keyEnd && IsBlank(text[a.keyBegin])) {
            ++a.keyBegin;
        }
        while (a.keyEnd > a.keyBegin && IsBlank(text[a.keyEnd - 1])) {
            --a.keyEnd;
        }
        if (i < text.size() && text[i] == '=') {
            a.hasValue = true;
            for (++i; i < text.size() && IsBlank(text[i]);) {
                ++i;
            }
            a.valueBegin = i;
            a.valueEnd = text::ConnectionValueEnd(text, i);
            i = std::min(text.find(';', a.valueEnd), text.size());
        }
        attributes.push_back(a);
        begin = i + 1;
    }
    return attributes;
}

// The key of attribute `a` of `text` in lower case when it is a password key ("pwd", "password"), else
// empty.
std::string PasswordKey(std::string_view text, const Attribute& a) {
    std::string key(text.substr(a.keyBegin, a.keyEnd - a.keyBegin));
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return key == "pwd" || key == "password" ? key : std::string();
}

// Whether `size` characters at `at` of `now` stand between `before` and `after` (nullptr: the text's start,
// or its end).
bool BetweenTheSameNeighbours(QStringView now, qsizetype at, qsizetype size, const QString* before,
                              const QString* after) {
    const bool left =
        before ? at >= before->size() && now.mid(at - before->size(), before->size()) == *before : at == 0;
    const bool right = after ? now.mid(at + size, after->size()) == *after : at + size == now.size();
    return left && right;
}

// Whether the mask at `at` of `now` (as Structure) stands within the value of a password key named `key`,
// one of `now`'s `attributes`, and `hidden` put in its place stays whole in that value: a ";" or a closing
// brace of its own would end the value before its end, and the rest of it would be no password.
bool WithinTheValueOfItsKey(std::string_view now, const std::vector<Attribute>& attributes, size_t at,
                            const std::string& key, std::string_view hidden) {
    const auto in = std::upper_bound(attributes.begin(), attributes.end(), at,
                                     [](size_t a, const Attribute& b) { return a < b.begin; });
    if (in == attributes.begin()) {
        return false;
    }
    const Attribute& a = *std::prev(in);
    const size_t after = at + static_cast<size_t>(Mask().size());
    if (!a.hasValue || at < a.valueBegin || a.valueEnd < after || PasswordKey(now, a) != key) {
        return false;
    }
    // What stands before the mask in the value ends nothing (else the value would not hold the mask): its
    // first character, which tells a braced value, stands for all of it.
    const std::string lead(now.substr(a.valueBegin, std::min<size_t>(at - a.valueBegin, 1)));
    const std::string value = lead + std::string(hidden) + std::string(now.substr(after, 1));
    return text::ConnectionValueEnd(value, 0) >= lead.size() + hidden.size();
}

} // namespace

QString MaskedPasswordTyped(const QString& box) {
    return QStringLiteral("The data source holds ") + Mask() +
           QStringLiteral(" in place of a password. Please type the password itself into the ") + box +
           QStringLiteral(" box, in place of the stars.");
}

ShownDataSource::ShownDataSource(std::string_view real, std::string_view password, bool dataSource)
    : real_(real), dataSource_(dataSource) {
    // The shown text is the masked text as the display shows it; each of its characters stands for the
    // bytes it shows, each mask for the stretch it hides.
    const std::string masked = text::WithoutPassword(real, password);
    const auto stretches = text::PasswordStretches(real, password);
    const auto maskSize = static_cast<ptrdiff_t>(Mask().size());
    // The masked text is the real one with each stretch replaced by the mask, byte for byte elsewhere:
    // before the next stretch's mask a byte stands `shift` bytes further on in the real text.
    size_t next = 0;
    ptrdiff_t shift = 0;
    const auto maskBegin = [&] { return static_cast<ptrdiff_t>(stretches[next].first) - shift; };
    for (DisplayedChar& c : DisplayedChars(masked)) {
        shown_ += c.shown;
        const auto begin = static_cast<ptrdiff_t>(c.begin);
        const auto end = static_cast<ptrdiff_t>(c.end);
        while (next < stretches.size() && begin >= maskBegin() + maskSize) {
            shift += static_cast<ptrdiff_t>(stretches[next].second - stretches[next].first) - maskSize;
            ++next;
        }
        if (next < stretches.size() && end > maskBegin()) {
            // The mask is ASCII: each of its characters lies within it.
            if (pieces_.empty() || !pieces_.back().mask ||
                pieces_.back().realBegin != stretches[next].first) {
                pieces_.push_back({QString(), stretches[next].first, stretches[next].second, true, {}});
            }
            pieces_.back().shown += c.shown;
            continue;
        }
        pieces_.push_back({std::move(c.shown),
                           static_cast<size_t>(begin + shift),
                           static_cast<size_t>(end + shift),
                           false,
                           {}});
    }
    // A mask that hid a password key's value whole belongs to that key; any other to its place.
    const std::vector<Attribute> attributes = Attributes(real);
    for (Piece& p : pieces_) {
        for (const Attribute& a : attributes) {
            if (p.mask && a.hasValue && a.valueBegin <= p.realBegin && p.realEnd <= a.valueEnd) {
                p.key = PasswordKey(real, a);
            }
        }
    }
}

ShownDataSource ShownDataSource::Masked(std::string_view dataSource, std::string_view password) {
    return ShownDataSource(dataSource, password, true);
}

ShownDataSource ShownDataSource::Path(std::string_view path) {
    return ShownDataSource(path, {}, false);
}

std::string ShownDataSource::Of(const QString& now) const {
    return now == shown_ ? real_ : Utf8(now);
}

std::optional<std::string> ShownDataSource::OfTyped(const QString& now) const {
    std::optional<std::string> taken = Mapped(now);
    // A data source that gives the mask itself as a password (saved so by an earlier version) hides no
    // password the box could stand for either.
    if (dataSource_ && taken && text::GivesMaskAsPassword(*taken)) {
        return std::nullopt;
    }
    return taken;
}

std::optional<std::string> ShownDataSource::Mapped(const QString& now) const {
    if (now == shown_) {
        return real_;
    }
    // A mask stands for the value it hid only where it was shown. A password key's value stays within the
    // value of a key of the same name, wherever that key now stands, and whole there; any other password
    // stays between the same neighbours (or the text's start or end). A mask anywhere else, moved with the
    // password it hid or put beside other text, hides nothing: the password never lands where it is shown
    // in the clear.
    const std::string structure = Structure(now);
    const std::vector<Attribute> attributes = Attributes(structure);
    const auto standsWhereShown = [&](size_t k, qsizetype at) {
        const Piece& mask = pieces_[k];
        if (mask.key.empty()) {
            return BetweenTheSameNeighbours(now, at, mask.shown.size(),
                                            k == 0 ? nullptr : &pieces_[k - 1].shown,
                                            k + 1 == pieces_.size() ? nullptr : &pieces_[k + 1].shown);
        }
        return WithinTheValueOfItsKey(
            structure, attributes, static_cast<size_t>(at), mask.key,
            std::string_view(real_).substr(mask.realBegin, mask.realEnd - mask.realBegin));
    };
    const std::optional<Places> place = Aligned(now, standsWhereShown);
    if (!place) {
        // Far longer than any data source: taken as typed whole.
        return dataSource_ && now.contains(Mask()) ? std::nullopt : std::optional<std::string>(Utf8(now));
    }
    if (dataSource_ && MaskStandsForNothing(now, *place)) {
        return std::nullopt;
    }
    return Assembled(now, *place);
}

std::optional<ShownDataSource::Places>
ShownDataSource::Aligned(const QString& now, const std::function<bool(size_t, qsizetype)>& mayStand) const {
    const auto matches = [&](size_t piece, qsizetype at) {
        const QString& s = pieces_[piece].shown;
        return at + s.size() <= now.size() && QStringView(now).mid(at, s.size()) == s &&
               (!pieces_[piece].mask || mayStand(piece, at));
    };
    // The start and the end left as shown, a character at a time where no mask can take part: a star may
    // belong to a mask that a longer alignment leaves whole.
    const auto plain = [&](size_t piece) {
        return !pieces_[piece].mask && pieces_[piece].shown != QLatin1String("*");
    };
    Places place(pieces_.size(), {-1, -1});
    size_t first = 0;
    qsizetype from = 0;
    while (first < pieces_.size() && plain(first) && matches(first, from)) {
        place[first] = {from, from + pieces_[first].shown.size()};
        from = place[first++].second;
    }
    size_t last = pieces_.size();
    qsizetype to = now.size();
    while (last > first && plain(last - 1) && to - pieces_[last - 1].shown.size() >= from &&
           matches(last - 1, to - pieces_[last - 1].shown.size())) {
        place[last - 1] = {to - pieces_[last - 1].shown.size(), to};
        to = place[--last].first;
    }
    const size_t n = last - first;
    const auto m = static_cast<size_t>(to - from);
    if ((n + 1) * (m + 1) > kMostAlignmentCells) {
        return std::nullopt;
    }
    // best[i][j]: the most shown characters that pieces first+i.. and now[from+j..to) can have in common,
    // each piece left whole or not at all.
    std::vector<int> best((n + 1) * (m + 1), 0);
    const auto at = [&](size_t i, size_t j) -> int& { return best[i * (m + 1) + j]; };
    const auto kept = [&](size_t i, size_t j) {
        const auto size = static_cast<size_t>(pieces_[first + i].shown.size());
        return j + size <= m && matches(first + i, from + static_cast<qsizetype>(j))
                   ? static_cast<int>(size) + at(i + 1, j + size)
                   : -1;
    };
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;) {
            at(i, j) = std::max({at(i + 1, j), at(i, j + 1), kept(i, j)});
        }
    }
    // The traceback leaves a piece as shown at the first place that the best alignment allows.
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (kept(i, j) == at(i, j)) {
            const qsizetype begin = from + static_cast<qsizetype>(j);
            place[first + i] = {begin, begin + pieces_[first + i].shown.size()};
            j += static_cast<size_t>(pieces_[first + i].shown.size());
            ++i;
        } else if (at(i, j + 1) == at(i, j)) {
            ++j;
        } else {
            ++i;
        }
    }
    return place;
}

bool ShownDataSource::MaskStandsForNothing(const QString& now, const Places& place) const {
    const auto isStar = [](QChar c) { return c == QLatin1Char('*'); };
    // What was typed: the characters of `now` that no piece left as shown takes; and where masks were left.
    std::vector<bool> typed(static_cast<size_t>(now.size()), true);
    std::vector<bool> keptMask(typed.size(), false);
    for (size_t k = 0; k < pieces_.size(); ++k) {
        if (place[k].first >= 0) {
            std::fill(typed.begin() + place[k].first, typed.begin() + place[k].second, false);
            if (pieces_[k].mask) {
                std::fill(keptMask.begin() + place[k].first, keptMask.begin() + place[k].second, true);
            }
        }
    }
    // A mask where none was shown, or moved from where it was: typed, in part at least, and no mask left
    // whole (stars typed beside one are characters of the password).
    const auto any = [](const std::vector<bool>& marks, qsizetype begin) {
        return std::find(marks.begin() + begin, marks.begin() + begin + Mask().size(), true) !=
               marks.begin() + begin + Mask().size();
    };
    for (qsizetype a = now.indexOf(Mask()); a >= 0; a = now.indexOf(Mask(), a + 1)) {
        if (any(typed, a) && !any(keptMask, a)) {
            return true;
        }
    }
    // A mask cut into: stars alone where it was shown, fewer or more than the mask's; or, where it is not
    // left whole, more than half its stars at the ends of what stands in its place, or of a part of that
    // between ";"s (which no mask holds): characters typed inside it, or beside what was left of it. Fewer
    // stars than that are a password typed with stars in it.
    for (size_t k = 0; k < pieces_.size(); ++k) {
        if (!pieces_[k].mask) {
            continue;
        }
        qsizetype begin = 0;
        for (size_t b = k; b-- > 0;) {
            if (place[b].first >= 0) {
                begin = place[b].second;
                break;
            }
        }
        qsizetype end = now.size();
        for (size_t a = k + 1; a < pieces_.size(); ++a) {
            if (place[a].first >= 0) {
                end = place[a].first;
                break;
            }
        }
        const QStringView stretch = QStringView(now).mid(begin, end - begin);
        if (!stretch.isEmpty() && stretch.size() != Mask().size() &&
            std::all_of(stretch.begin(), stretch.end(), isStar)) {
            return true;
        }
        if (place[k].first >= 0) {
            continue;
        }
        for (const QStringView part : stretch.split(QLatin1Char(';'))) {
            const auto leading = std::find_if_not(part.begin(), part.end(), isStar) - part.begin();
            const auto trailing = leading == part.size()
                                      ? 0
                                      : std::find_if_not(part.rbegin(), part.rend(), isStar) - part.rbegin();
            if (2 * (leading + trailing) > Mask().size()) {
                return true;
            }
        }
    }
    return false;
}

std::string ShownDataSource::Assembled(const QString& now, const Places& place) const {
    // Pieces left as shown stand for their bytes, typed characters for themselves, in the order of `now`.
    std::string taken;
    QString run;
    size_t next = 0;
    for (qsizetype c = 0; c < now.size();) {
        while (next < pieces_.size() && place[next].first < c) {
            ++next;
        }
        if (next < pieces_.size() && place[next].first == c) {
            taken += Utf8(run);
            run.clear();
            taken.append(real_, pieces_[next].realBegin, pieces_[next].realEnd - pieces_[next].realBegin);
            c = place[next].second;
            ++next;
        } else {
            run += now[c];
            ++c;
        }
    }
    return taken + Utf8(run);
}

ShownDataSource ShownFile1(std::string_view dataSource, int datatype, std::string_view password) {
    return datatype == 4 ? ShownDataSource::Masked(dataSource, password) : ShownDataSource::Path(dataSource);
}

ShownDataSource ShownFile1(const MatchSetting& settings) {
    return ShownFile1(settings.DataSource(), settings.datatype(), settings.Password());
}

} // namespace veltro

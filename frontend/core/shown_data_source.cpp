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

// Whether the value `hidden` of a password key, scanned as a braced value's content is (a "}}" standing for
// a brace of the value), holds no closing brace before its last character: put back within a braced value,
// it stays in it whole.
bool NoCloseBeforeItsEnd(std::string_view hidden) {
    for (size_t i = 0; i + 1 < hidden.size(); ++i) {
        if (hidden[i] == '}') {
            if (hidden[i + 1] != '}') {
                return false;
            }
            ++i;
        }
    }
    return true;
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

} // namespace

// The values of a text's password keys (text::PasswordKeys), for each name and place apart, so that
// whether a stretch of the text lies within one of them is told in logarithmic time, however many keys
// the text holds and however far their values run into each other.
class ShownDataSource::KeyValues {
public:
    // `text` a byte a character (Structure, for a text shown in a box).
    explicit KeyValues(std::string_view text) {
        for (const text::PasswordKey& key : text::PasswordKeys(text)) {
            begins_.push_back(key.valueBegin);
            furthest_.push_back(std::max(furthest_.empty() ? 0 : furthest_.back(), key.valueEnd));
            Values& v = values_[Slot(key.name, key.place)];
            const bool braced = key.valueBegin < text.size() && text[key.valueBegin] == '{';
            const size_t lastBraced = v.begins.empty() ? 0 : v.furthestBraced.back();
            const size_t lastOther = v.begins.empty() ? 0 : v.furthestOther.back();
            // The values begin in the order of their keys.
            v.begins.push_back(key.valueBegin);
            v.ends.push_back(key.valueEnd);
            v.furthestBraced.push_back(braced ? std::max(lastBraced, key.valueEnd) : lastBraced);
            v.furthestOther.push_back(braced ? lastOther : std::max(lastOther, key.valueEnd));
        }
    }

    // Whether [begin, end) lies within the value of a key named `name` in place `place`: a value that
    // begins there (`atStart`), one that begins before it with a '{' (`afterBrace`), or with any other
    // character (`afterOther`), as far as each of these is allowed.
    bool Within(std::string_view name, text::PasswordKey::Place place, size_t begin, size_t end, bool atStart,
                bool afterBrace, bool afterOther) const {
        const Values& v = values_[Slot(name, place)];
        const auto before =
            static_cast<size_t>(std::lower_bound(v.begins.begin(), v.begins.end(), begin) - v.begins.begin());
        if (atStart && before < v.begins.size() && v.begins[before] == begin && v.ends[before] >= end) {
            return true;
        }
        return before > 0 && ((afterBrace && v.furthestBraced[before - 1] >= end) ||
                              (afterOther && v.furthestOther[before - 1] >= end));
    }

    // The stretch that the values holding [begin, end) cover together, whatever their names and places;
    // [begin, end) itself where none holds it.
    std::pair<size_t, size_t> Around(size_t begin, size_t end) const {
        const auto holding = std::upper_bound(begins_.begin(), begins_.end(), begin) - begins_.begin();
        if (holding == 0 || furthest_[static_cast<size_t>(holding) - 1] < end) {
            return {begin, end};
        }
        // The first value that reaches `end` begins first among those that hold [begin, end).
        const auto first = std::lower_bound(furthest_.begin(), furthest_.end(), end) - furthest_.begin();
        return {begins_[static_cast<size_t>(first)], furthest_[static_cast<size_t>(holding) - 1]};
    }

private:
    struct Values {
        std::vector<size_t> begins;
        std::vector<size_t> ends;
        // The furthest end of the values up to each, of those that begin with a '{' and of the others.
        std::vector<size_t> furthestBraced;
        std::vector<size_t> furthestOther;
    };
    static size_t Slot(std::string_view name, text::PasswordKey::Place place) {
        return (name == "pwd" ? 0 : 3) + static_cast<size_t>(place);
    }
    Values values_[6];
    // Every value's beginning, and the furthest end of the values up to each.
    std::vector<size_t> begins_;
    std::vector<size_t> furthest_;
};

QString MaskedPasswordTyped(const QString& box) {
    return QStringLiteral("The data source holds ") + Mask() +
           QStringLiteral(" in place of a password. Please type the password itself into the ") + box +
           QStringLiteral(" box, in place of the stars.");
}

ShownDataSource::ShownDataSource(std::string_view real, std::string_view password, bool dataSource)
    : real_(real), password_(password), dataSource_(dataSource) {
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
    // A mask that hid a password key's value belongs to that key, read as the masking read it: its name and
    // the kind of place it stands in; any other mask to its place. The value it hid, put back within a
    // key's value, must stay that value whole.
    const std::vector<text::PasswordKey> keys = text::PasswordKeys(real);
    for (Piece& p : pieces_) {
        const auto key =
            std::lower_bound(keys.begin(), keys.end(), p.realBegin,
                             [](const text::PasswordKey& k, size_t begin) { return k.valueBegin < begin; });
        if (!p.mask || key == keys.end() || key->valueBegin != p.realBegin || key->valueEnd != p.realEnd) {
            continue;
        }
        p.key = key->name;
        p.place = key->place;
        const std::string_view hidden = std::string_view(real_).substr(p.realBegin, p.realEnd - p.realBegin);
        const bool noSemicolon = hidden.find(';') == std::string_view::npos;
        p.wholeAtStart =
            !hidden.empty() && hidden.front() == '{' ? NoCloseBeforeItsEnd(hidden.substr(1)) : noSemicolon;
        p.wholeAfterBrace = NoCloseBeforeItsEnd(hidden);
        p.wholeAfterOther = noSemicolon;
    }
    // A brace that a mask hides closes, or opens, a braced value: the text it stands for must read it so
    // again.
    const auto pieceOf = [this](size_t at) {
        return static_cast<size_t>(
                   std::upper_bound(pieces_.begin(), pieces_.end(), at,
                                    [](size_t a, const Piece& p) { return a < p.realBegin; }) -
                   pieces_.begin()) -
               1;
    };
    for (const auto& [open, close] : text::ClosedBracedValues(real_)) {
        const Braces b{open, close, pieceOf(open), pieceOf(close)};
        if (pieces_[b.openPiece].mask || pieces_[b.closePiece].mask) {
            braces_.push_back(b);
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
    // value of a key of the same name in the same kind of place (text::PasswordKeys, as the masking found
    // it), wherever that key now stands, and whole there; any other password stays between the same
    // neighbours (or the text's start or end). A mask anywhere else, moved with the password it hid or put
    // beside other text, hides nothing: the password never lands where it is shown in the clear.
    const KeyValues typed(Structure(now));
    const auto betweenTheSameNeighbours = [&](size_t k, qsizetype at) {
        return BetweenTheSameNeighbours(now, at, pieces_[k].shown.size(),
                                        k == 0 ? nullptr : &pieces_[k - 1].shown,
                                        k + 1 == pieces_.size() ? nullptr : &pieces_[k + 1].shown);
    };
    // First as the text typed reads: under its keys.
    const auto standsWhereShown = [&](size_t k, qsizetype at) {
        const Piece& mask = pieces_[k];
        if (mask.key.empty()) {
            return betweenTheSameNeighbours(k, at);
        }
        return typed.Within(mask.key, mask.place, static_cast<size_t>(at),
                            static_cast<size_t>(at + mask.shown.size()), mask.wholeAtStart,
                            mask.wholeAfterBrace, mask.wholeAfterOther);
    };
    std::optional<Places> place = Aligned(now, standsWhereShown);
    if (!place) {
        // Far longer than any data source: taken as typed whole.
        return dataSource_ && now.contains(Mask()) ? std::nullopt : std::optional<std::string>(Utf8(now));
    }
    if (!MaskStandsForNothing(now, *place)) {
        if (std::optional<std::string> taken = Taken(now, *place, typed, false)) {
            return taken;
        }
    }
    // The text typed reads otherwise than the one it stands for where a mask hides a brace or a ';', or where
    // the display does not show a byte: a key's mask may stand wherever it shows whole, and the text it makes
    // decides.
    place = Aligned(now, [&](size_t k, qsizetype at) {
        return !pieces_[k].key.empty() || betweenTheSameNeighbours(k, at);
    });
    if (dataSource_ && MaskStandsForNothing(now, *place)) {
        return std::nullopt;
    }
    return Taken(now, *place, typed, !dataSource_);
}

std::optional<std::string> ShownDataSource::Taken(const QString& now, Places place, const KeyValues& typed,
                                                  bool asStars) const {
    for (;;) {
        Assembly a = Assembled(now, place);
        const std::vector<size_t> shownOtherwise = MasksShownOtherwise(place, a, typed);
        if (shownOtherwise.empty()) {
            return std::move(a.taken);
        }
        if (!asStars) {
            return std::nullopt;
        }
        for (const size_t k : shownOtherwise) {
            place[k] = {-1, -1};
        }
    }
}

std::vector<size_t> ShownDataSource::MasksShownOtherwise(const Places& place, const Assembly& a,
                                                         const KeyValues& typed) const {
    std::vector<bool> otherwise(pieces_.size(), false);
    const auto kept = [&](size_t k) { return place[k].first >= 0; };
    // Each key's mask put back a value that stands, whole, within a value of a key of its name and place, as
    // the masking reads the text it stands for, also where the values put back (a brace, a ';') change where
    // the others end.
    const KeyValues takenValues(a.taken);
    for (size_t k = 0; k < pieces_.size(); ++k) {
        const Piece& p = pieces_[k];
        if (p.mask && kept(k) && !p.key.empty() &&
            !takenValues.Within(p.key, p.place, a.at[k].first, a.at[k].second, true, true, true)) {
            otherwise[k] = true;
        }
    }
    // Masked again, each mask left is hidden within one stretch, which holds no other mask and nothing but
    // what was typed within the value that holds the mask as typed (characters typed beside a mask are
    // characters of its password).
    const auto stretches = text::PasswordStretches(a.taken, password_);
    std::vector<size_t> holder(stretches.size(), pieces_.size());
    size_t s = 0;
    for (size_t k = 0; k < pieces_.size(); ++k) {
        if (!pieces_[k].mask || !kept(k)) {
            continue;
        }
        const auto [begin, end] = a.at[k];
        while (s < stretches.size() && stretches[s].second < end) {
            ++s;
        }
        if (s == stretches.size() || stretches[s].first > begin) {
            otherwise[k] = true;
            continue;
        }
        if (holder[s] < pieces_.size()) {
            otherwise[k] = true;
            otherwise[holder[s]] = true;
        }
        holder[s] = k;
        const auto [valueBegin, valueEnd] =
            typed.Around(static_cast<size_t>(place[k].first), static_cast<size_t>(place[k].second));
        if (stretches[s].first < a.from[valueBegin] || stretches[s].second > a.from[valueEnd]) {
            otherwise[k] = true;
        }
    }
    // A brace a mask hid closes what it closed: text typed beside it never doubles it.
    for (const Braces& b : braces_) {
        if (!kept(b.openPiece) || !kept(b.closePiece)) {
            continue;
        }
        const size_t open = a.at[b.openPiece].first + (b.open - pieces_[b.openPiece].realBegin);
        const size_t close = a.at[b.closePiece].first + (b.close - pieces_[b.closePiece].realBegin);
        if (text::ConnectionValueEnd(a.taken, open) != close + 1) {
            for (const size_t k : {b.openPiece, b.closePiece}) {
                otherwise[k] = otherwise[k] || pieces_[k].mask;
            }
        }
    }
    std::vector<size_t> masks;
    for (size_t k = 0; k < pieces_.size(); ++k) {
        if (otherwise[k]) {
            masks.push_back(k);
        }
    }
    return masks;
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

ShownDataSource::Assembly ShownDataSource::Assembled(const QString& now, const Places& place) const {
    // Pieces left as shown stand for their bytes, typed characters for themselves, in the order of `now`.
    Assembly a;
    a.at.assign(pieces_.size(), {0, 0});
    a.from.assign(static_cast<size_t>(now.size()) + 1, 0);
    qsizetype run = 0;
    // The characters typed from `run` to `c`, as UTF-8: each where its bytes begin.
    const auto typedUpTo = [&](qsizetype c) {
        const QStringView chars = QStringView(now).mid(run, c - run);
        const std::string bytes = chars.toUtf8().toStdString();
        if (bytes.size() == static_cast<size_t>(chars.size())) {
            for (qsizetype i = run; i < c; ++i) {
                a.from[static_cast<size_t>(i)] = a.taken.size() + static_cast<size_t>(i - run);
            }
            a.taken += bytes;
        } else {
            for (qsizetype i = run; i < c;) {
                const qsizetype n =
                    now[i].isHighSurrogate() && i + 1 < c && now[i + 1].isLowSurrogate() ? 2 : 1;
                a.from[static_cast<size_t>(i)] = a.from[static_cast<size_t>(i + n - 1)] = a.taken.size();
                a.taken += QStringView(now).mid(i, n).toUtf8().toStdString();
                i += n;
            }
        }
        run = c;
    };
    size_t next = 0;
    for (qsizetype c = 0; c < now.size();) {
        while (next < pieces_.size() && place[next].first < c) {
            ++next;
        }
        if (next < pieces_.size() && place[next].first == c) {
            typedUpTo(c);
            const Piece& p = pieces_[next];
            a.at[next] = {a.taken.size(), a.taken.size() + p.realEnd - p.realBegin};
            std::fill(a.from.begin() + c, a.from.begin() + place[next].second, a.taken.size());
            a.taken.append(real_, p.realBegin, p.realEnd - p.realBegin);
            c = run = place[next].second;
            ++next;
        } else {
            ++c;
        }
    }
    typedUpTo(now.size());
    a.from.back() = a.taken.size();
    return a;
}

ShownDataSource ShownFile1(std::string_view dataSource, int datatype, std::string_view password) {
    return datatype == 4 ? ShownDataSource::Masked(dataSource, password) : ShownDataSource::Path(dataSource);
}

ShownDataSource ShownFile1(const MatchSetting& settings) {
    return ShownFile1(settings.DataSource(), settings.datatype(), settings.Password());
}

} // namespace veltro

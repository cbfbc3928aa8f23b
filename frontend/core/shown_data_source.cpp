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

QString TypedRefusalMessage(TypedRefusal why, const QString& box) {
    switch (why) {
    case TypedRefusal::ValueChanged:
        return QStringLiteral("The ") + box + QStringLiteral(" box shows ") + Mask() +
               QStringLiteral(" where a password is hidden, but what was typed beside the stars would change "
                              "that password. Please type the whole password in place of the stars.");
    case TypedRefusal::ClearTextHidden:
        return QStringLiteral("Text the ") + box +
               QStringLiteral(" box shows in the clear would become part of a password and be hidden. Please "
                              "put back the ; that ends the password before that text.");
    case TypedRefusal::MaskStandsForNothing:
        break;
    }
    return MaskedPasswordTyped(box);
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

std::optional<std::string> ShownDataSource::OfTyped(const QString& now, TypedRefusal* why) const {
    TypedRefusal refusal = TypedRefusal::MaskStandsForNothing;
    std::optional<std::string> taken = Mapped(now, refusal);
    // A data source that gives the mask itself as a password (saved so by an earlier version) hides no
    // password the box could stand for either.
    if (dataSource_ && taken && text::GivesMaskAsPassword(*taken)) {
        taken.reset();
        refusal = TypedRefusal::MaskStandsForNothing;
    }
    if (!taken && why) {
        *why = refusal;
    }
    return taken;
}

std::optional<std::string> ShownDataSource::Mapped(const QString& now, TypedRefusal& why) const {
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
    const std::function<bool(size_t, qsizetype)> standsWhereShown = [&](size_t k, qsizetype at) {
        const Piece& mask = pieces_[k];
        if (mask.key.empty()) {
            return betweenTheSameNeighbours(k, at);
        }
        return typed.Within(mask.key, mask.place, static_cast<size_t>(at),
                            static_cast<size_t>(at + mask.shown.size()), mask.wholeAtStart,
                            mask.wholeAfterBrace, mask.wholeAfterOther);
    };
    const std::optional<Alignment> underKeys = Aligned(now, standsWhereShown);
    if (!underKeys) {
        return TypedWhole(now, why);
    }
    std::optional<std::string> taken;
    if (!MaskStandsForNothing(now, underKeys->place)) {
        taken = Taken(now, *underKeys, typed, standsWhereShown, why);
        if (taken && !MaskGone(underKeys->place)) {
            return taken;
        }
    }
    // The text typed reads otherwise than the one it stands for where a mask hides a brace or a ';', or where
    // the display does not show a byte: a key's mask may stand wherever it shows whole, and the text it makes
    // decides. Where a mask shown is gone from the text read under its keys, another may have been taken for
    // it (a mask cut into, the one after it taken for it): that reading stands only where no other leaves
    // more as shown.
    const Alignment anywhere = *Aligned(now, [&](size_t k, qsizetype at) {
        return !pieces_[k].key.empty() || betweenTheSameNeighbours(k, at);
    });
    if (taken && Score(anywhere.place) == Score(underKeys->place)) {
        return taken;
    }
    if (MaskStandsForNothing(now, anywhere.place)) {
        why = TypedRefusal::MaskStandsForNothing;
        return std::nullopt;
    }
    return Taken(now, anywhere, typed, standsWhereShown, why);
}

std::optional<std::string> ShownDataSource::TypedWhole(const QString& now, TypedRefusal& why) const {
    // Nothing of it is known to be left as shown: stars in it may be masks the box showed, and any of it may
    // be text the box showed in the clear.
    const bool masksShown =
        std::any_of(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.mask; });
    if ((dataSource_ || masksShown) && now.contains(Mask())) {
        why = TypedRefusal::MaskStandsForNothing;
        return std::nullopt;
    }
    std::string whole = Utf8(now);
    if (!shown_.isEmpty() && !text::PasswordStretches(whole, password_).empty()) {
        why = TypedRefusal::ClearTextHidden;
        return std::nullopt;
    }
    return whole;
}

std::optional<std::string>
ShownDataSource::Taken(const QString& now, const Alignment& alignment, const KeyValues& typed,
                       const std::function<bool(size_t, qsizetype)>& standsWhereShown,
                       TypedRefusal& why) const {
    const Places& place = alignment.place;
    Assembly a = Assembled(now, place);
    const auto stretches = text::PasswordStretches(a.taken, password_);
    // Text left in the clear that the text would hide says most of what was changed around it (a ';' gone);
    // else a mask moved from where it was shown, or that the text would not hide as a password of its own,
    // stands in place of none; else what was typed around a mask changes the password it hides.
    if (HidesClearText(alignment, a, stretches)) {
        why = TypedRefusal::ClearTextHidden;
        return std::nullopt;
    }
    const ShownOtherwise otherwise = MasksShownOtherwise(place, a, typed, stretches);
    if (otherwise.notPassword || std::any_of(otherwise.masks.begin(), otherwise.masks.end(), [&](size_t k) {
            return !standsWhereShown(k, place[k].first);
        })) {
        why = TypedRefusal::MaskStandsForNothing;
        return std::nullopt;
    }
    if (!otherwise.masks.empty()) {
        why = TypedRefusal::ValueChanged;
        return std::nullopt;
    }
    return std::move(a.taken);
}

bool ShownDataSource::HidesClearText(const Alignment& alignment, const Assembly& a,
                                     const std::vector<std::pair<size_t, size_t>>& stretches) const {
    // Where a character of `now` stands in `a.taken`.
    const auto byteOf = [&](qsizetype c) { return a.from[static_cast<size_t>(c)]; };
    // A run of pieces that an alignment leaves as shown side by side in `now`, [begin, end) of `now`: how
    // many, and the stretch that one of its characters shown in the clear lies in (none: stretches.size()).
    struct Run {
        qsizetype begin = 0;
        qsizetype end = 0;
        size_t pieces = 0;
        size_t hidden = 0;
    };
    for (const Places* place : {&alignment.place, &alignment.other}) {
        const auto kept = [&](size_t k) { return (*place)[k].first >= 0; };
        std::vector<Run> runs;
        // The stretches that hold a mask left as shown, and where a password typed afresh in place of a mask
        // may begin: after the piece shown before a mask that is gone, left as shown (and blanks typed
        // after).
        std::vector<bool> masked(stretches.size(), false);
        std::vector<size_t> afresh;
        size_t s = 0;
        for (size_t k = 0; k < pieces_.size(); ++k) {
            if (pieces_[k].mask && !kept(k) && k > 0 && kept(k - 1) && !pieces_[k - 1].mask) {
                size_t at = byteOf((*place)[k - 1].second);
                while (at < a.taken.size() && a.taken[at] == ' ') {
                    ++at;
                }
                afresh.push_back(at);
            }
            if (!kept(k)) {
                continue;
            }
            const auto [first, last] = (*place)[k];
            if (runs.empty() || runs.back().end != first) {
                runs.push_back({first, last, 0, stretches.size()});
            }
            Run& run = runs.back();
            run.end = last;
            ++run.pieces;
            const size_t begin = byteOf(first);
            const size_t end = byteOf(last);
            while (s < stretches.size() && stretches[s].second <= begin) {
                ++s;
            }
            if (begin == end || s == stretches.size() || stretches[s].first >= end) {
                continue;
            }
            if (pieces_[k].mask) {
                masked[s] = true;
            } else if (run.hidden == stretches.size()) {
                run.hidden = s;
            }
        }
        // Text left in the clear within a password is hidden, but where the password was typed afresh in
        // place of a mask: what was typed may share characters with the text it replaced, which no reading
        // can tell from characters left as they were. There a run is taken for typed where it stops short of
        // the password's end, or is one character: text left after a password runs on to its end.
        for (const Run& run : runs) {
            const size_t h = run.hidden;
            if (h == stretches.size()) {
                continue;
            }
            const bool typedAfresh =
                !masked[h] && std::find(afresh.begin(), afresh.end(), stretches[h].first) != afresh.end();
            if (!typedAfresh || (byteOf(run.end) >= stretches[h].second && run.pieces > 1)) {
                return true;
            }
        }
    }
    return false;
}

ShownDataSource::ShownOtherwise
ShownDataSource::MasksShownOtherwise(const Places& place, const Assembly& a, const KeyValues& typed,
                                     const std::vector<std::pair<size_t, size_t>>& stretches) const {
    ShownOtherwise found;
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
            found.notPassword = true;
        }
    }
    // Masked again, each mask left is hidden within one stretch, which holds no other mask and nothing but
    // what was typed within the value that holds the mask as typed (characters typed beside a mask are
    // characters of its password).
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
            found.notPassword = true;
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
    for (size_t k = 0; k < pieces_.size(); ++k) {
        if (otherwise[k]) {
            found.masks.push_back(k);
        }
    }
    return found;
}

int ShownDataSource::Weight(size_t piece) const {
    // Text shown in the clear outweighs a mask: where the one or the other can be left as shown, the mask may
    // have moved over that text, and the mask is given up (so that it stands for nothing, and is refused).
    return pieces_[piece].mask ? 1 : 2 * static_cast<int>(pieces_[piece].shown.size());
}

int ShownDataSource::Score(const Places& place) const {
    int score = 0;
    for (size_t k = 0; k < pieces_.size(); ++k) {
        score += place[k].first >= 0 ? Weight(k) : 0;
    }
    return score;
}

std::optional<ShownDataSource::Alignment>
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
    // best[i][j]: the most that pieces first+i.. and now[from+j..to) can have in common (Weight), each piece
    // left whole or not at all.
    std::vector<int> best((n + 1) * (m + 1), 0);
    const auto at = [&](size_t i, size_t j) -> int& { return best[i * (m + 1) + j]; };
    // The stars from each character of the middle on: a mask's text stands where a run holds it.
    std::vector<qsizetype> stars(m + 1, 0);
    const QChar* text = now.constData() + from;
    for (size_t j = m; j-- > 0;) {
        stars[j] = text[j] == QLatin1Char('*') ? stars[j + 1] + 1 : 0;
    }
    const auto shownAt = [&](size_t i, size_t j) {
        const Piece& p = pieces_[first + i];
        const auto size = static_cast<size_t>(p.shown.size());
        if (p.mask) {
            return stars[j] >= Mask().size() && mayStand(first + i, from + static_cast<qsizetype>(j));
        }
        return size == 1 ? text[j] == p.shown[0]
                         : j + size <= m && QStringView(text + j, p.shown.size()) == p.shown;
    };
    const auto kept = [&](size_t i, size_t j) {
        return shownAt(i, j)
                   ? Weight(first + i) + at(i + 1, j + static_cast<size_t>(pieces_[first + i].shown.size()))
                   : -1;
    };
    for (size_t i = n; i-- > 0;) {
        const Piece& p = pieces_[first + i];
        const int weight = Weight(first + i);
        const int* below = &at(i + 1, 0);
        int* row = &at(i, 0);
        if (!p.mask && p.shown.size() == 1) {
            // One character, as most pieces are: compared in the loop.
            const QChar c = p.shown[0];
            for (size_t j = m; j-- > 0;) {
                row[j] = std::max({below[j], row[j + 1], text[j] == c ? weight + below[j + 1] : -1});
            }
            continue;
        }
        for (size_t j = m; j-- > 0;) {
            row[j] = std::max({below[j], row[j + 1], kept(i, j)});
        }
    }
    // The traceback leaves a piece as shown where the best alignment lets it stand. Where the best alignment
    // may give up either the piece or a character of the text, one traceback gives up the character (the
    // piece stands further on), the other the piece (the pieces after it stand further back): a character
    // that may be taken for one piece or another, or for typed, is taken so by one of the two.
    const auto traceback = [&](bool characterFirst) {
        Places traced = place;
        for (size_t i = 0, j = 0; i < n && j < m;) {
            if (kept(i, j) == at(i, j)) {
                const qsizetype begin = from + static_cast<qsizetype>(j);
                traced[first + i] = {begin, begin + pieces_[first + i].shown.size()};
                j += static_cast<size_t>(pieces_[first + i].shown.size());
                ++i;
            } else if (characterFirst ? at(i, j + 1) != at(i, j) : at(i + 1, j) == at(i, j)) {
                ++i;
            } else {
                ++j;
            }
        }
        return traced;
    };
    return Alignment{traceback(true), traceback(false)};
}

bool ShownDataSource::MaskGone(const Places& place) const {
    for (size_t k = 0; k < pieces_.size(); ++k) {
        if (pieces_[k].mask && place[k].first < 0) {
            return true;
        }
    }
    return false;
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
    // whole (stars typed beside one are characters of the password). In a path, stars typed are characters
    // of the path where they can be no mask the box showed (below).
    const auto any = [](const std::vector<bool>& marks, qsizetype begin) {
        return std::find(marks.begin() + begin, marks.begin() + begin + Mask().size(), true) !=
               marks.begin() + begin + Mask().size();
    };
    for (qsizetype a = dataSource_ ? now.indexOf(Mask()) : -1; a >= 0; a = now.indexOf(Mask(), a + 1)) {
        if (any(typed, a) && !any(keptMask, a)) {
            return true;
        }
    }
    // A mask shown and not left whole where it stands, with more than half a mask's stars typed: they may be
    // what is left of it, or it moved, whichever mask the alignment takes a whole one for.
    if (MaskGone(place)) {
        qsizetype stars = 0;
        for (qsizetype i = 0; i < now.size(); ++i) {
            stars += typed[static_cast<size_t>(i)] && isStar(now[i]) ? 1 : 0;
        }
        if (2 * stars > Mask().size()) {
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

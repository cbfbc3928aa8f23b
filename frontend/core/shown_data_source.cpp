#include "frontend/core/shown_data_source.h"

#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "platform/text/secret_text.h"
#include "platform/text/shown_text.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace veltro {

namespace {

std::string Utf8(QStringView text) {
    return text.toUtf8().toStdString();
}

const QString& Mask() {
    static const QString mask = QString::fromLatin1(text::kPasswordMask);
    return mask;
}

// The most cells the comparison of what was left shown in the clear may take; beyond, the characters it
// would compare are taken as typed.
constexpr size_t kMostComparisonCells = size_t{1} << 22;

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

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether `c` may stand in a key's name: what parts attributes, keys and values is no part of one.
bool InKeyName(char c) {
    return c != ';' && c != '=' && c != '{' && c != '}' && !IsBlank(c);
}

// Whether the value [begin, end) of `structure` is the mask alone, blanks after it aside (a braced value
// ends at its brace, and blanks may follow before the next ';').
bool MaskAlone(std::string_view structure, size_t begin, size_t end) {
    const std::string_view mask = text::kPasswordMask;
    if (end - begin < mask.size() || structure.substr(begin, mask.size()) != mask) {
        return false;
    }
    return std::all_of(structure.begin() + static_cast<ptrdiff_t>(begin + mask.size()),
                       structure.begin() + static_cast<ptrdiff_t>(end), IsBlank);
}

// The password key of `keys` whose value begins at `begin`, if any (the values begin in the order of their
// keys).
const text::PasswordKey* KeyAt(const std::vector<text::PasswordKey>& keys, size_t begin) {
    const auto key =
        std::lower_bound(keys.begin(), keys.end(), begin, [](const text::PasswordKey& candidate, size_t at) {
            return candidate.valueBegin < at;
        });
    return key != keys.end() && key->valueBegin == begin ? &*key : nullptr;
}

// The slot of a password key's name and place, one for each of the six.
size_t Slot(std::string_view name, text::PasswordKey::Place place) {
    return (name == "pwd" ? 0 : 3) + static_cast<size_t>(place);
}
constexpr size_t kSlots = 6;

} // namespace

QString TypedRefusalMessage(TypedRefusal why, const QString& box) {
    switch (why) {
    case TypedRefusal::MaskRemoved:
        return QStringLiteral("The ") + box + QStringLiteral(" box shows more than one password as ") +
               Mask() +
               QStringLiteral(" under the same key, and not all of them are left: which password was removed "
                              "cannot be told. Please type each password that stays in place of its stars.");
    case TypedRefusal::MaskCutInto:
        return QStringLiteral("The ") + box + QStringLiteral(" box showed a password as ") + Mask() +
               QStringLiteral(", and stars are left where it stood without the whole mask. Please type the "
                              "whole password in place of the stars, or put the ") +
               Mask() + QStringLiteral(" back as it was.");
    case TypedRefusal::ValueChanged:
        return QStringLiteral("The ") + box + QStringLiteral(" box shows ") + Mask() +
               QStringLiteral(
                   " where a password is hidden, but the text beside the stars would become part of "
                   "that password. Please type the whole password in place of the stars, or put "
                   "back the ; that ended it.");
    case TypedRefusal::ClearTextHidden:
        return QStringLiteral("Text the ") + box +
               QStringLiteral(" box shows in the clear would become part of a password and be hidden. Please "
                              "put back the ; that ends the password before that text.");
    case TypedRefusal::PasswordKeyWithin:
        return QStringLiteral("The ") + box +
               QStringLiteral(
                   " box holds a password key (PWD= or PASSWORD=) typed within another key or "
                   "value: the text after it would be hidden as a password. Please type a ; before "
                   "the password key, or take it out.");
    case TypedRefusal::MaskStandsForNothing:
        break;
    }
    return QStringLiteral("The data source holds ") + Mask() +
           QStringLiteral(" in place of a password. Please type the password itself into the ") + box +
           QStringLiteral(" box, in place of the stars.");
}

ShownDataSource::ShownDataSource(std::string_view real, std::string_view password, bool dataSource)
    : real_(real), password_(password), dataSource_(dataSource) {
    // The shown text is the masked text as the display shows it; each of its characters stands for the
    // bytes it shows, each mask for the stretch it hides.
    const std::string masked = text::WithoutPassword(real, password);
    const std::vector<text::PasswordKey> realKeys = text::PasswordKeys(real_);
    const auto stretches = text::PasswordStretches(real, password, realKeys);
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
                pieces_.push_back({QString(), stretches[next].first, stretches[next].second, true});
            }
            pieces_.back().shown += c.shown;
            continue;
        }
        pieces_.push_back({std::move(c.shown), static_cast<size_t>(begin + shift),
                           static_cast<size_t>(end + shift), false});
    }
    // Each mask as the shown text reads it: the whole value of a password key there, or none.
    const std::string structure = Structure(shown_);
    const std::vector<text::PasswordKey> keys = text::PasswordKeys(structure);
    static_assert(std::tuple_size_v<decltype(keysShown_)> == kSlots);
    for (const text::PasswordKey& key : keys) {
        ++keysShown_[Slot(key.name, key.place)];
    }
    // One saved so by an earlier version.
    givesMask_ = dataSource_ && text::GivesMaskAsPassword(real_, realKeys);
    std::vector<bool> inMask(structure.size(), false);
    qsizetype at = 0;
    for (size_t k = 0; k < pieces_.size(); at += pieces_[k++].shown.size()) {
        const Piece& p = pieces_[k];
        if (!p.mask) {
            const std::string_view bytes =
                std::string_view(real_).substr(p.realBegin, p.realEnd - p.realBegin);
            faithful_ = faithful_ && bytes == Utf8(p.shown);
            clearStars_ += p.shown.count(QLatin1Char('*'));
            continue;
        }
        std::fill(inMask.begin() + at, inMask.begin() + at + p.shown.size(), true);
        ShownMask mask{k, {}, text::PasswordKey::Place::Key, {}, text::PasswordKey::Place::Key};
        const text::PasswordKey* key = KeyAt(keys, static_cast<size_t>(at));
        if (key && MaskAlone(structure, key->valueBegin, key->valueEnd)) {
            mask.key = key->name;
            mask.place = key->place;
        }
        const text::PasswordKey* hid = KeyAt(realKeys, p.realBegin);
        if (hid && hid->valueEnd == p.realEnd) {
            mask.hidKey = hid->name;
            mask.hidPlace = hid->place;
        }
        masks_.push_back(mask);
    }
    // The keys it shows in the clear: the name before each '=' outside its masks, blanks aside.
    for (size_t e = 0; e < structure.size(); ++e) {
        if (structure[e] != '=' || inMask[e]) {
            continue;
        }
        size_t end = e;
        while (end > 0 && IsBlank(structure[end - 1])) {
            --end;
        }
        size_t begin = end;
        while (begin > 0 && InKeyName(structure[begin - 1]) && !inMask[begin - 1]) {
            --begin;
        }
        std::string key = structure.substr(begin, end - begin);
        std::transform(key.begin(), key.end(), key.begin(), Lower);
        if (!key.empty() && text::IsAscii(key) &&
            std::find(clearKeys_.begin(), clearKeys_.end(), key) == clearKeys_.end()) {
            clearKeys_.push_back(std::move(key));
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
    std::optional<std::string> taken;
    if (now != shown_) {
        taken = Read(now, refusal);
    } else if (!givesMask_) {
        taken = real_;
    }
    if (!taken && why) {
        *why = refusal;
    }
    return taken;
}

ShownDataSource::Placement ShownDataSource::Placed(const QString& now, const std::string& structure,
                                                   const std::vector<text::PasswordKey>& keys) const {
    Placement placement;
    placement.at.assign(masks_.size(), -1);
    // Masks of one kind of place (a slot, or a pair of neighbours) stand where `now` keeps as many of them,
    // the k-th for the k-th; where it keeps none they are gone, where it keeps some or more they stand for
    // nothing it can tell.
    const auto place = [&](const std::vector<size_t>& shown, const std::vector<qsizetype>& kept) {
        if (kept.size() == shown.size()) {
            for (size_t k = 0; k < shown.size(); ++k) {
                placement.at[shown[k]] = kept[k];
            }
        } else if (!kept.empty() && !placement.refusal) {
            placement.refusal =
                kept.size() < shown.size() ? TypedRefusal::MaskRemoved : TypedRefusal::MaskStandsForNothing;
        }
    };
    // A key whose value is the mask alone. Under a key that showed none, the stars stand for nothing, which
    // the reading refuses where they are no characters of a path.
    std::vector<size_t> shownIn[kSlots];
    for (size_t m = 0; m < masks_.size(); ++m) {
        if (!masks_[m].key.empty()) {
            shownIn[Slot(masks_[m].key, masks_[m].place)].push_back(m);
        }
    }
    std::vector<qsizetype> keptIn[kSlots];
    std::vector<qsizetype> keyed;
    for (const text::PasswordKey& key : keys) {
        if (MaskAlone(structure, key.valueBegin, key.valueEnd)) {
            keptIn[Slot(key.name, key.place)].push_back(static_cast<qsizetype>(key.valueBegin));
            keyed.push_back(static_cast<qsizetype>(key.valueBegin));
        }
    }
    for (size_t s = 0; s < kSlots; ++s) {
        if (!shownIn[s].empty()) {
            place(shownIn[s], keptIn[s]);
        }
    }
    // Any other mask between the same neighbours as shown.
    std::map<std::pair<QString, QString>, std::vector<size_t>> byNeighbours;
    for (size_t m = 0; m < masks_.size(); ++m) {
        if (masks_[m].key.empty()) {
            // Every piece shows a character: none stands for the start or the end.
            const size_t k = masks_[m].piece;
            byNeighbours[{k == 0 ? QString() : pieces_[k - 1].shown,
                          k + 1 == pieces_.size() ? QString() : pieces_[k + 1].shown}]
                .push_back(m);
        }
    }
    std::sort(keyed.begin(), keyed.end());
    const QStringView text(now);
    const auto size = Mask().size();
    for (const auto& [neighbours, shown] : byNeighbours) {
        const auto& [before, after] = neighbours;
        std::vector<qsizetype> kept;
        for (qsizetype at = text.indexOf(Mask()); at >= 0; at = text.indexOf(Mask(), at + 1)) {
            // Shown at the start or the end, it stands at the start or the end of an attribute.
            const bool left = before.isEmpty() ? at == 0 || text[at - 1] == QLatin1Char(';')
                                               : text.left(at).endsWith(before);
            const bool right = after.isEmpty()
                                   ? at + size == text.size() || text[at + size] == QLatin1Char(';')
                                   : text.mid(at + size).startsWith(after);
            if (left && right && !std::binary_search(keyed.begin(), keyed.end(), at)) {
                kept.push_back(at);
            }
        }
        place(shown, kept);
    }
    // No two masks where one stands.
    std::vector<qsizetype> at;
    std::copy_if(placement.at.begin(), placement.at.end(), std::back_inserter(at),
                 [](qsizetype p) { return p >= 0; });
    std::sort(at.begin(), at.end());
    for (size_t k = 1; k < at.size(); ++k) {
        if (at[k] < at[k - 1] + size) {
            placement.at.assign(masks_.size(), -1);
            placement.refusal = TypedRefusal::MaskStandsForNothing;
        }
    }
    return placement;
}

std::optional<std::string> ShownDataSource::Read(const QString& now, TypedRefusal& why) const {
    const std::string structure = Structure(now);
    const std::vector<text::PasswordKey> keys = text::PasswordKeys(structure);
    const Placement placement = Placed(now, structure, keys);
    const std::vector<qsizetype>& placed = placement.at;
    const auto n = static_cast<size_t>(now.size());
    const auto maskSize = static_cast<size_t>(Mask().size());

    // What `now` stands for: each mask placed the bytes it hid, every other character its own, or the bytes
    // it showed where it was left as shown.
    // Where the masks that stand for a password are.
    std::vector<bool> inMask(n, false);
    for (const qsizetype p : placed) {
        if (p >= 0) {
            std::fill(inMask.begin() + p, inMask.begin() + p + Mask().size(), true);
        }
    }
    const std::vector<qsizetype> pieceAt = KeptPieces(now, placed, inMask);
    std::vector<size_t> maskOfPiece(pieces_.size(), masks_.size());
    for (size_t m = 0; m < masks_.size(); ++m) {
        maskOfPiece[masks_[m].piece] = m;
    }
    std::string taken;
    std::vector<std::pair<size_t, size_t>> hidden(masks_.size());
    size_t run = 0;
    for (size_t c = 0; c <= n; ++c) {
        if (c < n && pieceAt[c] < 0) {
            continue;
        }
        taken += Utf8(QStringView(now).mid(static_cast<qsizetype>(run), static_cast<qsizetype>(c - run)));
        if (c == n) {
            break;
        }
        const Piece& p = pieces_[static_cast<size_t>(pieceAt[c])];
        const size_t m = maskOfPiece[static_cast<size_t>(pieceAt[c])];
        if (m < masks_.size()) {
            hidden[m] = {taken.size(), taken.size() + p.realEnd - p.realBegin};
        }
        taken.append(real_, p.realBegin, p.realEnd - p.realBegin);
        run = c + static_cast<size_t>(p.shown.size());
        c = run - 1;
    }

    // Masked again, the text hides what each mask stands for as a stretch of its own: no brace it hides takes
    // in what stands beside it, and it shows nowhere.
    const std::vector<text::PasswordKey> takenKeys = text::PasswordKeys(taken);
    const auto stretches = text::PasswordStretches(taken, password_, takenKeys);
    std::vector<bool> ofMask(stretches.size(), false);
    for (size_t m = 0; m < masks_.size(); ++m) {
        if (placed[m] < 0) {
            continue;
        }
        const auto [begin, end] = hidden[m];
        const auto s = std::upper_bound(stretches.begin(), stretches.end(), begin,
                                        [](size_t at, const auto& stretch) { return at < stretch.first; });
        if (s == stretches.begin() || std::prev(s)->first != begin || std::prev(s)->second != end) {
            // Hidden whole, with more beside it; else it would show, where it hides no password.
            const bool whole = s != stretches.begin() && std::prev(s)->second >= end;
            why = whole ? TypedRefusal::ValueChanged : TypedRefusal::MaskStandsForNothing;
            return std::nullopt;
        }
        ofMask[static_cast<size_t>(std::prev(s) - stretches.begin())] = true;
    }
    // Any other stretch hides only what was typed: no key shown in the clear with its '=', no mask beside
    // other text.
    for (size_t k = 0; k < stretches.size(); ++k) {
        const auto [begin, end] = stretches[k];
        if (ofMask[k]) {
            continue;
        }
        for (size_t e = taken.find('=', begin); e < end; e = taken.find('=', e + 1)) {
            size_t name = e;
            while (name > begin && IsBlank(taken[name - 1])) {
                --name;
            }
            const auto shownInTheClear = [&](const std::string& key) {
                return name - begin >= key.size() &&
                       std::equal(key.begin(), key.end(),
                                  taken.begin() + static_cast<ptrdiff_t>(name - key.size()),
                                  [](char wanted, char c) { return wanted == Lower(c); });
            };
            if (std::any_of(clearKeys_.begin(), clearKeys_.end(), shownInTheClear)) {
                why = TypedRefusal::ClearTextHidden;
                return std::nullopt;
            }
        }
        const size_t stars = taken.find(text::kPasswordMask, begin);
        if (end - begin != maskSize && stars != std::string::npos && stars + maskSize <= end) {
            why = TypedRefusal::ValueChanged;
            return std::nullopt;
        }
    }
    // A key's password stays the whole value of a key of that name and place, as a driver reads the text:
    // never, say, the value of a key within another's value where a brace the mask hid closes otherwise.
    for (size_t m = 0; m < masks_.size(); ++m) {
        if (placed[m] < 0 || masks_[m].hidKey.empty()) {
            continue;
        }
        const text::PasswordKey* key = KeyAt(takenKeys, hidden[m].first);
        if (!key || key->valueEnd != hidden[m].second || key->name != masks_[m].hidKey ||
            key->place != masks_[m].hidPlace) {
            why = TypedRefusal::MaskStandsForNothing;
            return std::nullopt;
        }
    }
    if (placement.refusal) {
        why = *placement.refusal;
        return std::nullopt;
    }
    // A data source that gives the mask itself as a password hides no password the box could stand for.
    if (dataSource_ && text::GivesMaskAsPassword(taken, takenKeys)) {
        why = TypedRefusal::MaskStandsForNothing;
        return std::nullopt;
    }

    // The stars from each character on, and those outside the masks that stand for a password.
    const bool gone = std::find(placed.begin(), placed.end(), -1) != placed.end();
    std::vector<size_t> stars(n + 1, 0);
    size_t starsOutside = 0;
    size_t outside = 0;
    bool maskOutside = false;
    for (size_t i = n; i-- > 0;) {
        if (structure[i] == '*') {
            stars[i] = stars[i + 1] + 1;
            outside = inMask[i] ? 0 : outside + 1;
            starsOutside += inMask[i] ? 0 : 1;
            maskOutside = maskOutside || outside >= maskSize;
        } else {
            outside = 0;
        }
    }
    // Stars of a mask anywhere else stand for nothing; in a path they are characters while every mask it
    // showed stands for its password.
    if ((dataSource_ || gone) && maskOutside) {
        why = TypedRefusal::MaskStandsForNothing;
        return std::nullopt;
    }
    // A password key within another key or value stands only where the box showed one: else it was typed
    // into text the box showed in the clear, which would be hidden.
    std::array<size_t, kSlots> keysNow{};
    for (const text::PasswordKey& key : keys) {
        keysNow[Slot(key.name, key.place)] += key.valueEnd > key.valueBegin ? 1 : 0;
    }
    for (size_t s = 0; s < kSlots; ++s) {
        if (s % 3 != static_cast<size_t>(text::PasswordKey::Place::Key) && keysNow[s] > keysShown_[s]) {
            why = TypedRefusal::PasswordKeyWithin;
            return std::nullopt;
        }
    }
    // Where a mask is gone, stars may be what is left of it: a password of stars alone, or more than half a
    // mask's stars beyond those shown in the clear.
    if (gone) {
        const bool starsAlone = std::any_of(keys.begin(), keys.end(), [&](const text::PasswordKey& key) {
            return key.valueEnd > key.valueBegin && stars[key.valueBegin] >= key.valueEnd - key.valueBegin &&
                   !MaskAlone(structure, key.valueBegin, key.valueEnd);
        });
        if (starsAlone || 2 * (static_cast<qsizetype>(starsOutside) - clearStars_) > Mask().size()) {
            why = TypedRefusal::MaskCutInto;
            return std::nullopt;
        }
    }
    return taken;
}

std::vector<qsizetype> ShownDataSource::KeptPieces(const QString& now, const std::vector<qsizetype>& placed,
                                                   const std::vector<bool>& inMask) const {
    const auto n = static_cast<size_t>(now.size());
    std::vector<qsizetype> pieceAt(n, -1);
    for (size_t m = 0; m < masks_.size(); ++m) {
        if (placed[m] >= 0) {
            pieceAt[static_cast<size_t>(placed[m])] = static_cast<qsizetype>(masks_[m].piece);
        }
    }
    // Where every piece shown in the clear stands for its UTF-8, the rest is that of the characters.
    if (faithful_) {
        return pieceAt;
    }
    // The pieces shown in the clear, and the characters of `now` outside the masks placed.
    std::vector<size_t> clear;
    for (size_t k = 0; k < pieces_.size(); ++k) {
        if (!pieces_[k].mask) {
            clear.push_back(k);
        }
    }
    std::vector<size_t> chars;
    for (size_t c = 0; c < n; ++c) {
        if (!inMask[c]) {
            chars.push_back(c);
        }
    }
    // Whether clear piece i stands as shown at chars[j], whole and in one stretch of `now`.
    const auto matches = [&](size_t i, size_t j) {
        const QString& s = pieces_[clear[i]].shown;
        const auto size = static_cast<size_t>(s.size());
        return j + size <= chars.size() && chars[j + size - 1] == chars[j] + size - 1 &&
               QStringView(now).mid(static_cast<qsizetype>(chars[j]), s.size()) == s;
    };
    const auto keep = [&](size_t i, size_t j) { pieceAt[chars[j]] = static_cast<qsizetype>(clear[i]); };
    // The start and the end as shown, then the longest run of pieces left in order between them.
    size_t first = 0;
    size_t from = 0;
    while (first < clear.size() && matches(first, from)) {
        keep(first, from);
        from += static_cast<size_t>(pieces_[clear[first++]].shown.size());
    }
    size_t last = clear.size();
    size_t to = chars.size();
    while (last > first && to >= from + static_cast<size_t>(pieces_[clear[last - 1]].shown.size()) &&
           matches(last - 1, to - static_cast<size_t>(pieces_[clear[last - 1]].shown.size()))) {
        to -= static_cast<size_t>(pieces_[clear[--last]].shown.size());
        keep(last, to);
    }
    const size_t rows = last - first;
    const size_t columns = to - from;
    if ((rows + 1) * (columns + 1) > kMostComparisonCells) {
        return pieceAt;
    }
    // best[i][j]: the most pieces first+i.. and chars from+j.. can have in common, in order.
    std::vector<int> best((rows + 1) * (columns + 1), 0);
    const auto at = [&](size_t i, size_t j) -> int& { return best[i * (columns + 1) + j]; };
    const auto kept = [&](size_t i, size_t j) {
        return j + static_cast<size_t>(pieces_[clear[first + i]].shown.size()) <= columns &&
                       matches(first + i, from + j)
                   ? 1 + at(i + 1, j + static_cast<size_t>(pieces_[clear[first + i]].shown.size()))
                   : -1;
    };
    for (size_t i = rows; i-- > 0;) {
        for (size_t j = columns; j-- > 0;) {
            at(i, j) = std::max({at(i + 1, j), at(i, j + 1), kept(i, j)});
        }
    }
    for (size_t i = 0, j = 0; i < rows && j < columns;) {
        if (kept(i, j) == at(i, j)) {
            keep(first + i, from + j);
            j += static_cast<size_t>(pieces_[clear[first + i]].shown.size());
            ++i;
        } else if (at(i + 1, j) == at(i, j)) {
            ++i;
        } else {
            ++j;
        }
    }
    return pieceAt;
}

ShownDataSource ShownFile1(std::string_view dataSource, int datatype, std::string_view password) {
    return datatype == 4 ? ShownDataSource::Masked(dataSource, password) : ShownDataSource::Path(dataSource);
}

ShownDataSource ShownFile1(const MatchSetting& settings) {
    return ShownFile1(settings.DataSource(), settings.datatype(), settings.Password());
}

} // namespace veltro

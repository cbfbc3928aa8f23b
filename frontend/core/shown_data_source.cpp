#include "frontend/core/shown_data_source.h"

#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "platform/text/secret_text.h"
#include "platform/text/shown_text.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <utility>

namespace veltro {

namespace {

std::string Utf8(QStringView text) {
    return text.toUtf8().toStdString();
}

// `text` appended to `bytes` as UTF-8.
void AppendUtf8(std::string& bytes, QStringView text) {
    if (text.size() > 64) {
        const QByteArray utf8 = text.toUtf8();
        bytes.append(utf8.constData(), static_cast<size_t>(utf8.size()));
        return;
    }
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(text.size()));
    char* out = bytes.data() + at;
    qsizetype ascii = 0;
    for (; ascii < text.size() && text[ascii].unicode() < 0x80; ++ascii) {
        out[ascii] = static_cast<char>(text[ascii].unicode());
    }
    if (ascii < text.size()) {
        bytes.resize(at + static_cast<size_t>(ascii));
        const QByteArray rest = text.mid(ascii).toUtf8();
        bytes.append(rest.constData(), static_cast<size_t>(rest.size()));
    }
}

const QString& Mask() {
    static const QString mask = QString::fromLatin1(text::kPasswordMask);
    return mask;
}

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

// No text of the table of attributes' texts.
constexpr size_t kNoText = ~size_t{0};

} // namespace

QString TypedRefusalMessage(TypedRefusal why, const QString& box, const QString& what) {
    switch (why) {
    case TypedRefusal::NotInCodePage:
        return QStringLiteral("The ") + box + QStringLiteral(" box holds \u201C") + what +
               QStringLiteral("\u201D, a character that this text, kept in the Western Windows code page, "
                              "cannot hold. Please take it out, or type another character in its place.");
    case TypedRefusal::PasswordWithinValueMoved: {
        const QString value = what.isEmpty() ? QStringLiteral("the data source name")
                                             : QStringLiteral("the value of ") + what;
        return QStringLiteral("The ") + box + QStringLiteral(" box shows ") + Mask() +
               QStringLiteral(" where the logon password stands within ") + value +
               QStringLiteral(": those stars stand for it only there, as often as they were shown. Please "
                              "type ") +
               value + QStringLiteral(" again in full, with the password in place of the stars.");
    }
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
        const qsizetype at = shown_.size();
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
                pieces_.push_back({QString(), at, stretches[next].first, stretches[next].second, true});
            }
            pieces_.back().shown += c.shown;
            continue;
        }
        pieces_.push_back({std::move(c.shown), at, static_cast<size_t>(begin + shift),
                           static_cast<size_t>(end + shift), false});
    }
    pieceAt_.resize(static_cast<size_t>(shown_.size()));
    for (size_t k = 0; k < pieces_.size(); ++k) {
        const auto begin = pieceAt_.begin() + pieces_[k].shownBegin;
        std::fill(begin, begin + pieces_[k].shown.size(), k);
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
    size_t tiled = 0;
    for (size_t k = 0; k < pieces_.size(); ++k) {
        const Piece& p = pieces_[k];
        plain_ = plain_ && p.realBegin == tiled && !p.shown.isEmpty();
        tiled = p.realEnd;
        if (!p.mask) {
            clearStars_ += p.shown.count(QLatin1Char('*'));
            const std::string_view bytes =
                std::string_view(real_).substr(p.realBegin, p.realEnd - p.realBegin);
            const bool ascii = p.shown.size() == 1 && p.shown[0].unicode() < 0x80;
            plain_ = plain_ && (ascii ? bytes.size() == 1 &&
                                            bytes[0] == static_cast<char>(p.shown[0].unicode())
                                      : bytes == Utf8(p.shown));
            continue;
        }
        std::fill(inMask.begin() + p.shownBegin, inMask.begin() + p.shownBegin + p.shown.size(), true);
        ShownMask mask{k, {}, text::PasswordKey::Place::Key, {}};
        const text::PasswordKey* key = KeyAt(keys, static_cast<size_t>(p.shownBegin));
        if (key && MaskAlone(structure, key->valueBegin, key->valueEnd)) {
            mask.key = key->name;
            mask.place = key->place;
        }
        // The values begin in the order of their keys.
        for (auto hid = std::lower_bound(realKeys.begin(), realKeys.end(), p.realBegin,
                                         [](const text::PasswordKey& candidate, size_t at) {
                                             return candidate.valueBegin < at;
                                         });
             hid != realKeys.end() && hid->valueBegin < p.realEnd; ++hid) {
            if (hid->valueEnd <= p.realEnd && hid->valueEnd > hid->valueBegin) {
                mask.hid.push_back(
                    {hid->name, hid->place, hid->valueBegin - p.realBegin, hid->valueEnd - p.realBegin});
            }
        }
        plain_ = plain_ && !mask.key.empty();
        masks_.push_back(mask);
    }
    plain_ = plain_ && tiled == real_.size();
    // Its attributes, each standing for the bytes from the ';' before it to the ';' after it: also those the
    // display drops or shows as nothing.
    size_t m = 0;
    for (const text::ConnectionAttribute& attribute : text::ConnectionAttributes(structure)) {
        const size_t begin = attribute.begin;
        const size_t end = attribute.end;
        ShownAttribute a;
        a.begin = static_cast<qsizetype>(begin);
        a.end = static_cast<qsizetype>(end);
        a.realBegin = begin == 0 ? 0 : pieces_[pieceAt_[begin - 1]].realEnd;
        a.realEnd = end == structure.size() ? real_.size() : pieces_[pieceAt_[end]].realBegin;
        for (; m < masks_.size() && pieces_[masks_[m].piece].shownBegin < a.end; ++m) {
            a.masks.push_back(m);
            a.otherMask = a.otherMask || masks_[m].key.empty();
        }
        attributes_.push_back(std::move(a));
    }
    // Those shown with one text, found by its hash.
    size_t tableSize = 1;
    while (tableSize < 2 * attributes_.size()) {
        tableSize *= 2;
    }
    textTable_.assign(tableSize, kNoText);
    for (size_t a = 0; a < attributes_.size(); ++a) {
        const QStringView text =
            QStringView(shown_).mid(attributes_[a].begin, attributes_[a].end - attributes_[a].begin);
        longestAttribute_ = std::max(longestAttribute_, static_cast<size_t>(text.size()));
        const size_t hash = qHash(text);
        const size_t g = SameText(text, hash);
        if (g < sameText_.size()) {
            sameText_[g].push_back(a);
            continue;
        }
        size_t slot = hash & (tableSize - 1);
        while (textTable_[slot] != kNoText) {
            slot = (slot + 1) & (tableSize - 1);
        }
        textTable_[slot] = sameText_.size();
        textHash_.push_back(hash);
        sameText_.push_back({a});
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

size_t ShownDataSource::SameText(QStringView text, size_t hash) const {
    const size_t mask = textTable_.size() - 1;
    for (size_t slot = hash & mask; textTable_[slot] != kNoText; slot = (slot + 1) & mask) {
        const size_t g = textTable_[slot];
        const ShownAttribute& shown = attributes_[sameText_[g].front()];
        if (textHash_[g] == hash && QStringView(shown_).mid(shown.begin, shown.end - shown.begin) == text) {
            return g;
        }
    }
    return sameText_.size();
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

std::optional<std::string> ShownDataSource::OfTyped(const QString& now, TypedRefusal* why,
                                                    QString* what) const {
    Q_UNUSED(what)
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

std::optional<std::string> ShownDataSource::Read(const QString& now, TypedRefusal& why) const {
    const std::string structure = Structure(now);
    const std::vector<text::ConnectionAttribute> attributes = text::ConnectionAttributes(structure);
    const std::vector<text::PasswordKey> keys = text::PasswordKeys(structure, attributes);
    const qsizetype n = now.size();
    const qsizetype maskSize = Mask().size();
    // Why `now` is refused where it keeps some but not all, or more, of the masks of one name and place or
    // of one attribute's text; decided once no other reason is found.
    std::optional<TypedRefusal> refusal;

    // Where each mask of masks_ stands in `now`, -1 where it is gone. A key whose value is the mask alone
    // stands for the k-th mask shown so under a key of its name and place, where `now` keeps as many; under a
    // key that showed none, the stars stand for nothing, which is refused below where they are no characters
    // of a path.
    std::vector<qsizetype> placed(masks_.size(), -1);
    std::vector<size_t> shownIn[kSlots];
    for (size_t m = 0; m < masks_.size(); ++m) {
        if (!masks_[m].key.empty()) {
            shownIn[Slot(masks_[m].key, masks_[m].place)].push_back(m);
        }
    }
    std::vector<qsizetype> keptIn[kSlots];
    for (const text::PasswordKey& key : keys) {
        if (MaskAlone(structure, key.valueBegin, key.valueEnd)) {
            keptIn[Slot(key.name, key.place)].push_back(static_cast<qsizetype>(key.valueBegin));
        }
    }
    std::vector<std::pair<qsizetype, size_t>> keyed;
    for (size_t s = 0; s < kSlots; ++s) {
        if (keptIn[s].size() == shownIn[s].size()) {
            for (size_t k = 0; k < shownIn[s].size(); ++k) {
                placed[shownIn[s][k]] = keptIn[s][k];
                keyed.emplace_back(keptIn[s][k], shownIn[s][k]);
            }
        } else if (!keptIn[s].empty() && !shownIn[s].empty() && !refusal) {
            refusal = keptIn[s].size() < shownIn[s].size() ? TypedRefusal::MaskRemoved
                                                            : TypedRefusal::MaskStandsForNothing;
        }
    }
    std::sort(keyed.begin(), keyed.end());
    // The attributes typed as shown, the k-th of a text for the k-th shown with it. The other masks of such
    // an attribute stand where it stands; where `now` keeps some but not all of the attributes shown with
    // such a text, which one went cannot be told.
    std::vector<qsizetype> asShown(attributes.size(), -1);
    std::vector<size_t> typedWith(sameText_.size(), 0);
    for (size_t k = 0; k < attributes.size() && !plain_; ++k) {
        const size_t begin = attributes[k].begin;
        const size_t end = attributes[k].end;
        if (end - begin > longestAttribute_) {
            continue;
        }
        const QStringView typed =
            QStringView(now).mid(static_cast<qsizetype>(begin), static_cast<qsizetype>(end - begin));
        const size_t group = SameText(typed, qHash(typed));
        if (group == sameText_.size()) {
            continue;
        }
        const std::vector<size_t>& same = sameText_[group];
        const size_t rank = typedWith[group]++;
        if (rank < same.size()) {
            const size_t a = same[rank];
            asShown[k] = static_cast<qsizetype>(a);
            for (const size_t m : attributes_[a].masks) {
                if (masks_[m].key.empty()) {
                    placed[m] = static_cast<qsizetype>(begin) + pieces_[masks_[m].piece].shownBegin -
                                attributes_[a].begin;
                }
            }
        }
    }
    for (size_t g = 0; g < sameText_.size() && !refusal; ++g) {
        if (typedWith[g] > 0 && typedWith[g] < sameText_[g].size() &&
            attributes_[sameText_[g].front()].otherMask) {
            refusal = TypedRefusal::MaskRemoved;
        }
    }

    // What `now` stands for, attribute by attribute.
    std::string taken;
    // Where the bytes of each mask placed stand in `taken`.
    std::vector<std::optional<std::pair<size_t, size_t>>> hidden(masks_.size());
    const auto appendMask = [&](size_t m) {
        const Piece& p = pieces_[masks_[m].piece];
        hidden[m] = std::pair<size_t, size_t>(taken.size(), taken.size() + p.realEnd - p.realBegin);
        taken.append(real_, p.realBegin, p.realEnd - p.realBegin);
    };
    // The mask placed under the key whose value begins at `at`, if any; asked in the order of `now`.
    size_t nextKeyed = 0;
    const auto keyedAt = [&](qsizetype at) -> std::optional<size_t> {
        while (nextKeyed < keyed.size() && keyed[nextKeyed].first < at) {
            ++nextKeyed;
        }
        if (nextKeyed < keyed.size() && keyed[nextKeyed].first == at) {
            return keyed[nextKeyed].second;
        }
        return std::nullopt;
    };
    // The start and the end of `now` left as shown: the character shown that each character there was left
    // as, else -1.
    const qsizetype m = shown_.size();
    qsizetype same = 0;
    qsizetype sameEnd = 0;
    while (!plain_ && same < n && same < m && now[same] == shown_[same]) {
        ++same;
    }
    while (!plain_ && sameEnd < n - same && sameEnd < m - same &&
           now[n - 1 - sameEnd] == shown_[m - 1 - sameEnd]) {
        ++sameEnd;
    }
    const auto shownAt = [&](qsizetype j) -> qsizetype {
        return j < same ? j : j >= n - sameEnd ? j - n + m : -1;
    };
    // Typed text: each character its UTF-8, from `typedFrom` on.
    qsizetype typedFrom = 0;
    const auto typedTo = [&](qsizetype to) {
        AppendUtf8(taken, QStringView(now).mid(typedFrom, to - typedFrom));
    };
    for (size_t k = 0; k < attributes.size(); ++k) {
        const auto begin = static_cast<qsizetype>(attributes[k].begin);
        const auto end = static_cast<qsizetype>(attributes[k].end);
        if (asShown[k] >= 0) {
            // Its bytes as shown, a key's mask standing for the mask placed under it.
            typedTo(begin);
            const ShownAttribute& a = attributes_[static_cast<size_t>(asShown[k])];
            size_t from = a.realBegin;
            for (const size_t mask : a.masks) {
                const Piece& p = pieces_[masks_[mask].piece];
                taken.append(real_, from, p.realBegin - from);
                from = p.realEnd;
                if (masks_[mask].key.empty()) {
                    appendMask(mask);
                } else if (const auto under = keyedAt(begin + p.shownBegin - a.begin)) {
                    appendMask(*under);
                } else {
                    taken += text::kPasswordMask;
                }
            }
            taken.append(real_, from, a.realEnd - from);
            typedFrom = end;
            continue;
        }
        // Typed but a key's mask, and a character shown in the clear in the start or the end left as shown,
        // which keeps its bytes (with those of the characters shown as nothing after it, where the character
        // after it is kept too).
        for (qsizetype j = begin; j < end;) {
            if (const auto under = keyedAt(j)) {
                typedTo(j);
                appendMask(*under);
                j += maskSize;
                typedFrom = j;
                continue;
            }
            const qsizetype s = shownAt(j);
            if (s >= 0) {
                const Piece& p = pieces_[pieceAt_[static_cast<size_t>(s)]];
                const qsizetype size = p.shown.size();
                if (!p.mask && p.shownBegin == s && j + size <= end &&
                    shownAt(j + size - 1) == s + size - 1) {
                    typedTo(j);
                    const bool nextKept = j + size < end && s + size < m && shownAt(j + size) == s + size;
                    const size_t to =
                        nextKept ? pieces_[pieceAt_[static_cast<size_t>(s + size)]].realBegin : p.realEnd;
                    taken.append(real_, p.realBegin, to - p.realBegin);
                    j += size;
                    typedFrom = j;
                    continue;
                }
            } else {
                // Between the start and the end left as shown, typed up to the next key's mask.
                qsizetype next = std::min(end, n - sameEnd);
                if (nextKeyed < keyed.size()) {
                    next = std::min(next, keyed[nextKeyed].first);
                }
                j = std::max(j + 1, next);
                continue;
            }
            ++j;
        }
    }
    typedTo(n);

    // Masked again, the text hides what each mask stands for as a stretch of its own, blanks typed after it
    // aside: no brace it hides takes in what stands beside it, and it shows nowhere.
    const std::vector<text::PasswordKey> takenKeys = text::PasswordKeys(taken);
    const auto stretches = text::PasswordStretches(taken, password_, takenKeys);
    const auto blanks = [&taken](size_t from, size_t to) {
        return std::all_of(taken.begin() + static_cast<ptrdiff_t>(from),
                           taken.begin() + static_cast<ptrdiff_t>(to), IsBlank);
    };
    std::vector<bool> ofMask(stretches.size(), false);
    for (size_t mask = 0; mask < masks_.size(); ++mask) {
        if (placed[mask] < 0) {
            continue;
        }
        if (!hidden[mask]) {
            // Placed under a key whose stars the box showed in the clear: they stand for nothing it hid.
            why = TypedRefusal::MaskStandsForNothing;
            return std::nullopt;
        }
        const auto [begin, end] = *hidden[mask];
        const auto s = std::upper_bound(stretches.begin(), stretches.end(), begin,
                                        [](size_t at, const auto& stretch) { return at < stretch.first; });
        if (s == stretches.begin() || std::prev(s)->first != begin || std::prev(s)->second < end ||
            !blanks(end, std::prev(s)->second)) {
            // Hidden whole, with more beside it; else it would show, where it hides no password.
            const bool whole = s != stretches.begin() && std::prev(s)->second >= end;
            why = whole ? TypedRefusal::ValueChanged : TypedRefusal::MaskStandsForNothing;
            return std::nullopt;
        }
        ofMask[static_cast<size_t>(std::prev(s) - stretches.begin())] = true;
    }
    // Any other stretch hides only what was typed: no key shown in the clear with its '=', no mask beside
    // other text.
    const auto maskBytes = static_cast<size_t>(maskSize);
    for (size_t k = 0; k < stretches.size(); ++k) {
        if (ofMask[k]) {
            continue;
        }
        const size_t begin = stretches[k].first;
        const size_t end = stretches[k].second;
        for (size_t e = taken.find('=', begin); e < end; e = taken.find('=', e + 1)) {
            size_t name = e;
            while (name > begin && IsBlank(taken[name - 1])) {
                --name;
            }
            const auto shownInTheClear = [&taken, begin, name](const std::string& key) {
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
        if (end - begin != maskBytes && stars != std::string::npos && stars + maskBytes <= end) {
            why = TypedRefusal::ValueChanged;
            return std::nullopt;
        }
    }
    // Each key's password a mask hid stays the value of a key of that name and place, as a driver reads the
    // text (blanks after it aside where it ends the mask): never, say, the value of a key within another's
    // value where a brace the mask hid closes otherwise.
    for (size_t mask = 0; mask < masks_.size(); ++mask) {
        if (placed[mask] < 0) {
            continue;
        }
        const auto [begin, end] = *hidden[mask];
        for (const HiddenKey& hid : masks_[mask].hid) {
            const text::PasswordKey* key = KeyAt(takenKeys, begin + hid.valueBegin);
            const size_t valueEnd = begin + hid.valueEnd;
            if (!key || key->name != hid.name || key->place != hid.place || key->valueEnd < valueEnd ||
                (key->valueEnd > valueEnd && (valueEnd != end || !blanks(end, key->valueEnd)))) {
                why = TypedRefusal::MaskStandsForNothing;
                return std::nullopt;
            }
        }
    }
    if (refusal) {
        why = *refusal;
        return std::nullopt;
    }
    // A data source that gives the mask itself as a password hides no password the box could stand for.
    if (dataSource_ && text::GivesMaskAsPassword(taken, takenKeys)) {
        why = TypedRefusal::MaskStandsForNothing;
        return std::nullopt;
    }

    // The stars from each character on, and those outside the masks that stand for a password.
    std::vector<bool> inMask(static_cast<size_t>(n), false);
    for (const qsizetype p : placed) {
        if (p >= 0) {
            std::fill(inMask.begin() + p, inMask.begin() + p + maskSize, true);
        }
    }
    const bool gone = std::find(placed.begin(), placed.end(), -1) != placed.end();
    std::vector<size_t> stars(static_cast<size_t>(n) + 1, 0);
    size_t starsOutside = 0;
    size_t outside = 0;
    bool maskOutside = false;
    for (size_t i = static_cast<size_t>(n); i-- > 0;) {
        if (structure[i] == '*') {
            stars[i] = stars[i + 1] + 1;
            outside = inMask[i] ? 0 : outside + 1;
            starsOutside += inMask[i] ? 0 : 1;
            maskOutside = maskOutside || outside >= maskBytes;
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
        if (starsAlone || 2 * (static_cast<qsizetype>(starsOutside) - clearStars_) > maskSize) {
            why = TypedRefusal::MaskCutInto;
            return std::nullopt;
        }
    }
    return taken;
}

ShownDataSource ShownFile1(std::string_view dataSource, int datatype, std::string_view password) {
    return datatype == 4 ? ShownDataSource::Masked(dataSource, password) : ShownDataSource::Path(dataSource);
}

ShownDataSource ShownFile1(const MatchSetting& settings) {
    return ShownFile1(settings.DataSource(), settings.datatype(), settings.Password());
}

} // namespace veltro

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

// Whether [from, to) of `text` holds blanks alone.
bool Blanks(std::string_view text, size_t from, size_t to) {
    return std::all_of(text.begin() + static_cast<ptrdiff_t>(from), text.begin() + static_cast<ptrdiff_t>(to),
                       IsBlank);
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

// Where the '=' of a password key of `structure` stands.
size_t EqualsOf(std::string_view structure, const text::PasswordKey& key) {
    return structure.find('=', key.keyBegin + key.name.size());
}

// The slot of a password key's name and place, one for each of the six: a third of it tells the name.
size_t Slot(std::string_view name, text::PasswordKey::Place place) {
    return (name == "pwd" ? 0 : 3) + static_cast<size_t>(place);
}
constexpr size_t kSlots = 6;

// The key of `attribute` of `text` as it stands there.
QString ShownKey(const QString& text, const text::ConnectionAttribute& attribute) {
    return text.mid(static_cast<qsizetype>(attribute.keyBegin),
                    static_cast<qsizetype>(attribute.keyEnd - attribute.keyBegin));
}

// How a character nobody sees shows, where it is one: nothing, a blank, or a mark on the one before it.
std::optional<QString> Unseen(const QString& character) {
    const char32_t code = character.toUcs4().value(0);
    switch (QChar::category(code)) {
    case QChar::Separator_Space:
        return QStringLiteral("a blank");
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return QStringLiteral("a mark shown on the character before it");
    default:
        break;
    }
    if (QChar::isPrint(code)) {
        return std::nullopt;
    }
    return QStringLiteral("a character shown as nothing");
}

// "U+FEFF" of the first character of `character`.
QString CodePoint(const QString& character) {
    return QStringLiteral("U+%1").arg(character.toUcs4().value(0), 4, 16, QLatin1Char('0')).toUpper();
}

// Where text that follows `before` stands in a box: right after the last characters of `before`.
QString After(const QString& before) {
    constexpr qsizetype kShown = 16;
    if (before.isEmpty()) {
        return QStringLiteral("at the start of the text");
    }
    qsizetype from = std::max<qsizetype>(0, before.size() - kShown);
    if (from > 0 && before[from].isLowSurrogate()) {
        ++from;
    }
    return QStringLiteral("right after \u201C") + (from > 0 ? QStringLiteral("\u2026") : QString()) +
           before.mid(from) + QStringLiteral("\u201D");
}

// The value of the attribute of key `key` as a message names it.
QString ValueOf(const QString& key) {
    return key.isEmpty() ? QStringLiteral("the data source name") : QStringLiteral("the value of ") + key;
}

// A password key as a message names it: "PWD", or "the second PWD" where the box shows more than one key of
// that name and `rank` tells which.
QString KeyNamed(const QString& key, size_t rank) {
    if (rank == 0) {
        return key;
    }
    static const char* const kWords[] = {"first", "second",  "third",  "fourth", "fifth",
                                         "sixth", "seventh", "eighth", "ninth",  "tenth"};
    QString ordinal;
    if (rank <= std::size(kWords)) {
        ordinal = QString::fromLatin1(kWords[rank - 1]);
    } else {
        const size_t tens = rank % 100;
        const size_t ones = rank % 10;
        const char* suffix = tens >= 11 && tens <= 13 ? "th"
                             : ones == 1              ? "st"
                             : ones == 2              ? "nd"
                             : ones == 3              ? "rd"
                                                      : "th";
        ordinal = QString::number(rank) + QString::fromLatin1(suffix);
    }
    return QStringLiteral("the ") + ordinal + QStringLiteral(" ") + key;
}

// Where the stars a refusal tells of stand, as a message says it: " under the second PWD", " within the
// value of UID", " after the value of the first PWD"; nothing where the box cannot tell.
QString StandingAt(const TypedRefused& refused) {
    if (!refused.what.isEmpty()) {
        return QStringLiteral(" under ") + KeyNamed(refused.what, refused.whatRank);
    }
    if (!refused.where) {
        return QString();
    }
    return (refused.after ? QStringLiteral(" after ") : QStringLiteral(" within ")) +
           (refused.where->isEmpty()
                ? ValueOf(QString())
                : QStringLiteral("the value of ") + KeyNamed(*refused.where, refused.whereRank));
}

} // namespace

QString TypedRefusalMessage(const TypedRefused& refused, const QString& box) {
    const QString& what = refused.what;
    switch (refused.why) {
    case TypedRefusal::NotInCodePage:
        if (const std::optional<QString> unseen = Unseen(what)) {
            return QStringLiteral("The ") + box + QStringLiteral(" box holds ") + CodePoint(what) +
                   QStringLiteral(", ") + *unseen + QStringLiteral(", ") +
                   After(refused.where.value_or(QString())) +
                   QStringLiteral(
                       ": this text, kept in the Western Windows code page, cannot hold it. Please "
                       "take it out.");
        }
        return QStringLiteral("The ") + box + QStringLiteral(" box holds \u201C") + what +
               QStringLiteral("\u201D, a character that this text, kept in the Western Windows code page, "
                              "cannot hold. Please take it out, or type another character in its place.");
    case TypedRefusal::PasswordWithinValueMoved:
        if (refused.where) {
            return QStringLiteral("The ") + box + QStringLiteral(" box shows ") + Mask() +
                   QStringLiteral(" within ") + ValueOf(*refused.where) +
                   QStringLiteral(", but those stars stand for the logon password only within ") +
                   ValueOf(what) +
                   QStringLiteral(", where they were shown, and the box no longer shows that. Please type ") +
                   ValueOf(*refused.where) +
                   QStringLiteral(" again in full, with the password in place of the stars.");
        }
        return QStringLiteral("The ") + box + QStringLiteral(" box shows ") + Mask() +
               QStringLiteral(" where the logon password stands within ") + ValueOf(what) +
               QStringLiteral(": those stars stand for it only there, as often as they were shown. Please "
                              "type ") +
               ValueOf(what) + QStringLiteral(" again in full, with the password in place of the stars.");
    case TypedRefusal::WithinValueRemoved: {
        const QString values = what.isEmpty() ? QStringLiteral("more than one data source name")
                                              : QStringLiteral("the values of more than one ") + what;
        const QString each = what.isEmpty() ? QStringLiteral("each data source name")
                                            : QStringLiteral("the value of each ") + what;
        return QStringLiteral("The ") + box + QStringLiteral(" box showed ") + Mask() +
               QStringLiteral(" where the logon password stands within ") + values +
               QStringLiteral(", and not all of them are left: which one went cannot be told. Please type ") +
               each + QStringLiteral(" that stays again in full, with the password in place of the stars.");
    }
    case TypedRefusal::MaskRemoved: {
        const QString key = KeyNamed(what, refused.whatRank);
        const QString under = what.isEmpty() ? QString() : QStringLiteral(" under ") + key;
        return QStringLiteral("The ") + box + QStringLiteral(" box showed more than one password as ") +
               Mask() + QStringLiteral(", and not all of them are left: which one the ") + Mask() + under +
               QStringLiteral(" stands for cannot be told. Please type the password") +
               (what.isEmpty() ? QString() : QStringLiteral(" of ") + key) +
               QStringLiteral(" in place of the stars.");
    }
    case TypedRefusal::MaskUnderAnotherKey: {
        const QString key = KeyNamed(what, refused.whatRank);
        return QStringLiteral("The ") + box + QStringLiteral(" box shows ") + Mask() +
               QStringLiteral(" under ") + key +
               QStringLiteral(", but those stars stand for the password it showed under ") +
               KeyNamed(refused.where.value_or(QString()), refused.whereRank) +
               QStringLiteral(". Please type the password of ") + key +
               QStringLiteral(" in place of the stars.");
    }
    case TypedRefusal::MaskOutsideItsKey: {
        // The key to put them back under, as the box now shows it; where it no longer shows that key but
        // others of its name, the message names none.
        const QString shownKey = KeyNamed(refused.where.value_or(QString()), refused.whereRank);
        return QStringLiteral("The ") + box + QStringLiteral(" box shows ") + Mask() +
               QStringLiteral(
                   " where no password key stands, but those stars stand for the password it showed "
                   "under ") +
               shownKey + QStringLiteral(". Please ") +
               (what.isEmpty() ? QString()
                               : QStringLiteral("put them back as the value of ") +
                                     KeyNamed(what, refused.whatRank) + QStringLiteral(", or ")) +
               QStringLiteral("type in their place what belongs there.");
    }
    case TypedRefusal::LogonPasswordUnderKey: {
        const QString key = KeyNamed(what, refused.whatRank);
        return QStringLiteral("The ") + box + QStringLiteral(" box shows ") + Mask() +
               QStringLiteral(" under ") + key +
               QStringLiteral(", but those stars stand for the logon password, which it showed within ") +
               ValueOf(refused.where.value_or(QString())) + QStringLiteral(". Please type the password of ") +
               key + QStringLiteral(" in place of the stars.");
    }
    case TypedRefusal::MaskCutInto: {
        const QString at = StandingAt(refused);
        return QStringLiteral("The ") + box + QStringLiteral(" box showed a password as ") + Mask() +
               QStringLiteral(", and stars are left") +
               (at.isEmpty() ? QStringLiteral(" where it stood") : at) +
               QStringLiteral(" without the whole mask. Please type the "
                              "whole password in place of the stars, or put the ") +
               Mask() + QStringLiteral(" back as it was.");
    }
    case TypedRefusal::ValueChanged:
        return QStringLiteral("The ") + box + QStringLiteral(" box shows ") + Mask() + StandingAt(refused) +
               QStringLiteral(
                   " where a password is hidden, but the text beside the stars would become part of "
                   "that password. Please type the whole password in place of the stars, or take "
                   "out what stands beside them.");
    case TypedRefusal::MaskEndRemoved:
        return QStringLiteral("The ") + box + QStringLiteral(" box shows ") + Mask() + StandingAt(refused) +
               QStringLiteral(
                   " where a password is hidden, but the ; that ended it is gone, and the text after "
                   "the stars would become part of that password. Please put back the ; after the "
                   "stars, or type the whole password in place of them.");
    case TypedRefusal::ClearTextHidden:
        return QStringLiteral("Text the ") + box +
               QStringLiteral(" box shows in the clear would become part of a password and be hidden. Please "
                              "put back the ; that ends the password before that text.");
    case TypedRefusal::ClearTextJoined:
        return QStringLiteral("Text the ") + box +
               QStringLiteral(" box shows in the clear would become part of a password and be hidden. Please "
                              "end the password before that text, or take out what was typed before it.");
    case TypedRefusal::PasswordKeyWithin:
        return QStringLiteral("The ") + box +
               QStringLiteral(
                   " box holds a password key (PWD= or PASSWORD=) typed within another key or "
                   "value: the text after it would be hidden as a password. Please type a ; before "
                   "the password key, or take it out.");
    case TypedRefusal::MaskStandsForNothing:
        break;
    }
    return QStringLiteral("The data source holds ") + Mask() + StandingAt(refused) +
           QStringLiteral(" in place of a password. Please type the password itself into the ") + box +
           QStringLiteral(" box, in place of the stars.");
}

QString TypedRefusalMessage(TypedRefusal why, const QString& box, const QString& what) {
    TypedRefused refused;
    refused.why = why;
    refused.what = what;
    return TypedRefusalMessage(refused, box);
}

ShownDataSource::ShownDataSource(std::string_view real, std::string_view password, bool dataSource,
                                 bool masks)
    : real_(real), password_(password), dataSource_(dataSource) {
    // A byte-order mark in front of a text shown as UTF-8 is not shown: it stays in front of whatever is
    // typed, and the text after it is read alone.
    std::string_view body = real_;
    std::vector<text::PasswordKey> realKeys;
    std::vector<std::pair<size_t, size_t>> stretches;
    std::string masked;
    const auto mask = [&] {
        realKeys = text::PasswordKeys(body);
        if (masks) {
            stretches = text::PasswordStretches(body, password_, realKeys);
        }
        masked = text::WithStretchesMasked(body, stretches);
    };
    const std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (body.substr(0, byteOrderMark.size()) == byteOrderMark) {
        body.remove_prefix(byteOrderMark.size());
        mask();
        if (text::IsUtf8(masked)) {
            bom_ = byteOrderMark.size();
        } else {
            body = real_;
        }
    }
    if (bom_ == 0) {
        mask();
    }
    const std::string shownBytes = real_.substr(0, bom_) + masked;
    utf8_ = ShownEncodingOf(shownBytes) == ShownEncoding::Utf8;
    shown_ = DisplayText(shownBytes);
    givesMask_ = dataSource_ && text::GivesMaskAsPassword(body, realKeys);

    // Where each mask begins in the shown text: in UTF-16 units, a character a byte in the code page.
    size_t counted = 0;
    qsizetype units = 0;
    const auto shownAt = [&](size_t byte) {
        for (; counted < byte; ++counted) {
            const auto b = static_cast<unsigned char>(masked[counted]);
            units += !utf8_ || (b & 0xC0) != 0x80 ? 1 : 0;
            units += utf8_ && b >= 0xF0 ? 1 : 0;
        }
        return units;
    };
    const std::string structure = Structure(shown_);
    const std::vector<text::PasswordKey> keys = text::PasswordKeys(structure);
    static_assert(std::tuple_size_v<decltype(keysShown_)> == kSlots);
    // Each key's rank among the keys of its name and place.
    std::vector<size_t> keyRanks;
    keyRanks.reserve(keys.size());
    for (const text::PasswordKey& key : keys) {
        const size_t slot = Slot(key.name, key.place);
        keyRanks.push_back(keysShown_[slot]++);
        shownKeyPlaces_.emplace(static_cast<qsizetype>(EqualsOf(structure, key)),
                                std::pair{slot, keyRanks.back()});
    }
    const qsizetype maskSize = Mask().size();
    std::vector<bool> inMask(structure.size(), false);
    size_t shift = 0;
    for (const auto& [begin, end] : stretches) {
        ShownMask m;
        m.shownBegin = shownAt(begin - shift);
        shift += end - begin - static_cast<size_t>(maskSize);
        m.realBegin = begin;
        m.realEnd = end;
        std::fill(inMask.begin() + m.shownBegin, inMask.begin() + m.shownBegin + maskSize, true);
        const text::PasswordKey* key = KeyAt(keys, static_cast<size_t>(m.shownBegin));
        if (key) {
            m.valueOf.emplace(Slot(key->name, key->place), keyRanks[static_cast<size_t>(key - keys.data())]);
            m.shownKeyName =
                shown_.mid(static_cast<qsizetype>(key->keyBegin), static_cast<qsizetype>(key->name.size()));
            m.shownEquals = static_cast<qsizetype>(EqualsOf(structure, *key));
            if (MaskAlone(structure, key->valueBegin, key->valueEnd)) {
                m.key = key->name;
                m.place = key->place;
            }
        }
        // The values begin in the order of their keys.
        for (auto hid = std::lower_bound(
                 realKeys.begin(), realKeys.end(), begin,
                 [](const text::PasswordKey&candidate, size_t at) { return candidate.valueBegin < at; });
             hid != realKeys.end() && hid->valueBegin < end; ++hid) {
            if (hid->valueEnd <= end && hid->valueEnd > hid->valueBegin) {
                m.hid.push_back({hid->name, hid->place, hid->valueBegin - begin, hid->valueEnd - begin});
            }
        }
        masks_.push_back(std::move(m));
    }
    clearStars_ = shown_.count(QLatin1Char('*')) - static_cast<qsizetype>(masks_.size()) * maskSize;

    // The masks that are no key's whole value, by the attribute they stand in.
    std::map<AttributeKey, size_t> ranks;
    size_t m = 0;
    for (const text::ConnectionAttribute& attribute : text::ConnectionAttributes(structure)) {
        const AttributeKey key = KeyOf(shown_, attribute);
        const size_t rank = ranks[key]++;
        if (key.hasEquals) {
            shownAttributePlaces_.emplace(static_cast<qsizetype>(attribute.equals), std::pair{key, rank});
        }
        for (; m < masks_.size() && masks_[m].shownBegin < static_cast<qsizetype>(attribute.end); ++m) {
            if (masks_[m].key.empty()) {
                WithinValue& within = withinValues_[{key, rank}];
                within.shownKey = key.hasEquals ? ShownKey(shown_, attribute) : QString();
                within.shownEquals = key.hasEquals ? static_cast<qsizetype>(attribute.equals) : -1;
                within.masks.push_back(m);
                masks_[m].valueKey = within.shownKey;
                masks_[m].valueKeyHasEquals = key.hasEquals;
            }
        }
    }
    // The attribute each of them stood in as a driver reads the data source, and its rank among those of its
    // key.
    std::map<RealKey, size_t> realRanks;
    size_t w = 0;
    for (const text::ConnectionAttribute& attribute : text::ConnectionAttributes(body)) {
        RealKey key = RealKeyOf(body, attribute);
        const size_t rank = realRanks[key]++;
        for (; w < masks_.size() && masks_[w].realBegin < attribute.end + 1; ++w) {
            masks_[w].realKey = key;
            masks_[w].realRank = rank;
        }
    }
    // Of keys with masks within values of more than one attribute, how many attributes show the key.
    std::map<AttributeKey, size_t> holding;
    for (const auto& [where, within] : withinValues_) {
        ++holding[where.first];
    }
    for (auto& [where, within] : withinValues_) {
        within.attributesOfKey = holding[where.first] > 1 ? ranks[where.first] : 1;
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

ShownDataSource::RealKey ShownDataSource::RealKeyOf(std::string_view text,
                                                    const text::ConnectionAttribute& attribute) {
    if (attribute.equals >= attribute.end) {
        return {};
    }
    std::string name(text.substr(attribute.keyBegin, attribute.keyEnd - attribute.keyBegin));
    std::transform(name.begin(), name.end(), name.begin(), Lower);
    return {true, std::move(name)};
}

ShownDataSource::AttributeKey ShownDataSource::KeyOf(const QString& text,
                                                     const text::ConnectionAttribute& attribute) {
    if (attribute.equals >= attribute.end) {
        return {};
    }
    return {true, ShownKey(text, attribute).toLower()};
}

QString ShownDataSource::ShownKeyAt(const QString& text,
                                    const std::vector<text::ConnectionAttribute>& attributes, size_t at) {
    const auto in = std::upper_bound(
        attributes.begin(), attributes.end(), at,
        [](size_t begin, const text::ConnectionAttribute& attribute) { return begin < attribute.begin; });
    if (in == attributes.begin() || std::prev(in)->equals >= std::prev(in)->end) {
        return QString();
    }
    return ShownKey(text, *std::prev(in));
}

ShownDataSource ShownDataSource::Masked(std::string_view dataSource, std::string_view password) {
    return ShownDataSource(dataSource, password, true);
}

ShownDataSource ShownDataSource::Path(std::string_view path) {
    return ShownDataSource(path, {}, false);
}

ShownDataSource ShownDataSource::Listed(std::string_view name) {
    return ShownDataSource(name, {}, true, false);
}

std::string ShownDataSource::Of(const QString& now) const {
    return now == shown_ ? real_ : Utf8(now);
}

std::optional<std::string> ShownDataSource::OfTyped(const QString& now, TypedRefused* refused,
                                                    const std::vector<qsizetype>* origins) const {
    TypedRefused why;
    std::optional<std::string> taken;
    // Origins that do not fit `now` and the text shown tell nothing.
    if (origins && origins->size() != static_cast<size_t>(now.size())) {
        origins = nullptr;
    }
    for (qsizetype i = 0; origins && i < now.size(); ++i) {
        const qsizetype o = (*origins)[static_cast<size_t>(i)];
        if (o >= shown_.size() || (o >= 0 && shown_[o] != now[i])) {
            origins = nullptr;
        }
    }
    // The byte-order mark stays in front of what is left of the text shown: not alone, nor in front of the
    // registrar's own text.
    const bool keeps = !now.isEmpty() && (!origins || std::any_of(origins->begin(), origins->end(),
                                                                  [](qsizetype o) { return o >= 0; }));
    // The text shown stands for what it was shown, also typed anew in full, where the box tells no character
    // of it moved or copied: else its masks may stand in each other's places, and it is read as any other.
    bool asShown = now == shown_;
    for (qsizetype i = 0; asShown && origins && i < now.size(); ++i) {
        const qsizetype o = (*origins)[static_cast<size_t>(i)];
        asShown = o < 0 || o == i;
    }
    if (!asShown) {
        taken = Read(now, origins, keeps, why);
    } else if (!givesMask_) {
        taken = real_.substr(keeps ? 0 : bom_);
    }
    if (!taken && refused) {
        *refused = std::move(why);
    }
    return taken;
}

// What OfTyped reads of a text other than the one shown, step by step.
struct ShownDataSource::Reading {
    const QString& now;
    // `now` a byte a character (Structure), its attributes and its password keys.
    std::string structure;
    std::vector<text::ConnectionAttribute> attributes;
    std::vector<text::PasswordKey> keys;
    // A mask placed: where its stars stand in `now`, whether the origins tell them as that mask's, for a mask
    // within a value the key of the attribute of `now` it stands in (as shown there), and where the bytes it
    // stands for stand in `taken` (Encode). A mask the box copied may be placed more than once.
    struct Placed {
        size_t mask = 0;
        qsizetype at = 0;
        bool told = false;
        // Whether the origins tell the place: the stars, or the '=' of the attribute they stand in.
        bool placeTold = false;
        QString key;
        std::pair<size_t, size_t> hidden;
    };
    // The masks placed, in the order of their places once the text is encoded; how many times each mask of
    // masks_ is placed (none where it is gone), and whether the origins tell a run of its stars anywhere in
    // `now`; where the runs the origins tell and the masks placed as a key's whole value stand, in order.
    std::vector<Placed> placed;
    struct PlacedBefore {
        bool operator()(const Placed& p, qsizetype at) const { return p.at < at; }
        bool operator()(qsizetype at, const Placed& p) const { return at < p.at; }
    };
    std::vector<size_t> copies;
    std::vector<bool> toldAnywhere;
    std::vector<qsizetype> runs;
    // The masks the origins tell where they cannot stand for their password, and where they stand.
    std::vector<std::pair<size_t, qsizetype>> misplaced;
    // The '=' of the text shown that the origins tell left in `now`, in order.
    std::vector<qsizetype> equalsLeft;
    // Why `now` is refused where a key's value of the mask alone stands where no mask was shown; decided
    // once no other reason is found.
    std::optional<TypedRefused> refusal;
    // What `now` stands for, without the byte-order mark in front.
    std::string taken;
    // Where each piece of `taken` begins there and in `now`: the text typed or left between the masks
    // placed, and each mask.
    struct Piece {
        size_t taken;
        qsizetype now;
        bool mask;
    };
    std::vector<Piece> pieces;
    // `taken` masked again: its password keys, the stretches the masking hides, and those that hide a mask.
    std::vector<text::PasswordKey> takenKeys;
    std::vector<std::pair<size_t, size_t>> stretches;
    std::vector<bool> ofMask;
    // What each unit of `now` was left as, if the box tells (OfTyped).
    const std::vector<qsizetype>* origins = nullptr;
    // The encoding `now` is stored in: the text shown's, or UTF-8 where it was typed anew in full.
    ShownEncoding encoding = ShownEncoding::Utf8;
    TypedRefused refused;

    explicit Reading(const QString& text) : now(text), structure(Structure(text)) {}

    bool Refuse(TypedRefusal reason, QString what = {}, std::optional<QString> where = std::nullopt) {
        refused = TypedRefused();
        refused.why = reason;
        refused.what = std::move(what);
        refused.where = std::move(where);
        return false;
    }
    bool Refuse(TypedRefused reason) {
        refused = std::move(reason);
        return false;
    }
};

std::optional<std::string> ShownDataSource::Read(const QString& now, const std::vector<qsizetype>* origins,
                                                 bool keeps, TypedRefused& refused) const {
    Reading r(now);
    r.origins = origins;
    r.encoding = utf8_ || !keeps ? ShownEncoding::Utf8 : ShownEncoding::Windows1252;
    r.attributes = text::ConnectionAttributes(r.structure);
    r.keys = text::PasswordKeys(r.structure, r.attributes);
    r.copies.assign(masks_.size(), 0);
    r.toldAnywhere.assign(masks_.size(), false);
    TellMasksLeft(r);
    for (qsizetype i = 0; origins && i < now.size(); ++i) {
        if (const qsizetype o = (*origins)[static_cast<size_t>(i)];
            o >= 0 && r.structure[static_cast<size_t>(i)] == '=') {
            r.equalsLeft.push_back(o);
        }
    }
    std::sort(r.equalsLeft.begin(), r.equalsLeft.end());
    // Every character must have a byte in the text's encoding; the keys' masks are placed, then those within
    // values, and the text is encoded. Read again, each mask must hide its password alone, nothing shown in
    // the clear may be hidden, each password must stay under a key of its name and place and each value's
    // under its attribute's key, and no stars of a mask may be left elsewhere.
    const bool read = FitsTheCodePage(r) && KeepsToldMasksUnderTheirKeys(r) && PlaceKeysMasks(r) &&
                      PlaceMasksWithinValues(r) && Encode(r) && HidesEachMaskAlone(r) &&
                      HidesNothingShownInTheClear(r) && KeepsEachKeysPassword(r) &&
                      KeepsEachValueUnderItsKey(r) && LeavesNoStrayStars(r);
    if (!read) {
        refused = std::move(r.refused);
        return std::nullopt;
    }
    // The byte-order mark stays in front of what is left of the text shown: not alone, nor in front of the
    // registrar's own text.
    if (keeps && !r.taken.empty()) {
        r.taken.insert(0, real_, 0, bom_);
    }
    return std::move(r.taken);
}

bool ShownDataSource::FitsTheCodePage(Reading& r) const {
    // In a text kept in the Western Windows code page, every character must have a byte there.
    const qsizetype at = FirstUnstorable(r.now, r.encoding);
    if (at < 0) {
        return true;
    }
    const qsizetype size = r.now[at].isHighSurrogate() && at + 1 < r.now.size() ? 2 : 1;
    return r.Refuse(TypedRefusal::NotInCodePage, r.now.mid(at, size), r.now.left(at));
}

void ShownDataSource::TellMasksLeft(Reading& r) const {
    // A run of eight stars whose origins are one mask's stars in order, with no other star beside it, is
    // that mask left as shown, wherever it stands now: every copy of it the box made too.
    if (!r.origins) {
        return;
    }
    const std::vector<qsizetype>& origins = *r.origins;
    const qsizetype n = r.now.size();
    const qsizetype maskSize = Mask().size();
    // The mask whose stars begin at each unit of the text shown, if any.
    std::vector<qsizetype> maskOf(static_cast<size_t>(shown_.size()), -1);
    for (size_t m = 0; m < masks_.size(); ++m) {
        maskOf[static_cast<size_t>(masks_[m].shownBegin)] = static_cast<qsizetype>(m);
    }
    for (qsizetype at = 0; at + maskSize <= n; ++at) {
        const qsizetype shownBegin = origins[static_cast<size_t>(at)];
        if (shownBegin < 0 || maskOf[static_cast<size_t>(shownBegin)] < 0 ||
            (at > 0 && r.structure[static_cast<size_t>(at - 1)] == '*') ||
            (at + maskSize < n && r.structure[static_cast<size_t>(at + maskSize)] == '*')) {
            continue;
        }
        bool whole = true;
        for (qsizetype k = 1; k < maskSize && whole; ++k) {
            whole = origins[static_cast<size_t>(at + k)] == shownBegin + k;
        }
        if (!whole) {
            continue;
        }
        // A mask shown at the start of a password key's value stands at the start of the value of a key of
        // that name and place (a key's mask as its whole value); one shown elsewhere within a value stands
        // within a value of an attribute of the same key. Elsewhere it stands for nothing, and for no other
        // mask either.
        const auto m = static_cast<size_t>(maskOf[static_cast<size_t>(shownBegin)]);
        r.runs.push_back(at);
        r.toldAnywhere[m] = true;
        const text::PasswordKey* key = KeyAt(r.keys, static_cast<size_t>(at));
        const ShownMask& mask = masks_[m];
        const bool placeable =
            mask.valueOf ? key && Slot(key->name, key->place) == mask.valueOf->first &&
                               (mask.key.empty() || MaskAlone(r.structure, key->valueBegin, key->valueEnd))
                         : AttributeKeyAt(r, static_cast<size_t>(at)) ==
                               AttributeKey{mask.valueKeyHasEquals, mask.valueKey.toLower()};
        if (!placeable) {
            r.misplaced.emplace_back(m, at);
            continue;
        }
        Place(r, m, at, true, true, ShownKeyAt(r.now, r.attributes, static_cast<size_t>(at)));
    }
}

void ShownDataSource::Place(Reading& r, size_t mask, qsizetype at, bool told, bool placeTold, QString key) {
    r.placed.push_back({mask, at, told, placeTold, std::move(key), {}});
    ++r.copies[mask];
}

qsizetype ShownDataSource::ShownOrigin(const Reading& r, size_t at) {
    return r.origins && at < r.structure.size() ? (*r.origins)[at] : -1;
}

bool ShownDataSource::PlaceKeysMasks(Reading& r) const {
    // A key whose value is the mask alone, not told by the origins, stands for the mask shown at the start of
    // the value of the key of its name and place and of its rank among those: the mask shown in its place,
    // where the origins tell it nowhere. Where the box left the key from a key it showed (its '=' is that
    // key's), its place is that key's, whatever its rank now. Where no mask was shown in its place, or the
    // one shown there is told elsewhere, the stars stand for nothing.
    std::sort(r.runs.begin(), r.runs.end());
    const std::vector<qsizetype> told = r.runs;
    std::map<std::pair<size_t, size_t>, size_t> shownAt;
    for (size_t m = 0; m < masks_.size(); ++m) {
        if (masks_[m].valueOf && !r.toldAnywhere[m]) {
            shownAt.emplace(*masks_[m].valueOf, m);
        }
    }
    std::array<size_t, kSlots> ranks{};
    for (const text::PasswordKey& key : r.keys) {
        const size_t slot = Slot(key.name, key.place);
        std::optional<std::pair<size_t, size_t>> place = std::pair{slot, ranks[slot]++};
        bool placeTold = false;
        const auto at = static_cast<qsizetype>(key.valueBegin);
        if (!MaskAlone(r.structure, key.valueBegin, key.valueEnd) ||
            std::binary_search(told.begin(), told.end(), at)) {
            continue;
        }
        if (const qsizetype from = ShownOrigin(r, EqualsOf(r.structure, key)); from >= 0) {
            const auto shownKey = shownKeyPlaces_.find(from);
            place.reset();
            placeTold = true;
            if (shownKey != shownKeyPlaces_.end() && shownKey->second.first == slot) {
                place = shownKey->second;
            }
        }
        // A place its rank names is that of a key the box showed only where the box left that key nowhere
        // else.
        auto shown = place ? shownAt.find(*place) : shownAt.end();
        if (!placeTold && shown != shownAt.end() &&
            std::binary_search(r.equalsLeft.begin(), r.equalsLeft.end(), masks_[shown->second].shownEquals)) {
            shown = shownAt.end();
        }
        if (shown != shownAt.end()) {
            Place(r, shown->second, at, false, placeTold, {});
            r.runs.push_back(at);
            shownAt.erase(shown);
        } else if (!r.refusal) {
            r.refusal = StarsAt(r, TypedRefusal::MaskStandsForNothing, at);
        }
    }
    std::sort(r.runs.begin(), r.runs.end());
    return true;
}

bool ShownDataSource::PlaceMasksWithinValues(Reading& r) const {
    // The k-th attribute of a key in `now` for the k-th shown: the masks shown within its value stand for
    // what they hid where as many stand in it, other than keys' masks; where none stands, its value was typed
    // anew. A run of more stars than a mask's beside them cannot tell which stars were the mask; where an
    // attribute that showed such masks went and another of its key stands, which one went cannot be told.
    if (withinValues_.empty()) {
        return true;
    }
    const std::string_view mask = text::kPasswordMask;
    std::map<AttributeKey, size_t> ranks;
    // The attributes holding such masks: where they were shown, and the key as `now` shows it.
    std::vector<std::pair<decltype(withinValues_)::const_iterator, QString>> holding;
    for (const text::ConnectionAttribute& attribute : r.attributes) {
        const AttributeKey key = KeyOf(r.now, attribute);
        std::pair<AttributeKey, size_t> place{key, ranks[key]++};
        bool placeTold = false;
        // An attribute the box left from one it showed of the same key (its '=' is that one's) stands in that
        // one's place, whatever its rank now.
        if (key.hasEquals) {
            const auto shown = shownAttributePlaces_.find(ShownOrigin(r, attribute.equals));
            if (shown != shownAttributePlaces_.end() && shown->second.first == key) {
                place = shown->second;
                placeTold = true;
            }
        }
        const auto within = withinValues_.find(place);
        // ... nor one its rank names where the box left that attribute elsewhere.
        if (within == withinValues_.end() ||
            (!placeTold &&
             std::binary_search(r.equalsLeft.begin(), r.equalsLeft.end(), within->second.shownEquals))) {
            continue;
        }
        const QString shownKey = key.hasEquals ? ShownKey(r.now, attribute) : QString();
        std::vector<qsizetype> stars;
        for (size_t at = r.structure.find(mask, attribute.begin); at < attribute.end;
             at = r.structure.find(mask, at + mask.size())) {
            if (std::binary_search(r.runs.begin(), r.runs.end(), static_cast<qsizetype>(at))) {
                continue;
            }
            const size_t run = r.structure.find_first_not_of('*', at);
            if (std::min(run, attribute.end) - at != mask.size() || (at > 0 && r.structure[at - 1] == '*')) {
                return r.Refuse(TypedRefusal::PasswordWithinValueMoved, shownKey);
            }
            stars.push_back(static_cast<qsizetype>(at));
        }
        // The masks shown there that are not placed already, as a key's whole value or told by the origins.
        std::vector<size_t> masks;
        std::copy_if(within->second.masks.begin(), within->second.masks.end(), std::back_inserter(masks),
                     [&r](size_t m) { return r.copies[m] == 0 && !r.toldAnywhere[m]; });
        if (!stars.empty() && stars.size() != masks.size()) {
            return r.Refuse(TypedRefusal::PasswordWithinValueMoved, shownKey);
        }
        for (size_t k = 0; k < stars.size(); ++k) {
            Place(r, masks[k], stars[k], false, placeTold, shownKey);
        }
        if (!stars.empty()) {
            holding.emplace_back(within, shownKey);
        }
    }
    for (const auto& [within, shownKey] : holding) {
        const size_t shown = within->second.attributesOfKey;
        if (shown > 1 && ranks[within->first.first] < shown) {
            return r.Refuse(TypedRefusal::WithinValueRemoved, shownKey);
        }
    }
    return true;
}

bool ShownDataSource::Encode(Reading& r) const {
    // Each mask placed stands for the stretch it hid; every other character for its bytes in the text's one
    // encoding.
    std::sort(r.placed.begin(), r.placed.end(),
              [](const Reading::Placed& a, const Reading::Placed& b) { return a.at < b.at; });
    size_t size = static_cast<size_t>(r.now.size());
    for (const Reading::Placed& p : r.placed) {
        size += masks_[p.mask].realEnd - masks_[p.mask].realBegin;
    }
    r.taken.reserve(size);
    qsizetype from = 0;
    // Every character has its bytes in the text's encoding (FitsTheCodePage).
    const auto typedTo = [&](qsizetype to) {
        r.pieces.push_back({r.taken.size(), from, false});
        const bool stored = AppendStoredBytes(r.taken, QStringView(r.now).mid(from, to - from), r.encoding);
        from = to;
        return stored;
    };
    for (Reading::Placed& p : r.placed) {
        if (!typedTo(p.at)) {
            return false;
        }
        const ShownMask& mask = masks_[p.mask];
        r.pieces.push_back({r.taken.size(), p.at, true});
        p.hidden = {r.taken.size(), r.taken.size() + mask.realEnd - mask.realBegin};
        r.taken.append(real_, bom_ + mask.realBegin, mask.realEnd - mask.realBegin);
        from += Mask().size();
    }
    return typedTo(r.now.size());
}

TypedRefusal ShownDataSource::TextBesideMask(const Reading& r, bool after) const {
    // The ';' that ended the password went where text after the mask runs into it and `now` holds fewer ';'
    // than the text shown; else the text was typed beside the mask.
    return after && r.now.count(u';') < shown_.count(u';') ? TypedRefusal::MaskEndRemoved
                                                           : TypedRefusal::ValueChanged;
}

qsizetype ShownDataSource::NowAt(const Reading& r, size_t taken) {
    const auto piece =
        std::prev(std::upper_bound(r.pieces.begin(), r.pieces.end(), taken,
                                   [](size_t at, const Reading::Piece& p) { return at < p.taken; }));
    if (piece->mask) {
        return piece->now;
    }
    qsizetype i = piece->now;
    size_t at = piece->taken;
    std::string bytes;
    while (at < taken && i < r.now.size()) {
        const qsizetype size = r.now[i].isHighSurrogate() && i + 1 < r.now.size() ? 2 : 1;
        bytes.clear();
        AppendStoredBytes(bytes, QStringView(r.now).mid(i, size), r.encoding);
        at += bytes.size();
        i += size;
    }
    return i;
}

bool ShownDataSource::SemicolonGoneBefore(const Reading& r, qsizetype at) const {
    // Where the box tells what the text at `at` was left as, whether it showed a ';' before that (blanks
    // aside) that `now` no longer holds; else whether `now` holds fewer ';' than the text shown.
    if (r.origins && at < r.now.size() && (*r.origins)[static_cast<size_t>(at)] >= 0) {
        qsizetype j = (*r.origins)[static_cast<size_t>(at)] - 1;
        while (j >= 0 && shown_[j].unicode() < 0x80 && IsBlank(static_cast<char>(shown_[j].unicode()))) {
            --j;
        }
        return j >= 0 && shown_[j] == u';' &&
               std::find(r.origins->begin(), r.origins->end(), j) == r.origins->end();
    }
    return r.now.count(u';') < shown_.count(u';');
}

bool ShownDataSource::HidesEachMaskAlone(Reading& r) const {
    // Masked again, the text hides what each mask stands for as a stretch of its own, blanks typed after it
    // aside: no brace it hides takes in what stands beside it, and it shows nowhere.
    const std::string& taken = r.taken;
    r.takenKeys = text::PasswordKeys(taken);
    r.stretches = text::PasswordStretches(taken, password_, r.takenKeys);
    const auto& stretches = r.stretches;
    r.ofMask.assign(stretches.size(), false);
    for (const Reading::Placed& p : r.placed) {
        const auto [begin, end] = p.hidden;
        const auto s = std::upper_bound(stretches.begin(), stretches.end(), begin,
                                        [](size_t at, const auto& stretch) { return at < stretch.first; });
        if (s == stretches.begin() || std::prev(s)->first != begin || std::prev(s)->second < end ||
            !Blanks(taken, end, std::prev(s)->second)) {
            // Hidden whole, with more beside it; else it would show, where it hides no password. Text after
            // it runs into it where the ';' that ended it went, else where it was typed there.
            const bool whole = s != stretches.begin() && std::prev(s)->second >= end;
            if (!whole) {
                return r.Refuse(StarsAt(r, TypedRefusal::MaskStandsForNothing, p.at));
            }
            return r.Refuse(StarsAt(r, TextBesideMask(r, std::prev(s)->first == begin), p.at));
        }
        r.ofMask[static_cast<size_t>(std::prev(s) - stretches.begin())] = true;
    }
    return true;
}

bool ShownDataSource::HidesNothingShownInTheClear(Reading& r) const {
    // Any other stretch hides only what was typed: no key shown in the clear with its '=', no mask beside
    // other text.
    const std::string& taken = r.taken;
    const auto& stretches = r.stretches;
    const size_t maskBytes = Mask().size();
    for (size_t k = 0; k < stretches.size(); ++k) {
        if (r.ofMask[k]) {
            continue;
        }
        const size_t begin = stretches[k].first;
        const size_t end = stretches[k].second;
        // Searched within the stretch alone, so that the text is read once however many stretches it holds.
        const std::string_view stretch = std::string_view(taken).substr(begin, end - begin);
        for (size_t e = begin + std::min(stretch.find('='), stretch.size()); e < end;
             e = begin + std::min(stretch.find('=', e + 1 - begin), stretch.size())) {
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
            const auto key = std::find_if(clearKeys_.begin(), clearKeys_.end(), shownInTheClear);
            if (key != clearKeys_.end()) {
                // "Put back the ;" only where the box showed one before that key.
                return r.Refuse(SemicolonGoneBefore(r, NowAt(r, name - key->size()))
                                    ? TypedRefusal::ClearTextHidden
                                    : TypedRefusal::ClearTextJoined);
            }
        }
        const size_t stars = stretch.find(text::kPasswordMask);
        if (end - begin != maskBytes && stars != std::string_view::npos) {
            return r.Refuse(
                StarsAt(r, TextBesideMask(r, begin + stars + maskBytes < end), NowAt(r, begin + stars)));
        }
    }
    return true;
}

bool ShownDataSource::KeepsEachKeysPassword(Reading& r) const {
    // Each key's password a mask hid stays the value of a key of that name and place, as a driver reads the
    // text (blanks after it aside where it ends the mask): never, say, the value of a key within another's
    // value where a brace the mask hid closes otherwise.
    for (const Reading::Placed& p : r.placed) {
        const auto [begin, end] = p.hidden;
        for (const HiddenKey& hid : masks_[p.mask].hid) {
            const text::PasswordKey* key = KeyAt(r.takenKeys, begin + hid.valueBegin);
            const size_t valueEnd = begin + hid.valueEnd;
            if (!key || key->name != hid.name || key->place != hid.place || key->valueEnd < valueEnd ||
                (key->valueEnd > valueEnd && (valueEnd != end || !Blanks(r.taken, end, key->valueEnd)))) {
                return r.Refuse(StarsAt(r, TypedRefusal::MaskStandsForNothing, p.at));
            }
        }
    }
    if (!TellsEachPassword(r)) {
        return false;
    }
    if (r.refusal) {
        return r.Refuse(*r.refusal);
    }
    // A data source that gives the mask itself as a password hides no password the box could stand for: the
    // stars stand as the value of a key where no mask is placed.
    if (dataSource_ && text::GivesMaskAsPassword(r.taken, r.takenKeys)) {
        for (const text::PasswordKey& key : r.keys) {
            const auto at = static_cast<qsizetype>(key.valueBegin);
            if (MaskAlone(r.structure, key.valueBegin, key.valueEnd) &&
                !std::binary_search(r.placed.begin(), r.placed.end(), at, Reading::PlacedBefore())) {
                return r.Refuse(StarsAt(r, TypedRefusal::MaskStandsForNothing, at));
            }
        }
        return r.Refuse(TypedRefusal::MaskStandsForNothing);
    }
    return true;
}

bool ShownDataSource::KeepsToldMasksUnderTheirKeys(Reading& r) const {
    // A mask the origins tell, left at the start of the value of a password key of another name than the one
    // it was shown under, or the settings' password shown within a value left there: those stars stand for
    // a password of another key. A password's mask left within a value of no password key stands for a
    // password where none goes.
    // The furthest end of the values of the keys up to each: `at` stands within a value where that of the
    // last key whose value begins at or before it reaches past it (values may run into each other).
    std::vector<size_t> reach;
    const auto inPasswordValue = [&r, &reach](size_t at) {
        if (reach.empty()) {
            for (const text::PasswordKey& key : r.keys) {
                reach.push_back(std::max(reach.empty() ? 0 : reach.back(), key.valueEnd));
            }
        }
        const auto last =
            std::upper_bound(r.keys.begin(), r.keys.end(), at,
                             [](size_t from, const text::PasswordKey& key) { return from < key.valueBegin; });
        return last != r.keys.begin() && reach[static_cast<size_t>(last - r.keys.begin()) - 1] > at;
    };
    for (const auto& [mask, at] : r.misplaced) {
        const text::PasswordKey* under = KeyAt(r.keys, static_cast<size_t>(at));
        const ShownMask& shown = masks_[mask];
        TypedRefused refused;
        if (!under) {
            if (!shown.valueOf || inPasswordValue(static_cast<size_t>(at))) {
                continue;
            }
            refused.why = TypedRefusal::MaskOutsideItsKey;
            // The key to put it back under: the one it was shown under where the box still shows it, or its
            // name where the box shows no key of that name and place.
            if (!NameShownKey(r, shown, refused)) {
                const bool alike =
                    std::any_of(r.keys.begin(), r.keys.end(), [&shown](const text::PasswordKey& key) {
                        return Slot(key.name, key.place) == shown.valueOf->first;
                    });
                refused.what = alike ? QString() : shown.shownKeyName;
            } else {
                refused.what = *refused.where;
                refused.whatRank = refused.whereRank;
            }
            return r.Refuse(std::move(refused));
        }
        std::tie(refused.what, refused.whatRank) = KeyNow(r, at);
        if (!shown.valueOf) {
            refused.why = TypedRefusal::LogonPasswordUnderKey;
            refused.where = shown.valueKey;
            return r.Refuse(std::move(refused));
        }
        if (Slot(under->name, under->place) / 3 != shown.valueOf->first / 3) {
            refused.why = TypedRefusal::MaskUnderAnotherKey;
            NameShownKey(r, shown, refused);
            return r.Refuse(std::move(refused));
        }
    }
    return true;
}

size_t ShownDataSource::ShownRank(const ShownMask& mask) const {
    return keysShown_[mask.valueOf->first] > 1 ? mask.valueOf->second + 1 : 0;
}

bool ShownDataSource::NameShownKey(const Reading& r, const ShownMask& mask, TypedRefused& refused) const {
    // Where the box still shows that key (its '=' left, under a key of its name and place), as it now shows
    // it; else as it showed it.
    for (const text::PasswordKey& key : r.keys) {
        if (Slot(key.name, key.place) == mask.valueOf->first &&
            ShownOrigin(r, EqualsOf(r.structure, key)) == mask.shownEquals) {
            std::tie(refused.where, refused.whereRank) = KeyNow(r, static_cast<qsizetype>(key.valueBegin));
            return true;
        }
    }
    refused.where = mask.shownKeyName;
    refused.whereRank = ShownRank(mask);
    return false;
}

bool ShownDataSource::StandsForAPassword(const ShownMask& mask) {
    return !mask.hid.empty() || (!mask.key.empty() && mask.realBegin == mask.realEnd);
}

bool ShownDataSource::TellsEachPassword(Reading& r) const {
    // Stars the origins do not tell stand for the mask shown in their place only where no mask of another
    // password is gone: they may be that one's, moved there or put back, and the password of the mask shown
    // there deleted. An empty password counts as any other. Without origins, every mask is taken as left
    // where stars stand in its place, and is refused alike. Each password is compared once: with the first
    // gone, where every one gone is the same.
    const auto hidden = [this](size_t m) {
        return std::string_view(real_).substr(bom_ + masks_[m].realBegin,
                                              masks_[m].realEnd - masks_[m].realBegin);
    };
    std::optional<size_t> gone;
    bool goneDiffer = false;
    for (size_t m = 0; m < masks_.size() && !goneDiffer; ++m) {
        if (r.copies[m] > 0 || !StandsForAPassword(masks_[m])) {
            continue;
        }
        if (!gone) {
            gone = m;
        } else {
            goneDiffer = hidden(m) != hidden(*gone);
        }
    }
    if (!gone) {
        return true;
    }
    for (const Reading::Placed& p : r.placed) {
        if (p.told || !StandsForAPassword(masks_[p.mask])) {
            continue;
        }
        if (goneDiffer || hidden(p.mask) != hidden(*gone)) {
            TypedRefused refused;
            refused.why = TypedRefusal::MaskRemoved;
            std::tie(refused.what, refused.whatRank) = KeyNow(r, p.at);
            return r.Refuse(std::move(refused));
        }
    }
    return true;
}

ShownDataSource::AttributeKey ShownDataSource::AttributeKeyAt(const Reading& r, size_t at) {
    const auto in = std::upper_bound(
        r.attributes.begin(), r.attributes.end(), at,
        [](size_t begin, const text::ConnectionAttribute& attribute) { return begin < attribute.begin; });
    return in == r.attributes.begin() ? AttributeKey{} : KeyOf(r.now, *std::prev(in));
}

std::pair<QString, size_t> ShownDataSource::KeyNow(const Reading& r, qsizetype at) const {
    const text::PasswordKey* key = KeyAt(r.keys, static_cast<size_t>(at));
    if (!key) {
        return {ShownKeyAt(r.now, r.attributes, static_cast<size_t>(at)), 0};
    }
    // Which of the keys of its name and place, where there is more than one.
    const size_t slot = Slot(key->name, key->place);
    size_t rank = 0;
    size_t alike = 0;
    for (const text::PasswordKey& other : r.keys) {
        if (Slot(other.name, other.place) == slot) {
            ++alike;
            rank += &other <= key ? 1 : 0;
        }
    }
    return {r.now.mid(static_cast<qsizetype>(key->keyBegin), static_cast<qsizetype>(key->name.size())),
            alike > 1 ? rank : 0};
}

bool ShownDataSource::KeepsEachValueUnderItsKey(Reading& r) const {
    // A mask within a value stands, as a driver reads the text, within a value of the key of the one it hid,
    // and of its rank unless the origins tell its place: never, say, within another's value where a brace
    // another mask hid closes otherwise.
    if (withinValues_.empty()) {
        return true;
    }
    const std::vector<text::ConnectionAttribute> attributes = text::ConnectionAttributes(r.taken);
    std::vector<std::pair<RealKey, size_t>> keys;
    std::map<RealKey, size_t> ranks;
    for (const text::ConnectionAttribute& attribute : attributes) {
        RealKey key = RealKeyOf(r.taken, attribute);
        const size_t rank = ranks[key]++;
        keys.emplace_back(std::move(key), rank);
    }
    for (const Reading::Placed& p : r.placed) {
        const ShownMask& mask = masks_[p.mask];
        if (!mask.key.empty()) {
            continue;
        }
        const size_t at = p.hidden.first;
        const auto in = std::upper_bound(
            attributes.begin(), attributes.end(), at,
            [](size_t begin, const text::ConnectionAttribute& attribute) { return begin < attribute.begin; });
        const auto& [key, rank] = keys[static_cast<size_t>(std::prev(in) - attributes.begin())];
        if (key != mask.realKey || (!p.placeTold && rank != mask.realRank)) {
            return r.Refuse(TypedRefusal::PasswordWithinValueMoved, p.key);
        }
    }
    return true;
}

bool ShownDataSource::LeavesNoStrayStars(Reading& r) const {
    const qsizetype n = r.now.size();
    const auto maskSize = static_cast<size_t>(Mask().size());
    // The stars outside the masks placed, and where the first run of a mask's stars among them begins.
    std::vector<bool> inMask(static_cast<size_t>(n), false);
    for (const Reading::Placed& p : r.placed) {
        std::fill(inMask.begin() + p.at, inMask.begin() + p.at + static_cast<qsizetype>(maskSize), true);
    }
    const bool maskGone = std::find(r.copies.begin(), r.copies.end(), 0) != r.copies.end();
    size_t starsOutside = 0;
    qsizetype firstOutside = 0;
    size_t outside = 0;
    std::optional<size_t> maskOutside;
    for (size_t i = static_cast<size_t>(n); i-- > 0;) {
        if (r.structure[i] == '*') {
            outside = inMask[i] ? 0 : outside + 1;
            starsOutside += inMask[i] ? 0 : 1;
            firstOutside = inMask[i] ? firstOutside : static_cast<qsizetype>(i);
            if (outside >= maskSize) {
                maskOutside = i;
            }
        } else {
            outside = 0;
        }
    }
    // Stars of a mask anywhere else stand for nothing; in a path they are characters while every mask it
    // showed stands for its password. Those of the settings' password within a value stand only there: named
    // by its key as the box shows it, or, where it no longer shows that key, with the key they stand under.
    if ((dataSource_ || maskGone) && maskOutside) {
        for (size_t m = 0; m < masks_.size(); ++m) {
            if (r.copies[m] > 0 || !masks_[m].key.empty() || !masks_[m].hid.empty()) {
                continue;
            }
            const AttributeKey key{masks_[m].valueKeyHasEquals, masks_[m].valueKey.toLower()};
            for (const text::ConnectionAttribute& attribute : r.attributes) {
                if (KeyOf(r.now, attribute) == key) {
                    return r.Refuse(TypedRefusal::PasswordWithinValueMoved,
                                    key.hasEquals ? ShownKey(r.now, attribute) : QString());
                }
            }
            return r.Refuse(TypedRefusal::PasswordWithinValueMoved, masks_[m].valueKey,
                            ShownKeyAt(r.now, r.attributes, *maskOutside));
        }
        return r.Refuse(StarsAt(r, TypedRefusal::MaskStandsForNothing, static_cast<qsizetype>(*maskOutside)));
    }
    // A password key within another key or value stands only where the box showed one: else it was typed
    // into text the box showed in the clear, which would be hidden.
    std::array<size_t, kSlots> keysNow{};
    for (const text::PasswordKey& key : r.keys) {
        keysNow[Slot(key.name, key.place)] += key.valueEnd > key.valueBegin ? 1 : 0;
    }
    for (size_t s = 0; s < kSlots; ++s) {
        if (s % 3 != static_cast<size_t>(text::PasswordKey::Place::Key) && keysNow[s] > keysShown_[s]) {
            return r.Refuse(TypedRefusal::PasswordKeyWithin);
        }
    }
    // A password key's value of stars alone stands for a password the box hid only where it is a mask placed
    // whole, a key's or one shown within a value that the edit left as the key's whole value: any other is
    // refused, typed or left, and so, where a mask is gone, are more than half a mask's stars beyond those
    // shown in the clear, which may be what is left of it.
    const auto starsAlone = std::find_if(r.keys.begin(), r.keys.end(), [&](const text::PasswordKey& key) {
        size_t end = key.valueEnd;
        while (end > key.valueBegin && IsBlank(r.structure[end - 1])) {
            --end;
        }
        return end > key.valueBegin &&
               std::all_of(r.structure.begin() + static_cast<ptrdiff_t>(key.valueBegin),
                           r.structure.begin() + static_cast<ptrdiff_t>(end),
                           [](char c) { return c == '*'; }) &&
               !std::binary_search(r.placed.begin(), r.placed.end(), static_cast<qsizetype>(key.valueBegin),
                                   Reading::PlacedBefore());
    });
    // Whether the box tells the character at `i` left of a mask's stars.
    std::vector<bool> ofMask;
    if (r.origins) {
        ofMask.assign(static_cast<size_t>(shown_.size()), false);
        for (const ShownMask& mask : masks_) {
            std::fill(ofMask.begin() + mask.shownBegin,
                      ofMask.begin() + mask.shownBegin + static_cast<qsizetype>(maskSize), true);
        }
    }
    const auto leftOfAMask = [&r, &ofMask](size_t i) {
        const qsizetype origin = r.origins ? (*r.origins)[i] : -1;
        return origin >= 0 && ofMask[static_cast<size_t>(origin)];
    };
    if (starsAlone != r.keys.end()) {
        // What is left of a mask where one is gone, or where the box tells stars of a mask among them.
        bool cutInto = maskGone;
        for (size_t i = starsAlone->valueBegin; i < starsAlone->valueEnd && !cutInto; ++i) {
            cutInto = leftOfAMask(i);
        }
        return r.Refuse(StarsAt(r, cutInto ? TypedRefusal::MaskCutInto : TypedRefusal::MaskStandsForNothing,
                                static_cast<qsizetype>(starsAlone->valueBegin)));
    }
    if (maskGone && 2 * (static_cast<qsizetype>(starsOutside) - clearStars_) > Mask().size()) {
        return r.Refuse(StarsAt(r, TypedRefusal::MaskCutInto, firstOutside));
    }
    // Where the box tells what each character was left as, stars left of a mask that does not stand whole
    // are refused too, however few: the password they would be part of is masked again when shown and
    // nobody would see them.
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        if (r.structure[i] == '*' && !inMask[i] && leftOfAMask(i)) {
            return r.Refuse(StarsAt(r, TypedRefusal::MaskCutInto, static_cast<qsizetype>(i)));
        }
    }
    return true;
}

TypedRefused ShownDataSource::StarsAt(const Reading& r, TypedRefusal why, qsizetype at) const {
    TypedRefused refused;
    refused.why = why;
    if (KeyAt(r.keys, static_cast<size_t>(at))) {
        std::tie(refused.what, refused.whatRank) = KeyNow(r, at);
        return refused;
    }
    // Within the value of a password key, or after it in its attribute, that key; else the key of the
    // attribute whose value holds them.
    const auto in = std::upper_bound(
        r.attributes.begin(), r.attributes.end(), static_cast<size_t>(at),
        [](size_t from, const text::ConnectionAttribute& attribute) { return from < attribute.begin; });
    const size_t attributeBegin = in == r.attributes.begin() ? 0 : std::prev(in)->begin;
    const text::PasswordKey* before = nullptr;
    for (const text::PasswordKey& key : r.keys) {
        if (key.valueBegin <= static_cast<size_t>(at) && key.keyBegin >= attributeBegin) {
            before = &key;
        }
    }
    if (before) {
        std::tie(refused.where, refused.whereRank) = KeyNow(r, static_cast<qsizetype>(before->valueBegin));
        refused.after = static_cast<size_t>(at) >= before->valueEnd;
    } else {
        refused.where = ShownKeyAt(r.now, r.attributes, static_cast<size_t>(at));
    }
    return refused;
}

ShownDataSource ShownFile1(std::string_view dataSource, int datatype, std::string_view password) {
    return datatype == 4 ? ShownDataSource::Masked(dataSource, password) : ShownDataSource::Path(dataSource);
}

ShownDataSource ShownFile1(const MatchSetting& settings) {
    return ShownFile1(settings.DataSource(), settings.datatype(), settings.Password());
}

} // namespace veltro

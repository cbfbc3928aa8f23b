#pragma once

#include "frontend/core/shown_data_source.h"
#include "platform/text/secret_text.h"
#include "platform/text/shown_text.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// Random edits of what a box shows of a database's data source, or of a path that holds one, as a registrar
// makes them, for the read-back's randomised check and its benchmark: data sources whose attributes are
// parted by ';', blanks or tabs (so that password keys stand within other values and their values run into
// each other), with passwords in every kind of place, braced values that hold ';' and blanks, the settings'
// password within the values of other keys, and characters beyond ASCII: UTF-8 texts with U+FEFF anywhere
// (a byte-order mark at the start, which the box does not show), tabs, line breaks, letters of two, three
// and four bytes; texts in the Western Windows code page, a character a byte (Latin-1 letters, Windows'
// letters at 0x80-0x9F, the five bytes it leaves undefined); passwords that hold such bytes of either kind.
// Typed text holds such characters too, and now and then one the code page has no byte for; deletions, keys
// typed over, masks cut and pasted, values swapped between keys, text typed and deleted beside characters
// beyond ASCII. No edit parts the two halves of a character beyond U+FFFF. Each edit knows which shown
// character each character of the edited text was left as, and the steps that made it: text typed, deleted,
// or cut and pasted elsewhere, as keys make them in a box.
namespace veltro::testing {

struct DataSourceEdit {
    std::string dataSource;
    // Whether the box is a path box; whether it stands for a name chosen from the list of a data source box,
    // shown as it is, nothing masked.
    bool path = false;
    bool listed = false;
    // Whether the box keeps its text in UTF-8 (the masked data source is UTF-8, ASCII too), else in the
    // Western Windows code page; and the byte-order mark that a UTF-8 text begins with, which the box does
    // not show and keeps in front of whatever is typed.
    bool utf8 = true;
    std::string_view kept;
    // The settings' password the box masks besides the password keys' values (none for a path box).
    std::string password;
    // Every password the data source holds: no character of the taken text shows one in the clear.
    std::vector<std::string> secrets;
    // Where each secret stands in `dataSource`.
    std::vector<size_t> secretAt;
    // Where the mask that hides each secret begins in `shown`.
    std::vector<qsizetype> maskOf;
    QString shown;
    // For each character of `shown`, the bytes [first, second) of `dataSource` it shows (both halves of one
    // beyond U+FFFF the same): for a character of a mask, the whole stretch the mask hides. A byte-order mark
    // that a UTF-8 text begins with, which the box shows as nothing and keeps in front, is no character's.
    std::vector<std::pair<size_t, size_t>> bytesOf;
    QString typed;
    // For each character of `typed`, the character of `shown` it was left as; -1 where it was typed.
    std::vector<qsizetype> from;

    // The byte-order mark the taken text must begin with: the one kept, where `typed` keeps a character of
    // `shown`.
    std::string_view Kept() const {
        return std::any_of(from.begin(), from.end(), [](qsizetype f) { return f >= 0; }) ? kept
                                                                                         : std::string_view();
    }

    // Whether the typed text is kept in UTF-8: where the text shown was, or where `typed` was typed anew in
    // full (no character of `shown` left), which makes it the registrar's own.
    bool Utf8() const {
        return utf8 ||
               (!typed.isEmpty() && std::all_of(from.begin(), from.end(), [](qsizetype f) { return f < 0; }));
    }

    // One edit of `typed` as a registrar makes it, in order: `text` put at `at`, typed there or moved (cut,
    // by the delete just before it, or copied, and pasted), or `size` characters deleted at `at`, or copied
    // there (`copied`). None is empty.
    struct Step {
        bool put = false;
        bool moved = false;
        qsizetype at = 0;
        qsizetype size = 0;
        QString text;
        bool copied = false;
    };
    std::vector<Step> steps;

    // What a cut took: the characters and what each was left as.
    struct Cut {
        QString text;
        std::vector<qsizetype> from;
    };

    // `s` put at `at` of `typed`, its characters left as the characters `origins` of `shown` (-1: typed),
    // moved there or typed.
    void Put(qsizetype at, const QString& s, const std::vector<qsizetype>& origins, bool moved) {
        typed.insert(at, s);
        from.insert(from.begin() + at, origins.begin(), origins.end());
        if (!s.isEmpty()) {
            steps.push_back({true, moved, at, s.size(), s});
        }
    }
    void Type(qsizetype at, const QString& s) {
        Put(at, s, std::vector<qsizetype>(static_cast<size_t>(s.size()), -1), false);
    }
    // Up to `n` characters from `at` deleted, and the other half of a character beyond U+FFFF cut in two:
    // what went.
    Cut Delete(qsizetype at, qsizetype n) {
        n = std::min(n, typed.size() - at);
        if (at > 0 && at < typed.size() && typed[at].isLowSurrogate()) {
            --at;
            ++n;
        }
        if (at + n < typed.size() && typed[at + n].isLowSurrogate()) {
            ++n;
        }
        Cut cut{typed.mid(at, n), std::vector<qsizetype>(from.begin() + at, from.begin() + at + n)};
        typed.remove(at, n);
        from.erase(from.begin() + at, from.begin() + at + n);
        if (n > 0) {
            steps.push_back({false, false, at, n, QString()});
        }
        return cut;
    }
    // The `n` characters from `at` copied, none beyond U+FFFF cut in two (`n` > 0).
    Cut Copy(qsizetype at, qsizetype n) {
        steps.push_back({false, false, at, n, QString(), true});
        return {typed.mid(at, n), std::vector<qsizetype>(from.begin() + at, from.begin() + at + n)};
    }
    // What `cut` took, pasted at `at`.
    void Paste(qsizetype at, const Cut& cut) { Put(at, cut.text, cut.from, true); }
    // The characters [a, aEnd) and [b, bEnd) swapped, the first before the second: the second cut and
    // pasted where the first begins, then the first cut and pasted where the second ended.
    void Swap(qsizetype a, qsizetype aEnd, qsizetype b, qsizetype bEnd) {
        Paste(a, Delete(b, bEnd - b));
        Paste(a + bEnd - aEnd, Delete(a + bEnd - b, aEnd - a));
    }
};

class DataSourceEdits {
public:
    // Edits of a database's data source box, or with `path` of a path box (which masks no settings'
    // password).
    explicit DataSourceEdits(uint32_t seed, bool path = false) : random_(seed), path_(path) {}

    DataSourceEdit Next() {
        DataSourceEdit e;
        settings_.clear();
        if (!path_ && Between(0, 5) == 0) {
            // A name chosen from the driver manager's list, in UTF-8 or in the Western Windows code page,
            // and edited.
            e.dataSource = Pick({"VeltroTest",
                                 "Qu\xC3\xA9"
                                 "bec_2026",
                                 "\xC5\x81\xC3\xB3"
                                 "d\xC5\xBA",
                                 "Montr\xC3\xA9"
                                 "al",
                                 "Montr\xE9"
                                 "al",
                                 "Qu\xE9"
                                 "bec_2026",
                                 "\x80"
                                 "uro \x92"
                                 "s",
                                 "\xEF\xBB\xBFVeltro \xE4\xB8\xAD"});
            e.listed = true;
            Show(e, false);
            const int edits = Between(1, 3);
            for (int k = 0; k < edits; ++k) {
                Edit(e);
            }
            return e;
        }
        const int attributes = Between(1, 4);
        for (int a = 0; a < attributes; ++a) {
            if (a > 0) {
                e.dataSource += Pick({";", " ", ";", " ; ", "\t", "; "});
            }
            Attribute(e);
        }
        if (Between(0, 9) == 0) {
            // A byte-order mark in front, which a UTF-8 text keeps unshown and a Latin-1 one shows.
            e.dataSource.insert(0, "\xEF\xBB\xBF");
            for (size_t& at : e.secretAt) {
                at += 3;
            }
        }
        switch (Between(0, 5)) {
        case 0:
            e.password.assign(1, '=');
            break;
        case 1:
            e.password = e.secrets.empty() ? std::string() : e.secrets.front();
            break;
        default:
            break;
        }
        if (!settings_.empty()) {
            e.password = settings_;
        }
        if (path_) {
            e.password.clear();
        }
        Show(e, path_);
        const int edits = Between(1, 3);
        for (int k = 0; k < edits; ++k) {
            Edit(e);
        }
        return e;
    }

    // `dataSource` as a box shows it (with `path`, a path box, which masks no settings' `password`), not yet
    // edited: `secrets` are the passwords the box hides, each standing at the first place after the one
    // before of the same text.
    static DataSourceEdit Unedited(std::string_view dataSource, std::string_view password,
                                   const std::vector<std::string>& secrets, bool path = false) {
        DataSourceEdit e;
        e.dataSource = dataSource;
        e.password = path ? std::string() : std::string(password);
        e.secrets = secrets;
        for (size_t s = 0; s < secrets.size(); ++s) {
            size_t from = 0;
            for (size_t before = 0; before < s; ++before) {
                if (secrets[before] == secrets[s]) {
                    from = e.secretAt[before] + 1;
                }
            }
            e.secretAt.push_back(e.dataSource.find(secrets[s], from));
        }
        Show(e, path);
        return e;
    }

    // What the box of this generator stands for when `e` was typed into it.
    std::optional<std::string> Read(const DataSourceEdit& e, TypedRefused* refused = nullptr) const {
        return Box(e, e.dataSource).OfTyped(e.typed, refused, &e.from);
    }

    // Whether `taken` shows one of `e`'s passwords in the clear: an occurrence of it that the masking of
    // `taken` leaves shown.
    static bool ShowsASecret(const DataSourceEdit& e, std::string_view taken) {
        const auto stretches = text::PasswordStretches(taken, e.password);
        for (const std::string& secret : e.secrets) {
            for (size_t at = taken.find(secret); at != std::string_view::npos;
                 at = taken.find(secret, at + 1)) {
                bool hidden = false;
                for (const auto& [begin, end] : stretches) {
                    hidden = hidden || (begin <= at && at + secret.size() <= end);
                }
                if (!hidden) {
                    return true;
                }
            }
        }
        return false;
    }

    // Whether `taken` lacks a password whose mask `e.typed` keeps whole: the mask taken as stars, or
    // dropped.
    static bool LosesASecret(const DataSourceEdit& e, std::string_view taken) {
        for (size_t s = 0; s < e.secrets.size(); ++s) {
            if (KeptAt(e, e.maskOf[s]) >= 0 && taken.find(e.secrets[s]) == std::string_view::npos) {
                return true;
            }
        }
        return false;
    }

    // Whether `taken` puts a password whose mask `e.typed` keeps whole elsewhere than where those stars
    // stand: the box tells a mask by what each character was left as, so the stars of one mask kept whole
    // stand for its password wherever they now stand. Found:
    // - under another key than the data source held it under: the innermost password key whose value holds
    //   it (its name and place), else the key of the attribute that holds it;
    // - out of the order of the places where its stars stand.
    // Each password is looked for as often as its text is kept: the k-th of them that `e.typed` keeps, in
    // order, is the k-th found; a text found a number of times other than that is left to LosesASecret and
    // ShowsASecret. The text shown stands for what it was shown, whatever moves made it again.
    static bool MovesASecret(const DataSourceEdit& e, std::string_view taken) {
        if (e.typed == e.shown &&
            std::all_of(e.from.begin(), e.from.end(),
                        [i = qsizetype{0}](qsizetype f) mutable { return f < 0 || f == i++; })) {
            return false;
        }
        // The secrets kept, by text, in the order of their masks in `e.typed`: each copy of a mask too.
        std::map<std::string, std::vector<std::pair<qsizetype, size_t>>> kept;
        for (size_t s = 0; s < e.secrets.size(); ++s) {
            for (qsizetype at = KeptAt(e, e.maskOf[s]); at >= 0; at = KeptAt(e, e.maskOf[s], at + 1)) {
                kept[e.secrets[s]].emplace_back(at, s);
            }
        }
        // Where each secret found stands in `e.typed`, and where the data source and `taken` hold it.
        std::vector<std::tuple<qsizetype, size_t, size_t>> placed;
        for (auto& [secret, masks] : kept) {
            std::vector<size_t> found;
            for (size_t at = taken.find(secret); at != std::string_view::npos;
                 at = taken.find(secret, at + 1)) {
                found.push_back(at);
            }
            if (found.size() != masks.size()) {
                continue;
            }
            // Masks that hide the same text may trade places: the keys that text stands under count, not
            // which of the masks stands where.
            std::vector<std::pair<qsizetype, size_t>> stands = masks;
            std::sort(stands.begin(), stands.end());
            std::vector<std::string> keysBefore;
            std::vector<std::string> keysAfter;
            for (size_t k = 0; k < stands.size(); ++k) {
                const auto [at, s] = stands[k];
                // The text is read after the byte-order mark the box keeps in front, as the box reads it.
                keysBefore.push_back(KeyOf(std::string_view(e.dataSource).substr(e.kept.size()),
                                           e.secretAt[s] - e.kept.size(), secret.size()));
                const size_t mark = taken.substr(0, e.Kept().size()) == e.Kept() ? e.Kept().size() : 0;
                keysAfter.push_back(KeyOf(taken.substr(mark), found[k] - mark, secret.size()));
                placed.emplace_back(at, e.secretAt[s], found[k]);
            }
            std::sort(keysBefore.begin(), keysBefore.end());
            std::sort(keysAfter.begin(), keysAfter.end());
            if (keysBefore != keysAfter) {
                return true;
            }
        }
        std::sort(placed.begin(), placed.end());
        for (size_t k = 1; k < placed.size(); ++k) {
            if (std::get<2>(placed[k]) < std::get<2>(placed[k - 1])) {
                return true;
            }
        }
        return false;
    }

    // Whether `taken`, masked again, hides a character that the box showed in the clear and `e.typed` keeps,
    // but for one within a password value that `e.typed` holds without a mask (a value typed is the
    // registrar's own, whatever characters it shares with the text it replaced) and a blank after the mask
    // that is a key's value with the blanks after it (taken as typed): the characters kept, in
    // order, are not all among those it leaves in the clear, each as what shows it: the bytes it showed or
    // its bytes in the encoding the text was shown in.
    static bool HidesClearText(const DataSourceEdit& e, std::string_view taken) {
        std::vector<bool> masked(static_cast<size_t>(e.shown.size()), false);
        for (qsizetype at = e.shown.indexOf(Mask()); at >= 0;
             at = e.shown.indexOf(Mask(), at + Mask().size())) {
            std::fill(masked.begin() + at, masked.begin() + at + Mask().size(), true);
        }
        const std::string structure = Structure(e.typed);
        std::vector<bool> own(structure.size(), false);
        for (const text::PasswordKey& key : text::PasswordKeys(structure)) {
            const std::string_view value =
                std::string_view(structure).substr(key.valueBegin, key.valueEnd - key.valueBegin);
            const std::string_view mask = text::kPasswordMask;
            if (value.find(mask) == std::string_view::npos) {
                std::fill(own.begin() + static_cast<ptrdiff_t>(key.valueBegin),
                          own.begin() + static_cast<ptrdiff_t>(key.valueEnd), true);
            } else if (value.substr(0, mask.size()) == mask &&
                       std::all_of(value.begin() + static_cast<ptrdiff_t>(mask.size()), value.end(),
                                   IsBlank)) {
                // Blanks beside a key's mask are taken as typed, within its value.
                std::fill(own.begin() + static_cast<ptrdiff_t>(key.valueBegin + mask.size()),
                          own.begin() + static_cast<ptrdiff_t>(key.valueEnd), true);
            }
        }
        const auto stretches = text::PasswordStretches(taken, e.password);
        size_t next = 0;
        size_t s = 0;
        for (size_t i = 0; i < e.from.size(); ++i) {
            if (e.from[i] < 0 || masked[static_cast<size_t>(e.from[i])] || own[i]) {
                continue;
            }
            if (e.typed[static_cast<qsizetype>(i)].isLowSurrogate()) {
                continue;
            }
            const auto [begin, end] = e.bytesOf[static_cast<size_t>(e.from[i])];
            const std::string_view showed = std::string_view(e.dataSource).substr(begin, end - begin);
            const std::string typed =
                Encoded(QStringView(e.typed).mid(static_cast<qsizetype>(i), CharSize(e.typed, i)), e.Utf8())
                    .value_or(std::string());
            for (;; ++next) {
                while (s < stretches.size() && stretches[s].second <= next) {
                    ++s;
                }
                if (next == taken.size()) {
                    return true;
                }
                // The text up to the next stretch is left in the clear.
                const size_t clear = s < stretches.size() ? stretches[s].first : taken.size();
                const auto at = [&](std::string_view bytes) {
                    return next + bytes.size() <= clear && taken.substr(next, bytes.size()) == bytes;
                };
                if (at(showed) || (!typed.empty() && at(typed))) {
                    next += at(showed) ? showed.size() : typed.size();
                    break;
                }
            }
        }
        return false;
    }

    // Whether `taken` lacks the bytes of an attribute that `e.typed` leaves whole as the box showed it,
    // parted from the rest as it was (U+FEFF and tabs within it, Western Windows bytes): it stands for the
    // bytes of an attribute the box showed as that text. An attribute that holds a mask is left out: which
    // password a mask stands for goes by keys, not by the attribute's text (MovesASecret).
    static bool ChangesTextLeftAsShown(const DataSourceEdit& e, std::string_view taken) {
        const auto shownAttributes = Attributes(Structure(e.shown));
        for (const auto& [begin, end] : Attributes(Structure(e.typed))) {
            const auto size = static_cast<qsizetype>(end - begin);
            const qsizetype first = begin < end ? e.from[begin] : -1;
            bool whole = first >= 0;
            for (qsizetype k = 0; whole && k < size; ++k) {
                whole = e.from[begin + static_cast<size_t>(k)] == first + k;
            }
            if (!whole || QStringView(e.typed).mid(static_cast<qsizetype>(begin), size).contains(Mask()) ||
                std::find(shownAttributes.begin(), shownAttributes.end(),
                          std::pair(static_cast<size_t>(first), static_cast<size_t>(first + size))) ==
                    shownAttributes.end()) {
                continue;
            }
            const QStringView text = QStringView(e.shown).mid(first, size);
            bool held = false;
            for (const auto& [b, en] : shownAttributes) {
                if (!held && QStringView(e.shown).mid(static_cast<qsizetype>(b),
                                                      static_cast<qsizetype>(en - b)) == text) {
                    const auto [from, to] = Bytes(e, b, en);
                    held = taken.find(std::string_view(e.dataSource).substr(from, to - from)) !=
                           std::string_view::npos;
                }
            }
            if (!held) {
                return true;
            }
        }
        return false;
    }

    // The bytes that hold `text` in UTF-8, or with `utf8` false in the Western Windows code page; none where
    // the code page has no byte for a character of it.
    static std::optional<std::string> Encoded(QStringView text, bool utf8) {
        std::string bytes;
        for (const char32_t c : text.toUcs4()) {
            if (utf8) {
                text::AppendUtf8(bytes, c);
            } else if (const std::optional<unsigned char> byte = text::Windows1252Byte(c)) {
                bytes += static_cast<char>(*byte);
            } else {
                return std::nullopt;
            }
        }
        return bytes;
    }

    // The characters of `e.typed` that the encoding the box keeps its text in has no bytes for, each once, in
    // order: a box that shows a text in the Western Windows code page refuses every text that holds one but
    // a text typed anew in full.
    static std::vector<QString> Unstorable(const DataSourceEdit& e) {
        std::vector<QString> lacking;
        if (e.Utf8()) {
            return lacking;
        }
        for (qsizetype i = 0; i < e.typed.size(); i += CharSize(e.typed, static_cast<size_t>(i))) {
            const QString c = e.typed.mid(i, CharSize(e.typed, static_cast<size_t>(i)));
            if (!Encoded(c, false) && std::find(lacking.begin(), lacking.end(), c) == lacking.end()) {
                lacking.push_back(c);
            }
        }
        return lacking;
    }

    // Whether `taken` holds other bytes than those of `e.typed`, character by character in order, after the
    // byte-order mark the box keeps in front: a character left as shown (not of a mask) its own bytes, a
    // typed one its bytes in the encoding the text is kept in, and stars that stand for a password the
    // bytes a mask of `e.shown` hid (which mask's is MovesASecret's to check), else the stars themselves.
    static bool StoresOtherBytes(const DataSourceEdit& e, std::string_view taken) {
        if (taken.substr(0, e.Kept().size()) != e.Kept()) {
            return true;
        }
        const auto stretches = text::PasswordStretches(e.dataSource, e.password);
        const std::string_view source = e.dataSource;
        // The places of `taken` that the characters before each of `e.typed` may end at.
        const auto size = static_cast<size_t>(e.typed.size());
        std::vector<std::vector<size_t>> reached(size + 1);
        reached[0].push_back(e.Kept().size());
        for (size_t i = 0; i < size; ++i) {
            std::vector<size_t>& here = reached[i];
            std::sort(here.begin(), here.end());
            here.erase(std::unique(here.begin(), here.end()), here.end());
            if (here.empty()) {
                continue;
            }
            const qsizetype n = CharSize(e.typed, i);
            const qsizetype from = e.from[i];
            std::optional<std::string> bytes;
            if (from >= 0 && std::find(stretches.begin(), stretches.end(),
                                       e.bytesOf[static_cast<size_t>(from)]) == stretches.end()) {
                const auto [begin, end] = e.bytesOf[static_cast<size_t>(from)];
                bytes = std::string(source.substr(begin, end - begin));
            } else {
                bytes = Encoded(QStringView(e.typed).mid(static_cast<qsizetype>(i), n), e.Utf8());
            }
            const bool mask = QStringView(e.typed).mid(static_cast<qsizetype>(i), Mask().size()) == Mask();
            for (const size_t at : here) {
                if (bytes && taken.substr(at, bytes->size()) == *bytes) {
                    reached[i + static_cast<size_t>(n)].push_back(at + bytes->size());
                }
                for (const auto& [begin, end] : stretches) {
                    if (mask && taken.substr(at, end - begin) == source.substr(begin, end - begin)) {
                        reached[i + static_cast<size_t>(Mask().size())].push_back(at + end - begin);
                    }
                }
            }
        }
        return std::find(reached[size].begin(), reached[size].end(), taken.size()) == reached[size].end();
    }

    // Whether `taken`, shown again by the box, shows other than `e.typed`, and other than `e.typed` stored in
    // the text's encoding (after the byte-order mark kept in front) shows in the box: the typed text, but
    // where a password typed is masked. (The text shown need not show itself again: stars that stand for
    // values running into each other read as one value once they are stars.)
    static bool ShowsOtherThanTyped(const DataSourceEdit& e, std::string_view taken) {
        const std::optional<std::string> typed = Encoded(e.typed, e.Utf8());
        if (!typed) {
            return false;
        }
        const QString again = Box(e, taken).Text();
        return again != e.typed && again != Box(e, std::string(e.Kept()) + *typed).Text();
    }

    // Whether a password key of `taken` has a value of stars alone, blanks after them aside (`****`,
    // `********`): a password the box hid that became stars, or stars taken for a password. No data source of
    // this generator has such a password, and the box refuses one typed.
    static bool HoldsAPasswordOfStars(const DataSourceEdit&, std::string_view taken) {
        for (const text::PasswordKey& key : text::PasswordKeys(taken)) {
            size_t end = key.valueEnd;
            while (end > key.valueBegin && IsBlank(taken[end - 1])) {
                --end;
            }
            if (end > key.valueBegin &&
                std::all_of(taken.begin() + static_cast<ptrdiff_t>(key.valueBegin),
                            taken.begin() + static_cast<ptrdiff_t>(end), [](char c) { return c == '*'; })) {
                return true;
            }
        }
        return false;
    }

private:
    // 2 where a character beyond U+FFFF begins at `at` of `text`, else 1.
    static qsizetype CharSize(const QString& text, size_t at) {
        const auto i = static_cast<qsizetype>(at);
        return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    }
    static const QString& Mask() {
        static const QString mask = QString::fromLatin1(text::kPasswordMask);
        return mask;
    }
    // The box of `e` given `dataSource` in place of its own.
    static ShownDataSource Box(const DataSourceEdit& e, std::string_view dataSource) {
        return e.path     ? ShownDataSource::Path(dataSource)
               : e.listed ? ShownDataSource::Listed(dataSource)
                          : ShownDataSource::Masked(dataSource, e.password);
    }
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // `text` a byte a character, where the structure of a connection string is ASCII: any other character
    // becomes a byte that no structure uses.
    static std::string Structure(QStringView text) {
        std::string structure(static_cast<size_t>(text.size()), '\x80');
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() < 0x80) {
                structure[static_cast<size_t>(i)] = static_cast<char>(text[i].unicode());
            }
        }
        return structure;
    }
    // The attributes of `text` as [begin, end): each runs from the start or a ';' to the next ';' that no
    // braced value holds, as the masking places password keys by them.
    static std::vector<std::pair<size_t, size_t>> Attributes(std::string_view text) {
        std::vector<std::pair<size_t, size_t>> attributes;
        for (size_t begin = 0; begin < text.size();) {
            size_t end = std::min(text.find_first_of(";=", begin), text.size());
            if (end < text.size() && text[end] == '=') {
                for (++end; end < text.size() && IsBlank(text[end]);) {
                    ++end;
                }
                end = std::min(text.find(';', text::ConnectionValueEnd(text, end)), text.size());
            }
            attributes.emplace_back(begin, end);
            begin = end + 1;
        }
        return attributes;
    }
    // The key the `size` bytes at `at` of `text` stand under: the innermost password key whose value holds
    // them, by its name and place, else the key of the attribute that holds them, in lower case.
    static std::string KeyOf(std::string_view text, size_t at, size_t size) {
        const std::vector<text::PasswordKey> keys = text::PasswordKeys(text);
        const text::PasswordKey* innermost = nullptr;
        for (const text::PasswordKey& key : keys) {
            if (key.valueBegin <= at && at + size <= key.valueEnd &&
                (!innermost || key.valueBegin > innermost->valueBegin)) {
                innermost = &key;
            }
        }
        if (innermost) {
            return std::string(innermost->name) + " " + std::to_string(static_cast<int>(innermost->place));
        }
        for (const auto& [begin, end] : Attributes(text)) {
            if (begin <= at && at < end) {
                std::string_view key = text.substr(begin, end - begin);
                key = key.substr(0, std::min(key.find('='), key.size()));
                while (!key.empty() && IsBlank(key.front())) {
                    key.remove_prefix(1);
                }
                while (!key.empty() && IsBlank(key.back())) {
                    key.remove_suffix(1);
                }
                std::string lower(key);
                std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
                    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                });
                return lower;
            }
        }
        return {};
    }
    // Whether the value [begin, end) of `structure` is the mask alone, blanks after it aside.
    static bool MaskAlone(std::string_view structure, size_t begin, size_t end) {
        const std::string_view mask = text::kPasswordMask;
        return end - begin >= mask.size() && structure.substr(begin, mask.size()) == mask &&
               std::all_of(structure.begin() + static_cast<ptrdiff_t>(begin + mask.size()),
                           structure.begin() + static_cast<ptrdiff_t>(end), IsBlank);
    }
    // Where `e.typed` keeps the mask at `mask` of `e.shown` whole, from `from` on, else -1.
    static qsizetype KeptAt(const DataSourceEdit& e, qsizetype mask, qsizetype from = 0) {
        const auto size = static_cast<size_t>(Mask().size());
        if (mask < 0) {
            return -1;
        }
        for (auto i = static_cast<size_t>(from); i + size <= e.from.size(); ++i) {
            bool whole = true;
            for (size_t j = 0; j < size && whole; ++j) {
                whole = e.from[i + j] == mask + static_cast<qsizetype>(j);
            }
            if (whole) {
                return static_cast<qsizetype>(i);
            }
        }
        return -1;
    }
    // The bytes of `e.dataSource` that the characters [begin, end) of `e.shown` show, from the first's to the
    // last's.
    static std::pair<size_t, size_t> Bytes(const DataSourceEdit& e, size_t begin, size_t end) {
        return {e.bytesOf[begin].first, e.bytesOf[end - 1].second};
    }
    // `e` as the box shows it, not yet edited: what each character shows, and where each secret's mask is.
    static void Show(DataSourceEdit& e, bool path) {
        e.path = path;
        e.shown = Box(e, e.dataSource).Text();
        // The masked text is the data source with each stretch replaced by the mask, byte for byte elsewhere;
        // a name chosen from a list is shown as it is.
        const auto stretches = e.listed ? std::vector<std::pair<size_t, size_t>>()
                                        : text::PasswordStretches(e.dataSource, e.password);
        const auto mask = static_cast<size_t>(Mask().size());
        std::vector<size_t> maskAt;
        std::vector<ptrdiff_t> shift(1, 0);
        for (const auto& [begin, end] : stretches) {
            maskAt.push_back(static_cast<size_t>(static_cast<ptrdiff_t>(begin) - shift.back()));
            shift.push_back(shift.back() + static_cast<ptrdiff_t>(end - begin) -
                            static_cast<ptrdiff_t>(mask));
        }
        // The byte of the data source where the byte at `x` of the masked text begins, or with `end` where
        // the bytes before it end.
        const auto real = [&](size_t x, bool end) {
            const auto k =
                static_cast<size_t>(end ? std::lower_bound(maskAt.begin(), maskAt.end(), x) - maskAt.begin()
                                        : std::upper_bound(maskAt.begin(), maskAt.end(), x) - maskAt.begin());
            if (k > 0 && (end ? x <= maskAt[k - 1] + mask : x < maskAt[k - 1] + mask)) {
                return end ? stretches[k - 1].second : stretches[k - 1].first;
            }
            return static_cast<size_t>(static_cast<ptrdiff_t>(x) + shift[k]);
        };
        const std::string masked = e.listed ? e.dataSource : text::WithoutPassword(e.dataSource, e.password);
        e.bytesOf.clear();
        // Each character as the display rule reads it, in one or two halves.
        for (const text::ShownChar& c : text::ShownChars(masked)) {
            e.bytesOf.insert(e.bytesOf.end(), c.code > 0xFFFF ? 2 : 1,
                             {real(c.begin, false), real(c.end, true)});
        }
        if (e.bytesOf.size() != static_cast<size_t>(e.shown.size())) {
            throw std::logic_error("the box shows other characters than the display: " + e.dataSource);
        }
        static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        e.utf8 = text::IsUtf8(masked);
        e.kept = e.utf8 && std::string_view(masked).substr(0, 3) == kByteOrderMark ? kByteOrderMark
                                                                                   : std::string_view();
        for (auto& [begin, end] : e.bytesOf) {
            begin = std::max(begin, e.kept.size());
        }
        e.maskOf.clear();
        for (size_t s = 0; s < e.secrets.size(); ++s) {
            const size_t at = e.secretAt[s];
            qsizetype hiding = -1;
            for (qsizetype i = 0; i < e.shown.size() && hiding < 0; ++i) {
                const auto [begin, end] = e.bytesOf[static_cast<size_t>(i)];
                if (e.shown[i] == QLatin1Char('*') && begin <= at && at + e.secrets[s].size() <= end) {
                    hiding = i;
                }
            }
            e.maskOf.push_back(hiding);
        }
        e.typed = e.shown;
        e.steps.clear();
        e.from.clear();
        for (qsizetype i = 0; i < e.shown.size(); ++i) {
            e.from.push_back(i);
        }
    }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    const char* Pick(std::initializer_list<const char*> choices) {
        return choices.begin()[Between(0, static_cast<int>(choices.size()) - 1)];
    }
    // A password no typed text can make: digits after a letter that no edit types, now and then with a
    // letter after them in Latin-1 or in UTF-8, whatever the rest of the text is in.
    std::string NewSecret() {
        std::string secret(1, 'Q');
        secret += std::to_string(Between(100, 999));
        switch (Between(0, 7)) {
        case 0:
            secret += "\xE9";
            break;
        case 1:
            secret += "\xC3\xA9";
            break;
        default:
            break;
        }
        return secret;
    }
    // `before`, `secret` (a new one where none is given) and `after`, added to the data source.
    void Secret(DataSourceEdit& e, const char* before, const char* after = "", std::string secret = {}) {
        if (secret.empty()) {
            secret = NewSecret();
        }
        e.dataSource += before;
        e.secrets.push_back(secret);
        e.secretAt.push_back(e.dataSource.size());
        e.dataSource += secret;
        e.dataSource += after;
    }
    // `before` and the settings' password, one for the whole data source, in the value of a key that is no
    // password key; a path box masks none, and holds a value of its own there.
    void SettingsPassword(DataSourceEdit& e, const char* before) {
        if (path_) {
            e.dataSource += before;
            e.dataSource += "d";
            return;
        }
        if (settings_.empty()) {
            settings_ = NewSecret();
        }
        Secret(e, before, "", settings_);
    }
    void Attribute(DataSourceEdit& e) {
        switch (Between(0, 23)) {
        case 0:
            e.dataSource += "DSN=vt";
            break;
        case 1:
            e.dataSource += "UID=u";
            break;
        case 2:
            Secret(e, "PWD=");
            break;
        case 3:
            Secret(e, "PASSWORD=");
            break;
        case 4:
            Secret(e, "PWD={", ";b}");
            break;
        case 5:
            Secret(e, "PWD={a;", "}");
            break;
        case 6:
            Secret(e, "DSN={x;PWD=", "}");
            break;
        case 7:
            Secret(e, "Description=PWD=");
            break;
        case 8:
            Secret(e, "MYPWD=");
            break;
        case 9:
            Secret(e, " pwd = ", " ");
            break;
        case 10:
            Secret(e, "X={PWD=a}");
            break;
        case 12:
            Secret(e, "PWD={a; ", " ;b}");
            break;
        case 13:
            SettingsPassword(e, "DESCRIPTION=");
            break;
        case 14:
            SettingsPassword(e, "Server=srv-");
            break;
        case 15:
            // A byte-order mark after the start, which the box shows as nothing: after a value, before a key,
            // within a password.
            switch (Between(0, 2)) {
            case 0:
                e.dataSource += "UID=u\xEF\xBB\xBF";
                break;
            case 1:
                e.dataSource += "\xEF\xBB\xBF"
                                "DATABASE=reg";
                break;
            default:
                Secret(e, "PWD=", "\xEF\xBB\xBF");
                break;
            }
            break;
        case 16:
            e.dataSource += "APP=a\tb";
            break;
        case 17:
            // An ASCII control character, or one a Latin-1 text shows for a byte the Windows code page leaves
            // undefined.
            e.dataSource += "APP=x";
            e.dataSource += Pick({"\x01", "\x7F", "\x81"});
            e.dataSource += "y";
            break;
        case 18:
            e.dataSource += "DATABASE=caf\xE9";
            break;
        case 19:
            Secret(e, "DSN={x; PWD=", " ;y}");
            break;
        case 20:
            // A byte that makes the whole text Western Windows: a Latin-1 letter, one of Windows' letters.
            e.dataSource += "DATABASE=r";
            e.dataSource += Pick({"\x80", "\x8A", "\x92", "\x9C", "\xE9", "\xFF", "\xA0"});
            e.dataSource += "g";
            break;
        case 21:
            // A byte the Western Windows code page leaves undefined.
            e.dataSource += "APP=x";
            e.dataSource += Pick({"\x81", "\x8D", "\x8F", "\x90", "\x9D"});
            e.dataSource += "y";
            break;
        case 22:
            // A UTF-8 letter of two, three or four bytes: one that the Western Windows code page holds, one
            // that it does not.
            e.dataSource += "UID=";
            e.dataSource +=
                Pick({"\xC3\xA9", "\xE2\x82\xAC", "\xC5\x81", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"});
            e.dataSource += "u";
            break;
        case 23:
            // U+FEFF within a value, tabs and a line break within values.
            e.dataSource += Pick({"DSN=v\xEF\xBB\xBFt", "APP=\tx\t", "APP=a\r\nb", "DSN=\xEF\xBB\xBF"});
            break;
        default:
            e.dataSource += "DATABASE=reg";
            break;
        }
    }
    void Edit(DataSourceEdit& e) {
        QString& t = e.typed;
        // A place between two characters, never within one beyond U+FFFF.
        const auto at = [&] {
            auto i = static_cast<qsizetype>(Between(0, static_cast<int>(t.size())));
            return i < t.size() && t[i].isLowSurrogate() ? i - 1 : i;
        };
        switch (Between(0, 8)) {
        case 0:
        case 1: {
            const qsizetype i = at();
            e.Type(i, Typed());
            break;
        }
        case 8:
            // The box emptied, and now and then a text typed anew.
            e.Delete(0, t.size());
            for (int k = Between(-2, 3); k > 0; --k) {
                e.Type(t.size(),
                       Between(0, 1) ? Typed() : QString::fromLatin1(Pick({"DSN=vt2", "/data/b.csv"})));
            }
            break;
        case 2: {
            const qsizetype i = at();
            e.Delete(i, Between(1, 3));
            break;
        }
        case 3: {
            const qsizetype start = at() / 2;
            const qsizetype key = t.indexOf(QLatin1String(Pick({"PWD", "PASSWORD", "pwd"})), start);
            if (key >= 0) {
                e.Delete(key, 3);
                e.Type(key, QString::fromLatin1(Pick({"UID", "APP", "PWD"})));
            }
            break;
        }
        case 4: {
            const qsizetype i = t.indexOf(Mask(), at() / 2);
            if (i >= 0) {
                // Cut, and pasted anywhere in what is left; or copied, and pasted anywhere.
                const DataSourceEdit::Cut cut =
                    Between(0, 3) > 0 ? e.Delete(i, Mask().size()) : e.Copy(i, Mask().size());
                e.Paste(at(), cut);
            }
            break;
        }
        case 5: {
            const QLatin1Char which(Between(0, 1) ? ';' : ' ');
            const qsizetype separator = t.indexOf(which, at() / 2);
            if (separator >= 0) {
                const QString other(QLatin1Char(t[separator] == QLatin1Char(';') ? ' ' : ';'));
                e.Delete(separator, 1);
                e.Type(separator, other);
            }
            break;
        }
        case 7: {
            // Text typed, or a character deleted, right before or after a character beyond ASCII, a tab or a
            // control character.
            std::vector<qsizetype> odd;
            for (qsizetype i = 0; i < t.size(); ++i) {
                const char16_t c = t[i].unicode();
                if ((c >= 0x80 || c < 0x20) && !t[i].isLowSurrogate()) {
                    odd.push_back(i);
                }
            }
            if (odd.empty()) {
                break;
            }
            const qsizetype i = odd[static_cast<size_t>(Between(0, static_cast<int>(odd.size()) - 1))];
            const qsizetype where = Between(0, 1) ? i : i + (t[i].isHighSurrogate() ? 2 : 1);
            if (Between(0, 2) > 0) {
                e.Type(where, Typed());
            } else if (where < t.size() && Between(0, 1)) {
                e.Delete(where, 1);
            } else if (where > 0) {
                e.Delete(where - 1, 1);
            }
            break;
        }
        default: {
            // The values of two keys swapped, each from after its '=' to the next ';' or the end.
            const qsizetype a = t.indexOf(QLatin1Char('='), at());
            const qsizetype b = a < 0 ? -1 : t.indexOf(QLatin1Char('='), a + 1 + at() / 2);
            if (b >= 0) {
                const auto end = [&](qsizetype from) {
                    const qsizetype semicolon = t.indexOf(QLatin1Char(';'), from);
                    return semicolon < 0 ? t.size() : semicolon;
                };
                if (end(a + 1) <= b) {
                    const qsizetype bEnd = end(b + 1);
                    e.Swap(a + 1, end(a + 1), b + 1, bEnd);
                }
            }
            break;
        }
        }
    }

    // Text a registrar types: the structure of a connection string, a mask, characters beyond ASCII that the
    // Western Windows code page holds (also those it leaves undefined, as the display shows them), and now
    // and then one it does not.
    QString Typed() {
        static const QString kTyped[] = {
            QStringLiteral(";"),
            QStringLiteral(" "),
            QStringLiteral("="),
            QStringLiteral("{"),
            QStringLiteral("}"),
            QStringLiteral("*"),
            QStringLiteral("x"),
            QStringLiteral("UID="),
            QStringLiteral("PWD="),
            QStringLiteral("PASSWORD="),
            Mask(),
            QStringLiteral("\t"),
            QString(QChar(0xFEFF)),
            QString(QChar(0xE9)),
            QString(QChar(0x01)),
            QStringLiteral("\u20AC"),
            QStringLiteral("\u0160"),
            QStringLiteral("\u2019"),
            QStringLiteral("\u0153"),
            QString(QChar(0x81)),
            QString(QChar(0x9D)),
            QStringLiteral("\u0141"),
            QStringLiteral("\u4E2D"),
            QStringLiteral("\U0001F600"),
            QString(QChar(0x80)),
        };
        return kTyped[Between(0, static_cast<int>(std::size(kTyped)) - 1)];
    }

    std::mt19937 random_;
    bool path_ = false;
    // The settings' password of the data source being made, where a key's value holds it.
    std::string settings_;
};

// Bytes as C++ writes them, so that a case can be typed back: printable ASCII as it is, any other byte as
// \xHH.
inline std::string Escaped(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
            escaped += c;
        } else {
            escaped += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
        }
    }
    return escaped;
}

// Text as C++ writes it: printable ASCII as it is, any other character as \uXXXX or \UXXXXXXXX.
inline std::string Escaped(const QString& text) {
    std::string escaped;
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            escaped += static_cast<char>(c);
        } else {
            const bool wide = c > 0xFFFF;
            escaped +=
                (wide ? "\\U" : "\\u") +
                QString::number(c, 16).toUpper().rightJustified(wide ? 8 : 4, QLatin1Char('0')).toStdString();
        }
    }
    return escaped;
}

inline std::string RefusalName(TypedRefusal why) {
    switch (why) {
    case TypedRefusal::MaskStandsForNothing:
        return "MaskStandsForNothing";
    case TypedRefusal::MaskRemoved:
        return "MaskRemoved";
    case TypedRefusal::MaskUnderAnotherKey:
        return "MaskUnderAnotherKey";
    case TypedRefusal::LogonPasswordUnderKey:
        return "LogonPasswordUnderKey";
    case TypedRefusal::MaskOutsideItsKey:
        return "MaskOutsideItsKey";
    case TypedRefusal::MaskCutInto:
        return "MaskCutInto";
    case TypedRefusal::ValueChanged:
        return "ValueChanged";
    case TypedRefusal::ClearTextHidden:
        return "ClearTextHidden";
    case TypedRefusal::ClearTextJoined:
        return "ClearTextJoined";
    case TypedRefusal::PasswordKeyWithin:
        return "PasswordKeyWithin";
    case TypedRefusal::NotInCodePage:
        return "NotInCodePage";
    case TypedRefusal::PasswordWithinValueMoved:
        return "PasswordWithinValueMoved";
    case TypedRefusal::WithinValueRemoved:
        return "WithinValueRemoved";
    case TypedRefusal::MaskEndRemoved:
        return "MaskEndRemoved";
    }
    return std::to_string(static_cast<int>(why));
}

// The faults found in random edits read back, each counted and told with the first edit that shows it.
class EditFaults {
public:
    // What a text taken may not do, each fault with whether `taken` shows it for `e`.
    struct Oracle {
        const char* fault;
        bool (*found)(const DataSourceEdit&, std::string_view);
    };
    static const std::vector<Oracle>& Oracles() {
        static const std::vector<Oracle> oracles = {
            {"loses a password", DataSourceEdits::LosesASecret},
            {"moves a password", DataSourceEdits::MovesASecret},
            {"shows a password", DataSourceEdits::ShowsASecret},
            {"hides text shown in the clear", DataSourceEdits::HidesClearText},
            {"changes the bytes of an attribute left as shown", DataSourceEdits::ChangesTextLeftAsShown},
            {"stores other bytes than those of the characters typed", DataSourceEdits::StoresOtherBytes},
            {"shows, shown again, other text than typed", DataSourceEdits::ShowsOtherThanTyped},
            {"holds a password of stars alone", DataSourceEdits::HoldsAPasswordOfStars},
        };
        return oracles;
    }

    // Judges `e` read back as `read`, or refused (`read` none) for `refused`: a character the code page
    // lacks is refused as such, and only such a character; a text taken shows none of the oracles' faults.
    void Judge(const DataSourceEdit& e, const std::optional<std::string>& read, const TypedRefused& refused) {
        ++edits_;
        const auto fault = [&](const std::string& name) { Add(name, e, Reading(read, refused)); };
        const std::vector<QString> unstorable = DataSourceEdits::Unstorable(e);
        if (!unstorable.empty()) {
            ++outside_;
            if (read) {
                fault("takes a character the code page lacks");
            } else if (refused.why != TypedRefusal::NotInCodePage ||
                       std::find(unstorable.begin(), unstorable.end(), refused.what) == unstorable.end()) {
                fault(
                    "refuses a character the code page lacks for another reason, or names another character");
            }
        } else if (!read && refused.why == TypedRefusal::NotInCodePage) {
            fault("refuses as lacking in the code page a text whose characters it holds");
        }
        if (!read) {
            return;
        }
        ++taken_;
        for (const Oracle& oracle : Oracles()) {
            if (oracle.found(e, *read)) {
                fault(oracle.fault);
            }
        }
    }

    // `fault` found in `e`, told after the edit with `more` where it is the first.
    void Add(const std::string& fault, const DataSourceEdit& e, const std::string& more) {
        auto& [count, first] = faults_[fault];
        if (count++ == 0) {
            first = "data source \"" + Escaped(e.dataSource) + "\" (password \"" + Escaped(e.password) +
                    "\") shown \"" + Escaped(e.shown) + "\" typed \"" + Escaped(e.typed) + "\" " + more;
        }
    }
    // What the box made of an edit: the text it took, or why it refused it.
    static std::string Reading(const std::optional<std::string>& read, const TypedRefused& refused) {
        return read ? "taken as \"" + Escaped(*read) + "\""
                    : "refused, " + RefusalName(refused.why) + " \"" + Escaped(refused.what) + "\"";
    }

    // How many edits were judged, taken, and hold a character the code page lacks.
    int Edits() const { return edits_; }
    int Taken() const { return taken_; }
    int Outside() const { return outside_; }
    // How many edits show `fault`.
    int Count(const std::string& fault) const {
        const auto found = faults_.find(fault);
        return found == faults_.end() ? 0 : found->second.first;
    }
    // Each fault found: how many edits show it, and the first.
    std::vector<std::string> Report() const {
        std::vector<std::string> lines;
        for (const auto& [fault, found] : faults_) {
            lines.push_back(fault + ": " + std::to_string(found.first) + " edits (" + std::to_string(taken_) +
                            " taken, " + std::to_string(outside_) +
                            " with a character the code page lacks, of " + std::to_string(edits_) +
                            "); the first: " + found.second);
        }
        return lines;
    }

private:
    std::map<std::string, std::pair<int, std::string>> faults_;
    int edits_ = 0;
    int taken_ = 0;
    int outside_ = 0;
};

// Edits every registrar makes of a data source of plain keys parted by ';' (in a path box, after a file's
// name), each with the text the box must take for it: a key moved across a mask, or the mask moved with its
// key, by the box's own cut and paste; a new password typed over the mask and every key after it, made of
// letters of the text it replaces.
struct OrdinaryEdit {
    std::string dataSource;
    QString typed;
    // For each character of `typed`, the character of the text shown it was left as (moved with its key
    // too); -1 where it was typed (the ';' between keys moved).
    std::vector<qsizetype> from;
    std::string expected;
};

class OrdinaryEdits {
public:
    explicit OrdinaryEdits(uint32_t seed, bool path = false) : random_(seed), path_(path) {}

    OrdinaryEdit Next() {
        // Each attribute as the data source holds it and as the box shows it.
        std::vector<std::pair<std::string, std::string>> attributes;
        const std::vector<const char*> plain = {"DSN=vt",
                                                "UID=admin",
                                                "DATABASE=cancer_registry",
                                                "Port=5432",
                                                "SERVER=db1",
                                                "Trusted_Connection=no",
                                                "APP=Veltro",
                                                "Driver={SQLite3 ODBC Driver}"};
        const int others = Between(1, 4);
        for (int a = 0; a < others; ++a) {
            const std::string attribute =
                plain[static_cast<size_t>(Between(0, static_cast<int>(plain.size()) - 1))];
            attributes.emplace_back(attribute, attribute);
        }
        const int passwords = Between(1, 2);
        for (int k = 0; k < passwords; ++k) {
            const std::string key = k == 0 ? Pick({"PWD", "pwd", "Pwd"}) : "PASSWORD";
            std::string secret = Letters(6);
            if (Between(0, 4) == 0) {
                // Braced, with a ';' inside.
                secret[0] = '{';
                secret[3] = ';';
                secret.back() = '}';
            }
            const auto at = static_cast<size_t>(Between(0, static_cast<int>(attributes.size())));
            attributes.insert(attributes.begin() + static_cast<ptrdiff_t>(at),
                              {key + "=" + secret, key + "=" + text::kPasswordMask});
        }
        if (path_) {
            attributes.insert(attributes.begin(), {"/data/link_file1.csv", "/data/link_file1.csv"});
        }
        OrdinaryEdit e;
        e.dataSource = Joined(attributes, true);
        // Where each attribute begins in the text shown.
        std::vector<qsizetype> shownAt;
        for (qsizetype at = 0; const auto& attribute : attributes) {
            shownAt.push_back(at);
            at += static_cast<qsizetype>(attribute.second.size()) + 1;
        }
        const size_t first = path_ ? 1 : 0;
        std::vector<size_t> masked;
        for (size_t a = first; a < attributes.size(); ++a) {
            if (attributes[a].first != attributes[a].second) {
                masked.push_back(a);
            }
        }
        if (Between(0, 1) == 0) {
            // An attribute cut and pasted elsewhere.
            const auto from = static_cast<size_t>(
                Between(static_cast<int>(first), static_cast<int>(attributes.size()) - 1));
            const auto moved = attributes[from];
            const qsizetype movedAt = shownAt[from];
            attributes.erase(attributes.begin() + static_cast<ptrdiff_t>(from));
            shownAt.erase(shownAt.begin() + static_cast<ptrdiff_t>(from));
            const auto to =
                static_cast<size_t>(Between(static_cast<int>(first), static_cast<int>(attributes.size())));
            attributes.insert(attributes.begin() + static_cast<ptrdiff_t>(to), moved);
            shownAt.insert(shownAt.begin() + static_cast<ptrdiff_t>(to), movedAt);
            e.expected = Joined(attributes, true);
            e.typed = QString::fromStdString(Joined(attributes, false));
            for (size_t a = 0; a < attributes.size(); ++a) {
                if (a > 0) {
                    e.from.push_back(-1);
                }
                for (size_t c = 0; c < attributes[a].second.size(); ++c) {
                    e.from.push_back(shownAt[a] + static_cast<qsizetype>(c));
                }
            }
            return e;
        }
        // A new password typed over a mask and every attribute after it.
        const size_t over = masked[static_cast<size_t>(Between(0, static_cast<int>(masked.size()) - 1))];
        std::string replaced = attributes[over].second.substr(attributes[over].second.find('=') + 1);
        for (size_t a = over + 1; a < attributes.size(); ++a) {
            replaced += ";" + attributes[a].second;
        }
        std::string password;
        for (const char c : replaced) {
            if (c != '*' && c != ';' && c != '=' && c != '{' && c != '}' && c != ' ' && Between(0, 2) == 0) {
                password += c;
            }
        }
        password += std::to_string(Between(0, 9));
        const std::string key = attributes[over].first.substr(0, attributes[over].first.find('='));
        attributes.resize(over);
        attributes.emplace_back(key + "=" + password, key + "=" + password);
        e.expected = Joined(attributes, true);
        e.typed = QString::fromStdString(Joined(attributes, false));
        // The text shown is left up to the mask, the rest typed.
        const auto left = static_cast<size_t>(shownAt[over]) + key.size() + 1;
        for (size_t c = 0; c < static_cast<size_t>(e.typed.size()); ++c) {
            e.from.push_back(c < left ? static_cast<qsizetype>(c) : -1);
        }
        return e;
    }

    // What the box of this generator stands for when `e` was typed into it, the box telling what each
    // character was left as.
    std::optional<std::string> Read(const OrdinaryEdit& e) const {
        return (path_ ? ShownDataSource::Path(e.dataSource) : ShownDataSource::Masked(e.dataSource, {}))
            .OfTyped(e.typed, nullptr, &e.from);
    }

private:
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    std::string Pick(std::initializer_list<const char*> choices) {
        return choices.begin()[Between(0, static_cast<int>(choices.size()) - 1)];
    }
    std::string Letters(int size) {
        static const char kLetters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!#$%";
        std::string s;
        for (int i = 0; i < size; ++i) {
            s += kLetters[Between(0, static_cast<int>(sizeof kLetters) - 2)];
        }
        return s;
    }
    static std::string Joined(const std::vector<std::pair<std::string, std::string>>& attributes, bool held) {
        std::string s;
        for (const auto& [real, shown] : attributes) {
            s += (s.empty() ? "" : ";") + (held ? real : shown);
        }
        return s;
    }

    std::mt19937 random_;
    bool path_ = false;
};

} // namespace veltro::testing

#pragma once

#include "platform/text/secret_text.h"

#include <QString>

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a box shows of a database's data source, which may be a connection string holding a password, and
// what it stands for when it is read back.
namespace veltro {

class MatchSetting;

// Why a box that shows masks refuses a text typed into it (ShownDataSource::OfTyped).
enum class TypedRefusal {
    // Stars that stand for no password the box hid: a mask typed or moved where none was shown (under a key
    // that showed none, or a key of a name and place after as many as showed one), or where the password it
    // hid would show or stand under another key as a driver reads the text; or a data source that would give
    // the mask as its password.
    MaskStandsForNothing,
    // Stars that the box cannot tell left as one mask stand where a mask was shown, and a mask of another
    // password is gone: which password the stars stand for cannot be told. `what` names the key they stand
    // under.
    MaskRemoved,
    // A mask the box tells left as shown stands under another key than the one it was shown under: `what`
    // names the key it stands under, `where` the one it was shown under.
    MaskUnderAnotherKey,
    // A mask of the settings' password that the box tells left as shown, shown within the value of an
    // attribute, stands as the value of a password key: `what` names the password key, `where` the key of
    // the attribute it was shown within (empty for a data source name alone).
    LogonPasswordUnderKey,
    // A password's mask that the box tells left as shown stands where no password key stands (within the
    // value of another key, or of the data source name): `where` names the password key it was shown under.
    MaskOutsideItsKey,
    // Stars where a mask was shown and is gone: what is left of a mask cut into.
    MaskCutInto,
    // A password's value that holds a mask beside text typed there, or a password a mask hides that would
    // take in the text beside it (a brace it hides).
    ValueChanged,
    // A key the box showed in the clear, with its '=', that would become part of a password and be hidden,
    // where the ';' the box showed before it is gone.
    ClearTextHidden,
    // The same where the box showed no ';' before it, or none is gone: what was typed before it runs on.
    ClearTextJoined,
    // A password key typed within another key or value (more of them than the box showed): what follows it
    // would be hidden as a password.
    PasswordKeyWithin,
    // A character that the code page the text was shown in has no byte for.
    NotInCodePage,
    // Stars that hid the settings' password within a value stand in no value of the key they were shown
    // under, not as many as were shown there, or beside stars that leave unclear which were the mask.
    PasswordWithinValueMoved,
    // Some, but not all, of the attributes of one key whose values showed the settings' password within
    // them: which one went cannot be told.
    WithinValueRemoved,
    // Text after a mask that would become part of the password it hides because the ';' that ended that
    // password is gone.
    MaskEndRemoved,
};

// What OfTyped tells of a text it refuses: why, and what the message names.
struct TypedRefused {
    TypedRefusal why = TypedRefusal::MaskStandsForNothing;
    // NotInCodePage: the character. PasswordWithinValueMoved, WithinValueRemoved: the key of the value the
    // settings' password was shown within (empty for a data source name alone, an attribute without '='), as
    // the box now shows it, or as it was shown where the box no longer shows that key. MaskRemoved,
    // MaskUnderAnotherKey, LogonPasswordUnderKey: the key the stars stand under, as the box now shows it.
    // MaskStandsForNothing, MaskCutInto, ValueChanged, MaskEndRemoved: the password key the stars stand under
    // (at the start of its value), as the box now shows it; empty where they stand elsewhere (`where`).
    // MaskOutsideItsKey: the key, as the box now shows it, that the mask was shown under, where it shows it
    // or no key of its name; else empty.
    QString what;
    // NotInCodePage: the text before the character. PasswordWithinValueMoved where the box no longer shows
    // the key of `what`: the key, as the box now shows it, of the value the stars stand in now.
    // MaskUnderAnotherKey, MaskOutsideItsKey: the key the mask was shown under, as the box showed it.
    // LogonPasswordUnderKey: the key of the attribute it was shown within, as the box showed it.
    // MaskStandsForNothing, MaskCutInto, ValueChanged, MaskEndRemoved where `what` is empty: the key whose
    // value the stars stand within, or after (`after`), as the box now shows it (empty for the data source
    // name alone), if the box can tell.
    std::optional<QString> where;
    // Where the box shows more than one password key of the name and place `what` names: which of them, 1
    // the first; else 0.
    size_t whatRank = 0;
    // MaskUnderAnotherKey, MaskOutsideItsKey: which of the keys of that name and place the box showed, as
    // whatRank. MaskStandsForNothing, MaskCutInto, ValueChanged, MaskEndRemoved: which of the password keys
    // of that name and place the box now shows `where` names, as whatRank.
    size_t whereRank = 0;
    // Whether the stars stand after the value `where` names, in its attribute, rather than within it.
    bool after = false;
};

// What the user is told when the box named `box` ("DSN", "File 1") refuses a typed text: what is wrong, in
// the terms of what the box shows, and what to type again.
QString TypedRefusalMessage(const TypedRefused& refused, const QString& box);
QString TypedRefusalMessage(TypedRefusal why, const QString& box, const QString& what = {});

// The text a box was given for a data source or a data file, and what that text stands for. A box keeps it
// from the moment code shows it until code shows another, whatever settings become current meanwhile.
class ShownDataSource {
public:
    // Shows, and stands for, nothing.
    ShownDataSource() = default;
    // A database's data source shown with the values of its password keys, and every occurrence of
    // `password`, masked, as DisplayText shows it: every other character kept, a tab or a line break too. A
    // mask it shows stands for the stretch it hides; a mask it did not show stands for no password.
    static ShownDataSource Masked(std::string_view dataSource, std::string_view password);
    // A data file's path shown as DisplayText, with the values of password keys masked (a path may be a
    // connection string left from a database). Stars it did not show are characters of a path.
    static ShownDataSource Path(std::string_view path);
    // A data source's name as a list of the driver manager's names shows it: DisplayText, nothing masked.
    static ShownDataSource Listed(std::string_view name);

    // What the box is given to show.
    const QString& Text() const { return shown_; }

    // What a box that only code writes and that shows `now` holds: what it was shown while it shows
    // Text(), else `now` itself, as UTF-8.
    std::string Of(const QString& now) const;
    // What a box the user types into and that shows `now` holds; none where it refuses `now`, `refused` (when
    // given) then saying why. `origins`, where the box can tell them (forms::TextOrigins), gives for each
    // UTF-16 unit of `now` the one of Text() it was left as, or -1 where it was typed; without them the
    // reading is the same but for the places that name them below. `now` as shown stands for what the box was
    // shown (without the byte-order mark below where typed anew in full) where `origins` tell no character of
    // it moved or copied; otherwise:
    // - Encoding. A text typed anew in full (given `origins`, no character of the text shown left) is the
    //   user's own: stored in UTF-8, with no byte-order mark. Any other text is kept in the encoding it was
    //   shown in: UTF-8, or the Western Windows code page where the text shown was no UTF-8; every character
    //   outside a mask stands for its bytes there, whether left as shown or typed, so a character left as
    //   shown keeps its bytes. A character the code page has no byte for is refused first.
    // - A byte-order mark the box did not show stays in front of what `now` kept of the text shown: never
    //   alone (an empty box is empty), nor in front of a text typed anew in full.
    // - Masks: which mask, not how many. Given `origins`, a run of eight stars whose origins are one shown
    //   mask's eight stars in order is that mask, wherever it now stands (a mask left, or moved by the box's
    //   own cut and paste, and each copy of it the box pasted): it stands for that mask's password where it
    //   stands under a key of the name and place it was shown under (as the key's whole value or within it,
    //   as the mask was shown, or as the key's whole value where it was shown at the start of a longer
    //   value), and is refused at the start of the value of a password key of another name, as is the
    //   settings' password shown within a value. So the origins may take what the reading without them
    //   refuses (a mask shown within a value left as its key's whole value beside another key of that name,
    //   masks moved across each other), and refuse what it takes (masks swapped between two keys). Stars the
    //   origins do not tell as one mask (typed, pasted from elsewhere, or any without `origins`) stand for
    //   the mask shown in their place, no other: a key's value of the eight stars alone (blanks after it
    //   aside) for the mask shown at the start of the value of the k-th password key of that name and place;
    //   a run within a value for the settings' password shown within the k-th attribute of that key, as many
    //   of them as were shown there, wherever in that value. Given `origins`, a key or attribute whose '='
    //   the box left from one it showed stands in that one's place, whatever its rank now, and a rank names
    //   no place of a key the box left elsewhere. They are refused where no mask was shown in their place,
    //   where the origins tell that mask elsewhere, and where a mask of another password, of any key, is gone
    //   (an empty password counts as any other): the stars may be that one's, moved or put back, and the
    //   password of the mask shown in their place deleted. A run of eight stars anywhere else stands for no password: refused in a data
    //   source, characters in a path while every mask the box showed stands.
    // - Stars. A password key's value of stars alone that is no mask placed (seven stars, nine, or eight
    //   where no mask stands for them) is refused. Other stars are characters of what was typed (`ab*cd`, a
    //   new password `****x`), but where a mask is gone, more than half a mask's stars beyond those shown in
    //   the clear are refused, since they may be what is left of it (`****x****`). Given `origins`, stars
    //   left of a mask that does not stand whole are refused too, however few: they would be part of a
    //   password masked again when shown, and nobody would see them.
    // - Refused where a password would show, be lost or stand under another key, or text shown in the clear
    //   would be hidden: read again, each password a mask stands for must be hidden as a stretch of its own
    //   and stay the value of a key of its name and place; no other password may take in a key shown in the
    //   clear or a mask; no password key may be typed within another key or value; the data source may not
    //   give the mask as its password.
    std::optional<std::string> OfTyped(const QString& now, TypedRefused* refused = nullptr,
                                       const std::vector<qsizetype>* origins = nullptr) const;

private:
    ShownDataSource(std::string_view real, std::string_view password, bool dataSource, bool masks = true);

    // A password key whose value a mask hid, as the masking read the data source: its name and place, and
    // where its value lies within the bytes the mask stands for. Wherever the mask stands, the value stays
    // that of a key of that name and place.
    struct HiddenKey {
        std::string_view name;
        text::PasswordKey::Place place = text::PasswordKey::Place::Key;
        size_t valueBegin = 0;
        size_t valueEnd = 0;
    };
    // A mask of the shown text, where it begins there, and the stretch [realBegin, realEnd) of the text after
    // the byte-order mark that it hides: the key whose whole value it is as the shown text reads it (its
    // name, "pwd" or "password", and the kind of place it stands in), if any, and the keys whose values it
    // hid. Any other mask stands within the value of an attribute (withinValues_).
    struct ShownMask {
        qsizetype shownBegin = 0;
        size_t realBegin = 0;
        size_t realEnd = 0;
        std::string_view key;
        text::PasswordKey::Place place = text::PasswordKey::Place::Key;
        // Where the mask begins the value of a password key of the shown text (its whole value or not): the
        // key's slot (name and place), its rank among the keys of that slot, and its name as shown.
        std::optional<std::pair<size_t, size_t>> valueOf;
        QString shownKeyName;
        // Where that key's '=' stands in the shown text.
        qsizetype shownEquals = -1;
        std::vector<HiddenKey> hid;
        // The key, as shown, of the attribute within whose value a mask that is no key's whole value stands;
        // the key of the attribute it stood in as a driver reads the data source, and its rank among those of
        // that key.
        QString valueKey;
        bool valueKeyHasEquals = false;
        std::pair<bool, std::string> realKey;
        size_t realRank = 0;
    };
    // The key of an attribute: what stands before its '=' in lower case, or none where it has no '='.
    struct AttributeKey {
        bool hasEquals = false;
        QString name;
        bool operator<(const AttributeKey& other) const {
            return hasEquals != other.hasEquals ? hasEquals < other.hasEquals : name < other.name;
        }
        bool operator==(const AttributeKey& other) const = default;
    };
    static AttributeKey KeyOf(const QString& text, const text::ConnectionAttribute& attribute);
    // The key, as `text` shows it, of the attribute of `attributes` that holds `at`; empty for a data source
    // name alone.
    static QString ShownKeyAt(const QString& text, const std::vector<text::ConnectionAttribute>& attributes,
                              size_t at);
    // The same of stored bytes: what stands before the '=' with its ASCII letters in lower case.
    using RealKey = std::pair<bool, std::string>;
    static RealKey RealKeyOf(std::string_view text, const text::ConnectionAttribute& attribute);
    // The masks that are no key's whole value, shown within the `rank`-th attribute of one key: the key as
    // shown, and the masks in order.
    struct WithinValue {
        QString shownKey;
        // Where the attribute's '=' stands in the shown text; -1 where it has none.
        qsizetype shownEquals = -1;
        std::vector<size_t> masks;
        // Where attributes of more than one rank of the key show such masks, how many attributes show the
        // key; else 1.
        size_t attributesOfKey = 1;
    };
    // The steps of OfTyped for a text other than the one shown.
    struct Reading;
    // `keeps`: whether `now` keeps a character of the text shown, in front of which the byte-order mark
    // stays; a non-empty text that keeps none was typed anew in full, and is stored in UTF-8.
    std::optional<std::string> Read(const QString& now, const std::vector<qsizetype>* origins, bool keeps,
                                    TypedRefused& refused) const;
    bool FitsTheCodePage(Reading& r) const;
    void TellMasksLeft(Reading& r) const;
    // `mask` placed at `at` of `now`; `told`, `placeTold` and `key` as Reading::Placed.
    static void Place(Reading& r, size_t mask, qsizetype at, bool told, bool placeTold, QString key);
    // The unit of the text shown that the unit `at` of `now` was left as; -1 where it was typed, where the
    // box does not tell, or past the end.
    static qsizetype ShownOrigin(const Reading& r, size_t at);
    bool PlaceKeysMasks(Reading& r) const;
    bool PlaceMasksWithinValues(Reading& r) const;
    bool Encode(Reading& r) const;
    bool HidesEachMaskAlone(Reading& r) const;
    // Why text beside a mask, `after` it or before it, that would run into the password it hides is refused.
    TypedRefusal TextBesideMask(const Reading& r, bool after) const;
    // Where the byte `taken` of what `now` stands for comes from in `now` (the start of a mask placed, for
    // a byte it hides).
    static qsizetype NowAt(const Reading& r, size_t taken);
    // Whether the ';' the box showed before the text at `at` of `now` is gone.
    bool SemicolonGoneBefore(const Reading& r, qsizetype at) const;
    bool HidesNothingShownInTheClear(Reading& r) const;
    bool KeepsEachKeysPassword(Reading& r) const;
    // Whether each mask the origins tell that is no longer where it can stand for its password stands under
    // no password key.
    bool KeepsToldMasksUnderTheirKeys(Reading& r) const;
    // Which of the password keys of its name and place the box showed, as TypedRefused::whatRank, that
    // `mask` was shown at the start of the value of.
    size_t ShownRank(const ShownMask& mask) const;
    // Names in `refused.where` and `.whereRank` the key `mask` was shown under: as the box now shows it where
    // it still shows that key (true), else as it showed it.
    bool NameShownKey(const Reading& r, const ShownMask& mask, TypedRefused& refused) const;
    // Whether `mask` hides a password key's value (an empty one too), not the settings' password alone.
    static bool StandsForAPassword(const ShownMask& mask);
    // Whether stars the origins do not tell stand where a mask of another password is gone.
    bool TellsEachPassword(Reading& r) const;
    // The key, as `now` shows it, that the stars at `at` stand under, and which of the password keys of its
    // name and place it is where `now` shows more than one (TypedRefused::whatRank).
    std::pair<QString, size_t> KeyNow(const Reading& r, qsizetype at) const;
    // A refusal for `why` that says where the stars at `at` of `now` stand (TypedRefused::what, ::where).
    TypedRefused StarsAt(const Reading& r, TypedRefusal why, qsizetype at) const;
    // The key of the attribute of `now` that holds `at`.
    static AttributeKey AttributeKeyAt(const Reading& r, size_t at);
    bool KeepsEachValueUnderItsKey(Reading& r) const;
    bool LeavesNoStrayStars(Reading& r) const;

    std::string real_;
    // The bytes of a byte-order mark in front that the box does not show.
    size_t bom_ = 0;
    // The settings' password the box masks wherever it stands.
    std::string password_;
    QString shown_;
    // Whether the text is shown as UTF-8; else a character a byte in the Western Windows code page.
    bool utf8_ = true;
    std::vector<ShownMask> masks_;
    // The masks within values, by the attribute's key and its rank among the attributes of that key.
    std::map<std::pair<AttributeKey, size_t>, WithinValue> withinValues_;
    // The keys the box shows in the clear before an '=', in lower case.
    std::vector<std::string> clearKeys_;
    // The stars the box shows in the clear.
    qsizetype clearStars_ = 0;
    // How many password keys of each name ("pwd", "password") and place the box shows.
    std::array<size_t, 6> keysShown_{};
    // By the '=' of each password key the box shows, the key's name and place and its rank among those; by
    // the '=' of each attribute, its key and its rank among the attributes of that key.
    std::map<qsizetype, std::pair<size_t, size_t>> shownKeyPlaces_;
    std::map<qsizetype, std::pair<AttributeKey, size_t>> shownAttributePlaces_;
    bool dataSource_ = false;
    // Whether the data source gives the mask itself as its password.
    bool givesMask_ = false;
};

// What a window shows of File 1, `dataSource` of type `datatype` (4 the database, whose `password` is
// masked wherever it stands; any other a data file's path): ShownDataSource::Masked or ::Path.
ShownDataSource ShownFile1(std::string_view dataSource, int datatype, std::string_view password);
// The same for File 1 of `settings`.
ShownDataSource ShownFile1(const MatchSetting& settings);

} // namespace veltro

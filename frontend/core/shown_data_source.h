#pragma once

#include "platform/text/secret_text.h"

#include <QString>

#include <array>
#include <cstddef>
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
    // Stars that stand for no password the box hid: a mask typed or moved where none was shown (a mask of
    // the settings' password out of the attribute it was shown in), under a key that showed none or more
    // masks than the box showed under it, or where the password it hid would show or stand under another
    // key as a driver reads the text; or a data source that would give the mask as its password.
    MaskStandsForNothing,
    // Some, but not all, of the masks the box showed under one key, or of the attributes it showed with one
    // text that holds a mask: which password went cannot be told.
    MaskRemoved,
    // Stars where a mask was shown and is gone: what is left of a mask cut into.
    MaskCutInto,
    // A password's value that holds a mask beside other text, or a password a mask hides that would take
    // in the text beside it (a brace it hides).
    ValueChanged,
    // A key the box showed in the clear, with its '=', that would become part of a password and be hidden.
    ClearTextHidden,
    // A password key typed within another key or value (more of them than the box showed): what follows it
    // would be hidden as a password.
    PasswordKeyWithin,
    // A character that the code page the text was shown in has no byte for.
    NotInCodePage,
    // Stars that hid the settings' password within a value stand in no value of the key they were shown
    // under, or not as many as were shown there.
    PasswordWithinValueMoved,
};

// What the user is told when the box named `box` ("DSN", "File 1") refuses a typed text for `why`: what is
// wrong, and what to type again. `what` is what OfTyped names with the refusal: the character a code page
// has no byte for, or the key ("DATABASE", empty for a data source name alone) of the value the settings'
// password was shown within.
QString TypedRefusalMessage(TypedRefusal why, const QString& box, const QString& what = {});

// The text a box was given for a data source or a data file, and what that text stands for. A box keeps it
// from the moment code shows it until code shows another, whatever settings become current meanwhile.
class ShownDataSource {
public:
    // Shows, and stands for, nothing.
    ShownDataSource() = default;
    // A database's data source shown with the values of its password keys, and every occurrence of
    // `password`, masked (text::WithoutPassword), as DisplayText. A mask it shows stands for the value it
    // hides; a mask it did not show stands for no password.
    static ShownDataSource Masked(std::string_view dataSource, std::string_view password);
    // A data file's path shown as DisplayText, with the values of password keys masked (a path may be a
    // connection string left from a database). Stars it did not show are characters of a path.
    static ShownDataSource Path(std::string_view path);

    // What the box is given to show.
    const QString& Text() const { return shown_; }

    // What a box that only code writes and that shows `now` holds: what it was shown while it shows
    // Text(), else `now` itself, as UTF-8.
    std::string Of(const QString& now) const;
    // What a box the user types into and that shows `now` holds. `now` is read as the masking reads a data
    // source: by its attributes (parted by the ';' that no braced value holds) and its password keys
    // (text::PasswordKeys), and so is the text shown.
    // - A password key whose value is the mask alone, blanks after it aside, stands for the value the box hid
    //   under the k-th key of the same name and place that it showed with the mask alone, wherever the key
    //   now stands; the blanks stay as typed. `now` keeps all of those masks of one name and place, or none.
    // - An attribute typed as the box showed one (the k-th of that text for the k-th) stands for the bytes it
    //   showed, any other mask in it included, wherever it now stands.
    // - Any other attribute is the registrar's own text: each character stands for its UTF-8, but for those
    //   within the unchanged start or end of the whole text, which keep the bytes they showed. Stars of a
    //   mask there stand for no password (in a path box they are characters of the path while every mask the
    //   box showed stands as above).
    // Refused, `why` saying why, where a password would show, be lost or stand under another key, or text
    // shown in the clear would be hidden: some but not all, or more, of the masks of one key's name and
    // place, or of one attribute's text; a mask beside other text within a password's value; a password value
    // that holds a key the box showed in the clear with its '='; a password that, masked again, is not a
    // stretch of its own (blanks after it aside), or not the value of a key of its name and place as a driver
    // reads the text; a password key typed within another key or value; stars of a mask anywhere else; where
    // a mask is gone, a password of stars alone, or more than half a mask's stars beyond those shown in the
    // clear (a mask cut into); a data source that would give the mask as its password.
    std::optional<std::string> OfTyped(const QString& now, TypedRefusal* why = nullptr,
                                       QString* what = nullptr) const;

private:
    ShownDataSource(std::string_view real, std::string_view password, bool dataSource);

    // One character of the shown text, or one mask, where it begins in the shown text, and the bytes of what
    // it stands for. A character the display shows as nothing (U+FEFF) is a piece of its own that shows
    // nothing.
    struct Piece {
        QString shown;
        qsizetype shownBegin = 0;
        size_t realBegin = 0;
        size_t realEnd = 0;
        bool mask = false;
    };
    // A password key whose value a mask hid, as the masking read the data source: its name and place, and
    // where its value lies within the bytes the mask stands for. Wherever the mask stands, the value stays
    // that of a key of that name and place.
    struct HiddenKey {
        std::string_view name;
        text::PasswordKey::Place place = text::PasswordKey::Place::Key;
        size_t valueBegin = 0;
        size_t valueEnd = 0;
    };
    // A mask of the shown text: the key whose whole value it is as the shown text reads it (its name, "pwd"
    // or "password", and the kind of place it stands in), if any, and the keys whose values it hid.
    struct ShownMask {
        size_t piece = 0;
        std::string_view key;
        text::PasswordKey::Place place = text::PasswordKey::Place::Key;
        std::vector<HiddenKey> hid;
    };
    // An attribute of the shown text [begin, end), the bytes [realBegin, realEnd) it stands for (from the
    // ';' before it to the ';' after it), and its masks (of masks_, in order).
    struct ShownAttribute {
        qsizetype begin = 0;
        qsizetype end = 0;
        size_t realBegin = 0;
        size_t realEnd = 0;
        std::vector<size_t> masks;
        // Whether a mask of it is no key's whole value.
        bool otherMask = false;
    };
    // The group of sameText_ that shows `text`, whose hash is `hash`; sameText_.size() where none does.
    size_t SameText(QStringView text, size_t hash) const;
    // What `now`, other than the text shown, stands for (OfTyped), else why it is refused.
    std::optional<std::string> Read(const QString& now, TypedRefusal& why) const;

    std::string real_;
    // The settings' password the box masks wherever it stands.
    std::string password_;
    QString shown_;
    std::vector<Piece> pieces_;
    // For each character of the shown text, its piece.
    std::vector<size_t> pieceAt_;
    std::vector<ShownMask> masks_;
    std::vector<ShownAttribute> attributes_;
    // The attributes shown with one text, in order, for each text; the hash (qHash) of each text; and a table
    // of them by hash, open addressing, kNoText where none stands.
    std::vector<std::vector<size_t>> sameText_;
    std::vector<size_t> textHash_;
    std::vector<size_t> textTable_;
    // The most characters an attribute shown holds.
    size_t longestAttribute_ = 0;
    // The keys the box shows in the clear before an '=', in lower case.
    std::vector<std::string> clearKeys_;
    // The stars the box shows in the clear.
    qsizetype clearStars_ = 0;
    // How many password keys of each name ("pwd", "password") and place the box shows.
    std::array<size_t, 6> keysShown_{};
    // Whether each character shown in the clear stands for its UTF-8 and nothing else, and each mask for the
    // whole value of a key: a text typed as shown then stands for what it showed, read as typed.
    bool plain_ = true;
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

#pragma once

#include "platform/text/secret_text.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a box shows of a database's data source, which may be a connection string holding a password, and
// what it stands for when it is read back.
namespace veltro {

class MatchSetting;

// Why a box that shows masks refuses a text typed into it (ShownDataSource::OfTyped).
enum class TypedRefusal {
    // A mask that stands for no password it hid: typed where none was shown, moved from where it was or cut
    // into; or a data source that would give the mask as its password.
    MaskStandsForNothing,
    // A mask left whole where it was shown, beside typed text that would change the value it stands for:
    // a brace or a value run into it, braces typed around it.
    ValueChanged,
    // Text the box showed in the clear, left as shown, that would become part of a password and be hidden.
    ClearTextHidden,
};

// What the user is told when the box named `box` ("DSN", "File 1") holds a mask that stands for no
// password it hid.
QString MaskedPasswordTyped(const QString& box);
// What the user is told when the box named `box` refuses a typed text for `why`: what is wrong, and what to
// type again.
QString TypedRefusalMessage(TypedRefusal why, const QString& box);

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
    // What a box the user types into and that shows `now` holds. A mask left whole stands for the value it
    // hid only where it was shown: within the value of a key of the same name ("PWD", "PASSWORD"; letter
    // case and blanks around the key aside) standing in the same kind of place (text::PasswordKeys: a key
    // of its own, the end of a longer key, or within a value, as the masking found it), wherever that key
    // now stands, the value it hid kept whole in it; or, for a password masked outside such a value,
    // between the same neighbours. Every other character stands for itself (what was left as shown keeps
    // the bytes it showed). And the last word: the text it stands for, masked again as the box masks it,
    // shows every mask left in it again, each one stretch that masking hides with no other mask, beside
    // nothing but what was typed within the same value, and with the braces it hid closing what they
    // closed; and it shows in the clear every character that the box showed in the clear and that was left
    // as shown (only what was typed may be hidden).
    // std::nullopt, with `why` set where it is given, when the text is refused: a mask that stands for no
    // value it hid (the mask where none was shown, or moved from where it was; a mask cut into: stars alone
    // where it was shown, fewer or more than its own, or more than half its stars left at the ends of what
    // was typed in its place; more than half a mask's stars typed where a mask shown is not left whole); a
    // mask that the text would not show again so; text shown in the clear that it would hide; or a data
    // source that would give the mask as its password. A path box is refused alike, but for stars typed
    // where every mask it showed is left whole: those are characters of the path.
    std::optional<std::string> OfTyped(const QString& now, TypedRefusal* why = nullptr) const;

private:
    ShownDataSource(std::string_view real, std::string_view password, bool dataSource);

    // One character of the shown text, or one mask, and the bytes of what it stands for.
    struct Piece {
        QString shown;
        size_t realBegin = 0;
        size_t realEnd = 0;
        bool mask = false;
        // For a mask that hid the value of a password key: the key's name ("pwd", "password") and the kind
        // of place it stands in, as text::PasswordKeys reads them; empty for any other mask.
        std::string_view key;
        text::PasswordKey::Place place = text::PasswordKey::Place::Key;
        // Whether the value it hid, put in its place within the value of a key, stays that value whole:
        // where the value begins, after a '{' that begins it, after any other character.
        bool wholeAtStart = false;
        bool wholeAfterBrace = false;
        bool wholeAfterOther = false;
    };
    // A braced value of the data source that a brace closes, with its opening or its closing brace hidden by
    // a mask: the two braces, and the pieces that show them.
    struct Braces {
        size_t open = 0;
        size_t close = 0;
        size_t openPiece = 0;
        size_t closePiece = 0;
    };
    class KeyValues;
    // Where each piece stands in a text when it is left as shown: [begin, end), begin -1 when it is not.
    using Places = std::vector<std::pair<qsizetype, qsizetype>>;
    // An alignment of the pieces with a text (Aligned), and another that leaves as much as shown: the two
    // differ where a character of the text may be taken for one piece or for another, or for typed.
    struct Alignment {
        Places place;
        Places other;
    };
    // What a text stands for with pieces left as shown: its bytes, where each piece left as shown stands in
    // them, and where each character of the text begins in them (the end of the bytes after the last).
    struct Assembly {
        std::string taken;
        std::vector<std::pair<size_t, size_t>> at;
        std::vector<size_t> from;
    };

    // What `now` stands for (OfTyped, but for the mask given as a password), else why it is refused.
    std::optional<std::string> Mapped(const QString& now, TypedRefusal& why) const;
    // A text far longer than any data source, taken as typed whole only where that can lose and hide nothing
    // the box showed.
    std::optional<std::string> TypedWhole(const QString& now, TypedRefusal& why) const;
    // The alignment of the pieces with `now` that leaves most as shown (Weight), each piece whole or not at
    // all, and a mask only where `mayStand(piece, at)`; std::nullopt for a text far longer than any data
    // source.
    std::optional<Alignment> Aligned(const QString& now,
                                     const std::function<bool(size_t, qsizetype)>& mayStand) const;
    // What a piece left as shown counts for in an alignment: a character shown in the clear more than a mask.
    int Weight(size_t piece) const;
    // What the pieces left as `place` says count for together.
    int Score(const Places& place) const;
    // Whether a mask shown is not left as shown.
    bool MaskGone(const Places& place) const;
    // Whether the alignment leaves stars that stand for no value a mask hid: a mask typed, moved or cut into
    // (OfTyped).
    bool MaskStandsForNothing(const QString& now, const Places& place) const;
    // What `now` stands for with the pieces left as `alignment.place` says, where every mask left in it
    // stands for the value it hid (MasksShownOtherwise finds none) and no character left as shown in the
    // clear is hidden (HidesClearText); else std::nullopt, and why. A mask that `standsWhereShown` (a piece
    // and where it stands in `now`) does not let stand where it is was moved. `typed` reads `now`.
    std::optional<std::string> Taken(const QString& now, const Alignment& alignment, const KeyValues& typed,
                                     const std::function<bool(size_t, qsizetype)>& standsWhereShown,
                                     TypedRefusal& why) const;
    // The masks left in a text that it would not show again as they stand (OfTyped's last word), as pieces,
    // and whether the text would hide one of them as no password of its own: not as the value of a key of
    // its name and place, or not at all.
    struct ShownOtherwise {
        std::vector<size_t> masks;
        bool notPassword = false;
    };
    // The masks of `a` shown otherwise; `stretches` are what masking `a.taken` again hides.
    ShownOtherwise MasksShownOtherwise(const Places& place, const Assembly& a, const KeyValues& typed,
                                       const std::vector<std::pair<size_t, size_t>>& stretches) const;
    // Whether `stretches`, what masking `a.taken` (of `alignment.place`) again hides, hide a character that
    // was shown in the clear and that either alignment leaves as shown; in a password typed afresh in place
    // of a mask, only a run of such characters that runs on to the password's end.
    bool HidesClearText(const Alignment& alignment, const Assembly& a,
                        const std::vector<std::pair<size_t, size_t>>& stretches) const;
    // The pieces left as shown as their bytes, every other character of `now` as itself.
    Assembly Assembled(const QString& now, const Places& place) const;

    std::string real_;
    // The settings' password the box masks wherever it stands.
    std::string password_;
    QString shown_;
    std::vector<Piece> pieces_;
    std::vector<Braces> braces_;
    bool dataSource_ = false;
};

// What a window shows of File 1, `dataSource` of type `datatype` (4 the database, whose `password` is
// masked wherever it stands; any other a data file's path): ShownDataSource::Masked or ::Path.
ShownDataSource ShownFile1(std::string_view dataSource, int datatype, std::string_view password);
// The same for File 1 of `settings`.
ShownDataSource ShownFile1(const MatchSetting& settings);

} // namespace veltro

#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a box shows of a database's data source, which may be a connection string holding a password, and
// what it stands for when it is read back.
namespace veltro {

class MatchSetting;

// What the user is told when a box showing a data source holds a mask that stands for no password it hid.
inline constexpr const char* kMaskedPasswordTyped =
    "The data source holds ******** in place of a password. Please type the password itself.";

// The text a box was given for a data source, and the data source that text stands for. A box keeps it
// from the moment code shows it until code shows another, whatever settings become current meanwhile.
class ShownDataSource {
public:
    // Shows, and stands for, nothing.
    ShownDataSource() = default;
    // A database's data source shown with the values of its password keys, and every occurrence of
    // `password`, masked (text::WithoutPassword), as DisplayText.
    static ShownDataSource Masked(std::string_view dataSource, std::string_view password);
    // `bytes` shown as they are (DisplayText): a data file's path.
    static ShownDataSource AsIs(std::string_view bytes);

    // What the box is given to show.
    const QString& Text() const { return shown_; }

    // The data source of a box that only code writes and that shows `now`: the one shown while it shows
    // Text(), else `now` itself, as UTF-8.
    std::string Of(const QString& now) const;
    // The data source of a box the user types into and that shows `now`. Where the user changed a masked
    // text, the start and the end left as shown stand for what they showed, hidden values included, and
    // the changed middle for what was typed. std::nullopt, when a change cuts into a mask or a mask stands
    // anywhere but in what was left as shown, or the data source would give the mask as a password: that
    // mask hides no password it could stand for. A text shown as it is stands, changed, for what was typed.
    std::optional<std::string> OfTyped(const QString& now) const;

private:
    // OfTyped before its check of the data source taken.
    std::optional<std::string> Mapped(const QString& now) const;

    // A stretch of the shown text and the bytes of the data source it stands for: one character, or a mask
    // with the value it hides.
    struct Piece {
        qsizetype shownBegin = 0;
        qsizetype shownEnd = 0;
        size_t realBegin = 0;
        size_t realEnd = 0;
        bool hidden = false;
    };

    std::string real_;
    QString shown_;
    std::vector<Piece> pieces_;
    bool masked_ = false;
};

// What a window shows of File 1 of `settings`: a database's data source masked, a data file's path as it is.
ShownDataSource ShownFile1(const MatchSetting& settings);

} // namespace veltro

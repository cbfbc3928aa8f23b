#pragma once

#include "frontend/core/options.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace veltro {

// The delimiter option buttons of the options dialog's Export tab.
enum class DelimiterOption { None, Comma, Tab, Semicolon, Other };

inline const QString kDelimiterRefusal =
    QStringLiteral("Please type a delimiter of one ASCII character in the box beside Other.");

// The delimiter code the options stand for: 44, 9, 59; for Other the code of the one character of its box;
// 0 when no option is selected. The exports write the delimiter as one byte, so Other with an empty box,
// more than one character or a character beyond ASCII gives nothing.
std::optional<std::int16_t> SelectedDelimiterCode(DelimiterOption option, const QString& otherText);

// How the Export tab shows a delimiter code: the named option, or Other with the code's character.
struct DelimiterShown {
    DelimiterOption option;
    QString otherText;
};
DelimiterShown ShowDelimiterCode(std::int16_t code);

// What the options dialog's controls hold.
struct OptionControls {
    // The swatches of the colour list: first and second record of a pair, unmatched, missing values.
    std::array<long, 4> swatches{};
    bool sortFile1 = false;
    std::int16_t tabardUser = 0;
    std::int16_t tMatch = 0;
    std::int16_t fmatch = 0;
    std::int16_t umatch = 0;
    DelimiterOption delimiter = DelimiterOption::None;
    QString otherText;
};

// The options dialog's decisions. Its mode is fixed when it loads: with the review window open it edits
// the review's colours and the exports; with it closed, only the Tabard switch and the sort setting.
class OptionDialogRules {
public:
    explicit OptionDialogRules(bool reviewOpen = false) : reviewOpen_(reviewOpen) {}
    bool reviewOpen() const { return reviewOpen_; }

    enum Tab { DataLink = 0, ManualReview = 1, Export = 2 };
    // The tab the dialog opens on, given the names of the loaded windows, and whether the delimiter frame
    // hides (the fixed-width export has no delimiter). With the review closed: the design tab, Export.
    struct Start {
        int tab = Export;
        bool hideDelimiter = false;
    };
    Start StartTab(const QStringList& loadedForms) const;

    // Apply's state: on load; after leaving `previousTab`; after a palette click (`swatchSelected`: the
    // colour list's current cell is a swatch); after the review colours are restored to their defaults.
    bool ApplyOnLoad() const { return reviewOpen_; }
    bool ApplyAfterTabChange(int previousTab, bool enabledNow) const;
    bool ApplyAfterPaletteClick(bool swatchSelected, bool enabledNow) const;
    bool ApplyAfterRestoreDefaults(bool enabledNow) const { return reviewOpen_ || enabledNow; }

    // Whether OK takes the delimiter (and so must refuse one it cannot use).
    bool OkUsesDelimiter() const { return reviewOpen_; }
    // The options OK leaves in force: with the review open, the colours, the sort, the delimiter and the
    // statuses of the controls; with it closed, `current` unchanged.
    Goptions AfterOk(const Goptions& current, const OptionControls& controls) const;
    // What the options file receives: the keys of the mode, valued from the controls.
    OptionsScope SaveScope() const { return reviewOpen_ ? OptionsScope::Review : OptionsScope::DataLink; }
    Goptions SavedValues(const Goptions& current, const OptionControls& controls) const;

private:
    bool reviewOpen_;
};

} // namespace veltro

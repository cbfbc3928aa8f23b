/*
 * Makes the options dialog's decisions without touching a control: which delimiter code its
 * buttons stand for, which tab it opens on, when Apply is enabled and which options its controls
 * yield. The mode held in reviewOpen_ steers the tab, the Apply state and AfterOk. AfterOk and
 * SavedValues share one helper that lays the controls' values over a copy of the current options,
 * so the caller's own options stay unchanged.
 */
#include "frontend/mainwindow/option_rules.h"

namespace veltro {

std::optional<std::int16_t> SelectedDelimiterCode(DelimiterOption option, const QString& otherText) {
    switch (option) {
    case DelimiterOption::Comma:
        return 44;
    case DelimiterOption::Tab:
        return 9;
    case DelimiterOption::Semicolon:
        return 59;
    case DelimiterOption::Other:
        // Code 0 is refused here because it already means that no option is selected.
        if (otherText.size() != 1 || otherText[0].unicode() == 0 || otherText[0].unicode() > 127) {
            return std::nullopt;
        }
        return static_cast<std::int16_t>(otherText[0].unicode());
    case DelimiterOption::None:
        break;
    }
    return 0;
}

DelimiterShown ShowDelimiterCode(std::int16_t code) {
    switch (code) {
    case 44:
        return {DelimiterOption::Comma, QString()};
    case 9:
        return {DelimiterOption::Tab, QString()};
    case 59:
        return {DelimiterOption::Semicolon, QString()};
    default:
        // Code 124 gives Other with "|" in its box; 0 or a negative code gives Other with an empty
        // box.
        return {DelimiterOption::Other,
                code > 0 ? QString(QChar(static_cast<char16_t>(code & 0xFF))) : QString()};
    }
}

OptionDialogRules::Start OptionDialogRules::StartTab(const QStringList& loadedForms) const {
    Start start;
    if (!reviewOpen_) {
        return start;
    }
    start.tab = ManualReview;
    // The loop has no early exit: a fixexportdlg that comes after another export window must still
    // hide the delimiter.
    for (const QString& name : loadedForms) {
        if (name == QLatin1String("fixexportdlg") || name == QLatin1String("dupfileexportdlg") ||
            name == QLatin1String("ExportDlg")) {
            start.tab = Export;
        }
        if (name == QLatin1String("fixexportdlg")) {
            start.hideDelimiter = true;
        }
    }
    return start;
}

bool OptionDialogRules::ApplyAfterTabChange(int previousTab, bool enabledNow) const {
    // Colour changes are previewed on the Manual Review tab only; leaving it drops the preview.
    if (previousTab == ManualReview) {
        return false;
    }
    return reviewOpen_ || enabledNow;
}

bool OptionDialogRules::ApplyAfterPaletteClick(bool swatchSelected, bool enabledNow) const {
    return reviewOpen_ ? swatchSelected : enabledNow;
}

namespace {

Goptions WithControls(Goptions o, const OptionControls& c) {
    o.pair1color(static_cast<std::int32_t>(c.swatches[0]));
    o.pair2color(static_cast<std::int32_t>(c.swatches[1]));
    o.nomatchcolor(static_cast<std::int32_t>(c.swatches[2]));
    o.missingcolor(static_cast<std::int32_t>(c.swatches[3]));
    o.sortfile1(c.sortFile1 ? -1 : 0);
    // A refused Other, such as "ab", keeps the delimiter already in force, while no selection
    // stores 0.
    o.delimiter(SelectedDelimiterCode(c.delimiter, c.otherText).value_or(o.delimiter()));
    o.tMatch(c.tMatch);
    o.fmatch(c.fmatch);
    o.umatch(c.umatch);
    return o;
}

} // namespace

Goptions OptionDialogRules::AfterOk(const Goptions& current, const OptionControls& controls) const {
    return reviewOpen_ ? WithControls(current, controls) : current;
}

// Unlike AfterOk, this takes the controls' values in either mode.
Goptions OptionDialogRules::SavedValues(const Goptions& current, const OptionControls& controls) const {
    return WithControls(current, controls);
}

} // namespace veltro

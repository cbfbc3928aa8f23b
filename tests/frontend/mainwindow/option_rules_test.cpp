// The options dialog's decisions, without a window.
#include "frontend/mainwindow/option_rules.h"

#include <gtest/gtest.h>

namespace veltro {
namespace {

TEST(OptionRules, DelimiterCodesOfTheControlsAndBack) {
    // An empty code means that the choice cannot be used, which differs from 0, the valid code for
    // no delimiter. The text counts only with Other: Tab with "x" beside it still gives 9.
    struct Case {
        DelimiterOption option;
        const char16_t* other;
        std::optional<std::int16_t> code;
    } cases[] = {
        {DelimiterOption::Comma, u"", 44},
        {DelimiterOption::Tab, u"x", 9},
        {DelimiterOption::Semicolon, u"", 59},
        {DelimiterOption::Other, u"|", 124},
        {DelimiterOption::None, u"", 0},
        // One byte in the exports: nothing, more than one character, or beyond ASCII cannot serve.
        {DelimiterOption::Other, u"", std::nullopt},
        {DelimiterOption::Other, u"||", std::nullopt},
        {DelimiterOption::Other, u"\u00e9", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString other = QString::fromUtf16(c.other);
        EXPECT_EQ(SelectedDelimiterCode(c.option, other), c.code) << other.toStdString();
        // Only real delimiters make the way back. For example 124 is shown as Other with "|",
        // which gives 124 again, while 44 must not come back as Other with a comma typed in.
        if (c.code && *c.code != 0) {
            const DelimiterShown shown = ShowDelimiterCode(*c.code);
            EXPECT_EQ(SelectedDelimiterCode(shown.option, shown.otherText), c.code);
            EXPECT_EQ(shown.option == DelimiterOption::Other, c.option == DelimiterOption::Other);
        }
    }
    EXPECT_EQ(ShowDelimiterCode(124).otherText, QStringLiteral("|"));
}

TEST(OptionRules, TheStartTabComesFromTheModeAndTheOpenExportDialogs) {
    // The first and last rows both have fixexportdlg loaded, yet the delimiter is hidden only in
    // the last, where the review is open. Without an export dialog the open review starts on its
    // own tab.
    struct Case {
        bool reviewOpen;
        QStringList loaded;
        int tab;
        bool hideDelimiter;
    } cases[] = {
        {false, {"frmVeltro", "fixexportdlg"}, OptionDialogRules::Export, false},
        {true, {"frmVeltro", "Report"}, OptionDialogRules::ManualReview, false},
        {true, {"Report", "ExportDlg"}, OptionDialogRules::Export, false},
        {true, {"Report", "dupfileexportdlg"}, OptionDialogRules::Export, false},
        {true, {"Report", "fixexportdlg"}, OptionDialogRules::Export, true},
    };
    for (const Case& c : cases) {
        const OptionDialogRules::Start start = OptionDialogRules(c.reviewOpen).StartTab(c.loaded);
        EXPECT_EQ(start.tab, c.tab) << c.loaded.join(',').toStdString();
        EXPECT_EQ(start.hideDelimiter, c.hideDelimiter) << c.loaded.join(',').toStdString();
    }
}

TEST(OptionRules, ApplyIsForTheOpenReviewAndDropsOutWhenTheColoursAreLeft) {
    const OptionDialogRules open(true), closed(false);
    EXPECT_TRUE(open.ApplyOnLoad());
    EXPECT_FALSE(closed.ApplyOnLoad());
    // With the review open, each result expected below is the opposite of the last argument, so a
    // rule that merely handed that argument back would fail. With it closed, false has to stay
    // false.
    EXPECT_FALSE(open.ApplyAfterTabChange(OptionDialogRules::ManualReview, true));
    EXPECT_TRUE(open.ApplyAfterTabChange(OptionDialogRules::DataLink, false));
    EXPECT_FALSE(closed.ApplyAfterTabChange(OptionDialogRules::DataLink, false));
    EXPECT_FALSE(open.ApplyAfterPaletteClick(false, true));
    EXPECT_TRUE(open.ApplyAfterPaletteClick(true, false));
    EXPECT_FALSE(closed.ApplyAfterPaletteClick(true, false));
    EXPECT_TRUE(open.ApplyAfterRestoreDefaults(false));
    EXPECT_FALSE(closed.ApplyAfterRestoreDefaults(false));
}

TEST(OptionRules, OkTakesTheControlsOnlyWithTheReviewOpen) {
    // The starting values differ from those in the controls, so each check can tell whether the
    // old value was kept or the control's was taken.
    Goptions current;
    current.missingcolor(1);
    current.delimiter(9);
    OptionControls c;
    c.swatches = {0xC0C0C0, 0xFFFFFF, 0xC0C0FF, 0x80000012};
    c.sortFile1 = true;
    c.tMatch = 1;
    c.delimiter = DelimiterOption::Other;
    c.otherText = QStringLiteral("|");

    // With the review closed the swatches are ignored: missingcolor stays 1 although the fourth
    // swatch holds another colour.
    EXPECT_EQ(OptionDialogRules(false).AfterOk(current, c).missingcolor(), 1);
    EXPECT_EQ(OptionDialogRules(false).SaveScope(), OptionsScope::DataLink);
    const Goptions after = OptionDialogRules(true).AfterOk(current, c);
    // The fourth swatch, 0x80000012, is 2147483666 unsigned; stored in a signed 32-bit value it
    // becomes 2147483666 - 4294967296 = -2147483630.
    EXPECT_EQ(after.missingcolor(), -2147483630);
    EXPECT_EQ(after.pair1color(), 0xC0C0C0);
    // A ticked box is stored as -1, not 1, whereas tMatch keeps the number it was given.
    EXPECT_EQ(after.sortfile1(), -1);
    EXPECT_EQ(after.delimiter(), 124);
    EXPECT_EQ(after.tMatch(), 1);
    EXPECT_EQ(after.fmatch(), 0);
    EXPECT_EQ(OptionDialogRules(true).SaveScope(), OptionsScope::Review);
}

} // namespace
} // namespace veltro

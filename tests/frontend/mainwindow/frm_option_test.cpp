// The options dialog: its two modes, the colour preview in the review window, the delimiter and the file.
#include "frontend/core/options.h"
#include "frontend/mainwindow/frm_option.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/review/review_grids.h"
#include "tests/frontend/mainwindow/main_window_test.h"
#include "tests/platform/forms/support/user_input.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace veltro::testing {
namespace {

// The review window as the dialog sees it: the pair grid, the legend strip, and each repaint with the
// colours gOptions held at that moment.
class TestReview : public forms::Form, public ReviewGrids {
public:
    // The row count is twice the 500 pairs reported below, plus one. The legend needs 21 columns
    // because the tests read columns 17 and 19 of its single row.
    TestReview() : Form(QStringLiteral("Report")) {
        MSHFlexGrid1.setRows(1001);
        MSHFlexGrid1.setCols(3);
        MSHFlexGrid2.setRows(1);
        MSHFlexGrid2.setCols(21);
    }
    // One call of updateGrid with its arguments. The two colours are copied during the call
    // because a preview does not last in gOptions: after Apply the recorded missingcolor is
    // 0x0000FF while gOptions holds 0x00FFFF again.
    struct Repaint {
        std::int32_t startRow, rowCount;
        std::int16_t numCols;
        std::int32_t numPairs;
        std::int32_t nomatchcolor, missingcolor;
    };
    // The default initialisers run after the Form base is built and before the constructor body,
    // so the body can already size both grids.
    forms::FlexGrid MSHFlexGrid1{*this, QStringLiteral("MSHFlexGrid1")};
    forms::FlexGrid MSHFlexGrid2{*this, QStringLiteral("MSHFlexGrid2")};
    std::vector<Repaint> repaints;

    forms::FlexGrid& PairGrid() override { return MSHFlexGrid1; }
    forms::FlexGrid& LegendGrid() override { return MSHFlexGrid2; }
    // The dialog gets these two values through ReviewGrids and has to hand them back to
    // updateGrid, where the preview test expects 3 and 500 again.
    std::int16_t numCols() const override { return 3; }
    std::int32_t numPairs() const override { return 500; }
    void updateGrid(std::int32_t startRow, std::int32_t rowCount, std::int16_t cols,
                    std::int32_t pairs) override {
        repaints.push_back(
            {startRow, rowCount, cols, pairs, gOptions.nomatchcolor(), gOptions.missingcolor()});
    }
    // CellBackColor answers for the current cell, so the legend's current cell is moved to `col`
    // first and stays there. Column 17 carries the no-match colour and column 19 the missing-value
    // colour.
    long legend(int col) {
        MSHFlexGrid2.setRow(0);
        MSHFlexGrid2.setCol(col);
        return MSHFlexGrid2.CellBackColor();
    }
};

// Only the form's name matters here: a dialog opened while a form named "fixexportdlg" is loaded
// starts on the Export tab with Apply off, even with the review window loaded as well.
class ExportStandIn : public forms::Form {
public:
    ExportStandIn() : Form(QStringLiteral("fixexportdlg")) {}
};

// Every key of the options file, so that a comparison of the whole file shows which ones changed.
const std::string kOptionsFile = "[Manual Review]\r\npair1color=12632256\r\npair2color=16777215\r\n"
                                 "nomatchcolor=33023\r\nmissingcolor=65535\r\nCRoption1=False\r\n"
                                 "[Export]\r\nTrue Match=1\r\nFalse Match=0\r\nUncertain Match=1\r\n"
                                 "Delimiter=124\r\n[Data Link]\r\nTabardUser=0\r\n";

class OptionsDialog : public MainWindowTest {
protected:
    // Both option objects are globals, so they are reset here or one test's colours would reach
    // the next. The options file has to be in place before a test first calls dialog(), because
    // the dialog takes its starting values from it.
    void SetUp() override {
        MainWindowTest::SetUp();
        gOptions = Goptions();
        gDefaultOptions = Goptions();
        SetDefaultOptions(gDefaultOptions);
        folder->Write("Options.ini", kOptionsFile);
    }
    std::string file() const { return folder->Read("Options.ini"); }
    // Loads the dialog when it is not loaded. OK and Cancel unload it, so the tests call this
    // again after closing instead of going on with an earlier reference.
    static frmOption& dialog() { return forms::forms::get<frmOption>(); }
    // The first call loads the review window and thereby decides the dialog's mode. Call it before
    // dialog(): with the review loaded the dialog opens on tab 1 with Apply on, without it on tab
    // 2 with Apply off.
    static TestReview& review() { return forms::forms::get<TestReview>(); }
    // A click on palette cell (row, col) with colour-list row `listRow` selected.
    static void pick(int listRow, int row, int col) {
        // The click event carries no cell, so the current cells of both grids must be set before
        // it is raised.
        dialog().CRgrid1.setRow(listRow);
        dialog().CRgrid1.setCol(1);
        dialog().CRgrid2.setRow(row);
        dialog().CRgrid2.setCol(col);
        dialog().CRgrid2.Click.call();
    }
    // The colour as a long with red in the lowest byte: 0x0000FF is red, and the file's
    // nomatchcolor 33023 is 0x0080FF. Reading it moves the list's current cell to column 0 of
    // `row`.
    static long swatch(int row) {
        frmOption& d = dialog();
        d.CRgrid1.setRow(row);
        d.CRgrid1.setCol(0);
        return d.CRgrid1.CellBackColor();
    }
    // Replaces the first occurrence only. `from` must occur in the text: otherwise find gives npos
    // and replace throws std::out_of_range, so a mistyped key fails the test instead of comparing
    // an unchanged file.
    static std::string replaced(std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    }
};

TEST_F(OptionsDialog, WithTheReviewClosedOkSavesOnlyTheTabardSwitchAndTheSort) {
    frmOption& d = dialog();
    EXPECT_EQ(d.Caption(), QStringLiteral("Options"));
    EXPECT_EQ(d.SSTab1.Tab(), 2);
    EXPECT_FALSE(d.cmdApply.Enabled());
    EXPECT_TRUE(d.optother.Value());
    EXPECT_EQ(d.opttext.Text(), QStringLiteral("|"));
    EXPECT_EQ(d.CRgrid1.TextMatrix(3, 1), QStringLiteral("Color for missing values"));
    EXPECT_EQ(swatch(0), 0xC0C0C0);
    EXPECT_EQ(d.CRgrid2.Rows() * d.CRgrid2.Cols(), 48);

    // A colour, an export box and the delimiter are changed along with the sort and the Tabard
    // switch, so that the comparison of the whole file below shows that those three were left out.
    pick(0, 2, 1);
    d.CRoption1.setValue(true);
    d.fmatch.setValue(1);
    d.optcomma.setValue(true);
    d.TabardUser.setValue(1);
    // The delimiter is not taken in this mode, so Other's box is not checked either.
    d.optother.setValue(true);
    d.opttext.setText(QString());
    d.cmdOk.click();
    EXPECT_FALSE(forms::forms::isLoaded<frmOption>());
    EXPECT_EQ(file(), replaced(replaced(kOptionsFile, "TabardUser=0", "TabardUser=1"), "CRoption1=False",
                               "CRoption1=True"));
    // The switch also takes effect in the running program: the settings object holds 1 and the
    // main window shows its Tabard item.
    EXPECT_EQ(gMatchSetting->TabardUser(), 1);
    EXPECT_TRUE(forms::forms::get<frmVeltro>().mnuTabard.Visible());
    EXPECT_EQ(gOptions.pair1color(), 0xC0C0C0);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(OptionsDialog, APaletteColourIsPreviewedThenTakenBackOrStored) {
    // The top row is read back from the grid, not assumed to be 40, and the repaint is expected to
    // begin one row above it.
    review().MSHFlexGrid1.setTopRow(40);
    const std::int32_t topLessOne = review().MSHFlexGrid1.TopRow() - 1;
    frmOption& d = dialog();
    EXPECT_EQ(d.SSTab1.Tab(), 1);
    EXPECT_TRUE(d.cmdApply.Enabled());

    pick(3, 2, 1); // "Color for missing values", red
    EXPECT_EQ(swatch(3), 0x0000FF);
    // Row 2, the no-match colour, keeps its 33023, so the pick changed the selected row alone.
    EXPECT_EQ(swatch(2), 0x0080FF);
    d.cmdApply.click();
    EXPECT_FALSE(d.cmdApply.Enabled());
    EXPECT_EQ(review().legend(19), 0x0000FF);
    EXPECT_EQ(review().legend(17), 0x0080FF);
    // A fatal check, because the next line takes a reference to the first element.
    ASSERT_EQ(review().repaints.size(), 1u);
    const TestReview::Repaint& r = review().repaints[0];
    EXPECT_EQ(r.startRow, topLessOne);
    EXPECT_EQ(r.rowCount, 100);
    EXPECT_EQ(r.numCols, 3);
    EXPECT_EQ(r.numPairs, 500);
    EXPECT_EQ(r.missingcolor, 0x0000FF);
    // Apply painted with red, yet the stored colour is still 65535 from the file. That is what
    // lets Cancel paint the old colour back.
    EXPECT_EQ(gOptions.missingcolor(), 0x00FFFF);

    d.cmdCancel.click();
    EXPECT_EQ(review().legend(19), 0x00FFFF);
    EXPECT_EQ(review().repaints.back().missingcolor, 0x00FFFF);
    EXPECT_EQ(file(), kOptionsFile);

    // OK stores and saves; the system colour of the palette is saved as its signed value.
    pick(3, 5, 0);
    // Cancel closed the first dialog, so pick worked on a new one, and its Apply is on again.
    EXPECT_TRUE(dialog().cmdApply.Enabled());
    dialog().cmdOk.click();
    // The system colour 0x80000012 does not fit a positive 32-bit integer. Read as signed it is
    // 0x80000012 - 2^32 = -2147483630, which is also the text written to the file.
    EXPECT_EQ(gOptions.missingcolor(), -2147483630);
    EXPECT_EQ(review().legend(19), forms::vbButtonText);
    EXPECT_EQ(file(), replaced(kOptionsFile, "missingcolor=65535", "missingcolor=-2147483630"));
    EXPECT_EQ(gMatchSetting->TabardUser(), 0);
}

// Every palette cell is drawn in its own colour: as the dialog opens, and after a colour is taken from it
// into "Color for missing values", the palette left for the colour list.
TEST_F(OptionsDialog, EveryPaletteCellShowsItsOwnColour) {
    review();
    frmOption& d = dialog();
    ASSERT_EQ(d.SSTab1.Tab(), 1);
    d.Show();
    d.window()->activateWindow();
    // The clicks below are real mouse events that move the focus between the grids, so the window
    // has to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
    settle();
    // Compares the centre pixel of each of the 6 x 8 cells with the palette table, away from the
    // cell borders. The palette must not have the focus while it is grabbed. A failed ASSERT
    // leaves only this lambda, and the test goes on.
    const auto expectOwnColours = [&d] {
        ASSERT_FALSE(d.CRgrid2.widget()->hasFocus());
        const QImage image = d.CRgrid2.widget()->grab().toImage();
        for (int row = 0; row < 6; ++row) {
            for (int col = 0; col < 8; ++col) {
                EXPECT_EQ(image.pixelColor(d.CRgrid2.cellRectPixels(row, col).center()),
                          forms::ColorFromLong(frmOption::kPalette[row][col]))
                    << row << "," << col;
            }
        }
    };
    expectOwnColours();
    forms::testing::ClickCell(d.CRgrid1, 3, 1);
    forms::testing::ClickCell(d.CRgrid2, 2, 1);
    // This click moves the focus back to the colour list without taking a colour.
    forms::testing::ClickCell(d.CRgrid1, 0, 1);
    settle();
    // The palette's current cell is still the one clicked, so the second round of checks covers a
    // current cell without focus.
    EXPECT_EQ(d.CRgrid2.Row(), 2);
    EXPECT_EQ(d.CRgrid2.Col(), 1);
    // The swatch is read from the drawn picture, at column 0 of row 3, to show that the colour
    // taken is also painted.
    const QImage list = d.CRgrid1.widget()->grab().toImage();
    EXPECT_EQ(list.pixelColor(d.CRgrid1.cellRectPixels(3, 0).center()), forms::ColorFromLong(0x0000FF));
    expectOwnColours();
}

TEST_F(OptionsDialog, TabChangesDecideApplyAndApplyOnExportSetsOnlyTheDelimiter) {
    review();
    frmOption& d = dialog();
    d.SSTab1.setTab(0);
    EXPECT_FALSE(d.cmdApply.Enabled());
    d.SSTab1.setTab(2);
    EXPECT_TRUE(d.cmdApply.Enabled());
    d.optsemi.setValue(true);
    // The file holds Uncertain Match=1. Clearing the box and then finding umatch still 1 shows
    // that Apply on this tab takes the delimiter, here 59 for the semicolon, and leaves the boxes
    // for OK.
    d.umatch.setValue(0);
    d.cmdApply.click();
    EXPECT_EQ(gOptions.delimiter(), 59);
    EXPECT_EQ(gOptions.umatch(), 1);
    // Unlike a colour preview, applying the delimiter leaves the button on.
    EXPECT_TRUE(d.cmdApply.Enabled());
    EXPECT_EQ(file(), kOptionsFile);

    // With the fixed-width export open: Export, Apply off, no delimiter frame.
    d.cmdCancel.click();
    // The review window is still loaded, so this also shows which of the two forms decides the
    // mode: the dialog opens on tab 2, not on tab 1.
    forms::forms::get<ExportStandIn>();
    EXPECT_EQ(dialog().SSTab1.Tab(), 2);
    EXPECT_FALSE(dialog().cmdApply.Enabled());
    EXPECT_FALSE(dialog().framedelimiter.Visible());
}

TEST_F(OptionsDialog, AnOtherDelimiterIsKeptOrRefused) {
    review();
    dialog().cmdOk.click();
    EXPECT_EQ(file(), kOptionsFile); // Delimiter=124 read as Other "|" and saved again

    // An empty box and a character outside ASCII are both refused.
    for (const char16_t* typed : {u"", u"\u00e9"}) {
        // Clears the messages of the previous pass. Two answers are queued because Apply and OK
        // each show the refusal.
        fake.Reset();
        fake.QueueMsgBox(forms::vbOK);
        fake.QueueMsgBox(forms::vbOK);
        frmOption& d = dialog();
        d.opttext.setText(QString::fromUtf16(typed));
        // With the review loaded the dialog opens on tab 1, and Apply acts on the tab in front, so
        // the Export tab has to be selected before the click.
        d.SSTab1.setTab(0);
        d.SSTab1.setTab(2);
        d.cmdApply.click();
        d.cmdOk.click();
        EXPECT_EQ(messages(), QStringList(2, kDelimiterRefusal));
        // A refused OK leaves the dialog open, so Cancel has to close it before the next pass
        // loads a new one.
        EXPECT_TRUE(forms::forms::isLoaded<frmOption>());
        EXPECT_EQ(gOptions.delimiter(), 124);
        d.cmdCancel.click();
    }
    EXPECT_EQ(file(), kOptionsFile);
}

TEST_F(OptionsDialog, RestoreDefaultsTakesEffectAtOnceButIsNotSavedByCancel) {
    review();
    dialog().Rdefault.click();
    // The defaults are in gOptions before OK or Apply is pressed, and Cancel does not take them
    // out again: the legend keeps the default colour while the file keeps 33023 and 65535.
    EXPECT_EQ(gOptions.missingcolor(), 0xC0FFFF);
    EXPECT_EQ(gOptions.nomatchcolor(), 0xC0C0FF);
    EXPECT_TRUE(dialog().CRoption2.Value());
    dialog().cmdCancel.click();
    EXPECT_EQ(review().legend(17), 0xC0C0FF);
    EXPECT_EQ(file(), kOptionsFile);

    // The other two restore the controls only.
    frmOption& d = dialog();
    // The controls are moved away from their defaults first, or the two buttons would have nothing
    // visible to restore.
    d.TabardUser.setValue(0);
    d.tMatch.setValue(0);
    d.optcomma.setValue(true);
    d.datalinkDefault.click();
    d.exportDefault.click();
    EXPECT_EQ(d.TabardUser.Value(), 1);
    EXPECT_TRUE(d.opttab.Value());
    EXPECT_EQ(d.tMatch.Value() + d.fmatch.Value() + d.umatch.Value(), 3);
    EXPECT_EQ(gOptions.delimiter(), 124);
}

TEST_F(OptionsDialog, AFileThatCannotBeReplacedIsReportedAndKept) {
    // A program folder so deep that the file fits in a path but its temporary sibling does not.
    std::string deep = folder->Path("");
    // Each level adds 200 characters, and the last name fills the path to exactly 4080. From a
    // start of 50, twenty levels give 4050 and the last name has 30. "/Options.ini" then makes
    // 4092, just below Linux's limit of 4096 bytes with the terminating null, which leaves no room
    // for a longer name beside it.
    while (deep.size() + 200 < 4080) {
        deep += std::string(199, 'd') + "/";
    }
    deep += std::string(4080 - deep.size(), 'e');
    std::filesystem::create_directories(deep);
    const std::string options = deep + "/Options.ini";
    { std::ofstream(options, std::ios::binary) << kOptionsFile; }
    // Set after the file is written and before dialog() first loads the dialog, so that the
    // options are read from the deep folder.
    text::SetProgramFolder(deep);

    fake.QueueMsgBox(forms::vbOK);
    dialog().TabardUser.setValue(1);
    dialog().cmdOk.click();
    EXPECT_EQ(messages(),
              QStringList{QString::fromStdString("The options could not be saved to " + options + ".")});
    // The failed save does not undo the switch in memory; only the file stays as it was.
    EXPECT_EQ(gMatchSetting->TabardUser(), 1);
    std::ifstream in(options, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kOptionsFile);
}

// An options file that is a named pipe is neither read as one nor replaced by a file; the message says what
// it is.
TEST_F(OptionsDialog, AnOptionsFileThatIsANamedPipeIsLeftAsItIs) {
    const std::string options = folder->Path("Options.ini");
    // The fixture has already written a regular file under this name, and mkfifo fails when the
    // name exists.
    std::filesystem::remove(options);
    ASSERT_EQ(::mkfifo(options.c_str(), 0600), 0);
    fake.QueueMsgBox(forms::vbOK);
    // Loading the dialog is part of the check: opening a pipe for reading blocks until a writer
    // comes, and there is none, so a dialog that read it would hang here.
    dialog().TabardUser.setValue(1);
    dialog().cmdOk.click();
    EXPECT_EQ(messages(), QStringList{QString::fromStdString("The options could not be saved to " + options +
                                                             ": it is a named pipe, not a regular file.")});
    EXPECT_TRUE(std::filesystem::is_fifo(options));
}

TEST_F(OptionsDialog, HelpOpensItsTopic) {
    // The guide has to exist, because Help shows a message instead of opening a topic when the
    // file is missing.
    folder->Write("Veltro_Users_Guide.chm", "guide");
    dialog().cmdhelp.click();
    ASSERT_FALSE(fake.Calls().empty());
    EXPECT_EQ(fake.Calls().back().args,
              (QStringList{QString::fromStdString(folder->Path("Veltro_Users_Guide.chm")), "15", "28"}));
}

} // namespace
} // namespace veltro::testing

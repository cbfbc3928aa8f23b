// The delimited export dialog over a reviewed linkage of two data files.
#include "dialogs_fixture.h"
#include "frontend/export/export_dispatch.h"
#include "frontend/export/export_dlg.h"
#include "frontend/export/frm_export_splash.h"
#include "tests/frontend/core/support/not_regular_files.h"
#include "tests/platform/forms/support/user_input.h"

#include <QImage>

#include <algorithm>

namespace veltro::export_test {
namespace {

using exports::ExportDlg;

// Drives the two-file dialog through its grids, its export list and its output box. The handlers
// read the global export state as well as the controls, so that state is emptied around each test,
// and several tests change it while the dialog is open to reach a particular check.
class DelimitedExport : public ExportDialogs {
protected:
    void SetUp() override {
        ExportDialogs::SetUp();
        exports::TheDelimitedExportState() = {};
        FillCase("merge_both_files");
    }
    void TearDown() override {
        ExportDialogs::TearDown();
        exports::TheDelimitedExportState() = {};
    }
    // Makes the cell current and then calls that grid's handler, which takes no arguments. Any
    // fileNo other than 1 means File 2. The default column 1 toggles the row's tick, so a second
    // call on the same row undoes the first.
    static void Click(ExportDlg& d, int fileNo, int row, int col = 1) {
        forms::FlexGrid& g = fileNo == 1 ? d.MSFlexGrid1 : d.MSFlexGrid2;
        g.setRow(row);
        g.setCol(col);
        fileNo == 1 ? d.MSFlexGrid1_Click() : d.MSFlexGrid2_Click();
    }
    // Copies the export list in its present order, so one comparison checks both which entries are
    // there and how they are arranged.
    static QStringList Entries(const ExportDlg& d) {
        QStringList list;
        for (int i = 0; i < d.List1.ListCount(); ++i) {
            list << d.List1.List(i);
        }
        return list;
    }
    // Starts at row 0, so the expected lists begin with the column's heading and a field's index
    // in the result is its grid row.
    static QStringList Column(const forms::FlexGrid& g, int col) {
        QStringList cells;
        for (int r = 0; r < g.Rows(); ++r) {
            cells << g.TextMatrix(r, col);
        }
        return cells;
    }
    // The answer has to be queued before the click, because the handler asks for the file name
    // while it runs.
    void ChooseOutput(ExportDlg& d, const QString& path) {
        fake.QueueFileName(path);
        d.Command1_Click();
    }
};

TEST_F(DelimitedExport, LoadsBothFieldListsFromTheConfiguration) {
    ConfigureDelimited();
    auto& d = forms::forms::get<ExportDlg>();
    EXPECT_EQ(d.Caption(), QStringLiteral("Export Delimited File"));
    EXPECT_EQ(d.reclay1.Text(), QString::fromStdString(file1_));
    EXPECT_EQ(Column(d.MSFlexGrid1, 2), (QStringList{"Field Name", "ID", "First", "Last", "Year"}));
    EXPECT_EQ(Column(d.MSFlexGrid1, 3), (QStringList{"", "1", "2", "3", "4"}));
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(0, 0), QStringLiteral("Field"));
    EXPECT_EQ(Column(d.MSFlexGrid2, 2), (QStringList{"Field Name", "ID", "First", "Last"}));
    EXPECT_NEAR(d.MSFlexGrid1.ColWidth(0), 1000, 15); // whole pixels
    // Column 3 holds the positions but has no width: its cells can be read by code and are not
    // seen by the user.
    EXPECT_EQ(d.MSFlexGrid1.ColWidth(3), 0);
    // One flag per grid row including the heading, so four fields give five flags and the grid row
    // serves directly as the index.
    EXPECT_EQ(d.fieldFlags1, (std::vector<std::int16_t>(5, 0)));
    EXPECT_TRUE(d.Text1.Text().isEmpty());
}

TEST_F(DelimitedExport, NaaccrFileOneReadsTheVersionTenListOrSaysWhereItBelongs) {
    ConfigureDelimited([](MatchSetting& s) { s.datatype(0); });
    // Has to exist before the dialog loads, as the field list is read then. The item number goes
    // to grid column 0, the name to column 2 and the last value to column 4.
    folder_.Write("naaccr10_1.txt", "10,Record Type,1,1\r\n20,Patient ID,2,8\r\n");
    {
        auto& d = forms::forms::get<ExportDlg>();
        EXPECT_EQ(Column(d.MSFlexGrid1, 0), (QStringList{"Data Item", "10", "20"}));
        EXPECT_EQ(Column(d.MSFlexGrid1, 2), (QStringList{"Data Item Name", "Record Type", "Patient ID"}));
        EXPECT_EQ(Column(d.MSFlexGrid1, 4), (QStringList{"", "1", "8"}));
        // The item number stands clear of the box: drawn with and without it, the cell differs only to the
        // right of the box.
        d.Show();
        settle();
        forms::FlexGrid& g = d.MSFlexGrid1;
        const QRect cell = g.cellRectPixels(1, 0);
        const QImage with = g.widget()->grab(cell).toImage();
        // Blanking the text while the box stays leaves the number's own pixels as the only
        // difference between the two pictures.
        g.setTextMatrix(1, 0, QString());
        settle();
        const QImage without = g.widget()->grab(cell).toImage();
        // Starts at the full width, one past the last pixel column, which stands for no difference
        // found.
        int leftmost = with.width();
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    leftmost = std::min(leftmost, x);
                }
            }
        }
        // Proves that the number was drawn at all. Without this check two equal pictures would
        // leave leftmost at the full width and the next comparison would pass for nothing.
        EXPECT_LT(leftmost, with.width());
        EXPECT_GE(leftmost, StatusPicture(3).width());
        // Closes the dialog so that the next get loads a new one and looks for the list file
        // again.
        d.cmdcancel_Click();
    }
    std::filesystem::remove(folder_.Path("naaccr10_1.txt"));
    fake.QueueMsgBox(forms::vbOK);
    auto& d = forms::forms::get<ExportDlg>();
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_EQ(MessageTexts()[0],
              QStringLiteral("naaccr10_1.txt is not in ") + QString::fromStdString(text::ProgramFolder()) +
                  QStringLiteral(". It comes from the NAACCR data standard; a registry puts it there."));
    // Only the heading is left for File 1, while File 2 still gets its heading and three fields:
    // the missing list does not stop the rest of the loading.
    EXPECT_EQ(d.MSFlexGrid1.Rows(), 1);
    EXPECT_EQ(d.MSFlexGrid2.Rows(), 4);
}

TEST_F(DelimitedExport, TickingBuildsTheExportList) {
    // Gives File 2 a fourth field as well, so that Year exists in both files for the same-name
    // step below.
    ConfigureDelimited([](MatchSetting& s) {
        s.dataItems0("ID,First,Last,Year");
        s.fldSeqNums0("1,2,3,4");
    });
    auto& d = forms::forms::get<ExportDlg>();
    // Row 2 is First and row 3 is Last. The third click unticks First, which leaves Last alone;
    // the next click on row 2 puts First back behind it.
    Click(d, 1, 2);
    Click(d, 1, 3);
    Click(d, 1, 2);
    EXPECT_EQ(Entries(d), (QStringList{"Last_File1"}));
    Click(d, 1, 2);
    EXPECT_EQ(Entries(d), (QStringList{"Last_File1", "First_File1"}));
    // A ticked row holds -1 and the others 0. The flags follow the grid rows, here 2 and 3, and
    // say nothing about the list order.
    EXPECT_EQ(d.fieldFlags1, (std::vector<std::int16_t>{0, -1, -1, 0, 0}));

    // A click on a name does nothing.
    Click(d, 1, 4, 2);
    EXPECT_EQ(Entries(d), (QStringList{"Last_File1", "First_File1"}));

    // "All" appends the rest in grid order; a second "All" appends nothing.
    d.Check1.setValue(forms::vbChecked);
    EXPECT_EQ(Entries(d), (QStringList{"Last_File1", "First_File1", "ID_File1", "Year_File1"}));
    // Clearing the box takes nothing out. Had it emptied the list, the second tick would have
    // rebuilt it in grid order, and Last_File1 would not still be first in the next comparison.
    d.Check1.setValue(forms::vbUnchecked);
    d.Check1.setValue(forms::vbChecked);
    EXPECT_EQ(Entries(d).size(), 4);

    // The same name in both files gives two entries; one click unticks a field "All" ticked.
    Click(d, 2, 4);
    // Removes Year_File1 and leaves Year_File2, so an entry is matched by its file suffix too and
    // not by the bare name.
    Click(d, 1, 4);
    EXPECT_EQ(Entries(d), (QStringList{"Last_File1", "First_File1", "ID_File1", "Year_File2"}));

    // Up on the first and Down on the last change nothing.
    d.List1.setListIndex(0);
    d.cmdUP_Click();
    d.List1.setListIndex(3);
    d.cmdDOWN_Click();
    // The one move that counts: Year_File2 goes from index 3 to 2 and ID_File1 drops to the end.
    d.cmdUP_Click();
    EXPECT_EQ(Entries(d), (QStringList{"Last_File1", "First_File1", "Year_File2", "ID_File1"}));
    // The selection travels with the moved entry, so repeated clicks keep moving the same field.
    EXPECT_EQ(d.List1.ListIndex(), 2);
}

TEST_F(DelimitedExport, ExportChecksInOrderThenWritesAndOpens) {
    ConfigureDelimited();
    auto& d = forms::forms::get<ExportDlg>();
    // Nothing listed: nothing happens, even with a missing file and no output.
    d.reclay2.setText("x");
    // Sets up the file error in advance: an empty list has to end the export before this path is
    // looked at.
    exports::TheDelimitedExportState().dataFile2 = folder_.Path("missing.txt");
    d.cmdexport_Click();
    EXPECT_TRUE(fake.Calls().empty());

    // With one field listed the export gets past the first check and now meets the missing file.
    Click(d, 1, 2);
    fake.QueueMsgBox(forms::vbOK);
    d.cmdexport_Click();
    EXPECT_EQ(MessageTexts(), QStringList{"At least one data file does not exist!"});

    exports::TheDelimitedExportState().dataFile2 = file2_;
    d.reclay2.setText(QString::fromStdString(file2_));
    // An earlier output name is put in to show that cancelling the file dialog clears it and does
    // not keep it.
    d.Text1.setText("old.txt");
    fake.QueueFileCancel();
    d.Command1_Click();
    EXPECT_TRUE(d.Text1.Text().isEmpty());
    // Drops the message and file dialog recorded so far, so the next check covers only the export
    // click with an empty output box, which ends without a message.
    fake.Reset();
    d.cmdexport_Click();
    EXPECT_TRUE(fake.Calls().empty());

    // The merged file of the fixture: a File 2 column moved above File 1's, ticked File 1 fields in grid
    // order.
    Click(d, 1, 3);
    Click(d, 2, 2);
    // The list is First_File1, Last_File1, First_File2. Two moves up bring the last entry to the
    // top; moving index 1 down then swaps the two File 1 entries, which gives the order asserted
    // below.
    d.List1.setListIndex(2);
    d.cmdUP_Click();
    d.cmdUP_Click();
    d.List1.setListIndex(1);
    d.cmdDOWN_Click();
    ASSERT_EQ(Entries(d), (QStringList{"First_File2", "Last_File1", "First_File1"}));
    // fmatch, tMatch and umatch each let one group of pairs into the output. This one is switched
    // off here and the other two further down, which leaves no records.
    gOptions.fmatch(0);
    const QString out = QString::fromStdString(folder_.Path("out.txt"));
    ChooseOutput(d, out);
    d.cmdexport_Click();
    EXPECT_EQ(folder_.Read("out.txt"), FixtureText("merge_both_files", "expected/out.txt"));
    EXPECT_EQ(ShellPaths(), QStringList{out});
    // First and Last as 2 and 3, then a closing 0. Last stands before First in the list, so the
    // list order cannot be rebuilt from this vector.
    EXPECT_EQ(exports::TheDelimitedExportState().fieldSel1, (std::vector<std::int16_t>{2, 3, 0}));
    EXPECT_TRUE(forms::forms::isLoaded<ExportDlg>());

    // No status exported: the header alone, still opened.
    gOptions.tMatch(0);
    gOptions.umatch(0);
    d.cmdexport_Click();
    // The first line break is also the last two bytes of the file, so the file is exactly one
    // line.
    EXPECT_EQ(folder_.Read("out.txt").find("\r\n"), folder_.Read("out.txt").size() - 2);
    EXPECT_EQ(ShellPaths().size(), 2);
}

// A data file that is no regular file is named at Export at once, and nothing is asked or written: a named
// pipe with no writer is never opened.
TEST_F(DelimitedExport, ExportNamesADataFileThatIsNoRegularFile) {
    ConfigureDelimited();
    auto& d = forms::forms::get<ExportDlg>();
    d.Show();
    Click(d, 1, 2);
    // The output is filled in so that an empty output box cannot be what stops the export; only
    // the data file is left to refuse.
    d.Text1.setText(QString::fromStdString(folder_.Path("out.txt")));
    const test_support::NotRegularFiles files(folder_.Path("Data"));
    exports::DelimitedExportState& s = exports::TheDelimitedExportState();
    // Copies of the valid paths. Each round spoils one of the two and puts both back, so a refusal
    // is caused by the file named in the trace.
    const std::string file1 = s.dataFile1, file2 = s.dataFile2;
    for (int fileNo : {1, 2}) {
        for (const auto& kind : files.Kinds()) {
            SCOPED_TRACE("File " + std::to_string(fileNo) + " is " + kind.name);
            (fileNo == 1 ? s.dataFile1 : s.dataFile2) = kind.path;
            ExpectClickRefusesNoDataFile(d.cmdexport, kind);
            EXPECT_FALSE(std::filesystem::exists(folder_.Path("out.txt")));
            EXPECT_TRUE(forms::forms::isLoaded<ExportDlg>());
            s.dataFile1 = file1;
            s.dataFile2 = file2;
        }
    }
}

TEST_F(DelimitedExport, SortedFileTwoGridExportsExactlyTheTickedFields) {
    ConfigureDelimited();
    auto& d = forms::forms::get<ExportDlg>();
    Click(d, 2, 1); // ID ticked before the sort
    // Sorting moves ID from row 1 to row 2, and its tick has to move with it. If the flags stayed
    // behind, First, now in row 1, would count as ticked.
    d.SortGridByColumn(2);
    EXPECT_EQ(Column(d.MSFlexGrid2, 2), (QStringList{"Field Name", "First", "ID", "Last"}));
    EXPECT_EQ(d.fieldFlags2, (std::vector<std::int16_t>{0, -1, 0, 0}));
    Click(d, 2, 3); // Last
    // Uses the row ID has after the sort. The click unticks it, which shows that grid, flags and
    // list still agree on the field.
    Click(d, 2, 2); // ID: unticked
    ASSERT_EQ(Entries(d), (QStringList{"Last_File2"}));
    ChooseOutput(d, QString::fromStdString(folder_.Path("out.txt")));
    d.cmdexport_Click();
    const std::string out = folder_.Read("out.txt");
    // With no File 1 field listed, the heading carries a record number for File 2 only.
    EXPECT_EQ(out.substr(0, out.find("\r\n")),
              "Match_Status\tScore\tClass\tLinkage_ID\tRecord #_File2\tLast_File2");
    // The heading alone could be right over the wrong data. KING at the end of a record shows that
    // the Last column was read by its position in the file and not by its sorted row.
    EXPECT_NE(out.find("\tKING\r\n"), std::string::npos) << out;
}

TEST_F(DelimitedExport, FieldWithoutPositionOrFailedWriteKeepsEverything) {
    // Last is the third name and has no third position, while First, the second, can still be
    // exported.
    ConfigureDelimited([](MatchSetting& s) { s.fldSeqNums("1,2"); });
    auto& d = forms::forms::get<ExportDlg>();
    Click(d, 1, 3);
    ChooseOutput(d, QString::fromStdString(folder_.Path("out.txt")));
    fake.QueueMsgBox(forms::vbOK);
    d.cmdexport_Click();
    EXPECT_EQ(MessageTexts(), QStringList{"The field Last has no position in the description of File 1."});
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("out.txt")));

    // Unticks Last and ticks First, so the position check passes and the export goes on to the
    // write.
    Click(d, 1, 3);
    Click(d, 1, 2);
    // The folder named no is not created by the test, so the output cannot be opened there.
    const QString bad = QString::fromStdString(folder_.Path("no/out.txt"));
    d.Text1.setText(bad);
    fake.QueueMsgBox(forms::vbOK);
    d.cmdexport_Click();
    ASSERT_EQ(MessageTexts().size(), 2);
    EXPECT_TRUE(MessageTexts()[1].contains(bad)) << MessageTexts()[1].toStdString();
    EXPECT_TRUE(ShellPaths().isEmpty());
    // After a failed write the list and the output name both stay, so the user can correct the
    // path and export again without choosing the fields anew.
    EXPECT_EQ(Entries(d), QStringList{"First_File1"});
    EXPECT_EQ(d.Text1.Text(), bad);
}

TEST_F(DelimitedExport, CellEditorsWriteTheGridsAndANameOfATickedRowJoinsTheList) {
    ConfigureDelimited();
    auto& d = forms::forms::get<ExportDlg>();
    EXPECT_FALSE(d.txtgrid1.Visible());
    EXPECT_FALSE(d.txtgrid2.Visible());
    Click(d, 1, 3); // Last
    d.MSFlexGrid1.setRow(3);
    d.MSFlexGrid1.setCol(2);
    // Opens the editor over the current cell and loads its text, so row and column have to be set
    // before the call.
    d.moveNextCell1(0);
    ASSERT_TRUE(d.txtgrid1.Visible());
    EXPECT_EQ(d.txtgrid1.Text(), QStringLiteral("Last"));
    d.txtgrid1.setText("Surname");
    int key = forms::vbKeyReturn;
    d.txtgrid1_KeyDown(key, 0);
    // The key code is passed by reference and comes back as 0 once the editor has dealt with the
    // key, so it is not handled a second time.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(3, 2), QStringLiteral("Surname"));
    // The row is ticked, so its list entry is renamed in place to match the grid. The export finds
    // the field under the new name.
    EXPECT_EQ(Entries(d), QStringList{"Surname_File1"});
    // Return stores the text and moves one column to the right, from 2 to 3.
    EXPECT_EQ(d.MSFlexGrid1.Col(), 3);

    // An unticked row's new name joins nothing; Right at the last column writes and stays.
    d.MSFlexGrid2.setRow(1);
    d.MSFlexGrid2.setCol(4);
    d.moveNextCell2(0);
    d.txtgrid2.setText("9");
    key = forms::vbKeyRight;
    d.txtgrid2_KeyDown(key, 0);
    EXPECT_EQ(d.MSFlexGrid2.TextMatrix(1, 4), QStringLiteral("9"));
    // Two steps left lead from column 4 through 3 to 2. Ending on the name column also confirms
    // that Right had stayed at 4.
    key = forms::vbKeyLeft;
    d.txtgrid2_KeyDown(key, 0);
    key = forms::vbKeyLeft;
    d.txtgrid2_KeyDown(key, 0);
    EXPECT_EQ(d.MSFlexGrid2.Col(), 2);
    EXPECT_EQ(d.txtgrid2.Text(), QStringLiteral("ID"));
    d.txtgrid2.setText("Key");
    key = forms::vbKeyDown;
    d.txtgrid2_KeyDown(key, 0);
    EXPECT_EQ(d.MSFlexGrid2.TextMatrix(1, 2), QStringLiteral("Key"));
    // Down stores the text like the other keys and then moves to the next row.
    EXPECT_EQ(d.MSFlexGrid2.Row(), 2);
    EXPECT_EQ(Entries(d), QStringList{"Surname_File1"});

    // Esc and the paging keys hand over to the grid.
    for (int k : {int(forms::vbKeyEscape), int(forms::vbKeyPageDown)}) {
        // Opened anew in each round, because the key before it has hidden the editor.
        d.moveNextCell2(0);
        key = k;
        d.txtgrid2_KeyDown(key, 0);
        EXPECT_EQ(key, 0);
        EXPECT_FALSE(d.txtgrid2.Visible());
    }
    settle();
}

// File 1's description names its third field in Latin-1 (PR\xC9NOM), as a registry's Windows file does.
// Ticked, opened in its cell editor and left without a change, by Return or by a click on another cell, it is
// exported under the name the description holds; a letter typed there is exported as typed, in UTF-8.
TEST_F(DelimitedExport, ANameOpenedInTheCellEditorAndLeftIsExportedAsTheFileNamesIt) {
    // An empty typed means the name is left untouched, and stored is the expected name in bytes. A
    // hex escape runs on over every hex digit that follows, which works here because N is not one;
    // a name with a letter from A to F at that place would need a split literal.
    const struct {
        const char* name;
        bool byReturn;
        QString typed;
        std::string stored;
    } cases[] = {
        {"left by Return", true, {}, "PR\xC9NOM"},
        {"left by a click on another cell", false, {}, "PR\xC9NOM"},
        {"an S typed at its end", true, QStringLiteral("S"), "PR\xC3\x89NOMS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigureDelimited([](MatchSetting& s) { s.dataItems("ID,First,PR\xC9NOM,Year"); });
        auto& d = forms::forms::get<ExportDlg>();
        d.Show();
        settle();
        forms::testing::Activate(d);
        forms::testing::ClickCell(d.MSFlexGrid1, 3, 0); // the check box ticks the field
        // The list shows the decoded letter, so this text comparison cannot tell Latin-1 from
        // UTF-8. The byte comparisons further down do that.
        ASSERT_EQ(Entries(d), QStringList{QStringLiteral(u"PR\u00C9NOM_File1")});
        // Nothing in the dialog opens the editor; its public procedure does.
        d.MSFlexGrid1.setRow(3);
        d.MSFlexGrid1.setCol(2);
        d.moveNextCell1(0);
        ASSERT_TRUE(d.txtgrid1.Visible());
        EXPECT_EQ(d.txtgrid1.Text(), QStringLiteral(u"PR\u00C9NOM"));
        // The keys below go to the editor's widget, and leaving by a click depends on the editor
        // having the focus to lose.
        ASSERT_EQ(QApplication::focusWidget(), d.txtgrid1.widget());
        if (!c.typed.isEmpty()) {
            // Puts the cursor behind the last letter, so the typed S is appended and replaces
            // nothing.
            QTest::keyClick(d.txtgrid1.widget(), Qt::Key_End);
            forms::testing::TypeKeys(d.txtgrid1.widget(), c.typed);
        }
        if (c.byReturn) {
            QTest::keyClick(d.txtgrid1.widget(), Qt::Key_Return);
        } else {
            // Column 2 is the name column, where a click ticks nothing, so the list still has its
            // single entry afterwards.
            forms::testing::ClickCell(d.MSFlexGrid1, 1, 2);
        }
        // Compares bytes because a round trip through the editor's text could turn the single byte
        // C9 into the pair C3 89. That is right only for the name that was really edited.
        EXPECT_EQ(d.MSFlexGrid1.CellBytes(3, 2), c.stored);
        ASSERT_EQ(d.List1.ListCount(), 1);
        EXPECT_EQ(d.List1.ListBytes(0), c.stored + "_File1");
        ChooseOutput(d, QString::fromStdString(folder_.Path("out.txt")));
        QTest::mouseClick(d.cmdexport.widget(), Qt::LeftButton);
        const std::string out = folder_.Read("out.txt");
        EXPECT_EQ(out.substr(0, out.find("\r\n")),
                  "Match_Status\tScore\tClass\tLinkage_ID\tRecord #_File1\t" + c.stored + "_File1");
        // SetUp runs once for the whole test and not for each case, so the dialog and the state
        // are cleared here; otherwise the next case would get this dialog back with its field
        // already ticked.
        forms::DestroyAllForms();
        exports::TheDelimitedExportState() = {};
    }
}

TEST_F(DelimitedExport, RoutinesNothingCalls) {
    ConfigureDelimited();
    auto& d = forms::forms::get<ExportDlg>();
    // Returns the grid row of a name. 0 can stand for not found because row 0 is the heading.
    EXPECT_EQ(ExportDlg::findFieldRow(d.MSFlexGrid1, "Last"), 3);
    EXPECT_EQ(ExportDlg::findFieldRow(d.MSFlexGrid1, "Nobody"), 0);

    fake.QueueFileName(QString::fromStdString(folder_.Path("non.txt")));
    d.chooseNonmatchFile();
    ASSERT_EQ(fake.FileDialogs().size(), 1U);
    EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QStringLiteral("Export Nonmatched Records"));
    EXPECT_EQ(fake.FileDialogs()[0].Filter, QStringLiteral("Text Files|*.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("non.txt")));

    // Two delimited files get numbered stand-ins; two fixed-width ones File 1's list again.
    Click(d, 1, 2);
    d.fillTemplateGrids();
    for (const forms::FlexGrid* g : {&d.MSFlexGrid1, &d.MSFlexGrid2}) {
        EXPECT_EQ(Column(*g, 0), (QStringList{"Field", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
        EXPECT_EQ(Column(*g, 2).mid(0, 3), (QStringList{"Data Item Name", "Field1", "Field2"}));
    }
    EXPECT_EQ(d.fieldFlags1, std::vector<std::int16_t>(10, 0));
    // The same routine now takes its other branch. File 1 gets its configured names back, and File
    // 2's grid still has ten rows.
    exports::TheDelimitedExportState().layoutMode = 3;
    d.fillTemplateGrids();
    EXPECT_EQ(Column(d.MSFlexGrid1, 2), (QStringList{"Field Name", "ID", "First", "Last", "Year"}));
    EXPECT_EQ(d.MSFlexGrid2.Rows(), 10);

    // Save As names the settings file it was given and writes nothing.
    exports::TheDelimitedExportState().settingsFile = folder_.Path("mine.exp");
    fake.QueueFileName(QString::fromStdString(folder_.Path("mine.exp")));
    d.Saveas_Click();
    EXPECT_EQ(fake.FileDialogs().back().DialogTitle, QStringLiteral("Save Current Settings"));
    EXPECT_EQ(fake.FileDialogs().back().FileName, QString::fromStdString(folder_.Path("mine.exp")));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("mine.exp")));
}

TEST_F(DelimitedExport, OpenedByTheLinkageEntryAndMergedFile) {
    ConfigureDelimited();
    // Both entries lead to the same dialog when the two files are delimited, so a change to the
    // dialog affects both ways in.
    EXPECT_EQ(OpenedBy(exports::ExportDelimitedEntry), QStringLiteral("ExportDlg"));
    EXPECT_EQ(OpenedBy(exports::ShowMergedFileExport), QStringLiteral("ExportDlg"));
}

} // namespace
} // namespace veltro::export_test

namespace veltro::export_test {
namespace {

using ExportNotice = ExportDialogs;

TEST_F(ExportNotice, NamesTheLastExportAndClosesByItself) {
    // Set before the notice is loaded, as its label is already expected to hold the path straight
    // after loading.
    exports::TheDelimitedExportState().exportFile = "/home/registrar/out.txt";
    auto& notice = forms::forms::get<exports::frmexportSplash>();
    EXPECT_EQ(notice.Caption(), QStringLiteral("Exporting Done!"));
    EXPECT_EQ(notice.Label1.Caption(),
              QStringLiteral("The results has been saved to /home/registrar/out.txt"));
    EXPECT_EQ(notice.Timer1.Interval(), 6000);
    EXPECT_TRUE(notice.Timer1.Enabled());
    // Calls the timer's handler directly, so the test does not wait out the 6000 milliseconds.
    notice.Timer1_Timer();
    EXPECT_FALSE(forms::forms::isLoaded<exports::frmexportSplash>());

    // A click on the frame closes the export dialog as well.
    ConfigureDelimited();
    // Loads the export dialog so there is one to close. The notice on the next line is a new one,
    // since the timer has already unloaded the first.
    forms::forms::get<exports::ExportDlg>();
    forms::forms::get<exports::frmexportSplash>().Frame1_Click();
    EXPECT_FALSE(forms::forms::isLoaded<exports::ExportDlg>());
    EXPECT_FALSE(forms::forms::isLoaded<exports::frmexportSplash>());
    // This fixture is ExportDialogs itself, without the clearing that DelimitedExport does, so the
    // test has to empty the global state before the next one runs.
    exports::TheDelimitedExportState() = {};
}

} // namespace
} // namespace veltro::export_test

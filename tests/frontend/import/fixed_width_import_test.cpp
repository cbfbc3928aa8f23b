/*
 * Drives the two fixed-width import dialogs, importerFix and importerFix0, through their handlers
 * and through real mouse and key events, and checks what reaches the grid, the layout file, the
 * preview and gMatchSetting. Both dialogs are reached through their common base
 * FixedWidthImportDialog, so one table of cases can cover the two and record where their texts
 * differ. Message boxes and file dialogs are answered by `fake`, whose answers have to be queued
 * before the call that asks for them. Settings, window log, test folder and loaded forms are
 * shared state, so loops over cases reset what they use and destroy the forms before the next
 * case.
 */
#include "frontend/import/fixed_width_import.h"
#include "tests/frontend/core/support/not_regular_files.h"
#include "tests/frontend/import/import_test_support.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace veltro::forms {
namespace {

using import_test::config0;
using import_test::config1;
using import_test::WindowLog;
using Item = RecordLayoutItem;

// The helpers take the base class of the dialogs, so they work on importerFix and importerFix0
// alike. They touch the grid and the editor directly, which lets a test start from a state that
// typing could not produce, such as a start position of 0.
class FixedWidthImport : public import_test::ImportTest {
protected:
    // Fills the grid without going through the editor, so none of its checks run. Row 0 is the
    // header, then comes one row for an item and last the "*" row: two items give 4 rows with the
    // marker in row 3.
    static void SetLayout(FixedWidthImportDialog& d, const std::vector<Item>& items) {
        FlexGrid& g = d.MSFlexGrid1;
        g.setRows(static_cast<int>(items.size()) + 2);
        for (int r = 1; r <= static_cast<int>(items.size()); ++r) {
            const Item& item = items[static_cast<size_t>(r - 1)];
            // An earlier, shorter layout may have left its "*" in this row. Going from two items
            // to three, row 3 changes from marker row to item row, and Markers() would otherwise
            // report two markers.
            g.setTextMatrix(r, 0, QString());
            g.setTextMatrix(r, 1, QString::fromStdString(item.name));
            g.setTextMatrix(r, 2, QString::fromStdString(item.start));
            g.setTextMatrix(r, 3, QString::fromStdString(item.length));
        }
        g.setTextMatrix(g.Rows() - 1, 0, QStringLiteral("*"));
    }
    // Opens the editor on a cell, types `text` and presses `key`.
    static void Type(FixedWidthImportDialog& d, int row, int col, const QString& text, int key) {
        d.MSFlexGrid1.setRow(row);
        d.MSFlexGrid1.setCol(col);
        // An argument of 0 opens the editor on the current cell without moving, so row and column
        // have to be set first. The text is then replaced as a whole, not appended to what the
        // cell held.
        d.moveNextCell(0);
        d.txtgrid.setText(text);
        d.txtgrid_KeyDown(key, 0);
    }
    static QString Cell(FixedWidthImportDialog& d, int row, int col) {
        return d.MSFlexGrid1.TextMatrix(row, col);
    }
    static std::pair<int, int> Current(FixedWidthImportDialog& d) {
        return {d.MSFlexGrid1.Row(), d.MSFlexGrid1.Col()};
    }
    // Column 0 of the rows below the header, so the list has Rows() - 1 entries and its last one
    // should be the "*".
    static QStringList Markers(FixedWidthImportDialog& d) {
        QStringList m;
        for (int r = 1; r < d.MSFlexGrid1.Rows(); ++r)
            m << d.MSFlexGrid1.TextMatrix(r, 0);
        return m;
    }
    // Needs a grid that is shown and laid out, because the click goes to pixel positions. A failed
    // ASSERT here leaves this helper but not the calling test.
    void ClickCell(FlexGrid& g, int row, int col) {
        const QPoint centre = g.cellRectPixels(row, col).center();
        // The event has to go to the inner widget that lies under the point, not to the grid's
        // outer widget, and the point is translated into that widget's own coordinates.
        QWidget* target = g.widget()->childAt(centre);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(g.widget(), centre));
    }
    // An OK that goes through in importerFix sets datatype 2 and the layout path and makes the
    // configuration window log its calls. The initial values and an empty log therefore show that
    // it stopped before storing.
    void ExpectNothingStored() {
        EXPECT_EQ(gMatchSetting->datatype(), 0);
        EXPECT_EQ(gMatchSetting->recLayout(), "");
        EXPECT_TRUE(WindowLog().isEmpty());
    }
};

// A refused text stays in the cell as well as in the editor, and the current cell does not move.
// Fractions are rounded to a whole number, with halves going to the even neighbour: 12.5 becomes
// 12 and 13.5 becomes 14. Blanks around a number are dropped.
TEST_F(FixedWidthImport, EditorChecksPositiveWholeNumbers) {
    struct Case {
        bool file2;
        int col;
        QString typed;
        int key;
        QString stored; // the cell afterwards
        bool refused;   // message, editor stays
    } cases[] = {
        {false, 2, "0", vbKeyTab, "0", true},
        {false, 2, "-3", vbKeyTab, "-3", true},
        {false, 2, "12.5", vbKeyTab, "12", false},
        {false, 2, "13.5", vbKeyReturn, "14", false},
        {false, 3, "ab", vbKeyReturn, "ab", true},
        {true, 3, " 7 ", vbKeyTab, "7", false},
        {true, 2, "x", vbKeyTab, "x", true},
        {false, 1, "ab", vbKeyTab, "ab", false}, // names are not checked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Clears the recorded boxes, so that index 0 below is the box of this case.
        fake.Reset();
        // The cast gives both branches the same base type, which the conditional operator needs to
        // yield a reference to the dialog itself.
        FixedWidthImportDialog& d = c.file2 ? static_cast<FixedWidthImportDialog&>(forms::get<importerFix0>())
                                            : forms::get<importerFix>();
        SetLayout(d, {{"A", "1", "1"}, {"B", "2", "1"}});
        if (c.refused)
            fake.QueueMsgBox(vbOK);
        Type(d, 1, c.col, c.typed, c.key);
        EXPECT_EQ(Cell(d, 1, c.col), c.stored);
        if (c.refused) {
            // The two dialogs word this message alike except for the case of its first letter.
            EXPECT_EQ(Messages(), QStringList{c.file2 ? QStringLiteral("Please enter a positive integer")
                                                      : QStringLiteral("please enter a positive integer")});
            EXPECT_EQ(fake.MessageBoxes()[0].icon, 0);
            EXPECT_EQ(Current(d), std::make_pair(1, c.col));
            EXPECT_EQ(d.txtgrid.Text(), c.typed);
        } else {
            // Tab and Enter go to the next cell, or from the Length to the next row's name.
            EXPECT_EQ(Current(d), c.col < 3 ? std::make_pair(1, c.col + 1) : std::make_pair(2, 1));
        }
        EXPECT_FALSE(d.txtgrid.widget()->isHidden());
        // The next case may ask for the same dialog again and has to get a new one, not one whose
        // editor is still open on a refused text.
        DestroyAllForms();
    }
}

TEST_F(FixedWidthImport, KeysMoveTheEditorAndTypingInTheLastRowAddsOne) {
    auto& d = forms::get<importerFix>();
    SetLayout(d, {{"A", "1", "5"}, {"B", "6", "2"}});
    // With two items the rows are 0 header, 1 A, 2 B and 3 "*", so Enter in the Length of row 2
    // lands on the name cell of row 3.
    Type(d, 2, 3, QStringLiteral("3"), vbKeyReturn); // Length of the last layout row
    EXPECT_EQ(Current(d), std::make_pair(3, 1));     // the "*" row
    EXPECT_EQ(Cell(d, 2, 3), QStringLiteral("3"));
    int key = 'C';
    // A character typed in the "*" row turns it into an item row: row 3 loses its marker and a new
    // row 4 takes it, which makes 5 rows.
    d.txtgrid_KeyPress(key);
    EXPECT_EQ(Markers(d), (QStringList{"", "", "", "*"}));
    int blank = ' ';
    d.MSFlexGrid1.setRow(4);
    // A blank typed in the new "*" row is not the start of an item, so the grid keeps its 5 rows.
    d.txtgrid_KeyPress(blank);
    EXPECT_EQ(d.MSFlexGrid1.Rows(), 5);

    // Each step types into `from` and expects the key to lead to `to`. Left in the first column
    // and Up in the first item row stay where they are.
    struct Step {
        int key;
        std::pair<int, int> from, to;
    } steps[] = {
        {vbKeyRight, {1, 1}, {1, 2}}, {vbKeyLeft, {1, 2}, {1, 1}}, {vbKeyLeft, {1, 1}, {1, 1}},
        {vbKeyDown, {1, 2}, {2, 2}},  {vbKeyUp, {2, 2}, {1, 2}},   {vbKeyUp, {1, 2}, {1, 2}},
        {vbKeyTab, {4, 3}, {5, 1}}, // Length of the "*" row: a row is appended and takes the marker
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        // Leaving a cell stores its text and checks numbers, so the step types back what the cell
        // holds. The empty Length of row 4 gets a "4", since an empty text would not do as a
        // positive number.
        Type(d, s.from.first, s.from.second,
             Cell(d, s.from.first, s.from.second).isEmpty() ? QStringLiteral("4")
                                                            : Cell(d, s.from.first, s.from.second),
             s.key);
        EXPECT_EQ(Current(d), s.to);
    }
    EXPECT_EQ(Markers(d), (QStringList{"", "", "", "", "*"}));
    EXPECT_NEAR(d.MSFlexGrid1.RowHeight(5), 280, 15); // whole pixels
    // Moving on from the last cell of the grid goes back to the first.
    d.MSFlexGrid1.setCol(3);
    // The last step left row 5 current, so the editor opens on row 5, column 3, the last cell of
    // the 6 rows. Unlike Tab in the Length of the "*" row, moveNextCell(1) appends nothing here
    // and wraps round to row 1, column 1.
    d.moveNextCell(0);
    d.txtgrid.setText(QStringLiteral("1"));
    d.moveNextCell(1);
    EXPECT_EQ(Current(d), std::make_pair(1, 1));

    // Esc leaves the editor and keeps a typed text; an empty text leaves the cell as it was.
    Type(d, 1, 1, QStringLiteral("NEW"), vbKeyEscape);
    // Called by hand because the test calls the handlers directly instead of moving the real
    // focus. The checks on the hidden editor and the stored text are made after it.
    d.txtgrid_LostFocus();
    EXPECT_TRUE(d.txtgrid.widget()->isHidden());
    EXPECT_EQ(Cell(d, 1, 1), QStringLiteral("NEW"));
    d.MSFlexGrid1.setRow(2);
    d.MSFlexGrid1.setCol(1);
    d.moveNextCell(0);
    d.txtgrid.setText(QString());
    // Row 2 still holds "B" from the layout above. The emptied editor must not wipe it.
    d.txtgrid_LostFocus();
    EXPECT_EQ(Cell(d, 2, 1), QStringLiteral("B"));
}

TEST_F(FixedWidthImport, ClicksOpenTheEditorOverTheCellAndMarkRowsForDeletion) {
    auto& d = forms::get<importerFix>();
    d.Show();
    // The window has to be laid out before cell rectangles are read, or the clicks below would aim
    // at the wrong pixels.
    settle();
    SetLayout(d, {{"A", "1", "5"}, {"B", "6", "2"}, {"C", "8", "1"}});
    settle();
    ClickCell(d.MSFlexGrid1, 2, 2);
    ASSERT_FALSE(d.txtgrid.widget()->isHidden());
    EXPECT_EQ(d.txtgrid.Text(), QStringLiteral("6"));
    const QRect cell = d.MSFlexGrid1.cellRectPixels(2, 2);
    // The cell rectangle is in the grid's coordinates, while the editor is placed in those of the
    // dialog's client area, so the corner is mapped before the two are compared.
    EXPECT_EQ(d.txtgrid.widget()->geometry(),
              QRect(d.MSFlexGrid1.widget()->mapTo(d.clientWidget(), cell.topLeft()), cell.size()));

    // Typed keys take the real path: Tab moves one cell a press, Enter in the Length goes to the next row.
    d.frameWidget()->activateWindow();
    d.txtgrid.SetFocus();
    // The editor opened with "6" and the typed "7" goes behind it, so the cell becomes "67".
    QTest::keyClicks(d.txtgrid.widget(), QStringLiteral("7"));
    QTest::keyClick(d.txtgrid.widget(), Qt::Key_Tab);
    EXPECT_EQ(Cell(d, 2, 2), QStringLiteral("67"));
    EXPECT_EQ(Current(d), std::make_pair(2, 3));
    QTest::keyClick(d.txtgrid.widget(), Qt::Key_Return);
    EXPECT_EQ(Current(d), std::make_pair(3, 1));
    // Enter in the editor has to stay a move between cells and must not close the dialog the way
    // OK does.
    EXPECT_TRUE(forms::isLoaded<importerFix>());

    int del = vbKeyDelete;
    // The editor was on row 3 a moment ago, but a current cell is not enough: Delete removes a row
    // after a click in column 0 has marked it.
    d.MSFlexGrid1_KeyDown(del, 0); // no row marked: nothing
    EXPECT_EQ(d.MSFlexGrid1.Rows(), 5);
    ClickCell(d.MSFlexGrid1, 1, 0);
    EXPECT_TRUE(d.txtgrid.widget()->isHidden());
    EXPECT_TRUE(d.rowSelected);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Sent to whatever widget has the focus, so this also proves that the click on the row marker
    // left the focus where Delete reaches the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(Cell(d, 1, 1), QStringLiteral("B"));
    // The mark stays on row 1 while the rows below move up. The real key removed A, this call
    // removes B and the next one C; the last call finds the "*" row there and leaves it, so 2 rows
    // remain.
    d.MSFlexGrid1_KeyDown(del, 0); // the row moved up goes too
    EXPECT_EQ(Cell(d, 1, 1), QStringLiteral("C"));
    d.MSFlexGrid1_KeyDown(del, 0);
    d.MSFlexGrid1_KeyDown(del, 0); // the "*" row stays
    EXPECT_EQ(d.MSFlexGrid1.Rows(), 2);
    EXPECT_EQ(Markers(d), QStringList{"*"});

    int f2 = 113;
    d.MSFlexGrid1_KeyDown(f2, 0);
    EXPECT_FALSE(d.txtgrid.widget()->isHidden());
    // After a scroll the editor would hover over some other cell, so it is hidden.
    d.MSFlexGrid1_Scroll();
    EXPECT_TRUE(d.txtgrid.widget()->isHidden());

    // A move to a row out of view scrolls the grid so that the editor lands on the cell, inside the grid.
    std::vector<Item> many(60, Item{"X", "1", "1"});
    SetLayout(d, many);
    // 60 items make a grid of 62 rows, so row 55 starts out of view and moveNextCell has to scroll
    // before it can place the editor.
    d.MSFlexGrid1.setRow(55);
    d.MSFlexGrid1.setCol(3);
    d.moveNextCell(0);
    settle();
    EXPECT_GT(d.MSFlexGrid1.TopRow(), 1);
    const QRect far = d.MSFlexGrid1.cellRectPixels(55, 3);
    const QRect editor = d.txtgrid.widget()->geometry();
    EXPECT_EQ(editor, QRect(d.MSFlexGrid1.widget()->mapTo(d.clientWidget(), far.topLeft()), far.size()));
    EXPECT_TRUE(d.MSFlexGrid1.widget()->geometry().contains(editor));
}

// ValidateRecordLayout returns false for errors and leaves the decision on an overlap to the user:
// OK goes on to the next pair, Cancel ends the check as failed. Starts are checked before any
// pair, so a start of 0 in the third row is reported even though the first two items overlap.
TEST_F(FixedWidthImport, LayoutChecks) {
    // An item covers start to start + length - 1. Start 1 with length 10 ends at 10, so a next
    // start of 10 overlaps and 11 does not. Items are compared pair by pair, not just with their
    // neighbour: A 1-10, B 3-4 and C 4-9 give three messages. Length 0 passes. 2147483647 with
    // length 2 goes beyond a 32-bit integer and is reported like letters.
    struct Case {
        const char* name;
        bool file2;
        std::vector<Item> layout;
        std::vector<int> answers; // to the message boxes, in order
        // The overlap text of importerFix ends with a full stop and a blank, that of importerFix0
        // does not. The column in the empty cell message counts from 1 with the marker column
        // included, so grid column 3 is called column 4.
        QStringList messages;
        bool passes;
    } cases[] = {
        {"empty cell",
         false,
         {{"A", "1", "5"}, {"B", "6", ""}},
         {vbOK},
         {"The cell at column 4 and row 2 is empty."},
         false},
        {"overlap",
         false,
         {{"A", "1", "10"}, {"B", "8", "5"}},
         {vbOK},
         {"Positions of A and B are overlapped. "},
         true},
        {"overlap cancelled",
         true,
         {{"A", "1", "10"}, {"B", "8", "5"}},
         {vbCancel},
         {"Positions of A and B are overlapped"},
         false},
        {"contains",
         false,
         {{"A", "1", "10"}, {"B", "3", "2"}},
         {vbCancel},
         {"Positions of A and B are overlapped. "},
         false},
        {"ends where the next starts",
         false,
         {{"A", "1", "10"}, {"B", "10", "1"}},
         {vbCancel},
         {"Positions of A and B are overlapped. "},
         false},
        {"every pair",
         false,
         {{"A", "1", "10"}, {"B", "3", "2"}, {"C", "4", "6"}},
         {vbOK, vbOK, vbOK},
         {"Positions of A and B are overlapped. ", "Positions of A and C are overlapped. ",
          "Positions of B and C are overlapped. "},
         true},
        {"adjacent", false, {{"A", "1", "10"}, {"B", "11", "2"}, {"C", "13", "0"}}, {}, {}, true},
        {"start before overlaps",
         false,
         {{"A", "1", "10"}, {"B", "5", "5"}, {"C", "0", "3"}},
         {vbOK},
         {"Start Position should be greater than 0"},
         false},
        {"letters", false, {{"A", "1", "x"}}, {vbOK}, {"Type mismatched!"}, false},
        {"overflow", false, {{"A", "2147483647", "2"}}, {vbOK}, {"Type mismatched!"}, false},
        {"no rows", false, {}, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        FixedWidthImportDialog& d = c.file2 ? static_cast<FixedWidthImportDialog&>(forms::get<importerFix0>())
                                            : forms::get<importerFix>();
        SetLayout(d, c.layout);
        // One answer for each expected box, in order. The three overlaps of "every pair" need
        // three times OK to get to the end.
        for (int a : c.answers)
            fake.QueueMsgBox(a);
        EXPECT_EQ(d.ValidateRecordLayout(), c.passes);
        EXPECT_EQ(Messages(), c.messages);
        for (const auto& m : fake.MessageBoxes()) {
            // Overlaps are questions with OK and Cancel and no icon. The other messages are errors
            // that leave nothing to choose.
            const bool warning = m.text.startsWith(QLatin1String("Positions"));
            EXPECT_EQ(m.buttons, warning ? vbOKCancel : vbOKOnly);
            EXPECT_EQ(m.icon, warning ? 0 : vbCritical);
        }
        DestroyAllForms();
    }
    // The empty cell becomes the current cell.
    auto& d = forms::get<importerFix>();
    SetLayout(d, {{"A", "1", "5"}, {"B", "6", ""}});
    fake.QueueMsgBox(vbOK);
    d.ValidateRecordLayout();
    // Grid column 3 is the cell that the message calls column 4, so the user can type the missing
    // value at once.
    EXPECT_EQ(Current(d), std::make_pair(2, 3));
}

TEST_F(FixedWidthImport, LayoutFilesReadIntoTheEditorAndBack) {
    folder.Write("layout.txt", "NAME,1,20\r\nDOB,21,8\r\n");
    auto& d = forms::get<importerFix>();
    fake.QueueFileName(PathOf("layout.txt"));
    d.menuOpen_Click();
    EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QStringLiteral("Open Record Layout File"));
    EXPECT_EQ(fake.FileDialogs()[0].Filter, QStringLiteral("(ALL Files)|*.*"));
    EXPECT_EQ(d.txtRecLayout.Text(), PathOf("layout.txt"));
    EXPECT_EQ(d.layoutItems(), (std::vector<Item>{{"NAME", "1", "20"}, {"DOB", "21", "8"}}));
    EXPECT_EQ(Markers(d), (QStringList{"", "", "*"}));
    // An empty length is saved without a check and keeps its comma, so the line still has three
    // fields and reads back as an empty length.
    d.MSFlexGrid1.setTextMatrix(2, 3, QString());
    // The layout already has a path from Open, so Save writes there and asks for no file name.
    d.menuSave_Click();
    EXPECT_EQ(folder.Read("layout.txt"), "NAME,1,20\r\nDOB,21,\r\n");
    d.menuNew_Click();
    EXPECT_EQ(d.txtRecLayout.Text(), QString());
    // What is left is the header and the "*" row.
    EXPECT_EQ(d.MSFlexGrid1.Rows(), 2);
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(0, 1), QStringLiteral("Data Item Name"));
    fake.QueueFileName(PathOf("layout.txt"));
    d.menuOpen_Click();
    EXPECT_EQ(d.layoutItems(), (std::vector<Item>{{"NAME", "1", "20"}, {"DOB", "21", ""}}));

    // Open cancelled: importerFix has reset its layout, importerFix0 keeps it.
    fake.QueueFileCancel();
    // The layout was loaded again just above, so the empty path and the 0 rows come from this
    // cancelled Open.
    d.menuOpen_Click();
    EXPECT_EQ(d.txtRecLayout.Text(), QString());
    EXPECT_EQ(d.layoutRows(), 0);
    auto& d0 = forms::get<importerFix0>();
    fake.QueueFileName(PathOf("layout.txt"));
    // The button leads to the same Open as the menu item, which is why one file name is enough for
    // it.
    d0.cmdOpenLayout.click();
    fake.QueueFileCancel();
    d0.menuOpen_Click();
    EXPECT_EQ(d0.txtRecLayout.Text(), PathOf("layout.txt"));
    EXPECT_EQ(d0.layoutRows(), 2);
    EXPECT_EQ(d0.MSFlexGrid1.TextMatrix(0, 1), QStringLiteral("Data Item"));
    EXPECT_EQ(d0.Label1.Caption(),
              QStringLiteral("Please fill in the record layout table and then click on View Data button"));
}

// A layout name that the configuration file could not keep (a NUL from a layout file) is refused at OK,
// naming its row, before anything is saved or stored: Save would refuse it later by its key.
TEST_F(FixedWidthImport, OkRefusesANameTheConfigurationFileCannotKeep) {
    folder.Write("fixed.txt", "x\n");
    // Joined from pieces because a single literal turned into a std::string would end at the NUL.
    const std::string name = std::string("LAST") + '\0' + "NAME";
    const std::string layout = "ID,1,5\r\n" + name + ",6,20\r\n";
    folder.Write("layout.txt", layout);
    auto& d = forms::get<importerFix>();
    d.txtdatasetname.setText(PathOf("fixed.txt"));
    fake.QueueFileName(PathOf("layout.txt"));
    QTest::mouseClick(d.cmdOpenLayout.widget(), Qt::LeftButton);
    ASSERT_EQ(d.layoutRows(), 2);
    // Makes sure that reading the file kept the NUL. A name cut off at "LAST" would pass OK for
    // the wrong reason.
    ASSERT_EQ(d.layoutItems()[1].name, name);
    fake.QueueMsgBox(vbOK);
    QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
    EXPECT_EQ(Messages(),
              QStringList{QStringLiteral(
                  "The name in row 2 holds a line break or a NUL character, which the configuration "
                  "file cannot keep: please give the item another name.")});
    EXPECT_EQ(d.MSFlexGrid1.Row(), 2);
    EXPECT_TRUE(forms::isLoaded<importerFix>());
    ExpectNothingStored();
    // OK normally saves the layout before it stores the settings, so the unchanged file shows that
    // the name was checked before the save.
    EXPECT_EQ(folder.Read("layout.txt"), layout);
}

// A comma typed into a layout cell would start the next field of the layout line and of the lists the
// configuration keeps (14 names for 15 start positions): OK and the layout file's Save refuse it, naming the
// row, and nothing is written or stored. A typed name with a blank around the names is refused by what it is.
TEST_F(FixedWidthImport, ACommaTypedIntoTheLayoutIsRefusedBeforeAnythingIsWritten) {
    const std::string layout = "ID,1,10\r\nSTREET,11,30\r\nZIP,41,5\r\n";
    // The typed text goes behind what the cell holds, so ",5" in STREET's start position gives
    // "11,5". Home puts the caret in front instead, and the blank makes the name " ID".
    struct Case {
        int row, col;
        Qt::Key home; // pressed before typing, or 0
        QString typed;
        // Tab or Enter would run the editor's own check of a number and refuse "11,5" there.
        // Without a key, the text is stored as the focus leaves and the refusal comes from OK.
        Qt::Key key; // pressed after typing, or 0: the click on OK takes the cell as the focus leaves
        QString message;
        // A blank before a name does no harm to a comma-separated line, so the layout file takes
        // it while the configuration file cannot.
        bool layoutFileRefuses; // the layout file's Save refuses it too
    } cases[] = {
        {2, 1, Qt::Key(0), ",APT%1", Qt::Key_Return,
         "The name STREET,APT%1 in row 2 holds a comma, which separates the names of the data items: please "
         "give the item another name.",
         true},
        {2, 2, Qt::Key(0), ",5", Qt::Key(0),
         "The start position 11,5 in row 2 holds a comma, which separates the start positions of the data "
         "items: please enter a positive integer.",
         true},
        {3, 3, Qt::Key(0), ",2", Qt::Key(0),
         "The length 5,2 in row 3 holds a comma, which separates the lengths of the data items: please "
         "enter a positive integer.",
         true},
        {1, 1, Qt::Key_Home, " ", Qt::Key_Tab,
         "The name in row 1 begins or ends with a blank or a quote, which the configuration file cannot "
         "keep: please give the item another name.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        fake.Reset();
        folder.Write("fixed.txt", "x\n");
        folder.Write("layout.txt", layout);
        auto& d = forms::get<importerFix>();
        d.txtdatasetname.setText(PathOf("fixed.txt"));
        d.Show();
        settle();
        fake.QueueFileName(PathOf("layout.txt"));
        QTest::mouseClick(d.cmdOpenLayout.widget(), Qt::LeftButton);
        ASSERT_EQ(d.layoutRows(), 3);
        settle();
        // Keys go to the editor, and the click on OK takes the focus from it, only while this
        // window is the active one.
        d.frameWidget()->activateWindow();
        ClickCell(d.MSFlexGrid1, c.row, c.col);
        ASSERT_FALSE(d.txtgrid.widget()->isHidden());
        d.txtgrid.SetFocus();
        if (c.home)
            QTest::keyClick(d.txtgrid.widget(), c.home);
        QTest::keyClicks(d.txtgrid.widget(), c.typed);
        if (c.key)
            QTest::keyClick(d.txtgrid.widget(), c.key);
        fake.QueueMsgBox(vbOK);
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
        EXPECT_EQ(Messages(), QStringList{c.message});
        ExpectNothingStored();
        EXPECT_EQ(folder.Read("layout.txt"), layout);
        // After an unwanted close `d` no longer refers to a loaded dialog, so the case ends here
        // instead of going on to use it.
        if (!forms::isLoaded<importerFix>()) {
            ADD_FAILURE() << "OK closed the dialog";
            DestroyAllForms();
            continue;
        }
        EXPECT_EQ(fake.MessageBoxes()[0].icon, vbCritical);
        // The refused cell is made the current one, so the user sees which one to correct.
        EXPECT_EQ(Current(d), std::make_pair(c.row, c.col));

        // Drops the message of OK, so that the list below holds what Save says and nothing else.
        fake.Reset();
        if (c.layoutFileRefuses)
            fake.QueueMsgBox(vbOK);
        d.menuSave.action()->trigger();
        EXPECT_EQ(Messages(), c.layoutFileRefuses ? QStringList{c.message} : QStringList{});
        // Compares two truths: a refused layout must leave the file as it was, and an accepted one
        // must have changed it.
        EXPECT_EQ(folder.Read("layout.txt") == layout, c.layoutFileRefuses);
        DestroyAllForms();
    }
}

// A record layout file or a data file that is no regular file is named at once, as no layout at the layout
// choice and as no data file at View Data and OK; nothing is stored. A named pipe is never opened.
TEST_F(FixedWidthImport, FilesThatAreNoRegularFileAreNamed) {
    const test_support::NotRegularFiles files(folder.Path("Data"));
    auto& d = forms::get<importerFix0>();
    d.Show();
    settle();
    for (const auto& kind : files.Kinds()) {
        SCOPED_TRACE(kind.name);
        fake.Reset();
        const QString path = QString::fromStdString(kind.path);
        // Opening a named pipe that nobody writes to would block. The limit of one second for the
        // whole round turns such a wait into a failure.
        const auto start = std::chrono::steady_clock::now();
        fake.QueueFileName(path);
        fake.QueueMsgBox(vbOK);
        QTest::mouseClick(d.cmdOpenLayout.widget(), Qt::LeftButton);
        settle();
        EXPECT_EQ(d.txtRecLayout.Text(), QString());
        // The refused choice gave no layout, so one is set by hand. With it, the data file is the
        // one thing left for View Data and OK to object to.
        SetLayout(d, {{"ID", "1", "2"}});
        // This file does not exist. OK would create it if it saved the layout before looking at
        // the data file, which the check with exists() below would show.
        d.txtRecLayout.setText(PathOf("layout.txt"));
        d.txtdatasetname.setText(path);
        for (CommandButton* button : {&d.cmdApply, &d.cmdok}) {
            fake.QueueMsgBox(vbOK);
            QTest::mouseClick(button->widget(), Qt::LeftButton);
            settle();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        // One message from the layout choice, one from View Data and one from OK, in that order.
        EXPECT_EQ(Messages(),
                  (QStringList{QString::fromStdString(test_support::NotAFile(kind, "record layout file")),
                               QString::fromStdString(test_support::NotAFile(kind)),
                               QString::fromStdString(test_support::NotAFile(kind))}));
        EXPECT_TRUE(d.IsLoaded());
        EXPECT_FALSE(std::filesystem::exists(folder.Path("layout.txt")));
        ExpectNothingStored();
    }
}

// The dialogs differ on a line with more than three fields. importerFix stops there with its
// message for a missing file, keeps the row read before it and shows no path; importerFix0 takes
// the first three fields and ignores the others.
TEST_F(FixedWidthImport, SixFieldsALine) {
    folder.Write("six.txt", "A,1,5\r\nB,6,2,x,y,z\r\n");
    fake.QueueFileName(PathOf("six.txt"));
    fake.QueueMsgBox(vbOK);
    auto& d = forms::get<importerFix>();
    d.menuOpen_Click();
    EXPECT_EQ(Messages(), QStringList{"Record Layout File " + PathOf("six.txt") + " does not exist"});
    EXPECT_EQ(fake.MessageBoxes()[0].icon, vbExclamation);
    EXPECT_EQ(d.txtRecLayout.Text(), QString());
    EXPECT_EQ(d.layoutItems(), (std::vector<Item>{{"A", "1", "5"}}));
    auto& d0 = forms::get<importerFix0>();
    fake.QueueFileName(PathOf("six.txt"));
    d0.menuOpen_Click();
    EXPECT_EQ(d0.layoutItems(), (std::vector<Item>{{"A", "1", "5"}, {"B", "6", "2"}}));
}

TEST_F(FixedWidthImport, DefaultLayoutsAreReadButNotOverwritten) {
    const std::string v10 = "NAMELAST,1,25\r\n";
    folder.Write("NAACCR10DEFAULT.txt", v10);
    folder.Write("NAACCR12DEFAULT.txt", "X,1,1\r\n");
    auto& d = forms::get<importerFix>();
    const QString path11 = QString::fromStdString(DefaultLayoutPath(11));

    fake.QueueMsgBox(vbOK);
    // The default for 11 has not been written to the folder, so the menu item reports it and
    // leaves the layout empty.
    d.menuNAACCR11.action()->trigger();
    EXPECT_EQ(Messages(),
              QStringList{QString::fromStdString(MissingDefaultLayoutMessage("NAACCR11DEFAULT.txt"))});
    EXPECT_EQ(d.layoutRows(), 0);
    SetLayout(d, {{"A", "1", "1"}});
    fake.QueueFileName(path11);
    fake.QueueMsgBox(vbOK);
    // The path itself is protected, whether or not the file is there: saving under the name of the
    // missing default is refused and creates nothing.
    d.menuSaveas_Click();
    // The message about the missing default is still recorded, as the fake was not reset in
    // between, so the last one is looked at.
    EXPECT_EQ(Messages().last(), "You cannot overwrite " + path11);
    EXPECT_EQ(fake.MessageBoxes().back().icon, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("NAACCR11DEFAULT.txt")));

    fake.Reset();
    const QString path10 = QString::fromStdString(DefaultLayoutPath(10));
    d.menuNAACCR10.action()->trigger();
    EXPECT_EQ(d.txtRecLayout.Text(), path10);
    EXPECT_EQ(d.layoutItems(), (std::vector<Item>{{"NAMELAST", "1", "25"}}));
    d.MSFlexGrid1.setTextMatrix(1, 3, QStringLiteral("30"));
    // Save runs through three prompts, answered in this order: the refusal of the current path, a
    // file dialog for another name, and a second refusal because the same path is chosen again.
    // After that it gives up and the file keeps its 25.
    fake.QueueMsgBox(vbOK);
    fake.QueueFileName(path10);
    fake.QueueMsgBox(vbOK);
    d.menuSave_Click();
    EXPECT_EQ(Messages(), QStringList({"You cannot overwrite " + path10, "You cannot overwrite " + path10}));
    EXPECT_EQ(fake.FileDialogs().back().DialogTitle, QStringLiteral("Save Record Layout File"));
    EXPECT_EQ(folder.Read("NAACCR10DEFAULT.txt"), v10);

    // The default for 12 is not protected, so here Save writes over it without asking.
    d.menuNAACCR12.action()->trigger();
    d.MSFlexGrid1.setTextMatrix(1, 3, QStringLiteral("2"));
    d.menuSave_Click();
    EXPECT_EQ(folder.Read("NAACCR12DEFAULT.txt"), "X,1,2\r\n");
}

TEST_F(FixedWidthImport, ViewDataCutsTheFirstTwentyRecords) {
    std::string data;
    // Each record is "r", one digit, "xxxxyy" and a line end, 10 bytes in all. That is why
    // replacing the first 10 bytes below swaps exactly the first record.
    for (int i = 1; i <= 25; ++i) {
        data += 'r';
        data += std::to_string(i % 10) + "xxxxyy\r\n";
    }
    data.replace(0, 10, "AB\r\n"); // a short first line
    folder.Write("fixed.txt", data);
    auto& d = forms::get<importerFix>();
    d.txtdatasetname.setText(PathOf("fixed.txt"));
    // ID covers positions 1-2, MID 3-6 and END 7-11. The records have 8 characters, so END is cut
    // to the "yy" that is there, and in the short first line MID is empty.
    SetLayout(d, {{"ID", "1", "2"}, {"MID", "3", "4"}, {"END", "7", "5"}});
    d.cmdApply_Click();
    FlexGrid& p = d.MSFlexGrid2;
    ASSERT_EQ(p.Cols(), 3);
    // The header and 20 of the 25 records.
    EXPECT_EQ(p.Rows(), 21);
    EXPECT_EQ(p.TextMatrix(0, 0), QStringLiteral("ID"));
    EXPECT_EQ(p.TextMatrix(1, 0), QStringLiteral("AB"));
    EXPECT_EQ(p.TextMatrix(1, 1), QString());
    EXPECT_EQ(p.TextMatrix(2, 0), QStringLiteral("r2"));
    EXPECT_EQ(p.TextMatrix(2, 1), QStringLiteral("xxxx"));
    EXPECT_EQ(p.TextMatrix(2, 2), QStringLiteral("yy"));
    // Row 20 shows record 20, whose digit is 20 % 10 = 0.
    EXPECT_EQ(p.TextMatrix(20, 0), QStringLiteral("r0"));

    // A shorter file shows exactly its lines; a missing one says so.
    folder.Write("two.txt", "abcdefghijkl\nmn\n");
    d.txtdatasetname.setText(PathOf("two.txt"));
    d.cmdApply_Click();
    // The header and two lines. These end in a bare line feed, unlike the records above, and are
    // split just as well.
    EXPECT_EQ(p.Rows(), 3);
    EXPECT_EQ(p.TextMatrix(2, 0), QStringLiteral("mn"));
    d.txtdatasetname.setText(PathOf("none.txt"));
    fake.QueueMsgBox(vbOK);
    d.cmdApply_Click();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("File not found")});

    // No layout rows: a preview without columns.
    d.menuNew_Click();
    d.txtdatasetname.setText(PathOf("two.txt"));
    d.cmdApply_Click();
    EXPECT_EQ(p.Cols(), 0);
}

TEST_F(FixedWidthImport, SixHundredItemsAreViewedAtMost) {
    // 700 characters reach beyond position 601, so an empty last column could not be blamed on a
    // short record.
    folder.Write("fixed.txt", std::string(700, 'x') + "\n");
    std::vector<Item> items;
    for (int i = 1; i <= 601; ++i) {
        const std::string number = std::to_string(i);
        items.push_back({"F" + number, number, "1"});
    }
    auto& d = forms::get<importerFix>();
    d.txtdatasetname.setText(PathOf("fixed.txt"));
    SetLayout(d, items);
    fake.QueueMsgBox(vbOK);
    // One item above the limit brings the message, yet the preview is still built: columns 0 to
    // 599 show F1 to F600 and F601 is dropped.
    d.cmdApply_Click();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Only up to 600 variables to be viewed!")});
    EXPECT_EQ(fake.MessageBoxes()[0].icon, vbExclamation);
    EXPECT_EQ(d.MSFlexGrid2.Cols(), 600);
    EXPECT_EQ(d.MSFlexGrid2.TextMatrix(0, 599), QStringLiteral("F600"));
    EXPECT_EQ(d.MSFlexGrid2.TextMatrix(1, 599), QStringLiteral("x"));
}

TEST_F(FixedWidthImport, OkSavesTheLayoutAndWritesTheSettingsOfItsFile) {
    struct Case {
        const char* name;
        bool file2;
        bool deduplicating;
        QStringList log;
        bool doEvents;
    } cases[] = {
        {"linkage File 1", false, false, {"config0.apply", "config0.reshow File1 "}, true},
        {"deduplication", false, true, {"config1.apply", "config1.reshow File1 "}, false},
        {"linkage File 2", true, false, {"config0.apply", "config0.reshow File2 "}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        // The window log is separate from the fake and has to be cleared on its own.
        WindowLog().clear();
        // Must come before the dialog is created, because its caption and data file depend on the
        // mode. A new object also keeps the settings of one case out of the next.
        gMatchSetting = std::make_shared<MatchSetting>();
        gMatchSetting->deduplicating(c.deduplicating ? vb::kTrue : vb::kFalse);
        folder.Write("fixed.txt", "x\n");
        if (c.deduplicating) {
            // The dialog takes its data file from the configuration window when it loads: config1
            // for deduplication, config0 for linkage with one box for each file. The box therefore
            // has to be filled before the dialog is fetched.
            forms::get<config1>().txtdatasetname.setText(PathOf("fixed.txt"));
        } else {
            auto& w = forms::get<config0>();
            (c.file2 ? w.datasetname0 : w.txtdatasetname).setText(PathOf("fixed.txt"));
        }
        FixedWidthImportDialog& d = c.file2 ? static_cast<FixedWidthImportDialog&>(forms::get<importerFix0>())
                                            : forms::get<importerFix>();
        EXPECT_EQ(d.txtdatasetname.Text(), PathOf("fixed.txt"));
        EXPECT_EQ(d.Label2.Caption(), c.file2 ? "File 2" : c.deduplicating ? "Data File" : "File 1");
        // OK takes the cells as they are.
        SetLayout(d, {{"A", "1", "5"}, {"B", "", "3"}, {"C", "10", "2"}});
        // A dialog without a layout path asks for one on OK. The empty start position of B does
        // not stop it, although ValidateRecordLayout would report that cell.
        fake.QueueFileName(PathOf("new.txt"));
        d.cmdok_Click();
        EXPECT_EQ(folder.Read("new.txt"), "A,1,5\r\nB,,3\r\nC,10,2\r\n");
        const MatchSetting& s = *gMatchSetting;
        const std::string layout = PathOf("new.txt").toStdString(), data = PathOf("fixed.txt").toStdString();
        if (c.file2) {
            EXPECT_EQ(s.RecLayout0(), layout);
            EXPECT_EQ(s.dataItems0(), "A,B,C");
            // The empty start keeps its place between the commas, so the third entry still belongs
            // to C in all three lists.
            EXPECT_EQ(s.fldbegin0(), "1,,10");
            EXPECT_EQ(s.fldlens0(), "5,3,2");
            EXPECT_EQ(s.dataType0(), 2);
            EXPECT_EQ(s.startrow0(), 1);
            EXPECT_EQ(s.DataSource0(), data);
            EXPECT_EQ(s.deduplicating(), 0);
            // The dialog for one file must leave the layout path of the other alone, here and in
            // the branch below.
            EXPECT_EQ(s.recLayout(), "");
        } else {
            EXPECT_EQ(s.recLayout(), layout);
            EXPECT_EQ(s.dataItems(), "A,B,C");
            EXPECT_EQ(s.fldbegin(), "1,,10");
            EXPECT_EQ(s.fldlens(), "5,3,2");
            EXPECT_EQ(s.datatype(), 2);
            EXPECT_EQ(s.startrow(), 1);
            EXPECT_EQ(s.DataSource(), data);
            EXPECT_EQ(s.RecLayout0(), "");
        }
        // The settings are applied before the window is shown again, and the data file path
        // travels with the second call.
        EXPECT_EQ(WindowLog(), (QStringList{c.log[0], c.log[1] + PathOf("fixed.txt")}));
        EXPECT_EQ(fake.CallNames().contains(QStringLiteral("DoEvents")), c.doEvents);
        EXPECT_FALSE(forms::isLoaded<importerFix>() || forms::isLoaded<importerFix0>());
        // OK has closed the import dialog, but the configuration window is still loaded and would
        // carry its text into the next case.
        DestroyAllForms();
    }
}

TEST_F(FixedWidthImport, OkKeepsTheDialogOpenWhenTheLayoutIsNotSaved) {
    auto& d = forms::get<importerFix>();
    SetLayout(d, {{"A", "1", "5"}});
    // No layout path is set, so OK has to ask for one, and the cancelled file dialog ends it.
    fake.QueueFileCancel();
    d.cmdok_Click();
    EXPECT_TRUE(forms::isLoaded<importerFix>());
    ExpectNothingStored();

    // A file that cannot be written: the old one stays and nothing is stored, from Save as from OK.
    std::string target = folder.Path("gone/l.txt");
    if (::geteuid() != 0) {
        folder.Write("l.txt", "OLD,1,1\r\n");
        target = folder.Path("l.txt");
        std::filesystem::permissions(folder.Path(""), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
    }
    d.txtRecLayout.setText(QString::fromStdString(target));
    fake.QueueMsgBox(vbOK);
    d.menuSave_Click();
    fake.QueueMsgBox(vbOK);
    d.cmdok_Click();
    // Restored before the first ASSERT, since a failed one would leave the test with a folder that
    // cannot be cleaned up.
    std::filesystem::permissions(folder.Path(""), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    ASSERT_EQ(Messages().size(), 2);
    for (const QString& m : Messages())
        EXPECT_TRUE(
            m.startsWith("Record Layout File " + QString::fromStdString(target) + " could not be written: "))
            << m.toStdString();
    EXPECT_TRUE(forms::isLoaded<importerFix>());
    ExpectNothingStored();
    if (::geteuid() != 0) {
        EXPECT_EQ(folder.Read("l.txt"), "OLD,1,1\r\n");
    }

    // A protected default is used as it stands, without a word.
    fake.Reset();
    folder.Write("NAACCR9DEFAULT.txt", "N,1,1\r\n");
    d.menuNaaccr9.action()->trigger();
    d.MSFlexGrid1.setTextMatrix(1, 3, QStringLiteral("9"));
    // The length was changed to 9 in the grid. OK stores that 9 together with the path of the
    // default, while the file on disk keeps its 1.
    d.cmdok_Click();
    EXPECT_EQ(folder.Read("NAACCR9DEFAULT.txt"), "N,1,1\r\n");
    EXPECT_EQ(gMatchSetting->recLayout(), DefaultLayoutPath(9));
    EXPECT_EQ(gMatchSetting->fldlens(), "9");
    EXPECT_TRUE(fake.MessageBoxes().empty());
}

TEST_F(FixedWidthImport, LoadShowsTheStoredLayoutAndTheRoleOfTheDialog) {
    folder.Write("l.txt", "A,1,5\r\n");
    // Set before the dialogs are created, because they read their layout while loading:
    // importerFix0 from RecLayout0, importerFix from recLayout.
    gMatchSetting->RecLayout0(PathOf("l.txt").toStdString());
    gMatchSetting->recLayout(PathOf("none.txt").toStdString());
    auto& d0 = forms::get<importerFix0>();
    EXPECT_EQ(d0.txtRecLayout.Text(), PathOf("l.txt"));
    EXPECT_EQ(d0.layoutItems(), (std::vector<Item>{{"A", "1", "5"}}));
    EXPECT_EQ(d0.MSFlexGrid1.TextMatrix(0, 1), QStringLiteral("Data Item"));
    EXPECT_NEAR(d0.MSFlexGrid1.ColWidth(1), 2500, 15);
    // The box appears while importerFix loads, so its answer has to be waiting before forms::get.
    fake.QueueMsgBox(vbOK);
    auto& d = forms::get<importerFix>();
    EXPECT_EQ(Messages(), QStringList{"Record Layout File " + PathOf("none.txt") + " does not exist"});
    EXPECT_EQ(d.txtRecLayout.Text(), QString());
    EXPECT_NEAR(d.MSFlexGrid1.ColWidth(1), 3000, 15);
    DestroyAllForms();
    // With the missing path gone, the new dialog loads without a message and needs no queued
    // answer. `d` belonged to the destroyed one, hence the new reference.
    gMatchSetting->recLayout("");
    auto& fresh = forms::get<importerFix>();
    EXPECT_TRUE(fresh.Label1.Caption().startsWith(
        QLatin1String("Please fill in the record layout table and then click "
                      "on View Data button. You must select 'Date'")));

    // The members are shared through the base class, but the control names and captions behind
    // them differ between the dialogs, as does the help page that the help button opens.
    struct Captions {
        FixedWidthImportDialog* dialog;
        QStringList expected;
    } captions[] = {
        {&forms::get<importerFix>(),
         {"menuNAACCR12", "Command1", "comhelp7", "Open NAACCR  Record Layout File", "New Record Layout ",
          "Save Record Layout "}},
        {&forms::get<importerFix0>(),
         {"manunaaccr12", "cmdOpenData", "comhelp8", "Open NAACCR Record Layout File...", "New Record Layout",
          "Save Record Layout"}},
    };
    for (const Captions& c : captions) {
        FixedWidthImportDialog& f = *c.dialog;
        EXPECT_EQ((QStringList{f.menuNAACCR12.Name(), f.cmdOpenLayout.Name(), f.comhelp.Name(),
                               f.menuNAACCR.Caption(), f.menuNew.Caption(), f.menuSave.Caption()}),
                  c.expected);
        f.comhelp.click();
    }
    // The fake records other calls too, so the help calls are picked out. Their last argument is
    // the context number, 7 for importerFix and 8 for importerFix0.
    QStringList contexts;
    for (const auto& call : fake.Calls()) {
        if (call.service == QLatin1String("HtmlHelp"))
            contexts << call.args.last();
    }
    EXPECT_EQ(contexts, (QStringList{"7", "8"}));
}

} // namespace
} // namespace veltro::forms

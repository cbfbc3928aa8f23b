/*
 * Drives a grid control through a form's public properties, simulated mouse, key and wheel input,
 * and images grabbed from its widget. One form holds the grid and two text boxes and turns the
 * grid's events into lines of a log, so that tests can compare what fired, with which arguments
 * and in which order. Cell properties act on the current cell, so the tests set Row and Col before
 * they write or read one. Pixel checks grab the widget after settling and compare it with the
 * geometry the grid reports. A second form, filled with sample records, is shown and saved as a
 * screenshot.
 */
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/pictures.h"
#include "platform/forms/screenshot.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QDir>
#include <QMainWindow>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <functional>

namespace veltro::forms {
namespace {

// The handlers read the grid at the moment an event fires, so the log also shows what state the
// grid was in then: a move from 1,1 to 2,2 logs LeaveCell with 1,1 and EnterCell with 2,2.
class frmGrid : public Form {
public:
    frmGrid() : Form(QStringLiteral("frmGrid")) {
        Move(0, 0, 9000, 6000);
        grid.Move(300, 200, 6000, 3000);
        txtEdit.setVisible(false);
        grid.Click.connect([this] { log << QStringLiteral("Click"); });
        grid.DblClick.connect([this] { log << QStringLiteral("DblClick"); });
        // The pointer's coordinates are dropped and the cell under it is logged instead, which
        // keeps the expected lines free of pixel sizes.
        grid.MouseDown.connect([this](int b, int s, double, double) {
            log << QStringLiteral("MouseDown %1 %2 %3,%4")
                       .arg(b)
                       .arg(s)
                       .arg(grid.MouseRow())
                       .arg(grid.MouseCol());
        });
        grid.MouseUp.connect(
            [this](int b, int s, double, double) { log << QStringLiteral("MouseUp %1 %2").arg(b).arg(s); });
        // The key code comes by reference, so a handler could change it; this one just reads it.
        grid.KeyDown.connect(
            [this](int& code, int shift) { log << QStringLiteral("KeyDown %1 %2").arg(code).arg(shift); });
        grid.Scroll.connect([this] { log << QStringLiteral("Scroll %1").arg(grid.TopRow()); });
        grid.EnterCell.connect(
            [this] { log << QStringLiteral("EnterCell %1,%2").arg(grid.Row()).arg(grid.Col()); });
        grid.LeaveCell.connect(
            [this] { log << QStringLiteral("LeaveCell %1,%2").arg(grid.Row()).arg(grid.Col()); });
        grid.SelChange.connect([this] { log << QStringLiteral("SelChange"); });
        grid.GotFocus.connect([this] { log << QStringLiteral("GotFocus"); });
        grid.LostFocus.connect([this] { log << QStringLiteral("LostFocus"); });
    }
    // Rows x cols, each cell holding "r,c".
    void fill(int rows, int cols) {
        // The size is set before the texts so that each cell written exists. Colours, row heights
        // and column widths are not reset here, so a test that fills twice has to allow for them.
        grid.setRows(rows);
        grid.setCols(cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    }
    // Starts at row 0, so a fixed header row is the first entry of the list; a grid without rows
    // gives an empty list.
    QStringList column(int c) const {
        QStringList out;
        for (int r = 0; r < grid.Rows(); ++r)
            out << grid.TextMatrix(r, c);
        return out;
    }
    QStringList log; // before the controls: they may fire events while they go
    MSHFlexGrid grid{*this, QStringLiteral("MSHFlexGrid1")};
    TextBox txtEdit{*this, QStringLiteral("txtEdit")};
    // Somewhere else for the focus to be, for the tests that take it from the grid or give it
    // back.
    TextBox txtOther{*this, QStringLiteral("txtOther")};
};

class FlexGridTest : public testing::FormsTest {
protected:
    // Clicks the centre of a cell as the user would, on whichever part of the grid draws it.
    static void clickCell(FlexGrid& g, int row, int col, Qt::MouseButton button = Qt::LeftButton,
                          Qt::KeyboardModifiers mods = {}, bool twice = false) {
        // The cell's rectangle is relative to the whole grid, but the event has to go to the child
        // widget drawing that cell, hence the mapping below. The cell must be in view. The
        // assertion on a missing child leaves just this helper: the test is marked failed, yet its
        // caller runs on.
        const QPoint centre = g.cellRectPixels(row, col).center();
        QWidget* target = g.widget()->childAt(centre);
        ASSERT_NE(target, nullptr);
        const QPoint at = target->mapFrom(g.widget(), centre);
        QTest::mouseClick(target, button, mods, at);
        if (twice) { // the second press of a double click comes as the double click
            QTest::mouseDClick(target, button, mods, at);
            QTest::mouseRelease(target, button, mods, at);
        }
    }
};

TEST_F(FlexGridTest, StructureChangesKeepWhatStillFits) {
    auto& f = forms::get<frmGrid>();
    f.fill(4, 4);
    // Shrinking to 3 by 2 drops row 3 and columns 2 and 3 for good. Growing again to 5 by 3 adds
    // blank cells, so column 1 reads three old texts and two empty ones, and column 2 is empty
    // throughout.
    f.grid.setRows(3);
    f.grid.setCols(2);
    f.grid.setRows(5);
    f.grid.setCols(3);
    EXPECT_EQ(f.column(1), (QStringList{"0,1", "1,1", "2,1", "", ""}));
    EXPECT_EQ(f.column(2), (QStringList{"", "", "", "", ""}));
    // Making rows or columns fixed, or hiding a column with width 0, must leave the texts where
    // they are.
    f.grid.setFixedRows(2);
    f.grid.setFixedCols(0);
    EXPECT_EQ(f.grid.TextMatrix(2, 0), QStringLiteral("2,0"));
    f.grid.setColWidth(1, 0);
    EXPECT_EQ(f.grid.ColWidth(1), 0);
    EXPECT_EQ(f.grid.TextMatrix(1, 1), QStringLiteral("1,1"));
    // The fixed rows go first, since a grid with no rows has no room for two fixed ones.
    f.grid.setFixedRows(0);
    f.grid.setRows(0);
    EXPECT_EQ(f.grid.Rows(), 0);
    f.grid.setRows(2);
    EXPECT_EQ(f.column(0), (QStringList{"", ""}));
    try {
        // Row 2 is one past the end of a grid with two rows. Should the read return, the next line
        // fails the test, so a missing error cannot pass unnoticed.
        f.grid.TextMatrix(2, 0);
        ADD_FAILURE() << "no error";
    } catch (const FormsError& e) {
        EXPECT_EQ(e.Number(), 381);
    }
}

TEST_F(FlexGridTest, AddItemAndRemoveItemShiftRowsWithTheirColours) {
    auto& f = forms::get<frmGrid>();
    f.fill(4, 3);
    // Rows 0 to 3 get the colours 0x10, 0x20, 0x30 and 0x40 in column 2, so each row can be told
    // by its colour after it has moved.
    for (int r = 0; r < 4; ++r) {
        f.grid.setRow(r);
        f.grid.setCol(2);
        f.grid.setCellBackColor(0x10 * (r + 1));
    }
    // The tabs split the item over the columns; with three columns the fourth part is lost. The
    // new row goes in before row 2, so the old rows 2 and 3 become 3 and 4, taking 0x30 and 0x40
    // along, and the new row starts without a colour. Setting Row leaves Col at 2, which the
    // colour checks depend on.
    f.grid.AddItem(QStringLiteral("new\tcells\tx\tdropped"), 2);
    EXPECT_EQ(f.column(0), (QStringList{"0,0", "1,0", "new", "2,0", "3,0"}));
    EXPECT_EQ(f.grid.TextMatrix(2, 2), QStringLiteral("x"));
    f.grid.setRow(3);
    EXPECT_EQ(f.grid.CellBackColor(), 0x30);
    f.grid.setRow(2);
    EXPECT_EQ(f.grid.CellBackColor(), 0);
    // Taking out row 1 moves the later rows up by one, so 0x30 is back at row 2 and 0x40 at row 3.
    // An item added without a position goes to the end.
    f.grid.RemoveItem(1);
    f.grid.AddItem(QStringLiteral("last"));
    EXPECT_EQ(f.column(0), (QStringList{"0,0", "new", "2,0", "3,0", "last"}));
    f.grid.setRow(2);
    EXPECT_EQ(f.grid.CellBackColor(), 0x30);
    f.grid.setRow(3);
    EXPECT_EQ(f.grid.CellBackColor(), 0x40);
}

TEST_F(FlexGridTest, CellPropertiesActOnTheCurrentCellFixedOnesIncluded) {
    auto& f = forms::get<frmGrid>();
    f.fill(3, 3);
    QPixmap tick(13, 12);
    tick.fill(Qt::green);
    f.grid.setRow(0);
    f.grid.setCol(0);
    f.grid.setCellBackColor(0x00FF00);
    // A system colour constant has to read back as the constant itself, not as the colour it
    // stands for at the moment.
    f.grid.setCellForeColor(vbHighlightText);
    f.grid.setRow(2);
    f.grid.setCol(1);
    f.grid.setCellBackColor(0x0000FF);
    f.grid.setCellFontBold(true);
    f.grid.setCellPicture(tick);
    f.grid.setCellPictureAlignment(flexAlignCenterCenter);
    f.grid.setCellAlignment(flexAlignRightCenter);
    f.grid.setText(QStringLiteral("text"));

    // Coming back to the first cell after formatting another shows that each cell keeps its own
    // properties, and that the second cell's picture did not spread.
    f.grid.setRow(0);
    f.grid.setCol(0);
    EXPECT_EQ(f.grid.CellBackColor(), 0x00FF00);
    EXPECT_EQ(f.grid.CellForeColor(), vbHighlightText);
    EXPECT_TRUE(f.grid.CellPicture().isNull());
    f.grid.setRow(2);
    f.grid.setCol(1);
    EXPECT_EQ(f.grid.CellBackColor(), 0x0000FF);
    EXPECT_EQ(f.grid.CellForeColor(), 0);
    EXPECT_TRUE(f.grid.CellFontBold());
    // Copies of a QPixmap share their data and their cache key, so equal keys show that the very
    // picture set is handed back.
    EXPECT_EQ(f.grid.CellPicture().cacheKey(), tick.cacheKey());
    EXPECT_EQ(f.grid.CellPictureAlignment(), flexAlignCenterCenter);
    EXPECT_EQ(f.grid.CellAlignment(), flexAlignRightCenter);
    EXPECT_EQ(f.grid.TextMatrix(2, 1), QStringLiteral("text"));
    f.grid.setCellPicture(QPixmap()); // a picture box without a picture clears it
    EXPECT_TRUE(f.grid.CellPicture().isNull());
    // The neighbour in the same row must still have the defaults.
    f.grid.setCol(2);
    EXPECT_FALSE(f.grid.CellFontBold());
    EXPECT_EQ(f.grid.CellAlignment(), flexAlignGeneral);
    // Clear takes the formatting as well as the text, and does so in fixed cells too, which is why
    // cell 0,0 is the one looked at.
    f.grid.Clear();
    f.grid.setRow(0);
    f.grid.setCol(0);
    EXPECT_EQ(f.grid.CellBackColor(), 0);
    EXPECT_EQ(f.grid.Text(), QString());
}

TEST_F(FlexGridTest, CellTextOverwrittenManyTimesStaysRight) {
    GridCells cells;
    cells.resize(50, 4);
    // Each cell is overwritten 400 times with texts of changing length, from 1 to 121 letters plus
    // the round's number. All rounds together write 5,086,000 characters; even at one byte each,
    // keeping them would break the bound of 4,194,304 bytes checked below.
    for (int round = 0; round < 400; ++round)
        for (int r = 0; r < 50; ++r)
            for (int c = 0; c < 4; ++c)
                cells.setText(
                    r, c, QString(round % 7 * 20 + 1, QChar(u'a' + (r + c) % 26)) + QString::number(round));
    // In the last round 399 % 7 is 0, which gives one letter, and (49 + 3) % 26 is 0, which makes
    // it an a: the cell must read a399.
    EXPECT_EQ(cells.text(49, 3), QString(399 % 7 * 20 + 1, QChar(u'a' + 52 % 26)) + QStringLiteral("399"));
    EXPECT_LT(cells.memoryBytes(), size_t(4) << 20); // old texts do not pile up
    // An empty text counts as no text at all, not as a text of length zero.
    cells.setText(0, 0, QString());
    EXPECT_FALSE(cells.hasText(0, 0));
    cells.setText(1, 1, QStringLiteral("Zürich"));
    EXPECT_EQ(cells.text(1, 1), QStringLiteral("Zürich"));
    // Texts longer than the buffer's blocks, and ones that would straddle two blocks.
    const QString huge(3 * 1024 * 1024 + 5, QChar(u'h'));
    cells.setText(2, 2, huge);
    // Reading back waits until all 47 long texts are written, so that one stored over another, or
    // over the earlier cells, would show.
    for (int r = 3; r < 50; ++r)
        cells.setText(r, 0, QString(100000, QChar(u'a' + r % 26)));
    EXPECT_EQ(cells.text(2, 2), huge);
    EXPECT_EQ(cells.text(1, 1), QStringLiteral("Zürich"));
    // Stops at the first wrong row, as each mismatch would print texts of 100,000 characters.
    for (int r = 3; r < 50; ++r)
        ASSERT_EQ(cells.text(r, 0), QString(100000, QChar(u'a' + r % 26))) << r;
    // Cell 1,1 still fits in 2 by 2 and keeps its text, while cell 2,2 goes with its 3,145,733
    // characters. The bound below is 2,097,152 bytes, less than that one text, so it cannot be met
    // while the text is held.
    cells.resize(2, 2); // what no longer fits is let go
    cells.setText(0, 0, QStringLiteral("x"));
    EXPECT_LT(cells.memoryBytes(), size_t(2) << 20);
    EXPECT_EQ(cells.text(1, 1), QStringLiteral("Zürich"));
}

TEST_F(FlexGridTest, SortsNumbersAsNumbersAndTextWithoutCase) {
    auto& f = forms::get<frmGrid>();
    f.grid.setRows(7);
    f.grid.setCols(3);
    // Row 0 is the fixed header and stays out of the sort. Column 2 holds each row's number before
    // the sort, which tells A in row 4 from a in row 6.
    const QStringList values{"Key", "b", "10", "9", "A", "-2.5", "a"};
    for (int r = 0; r < 7; ++r) {
        f.grid.setTextMatrix(r, 1, values[r]);
        f.grid.setTextMatrix(r, 2, QString::number(r));
    }
    f.grid.setRow(1);
    f.grid.setCol(1);
    f.grid.setCellBackColor(0x123456); // the colour goes with its row
    // Numbers come before text, so the rows read -2.5, 9, 10, A, a, b. As strings, 10 would come
    // before 9. The coloured row was the one with b, so its colour is looked for in row 6.
    SortGridByColumn(1, f.grid);
    EXPECT_EQ(f.column(1).mid(0, 4), (QStringList{"Key", "-2.5", "9", "10"}));
    EXPECT_EQ(f.column(1).mid(4).join(QString()).toLower(), QStringLiteral("aab"));
    EXPECT_EQ(f.column(2).mid(4), (QStringList{"4", "6", "1"})); // equal keys keep their order
    // The sort must not leave the grid hidden.
    EXPECT_TRUE(f.grid.Visible());
    f.grid.setRow(6);
    f.grid.setCol(1);
    EXPECT_EQ(f.grid.CellBackColor(), 0x123456);

    // Descending over a block of rows only, keyed on two columns.
    f.grid.setRow(1);
    // The block covers rows 1 to 3, holding -2.5, 9 and 10, which turn into 10, 9 and -2.5. Row 4
    // lies outside it and keeps A, though a descending sort of the whole grid would have moved it.
    f.grid.setRowSel(3);
    f.grid.setCol(1);
    f.grid.setColSel(2);
    f.grid.setSort(flexSortGenericDescending);
    EXPECT_EQ(f.column(1).mid(0, 5), (QStringList{"Key", "10", "9", "-2.5", "A"}));
}

TEST_F(FlexGridTest, FixedColumnClickSelectsTheRowAndClipJoinsTheBlock) {
    auto& f = forms::get<frmGrid>();
    f.Show();
    f.fill(5, 4);
    settle();
    // A click in the fixed column makes the first column that is not fixed current and stretches
    // the selection to the last one. MouseCol still tells the column clicked, 0, and so differs
    // from Col.
    clickCell(f.grid, 3, 0);
    EXPECT_EQ(f.grid.Row(), 3);
    EXPECT_EQ(f.grid.Col(), 1);
    EXPECT_EQ(f.grid.RowSel(), 3);
    EXPECT_EQ(f.grid.ColSel(), 3);
    EXPECT_EQ(f.grid.MouseRow(), 3);
    EXPECT_EQ(f.grid.MouseCol(), 0);
    EXPECT_EQ(f.grid.Clip(), QStringLiteral("3,1\t3,2\t3,3"));

    // The plain click sets one corner of the block and the click with Shift the opposite one. Clip
    // joins the cells of a row with tabs and the rows with a carriage return, with none after the
    // last row.
    clickCell(f.grid, 1, 1);
    clickCell(f.grid, 2, 3, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(f.grid.MouseRow(), 2);
    EXPECT_EQ(f.grid.MouseCol(), 3);
    EXPECT_EQ(f.grid.Clip(), QStringLiteral("1,1\t1,2\t1,3\r2,1\t2,2\t2,3"));
}

TEST_F(FlexGridTest, TopRowScrollsAndReads) {
    auto& f = forms::get<frmGrid>();
    f.Show();
    f.fill(500, 3);
    settle();
    // The fixed header is not part of what scrolls, so an unscrolled grid reads 1 and not 0.
    EXPECT_EQ(f.grid.TopRow(), 1);
    f.grid.setTopRow(200);
    EXPECT_EQ(f.grid.TopRow(), 200);
    f.grid.setRowHeight(205, 0); // hidden rows do not count
    // TopRow is a row's index, not a count of visible rows: with row 205 hidden, a count would be
    // off by one here.
    f.grid.setTopRow(210);
    EXPECT_EQ(f.grid.TopRow(), 210);
    // Row 499 is the last, but the last page starts further up, so the value read back must lie
    // between 471 and 498.
    f.grid.setTopRow(499);
    EXPECT_LT(f.grid.TopRow(), 499); // no further than the last page
    EXPECT_GT(f.grid.TopRow(), 470);

    // Windows set the top row while the grid is hidden for drawing, and after a change of Rows.
    f.grid.setVisible(false);
    // Row 1500 did not exist among the 500 rows before, so the range for scrolling has to follow
    // the new count at once, although the hidden grid has not been drawn since.
    f.grid.setRows(2000);
    f.grid.setTopRow(1500);
    EXPECT_EQ(f.grid.TopRow(), 1500);
    f.grid.setVisible(true);
    settle();
    EXPECT_EQ(f.grid.TopRow(), 1500);
}

TEST_F(FlexGridTest, TopRowOfAGridNotShownYet) {
    auto& f = forms::get<frmGrid>();
    f.fill(1000, 3);
    // Nothing has been laid out yet; the value must read back now and survive the first showing.
    f.grid.setTopRow(600);
    EXPECT_EQ(f.grid.TopRow(), 600);
    f.Show();
    settle();
    EXPECT_EQ(f.grid.TopRow(), 600);
}

// Where the grid drew the current cell: its coloured inside starts and ends where the cell geometry says.
void ExpectDrawnWhereGeometrySays(FlexGrid& g, const QImage& image, long color) {
    const QColor c = ColorFromLong(color);
    // The geometry properties describe the current cell, so the caller makes the cell current
    // first. They are twips from the grid's own corner, which is also the corner of the image.
    const int x = TwipsToPixelsX(g.CellLeft()), y = TwipsToPixelsY(g.CellTop());
    const int w = TwipsToPixelsX(g.CellWidth()), h = TwipsToPixelsY(g.CellHeight());
    // Below three pixels the two inner corners tested would fall on the same pixel or on the grid
    // line.
    ASSERT_GT(w, 2);
    ASSERT_GT(h, 2);
    // The last pixel column and row are the grid line.
    EXPECT_EQ(image.pixelColor(x, y), c);
    // In a cell 83 pixels wide the last coloured column is x + 81, and x + 82 is the grid line.
    // The four checks after this one look just outside the coloured area on each side, so what
    // lies there must not have the same colour.
    EXPECT_EQ(image.pixelColor(x + w - 2, y + h - 2), c);
    EXPECT_NE(image.pixelColor(x - 1, y + 1), c);
    EXPECT_NE(image.pixelColor(x + 1, y - 1), c);
    EXPECT_NE(image.pixelColor(x + w - 1, y + 1), c);
    EXPECT_NE(image.pixelColor(x + 1, y + h - 1), c);
}

TEST_F(FlexGridTest, CellGeometryIsWhereTheCellIsDrawnAfterScrolling) {
    auto& f = forms::get<frmGrid>();
    f.Show();
    f.fill(300, 12);
    // Two fixed columns, a tall header, a hidden column, a wide one and a taller row at every
    // third place make sizes uneven, so that a position worked out from one default size would be
    // wrong.
    f.grid.setFixedCols(2);
    f.grid.setRowHeight(0, 500);
    f.grid.setColWidth(3, 0);
    f.grid.setColWidth(5, 1500);
    for (int r = 1; r < 300; r += 3)
        f.grid.setRowHeight(r, 420);
    settle();
    f.grid.setTopRow(100);
    f.grid.setLeftCol(4);
    settle();
    struct Case {
        int row, col;
    };
    const long colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
    // One cell for each way of scrolling: 103,5 and 104,6 move both ways, the header cell 0,6
    // moves sideways, 102,1 in a fixed column moves up and down, and the corner 0,0 stays put. Row
    // 103 is one of the tall rows and 104 is not.
    const Case cases[] = {{103, 5}, {104, 6}, {0, 6}, {102, 1}, {0, 0}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        f.grid.setRow(cases[i].row);
        f.grid.setCol(cases[i].col);
        f.grid.setCellBackColor(colours[i]);
    }
    f.grid.setRow(1); // no highlight over the cells looked at
    f.grid.setCol(2);
    settle();
    // Grabbed once, before the loop makes the cells current again, so the current cell's own
    // marking cannot get into the picture.
    const QImage image = f.grid.widget()->grab().toImage();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        f.grid.setRow(cases[i].row);
        f.grid.setCol(cases[i].col);
        ExpectDrawnWhereGeometrySays(f.grid, image, colours[i]);
    }
    // An editor laid over the current cell covers it exactly.
    f.grid.setRow(104);
    f.grid.setCol(6);
    // Cell positions count from the grid's corner, while a control's position counts from the
    // form's, so the grid's own Left and Top are added.
    f.txtEdit.Move(f.grid.Left() + f.grid.CellLeft(), f.grid.Top() + f.grid.CellTop(), f.grid.CellWidth(),
                   f.grid.CellHeight());
    const QRect cell = f.grid.cellRectPixels(104, 6);
    // Equality to the pixel shows that turning the cell's pixels into twips and back loses
    // nothing.
    EXPECT_EQ(f.txtEdit.widget()->geometry(), cell.translated(f.grid.widget()->pos()));
    f.grid.setCol(3); // a hidden column has no width
    EXPECT_EQ(f.grid.CellWidth(), 0);
}

TEST_F(FlexGridTest, ColumnWidthReadsBackTheTwipsSetAndDrawsAtTheNearestPixel) {
    auto& f = forms::get<frmGrid>();
    f.Show();
    f.fill(3, 4);
    struct Case {
        double twips, tppx;
        int pixels;
    };
    // 1250 twips is 83.3 pixels at 15 twips a pixel and 104.2 at 12.
    const Case cases[] = {{1250, 15, 83}, {1245, 15, 83}, {1258, 15, 84}, {1250, 12, 104}, {0, 15, 0}};
    // Width is kept in the twips given: 1250 at 15 twips a pixel draws 83 pixels, yet reads back
    // 1250 and not 83 * 15 = 1245. 1258 is 83.9 pixels and draws 84, so the width is rounded, not
    // cut off.
    for (const Case& c : cases) {
        fake.twipsPerPixelX = c.tppx;
        f.grid.setColWidth(2, c.twips);
        settle();
        EXPECT_EQ(f.grid.ColWidth(2), c.twips);
        EXPECT_EQ(f.grid.cellRectPixels(1, 2).width(), c.pixels) << c.twips << " at " << c.tppx;
    }
    // A width of -1 asks for the default, and reading it gives that default in twips instead of
    // the -1.
    f.grid.setColWidth(3, -1);
    EXPECT_EQ(f.grid.ColWidth(3), 960);
}

TEST_F(FlexGridTest, UserActionsFireEventsWithTheirArguments) {
    auto& f = forms::get<frmGrid>();
    f.Show();
    f.fill(200, 4);
    settle();
    // With the focus elsewhere and the log emptied after that, GotFocus is logged as an effect of
    // the click itself.
    f.txtOther.SetFocus();
    settle();
    f.log.clear();
    clickCell(f.grid, 2, 2);
    settle();
    // The current cell changes before MouseDown fires, so a MouseDown handler already finds the
    // new cell current.
    EXPECT_EQ(f.log, (QStringList{"GotFocus", "LeaveCell 1,1", "EnterCell 2,2", "SelChange",
                                  "MouseDown 1 0 2,2", "MouseUp 1 0", "Click"}));
    f.log.clear();
    // The right button neither moves the current cell nor fires Click. The second 2 is the shift
    // argument for the Ctrl key.
    clickCell(f.grid, 2, 3, Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(f.log, (QStringList{"MouseDown 2 2 2,3", "MouseUp 2 2"}));
    f.log.clear();
    // Cell 2,2 is still current, so no cell events appear. The second press is reported as
    // DblClick in place of another MouseDown, and its release gives a MouseUp without a Click.
    clickCell(f.grid, 2, 2, Qt::LeftButton, {}, true);
    EXPECT_EQ(f.log, (QStringList{"MouseDown 1 0 2,2", "MouseUp 1 0", "Click", "DblClick", "MouseUp 1 0"}));
    f.log.clear();
    // The Shift key's own press is logged first, as 16, then the arrow, as 40. Shift with an arrow
    // stretches the selection while the current cell stays, hence SelChange without LeaveCell or
    // EnterCell.
    QTest::keyClick(f.grid.widget(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f.log, (QStringList{"KeyDown 16 1", "KeyDown 40 1", "SelChange"}));
    f.log.clear();
    // Scroll fires for scrolling done by code too, after TopRow has its new value.
    f.grid.setTopRow(50);
    EXPECT_EQ(f.log, (QStringList{"Scroll 50"}));
    f.log.clear();
    // The wheel is turned over the fixed column, which does not scroll sideways itself, to show
    // that the rows follow there as well. Row 52 is in view because the top row is now 50.
    const QPoint inFixedColumn = f.grid.cellRectPixels(52, 0).center();
    QWidget* band = f.grid.widget()->childAt(inFixedColumn);
    // 120 is one notch of an ordinary wheel, negative when turned towards the user. One notch must
    // give exactly one event.
    QWheelEvent wheel(band->mapFrom(f.grid.widget(), inFixedColumn), band->mapToGlobal(QPoint()), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(band, &wheel);
    ASSERT_EQ(f.log.size(), 1);
    EXPECT_GT(f.grid.TopRow(), 50);
    f.log.clear();
    f.txtOther.SetFocus();
    settle();
    EXPECT_EQ(f.log, (QStringList{"LostFocus"}));
}

// Whether any pixel of the rectangle differs from the cell's background.
bool InkIn(const QImage& image, const QRect& rect, const QColor& background) {
    // The right and bottom of a QRect are its last pixels, not one past them, so both loops
    // include them; an empty rectangle gives false.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y) != background)
                return true;
    return false;
}

TEST_F(FlexGridTest, PicturesAndTwoLineHeadersAreDrawn) {
    auto& f = forms::get<frmGrid>();
    f.Show();
    f.fill(4, 3);
    f.grid.setRowHeight(0, 600);
    f.grid.setRowHeight(2, 600);
    f.grid.setColWidth(1, 1500);
    f.grid.setTextMatrix(0, 1, QStringLiteral("Last\r\nName"));
    f.grid.setTextMatrix(0, 2, QStringLiteral("Last"));
    f.grid.setRow(0);
    // A plain white ground makes any other colour in these header cells count as drawn text.
    for (int c : {1, 2}) {
        f.grid.setCol(c);
        f.grid.setCellBackColor(0xFFFFFF);
    }
    QPixmap mark(13, 12);
    mark.fill(QColor(255, 0, 255));
    RegisterPicture(QStringLiteral("test mark"), mark);
    f.grid.setRow(2);
    f.grid.setCol(1);
    // Without its text the cell shows nothing but the picture, so the pixels checked later cannot
    // belong to letters.
    f.grid.setText(QString());
    f.grid.setCellBackColor(0xFFFFFF);
    f.grid.setCellPicture(LoadPicture(QStringLiteral("test mark")));
    f.grid.setCellPictureAlignment(flexAlignCenterCenter);
    // Moves the current cell away, so that its marking is not drawn over the picture.
    f.grid.setRow(3);
    settle();
    const QImage image = f.grid.widget()->grab().toImage();
    const QColor white(255, 255, 255);
    const QRect twoLines = f.grid.cellRectPixels(0, 1);
    const QRect oneLine = f.grid.cellRectPixels(0, 2);
    // Both halves leave out the grid line on the right, and a strip at the middle and the bottom.
    // In a cell 40 pixels high the upper part is rows 0 to 18 and the lower one rows 20 to 37.
    auto upper = [](QRect r) { return QRect(r.left(), r.top(), r.width() - 1, r.height() / 2 - 1); };
    auto lower = [](QRect r) {
        return QRect(r.left(), r.center().y() + 1, r.width() - 1, r.height() / 2 - 2);
    };
    EXPECT_TRUE(InkIn(image, upper(twoLines), white));
    EXPECT_TRUE(InkIn(image, lower(twoLines), white));
    EXPECT_EQ(InkIn(image, upper(oneLine), white), InkIn(image, lower(oneLine), white)); // one centred line
    const QRect cell = f.grid.cellRectPixels(2, 1);
    // Centred, the mark of 13 by 12 pixels covers the middle of the cell but reaches neither the
    // left nor the top edge, where the ground must still show.
    EXPECT_EQ(image.pixelColor(cell.center()), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(cell.left() + 2, cell.center().y()), white);
    EXPECT_EQ(image.pixelColor(cell.center().x(), cell.top() + 2), white);
}

// HighLight draws the selection in the highlight colours never, always, or only while the grid has the
// focus. The current cell keeps its own colours, with or without the focus, unless it is to be shown
// selected: then it is, while the focus is elsewhere and HighLight shows the selection there.
TEST_F(FlexGridTest, HighLightShowsTheSelectionNeverAlwaysOrWithFocus) {
    auto& f = forms::get<frmGrid>();
    f.Show();
    // A widget has the keyboard focus just while its window is active, so without this the cases
    // with focus could not be set up.
    f.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window()));
    f.grid.setRows(5);
    f.grid.setCols(4);
    // The selection runs from the current cell 2,1 to 3,2. These two corners are sampled in each
    // case, and 4,3 outside the block must stay plain. The cells hold no text, so a centre pixel
    // is pure background.
    f.grid.setRow(2);
    f.grid.setCol(1);
    f.grid.setRowSel(3);
    f.grid.setColSel(2);
    struct Case {
        int highLight;
        int focusRect;
        bool focus;
        bool currentShownSelected;
        bool currentSelected, otherSelected;
    };
    // Being shown selected turns the current cell's colour in one case alone: HighLight set to
    // always and the focus elsewhere. With the focus in the grid, or with HighLight hiding the
    // selection, the same setting changes nothing.
    const Case cases[] = {
        {flexHighlightNever, flexFocusLight, true, false, false, false},
        {flexHighlightNever, flexFocusLight, false, false, false, false},
        {flexHighlightAlways, flexFocusLight, true, false, false, true},
        {flexHighlightAlways, flexFocusLight, false, false, false, true},
        {flexHighlightAlways, flexFocusNone, true, false, false, true},
        {flexHighlightAlways, flexFocusNone, false, false, false, true},
        {flexHighlightWithFocus, flexFocusLight, true, false, false, true},
        {flexHighlightWithFocus, flexFocusHeavy, false, false, false, false},
        {flexHighlightAlways, flexFocusLight, false, true, true, true},
        {flexHighlightAlways, flexFocusLight, true, true, false, true},
        {flexHighlightWithFocus, flexFocusLight, false, true, false, false},
        {flexHighlightNever, flexFocusLight, false, true, false, false},
    };
    const QColor highlight = ColorFromLong(vbHighlight);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.highLight << " " << c.focusRect << " " << c.focus << " " << c.currentShownSelected);
        f.grid.setHighLight(c.highLight);
        f.grid.setFocusRect(c.focusRect);
        if (c.focus)
            f.grid.SetFocus();
        else
            f.txtOther.SetFocus();
        settle();
        // Set after the focus has settled, because the grid ends this state when it takes the
        // focus.
        f.grid.setCurrentShownSelected(c.currentShownSelected);
        settle();
        ASSERT_EQ(f.grid.widget()->hasFocus(), c.focus);
        const QImage image = f.grid.widget()->grab().toImage();
        EXPECT_EQ(image.pixelColor(f.grid.cellRectPixels(2, 1).center()) == highlight, c.currentSelected);
        EXPECT_EQ(image.pixelColor(f.grid.cellRectPixels(3, 2).center()) == highlight, c.otherSelected);
        EXPECT_NE(image.pixelColor(f.grid.cellRectPixels(4, 3).center()), highlight);
    }
}

// A current cell shown selected goes back to its own colours once it is no longer the cell it was: the
// current cell moved, the rows reordered, emptied or changed in number, the columns changed in number, or
// the grid took the focus. A new value in the cell, or the focus going from one other control to another,
// leaves it shown.
TEST_F(FlexGridTest, ACurrentCellShownSelectedGoesBackOnceItIsNoLongerTheCellItWas) {
    auto& f = forms::get<frmGrid>();
    f.Show();
    f.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window()));
    struct Case {
        const char* change;
        std::function<void()> make;
        bool stillShown;
    };
    // The changes expected to keep the state matter as much as the others: setting Row and Col to
    // the values they already have must not count as a move.
    const Case cases[] = {
        {"another row current", [&] { f.grid.setRow(3); }, false},
        {"another column current", [&] { f.grid.setCol(2); }, false},
        {"a click on another cell", [&] { clickCell(f.grid, 3, 2); }, false},
        {"the rows sorted", [&] { f.grid.setSort(flexSortGenericDescending); }, false},
        {"the cells cleared", [&] { f.grid.Clear(); }, false},
        {"a row added", [&] { f.grid.AddItem(QStringLiteral("x")); }, false},
        {"a column more", [&] { f.grid.setCols(5); }, false},
        {"the grid given the focus by Tab",
         [&] {
             // The focus is checked right after the key, since the case would prove nothing if Tab
             // had gone to another control.
             QTest::keyClick(f.txtOther.widget(), Qt::Key_Tab);
             EXPECT_TRUE(f.grid.widget()->hasFocus());
         },
         false},
        {"the same cell made current again",
         [&] {
             f.grid.setRow(2);
             f.grid.setCol(1);
         },
         true},
        {"a new value in the cell", [&] { f.grid.setText(QStringLiteral("new")); }, true},
        {"the focus from one other control to another", [&] { f.txtEdit.SetFocus(); }, true},
    };
    const QColor highlight = ColorFromLong(vbHighlight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Earlier cases sort the rows, empty cells or add a row or a column, so each one starts
        // from 5 by 4 cells with fresh texts and the same current cell.
        f.fill(5, 4);
        f.grid.setRow(2);
        f.grid.setCol(1);
        // The form hides this box at first, and the last case needs it shown to give it the focus.
        f.txtEdit.setVisible(true);
        f.txtOther.SetFocus();
        settle();
        f.grid.setCurrentShownSelected(true);
        settle();
        // Makes sure that the cell really starts out highlighted; otherwise the cases that expect
        // it to go back would pass without any change.
        ASSERT_EQ(f.grid.widget()->grab().toImage().pixelColor(f.grid.cellRectPixels(2, 1).center()),
                  highlight);
        c.make();
        settle();
        EXPECT_EQ(f.grid.CurrentShownSelected(), c.stillShown);
        // While the grid has the focus the current cell has its own colours anyway, so the picture
        // is looked at just when the focus is elsewhere. Row and Col are read anew because some
        // changes have moved the current cell.
        if (!f.grid.widget()->hasFocus()) {
            const QImage image = f.grid.widget()->grab().toImage();
            const QPoint current = f.grid.cellRectPixels(f.grid.Row(), f.grid.Col()).center();
            EXPECT_EQ(image.pixelColor(current) == highlight, c.stillShown);
        }
    }
}

TEST_F(FlexGridTest, RedrawOffHoldsRepaintsUntilOn) {
    auto& f = forms::get<frmGrid>();
    f.Show();
    f.fill(3, 3);
    // A focus rectangle would be drawn along the edge of the current cell, where the corner pixels
    // are compared below.
    f.grid.setFocusRect(flexFocusNone);
    settle();
    f.grid.setRedraw(false);
    // Changes made while Redraw is off are still taken in; just the painting waits, and switching
    // it on again must show them all.
    f.grid.setRow(1);
    f.grid.setCol(1);
    f.grid.setCellBackColor(0x0000FF);
    settle();
    EXPECT_FALSE(f.grid.widget()->updatesEnabled());
    f.grid.setRedraw(true);
    settle();
    const QImage image = f.grid.widget()->grab().toImage();
    ExpectDrawnWhereGeometrySays(f.grid, image, 0x0000FF);
}

} // namespace
} // namespace veltro::forms

namespace veltro::forms {
namespace {

// Draws a green tick for 1, a red cross for 2 and an empty box for any other value. The ground is
// transparent, so the row's colour shows through.
QPixmap StatusPicture(int kind) {
    QPixmap p(13, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind == 1) {
        painter.setPen(QPen(QColor(0, 150, 0), 2));
        painter.drawLine(2, 6, 5, 10);
        painter.drawLine(5, 10, 11, 2);
    } else if (kind == 2) {
        painter.setPen(QPen(QColor(200, 0, 0), 2));
        painter.drawLine(2, 2, 11, 10);
        painter.drawLine(11, 2, 2, 10);
    } else {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(1, 1, 10, 9);
    }
    return p;
}

// A review-like grid: a two-line header, a status column of pictures, pairs in two colours, missing
// values marked, a hidden column, the last column scrolled into view.
class frmGridDemo : public Form {
public:
    // Rows are filled in an order that matters: the row's colour first, then the mark for a
    // missing value over it, and the current cell and selection last, because filling moves the
    // current cell through the whole grid.
    frmGridDemo() : Form(QStringLiteral("frmGridDemo")) {
        setCaption(QStringLiteral("Flex grid demonstration"));
        setBorderStyle(vbFixedSingle);
        Move(0, 0, 9600, 4400);
        grid.Move(120, 120, 9200, 3600);
        grid.setFontName(QStringLiteral("Arial"));
        grid.setFontSize(10);
        // One header row and 40 rows below it, which make 20 pairs.
        grid.setRows(41);
        grid.setCols(7);
        grid.setRowHeight(0, 540);
        const QStringList header{"",       "Score",        "Class",        "Linkage\r\nID",
                                 "Hidden", "Last\r\nName", "First\r\nName"};
        for (int c = 0; c < grid.Cols(); ++c) {
            grid.setTextMatrix(0, c, header[c]);
            grid.setColWidth(c, c == 0 ? 450 : 1500);
        }
        // Comes after the loop, which would otherwise give the column a width again.
        grid.setColWidth(4, 0);
        const QStringList last{"Ashworth", "Ashworth", "Delgado", "Delgardo", "Okafor", "Okafor"};
        const QStringList first{"Maria", "Mary", "Tomas", "", "Chidi", "Chidi"};
        const QPixmap pictures[] = {StatusPicture(1), StatusPicture(2), StatusPicture(3)};
        for (int r = 1; r < grid.Rows(); ++r) {
            // Rows 1 and 2 are pair 0, rows 3 and 4 pair 1, and so on; the colour changes from
            // pair to pair.
            const int pair = (r - 1) / 2;
            const long colour = pair % 2 == 0 ? 0xFFF0E0 : 0xE0FFFF;
            grid.setRow(r);
            for (int c = 0; c < grid.Cols(); ++c) {
                grid.setCol(c);
                grid.setCellBackColor(colour);
            }
            // Just the second row of a pair has a score: 14.50 in row 2, 13.75 in row 4, down to
            // 0.25 in row 40, so it stays above zero for this number of rows.
            grid.setTextMatrix(r, 1, r % 2 == 0 ? QString::number(14.5 - pair * 0.75, 'f', 2) : QString());
            grid.setTextMatrix(r, 2, pair % 3 == 0 ? QStringLiteral("Match") : QStringLiteral("Possible"));
            grid.setTextMatrix(r, 3, QString::number(pair + 1));
            grid.setTextMatrix(r, 4, QStringLiteral("never shown"));
            // The six names repeat, so rows 7 and 8 have those of rows 1 and 2. The empty first
            // name falls on rows 4, 10, 16 and so on.
            grid.setTextMatrix(r, 5, last[(r - 1) % 6]);
            grid.setTextMatrix(r, 6, first[(r - 1) % 6]);
            if (first[(r - 1) % 6].isEmpty()) {
                grid.setCol(6);
                grid.setCellBackColor(0x8080FF); // a missing value
            }
            if (r % 2 == 0) {
                grid.setCol(0);
                // Pairs go through tick, cross and box in turn, so a tick stands beside each pair
                // whose class reads Match.
                grid.setCellPicture(pictures[pair % 3]);
                grid.setCellPictureAlignment(flexAlignCenterCenter);
            }
        }
        grid.setRow(0);
        grid.setCol(5);
        grid.setCellFontBold(true);
        grid.setCellBackColor(0xC0C0FF);
        // Leaves a block selected from 3,1 to 4,3, the whole second pair, so that the screenshot
        // shows a selection too.
        grid.setRow(3);
        grid.setCol(1);
        grid.setRowSel(4);
        grid.setColSel(3);
    }
    MSHFlexGrid grid{*this, QStringLiteral("MSHFlexGrid1")};
};

class ScreensFlexGrid : public testing::FormsTest {};

TEST_F(ScreensFlexGrid, ReviewLikeGrid) {
    auto& f = forms::get<frmGridDemo>();
    f.Show();
    settle();
    f.grid.setTopRow(3);
    settle();
    EXPECT_EQ(f.grid.TopRow(), 3);
    const QString dir = QStringLiteral(VELTRO_SCREENS_DIR);
    // Creates missing parent directories as well and succeeds where the directory is already
    // there. The image is saved for people to look at; the test compares no pixels.
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(SaveScreenshot(f, dir + QStringLiteral("/flex_grid.png")));
}

} // namespace
} // namespace veltro::forms

/*
 * Fills a grid from a comma-separated list, one row a line, and lets the user tick rows and sort
 * by a heading. The ticks live twice: as flags_, which Selected answers from, and as the picture
 * in column 0. A click on a row changes the flag first and redraws the picture from it, while a
 * sort moves the pictures and the flags are then read back from them. Both paths depend on each
 * data row showing one of the two shared pictures.
 */
#include "frontend/mainwindow/dlg_naaccr.h"

#include "frontend/core/dialogs.h"
#include "frontend/core/text_helpers.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"

#include <QPainter>

#include <array>

namespace veltro {

using namespace forms;

namespace {

constexpr const char* kItemListName = "naaccr10_1.txt";

// A 12-pixel box, with a green tick when `ticked`.
QPixmap TickPicture(bool ticked) {
    QPixmap picture(13, 13);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 0.5, 12, 12));
    if (ticked) {
        p.setPen(QPen(QColor(0, 128, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 6.5), QPointF(5.5, 9.5), QPointF(10, 3.5)}));
    }
    return picture;
}

// The pictures are drawn once, so every row shows the same two and a row's tick can be told by them.
const QPixmap& Ticked() {
    static const QPixmap picture = TickPicture(true);
    return picture;
}
const QPixmap& Unticked() {
    static const QPixmap picture = TickPicture(false);
    return picture;
}

} // namespace

DlgNAACCR::DlgNAACCR() : Form(QStringLiteral("DlgNAACCR")) {
    setCaption(QStringLiteral("NAACCR Data Items"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 4260, 5400);
    MSFlexGrid1.Move(120, 120, 3900, 4080);
    MSFlexGrid1.setCols(5);
    MSFlexGrid1.setFixedRows(1);
    MSFlexGrid1.setFixedCols(1);
    Image1.setPicture(Ticked());
    Image1.setVisible(false);
    Image2.setPicture(Unticked());
    Image2.setVisible(false);
    cmdOK.setCaption(QStringLiteral("OK"));
    cmdOK.Move(1380, 4380, 1215, 405);
    cmdCancel.setCaption(QStringLiteral("Cancel"));
    cmdCancel.Move(2760, 4380, 1215, 405);
    MSFlexGrid1.Click.connect(this, &DlgNAACCR::MSFlexGrid1_Click);
    cmdOK.Click.connect(this, &DlgNAACCR::cmdOK_Click);
    cmdCancel.Click.connect(this, &DlgNAACCR::cmdCancel_Click);
}

void DlgNAACCR::Form_Load() {
    FlexGrid& grid = MSFlexGrid1;
    const double widths[] = {220, 600, 2700, 0, 0};
    for (int c = 0; c < 5; ++c)
        grid.setColWidth(c, widths[c]);
    // Only the heading row is left before the list is read, so the rows below are those this load
    // adds.
    grid.setRows(1);

    std::vector<std::string> lines;
    // After the message the load still goes on: with no lines read, the grid keeps just its
    // headings, flags_ is empty and Selected is false for every row.
    if (text::ReadAllLines(text::ReadablePath(std::string("\\") + kItemListName), lines,
                           text::LineEnds::Any) != text::WholeRead::Whole) {
        // No list is shipped with the program: a registry supplies its own.
        MsgBox(QString::fromLatin1(kItemListName) + QStringLiteral(" is not in ") +
                   DisplayText(text::ProgramFolder()) +
                   QStringLiteral(". It comes from the NAACCR data standard; a registry puts it there."),
               vbOKOnly, QString::fromLatin1(kAppTitle));
    }
    grid.setRedraw(false);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Row 0 holds the headings, so line i goes to row i + 1, and the grid must grow to i + 2
        // rows before that row is written.
        const int row = static_cast<int>(i) + 1;
        grid.setRows(row + 1);
        grid.setRowHeight(row, 280);
        // Declared inside the loop so that a short line leaves its remaining fields empty instead
        // of showing those of the line before.
        std::array<std::string, 5> fields;
        try {
            SplitText(lines[i], ",", fields);
        } catch (const vb::VbError&) {
            // A line of more than five fields keeps its first five.
        }
        // Column 0 is kept for the tick, so the line "400,Site,A,B" puts "400" in column 1 and "B"
        // in column 4. Columns 3 and 4 are filled but have zero width, and a fifth field is not
        // put in the grid.
        for (int c = 1; c <= 4; ++c)
            grid.setTextMatrix(row, c, DisplayText(fields[size_t(c - 1)]));
    }
    grid.setTextMatrix(0, 1, QStringLiteral("Item #"));
    grid.setTextMatrix(0, 2, QStringLiteral("Data Item Name"));
    // Every item starts ticked. The flags must be set before the loop below, as showTick reads
    // them.
    flags_.assign(lines.size(), true);
    for (int row = 1; row <= static_cast<int>(flags_.size()); ++row)
        showTick(row);
    grid.setRedraw(true);
}

void DlgNAACCR::MSFlexGrid1_Click() {
    FlexGrid& grid = MSFlexGrid1;
    if (grid.MouseRow() == 0) {
        // Taken before the loop below moves the current cell to column 0, so it can be put back
        // afterwards.
        const int col = grid.Col();
        SortGridByColumn(static_cast<short>(col), grid);
        // The ticks moved with their rows; the flags follow them, so a row's flag stays its item's.
        for (int row = 1; row <= static_cast<int>(flags_.size()); ++row) {
            grid.setRow(row);
            grid.setCol(0);
            // Copies of a QPixmap share its cache key, while a second drawing of the same tick
            // would have another. If rows 1 and 2 hold ticked and unticked and the sort swaps
            // them, flags_ goes from {true, false} to {false, true}.
            flags_[size_t(row - 1)] = grid.CellPicture().cacheKey() == Image1.Picture().cacheKey();
        }
        grid.setRow(0);
        grid.setCol(col);
        return;
    }
    const int row = grid.Row();
    // Keeps row - 1 within flags_, also when the list is empty.
    if (row < 1 || row > static_cast<int>(flags_.size()))
        return;
    flags_[size_t(row - 1)] = !flags_[size_t(row - 1)];
    showTick(row);
}

bool DlgNAACCR::Selected(int row) const {
    return row >= 1 && row <= static_cast<int>(flags_.size()) && flags_[size_t(row - 1)];
}

void DlgNAACCR::showTick(int row) {
    // The picture is set on the current cell, so this leaves the grid's current cell in column 0
    // of the row; a caller that needs the old position must read it first.
    MSFlexGrid1.setRow(row);
    MSFlexGrid1.setCol(0);
    MSFlexGrid1.setCellPicture(flags_[size_t(row - 1)] ? Image1.Picture() : Image2.Picture());
}

void DlgNAACCR::cmdOK_Click() {
    Unload();
}

void DlgNAACCR::cmdCancel_Click() {
    Unload();
}

} // namespace veltro

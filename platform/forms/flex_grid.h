#pragma once

#include "platform/forms/control.h"
#include "platform/forms/grid_cells.h"

#include <QPixmap>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTableView;

namespace veltro::forms {

// Sort settings.
enum : int {
    flexSortNone = 0,
    flexSortGenericAscending = 1,
    flexSortGenericDescending = 2,
    flexSortNumericAscending = 3,
    flexSortNumericDescending = 4,
    flexSortStringNoCaseAscending = 5,
    flexSortStringNoCaseDescending = 6,
    flexSortStringAscending = 7,
    flexSortStringDescending = 8,
};
// Cell and column alignments; general puts numbers right and text left.
enum : int {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9,
};
// Picture alignments: the nine places as above, then stretched to the cell.
enum : int { flexAlignStretch = 9 };
enum : int { flexHighlightNever = 0, flexHighlightAlways = 1, flexHighlightWithFocus = 2 };
enum : int { flexFocusNone = 0, flexFocusLight = 1, flexFocusHeavy = 2 };
enum : int { flexGridNone = 0, flexGridFlat = 1 };

class GridView;
class GridPartModel;

// The flex grid (both the plain and the hierarchical one of the Windows runtime). Cells are addressed by
// (row, column) from 0, the fixed rows and columns first, as TextMatrix has it; the fixed ones stay in
// place while the rest scrolls. The per-cell properties (Text, CellBackColor, CellPicture...) act on the
// current cell, Row and Col. Rows only get drawn when they come into view, so a grid of 600,001 rows opens
// at once.
class FlexGrid : public Control {
public:
    FlexGrid(Container& parent, const QString& name);
    ~FlexGrid() override;

    // Structure. Changes keep the cells that still fit; Rows and Cols may not go below the fixed ones.
    int Rows() const { return cells_.rows(); }
    int Cols() const { return cells_.cols(); }
    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }
    void setRows(int rows);
    void setCols(int cols);
    void setFixedRows(int rows);
    void setFixedCols(int cols);
    // Adds a row at `index` (default: at the end), its cells from `item` split at TAB.
    void AddItem(const QString& item, int index = -1);
    // Removes a row; the rows below move up with their colours and pictures.
    void RemoveItem(int index);
    // Empties every cell (text and formatting); the structure stays.
    void Clear();

    // Cells.
    QString TextMatrix(int row, int col) const;
    // Sets a cell's text by code; it is held as UTF-8.
    void setTextMatrix(int row, int col, const QString& text);
    // Fills a cell with stored bytes, shown by DisplayText.
    void setCellBytes(int row, int col, std::string_view bytes);
    // Fills a cell with stored bytes that shows `shown`, for bytes the caller shows by a rule of its own.
    void setCellBytes(int row, int col, std::string_view bytes, const QString& shown);
    // The bytes a cell was filled with, or the UTF-8 of the text code set there.
    std::string CellBytes(int row, int col) const;
    QString Text() const { return TextMatrix(row_, col_); }
    void setText(const QString& text) { setTextMatrix(row_, col_, text); }
    int Row() const { return row_; }
    int Col() const { return col_; }
    int RowSel() const { return rowSel_; }
    int ColSel() const { return colSel_; }
    // Setting Row or Col also moves RowSel or ColSel there.
    void setRow(int row);
    void setCol(int col);
    void setRowSel(int row);
    void setColSel(int col);
    // The first scrollable row and column in view; setting them scrolls (as far as the grid goes).
    int TopRow() const;
    void setTopRow(int row);
    int LeftCol() const;
    void setLeftCol(int col);
    // True while the grid scrolls to bring into view the cell a key has just made current (a Scroll event
    // raised then follows the current cell; one from the scroll bar, the wheel or TopRow does not).
    bool ScrollFollowsKey() const { return keyScrolling_; }
    // The cell under the mouse at the last mouse event, -1 outside the cells.
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }
    // The selected block: cells joined by TAB, rows by CR.
    QString Clip() const;
    // The cells of the current row and column on, from text split at CR and TAB.
    void setClip(const QString& text);

    // Look. Widths and heights in twips; 0 hides the column or row and keeps its cells.
    double ColWidth(int col) const;
    void setColWidth(int col, double twips);
    // The width of a line of text in the grid's font, in twips (the room a cell leaves beside it not
    // counted).
    double TextWidth(const QString& text) const;
    double RowHeight(int row) const;
    void setRowHeight(int row, double twips);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    int CellAlignment() const;
    void setCellAlignment(int alignment);
    long CellBackColor() const { return cells_.backColor(row_, col_); }
    void setCellBackColor(long color);
    long CellForeColor() const { return cells_.foreColor(row_, col_); }
    void setCellForeColor(long color);
    bool CellFontBold() const { return cells_.bold(row_, col_); }
    void setCellFontBold(bool bold);
    // A null picture clears the cell's picture.
    QPixmap CellPicture() const;
    void setCellPicture(const QPixmap& picture);
    int CellPictureAlignment() const;
    void setCellPictureAlignment(int alignment);
    long BackColorFixed() const { return backColorFixed_; }
    void setBackColorFixed(long color);
    long ForeColorFixed() const { return foreColorFixed_; }
    void setForeColorFixed(long color);
    int HighLight() const { return highlight_; }
    void setHighLight(int setting);
    int FocusRect() const { return focusRect_; }
    void setFocusRect(int setting);
    // On, the current cell is drawn in the selection colours too while the grid lacks the focus and
    // HighLight shows the selection then: a cell a search found, shown under the dialog that keeps the
    // focus. Otherwise the current cell keeps its own colours. It goes off by itself once the current cell
    // moves to another cell, rows or columns are added, removed, sorted or emptied, or the grid takes the
    // focus.
    bool CurrentShownSelected() const { return currentShownSelected_; }
    void setCurrentShownSelected(bool on);
    int GridLines() const { return gridLines_; }
    void setGridLines(int setting);
    // Off while a window fills many cells: nothing is repainted until it is on again.
    bool Redraw() const { return redraw_; }
    void setRedraw(bool on);
    // Sorts the rows Row .. RowSel (all scrollable rows when Row equals RowSel) keyed on Col .. ColSel.
    void setSort(int setting);

    // Where the current cell is drawn, in twips from the grid's top-left corner.
    double CellLeft() const;
    double CellTop() const;
    double CellWidth() const;
    double CellHeight() const;

    Event<> Click;
    Event<> DblClick;
    Event<int, int, double, double> MouseDown; // Button, Shift, X, Y (twips)
    Event<int, int, double, double> MouseUp;
    Event<> Scroll;
    Event<> EnterCell;
    Event<> LeaveCell;
    Event<> SelChange;

    // For the benchmark and tests: the bytes the cells hold.
    size_t cellMemoryBytes() const { return cells_.memoryBytes(); }
    // The view a cell is drawn in (the scrolling part, or one of the fixed bands) and its rectangle there
    // in pixels of the grid widget.
    QRect cellRectPixels(int row, int col) const;

private:
    friend class GridView;
    friend class GridDelegate;
    friend class GridPartModel;
    enum Part { kMain, kTop, kLeft, kCorner };

    void checkRow(int row) const;
    void checkCol(int col) const;
    // Moves the current cell and the selection end, firing LeaveCell, EnterCell and SelChange.
    void moveTo(int row, int col, int rowSel, int colSel);
    // After any change of the structure: the four views' row and column counts, sizes and hidden bands.
    void rebuild();
    void applySizes();
    void applyCol(int col);
    void applyRow(int row);
    // The room the fixed bands take, and the bands laid there.
    void applyBands();
    static bool drawsFixedRows(int part);
    static bool drawsFixedCols(int part);
    void layoutBands();
    void changed();
    int pictureNumber(const QPixmap& picture);
    int pixelsWide(int col) const;
    int pixelsHigh(int row) const;
    QTableView* viewFor(int row, int col) const;
    // Mouse handling shared by the four views; returns whether the event was used.
    bool viewMouse(QTableView* view, QEvent* event);
    void viewKey(int key, Qt::KeyboardModifiers modifiers);
    void ensureVisible(int row, int col);
    void focusIn();

    GridCells cells_;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1;
    int mouseRow_ = -1, mouseCol_ = -1;
    std::vector<double> colWidth_;      // twips, -1 for the default
    std::vector<int> colAlignment_;     // flexAlign..., general by default
    std::map<int, double> rowHeight_;   // twips, rows of other than the default height only
    std::vector<QPixmap> pictures_;     // the pictures cells show, each once
    long backColorFixed_ = 0x8000000FL; // button face
    long foreColorFixed_ = 0x80000012L; // button text
    int highlight_ = flexHighlightAlways;
    int focusRect_ = flexFocusLight;
    bool currentShownSelected_ = false;
    int gridLines_ = flexGridFlat;
    bool redraw_ = true;
    bool updatePending_ = false;
    bool dragging_ = false;
    bool doubleClicked_ = false;
    bool keyScrolling_ = false;
    std::array<std::unique_ptr<GridPartModel>, 4> models_;
    std::array<QTableView*, 4> views_{};
    std::array<QObject*, 4> filters_{};
};

using MSFlexGrid = FlexGrid;
using MSHFlexGrid = FlexGrid;

// Sorts the grid's scrollable rows ascending by one column, numbers as numbers and text without regard to
// case, with the grid hidden meanwhile.
void SortGridByColumn(short column, FlexGrid& grid);
// Scrolls the grid so that its current cell is in view, as far as the grid goes; moves made by code do
// not scroll. For editors laid over the current cell.
void ScrollToCurrentCell(FlexGrid& grid);

} // namespace veltro::forms

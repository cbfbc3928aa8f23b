/*
 * Builds a spreadsheet-like grid out of four table views that read the same cells: a scrolling
 * part and three bands laid over its header areas for the fixed rows, the fixed columns and their
 * corner. Text, colours and pictures are kept in cells_, sizes in colWidth_ and rowHeight_, and
 * GridDelegate paints from these. Changes of structure go through rebuild, which resets the
 * models, applies the sizes and places the bands; changes of content go through changed, which
 * queues one repaint. Mouse and key events of the views come back to viewMouse and viewKey, and
 * these and the row and column setters move the current cell through moveTo, which raises the cell
 * events.
 */
#include "platform/forms/flex_grid.h"

#include "platform/forms/form_window.h"
#include "platform/forms/units.h"
#include "platform/forms/vb_constants.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <functional>

namespace veltro::forms {
namespace {

// Errors leave the grid as a FormsError carrying a number and a text; callers rely on this not
// returning.
[[noreturn]] void Fail(int number, const char* description) {
    throw FormsError(number, QString::fromLatin1(description));
}
[[noreturn]] void InvalidValue() {
    Fail(380, "Invalid property value");
}

constexpr double kDefaultColWidth = 960; // twips
constexpr int kCellMargin = 2;           // pixels of room left and right of a cell's text

// Reads with the C locale, so the result does not depend on the user's regional settings. Blank
// text is no number and leaves *value as it was.
bool ParseNumber(const QString& text, double* value) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    *value = QLocale::c().toDouble(t, &ok);
    return ok;
}

// Where a picture or text of a cell goes: flexAlign... to Qt alignment flags.
Qt::Alignment AlignmentFlags(int alignment) {
    const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // Values outside the nine places, such as the general or stretch settings, fall back to left
    // and centred vertically.
    if (alignment < 0 || alignment > 8)
        return Qt::AlignLeft | Qt::AlignVCenter;
    // The setting counts down each column of places first: 5 gives 5 / 3 = 1, horizontally
    // centred, and 5 % 3 = 2, at the bottom.
    return h[alignment / 3] | v[alignment % 3];
}

} // namespace

// One of the grid's four views as a table model: the scrolling part sees every row and column, the top band
// only the fixed rows, the left band only the fixed columns, the corner both. Indexes are the grid's own.
class GridPartModel : public QAbstractTableModel {
public:
    GridPartModel(FlexGrid& grid, int part) : grid_(grid), part_(part) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid())
            return 0;
        const bool band = part_ == FlexGrid::kTop || part_ == FlexGrid::kCorner;
        // The smaller of the two counts, so a band does not claim rows that the grid does not
        // have.
        return band ? std::min(grid_.fixedRows_, grid_.Rows()) : grid_.Rows();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid())
            return 0;
        const bool band = part_ == FlexGrid::kLeft || part_ == FlexGrid::kCorner;
        return band ? std::min(grid_.fixedCols_, grid_.Cols()) : grid_.Cols();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // The model hands out text alone; colours, pictures and alignment are read by GridDelegate
        // straight from the grid.
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        return grid_.cells_.text(index.row(), index.column());
    }
    // Cells are enabled but not selectable, because the selection is the grid's own, in row_,
    // col_, rowSel_ and colSel_.
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }
    // Makes the view read the row and column counts again. Sizes and hidden sections have to be
    // applied after it, as rebuild does.
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    FlexGrid& grid_;
    int part_;
};

// Paints a cell from the grid's arrays: background, picture, text, selection and focus.
class GridDelegate : public QAbstractItemDelegate {
public:
    GridDelegate(FlexGrid& grid, QObject* parent) : QAbstractItemDelegate(parent), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const FlexGrid& g = grid_;
        const GridCells& cells = g.cells_;
        const int r = index.row();
        const int c = index.column();
        // A cell counts as fixed by its row or by its column, so the corner and both bands take
        // the fixed colours and are left out of the highlight.
        const bool fixed = r < g.fixedRows_ || c < g.fixedCols_;
        const QRect rect = option.rect;
        const bool current = r == g.row_ && c == g.col_;
        // The bands take no focus, so the scrolling part's focus stands for that of the whole
        // grid.
        const bool focus = g.views_[FlexGrid::kMain]->hasFocus();
        // The current cell keeps its own colours, unless it is to be shown selected while the focus is away.
        const bool shownSelected = !current || (g.currentShownSelected_ && !focus);
        bool highlight = false;
        if (!fixed && shownSelected && g.highlight_ != flexHighlightNever &&
            (g.highlight_ == flexHighlightAlways || focus)) {
            // The selection may have been made in either direction, so the bounds are sorted
            // first: row_ 5 with rowSel_ 2 covers rows 2 to 5.
            highlight = r >= std::min(g.row_, g.rowSel_) && r <= std::max(g.row_, g.rowSel_) &&
                        c >= std::min(g.col_, g.colSel_) && c <= std::max(g.col_, g.colSel_);
        }
        bool backSet = false;
        bool foreSet = false;
        const long back = cells.backColor(r, c, &backSet);
        const long fore = cells.foreColor(r, c, &foreSet);
        // A colour set on the cell itself goes before the fixed or general colour of the grid.
        QColor background = ColorFromLong(backSet ? back : (fixed ? g.backColorFixed_ : g.BackColor()));
        QColor text = ColorFromLong(foreSet ? fore : (fixed ? g.foreColorFixed_ : g.ForeColor()));
        // The highlight replaces even colours set on the cell, so that a selection shows as one
        // block.
        if (highlight) {
            background = ColorFromLong(vbHighlight);
            text = ColorFromLong(vbHighlightText);
        }
        // Clip, font, pen and brush are changed below and the painter is shared between cells, so
        // its state is put back at the end.
        painter->save();
        painter->setClipRect(rect);
        painter->fillRect(rect, background);
        // The number is an index into pictures_; a negative one means the cell has no picture.
        const int picture = cells.picture(r, c);
        // A picture at the left or right side keeps the text out of its place, so the two stand side by side.
        QRect textRoom = rect.adjusted(kCellMargin, 0, -kCellMargin, 0);
        if (picture >= 0) {
            const QPixmap& p = g.pictures_[size_t(picture)];
            int align = cells.pictureAlignment(r, c);
            if (align < 0)
                align = flexAlignLeftCenter;
            if (align == flexAlignStretch) {
                painter->drawPixmap(rect, p);
            } else {
                // The logical size, so that a pixmap made for a high-density screen is not drawn
                // larger than intended.
                const QSize size = p.deviceIndependentSize().toSize();
                const QRect place = QStyle::alignedRect(Qt::LeftToRight, AlignmentFlags(align), size, rect);
                painter->drawPixmap(place, p);
                // Quotient 0 is the left side, 2 the right; a centred picture leaves textRoom
                // alone and the text goes over it. With the cell's left edge at 10 and a picture
                // 16 wide, place.right() is 25 and the text starts at 28.
                if (align / 3 == 0)
                    textRoom.setLeft(std::max(textRoom.left(), place.right() + 1 + kCellMargin));
                else if (align / 3 == 2)
                    textRoom.setRight(std::min(textRoom.right(), place.left() - 1 - kCellMargin));
            }
        }
        if (cells.hasText(r, c)) {
            QString s = cells.text(r, c);
            // The pair is replaced before the single carriage return, otherwise one line end would
            // become two.
            s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            // The cell's own alignment comes first, then the column's, which may itself be the
            // general one.
            int align = cells.alignment(r, c);
            if (align < 0)
                align = g.colAlignment_[size_t(c)];
            Qt::Alignment flags;
            // General alignment depends on the content: in a scrolling cell "12.5" goes to the
            // right and "12 kg" to the left, while in a fixed cell both go to the left.
            if (align == flexAlignGeneral) {
                double unused;
                flags =
                    Qt::AlignVCenter | (!fixed && ParseNumber(s, &unused) ? Qt::AlignRight : Qt::AlignLeft);
            } else {
                flags = AlignmentFlags(align);
            }
            QFont font = option.font;
            if (cells.bold(r, c))
                font.setBold(true);
            painter->setFont(font);
            painter->setPen(text);
            painter->drawText(textRoom, int(flags), s);
        }
        // The focus frame marks the current cell while the grid has the focus, and takes the text
        // colour so that it shows on the cell's background.
        if (current && focus && !fixed && g.focusRect_ != flexFocusNone) {
            painter->setPen(QPen(text, g.focusRect_ == flexFocusHeavy ? 2 : 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            // drawRect reaches one pixel beyond the given width and height, so the rectangle is
            // made smaller to keep the frame inside the cell.
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The height follows the same rule as pixelsHigh: the font's height plus 3.
        return QSize(64, option.fontMetrics.height() + 3);
    }

private:
    FlexGrid& grid_;
};

// The grid's widget: the scrolling part. Its header areas are where the fixed bands are laid over.
class GridView : public QTableView {
public:
    explicit GridView() {
        // Scrolling by item makes the scroll bar values count rows and columns instead of pixels;
        // setTopRow and setLeftCol depend on this.
        setVerticalScrollMode(ScrollPerItem);
        setHorizontalScrollMode(ScrollPerItem);
        // Qt's own selection is switched off because the delegate paints the one the grid keeps.
        setSelectionMode(NoSelection);
        setEditTriggers(NoEditTriggers);
        setFocusPolicy(Qt::StrongFocus);
        setCornerButtonEnabled(false);
        setTabKeyNavigation(false); // Tab moves on to the next control, as in the runtime's grid
    }
    FlexGrid* owner_ = nullptr; // set once the control is built
    // Places the scrolling part below and beside the fixed bands now, not only once the grid is shown, so
    // that cell positions are right for an editor laid over a cell of a window not shown yet.
    void placeViewport() { updateGeometries(); }

protected:
    // Qt calls this when the view is resized or laid out, which is when the bands have to follow
    // the new viewport.
    void updateGeometries() override {
        QTableView::updateGeometries();
        if (owner_)
            owner_->layoutBands();
    }
    // The table view's own key handling is left out, so Qt's current index does not move beside
    // row_ and col_. Every key that arrives here is accepted, also one viewKey ignores, so it does
    // not travel on to the parent.
    void keyPressEvent(QKeyEvent* event) override {
        if (owner_)
            owner_->viewKey(event->key(), event->modifiers());
        event->accept();
    }
    void changeEvent(QEvent* event) override {
        QTableView::changeEvent(event);
        // Rows without a height of their own take it from the font, so a new font means new sizes.
        if (owner_ && event->type() == QEvent::FontChange)
            owner_->applySizes();
    }
    void focusInEvent(QFocusEvent* event) override {
        QTableView::focusInEvent(event);
        if (owner_)
            owner_->focusIn();
        // The highlight and the focus frame both depend on the focus, so the cells are painted
        // again when it comes and when it goes.
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QTableView::focusOutEvent(event);
        viewport()->update();
    }
};

namespace {

// Sends the mouse events of the four views' viewports to the grid.
class GridMouseFilter : public QObject {
public:
    // Each filter remembers its view, because the object an event filter is given is the viewport
    // and viewMouse needs the table it belongs to.
    GridMouseFilter(QTableView* view, std::function<bool(QTableView*, QEvent*)> handler, QObject* parent)
        : QObject(parent), view_(view), handler_(std::move(handler)) {}
    // The handler's result decides: true stops the event here, false lets the view handle it too.
    bool eventFilter(QObject*, QEvent* event) override { return handler_(view_, event); }

private:
    QTableView* view_;
    std::function<bool(QTableView*, QEvent*)> handler_;
};

void SetUpView(QTableView* view, QAbstractItemModel* model, QAbstractItemDelegate* delegate) {
    view->setModel(model);
    view->setItemDelegate(delegate);
    // Lets a column or row be as narrow as one pixel; the style's own minimum would widen it.
    view->horizontalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setMinimumSectionSize(1);
    // Fixed sections cannot be dragged by the user, so the sizes stay those in colWidth_ and
    // rowHeight_.
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setWordWrap(false);
}

} // namespace

// The order matters: the models and views exist before anything is connected to them, and owner_
// is set once the cells and columns have their first sizes, so that events during the build do not
// reach a half-built grid. The bands are children of the scrolling part, which places them in its
// coordinates and deletes them with it.
FlexGrid::FlexGrid(Container& parent, const QString& name) : Control(parent, name, new GridView) {
    auto* main = static_cast<GridView*>(widget());
    for (int part = kMain; part <= kCorner; ++part) {
        models_[size_t(part)] = std::make_unique<GridPartModel>(*this, part);
        views_[size_t(part)] = part == kMain ? main : new QTableView(main);
    }
    auto* delegate = new GridDelegate(*this, main);
    for (int part = kMain; part <= kCorner; ++part) {
        QTableView* view = views_[size_t(part)];
        SetUpView(view, models_[size_t(part)].get(), delegate);
        // With tracking on, moves are reported without a button held, so MouseMove is raised for
        // those too.
        view->viewport()->setMouseTracking(true);
        filters_[size_t(part)] = new GridMouseFilter(
            view, [this](QTableView* v, QEvent* e) { return viewMouse(v, e); }, view);
        view->viewport()->installEventFilter(filters_[size_t(part)]);
        if (part == kMain)
            continue;
        // The bands leave the focus to the scrolling part, which is where the keys are handled.
        view->setFocusPolicy(Qt::NoFocus);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->horizontalHeader()->hide();
        view->verticalHeader()->hide();
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // The bands are moved before Scroll is raised, so a handler that asks for cell positions finds
    // all four views in step.
    QObject::connect(main->verticalScrollBar(), &QScrollBar::valueChanged, main, [this] {
        layoutBands();
        raise(Scroll);
    });
    QObject::connect(main->horizontalScrollBar(), &QScrollBar::valueChanged, main, [this] {
        layoutBands();
        raise(Scroll);
    });
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
    cells_.resize(2, 2);
    // -1 stands for a column with no width of its own; pixelsWide and ColWidth turn it into
    // kDefaultColWidth.
    colWidth_.assign(2, -1);
    colAlignment_.assign(2, flexAlignGeneral);
    main->owner_ = this;
    rebuild();
}

FlexGrid::~FlexGrid() {
    // The widgets go first, while nothing they call back into is gone yet, and call back no more.
    auto* main = static_cast<GridView*>(widget());
    // Without a widget there are no views left to detach.
    if (!main)
        return;
    main->owner_ = nullptr;
    QObject::disconnect(main->verticalScrollBar(), nullptr, main, nullptr);
    QObject::disconnect(main->horizontalScrollBar(), nullptr, main, nullptr);
    for (size_t i = 0; i < views_.size(); ++i) {
        // The filters call viewMouse on this object and the models are members of it, so both are
        // taken off the views before the widgets are deleted.
        views_[i]->viewport()->removeEventFilter(filters_[i]);
        views_[i]->setModel(nullptr);
    }
    // Takes the three bands, the delegate and the filters along, as these are its children or
    // children of its views.
    delete main;
}

// Valid rows are 0 to Rows() - 1, so in a grid without rows every index fails, including the
// current row 0.
void FlexGrid::checkRow(int row) const {
    if (row < 0 || row >= Rows())
        Fail(381, "Subscript out of range");
}
void FlexGrid::checkCol(int col) const {
    if (col < 0 || col >= Cols())
        Fail(381, "Subscript out of range");
}

// Structure.

void FlexGrid::setRows(int rows) {
    if (rows < 0)
        InvalidValue();
    // The fixed rows cannot outnumber the rows: with 2 fixed, setting 1 row leaves 1 fixed.
    fixedRows_ = std::min(fixedRows_, rows);
    cells_.resize(rows, Cols());
    // Heights of rows that go are forgotten, so rows added later at the same numbers start with
    // the default height.
    rowHeight_.erase(rowHeight_.lower_bound(rows), rowHeight_.end());
    rebuild();
}

void FlexGrid::setCols(int cols) {
    if (cols < 0)
        InvalidValue();
    fixedCols_ = std::min(fixedCols_, cols);
    cells_.resize(Rows(), cols);
    // Columns that stay keep their width and alignment; new ones start with the defaults.
    colWidth_.resize(size_t(cols), -1);
    colAlignment_.resize(size_t(cols), flexAlignGeneral);
    rebuild();
}

void FlexGrid::setFixedRows(int rows) {
    // All rows may be fixed; there is then no scrolling cell and viewKey does nothing.
    if (rows < 0 || rows > Rows())
        InvalidValue();
    fixedRows_ = rows;
    rebuild();
}

void FlexGrid::setFixedCols(int cols) {
    if (cols < 0 || cols > Cols())
        InvalidValue();
    fixedCols_ = cols;
    rebuild();
}

void FlexGrid::AddItem(const QString& item, int index) {
    // A negative index appends, and so does one equal to Rows().
    if (index < 0)
        index = Rows();
    if (index > Rows())
        Fail(381, "Subscript out of range");
    cells_.insertRow(index);
    std::map<int, double> heights;
    // Heights are stored by row number, so those at or below the new row move down by one:
    // inserting at 3 moves the height of row 3 to row 4 and leaves that of row 2.
    for (const auto& [r, h] : rowHeight_)
        heights[r >= index ? r + 1 : r] = h;
    rowHeight_.swap(heights);
    const QStringList parts = item.split(QLatin1Char('\t'));
    // Tabs separate the cells, from column 0 on; parts beyond the last column are dropped.
    for (int c = 0; c < Cols() && c < int(parts.size()); ++c)
        cells_.setText(index, c, parts[c]);
    rebuild();
}

void FlexGrid::RemoveItem(int index) {
    checkRow(index);
    // Fixed rows cannot be removed, and one scrolling row must remain. With 1 fixed row, a grid of
    // 2 rows refuses (1 < 2) and one of 3 rows allows it (2 < 2 is false).
    if (index < fixedRows_ || Rows() - 1 < fixedRows_ + 1)
        Fail(30015, "Cannot remove last non-fixed row");
    cells_.removeRow(index);
    std::map<int, double> heights;
    // The removed row's height is dropped and those below it move up by one, in step with the
    // cells.
    for (const auto& [r, h] : rowHeight_)
        if (r != index)
            heights[r > index ? r - 1 : r] = h;
    rowHeight_.swap(heights);
    rebuild();
}

void FlexGrid::Clear() {
    // Column widths, row heights, the fixed counts and the current cell are not touched here, so a
    // repaint is enough and no rebuild is needed.
    cells_.clear();
    currentShownSelected_ = false;
    changed();
}

// Brings everything that depends on the counts back in line after a change of structure. The
// current cell and the selection end are pulled into range without raising LeaveCell, EnterCell or
// SelChange. In an empty grid they become 0, which checkRow and checkCol still refuse.
void FlexGrid::rebuild() {
    const int lastRow = std::max(Rows() - 1, 0);
    const int lastCol = std::max(Cols() - 1, 0);
    row_ = std::clamp(row_, 0, lastRow);
    rowSel_ = std::clamp(rowSel_, 0, lastRow);
    col_ = std::clamp(col_, 0, lastCol);
    colSel_ = std::clamp(colSel_, 0, lastCol);
    currentShownSelected_ = false;
    // The models come before the sizes, because sizes can be set only on sections the views know
    // of.
    for (auto& model : models_)
        model->reset();
    applySizes();
    changed();
}

// Sizes and the fixed bands.

int FlexGrid::pixelsWide(int col) const {
    const double w = colWidth_[size_t(col)];
    // At 15 twips a pixel the default of 960 twips makes 64 pixels.
    return TwipsToPixelsX(w < 0 ? kDefaultColWidth : w);
}

int FlexGrid::pixelsHigh(int row) const {
    // rowHeight_ holds just the rows that were given a height, so a grid with many plain rows
    // costs nothing here.
    const auto it = rowHeight_.find(row);
    if (it != rowHeight_.end())
        return TwipsToPixelsY(it->second);
    return views_[kMain]->fontMetrics().height() + 3;
}

// A view hides the fixed rows and columns that another view (a band) draws.
bool FlexGrid::drawsFixedRows(int part) {
    return part == kTop || part == kCorner;
}
bool FlexGrid::drawsFixedCols(int part) {
    return part == kLeft || part == kCorner;
}

// Gives one column its width in each view that has it. The fixed columns are hidden in the
// scrolling part and the top band rather than left out, so a column has the same index in all four
// views.
void FlexGrid::applyCol(int col) {
    const int w = pixelsWide(col);
    for (int part = kMain; part <= kCorner; ++part) {
        QTableView* view = views_[size_t(part)];
        // The left band and the corner have just the fixed columns, so later ones are skipped
        // there.
        if (col >= models_[size_t(part)]->columnCount())
            continue;
        // A width of 0 pixels hides the column everywhere.
        const bool hidden = w == 0 || (!drawsFixedCols(part) && col < fixedCols_);
        view->setColumnHidden(col, hidden);
        if (!hidden)
            view->setColumnWidth(col, w);
    }
}

// The same for a row: a height of 0 hides it, and the scrolling part and the left band hide the
// fixed rows.
void FlexGrid::applyRow(int row) {
    const int h = pixelsHigh(row);
    for (int part = kMain; part <= kCorner; ++part) {
        QTableView* view = views_[size_t(part)];
        if (row >= models_[size_t(part)]->rowCount())
            continue;
        const bool hidden = h == 0 || (!drawsFixedRows(part) && row < fixedRows_);
        view->setRowHidden(row, hidden);
        if (!hidden)
            view->setRowHeight(row, h);
    }
}

void FlexGrid::applySizes() {
    // Rows without a height of their own are covered by the default section size, so they need no
    // visit one by one, which matters in a long grid.
    const int defaultHeight = views_[kMain]->fontMetrics().height() + 3;
    for (QTableView* view : views_)
        view->verticalHeader()->setDefaultSectionSize(defaultHeight);
    for (int c = 0; c < Cols(); ++c)
        applyCol(c);
    // Fixed rows are visited even without a height of their own, because they have to be hidden in
    // the views that do not draw them.
    for (int r = 0; r < fixedRows_ && r < Rows(); ++r)
        applyRow(r);
    for (const auto& entry : rowHeight_)
        if (entry.first >= fixedRows_)
            applyRow(entry.first);
    applyBands();
}

void FlexGrid::applyBands() {
    int bandHeight = 0;
    // Summed from the same pixel sizes the sections get, so a band is exactly as high and wide as
    // the cells in it. Two fixed rows of 18 pixels make a top band of 36.
    for (int r = 0; r < fixedRows_; ++r)
        bandHeight += pixelsHigh(r);
    int bandWidth = 0;
    for (int c = 0; c < fixedCols_; ++c)
        bandWidth += pixelsWide(c);
    // The scrolling part's own headers reserve the room the bands are laid over.
    QHeaderView* top = views_[kMain]->horizontalHeader();
    QHeaderView* left = views_[kMain]->verticalHeader();
    top->setFixedHeight(bandHeight);
    top->setVisible(bandHeight > 0);
    left->setFixedWidth(bandWidth);
    left->setVisible(bandWidth > 0);
    for (QTableView* view : views_)
        view->setShowGrid(gridLines_ != flexGridNone);
    // The header sizes just set take effect on the viewport here; layoutBands reads its geometry
    // next.
    static_cast<GridView*>(views_[kMain])->placeViewport();
    layoutBands();
}

void FlexGrid::layoutBands() {
    QTableView* main = views_[kMain];
    // A layout can be asked for before all the views exist.
    if (!main || !views_[kCorner])
        return;
    // The viewport's place is in the scrolling part's coordinates, as are the bands'. With the
    // viewport at (50, 36) and bands 50 wide and 36 high, the corner lands at (0, 0).
    const QRect vp = main->viewport()->geometry();
    const int h = main->horizontalHeader()->isHidden() ? 0 : main->horizontalHeader()->height();
    const int w = main->verticalHeader()->isHidden() ? 0 : main->verticalHeader()->width();
    views_[kTop]->setGeometry(vp.x(), vp.y() - h, vp.width(), h);
    views_[kLeft]->setGeometry(vp.x() - w, vp.y(), w, vp.height());
    views_[kCorner]->setGeometry(vp.x() - w, vp.y() - h, w, h);
    views_[kTop]->setVisible(h > 0);
    views_[kLeft]->setVisible(w > 0);
    views_[kCorner]->setVisible(h > 0 && w > 0);
    // The bands scroll with the scrolling part: the same offsets over the same hidden sections.
    // A band sets its offset from its own scroll bar whenever it lays itself out, so that follows too.
    views_[kTop]->horizontalScrollBar()->setValue(main->horizontalScrollBar()->value());
    // The scroll bar values are set before the header offsets, because setting a value can make
    // the band compute its offset anew.
    views_[kLeft]->verticalScrollBar()->setValue(main->verticalScrollBar()->value());
    views_[kTop]->horizontalHeader()->setOffset(main->horizontalHeader()->offset());
    views_[kLeft]->verticalHeader()->setOffset(main->verticalHeader()->offset());
    views_[kTop]->viewport()->update();
    views_[kLeft]->viewport()->update();
}

// Many changes in a row make one repaint: the first queues it and the others find updatePending_
// set. While redraw is off nothing is queued, and setRedraw(true) makes up for it.
void FlexGrid::changed() {
    if (!redraw_ || updatePending_)
        return;
    updatePending_ = true;
    // The scrolling part is the context of the queued call, so Qt drops the call if that widget is
    // deleted first.
    QMetaObject::invokeMethod(
        views_[kMain],
        [this] {
            // Cleared before the updates, so a change made from here on queues a new repaint.
            updatePending_ = false;
            for (QTableView* view : views_)
                view->viewport()->update();
        },
        Qt::QueuedConnection);
}

void FlexGrid::setRedraw(bool on) {
    redraw_ = on;
    // Switching updates off on the scrolling part covers the bands too, as they are its children.
    views_[kMain]->setUpdatesEnabled(on);
    if (on)
        changed();
}

// Cells.

QString FlexGrid::TextMatrix(int row, int col) const {
    checkRow(row);
    checkCol(col);
    return cells_.text(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    checkRow(row);
    checkCol(col);
    cells_.setText(row, col, text);
    changed();
}

void FlexGrid::setCellBytes(int row, int col, std::string_view bytes) {
    checkRow(row);
    checkCol(col);
    cells_.setBytes(row, col, bytes);
    changed();
}

void FlexGrid::setCellBytes(int row, int col, std::string_view bytes, const QString& shown) {
    checkRow(row);
    checkCol(col);
    cells_.setBytes(row, col, bytes, shown);
    changed();
}

std::string FlexGrid::CellBytes(int row, int col) const {
    checkRow(row);
    checkCol(col);
    // Returns a copy, which stays valid when the cell is changed later.
    return std::string(cells_.bytes(row, col));
}

// The one place where the current cell and the selection end change outside rebuild. LeaveCell is
// raised while row_ and col_ still name the old cell, EnterCell once they name the new one,
// SelChange last. A move that changes nothing raises nothing, and one that extends the selection
// raises SelChange alone. There is no range check here, so callers pass valid cells.
void FlexGrid::moveTo(int row, int col, int rowSel, int colSel) {
    const bool moved = row != row_ || col != col_;
    const bool selection = moved || rowSel != rowSel_ || colSel != colSel_;
    if (moved) {
        currentShownSelected_ = false;
        raise(LeaveCell);
    }
    row_ = row;
    col_ = col;
    rowSel_ = rowSel;
    colSel_ = colSel;
    if (moved)
        raise(EnterCell);
    if (selection) {
        raise(SelChange);
        changed();
    }
}

void FlexGrid::setRow(int row) {
    if (row < 0 || row >= Rows())
        Fail(30009, "Invalid Row value");
    // Moving the current row takes the selection's row end along but leaves its column end, so a
    // selection across columns survives.
    moveTo(row, col_, row, colSel_);
}

void FlexGrid::setCol(int col) {
    if (col < 0 || col >= Cols())
        Fail(30010, "Invalid Column value");
    // The mirror of setRow: the column end follows and the row end stays.
    moveTo(row_, col, rowSel_, col);
}

void FlexGrid::setRowSel(int row) {
    if (row < 0 || row >= Rows())
        Fail(30009, "Invalid Row value");
    // The current cell stays where it is, so this raises SelChange without LeaveCell or EnterCell.
    moveTo(row_, col_, row, colSel_);
}

void FlexGrid::setColSel(int col) {
    if (col < 0 || col >= Cols())
        Fail(30010, "Invalid Column value");
    moveTo(row_, col_, rowSel_, col);
}

int FlexGrid::TopRow() const {
    // The fixed rows are hidden in this view, so the row at its top edge is a scrolling one. There
    // is none when the grid has no scrolling rows, and the first number after the fixed rows is
    // given instead.
    const int r = views_[kMain]->rowAt(0);
    return r < 0 ? fixedRows_ : r;
}

void FlexGrid::setTopRow(int row) {
    checkRow(row);
    // A fixed row cannot be scrolled to; asking for one goes to the first scrolling row.
    row = std::max(row, fixedRows_);
    // The scroll bar counts visible rows, so hidden ones above the target are taken off. With 1
    // fixed row, target 6 and row 3 hidden, the value is 6 - 1 - 1 = 4.
    int hiddenAbove = 0;
    // A look through rowHeight_ is enough, because a row with the default height is at least 3
    // pixels high.
    for (auto it = rowHeight_.lower_bound(fixedRows_); it != rowHeight_.end() && it->first < row; ++it)
        if (TwipsToPixelsY(it->second) == 0)
            ++hiddenAbove;
    // The scroll range follows a change of Rows only at the next layout, which may not have come yet.
    views_[kMain]->doItemsLayout();
    views_[kMain]->verticalScrollBar()->setValue(row - fixedRows_ - hiddenAbove);
}

int FlexGrid::LeftCol() const {
    const int c = views_[kMain]->columnAt(0);
    return c < 0 ? fixedCols_ : c;
}

void FlexGrid::setLeftCol(int col) {
    checkCol(col);
    col = std::max(col, fixedCols_);
    // Hidden columns are taken off the scroll value as hidden rows are in setTopRow.
    int hiddenBefore = 0;
    for (int c = fixedCols_; c < col; ++c)
        if (pixelsWide(c) == 0)
            ++hiddenBefore;
    // Brings the scroll range up to date first, as a value beyond an outdated range would be cut.
    views_[kMain]->doItemsLayout();
    views_[kMain]->horizontalScrollBar()->setValue(col - fixedCols_ - hiddenBefore);
}

// Gives the selected block with tabs between cells and carriage returns between rows, and neither
// at the end: a block of two by two reads a, tab, b, return, c, tab, d.
QString FlexGrid::Clip() const {
    QString out;
    const int r0 = std::min(row_, rowSel_), r1 = std::max(row_, rowSel_);
    const int c0 = std::min(col_, colSel_), c1 = std::max(col_, colSel_);
    for (int r = r0; r <= r1 && r < Rows(); ++r) {
        if (r > r0)
            out += QLatin1Char('\r');
        for (int c = c0; c <= c1 && c < Cols(); ++c) {
            if (c > c0)
                out += QLatin1Char('\t');
            out += cells_.text(r, c);
        }
    }
    return out;
}

void FlexGrid::setClip(const QString& text) {
    const int r0 = std::min(row_, rowSel_), r1 = std::max(row_, rowSel_);
    const int c0 = std::min(col_, colSel_), c1 = std::max(col_, colSel_);
    const QStringList lines = text.split(QLatin1Char('\r'));
    // Filling starts at the top left of the selection and ends at its edge. Text that does not fit
    // is dropped, and cells for which there is no text keep what they had.
    for (int i = 0; i < int(lines.size()) && r0 + i <= r1 && r0 + i < Rows(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < int(parts.size()) && c0 + j <= c1 && c0 + j < Cols(); ++j)
            cells_.setText(r0 + i, c0 + j, parts[j]);
    }
    changed();
}

// Look.

double FlexGrid::ColWidth(int col) const {
    checkCol(col);
    // The twips that were set, not the pixels drawn: a width read back and stored (view files) must not
    // shrink with every round trip or depend on the screen.
    const double w = colWidth_[size_t(col)];
    return w < 0 ? kDefaultColWidth : w;
}

double FlexGrid::TextWidth(const QString& text) const {
    // Measured in the scrolling part's font and given in twips, the unit of setColWidth: 40 pixels
    // at 15 twips a pixel are 600.
    return QFontMetricsF(views_[kMain]->font()).horizontalAdvance(text) * TwipsPerPixelX();
}

void FlexGrid::setColWidth(int col, double twips) {
    checkCol(col);
    // Every negative width is stored as -1, the mark for the default.
    colWidth_[size_t(col)] = twips < 0 ? -1 : twips;
    applyCol(col);
    // The column may be a fixed one, which changes the band's width and with it the place of the
    // scrolling part.
    applyBands();
}

double FlexGrid::RowHeight(int row) const {
    checkRow(row);
    // Unlike ColWidth this gives the height as drawn, in whole pixels turned back into twips, so
    // it can differ slightly from the value set.
    return PixelsToTwipsY(pixelsHigh(row));
}

void FlexGrid::setRowHeight(int row, double twips) {
    checkRow(row);
    // A negative height gives the row back to the default; 0 is kept and hides the row.
    if (twips < 0)
        rowHeight_.erase(row);
    else
        rowHeight_[row] = twips;
    applyRow(row);
    applyBands();
}

int FlexGrid::ColAlignment(int col) const {
    checkCol(col);
    return colAlignment_[size_t(col)];
}

void FlexGrid::setColAlignment(int col, int alignment) {
    checkCol(col);
    // The general setting is the highest value allowed for a column or a cell.
    if (alignment < 0 || alignment > flexAlignGeneral)
        InvalidValue();
    colAlignment_[size_t(col)] = alignment;
    changed();
}

int FlexGrid::CellAlignment() const {
    checkRow(row_);
    checkCol(col_);
    const int a = cells_.alignment(row_, col_);
    // A cell without an alignment of its own reports the column's, the same order in which the
    // delegate looks them up.
    return a < 0 ? colAlignment_[size_t(col_)] : a;
}

void FlexGrid::setCellAlignment(int alignment) {
    checkRow(row_);
    checkCol(col_);
    if (alignment < 0 || alignment > flexAlignGeneral)
        InvalidValue();
    cells_.setAlignment(row_, col_, alignment);
    changed();
}

// This and the other setCell... properties act on the current cell alone, not on the whole
// selection, so the caller moves there first.
void FlexGrid::setCellBackColor(long color) {
    checkRow(row_);
    checkCol(col_);
    cells_.setBackColor(row_, col_, color);
    changed();
}

void FlexGrid::setCellForeColor(long color) {
    checkRow(row_);
    checkCol(col_);
    cells_.setForeColor(row_, col_, color);
    changed();
}

void FlexGrid::setCellFontBold(bool bold) {
    checkRow(row_);
    checkCol(col_);
    cells_.setBold(row_, col_, bold);
    changed();
}

// Finds the picture in pictures_ or adds it. Copies of one QPixmap share a cache key, so an icon
// used in a thousand cells is stored once. Cells refer to pictures by their place in the list, so
// entries must not be moved.
int FlexGrid::pictureNumber(const QPixmap& picture) {
    const qint64 key = picture.cacheKey();
    for (size_t i = 0; i < pictures_.size(); ++i)
        if (pictures_[i].cacheKey() == key)
            return int(i);
    // At most 0xFFFE different pictures fit; one more is answered with error 7.
    if (pictures_.size() >= 0xFFFE)
        Fail(7, "Out of memory");
    pictures_.push_back(picture);
    return int(pictures_.size() - 1);
}

QPixmap FlexGrid::CellPicture() const {
    checkRow(row_);
    checkCol(col_);
    const int n = cells_.picture(row_, col_);
    return n < 0 ? QPixmap() : pictures_[size_t(n)];
}

void FlexGrid::setCellPicture(const QPixmap& picture) {
    checkRow(row_);
    checkCol(col_);
    // A null picture takes the cell's picture away, and CellPicture then gives a null one back.
    cells_.setPicture(row_, col_, picture.isNull() ? -1 : pictureNumber(picture));
    changed();
}

int FlexGrid::CellPictureAlignment() const {
    checkRow(row_);
    checkCol(col_);
    const int a = cells_.pictureAlignment(row_, col_);
    // The same default that the delegate uses when it places the picture.
    return a < 0 ? flexAlignLeftCenter : a;
}

void FlexGrid::setCellPictureAlignment(int alignment) {
    checkRow(row_);
    checkCol(col_);
    if (alignment < 0 || alignment > flexAlignStretch)
        InvalidValue();
    cells_.setPictureAlignment(row_, col_, alignment);
    changed();
}

void FlexGrid::setBackColorFixed(long color) {
    backColorFixed_ = color;
    changed();
}
void FlexGrid::setForeColorFixed(long color) {
    foreColorFixed_ = color;
    changed();
}
void FlexGrid::setHighLight(int setting) {
    highlight_ = setting;
    changed();
}
void FlexGrid::setFocusRect(int setting) {
    focusRect_ = setting;
    changed();
}
void FlexGrid::setCurrentShownSelected(bool on) {
    // Has an effect while the focus is elsewhere. It lasts until the current cell moves, the grid
    // gets the focus, or the grid is cleared, sorted or rebuilt.
    currentShownSelected_ = on;
    changed();
}
void FlexGrid::focusIn() {
    currentShownSelected_ = false;
}
void FlexGrid::setGridLines(int setting) {
    gridLines_ = setting;
    for (QTableView* view : views_)
        view->setShowGrid(setting != flexGridNone);
}

// Sorting.

void FlexGrid::setSort(int setting) {
    if (setting == flexSortNone)
        return;
    if (setting < flexSortGenericAscending || setting > flexSortStringDescending)
        InvalidValue(); // a custom order needs a Compare event, which no window uses
    int first = std::min(row_, rowSel_);
    int last = std::max(row_, rowSel_);
    // With a single row selected, all the scrolling rows are sorted; with several, just those.
    if (row_ == rowSel_) {
        first = fixedRows_;
        last = Rows() - 1;
    }
    // Fixed rows stay in place even when the selection reaches into them.
    first = std::max(first, fixedRows_);
    if (last <= first)
        return;
    // The selected columns are the sort keys, the leftmost first; a later one counts when those
    // before it are equal.
    const int c0 = std::min(col_, colSel_), c1 = std::max(col_, colSel_);
    struct Key {
        QString text;
        double number = 0;
        bool isNumber = false;
    };
    const int width = c1 - c0 + 1;
    const int count = last - first + 1;
    // Texts are read and parsed once, before sorting, and not again at each comparison. The table
    // is flat: with 2 key columns, row offset 3 and column offset 1 are at 3 * 2 + 1 = 7.
    std::vector<Key> keys(size_t(count) * size_t(width));
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < width; ++j) {
            Key& k = keys[size_t(i) * size_t(width) + size_t(j)];
            k.text = cells_.text(first + i, c0 + j);
            k.isNumber = ParseNumber(k.text, &k.number);
        }
    // The descending settings are the even ones, which has to hold for the constants used below.
    const bool descending = setting % 2 == 0;
    auto compare = [&](const Key& a, const Key& b) -> int {
        switch (setting) {
        case flexSortGenericAscending:
        case flexSortGenericDescending:
            if (a.isNumber && b.isNumber)
                return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
            if (a.isNumber != b.isNumber)
                return a.isNumber ? -1 : 1; // numbers before text
            return a.text.compare(b.text, Qt::CaseInsensitive);
        case flexSortNumericAscending:
        case flexSortNumericDescending: {
            // In a numeric sort, text that is no number counts as 0, so it lands among the zeros.
            const double x = a.isNumber ? a.number : 0, y = b.isNumber ? b.number : 0;
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case flexSortStringNoCaseAscending:
        case flexSortStringNoCaseDescending:
            return a.text.compare(b.text, Qt::CaseInsensitive);
        default:
            return a.text.compare(b.text, Qt::CaseSensitive);
        }
    };
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    // The sort is stable and a descending one turns the comparison round instead of reversing the
    // result, so rows with equal keys keep their order both ways. Sorting by one column and then
    // by another therefore keeps the first order within equal values.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        for (int j = 0; j < width; ++j) {
            const int d = compare(keys[size_t(x) * size_t(width) + size_t(j)],
                                  keys[size_t(y) * size_t(width) + size_t(j)]);
            if (d != 0)
                return descending ? d > 0 : d < 0;
        }
        return false;
    });
    // From offsets to grid rows: order now names, for each place from first on, the row that goes
    // there. Rows 1 and 2 holding "b" and "a" give offsets 1, 0 and so rows 2, 1.
    for (int& o : order)
        o += first;
    cells_.reorderRows(first, order);
    // The current cell keeps its row number and may now hold another row's content.
    currentShownSelected_ = false;
    changed();
}

void ScrollToCurrentCell(FlexGrid& grid) {
    const int row = grid.Row();
    // Upwards one step is enough, because the row then stands at the top.
    if (row < grid.TopRow())
        grid.setTopRow(row);
    // Downwards it goes row by row, as heights may differ, until the cell's lower edge is inside
    // the grid. The first condition ends it when the row is at the top, even if the row is higher
    // than the grid.
    while (grid.TopRow() < row && grid.CellTop() + grid.CellHeight() > grid.Height()) {
        const int top = grid.TopRow();
        grid.setTopRow(top + 1);
        if (grid.TopRow() == top)
            break; // scrolled as far as the grid goes
    }
}

void SortGridByColumn(short column, FlexGrid& grid) {
    // Hidden while it works, so the moves of the current cell and the new order are not seen one
    // by one.
    grid.setVisible(false);
    grid.Refresh();
    grid.setCol(column);
    grid.setColSel(column);
    // With row_ and rowSel_ both 0, setSort takes every scrolling row. The current cell is left in
    // row 0 of the sorted column, and a grid without rows fails here with error 30009.
    grid.setRow(0);
    grid.setRowSel(0);
    grid.setSort(flexSortGenericAscending);
    grid.setVisible(true);
}

// Geometry.

QTableView* FlexGrid::viewFor(int row, int col) const {
    // Picks the one view in which the cell is not hidden as fixed, so that positions are asked of
    // the view that draws it.
    const bool fixedRow = row < fixedRows_;
    const bool fixedCol = col < fixedCols_;
    if (fixedRow && fixedCol)
        return views_[kCorner];
    if (fixedRow)
        return views_[kTop];
    if (fixedCol)
        return views_[kLeft];
    return views_[kMain];
}

QRect FlexGrid::cellRectPixels(int row, int col) const {
    checkRow(row);
    checkCol(col);
    QTableView* view = viewFor(row, col);
    // Mapped to the scrolling part's widget, so cells of all four views share one origin. A cell
    // that is scrolled away gets a place outside the visible area.
    const QPoint at = view->viewport()->mapTo(
        views_[kMain], QPoint(view->columnViewportPosition(col), view->rowViewportPosition(row)));
    // A hidden cell has no size, so an editor laid over it would not show.
    const int w = view->isColumnHidden(col) ? 0 : view->columnWidth(col);
    const int h = view->isRowHidden(row) ? 0 : view->rowHeight(row);
    return QRect(at, QSize(w, h));
}

// This and the next three describe the current cell in twips from the grid's top left corner, and
// fail with error 381 when the grid has no cells.
double FlexGrid::CellLeft() const {
    return PixelsToTwipsX(cellRectPixels(row_, col_).x());
}
double FlexGrid::CellTop() const {
    return PixelsToTwipsY(cellRectPixels(row_, col_).y());
}
double FlexGrid::CellWidth() const {
    return PixelsToTwipsX(cellRectPixels(row_, col_).width());
}
double FlexGrid::CellHeight() const {
    return PixelsToTwipsY(cellRectPixels(row_, col_).height());
}

// Mouse and keys.

bool FlexGrid::viewMouse(QTableView* view, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Wheel && view != views_[kMain]) {
        // The wheel over a fixed band scrolls the grid.
        QCoreApplication::sendEvent(views_[kMain]->viewport(), event);
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    const QModelIndex index = view->indexAt(pos);
    // -1 tells a handler that the mouse is on no cell, such as below the last row.
    mouseRow_ = index.isValid() ? index.row() : -1;
    mouseCol_ = index.isValid() ? index.column() : -1;
    // Positions are given from the grid's corner, not the band's, so a handler sees the same
    // coordinates in every part.
    const QPoint inGrid = view->viewport()->mapTo(views_[kMain], pos);
    const double x = PixelsToTwipsX(inGrid.x());
    const double y = PixelsToTwipsY(inGrid.y());
    const int shift = VbShift(mouse->modifiers());
    switch (type) {
    case QEvent::MouseButtonPress: {
        // The focus comes first, so the cell events raised below already find the grid focused.
        views_[kMain]->setFocus(Qt::MouseFocusReason);
        // Other buttons leave the current cell alone but still raise MouseDown.
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            const int r = index.row(), c = index.column();
            const bool fixedRow = r < fixedRows_, fixedCol = c < fixedCols_;
            if (fixedCol && !fixedRow) {
                // A click on the fixed column selects the row; the first scrollable column is current.
                const int first = std::min(fixedCols_, Cols() - 1);
                moveTo(r, first, r, Cols() - 1);
            } else if (fixedRow && !fixedCol) {
                // A click on a fixed row selects the column below it: with 1 fixed row and 10
                // rows, the current row is 1 and the selection ends at 9. In the corner neither
                // case applies and nothing moves.
                moveTo(std::min(fixedRows_, Rows() - 1), c, Rows() - 1, c);
            } else if (!fixedRow && !fixedCol) {
                // With Shift the current cell stays and the selection end goes to the clicked
                // cell.
                if (shift & vbShiftMask)
                    moveTo(row_, col_, r, c);
                else
                    moveTo(r, c, r, c);
                // Dragging starts from a scrolling cell alone; after a press on a band, moving the
                // mouse does not change the selection just made.
                dragging_ = true;
            }
        }
        raise(MouseDown, VbButton(mouse->button()), shift, x, y);
        return true;
    }
    case QEvent::MouseMove:
        // The end of the selection follows the mouse and the current cell stays where the drag
        // began.
        if (dragging_ && (mouse->buttons() & Qt::LeftButton) && index.isValid() && view == views_[kMain])
            moveTo(row_, col_, index.row(), index.column());
        raise(MouseMove, VbButton(mouse->buttons()), shift, x, y);
        return false;
    case QEvent::MouseButtonRelease: {
        dragging_ = false;
        raise(MouseUp, VbButton(mouse->button()), shift, x, y);
        // The release that ends a double click is no click of its own.
        if (mouse->button() == Qt::LeftButton && !doubleClicked_)
            raise(Click);
        doubleClicked_ = false;
        return true;
    }
    // What is left is the double click, which Qt sends in place of the second press. The order is
    // MouseDown, MouseUp, Click, DblClick, MouseUp, and doubleClicked_ keeps a second Click from
    // following.
    default:
        doubleClicked_ = true;
        raise(DblClick);
        return true;
    }
}

void FlexGrid::ensureVisible(int row, int col) {
    // Fixed cells do not scroll, so there is nothing to do for them.
    if (row < fixedRows_ || col < fixedCols_ || row >= Rows() || col >= Cols())
        return;
    views_[kMain]->scrollTo(models_[kMain]->index(row, col), QAbstractItemView::EnsureVisible);
}

void FlexGrid::viewKey(int key, Qt::KeyboardModifiers modifiers) {
    // Without a scrolling cell there is nowhere to move, and the clamps below would get an upper
    // bound under the lower one.
    if (Rows() <= fixedRows_ || Cols() <= fixedCols_)
        return;
    const bool extend = modifiers & Qt::ShiftModifier;
    // With Shift the keys move the end of the selection, otherwise the current cell.
    int r = extend ? rowSel_ : row_;
    int c = extend ? colSel_ : col_;
    // A page is as many rows of the top row's height as fit: 180 pixels at 18 a row make 10. Both
    // minimums of 1 keep the division valid and let a page key move at least one row.
    const int page = std::max(1, views_[kMain]->viewport()->height() / std::max(1, pixelsHigh(TopRow())));
    switch (key) {
    case Qt::Key_Up:
        --r;
        break;
    case Qt::Key_Down:
        ++r;
        break;
    case Qt::Key_Left:
        --c;
        break;
    case Qt::Key_Right:
        ++c;
        break;
    case Qt::Key_PageUp:
        r -= page;
        break;
    case Qt::Key_PageDown:
        r += page;
        break;
    case Qt::Key_Home:
        (modifiers & Qt::ControlModifier) ? r = fixedRows_ : c = fixedCols_;
        break;
    case Qt::Key_End:
        (modifiers & Qt::ControlModifier) ? r = Rows() - 1 : c = Cols() - 1;
        break;
    default:
        return;
    }
    // Keys stop at the edge and do not enter the fixed cells. If nothing changes there, moveTo
    // raises no events.
    r = std::clamp(r, fixedRows_, Rows() - 1);
    c = std::clamp(c, fixedCols_, Cols() - 1);
    if (extend)
        moveTo(row_, col_, r, c);
    else
        moveTo(r, c, r, c);
    keyScrolling_ = true;
    // Scrolls to the cell that moved, which with Shift is the end of the selection and not the
    // current cell.
    ensureVisible(r, c);
    keyScrolling_ = false;
}

} // namespace veltro::forms

/*
 * Shows linked pairs in a grid, two rows to a pair, and lets the user mark, sort, format and page
 * through them. Pairs, statuses, column order and paging live in the shared review state; the
 * window draws from it and writes the user's choices back. Form_Load opens a report or a view,
 * showLoaded sizes the grid, and updateGrid draws a band of rows, again after scrolling or paging.
 * Grid row 0 is the header and column 0 the status. Drawing moves the grid's current cell, so code
 * that depends on that cell must set it again afterwards.
 */
#include "frontend/review/report.h"

#include "frontend/core/display_text.h"
#include "frontend/core/globals.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/options.h"
#include "frontend/review/dlg_import.h"
#include "frontend/review/dlg_range.h"
#include "frontend/review/review_commands.h"
#include "frontend/review/review_dialogs.h"
#include "frontend/review/review_opening.h"
#include "frontend/review/review_pictures.h"
#include "frontend/review/review_text.h"
#include "frontend/review/review_window.h"
#include "frontend/review/value_marks.h"
#include "platform/forms/send_keys.h"
#include "platform/forms/window_helpers.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <QFontMetrics>

#include <cmath>

namespace veltro {

using namespace forms;
namespace pics = review_pictures;

namespace {

constexpr int kLegendCols = 28;
// Twips between a legend text and the next legend cell.
constexpr double kLegendMargin = 150;
constexpr int kDrawRows = 100;

// Holds a text measure shared by all windows of this class. While it is empty, textWidth measures
// with the grid's font; passing an empty function to SetTextMeasure goes back to that. Being a
// static inside the function, it is built on first use, whatever the order of start-up.
std::function<double(const QString&)>& Measure() {
    static std::function<double(const QString&)> measure;
    return measure;
}

// Status 1 is a true match, 2 a false one and 3 an uncertain one. Any other value gives an empty
// pixmap, so that a caller can set the result without testing the status first.
QPixmap StatusPicture(std::int16_t status) {
    switch (status) {
    case 1:
        return LoadPicture(pics::kTrue);
    case 2:
        return LoadPicture(pics::kFalse);
    case 3:
        return LoadPicture(pics::kUncertain);
    default:
        return {};
    }
}

// The main window's control `name` (element `index` of an array), or nullptr.
Control* MainControl(const QString& name, int index = -1) {
    Form* main = LoadedMDIForm();
    if (!main) {
        return nullptr;
    }
    for (Control* c : main->Controls()) {
        if (c->Name() == name && c->Index() == index) {
            return c;
        }
    }
    return nullptr;
}

// Does nothing when no main window is loaded or it has no such control, so this window can open
// and close without one.
void EnableMain(const QString& name, bool on, int index = -1) {
    if (Control* c = MainControl(name, index)) {
        c->setEnabled(on);
    }
}

} // namespace

// Registers the pictures before anything loads one, then builds both grids and the menus and
// connects the handlers. The row and column counts set here are placeholders until showLoaded
// knows the size of the review.
Report::Report() : Form(QStringLiteral("Report")) {
    review_pictures::RegisterReviewPictures();
    setCaption(QStringLiteral("Manual Review"));
    setMDIChild(true);
    Move(0, 0, 13800, 8400);
    // Tall enough for its row above the scroll bar the strip's width needs.
    MSHFlexGrid2.Move(0, 0, 13600, 600);
    MSHFlexGrid2.setFixedRows(0);
    MSHFlexGrid2.setFixedCols(0);
    MSHFlexGrid2.setRows(1);
    MSHFlexGrid2.setCols(kLegendCols);
    MSHFlexGrid2.setHighLight(flexHighlightNever);
    MSHFlexGrid2.setFocusRect(flexFocusNone);
    MSHFlexGrid1.Move(0, 630, 13600, 7200);
    // Column 0 takes presses like any other: a press there makes the status cell current.
    MSHFlexGrid1.setFixedCols(0);
    MSHFlexGrid1.setFixedRows(1);
    MSHFlexGrid1.setRows(2);
    MSHFlexGrid1.setCols(2);

    struct Picture {
        Image& image;
        const QString& name;
    };
    // These images stay hidden and serve as a store of loaded pictures: drawLegend copies them
    // into the legend and page bar, and applyHeader takes the two sort pictures.
    for (const Picture& p :
         {Picture{Image1, pics::kTrue}, Picture{Image2, pics::kFalse}, Picture{Image3, pics::kUncertain},
          Picture{sortasc, pics::kSortAsc}, Picture{sortdes, pics::kSortDes}, Picture{imgfirst, pics::kFirst},
          Picture{imgprev, pics::kPrev}, Picture{imgnext, pics::kNext}, Picture{imglast, pics::kLast}}) {
        p.image.setPicture(LoadPicture(p.name));
        p.image.setVisible(false);
    }
    Image0.setVisible(false);

    connectMenuBar();

    mnutop.setCaption(QStringLiteral("popup menu"));
    mnutop.setVisible(false);
    popmenuFormat.setCaption(QStringLiteral("Format"));
    popmenudate.setCaption(QStringLiteral("Date (mm/dd/yyyy)"));
    popmenudate2.setCaption(QStringLiteral("Date (yyyy/mm/dd)"));
    popmenuPhone.setCaption(QStringLiteral("Phone Number"));
    popmenuZipcode.setCaption(QStringLiteral("Zip Code +4"));
    popmenuSSN.setCaption(QStringLiteral("Social Security Number"));
    popmenuRestore.setCaption(QStringLiteral("Restore Original Format"));
    popmenuhideCol.setCaption(QStringLiteral("Hide Column"));
    popPairview.setCaption(QStringLiteral("Pair View..."));
    popmenuSort.setCaption(QStringLiteral("Sort"));
    popmenuCopy.setCaption(QStringLiteral("Copy"));
    popmenuCopy.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));

    MSHFlexGrid1.MouseDown.connect(this, &Report::MSHFlexGrid1_MouseDown);
    MSHFlexGrid1.KeyDown.connect(this, &Report::MSHFlexGrid1_KeyDown);
    // F2 in the grid is the grid's own key, which moves on to the next pair after the pair view; elsewhere
    // it chooses the Data menu's Pair View..., which moves nothing.
    MSHFlexGrid1.setKeysBeforeMenus({QKeySequence(Qt::Key_F2)});
    MSHFlexGrid1.Scroll.connect(this, &Report::MSHFlexGrid1_Scroll);
    MSHFlexGrid2.Click.connect(this, &Report::MSHFlexGrid2_Click);
    popmenudate.Click.connect(this, &Report::popmenudate_Click);
    popmenudate2.Click.connect(this, &Report::popmenudate2_Click);
    popmenuPhone.Click.connect(this, &Report::popmenuPhone_Click);
    popmenuZipcode.Click.connect(this, &Report::popmenuZipcode_Click);
    popmenuSSN.Click.connect(this, &Report::popmenuSSN_Click);
    popmenuRestore.Click.connect(this, &Report::popmenuRestore_Click);
    popmenuhideCol.Click.connect(this, &Report::popmenuhideCol_Click);
    popPairview.Click.connect(this, &Report::popPairview_Click);
    popmenuSort.Click.connect(this, &Report::popmenuSort_Click);
    popmenuCopy.Click.connect(this, &Report::popmenuCopy_Click);
}

// --- Opening ---------------------------------------------------------------------------------------------

void Report::Form_Load() {
    SetFormFont(*this);
    FindReviewWindow();
    enableMainControls(true);
    review().beginOpening();
    // Mode 0 opens a report, any other mode a view. False from either path means that there is
    // nothing to keep, and the window unloads itself.
    const bool keep = gReviewOpenMode != 0 ? openView() : openReport();
    if (!keep) {
        Unload();
        return;
    }
    // Set last, so that an activation during the opening, for instance after one of its dialogs
    // closes, finds the flag false and leaves the keyboard where it is. Form_Activate uses the
    // flag once and clears it.
    gridTakesKeys_ = true;
}

void Report::Form_Activate() {
    // The review's keys act in its grid: once opened, the window takes the keyboard there, on the cell the
    // load made current, wherever it was before (the main window, a dialog closed, the progress dialog's
    // button), whoever showed the window.
    if (gridTakesKeys_) {
        gridTakesKeys_ = false;
        MSHFlexGrid1.SetFocus();
    }
}

// Takes a report from its file to the grid: settle the range, work out the pages, load, draw. True
// keeps the window; a cancelled import dialog or a failed load gives false, and Form_Load then
// unloads it.
bool Report::openReport() {
    ReviewState& r = review();
    if (!r.startReportOpening(gReviewFile)) {
        return true; // the window stays open and empty
    }
    // The range is settled first, by the dialog or as the whole report, since the pages worked out
    // below divide that range.
    if (r.needsRange()) {
        ShowReviewModal(veltro::forms::forms::get<DlgRange>());
    } else {
        r.setWholeRange();
    }
    r.computePages();
    const bool database = gMatchSetting->datatype() >= 4;
    const bool dedup = gMatchSetting->deduplicating() != 0;
    bool loaded = false;
    // A database report passes the range dialog in as a callback, so that loadDBReport can ask for
    // a range in the middle of its own work. Its legend is drawn only after a successful load,
    // that of a file report already before the load.
    if (database) {
        loaded = r.loadDBReport(gReviewFile,
                                [](ReviewState&) { ShowReviewModal(veltro::forms::forms::get<DlgRange>()); });
        if (loaded) {
            drawLegend();
        }
    } else {
        // Only OK goes on: a dialog closed any other way counts as cancelled.
        r.isCancel = true;
        if (dedup) {
            ShowReviewModal(veltro::forms::forms::get<dlgimportDup>());
        } else {
            ShowReviewModal(veltro::forms::forms::get<DlgImport>());
        }
        if (r.isCancel) {
            return false;
        }
        drawLegend();
        loaded = dedup ? r.loadDupReport() : r.loadReport();
    }
    if (!loaded) {
        return false;
    }
    // updateGrid writes labels into column 0 while gDoubleReview is 1, so a plain report must
    // clear what an earlier double review left there.
    gDoubleReview = 0;
    subSetID.setEnabled(true);
    setCaption(QStringLiteral("Linkage Report=") + DisplayText(gReviewFile));
    showLoaded();
    setMainDisplayMenus();
    return true;
}

// Mode 3 sets two views against each other, mode 2 reopens the working view that Form_QueryUnload
// saves, and the remaining modes open gReviewFile as a single view. Any outcome other than Opened
// gives false, and Form_Load then unloads the window.
bool Report::openView() {
    ReviewState& r = review();
    ViewOutcome outcome = ViewOutcome::Failed;
    if (gReviewOpenMode == 3) {
        setCaption(QStringLiteral("View 1=") + DisplayText(gReviewFile) + QStringLiteral("; View 2=") +
                   DisplayText(gReviewFile2));
        // A double review of two files belongs to neither of them, so viewFile is emptied. A view
        // opened alone is remembered there by its path.
        r.viewFile.clear();
        outcome = r.open2views(gReviewFile, gReviewFile2);
    } else {
        const std::string path = gReviewOpenMode == 2 ? std::string(ReviewState::kWorkingView) : gReviewFile;
        setCaption(QStringLiteral("View=") +
                   DisplayText(gReviewOpenMode == 2 ? text::FileSystemPath(path) : path));
        r.viewFile = path;
        outcome = r.OpenView(path);
    }
    if (outcome != ViewOutcome::Opened) {
        return false;
    }
    // The grid writes the labels of a double review, also of a double-review view opened alone.
    gDoubleReview = r.doubleReview;
    // Column 0 holds label texts in a double review, so its width is worked out now, before
    // showLoaded calls applyWidths, which puts statusColWidth on the grid.
    if (r.doubleReview == 1) {
        fitDoubleReviewColumn();
    }
    if (gReviewOpenMode == 3) {
        // A double review offers Reassign Set ID for a deduplication only.
        subSetID.setEnabled(gMatchSetting->deduplicating() != 0);
    }
    setMainDisplayMenus();
    drawLegend();
    showLoaded();
    return true;
}

// Sizes the grid for the loaded review and draws its first rows. The status adds one column and
// the header one row: 500 displayed pairs with 12 columns give 1001 rows and 13 columns. The size
// must be set before the drawing, because updateGrid skips every row outside the grid.
void Report::showLoaded() {
    ReviewState& r = review();
    FlexGrid& g = MSHFlexGrid1;
    g.setRedraw(false);
    g.setCols(r.numCols + 1);
    const std::int32_t pairs = r.displayedPairsInGrid();
    g.setRows(2 * pairs + 1);
    for (int c = 0; c <= r.numCols; ++c) {
        g.setColAlignment(c, flexAlignLeftCenter);
    }
    const bool fromReport = gReviewOpenMode == 0;
    applyWidths(r.refreshform({}));
    applyHeader();
    updateGrid(0, kDrawRows, r.numCols, r.numPairs);
    // Only a fresh report is fitted to its texts; a view keeps the widths that the review's
    // refreshform returned. The fit measures the cells themselves, so it has to follow updateGrid,
    // and it goes by the header and the rows drawn up to then.
    if (fromReport) {
        fitColumnWidths(g);
    }
    if (g.Rows() > 1) {
        g.setRow(1);
    }
    g.setCol(0);
    g.setRedraw(true);
}

// Writes the header texts and sort pictures, the status column included. A cell's picture is set
// through the current cell, so row and column are remembered at the start and put back at the end.
// The empty pixmap clears the picture of a column that is no longer sorted.
void Report::applyHeader() {
    const ReviewState& r = review();
    FlexGrid& g = MSHFlexGrid1;
    const int row = g.Row(), col = g.Col();
    for (int c = 0; c < g.Cols() && static_cast<size_t>(c) < r.headerText.size(); ++c) {
        const std::string& header = r.headerText[static_cast<size_t>(c)];
        g.setCellBytes(0, c, header, JoinedNameText(header));
        g.setRow(0);
        g.setCol(c);
        const SortPicture p = r.headerPicture[static_cast<size_t>(c)];
        g.setCellPictureAlignment(flexAlignRightCenter);
        g.setCellPicture(p == SortPicture::Up     ? sortdes.Picture()
                         : p == SortPicture::Down ? sortasc.Picture()
                                                  : QPixmap());
    }
    if (g.Rows() > row) {
        g.setRow(row);
    }
    g.setCol(col);
}

void Report::applyWidths(const std::vector<std::int32_t>& widths) {
    FlexGrid& g = MSHFlexGrid1;
    for (int c = 0; c < g.Cols() && static_cast<size_t>(c) < widths.size(); ++c) {
        g.setColWidth(c, widths[static_cast<size_t>(c)]);
    }
    // Column 0 takes statusColWidth whatever widths[0] holds. That is why refreshform first stores
    // the grid's own width of column 0 there.
    g.setColWidth(0, review().statusColWidth);
}

void Report::Form_Resize() {
    if (WindowState() == vbMinimized) {
        return;
    }
    try {
        // A window narrower than 100 would give a negative width, so the sizes stop at 0.
        MSHFlexGrid1.setWidth(std::max(0.0, ScaleWidth() - 100));
        // The legend and page bar follow, so that a wide window shows the page bar whole.
        MSHFlexGrid2.setWidth(std::max(0.0, ScaleWidth() - 100));
        MSHFlexGrid1.setHeight(std::max(0.0, ScaleHeight() - MSHFlexGrid1.Top()));
    } catch (const std::exception&) {
        // A window made too small to hold the grid keeps the grid as it is.
    }
}

// Saves the working view whenever a loaded review closes, so that mode 2 can open it again.
// refreshform runs first to bring the current column widths into the review. If the save fails,
// answering No sets Cancel and the window stays open. A window without a loaded review closes
// without saving, so an earlier working view is not overwritten from here.
void Report::Form_QueryUnload(int& Cancel, int /*UnloadMode*/) {
    ReviewState& r = review();
    if (!r.reviewLoaded) {
        return;
    }
    refreshform();
    const SaveOutcome saved = r.saveView(ReviewState::kWorkingView);
    if (!saved.ok && MsgBox(QStringLiteral("The working view could not be saved. Close the review without "
                                           "saving it?"),
                            vbYesNo + vbQuestion) == vbNo) {
        Cancel = 1;
    }
}

void Report::Form_Unload(int& /*Cancel*/) {
    enableMainControls(false);
    if (review().reviewLoaded) {
        for (const char* name : {"menuExport", "mnuData", "viewSave", "viewSaveas"}) {
            EnableMain(QString::fromLatin1(name), false);
        }
    }
    gReviewLoaded = 0;
}

void Report::enableMainControls(bool on) {
    for (int i : {1, 2, 3, 4, 6, 7, 8}) {
        EnableMain(QStringLiteral("ViewCMD"), on, i);
    }
    EnableMain(QStringLiteral("Command1"), on, 1);
}

// Display All has something to do only while the uncertain filter is on, so its entry follows
// uncertainOnly in the main window and in this one.
void Report::setMainDisplayMenus() {
    EnableMain(QStringLiteral("mnuDisplayAll"), review().uncertainOnly);
    EnableMain(QStringLiteral("mnuDisplayOnly"), true);
    SubDisplayAll.setEnabled(review().uncertainOnly);
    subDisplayOnly.setEnabled(true);
    subFWexport.setVisible(review().fixedWidthExport);
}

// --- Drawing -----------------------------------------------------------------------------------------------

std::int32_t Report::topRow() const {
    return MSHFlexGrid1.TopRow();
}

// topRow() counts the header row and updateGrid does not, hence the 1: with grid row 41 on top,
// first is 40 and grid rows 41 to 140 are drawn.
void Report::redraw() {
    updateGrid(topRow() - 1, kDrawRows, review().numCols, review().numPairs);
}

// Draws a band of rows in three passes: values, status pictures and pair colours first, then the
// marks on matching fields, then the labels of a double review. Each pass skips rows outside the
// displayed pairs or the grid, so callers may ask for more rows than there are. On return the
// current column is 0; a caller that needs another one sets it again, as the Scroll handler does.
void Report::updateGrid(std::int32_t first, std::int32_t count, std::int16_t nCols, std::int32_t /*total*/) {
    ReviewState& r = review();
    FlexGrid& g = MSHFlexGrid1;
    const bool redrawWas = g.Redraw();
    // Drawing moves the current cell from row to row; the keys go on acting on the row it stood on.
    const int currentRow = g.Row();
    g.setRedraw(false);
    // Without the filter every pair counts as displayed. SubDisplayAll_Click compares these two
    // numbers to see whether all pairs are back.
    if (!r.uncertainOnly) {
        r.numDisplayed = r.numPairs;
    }
    const std::int64_t shown = r.displayedPairsInGrid();
    const std::int64_t base = r.lineBase();
    const long pair1 = gOptions.pair1color(), pair2 = gOptions.pair2color();
    const int cols = std::min<int>(nCols, g.Cols() - 1);
    for (int i = 0; i < count; ++i) {
        const std::int64_t r0 = std::int64_t{first} + i;
        if (r0 < 0 || r0 >= 2 * shown || r0 + 1 >= g.Rows()) {
            continue;
        }
        const int row = static_cast<int>(r0 + 1);
        const size_t line = static_cast<size_t>(base + r0);
        const std::string_view text = line < r.pairLines.size() ? std::string_view(r.pairLines[line]) : "";
        const auto cells = review_text::Cells(text, '\t');
        auto cell = [&](std::int64_t j) {
            return j >= 0 && static_cast<size_t>(j) < cells.size() ? vb::Trim(cells[static_cast<size_t>(j)])
                                                                   : std::string();
        };
        // The colour changes from pair to pair: rows 1 and 2 take pair1, rows 3 and 4 pair2, rows
        // 5 and 6 pair1 again.
        const long colour = (row % 4 == 1 || row % 4 == 2) ? pair1 : pair2;
        g.setRow(row);
        g.setCol(0);
        // The picture stands on the second row of a pair. With a base of 200, row 4 gives (200 +
        // 4) / 2 - 1 = 101, the pair after the one on rows 1 and 2.
        if (row % 2 == 0) {
            // A status outside 1..3 (a pair nobody marked) shows no picture rather than another pair's.
            const size_t p = static_cast<size_t>((base + row) / 2 - 1);
            g.setCellPicture(p < r.pairStatus.size() ? StatusPicture(r.pairStatus[p]) : QPixmap());
            g.setCellPictureAlignment(flexAlignCenterCenter);
        }
        g.setCellBackColor(colour);
        for (int c = 1; c <= cols; ++c) {
            g.setCol(c);
            g.setCellBackColor(colour);
        }
        // The last two fields of a line are the first two columns of the review: with nCols = 6, k
        // = 0 to 5 reads fields 5, 4, 0, 1, 2, 3. colIndex[k] then gives the place of column k in
        // the grid, so moving a column leaves the lines as they are.
        for (int k = 0; k < cols; ++k) {
            const std::int64_t j = k == 0 ? nCols - 1 : k == 1 ? nCols - 2 : k - 2;
            const int gc = r.colIndex[static_cast<size_t>(k)] + 1;
            if (gc >= 1 && gc < g.Cols()) {
                g.setCellBytes(row, gc, r.formatValue(k, cell(j)));
            }
        }
    }

    // Matching fields whose values are missing or disagree, over the pairs drawn whole.
    const MatchingFields fields(*gMatchSetting, r.rptColName, r.numRptCols);
    const long missing = gOptions.missingcolor(), nomatch = gOptions.nomatchcolor();
    // This pass compares the cells that the first pass wrote, so it must come after it, and it
    // sees the values as formatted. It starts from the first row of a pair and needs the second
    // row in the grid as well.
    for (int i = 0; i < count; ++i) {
        const std::int64_t r0 = std::int64_t{first} + i;
        const int row = static_cast<int>(r0 + 1);
        if (r0 < 0 || r0 >= 2 * shown - 1 || row % 2 == 0 || row + 1 >= g.Rows()) {
            continue;
        }
        for (int k = 0; k < cols; ++k) {
            // The field's header is found through colIndex2 and its values through colIndex.
            // Either may point outside the grid, and then the column gets no mark.
            const int hc = r.colIndex2[static_cast<size_t>(k)] + 1;
            const int c = r.colIndex[static_cast<size_t>(k)] + 1;
            if (hc < 1 || hc >= g.Cols() || c < 1 || c >= g.Cols()) {
                continue;
            }
            const auto mark = fields.Mark(g.CellBytes(0, hc), g.CellBytes(row, c), g.CellBytes(row + 1, c),
                                          missing, nomatch);
            if (mark) {
                for (int rr : {row, row + 1}) {
                    g.setRow(rr);
                    g.setCol(c);
                    g.setCellBackColor(*mark);
                }
            }
        }
    }

    if (gDoubleReview == 1) {
        for (int i = 0; i < count; ++i) {
            const std::int64_t r0 = std::int64_t{first} + i;
            const int row = static_cast<int>(r0 + 1);
            // Labels stand on the first row of a pair. With a base of 200, row 3 gives 203 / 2 =
            // 101 in whole numbers, the same pair as row 4 in the status pass.
            const size_t p = static_cast<size_t>((base + row) / 2);
            if (r0 >= 0 && r0 < 2 * shown && row % 2 == 1 && row < g.Rows() && p < r.pairStatus2.size()) {
                g.setCellBytes(row, 0, r.pairStatus2[p]);
            }
        }
    }
    // A caller may have shrunk the grid before drawing, so the remembered row is held to the last
    // one there is.
    g.setRow(std::min(currentRow, g.Rows() - 1));
    g.setCol(0);
    // The earlier state comes back rather than plain true, so that showLoaded can keep redrawing
    // off until its own work is done.
    g.setRedraw(redrawWas);
}

// Repaints only the status pictures, which is enough after many pairs were marked at once.
// Pictures stand on even grid rows, so odd ones are passed over. A pair whose status is not 1 to 3
// keeps the picture its cell has. The current row is put back, but the column stays at 0.
void Report::updatecheckbox(std::int32_t startRow, std::int32_t count) {
    ReviewState& r = review();
    FlexGrid& g = MSHFlexGrid1;
    const int row = g.Row();
    g.setRedraw(false);
    if (!r.uncertainOnly) {
        r.numDisplayed = r.numPairs;
    }
    const std::int64_t n = r.displayedPairsInGrid();
    for (int i = 0; i < count; ++i) {
        const std::int64_t rr = std::int64_t{startRow} + i;
        if (rr < 0 || rr >= 2 * n || (rr + 1) % 2 != 0 || rr + 1 >= g.Rows()) {
            continue;
        }
        const std::int32_t p = r.pairOfRow(static_cast<std::int32_t>(rr + 1));
        const std::int16_t s = p >= 0 && p < r.numPairs ? r.pairStatus[static_cast<size_t>(p)] : 0;
        if (s >= 1 && s <= 3) {
            g.setRow(static_cast<int>(rr + 1));
            g.setCol(0);
            g.setCellPicture(StatusPicture(s));
        }
    }
    g.setRow(row);
    g.setRedraw(true);
}

// Rebuilds the strip above the grid: Find in column 0, the meanings in columns 11 to 20 and, only
// when the review has more pairs than a page holds, the page bar in columns 21 to 26.
// MSHFlexGrid2_Click acts on these column numbers, so the two must change together. The range and
// pages must be known before the call.
void Report::drawLegend() {
    const ReviewState& r = review();
    FlexGrid& g = MSHFlexGrid2;
    g.setRows(1);
    g.setCols(kLegendCols);
    g.setRowHeight(0, 300);
    // Columns 1 to 8 hold nothing and the page arrows are narrow: so the page bar stands whole beside the
    // legend in the window's own size.
    const int widths[kLegendCols] = {300,  0,   0,    0,   0,    0,   0,    0,   0,    0,
                                     0,    200, 1800, 200, 1800, 250, 2800, 200, 2000, 200,
                                     2800, 360, 360,  360, 360,  600, 500,  1000};
    for (int c = 0; c < kLegendCols; ++c) {
        g.setColWidth(c, widths[c]);
    }
    g.setRow(0);
    auto picture = [&g](int col, const QPixmap& p, bool centred) {
        g.setCol(col);
        if (centred) {
            g.setCellPictureAlignment(flexAlignCenterCenter);
        }
        g.setCellPicture(p);
    };
    auto colour = [&g](int col, long c) {
        g.setCol(col);
        g.setCellBackColor(c);
    };
    // Each meaning's column is as wide as its text and a margin: the designed widths left the last
    // meanings beyond the right edge of a window of ordinary width.
    auto meaning = [this, &g](int col, const QString& text) {
        g.setTextMatrix(0, col, text);
        // With 15 twips to a pixel, a text of 80 pixels gives 1200 + 150 = 1350.
        g.setColWidth(col, std::ceil(textWidth(text) + kLegendMargin));
    };
    picture(0, LoadPicture(pics::kFind), true); // a click on it opens Find
    picture(11, Image1.Picture(), true);
    meaning(12, QStringLiteral("= true matches"));
    picture(13, Image2.Picture(), true);
    meaning(14, QStringLiteral("= false matches"));
    picture(15, Image3.Picture(), true);
    meaning(16, QStringLiteral("= uncertain matches"));
    colour(17, gOptions.nomatchcolor());
    meaning(18, QStringLiteral("= unmatched values"));
    meaning(20, QStringLiteral("= missing values"));
    colour(19, gOptions.missingcolor());
    if (r.numPairs > r.pageSize) {
        picture(21, imgfirst.Picture(), false);
        picture(22, imgprev.Picture(), false);
        picture(23, imgnext.Picture(), false);
        picture(24, imglast.Picture(), false);
        meaning(25, QStringLiteral("Page"));
        setPageCell();
        // Room for the highest page number of a range.
        g.setColWidth(26, std::ceil(textWidth(QString::number(r.lastPage + 1)) + kLegendMargin));
    }
    g.setCol(0);
    g.setLeftCol(0);
    ResizeReviewControls(*this);
}

void Report::setPageCell() {
    // Only where drawLegend put the page bar.
    if (review().numPairs > review().pageSize) {
        // shownPage() counts from 0, the page bar from 1.
        MSHFlexGrid2.setTextMatrix(0, 26, QString::number(review().shownPage() + 1));
    }
}

// Sets each column from 2 on to its widest text plus 250 twips, so a column without any text
// becomes 250 wide. Columns 0 and 1 keep their widths. The loop visits every row of the grid,
// including those not drawn yet, whose empty cells add nothing.
void Report::fitColumnWidths(FlexGrid& grid) {
    // Any column may be sorted: its header keeps room for the sort picture beside the name.
    const double picture = sortasc.Picture().deviceIndependentSize().width() * Screen().TwipsPerPixelX();
    for (int c = 2; c < grid.Cols(); ++c) {
        double widest = 0;
        for (int row = 0; row < grid.Rows(); ++row) {
            const QString text = grid.TextMatrix(row, c);
            if (!text.isEmpty()) {
                widest = std::max(widest, textWidth(text) + (row == 0 ? picture : 0));
            }
        }
        grid.setColWidth(c, std::nearbyint(widest + 250));
    }
}

// Measures the header and the labels of all nine combinations of statuses 1 to 3, so that column 0
// fits whichever label turns up. The result, at least kDoubleReviewColWidth, is only stored in the
// review; applyWidths puts it on the grid.
void Report::fitDoubleReviewColumn() {
    double widest = textWidth(DisplayText(ReviewState::kDoubleReviewHeader));
    std::string label;
    std::int16_t status = 0;
    for (std::int16_t s1 = 1; s1 <= 3; ++s1) {
        for (std::int16_t s2 = 1; s2 <= 3; ++s2) {
            ReviewState::DoubleReviewLabel(s1, s2, label, status);
            widest = std::max(widest, textWidth(DisplayText(label)));
        }
    }
    review().statusColWidth = std::max<std::int32_t>(ReviewState::kDoubleReviewColWidth,
                                                     static_cast<std::int32_t>(std::ceil(widest + 250)));
}

void Report::SetTextMeasure(std::function<double(const QString&)> measure) {
    Measure() = std::move(measure);
}

// Returns twips, the unit of the column widths. An installed measure is used as it stands, so it
// has to return twips too.
double Report::textWidth(const QString& text) const {
    if (Measure()) {
        return Measure()(text);
    }
    // Measured in the font the grid draws with, so that a fitted column shows its whole text.
    const QFontMetrics metrics(MSHFlexGrid1.widget()->font());
    return metrics.horizontalAdvance(text) * Screen().TwipsPerPixelX();
}

// Hands the grid's present column widths to the review, which returns the widths to use, and
// applies these and the headers. Closing and saving call it first, so that a width the user has
// dragged is not lost.
void Report::refreshform() {
    FlexGrid& g = MSHFlexGrid1;
    ReviewState& r = review();
    std::vector<std::int32_t> widths(static_cast<size_t>(g.Cols()));
    for (int c = 0; c < g.Cols(); ++c) {
        widths[static_cast<size_t>(c)] = static_cast<std::int32_t>(g.ColWidth(c));
    }
    if (!widths.empty()) {
        r.statusColWidth = widths[0];
    }
    const int row = g.Row();
    applyWidths(r.refreshform(widths));
    applyHeader();
    g.setRow(std::min(row, g.Rows() - 1));
}

// --- Column lookup and accessors ---------------------------------------------------------------------------

int Report::locateName(const std::string& name) const {
    // Gives the column counted from 0 without the status column, so the grid column is one higher.
    // The header is trimmed before the comparison but name is not, and the first match wins.
    for (int i = 0; i < review().numCols && i + 1 < MSHFlexGrid1.Cols(); ++i) {
        if (vb::Trim(MSHFlexGrid1.CellBytes(0, i + 1)) == name) {
            return i;
        }
    }
    return -1;
}

// The grid gives the colour of its current cell only, so asking for one moves that cell and leaves
// it there. The F2 branch of MSHFlexGrid1_KeyDown allows for this. A negative row gives 0 and
// moves nothing.
long Report::getColor(std::int32_t row, int col) {
    if (row < 0) {
        return 0;
    }
    MSHFlexGrid1.setRow(row);
    MSHFlexGrid1.setCol(col);
    return MSHFlexGrid1.CellBackColor();
}

// This and the accessors below index with at(), so a k outside the review's tables throws
// std::out_of_range.
std::string Report::getColname(int k) const {
    return review().colName.at(static_cast<size_t>(k));
}
std::int16_t Report::getColIndex(int k) const {
    return review().colIndex.at(static_cast<size_t>(k));
}
std::int16_t Report::getColIndex1(int k) const {
    return review().colIndex1.at(static_cast<size_t>(k));
}
bool Report::getHide(int k) const {
    return review().colHide.at(static_cast<size_t>(k));
}
void Report::setColIndex(int k, std::int16_t value) {
    review().colIndex.at(static_cast<size_t>(k)) = value;
}
void Report::setColIndex1(int k, std::int16_t value) {
    review().colIndex1.at(static_cast<size_t>(k)) = value;
}
void Report::setHide(int k, bool value) {
    review().colHide.at(static_cast<size_t>(k)) = value;
}

// --- Paging and scrolling --------------------------------------------------------------------------------

void Report::MSHFlexGrid2_Click() {
    ReviewState& r = review();
    FlexGrid& bar = MSHFlexGrid2;
    // Find goes by the cell under the mouse, the page arrows by the strip's current cell.
    if (bar.MouseCol() == 0) {
        ShowFind();
    }
    bool turned = false;
    switch (bar.Col()) {
    case 23:
        turned = r.nextPage();
        break;
    case 22:
        turned = r.previousPage();
        break;
    case 24:
        turned = r.lastPageTurn();
        break;
    case 21:
        turned = r.firstPage();
        break;
    default:
        break;
    }
    if (turned) {
        // The new page may hold fewer pairs, so the grid gets its size before it is redrawn: 37
        // pairs need 2 * 37 + 1 = 75 rows.
        MSHFlexGrid1.setRows(2 * r.displayedPairsInGrid() + 1);
        setPageCell();
        redraw();
    }
}

void Report::MSHFlexGrid1_Scroll() {
    ReviewState& r = review();
    FlexGrid& g = MSHFlexGrid1;
    // redraw leaves the current column at 0, so the column is kept in clickedCol and set again at
    // the end.
    r.clickedCol = g.Col();
    redraw();
    // A key moved the current row and the grid follows it: the row stays where the key put it, so that the
    // marking keys act on the pair it shows.
    if (!g.ScrollFollowsKey()) {
        g.setRow(g.TopRow());
    }
    g.setCol(r.clickedCol);
}

// --- Marking
// -------------------------------------------------------------------------------------------------

void Report::setStatusPicture(std::int16_t status) {
    // Acts on the grid's current cell, so callers first bring it to column 0 on the second row of
    // the pair.
    MSHFlexGrid1.setCellPicture(StatusPicture(status));
    MSHFlexGrid1.setCellPictureAlignment(flexAlignCenterCenter);
}

void Report::sendKey(const QString& keys, bool wait) {
    SendKeys(keys, wait, MSHFlexGrid1.widget());
}

// A press on the header makes that header cell current before anything else, so that the pop-up
// menu and the sort find their column in clickedCol. Row 0 then also fails the status test below,
// so a press on the header of column 0 marks no pair.
void Report::MSHFlexGrid1_MouseDown(int Button, int /*Shift*/, double /*X*/, double /*Y*/) {
    ReviewState& r = review();
    FlexGrid& g = MSHFlexGrid1;
    const int mouseRow = g.MouseRow(), mouseCol = g.MouseCol();
    if (mouseRow == 0 && mouseCol >= 0) {
        r.clickedCol = mouseCol;
        g.setRow(0);
        g.setCol(mouseCol);
        g.setHighLight(flexHighlightAlways);
    }
    if (Button == vbRightButton && mouseCol >= 0) {
        r.clickedCol = mouseCol;
        preparePopup();
        PopupMenu(mnutop);
    }
    // Only column 0 on the second row of a pair reacts. cycleStatusAtRow takes the grid row, but
    // getCheckRow takes the row counted without the header, hence the 1.
    if (Button == vbLeftButton && g.Col() == 0 && g.Row() >= 2 && g.Row() % 2 == 0) {
        if (r.cycleStatusAtRow(g.Row())) {
            setStatusPicture(r.getCheckRow(g.Row() - 1));
        }
        g.setCol(0);
    }
    if (g.Row() >= 1 && g.Col() >= 0) {
        g.setHighLight(flexHighlightAlways);
        r.clickedCol = g.Col();
    }
}

void Report::MSHFlexGrid1_KeyDown(int& KeyCode, int Shift) {
    ReviewState& r = review();
    FlexGrid& g = MSHFlexGrid1;
    try {
        // The codes are those of the capital letters: 67 is C here, and in the switch 77 is M for
        // true, 78 is N for false and 66 is B for uncertain.
        if (KeyCode == 67 && Shift == vbCtrlMask) {
            popmenuCopy_Click();
        }
        if (KeyCode == vbKeyPageDown) {
            sendKey(QStringLiteral("{UP}"), false);
        }
        if (g.Row() == 0) {
            // The grid takes F2 before the Data menu: on the header row it shows the first pair, as the
            // menu entry does, and moves on to nothing.
            if (KeyCode == vbKeyF2) {
                dataPairView_Click();
            }
            return;
        }
        std::int16_t status = 0;
        switch (KeyCode) {
        case 77:
            status = 1;
            break;
        case 78:
            status = 2;
            break;
        case 66:
            status = 3;
            break;
        // Shows the pair view and then moves on by one pair: from row 6 it first steps back to row
        // 5, and the two Downs end on row 7.
        case vbKeyF2: {
            if (g.Row() % 2 == 0) {
                g.setRow(g.Row() - 1);
            }
            popPairview_Click();
            // The view leaves the current row on the second row of the pair it showed last (it read that
            // row's colours): from the pair's first row the two Downs reach the next pair's first row.
            if (g.Row() % 2 == 0) {
                g.setRow(g.Row() - 1);
            }
            sendKey(QStringLiteral("{DOWN}{DOWN}"), false);
            return;
        }
        default:
            return;
        }
        g.setCol(0);
        // The review takes the mark first, and if it declines no picture changes. From the first
        // row of a pair one Down reaches the row with the picture, and the next one leaves the
        // pair: M on row 3 paints row 4 and ends on row 5. The first Down must have taken effect
        // before the picture is set, hence the calls that wait.
        if (!r.markRow(g.Row(), status)) {
            return;
        }
        if (g.Row() % 2 == 1) {
            sendKey(QStringLiteral("{DOWN}"), true);
            g.setCol(0);
        }
        setStatusPicture(status);
        sendKey(QStringLiteral("{DOWN}"), true);
        g.setCol(0);
    } catch (const std::exception&) {
        // A key that fails leaves what it had set; the review goes on.
    }
}

// --- Display switch, sorts and the pop-up menu -------------------------------------------------------------

void Report::displayPMatch() {
    ReviewState& r = review();
    if (!r.reviewLoaded) {
        return;
    }
    // The filter changes which pairs the grid holds, so its size, the page number and the headers
    // are renewed too. The size comes before redraw, which fills only rows that exist.
    r.displayPMatch();
    MSHFlexGrid1.setRows(2 * r.displayedPairsInGrid() + 1);
    setPageCell();
    applyHeader();
    redraw();
}

void Report::displayAll() {
    ReviewState& r = review();
    if (!r.reviewLoaded) {
        return;
    }
    r.displayAll();
    MSHFlexGrid1.setRows(2 * r.numPagePairs + 1);
    setPageCell();
    applyHeader();
    redraw();
}

void Report::popmenuSort_Click() {
    if (!review().reviewLoaded) {
        return;
    }
    try {
        // False means that nothing was sorted, so there is nothing to redraw. After a sort the
        // header is written again as well, because it carries the sort picture.
        if (review().popmenuSort()) {
            applyHeader();
            redraw();
        }
    } catch (const std::exception&) {
        // A sort that fails leaves the pairs where they were.
    }
}

void Report::subSort_Click() {
    if (review().reviewLoaded && review().sortColumn(review().clickedCol)) {
        applyHeader();
        redraw();
    }
}

// Readies the pop-up menu for the column in clickedCol, so that must be set before the call. The
// status column has no format and cannot be hidden or copied from here. In a linkage, Format is
// also switched off for a matching field of method "D" when the fourth ';' part of its entry
// differs between the two missing-value lists.
void Report::preparePopup() {
    const ReviewState& r = review();
    const bool data = r.clickedCol != 0;
    for (Menu* m : {&popmenuFormat, &popmenuRestore, &popmenuhideCol, &popmenuCopy}) {
        m->setEnabled(data);
    }
    if (gMatchSetting->deduplicating() == 0 && r.clickedCol >= 0 && r.clickedCol < MSHFlexGrid1.Cols()) {
        const MatchingFields fields(*gMatchSetting, r.rptColName, r.numRptCols);
        const int p = fields.findNameIndex(MSHFlexGrid1.CellBytes(0, r.clickedCol));
        if (p > 0) {
            // Turns a report column into the number of its matching field, the matching fields
            // being the last columns: with 10 columns, 4 of them matching, p = 7 gives 7 - (10 -
            // 4) = 1. An earlier column would give a negative number, which becomes huge as size_t
            // and fails the bounds tests below.
            const auto m = static_cast<size_t>(p - (r.numRptCols - gMatchSetting->NumofMatchFlds()));
            const auto methods = review_text::ListItems(gMatchSetting->pmatchvals());
            const auto miss1 = review_text::ListItems(gMatchSetting->MissingVals());
            const auto miss2 = review_text::ListItems(gMatchSetting->MissingVals0());
            auto format = [m](const std::vector<std::string>& list) {
                if (m >= list.size()) {
                    return std::string();
                }
                const auto parts = review_text::ListItems(list[m], ';');
                return parts.size() > 3 ? parts[3] : std::string();
            };
            if (m < 16 && m < methods.size() && methods[m] == "D" && format(miss1) != format(miss2)) {
                popmenuFormat.setEnabled(false);
            }
        }
    }
    popPairview.setEnabled(true);
}

void Report::popmenuCopy_Click() {
    try {
        Clipboard().Clear();
        Clipboard().SetText(MSHFlexGrid1.Clip());
    } catch (const std::exception&) {
        // Nothing selected to copy.
    }
}

void Report::setFormat(std::int16_t code) {
    ReviewState& r = review();
    if (!r.reviewLoaded || r.clickedCol < 0 || r.clickedCol >= MSHFlexGrid1.Cols()) {
        return;
    }
    // The column is found by its header text, because its place in the grid can change. The code
    // is stored under the same number k that updateGrid passes to formatValue, so a redraw is
    // enough to show the new format and the lines themselves stay unchanged.
    const int k = r.locateCol(MSHFlexGrid1.CellBytes(0, r.clickedCol));
    if (k < 0) {
        return;
    }
    r.colFormat[static_cast<size_t>(k)] = code;
    redraw();
}

void Report::popmenuhideCol_Click() {
    ReviewState& r = review();
    if (!r.reviewLoaded) {
        return;
    }
    if (r.clickedCol >= 0 && r.clickedCol < MSHFlexGrid1.Cols()) {
        const std::string header = MSHFlexGrid1.CellBytes(0, r.clickedCol);
        // Hides the first column whose name equals the clicked header. Without a match nothing is
        // hidden, and refreshform only applies the layout again.
        for (int k = 0; k < r.numCols; ++k) {
            if (r.colName[static_cast<size_t>(k)] == header) {
                r.colHide[static_cast<size_t>(k)] = true;
                break;
            }
        }
    }
    refreshform();
}

void Report::popPairview_Click() {
    ShowPairView();
}

void Report::dataPairView_Click() {
    ShowPairView();
}

// --- Menu bar ----------------------------------------------------------------------------------------------

void Report::connectMenuBar() {
    namespace cmd = review_commands;
    struct Entry {
        Menu& menu;
        const char* caption;
        QKeySequence shortcut;
    };
    // An empty {} means no shortcut, and the loop then sets none. The table gives captions and
    // keys only; the handlers are connected further down, so a new entry needs a line in both
    // places.
    for (const Entry& e : {Entry{subReview, "Manual  Review", {}},
                           Entry{subNewView, "New View...", QKeySequence(Qt::CTRL | Qt::Key_N)},
                           Entry{subOpenview, "Open View...", QKeySequence(Qt::CTRL | Qt::Key_O)},
                           Entry{subDblView, "Double Review...", {}},
                           Entry{subRestoreView, "Restore View", QKeySequence(Qt::CTRL | Qt::Key_R)},
                           Entry{subSaveView, "Save View", QKeySequence(Qt::CTRL | Qt::Key_S)},
                           Entry{subSaveViewAs, "Save View As...", {}},
                           Entry{subCloseView, "Close View", {}},
                           Entry{subMenuData, "Data", {}},
                           Entry{mnupresel, "Assign Match Status...", {}},
                           Entry{viewClass, "Definition of \"Class\"...", {}},
                           Entry{SubDisplayAll, "Display All", {}},
                           Entry{subDisplayOnly, "Display Uncertain Match Only", {}},
                           Entry{subFind, "Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
                           Entry{subColumnHide, "Hide-Unhide/Column-Reorder...", {}},
                           Entry{dataPairView, "Pair View...", QKeySequence(Qt::Key_F2)},
                           Entry{subSetID, "Reassign Set ID", {}},
                           Entry{subSort, "Sort By Column", {}},
                           Entry{subSummary, "Summary...", {}},
                           Entry{subExportSeparator, "-", {}},
                           Entry{mnuChildExportExcel, "Copy to Excel", {}},
                           Entry{subexport, "Export Delimited File ... ", {}},
                           Entry{subFWexport, "Export Fixed Width File...", {}},
                           Entry{nonexport, "Export All Non-matches of File 2...", {}},
                           Entry{menuTools, "Tools", {}},
                           Entry{menuOptions, "Options...", {}},
                           Entry{subHelp, "Help", {}},
                           Entry{viewHelp, "Contents...", {}}}) {
        e.menu.setCaption(QString::fromLatin1(e.caption));
        if (!e.shortcut.isEmpty()) {
            e.menu.setShortcut(e.shortcut);
        }
    }
    // Offered only for two fixed-width files with record layouts, once a review says so.
    subFWexport.setVisible(false);

    subNewView.Click.connect([] { cmd::viewNew_Click(); });
    subOpenview.Click.connect([] { cmd::viewOpen_Click(); });
    subDblView.Click.connect([] { cmd::viewCompare_Click(); });
    subRestoreView.Click.connect([] { cmd::viewRestore_Click(); });
    subSaveView.Click.connect(this, &Report::subSaveView_Click);
    subSaveViewAs.Click.connect(this, &Report::subSaveViewAs_Click);
    subCloseView.Click.connect(this, &Report::subCloseView_Click);
    mnupresel.Click.connect([] { cmd::mnusel_Click(); });
    viewClass.Click.connect([] { cmd::menuClass_Click(); });
    SubDisplayAll.Click.connect(this, &Report::SubDisplayAll_Click);
    subDisplayOnly.Click.connect(this, &Report::subDisplayOnly_Click);
    subFind.Click.connect([] { cmd::mnuFind_Click(); });
    subColumnHide.Click.connect([] { cmd::mnuColReorder_Click(); });
    dataPairView.Click.connect(this, &Report::dataPairView_Click);
    subSetID.Click.connect(this, &Report::subSetID_Click);
    subSort.Click.connect(this, &Report::subSort_Click);
    subSummary.Click.connect([] { cmd::viewSum_Click(); });
    // Takes a pointer to a member of the command table, not the command itself, so the table is
    // read at each click and commands installed after this window was built still take effect. An
    // entry that is null does nothing.
    auto exportEntry = [](void (*ReviewExportCommands::*entry)()) {
        return [entry] {
            // An export of no review would write pairs of nothing, or of an earlier review.
            auto command = InstalledReviewExportCommands().*entry;
            if (command && TheReview().reviewLoaded) {
                command();
            }
        };
    };
    mnuChildExportExcel.Click.connect(exportEntry(&ReviewExportCommands::copyToExcel));
    subexport.Click.connect(exportEntry(&ReviewExportCommands::exportDelimited));
    subFWexport.Click.connect(exportEntry(&ReviewExportCommands::exportFixedWidth));
    nonexport.Click.connect(exportEntry(&ReviewExportCommands::exportNonMatches));
    menuOptions.Click.connect([] { cmd::menuOptions_Click(); });
    viewHelp.Click.connect([] { cmd::mnuContents_Click(); });
}

void Report::subSaveViewAs_Click() {
    review_commands::viewSaveas_Click();
}

void Report::subCloseView_Click() {
    Unload();
}

void Report::SubDisplayAll_Click() {
    review_commands::mnuDisplayAll_Click();
    // The entry goes grey only when all pairs are really back, so it stays usable if the command
    // changed nothing.
    if (review().numDisplayed == review().numPairs) {
        SubDisplayAll.setEnabled(false);
    }
}

void Report::subDisplayOnly_Click() {
    review_commands::mnuDisplayOnly_Click();
    // If the filter leaves out no pair, the two counts are equal and the entry keeps its state.
    if (review().numDisplayed < review().numPairs) {
        SubDisplayAll.setEnabled(true);
    }
}

void Report::subSaveView_Click() {
    review_commands::subSaveView_Click();
}

void Report::SetGridTopRow(std::int32_t row) {
    try {
        MSHFlexGrid1.setTopRow(row);
    } catch (const std::exception&) {
        // A grid that cannot scroll so far keeps its top row.
    }
}

void Report::ShowFound(const FoundPlace& place, int gridCol) {
    ReviewState& r = review();
    FlexGrid& g = MSHFlexGrid1;
    // A hit on another page needs the grid resized before it can scroll to the row. The current
    // cell is set after redraw, which would otherwise move the column back to 0.
    if (place.pageChanged) {
        g.setRows(2 * r.displayedPairsInGrid() + 1);
        setPageCell();
    }
    SetGridTopRow(place.topRow);
    redraw();
    // The found cell is current, shown in the selection colours under the dialog, and the grid takes the
    // keys once the dialog closes: F2 and the marking keys act on the pair found.
    g.setRow(place.row);
    g.setCol(gridCol);
    g.setHighLight(flexHighlightAlways);
    g.setCurrentShownSelected(true);
    g.SetFocus();
}

// Widths the user dragged are known only to the grid until refreshform copies them into the
// review, so it must run before the view is written.
SaveOutcome Report::saveView(const std::string& path) {
    refreshform();
    return review().saveView(path);
}

} // namespace veltro

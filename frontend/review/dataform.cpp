/*
 * Shows one linked pair of the review as a list of fields with the two records side by side, and
 * lets the user step through the pairs and set their match status. pairRow_, the review grid row
 * of the pair's first record, ties everything together: refreshform reads texts, colours and
 * status from it. The choice stays in statusChoice_ until Back, Next or OK writes it to the shared
 * review state. Stepping must write and redraw before pairRow_ moves, because refreshform replaces
 * the choice with the new pair's status.
 */
#include "frontend/review/dataform.h"

#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_window.h"
#include "platform/forms/pictures.h"
#include "platform/forms/window_helpers.h"

namespace veltro {

using namespace forms;

namespace {

constexpr long kHelpContext = 45;
constexpr int kKeyB = 66;
constexpr int kKeyC = 67;
constexpr int kKeyM = 77;
constexpr int kKeyN = 78;
// The window background, for a field whose review window is not there to give its colour.
constexpr long kWindowBackground = 0x80000005L;

} // namespace

dataform::dataform() : Form(QStringLiteral("dataform")) {
    setCaption(QStringLiteral("Linked Pair View "));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 11640, 6000);
    Label2.Move(180, 210, 2880, 300);
    Label3.Move(3180, 210, 2400, 300);
    Label4.Move(5700, 210, 2100, 300);
    Label1.setCaption(QStringLiteral("Match Status"));
    Label1.setAlignment(vbRightJustify);
    Label1.Move(8280, 210, 1500, 300);
    MSFlexGrid2.Move(9900, 150, 360, 345);
    MSFlexGrid2.setFixedRows(0);
    MSFlexGrid2.setFixedCols(0);
    MSFlexGrid2.setRows(1);
    MSFlexGrid2.setCols(1);
    MSFlexGrid2.setColWidth(0, 300);
    MSFlexGrid2.setRowHeight(0, 285);
    MSFlexGrid2.setCellPictureAlignment(flexAlignCenterCenter);
    // One cell, always current: its picture is all it shows.
    MSFlexGrid2.setFocusRect(flexFocusNone);
    MSFlexGrid2.setHighLight(flexHighlightNever);
    MSFlexGrid1.Move(120, 660, 11280, 4440);
    MSFlexGrid1.setFixedRows(1);
    MSFlexGrid1.setFixedCols(0);
    MSFlexGrid1.setCols(3);
    // Taken while the row still has its default height; refreshform uses it to give a row its
    // height back after it was set to 0.
    rowHeight_ = MSFlexGrid1.RowHeight(0);
    struct Button {
        CommandButton& button;
        const char* caption;
        double left;
    };
    for (const Button& b : {Button{OKButton, "OK", 3420}, Button{CancelButton, "Cancel", 4800},
                            Button{cmdBack, "Back", 6180}, Button{CmdNext, "Next", 7560}}) {
        b.button.setCaption(QString::fromLatin1(b.caption));
        b.button.Move(b.left, 5340, 1215, 420);
    }
    cmdhelp.setStyle(vbButtonGraphical);
    cmdhelp.setHelpContextID(kHelpContext);
    cmdhelp.Move(10740, 5310, 660, 480);
    cmdhelp.setPicture(FitToButton(ReviewHelpPicture(), cmdhelp));
    Image* images[] = {&Image1, &Image2, &Image3};
    for (int s = 1; s <= 3; ++s) {
        images[s - 1]->setPicture(StatusPicture(s));
        images[s - 1]->setVisible(false);
    }
    // The menu stays hidden in the form and is brought up by PopupMenu on a right click in the
    // field grid.
    rclickmenu.setVisible(false);
    menucopy.setCaption(QStringLiteral("Copy "));

    cmdBack.Click.connect(this, &dataform::cmdBack_Click);
    CmdNext.Click.connect(this, &dataform::CmdNext_Click);
    OKButton.Click.connect(this, &dataform::OKButton_Click);
    CancelButton.Click.connect(this, &dataform::CancelButton_Click);
    cmdhelp.Click.connect(this, &dataform::cmdhelp_Click);
    cmdBack.KeyDown.connect(this, &dataform::cmdBack_KeyDown);
    CmdNext.KeyDown.connect(this, &dataform::CmdNext_KeyDown);
    MSFlexGrid1.KeyDown.connect(this, &dataform::MSFlexGrid1_KeyDown);
    MSFlexGrid1.MouseDown.connect(this, &dataform::MSFlexGrid1_MouseDown);
    MSFlexGrid2.Click.connect(this, &dataform::MSFlexGrid2_Click);
    MSFlexGrid2.KeyDown.connect(this, &dataform::MSFlexGrid2_KeyDown);
    menucopy.Click.connect(this, &dataform::rclickmenu_Click);
}

// Rows of the review grid: a heading row and two rows for each displayed pair, so 3 pairs give 7.
std::int32_t dataform::gridRows() const {
    return 2 * TheReview().displayedPairsInGrid() + 1;
}

// The next pair needs both its rows, pairRow_ + 2 and pairRow_ + 3, within the pairs and within
// the grid. With 3 pairs, all displayed, row 3 has a next one (5 and 6 fit below 7), while row 5
// has none.
bool dataform::hasNext() const {
    return pairRow_ + 2 <= 2 * TheReview().numPairs && pairRow_ + 3 < gridRows();
}

void dataform::Form_Load() {
    CenterForm(*this);
    const ReviewWindow* window = LoadedReviewWindow();
    pairRow_ = window != nullptr ? window->GridRow() : 1;
    // Pairs start on odd rows: pair n takes rows 2n - 1 and 2n. If the review grid stands on the
    // second record, say row 4, this goes back to row 3; row 0, the heading, becomes -1 and then
    // row 1 below.
    if (pairRow_ % 2 == 0) {
        --pairRow_;
    }
    if (pairRow_ < 0) {
        pairRow_ = 1;
    }
    refreshform();
    CmdNext.setEnabled(hasNext());
    SetFormFont(*this);
    // Above this number of pairs the view keeps only its closing button: the stepping buttons, OK
    // and the status cell are hidden.
    if (TheReview().numPairs > kReadOnlyAbove) {
        for (Control* c :
             std::initializer_list<Control*>{&cmdBack, &CmdNext, &OKButton, &MSFlexGrid2, &Label1}) {
            c->setVisible(false);
        }
        CancelButton.setCaption(QStringLiteral("Close"));
    }
}

void dataform::refreshform() {
    const ReviewState& review = TheReview();
    // A pair that does not lie wholly in the grid leaves the view as it was, including the status
    // choice.
    if (pairRow_ > 2 * review.numPairs || pairRow_ <= 0 || pairRow_ + 1 >= gridRows()) {
        return;
    }
    const std::int32_t line1 = review.lineBase() + pairRow_ - 1;
    // colIndex gives a column's place in the records; one more is its column in the review grid.
    // The same number serves as the field's row in this view, whose row 0 is the heading.
    const auto gridCol = [&review](int k) { return review.colIndex[static_cast<size_t>(k)] + 1; };
    const auto shown = [&review](std::int32_t line, int col) {
        return DisplayText(review.cellText(line, col));
    };
    // The three labels take their values from the pair's second line.
    Label2.setCaption(QStringLiteral("Linkage ID=") + shown(line1 + 1, gridCol(2)));
    Label3.setCaption(QStringLiteral("Score=") + shown(line1 + 1, gridCol(0)));
    Label4.setCaption(QStringLiteral("Class=") + shown(line1 + 1, gridCol(1)));

    // The pair's own status, also when it has none: a status chosen for another pair never carries over.
    const std::int16_t status = review.getCheckRow(pairRow_);
    statusChoice_ = status >= 1 && status <= 3 ? status : 0;
    showStatus();

    ReviewWindow* window = LoadedReviewWindow();
    FlexGrid& g = MSFlexGrid1;
    // Drawing is held back until the grid is filled, as every cell is set one by one; it must be
    // switched on again at the end.
    g.setRedraw(false);
    g.setRows(review.numCols + 1);
    const double widths[] = {3600, 3500, 3500};
    for (int c = 0; c < 3; ++c) {
        g.setColWidth(c, widths[c]);
        g.setColAlignment(c, flexAlignLeftCenter);
    }
    const bool dedup = gMatchSetting != nullptr && gMatchSetting->deduplicating() != 0;
    g.setTextMatrix(0, 0, QStringLiteral("Field Name"));
    g.setTextMatrix(0, 1, dedup ? QStringLiteral("Record A") : QStringLiteral("File 1"));
    g.setTextMatrix(0, 2, dedup ? QStringLiteral("Record B") : QStringLiteral("File 2"));
    // Score, class, linkage ID and Set ID are not listed: the first three are in the labels.
    for (int k = 0; k < 4 && k < review.numCols; ++k) {
        // A height of 0 hides the row but keeps its number, so the rows still match the review's
        // columns.
        g.setRowHeight(gridCol(k), 0);
    }
    for (int k = 4; k < review.numCols; ++k) {
        const int r = gridCol(k);
        g.setRowHeight(r, review.colHide[static_cast<size_t>(k)] ? 0 : rowHeight_);
        const std::string& name = review.headerText[static_cast<size_t>(r)];
        g.setCellBytes(r, 0, name, JoinedNameText(name));
        for (int side = 0; side < 2; ++side) {
            g.setCellBytes(r, side + 1, review.cellText(line1 + side, r));
            // The background colour applies to the current cell, so row and column have to be set
            // first.
            g.setRow(r);
            g.setCol(side + 1);
            g.setCellBackColor(window != nullptr ? window->getColor(pairRow_ + side, r) : kWindowBackground);
        }
    }
    // Reading the colours moved the review grid's current cell along the pair's rows: it goes back to the
    // status column, so that however the view closes the grid shows its first columns again.
    if (window != nullptr) {
        window->SetGridCol(0);
    }
    g.setRow(1);
    g.setCol(0);
    g.setRedraw(true);
}

void dataform::showStatus() {
    MSFlexGrid2.setRow(0);
    MSFlexGrid2.setCol(0);
    MSFlexGrid2.setCellPicture(StatusPicture(statusChoice_));
}

void dataform::writeBack() {
    // With no status chosen (0) nothing is written, so merely stepping past an unmarked pair does
    // not give it a status.
    if (statusChoice_ >= 1 && statusChoice_ <= 3) {
        TheReview().setCheckRow(pairRow_, statusChoice_);
    }
}

void dataform::redrawPair() {
    if (ReviewWindow* window = LoadedReviewWindow()) {
        // The two calls count differently: updateGrid gets the row less one, updatecheckbox the
        // grid row itself.
        window->updateGrid(pairRow_ - 1, 100);
        window->updatecheckbox(pairRow_, 100);
    }
}

void dataform::focusFields() {
    // The view may not be shown (a test, or a window being closed): focus is then nothing to keep.
    MSFlexGrid1.SetFocus();
}

void dataform::cmdBack_Click() {
    CmdNext.setEnabled(true);
    // On the first pair (row 1) there is nothing to go back to, and nothing is written either.
    if (pairRow_ >= 2) {
        writeBack();
        redrawPair();
        pairRow_ -= 2;
        refreshform();
        // From row 3 the step leads to row 1, and 1 - 2 is below 0, so Back is disabled on the
        // first pair.
        cmdBack.setEnabled(pairRow_ - 2 >= 0);
        focusFields();
    }
}

// The status is written even when there is no further pair, so marking the last pair by key takes
// effect; the view then stays on it.
void dataform::CmdNext_Click() {
    cmdBack.setEnabled(true);
    writeBack();
    redrawPair();
    if (hasNext()) {
        pairRow_ += 2;
        refreshform();
    }
    CmdNext.setEnabled(hasNext());
    focusFields();
}

void dataform::OKButton_Click() {
    if (pairRow_ >= 0 && pairRow_ <= 2 * TheReview().numPairs) {
        writeBack();
        if (ReviewWindow* window = LoadedReviewWindow()) {
            // Brings the pair last shown here to the top of the review grid, as the user may have
            // stepped away from the one the view opened on.
            window->SetGridTopRow(pairRow_);
            window->updatecheckbox(pairRow_, 100);
        }
    }
    Unload();
}

// Drops only the choice for the pair now shown; what Back and Next have written for earlier pairs
// stays.
void dataform::CancelButton_Click() {
    if (pairRow_ >= 0 && pairRow_ <= 2 * TheReview().numPairs) {
        if (ReviewWindow* window = LoadedReviewWindow()) {
            window->SetGridTopRow(pairRow_);
        }
    }
    Unload();
}

void dataform::cmdhelp_Click() {
    ShowReviewHelp(kHelpContext);
}

// M, N and B set status 1, 2 and 3 and go straight on to the next pair, so a run of pairs can be
// marked by keyboard alone. Other keys return false and change nothing.
bool dataform::markKey(int KeyCode) {
    switch (KeyCode) {
    case kKeyM:
        statusChoice_ = 1;
        break;
    case kKeyN:
        statusChoice_ = 2;
        break;
    case kKeyB:
        statusChoice_ = 3;
        break;
    default:
        return false;
    }
    // The choice must be set before the step, because CmdNext_Click is what writes it to the
    // current pair.
    showStatus();
    CmdNext_Click();
    return true;
}

void dataform::cmdBack_KeyDown(int& KeyCode, int /*Shift*/) {
    markKey(KeyCode);
}

void dataform::CmdNext_KeyDown(int& KeyCode, int /*Shift*/) {
    if (CmdNext.Enabled()) {
        markKey(KeyCode);
    }
}

void dataform::MSFlexGrid1_KeyDown(int& KeyCode, int Shift) {
    // Ctrl has to be the only modifier: Ctrl+Shift+C falls through to markKey, which ignores C.
    if (KeyCode == kKeyC && Shift == vbCtrlMask) {
        rclickmenu_Click();
    } else if (KeyCode == vbKeyUp) {
        // The arrow keys step between pairs instead of moving through the fields, and they write
        // the status just as the buttons do.
        cmdBack_Click();
    } else if (KeyCode == vbKeyDown) {
        CmdNext_Click();
    } else {
        markKey(KeyCode);
    }
}

void dataform::MSFlexGrid1_MouseDown(int Button, int /*Shift*/, double /*X*/, double /*Y*/) {
    if (Button == vbRightButton) {
        PopupMenu(rclickmenu);
    }
}

void dataform::MSFlexGrid2_Click() {
    // A pair without a status starts the round at true match: the user picks it here.
    statusChoice_ = static_cast<std::int16_t>(statusChoice_ % 3 + 1);
    showStatus();
    focusFields();
}

void dataform::MSFlexGrid2_KeyDown(int& KeyCode, int /*Shift*/) {
    markKey(KeyCode);
}

// Serves both the menu entry and Ctrl+C, copying the text of the field grid's selected cells.
void dataform::rclickmenu_Click() {
    Clipboard().Clear();
    Clipboard().SetText(MSFlexGrid1.Clip());
}

} // namespace veltro

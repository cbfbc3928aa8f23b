/*
 * Offers six options, three for all pairs and three for a score range, and turns the chosen one
 * into a marking request. Typing in a range box selects its option through the Change handlers. OK
 * hands mode and bounds to the shared review state, lets checkall() do the marking and then
 * repaints the status cells of the review window, if one is loaded.
 */
#include "frontend/review/mark_records.h"

#include "frontend/review/review_state.h"
#include "frontend/review/review_window.h"
#include "platform/forms/pictures.h"
#include "platform/forms/window_helpers.h"

namespace veltro {

using namespace forms;

namespace {

constexpr long kHelpContext = 27;

} // namespace

MarkRecords::MarkRecords() : Form(QStringLiteral("MarkRecords")) {
    setCaption(QStringLiteral("Assign Match Status "));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 7200, 4200);
    Frame1.setCaption(QStringLiteral("Select Records"));
    Frame1.Move(120, 120, 6840, 3060);
    struct Row {
        OptionButton& option;
        const char* caption;
        TextBox* low;
        Label* to;
        TextBox* high;
    };
    // Null pointers stand for an option without a score range. The low box, the label and the high
    // box are given together or not at all, as the loop tests low alone.
    const Row rows[] = {
        {OptCheckall, "Select all as true matches ", nullptr, nullptr, nullptr},
        {optUncheckall, "Select all as false matches", nullptr, nullptr, nullptr},
        {optGrayall, "Select all as uncertain matches", nullptr, nullptr, nullptr},
        {optCheckScore, "Select true matches by score from", &txtLow1, &Label1, &txtHigh1},
        {optUncheckScore, "Select false matches  by score from", &txtLow2, &Label2, &txtHigh2},
        {optGrayScore, "Select uncertain matches  by score from", &txtLow3, &Label3, &txtHigh3},
    };
    double top = 360;
    for (const Row& row : rows) {
        row.option.setCaption(QString::fromLatin1(row.caption));
        row.option.Move(240, top, 4080, 360);
        if (row.low != nullptr) {
            row.low->Move(4380, top, 960, 360);
            row.to->setCaption(QStringLiteral("to"));
            row.to->setAlignment(vbCenter);
            row.to->Move(5340, top + 60, 420, 300);
            row.high->Move(5760, top, 960, 360);
        }
        // The sixth row starts at 360 + 5 * 440 = 2560 and ends at 2920, inside the frame's height
        // of 3060.
        top += 440;
    }
    // One option is chosen from the start, so OK finds a mode even when nothing was clicked.
    OptCheckall.setValue(true);
    OKButton.setCaption(QStringLiteral("OK"));
    OKButton.setDefault(true);
    OKButton.Move(2700, 3420, 1215, 420);
    CancelButton.setCaption(QStringLiteral("Cancel"));
    CancelButton.setCancel(true);
    CancelButton.Move(4080, 3420, 1215, 420);
    cmdhelp.setStyle(vbButtonGraphical);
    cmdhelp.setHelpContextID(kHelpContext);
    cmdhelp.Move(6300, 3390, 660, 480);
    cmdhelp.setPicture(FitToButton(ReviewHelpPicture(), cmdhelp));

    OKButton.Click.connect(this, &MarkRecords::OKButton_Click);
    CancelButton.Click.connect(this, &MarkRecords::CancelButton_Click);
    cmdhelp.Click.connect(this, &MarkRecords::cmdhelp_Click);
    txtLow1.Change.connect(this, &MarkRecords::txtLow1_Change);
    txtHigh1.Change.connect(this, &MarkRecords::txtHigh1_Change);
    txtLow2.Change.connect(this, &MarkRecords::txtLow2_Change);
    txtHigh2.Change.connect(this, &MarkRecords::txtHigh2_Change);
    txtLow3.Change.connect(this, &MarkRecords::txtLow3_Change);
    txtHigh3.Change.connect(this, &MarkRecords::txtHigh3_Change);
}

void MarkRecords::Form_Load() {
    CenterForm(*this);
    SetFormFont(*this);
}

void MarkRecords::OKButton_Click() {
    ReviewState& review = TheReview();
    struct Choice {
        OptionButton& option;
        TextBox* low;
        TextBox* high;
    };
    const Choice choices[] = {
        {OptCheckall, nullptr, nullptr},        {optUncheckall, nullptr, nullptr},
        {optGrayall, nullptr, nullptr},         {optCheckScore, &txtLow1, &txtHigh1},
        {optUncheckScore, &txtLow2, &txtHigh2}, {optGrayScore, &txtLow3, &txtHigh3},
    };
    // The mode is the place in the table, counted from 1: optCheckScore is the fourth entry and
    // gives mode 4 with txtLow1 and txtHigh1. Reordering the table would change the mode numbers.
    for (std::int16_t mode = 1; mode <= 6; ++mode) {
        const Choice& c = choices[mode - 1];
        if (!c.option.Value()) {
            continue;
        }
        review.markMode = mode;
        if (c.low != nullptr) {
            // A bound that is not a number stops OK before anything is marked; the dialog stays open.
            double value = 0;
            if (!ParseScoreBound(c.low->Text().toStdString(), value)) {
                return;
            }
            review.lowScore = value;
            if (!ParseScoreBound(c.high->Text().toStdString(), value)) {
                return;
            }
            review.highScore = value;
        }
    }
    if (review.markMode >= 0) {
        // When checkall() returns false the dialog stays open and the grid is not repainted.
        if (!review.checkall()) {
            return;
        }
        if (ReviewWindow* window = LoadedReviewWindow()) {
            // updatecheckbox takes a row counted without the header, and a number of rows, not
            // pairs: with grid row 41 on top it starts at 40 and covers 100 rows, or 50 pairs.
            // Rows further down get their pictures when scrolling draws them.
            window->updatecheckbox(window->GridTopRow() - 1, 100);
        }
    }
    Unload();
}

void MarkRecords::CancelButton_Click() {
    TheReview().markMode = -1;
    Unload();
}

void MarkRecords::cmdhelp_Click() {
    ShowReviewHelp(kHelpContext);
}

} // namespace veltro

/*
 * Searches one review column for a text and scrolls the pair grid to the line found. Form_Load
 * fills the column list and colMap_ side by side, so that an entry's index leads to its grid
 * column. OKButton_Click takes the start row from the review window, lets the review state search
 * down or up, turns the line found into a place and hands that to the window. The dialog holds no
 * search position itself.
 */
#include "frontend/review/dlg_find.h"

#include "frontend/core/display_text.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_window.h"
#include "platform/forms/pictures.h"
#include "platform/forms/window_helpers.h"
#include "platform/text/vb_values.h"

namespace veltro {

using namespace forms;

DlgFind::DlgFind() : Form(QStringLiteral("DlgFind")) {
    setCaption(QStringLiteral("Find"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 6600, 2400);
    Label1.setCaption(QStringLiteral("Find what"));
    Label1.Move(180, 240, 1080, 300);
    Text1.Move(1320, 180, 3300, 360);
    Label2.setCaption(QStringLiteral("in Column"));
    Label2.Move(180, 720, 1080, 300);
    Combo1.setStyle(vbComboDropdownList);
    Combo1.Move(1320, 660, 3300, 360);
    Frame1.setCaption(QStringLiteral("Direction"));
    Frame1.Move(2520, 1200, 2100, 840);
    opUp.setCaption(QStringLiteral("Up"));
    opUp.Move(180, 360, 780, 360);
    opDown.setCaption(QStringLiteral("Down"));
    opDown.Move(1080, 360, 900, 360);
    Check1.setCaption(QStringLiteral("Match case"));
    Check1.Move(180, 1500, 2100, 360);
    // The search always ignores case: the box is shown as it is, greyed, so that it promises nothing.
    Check1.setEnabled(false);
    OKButton.setCaption(QStringLiteral("Find Next"));
    OKButton.setDefault(true);
    OKButton.Move(4860, 180, 1455, 420);
    CancelButton.setCaption(QStringLiteral("Cancel"));
    CancelButton.setCancel(true);
    CancelButton.Move(4860, 720, 1455, 420);
    comhelp.setStyle(vbButtonGraphical);
    comhelp.Move(5655, 1590, 660, 480);
    comhelp.setPicture(FitToButton(ReviewHelpPicture(), comhelp));
    Text1.Change.connect(this, &DlgFind::Text1_Change);
    OKButton.Click.connect(this, &DlgFind::OKButton_Click);
    CancelButton.Click.connect(this, &DlgFind::CancelButton_Click);
    comhelp.Click.connect(this, &DlgFind::comhelp_Click);
}

void DlgFind::Form_Load() {
    CenterForm(*this);
    SetFormFont(*this);
    // The text box raises Change only when its text changes, so the button has to be disabled here
    // for the empty box the dialog opens with.
    OKButton.setEnabled(false);
    opDown.setValue(true);
    const ReviewState& review = TheReview();
    colMap_.clear();
    Combo1.Clear();
    // Score, class, linkage ID and Set ID (review columns 0 to 3) are never offered, nor hidden columns.
    for (int j = 1; j <= review.numCols && static_cast<size_t>(j) < review.headerText.size(); ++j) {
        const std::string name = vb::Trim(review.headerText[static_cast<size_t>(j)]);
        // Two numberings meet here: j is the header's position in the grid, k the review column of
        // that name. The hidden flag is looked up by k, but colMap_ keeps j, which ShowFound
        // needs. Testing k >= 4 first also keeps a negative result away from colHide.
        const int k = review.locateCol(name);
        if (k >= 4 && !review.colHide[static_cast<size_t>(k)]) {
            Combo1.AddItemBytes(name, JoinedNameText(name));
            colMap_.push_back(j);
        }
    }
}

void DlgFind::Text1_Change() {
    OKButton.setEnabled(!Text1.Text().isEmpty());
}

void DlgFind::OKButton_Click() {
    ReviewState& review = TheReview();
    ReviewWindow* window = LoadedReviewWindow();
    const int entry = Combo1.ListIndex();
    const QString text = Text1.Text();
    const bool down = opDown.Value();
    // Stays -1 when no column is chosen, so that case ends in the same "Cannot find" message as a
    // search without a hit.
    std::int32_t line = -1;
    if (entry >= 0 && static_cast<size_t>(entry) < colMap_.size()) {
        const std::string name = Combo1.ListBytes(entry);
        // Without a loaded review window the search starts from row 1.
        const std::int32_t topRow = review.searchTopRow(window != nullptr ? window->GridTopRow() : 1);
        line = down ? review.downfind(name, text, topRow) : review.upfind(name, text, topRow);
    }
    if (line < 0) {
        MsgBox(QStringLiteral("Cannot find '") + text + QLatin1Char('\''), vbOKOnly + vbExclamation);
        return;
    }
    const FoundPlace place = down ? review.sfind(line) : review.upsfind(line);
    if (window != nullptr) {
        // Indexing colMap_ needs no new check: line is 0 or more only if the search ran, and it
        // runs only for an entry within colMap_.
        window->ShowFound(place, colMap_[static_cast<size_t>(entry)]);
        // The top row is read again after ShowFound, which may have scrolled the grid, so these
        // two calls must keep their order.
        review.noteFoundShown(place, window->GridTopRow());
    }
}

void DlgFind::comhelp_Click() {
    // No topic of its own in the user's guide: the guide opens at its contents.
    ShowReviewHelp(0);
}

} // namespace veltro

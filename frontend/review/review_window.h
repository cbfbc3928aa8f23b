#pragma once

#include "frontend/review/review_state.h"

#include <QPixmap>

#include <cstdint>

// What the review's dialogs (Assign Match Status, Find, the pair view) ask of the review window: where
// its pair grid stands, and redrawing parts of it after they changed the review state. The review window
// ("Report") implements it; the dialogs find it among the loaded forms and do without it when it is not
// loaded (they then change only the state).
namespace veltro {

class ReviewWindow {
public:
    virtual ~ReviewWindow() = default;

    // The pair grid's current row and its first visible row below the header.
    virtual std::int32_t GridRow() const = 0;
    virtual std::int32_t GridTopRow() const = 0;
    // Makes `row` the grid's first visible row; where the grid cannot scroll so far it keeps its top row.
    virtual void SetGridTopRow(std::int32_t row) = 0;
    // Makes `col` the grid's current column; the current row stays.
    virtual void SetGridCol(int col) = 0;
    // Renders `count` rows of the grid from row `first` on (the values, colours and status pictures of
    // the pairs they show), as after a scroll.
    virtual void updateGrid(std::int32_t first, std::int32_t count) = 0;
    // Redraws the status pictures of `count` rows from row `startRow` on.
    virtual void updatecheckbox(std::int32_t startRow, std::int32_t count) = 0;
    // The background colour of a grid cell as drawn (missing and disagreeing values are coloured).
    virtual long getColor(std::int32_t row, int col) = 0;
    // Shows a line the state's sfind or upsfind placed: when the page changed, the grid gets the rows of
    // the new page and the top bar its number; then the top row and the current cell (place.row, gridCol)
    // are set, the rows shown are rendered, and the found cell is drawn selected until the grid takes the
    // focus.
    virtual void ShowFound(const FoundPlace& place, int gridCol) = 0;
    // Lays the grid's header and column widths out again after the column order or the hidden columns of
    // the review state changed (ReviewState::refreshform with the widths the grid shows).
    virtual void refreshform() = 0;
    // Draws the header row again from the review state's texts and sort pictures, after a sort that ran
    // outside the window (an export's) changed them.
    virtual void redrawHeader() = 0;

    // The commands of the menus and the toolbar that act on the window.
    // Shows every pair again, or only the uncertain ones, and redraws the grid.
    virtual void displayAll() = 0;
    virtual void displayPMatch() = 0;
    // The linked-pair view of the pair on the current row.
    virtual void dataPairView_Click() = 0;
    // Sorts the pairs by the current column.
    virtual void popmenuSort_Click() = 0;
    // Writes the review, as the grid shows it, to the view file `path` (a stored path).
    virtual SaveOutcome saveView(const std::string& path) = 0;
};

// The loaded review window, or nullptr when no form named "Report" is loaded.
ReviewWindow* LoadedReviewWindow();

// Opens the user's guide at a help context; a context of 0 opens its contents.
void ShowReviewHelp(long context);
// The picture of the help buttons and of the file-choice buttons.
QPixmap ReviewHelpPicture();
QPixmap ReviewOpenPicture();
// The status pictures, 13 x 12 pixels: a box with a green tick (1), a box with a dark cross (2), an empty
// box (3); a null picture for any other status.
const QPixmap& StatusPicture(int status);

} // namespace veltro

/*
 * Lets the user choose which review columns are shown and in what order. ReadColumnLists turns the
 * review's column arrays into two lists, the dialog's buttons move entries within and between its
 * list boxes, and OK passes the result to ApplyColumnLists and redraws the review window. Until
 * then the list boxes are the only working copy, so Cancel just unloads. Throughout, a column is
 * known by its number, not by its name.
 */
#include "frontend/review/dlg_hide.h"

#include "frontend/core/display_text.h"
#include "frontend/review/review_window.h"
#include "platform/forms/pictures.h"
#include "platform/forms/window_helpers.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace veltro {

using namespace forms;

namespace {

constexpr long kHelpContext = 34;
constexpr std::int32_t kRedrawRows = 100;

QPixmap Arrow(QStyle::StandardPixmap which) {
    return QApplication::style()->standardPixmap(which);
}

std::vector<std::int16_t> Entries(const ListBox& list) {
    std::vector<std::int16_t> columns;
    for (int i = 0; i < list.ListCount(); ++i) {
        columns.push_back(static_cast<std::int16_t>(list.ItemData(i)));
    }
    return columns;
}

// The number is set on the last entry, which relies on AddItem appending. In a sorted list box it
// could land on another column's name.
void AddColumn(ListBox& list, const QString& name, long column) {
    list.AddItem(name);
    list.setItemData(list.ListCount() - 1, column);
}

// The entry goes to the end of the other list. It is copied before RemoveItem, because afterwards
// index i belongs to the next entry or to none.
void MoveSelected(ListBox& from, ListBox& to) {
    const int i = from.ListIndex();
    if (i < 0) {
        return;
    }
    AddColumn(to, from.List(i), from.ItemData(i));
    from.RemoveItem(i);
}

} // namespace

ColumnLists ReadColumnLists(const ReviewState& review) {
    ColumnLists lists;
    const auto cols = static_cast<size_t>(std::max<std::int16_t>(review.numCols, 0));
    std::vector<bool> listed(cols, false);
    const auto list = [&](std::int16_t c) {
        listed[static_cast<size_t>(c)] = true;
        (review.colHide[static_cast<size_t>(c)] ? lists.hidden : lists.displayed).push_back(c);
    };
    // With four shown columns and colIndex1 holding 2, 0, 2, 1, this loop lists 2, 0 and 1 and
    // skips the second 2; the loop after it adds column 3, giving 2, 0, 1, 3. Numbers outside 0 to
    // cols - 1 are passed over.
    for (size_t p = 0; p < cols; ++p) {
        const std::int16_t c = review.colIndex1[p];
        if (c >= 0 && static_cast<size_t>(c) < cols && !listed[static_cast<size_t>(c)]) {
            list(c);
        }
    }
    // A view saved while two columns of one name shared an entry names one of them twice: the other one
    // comes last, so that every column has its entry.
    for (size_t c = 0; c < cols; ++c) {
        if (!listed[c]) {
            list(static_cast<std::int16_t>(c));
        }
    }
    return lists;
}

void ApplyColumnLists(ReviewState& review, const ColumnLists& lists) {
    // colIndex maps a column to its position and colIndex1 a position to its column, so both are
    // written together. Displayed 2, 0 and hidden 1 give colIndex[2] = 0, colIndex[0] = 1,
    // colIndex[1] = 2 and colIndex1 = 2, 0, 1. The two lists must hold every column exactly once,
    // or stale positions remain.
    const auto place = [&review](const std::vector<std::int16_t>& columns, size_t offset, bool hidden) {
        for (size_t j = 0; j < columns.size(); ++j) {
            const auto c = static_cast<size_t>(columns[j]);
            review.colIndex[c] = static_cast<std::int16_t>(offset + j);
            review.colHide[c] = hidden;
            review.colIndex1[offset + j] = columns[j];
        }
    };
    place(lists.displayed, 0, false);
    place(lists.hidden, lists.displayed.size(), true);
}

dlgHide::dlgHide() : Form(QStringLiteral("dlgHide")) {
    setCaption(QStringLiteral("Hide-Unhide/Reorder Columns"));
    setBorderStyle(vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    Move(0, 0, 7020, 4800);
    Label1.setCaption(QStringLiteral("Hidden"));
    Label1.Move(240, 150, 2520, 300);
    List1.Move(240, 480, 2520, 3060);
    Label2.setCaption(QStringLiteral("Displayed"));
    Label2.Move(3600, 150, 2520, 300);
    List2.Move(3600, 480, 2520, 3060);
    const struct {
        CommandButton& button;
        QStyle::StandardPixmap picture;
        double left, top;
    } arrows[] = {{cmdRight, QStyle::SP_ArrowRight, 2880, 1320},
                  {cmdLeft, QStyle::SP_ArrowLeft, 2880, 2040},
                  {cmdUp, QStyle::SP_ArrowUp, 6240, 1320},
                  {cmdDown, QStyle::SP_ArrowDown, 6240, 2040}};
    for (const auto& a : arrows) {
        a.button.setStyle(vbButtonGraphical);
        a.button.setPicture(Arrow(a.picture));
        a.button.Move(a.left, a.top, 600, 480);
    }
    OKButton.setCaption(QStringLiteral("OK"));
    OKButton.setDefault(true);
    OKButton.Move(1800, 3780, 1335, 420);
    CancelButton.setCaption(QStringLiteral("Cancel"));
    CancelButton.setCancel(true);
    CancelButton.Move(3600, 3780, 1335, 420);
    comhelp.setStyle(vbButtonGraphical);
    comhelp.setHelpContextID(kHelpContext);
    comhelp.Move(6180, 3720, 660, 480);
    comhelp.setPicture(FitToButton(ReviewHelpPicture(), comhelp));
    cmdRight.Click.connect(this, &dlgHide::cmdRight_Click);
    cmdLeft.Click.connect(this, &dlgHide::cmdLeft_Click);
    cmdUp.Click.connect(this, &dlgHide::cmdUp_Click);
    cmdDown.Click.connect(this, &dlgHide::cmdDown_Click);
    OKButton.Click.connect(this, &dlgHide::OKButton_Click);
    CancelButton.Click.connect(this, &dlgHide::CancelButton_Click);
    comhelp.Click.connect(this, &dlgHide::comhelp_Click);
}

void dlgHide::Form_Load() {
    const ReviewState& review = TheReview();
    const ColumnLists lists = ReadColumnLists(review);
    for (const auto& [list, columns] :
         {std::pair{&List1, &lists.hidden}, std::pair{&List2, &lists.displayed}}) {
        for (const std::int16_t c : *columns) {
            AddColumn(*list, JoinedNameText(review.colName[static_cast<size_t>(c)]), c);
        }
    }
    CenterForm(*this);
    SetFormFont(*this);
}

void dlgHide::cmdRight_Click() {
    MoveSelected(List1, List2);
}

void dlgHide::cmdLeft_Click() {
    MoveSelected(List2, List1);
}

// Needs index + 1 to be a valid entry, which both callers check. Text and column number are
// swapped together; a name left with the other number would make OK move the wrong column.
void dlgHide::swapWithNext(int index) {
    const QString upper = List2.List(index);
    const long upperColumn = List2.ItemData(index);
    List2.setList(index, List2.List(index + 1));
    List2.setItemData(index, List2.ItemData(index + 1));
    List2.setList(index + 1, upper);
    List2.setItemData(index + 1, upperColumn);
}

void dlgHide::cmdUp_Click() {
    const int i = List2.ListIndex();
    if (i > 0) {
        swapWithNext(i - 1);
        // The selection follows the entry moved, so repeated clicks carry the same column further
        // up.
        List2.setListIndex(i - 1);
    }
}

void dlgHide::cmdDown_Click() {
    const int i = List2.ListIndex();
    if (i >= 0 && i < List2.ListCount() - 1) {
        swapWithNext(i);
        List2.setListIndex(i + 1);
    }
}

void dlgHide::OKButton_Click() {
    // The order of the braces follows ColumnLists: hidden first, then displayed. Both have the
    // same type, so swapping them would compile and hide the shown columns.
    ApplyColumnLists(TheReview(), {Entries(List1), Entries(List2)});
    if (ReviewWindow* window = LoadedReviewWindow()) {
        // Redraw what is on screen: the rows from the top visible one on.
        window->updateGrid(window->GridTopRow() - 1, kRedrawRows);
        window->refreshform();
    }
    Unload();
}

void dlgHide::comhelp_Click() {
    ShowReviewHelp(kHelpContext);
}

} // namespace veltro

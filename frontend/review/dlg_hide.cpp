#include "frontend/review/dlg_hide.h"

#include "frontend/review/review_window.h"
#include "platform/forms/pictures.h"
#include "platform/forms/window_helpers.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

namespace veltro {

using namespace forms;

namespace {

constexpr long kHelpContext = 34;
constexpr std::int32_t kRedrawRows = 100;

QPixmap Arrow(QStyle::StandardPixmap which) {
    return QApplication::style()->standardPixmap(which);
}

std::vector<std::string> Entries(const ListBox& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.ListCount(); ++i) {
        names.push_back(list.List(i).toStdString());
    }
    return names;
}

// The first column named `name`, or -1.
std::int16_t FirstColumn(const ReviewState& review, const std::string& name) {
    const auto cols = static_cast<size_t>(std::max<std::int16_t>(review.numCols, 0));
    for (size_t i = 0; i < cols && i < review.colName.size(); ++i) {
        if (review.colName[i] == name) {
            return static_cast<std::int16_t>(i);
        }
    }
    return -1;
}

// The first position of `name` in `names`, or -1.
int FirstEntry(const std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

void MoveSelected(ListBox& from, ListBox& to) {
    const int i = from.ListIndex();
    if (i < 0) {
        return;
    }
    to.AddItem(from.List(i));
    from.RemoveItem(i);
}

} // namespace

ColumnLists ReadColumnLists(const ReviewState& review) {
    ColumnLists lists;
    for (std::int16_t p = 0; p < review.numCols; ++p) {
        const auto c = static_cast<size_t>(review.colIndex1[static_cast<size_t>(p)]);
        (review.colHide[c] ? lists.hidden : lists.displayed).push_back(review.colName[c]);
    }
    return lists;
}

void ApplyColumnLists(ReviewState& review, const ColumnLists& lists) {
    const auto n = static_cast<int>(lists.displayed.size());
    for (std::int16_t i = 0; i < review.numCols; ++i) {
        const auto k = static_cast<size_t>(i);
        if (const int j = FirstEntry(lists.displayed, review.colName[k]); j >= 0) {
            review.colIndex[k] = static_cast<std::int16_t>(j);
            review.colHide[k] = false;
        }
    }
    for (std::int16_t i = 0; i < review.numCols; ++i) {
        const auto k = static_cast<size_t>(i);
        if (const int j = FirstEntry(lists.hidden, review.colName[k]); j >= 0) {
            review.colIndex[k] = static_cast<std::int16_t>(n + j);
            review.colHide[k] = true;
        }
    }
    const auto place = [&review](const std::vector<std::string>& names, int offset) {
        for (size_t j = 0; j < names.size(); ++j) {
            if (const std::int16_t i = FirstColumn(review, names[j]); i >= 0) {
                review.colIndex1[static_cast<size_t>(offset) + j] = i;
            }
        }
    };
    place(lists.displayed, 0);
    place(lists.hidden, n);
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
    const ColumnLists lists = ReadColumnLists(TheReview());
    for (const std::string& name : lists.hidden) {
        List1.AddItem(QString::fromStdString(name));
    }
    for (const std::string& name : lists.displayed) {
        List2.AddItem(QString::fromStdString(name));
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

void dlgHide::swapWithNext(int index) {
    const QString upper = List2.List(index);
    List2.setList(index, List2.List(index + 1));
    List2.setList(index + 1, upper);
}

void dlgHide::cmdUp_Click() {
    const int i = List2.ListIndex();
    if (i > 0) {
        swapWithNext(i - 1);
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

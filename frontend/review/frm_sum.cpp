/*
 * Lays out nine captions with their boxes and fills the boxes from one summary that the open
 * review hands over. The constructor places the controls, Form_Load centres the window and sets
 * its font, and Form_Paint does all the data work. Nothing flows back to the review: the boxes are
 * locked, and the two buttons only close the window or open help.
 */
#include "frontend/review/frm_sum.h"

#include "frontend/core/display_text.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_window.h"
#include "platform/forms/pictures.h"
#include "platform/forms/window_helpers.h"

namespace veltro {

using namespace forms;

namespace {

constexpr long kHelpContext = 47;

} // namespace

frmSum::frmSum() : Form(QStringLiteral("frmSum")) {
    setCaption(QStringLiteral("Summary"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    Move(0, 0, 9300, 3360);
    struct Cell {
        Label& label;
        const char* caption;
        TextBox& box;
    };
    const Cell left[] = {{Label1, "Linkage ID range", txtrange},
                         {Label2, "Total pairs", Text1},
                         {Label3, "Total true matches", Text2},
                         {Label4, "Total false matches", Text3},
                         {Label5, "Total uncertain matches", Text4}};
    const Cell right[] = {{Label6, "Total displayed pairs", Text5},
                          {Label7, "Total displayed true matches", Text6},
                          {Label8, "Total displayed false matches", Text7},
                          {Label9, "Total displayed uncertain matches", Text8}};
    // The box starts 60 after the end of its label, for the left column at 180 + 2400 + 60 = 2640.
    const auto place = [](const Cell& c, double x, double labelWidth, double top, double boxWidth) {
        c.label.setCaption(QString::fromLatin1(c.caption));
        c.label.Move(x, top + 60, labelWidth, 300);
        c.box.Move(x + labelWidth + 60, top, boxWidth, 360);
        // The window only shows totals; typing in it would change nothing.
        c.box.setLocked(true);
    };
    double top = 180;
    // Row 0 is the ID range alone, in a wider box. From row 1 on, right[i - 1] sets each displayed
    // total beside the whole-range total of the same kind, so both tables must keep the same
    // order.
    for (size_t i = 0; i < 5; ++i) {
        place(left[i], 180, 2400, top, i == 0 ? 2100 : 1200);
        if (i > 0) {
            place(right[i - 1], 4080, 3300, top, 1200);
        }
        top += 480;
    }
    Command1.setCaption(QStringLiteral("Close"));
    Command1.setCancel(true);
    // After five rows top is 180 + 5 * 480 = 2580, so the button lies at 2640.
    Command1.Move(4000, top + 60, 1215, 420);
    cmdhelp.setStyle(vbButtonGraphical);
    cmdhelp.setHelpContextID(kHelpContext);
    cmdhelp.Move(8340, 120, 660, 480);
    cmdhelp.setPicture(FitToButton(ReviewHelpPicture(), cmdhelp));
    Command1.Click.connect(this, &frmSum::Command1_Click);
    cmdhelp.Click.connect(this, &frmSum::cmdhelp_Click);
}

void frmSum::Form_Load() {
    CenterForm(*this);
    SetFormFont(*this);
}

void frmSum::Form_Paint() {
    const ReviewSummary s = TheReview().summary();
    const auto put = [](TextBox& box, const std::string& text) {
        // Setting the same text again would only fire Change on every paint.
        const QString value = DisplayText(text);
        if (box.Text() != value) {
            box.setText(value);
        }
    };
    put(txtrange, s.range);
    put(Text1, s.totalPairs);
    put(Text2, s.totalTrue);
    // Text4 is the uncertain total and Text3 the false one, as the constructor captions them.
    put(Text4, s.totalUncertain);
    put(Text3, s.totalFalse);
    put(Text5, s.displayedPairs);
    put(Text6, s.displayedTrue);
    put(Text8, s.displayedUncertain);
    put(Text7, s.displayedFalse);
}

void frmSum::cmdhelp_Click() {
    ShowReviewHelp(kHelpContext);
}

} // namespace veltro

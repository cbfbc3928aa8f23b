/*
 * Works out a pair's class number from four item outcomes and shows the table of those numbers in
 * a dialog. ClassCode does the arithmetic, while the dialog fills its grid from kTable and never
 * calls it, so the rule stands here twice and both places have to change together. The constructor
 * lays out the controls and connects the two buttons; Form_Load fills in the texts and cells.
 */
#include "frontend/review/dlg_class.h"

#include "frontend/review/review_window.h"
#include "platform/forms/pictures.h"
#include "platform/forms/window_helpers.h"

namespace veltro {

using namespace forms;

namespace {

constexpr long kHelpContext = 29;
constexpr int kRows = 16;
constexpr int kCols = 5;

// Row 0 the header, then one row per class; "" stands for any outcome.
constexpr const char* kTable[kRows][kCols] = {
    {"Class", "SSN", "Birth Date", "Last Name", "First Name"},
    {"1", "Y", "Y", "Y", "Y"},
    {"2", "Y", "Y", "Y", "XN"},
    {"3", "Y", "Y", "XN", "Y"},
    {"4", "Y", "XN", "Y", "Y"},
    {"5", "Y", "", "", ""},
    {"6", "X", "Y", "Y", "Y"},
    {"7", "X", "Y", "Y", "XN"},
    {"8", "X", "Y", "XN", "Y"},
    {"9", "X", "XN", "Y", "Y"},
    {"10", "X", "", "", ""},
    {"11", "N", "Y", "Y", "Y"},
    {"12", "N", "Y", "Y", "XN"},
    {"13", "N", "Y", "XN", "Y"},
    {"14", "N", "XN", "Y", "Y"},
    {"15", "N", "", "", ""},
};

constexpr double kColWidths[kCols] = {900, 900, 1400, 1400, 1400};

} // namespace

int ClassCode(ItemOutcome ssn, ItemOutcome birthDate, ItemOutcome lastName, ItemOutcome firstName) {
    // SSN X, birth date Y, last name N and first name Y give block 5 and offset 2, so 5 + 2 + 1 =
    // 8, the table's row "X, Y, XN, Y". N and X count alike for the last three items; only the SSN
    // tells them apart.
    const int block = ssn == ItemOutcome::Y ? 0 : ssn == ItemOutcome::X ? 5 : 10;
    const bool birth = birthDate == ItemOutcome::Y;
    const bool last = lastName == ItemOutcome::Y;
    const bool first = firstName == ItemOutcome::Y;
    // Stays 4 when two or three of the items fail to match. The full match is tested first, so
    // each later branch needs to name only the two items that do match.
    int offset = 4;
    if (birth && last && first) {
        offset = 0;
    } else if (birth && last) {
        offset = 1;
    } else if (birth && first) {
        offset = 2;
    } else if (last && first) {
        offset = 3;
    }
    return block + offset + 1;
}

DlgClass::DlgClass() : Form(QStringLiteral("DlgClass")) {
    setCaption(QStringLiteral("Coding For \"Class\""));
    setBorderStyle(vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    Move(0, 0, 7500, 6600);
    Label1.Move(240, 180, 4200, 300);
    double width = 0;
    for (double w : kColWidths) {
        width += w;
    }
    // The widths add up to 6000, so the grid is 6090 wide and ends at 6330, left of the help
    // button at 6600. The 16 repeats kRows by hand: a row added to the table needs it changed too.
    MSFlexGrid1.Move(240, 540, width + 90, 16 * 270 + 90);
    Label2.Move(240, 5040, 6600, 300);
    cmdhelp.setStyle(vbButtonGraphical);
    cmdhelp.setHelpContextID(kHelpContext);
    cmdhelp.Move(6600, 540, 660, 480);
    cmdhelp.setPicture(FitToButton(ReviewHelpPicture(), cmdhelp));
    Command1.setCaption(QStringLiteral("Close"));
    Command1.setCancel(true);
    Command1.setDefault(true);
    Command1.Move(3000, 5520, 1335, 420);
    cmdhelp.Click.connect(this, &DlgClass::cmdhelp_Click);
    Command1.Click.connect(this, &DlgClass::Command1_Click);
}

void DlgClass::Form_Load() {
    CenterForm(*this);
    SetFormFont(*this);
    Label1.setCaption(QStringLiteral("Coding for Class"));
    MSFlexGrid1.setRows(kRows);
    MSFlexGrid1.setCols(kCols);
    for (int c = 0; c < kCols; ++c) {
        MSFlexGrid1.setColWidth(c, kColWidths[c]);
    }
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            MSFlexGrid1.setTextMatrix(r, c, QString::fromLatin1(kTable[r][c]));
        }
    }
    Label2.setCaption(QStringLiteral("Y=Exact Match;N=No Match;X=Unknown;XN=Unknown or No Match"));
}

void DlgClass::cmdhelp_Click() {
    ShowReviewHelp(kHelpContext);
}

} // namespace veltro

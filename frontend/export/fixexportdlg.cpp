/*
 * Lets the user pair fields of two fixed-width files row by row and passes the pairs to
 * mergeFWfile(). readRec() loads each file's layout into a combo box and, in step, into the hidden
 * MSHFlexGrid2. A click in MSHFlexGrid1 opens the combo box for that column, chooseField() copies
 * the chosen name with its start and length into the row, and OKButton_Click() reads the rows
 * back. The last row of MSHFlexGrid1 is kept for the next pair, so the finished pairs lie in rows
 * 1 to Rows() - 2.
 */
#include "frontend/export/fixexportdlg.h"

#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "frontend/export/check_grid.h"
#include "frontend/export/export_dialogs.h"
#include "frontend/mainwindow/frm_option.h"
#include "frontend/review/field_list.h"
#include "frontend/review/review_export.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_window.h"
#include "frontend/writers/fixed_width_writer.h"
#include "platform/forms/window_helpers.h"
#include "platform/text/program_paths.h"

namespace veltro::exports {

using namespace forms;

namespace {
constexpr double kRowHeight = 280;
// Indexed by file number: File 1's names are in column 2 of MSHFlexGrid1 and File 2's in column 5,
// each followed by start and length. Entry 0 only fills the unused place.
constexpr int kNameCol[] = {0, 2, 5};
} // namespace

fixexportdlg::fixexportdlg() : Form(QStringLiteral("fixexportdlg")) {
    setCaption(QStringLiteral("Export Fixed Width  File"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 8880, 7560);
    Frame1.Move(240, 120, 8280, 1680);
    Option2.setCaption(
        QStringLiteral("Export records in File 1 replaced with the specified variables in File 2"));
    Option2.Move(240, 240, 7800, 300);
    Option3.setCaption(
        QStringLiteral("Export records in File 2 replaced with the specified variables in File 1"));
    Option3.Move(240, 600, 7800, 300);
    Option4.setCaption(QStringLiteral("Export records in File 1"));
    Option4.Move(240, 960, 7800, 300);
    Option5.setCaption(QStringLiteral("Export records in File 2"));
    Option5.Move(240, 1320, 7800, 300);
    MSHFlexGrid1.Move(240, 1920, 8280, 3840);
    cmbfldlist.setVisible(false);
    cmbfldlist0.setVisible(false);
    MSHFlexGrid2.setVisible(false);
    Label1.setCaption(QStringLiteral("Export results to"));
    Label1.Move(240, 6000, 1800, 300);
    Text1.Move(2100, 5940, 5820, 360);
    Command1.setStyle(vbButtonGraphical);
    Command1.setPicture(ReviewOpenPicture());
    Command1.Move(7980, 5910, 540, 420);
    option1.setCaption(QStringLiteral("Options"));
    option1.Move(240, 6540, 1455, 420);
    OKButton.setCaption(QStringLiteral("Export"));
    OKButton.Move(5460, 6540, 1455, 420);
    CancelButton.setCaption(QStringLiteral("Close"));
    CancelButton.setCancel(true);
    CancelButton.Move(7065, 6540, 1455, 420);

    Option2.Click.connect(this, &fixexportdlg::Option2_Click);
    Option3.Click.connect(this, &fixexportdlg::Option3_Click);
    Option4.Click.connect(this, &fixexportdlg::Option4_Click);
    Option5.Click.connect(this, &fixexportdlg::Option5_Click);
    MSHFlexGrid1.Click.connect(this, &fixexportdlg::MSHFlexGrid1_Click);
    MSHFlexGrid1.KeyDown.connect(this, &fixexportdlg::MSHFlexGrid1_KeyDown);
    MSHFlexGrid1.Scroll.connect(this, &fixexportdlg::MSHFlexGrid1_Scroll);
    cmbfldlist.Click.connect(this, &fixexportdlg::cmbfldlist_Click);
    cmbfldlist0.Click.connect(this, &fixexportdlg::cmbfldlist0_Click);
    cmbfldlist.LostFocus.connect(this, &fixexportdlg::cmbfldlist_LostFocus);
    cmbfldlist0.LostFocus.connect(this, &fixexportdlg::cmbfldlist0_LostFocus);
    Command1.Click.connect(this, &fixexportdlg::Command1_Click);
    option1.Click.connect(this, &fixexportdlg::option1_Click);
    OKButton.Click.connect(this, &fixexportdlg::OKButton_Click);
    CancelButton.Click.connect(this, &fixexportdlg::CancelButton_Click);
}

void fixexportdlg::Form_Load() {
    CenterForm(*this);
    // Mode 1 goes with Option2, which is preselected here.
    exportMode = 1;
    Option2.setValue(true);
    // MSHFlexGrid2 has no header: its row 0 is the first field, so a combo box index can serve as
    // its row number.
    MSHFlexGrid2.setFixedRows(0);
    MSHFlexGrid2.setFixedCols(0);
    MSHFlexGrid2.setCols(6);
    MSHFlexGrid2.setRows(1);
    file1Path = gMatchSetting->DataSource();
    file2Path = gMatchSetting->DataSource0();
    MSHFlexGrid1.setRows(2);
    MSHFlexGrid1.setCols(8);
    MSHFlexGrid1.setFixedRows(1);
    MSHFlexGrid1.setFixedCols(1);
    MSHFlexGrid1.setRowHeight(1, kRowHeight);
    // Zero width hides a column. Starts and lengths are kept in hidden columns, and column 1
    // stands for the whole row: a click there highlights it, and Delete works only there.
    const double widths[] = {300, 0, 3800, 0, 0, 3800, 0, 0};
    for (int c = 0; c < 8; ++c) {
        MSHFlexGrid1.setColWidth(c, widths[c]);
    }
    readRec1();
    readRec2();
    SetFormFont(*this);
}

void fixexportdlg::readRec1() {
    readRec(1);
}

void fixexportdlg::readRec2() {
    readRec(2);
}

void fixexportdlg::readRec(int fileNo) {
    ComboBox& list = fileNo == 1 ? cmbfldlist : cmbfldlist0;
    const std::string& layout = fileNo == 1 ? gMatchSetting->recLayout() : gMatchSetting->RecLayout0();
    if (layout.empty()) {
        return;
    }
    // The type is forced on a copy, so gMatchSetting keeps its own value.
    MatchSetting settings = *gMatchSetting;
    // This dialog is offered for two record-layout files only; the layout is read as such.
    fileNo == 1 ? settings.datatype(2) : settings.dataType0(2);
    FieldList fields(FieldListOptions::FixedWidthExport(fileNo), settings);
    list.Clear();
    if (!fields.read()) {
        MsgBox(DisplayText(fields.message()), vbOKOnly + vbExclamation);
        return;
    }
    // File 1 fills columns 0 to 2 and File 2 columns 3 to 5 of the same rows. The grid only grows,
    // so a shorter second layout does not cut off the first: 5 fields, then 3, leaves 6 rows.
    const int base = fileNo == 1 ? 0 : 3;
    int r = 0;
    for (const FieldRow& row : fields.checkRows()) {
        list.AddItemBytes(row.name);
        if (r >= MSHFlexGrid2.Rows()) {
            MSHFlexGrid2.setRows(r + 1);
        }
        MSHFlexGrid2.setCellBytes(r, base, row.name);
        MSHFlexGrid2.setCellBytes(r, base + 1, row.start);
        MSHFlexGrid2.setCellBytes(r, base + 2, row.length);
        ++r;
    }
    if (r >= MSHFlexGrid2.Rows()) {
        MSHFlexGrid2.setRows(r + 1);
    }
    MSHFlexGrid1.setTextMatrix(0, kNameCol[fileNo],
                               fileNo == 1 ? QStringLiteral("Field Name (File 1)")
                                           : QStringLiteral("Field Name (File 2)"));
}

// Cell colours apply to the current cell, so the selection is moved to each name cell in turn and
// put back at the end.
void fixexportdlg::paintNames(int row, bool selected) {
    const int col = MSHFlexGrid1.Col();
    const int current = MSHFlexGrid1.Row();
    for (int c : {2, 5}) {
        MSHFlexGrid1.setRow(row);
        MSHFlexGrid1.setCol(c);
        MSHFlexGrid1.setCellBackColor(selected ? vbHighlight : vbWindowBackground);
        MSHFlexGrid1.setCellForeColor(selected ? vbHighlightText : vbButtonText);
    }
    MSHFlexGrid1.setRow(current);
    MSHFlexGrid1.setCol(col);
}

void fixexportdlg::MSHFlexGrid1_Click() {
    FlexGrid& g = MSHFlexGrid1;
    const int r = g.Row();
    const int c = g.Col();
    if (r < 1) {
        return;
    }
    // The bounds skip 0, which the Delete handler stores, and a number past the end of the grid.
    if (lastSelectedRow >= 1 && lastSelectedRow < g.Rows()) {
        paintNames(lastSelectedRow, false);
    }
    lastSelectedRow = static_cast<std::int16_t>(r);
    if (c == 2 || c == 5) {
        ComboBox& list = c == 2 ? cmbfldlist : cmbfldlist0;
        // Cell positions are relative to the grid, so the grid's own place is added to lay the
        // list over the cell.
        list.Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), list.Height());
        list.setVisible(true);
        list.ZOrder();
        list.SetFocus(); // a list that cannot take the focus is still shown
        list.setText(g.TextMatrix(r, c));
    } else if (c == 1) {
        paintNames(r, true);
    }
    g.setCol(c);
}

void fixexportdlg::chooseField(int fileNo) {
    FlexGrid& g = MSHFlexGrid1;
    ComboBox& list = fileNo == 1 ? cmbfldlist : cmbfldlist0;
    const int item = list.ListIndex();
    if (item < 0) {
        return;
    }
    const int col = kNameCol[fileNo];
    const std::string name = list.ListBytes(item);
    // A field can be used once per file: if a pair row already has the name, the choice is
    // dropped.
    for (int r = 1; r <= g.Rows() - 2; ++r) {
        if (g.CellBytes(r, col) == name) {
            return;
        }
    }
    const int row = g.Row();
    g.setCellBytes(row, col, name);
    const int from = fileNo == 1 ? 1 : 4;
    // Right only while the list keeps the order in which readRec() added its names. For File 2,
    // item 4 takes its start from row 4, column 4, and its length from column 5.
    g.setCellBytes(row, col + 1, MSHFlexGrid2.CellBytes(item, from));
    g.setCellBytes(row, col + 2, MSHFlexGrid2.CellBytes(item, from + 1));
    // A File 1 name chosen in the last row makes that row a pair and appends a blank one. Starting
    // from 2 rows, a choice in row 1 gives 3, so the range 1 to Rows() - 2 now covers row 1.
    if (row == g.Rows() - 1 && g.Col() == 2) {
        g.setRows(g.Rows() + 1);
        g.setRowHeight(g.Rows() - 1, kRowHeight);
    }
}

void fixexportdlg::MSHFlexGrid1_KeyDown(int& KeyCode, int /*Shift*/) {
    FlexGrid& g = MSHFlexGrid1;
    if (KeyCode != vbKeyDelete || g.Col() != 1 || g.Rows() < 3) {
        return;
    }
    const int r = g.Row();
    // With 5 rows, the pairs are in 1 to 3 and row 4 is the blank one. Deleting 2 brings the old 3
    // into its place, deleting 3 selects 2, and row 4 cannot be deleted.
    if (r >= 1 && r <= g.Rows() - 3) {
        g.RemoveItem(r);
    } else if (r == g.Rows() - 2) {
        g.RemoveItem(r);
        g.setRow(r - 1 >= 1 ? r - 1 : 1);
    } else {
        return;
    }
    // The remembered row is gone, so 0 keeps the click handler from repainting whichever row now
    // has its number. Column 1 then makes that handler highlight the current row.
    lastSelectedRow = 0;
    g.setCol(1);
    MSHFlexGrid1_Click();
}

// The lists were placed over a cell when it was clicked and would stay behind while the cells
// move.
void fixexportdlg::MSHFlexGrid1_Scroll() {
    cmbfldlist.setVisible(false);
    cmbfldlist0.setVisible(false);
}

void fixexportdlg::Command1_Click() {
    Text1.setText(AskOutputFile(Comdlg1, QStringLiteral("Create a fix width file")));
}

void fixexportdlg::option1_Click() {
    // The options dialog opens on its Export tab while an export dialog is loaded.
    veltro::forms::forms::get<frmOption>().Show(vbModal);
}

void fixexportdlg::OKButton_Click() {
    if (Text1.Text().isEmpty()) {
        return;
    }
    FlexGrid& g = MSHFlexGrid1;
    FixedWidthRequest request;
    request.fieldStarts1.clear();
    request.fieldLengths1.clear();
    request.fieldStarts2.clear();
    request.fieldLengths2.clear();
    // Stops at the first row that lacks a File 2 field or a position, before the merge starts.
    // With no pairs the loop does not run, each array holds just the closing 0, and the export
    // still goes on.
    for (int r = 1; r <= g.Rows() - 2; ++r) {
        if (g.TextMatrix(r, 5).isEmpty()) {
            MsgBox(QStringLiteral("Please choose the field of File 2 in row ") + QString::number(r) +
                       QLatin1Char('.'),
                   vbOKOnly + vbExclamation);
            return;
        }
        const auto s1 = GridPosition(g.CellBytes(r, 3)), l1 = GridPosition(g.CellBytes(r, 4));
        const auto s2 = GridPosition(g.CellBytes(r, 6)), l2 = GridPosition(g.CellBytes(r, 7));
        if (!s1 || !l1 || !s2 || !l2) {
            const int fileNo = !s1 || !l1 ? 1 : 2;
            MsgBox(QStringLiteral("The field ") + g.TextMatrix(r, kNameCol[fileNo]) +
                       QStringLiteral(" has no position in the description of File ") +
                       QString::number(fileNo) + QLatin1Char('.'),
                   vbOKOnly + vbExclamation);
            return;
        }
        request.fieldStarts1.push_back(*s1);
        request.fieldLengths1.push_back(*l1);
        request.fieldStarts2.push_back(*s2);
        request.fieldLengths2.push_back(*l2);
    }
    for (auto* list :
         {&request.fieldStarts1, &request.fieldLengths1, &request.fieldStarts2, &request.fieldLengths2}) {
        list->push_back(0);
    }
    DoEvents();
    Sleep(1000);
    SetScreenMousePointer(vbHourglass);
    outputPath = Text1.Bytes();
    const ReviewExport review{TheReview()};
    static_cast<SelectedPairs&>(request) = getSubset(review);
    request.file1Path = file1Path;
    request.file2Path = file2Path;
    request.outputPath = outputPath;
    request.exportMode = exportMode;
    const ExportOutcome outcome = mergeFWfile(request);
    SetScreenMousePointer(vbDefault);
    if (!ReportOutcome(outcome)) {
        return;
    }
    MsgBox(QStringLiteral("The result has been saved to ") + Text1.Text());
}

} // namespace veltro::exports

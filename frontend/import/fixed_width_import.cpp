/*
 * Lets the user describe the fields of a fixed-width data file in an editable grid, view the first
 * records cut by that description, and store both for the run. A record layout file fills the
 * grid; from there layoutItems feeds the saved layout file and the settings, while the preview
 * reads the cells directly. A single text box, placed over the current cell, does the editing, and
 * its text must be stored in the grid before anything checks or moves. The last grid row, marked
 * "*", waits for a new item. The role selects the settings, wording and configuration section
 * used.
 */
#include "frontend/import/fixed_width_import.h"

#include "frontend/core/config_file.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/text_helpers.h"
#include "frontend/core/unstored_values.h"
#include "frontend/import/column_naming.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"

#include <algorithm>
#include <filesystem>

namespace veltro {

using namespace forms;

namespace {

// Shown only for File 1, and only when the dialog loads with no stored layout; in the other cases
// the label keeps the text the constructor gave it.
const QString kInstructionFile1 = QStringLiteral(
    "Please fill in the record layout table and then click on View Data button. You must select "
    "'Date' under column 'Type' if the field is a date field.");
const QString kInstructionFile2 =
    QStringLiteral("Please fill in the record layout table and then click on View Data button");
// The caption of Label3 states this number in words of its own, so the two must be changed
// together.
constexpr int kPreviewRecords = 20;
// The width each preview column starts from before fillPreview fits it to the name and the values.
constexpr double kPreviewColWidth = 960;
// The fields a layout line may hold: importerFix keeps five, importerFix0 the 601 of its buffer.
constexpr int kFieldsFile1 = 5;
constexpr int kFieldsFile2 = 601;

// Picks the File 1 or File 2 wording. Anything other than File1 gets the second text, and both are
// read as Latin-1.
QString ForRole(ImportRole role, const char* file1, const char* file2) {
    return QString::fromLatin1(role == ImportRole::File1 ? file1 : file2);
}

} // namespace

// Three controls carry names that depend on the role, so they are built in the initialiser list,
// where ForRole can choose the name. The body sets captions, positions and tab order, then
// connects the handlers; the grid itself is shaped later, in Form_Load.
FixedWidthImportDialog::FixedWidthImportDialog(const QString& formName, Role role)
    : Form(formName), menuNAACCR12(menuNAACCR, ForRole(role, "menuNAACCR12", "manunaaccr12")),
      cmdOpenLayout(*this, ForRole(role, "Command1", "cmdOpenData")),
      comhelp(*this, ForRole(role, "comhelp7", "comhelp8")), role_(role) {
    setCaption(QStringLiteral("Data Import Form For Fixed Width File "));
    setBorderStyle(vbFixedDialog);
    // The same two numbers are used by comhelp_Click, so the form's help context and the Help
    // button lead to the same place.
    setHelpContextID(role == Role::File1 ? 7 : 8);
    Move(0, 0, 12600, 9180);

    menuFile.setCaption(QStringLiteral("File"));
    menuNAACCR.setCaption(
        ForRole(role, "Open NAACCR  Record Layout File", "Open NAACCR Record Layout File..."));
    menuNaaccr9.setCaption(QStringLiteral("Version 9"));
    menuNAACCR10.setCaption(QStringLiteral("Version 10"));
    menuNAACCR11.setCaption(QStringLiteral("Version 11"));
    menuNAACCR12.setCaption(QStringLiteral("Version 12"));
    menuOpen.setCaption(QStringLiteral("Open Record Layout File..."));
    menuNew.setCaption(ForRole(role, "New Record Layout ", "New Record Layout"));
    menuSave.setCaption(ForRole(role, "Save Record Layout ", "Save Record Layout"));
    menuSaveas.setCaption(QStringLiteral("Save Record Layout As..."));

    Label2.Move(240, 300, 1920, 300);
    Label2.setCaption(ForRole(role, "File 1", "File 2"));
    txtdatasetname.Move(2280, 240, 9960, 360);
    Label4.Move(240, 780, 1920, 300);
    Label4.setCaption(QStringLiteral("Record Layout File"));
    txtRecLayout.Move(2280, 720, 9360, 360);
    cmdOpenLayout.Move(11760, 690, 480, 420);
    cmdOpenLayout.setStyle(vbButtonGraphical);
    cmdOpenLayout.setPicture(OpenFilePicture());
    cmdOpenLayout.setToolTipText(QStringLiteral("Open Record Layout File"));
    Label1.Move(240, 1260, 12000, 540);
    Label1.setWordWrap(true);
    // Both roles start with the File 2 wording; Form_Load replaces it for File 1 when there is no
    // stored layout.
    Label1.setCaption(kInstructionFile2);

    MSFlexGrid1.Move(240, 1920, 5760, 6000);
    // The cell editor appears only when placeEditor puts it over a cell, so it starts hidden and
    // is no tab stop.
    txtgrid.setVisible(false);
    txtgrid.setTabStop(false);
    cmbType.setStyle(vbComboDropdownList);
    cmbType.AddItem(QStringLiteral("General text"));
    cmbType.AddItem(QStringLiteral("Date"));
    cmbType.setVisible(false);
    Label3.Move(6240, 1920, 6000, 300);
    Label3.setCaption(QStringLiteral("Only up to 20 records are displayed here"));
    MSFlexGrid2.Move(6240, 2280, 6000, 5640);
    // Without a fixed column, preview column j belongs to layout row j + 1: the first item is in
    // column 0 here and in row 1 of the layout grid.
    MSFlexGrid2.setFixedCols(0);

    cmdApply.Move(240, 8160, 1500, 450);
    cmdApply.setCaption(QStringLiteral("View Data"));
    cmdok.Move(8340, 8160, 1260, 450);
    cmdok.setCaption(QStringLiteral("OK"));
    cmdcancel.Move(9720, 8160, 1260, 450);
    cmdcancel.setCaption(QStringLiteral("Cancel"));
    comhelp.Move(11520, 8160, 720, 450);
    comhelp.setStyle(vbButtonGraphical);
    comhelp.setPicture(FitToButton(HelpPicture(), comhelp));
    comhelp.setToolTipText(QStringLiteral("Help"));

    int tab = 0;
    for (Control* c :
         std::initializer_list<Control*>{&txtdatasetname, &txtRecLayout, &cmdOpenLayout, &MSFlexGrid1,
                                         &txtgrid, &MSFlexGrid2, &cmdApply, &cmdok, &cmdcancel, &comhelp})
        c->setTabIndex(tab++);

    // The four version entries share one handler and differ only in the number they pass, from
    // which the layout path is made.
    menuNaaccr9.Click.connect([this] { menuNaaccr_Click(9); });
    menuNAACCR10.Click.connect([this] { menuNaaccr_Click(10); });
    menuNAACCR11.Click.connect([this] { menuNaaccr_Click(11); });
    menuNAACCR12.Click.connect([this] { menuNaaccr_Click(12); });
    menuOpen.Click.connect(this, &FixedWidthImportDialog::menuOpen_Click);
    menuNew.Click.connect(this, &FixedWidthImportDialog::menuNew_Click);
    menuSave.Click.connect(this, &FixedWidthImportDialog::menuSave_Click);
    menuSaveas.Click.connect(this, &FixedWidthImportDialog::menuSaveas_Click);
    // The button beside the path does exactly what the Open menu entry does.
    cmdOpenLayout.Click.connect(this, &FixedWidthImportDialog::menuOpen_Click);
    cmdApply.Click.connect(this, &FixedWidthImportDialog::cmdApply_Click);
    cmdok.Click.connect(this, &FixedWidthImportDialog::cmdok_Click);
    cmdcancel.Click.connect(this, &FixedWidthImportDialog::cmdcancel_Click);
    comhelp.Click.connect(this, &FixedWidthImportDialog::comhelp_Click);
    txtgrid.KeyDown.connect(this, &FixedWidthImportDialog::txtgrid_KeyDown);
    txtgrid.KeyPress.connect(this, &FixedWidthImportDialog::txtgrid_KeyPress);
    txtgrid.LostFocus.connect(this, &FixedWidthImportDialog::txtgrid_LostFocus);
    MSFlexGrid1.Click.connect(this, &FixedWidthImportDialog::MSFlexGrid1_Click);
    MSFlexGrid1.KeyDown.connect(this, &FixedWidthImportDialog::MSFlexGrid1_KeyDown);
    MSFlexGrid1.Scroll.connect(this, &FixedWidthImportDialog::MSFlexGrid1_Scroll);
}

// The layout grid is shaped before a stored layout is read, because ReadRecordLayoutFile only sets
// the row count and the cells and relies on the columns and headers being there.
void FixedWidthImportDialog::Form_Load() {
    CenterForm(*this);
    SetFormFont(*this);
    setFontName(QStringLiteral("Arial"));
    setFontSize(10);
    shapeLayoutGrid(QStringLiteral("Data Item"));
    emptyPreview();
    const MatchSetting& s = ImportSettings();
    if (role_ == Role::File1 && s.deduplicating())
        Label2.setCaption(QStringLiteral("Data File"));
    const std::string& layout = role_ == Role::File1 ? s.recLayout() : s.RecLayout0();
    if (!layout.empty()) {
        // ReadRecordLayoutFile takes its path from this box, so the box must be filled first. If
        // the file cannot be read, the box is emptied again.
        txtRecLayout.setBytes(layout);
        ReadRecordLayoutFile();
    } else if (role_ == Role::File1) {
        Label1.setCaption(kInstructionFile1);
    }
    // The data file comes from the configuration window, unlike the layout path, which comes from
    // the settings.
    txtdatasetname.setBytes(DataFileOfConfigurationWindow(role_));
}

void FixedWidthImportDialog::showMessage(const QString& text, int buttonsAndIcon) {
    MsgBox(text, buttonsAndIcon);
}

// Layout editor.

void FixedWidthImportDialog::shapeLayoutGrid(const QString& nameHeader) {
    // Leaves two rows: the header and the empty row for a new item. Whatever the grid held is
    // lost, so a caller that wants items in it fills them in afterwards.
    MSFlexGrid1.Clear();
    MSFlexGrid1.setFixedRows(1);
    MSFlexGrid1.setFixedCols(1);
    MSFlexGrid1.setRows(2);
    MSFlexGrid1.setCols(4);
    MSFlexGrid1.setColWidth(kMarkerCol, 400);
    MSFlexGrid1.setColWidth(kNameCol,
                            WidthToShow(MSFlexGrid1, role_ == Role::File1 ? 3000 : 2500, nameHeader));
    MSFlexGrid1.setColWidth(kStartCol, WidthToShow(MSFlexGrid1, 1200, QStringLiteral("Start Position")));
    MSFlexGrid1.setColWidth(kLengthCol, WidthToShow(MSFlexGrid1, 800, QStringLiteral("Length")));
    MSFlexGrid1.setRowHeight(0, 500);
    MSFlexGrid1.setTextMatrix(0, kNameCol, nameHeader);
    MSFlexGrid1.setTextMatrix(0, kStartCol, QStringLiteral("Start Position"));
    MSFlexGrid1.setTextMatrix(0, kLengthCol, QStringLiteral("Length"));
    // The "*" marks the row that is not yet an item. The code that adds rows moves it along so
    // that it stays on the last one.
    MSFlexGrid1.setTextMatrix(1, kMarkerCol, QStringLiteral("*"));
}

void FixedWidthImportDialog::emptyPreview() {
    // The fixed rows go first, since a grid cannot have more fixed rows than rows.
    MSFlexGrid2.setFixedRows(0);
    MSFlexGrid2.setRows(0);
}

// Returns the editor, both grids and the layout path to an empty state. Because the path is
// emptied too, callers set txtRecLayout after this call and not before.
void FixedWidthImportDialog::InitLayoutGrid() {
    if (role_ == Role::File2)
        Label1.setCaption(kInstructionFile2);
    txtRecLayout.setText(QString());
    hideEditor();
    // With no text left in the editor, a LostFocus that arrives after the grid is rebuilt stores
    // nothing into the new rows.
    txtgrid.setText(QString());
    editRow = 1;
    editCol = 1;
    if (role_ == Role::File1)
        cmbType.setVisible(false);
    shapeLayoutGrid(role_ == Role::File1 ? QStringLiteral("Data Item Name") : QStringLiteral("Data Item"));
    emptyPreview();
}

void FixedWidthImportDialog::hideEditor() {
    txtgrid.setVisible(false);
}

void FixedWidthImportDialog::storeEditor(int row, int col) {
    StoreCellEditor(txtgrid, MSFlexGrid1, row, col);
}

// Remembers which cell the editor was opened over. LostFocus may come when the grid's current cell
// has already changed, and it then stores by these two values.
void FixedWidthImportDialog::placeEditor() {
    editRow = MSFlexGrid1.Row();
    editCol = MSFlexGrid1.Col();
    PlaceCellEditor(MSFlexGrid1, txtgrid);
}

// Checks the current cell of the grid, not the editor, so the text must be stored first. A cell in
// the name column passes as it is. A position or length is written back as a plain number, so
// "007" becomes "7"; a number below 1 is also written back, but is then refused with the message.
bool FixedWidthImportDialog::isInt() {
    const int col = MSFlexGrid1.Col();
    if (col != kStartCol && col != kLengthCol)
        return true;
    try {
        const std::int32_t value = vb::CLng(MSFlexGrid1.CellBytes(MSFlexGrid1.Row(), MSFlexGrid1.Col()));
        MSFlexGrid1.setText(QString::number(value));
        if (value >= 1)
            return true;
    } catch (const vb::VbError&) {
    }
    showMessage(ForRole(role_, "please enter a positive integer", "Please enter a positive integer"));
    return false;
}

// Stores and checks the current cell, moves, and opens the editor on the new cell. 1 goes to the
// next cell, 2 left, 3 up, 4 down, 5 to the name of the next row; 0 and any value out of range
// only open the editor where the grid stands. When the check fails, the move is given up and the
// cell stays current.
void FixedWidthImportDialog::moveNextCell(std::int32_t direction) {
    if (direction < 0 || direction > 5)
        direction = 0;
    FlexGrid& g = MSFlexGrid1;
    const int lastRow = g.Rows() - 1;
    // The order matters: isInt reads the cell that storeEditor has just written.
    auto storeAndCheck = [&] {
        storeEditor(g.Row(), g.Col());
        return isInt();
    };
    const int row = g.Row(), col = g.Col();
    switch (direction) {
    case 1:
        if (!storeAndCheck())
            return;
        // The next cell after Length is the name in the row below, and after the last row it is
        // the name in row 1.
        if (col < kLengthCol) {
            g.setCol(col + 1);
        } else if (row < lastRow) {
            g.setRow(row + 1);
            g.setCol(kNameCol);
        } else {
            g.setRow(1);
            g.setCol(kNameCol);
        }
        break;
    case 2:
        if (!storeAndCheck())
            return;
        // Column 1 is the leftmost cell that can be edited; from there the editor opens again in
        // place and the marker column is never entered.
        if (col >= 2)
            g.setCol(col - 1);
        break;
    case 3:
        if (!storeAndCheck())
            return;
        // Row 1 is the topmost item, so the move up stops there and keeps out of the header.
        if (row >= 2)
            g.setRow(row - 1);
        break;
    case 4:
        if (!storeAndCheck())
            return;
        if (row < lastRow)
            g.setRow(row + 1);
        break;
    case 5:
        // The editor's text is stored in the current cell, so from here it goes to Length. A
        // caller must therefore pass 5 only when the editor stands on that column, as
        // txtgrid_KeyDown does.
        g.setCol(kLengthCol);
        if (!storeAndCheck())
            return;
        // With rows 0 to 4 and the editor on row 4, the grid grows to six rows, the "*" goes from
        // row 4 to row 5, and row 5 becomes current. If typing has already appended a row, the
        // item is no longer on the last row and nothing is added.
        if (row >= lastRow) {
            // The new-row row becomes a layout row and the appended row takes the marker, as typing does.
            g.setRows(g.Rows() + 1);
            g.setRowHeight(g.Rows() - 1, 280);
            g.setTextMatrix(row, kMarkerCol, QString());
            g.setTextMatrix(g.Rows() - 1, kMarkerCol, QStringLiteral("*"));
        }
        g.setRow(row + 1);
        g.setCol(kNameCol);
        break;
    default:
        break;
    }
    placeEditor();
}

// Turns keys pressed in the editor into moves over the grid. Setting KeyCode to 0 uses the key up,
// so the text box does not act on it as well; keys left alone, such as Left in the first column,
// keep their usual effect on the text.
void FixedWidthImportDialog::txtgrid_KeyDown(int& KeyCode, int Shift) {
    FlexGrid& g = MSFlexGrid1;
    const int row = g.Row(), col = g.Col();
    // Gives the focus back to the grid and sends it the key, so that paging and jumping are done
    // by the grid and not by the text box.
    auto toGrid = [&](const QString& keys) {
        hideEditor();
        g.SetFocus();
        if (!keys.isEmpty())
            SendKeys(keys, false, g.widget());
    };
    switch (KeyCode) {
    case vbKeyTab:
    case vbKeyReturn:
        KeyCode = 0;
        // Before the Length column the move is one cell to the right; on it, the item is complete
        // and the editor goes on to the next row, which is added if need be.
        moveNextCell(col < kLengthCol ? 1 : 5);
        break;
    case vbKeyLeft:
        if (col > 1) {
            KeyCode = 0;
            moveNextCell(2);
        }
        break;
    case vbKeyRight:
        if (col < kLengthCol) {
            KeyCode = 0;
            moveNextCell(1);
        }
        break;
    case vbKeyUp:
        KeyCode = 0;
        // Stored here as well because on row 1 there is no move, and so moveNextCell does not get
        // to store the text.
        storeEditor(row, col);
        if (row > 1)
            moveNextCell(3);
        break;
    case vbKeyDown:
        KeyCode = 0;
        storeEditor(row, col);
        if (row < g.Rows() - 1)
            moveNextCell(4);
        break;
    case vbKeyEscape:
        KeyCode = 0;
        toGrid(QString());
        break;
    case vbKeyPageDown:
        KeyCode = 0;
        toGrid(QStringLiteral("{PGDN}"));
        break;
    case vbKeyPageUp:
        KeyCode = 0;
        toGrid(QStringLiteral("{PGUP}"));
        break;
    case vbKeyHome:
    case vbKeyEnd:
        // Only with Ctrl do Home and End go to the grid; alone they move the caret within the
        // text.
        if (Shift & vbCtrlMask) {
            // Read before KeyCode is cleared, since both keys share this branch and are told apart
            // only by that value.
            const bool home = KeyCode == vbKeyHome;
            KeyCode = 0;
            toGrid(home ? QStringLiteral("^{HOME}") : QStringLiteral("^{END}"));
        }
        break;
    default:
        break;
    }
}

// Typing on the "*" row turns it into an item row and appends a new "*" row below. Codes up to 36
// do not count as typing here: the control characters, the blank and the characters ! " # $.
void FixedWidthImportDialog::txtgrid_KeyPress(int& KeyAscii) {
    FlexGrid& g = MSFlexGrid1;
    if (g.Row() != g.Rows() - 1 || KeyAscii <= 36)
        return;
    g.setTextMatrix(g.Row(), kMarkerCol, QString());
    g.setRows(g.Rows() + 1);
    g.setTextMatrix(g.Rows() - 1, kMarkerCol, QStringLiteral("*"));
}

void FixedWidthImportDialog::txtgrid_LostFocus() {
    // The remembered cell may no longer exist if the grid was rebuilt with fewer rows while the
    // editor was open, hence the bounds. An empty editor stores nothing on this path.
    if (!txtgrid.Text().isEmpty() && editRow < MSFlexGrid1.Rows() && editCol < MSFlexGrid1.Cols())
        storeEditor(editRow, editCol);
    hideEditor();
}

// A click on an item cell opens the editor there. A click on the marker of a row selects that row
// for the Delete key, while a click on the header only closes the editor.
void FixedWidthImportDialog::MSFlexGrid1_Click() {
    const int row = MSFlexGrid1.MouseRow(), col = MSFlexGrid1.MouseCol();
    if (row >= 1 && col >= 1) {
        moveNextCell(0);
        rowSelected = false;
    } else {
        hideEditor();
        rowSelected = col == kMarkerCol && row >= 1;
    }
}

void FixedWidthImportDialog::MSFlexGrid1_KeyDown(int& KeyCode, int) {
    FlexGrid& g = MSFlexGrid1;
    if (KeyCode == vbKeyDelete) {
        // Delete works only after a click on a row's marker, and not on the "*" row, which must
        // stay so that new items can be entered.
        if (rowSelected && g.TextMatrix(g.Row(), kMarkerCol) != QLatin1String("*"))
            g.RemoveItem(g.Row());
    } else if (KeyCode == 113) { // F2
        moveNextCell(0);
    }
}

void FixedWidthImportDialog::MSFlexGrid1_Scroll() {
    // The editor is a control of its own and does not scroll with the cells, so it would be left
    // standing over the wrong one.
    hideEditor();
}

// Checks in three passes: no empty cells, start positions of at least 1, then overlaps. The first
// two refuse the layout, while an overlap only asks. A layout without rows passes. cmdApply_Click
// relies on this before it fills the preview.
bool FixedWidthImportDialog::ValidateRecordLayout() {
    FlexGrid& g = MSFlexGrid1;
    const int rows = layoutRows();
    for (int r = 1; r <= rows; ++r) {
        for (int c = kNameCol; c <= kLengthCol; ++c) {
            if (g.TextMatrix(r, c).isEmpty()) {
                // The column number counts the marker column as column 1, so an empty name is
                // reported in column 2.
                showMessage(QStringLiteral("The cell at column %1 and row %2 is empty.").arg(c + 1).arg(r),
                            vbCritical);
                // Makes the empty cell current, so the user finds it at once.
                g.setCol(c);
                g.setRow(r);
                return false;
            }
        }
    }
    // A cell that does not convert and an end position out of range both arrive at the catch below
    // and give the same message.
    try {
        for (int r = 1; r <= rows; ++r) {
            if (vb::CLng(g.CellBytes(r, kStartCol)) < 1) {
                showMessage(QStringLiteral("Start Position should be greater than 0"), vbCritical);
                return false;
            }
        }
        std::vector<std::int32_t> start(static_cast<size_t>(rows)), end(start.size()), length(start.size());
        for (int r = 1; r <= rows; ++r) {
            const size_t i = static_cast<size_t>(r - 1);
            start[i] = vb::CLng(g.CellBytes(r, kStartCol));
            length[i] = vb::CLng(g.CellBytes(r, kLengthCol));
            // The last position is worked out in a wider type, because start plus length can
            // exceed 32 bits. A start of 5 with a length of 3 ends at 7.
            const long long last = static_cast<long long>(start[i]) + length[i] - 1;
            if (last > INT32_MAX || last < INT32_MIN)
                throw vb::VbError(vb::kOverflow);
            end[i] = static_cast<std::int32_t>(last);
        }
        // Two items overlap when they share a position; an item of no length has none.
        for (size_t i = 0; i < start.size(); ++i) {
            for (size_t k = i + 1; k < start.size(); ++k) {
                // Items at 1 to 10 and 10 to 12 share position 10 and are reported; items at 1 to
                // 10 and 11 to 12 are passed over, as 11 lies beyond 10.
                if (length[i] < 1 || length[k] < 1 || start[i] > end[k] || start[k] > end[i])
                    continue;
                const QString a = g.TextMatrix(static_cast<int>(i) + 1, kNameCol);
                const QString b = g.TextMatrix(static_cast<int>(k) + 1, kNameCol);
                const QString warning =
                    role_ == Role::File1 ? QStringLiteral("Positions of %1 and %2 are overlapped. ").arg(a, b)
                                         : QStringLiteral("Positions of %1 and %2 are overlapped").arg(a, b);
                // An overlap may be intended, so OK goes on to the next pair and Cancel gives the
                // layout up. Each overlapping pair is asked about separately.
                if (MsgBox(warning, vbOKCancel) == vbCancel)
                    return false;
            }
        }
    } catch (const vb::VbError&) {
        showMessage(QStringLiteral("Type mismatched!"), vbCritical);
        return false;
    }
    return true;
}

// Record layout files.

std::vector<RecordLayoutItem> FixedWidthImportDialog::layoutItems() const {
    // The cells are taken as bytes and are not checked here; the save and OK handlers refuse
    // commas before they come to this point.
    std::vector<RecordLayoutItem> items;
    for (int r = 1; r <= layoutRows(); ++r)
        items.push_back({MSFlexGrid1.CellBytes(r, kNameCol), MSFlexGrid1.CellBytes(r, kStartCol),
                         MSFlexGrid1.CellBytes(r, kLengthCol)});
    return items;
}

// Fills the grid from the file named in txtRecLayout. The items that were read are shown even when
// the read did not succeed; after that comes the message, and the path is emptied.
void FixedWidthImportDialog::ReadRecordLayoutFile() {
    const std::string path = txtRecLayout.Bytes();
    const RecordLayoutRead read =
        RecordLayoutFile::Read(path, role_ == Role::File1 ? kFieldsFile1 : kFieldsFile2);
    FlexGrid& g = MSFlexGrid1;
    const int n = static_cast<int>(read.items.size());
    // One row for the header, n for the items and one for the "*": three items give five rows,
    // with the "*" in row 4.
    g.setRows(n + 2);
    for (int r = 1; r <= n; ++r) {
        const RecordLayoutItem& item = read.items[static_cast<size_t>(r - 1)];
        g.setTextMatrix(r, kMarkerCol, QString());
        g.setCellBytes(r, kNameCol, item.name);
        g.setCellBytes(r, kStartCol, item.start);
        g.setCellBytes(r, kLengthCol, item.length);
    }
    g.setTextMatrix(n + 1, kMarkerCol, QStringLiteral("*"));
    if (read.ok())
        return;
    // The particular causes are tested first: something that is not a regular file stands at the
    // path, or a default layout is missing. Any other failure gets the general message.
    if (read.status == RecordLayoutRead::Status::NotFound && IsStoredPathNotRegularFile(path)) {
        showMessage(DisplayText(StoredPathNotRegularFileMessage(path, "record layout file")), vbExclamation);
    } else if (read.status == RecordLayoutRead::Status::NotFound && IsDefaultLayoutPath(path)) {
        const std::string name = std::filesystem::path(text::FileSystemPath(path)).filename().string();
        showMessage(DisplayText(MissingDefaultLayoutMessage(name)), vbExclamation);
    } else {
        showMessage(QStringLiteral("Record Layout File %1 does not exist").arg(txtRecLayout.Text()),
                    vbExclamation);
    }
    // With the path empty, Save and OK ask for a file name instead of writing to the one that
    // failed.
    txtRecLayout.setText(QString());
}

bool FixedWidthImportDialog::WriteRecordLayoutFile() {
    std::string reason;
    if (RecordLayoutFile::Write(txtRecLayout.Bytes(), layoutItems(), &reason))
        return true;
    // Both texts go in with one call of arg, so a "%1" or "%2" inside the path is not taken for a
    // place to fill.
    showMessage(QStringLiteral("Record Layout File %1 could not be written: %2")
                    .arg(txtRecLayout.Text(), DisplayText(reason)),
                vbExclamation);
    return false;
}

// InitLayoutGrid empties the path, so the default path can only be set after it.
void FixedWidthImportDialog::menuNaaccr_Click(int version) {
    InitLayoutGrid();
    txtRecLayout.setBytes(DefaultLayoutPath(version));
    hideEditor();
    ReadRecordLayoutFile();
}

void FixedWidthImportDialog::menuOpen_Click() {
    // For File 1 the grid is emptied before a file is chosen, so cancelling leaves it empty. For
    // File 2 this waits until there is a file name, and cancelling keeps the layout.
    if (role_ == Role::File1)
        InitLayoutGrid();
    Comdlg.DialogTitle = QStringLiteral("Open Record Layout File");
    Comdlg.Filter = QStringLiteral("(ALL Files)|*.*");
    Comdlg.FilterIndex = 1;
    Comdlg.InitDir = DisplayText(text::ProgramFolder());
    Comdlg.FileName.clear();
    // Makes a cancelled choice arrive as a VbError, which the catch treats as nothing chosen.
    Comdlg.CancelError = true;
    try {
        Comdlg.ShowOpen();
    } catch (const vb::VbError&) {
        return;
    }
    if (Comdlg.FileName.isEmpty())
        return;
    if (role_ == Role::File2)
        InitLayoutGrid();
    txtRecLayout.setText(Comdlg.FileName);
    hideEditor();
    if (role_ == Role::File1)
        cmbType.setVisible(false);
    ReadRecordLayoutFile();
}

void FixedWidthImportDialog::menuNew_Click() {
    InitLayoutGrid();
}

// Returns true only when a name was chosen and now stands in txtRecLayout; otherwise the box keeps
// what it held. It writes nothing and does not look at whether the path is protected, which is
// left to the callers.
bool FixedWidthImportDialog::askLayoutPath() {
    Comdlg.DialogTitle = QStringLiteral("Save Record Layout File");
    Comdlg.Filter = QStringLiteral("(ALL Files)|*.*");
    Comdlg.FilterIndex = 1;
    Comdlg.InitDir = DisplayText(text::ProgramFolder());
    Comdlg.FileName.clear();
    Comdlg.CancelError = true;
    try {
        Comdlg.ShowSave();
    } catch (const vb::VbError&) {
        return false;
    }
    if (Comdlg.FileName.isEmpty())
        return false;
    txtRecLayout.setText(Comdlg.FileName);
    return true;
}

void FixedWidthImportDialog::cannotOverwrite() {
    showMessage(QStringLiteral("You cannot overwrite ") + txtRecLayout.Text());
}

// Writes to the known path without asking. A protected path is refused and leads on to Save As;
// without a path the user is asked for one, and a protected choice is then refused with no second
// question.
void FixedWidthImportDialog::menuSave_Click() {
    if (refuseComma())
        return;
    if (!txtRecLayout.Text().isEmpty()) {
        if (IsProtectedLayoutPath(txtRecLayout.Bytes())) {
            cannotOverwrite();
            menuSaveas_Click();
        } else {
            WriteRecordLayoutFile();
        }
        return;
    }
    if (!askLayoutPath())
        return;
    if (IsProtectedLayoutPath(txtRecLayout.Bytes()))
        cannotOverwrite();
    else
        WriteRecordLayoutFile();
}

void FixedWidthImportDialog::menuSaveas_Click() {
    if (refuseComma())
        return;
    if (!askLayoutPath())
        return;
    if (IsProtectedLayoutPath(txtRecLayout.Bytes()))
        cannotOverwrite();
    else
        WriteRecordLayoutFile();
}

// Makes sure that OK has a layout file to name in the settings. A false result makes cmdok_Click
// stop, with the dialog still open and no settings changed.
bool FixedWidthImportDialog::saveForOk() {
    if (txtRecLayout.Text().isEmpty() && !askLayoutPath())
        return false;
    // Written under a name the configuration file could not keep, the layout would be no layout of the run.
    if (RefuseUnstoredPath(txtRecLayout, fileSection(), "Record Layout File",
                           "The name of the record layout file", Label4.Caption()))
        return false;
    // A protected default is used as it is.
    if (IsProtectedLayoutPath(txtRecLayout.Bytes()))
        return true;
    return WriteRecordLayoutFile();
}

// The dialog.

void FixedWidthImportDialog::cmdApply_Click() {
    if (!ValidateRecordLayout())
        return;
    // Only a notice: the preview still follows, with the first kMaxPreviewItems items.
    if (layoutRows() > kMaxPreviewItems)
        showMessage(QStringLiteral("Only up to %1 variables to be viewed!").arg(kMaxPreviewItems),
                    vbExclamation);
    fillPreview();
}

void FixedWidthImportDialog::fillPreview() {
    const int n = std::min(layoutRows(), kMaxPreviewItems);
    std::vector<std::int32_t> starts(kMaxPreviewItems + 1), lengths(kMaxPreviewItems + 1);
    std::vector<std::string> fields(kMaxPreviewItems + 1);
    FlexGrid& p = MSFlexGrid2;
    text::LineReader in(text::LineEnds::Data);
    try {
        // All the numbers are converted before the preview is touched, so a cell that fails to
        // convert leaves the earlier preview standing.
        for (int i = 0; i < n; ++i) {
            starts[static_cast<size_t>(i)] = vb::CLng(MSFlexGrid1.CellBytes(i + 1, kStartCol));
            lengths[static_cast<size_t>(i)] = vb::CLng(MSFlexGrid1.CellBytes(i + 1, kLengthCol));
        }
        // Cutting back to two rows drops the records of an earlier preview. The fixed row is taken
        // away first and set again once there is a second row, because a grid needs at least one
        // row that is not fixed.
        p.setFixedRows(0);
        p.setRows(2);
        p.setFixedRows(1);
        p.setCols(n);
        for (int j = 0; j < n; ++j) {
            const QString name = MSFlexGrid1.TextMatrix(j + 1, kNameCol);
            // The column is fitted to a sample of zeros as long as the field, up to 40: a length
            // of 3 gives "000", a length of 200 gives 40 zeros.
            const int shown = std::clamp(lengths[static_cast<size_t>(j)], 0, 40);
            p.setCellBytes(0, j, MSFlexGrid1.CellBytes(j + 1, kNameCol));
            p.setColWidth(
                j, WidthToShow(p, WidthToShow(p, kPreviewColWidth, name), QString(shown, QLatin1Char('0'))));
            // Raw text, read from the left: a column the scroll bar cuts still shows how its values begin.
            p.setColAlignment(j, flexAlignLeftCenter);
        }
        OpenPreviewFile(in, txtdatasetname.Bytes());
        std::string line;
        // The count is tested before the read, so no record beyond the last one shown is fetched.
        for (int r = 1; r <= kPreviewRecords && in.ReadLine(line); ++r) {
            SplitFixedWidth(line, n, starts, lengths, fields);
            // Row 1 is there from the start; from the second record on, the grid grows by one row
            // for each record, so a short file leaves no empty rows at the end.
            if (r >= p.Rows())
                p.setRows(r + 1);
            for (int j = 0; j < n; ++j) {
                // Capitals are wider than digits: the column widens to show each value whole.
                p.setCellBytes(r, j, fields[static_cast<size_t>(j)]);
                WidenToShow(p, j, p.TextMatrix(r, j));
            }
        }
        // ReadLine also ends the loop on an error, so the cause is looked up afterwards. The
        // records read up to then stay in the preview.
        if (in.Failed())
            throw vb::VbError(vb::kDeviceIoError);
        if (in.TooLong())
            throw PreviewLineTooLong(txtdatasetname.Bytes());
    } catch (const vb::VbError& e) {
        showMessage(DisplayText(e.description()));
    }
}

void FixedWidthImportDialog::cmdok_Click() {
    // The dialog unloads itself on the way; it must outlive this handler.
    EventScope alive(*this);
    // Every refusal comes before the settings are touched, and the layout file is written only
    // after the data file name and the cells have passed.
    if (RefuseNotRegularFile(txtdatasetname.Bytes()))
        return;
    if (RefuseUnstoredPath(txtdatasetname, fileSection(), "File Name", "The name of the data file",
                           Label2.Caption()))
        return;
    if (refuseComma() || refuseUnstoredCell())
        return;
    if (!saveForOk())
        return;
    ApplyConfigurationWindow();
    // The three lists run in parallel, one entry per item: items at 1 and 11 with lengths 10 and 5
    // give begins "1,11" and lengths "10,5". A comma inside a cell would shift the entries, which
    // is why refuseComma comes first.
    std::string items, lengths, begins;
    bool first = true;
    for (const RecordLayoutItem& item : layoutItems()) {
        // A flag decides on the separator, not whether the list is still empty: an empty first
        // name followed by "B" gives ",B" and keeps its place in the list.
        if (!first) {
            items += ',';
            lengths += ',';
            begins += ',';
        }
        first = false;
        items += item.name;
        lengths += item.length;
        begins += item.start;
    }
    MatchSetting& s = ImportSettings();
    const std::string layout = txtRecLayout.Bytes();
    const std::string data = txtdatasetname.Bytes();
    if (role_ == Role::File1) {
        s.startrow(1);
        s.recLayout(layout);
        s.dataItems(items);
        s.fldlens(lengths);
        s.fldbegin(begins);
        s.datatype(2);
        s.DataSource(data);
    } else {
        s.startrow0(1);
        s.RecLayout0(layout);
        s.dataItems0(items);
        s.fldlens0(lengths);
        s.fldbegin0(begins);
        // A second file means a linkage, so deduplication is switched off here.
        s.deduplicating(vb::kFalse);
        s.dataType0(2);
        s.DataSource0(data);
    }
    Unload();
    // The linkage window is unloaded once pending window messages have run.
    if (role_ == Role::File2 || !s.deduplicating())
        DoEvents();
    ReturnToConfigurationWindow(role_);
}

// Returns true when a cell was refused, and the caller must then stop. Only the first comma found,
// row by row, is reported.
bool FixedWidthImportDialog::refuseComma() {
    for (int row = 1; row <= layoutRows(); ++row) {
        for (int col = kNameCol; col <= kLengthCol; ++col) {
            const QString cell = MSFlexGrid1.TextMatrix(row, col);
            if (!cell.contains(QLatin1Char(',')))
                continue;
            // One pass of arg: a "%" typed into the cell stays as typed.
            const QString rowText = QString::number(row);
            return refuseCell(
                row, col,
                col == kNameCol
                    ? QStringLiteral("The name %1 in row %2 %3: please give the item another name.")
                          .arg(cell, rowText, kCommaInNameReason)
                : col == kStartCol
                    ? QStringLiteral("The start position %1 in row %2 holds a comma, which "
                                     "separates the start positions of the data items: please "
                                     "enter a positive integer.")
                          .arg(cell, rowText)
                    : QStringLiteral("The length %1 in row %2 holds a comma, which separates the "
                                     "lengths of the data items: please enter a positive integer.")
                          .arg(cell, rowText));
        }
    }
    return false;
}

// Tests each column as the whole list that would be stored, names first, then start positions,
// then lengths. It returns true after reporting the first entry that cannot be kept.
bool FixedWidthImportDialog::refuseUnstoredCell() {
    const std::string_view section = role_ == Role::File1 ? "Fields" : "Client Fields";
    // Each column is a list the configuration file keeps under a key of its own.
    static const struct {
        int col;
        // A pointer to the member lets one loop read whichever part of the item belongs to the
        // column.
        std::string RecordLayoutItem::*cell;
        std::string_view key;
        const char* item;
        const char* list;
        const char* fixLength;
        const char* fix;
    } kColumns[] = {
        {kNameCol, &RecordLayoutItem::name, kDataItemsKey, "name", "names",
         "please give the item a shorter name.", "please give the item another name."},
        {kStartCol, &RecordLayoutItem::start, "Field Start", "start position", "start positions",
         "please enter a positive integer.", "please enter a positive integer."},
        {kLengthCol, &RecordLayoutItem::length, "Field Length", "length", "lengths",
         "please enter a positive integer.", "please enter a positive integer."},
    };
    const std::vector<RecordLayoutItem> items = layoutItems();
    for (const auto& c : kColumns) {
        std::vector<std::string> cells;
        for (const RecordLayoutItem& item : items)
            cells.push_back(item.*c.cell);
        RefusedValue refused;
        // The index counts from 0 and is negative when the whole list can be kept; index 2 is
        // therefore reported as row 3.
        const int i = FirstUnstoredItem(section, c.key, cells, &refused);
        if (i < 0)
            continue;
        // The cell's text itself is not shown: it could show broken over lines, or cut.
        std::string item = "the ";
        item += c.item;
        item += " in row ";
        item += std::to_string(i + 1);
        std::string list = "the ";
        list += c.list;
        list += " of the data items";
        return refuseCell(i + 1, c.col,
                          QString::fromStdString(UnstoredItemText(item, list, cells[static_cast<size_t>(i)],
                                                                  refused, c.fixLength, c.fix)));
    }
    return false;
}

// The section that holds the file paths; the lists of fields go to other sections, named in
// refuseUnstoredCell.
std::string_view FixedWidthImportDialog::fileSection() const {
    return role_ == Role::File1 ? "Fixed Width" : "Client";
}

// The result is true in every case, so that a check can report a cell and return "refused" in one
// statement. The cell is made current after the message closes.
bool FixedWidthImportDialog::refuseCell(int row, int col, const QString& message) {
    showMessage(message, vbCritical);
    MSFlexGrid1.setRow(row);
    MSFlexGrid1.setCol(col);
    return true;
}

void FixedWidthImportDialog::cmdcancel_Click() {
    // The settings stay as they were, because only cmdok_Click writes them. A layout file already
    // saved from the menu remains.
    Unload();
}

void FixedWidthImportDialog::comhelp_Click() {
    ShowUsersGuide(role_ == Role::File1 ? 7 : 8);
}

} // namespace veltro

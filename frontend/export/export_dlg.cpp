/*
 * Collects the choices for one merged delimited export and passes them to mergeFile(). Form_Load()
 * takes the two paths and file types from gMatchSetting and fills one grid per file. Ticks in the
 * grids and the order of List1 are separate records joined by entry names such as "Name_File1": a
 * tick adds or removes an entry, and cmdexport_Click() combines both into a MergeRequest. Work
 * common to both files takes a file number, 1 or 2. Paths, types and the last export's choices
 * outlast the window in DelimitedExportState, while the tick flags belong to the dialog.
 */
#include "frontend/export/export_dlg.h"

#include "frontend/core/config_file.h"
#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/text_helpers.h"
#include "frontend/export/check_grid.h"
#include "frontend/export/export_dialogs.h"
#include "frontend/mainwindow/frm_option.h"
#include "frontend/review/field_list.h"
#include "frontend/review/review_export.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_window.h"
#include "frontend/writers/merged_writer.h"
#include "platform/forms/pictures.h"
#include "platform/forms/window_helpers.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>
#include <array>
#include <optional>

namespace veltro::exports {

using namespace forms;

namespace {

// Types 0 to 2 find a field by start and length; 3 is delimited. A type outside 0 to 3 is neither,
// and cmdexport_Click() then keeps the layout mode already stored.
bool FixedWidth(std::int16_t type) {
    return type >= 0 && type <= 2;
}

} // namespace

DelimitedExportState& TheDelimitedExportState() {
    static DelimitedExportState state;
    return state;
}

// The suffix keeps fields of the same name in both files apart: "Sex" gives "Sex_File1" and
// "Sex_File2". Two fields of one file with the same name still share one entry.
std::string ExportEntryName(const std::string& name, int file) {
    return name + (file == 1 ? "_File1" : "_File2");
}

ExportDlg::ExportDlg() : Form(QStringLiteral("ExportDlg")) {
    setCaption(QStringLiteral("Export Delimited File"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 11520, 7680);
    file.setCaption(QStringLiteral("File"));
    open.setCaption(QStringLiteral("Open ..."));
    Save.setCaption(QStringLiteral("Save"));
    Saveas.setCaption(QStringLiteral("Save As ..."));

    Label1.setCaption(QStringLiteral("File 1"));
    Label1.Move(240, 240, 720, 300);
    reclay1.setLocked(true);
    reclay1.Move(1020, 180, 9480, 360);
    cmdopen1.setStyle(vbButtonGraphical);
    cmdopen1.setPicture(ReviewOpenPicture());
    cmdopen1.Move(10620, 150, 540, 420);
    Label2.setCaption(QStringLiteral("File 2"));
    Label2.Move(240, 720, 720, 300);
    reclay2.setLocked(true);
    reclay2.Move(1020, 660, 9480, 360);
    cmdopen2.setStyle(vbButtonGraphical);
    cmdopen2.setPicture(ReviewOpenPicture());
    cmdopen2.Move(10620, 630, 540, 420);

    Label4.setCaption(QStringLiteral("Select fields for export"));
    Label4.Move(240, 1200, 2520, 300);
    Check1.setCaption(QStringLiteral("All"));
    Check1.Move(2880, 1170, 780, 360);
    MSFlexGrid1.Move(240, 1560, 3780, 4440);
    Label3.setCaption(QStringLiteral("Exported Fields"));
    Label3.Move(4200, 1200, 2520, 300);
    List1.Move(4200, 1560, 2580, 4440);
    cmdUP.setStyle(vbButtonGraphical);
    cmdUP.setPicture(QApplication::style()->standardPixmap(QStyle::SP_ArrowUp));
    cmdUP.Move(6840, 2520, 420, 600);
    cmdDOWN.setStyle(vbButtonGraphical);
    cmdDOWN.setPicture(QApplication::style()->standardPixmap(QStyle::SP_ArrowDown));
    cmdDOWN.Move(6840, 3300, 420, 600);
    Label5.setCaption(QStringLiteral("Select fields for export"));
    Label5.Move(7440, 1200, 2520, 300);
    Check2.setCaption(QStringLiteral("All"));
    Check2.Move(10080, 1170, 780, 360);
    MSFlexGrid2.Move(7440, 1560, 3720, 4440);

    Label6.setCaption(QStringLiteral("Export merged records to "));
    Label6.Move(240, 6240, 2400, 300);
    Text1.Move(2700, 6180, 7800, 360);
    Command1.setStyle(vbButtonGraphical);
    Command1.setPicture(ReviewOpenPicture());
    Command1.Move(10620, 6150, 540, 420);
    cmdadv.setCaption(QStringLiteral("Options..."));
    cmdadv.Move(240, 6780, 1500, 420);
    comhelp.setStyle(vbButtonGraphical);
    comhelp.Move(1860, 6750, 660, 480);
    comhelp.setPicture(FitToButton(ReviewHelpPicture(), comhelp));
    cmdexport.setCaption(QStringLiteral("Export"));
    cmdexport.Move(8100, 6780, 1455, 420);
    cmdcancel.setCaption(QStringLiteral("Close"));
    cmdcancel.setCancel(true);
    cmdcancel.Move(9705, 6780, 1455, 420);

    // The fixed counts drop to 0 while the size changes, then return to 1. Other methods rely on
    // the five columns: tick() answers to column 1, names are read from column 2, and
    // SortGridByColumn() copies cells 0 to 4.
    for (FlexGrid* g : {&MSFlexGrid1, &MSFlexGrid2}) {
        g->setFixedRows(0);
        g->setFixedCols(0);
        g->setRows(1);
        g->setCols(5);
        g->setFixedRows(1);
        g->setFixedCols(1);
    }

    MSFlexGrid1.Click.connect(this, &ExportDlg::MSFlexGrid1_Click);
    MSFlexGrid2.Click.connect(this, &ExportDlg::MSFlexGrid2_Click);
    MSFlexGrid2.MouseUp.connect(this, &ExportDlg::MSFlexGrid2_MouseUp);
    Check1.Click.connect(this, &ExportDlg::Check1_Click);
    Check2.Click.connect(this, &ExportDlg::Check2_Click);
    cmdUP.Click.connect(this, &ExportDlg::cmdUP_Click);
    cmdDOWN.Click.connect(this, &ExportDlg::cmdDOWN_Click);
    cmdopen1.Click.connect(this, &ExportDlg::cmdopen1_Click);
    cmdopen2.Click.connect(this, &ExportDlg::cmdopen2_Click);
    Command1.Click.connect(this, &ExportDlg::Command1_Click);
    cmdadv.Click.connect(this, &ExportDlg::cmdadv_Click);
    cmdexport.Click.connect(this, &ExportDlg::cmdexport_Click);
    cmdcancel.Click.connect(this, &ExportDlg::cmdcancel_Click);
    comhelp.Click.connect(this, &ExportDlg::comhelp_Click);
    open.Click.connect(this, &ExportDlg::open_Click);
    Save.Click.connect(this, &ExportDlg::Save_Click);
    Saveas.Click.connect(this, &ExportDlg::Saveas_Click);
    txtgrid1.KeyDown.connect(this, &ExportDlg::txtgrid1_KeyDown);
    txtgrid1.LostFocus.connect(this, &ExportDlg::txtgrid1_LostFocus);
    txtgrid2.KeyDown.connect(this, &ExportDlg::txtgrid2_KeyDown);
    txtgrid2.LostFocus.connect(this, &ExportDlg::txtgrid2_LostFocus);
    editor1_.written = [this](int row, int col) { cellWritten(1, row, col); };
    editor2_.written = [this](int row, int col) { cellWritten(2, row, col); };
}

// A type is taken over only when it is 0 to 3 for File 1, or 2 or 3 for File 2. Otherwise the
// state keeps the type it had, from its default 0 or an earlier showing.
void ExportDlg::Form_Load() {
    DelimitedExportState& s = TheDelimitedExportState();
    s.configPath = LoadReviewConfiguration(*this);
    const MatchSetting& m = *gMatchSetting;
    if (m.datatype() >= 0 && m.datatype() <= 3) {
        s.fileType1 = static_cast<std::int16_t>(m.datatype());
        if (m.datatype() == 3) {
            s.delim1 = static_cast<std::int16_t>(m.delimiter());
        }
    }
    if (m.dataType0() == 2 || m.dataType0() == 3) {
        s.fileType2 = static_cast<std::int16_t>(m.dataType0());
        if (m.dataType0() == 3) {
            s.delim2 = static_cast<std::int16_t>(m.Delimiter0());
        }
    }
    s.dataFile1 = m.DataSource();
    s.dataFile2 = m.DataSource0();
    reclay1.setBytes(s.dataFile1);
    reclay2.setBytes(s.dataFile2);
    // The grids come last because readRec() picks its source of rows by the types stored above.
    readRec1();
    readRec2();
}

void ExportDlg::readRec1() {
    readRec(1);
}

void ExportDlg::readRec2() {
    readRec(2);
}

// The type decides where the rows come from: the item list for 0 and 1, the record layout for 2,
// the delimited file's fields for 3. Any other type returns with the flags untouched.
void ExportDlg::readRec(int fileNo) {
    DelimitedExportState& s = TheDelimitedExportState();
    FlexGrid& g = grid(fileNo);
    const std::int16_t type = fileNo == 1 ? s.fileType1 : s.fileType2;
    std::string& layoutFile = fileNo == 1 ? s.layoutFile1 : s.layoutFile2;
    ShapeCheckGrid(g, 2500);
    if (type < 0 || type > 3) {
        return;
    }

    // The type is changed on a copy, so gMatchSetting keeps its own value.
    MatchSetting settings = *gMatchSetting;
    // The list reads the type of the file as this dialog last set it.
    if (fileNo == 1) {
        settings.datatype(type);
    } else {
        settings.dataType0(type);
    }
    FieldList list(FieldListOptions::DelimitedExport(fileNo), settings);
    if (!list.read()) {
        MsgBox(DisplayText(list.message()), vbOKOnly + vbExclamation);
        // Only the spare flag is left. tick() needs a row number below the flag count, so with a
        // count of 1 no row can be ticked after a failed read.
        flags(fileNo).assign(1, 0);
        return;
    }
    std::vector<CheckRow> rows;
    if (type == 0 || type == 1) {
        layoutFile = text::ReadablePath(list.listPath());
        for (const ItemRow& item : list.itemRows()) {
            rows.push_back({item.item, item.name, item.start, item.length});
        }
        g.setTextMatrix(0, 2, QStringLiteral("Data Item Name"));
        g.setTextMatrix(0, 0, QStringLiteral("Data Item"));
    } else if (type == 2) {
        if ((fileNo == 1 ? settings.recLayout() : settings.RecLayout0()).empty()) {
            return; // no layout named: no rows, no header
        }
        layoutFile = list.listPath();
        rows = LayoutCheckRows(list);
        g.setTextMatrix(0, 2, QStringLiteral("Field Name"));
    } else {
        layoutFile.clear();
        rows = DelimitedCheckRows(list);
        g.setRowHeight(0, 280);
        g.setTextMatrix(0, 0, QStringLiteral("Field"));
        g.setTextMatrix(0, 2, QStringLiteral("Field Name"));
    }
    FillCheckRows(g, rows, flags(fileNo));
}

void ExportDlg::setTicked(int fileNo, int row, bool on) {
    ShowTick(grid(fileNo), row, on, flags(fileNo));
}

// A row without a name counts as listed, so tick(), tickAll() and cellWritten() do not add it.
// Otherwise a blank cell would put a bare "_File1" into the export list.
bool ExportDlg::isListed(int fileNo, int row) const {
    const FlexGrid& g = fileNo == 1 ? MSFlexGrid1 : MSFlexGrid2;
    const std::string name = g.CellBytes(row, 2);
    if (name.empty()) {
        return true;
    }
    const std::string entry = ExportEntryName(name, fileNo);
    for (int i = 0; i < List1.ListCount(); ++i) {
        if (List1.ListBytes(i) == entry) {
            return true;
        }
    }
    return false;
}

void ExportDlg::removeListEntry(const std::string& entry) {
    for (int i = 0; i < List1.ListCount(); ++i) {
        if (List1.ListBytes(i) == entry) {
            List1.RemoveItem(i);
            return;
        }
    }
}

// Entries are tied to rows by name, so a name edited in a grid can leave its old entry behind.
// This drops the entries that no row of either grid bears; it looks at names only, not at flags.
void ExportDlg::dropStaleEntries() {
    // Runs from the end because removing an entry shifts the later ones, which have already been
    // checked.
    for (int i = List1.ListCount() - 1; i >= 0; --i) {
        const std::string entry = List1.ListBytes(i);
        bool named = false;
        for (int fileNo = 1; fileNo <= 2 && !named; ++fileNo) {
            const FlexGrid& g = grid(fileNo);
            for (int r = 1; r < g.Rows() && !named; ++r) {
                named = ExportEntryName(g.CellBytes(r, 2), fileNo) == entry;
            }
        }
        if (!named) {
            List1.RemoveItem(i);
        }
    }
}

// Toggles the current row's field if the current cell is in column 1. With 4 flags, rows 1 to 3
// pass the test and the spare flag is not reached. Ticking appends an entry to List1 unless it is
// already there; unticking removes it.
void ExportDlg::tick(int fileNo) {
    FlexGrid& g = grid(fileNo);
    const int r = g.Row();
    if (g.Col() != 1 || r < 1 || static_cast<size_t>(r) >= flags(fileNo).size()) {
        return;
    }
    dropStaleEntries();
    // Moves the current cell off column 1, so another call does nothing until a cell there is
    // chosen again.
    g.setCol(0);
    const std::string entry = ExportEntryName(g.CellBytes(r, 2), fileNo);
    if (flags(fileNo)[static_cast<size_t>(r) - 1] == 0) {
        const bool listed = isListed(fileNo, r);
        setTicked(fileNo, r, true);
        if (!listed) {
            List1.AddItemBytes(entry);
        }
    } else {
        setTicked(fileNo, r, false);
        removeListEntry(entry);
    }
    g.setRow(r);
}

// Acts only when the box is checked; clearing it leaves ticks and list as they are. Rows already
// listed are passed over, so a second use adds nothing twice, and rows without a name are passed
// over too.
void ExportDlg::tickAll(int fileNo) {
    const CheckBox& box = fileNo == 1 ? Check1 : Check2;
    if (box.Value() != vbChecked) {
        return;
    }
    FlexGrid& g = grid(fileNo);
    for (int r = 1; r < g.Rows() && static_cast<size_t>(r) < flags(fileNo).size(); ++r) {
        if (!isListed(fileNo, r)) {
            setTicked(fileNo, r, true);
            List1.AddItemBytes(ExportEntryName(g.CellBytes(r, 2), fileNo));
        }
    }
}

// The order of List1 is what SetExportOrder() receives at export, so moving an entry needs no
// change to grids or flags.
void ExportDlg::cmdUP_Click() {
    MoveListEntry(List1, -1);
}

void ExportDlg::cmdDOWN_Click() {
    MoveListEntry(List1, 1);
}

void ExportDlg::MSFlexGrid2_MouseUp(int /*Button*/, int /*Shift*/, double /*X*/, double /*Y*/) {
    if (MSFlexGrid2.MouseRow() == 0) {
        SortGridByColumn(MSFlexGrid2.MouseCol());
    }
}

// Needs at least two field rows and enough flags to cover the grid. List1 is not touched: its
// entries refer to fields by name, so they still match after the rows move.
void ExportDlg::SortGridByColumn(int col) {
    FlexGrid& g = MSFlexGrid2;
    if (col < 0 || col >= g.Cols() || g.Rows() < 3 || fieldFlags2.size() < static_cast<size_t>(g.Rows())) {
        return;
    }
    // Sorted by the cells' text; each cell keeps the bytes it stands for.
    struct Row {
        QString key;
        // Five is the column count set in the constructor; this size and both copy loops must
        // change with it.
        std::string cells[5];
        std::int16_t flag;
    };
    std::vector<Row> rows;
    // The rows are copied with their flags before anything is written back, since setTicked()
    // overwrites flags by row number.
    for (int r = 1; r < g.Rows(); ++r) {
        Row row{g.TextMatrix(r, col), {}, fieldFlags2[static_cast<size_t>(r) - 1]};
        for (int c = 0; c < 5; ++c) {
            row.cells[c] = g.CellBytes(r, c);
        }
        rows.push_back(row);
    }
    // The key is text, so "2", "10", "1" becomes "1", "10", "2". A stable sort keeps rows with
    // equal keys in their present order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    g.setRedraw(false);
    for (size_t k = 0; k < rows.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        for (int c = 0; c < 5; ++c) {
            g.setCellBytes(r, c, rows[k].cells[c]);
        }
        setTicked(2, r, rows[k].flag != 0);
    }
    // With the header row current, tick() does nothing until a field row is chosen.
    g.setRow(0);
    g.setCol(col);
    g.setRedraw(true);
}

void ExportDlg::chooseDataFile(int fileNo) {
    DelimitedExportState& s = TheDelimitedExportState();
    ChooseDataFile(Comdlg1, fileNo, fileNo == 1 ? reclay1 : reclay2, fileNo == 1 ? s.dataFile1 : s.dataFile2,
                   s.isFile1);
}

void ExportDlg::Command1_Click() {
    Text1.setText(AskOutputFile(Comdlg1, QStringLiteral("Create a delimited file")));
}

void ExportDlg::open_Click() {
    // Export settings are named here but never read.
    if (const auto chosen =
            AskOpenFile(Comdlg1, QStringLiteral("Open"), QStringLiteral("*.exp"), "\\Export\\")) {
        TheDelimitedExportState().settingsFile = TypedBytes(*chosen);
    }
}

void ExportDlg::Saveas_Click() {
    // Export settings are named here but never written.
    Comdlg1.FileName = DisplayText(TheDelimitedExportState().settingsFile);
    Comdlg1.DialogTitle = QStringLiteral("Save Current Settings");
    Comdlg1.Filter = QStringLiteral("*.exp");
    Comdlg1.InitDir = DisplayText(text::ProgramFolderPath("\\Export\\"));
    // Makes a cancelled dialog raise an error numbered cdlCancel. That one is swallowed below;
    // other errors go on to the caller.
    Comdlg1.CancelError = true;
    try {
        Comdlg1.ShowSave();
    } catch (const FormsError& e) {
        if (e.Number() != cdlCancel) {
            throw;
        }
    }
}

// Handles an edit of the name column in a ticked row. The old entry goes if no row bears that name
// any more, and the new one is appended, so a renamed field moves to the end of the export order.
void ExportDlg::cellWritten(int fileNo, int row, int col) {
    if (col != 2 || row < 1 || static_cast<size_t>(row) > flags(fileNo).size() ||
        flags(fileNo)[static_cast<size_t>(row) - 1] == 0) {
        return;
    }
    dropStaleEntries();
    if (!isListed(fileNo, row)) {
        List1.AddItemBytes(ExportEntryName(grid(fileNo).CellBytes(row, 2), fileNo));
    }
}

void ExportDlg::chooseNonmatchFile() {
    AskOutputFile(Comdlg1, QStringLiteral("Export Nonmatched Records"));
}

void ExportDlg::fillTemplateGrids() {
    const std::int16_t mode = TheDelimitedExportState().layoutMode;
    if (mode == 3) {
        readRec1();
        return;
    }
    if (mode != 0) {
        return;
    }
    for (int fileNo = 1; fileNo <= 2; ++fileNo) {
        FlexGrid& g = grid(fileNo);
        std::vector<CheckRow> rows;
        for (int k = 1; k <= 9; ++k) {
            rows.push_back({std::to_string(k), "Field" + std::to_string(k), std::string(), std::string()});
        }
        ShapeCheckGrid(g, 2500);
        g.setTextMatrix(0, 0, QStringLiteral("Field"));
        g.setTextMatrix(0, 2, QStringLiteral("Data Item Name"));
        FillCheckRows(g, rows, flags(fileNo));
    }
}

// Compares the displayed text, unlike isListed(), which compares bytes. Row 0 is the header, so 0
// is free to mean not found.
int ExportDlg::findFieldRow(const FlexGrid& grid, const QString& name) {
    for (int r = 1; r < grid.Rows(); ++r) {
        if (grid.TextMatrix(r, 2) == name) {
            return r;
        }
    }
    return 0;
}

void ExportDlg::cmdadv_Click() {
    ShowExportOptions();
}

void ExportDlg::comhelp_Click() {
    ShowReviewHelp(33);
}

// The checks come first, and a failed one returns before the state is changed. Only then are the
// choices stored, the reviewed pairs gathered and mergeFile() called. The written file is opened
// only if ReportOutcome() returns true.
void ExportDlg::cmdexport_Click() {
    DelimitedExportState& s = TheDelimitedExportState();
    const int n = List1.ListCount();
    if (n == 0) {
        return;
    }
    if (RefuseNotRegularFile(s.dataFile1) || RefuseNotRegularFile(s.dataFile2)) {
        return;
    }
    if (!FileOpensForReading(s.dataFile1) || !FileOpensForReading(s.dataFile2)) {
        MsgBox(QStringLiteral("At least one data file does not exist!"));
        return;
    }
    if (Text1.Text().isEmpty()) {
        return;
    }

    // The ticked fields of both grids in their current row order, and where each lies in its file.
    std::int16_t layoutMode = s.layoutMode;
    const bool delimited1 = s.fileType1 == 3, delimited2 = s.fileType2 == 3;
    // Mode 0 means both files are delimited, 1 only File 1, 2 only File 2, and 3 neither. Types 3
    // and 2, for example, give mode 1.
    if ((delimited1 || FixedWidth(s.fileType1)) && (delimited2 || FixedWidth(s.fileType2))) {
        layoutMode = static_cast<std::int16_t>(delimited1 ? (delimited2 ? 0 : 1) : (delimited2 ? 2 : 3));
    }
    std::vector<std::string> tickedNames;
    std::vector<std::int16_t> sel[2], len[2];
    for (int fileNo = 1; fileNo <= 2; ++fileNo) {
        // True for the fixed-width side: File 1 in modes 2 and 3, File 2 in modes 1 and 3.
        const bool cutByLength =
            fileNo == 1 ? (layoutMode == 2 || layoutMode == 3) : (layoutMode == 1 || layoutMode == 3);
        const auto fields = TickedFields(grid(fileNo), flags(fileNo), fileNo, cutByLength);
        if (!fields) {
            return;
        }
        // Names, starts and lengths are gathered in step. With A and B ticked in File 1 and A in
        // File 2, tickedNames is A_File1, B_File1, A_File2, while File 2's own arrays begin again
        // at index 0.
        for (const TickedField& field : *fields) {
            tickedNames.push_back(ExportEntryName(field.name, fileNo));
            sel[fileNo - 1].push_back(field.start);
            len[fileNo - 1].push_back(field.length);
        }
    }

    MergeRequest request;
    // The arrays above follow the grids' row order; the order the user set in List1 enters the
    // request here, matched by entry name.
    SetExportOrder(List1, tickedNames, request);

    s.dataFile1 = reclay1.Bytes();
    s.dataFile2 = reclay2.Bytes();
    DoEvents();
    Sleep(1000);
    SetScreenMousePointer(vbHourglass);
    s.layoutMode = layoutMode;
    s.exportFile = Text1.Bytes();

    const ReviewExport review{TheReview()};
    s.numSelected = getSelectSize(review);
    // Replaces only the SelectedPairs base; members that MergeRequest itself declares keep what
    // was set before.
    static_cast<SelectedPairs&>(request) = getSubset(review);
    // Each array ends with an extra 0, like the state's defaults. Starts 1 and 11 with lengths 10
    // and 8 become {1, 11, 0} and {10, 8, 0}.
    for (int k = 0; k < 2; ++k) {
        sel[k].push_back(0);
        len[k].push_back(0);
    }
    // A delimited file's fields are found by number alone.
    if (delimited1) {
        // The lengths turn to 0 but keep their count, so starts and lengths still pair up by
        // index.
        std::fill(len[0].begin(), len[0].end(), 0);
    }
    if (delimited2) {
        std::fill(len[1].begin(), len[1].end(), 0);
    }
    s.fieldSel1 = sel[0];
    s.fieldLen1 = len[0];
    s.fieldSel2 = sel[1];
    s.fieldLen2 = len[1];
    s.columnNames = request.columnNames;
    request.dataFile1 = s.dataFile1;
    request.dataFile2 = s.dataFile2;
    request.exportFile = s.exportFile;
    request.fieldFlags1 = fieldFlags1;
    request.fieldFlags2 = fieldFlags2;
    // The setting holds a character code: 44 becomes a string of one comma, 9 one tab.
    request.delimiter1 = std::string(1, static_cast<char>(gMatchSetting->delimiter()));
    request.delimiter2 = std::string(1, static_cast<char>(gMatchSetting->Delimiter0()));
    request.fieldSel1 = s.fieldSel1;
    request.fieldLen1 = s.fieldLen1;
    request.fieldSel2 = s.fieldSel2;
    request.fieldLen2 = s.fieldLen2;
    request.layoutMode = layoutMode;
    const ExportOutcome outcome = mergeFile(request);
    SetScreenMousePointer(vbDefault);
    if (!ReportOutcome(outcome)) {
        return;
    }
    OpenWritten(DisplayText(s.exportFile));
}

} // namespace veltro::exports

/*
 * Lets the user tick fields of a deduplicated data file and writes the reviewed pairs with those
 * fields to a delimited text file. Loading reads the review's configuration first, then fills the
 * grid from it. A click on a tick keeps three things in step: the grid cell, the flag in
 * fieldFlags1 and the name in List1, whose order becomes the column order. Export gathers the
 * ticked fields, asks for an output file, and hands one MergeRequest to mergedupFile. File names
 * and the last export's choices live in TheDedupExportState, outside the form.
 */
#include "frontend/export/dupfileexportdlg.h"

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

#include <algorithm>

namespace veltro::exports {

using namespace forms;

// The state is built on the first call and lasts until the program ends. Callers get a reference,
// so what they write is what the next showing finds, apart from the values Form_Load sets again.
DedupExportState& TheDedupExportState() {
    static DedupExportState state;
    return state;
}

dupfileexportdlg::dupfileexportdlg() : Form(QStringLiteral("dupfileexportdlg")) {
    setCaption(QStringLiteral("Export"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 8400, 6600);
    Label1.setCaption(QStringLiteral("File 1"));
    Label1.Move(240, 240, 720, 300);
    // Locked against typing, so the path changes only through code that also sets dataFile1 in the
    // state. cmdexport_Click relies on this: it checks the state's path but exports the one in
    // this box.
    reclay1.setLocked(true);
    reclay1.Move(1020, 180, 6420, 360);
    cmdopen1.setStyle(vbButtonGraphical);
    cmdopen1.setPicture(ReviewOpenPicture());
    cmdopen1.Move(7560, 150, 540, 420);
    MSFlexGrid1.Move(240, 780, 4800, 4800);
    Label3.setCaption(QStringLiteral("Exported fields"));
    Label3.Move(5280, 780, 2520, 300);
    List1.Move(5280, 1140, 2820, 4440);
    cmdadv.setCaption(QStringLiteral("Options..."));
    cmdadv.Move(240, 5760, 1500, 420);
    comhelp.setStyle(vbButtonGraphical);
    comhelp.Move(1860, 5730, 660, 480);
    comhelp.setPicture(FitToButton(ReviewHelpPicture(), comhelp));
    cmdexport.setCaption(QStringLiteral("Export"));
    cmdexport.Move(5040, 5760, 1455, 420);
    CancelButton.setCaption(QStringLiteral("Cancel"));
    CancelButton.setCancel(true);
    CancelButton.Move(6645, 5760, 1455, 420);
    // Row 0 holds the headings. MSFlexGrid1_Click depends on the column layout: column 1 takes the
    // ticks and column 2 holds the field name.
    MSFlexGrid1.setRows(1);
    MSFlexGrid1.setCols(5);
    MSFlexGrid1.setFixedRows(1);
    MSFlexGrid1.setFixedCols(1);
    MSFlexGrid1.Click.connect(this, &dupfileexportdlg::MSFlexGrid1_Click);
    cmdopen1.Click.connect(this, &dupfileexportdlg::cmdopen1_Click);
    cmdadv.Click.connect(this, &dupfileexportdlg::cmdadv_Click);
    cmdexport.Click.connect(this, &dupfileexportdlg::cmdexport_Click);
    CancelButton.Click.connect(this, &dupfileexportdlg::CancelButton_Click);
    comhelp.Click.connect(this, &dupfileexportdlg::comhelp_Click);
}

void dupfileexportdlg::Form_Load() {
    DedupExportState& s = TheDedupExportState();
    // This must come first, as it reads the configuration into gMatchSetting, from which
    // everything below is taken.
    s.configPath = LoadReviewConfiguration(*this);
    const MatchSetting& m = *gMatchSetting;
    if (m.datatype() == 2 || m.datatype() == 3) {
        s.fileType1 = static_cast<std::int16_t>(m.datatype());
        if (m.datatype() == 3) {
            s.delim1 = static_cast<std::int16_t>(m.delimiter());
        }
    }
    s.dataFile1 = m.DataSource();
    reclay1.setBytes(s.dataFile1);
    readRec1();
}

void dupfileexportdlg::readRec1() {
    DedupExportState& s = TheDedupExportState();
    FlexGrid& g = MSFlexGrid1;
    ShapeCheckGrid(g, 3500);
    // A copy, so that setting the datatype for the field list leaves the shared settings as they
    // are.
    MatchSetting settings = *gMatchSetting;
    settings.datatype(s.fileType1);
    FieldList list(FieldListOptions::DeduplicationExport(), settings);
    std::vector<CheckRow> rows;
    if (s.fileType1 == 2) {
        // Without a record layout a type 2 file has no fields to list, so the grid stays shaped
        // but unfilled. On a new form fieldFlags1 is then still empty and clicks do nothing.
        if (settings.recLayout().empty()) {
            return;
        }
        if (!list.read()) {
            MsgBox(DisplayText(list.message()), vbOKOnly + vbExclamation);
            return;
        }
        s.layoutFile1 = settings.recLayout();
        rows = LayoutCheckRows(list);
    } else if (s.fileType1 == 3) {
        s.layoutFile1.clear();
        g.setColWidth(2, 2500);
        rows = DelimitedCheckRows(list);
        g.setRowHeight(0, 280);
        g.setTextMatrix(0, 0, QStringLiteral("Field"));
    } else {
        return; // a NAACCR file gets no field list here
    }
    g.setTextMatrix(0, 2, QStringLiteral("Field Name"));
    FillCheckRows(g, rows, fieldFlags1);
}

bool dupfileexportdlg::isListed(int row) const {
    const std::string name = MSFlexGrid1.CellBytes(row, 2);
    // A row without a name counts as listed, which keeps MSFlexGrid1_Click from adding a blank
    // entry to List1.
    if (name.empty()) {
        return true;
    }
    for (int i = 0; i < List1.ListCount(); ++i) {
        if (List1.ListBytes(i) == name) {
            return true;
        }
    }
    return false;
}

void dupfileexportdlg::MSFlexGrid1_Click() {
    FlexGrid& g = MSFlexGrid1;
    const int r = g.Row();
    // Row r has its flag at index r - 1, and only rows below the vector's size pass. With five
    // flags, rows 1 to 4 use indexes 0 to 3; with none, every click is refused.
    if (g.Col() != 1 || r < 1 || static_cast<size_t>(r) >= fieldFlags1.size()) {
        return;
    }
    // Entries naming no field of the grid go.
    for (int i = List1.ListCount() - 1; i >= 0; --i) {
        bool named = false;
        for (int k = 1; k < g.Rows() && !named; ++k) {
            named = g.CellBytes(k, 2) == List1.ListBytes(i);
        }
        if (!named) {
            List1.RemoveItem(i);
        }
    }
    const std::string name = g.CellBytes(r, 2);
    if (fieldFlags1[static_cast<size_t>(r) - 1] == 0) {
        const bool listed = isListed(r);
        ShowTick(g, r, true, fieldFlags1);
        if (!listed) {
            List1.AddItemBytes(name);
        }
    } else {
        ShowTick(g, r, false, fieldFlags1);
        for (int i = 0; i < List1.ListCount(); ++i) {
            if (List1.ListBytes(i) == name) {
                List1.RemoveItem(i);
                break;
            }
        }
    }
    g.setRow(r);
}

void dupfileexportdlg::cmdopen1_Click() {
    DedupExportState& s = TheDedupExportState();
    ChooseDataFile(Comdlg1, 1, reclay1, s.dataFile1, s.isFile1);
}

void dupfileexportdlg::cmdadv_Click() {
    ShowExportOptions();
}

void dupfileexportdlg::comhelp_Click() {
    ShowReviewHelp(32);
}

void dupfileexportdlg::cmdexport_Click() {
    DedupExportState& s = TheDedupExportState();
    const int n = List1.ListCount();
    if (n == 0) {
        return;
    }
    if (RefuseNotRegularFile(s.dataFile1)) {
        return;
    }
    if (!FileOpensForReading(s.dataFile1)) {
        MsgBox(QStringLiteral("At least one data file does not exist!"));
        return;
    }
    // The file's own type says how its fields are cut.
    const std::int16_t layoutMode = s.fileType1 == 3 ? 0 : s.fileType1 == 2 ? 3 : -1;
    if (layoutMode < 0) {
        return;
    }
    const auto fields = TickedFields(MSFlexGrid1, fieldFlags1, 1, layoutMode == 3);
    if (!fields) {
        return;
    }
    std::vector<std::string> tickedNames;
    std::vector<std::int16_t> sel, len;
    for (const TickedField& field : *fields) {
        tickedNames.push_back(field.name);
        sel.push_back(field.start);
        len.push_back(field.length);
    }
    // Nothing in the kept state has been written up to here, so a cancelled save dialog leaves the
    // values of the previous export.
    const QString output = AskExportFile(Comdlg1, QStringLiteral("Create a delimited file"));
    if (output.isEmpty()) {
        return;
    }
    MergeRequest request;
    // Takes the names before the closing zeros are added to sel and len, and before columnNames is
    // copied into the state below.
    SetExportOrder(List1, tickedNames, request);
    // One zero entry follows the real ones, as in the state's initial {0}: three ticked fields
    // give four entries in each vector.
    sel.push_back(0);
    len.push_back(0);

    s.dataFile1 = reclay1.Bytes();
    s.layoutMode = layoutMode;
    s.exportFile = TypedBytes(output);
    s.fieldSel1 = sel;
    s.fieldLen1 = len;
    s.columnNames = request.columnNames;
    const ReviewExport review{TheReview()};
    s.numSelected = getSelectSize(review);
    // Assigns only the SelectedPairs base of the request; the members MergeRequest itself declares
    // are untouched.
    static_cast<SelectedPairs&>(request) = getdupSubset(review);
    request.dataFile1 = s.dataFile1;
    // Both records of a pair come from the same file, so the second side repeats the first's path,
    // delimiter and field positions.
    request.dataFile2 = s.dataFile1;
    request.exportFile = s.exportFile;
    request.fieldFlags1 = fieldFlags1;
    request.delimiter1 = std::string(1, static_cast<char>(gMatchSetting->delimiter()));
    request.delimiter2 = request.delimiter1;
    request.fieldSel1 = sel;
    request.fieldLen1 = len;
    request.fieldSel2 = sel;
    request.fieldLen2 = len;
    request.layoutMode = layoutMode;
    const ExportOutcome outcome = mergedupFile(request);
    if (!ReportOutcome(outcome)) {
        return;
    }
    OpenWritten(output);
}

} // namespace veltro::exports

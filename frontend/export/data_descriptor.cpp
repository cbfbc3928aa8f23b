/*
 * Lets the user describe one data file of the delimited export and look at its first records
 * before accepting. Form_Load selects the options from the match settings; View Data reads the
 * file and fills the grid from the boxes as they stand, without storing anything. Only OK writes
 * to the shared DelimitedExportState, where isFile1 decides which file's members are used, and
 * then has an open ExportDlg read the fields again. Both previews follow one pattern: shape the
 * grid, fill it up to the record limit, cut it to the rows used, then fit the columns.
 */
#include "frontend/export/data_descriptor.h"

#include "frontend/core/dialogs.h"
#include "frontend/core/display_text.h"
#include "frontend/core/input_file.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/text_helpers.h"
#include "frontend/export/check_grid.h"
#include "frontend/export/export_dialogs.h"
#include "frontend/export/export_dlg.h"
#include "frontend/review/field_list.h"
#include "frontend/review/review_window.h"
#include "platform/forms/window_helpers.h"
#include "platform/text/vb_values.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace veltro::exports {

using namespace forms;

namespace {

constexpr int kPreviewRecords = 20;
// Preview column widths in twips.
constexpr double kNarrowestColumn = 600;
constexpr double kWidestColumn = 4800;
constexpr double kCellMargin = 240;

// A field of a fixed-width record: its heading and where it lies.
struct FixedField {
    QString heading;
    std::int32_t start = 0;
    std::int32_t length = -1; // below 0: the layout gives no usable place
};

// GridPosition gives only numbers above 0, so -1 cannot be mistaken for a place; it fails both
// range tests in previewFixedWidth.
std::int32_t LayoutNumber(const std::string& text) {
    const auto value = GridPosition(text);
    return value ? *value : -1;
}

// Shows why a data file could not be read.
void ShowReadError(const std::string& path, const vb::VbError& e) {
    // A missing file gets a message that names it; other errors are shown with their own
    // description.
    MsgBox(e.number() == vb::kFileNotFound
               ? DisplayText(ShownDataFile(path)) + QStringLiteral(" is not found!")
               : DisplayText(e.description()),
           vbOKOnly + vbExclamation);
}

} // namespace

// Sets up only what is the same for every file: captions, positions, tab order and event handlers.
// What depends on the chosen file waits for Form_Load.
Dialog::Dialog() : Form(QStringLiteral("Dialog")) {
    setCaption(QStringLiteral("Data Descriptor "));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 9840, 9000);

    Label2.Move(240, 120, 6000, 285);
    datafilelbl.Move(240, 420, 9240, 285);
    SSFrame1.setCaption(QStringLiteral("Original data type"));
    SSFrame1.Move(240, 780, 9240, 1740);
    Opt1.setCaption(QStringLiteral("NAACCR 9     - NAACCR 9 Data"));
    Opt1.Move(240, 300, 8760, 300);
    opt2.setCaption(QStringLiteral("NAACCR 10   - NAACCR 10 Data"));
    opt2.Move(240, 640, 8760, 300);
    opt4.setCaption(
        QStringLiteral("Fixed width     - Fields are aligned in columns with spaces between each field."));
    opt4.Move(240, 980, 8760, 300);
    opt3.setCaption(
        QStringLiteral("Delimited        - Characters such as commas or tabs separate each field."));
    opt3.Move(240, 1320, 8760, 300);

    Label4.setCaption(QStringLiteral("Record layout file:"));
    Label4.Move(240, 2700, 1800, 285);
    reclayFile.Move(2100, 2640, 6720, 360);
    cmdrecopen.setStyle(vbButtonGraphical);
    cmdrecopen.setPicture(ReviewOpenPicture());
    cmdrecopen.Move(8940, 2610, 540, 420);

    framedelimiter.setCaption(QStringLiteral("Delimiter"));
    framedelimiter.Move(240, 3180, 9240, 720);
    optcomma.setCaption(QStringLiteral("Comma"));
    optcomma.Move(240, 300, 1200, 300);
    opttab.setCaption(QStringLiteral("Tab"));
    opttab.Move(1560, 300, 900, 300);
    optsemi.setCaption(QStringLiteral("Semi Colon"));
    optsemi.Move(2580, 300, 1500, 300);
    optspace.setCaption(QStringLiteral("Space"));
    optspace.Move(4200, 300, 1080, 300);
    optother.setCaption(QStringLiteral("Other"));
    optother.Move(5400, 300, 1080, 300);
    opttext.Move(6540, 270, 600, 330);

    chkdataitem.setCaption(QStringLiteral("Data item names in first row"));
    chkdataitem.Move(240, 4080, 3600, 300);
    Label3.setCaption(QStringLiteral("Start preview at row:"));
    Label3.Move(4200, 4110, 2100, 285);
    txtstartrow.setText(QStringLiteral("1"));
    txtstartrow.Move(6360, 4050, 720, 330);
    viewdata.setCaption(QStringLiteral("View Data"));
    viewdata.Move(7680, 4005, 1800, 420);
    // States the value of kPreviewRecords in words, so the two have to change together.
    Label5.setCaption(QStringLiteral("Only up to 20 records are displayed here. "));
    Label5.Move(240, 4560, 6000, 285);
    MSFlexGrid1.Move(240, 4860, 9240, 3000);
    txtgrid.setVisible(false);
    OKButton.setCaption(QStringLiteral("OK"));
    OKButton.setDefault(true);
    OKButton.Move(6360, 8040, 1455, 420);
    CancelButton.setCaption(QStringLiteral("Cancel"));
    CancelButton.setCancel(true);
    CancelButton.Move(8025, 8040, 1455, 420);
    Label1.Move(240, 8100, 5880, 285);

    // Numbers the controls in the order Controls() gives them; those without geometry are passed
    // over and use up no number.
    int tab = 0;
    for (Control* c : Controls()) {
        if (c->hasGeometry()) {
            c->setTabIndex(tab++);
        }
    }

    Opt1.Click.connect(this, &Dialog::Opt1_Click);
    opt2.Click.connect(this, &Dialog::opt2_Click);
    opt3.Click.connect(this, &Dialog::opt3_Click);
    opt4.Click.connect(this, &Dialog::opt4_Click);
    cmdrecopen.Click.connect(this, &Dialog::cmdrecopen_Click);
    viewdata.Click.connect(this, &Dialog::viewdata_Click);
    OKButton.Click.connect(this, &Dialog::OKButton_Click);
    CancelButton.Click.connect(this, &Dialog::CancelButton_Click);
    MSFlexGrid1.Click.connect(this, &Dialog::MSFlexGrid1_Click);
    MSFlexGrid1.Scroll.connect(this, &Dialog::MSFlexGrid1_Scroll);
    txtgrid.KeyDown.connect(this, &Dialog::txtgrid_KeyDown);
    txtgrid.LostFocus.connect(this, &Dialog::txtgrid_LostFocus);
}

void Dialog::Form_Load() {
    CenterForm(*this);
    // Fixed rows and columns count among the grid's own, so they drop to 0 before the grid is
    // emptied.
    MSFlexGrid1.setFixedRows(0);
    MSFlexGrid1.setFixedCols(0);
    MSFlexGrid1.setRows(0);
    MSFlexGrid1.setCols(0);
    Label1.setCaption(QString());
    Label2.setCaption(QStringLiteral("Choose the file type that best describes your data:"));

    const DelimitedExportState& s = TheDelimitedExportState();
    const MatchSetting& m = *gMatchSetting;
    const bool one = s.isFile1;
    datafilelbl.setCaption(QStringLiteral("in ") + DisplayText(one ? s.dataFile1 : s.dataFile2));
    // The settings hold one set of values for each file: those with a 0 at the end of their name
    // belong to File 2. The options start from these settings, not from what an earlier OK put
    // into the export state.
    const std::int32_t type = one ? m.datatype() : m.dataType0();
    // The File 2 of a linkage is never a NAACCR file: those types select nothing there.
    if (type == 0 && one) {
        Opt1.setValue(true);
    } else if (type == 1 && one) {
        opt2.setValue(true);
    } else if (type == 2) {
        opt4.setValue(true);
        reclayFile.setBytes(one ? m.recLayout() : m.RecLayout0());
    } else if (type == 3) {
        opt3.setValue(true);
        // The delimiter is kept as a character code: 9 tab, 32 space, 44 comma, 59 semicolon.
        // Another code leaves the delimiter options as they are.
        switch (one ? m.delimiter() : m.Delimiter0()) {
        case 9:
            opttab.setValue(true);
            break;
        case 32:
            optspace.setValue(true);
            break;
        case 44:
            optcomma.setValue(true);
            break;
        case 59:
            optsemi.setValue(true);
            break;
        default:
            break;
        }
    }
    // Called directly because a type that selects no option would set off no Click, and the
    // delimiter frame and the open button would not be adjusted.
    applyEnabling();
}

void Dialog::applyEnabling() {
    framedelimiter.setEnabled(opt3.Value());
    cmdrecopen.setEnabled(opt4.Value());
}

void Dialog::cmdrecopen_Click() {
    // When no file is chosen, the box keeps the text it had.
    if (const auto chosen = AskOpenFile(CommonDialog1, QStringLiteral("Open Data File"),
                                        QStringLiteral("(ALL Files)|*.*"), "\\configuration\\")) {
        reclayFile.setText(*chosen);
    }
}

std::optional<std::int32_t> Dialog::startRow() {
    bool ok = false;
    const int row = txtstartrow.Text().trimmed().toInt(&ok);
    // The upper limit is the largest 16-bit signed number, because OKButton_Click stores the row
    // in that type: 40000 is refused here instead of wrapping round there. Empty text and "1.5"
    // fail the conversion and are refused too.
    if (!ok || row < 1 || row > 32767) {
        MsgBox(QStringLiteral("Please enter a whole number of 1 or more as the start row."),
               vbOKOnly + vbExclamation);
        return std::nullopt;
    }
    return row;
}

void Dialog::viewdata_Click() {
    const auto first = startRow();
    if (!first) {
        return;
    }
    const DelimitedExportState& s = TheDelimitedExportState();
    const std::string& dataFile = s.isFile1 ? s.dataFile1 : s.dataFile2;
    // Closes the cell editor before a preview reshapes the grid under it.
    editor_.hide();
    if (opt3.Value()) {
        previewDelimited(dataFile, *first);
    } else if (opt4.Value()) {
        if (reclayFile.Text().isEmpty()) {
            MsgBox(QStringLiteral("Please provide a record layout file."), vbOKOnly + vbExclamation);
            return;
        }
        previewFixedWidth(dataFile, false);
    } else if (Opt1.Value() || opt2.Value()) {
        previewFixedWidth(dataFile, true);
    }
}

void Dialog::fitColumns() {
    // Wide enough for the widest cell of the column, headings included, so no value is cut off.
    FlexGrid& g = MSFlexGrid1;
    for (int c = 0; c < g.Cols(); ++c) {
        double widest = kNarrowestColumn;
        for (int r = 0; r < g.Rows(); ++r) {
            widest = std::max(widest, TextWidth(g.TextMatrix(r, c)) + kCellMargin);
        }
        // Keeps the width between 600 and 4800 twips: a text width of 300 gives 540 and is raised
        // to 600, 1000 gives 1240, and 5000 gives 5240 and is held at 4800.
        g.setColWidth(c, std::min(widest, kWidestColumn));
    }
}

void Dialog::previewFixedWidth(const std::string& dataFile, bool naaccr) {
    // Both NAACCR versions are shown with the version 10 item list.
    MatchSetting settings = *gMatchSetting;
    settings.datatype(naaccr ? 1 : 2);
    settings.recLayout(reclayFile.Bytes());
    FieldList list(naaccr ? FieldListOptions::DelimitedExport(1) : FieldListOptions::FixedWidthExport(1),
                   settings);
    // A layout that cannot be read ends the preview here, before the grid is touched, so an
    // earlier preview stays visible.
    if (!list.read()) {
        MsgBox(DisplayText(list.message()), vbOKOnly + vbExclamation);
        return;
    }
    std::vector<FixedField> fields;
    if (naaccr) {
        for (const ItemRow& item : list.itemRows()) {
            fields.push_back({DisplayText(item.name), LayoutNumber(item.start), LayoutNumber(item.length)});
        }
    } else {
        for (const FieldRow& row : list.checkRows()) {
            fields.push_back({DisplayText(row.name), LayoutNumber(row.start), LayoutNumber(row.length)});
        }
    }

    FlexGrid& g = MSFlexGrid1;
    // Nothing returns between here and the matching setRedraw(true); an early return added in
    // between would leave the grid without repainting.
    g.setRedraw(false);
    g.setFixedRows(0);
    g.setFixedCols(0);
    // There must be a second row before the first can become a fixed heading row.
    g.setRows(2);
    g.setCols(static_cast<int>(fields.size()));
    g.setFixedRows(1);
    for (size_t c = 0; c < fields.size(); ++c) {
        g.setTextMatrix(0, static_cast<int>(c), fields[c].heading);
        // Row 1 may still hold cells of an earlier preview.
        g.setTextMatrix(1, static_cast<int>(c), QString());
    }
    int row = 1;
    try {
        InputFile in(dataFile);
        std::string_view record;
        std::string cell[1];
        // The limit is tested before Next, so no record beyond the twentieth is read.
        for (; row <= kPreviewRecords && in.Next(record); ++row) {
            if (row >= g.Rows()) {
                g.setRows(row + 1);
            }
            for (size_t c = 0; c < fields.size(); ++c) {
                // Emptied for each field, so one without a usable place shows a blank cell and not
                // the text of the field before it.
                cell[0].clear();
                if (fields[c].start >= 1 && fields[c].length >= 0) {
                    // Cuts one field at a time, with spans of length 1, so that a field without a
                    // place can be left out while the others keep their columns.
                    SplitFixedWidth(record, 1, std::span(&fields[c].start, 1),
                                    std::span(&fields[c].length, 1), cell);
                }
                g.setTextMatrix(row, static_cast<int>(c), DisplayText(cell[0]));
            }
        }
    } catch (const vb::VbError& e) {
        ShowReadError(dataFile, e);
    }
    // `row` stands one past the last record shown: 3 records leave 4, the heading and three rows.
    // After a read error the rows completed so far are kept.
    g.setRows(row);
    fitColumns();
    g.setRedraw(true);
}

void Dialog::previewDelimited(const std::string& dataFile, std::int32_t startRow) {
    // "Other" is not looked at: its box holds nothing a preview could use.
    std::string_view delimiter = ",";
    if (optsemi.Value()) {
        delimiter = ";";
    } else if (optspace.Value()) {
        delimiter = " ";
    } else if (opttab.Value()) {
        delimiter = "\t";
    }
    const int n = CountHeadingFields(dataFile, delimiter, startRow);
    // A count of 0 has several causes. Only when the file is refused or does not open does the
    // preview stop here; a file that opens goes on to the message about delimiters below.
    if (n == 0 && (RefuseNotRegularFile(dataFile) || !FileOpensForReading(dataFile))) {
        return; // the count said the file is not found, or the refusal that it is no data file
    }
    FlexGrid& g = MSFlexGrid1;
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setRows(2);
    g.setCols(n);
    // Without columns there is no heading to fix, and the grid is emptied further down.
    if (n > 0) {
        g.setFixedRows(1);
    }
    bool even = n > 0;
    try {
        // Runs only when there are fields to compare, because && stops at a false `even`.
        even = even && CountFileFields(dataFile, delimiter, startRow, kPreviewRecords) == vb::kTrue;
    } catch (const vb::VbError&) {
        even = false; // the file ends before the start row
    }
    if (!even) {
        g.setRows(n > 0 ? 1 : 0);
        MsgBox(DisplayText(ShownDataFile(dataFile)) +
                   QStringLiteral(" may not be a delimited file or the numbers of delimiters of each record  "
                                  "may not be the same."),
               vbOKOnly + vbExclamation);
        return;
    }

    auto split = [&](std::string_view line, int row) {
        // SplitText writes into a vector that already has its size, so the fields of this line are
        // counted first; at least one element is kept.
        std::vector<std::string> parts(static_cast<size_t>(std::max(1, CountFields(line, delimiter))));
        SplitText(line, delimiter, parts);
        // The grid keeps its n columns whatever the line holds. With n = 3, the line "a,b" fills
        // two cells and blanks the third; fields beyond n are not shown.
        for (int c = 0; c < n; ++c) {
            g.setTextMatrix(row, c,
                            static_cast<size_t>(c) < parts.size() ? DisplayText(parts[static_cast<size_t>(c)])
                                                                  : QString());
        }
    };
    g.setRedraw(false);
    int row = 1;
    try {
        InputFile in(dataFile);
        std::string_view line;
        // Reading the names here uses up the first line, so the loop below starts with the second
        // and can still show 20 records.
        if (chkdataitem.Value() == vbChecked) {
            if (in.Next(line)) {
                split(line, 0);
            }
        } else {
            for (int c = 0; c < n; ++c) {
                g.setTextMatrix(0, c, QStringLiteral("Field ") + QString::number(c + 1));
            }
        }
        for (; row <= kPreviewRecords && in.Next(line); ++row) {
            if (row >= g.Rows()) {
                g.setRows(row + 1);
            }
            split(line, row);
        }
    } catch (const vb::VbError& e) {
        ShowReadError(dataFile, e);
    }
    g.setRows(row);
    fitColumns();
    g.setRedraw(true);
}

void Dialog::MSFlexGrid1_Click() {
    // Only a click in the heading row opens the editor, at the current cell.
    if (MSFlexGrid1.MouseRow() == 0) {
        moveNextCell(GridCellEditor::kCurrent);
    }
}

void Dialog::OKButton_Click() {
    // The start row is checked before anything is stored, so a refused row leaves the state
    // unchanged and the dialog open.
    const auto first = startRow();
    if (!first) {
        return;
    }
    DelimitedExportState& s = TheDelimitedExportState();
    const bool one = s.isFile1;
    // A reference to the chosen file's member lets the branches below assign the type without
    // asking again which file it is. With no type selected, the stored one stays.
    std::int16_t& type = one ? s.fileType1 : s.fileType2;
    if (Opt1.Value()) {
        type = 0;
    } else if (opt2.Value()) {
        type = 1;
    } else if (opt4.Value()) {
        type = 2;
        (one ? s.layoutFile1 : s.layoutFile2) = reclayFile.Bytes();
    } else if (opt3.Value()) {
        type = 3;
        (one ? s.itemNames1 : s.itemNames2) = chkdataitem.Value() == vbChecked ? vb::kTrue : vb::kFalse;
        std::int16_t& delim = one ? s.delim1 : s.delim2;
        if (optcomma.Value()) {
            // These are the same character codes by which Form_Load selects the options.
            delim = 44;
        } else if (opttab.Value()) {
            delim = 9;
        } else if (optsemi.Value()) {
            delim = 59;
        } else if (optspace.Value()) {
            delim = 32;
        }
    }
    (one ? s.startRow1 : s.startRow2) = static_cast<std::int16_t>(*first);
    // The export dialog this describes a file of rebuilds that file's field list.
    if (auto* exportDialog = dynamic_cast<ExportDlg*>(FindForm(QStringLiteral("ExportDlg")))) {
        // Comes after all the assignments, so the export dialog finds the new description in the
        // state. If no form of that name is open, the cast gives null and the step is skipped.
        one ? exportDialog->readRec1() : exportDialog->readRec2();
    }
    Unload();
}

} // namespace veltro::exports

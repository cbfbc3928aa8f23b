/*
 * Previews the first lines of a delimited file in a grid, lets the user name its columns in the
 * header row, and stores the description for File 1 or File 2. Three paths fill the grid: stored
 * settings at load, a newly chosen file, and View Data. All go through setUp, which opens the
 * file, reads its first line and fixes the number of columns. A list laid over the header cell
 * writes the chosen name into the grid, so the grid itself holds the names until OK. OK reads them
 * back, runs its checks and only then changes the settings.
 */
#include "frontend/import/delimited_import.h"

#include "frontend/core/dialogs.h"
#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/text_helpers.h"
#include "frontend/import/column_naming.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"

#include <vector>

namespace veltro {

using namespace forms;

namespace {

const QString kChooseDelimiter = QStringLiteral("Please select the correct delimiter and click View Data");
const QString kSelectVariables = QStringLiteral("Please select variables");
const QString kTooManyVariables =
    QStringLiteral("You have entered more than 50 variables. The maximum number of variables allowed is 50!");
const QString kHint = QStringLiteral("Only up to 20 records are displayed. Please specify the variables  by "
                                     "renaming the corresponding columns.");
// With the header row the grid therefore has 21 rows: row 0 for names, rows 1 to 20 for records.
constexpr int kRecordRows = 20;
constexpr double kHeaderHeight = 300;
constexpr double kColumnWidth = 2000;

} // namespace

DelimitedImportDialog::DelimitedImportDialog(const QString& formName, Role role)
    : Form(formName), role_(role) {
    setCaption(QStringLiteral("Data Import Form For Delimited File"));
    setBorderStyle(vbFixedDialog);
    setHelpContextID(role == Role::File1 ? 5 : 6);
    Move(0, 0, 11300, 8400);

    Label1.Move(240, 300, 960, 300);
    Label1.setCaption(role == Role::File1 ? QStringLiteral("File 1") : QStringLiteral("File 2"));
    txtdatasetname.Move(1260, 240, 8940, 360);
    cmdopendataset.Move(10320, 210, 480, 420);
    cmdopendataset.setStyle(vbButtonGraphical);
    cmdopendataset.setPicture(OpenFilePicture());

    Frame1.Move(240, 780, 10560, 1020);
    Frame1.setCaption(QStringLiteral("Select Delimiter and Start Row"));
    optcomma.Move(180, 420, 1020, 330);
    optcomma.setCaption(QStringLiteral("Comma"));
    opttab.Move(1260, 420, 780, 330);
    opttab.setCaption(QStringLiteral("Tab"));
    optSemiColon.Move(2100, 420, 1380, 330);
    optSemiColon.setCaption(QStringLiteral("Semi Colon"));
    optspace.Move(3540, 420, 1020, 330);
    optspace.setCaption(QStringLiteral("Space"));
    optother.Move(4620, 420, 900, 330);
    optother.setCaption(QStringLiteral("Other"));
    txtOther.Move(5520, 390, 600, 360);
    opt1strow.Move(6480, 420, 3900, 330);
    opt1strow.setCaption(QStringLiteral("Data item names in first row"));

    lblcolheader.Move(240, 1920, 10560, 330);
    lblcolheader.setCaption(kHint);
    lblcolheader.setVisible(false);
    SSPanel3.Move(240, 2340, 10560, 4860);
    MSFlexGrid1.Move(60, 60, 10440, 4740);
    // Without fixed columns, grid column c is the file's field c counted from 0, which is stored
    // as column number c + 1.
    MSFlexGrid1.setFixedCols(0);
    MSFlexGrid1.setCols(1);
    // A drop-down list takes no free typing, so names come from its entries.
    Combo1.setStyle(vbComboDropdownList);
    Combo1.setVisible(false);

    cmdApply.Move(240, 7440, 1500, 450);
    cmdApply.setCaption(QStringLiteral("View Data"));
    cmdok.Move(7020, 7440, 1260, 450);
    cmdok.setCaption(QStringLiteral("OK"));
    cmdcancel.Move(8400, 7440, 1260, 450);
    cmdcancel.setCaption(QStringLiteral("Cancel"));
    comhelp6.Move(10080, 7440, 720, 450);
    comhelp6.setStyle(vbButtonGraphical);
    comhelp6.setPicture(FitToButton(HelpPicture(), comhelp6));
    comhelp6.setToolTipText(QStringLiteral("Help"));

    // The tab order follows the order of this list, so a new control belongs at its place in it.
    int tab = 0;
    for (Control* c : std::initializer_list<Control*>{
             &txtdatasetname, &cmdopendataset, &optcomma, &opttab, &optSemiColon, &optspace, &optother,
             &txtOther, &opt1strow, &MSFlexGrid1, &Combo1, &cmdApply, &cmdok, &cmdcancel, &comhelp6})
        c->setTabIndex(tab++);

    cmdopendataset.Click.connect(this, &DelimitedImportDialog::cmdopendataset_Click);
    cmdApply.Click.connect(this, &DelimitedImportDialog::cmdApply_Click);
    cmdok.Click.connect(this, &DelimitedImportDialog::cmdok_Click);
    cmdcancel.Click.connect(this, &DelimitedImportDialog::cmdcancel_Click);
    comhelp6.Click.connect(this, &DelimitedImportDialog::comhelp6_Click);
    MSFlexGrid1.Click.connect(this, &DelimitedImportDialog::MSFlexGrid1_Click);
    MSFlexGrid1.Scroll.connect(this, &DelimitedImportDialog::MSFlexGrid1_Scroll);
    Combo1.Change.connect(this, &DelimitedImportDialog::Combo1_Change);
    Combo1.Click.connect(this, &DelimitedImportDialog::Combo1_Click);
    Combo1.LostFocus.connect(this, &DelimitedImportDialog::Combo1_LostFocus);
}

void DelimitedImportDialog::Form_Load() {
    CenterForm(*this);
    SetFormFont(*this);
    MSFlexGrid1.setFixedRows(0);
    // No rows means no preview yet. headers() and MSFlexGrid1_Click test for this before they
    // touch row 0, which exists once setUp has shaped the grid.
    MSFlexGrid1.setRows(0);
    if (role_ == Role::File1)
        Label1.setCaption(ImportSettings().deduplicating() ? QStringLiteral("Data File")
                                                           : QStringLiteral("File 1"));
    // The path must be in the box before init(), which opens the file named there.
    txtdatasetname.setBytes(DataFileOfConfigurationWindow(role_));
    init();
    ShowDelimiterOptions();
    FillColumnNameList();
}

std::int32_t DelimitedImportDialog::storedDelimiter() const {
    const MatchSetting& s = ImportSettings();
    return role_ == Role::File1 ? s.delimiter() : s.Delimiter0();
}

// Gives an empty text when no option is chosen, or when Other is chosen and its box is empty.
// Callers must handle that case before they split a line.
QString DelimitedImportDialog::SelectedDelimiter() const {
    if (optcomma.Value())
        return QStringLiteral(",");
    if (opttab.Value())
        return QStringLiteral("\t");
    if (optSemiColon.Value())
        return QStringLiteral(";");
    if (optspace.Value())
        return QStringLiteral(" ");
    if (optother.Value())
        return txtOther.Text();
    return QString();
}

// Selects the option for the stored character code: 9 is tab, 32 space, 44 comma and 59 semicolon.
// Another code, such as 124 for |, selects nothing and returns false, and init() then shows no
// preview.
bool DelimitedImportDialog::ShowDelimiterOptions() {
    switch (storedDelimiter()) {
    case 9:
        opttab.setValue(true);
        return true;
    case 32:
        optspace.setValue(true);
        return true;
    case 44:
        optcomma.setValue(true);
        return true;
    case 59:
        optSemiColon.setValue(true);
        return true;
    default:
        return false;
    }
}

// An Other box holding "||" gives "|", and an empty text gives an empty delimiter.
std::string DelimitedImportDialog::splitDelimiter(const QString& delimiterText) {
    // Only the first character is stored, so the preview splits where the run will.
    return delimiterText.isEmpty() ? std::string() : TypedBytes(delimiterText.left(1));
}

void DelimitedImportDialog::showMessage(const QString& text, int buttonsAndIcon) {
    MsgBox(text, buttonsAndIcon);
}

// Returns the number of fields in the line. The same array serves one line after another, so it is
// cleared first; otherwise values of the line before could remain in fields this one does not
// fill. A line with more fields than the array holds raises a VbError, which the callers catch.
int DelimitedImportDialog::split(const std::string& line, const std::string& delimiter, Fields& fields) {
    for (std::string& f : fields)
        f.clear();
    // An empty line is one empty field.
    return std::max(1, SplitText(line, delimiter, fields));
}

void DelimitedImportDialog::shapeGrid() {
    // Rows are added before the first is fixed as header, because after Form_Load the grid has
    // none.
    MSFlexGrid1.setRows(kRecordRows + 1);
    MSFlexGrid1.setFixedRows(1);
}

// Opens the file in the path box and prepares the grid for it. On return, `fields` holds the first
// line, `in` stands at the second, and the result is the number of columns. The first line is not
// written to the grid, since the caller knows whether it holds names or a record. Throws a VbError
// when there is no first line to read.
int DelimitedImportDialog::setUp(text::LineReader& in, const std::string& delimiter, Fields& fields) {
    shapeGrid();
    MSFlexGrid1.setRow(0);
    MSFlexGrid1.setRowHeight(0, kHeaderHeight);
    OpenPreviewFile(in, txtdatasetname.Bytes());
    std::string line;
    if (!in.ReadLine(line)) {
        // Three causes are told apart: a line that is too long, a read error, and a file without
        // any line.
        if (in.TooLong())
            throw PreviewLineTooLong(txtdatasetname.Bytes());
        throw vb::VbError(in.Failed() ? vb::kDeviceIoError : vb::kInputPastEndOfFile);
    }
    // The first line alone decides the columns. If it has 5 fields, a later line with 7 shows its
    // first 5, and one with 3 leaves two cells blank.
    const int n = split(line, delimiter, fields);
    MSFlexGrid1.setCols(n);
    MSFlexGrid1.setRow(0);
    // Raw text, read from the left: a column the scroll bar cuts still shows how its values begin.
    for (int c = 0; c < n; ++c) {
        MSFlexGrid1.setColWidth(c, kColumnWidth);
        MSFlexGrid1.setColAlignment(c, flexAlignLeftCenter);
    }
    // A shorter file must not leave the records of an earlier preview on view; the header row stays.
    for (int r = 1; r <= kRecordRows; ++r) {
        for (int c = 0; c < n; ++c)
            MSFlexGrid1.setTextMatrix(r, c, QString());
    }
    return n;
}

// Cells beyond the row's own fields are not touched; setUp has already blanked them.
void DelimitedImportDialog::writeRow(int row, const Fields& fields, int n) {
    // Fields beyond the columns of the first line are not shown.
    n = std::min(n, MSFlexGrid1.Cols());
    for (int c = 0; c < n; ++c)
        showInColumn(row, c, fields[static_cast<size_t>(c)]);
}

// The cell is given the file's bytes, while the width is measured on the text the grid shows for
// them.
void DelimitedImportDialog::showInColumn(int row, int col, std::string_view bytes) {
    MSFlexGrid1.setCellBytes(row, col, bytes);
    WidenToShow(MSFlexGrid1, col, MSFlexGrid1.TextMatrix(row, col));
}

// Rebuilds the preview from the stored settings. The first line goes to row 1, and the header row
// gets the stored names at their stored column numbers.
void DelimitedImportDialog::init() {
    if (!ShowDelimiterOptions())
        return;
    const MatchSetting& s = ImportSettings();
    // A start row of 2 stands for names in the first row, as cmdok_Click stores it.
    if ((role_ == Role::File1 ? s.startrow() : s.startrow0()) == 2)
        opt1strow.setValue(vbChecked);
    text::LineReader in(text::LineEnds::Data);
    try {
        Fields fields;
        const std::string delimiter = splitDelimiter(SelectedDelimiter());
        const int n = setUp(in, delimiter, fields);
        writeRow(1, fields, n);
        const std::string& items = role_ == Role::File1 ? s.dataItems() : s.dataItems0();
        const std::string& numbers = role_ == Role::File1 ? s.fldSeqNums() : s.fldSeqNums0();
        // The arrays are sized from the stored lists themselves, with room for at least one entry,
        // so the split has a place for each item.
        std::vector<std::string> names(static_cast<size_t>(std::max(1, CountFields(items, ","))));
        std::vector<std::string> columns(static_cast<size_t>(std::max(1, CountFields(numbers, ","))));
        SplitText(items, ",", names);
        const int count = SplitText(numbers, ",", columns);
        for (int k = 0; k < count; ++k) {
            const std::int32_t column = vb::CLng(columns[static_cast<size_t>(k)]);
            // Stored numbers count from 1. With names "ID,LASTNAME", numbers "1,3" and 4 columns,
            // ID goes to grid column 0 and LASTNAME to column 2; a number 9 would be passed over,
            // as the file has no such column.
            if (column >= 1 && column <= n)
                showInColumn(0, column - 1, vb::At(std::span<std::string>(names), k));
        }
        std::string line;
        // The row limit is tested before the read, so no line is read that has no row to go to.
        for (int row = 2; row <= kRecordRows && in.ReadLine(line); ++row)
            writeRow(row, fields, split(line, delimiter, fields));
    } catch (const vb::VbError& e) {
        showMessage(DisplayText(e.description()));
    }
}

void DelimitedImportDialog::cmdopendataset_Click() {
    comdlg.DialogTitle = QStringLiteral("Select DataFile");
    comdlg.Filter = QStringLiteral("(ALL Files)|*.*");
    comdlg.FilterIndex = 1;
    comdlg.InitDir = DisplayText(text::ProgramFolder());
    comdlg.FileName.clear();
    // Makes Cancel raise an error, so the handler returns below with the earlier path and preview
    // unchanged.
    comdlg.CancelError = true;
    try {
        comdlg.ShowOpen();
    } catch (const vb::VbError&) {
        return;
    }
    if (comdlg.FileName.isEmpty())
        return;
    lblcolheader.setVisible(true);
    txtdatasetname.setText(comdlg.FileName);
    // The preview passes over what it cannot read, but a choice that is no data file at all is said.
    if (RefuseNotRegularFile(TypedBytes(comdlg.FileName)))
        return;
    previewAfterFileChoice();
}

// Gives a first look at a file just chosen. Unlike View Data it shows no messages: a missing
// delimiter is replaced and a file that cannot be read ends the preview.
void DelimitedImportDialog::previewAfterFileChoice() {
    std::string delimiter = splitDelimiter(SelectedDelimiter());
    // A space stands in until a delimiter is chosen. It is used for this preview alone;
    // cmdok_Click still asks for a real choice.
    if (delimiter.empty())
        delimiter.push_back(' ');
    text::LineReader in(text::LineEnds::Data);
    Fields fields;
    int n = 0;
    try {
        n = setUp(in, delimiter, fields);
    } catch (const vb::VbError&) {
        return; // nothing could be read
    }
    if (opt1strow.Value() == vbUnchecked) {
        rowOffset_ = 0;
        for (int c = 0; c < n; ++c)
            showInColumn(0, c, "Column " + std::to_string(c + 1));
        writeRow(1, fields, n);
    } else {
        rowOffset_ = 1;
    }
    std::string line;
    // Without a names row, the first line already fills row 1 and reading goes on at row 2 (2 -
    // 0). With one, the second line of the file goes to row 1 (2 - 1).
    for (int row = 2 - rowOffset_; row <= kRecordRows && in.ReadLine(line); ++row) {
        int parts = 0;
        try {
            parts = split(line, delimiter, fields);
        } catch (const vb::VbError&) {
            // A line with too many fields does not end the preview; as many fields as there are
            // columns are passed on.
            parts = n; // the fields that fit are shown
        }
        writeRow(row, fields, parts);
    }
}

// Shows the file again with the delimiter now selected. Errors are reported here, and an error
// partway leaves the rows written so far on view.
void DelimitedImportDialog::cmdApply_Click() {
    const std::string delimiter = splitDelimiter(SelectedDelimiter());
    if (delimiter.empty()) {
        showMessage(kChooseDelimiter, vbExclamation);
        return;
    }
    text::LineReader in(text::LineEnds::Data);
    try {
        Fields fields;
        const int n = setUp(in, delimiter, fields);
        int row = 1;
        if (opt1strow.Value() == vbUnchecked) {
            // The first line is a record here: it takes row 1 and reading goes on at row 2. The
            // header row is not written, so names chosen before stay.
            writeRow(row++, fields, n);
        } else {
            // The first line holds the names, so it becomes the header row and records start at
            // row 1.
            writeRow(0, fields, n);
        }
        std::string line;
        for (; row <= kRecordRows && in.ReadLine(line); ++row)
            writeRow(row, fields, split(line, delimiter, fields));
    } catch (const vb::VbError& e) {
        showMessage(DisplayText(e.description()));
        return;
    }
    lblcolheader.setVisible(true);
}

// The position in the result is the grid column, which DescribeColumns relies on for its numbers.
// Empty while there is no preview.
std::vector<std::string> DelimitedImportDialog::headers() const {
    std::vector<std::string> h;
    if (MSFlexGrid1.Rows() == 0)
        return h;
    for (int c = 0; c < MSFlexGrid1.Cols(); ++c)
        h.push_back(MSFlexGrid1.CellBytes(0, c));
    return h;
}

// Looks through the previewed records of the named columns, row by row, and speaks of the first
// quoted value it meets. One message is enough, and it does not stop OK. Quotes further down the
// file than the preview reaches are not noticed.
void DelimitedImportDialog::tellOfQuotedValues(const ColumnDescription& d) {
    for (int row = 1; row < MSFlexGrid1.Rows(); ++row) {
        for (int col : d.columns) {
            const QString value = MSFlexGrid1.TextMatrix(row, col);
            if (!IsQuotedValue(value))
                continue;
            showMessage(
                QStringLiteral("Values of this file are in double quotes, for example %1 in column %2 "
                               "(%3). The quotes are read as part of each value, so a quoted value "
                               "does not agree with the same value without quotes in another file, "
                               "and \"\" is not taken as a missing value.")
                    .arg(value.trimmed())
                    .arg(col + 1)
                    .arg(DisplayText(ColumnName(MSFlexGrid1.CellBytes(0, col)))),
                vbInformation);
            return;
        }
    }
}

// Expects a description with a refused column. The grid column counts from 0 and the user is told
// the number from 1, so column 2 is shown as 3.
QString DelimitedImportDialog::refusedNameText(const ColumnDescription& d) const {
    const QString column = QString::number(d.refused + 1);
    switch (d.refusal) {
    case ColumnDescription::Refusal::Comma:
    case ColumnDescription::Refusal::Quote:
        // The three texts go in with one arg call, which replaces all places in a single pass; a
        // name that itself holds "%2" is therefore not taken for a place to fill.
        return QStringLiteral("The name %1 of column %2 %3: please give the column another name.")
            .arg(MSFlexGrid1.TextMatrix(0, d.refused), column,
                 d.refusal == ColumnDescription::Refusal::Comma
                     ? kCommaInNameReason
                     : QStringLiteral(
                           "begins or ends with a quote, which the configuration file cannot keep"));
    case ColumnDescription::Refusal::Unwritable:
        // The name itself would show broken over lines, or cut.
        return QStringLiteral("The name of column %1 holds a line break or a NUL character, which the "
                              "configuration file cannot keep: please give the column another name.")
            .arg(column);
    case ColumnDescription::Refusal::TooLong:
    case ColumnDescription::Refusal::None:
        break;
    }
    return QStringLiteral("With the name of column %1 the names of the data items are longer than the "
                          "configuration file keeps (%2 bytes): please give the column a shorter name.")
        .arg(column)
        .arg(d.longest);
}

// Checks file, path, delimiter and columns in turn and returns at the first failure, so the
// settings change only after all checks have passed.
void DelimitedImportDialog::cmdok_Click() {
    // The dialog unloads itself on the way; it must outlive this handler.
    EventScope alive(*this);
    // Said before the delimiter: a file that is none has no columns to look at.
    if (RefuseNotRegularFile(txtdatasetname.Bytes()))
        return;
    if (RefuseUnstoredPath(txtdatasetname, role_ == Role::File1 ? "NAACCR Delimited File" : "Client",
                           "File Name", "The name of the data file", Label1.Caption()))
        return;
    const QString delimiterText = SelectedDelimiter();
    // Without a delimiter there is no character code to store.
    if (delimiterText.isEmpty()) {
        showMessage(kChooseDelimiter, vbExclamation);
        return;
    }
    // The run splits at the one byte of the stored code; a character outside ASCII is several bytes in a
    // UTF-8 file, where the preview split at all of them.
    if (delimiterText.at(0).unicode() > 127) {
        showMessage(
            QStringLiteral("The delimiter %1 cannot be used: the run splits the lines at a single byte, "
                           "and only plain keyboard characters (ASCII) are one byte in every data "
                           "file. Please choose another delimiter, such as | or ~.")
                .arg(delimiterText.at(0)),
            vbExclamation);
        return;
    }
    // A single column means that the delimiter did not split the first line, or that nothing has
    // been previewed, so there is nothing to describe.
    if (MSFlexGrid1.Cols() < 2) {
        showMessage(kChooseDelimiter, vbExclamation);
        return;
    }
    // The section must be the one these names go to, because the length check depends on it.
    const ColumnDescription d = DescribeColumns(headers(), role_ == Role::File1 ? "Fields" : "Client Fields");
    if (d.named == 0) {
        showMessage(kSelectVariables, vbExclamation);
        return;
    }
    if (d.named > kMaxNamedColumns) {
        showMessage(kTooManyVariables, vbCritical);
        return;
    }
    if (d.refused >= 0) {
        showMessage(refusedNameText(d), vbExclamation);
        return;
    }
    if (MSFlexGrid1.Rows() == 0)
        return;
    tellOfQuotedValues(d);
    // What the configuration window holds is applied first, so the values set below come last.
    ApplyConfigurationWindow();
    MatchSetting& s = ImportSettings();
    const int code = delimiterText.at(0).unicode();
    const std::int16_t startRow = opt1strow.Value() == vbChecked ? 2 : 1;
    if (role_ == Role::File1) {
        s.dataItems(d.dataItems);
        s.fldSeqNums(d.fldSeqNums);
        s.delimiter(code);
        s.datatype(3);
        s.startrow(startRow);
        s.DataSource(txtdatasetname.Bytes());
    } else {
        s.dataItems0(d.dataItems);
        s.fldSeqNums0(d.fldSeqNums);
        s.Delimiter0(code);
        // Choosing a second file switches deduplicating off, the mode in which Form_Load labels
        // File 1 simply as the data file.
        s.deduplicating(vb::kFalse);
        s.dataType0(3);
        s.startrow0(startRow);
        s.DataSource0(txtdatasetname.Bytes());
    }
    Unload();
    ReturnToConfigurationWindow(role_);
}

void DelimitedImportDialog::cmdcancel_Click() {
    Unload();
}

void DelimitedImportDialog::comhelp6_Click() {
    ShowUsersGuide(role_ == Role::File1 ? 5 : 6);
}

// Fills the list with the third field of each line in the names file, so "a,b,LASTNAME,d" adds
// LASTNAME. Lines with fewer than three fields add nothing.
void DelimitedImportDialog::FillColumnNameList() {
    // Comes first and lets the user take a name away again, since IsNamedColumn does not count
    // this entry as a name.
    Combo1.AddItem(kNotSelected);
    std::vector<std::string> lines; // none from a data file or a file that never ends
    text::ReadAllLines(text::ReadablePath("\\VeclarV9.csv"), lines, text::LineEnds::Any);
    std::array<std::string, 9> fields;
    for (const std::string& line : lines) {
        for (std::string& f : fields)
            f.clear();
        int n = 0;
        try {
            n = SplitText(line, ",", fields);
        } catch (const vb::VbError&) {
            n = static_cast<int>(fields.size()); // a longer line: its first nine fields
        }
        if (n >= 3)
            Combo1.AddItemBytes(fields[2]);
    }
}

void DelimitedImportDialog::MSFlexGrid1_Click() {
    if (MSFlexGrid1.Rows() == 0)
        return;
    // Whichever row was clicked, the header cell of that column becomes current, so Combo1_Change
    // writes the name there and not over a record.
    MSFlexGrid1.setRow(0);
    Combo1.setVisible(true);
    // The cell's position counts from the grid and the grid's from its panel, so the three are
    // added. With the panel at 240, the grid at 60 and a cell at 2000, the list goes to 2300.
    Combo1.Move(SSPanel3.Left() + MSFlexGrid1.Left() + MSFlexGrid1.CellLeft(),
                SSPanel3.Top() + MSFlexGrid1.Top() + MSFlexGrid1.CellTop(), MSFlexGrid1.CellWidth(),
                MSFlexGrid1.CellHeight());
    Combo1.ZOrder(0);
    Combo1.SetFocus();
    // The entry of the header's own bytes where the list has one, so that opening the list and leaving it
    // leaves the name as it was; else the first whose text matches without regard to case.
    try {
        Combo1.setTextBytes(MSFlexGrid1.CellBytes(0, MSFlexGrid1.Col()));
    } catch (const vb::VbError&) {
        // a text the list does not take leaves the list as it was
    }
}

void DelimitedImportDialog::MSFlexGrid1_Scroll() {
    // Scrolling moves the header cell away from under the list, so the list is hidden and does not
    // stay over another column.
    Combo1_LostFocus();
}

void DelimitedImportDialog::Combo1_Change() {
    // While hidden, the list is attached to no cell, and a change of its text must not overwrite
    // whichever cell is current.
    if (Combo1.Visible())
        MSFlexGrid1.setCellBytes(MSFlexGrid1.Row(), MSFlexGrid1.Col(), Combo1.TextBytes());
}

void DelimitedImportDialog::Combo1_Click() {
    // A pick from the list and a change of its text both end in the same write, so it does no harm
    // if both events come.
    Combo1_Change();
}

void DelimitedImportDialog::Combo1_LostFocus() {
    Combo1.setVisible(false);
}

} // namespace veltro

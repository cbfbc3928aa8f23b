/*
 * Lets the user pick and order the fields shown in manual review, in one dialog for linkage and
 * one for deduplication. Both build on ReviewFieldDialog, which keeps the ordered field list, the
 * tick grids, the File 1 box and the closing rules. Form_Load reads the field lists and presets
 * from gMatchSetting; the OK handlers check the data files and pass finishOk a function that
 * builds the request. finishOk then has the shared review state fetch the pairs and expand the
 * report. The flags working_ and done_ decide whether the form may close and whether closing
 * counts as Cancel.
 */
#include "frontend/review/dlg_import.h"

#include "frontend/core/display_text.h"
#include "frontend/core/globals.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/shown_data_source.h"
#include "frontend/core/text_helpers.h"
#include "frontend/review/dlg_range.h"
#include "frontend/review/review_handover.h"
#include "frontend/review/review_opening.h"
#include "frontend/review/review_pictures.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_text.h"
#include "frontend/review/review_window.h"
#include "platform/forms/pictures.h"
#include "platform/forms/window_helpers.h"
#include "platform/text/program_paths.h"
#include "platform/text/writable_path.h"

#include <algorithm>
#include <cmath>

namespace veltro {

using namespace forms;
namespace pics = review_pictures;

namespace {

constexpr double kRowHeight = 280;
constexpr double kTextMargin = 90; // twips of room beside a cell's text

void ShowFieldListMessage(const FieldList& list) {
    if (!list.message().empty()) {
        MsgBox(DisplayText(list.message()));
    }
}

QString HelpFile() {
    return DisplayText(text::ProgramFolderPath("\\Veltro_Users_Guide.chm"));
}

} // namespace

// --- Shared ---------------------------------------------------------------------------------------------

ReviewFieldDialog::ReviewFieldDialog(const QString& name) : Form(name) {
    pics::RegisterReviewPictures();
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Label3.setCaption(QStringLiteral("Fields for manual review"));
    cmdUP.setCaption(QStringLiteral("Up"));
    cmdDOWN.setCaption(QStringLiteral("Down"));
    cmdhelp.setStyle(vbButtonGraphical);
    // Image3 and Image4 are never shown: they hold the ticked and the empty box, which the grids
    // take over as cell pictures.
    Image3.setPicture(LoadPicture(pics::kBoxTicked));
    Image3.setVisible(false);
    Image4.setPicture(LoadPicture(pics::kBoxEmpty));
    Image4.setVisible(false);
    cmdUP.Click.connect(this, &ReviewFieldDialog::cmdUP_Click);
    cmdDOWN.Click.connect(this, &ReviewFieldDialog::cmdDOWN_Click);
}

// Returns the entries' bytes, not the text on display, in the order the user arranged them.
std::vector<std::string> ReviewFieldDialog::reviewList() const {
    std::vector<std::string> out;
    for (int i = 0; i < List1.ListCount(); ++i) {
        out.push_back(List1.ListBytes(i));
    }
    return out;
}

void ReviewFieldDialog::fillCheckGrid(FlexGrid& grid, const FieldList& list, const QString& header,
                                      std::vector<bool>& chosen) {
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.setCols(5);
    // Only the box in column 0 and the name in column 2 have a width. Start and length lie in
    // columns 3 and 4 at width 0, present but out of sight.
    for (int c : {0, 3, 4, 1, 2}) {
        grid.setColWidth(c, c == 0 ? 300 : c == 2 ? 2500 : 0);
    }
    const auto& rows = list.checkRows();
    grid.setRows(static_cast<int>(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        grid.setRowHeight(r, kRowHeight);
        grid.setCellBytes(r, 2, rows[i].name);
        grid.setCellBytes(r, 3, rows[i].start);
        grid.setCellBytes(r, 4, rows[i].length);
        // A cell picture goes to the grid's current cell, so Row and Col have to be set before it
        // on each pass.
        grid.setRow(r);
        grid.setCol(0);
        grid.setCellPicture(Image4.Picture());
        grid.setCellPictureAlignment(flexAlignCenterCenter);
    }
    chosen.assign(static_cast<size_t>(grid.Rows()), false);
    grid.setTextMatrix(0, 2, header);
    if (grid.Rows() > 1) {
        grid.setRow(1);
        grid.setCol(2);
    }
}

// Acts only when the current cell is in column 1 of a data row. Row and Col are read first,
// because setCol(0), needed to reach the box, moves the current cell. Grid row r uses chosen[r -
// 1], as row 0 is the header. With the name "Sex" and the suffix "_File1" the list entry is
// "Sex_File1".
void ReviewFieldDialog::toggleCheckRow(FlexGrid& grid, std::vector<bool>& chosen, const char* suffix) {
    const int r = grid.Row();
    if (grid.Col() != 1 || r < 1 || static_cast<size_t>(r - 1) >= chosen.size()) {
        return;
    }
    grid.setCol(0);
    const std::string name = grid.CellBytes(r, 2);
    const std::string entry = name + suffix;
    if (!chosen[static_cast<size_t>(r - 1)]) {
        grid.setCellPicture(Image3.Picture());
        chosen[static_cast<size_t>(r - 1)] = true;
        // An entry already in the list, such as one preset by Form_Load, is not added twice, yet
        // the box is ticked. Unticking then removes that entry too, whoever put it there.
        if (!name.empty() && !listed(entry)) {
            addListEntry(entry);
        }
    } else {
        grid.setCellPicture(Image4.Picture());
        chosen[static_cast<size_t>(r - 1)] = false;
        removeListEntry(entry);
    }
}

bool ReviewFieldDialog::listed(const std::string& entry) const {
    for (int i = 0; i < List1.ListCount(); ++i) {
        if (List1.ListBytes(i) == entry) {
            return true;
        }
    }
    return false;
}

// The entry's bytes are stored beside the text made for display. listed and removeListEntry
// compare the bytes, so two entries that merely look alike stay distinct.
void ReviewFieldDialog::addListEntry(const std::string& entry, int index) {
    List1.AddItemBytes(entry, JoinedNameText(entry), index);
}

void ReviewFieldDialog::removeListEntry(const std::string& entry) {
    // Runs from the end, so that a removal does not shift entries still to be checked; every equal
    // entry goes.
    for (int i = List1.ListCount() - 1; i >= 0; --i) {
        if (List1.ListBytes(i) == entry) {
            List1.RemoveItem(i);
        }
    }
}

void ReviewFieldDialog::cmdUP_Click() {
    const int i = List1.ListIndex();
    if (i > 0) {
        moveEntry(i, i - 1);
    }
}

void ReviewFieldDialog::cmdDOWN_Click() {
    const int i = List1.ListIndex();
    if (i >= 0 && i < List1.ListCount() - 1) {
        moveEntry(i, i + 1);
    }
}

// The target index counts after the removal. Moving A from 0 to 1 in A, B, C leaves B, C and then
// inserts at 1, which gives B, A, C. The entry is selected again, so the next click moves it on.
void ReviewFieldDialog::moveEntry(int from, int to) {
    // The entry keeps the bytes it stands for: names are handed on as the files hold them.
    const std::string moved = List1.ListBytes(from);
    List1.RemoveItem(from);
    addListEntry(moved, to);
    List1.setListIndex(to);
}

void ReviewFieldDialog::cmdcancel_Click() {
    done_ = true;
    TheReview().isCancel = true;
    Unload();
}

void ReviewFieldDialog::Form_QueryUnload(int& Cancel, int UnloadMode) {
    // While finishOk is at work no request to close gets through, its own included; that is why it
    // clears working_ before it calls Unload.
    if (working_) {
        Cancel = 1;
        return;
    }
    // Closed by its close box: as Cancel, so no earlier answer carries over.
    if (!done_ && UnloadMode == vbFormControlMenu) {
        done_ = true;
        TheReview().isCancel = true;
    }
}

void ReviewFieldDialog::setWorking(bool working) {
    working_ = working;
    setButtonsEnabled(!working);
    if (working) {
        // One pass, so the disabled buttons show and a second click already queued finds them disabled.
        DoEvents();
    }
}

void ReviewFieldDialog::finishOk(const std::function<HandOverResult(ExpansionRequest&)>& build, bool dedup) {
    ReviewState& r = TheReview();
    // Set before the alert, since events go on being handled while that is open: the OK handlers
    // then return at once and Form_QueryUnload refuses to close the form.
    setWorking(true);
    ShowReviewModal(veltro::forms::forms::get<dlgalert>());
    ExpansionRequest request;
    const HandOverResult h = build(request);
    // A request that cannot be built leaves the dialog open with its buttons enabled again, so the
    // user can change the choice and retry. The review's isCancel and column count are still
    // untouched at this point.
    if (!h.ok) {
        setWorking(false);
        MsgBox(DisplayText(h.message));
        return;
    }
    // From here on the dialog closes with isCancel false, even if the report cannot be read. A
    // caller recognises that case by numPairs being 0, not by isCancel.
    r.isCancel = false;
    r.numCols = h.numCols;
    if (!(dedup ? r.getdupID(gReviewFile, request) : r.getlinkID(gReviewFile, request))) {
        // The report said why; with no pairs the review window closes again and saves nothing.
        r.numPairs = 0;
        r.numCols = 0;
    } else if (dedup) {
        r.expandDupReport(request);
    } else {
        r.expandReport(request);
    }
    // Cleared directly and not through setWorking(false), so the buttons stay disabled in the
    // moment before the form unloads.
    working_ = false;
    done_ = true;
    Unload();
}

// file1Shown_ keeps the data source behind the text in the box, and the OK handlers use it to turn
// that text back into a file. The two must therefore be replaced together.
void ReviewFieldDialog::showFile1(TextBox& box) {
    file1Shown_ = ShownFile1(*gMatchSetting);
    box.setText(file1Shown_.Text());
}

void ReviewFieldDialog::chooseFile1(TextBox& box) {
    // chooseFile first puts the plain path into the box. That path, with the data type and
    // password of the match setting, makes the new file1Shown_, whose own text then replaces it.
    // After a cancelled choice both stay as they were.
    if (chooseFile(box, QStringLiteral("Select File 1"))) {
        file1Shown_ =
            ShownFile1(TypedBytes(box.Text()), gMatchSetting->datatype(), gMatchSetting->Password());
        box.setText(file1Shown_.Text());
    }
}

bool ReviewFieldDialog::chooseFile(TextBox& box, const QString& title) {
    Comdlg1.DialogTitle = title;
    Comdlg1.Filter = QStringLiteral("*.txt");
    Comdlg1.FilterIndex = 1;
    Comdlg1.InitDir = DisplayText(text::ProgramFolderPath("\\data\\"));
    // Makes a cancelled file dialog raise an error, which the catch below turns into false. Any
    // other FormsError from ShowOpen counts as a cancel too.
    Comdlg1.CancelError = true;
    try {
        Comdlg1.ShowOpen();
    } catch (const FormsError&) {
        return false; // cancelled: nothing changes
    }
    box.setText(Comdlg1.FileName);
    return true;
}

// --- Linkage --------------------------------------------------------------------------------------------

DlgImport::DlgImport() : ReviewFieldDialog(QStringLiteral("DlgImport")) {
    setCaption(QStringLiteral("Select Additional Fields For Manual Review"));
    Move(0, 0, 12480, 7230);
    Label1.Move(120, 150, 700, 255);
    Label1.setCaption(QStringLiteral("File 1"));
    reclay1.Move(840, 120, 10200, 315);
    // A double-click on a password's mask selects it alone, for a new password typed over it.
    reclay1.setSelectsMask(true);
    cmdopen1.Move(11100, 90, 375, 375);
    cmdopen1.setCaption(QStringLiteral("..."));
    Label2.Move(120, 570, 700, 255);
    Label2.setCaption(QStringLiteral("File 2"));
    reclay2.Move(840, 540, 10200, 315);
    cmdopen2.Move(11100, 510, 375, 375);
    cmdopen2.setCaption(QStringLiteral("..."));
    cmdhelp.Move(11640, 90, 495, 495);
    cmdhelp.setPicture(FitToButton(ReviewHelpPicture(), cmdhelp));
    Label5.Move(30, 1020, 3135, 255);
    Label5.setCaption(QStringLiteral("Add fields in File 1"));
    MSFlexGrid2.Move(30, 1290, 3135, 4935);
    Label6.Move(9270, 1020, 3015, 255);
    Label6.setCaption(QStringLiteral("Add fields in File 2 "));
    MSFlexGrid3.Move(9270, 1290, 3015, 4935);
    Label3.Move(3420, 1020, 5655, 255);
    List1.Move(3420, 1290, 5655, 2595);
    cmdUP.Move(3420, 3930, 900, 330);
    cmdtolist.Move(5700, 3930, 1100, 330);
    cmdtolist.setCaption(QStringLiteral("Add Pairs"));
    cmdDOWN.Move(8175, 3930, 900, 330);
    Label4.Move(3210, 4290, 6015, 255);
    Label4.setCaption(QStringLiteral("Add fields in File 1 and corresponding fields in File 2 "));
    MSFlexGrid1.Move(3210, 4530, 6015, 1695);
    cmbfldlist.setStyle(vbComboDropdownList);
    cmbfldlist.setHeight(315);
    // Both drop-down lists stay hidden until showPickList lays one over a cell of the pair grid;
    // losing the focus hides them again.
    cmbfldlist.setVisible(false);
    cmbfldlist0.setStyle(vbComboDropdownList);
    cmbfldlist0.setHeight(315);
    cmbfldlist0.setVisible(false);
    txtgrid.setVisible(false);
    txtgrid0.setVisible(false);
    cmdok.Move(4320, 6360, 1215, 405);
    cmdok.setCaption(QStringLiteral("OK"));
    cmdcancel.Move(6720, 6360, 1215, 405);
    cmdcancel.setCaption(QStringLiteral("Cancel"));

    MSFlexGrid1.Click.connect(this, &DlgImport::MSFlexGrid1_Click);
    MSFlexGrid1.KeyDown.connect(this, &DlgImport::MSFlexGrid1_KeyDown);
    MSFlexGrid1.LostFocus.connect(this, &DlgImport::MSFlexGrid1_LostFocus);
    MSFlexGrid1.Scroll.connect(this, &DlgImport::MSFlexGrid1_Scroll);
    MSFlexGrid2.Click.connect(this, &DlgImport::MSFlexGrid2_Click);
    MSFlexGrid3.Click.connect(this, &DlgImport::MSFlexGrid3_Click);
    cmbfldlist.Click.connect(this, &DlgImport::cmbfldlist_Click);
    cmbfldlist0.Click.connect(this, &DlgImport::cmbfldlist0_Click);
    cmbfldlist.LostFocus.connect([this] { cmbfldlist.setVisible(false); });
    cmbfldlist0.LostFocus.connect([this] { cmbfldlist0.setVisible(false); });
    txtgrid.LostFocus.connect([this] { txtgrid.setVisible(false); });
    txtgrid0.LostFocus.connect([this] { txtgrid0.setVisible(false); });
    cmdtolist.Click.connect(this, &DlgImport::cmdtolist_Click);
    cmdopen1.Click.connect(this, &DlgImport::cmdopen1_Click);
    cmdopen2.Click.connect(this, &DlgImport::cmdopen2_Click);
    cmdhelp.Click.connect(this, &DlgImport::cmdhelp_Click);
    cmdok.Click.connect(this, &DlgImport::cmdok_Click);
    cmdcancel.Click.connect(this, &DlgImport::cmdcancel_Click);
}

void DlgImport::Form_Load() {
    highlightedRow = 0;
    // The field lists are members because cmdok_Click needs them again for BuildLinkRequest, long
    // after this method has filled the grids from them.
    file1_ = std::make_unique<FieldList>(FieldListOptions::LinkageFile1(), *gMatchSetting);
    file2_ = std::make_unique<FieldList>(FieldListOptions::LinkageFile2(), *gMatchSetting);
    // A NAACCR list that is not there is said once; the other file's lists still fill.
    if (!file1_->read()) {
        ShowFieldListMessage(*file1_);
    }
    if (!file2_->read()) {
        ShowFieldListMessage(*file2_);
    }
    fillCheckGrid(MSFlexGrid3, *file2_, QStringLiteral("Field Name"), rowChosen2);
    fillCheckGrid(MSFlexGrid2, *file1_, QStringLiteral("Field Name"), rowChosen1);
    showFile1(reclay1);
    reclay2.setBytes(gMatchSetting->DataSource0());

    FlexGrid& g = MSFlexGrid1;
    g.setFixedRows(1);
    g.setFixedCols(1);
    // A header and one empty row. The last row always stays open for the next pair, so loops over
    // the pairs end at Rows() - 2: with two pairs there are four rows, and only rows 1 and 2 are
    // read.
    g.setRows(2);
    g.setRowHeight(1, kRowHeight);
    g.setCols(8);
    for (int c : {0, 3, 4, 1, 2, 5, 6, 7}) {
        g.setColWidth(c, c == 0 ? 300 : (c == 2 || c == 5) ? 2500 : 0);
    }
    g.setTextMatrix(0, 2, QStringLiteral("Field Name (File 1)"));
    g.setTextMatrix(0, 5, QStringLiteral("Field Name (File 2)"));
    if (file1_->dataType() == 1) {
        fillItemRows();
    }
    for (const std::string& n : file1_->pickNames()) {
        cmbfldlist.AddItemBytes(n);
    }
    for (const std::string& n : file2_->pickNames()) {
        cmbfldlist0.AddItemBytes(n);
    }
    fillReviewList();
    CenterForm(*this);
    SetFormFont(*this);
    // Runs after SetFormFont, because the text widths it measures depend on the font.
    if (file1_->dataType() == 1) {
        fitItemColumn();
    }
}

void DlgImport::fillItemRows() {
    FlexGrid& g = MSFlexGrid1;
    const auto& items = file1_->itemRows();
    // One row an item, which the user pairs with a File 2 field; the empty row after them stays for the
    // next pair, so that Add Pairs takes the last item too.
    g.setRows(static_cast<int>(items.size()) + 2);
    // Three items give five rows: the header, the items in rows 1 to 3 and the open row 4.
    for (size_t i = 0; i < items.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        g.setRowHeight(k, kRowHeight);
        g.setCellBytes(k, 0, items[i].item);
        g.setCellBytes(k, 2, items[i].name);
        g.setCellBytes(k, 3, items[i].start);
        g.setCellBytes(k, 4, items[i].length);
    }
    g.setRowHeight(g.Rows() - 1, kRowHeight);
    rowChosen1.assign(static_cast<size_t>(g.Rows()), false);
    g.setTextMatrix(0, 2, QStringLiteral("Data Item Name"));
    g.setTextMatrix(0, 0, QStringLiteral("Data Item"));
}

void DlgImport::fitItemColumn() {
    // The item numbers and their header show whole; the two name columns give up the room, so the grid
    // keeps its width.
    FlexGrid& g = MSFlexGrid1;
    double widest = g.ColWidth(0);
    for (int r = 0; r < g.Rows(); ++r) {
        widest = std::max(widest, std::ceil(g.TextWidth(g.TextMatrix(r, 0))) + kTextMargin);
    }
    // If the widest text measures 700, the column needs 790, which is 490 more than its 300. Each
    // name column gives up 245 and shrinks from 2500 to 2255, so the total remains 5300. Rounding
    // the halves up keeps the grid from growing wider.
    const double grown = widest - g.ColWidth(0);
    if (grown <= 0) {
        return;
    }
    g.setColWidth(0, widest);
    for (int c : {2, 5}) {
        g.setColWidth(c, g.ColWidth(c) - std::ceil(grown / 2));
    }
}

void DlgImport::fillReviewList() {
    const MatchSetting& s = *gMatchSetting;
    // Only these three data types get a preset list; for others it starts empty. For type 0 the
    // File 1 items are first turned into names, while the File 2 items are used as the setting
    // holds them.
    const std::int32_t type = s.datatype();
    if (type != 0 && type != 2 && type != 3) {
        return;
    }
    std::vector<std::string> ids1 = review_text::ListItems(s.IDDataItems());
    std::vector<std::string> match1 = review_text::ListItems(s.MatchDataItems());
    if (type == 0) {
        // Shown by their display names; an item the list does not name gives an empty entry.
        std::vector<std::string> names(ids1.size());
        FieldList::findname(FieldList::kNaaccr9List, ids1, names);
        ids1 = names;
        // Emptied before the second lookup: an item without a name would otherwise keep the ID
        // name left in its slot.
        names.assign(match1.size(), std::string());
        FieldList::findname(FieldList::kNaaccr9List, match1, names);
        match1 = names;
    }
    for (const std::string& id : ids1) {
        addListEntry(id + "_File1");
    }
    for (const std::string& id : review_text::ListItems(s.IDDataItems0())) {
        addListEntry(id + "_File2");
    }
    const auto match2 = review_text::ListItems(s.MatchDataItems0());
    // Items are paired by position. File 1 items A, B against the single File 2 item C give "A;C"
    // and "B;", while File 2 items beyond the length of the File 1 list are dropped.
    for (size_t i = 0; i < match1.size(); ++i) {
        addListEntry(match1[i] + ";" + (i < match2.size() ? match2[i] : std::string()));
    }
}

// Colours apply to the current cell, so this moves the grid's Row and Col and leaves them on
// column 5. Callers that still need the old cell must save it and set it back.
void DlgImport::colourPairRow(int row, bool highlighted) {
    FlexGrid& g = MSFlexGrid1;
    for (int c : {2, 5}) {
        g.setRow(row);
        g.setCol(c);
        g.setCellBackColor(highlighted ? 0x8000000DL : 0x80000005L);
        g.setCellForeColor(highlighted ? 0x8000000EL : 0x80000012L);
    }
}

void DlgImport::MSFlexGrid1_Click() {
    FlexGrid& g = MSFlexGrid1;
    const int c = g.Col(), r = g.Row();
    if (r < 1) {
        return;
    }
    // The old row may have gone since it was recorded, hence the check against Rows(). Removing
    // its colour moves the current cell, which is why r and c were saved above and are set again
    // below.
    if (highlightedRow >= 1 && highlightedRow < g.Rows()) {
        colourPairRow(highlightedRow, false);
    }
    highlightedRow = static_cast<std::int16_t>(r);
    g.setRow(r);
    g.setCol(c);
    if (c == 2) {
        showPickList(cmbfldlist);
    } else if (c == 5) {
        showPickList(cmbfldlist0);
    } else if (c == 1) {
        colourPairRow(r, true);
        g.setRow(r);
        g.setCol(c);
    }
}

void DlgImport::showPickList(ComboBox& list) {
    FlexGrid& g = MSFlexGrid1;
    // The cell's position is relative to the grid, so the grid's own Left and Top are added to
    // place the list on the form. The list keeps its own height.
    list.Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), list.Height());
    list.ZOrder(0);
    list.setVisible(true);
    list.SetFocus(); // a list that cannot take the focus now still shows
    // The entry of the cell's own bytes, so that a name chosen before is shown chosen and not swapped for
    // another whose text differs only in case or encoding.
    try {
        list.setTextBytes(g.CellBytes(g.Row(), g.Col()));
    } catch (const FormsError&) {
        // An empty cell, or a name the list does not hold: nothing is shown chosen.
    }
}

void DlgImport::choosePairName(ComboBox& list, int col) {
    FlexGrid& g = MSFlexGrid1;
    const std::string name = list.TextBytes();
    if (name.empty() || g.Row() < 1) {
        return;
    }
    // A name may stand only once in its column. If a row above the open one already has it, the
    // current row included, the choice is dropped without a message.
    for (int r = 1; r <= g.Rows() - 2; ++r) {
        if (g.CellBytes(r, col) == name) {
            return;
        }
    }
    const int row = g.Row();
    g.setCellBytes(row, col, name);
    // Choosing a File 1 name in the empty last row opens the next one.
    if (row == g.Rows() - 1 && col == 2) {
        g.setRows(g.Rows() + 1);
        g.setRowHeight(g.Rows() - 1, kRowHeight);
    }
}

void DlgImport::MSFlexGrid1_KeyDown(int& KeyCode, int /*Shift*/) {
    FlexGrid& g = MSFlexGrid1;
    if (KeyCode != vbKeyDelete || g.Col() != 1 || g.Rows() < 3) {
        return;
    }
    const int r = g.Row();
    // The open last row cannot be deleted, so the grid keeps a place for the next pair.
    if (r < 1 || r > g.Rows() - 2) {
        return;
    }
    // Taken out of the review list first, because the entry is put together from cells that
    // RemoveItem is about to discard.
    removeListEntry(g.CellBytes(r, 2) + ";" + g.CellBytes(r, 5));
    if (highlightedRow == r) {
        highlightedRow = 0;
    }
    g.RemoveItem(r);
    // When the last pair was deleted, r now points at the open row, so the selection steps up.
    // With four rows and r = 2, three remain and row 1 is selected. If no pair is left that is
    // header row 0, and the click handler called below returns at once.
    if (r == g.Rows() - 1) {
        g.setRow(r - 1);
    }
    g.setCol(1);
    MSFlexGrid1_Click();
}

void DlgImport::MSFlexGrid1_LostFocus() {
    if (highlightedRow >= 1 && highlightedRow < MSFlexGrid1.Rows()) {
        // colourPairRow moves the current cell, so it is saved here and put back. Leaving the grid
        // thus changes the colour but not the selection.
        const int r = MSFlexGrid1.Row(), c = MSFlexGrid1.Col();
        colourPairRow(highlightedRow, false);
        MSFlexGrid1.setRow(r);
        MSFlexGrid1.setCol(c);
    }
}

void DlgImport::MSFlexGrid1_Scroll() {
    // The lists are placed once, over the cell clicked; after a scroll they would cover another
    // row's cell.
    cmbfldlist.setVisible(false);
    cmbfldlist0.setVisible(false);
}

bool DlgImport::isPairListed(const std::string& name1, const std::string& name2) const {
    // A pair also counts as listed when either field is there on its own: "Sex_File1" keeps
    // "Sex;Gender" out, so Add Pairs does not show the same field twice.
    return listed(name1 + ";" + name2) || listed(name1 + "_File1") || listed(name2 + "_File2");
}

void DlgImport::cmdtolist_Click() {
    FlexGrid& g = MSFlexGrid1;
    for (int r = 1; r <= g.Rows() - 2; ++r) {
        const std::string a = g.CellBytes(r, 2), b = g.CellBytes(r, 5);
        // Rows with only one name filled in are passed over and stay in the grid, to be completed
        // and added by a later click.
        if (!a.empty() && !b.empty() && !isPairListed(a, b)) {
            addListEntry(a + ";" + b);
        }
    }
}

void DlgImport::cmdhelp_Click() {
    HtmlHelp(HelpFile(), 15, 39);
}

void DlgImport::setButtonsEnabled(bool on) {
    cmdok.setEnabled(on);
    cmdcancel.setEnabled(on);
}

void DlgImport::cmdok_Click() {
    if (working_) {
        return;
    }
    TypedRefused refused;
    // The origins are optional: OfTyped gets a null pointer when the box has none. If it cannot
    // accept the typed text it returns nothing, and refused supplies the reason for the message.
    const std::optional<std::vector<qsizetype>> origins = reclay1.ShownOrigins();
    const std::optional<std::string> typed1 =
        file1Shown_.OfTyped(reclay1.Text(), &refused, origins ? &*origins : nullptr);
    if (!typed1) {
        MsgBox(TypedRefusalMessage(refused, QStringLiteral("File 1")));
        // Back to the box as the user left it: typing and undo go on there.
        reclay1.SetFocus();
        return;
    }
    const std::string file1 = *typed1, file2 = reclay2.Bytes();
    if (RefuseNotRegularFile(file1) || RefuseNotRegularFile(file2)) {
        return;
    }
    if (!FileOpensForReading(file1) || !FileOpensForReading(file2)) {
        MsgBox(QStringLiteral("At least one data file not found!"));
        return;
    }
    // finishOk calls this function only after its alert has been shown. file1 is captured by
    // value, so the request gets the same bytes that were checked above and not a second reading
    // of the box.
    finishOk(
        [this, file1](ExpansionRequest& request) {
            ReviewFieldChoice choice;
            choice.reviewList = reviewList();
            const FlexGrid& g = MSFlexGrid1;
            for (int r = 1; r <= g.Rows() - 2; ++r) {
                choice.pairRows.emplace_back(g.CellBytes(r, 2), g.CellBytes(r, 5));
            }
            // All names of both tick grids are passed on, ticked or not. What the user ticked
            // arrives through reviewList, where toggleCheckRow put it.
            for (int r = 1; r < MSFlexGrid2.Rows(); ++r) {
                choice.checkNames1.push_back(MSFlexGrid2.CellBytes(r, 2));
            }
            for (int r = 1; r < MSFlexGrid3.Rows(); ++r) {
                choice.checkNames2.push_back(MSFlexGrid3.CellBytes(r, 2));
            }
            choice.dataFile1 = file1;
            choice.dataFile2 = reclay2.Bytes();
            return BuildLinkRequest(choice, *file1_, *file2_, *gMatchSetting, request);
        },
        false);
}

// --- Deduplication --------------------------------------------------------------------------------------

dlgimportDup::dlgimportDup() : ReviewFieldDialog(QStringLiteral("dlgimportDup")) {
    setCaption(QStringLiteral("Select Additional Fields For Manual Review"));
    setControlBox(false);
    Move(0, 0, 7200, 6300);
    reclay1.Move(120, 120, 6300, 315);
    // Nothing can be typed into this box, so OKButton_Click turns its text back with Of and needs
    // no branch for refused input, unlike the linkage dialog.
    reclay1.setLocked(true);
    cmdopen1.Move(6480, 90, 375, 375);
    cmdopen1.setCaption(QStringLiteral("..."));
    MSFlexGrid1.Move(120, 600, 3135, 4500);
    Label3.Move(3480, 600, 3400, 255);
    List1.Move(3480, 870, 3400, 3600);
    cmdUP.Move(3480, 4620, 900, 330);
    cmdDOWN.Move(5980, 4620, 900, 330);
    cmdhelp.Move(120, 5340, 495, 405);
    cmdhelp.setPicture(FitToButton(ReviewHelpPicture(), cmdhelp));
    OKButton.Move(3480, 5340, 1215, 405);
    OKButton.setCaption(QStringLiteral("OK"));
    CancelButton.Move(5040, 5340, 1215, 405);
    CancelButton.setCaption(QStringLiteral("Cancel"));
    MSFlexGrid1.Click.connect(this, &dlgimportDup::MSFlexGrid1_Click);
    cmdopen1.Click.connect(this, &dlgimportDup::cmdopen1_Click);
    cmdhelp.Click.connect(this, &dlgimportDup::cmdhelp_Click);
    OKButton.Click.connect(this, &dlgimportDup::OKButton_Click);
    CancelButton.Click.connect(this, &dlgimportDup::cmdcancel_Click);
}

void dlgimportDup::Form_Load() {
    file_ = std::make_unique<FieldList>(FieldListOptions::Deduplication(), *gMatchSetting);
    if (!file_->read()) {
        ShowFieldListMessage(*file_);
    }
    fillCheckGrid(MSFlexGrid1, *file_, QStringLiteral("Field Name"), rowChosen);
    showFile1(reclay1);
    const MatchSetting& s = *gMatchSetting;
    if (s.datatype() == 0 || s.datatype() == 2 || s.datatype() == 3) {
        std::vector<std::string> items = review_text::ListItems(s.IDDataItems());
        // With a single file the ID items and the match items form one list, IDs first, and the
        // entries carry no "_File1" or "_File2".
        for (const std::string& m : review_text::ListItems(s.MatchDataItems())) {
            items.push_back(m);
        }
        if (s.datatype() == 0) {
            std::vector<std::string> names(items.size());
            FieldList::findname(FieldList::kNaaccr9List, items, names);
            items = names;
        }
        for (const std::string& item : items) {
            addListEntry(item);
        }
    }
    CenterForm(*this);
    SetFormFont(*this);
}

void dlgimportDup::cmdhelp_Click() {
    HtmlHelp(HelpFile(), 15, 38);
}

void dlgimportDup::setButtonsEnabled(bool on) {
    OKButton.setEnabled(on);
    CancelButton.setEnabled(on);
}

void dlgimportDup::OKButton_Click() {
    if (working_) {
        return;
    }
    const std::string file = file1Shown_.Of(reclay1.Text());
    if (RefuseNotRegularFile(file)) {
        return;
    }
    if (!FileOpensForReading(file)) {
        MsgBox(QStringLiteral("Data file not found!"));
        return;
    }
    // The closing true makes finishOk use getdupID and expandDupReport in place of the linkage
    // calls.
    finishOk(
        [this, file](ExpansionRequest& request) {
            return BuildDupRequest(reviewList(), file, *file_, *gMatchSetting, request);
        },
        true);
}

} // namespace veltro

/*
 * Shows and edits the m-probability of each matching item, one grid row per item, for both
 * configuration windows. Form_Load copies the items from the owner window's matching grid, works
 * out a default for each and puts the stored user value beside it. One text box edits whichever
 * cell is current and writes each change straight into the grid, so the grid holds the pending
 * state. OK checks that grid and then passes the values to gMatchSetting; until then nothing
 * shared changes, and Cancel just unloads.
 */
#include "frontend/configuration/advsetting.h"

#include "frontend/configuration/dlg_name_desp.h"
#include "frontend/configuration/list_text.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/globals.h"
#include "frontend/core/unstored_values.h"
#include "frontend/import/import_common.h"
#include "frontend/mainwindow/config_window.h"
#include "platform/forms/window_helpers.h"

#include <QStringList>

#include <optional>

namespace veltro {

using namespace forms;

namespace {

// A loaded window's flex grid of that name, or nullptr.
FlexGrid* GridOf(const QString& formName, const QString& gridName) {
    Form* owner = FindForm(formName);
    if (!owner) {
        return nullptr;
    }
    for (Control* c : owner->Controls()) {
        if (c->Name() == gridName) {
            if (auto* grid = dynamic_cast<FlexGrid*>(c)) {
                return grid;
            }
        }
    }
    return nullptr;
}

void Message(const char* text) {
    MsgBox(QString::fromLatin1(text), vbOKOnly, QString::fromLatin1(kAppTitle));
}

} // namespace

// The rules run one after another on the same value. Shown name "Race1", letter "J" and base "3"
// give 0.95, then 0.96 for the letter, 0.99 for the name and at last 0.96 for the base.
// Upper-casing makes "Sex" and "SEX" equal, while letter and base must match exactly.
double DefaultMProbability(const std::string& shownName, const std::string& letter, const std::string& base) {
    double m = 0.95;
    if (letter == "W" || letter == "M") {
        m = 0.97;
    } else if (letter == "J" || letter == "D") {
        m = 0.96;
    } else if (letter == "S") {
        m = 0.98;
    }
    const QString name = DisplayText(shownName).toUpper();
    if (name == QLatin1String("SEX")) {
        m = 0.998;
    } else if (name.left(4) == QLatin1String("RACE")) {
        m = 0.99;
    }
    static const std::pair<const char*, double> kByBase[] = {
        {"1", 0.98}, {"2", 0.97}, {"3", 0.96}, {"4", 0.96}, {"5", 0.97}, {"6", 0.998}, {"7", 0.99}};
    for (const auto& [text, value] : kByBase) {
        if (base == text) {
            m = value;
        }
    }
    return m;
}

// Fifteen digits hide the binary rounding of a double: 0.95 comes out as "0.95", where seventeen
// digits would give 0.94999999999999996.
QString MProbabilityText(double value) {
    return QString::number(value, 'g', 15);
}

std::vector<std::string> MweightEntries(const std::string& list) {
    std::vector<std::string> entries = SplitList(list, ',');
    if (entries.size() > static_cast<size_t>(kMweightEntries)) {
        entries.resize(kMweightEntries);
    }
    return entries;
}

// The parsed number goes to `value` even when it is refused; for text that is no number that is 0.
bool IsAcceptedMProbability(const QString& text, double* value) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (value) {
        *value = v;
    }
    // Both bounds are exclusive: 0 and 0.9999999 are refused, 0.9999998 passes. A NaN fails the
    // comparisons and is refused as well.
    return ok && v > 0 && v < 0.9999999;
}

MProbabilityDialog::MProbabilityDialog(const MProbabilityLook& look) : Form(look.formName), look_(look) {
    setCaption(look.caption);
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    // The three columns plus 120: 2500 + 1600 + 1600 + 120 = 5820 for deduplication and 6440 for
    // linkage. The button places and the window width below are derived from it.
    const double gridWidth = look.widths[0] + look.widths[1] + look.widths[2] + 120;

    chkMprob.setCaption(QStringLiteral("Use user-specified m-probability"));
    chkMprob.Move(120, 120, 3600, 285);
    chkMprob.setTabIndex(0);
    comhelp.setStyle(vbButtonGraphical);
    comhelp.setHelpContextID(1);
    comhelp.Move(120 + gridWidth - 330, 90, 330, 330);
    comhelp.setPicture(FitToButton(HelpPicture(), comhelp));
    comhelp.setTabIndex(1);
    MSFlexGrid1.Move(120, 540, gridWidth, 2700);
    MSFlexGrid1.setTabIndex(2);
    txtgrid.setVisible(false);
    txtgrid.setTabStop(false);
    cblgroup.setVisible(false);
    for (int i = 1; i <= look.groupItems; ++i) {
        cblgroup.AddItem(QString::number(i));
    }
    CmdReset.setCaption(look.resetCaption);
    cmdCancel.setCaption(QStringLiteral("Cancel"));
    cmdCancel.setCancel(true);
    cmdOk.setCaption(QStringLiteral("OK"));
    // advsetting0 moves Cancel and OK on to 5 and 6 to put its frame at 4, so a change of these
    // numbers has to be made there too.
    CmdReset.setTabIndex(3);
    cmdCancel.setTabIndex(4);
    cmdOk.setTabIndex(5);
    if (look.nameFrequency) {
        // Restore Defaults under the grid at the right, the name-frequency frame under it, Cancel and OK
        // centred at the bottom.
        CmdReset.Move(120 + gridWidth - 1600, 3330, 1600, 375);
        // With a grid width of 6440 the centre lies at 3340: Cancel ends at 3220 and OK begins at
        // 3460, 120 to each side of it.
        cmdCancel.Move(120 + gridWidth / 2 - 1320, 4890, 1200, 375);
        cmdOk.Move(120 + gridWidth / 2 + 120, 4890, 1200, 375);
        Move(0, 0, gridWidth + 360, 5820);
    } else {
        CmdReset.Move(120, 3360, 1600, 375);
        cmdCancel.Move(120 + gridWidth - 2520, 3360, 1200, 375);
        cmdOk.Move(120 + gridWidth - 1200, 3360, 1200, 375);
        Move(0, 0, gridWidth + 360, 4290);
    }

    chkMprob.Click.connect(this, &MProbabilityDialog::chkMprob_Click);
    comhelp.Click.connect(this, &MProbabilityDialog::comhelp_Click);
    MSFlexGrid1.Click.connect(this, &MProbabilityDialog::MSFlexGrid1_Click);
    MSFlexGrid1.Scroll.connect(this, &MProbabilityDialog::MSFlexGrid1_Scroll);
    txtgrid.Change.connect(this, &MProbabilityDialog::txtgrid_Change);
    txtgrid.KeyDown.connect(this, &MProbabilityDialog::txtgrid_KeyDown);
    txtgrid.LostFocus.connect(this, &MProbabilityDialog::txtgrid_LostFocus);
    CmdReset.Click.connect(this, &MProbabilityDialog::CmdReset_Click);
    cmdCancel.Click.connect(this, &MProbabilityDialog::cmdCancel_Click);
    cmdOk.Click.connect(this, &MProbabilityDialog::cmdOk_Click);
    cblgroup.Click.connect(this, &MProbabilityDialog::cblgroup_Click);
    cblgroup.LostFocus.connect(this, &MProbabilityDialog::cblgroup_LostFocus);
}

void MProbabilityDialog::Form_Load() {
    loading_ = true;
    CenterForm(*this);
    SetFormFont(*this);
    MSFlexGrid1.setCols(3);
    MSFlexGrid1.setRows(1);
    MSFlexGrid1.setFixedRows(1);
    MSFlexGrid1.setFixedCols(2);
    MSFlexGrid1.setRowHeight(0, 500);
    for (int c = 0; c < 3; ++c) {
        MSFlexGrid1.setColWidth(c, look_.widths[static_cast<size_t>(c)]);
    }
    MSFlexGrid1.setTextMatrix(0, 0, QStringLiteral("Data Item"));
    MSFlexGrid1.setTextMatrix(0, 1, look_.defaultHeader + QStringLiteral("\r\n    (Default)"));
    MSFlexGrid1.setTextMatrix(0, 2, QStringLiteral("M-probability\r\n  (User-specified)"));

    // The owner's matching rows up to its empty entry row.
    if (FlexGrid* link = GridOf(look_.ownerName, QStringLiteral("gridLink"))) {
        // The grid grows by one row before that row is filled, so row i exists when it is written.
        // Three filled rows in the owner's grid end with Rows at 4 and DataRows at 3.
        for (int i = 1; i < link->Rows() && !link->TextMatrix(i, 2).isEmpty(); ++i) {
            MSFlexGrid1.setRows(i + 1);
            MSFlexGrid1.setCellBytes(i, 0, link->CellBytes(i, 2));
            // Column 2 of the owner's row gives the shown name, column 8 the letter and column 16
            // the base; the matching grid must keep these places.
            const double m =
                DefaultMProbability(link->CellBytes(i, 2), link->CellBytes(i, 8), link->CellBytes(i, 16));
            MSFlexGrid1.setTextMatrix(i, 1, MProbabilityText(m));
        }
    }
    // Stored values belong to rows by position: entry 0 goes to row 1, entry 1 to row 2, whatever
    // items stand there. An empty entry shows the row's default.
    const std::vector<std::string> user = MweightEntries(gMatchSetting->Mweights());
    for (int r = 1; r <= DataRows(); ++r) {
        const std::string& entry = PartAt(user, r - 1);
        if (entry.empty()) {
            MSFlexGrid1.setTextMatrix(r, 2, MSFlexGrid1.TextMatrix(r, 1));
        } else {
            MSFlexGrid1.setCellBytes(r, 2, entry);
        }
    }
    LoadNameFrequency();
    loading_ = false;
    // Both columns are filled whether or not user values are in force, so checking the box later
    // has nothing to fill, just the grid to unlock.
    if (gMatchSetting->userM_prob()) {
        chkMprob.setValue(1);
    } else {
        MSFlexGrid1.setEnabled(false);
    }
}

void MProbabilityDialog::chkMprob_Click() {
    if (chkMprob.Value() == 0) {
        MSFlexGrid1.setEnabled(false);
        txtgrid.setVisible(false);
        return;
    }
    MSFlexGrid1.setEnabled(true);
    if (DataRows() >= 1) {
        MSFlexGrid1.setRow(1);
        MSFlexGrid1.setCol(2);
        MSFlexGrid1.SetFocus();
        OpenEditor();
    }
}

void MProbabilityDialog::MSFlexGrid1_Click() {
    OpenEditor();
}

void MProbabilityDialog::OpenEditor() {
    if (DataRows() < 1) {
        return;
    }
    txtgrid.setVisible(true);
    FillCellEditor(txtgrid, MSFlexGrid1, MSFlexGrid1.Row(), MSFlexGrid1.Col());
    LayOverCell(txtgrid, MSFlexGrid1);
    txtgrid.ZOrder(0);
    txtgrid.SetFocus();
}

// The editor is placed once, when it opens, and does not follow its cell. Hiding it loses nothing,
// as txtgrid_Change has already stored its text.
void MProbabilityDialog::MSFlexGrid1_Scroll() {
    txtgrid.setVisible(false);
}

// The row test keeps the editor's text from overwriting the header.
void MProbabilityDialog::WriteEditor() {
    if (DataRows() >= 1 && MSFlexGrid1.Row() >= 1) {
        StoreCellEditor(txtgrid, MSFlexGrid1, MSFlexGrid1.Row(), MSFlexGrid1.Col());
    }
}

void MProbabilityDialog::txtgrid_Change() {
    WriteEditor();
}

// Enter and Tab on the last row store the text and open the same cell again. The arrow keys at an
// end store the text and leave the editor as it is.
void MProbabilityDialog::txtgrid_KeyDown(int& KeyCode, int /*Shift*/) {
    switch (KeyCode) {
    case vbKeyReturn:
        MoveCellEditor(Direction::Down);
        break;
    case vbKeyTab:
        // The editor keeps the keyboard: Tab moves it down as Enter does, not on to the next control.
        MoveCellEditor(Direction::Down);
        KeyCode = 0;
        break;
    case vbKeyDown:
        WriteEditor();
        if (MSFlexGrid1.Row() != MSFlexGrid1.Rows() - 1) {
            MoveCellEditor(Direction::Down);
        }
        break;
    case vbKeyUp:
        WriteEditor();
        if (MSFlexGrid1.Row() != 1) {
            MoveCellEditor(Direction::Up);
        }
        break;
    default:
        break;
    }
}

// The old cell has to be written before the row changes, because WriteEditor stores into the
// current row. With three data rows Down goes from row 2 to 3 and then stays at 3.
void MProbabilityDialog::MoveCellEditor(Direction direction) {
    WriteEditor();
    const int row = MSFlexGrid1.Row();
    if (direction == Direction::Up && row != 1) {
        MSFlexGrid1.setRow(row - 1);
    } else if (direction == Direction::Down && row != MSFlexGrid1.Rows() - 1) {
        MSFlexGrid1.setRow(row + 1);
    }
    OpenEditor();
    MSFlexGrid1.setCellBackColor(0xFFFFFFL);
}

void MProbabilityDialog::txtgrid_LostFocus() {
    txtgrid.setVisible(false);
}

// Changes the grid alone; the settings keep the old list until OK. The editor is opened again so
// that it shows the restored text.
void MProbabilityDialog::CmdReset_Click() {
    if (DataRows() < 1) {
        return;
    }
    for (int r = 1; r <= DataRows(); ++r) {
        MSFlexGrid1.setTextMatrix(r, 2, MSFlexGrid1.TextMatrix(r, 1));
    }
    MSFlexGrid1.SetFocus();
    OpenEditor();
}

// Two passes: an empty cell in row 5 is reported before a bad number in row 2. A cell of blanks
// passes the first pass and fails the second, where it is no number.
bool MProbabilityDialog::CheckUserColumn() {
    if (!look_.checkWhenCleared && chkMprob.Value() == 0) {
        return true;
    }
    for (int r = 1; r <= DataRows(); ++r) {
        if (MSFlexGrid1.TextMatrix(r, 2).isEmpty()) {
            Message("Please enter a value in the cell");
            MSFlexGrid1.setRow(r);
            MSFlexGrid1.setCol(2);
            MSFlexGrid1.SetFocus();
            OpenEditor();
            return false;
        }
    }
    for (int r = 1; r <= DataRows(); ++r) {
        if (!IsAcceptedMProbability(MSFlexGrid1.TextMatrix(r, 2))) {
            if (look_.rangeMessage) {
                Message("The value should be between 0 and 1");
            }
            return false;
        }
    }
    return true;
}

// Everything that can refuse runs before the first write to gMatchSetting, so a refused OK leaves
// the settings as they were and the dialog open.
void MProbabilityDialog::cmdOk_Click() {
    if (!CheckUserColumn()) {
        return;
    }
    // Without rows the dialog closes with nothing stored, neither the box nor the name-frequency
    // choice.
    if (DataRows() < 1) {
        Unload();
        return;
    }
    std::vector<std::string> texts;
    std::vector<std::optional<double>> weights;
    for (int r = 1; r <= DataRows(); ++r) {
        // Blanks typed around a number are not part of it. Unchecked cells (the linkage dialog with the
        // box cleared) may hold no number: such a cell sets no weight, and the list keeps its text.
        const std::string bytes = MSFlexGrid1.CellBytes(r, 2);
        const QString shown = DisplayText(bytes);
        const QString text = shown.trimmed();
        bool ok = false;
        const double w = text.toDouble(&ok);
        weights.push_back(ok ? std::optional<double>(w) : std::nullopt);
        // The cell's own bytes are kept unless blanks were trimmed; " 0.95 " is stored as "0.95".
        texts.push_back(text == shown ? bytes : TypedBytes(text));
    }
    if (RefuseUnstoredWeight(texts)) {
        return;
    }
    MatchSetting& s = *gMatchSetting;
    s.userM_prob(chkMprob.Value() == 1 ? vb::kTrue : vb::kFalse);
    // Weights are numbered from 0, so row 1 sets weight 0. A cell without a number leaves the
    // weight of its index unchanged.
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i]) {
            s.setLinkAgreeWt(static_cast<int>(i), *weights[i]);
        }
    }
    s.Mweights(JoinList(texts, ','));
    StoreNameFrequency();
    Unload();
}

// FirstUnstoredItem answers with a zero-based index, or a negative number when the list can be
// kept. Index 2 is grid row 3, as the header takes row 0.
bool MProbabilityDialog::RefuseUnstoredWeight(const std::vector<std::string>& texts) {
    RefusedValue refused;
    const int i = FirstUnstoredItem("Matching Fields", "M Weights", texts, &refused);
    if (i < 0) {
        return false;
    }
    const int row = i + 1;
    std::string item = "the m-probability in row ";
    item += std::to_string(row);
    const char* fix = "please enter a number between 0 and 1.";
    MsgBox(QString::fromStdString(UnstoredItemText(item, "the m-probabilities", texts[static_cast<size_t>(i)],
                                                   refused, fix, fix)),
           vbOKOnly, QString::fromLatin1(kAppTitle));
    MSFlexGrid1.setRow(row);
    MSFlexGrid1.setCol(2);
    // With the box cleared the grid takes no keys: checking it again opens the editor.
    if (MSFlexGrid1.Enabled()) {
        MSFlexGrid1.SetFocus();
        OpenEditor();
    }
    return true;
}

void MProbabilityDialog::cmdCancel_Click() {
    Unload();
}

void MProbabilityDialog::comhelp_Click() {
    ShowUsersGuide(comhelp.HelpContextID());
}

void MProbabilityDialog::cblgroup_Click() {
    MSFlexGrid1.setText(cblgroup.Text());
}

void MProbabilityDialog::cblgroup_LostFocus() {
    cblgroup.setVisible(false);
}

namespace {

// The values follow the field order of MProbabilityLook. The last three mean: the column is
// checked even with the box cleared, an out-of-range value is refused without a message, and there
// is no name-frequency panel.
const MProbabilityLook kDeduplicationLook{QStringLiteral("advsetting1"),
                                          QStringLiteral("Veltro"),
                                          QStringLiteral("config1"),
                                          {2500, 1600, 1600},
                                          QStringLiteral("M-pprobability"),
                                          QStringLiteral("Restore defaults"),
                                          5,
                                          true,
                                          false,
                                          false};
const MProbabilityLook kLinkageLook{QStringLiteral("advsetting0"),
                                    QStringLiteral("Advanced Configuration"),
                                    QStringLiteral("config0"),
                                    {2700, 1810, 1810},
                                    QStringLiteral("M-probability"),
                                    QStringLiteral("Restore Defaults"),
                                    4,
                                    false,
                                    true,
                                    true};

} // namespace

advsetting1::advsetting1() : MProbabilityDialog(kDeduplicationLook) {}

// The base has left a gap for the frame: it spans 3840 to 4695, between Restore Defaults, which
// ends at 3705, and Cancel and OK at 4890.
advsetting0::advsetting0() : MProbabilityDialog(kLinkageLook) {
    const double width = MSFlexGrid1.Width();
    Frame1.setCaption(QStringLiteral("Source of name freqency for computing linkage score "));
    Frame1.Move(120, 3840, width, 855);
    Frame1.setTabIndex(4);
    Option1.setCaption(QStringLiteral("Current Data"));
    Option1.Move(120, 360, 1500, 315);
    Option3.setCaption(QStringLiteral("1990 Census Data"));
    Option3.Move(1680, 360, 1900, 315);
    Option4.setCaption(QStringLiteral("National Death Index Data"));
    Option4.Move(3640, 360, width - 3760, 315);
    // Option2 and its two companions are hidden but keep their part: a stored 4 selects Option2,
    // and OK writes the 4 and its source back.
    Option2.setCaption(QStringLiteral("User-specified source "));
    Option2.setVisible(false);
    Text1.setVisible(false);
    Command1.setCaption(QStringLiteral("..."));
    Command1.setVisible(false);
    Option1.setValue(true);
    cmdCancel.setTabIndex(5);
    cmdOk.setTabIndex(6);
    Command1.Click.connect(this, &advsetting0::Command1_Click);
}

// The numbers must match those of StoreNameFrequency. A value without a case, such as 1, leaves
// the options as they stand.
void advsetting0::LoadNameFrequency() {
    switch (gMatchSetting->namefreq()) {
    case 0:
        Option1.setValue(true);
        break;
    case 2:
        Option3.setValue(true);
        break;
    case 3:
        Option4.setValue(true);
        break;
    case 4:
        Option2.setValue(true);
        Text1.setBytes(gMatchSetting->NameSource());
        break;
    default:
        break;
    }
}

void advsetting0::StoreNameFrequency() {
    MatchSetting& s = *gMatchSetting;
    if (Option1.Value()) {
        s.namefreq(0);
    } else if (Option2.Value()) {
        s.namefreq(4);
        s.NameSource(Text1.Bytes());
    } else if (Option3.Value()) {
        s.namefreq(2);
    } else if (Option4.Value()) {
        s.namefreq(3);
    }
}

// The chosen source lands in Text1 and reaches the settings at OK. The callback holds `this`, so
// the dialog must still exist when it is called.
void advsetting0::Command1_Click() {
    Option2.setValue(true);
    DLGNameDesp::ShowFor(Option2.Value(), [this](const std::string& source) { Text1.setBytes(source); });
}

} // namespace veltro

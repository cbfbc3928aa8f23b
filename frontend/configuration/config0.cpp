/*
 * Drives the linkage configuration window, from loading the settings into its boxes and grids to
 * saving them and starting a run. The constructor lays out the controls and wires their events;
 * Form_Load fills them from gMatchSetting and builds grids_ and the two missing-value editors on
 * top of it. A click or Delete key in an item grid goes to grids_, which decides, and the window
 * carries out the answer by opening a list, colouring a row or showing a refusal. Run drops empty
 * rows, checks the items, saves and hands the settings to the engine, stopping at the first step
 * that fails.
 */
#include "frontend/configuration/config0.h"

#include "frontend/configuration/advsetting.h"
#include "frontend/configuration/drop_list.h"
#include "frontend/configuration/file_boxes.h"
#include "frontend/configuration/list_text.h"

#include "frontend/core/config_file.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/globals.h"
#include "frontend/core/history.h"
#include "frontend/core/shown_data_source.h"
#include "frontend/core/text_helpers.h"
#include "frontend/import/delimited_import.h"
#include "frontend/import/fixed_width_import.h"
#include "frontend/import/import_common.h"
#include "frontend/mainwindow/frm_odbc_logon.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/run/run_start.h"
#include "platform/forms/window_helpers.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

#include <QMdiArea>

#include <algorithm>

namespace veltro {

using namespace forms;

namespace {

// Values with the top bit set name a system colour by index. The others hold blue, green and red
// from the high byte to the low, so 255 is full red and 0x8000 a half-bright green.
constexpr long kPromptColor = 0x80000012L;
constexpr long kGreen = 0x8000;
constexpr long kRed = 255;
constexpr long kNormalBack = 0x80000005L;
constexpr long kNormalFore = 0x80000012L;
constexpr long kHighlightBack = 0x8000000DL;
constexpr long kHighlightFore = 0x8000000EL;

constexpr const char* kLoadPrompt = "Please configure your linkage,  and then click the Run button.";
constexpr const char* kFrameHint =
    "Click the Add button to enter a missing value, or click the Remove button to remove a missing value";

std::string InProgramFolder(const char* stored) {
    return text::ProgramFolderPath(stored);
}

// Where the window keeps what outlives one load.
template <class T> T& Get() {
    return veltro::forms::forms::get<T>();
}

// Both live outside the window object, so they survive an unload and are shared by any config0
// that follows. The wired controls set the help topic on getting the focus; GridClick sets the
// active grid.
long gHelpContextID = 0;
int gActiveGrid = 0;

// A copy of the cell bytes, header included, so row and column numbers are those of the grid.
// Later edits in the grid do not reach it.
GridTable TableOf(const FlexGrid& grid) {
    GridTable table(static_cast<size_t>(grid.Rows()));
    for (int r = 0; r < grid.Rows(); ++r) {
        for (int c = 0; c < grid.Cols(); ++c) {
            table[static_cast<size_t>(r)].push_back(grid.CellBytes(r, c));
        }
    }
    return table;
}

// Gives focus where the runtime would, ignoring a control that cannot take it (the window not shown).
void TryFocus(Control& control) {
    control.SetFocus();
}

} // namespace

long& config0::helpContextID() {
    return gHelpContextID;
}

int& config0::activeGrid() {
    return gActiveGrid;
}

config0::config0() : Form(QStringLiteral("config0")) {
    setCaption(QStringLiteral("Linkage Configuration"));
    setMDIChild(true);
    Move(0, 0, 11850, 7950);
    int tab = 0;
    // Tab order follows the order of the place calls: the first control gets 0, the next 1. Moving
    // or adding a call shifts the tab index of those after it.
    auto place = [&tab](Control& c, double left, double top, double width, double height) {
        c.Move(left, top, width, height);
        c.setTabIndex(tab++);
    };

    place(SSPanel1, 0, 0, 11760, 7560);
    place(fileType, 60, 30, 11640, 1020);
    Label1.setCaption(QStringLiteral("Data Type:"));
    place(Label1, 120, 270, 960, 255);
    ComboDataType1.setStyle(vbComboDropdownList);
    place(ComboDataType1, 1080, 225, 1560, 315);
    lbldatasetName.setCaption(QStringLiteral("File 1:"));
    place(lbldatasetName, 2820, 270, 600, 255);
    place(txtdatasetname, 3420, 225, 7560, 315);
    txtdatasetname.setHelpContextID(25);
    cmdopendataset.setStyle(vbButtonGraphical);
    cmdopendataset.setPicture(OpenFilePicture());
    // The micro sign is given as its UTF-8 bytes C2 B5, so this text needs fromUtf8; fromLatin1
    // would show two characters.
    cmdopendataset.setToolTipText(
        QString::fromUtf8("It makes a difference which data file is designated as File 1 and File 2; NOTE: "
                          "\xC2\xB5 probabilities "
                          "are based on FILE 1, please see online help for more information."));
    cmdopendataset.setHelpContextID(25);
    place(cmdopendataset, 11040, 210, 435, 345);
    ComboDataType2.setStyle(vbComboDropdownList);
    ComboDataType2.AddItem(QStringLiteral("Fixed Width"));
    ComboDataType2.AddItem(QStringLiteral("Delimited"));
    place(ComboDataType2, 1080, 630, 1560, 315);
    Label2.setCaption(QStringLiteral("File 2:"));
    place(Label2, 2820, 675, 600, 255);
    place(datasetname0, 3420, 630, 7560, 315);
    datasetname0.setHelpContextID(26);
    cmdopendataset0.setStyle(vbButtonGraphical);
    cmdopendataset0.setPicture(OpenFilePicture());
    cmdopendataset0.setHelpContextID(26);
    place(cmdopendataset0, 11040, 615, 435, 345);

    place(SSPanel2, 60, 1080, 11640, 6000);
    Label7.setCaption(QStringLiteral("Select Blocking Variables "));
    place(Label7, 120, 60, 3600, 255);
    place(GridBlk, 120, 330, 6600, 1440);
    GridBlk.setHelpContextID(3);
    Label3.setCaption(QStringLiteral("Select ID Variables (File 1)"));
    place(Label3, 6840, 60, 2280, 255);
    place(gridID, 6840, 330, 2280, 1440);
    gridID.setHelpContextID(17);
    Label4.setCaption(QStringLiteral("Select ID Variables (File 2)"));
    place(Label4, 9240, 60, 2280, 255);
    place(gridid0, 9240, 330, 2280, 1440);
    gridid0.setHelpContextID(17);
    Label5.setCaption(QStringLiteral("Select Matching Variables and Methods"));
    place(Label5, 120, 1860, 4200, 255);
    place(gridLink, 120, 2130, 6600, 2160);
    gridLink.setHelpContextID(20);

    struct MissingFrame {
        Frame& frame;
        const char* caption;
        double left;
        FlexGrid& grid;
        CommandButton& add;
        CommandButton& remove;
    };
    // Both missing-value frames are built by the same lines. The left edge moves the frame, while
    // the grid and the buttons have the same coordinates inside either one.
    for (const MissingFrame& f :
         {MissingFrame{ssframe3, "Missing Value (File 1)", 6840, gridMis, cmdadd, cmdremove},
          MissingFrame{ssframe4, "Missing Value (File 2)", 9240, gridmis0, cmdadd0, cmdremove0}}) {
        f.frame.setCaption(QString::fromLatin1(f.caption));
        place(f.frame, f.left, 1860, 2280, 2430);
        place(f.grid, 90, 270, 2100, 1560);
        f.grid.setHelpContextID(11);
        f.add.setCaption(QStringLiteral("Add"));
        place(f.add, 90, 1920, 1005, 375);
        f.remove.setCaption(QStringLiteral("Remove"));
        place(f.remove, 1185, 1920, 1005, 375);
    }
    // The editor and the format list start hidden at a nominal place; MissingClick lays them over
    // the clicked cell.
    for (MissingSide side : {MissingSide::File1, MissingSide::File2}) {
        TextBox& editor = MisEditor(side);
        editor.setVisible(false);
        editor.setBackColor(0xC0FFFFL);
        place(editor, 90, 270, 1560, 255);
        ComboBox& format = MisFormat(side);
        format.setStyle(vbComboDropdownList);
        for (const char* f : kDateFormats) {
            format.AddItem(QString::fromLatin1(f));
        }
        format.setVisible(false);
        place(format, 90, 270, 1060, 315);
    }

    optcomp.setCaption(QStringLiteral("Direct Method"));
    optcomp.setHelpContextID(12);
    place(optcomp, 120, 4410, 1680, 285);
    Check2.setCaption(QStringLiteral("Best Match"));
    Check2.setToolTipText(
        QStringLiteral("Best match - report the matches with the highest linkage score; All "
                       "matches - report all potential matches "));
    place(Check2, 1860, 4410, 1440, 285);
    Check1.setCaption(QStringLiteral("Generate Non-match Report "));
    place(Check1, 3360, 4410, 2580, 285);
    Label6.setCaption(QStringLiteral("Cutoff Value:"));
    place(Label6, 6000, 4440, 1140, 255);
    place(txtcutoffval, 7140, 4395, 840, 315);
    txtcutoffval.setHelpContextID(4);
    Label9.setCaption(QStringLiteral("Linkage results will be saved to"));
    place(Label9, 120, 4905, 2700, 255);
    place(reportName, 2820, 4860, 4680, 315);
    cmdReport.setStyle(vbButtonGraphical);
    cmdReport.setPicture(OpenFilePicture());
    place(cmdReport, 7560, 4845, 435, 345);
    place(ProgressBar1, 120, 5400, 7860, 300);

    place(SSPanel3, 8160, 4380, 3360, 1500);
    cmdadv.setCaption(QStringLiteral("Advanced..."));
    cmdadv.setHelpContextID(1);
    place(cmdadv, 120, 180, 1500, 375);
    place(Image1, 120, 780, 480, 480);
    place(Frame1, 1740, 30, 1500, 1440);
    cmdApply.setCaption(QStringLiteral("Save"));
    place(cmdApply, 120, 150, 1260, 375);
    cmdCancel.setCaption(QStringLiteral("Cancel"));
    place(cmdCancel, 120, 570, 1260, 375);
    cmdRun.setCaption(QStringLiteral("Run"));
    place(cmdRun, 120, 990, 1260, 375);

    // Save takes this exact text, or an empty path, to mean that no configuration file was chosen
    // yet, so the two must change together.
    configFile.setText(QStringLiteral("Text1"));
    configFile.setVisible(false);
    place(configFile, 120, 5760, 1200, 255);
    // These boxes are hidden here and carry the RowNum settings from Form_Load to Boxes.
    for (CheckBox* box : {&chkRowNum, &chkRowNum0}) {
        box->setCaption(QStringLiteral("Row Num"));
        box->setVisible(false);
        place(*box, 1440, 5760, 1200, 255);
    }
    // Each list serves many cells: LayListOver moves it over the current cell and shows it, and
    // losing the focus hides it.
    for (ComboBox* list : {&cmbfldlist, &cmbfldlist0, &cmbSoundex, &cmbMethod}) {
        list->setVisible(false);
        place(*list, 120, 330, 2300, 315);
    }
    for (const char* system : {"[None]", "Soundex", "NYSIIS"}) {
        cmbSoundex.AddItem(QString::fromLatin1(system));
    }
    SSFrame2.setCaption(QStringLiteral("Matching Methods"));
    SSFrame2.setVisible(false);
    place(SSFrame2, 2700, 5760, 3000, 200);
    const std::pair<OptionButton*, const char*> options[] = {
        {&optW, "Last Name"}, {&optJ, "First Name"},    {&optM, "Middle Name"},
        {&optS, "SSN"},       {&optD, "Date"},          {&OptV, "Value-specific ( based on frequency)"},
        {&optE, "Exact "},    {&optG, "Generic String"}};
    for (const auto& [button, caption] : options) {
        button->setCaption(QString::fromLatin1(caption));
        place(*button, 0, 0, 1200, 255);
    }
    place(cmbN, 0, 0, 1200, 255);

    place(txtstatus, 60, 7140, 11640, 345);

    Form_Click();
    gridLink.Click.connect(this, &config0::gridLink_Click);
    GridBlk.Click.connect(this, &config0::GridBlk_Click);
    gridID.Click.connect(this, &config0::gridID_Click);
    gridid0.Click.connect(this, &config0::gridid0_Click);
    const std::pair<FlexGrid*, ItemGrid> grids[] = {{&GridBlk, ItemGrid::Blk},
                                                    {&gridID, ItemGrid::ID},
                                                    {&gridLink, ItemGrid::Link},
                                                    {&gridid0, ItemGrid::ID0}};
    for (const auto& [grid, code] : grids) {
        // A lambda cannot capture a structured binding in C++17, so the handlers below get plain
        // copies.
        const ItemGrid g = code;
        FlexGrid* control = grid;
        grid->KeyDown.connect([this, g](int& KeyCode, int) { GridKeyDown(g, KeyCode); });
        grid->LostFocus.connect([this, g] { GridLostFocus(g); });
        grid->Scroll.connect([this, g] { GridScroll(g); });
        grid->GotFocus.connect([control] { gHelpContextID = control->HelpContextID(); });
    }
    for (Control* c :
         std::initializer_list<Control*>{&cmdadv, &cmdopendataset, &cmdopendataset0, &txtdatasetname,
                                         &datasetname0, &txtcutoffval, &optcomp, &gridMis, &gridmis0}) {
        // The pointer is captured by value; a reference to the loop variable would no longer be
        // valid when the event comes.
        c->GotFocus.connect([c] { gHelpContextID = c->HelpContextID(); });
    }
    for (ComboBox* list : {&cmbfldlist, &cmbfldlist0, &cmbSoundex, &cmbMethod}) {
        list->LostFocus.connect([list] { list->setVisible(false); });
    }
    cmbfldlist.Click.connect(this, &config0::cmbfldlist_Click);
    cmbfldlist0.Click.connect(this, &config0::cmbfldlist0_Click);
    cmbSoundex.Click.connect(this, &config0::cmbSoundex_Click);
    cmbMethod.Click.connect(this, &config0::cmbMethod_Click);

    gridMis.Click.connect(this, &config0::gridMis_Click);
    gridmis0.Click.connect(this, &config0::gridmis0_Click);
    txtgrid.Change.connect(this, &config0::txtgrid_Change);
    txtgrid0.Change.connect(this, &config0::txtgrid0_Change);
    Combofmt.Click.connect(this, &config0::Combofmt_Click);
    Combofmt0.Click.connect(this, &config0::Combofmt0_Click);
    for (Control* c : std::initializer_list<Control*>{&txtgrid, &txtgrid0, &Combofmt, &Combofmt0}) {
        c->LostFocus.connect([c] { c->setVisible(false); });
    }
    cmdadd.Click.connect(this, &config0::cmdadd_Click);
    cmdadd0.Click.connect(this, &config0::cmdadd0_Click);
    cmdremove.Click.connect(this, &config0::cmdremove_Click);
    cmdremove0.Click.connect(this, &config0::cmdremove0_Click);
    ssframe3.MouseMove.connect([this](int, int, double, double) { ssframe3_MouseMove(); });

    cmdApply.Click.connect(this, &config0::cmdApply_Click);
    cmdRun.Click.connect(this, &config0::cmdRun_Click);
    cmdCancel.Click.connect(this, &config0::cmdCancel_Click);
    cmdadv.Click.connect(this, &config0::cmdadv_Click);
    cmdopendataset.Click.connect(this, &config0::cmdopendataset_Click);
    cmdopendataset0.Click.connect(this, &config0::cmdopendataset0_Click);
    cmdReport.Click.connect(this, &config0::cmdReport_Click);
    ComboDataType1.Click.connect(this, &config0::ComboDataType1_Click);
    ComboDataType2.Click.connect(this, &config0::ComboDataType2_Click);
    SSPanel2.Click.connect(this, &config0::Form_Click);
    SSPanel1.Click.connect(this, &config0::Form_Click);
    Label7.Click.connect(this, &config0::Form_Click);
}

config0::~config0() = default;

void config0::SetStatus(long color, const QString& text) {
    txtstatus.setForeColor(color);
    txtstatus.setText(text);
}

void config0::Form_Click() {
    SetScreenMousePointer(vbDefault);
}

void config0::Form_Load() {
    MatchSetting& s = *gMatchSetting;
    frmVeltro& main = Get<frmVeltro>();
    SetFormFontName(*this);
    main.Command1(1).setEnabled(true);
    // An empty result does not stop the load: the configuration can still be edited and saved, and
    // SendSettingsToEngine refuses the run.
    engine_ = CreateEngineObject();
    ResizeConfigControls(*this);
    // Has to exist before the two missing-value editors, which are constructed on it.
    grids_ = std::make_unique<ConfigGrids>(
        ConfigKind::Linkage, ConfigGridSet{&linkCells_, &blkCells_, &idCells_, &id0Cells_}, gScaleX);
    missing_ = std::make_unique<MissingValueEditor>(*grids_, MissingSide::File1, misCells_);
    missing0_ = std::make_unique<MissingValueEditor>(*grids_, MissingSide::File2, mis0Cells_);

    ComboDataType1.AddItem(QStringLiteral("Fixed Width"));
    ComboDataType1.AddItem(QStringLiteral("Delimited"));
    // This third entry, index 2, stands for type 4. Without it a stored 4 fails the range test
    // below and selects nothing.
    if (s.TabardUser() == 1) {
        ComboDataType1.AddItem(QStringLiteral("Tabard"));
    }
    std::string path = s.DataSource();
    // The path is written back when ResolveFilePath returns 1; with any other result the setting
    // keeps what it had.
    if (ResolveFilePath(path) == 1) {
        s.DataSource(path);
    }
    file1_.Show(ShownFile1(s));
    txtdatasetname.setLocked(true);
    datasetname0.setLocked(true);
    txtstatus.setLocked(true);
    // A type the lists do not offer selects nothing and is kept as it is.
    if (s.datatype() < 2) {
        s.datatype(2);
        ComboDataType1.setListIndex(0);
    } else if (s.datatype() - 2 < ComboDataType1.ListCount()) {
        // Type and list index differ by 2: type 2 is index 0, type 3 is index 1.
        // ComboDataType1_Click does the reverse.
        ComboDataType1.setListIndex(s.datatype() - 2);
    }
    path = s.DataSource0();
    if (ResolveFilePath(path) == 1) {
        s.DataSource0(path);
    }
    datasetname0.setBytes(s.DataSource0());
    for (const std::string& method : MatchingMethodList()) {
        cmbMethod.AddItemBytes(method);
    }
    // For File 2 the list offers types 2 and 3. A type of 0 or less selects Fixed Width, while 1
    // or anything above 3 selects nothing.
    if (s.dataType0() <= 0) {
        ComboDataType2.setListIndex(0);
    } else if (s.dataType0() == 2 || s.dataType0() == 3) {
        ComboDataType2.setListIndex(s.dataType0() - 2);
    }
    if (s.dataType0() == 2) {
        path = s.RecLayout0();
        if (ResolveFilePath(path) == 1) {
            s.RecLayout0(path);
        }
    }
    Move(0, 0);
    FillClientArea(*this);
    main.mnuSave.setEnabled(true);
    main.mnuSaveConfigAs.setEnabled(true);
    // Row marks of an earlier load would point into grids that are about to be refilled.
    grids_->marked = MarkedRows{};

    // The outcome is kept and reported at the end of the load; shown here, it would be overwritten
    // by the prompt.
    const ItemListLoad load = LoadItemPickList(ConfigKind::Linkage, s, itemList_);
    FillItemListBox(cmbfldlist, itemList_);
    itemList0_.Clear();
    FillItemList0(s, itemList0_);
    FillItemListBox(cmbfldlist0, itemList0_);

    grids_->FillGrids();
    missing_->Init();
    missing0_->Init();
    txtcutoffval.setBytes(s.cutoffval());
    Check1.setValue(s.IncludeNonMatch() == vb::kTrue ? 1 : 0);
    // Two boxes show the opposite of their setting: Best Match is checked unless IncludeAllpairs
    // is true, and Direct Method unless compMprob is true.
    Check2.setValue(s.IncludeAllpairs() != vb::kTrue ? 1 : 0);
    if (s.reportName().empty()) {
        s.reportName(InProgramFolder("\\report\\LinkageReport.txt"));
    }
    reportName.setBytes(s.reportName());
    optcomp.setValue(s.compMprob() != vb::kTrue ? 1 : 0);
    chkRowNum.setValue(s.RowNum() != 0 ? 1 : 0);
    chkRowNum0.setValue(s.RowNum0() != 0 ? 1 : 0);
    SetStatus(kPromptColor, QString::fromLatin1(kLoadPrompt));
    if (!load.ok()) {
        SetStatus(kRed, DisplayText(load.message));
    }
}

void config0::Form_Activate() {
    // Showing the child gives it its own size; the area's size wins. The main window reloads this window
    // after each of its resizes.
    if (!activated_) {
        activated_ = true;
        FillClientArea(*this);
    }
}

void config0::Form_Unload(int& Cancel) {
    // While the progress dialog is loaded the window refuses to close and brings that dialog to
    // the front.
    if (Form* progress = FindForm(QStringLiteral("dlgProgress"))) {
        Cancel = 1;
        if (QWidget* w = progress->frameWidget()) {
            w->raise();
            w->activateWindow();
        }
    }
    frmVeltro& main = Get<frmVeltro>();
    main.Command1(1).setEnabled(false);
    if (FindForm(QStringLiteral("Report"))) {
        main.Command1(1).setEnabled(true);
    }
    main.mnuSaveConfigAs.setEnabled(false);
    main.mnuSave.setEnabled(false);
    // The search ends at the first checked item, which relies on no more than one being checked at
    // a time.
    for (Menu* item : main.recentConfigs()) {
        if (item->Checked()) {
            item->setChecked(false);
            break;
        }
    }
}

void config0::FillItemListBox(ComboBox& box, const PickList& list) {
    box.Clear();
    for (const std::string& entry : list.Entries()) {
        box.AddItemBytes(entry);
    }
}

// ---- Transfer and hand-over ----

void config0::ShowFile1() {
    file1_.Show(ShownFile1(*gMatchSetting));
}

// A snapshot of the boxes for the grid model. File 1 comes from file1_, not from txtdatasetname,
// so code that changes the shown source has to go through file1_.Show.
ConfigBoxes config0::Boxes() const {
    ConfigBoxes b;
    b.dataSource = file1_.DataSource();
    b.dataSource0 = datasetname0.Bytes();
    b.directMethod = optcomp.Value();
    b.nonMatchReport = Check1.Value();
    b.bestMatch = Check2.Value();
    b.cutoff = txtcutoffval.Bytes();
    b.rowNum = chkRowNum.Value();
    b.rowNum0 = chkRowNum0.Value();
    return b;
}

void config0::apply() {
    grids_->apply(Boxes());
}

void config0::takeReportName() {
    TakeReportBox(*gMatchSetting, reportName, false);
}

void config0::applyforResize() {
    grids_->applyforResize(Boxes());
}

void config0::RemoveEmptyGridRows() {
    grids_->RemoveEmptyGridRows();
}

// Taken afresh at each use: cmdRun_Click checks one state before saving, and SendSettingsToEngine
// sends another built after it.
RunWindowState config0::RunState() const {
    RunWindowState st;
    st.kind = RunKind::Linkage;
    st.dataFile = file1_.DataSource();
    st.dataFile0 = datasetname0.Bytes();
    st.cutoff = txtcutoffval.Bytes();
    st.configFile = configFile.Bytes();
    st.optcomp = optcomp.Value();
    st.blocking = TableOf(GridBlk);
    st.matching = TableOf(gridLink);
    st.ids = TableOf(gridID);
    st.ids0 = TableOf(gridid0);
    return st;
}

// Two tests come before the engine is touched: no run may be under way and the engine object must
// exist.
void config0::SendSettingsToEngine() {
    if (RunInProgress()) {
        // The engine keeps one set of settings for the process: handed over now, they would change under
        // the run inside it.
        SetStatus(kRed, QString::fromLatin1(kRunInProgress));
        return;
    }
    if (!engine_) {
        // Creating the engine object said why at this load.
        SetStatus(kRed, QStringLiteral("The linkage engine is not registered: run regsvr on libcorvane.so."));
        return;
    }
    SettingsHandOver handOver(*engine_.get(), *gMatchSetting);
    const HandOverOutcome outcome = handOver.Send(RunState());
    // Go starts the run through the progress dialog. Refused shows its text in red with as many
    // beeps as the outcome asks for, and Trapped puts up a message box; neither opens the progress
    // dialog.
    switch (outcome.result) {
    case HandOverOutcome::Result::Go:
        OpenProgressDialog(RunKind::Linkage, *this);
        break;
    case HandOverOutcome::Result::Refused:
        SetStatus(kRed, DisplayText(outcome.text));
        for (int i = 0; i < outcome.beeps; ++i) {
            Beep();
        }
        break;
    case HandOverOutcome::Result::Trapped:
        MsgBox(DisplayText(outcome.text), vbCritical | vbOKOnly, QString::fromLatin1(kAppTitle));
        break;
    }
}

// ---- Commands ----

bool config0::Save() {
    // Save returns false when the file could not be written, and cmdRun_Click then does not start
    // the run. apply and TakeReportBox take over the window's state before the file is written,
    // and a failed write does not undo them.
    MatchSetting& s = *gMatchSetting;
    const std::string history = InProgramFolder("\\veltro.his");
    apply();
    TakeReportBox(s, reportName);
    std::string path = ConfigFilePath();
    if (path.empty() || path == "Text1") {
        comdlg.FileName.clear();
        comdlg.DialogTitle = QStringLiteral("Save Configuration");
        comdlg.Filter = QStringLiteral("(Configuration Files)|*.cfg");
        comdlg.FilterIndex = 1;
        comdlg.InitDir = DisplayText(InProgramFolder("\\Configuration\\"));
        comdlg.CancelError = true;
        vb::ResumeNext err;
        // CancelError turns a cancelled dialog into an error, which ResumeNext holds back.
        // Cancelling therefore does not stop the save: the configuration goes to linkworking.cfg
        // in the Configuration folder.
        err.Run([&] { comdlg.ShowSave(); });
        path = err.number() > 0 ? InProgramFolder("\\Configuration\\linkworking.cfg")
                                : TypedBytes(comdlg.FileName);
    }
    RefusedValue refused;
    if (!WriteConfigFile(path, &refused)) {
        // Nothing was saved: the history, the file box and the caption stay as they were.
        SetStatus(kRed, DisplayText(UnsavedConfigText(path, refused)));
        return false;
    }
    // Comes before the status and the caption, because both read the path back from configFile.
    ShowConfigFile(path);
    AddHistoryEntry(path, history);
    SetStatus(kGreen, QStringLiteral("The configuration file ") + configFile.Text() +
                          QStringLiteral(" has been saved"));
    Get<frmVeltro>().setCaption(QStringLiteral("[") + configFile.Text() + QStringLiteral("]"));
    return true;
}

// Each step guards the next: empty rows are dropped so that they are neither checked nor saved, an
// item missing from the pick lists stops the run, and saving comes before the hand-over so that
// the file matches what is run.
void config0::cmdRun_Click() {
    ProgressBar1.setValue(0);
    SetStatus(kPromptColor, QString());
    RemoveEmptyGridRows();
    if (CheckPickLists(RunState(), itemList_.Entries(), itemList0_.Entries())) {
        SetStatus(kRed, QStringLiteral("At least one data item is not on the pull down lists"));
        return;
    }
    // A configuration that could not be saved is not run: the red text says why.
    if (!Save()) {
        return;
    }
    // Disabled so that a second click on Run cannot come in while the first is still handing over
    // the settings.
    setEnabled(false);
    SendSettingsToEngine();
    // The window may have been unloaded in the meantime; then there is nothing to enable again.
    if (IsLoaded()) {
        setEnabled(true);
    }
}

void config0::cmdCancel_Click() {
    Unload();
}

void config0::cmdadv_Click() {
    // The dialog finds this window and gridLink by their names and reads columns 2, 8 and 16 of
    // the matching rows, so those names and columns are tied to advsetting.cpp.
    veltro::forms::forms::get<advsetting0>().Show(vbModal);
}

// An empty result means that the dialog was cancelled or the choice refused; callers then leave
// their box as it was.
std::string config0::OpenDataFile(const std::string& current) {
    comdlg.FileName.clear();
    comdlg.DialogTitle = QStringLiteral("Open Data File");
    comdlg.Filter = QStringLiteral("(ALL Files)|*.*");
    comdlg.FilterIndex = 1;
    comdlg.InitDir = DataFileDialogFolder(current);
    comdlg.CancelError = true;
    vb::ResumeNext err;
    err.Run([&] { comdlg.ShowOpen(); });
    // A choice that is no data file at all is said at once, as the import dialogs' own button says it, and
    // opens no import dialog.
    if (err.number() > 0 || RefuseNotRegularFile(TypedBytes(comdlg.FileName))) {
        return {};
    }
    return TypedBytes(comdlg.FileName);
}

void config0::cmdopendataset_Click() {
    switch (ComboDataType1.ListIndex()) {
    case 0:
    case 1: {
        const std::string chosen = OpenDataFile(file1_.DataSource());
        if (chosen.empty()) {
            break;
        }
        // The chosen path is shown at once, while the callback given to ImportIntoBox shows the
        // source held in the settings.
        file1_.Show(ShownFile1(chosen, gMatchSetting->datatype(), gMatchSetting->Password()));
        Form& dialog = ComboDataType1.ListIndex() == 0 ? static_cast<Form&>(Get<importerFix>())
                                                       : static_cast<Form&>(Get<Importer>());
        ImportIntoBox(*this, dialog, [this] { ShowFile1(); });
        break;
    }
    case 2:
        ShowLogon(file1_.DataSource());
        break;
    default:
        break;
    }
}

void config0::cmdopendataset0_Click() {
    const std::string chosen = OpenDataFile(datasetname0.Bytes());
    if (chosen.empty()) {
        return;
    }
    datasetname0.setBytes(chosen);
    // Index 0 is Fixed Width; any other index, -1 for no selection included, opens Importer0.
    Form& dialog = ComboDataType2.ListIndex() == 0 ? static_cast<Form&>(Get<importerFix0>())
                                                   : static_cast<Form&>(Get<Importer0>());
    ImportIntoBox(*this, dialog, [this] { datasetname0.setBytes(gMatchSetting->DataSource0()); });
}

void config0::cmdReport_Click() {
    comdlg.FileName.clear();
    comdlg.DialogTitle = QStringLiteral("Save linkage results to the file below ");
    comdlg.Filter = QStringLiteral("Text Files|*.txt");
    comdlg.FilterIndex = 1;
    comdlg.InitDir = DisplayText(InProgramFolder("\\report\\"));
    comdlg.CancelError = true;
    vb::ResumeNext err;
    err.Run([&] { comdlg.ShowSave(); });
    if (err.number() > 0) {
        return;
    }
    gMatchSetting->reportName(TypedBytes(comdlg.FileName));
    reportName.setText(comdlg.FileName);
}

// A new type can change which items File 1 offers, so the list behind cmbfldlist is filled again.
// Items already chosen in the grids are not touched here.
void config0::ComboDataType1_Click() {
    if (ComboDataType1.ListIndex() < 0) {
        return;
    }
    gMatchSetting->datatype(ComboDataType1.ListIndex() + 2);
    const ItemListLoad load = FillItemList(*gMatchSetting, itemList_);
    FillItemListBox(cmbfldlist, itemList_);
    if (!load.ok()) {
        SetStatus(kRed, DisplayText(load.message));
    }
}

void config0::ComboDataType2_Click() {
    if (ComboDataType2.ListIndex() < 0) {
        return;
    }
    gMatchSetting->dataType0(ComboDataType2.ListIndex() + 2);
}

std::string config0::dataFileBoxBytes(ImportTarget::DataFileBox box) const {
    return box == ImportTarget::DataFileBox::File1 ? file1_.DataSource() : datasetname0.Bytes();
}

// After the unload the work goes on through w, not through the members of this object. The path is
// set after Show, because loading fills the data file boxes from the settings and would overwrite
// it.
void config0::reshowWithDataFile(ImportTarget::DataFileBox box, const std::string& path) {
    Unload();
    config0& w = Get<config0>();
    w.Show();
    if (box == ImportTarget::DataFileBox::File1) {
        w.file1_.Show(ShownFile1(path, gMatchSetting->datatype(), gMatchSetting->Password()));
    } else {
        w.datasetname0.setBytes(path);
    }
}

// ---- Grid editing ----

FlexGrid& config0::GridOf(ItemGrid grid) {
    switch (grid) {
    case ItemGrid::Blk:
        return GridBlk;
    case ItemGrid::ID:
        return gridID;
    case ItemGrid::Link:
        return gridLink;
    case ItemGrid::ID0:
        break;
    }
    return gridid0;
}

// Cell colours apply to the current cell, so the method moves it along columns 2 to 4, or column 2
// alone for the ID grids, and then puts it back. A row outside the grid is ignored, since a
// remembered mark can outlive its row.
void config0::ColourRow(ItemGrid grid, int row, bool highlight) {
    FlexGrid& g = GridOf(grid);
    if (row < 0 || row >= g.Rows()) {
        return;
    }
    const int r = g.Row(), c = g.Col();
    const bool wide = grid == ItemGrid::Link || grid == ItemGrid::Blk;
    for (int col = 2; col <= (wide ? 4 : 2); ++col) {
        g.setRow(row);
        g.setCol(col);
        g.setCellBackColor(highlight ? kHighlightBack : kNormalBack);
        g.setCellForeColor(highlight ? kHighlightFore : kNormalFore);
    }
    g.setRow(r);
    g.setCol(c);
}

// Works on the grid's current cell, so the caller has to set row and column first. The cell's
// content becomes the text of the list, which thus opens on the present choice.
void config0::LayListOver(ComboBox& list, FlexGrid& grid) {
    list.setVisible(true);
    LayOverCell(list, grid);
    list.ZOrder(0);
    TryFocus(list);
    list.setTextBytes(grid.CellBytes(grid.Row(), grid.Col()));
}

// The grid model decides from the clicked cell what is allowed; this method turns its answer into
// hints, colours and lists. A refusal ends the click before any colour or list changes.
void config0::GridClick(ItemGrid grid) {
    FlexGrid& g = GridOf(grid);
    const int r = g.Row(), c = g.Col();
    const struct GridClick click = grids_->Click(grid, r, c);
    SetStatus(kGreen, DisplayText(click.hint));
    // Recorded before a list opens: the item lists serve several grids, and ChooseListItem learns
    // from here which one is meant.
    activeGrid() = static_cast<int>(grid);
    if (!click.refusal.empty()) {
        SetStatus(kRed, DisplayText(click.refusal));
        return;
    }
    if (click.unmarked >= 0) {
        ColourRow(grid, click.unmarked, false);
    }
    g.setRow(r);
    g.setCol(c);
    switch (click.list) {
    case CellList::Items:
        LayListOver(cmbfldlist, g);
        break;
    case CellList::Items0:
        LayListOver(cmbfldlist0, g);
        break;
    case CellList::Method:
        LayListOver(cmbMethod, g);
        break;
    case CellList::Phonetic:
        LayListOver(cmbSoundex, g);
        break;
    case CellList::None:
        break;
    }
    // Painted after the list has taken the focus. GridLostFocus puts the marked row back to normal
    // colours, so a highlight painted earlier could be wiped by that event.
    if (click.highlight) {
        ColourRow(grid, r, true);
    }
    // The missing values shown belong to the matching row clicked, so both sides are laid out
    // anew; an editor left open in txtgrid is hidden first.
    if (click.layOutMissingValues) {
        txtgrid.setVisible(false);
        SetMethodOptions();
        ShowMissing(MissingSide::File1);
        ShowMissing(MissingSide::File2);
    }
}

void config0::gridLink_Click() {
    GridClick(ItemGrid::Link);
}
void config0::GridBlk_Click() {
    GridClick(ItemGrid::Blk);
}
void config0::gridID_Click() {
    GridClick(ItemGrid::ID);
}
void config0::gridid0_Click() {
    GridClick(ItemGrid::ID0);
}

// The lists act only while shown: a list that has just hidden itself on losing the focus may still select
// the entry matching its edit text, which is no choice of the user's.
void config0::cmbfldlist_Click() {
    ChooseListItem(cmbfldlist, MissingSide::File1);
}

void config0::cmbfldlist0_Click() {
    ChooseListItem(cmbfldlist0, MissingSide::File2);
}

// The file decides between ChooseItem and ChooseItem0, while the row comes from the grid last
// clicked. The blocking and matching grids use both lists, so the grid alone does not tell the
// file.
void config0::ChooseListItem(ComboBox& list, MissingSide file) {
    if (list.ListIndex() < 0 || !list.Visible()) {
        return;
    }
    const auto grid = static_cast<ItemGrid>(activeGrid());
    const int row = GridOf(grid).Row();
    const std::string item = list.ListBytes(list.ListIndex());
    // A row the choice appends gets its height from the grid model.
    const ItemChoice choice = file == MissingSide::File1 ? grids_->ChooseItem(grid, row, item)
                                                         : grids_->ChooseItem0(grid, row, item);
    if (!choice.refusal.empty()) {
        SetStatus(kRed, DisplayText(choice.refusal));
        return;
    }
    // Missing values hang on the matching row, and just the side of the changed file needs to be
    // shown again.
    if (choice.written && grid == ItemGrid::Link) {
        ShowMissing(file);
    }
}

void config0::cmbSoundex_Click() {
    if (cmbSoundex.ListIndex() >= 0 && cmbSoundex.Visible()) {
        // The phonetic list belongs to the blocking grid, so the row is read from there directly
        // rather than through activeGrid.
        grids_->ChoosePhonetic(GridBlk.Row(), cmbSoundex.ListBytes(cmbSoundex.ListIndex()));
    }
}

// One method holds for both files of a matching row, so both missing-value sides are laid out
// again.
void config0::cmbMethod_Click() {
    if (cmbMethod.ListIndex() < 0 || !cmbMethod.Visible()) {
        return;
    }
    grids_->ChooseMethod(gridLink.Row(), cmbMethod.ListBytes(cmbMethod.ListIndex()));
    ShowMissing(MissingSide::File1);
    ShowMissing(MissingSide::File2);
}

void config0::GridKeyDown(ItemGrid grid, int& KeyCode) {
    // 46 is the key code of Delete; other keys pass through unchanged.
    if (KeyCode != 46) {
        return;
    }
    FlexGrid& g = GridOf(grid);
    const RowDeletion d = grids_->DeleteKey(grid, g.Row(), g.Col());
    if (!d.removed) {
        return;
    }
    // The row to make current comes from the model and may not exist after the deletion. It is set
    // before GridClick, which reads the current cell.
    if (d.current >= 0 && d.current < g.Rows()) {
        g.setRow(d.current);
        g.setCol(1);
    }
    if (d.runClick) {
        GridClick(grid);
    }
}

// The mark itself stays in grids_; the row just loses its highlight. The bounds keep header rows
// and a mark beyond the last row from being coloured.
void config0::GridLostFocus(ItemGrid grid) {
    const MarkedRows& m = grids_->marked;
    const int row = grid == ItemGrid::Link  ? m.link
                    : grid == ItemGrid::Blk ? m.blk
                    : grid == ItemGrid::ID  ? m.id
                                            : m.id0;
    const int first = grids_->FirstItemRow(grid);
    if (row >= first && row <= GridOf(grid).Rows() - 1) {
        ColourRow(grid, row, false);
    }
}

// A list is placed over one cell and does not follow it when the grid scrolls. The ID grid uses
// cmbfldlist and the ID0 grid cmbfldlist0, so each leaves the other's list alone; the blocking
// grid hides the phonetic list too.
void config0::GridScroll(ItemGrid grid) {
    if (grid != ItemGrid::ID0) {
        cmbfldlist.setVisible(false);
    }
    if (grid != ItemGrid::ID) {
        cmbfldlist0.setVisible(false);
    }
    if (grid == ItemGrid::Blk) {
        cmbSoundex.setVisible(false);
    }
}

// Sets the option buttons from the method code in column 8 of the current matching row. "J"
// selects optJ; a code without parts clears the buttons; a code of several parts, split at ";",
// changes nothing. Row 0 is the header and has no method.
void config0::SetMethodOptions() {
    if (gridLink.Row() == 0) {
        return;
    }
    const std::vector<std::string> parts = SplitList(gridLink.CellBytes(gridLink.Row(), 8), ';');
    if (parts.empty()) {
        ClearMethodOptions();
        return;
    }
    if (parts.size() != 1) {
        return;
    }
    const std::pair<const char*, OptionButton*> byLetter[] = {{"J", &optJ}, {"W", &optW}, {"M", &optM},
                                                              {"S", &optS}, {"D", &optD}, {"V", &OptV},
                                                              {"E", &optE}, {"G", &optG}};
    for (const auto& [letter, button] : byLetter) {
        if (parts[0] == letter) {
            button->setValue(true);
            // cmbN keeps its entries for "E" alone; the other letters empty it.
            if (button != &optE) {
                cmbN.Clear();
            }
            return;
        }
    }
}

void config0::ClearMethodOptions() {
    for (OptionButton* b : {&optW, &optJ, &optM, &optS, &optD, &OptV, &optE, &optG}) {
        b->setValue(false);
    }
    cmbN.Clear();
}

// ---- Missing values ----

void config0::EnableMissingButtons() {
    // Add and Remove of one side share one condition, asked again after each ShowMissing, since
    // the layout may have changed.
    cmdadd.setEnabled(missing_->AddRemoveEnabled());
    cmdremove.setEnabled(missing_->AddRemoveEnabled());
    cmdadd0.setEnabled(missing0_->AddRemoveEnabled());
    cmdremove0.setEnabled(missing0_->AddRemoveEnabled());
}

// Fills one side for the current matching row. The cell made current is in column 1 for a date
// layout and in column 0 otherwise; an answer outside the grid leaves the current cell alone.
void config0::ShowMissing(MissingSide side) {
    MissingValueEditor& editor = Missing(side);
    const int current = editor.Show(gridLink.Row());
    FlexGrid& g = MisGrid(side);
    if (current >= 0 && current < g.Rows()) {
        g.setRow(current);
        g.setCol(editor.DateLayout() ? 1 : 0);
    }
    EnableMissingButtons();
}

// Opens the editor over the current cell or, on a format cell, the list of date formats in its
// place. MissingStep calls it too, after making the new row current.
void config0::MissingClick(MissingSide side) {
    if (side == MissingSide::File1) {
        SetStatus(kGreen, QString::fromLatin1(kMissingValueHint));
    }
    FlexGrid& g = MisGrid(side);
    if (g.Rows() < 1) {
        return;
    }
    TextBox& editor = MisEditor(side);
    LayOverCell(editor, g);
    editor.setVisible(true);
    editor.ZOrder(0);
    FillCellEditor(editor, g, g.Row(), g.Col());
    TryFocus(editor);
    if (MissingValueEditor::IsFormatCell(g.Row(), g.Col())) {
        ComboBox& format = MisFormat(side);
        format.setVisible(true);
        LayOverCell(format, g);
        // Never narrower than its longest format, which a narrow cell would cut.
        format.setWidth(std::max(g.CellWidth(), DropListWidth(format)));
        format.ZOrder(0);
        TryFocus(format);
        try {
            format.setTextBytes(g.CellBytes(g.Row(), g.Col()));
        } catch (const std::exception&) {
            // An empty or unknown format leaves the list without a choice.
        }
        // The list takes the cell over: the editor, having lost the focus, is gone.
        editor.setVisible(false);
    }
}

// Checks the text at each change. A refused text is replaced by the cell's content, which can
// raise Change again; restoring_ stops that inner call from being judged as a new edit.
void config0::MissingChange(MissingSide side) {
    if (restoring_) {
        return;
    }
    FlexGrid& g = MisGrid(side);
    TextBox& editor = MisEditor(side);
    const std::string message = Missing(side).Edit(g.Row(), editor.Bytes());
    if (!message.empty()) {
        SetStatus(kRed, DisplayText(message));
        restoring_ = true;
        FillCellEditor(editor, g, g.Row(), g.Col());
        restoring_ = false;
    }
}

void config0::MissingFormat(MissingSide side) {
    ComboBox& format = MisFormat(side);
    if (format.ListIndex() >= 0) {
        Missing(side).ChooseFormat(format.ListBytes(format.ListIndex()));
    }
}

// Carries out the answer to Add or Remove. A message means refused, and nothing moves. A negative
// row or an empty grid leaves no cell to edit, so the editor is hidden; otherwise the new current
// row is opened for editing at once.
void config0::MissingStep(MissingSide side, const MissingValueEditor::Step& step) {
    if (!step.message.empty()) {
        SetStatus(kRed, DisplayText(step.message));
        return;
    }
    FlexGrid& g = MisGrid(side);
    if (step.current < 0 || g.Rows() == 0) {
        MisEditor(side).setVisible(false);
        return;
    }
    g.setRow(step.current);
    g.setCol(0);
    MissingClick(side);
}

void config0::gridMis_Click() {
    MissingClick(MissingSide::File1);
}
void config0::gridmis0_Click() {
    MissingClick(MissingSide::File2);
}
void config0::txtgrid_Change() {
    MissingChange(MissingSide::File1);
}
void config0::txtgrid0_Change() {
    MissingChange(MissingSide::File2);
}
void config0::Combofmt_Click() {
    MissingFormat(MissingSide::File1);
}
void config0::Combofmt0_Click() {
    MissingFormat(MissingSide::File2);
}
void config0::cmdadd_Click() {
    AddOrRemoveMissing(MissingSide::File1, true);
}
void config0::cmdadd0_Click() {
    AddOrRemoveMissing(MissingSide::File2, true);
}
void config0::cmdremove_Click() {
    AddOrRemoveMissing(MissingSide::File1, false);
}
void config0::cmdremove0_Click() {
    AddOrRemoveMissing(MissingSide::File2, false);
}
// The date layout takes no added or removed rows. In an empty grid the missing-value editor is
// told -1, since there is no current row.
void config0::AddOrRemoveMissing(MissingSide side, bool add) {
    MissingValueEditor& editor = Missing(side);
    if (editor.DateLayout()) {
        return;
    }
    const FlexGrid& g = MisGrid(side);
    const int row = g.Rows() > 0 ? g.Row() : -1;
    MissingStep(side, add ? editor.Add(row) : editor.Remove(row));
}
void config0::ssframe3_MouseMove() {
    SetStatus(kGreen, QString::fromLatin1(kFrameHint));
}

// Registers a function, not the window itself: config0 is looked up at each request, so no
// reference to an unloaded window is kept.
void RegisterLinkageWindow() {
    SetConfigWindowGetter(ConfigKind::Linkage, []() -> ConfigWindow& { return Get<config0>(); });
}

} // namespace veltro

/*
 * Runs the deduplication window, where one data file, its item grids, the missing values, the
 * cutoff and the report name are set up. Form_Load fills the controls from gMatchSetting, grid
 * clicks go through grids_ and come back as a GridClick saying which list to open and which rows
 * to colour, and picks in those lists are written back through grids_ or missing_. Save copies the
 * controls into gMatchSetting before writing the configuration file, and Run hands the settings to
 * the engine only after Save succeeded. The flags placingList_ and writingMissing_ separate the
 * window's own writes from the user's.
 */
#include "frontend/configuration/config1.h"

#include "frontend/configuration/advsetting.h"
#include "frontend/configuration/drop_list.h"
#include "frontend/configuration/file_boxes.h"
#include "frontend/configuration/item_lists.h"
#include "frontend/configuration/list_text.h"
#include "frontend/core/config_file.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/globals.h"
#include "frontend/core/history.h"
#include "frontend/core/shown_data_source.h"
#include "frontend/core/text_helpers.h"
#include "frontend/core/unstored_values.h"
#include "frontend/import/delimited_import.h"
#include "frontend/import/fixed_width_import.h"
#include "frontend/import/import_common.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/run/run_start.h"
#include "platform/forms/window_helpers.h"
#include "platform/text/program_paths.h"
#include "platform/text/writable_path.h"

#include <algorithm>

namespace veltro {

using namespace forms;

namespace {

// Values with the top bit set name a system colour by its index in the low byte, so they follow
// the desktop theme. The others are plain colours with red in the lowest byte: 255 is full red,
// and 0x8000 is green at 128 with no red or blue.
constexpr long kButtonText = 0x80000012L;
constexpr long kWindowBackground = 0x80000005L;
constexpr long kHighlight = 0x8000000DL;
constexpr long kHighlightText = 0x8000000EL;
constexpr long kGreen = 0x8000L;
constexpr long kRed = 255;
constexpr const char* kDefaultPrompt = "Please configure your linkage,  and then click the Run button.";

// A file or folder below the program folder (stored as "\Data\"), as shown, stored and given to the file
// dialogs.
QString InProgramFolder(const char* stored) {
    return DisplayText(text::ProgramFolderPath(stored));
}

// Holds the one factory of the process in a function-local static, made on first use. That way
// SetEngineFactory can replace it at any time, whatever the order in which other statics are
// built.
config1::EngineFactory& Factory() {
    static config1::EngineFactory factory = [] { return CreateEngineObject(); };
    return factory;
}

// Shows a file dialog whose Cancel raises the runtime's cancel error; false when the user cancelled.
bool ShowFileDialog(CommonDialog& dialog, bool save) {
    // With CancelError set, Cancel arrives as an exception numbered cdlCancel. That number alone
    // becomes a false result; other dialog errors are passed on, so a failing dialog is not
    // mistaken for a cancelled one.
    dialog.CancelError = true;
    try {
        save ? dialog.ShowSave() : dialog.ShowOpen();
    } catch (const FormsError& e) {
        if (e.Number() != cdlCancel) {
            throw;
        }
        return false;
    }
    return true;
}

// Says so when the configuration file could not keep `chosen` as the name of a NAACCR data file.
bool RefuseUnstoredChoice(const std::string& chosen) {
    // True means refused and already reported, so the caller just returns. The check asks whether
    // the name would fit the File Name entry of the NAACCR File section, and refused receives the
    // detail that the message text is built from.
    RefusedValue refused;
    if (StoresConfigValue("NAACCR File", "File Name", chosen, &refused)) {
        return false;
    }
    MsgBox(QString::fromStdString(UnstoredValueText("The name of the data file chosen", chosen, refused,
                                                    "by renaming the file, then choose it again")),
           vbOKOnly | vbExclamation, QString::fromLatin1(kAppTitle));
    return true;
}

// Copies the cells as table[row][column], fixed rows and columns included, so the indexes match
// those of the grid. It takes the bytes of each cell, not its displayed text.
GridTable TableOf(const FlexGrid& grid) {
    GridTable table(static_cast<size_t>(grid.Rows()));
    for (int r = 0; r < grid.Rows(); ++r) {
        for (int c = 0; c < grid.Cols(); ++c) {
            table[static_cast<size_t>(r)].push_back(grid.CellBytes(r, c));
        }
    }
    return table;
}

// Turns the number kept by the last grid click into a grid: 0 is GridBlk, 1 is gridID, and
// anything else counts as gridLink, whose click stores 2.
ItemGrid ListGrid(int itemListGrid) {
    return itemListGrid == 0 ? ItemGrid::Blk : itemListGrid == 1 ? ItemGrid::ID : ItemGrid::Link;
}

} // namespace

// An empty function brings the default factory back instead of being stored, since calling an
// empty std::function would throw. Form_Load calls the factory, so a change reaches the next load
// and leaves the engine object of a loaded window alone.
void config1::SetEngineFactory(EngineFactory factory) {
    Factory() = factory ? std::move(factory) : EngineFactory([] { return CreateEngineObject(); });
}

// Builds the fixed layout and connects the events; nothing here reads gMatchSetting. The positions
// are the unscaled ones, which Form_Load then resizes, so a control that is moved or added here
// must fit the design size of the form.
config1::config1() : Form(QStringLiteral("config1")) {
    setCaption(QStringLiteral("Deduplicating Configuration"));
    setMDIChild(true);
    Move(0, 0, 9735, 7005);

    // The panels keep a margin of 60 twips from the window's edges and from each other, so that no
    // border hides another and the status box sits below both.
    SSPanel1.Move(0, 0, 9615, 6600);
    lbldatasetName.setCaption(QStringLiteral("Data File:"));
    lbldatasetName.Move(120, 120, 2655, 255);
    txtdatasetname.Move(2760, 110, 4695, 228);
    txtdatasetname.setBackColor(0xFFFFFFL);
    txtdatasetname.setHelpContextID(24);
    cmdopendataset.setStyle(vbButtonGraphical);
    cmdopendataset.setPicture(OpenFilePicture());
    cmdopendataset.Move(7560, 120, 240, 240);
    cmdopendataset.setHelpContextID(24);

    SSPanel2.Move(60, 360, 7440, 5700);
    Label7.setCaption(QStringLiteral("Select Blocking Variables "));
    Label7.Move(120, 120, 2295, 255);
    GridBlk.Move(120, 360, 3945, 1215);
    Label2.setCaption(QStringLiteral("Select ID Variables"));
    Label2.Move(4080, 120, 1575, 255);
    gridID.Move(4080, 360, 3255, 1215);
    Label5.setCaption(QStringLiteral("Select Matching Variables and Methods"));
    Label5.Move(120, 1680, 3015, 255);
    gridLink.Move(120, 1920, 7215, 2055);

    ssframe3.setCaption(QStringLiteral("Missing Value"));
    // The frame's caption stands above its border, so its contents start below the caption and end above
    // the panel's lower edge.
    ssframe3.Move(120, 4080, 2655, 1590);
    Label6.setCaption(QStringLiteral("Missing Value"));
    Label6.Move(120, 255, 1335, 180);
    // Four rows of the date layout fit without scrolling.
    gridMis.Move(120, 450, 2500, 810);
    cmdadd.setCaption(QStringLiteral("Add"));
    cmdadd.Move(120, 1290, 975, 225);
    cmdadd.setHelpContextID(11);
    cmdremove.setCaption(QStringLiteral("Remove"));
    cmdremove.Move(1200, 1290, 975, 225);
    cmdremove.setHelpContextID(11);
    Combofmt.setStyle(vbComboDropdownList);
    Combofmt.Move(1020, 1000, 1520, 315);
    // The formats are added once in the order of kDateFormats. The list stays hidden until
    // gridMis_Click finds the current cell to be a format cell.
    for (const char* format : kDateFormats) {
        Combofmt.AddItem(QString::fromLatin1(format));
    }
    Combofmt.setVisible(false);

    optcomp.setCaption(QStringLiteral("Direct Method"));
    optcomp.Move(3000, 4200, 1455, 255);
    optcomp.setValue(1);
    optcomp.setHelpContextID(12);
    Label4.setCaption(QStringLiteral("Cutoff Value"));
    Label4.Move(3000, 4560, 975, 255);
    // A starting value only: Form_Load replaces it with the cutoff of the settings, as it does the
    // check in optcomp.
    txtcutoffval.setText(QStringLiteral("12"));
    txtcutoffval.Move(3960, 4500, 375, 285);
    txtcutoffval.setHelpContextID(4);
    Label1.setCaption(QStringLiteral("Results will be saved to"));
    Label1.Move(3000, 4920, 1815, 255);
    reportName.Move(3000, 5250, 3855, 285);
    cmdReport.setStyle(vbButtonGraphical);
    cmdReport.setPicture(OpenFilePicture());
    cmdReport.Move(6960, 5280, 240, 240);

    // The method option buttons record the selected matching row's method; nothing shows them.
    Frame2.setCaption(QStringLiteral("Matching Methods"));
    Frame2.Move(4560, 4080, 2775, 1455);
    Frame2.setVisible(false);
    struct Option {
        OptionButton& button;
        const char* caption;
        char letter;
    };
    const Option options[] = {
        {optW, "Last Name", 'W'},      {optJ, "First Name", 'J'},
        {optM, "Middle Name", 'M'},    {optS, "SSN", 'S'},
        {optD, "Date", 'D'},           {optE, "Exact", 'E'},
        {optG, "Generic String", 'G'}, {OptV, "Value-specific (based on frequency)", 'V'}};
    for (size_t i = 0; i < std::size(options); ++i) {
        const Option& o = options[i];
        o.button.setCaption(QString::fromLatin1(o.caption));
        // Lays the buttons out two to a row, left to right. For i = 3 the column is 1 and the row
        // is 1, giving left 120 + 1320 = 1440 and top 240 + 285 = 525. The last one, i = 7, is
        // made wider for its long caption.
        o.button.Move(120 + (i % 2) * 1320, 240 + (i / 2) * 285, i == 7 ? 2520 : 1300, 255);
        o.button.setHelpContextID(20);
        // The letter is copied into the handler because options is local to the constructor; a
        // captured reference to it would dangle by the time a button is clicked.
        const char letter = o.letter;
        o.button.Click.connect([this, letter] { MethodOption_Click(letter); });
        if (letter != 'E') {
            HelpTopicOnFocus(o.button, 20);
        }
    }
    chkRowNum.Move(4560, 5280, 1455, 255);
    chkRowNum.setVisible(false);

    txtgrid.setVisible(false);
    // The three lists share a starting place that is never seen, because PlaceList lays a list
    // over the clicked cell each time it shows one.
    for (ComboBox* list : {&cmbMethod, &cmbfldlist, &cmbSoundex}) {
        list->setVisible(false);
        list->Move(120, 1920, 3300, 240);
    }
    cmbfldlist.setSorted(true);
    for (const char* system : {"[None]", "Soundex", "NYSIIS"}) {
        cmbSoundex.AddItem(QString::fromLatin1(system));
    }

    SSPanel3.Move(7560, 360, 1995, 5700);
    cmdadv.setCaption(QStringLiteral("Advanced..."));
    cmdadv.Move(510, 600, 975, 255);
    cmdadv.setHelpContextID(1);
    // Wide enough to hold its buttons, which line up under Advanced.
    Frame1.Move(30, 1440, 1935, 3855);
    cmdApply.setCaption(QStringLiteral("Save"));
    cmdApply.Move(480, 360, 975, 255);
    cmdcancel.setCaption(QStringLiteral("Cancel"));
    cmdcancel.Move(480, 1680, 975, 255);
    cmdRun.setCaption(QStringLiteral("Run"));
    cmdRun.Move(480, 3000, 975, 255);
    configFile.Move(240, 3120, 852, 228);
    configFile.setVisible(false);

    // The help buttons are kept hidden, as the window has always had them.
    struct Help {
        CommandButton& button;
        long topic;
        bool opens;
    };
    const Help helps[] = {{comhelp1, 1, true},   {comhelp3, 3, true},    {comhelp4, 4, true},
                          {comhelp11, 11, true}, {comhelp12, 12, true},  {comhelp17, 17, true},
                          {comhelp20, 20, true}, {comhelp20a, 20, false}};
    for (const Help& h : helps) {
        h.button.setStyle(vbButtonGraphical);
        h.button.Move(120, 120, 255, 255);
        h.button.setPicture(FitToButton(HelpPicture(), h.button));
        h.button.setHelpContextID(h.topic);
        h.button.setVisible(false);
        // A button with opens set to false gets its picture and topic but no click handler, as
        // with comhelp20a. The topic is copied for the handler, since helps ends with the
        // constructor.
        if (h.opens) {
            const long topic = h.topic;
            h.button.Click.connect([topic] { ShowUsersGuide(topic); });
        }
    }
    comhelp3.setEnabled(false);

    Image0.Move(9120, 120, 255, 255);
    txtstatus.Move(60, 6120, 9495, 285);
    ProgressBar1.Move(60, 6420, 9495, 135);
    // Nothing writes to the status bar; it stays behind the status box.
    StatusBar1.Move(60, 6120, 9012, 276);
    StatusBar1.setVisible(false);
    cmdClear.setStyle(vbButtonGraphical);
    cmdClear.Move(9120, 6120, 252, 235);
    cmdClear.setVisible(false);

    // The tab order is the order of this list, numbered from 0 to 15. To put a control elsewhere
    // in the order, move its entry; the numbers follow.
    int tab = 0;
    for (Control* c : std::initializer_list<Control*>{
             &txtdatasetname, &cmdopendataset, &GridBlk, &gridID, &gridLink, &gridMis, &cmdadd, &cmdremove,
             &optcomp, &txtcutoffval, &reportName, &cmdReport, &cmdadv, &cmdApply, &cmdcancel, &cmdRun}) {
        c->setTabIndex(tab++);
    }

    HelpTopicOnFocus(txtdatasetname, 24);
    HelpTopicOnFocus(cmdopendataset, 24);
    HelpTopicOnFocus(cmdadv, 1);
    HelpTopicOnFocus(txtcutoffval, 4);
    HelpTopicOnFocus(optcomp, 12);
    HelpTopicOnFocus(cmdadd, 11);
    HelpTopicOnFocus(cmdremove, 11);
    // A grid has no topic of its own, so focus on one resets the topic to 0 and the topic of the
    // control visited before does not linger.
    for (FlexGrid* grid : {&GridBlk, &gridID, &gridLink, &gridMis}) {
        HelpTopicOnFocus(*grid, 0);
    }

    cmdApply.Click.connect([this] { cmdApply_Click(); });
    cmdRun.Click.connect(this, &config1::cmdRun_Click);
    cmdcancel.Click.connect(this, &config1::cmdcancel_Click);
    cmdopendataset.Click.connect(this, &config1::cmdopendataset_Click);
    cmdReport.Click.connect(this, &config1::cmdReport_Click);
    cmdadv.Click.connect(this, &config1::cmdadv_Click);
    cmdClear.Click.connect(this, &config1::cmdClear_Click);
    // A click on the outer panel or a mouse move over the inner ones puts the standard prompt
    // back, which also wipes a red or green message left by an earlier command.
    SSPanel1.Click.connect(this, &config1::ShowDefaultPrompt);
    SSPanel2.MouseMove.connect([this](int, int, double, double) { ShowDefaultPrompt(); });
    SSPanel3.MouseMove.connect([this](int, int, double, double) { ShowDefaultPrompt(); });
    Combofmt.Click.connect(this, &config1::Combofmt_Click);
    // A floating list or editor lives only as long as it has the focus. The same rule is connected
    // below for cmbfldlist, cmbSoundex, cmbMethod and txtgrid, so none stays over a cell after the
    // user has gone elsewhere.
    Combofmt.LostFocus.connect([this] { Combofmt.setVisible(false); });

    GridBlk.Click.connect(this, &config1::GridBlk_Click);
    gridID.Click.connect(this, &config1::gridID_Click);
    gridLink.Click.connect(this, &config1::gridLink_Click);
    GridBlk.KeyDown.connect(this, &config1::GridBlk_KeyDown);
    gridID.KeyDown.connect(this, &config1::gridID_KeyDown);
    gridLink.KeyDown.connect(this, &config1::gridLink_KeyDown);
    GridBlk.LostFocus.connect(this, &config1::GridBlk_LostFocus);
    gridID.LostFocus.connect(this, &config1::gridID_LostFocus);
    gridLink.LostFocus.connect(this, &config1::gridLink_LostFocus);
    GridBlk.Scroll.connect(this, &config1::GridBlk_Scroll);
    gridID.Scroll.connect(this, &config1::gridID_Scroll);
    gridLink.Scroll.connect(this, &config1::gridLink_Scroll);
    cmbfldlist.Click.connect(this, &config1::cmbfldlist_Click);
    cmbSoundex.Click.connect(this, &config1::cmbSoundex_Click);
    cmbMethod.Click.connect(this, &config1::cmbMethod_Click);
    cmbfldlist.LostFocus.connect([this] { cmbfldlist.setVisible(false); });
    cmbSoundex.LostFocus.connect([this] { cmbSoundex.setVisible(false); });
    cmbMethod.LostFocus.connect([this] { cmbMethod.setVisible(false); });
    gridMis.Click.connect(this, &config1::gridMis_Click);
    txtgrid.Change.connect(this, &config1::txtgrid_Change);
    txtgrid.LostFocus.connect([this] { txtgrid.setVisible(false); });
    cmdadd.Click.connect(this, &config1::cmdadd_Click);
    cmdremove.Click.connect(this, &config1::cmdremove_Click);
}

config1::~config1() = default;

// Records the topic when the control gets the focus, so helpContextID keeps the last one set while
// the focus is on a control that has no such handler.
void config1::HelpTopicOnFocus(Control& control, long topic) {
    control.GotFocus.connect([this, topic] { helpContextID = topic; });
}

void config1::Status(long color, const QString& text) {
    txtstatus.setForeColor(color);
    txtstatus.setText(text);
}

void config1::ShowDefaultPrompt() {
    Status(kButtonText, QString::fromLatin1(kDefaultPrompt));
}

// The order matters here: the controls are resized first, then the grid adapters and models are
// made, then the grids are filled, and the status text is set last. Each load also asks the
// factory for a new engine object, which may turn out empty; SendSettingsToEngine checks that when
// a run is asked for.
void config1::Form_Load() {
    MatchSetting& s = *gMatchSetting;
    engine_ = Factory()();
    SetFormFontName(*this);
    frmVeltro& main = veltro::forms::forms::get<frmVeltro>();
    main.Command1(1).setEnabled(true);
    ResizeConfigControls(*this);
    // Even scaled, the file buttons are smaller than their picture.
    for (CommandButton* button : {&cmdopendataset, &cmdReport}) {
        button->setPicture(FitToButton(OpenFilePicture(), *button));
    }
    Move(0, 0);
    FillClientArea(*this);

    std::string source = s.DataSource();
    // The resolved path goes back into the settings only on a result of 1, and before the boxes
    // are filled, so that the file box and the later item load work from the same path. On other
    // results the settings keep their text.
    if (ResolveFilePath(source) == 1) {
        s.DataSource(source);
    }
    for (const std::string& method : MatchingMethodList()) {
        cmbMethod.AddItemBytes(method);
    }
    main.mnuSave.setEnabled(true);
    main.mnuSaveConfigAs.setEnabled(true);
    txtdatasetname.setLocked(true);
    txtstatus.setLocked(true);

    // The adapters come first because grids_ is given raw pointers to them and goes on using them
    // in later clicks. missing_ in turn is built on *grids_ and *misCells_, so these must outlive
    // it.
    linkCells_ = std::make_unique<FlexGridCells>(gridLink);
    blkCells_ = std::make_unique<FlexGridCells>(GridBlk);
    idCells_ = std::make_unique<FlexGridCells>(gridID);
    misCells_ = std::make_unique<FlexGridCells>(gridMis);
    grids_ = std::make_unique<ConfigGrids>(
        ConfigKind::Deduplication, ConfigGridSet{linkCells_.get(), blkCells_.get(), idCells_.get()}, gScaleX);
    missing_ = std::make_unique<MissingValueEditor>(*grids_, MissingSide::File1, *misCells_);
    // A fresh load starts without marked rows; a mark left over would make the LostFocus handlers
    // recolour a row that nobody has clicked in this load.
    grids_->marked = MarkedRows{};

    PickList items;
    const ItemListLoad load = LoadItemPickList(ConfigKind::Deduplication, s, items);
    // Each entry is given its own index, so the positions in the box are meant to match those in
    // items, although the box has Sorted set.
    for (size_t i = 0; i < items.Entries().size(); ++i) {
        cmbfldlist.AddItemBytes(items.Entries()[i], static_cast<int>(i));
    }
    grids_->FillGrids();
    missing_->Init();
    FitMissingRows();

    txtcutoffval.setBytes(s.cutoffval());
    // The default is written into the settings and not just shown, so code that reads the settings
    // directly finds the same report name as the user sees in the box.
    if (s.reportName().empty()) {
        s.reportName(text::ProgramFolderPath("\\report\\LinkageReport.txt"));
    }
    reportName.setBytes(s.reportName());
    file1_.Show(ShownFile1(s));
    // The box and the setting are opposites: compMprob true leaves Direct Method unchecked, and
    // false checks it. Boxes passes the state of the check on as directMethod.
    optcomp.setValue(s.compMprob() ? 0 : 1);
    chkRowNum.setValue(s.RowNum() ? 1 : 0);
    ShowDefaultPrompt();
    // Comes after the default prompt, which would otherwise replace the message. The window still
    // opens when the item list fails to load, with the reason shown in red.
    if (!load.ok()) {
        Status(kRed, DisplayText(load.message));
    }
}

void config1::Form_Activate() {
    // Showing the child gives it its own size; the area's size wins. The main window reloads this window
    // after each of its resizes.
    if (!fitted_) {
        fitted_ = true;
        FillClientArea(*this);
    }
}

// A loaded progress dialog blocks the closing: Cancel is set to 1, which vetoes the unload, and
// the dialog is brought to the front so the user sees what is holding the window.
void config1::Form_Unload(int& Cancel) {
    for (Form* f : LoadedForms()) {
        if (f->Name() == QLatin1String("dlgProgress")) {
            Cancel = 1;
            if (QWidget* w = f->frameWidget()) {
                w->activateWindow();
                w->setFocus();
            }
            break;
        }
    }
    frmVeltro& main = veltro::forms::forms::get<frmVeltro>();
    main.Command1(1).setEnabled(false);
    // The button is first disabled with this window, then enabled again if a Report window is
    // still loaded, since that window needs it too.
    if (FindForm(QStringLiteral("Report"))) {
        main.Command1(1).setEnabled(true);
    }
    main.mnuSaveConfigAs.setEnabled(false);
    main.mnuSave.setEnabled(false);
    for (Menu* item : {&main.mnu1, &main.mnu2, &main.mnu3, &main.mnu4}) {
        if (item->Checked()) {
            item->setChecked(false);
            break;
        }
    }
}

void config1::ShowFile1() {
    file1_.Show(ShownFile1(*gMatchSetting));
}

// Gathers the controls that lie outside the grids, for both apply and applyforResize, so the two
// cannot drift apart. A check box counts as on only at value 1; any other value, such as a greyed
// 2, is passed as 0.
ConfigBoxes config1::Boxes() const {
    ConfigBoxes boxes;
    boxes.dataSource = file1_.DataSource();
    boxes.directMethod = optcomp.Value() == 1 ? 1 : 0;
    boxes.cutoff = txtcutoffval.Bytes();
    boxes.rowNum = chkRowNum.Value() == 1 ? 1 : 0;
    return boxes;
}

void config1::apply() {
    grids_->apply(Boxes());
}

// Takes only the report box into the settings, leaving the rest of the window unapplied. Save does
// the same step itself after apply.
void config1::takeReportName() {
    TakeReportBox(*gMatchSetting, reportName, false);
}

void config1::applyforResize() {
    grids_->applyforResize(Boxes());
}

void config1::cmdApply_Click() {
    Save();
}

// Returns true only once the file is written. The settings are brought up to date first, so
// gMatchSetting already holds the contents of the window even when the write is then refused.
bool config1::Save() {
    const std::string history = text::ProgramFolder() + "\\veltro.his";
    apply();
    // The report is the one the box shows, typed or chosen with the report button.
    TakeReportBox(*gMatchSetting, reportName);
    std::string path = ConfigFilePath();
    // Without a usable name the user is asked for one. Cancelling the dialog does not cancel the
    // save: the configuration then goes to dupworking.cfg in the Configuration folder. The text
    // "Text1" counts as no name.
    if (path.empty() || path == "Text1") {
        comdlg.FileName.clear();
        comdlg.DialogTitle = QStringLiteral("Save Configuration");
        comdlg.Filter = QStringLiteral("(Configuration Files)|*.cfg");
        comdlg.FilterIndex = 1;
        comdlg.InitDir = InProgramFolder("\\Configuration\\");
        path = ShowFileDialog(comdlg, true) ? TypedBytes(comdlg.FileName)
                                            : text::ProgramFolderPath("\\Configuration\\dupworking.cfg");
    }
    // A file that was not written is not reported as saved, not remembered and not run.
    RefusedValue refused;
    if (!WriteConfigFile(path, &refused)) {
        Status(kRed, DisplayText(UnsavedConfigText(path, refused)));
        return false;
    }
    // The path must be shown before the lines below, because the status text and the main window's
    // caption are both read back from the configFile box. WindowState later takes the file for the
    // run from the same box.
    ShowConfigFile(path);
    AddHistoryEntry(path, history);
    const QString shown = configFile.Text();
    Status(kGreen, QStringLiteral("The configuration file ") + shown + QStringLiteral(" has been saved"));
    veltro::forms::forms::get<frmVeltro>().setCaption(QStringLiteral("[") + shown + QStringLiteral("]"));
    return true;
}

// Empties the progress bar, then saves, and stops there if the file could not be written; Save has
// already put the reason in the status box. The engine is thus never handed settings that differ
// from the saved ones because of a failed write.
void config1::cmdRun_Click() {
    ProgressBar1.setValue(0);
    if (!Save()) {
        return;
    }
    SendSettingsToEngine();
}

// Takes a snapshot of the controls for the hand-over. The grids are copied as plain tables, so the
// hand-over can check and send them without touching a control.
RunWindowState config1::WindowState() const {
    RunWindowState state;
    state.kind = RunKind::Deduplication;
    state.dataFile = file1_.DataSource();
    state.cutoff = txtcutoffval.Bytes();
    state.configFile = configFile.Bytes();
    state.optcomp = optcomp.Value();
    state.blocking = TableOf(GridBlk);
    state.matching = TableOf(gridLink);
    state.ids = TableOf(gridID);
    return state;
}

// Checks run from the cheapest to the last: no run may be in progress, an engine must exist, and
// the hand-over must accept the settings. Only the Go result opens the progress dialog; the other
// paths leave the window as it is with a message.
void config1::SendSettingsToEngine() {
    if (RunInProgress()) {
        // The engine keeps one set of settings for the process: handed over now, they would change under
        // the run inside it.
        Status(kRed, QString::fromLatin1(kRunInProgress));
        return;
    }
    if (!engine_) {
        // The load said that the engine could not be created.
        Status(kRed, QStringLiteral("The linkage engine is not registered: run regsvr on libcorvane.so."));
        return;
    }
    const HandOverOutcome outcome = SettingsHandOver(*engine_.get(), *gMatchSetting).Send(WindowState());
    switch (outcome.result) {
    // A refusal is something the user can mend in the window, so it goes to the status box with as
    // many beeps as the outcome asks for. A trapped error gets a message box instead.
    case HandOverOutcome::Result::Refused:
        Status(kRed, DisplayText(outcome.text));
        for (int i = 0; i < outcome.beeps; ++i) {
            Beep();
        }
        return;
    case HandOverOutcome::Result::Trapped:
        MsgBox(DisplayText(outcome.text), vbOKOnly + vbCritical, QString::fromLatin1(kAppTitle));
        return;
    case HandOverOutcome::Result::Go:
        OpenProgressDialog(RunKind::Deduplication, *this);
        return;
    }
}

void config1::cmdcancel_Click() {
    Unload();
}

// Lets the user choose the data file and then goes by the data type. Types 0 and 1 take the file
// straight into the settings, while 3 and 2 hand over to Importer and importerFix. Cancelled or
// refused choices return before the box or the settings are touched.
void config1::cmdopendataset_Click() {
    comdlg.DialogTitle = QStringLiteral("Open Data File");
    comdlg.Filter = QStringLiteral("(ALL Files)|*.*");
    comdlg.FilterIndex = 1;
    comdlg.InitDir = DataFileDialogFolder(file1_.DataSource());
    // A choice that is no data file at all is said at once, as the import dialogs' own button says it: it
    // opens no import dialog and becomes no data file.
    if (!ShowFileDialog(comdlg, false) || RefuseNotRegularFile(TypedBytes(comdlg.FileName))) {
        return;
    }
    // A NAACCR file becomes the data file without an import dialog, so its name is checked here: this
    // window has no box to mend it in.
    if ((gMatchSetting->datatype() == 0 || gMatchSetting->datatype() == 1) &&
        RefuseUnstoredChoice(TypedBytes(comdlg.FileName))) {
        return;
    }
    // The box is updated before an import starts because dataFileBoxBytes answers from file1_, so
    // the import is told the new path. The settings still hold the previous file for types 2 and 3
    // at this point, and the callback below shows whatever they hold when it is called.
    file1_.Show(
        ShownFile1(TypedBytes(comdlg.FileName), gMatchSetting->datatype(), gMatchSetting->Password()));
    const auto showSettingsFile = [this] { ShowFile1(); };
    if (gMatchSetting->datatype() == 3) {
        ImportIntoBox(*this, veltro::forms::forms::get<Importer>(), showSettingsFile);
    } else if (gMatchSetting->datatype() == 0 || gMatchSetting->datatype() == 1) {
        gMatchSetting->DataSource(TypedBytes(comdlg.FileName));
    } else if (gMatchSetting->datatype() == 2) {
        ImportIntoBox(*this, veltro::forms::forms::get<importerFix>(), showSettingsFile);
    }
}

void config1::cmdReport_Click() {
    comdlg.DialogTitle = QStringLiteral("Save linkage results to the file below ");
    comdlg.Filter = QStringLiteral("Text Files|*.txt");
    comdlg.FilterIndex = 1;
    comdlg.FileName.clear();
    comdlg.InitDir = InProgramFolder("\\report\\");
    if (!ShowFileDialog(comdlg, true)) {
        return;
    }
    // The name goes to the settings first and is then read back into the box, so the two agree at
    // once, without waiting for Save.
    gMatchSetting->reportName(TypedBytes(comdlg.FileName));
    reportName.setBytes(gMatchSetting->reportName());
}

void config1::cmdadv_Click() {
    veltro::forms::forms::get<advsetting1>().Show(vbModal);
}

void config1::cmdClear_Click() {
    txtstatus.setText(QString());
    ProgressBar1.setValue(0);
}

// Ignores the event while gridMis_Click is showing the cell's format in the list, and whenever the
// grid is too small for the date layout, which has four rows.
void config1::Combofmt_Click() {
    if (placingList_ || gridMis.Rows() < 4 || gridMis.Cols() < 2) {
        return;
    }
    missing_->ChooseFormat(Combofmt.TextBytes());
}

// Grids and their floating lists.

void config1::PlaceList(ComboBox& list, FlexGrid& grid) {
    list.setVisible(true);
    LayOverCell(list, grid);
    list.ZOrder(0);
    list.SetFocus();
    // Showing the cell's text is no pick: only the user's choice writes the grid.
    placingList_ = true;
    placedText_ = grid.Text();
    try {
        list.setTextBytes(grid.CellBytes(grid.Row(), grid.Col()));
    } catch (const FormsError&) {
        // A text the list cannot take leaves it as it was.
    }
    placingList_ = false;
}

// Tells a real choice from the events that merely repeat the text. If the cell holds Soundex, an
// event with Soundex is ignored; NYSIIS is a pick and becomes the new placedText_, so a second
// NYSIIS event when the focus leaves is ignored. Call it once for each event, as a true result
// changes the state.
bool config1::IsPick(const ComboBox& list) {
    // An editable list that loses the focus selects the entry its text matches; that is no pick, nor is
    // the text the list was given over the cell.
    if (placingList_ || list.Text() == placedText_) {
        return false;
    }
    placedText_ = list.Text();
    return true;
}

// Colours column 2, and column 3 as well when twoColumns is set. A row outside the grid is
// skipped, which covers both the absence of a marked row and a mark on a row that has since been
// removed.
void config1::SetRowColours(FlexGrid& grid, int row, bool highlight, bool twoColumns) {
    if (row < 0 || row >= grid.Rows()) {
        return;
    }
    // Cell colours apply to the current cell, so the loop has to move it. The user's cell is
    // restored afterwards, because the click and list handlers read Row and Col to know where to
    // write.
    const int keptRow = grid.Row();
    const int keptCol = grid.Col();
    for (int c = 2; c <= (twoColumns ? 3 : 2); ++c) {
        grid.setRow(row);
        grid.setCol(c);
        grid.setCellBackColor(highlight ? kHighlight : kWindowBackground);
        grid.setCellForeColor(highlight ? kHighlightText : kButtonText);
    }
    grid.setRow(keptRow);
    grid.setCol(keptCol);
}

// Carries out what grids_ decided for a click: clear the old mark, open the list, highlight the
// new row. The highlight comes last because PlaceList moves the focus to the list, and the
// LostFocus handler of the grid puts the marked row back to plain colours.
void config1::AfterClick(FlexGrid& grid, const GridClick& click, bool twoColumns) {
    if (click.unmarked >= 0) {
        SetRowColours(grid, click.unmarked, false, twoColumns);
    }
    switch (click.list) {
    case CellList::Items:
        PlaceList(cmbfldlist, grid);
        break;
    case CellList::Method:
        PlaceList(cmbMethod, grid);
        break;
    case CellList::Phonetic:
        PlaceList(cmbSoundex, grid);
        break;
    default:
        break;
    }
    if (click.highlight && click.markedRow >= 0) {
        SetRowColours(grid, click.markedRow, true, twoColumns);
    }
}

void config1::gridLink_Click() {
    const int row = gridLink.Row();
    const GridClick click = grids_->Click(ItemGrid::Link, row, gridLink.Col());
    Status(kGreen, DisplayText(click.hint));
    // Set before AfterClick opens the list, since cmbfldlist serves three grids and its click
    // handler relies on this number to find the one to write to.
    itemListGrid = 2;
    AfterClick(gridLink, click, true);
    // Another matching row brings its own missing values, so the editor for the previous row is
    // hidden before the grid under it is laid out again.
    txtgrid.setVisible(false);
    ShowRowMethod();
    LayOutMissingValues(row);
}

void config1::GridBlk_Click() {
    const GridClick click = grids_->Click(ItemGrid::Blk, GridBlk.Row(), GridBlk.Col());
    Status(kGreen, DisplayText(click.hint));
    itemListGrid = 0;
    // A refused click replaces the green hint with the reason in red and returns before
    // AfterClick, so no list opens and no row is highlighted.
    if (!click.refusal.empty()) {
        Status(kRed, DisplayText(click.refusal));
        return;
    }
    AfterClick(GridBlk, click, true);
}

void config1::gridID_Click() {
    const GridClick click = grids_->Click(ItemGrid::ID, gridID.Row(), gridID.Col());
    itemListGrid = 1;
    AfterClick(gridID, click, false);
}

// Handles only Delete; other keys return untouched. grids_ decides whether a row may go and
// reports which row is current afterwards.
void config1::GridKeyDown(ItemGrid which, FlexGrid& grid, int& KeyCode) {
    if (KeyCode != vbKeyDelete) {
        return;
    }
    const RowDeletion deletion = grids_->DeleteKey(which, grid.Row(), grid.Col());
    if (!deletion.removed) {
        return;
    }
    // The row must be set before the click handler runs, because that handler reads the current
    // row of the grid to decide what to mark and which lists to open. An index outside the
    // shortened grid is ignored.
    if (deletion.current >= 0 && deletion.current < grid.Rows()) {
        grid.setRow(deletion.current);
    }
    if (!deletion.runClick) {
        return;
    }
    switch (which) {
    case ItemGrid::Blk:
        GridBlk_Click();
        break;
    case ItemGrid::ID:
        gridID_Click();
        break;
    default:
        gridLink_Click();
        break;
    }
}

void config1::GridBlk_KeyDown(int& KeyCode, int /*Shift*/) {
    GridKeyDown(ItemGrid::Blk, GridBlk, KeyCode);
}

void config1::gridID_KeyDown(int& KeyCode, int /*Shift*/) {
    GridKeyDown(ItemGrid::ID, gridID, KeyCode);
}

void config1::gridLink_KeyDown(int& KeyCode, int /*Shift*/) {
    GridKeyDown(ItemGrid::Link, gridLink, KeyCode);
}

// Removes only the colours: marked.blk keeps its row, so the next click can still learn which row
// was marked before. The handlers for the other two grids do the same.
void config1::GridBlk_LostFocus() {
    SetRowColours(GridBlk, grids_->marked.blk, false, true);
}

void config1::gridID_LostFocus() {
    SetRowColours(gridID, grids_->marked.id, false, false);
}

void config1::gridLink_LostFocus() {
    SetRowColours(gridLink, grids_->marked.link, false, true);
}

// A floating list does not move with the cells, so after scrolling it would lie over a different
// row from the one it was opened for. It is hidden instead.
void config1::GridBlk_Scroll() {
    cmbfldlist.setVisible(false);
    cmbSoundex.setVisible(false);
}

void config1::gridID_Scroll() {
    cmbfldlist.setVisible(false);
}

void config1::gridLink_Scroll() {
    cmbfldlist.setVisible(false);
}

// Writes the chosen item to the current row of the grid that opened the list. A refusal leaves a
// red message and goes no further; an item written to gridLink also redraws the missing values,
// which belong to that matching row.
void config1::cmbfldlist_Click() {
    if (!IsPick(cmbfldlist)) {
        return;
    }
    const ItemGrid which = ListGrid(itemListGrid);
    FlexGrid& grid = which == ItemGrid::Blk ? GridBlk : which == ItemGrid::ID ? gridID : gridLink;
    const int row = grid.Row();
    const ItemChoice choice = grids_->ChooseItem(which, row, cmbfldlist.TextBytes());
    if (!choice.refusal.empty()) {
        Status(kRed, DisplayText(choice.refusal));
        return;
    }
    if (choice.written && which == ItemGrid::Link) {
        LayOutMissingValues(row);
    }
}

void config1::cmbSoundex_Click() {
    if (!IsPick(cmbSoundex)) {
        return;
    }
    grids_->ChoosePhonetic(GridBlk.Row(), cmbSoundex.TextBytes());
}

void config1::cmbMethod_Click() {
    if (!IsPick(cmbMethod)) {
        return;
    }
    const int row = gridLink.Row();
    grids_->ChooseMethod(row, cmbMethod.TextBytes());
    // The layout of the missing values can depend on the method, as with dates, so it is rebuilt
    // for the row after the method has been written.
    LayOutMissingValues(row);
}

// Method option buttons.

void config1::ShowRowMethod() {
    const int row = gridLink.Row();
    if (row < 1) {
        return;
    }
    const std::vector<std::string> parts = SplitList(gridLink.CellBytes(row, 8), ';');
    if (parts.empty()) {
        ClearMethodOptions();
        return;
    }
    if (parts.size() > 1 || parts[0].size() != 1) {
        return;
    }
    const std::pair<char, OptionButton*> byLetter[] = {{'J', &optJ}, {'W', &optW}, {'M', &optM},
                                                       {'S', &optS}, {'D', &optD}, {'V', &OptV},
                                                       {'E', &optE}, {'G', &optG}};
    for (const auto& [letter, button] : byLetter) {
        if (parts[0][0] == letter) {
            button->setValue(true);
        }
    }
}

void config1::ClearMethodOptions() {
    for (OptionButton* b : {&optW, &optJ, &optM, &optS, &optD, &optE, &optG, &OptV}) {
        b->setValue(false);
    }
}

void config1::MethodOption_Click(char letter) {
    const int row = gridLink.Row();
    // The last row does not count as filled, nor does row 0: in a grid of 4 rows only rows 1 and 2
    // qualify.
    const bool filled = row >= 1 && row < gridLink.Rows() - 1;
    if (letter != 'D' && !filled) {
        return;
    }
    if (row >= 0 && row < gridLink.Rows()) {
        grids_->WriteRowMethod(row, letter);
    }
}

// Missing values.

void config1::LayOutMissingValues(int row) {
    const int current = missing_->Show(row);
    cmdadd.setEnabled(missing_->AddRemoveEnabled());
    cmdremove.setEnabled(missing_->AddRemoveEnabled());
    if (current >= 0 && current < gridMis.Rows()) {
        gridMis.setRow(current);
        gridMis.setCol(missing_->DateLayout() ? 1 : 0);
    }
    FitMissingRows();
}

void config1::FitMissingRows() {
    // Rows as high as the item grids' rows: the date layout's four rows and five values show without
    // scrolling.
    for (int r = 0; r < gridMis.Rows(); ++r) {
        gridMis.setRowHeight(r, grids_->ItemRowHeight());
    }
    if (gridMis.Rows() > 0) {
        gridMis.setTopRow(0);
    }
}

// Opens an editor over the current missing-value cell: the text box for ordinary cells, the format
// list for a format cell. The text box is prepared in both cases and hidden again once the list
// has taken over. An empty grid shows only the hint.
void config1::gridMis_Click() {
    Status(kGreen, QString::fromLatin1(kMissingValueHint));
    if (gridMis.Rows() < 1) {
        return;
    }
    txtgrid.setVisible(true);
    FillCellEditor(txtgrid, gridMis, gridMis.Row(), gridMis.Col());
    LayOverCell(txtgrid, gridMis, ssframe3.Left(), ssframe3.Top());
    txtgrid.ZOrder(0);
    txtgrid.SetFocus();
    if (MissingValueEditor::IsFormatCell(gridMis.Row(), gridMis.Col())) {
        Combofmt.setVisible(true);
        LayOverCell(Combofmt, gridMis);
        // Never narrower than its longest format, which a narrow cell would cut.
        Combofmt.setWidth(std::max(gridMis.CellWidth(), DropListWidth(Combofmt)));
        Combofmt.ZOrder(0);
        Combofmt.SetFocus();
        txtgrid.setVisible(false);
        // Selecting the cell's own format in the list may raise its Click event. The flag makes
        // Combofmt_Click ignore it, so opening the list does not rewrite the format.
        placingList_ = true;
        try {
            Combofmt.setTextBytes(gridMis.CellBytes(gridMis.Row(), gridMis.Col()));
        } catch (const FormsError&) {
            // An empty or unknown format selects nothing.
        }
        placingList_ = false;
    }
}

// Each keystroke is passed to missing_, which returns an empty message when it accepts the text.
// After a refusal the old cell value is put back in the editor, under writingMissing_, because
// that write changes the text and would otherwise enter this handler again.
void config1::txtgrid_Change() {
    if (writingMissing_ || gridMis.Rows() < 1) {
        return;
    }
    const std::string message = missing_->Edit(gridMis.Row(), txtgrid.Bytes());
    if (!message.empty()) {
        Status(kRed, DisplayText(message));
        // The cell keeps its value; the editor shows it again.
        writingMissing_ = true;
        FillCellEditor(txtgrid, gridMis, gridMis.Row(), gridMis.Col());
        writingMissing_ = false;
    }
}

void config1::cmdadd_Click() {
    // A row of -1 tells Add that the grid is empty and has no current row; Remove is told the same
    // way.
    const MissingValueEditor::Step step = missing_->Add(gridMis.Rows() > 0 ? gridMis.Row() : -1);
    if (!step.message.empty()) {
        Status(kRed, DisplayText(step.message));
        return;
    }
    // Row heights are set again because the grid may have gained a row, and before the editor is
    // laid over the new cell, whose size and place depend on them. The closing call to
    // gridMis_Click opens the editor there, ready for typing.
    FitMissingRows();
    if (step.current >= 0 && step.current < gridMis.Rows()) {
        gridMis.setRow(step.current);
        gridMis.setCol(0);
    }
    gridMis_Click();
}

void config1::cmdremove_Click() {
    // The rows of the date layout are fixed, so none of them can be removed, even if this is
    // called while the button is disabled.
    if (missing_->DateLayout()) {
        return;
    }
    const MissingValueEditor::Step step = missing_->Remove(gridMis.Rows() > 0 ? gridMis.Row() : -1);
    if (!step.message.empty()) {
        Status(kRed, DisplayText(step.message));
        return;
    }
    // If a row is left to stand on, the editor reopens there. Otherwise it is hidden, so that it
    // does not float over a cell that has gone.
    if (step.current >= 0 && step.current < gridMis.Rows()) {
        gridMis.setRow(step.current);
        gridMis.setCol(0);
        gridMis_Click();
    } else {
        txtgrid.setVisible(false);
    }
}

// Import windows.

std::string config1::dataFileBoxBytes(ImportTarget::DataFileBox /*box*/) const {
    return file1_.DataSource();
}

// Closes the window and opens it again with path in the file box. The configuration path is copied
// before Unload, and afterwards the work goes through again, not through the members of this
// object. The file box is set after Show because Form_Load fills it from the settings and would
// overwrite it.
void config1::reshowWithDataFile(ImportTarget::DataFileBox /*box*/, const std::string& path) {
    // The configuration file stays this window's across the reload.
    const std::string config = ConfigFilePath();
    Unload();
    config1& again = veltro::forms::forms::get<config1>();
    again.ShowConfigFile(config);
    again.Show();
    again.file1_.Show(ShownFile1(path, gMatchSetting->datatype(), gMatchSetting->Password()));
}

namespace {

ConfigWindow& DeduplicationWindow() {
    return veltro::forms::forms::get<config1>();
}

} // namespace

// Must run before other code asks for the deduplication window through its getter. It stores only
// the function; the window itself is fetched when the getter is called.
void RegisterDeduplicationWindow() {
    SetConfigWindowGetter(ConfigKind::Deduplication, &DeduplicationWindow);
}

} // namespace veltro

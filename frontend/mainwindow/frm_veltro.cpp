/*
 * Builds the main window's menus and toolbar and runs the commands that create, open, save and
 * rebuild configurations. Commands that open a configuration keep one order: close the open
 * configuration window, replace the global settings, fill them, then show a window that draws
 * itself from them. The two history files feed the recent lists in the menus. Resizing queues a
 * rebuild of the configuration window, and review commands go straight to functions shared with
 * the review window.
 */
#include "frontend/mainwindow/frm_veltro.h"

#include "frontend/core/config_file.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/globals.h"
#include "frontend/core/history.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/options.h"
#include "frontend/core/text_helpers.h"
#include "frontend/mainwindow/frm_about.h"
#include "frontend/mainwindow/frm_odbc_logon.h"
#include "frontend/mainwindow/frm_option.h"
#include "frontend/mainwindow/toolbar_pictures.h"
#include "frontend/run/run_start.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QTimer>

#include <memory>

namespace veltro {

namespace {

// Colours of the status box: green after a successful save, red after a failed one. The lowest
// byte is red, hence 255.
constexpr long kGreen = 0x8000;
constexpr long kRed = 255;
constexpr int kHelpContext = 15; // HH_HELP_CONTEXT

std::string InProgramFolder(const char* storedName) {
    return text::ProgramFolderPath(storedName);
}
std::string ConfigHistory() {
    return InProgramFolder("\\veltro.his");
}
std::string ViewHistory() {
    return InProgramFolder("\\veltroview.his");
}

// Replaces the settings object with a fresh one (false, 0 and empty everywhere). The new configuration has
// no file yet: the one an earlier database logon was given must not become a new window's file, which its
// Save would then overwrite unasked. The open commands name theirs afterwards.
MatchSetting& FreshSettings() {
    // A new object rather than a cleared one: a holder of the old shared pointer keeps the old
    // values. A value to be carried over must be copied before this call, as mnuLink_Click does.
    gMatchSetting = std::make_shared<MatchSetting>();
    gConfigFile.clear();
    return *gMatchSetting;
}

// How often a rebuild that waits looks again whether the command it waits for has returned.
constexpr int kRebuildRetryMs = 100;

// Whether a command of the main window or of a configuration window is still running: a window's load that
// a message holds (the engine not registered), a Save whose file dialog is open. It goes on with the
// configuration window when it returns, so that window must not be unloaded and built afresh meanwhile.
bool CommandRunning(const forms::Form& main) {
    if (main.InHandler()) {
        return true;
    }
    for (forms::Form* f : forms::LoadedForms()) {
        // Among the other loaded forms only configuration windows count, because they are the ones
        // a rebuild unloads.
        if (AsConfigWindow(f) && f->InHandler()) {
            return true;
        }
    }
    return false;
}

void OpenWholeGuide() {
    const QString guide = UsersGuide();
    if (!guide.isEmpty()) {
        forms::ShellOpen(guide);
    }
}

// Fills one recent list from its history file. Entries are read up to the first empty one; both
// loops share n, so with two entries the first stops at n = 3 and the second hides items 3 and 4.
void RebuildRecent(const std::array<forms::Menu*, 4>& items, const std::string& history) {
    int n = 1;
    for (; n <= 4; ++n) {
        const std::string entry = GetHistoryEntry(static_cast<std::int16_t>(n), history);
        if (entry.empty()) {
            break;
        }
        forms::Menu& item = *items[static_cast<size_t>(n - 1)];
        item.setVisible(true);
        // The prefix is three characters long ("&2 "), and mnuRecent_Click cuts off exactly three
        // to get the path back. The two must change together.
        item.setCaption(QStringLiteral("&%1 ").arg(n) + DisplayText(entry));
    }
    for (; n <= 4; ++n) {
        items[static_cast<size_t>(n - 1)]->setVisible(false);
    }
}

} // namespace

QString UsersGuide() {
    const QString guide = DisplayText(InProgramFolder("\\Veltro_Users_Guide.chm"));
    // A folder of that name does not count. The user is told here, so callers only test for an
    // empty result and stay silent.
    if (!QFileInfo(guide).isFile()) {
        forms::MsgBox(QStringLiteral("The user's guide is not installed: ") + guide);
        return QString();
    }
    return guide;
}

frmVeltro::frmVeltro() : MDIForm(QStringLiteral("frmVeltro")) {
    setCaption(QStringLiteral("Veltro"));
    setHelpContextID(1);
    setIcon(VeltroIcon());
    // Room for a configuration window at the layout scale of screens 1020 pixels wide or more (smaller
    // screens start maximised).
    Move(0, 0, 14700, 10800);

    struct Item {
        forms::Menu& menu;
        const char* caption;
    };
    // Each menu with its caption. An ampersand marks the access key, and a lone "-" makes the item
    // a separator line.
    for (const Item& i : std::initializer_list<Item>{
             {mnuFile, "&File"},
             {mnuDeduplicate, "&New Deduplication "},
             {mnuTabard, "Tabard "},
             {mnuNaaccr, "NAACCR9 File"},
             {mnuNaaccr10, "NAACCR10 File"},
             {mnuDelimitedNAACCR, "Delimited File"},
             {mnuFW, "Fixed Width File"},
             {mnuLink, "New &Linkage"},
             {mnuSep1, "-"},
             {mnuConfig, "&Open Configuration File..."},
             {mnuSave, "Sa&ve Configuration File"},
             {mnuSaveConfigAs, "Save &Configuration File As..."},
             {mnuSpe2, "-"},
             {mnu1, "&1 "},
             {mnu2, "&2"},
             {mnu3, "&3"},
             {mnu4, "&4"},
             {mnusep3, "-"},
             {mnuExit, "E&xit"},
             {menuView, "&Manual  Review"},
             {viewNew, "New View..."},
             {viewOpen, "Open View..."},
             {viewCompare, "Double Review..."},
             {viewRestore, "Restore View"},
             {viewSave, "Save View"},
             {viewSaveas, "Save View As..."},
             {viewclose, "Close View"},
             {viewsep, "-"},
             {menuExport, "Export"},
             {exportExcel, "Excel"},
             {menuMerge, "Merged File..."},
             {viewsep2, "-"},
             {view1, "1"},
             {view2, "2"},
             {view3, "3"},
             {view4, "4"},
             {mnuData, "Data"},
             {mnuDisplayAll, "Display All Paris"},
             {mnuDisplayOnly, "Display Only Uncertain Matches"},
             {viewSum, "Summary..."},
             {mnuColReorder, "Hide-Unhide/Column-Reorder..."},
             {mnuFind, "Find..."},
             {mnuSort, "Sort..."},
             {mnusel, "Pre Select..."},
             {menuClass, "Definition of \"Class\"..."},
             {menuOption, "Options..."},
             {menuTools, "Tools"},
             {menuOptions, "Options..."},
             {mnuHelp, "&Help"},
             {mnuContents, "&Contents..."},
             {mnuAbout, "&About Veltro..."},
             {mnutop, "popup"},
             {mnutopsel, "Select"},
         }) {
        i.menu.setCaption(QString::fromUtf8(i.caption));
    }
    viewNew.setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    viewNew.setHelpContextID(35);
    viewOpen.setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    viewRestore.setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    viewSave.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    mnuContents.setShortcut(QKeySequence(QStringLiteral("F1")));
    mnuContents.setHelpContextID(1);
    for (forms::Menu* hidden :
         {&mnuTabard, &mnuNaaccr, &mnuNaaccr10, &viewsep, &menuExport, &mnuSort, &mnutop}) {
        hidden->setVisible(false);
    }
    // These need an open configuration or review. MDIForm_Load switches the same items off again.
    for (forms::Menu* off :
         {&mnuSave, &mnuSaveConfigAs, &viewSave, &viewSaveas, &viewclose, &menuExport, &mnuData}) {
        off->setEnabled(false);
    }

    // The toolbar: Help, Save, then the review buttons in the order they stand.
    RegisterToolbarPictures();
    setToolbarHeight(375);
    Toolbar1.Move(0, 0, 30000, 375);
    struct Button {
        bool review;
        int index;
        const char* tooltip;
        const char* picture;
    };
    // The order of the rows gives the place on the toolbar, while index is the number the click
    // handler receives. Restore View has index 5 but is the fourth row, so it stands at 3 * 360 =
    // 1080.
    const Button buttons[] = {
        {false, 0, "Help", "help"},
        {false, 1, "Save", "save"},
        {true, 0, "New View", "newview"},
        {true, 5, "Restore View", "restoreview"},
        {true, 1, "Find", "find"},
        {true, 8, "Sort By Column", "sort"},
        {true, 4, "Pair View", "pairview"},
        {true, 7, "Display All Pairs", "displayall"},
        {true, 2, "Display Only Uncertain Matches", "displayuncertain"},
        {true, 6, "Summary", "summary"},
        {true, 3, "Close View", "closeview"},
    };
    double left = 0;
    for (const Button& b : buttons) {
        forms::CommandButton& button = b.review ? ViewCMD.Load(b.index) : Command1.Load(b.index);
        button.setStyle(forms::vbButtonGraphical);
        button.setPicture(forms::LoadPicture(QStringLiteral("toolbar.") + QLatin1String(b.picture)));
        button.setToolTipText(QString::fromUtf8(b.tooltip));
        // The buttons are 375 wide but only 360 apart, so neighbours overlap by 15 and their
        // borders meet.
        button.Move(left, 0, 375, 315);
        // Keeps the Tab key within the windows' own controls.
        button.setTabStop(false);
        left += 360;
    }
    // Save waits for something to save. In the loop below, review buttons 0 and 5 are left out:
    // New View and Restore View can be used without an open review.
    Command1(1).setEnabled(false);
    for (int i : {1, 2, 3, 4, 6, 7, 8}) {
        ViewCMD(i).setEnabled(false);
    }

    mnuFile.Click.connect([this] { mnuFile_Click(); });
    mnuExit.Click.connect([this] { mnuExit_Click(); });
    mnuTabard.Click.connect([this] { mnuTabard_Click(); });
    mnuNaaccr.Click.connect([this] { mnuNaaccr_Click(); });
    mnuNaaccr10.Click.connect([this] { mnuNaaccr10_Click(); });
    mnuDelimitedNAACCR.Click.connect([this] { mnuDelimitedNAACCR_Click(); });
    mnuFW.Click.connect([this] { mnuFW_Click(); });
    mnuLink.Click.connect([this] { mnuLink_Click(); });
    mnuConfig.Click.connect([this] { mnuConfig_Click(); });
    mnuSave.Click.connect([this] { mnuSave_Click(); });
    mnuSaveConfigAs.Click.connect([this] { mnuSaveConfigAs_Click(); });
    for (int n = 1; n <= 4; ++n) {
        // n is captured by value, so each item keeps its own number from 1 to 4; the array counts
        // from 0.
        recentConfigs()[static_cast<size_t>(n - 1)]->Click.connect([this, n] { mnuRecent_Click(n); });
    }
    mnuContents.Click.connect([this] { mnuContents_Click(); });
    mnuAbout.Click.connect([this] { mnuAbout_Click(); });
    menuOptions.Click.connect([this] { menuOptions_Click(); });
    Command1.on(&forms::CommandButton::Click, [this](int index) { Command1_Click(index); });
    // The review commands: one implementation for this menu, the toolbar and the review window's menus.
    using namespace review_commands;
    const std::pair<forms::Menu*, void (*)()> reviewCommands[] = {
        {&viewNew, viewNew_Click},
        {&viewOpen, viewOpen_Click},
        {&viewCompare, viewCompare_Click},
        {&viewRestore, viewRestore_Click},
        {&viewSave, viewSave_Click},
        {&viewSaveas, viewSaveas_Click},
        {&viewclose, viewclose_Click},
        {&exportExcel, exportExcel_Click},
        {&menuMerge, menuMerge_Click},
        {&mnuDisplayAll, mnuDisplayAll_Click},
        {&mnuDisplayOnly, mnuDisplayOnly_Click},
        {&viewSum, viewSum_Click},
        {&mnuColReorder, mnuColReorder_Click},
        {&mnuFind, mnuFind_Click},
        {&mnuSort, mnuSort_Click},
        {&mnusel, mnusel_Click},
        {&menuClass, menuClass_Click},
    };
    for (const auto& [item, command] : reviewCommands) {
        item->Click.connect(command);
    }
    const auto views = recentViews();
    for (int n = 1; n <= 4; ++n) {
        views[static_cast<size_t>(n - 1)]->Click.connect([n] { view_Click(n); });
    }
    // The same dialog as menuOptions: the command stands in two menus.
    menuOption.Click.connect([this] { menuOptions_Click(); });
    ViewCMD.on(&forms::CommandButton::Click, [](int index) { ViewCMD_Click(index); });
}

void frmVeltro::MDIForm_Load() {
    RefreshRecentConfigs();
    RefreshRecentViews();
    for (forms::Menu* off :
         {&mnuSave, &mnuSaveConfigAs, &menuExport, &mnuData, &viewSave, &viewSaveas, &viewclose}) {
        off->setEnabled(false);
    }
}

void frmVeltro::MDIForm_Resize() {
    forms::CenterForm(*this);
    // Qt reports every step of a drag: the configuration window is rebuilt once, when the events settle.
    if (rebuildQueued_ || !window()) {
        return;
    }
    rebuildQueued_ = true;
    // A delay of 0 runs the rebuild once the events already waiting have been handled.
    queueRebuild(0);
}

void frmVeltro::queueRebuild(int delayMs) {
    // The native window is the timer's context, so Qt drops the call if that window is destroyed
    // first and the captured this is not used afterwards.
    QTimer::singleShot(delayMs, window(), [this] {
        if (IsLoaded() && CommandRunning(*this)) {
            // rebuildQueued_ stays set while waiting, so further resizes start no second timer. A
            // file dialog left open for one second costs about ten looks.
            queueRebuild(kRebuildRetryMs);
            return;
        }
        // Cleared before the rebuild, so that a resize during it can queue another, and also when
        // the form is no longer loaded.
        rebuildQueued_ = false;
        if (IsLoaded()) {
            rebuildConfigWindows();
        }
    });
}

void frmVeltro::rebuildConfigWindows() {
    // What the window's load does not rebuild from the settings: its file, what its status box says, its
    // caption, and how the main window labelled its data file (a database source has no file to open).
    struct Open {
        ConfigKind kind = ConfigKind::Linkage;
        std::string configFile;
        QString status;
        long statusColor = 0;
        QString caption;
        QString dataFileLabel;
        bool openDataFile = true;
    };
    // Works in two passes: first every configuration window is recorded and unloaded, then the
    // recorded ones are shown again. The settings object itself is kept, and the new windows fill
    // themselves from it.
    std::vector<Open> reopen;
    for (forms::Form* f : forms::LoadedForms()) {
        for (ConfigKind kind : {ConfigKind::Linkage, ConfigKind::Deduplication}) {
            // The name decides the kind, and the cast must succeed too; a form that fails either
            // test is passed over.
            ConfigWindow* w = f->Name() == ConfigWindowName(kind) ? AsConfigWindow(f) : nullptr;
            if (!w) {
                continue;
            }
            // Comes first, while the controls still exist, so that entries not yet applied can be
            // carried over to the new window.
            w->applyforResize();
            Open o;
            o.kind = kind;
            o.configFile = w->ConfigFilePath();
            o.status = w->StatusBox().Text();
            o.statusColor = w->StatusBox().ForeColor();
            o.caption = f->Caption();
            // A window without this label gives a null pointer. The label and its button are
            // treated as a pair here and below, so a window with one must have both.
            if (w->DataFileLabel()) {
                o.dataFileLabel = w->DataFileLabel()->Caption();
                o.openDataFile = w->OpenDataFileButton()->Visible();
            }
            reopen.push_back(o);
            // The last use of f and w: all that is needed has been copied into o by now.
            f->Unload();
        }
    }
    for (ConfigKind kind : {ConfigKind::Linkage, ConfigKind::Deduplication}) {
        for (const Open& o : reopen) {
            if (o.kind != kind) {
                continue;
            }
            // A null result means that the window could not be shown; its record is then dropped.
            if (ConfigWindow* w = ShowConfigWindow(kind)) {
                w->ShowConfigFile(o.configFile);
                // The remembered status, caption and label go in after the load and
                // ShowConfigFile, so that they have the last word over texts set there.
                w->StatusBox().setForeColor(o.statusColor);
                w->StatusBox().setText(o.status);
                // ConfigWindow is not itself a form type, so the caption is reached by a cast. The
                // reference form throws if the object is no Form, which would be a programming
                // error.
                dynamic_cast<forms::Form&>(*w).setCaption(o.caption);
                if (w->DataFileLabel()) {
                    w->DataFileLabel()->setCaption(o.dataFileLabel);
                    w->OpenDataFileButton()->setVisible(o.openDataFile);
                }
            }
            // One window for each kind is enough.
            break;
        }
    }
}

void frmVeltro::MDIForm_Unload(int&) {
    for (forms::Form* f : forms::LoadedForms()) {
        // This form is already unloading; calling Unload on it again from here would re-enter the
        // handler.
        if (f != this) {
            f->Unload();
        }
    }
    // Closing the main window ends the program.
    QCoreApplication::quit();
}

void frmVeltro::mnuExit_Click() {
    Unload();
}

void frmVeltro::mnuFile_Click() {
    if (forms::Form* splash = forms::FindForm(QStringLiteral("frmSplash"))) {
        splash->Unload();
    }
}

// Returns true when no configuration window is in the way any more, whether none was open or it
// has closed. On false the caller must stop before FreshSettings, or the window still open would
// lose the settings it works on.
bool frmVeltro::CloseConfigWindow() {
    for (forms::Form* f : forms::LoadedForms()) {
        if (f->Name() == QStringLiteral("config0") || f->Name() == QStringLiteral("config1")) {
            // A window may refuse to close.
            if (f->Unload()) {
                return true;
            }
            // The window gave the progress dialog the focus; during the run, say why nothing opens.
            if (RunInProgress()) {
                forms::MsgBox(QString::fromLatin1(kRunInProgress));
            }
            return false;
        }
    }
    return true;
}

void frmVeltro::RefreshRecentConfigs() {
    RebuildRecent(recentConfigs(), ConfigHistory());
}

void frmVeltro::RefreshRecentViews() {
    RebuildRecent(recentViews(), ViewHistory());
}

void frmVeltro::showLogonDialog() {
    // The fresh settings' data source: a new deduplication starts with none.
    ShowLogon(gMatchSetting->DataSource());
}

void frmVeltro::mnuTabard_Click() {
    if (!CloseConfigWindow()) {
        return;
    }
    // From here the old settings are gone, so the close above must have succeeded.
    MatchSetting& s = FreshSettings();
    s.TabardUser(1);
    s.deduplicating(vb::kTrue);
    // Type 4 is a database source: openConfiguration asks for a logon when it meets the same
    // number in a file.
    s.datatype(4);
    showLogonDialog();
    // The logon leaves its result in the settings. Still empty means that no source was chosen,
    // and no window is opened.
    if (gMatchSetting->DataSource().empty()) {
        return;
    }
    if (ConfigWindow* w = ShowConfigWindow(ConfigKind::Deduplication)) {
        w->DataFileLabel()->setCaption(QStringLiteral("Data Source Name (DSN)"));
        w->ShowFile1();
        // A database source has no file to pick.
        w->OpenDataFileButton()->setVisible(false);
    }
}

// Shared by the four file types. The type is set before the window is shown, because the window
// builds itself from the settings.
void frmVeltro::newDeduplication(int datatype) {
    if (!CloseConfigWindow()) {
        return;
    }
    MatchSetting& s = FreshSettings();
    s.deduplicating(vb::kTrue);
    s.datatype(datatype);
    ConfigWindow* w = ShowConfigWindow(ConfigKind::Deduplication);
    // Types 0 and 1 get their label and button here; types 2 and 3 keep what the window's own load
    // gives them.
    if (w && (datatype == 0 || datatype == 1)) {
        w->DataFileLabel()->setCaption(QStringLiteral("Data File"));
        w->OpenDataFileButton()->setVisible(true);
    }
}

void frmVeltro::mnuNaaccr_Click() {
    newDeduplication(0);
}
void frmVeltro::mnuNaaccr10_Click() {
    newDeduplication(1);
}
// Delimited is 3 and fixed width 2, the reverse of their order in the menu.
void frmVeltro::mnuDelimitedNAACCR_Click() {
    newDeduplication(3);
}
void frmVeltro::mnuFW_Click() {
    newDeduplication(2);
}

void frmVeltro::mnuLink_Click() {
    if (!CloseConfigWindow()) {
        return;
    }
    // Copied before FreshSettings replaces the object and sets the value to 0. The choice made in
    // the options dialog thus outlives a new linkage.
    const std::int16_t tabardUser = gMatchSetting->TabardUser();
    MatchSetting& s = FreshSettings();
    s.deduplicating(vb::kFalse);
    s.TabardUser(tabardUser);
    s.cutoffval("10");
    s.IncludeAllpairs(vb::kFalse);
    s.IncludeNonMatch(vb::kFalse);
    ShowConfigWindow(ConfigKind::Linkage);
}

// Unlike mnuLink_Click, it keeps nothing and presets nothing: Tabard switch, cutoff and the
// include flags have the values of a fresh object.
void frmVeltro::OpenNewLinkage() {
    if (!CloseConfigWindow()) {
        return;
    }
    FreshSettings().deduplicating(vb::kFalse);
    ShowConfigWindow(ConfigKind::Linkage);
}

// The window for the configuration just read from `path`. Open, unlike a recent item, also captions the
// linkage window with the path and shows the deduplication window's Open Data File button.
void frmVeltro::openConfiguration(const std::string& path, bool fromOpenDialog) {
    const MatchSetting& s = *gMatchSetting;
    if (s.datatype() == 4) {
        // A database configuration goes through the logon before a window appears. The path is
        // stored first, since this branch returns without the ShowConfigFile call that the others
        // make.
        gConfigFile = path;
        ShowLogonForOpenedConfiguration();
        return;
    }
    if (s.deduplicating() != vb::kTrue) {
        if (ConfigWindow* w = ShowConfigWindow(ConfigKind::Linkage)) {
            w->ShowConfigFile(path);
            if (fromOpenDialog) {
                // The caption is taken from the file box, so it has to follow ShowConfigFile.
                dynamic_cast<forms::Form&>(*w).setCaption(w->ConfigFileBox().Text());
            }
        }
        return;
    }
    if (ConfigWindow* w = ShowConfigWindow(ConfigKind::Deduplication)) {
        w->ShowConfigFile(path);
        w->DataFileLabel()->setCaption(QStringLiteral("Data File"));
        w->ShowFile1();
        if (fromOpenDialog) {
            w->OpenDataFileButton()->setVisible(true);
        }
    }
}

void frmVeltro::mnuConfig_Click() {
    // A window that stays open ends the command before settings, options or menu ticks are
    // touched.
    if (!CloseConfigWindow()) {
        return;
    }
    // The previous window is closed by now, so the settings start afresh even if the dialog is
    // then cancelled.
    FreshSettings();
    ReadOptionsFile(InProgramFolder("\\options.ini"));
    for (forms::Menu* item : recentConfigs()) {
        item->setChecked(false);
    }
    cmdConfig.DialogTitle = QStringLiteral("Open Configuration File");
    cmdConfig.Filter = QStringLiteral("(Configuration Files)|*.cfg");
    cmdConfig.FilterIndex = 1;
    cmdConfig.InitDir = DisplayText(InProgramFolder("\\Configuration\\"));
    // Makes Cancel raise an error, which is how it is told apart from a chosen file after
    // ShowOpen.
    cmdConfig.CancelError = true;
    // From here a failing step is passed over and the next one runs.
    vb::ResumeNext err;
    err.Run([&] { cmdConfig.ShowOpen(); });
    // Catches Cancel as well as a dialog that failed to open; in both cases there is no file to
    // read.
    if (err.number() > 0) {
        return;
    }
    const std::string path = TypedBytes(cmdConfig.FileName);
    bool unusable = false;
    err.Run([&] {
        // Half-read settings must not reach a window.
        unusable = ShowConfigurationFailure(ReadConfigFile(path));
    });
    // Leaves before the history is touched, so a configuration that could not be used does not
    // enter the recent list.
    if (unusable) {
        return;
    }
    // The history is written before the menu is rebuilt from it, and the tick follows on the first
    // item. A failure in one of these steps does not keep the window from opening.
    err.Run([&] { AddHistoryEntry(path, ConfigHistory()); });
    err.Run([&] { RefreshRecentConfigs(); });
    err.Run([&] { mnu1.setChecked(true); });
    err.Run([&] { openConfiguration(path, true); });
    err.Run([&] { mnuSave.setCaption(QStringLiteral("Save")); });
    err.Run([&] { mnuSaveConfigAs.setCaption(QStringLiteral("Save As...")); });
}

void frmVeltro::mnuRecent_Click(int n) {
    if (!CloseConfigWindow()) {
        return;
    }
    FreshSettings();
    ReadOptionsFile(InProgramFolder("\\options.ini"));
    const auto items = recentConfigs();
    for (int k = 1; k <= 4; ++k) {
        // Ticks the chosen item and clears the other three.
        items[static_cast<size_t>(k - 1)]->setChecked(k == n);
    }
    forms::Menu& item = *items[static_cast<size_t>(n - 1)];
    // The path comes from the item's number and its caption without the prefix: "&2 C:\a.cfg"
    // gives "C:\a.cfg".
    const std::string path =
        RecentItemPath(static_cast<std::int16_t>(n), item.Caption().mid(3), ConfigHistory());
    // ResolveFilePath gets a copy to work on, so the message and the window use the path as the
    // history gave it.
    std::string tested = path;
    if (ResolveFilePath(tested) == 2) {
        forms::MsgBox(DisplayText(UnavailableRecentFileMessage(path, "configuration file")));
        // Cleared before the list is rebuilt: afterwards another entry may stand in this item, and
        // it should not carry the tick.
        item.setChecked(false);
        RemoveHistoryEntry(static_cast<std::int16_t>(n), ConfigHistory());
        RefreshRecentConfigs();
        return;
    }
    // A file that exists but cannot be used stays in the recent list, unlike a missing one.
    if (ShowConfigurationFailure(ReadConfigFile(path))) {
        return;
    }
    setCaption(QStringLiteral("[") + DisplayText(path) + QStringLiteral("]"));
    openConfiguration(path, false);
    mnuSave.setEnabled(true);
}

void frmVeltro::mnuSave_Click() {
    // The settings, not the window in front, say which kind of window does the saving. If it
    // cannot be had, nothing happens.
    const ConfigKind kind =
        gMatchSetting->deduplicating() == vb::kTrue ? ConfigKind::Deduplication : ConfigKind::Linkage;
    if (ConfigWindow* w = LoadConfigWindow(kind)) {
        w->cmdApply_Click();
    }
}

void frmVeltro::mnuSaveConfigAs_Click() {
    const ConfigKind kind =
        gMatchSetting->deduplicating() == vb::kTrue ? ConfigKind::Deduplication : ConfigKind::Linkage;
    ConfigWindow* w = LoadConfigWindow(kind);
    if (!w) {
        return;
    }
    // Runs before the writing, because WriteConfigFile is given only a name and takes its values
    // from the global settings, not from the controls.
    w->apply();
    // The report the box shows is the one saved, as with the window's own Save.
    w->takeReportName();
    forms::CommonDialog& dialog = w->FileDialog();
    // "Text1", the box's design text, means that no file has been chosen yet: no name to propose.
    const QString current = w->ConfigFileBox().Text();
    dialog.FileName = current == QLatin1String("Text1") ? QString() : current;
    dialog.DialogTitle = QStringLiteral("Save Configuration");
    dialog.Filter = QStringLiteral("(Configuration Files)|*.cfg");
    dialog.FilterIndex = 1;
    dialog.InitDir = DisplayText(InProgramFolder("\\Configuration\\"));
    dialog.CancelError = true;
    vb::ResumeNext err;
    err.Run([&] { dialog.ShowSave(); });
    // Cancel ends here with no file written; the changes that apply made to the settings remain.
    if (err.number() > 0) {
        return;
    }
    const std::string name = TypedBytes(dialog.FileName);
    bool written = false;
    RefusedValue refused;
    // written starts as false, so an error raised inside the call counts as a failed save, just
    // like a false result.
    err.Run([&] { written = WriteConfigFile(name, &refused); });
    if (!written) {
        // The old file, the history, the window's file name and the caption stay as they were.
        w->StatusBox().setForeColor(kRed);
        w->StatusBox().setText(DisplayText(UnsavedConfigText(name, refused)));
        return;
    }
    // Comes before the status text and the caption, as both read the name back from the file box.
    err.Run([&] { w->ShowConfigFile(name); });
    err.Run([&] { AddHistoryEntry(name, ConfigHistory()); });
    err.Run([&] {
        w->StatusBox().setForeColor(kGreen);
        w->StatusBox().setText(QStringLiteral("The configuration file ") + w->ConfigFileBox().Text() +
                               QStringLiteral(" has been saved"));
    });
    err.Run([&] { setCaption(QStringLiteral("[") + w->ConfigFileBox().Text() + QStringLiteral("]")); });
}

void frmVeltro::Command1_Click(int Index) {
    // The first loaded form with one of the three names decides what the buttons act on. With
    // none, Help opens the whole guide and Save does nothing.
    forms::Form* decider = nullptr;
    for (forms::Form* f : forms::LoadedForms()) {
        if (f->Name() == QStringLiteral("config0") || f->Name() == QStringLiteral("Report") ||
            f->Name() == QStringLiteral("config1")) {
            decider = f;
            break;
        }
    }
    ConfigWindow* config = decider ? AsConfigWindow(decider) : nullptr;
    const bool review = decider && decider->Name() == QStringLiteral("Report");
    // Index 0 is Help and 1 is Save, as in the button table of the constructor.
    if (Index == 0) {
        if (review) {
            const QString guide = UsersGuide();
            if (!guide.isEmpty()) {
                // The review has one topic for the whole window and does not reset it, unlike the
                // configuration window below.
                forms::HtmlHelp(guide, kHelpContext, decider->HelpContextID());
            }
        } else if (config && config->HelpTopic() >= 1) {
            const QString guide = UsersGuide();
            if (!guide.isEmpty()) {
                forms::HtmlHelp(guide, kHelpContext, config->HelpTopic());
                // A topic serves once: with 12 set, the first press opens topic 12 and the next
                // one the whole guide, unless the window has set a topic again. If the guide is
                // missing, the topic is kept.
                config->HelpTopic() = 0;
            }
        } else {
            OpenWholeGuide();
        }
    } else if (Index == 1) {
        if (review) {
            review_commands::subSaveView_Click();
        } else if (config) {
            // With no file name yet, Save has nowhere to write and becomes Save As.
            if (config->ConfigFileBox().Text().isEmpty()) {
                mnuSaveConfigAs_Click();
            } else {
                mnuSave_Click();
            }
        }
    }
}

void frmVeltro::mnuContents_Click() {
    OpenWholeGuide();
}

void frmVeltro::mnuAbout_Click() {
    forms::forms::get<frmAbout>().Show();
}

void frmVeltro::menuOptions_Click() {
    // The dialog fixes its mode when it loads. Being modal, it keeps the user from opening or
    // closing the review behind it while that mode is in use.
    forms::forms::get<frmOption>().Show(forms::vbModal);
}

} // namespace veltro

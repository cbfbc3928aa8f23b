// The linkage configuration window driven headless: its load from the settings, its commands, the grid
// editing with the lists laid over the cells, the missing-value grids and the method list; and the dialog
// of a user-specified name-frequency source.
#include "cell_editing.h"
#include "frontend/configuration/advsetting.h"
#include "frontend/configuration/config0.h"
#include "frontend/configuration/config1.h"
#include "frontend/configuration/dlg_name_desp.h"
#include "frontend/core/config_file.h"
#include "frontend/core/history.h"
#include "frontend/core/options.h"
#include "frontend/core/text_helpers.h"
#include "frontend/import/delimited_import.h"
#include "frontend/import/fixed_width_import.h"
#include "frontend/mainwindow/frm_odbc_logon.h"
#include "frontend/mainwindow/frm_option.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/mainwindow/program_services.h"
#include "frontend/review/dlg_import.h"
#include "frontend/review/report.h"
#include "frontend/run/dlg_progress.h"
#include "frontend/run/review_window.h"
#include "frontend/run/run_start.h"
#include "platform/forms/screenshot.h"
#include "platform/forms/window_helpers.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "real_engine.h"
#include "tests/frontend/core/support/not_regular_files.h"
#include "tests/frontend/core/support/temp_folder.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/user_input.h"
#include "tests/support/test_database.h"

#include "tests/platform/forms/support/screen_checks.h"

#include "engine/interface/corvane_interfaces.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QRect>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>

namespace veltro {
namespace {

namespace fs = std::filesystem;
using forms::FlexGrid;
using test_support::TempProgramFolder;

constexpr long kRed = 255;
constexpr long kGreen = 0x8000;

// The driver manager settles where its configuration lies at its first call in the process: the test
// database's configuration is in place before any test lists or reaches a data source.
class OdbcConfiguration : public ::testing::Environment {
public:
    void SetUp() override { corvane::testing::TestDatabase::Get(); }
};
[[maybe_unused]] ::testing::Environment* const kOdbcConfiguration =
    ::testing::AddGlobalTestEnvironment(new OdbcConfiguration);

// A stand-in for the progress dialog: only its name matters to the window.
class dlgProgress : public forms::Form {
public:
    dlgProgress() : Form(QStringLiteral("dlgProgress")) {}
};

std::string SourceBytes(const std::string& relative) {
    std::ifstream in(std::string(VELTRO_SAMPLE_DIR) + "/../" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ClickOn(forms::Control& control) {
    QTest::mouseClick(control.widget(), Qt::LeftButton);
}

// While it lives, the front end's own messages (those of its checks, shown through the dialog seam) are
// shown through the forms layer, and so recorded by the test's fake.
struct MessagesThroughTheFake {
    MessagesThroughTheFake() : previous(SetDialogs(&dialogs)) {}
    ~MessagesThroughTheFake() { SetDialogs(previous); }
    MessagesThroughTheFake(const MessagesThroughTheFake&) = delete;
    MessagesThroughTheFake& operator=(const MessagesThroughTheFake&) = delete;
    FormsDialogs dialogs;
    Dialogs* previous;
};

// While it lives, the progress dialog reaches the review window as the program has it.
struct ReviewWindowAsTheProgramHasIt {
    ReviewWindowAsTheProgramHasIt() {
        SetReviewWindowGetter([]() -> forms::Form& { return forms::forms::get<Report>(); });
    }
    ~ReviewWindowAsTheProgramHasIt() { SetReviewWindowGetter(nullptr); }
    ReviewWindowAsTheProgramHasIt(const ReviewWindowAsTheProgramHasIt&) = delete;
    ReviewWindowAsTheProgramHasIt& operator=(const ReviewWindowAsTheProgramHasIt&) = delete;
};

// "Conduct Manual Review Now" of the progress dialog a run left, the fields dialog's OK, and the review
// window it opens (null when none opens).
Report* ReviewAfterTheRun() {
    if (!forms::forms::isLoaded<::veltro::dlgProgress>()) {
        ADD_FAILURE() << "no progress dialog";
        return nullptr;
    }
    ::veltro::dlgProgress& d = forms::forms::get<::veltro::dlgProgress>();
    EXPECT_EQ(d.cmdcancel.Caption(), QStringLiteral("Conduct Manual Review Now"));
    forms::testing::WhenShown<DlgImport>([](DlgImport& fields) { ClickOn(fields.cmdok); });
    ClickOn(d.cmdcancel);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return dynamic_cast<Report*>(forms::FindForm(QStringLiteral("Report")));
}

class Config0Test : public forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        test_support::RegisterEngineOnce("config0");
        folder.Write("VeclarV9.csv", SourceBytes("programdata/VeclarV9.csv"));
        for (const char* sub : {"Data", "Configuration"}) {
            fs::copy(fs::path(VELTRO_SAMPLE_DIR) / sub, folder.Path(sub), fs::copy_options::recursive);
        }
        fs::create_directories(folder.Path("report"));
        gMatchSetting = std::make_shared<MatchSetting>();
    }
    // The window loaded from a sample configuration.
    config0& LoadSample(const char* name = "linkage_delimited.cfg",
                        const std::function<void(MatchSetting&)>& change = {}) {
        EXPECT_FALSE(ReadConfigFile(std::string("\\Configuration\\") + name, *gMatchSetting).failed());
        if (change)
            change(*gMatchSetting);
        return forms::forms::get<config0>();
    }
    // The window over the sample, shown in the main window. The main window's first resize reloads an open
    // configuration window, so it comes first.
    config0& ShowSample(const std::function<void(MatchSetting&)>& change = {}) {
        frmVeltro& main = forms::forms::get<frmVeltro>();
        main.Move(0, 0, 16200, 11400);
        main.Show();
        settle();
        config0& w = LoadSample("linkage_delimited.cfg", change);
        w.Show();
        settle();
        return w;
    }
    // The linkage of a database whose data source is a connection string with a password, opened through the
    // File menu and logged on to: File 1's box shows it masked.
    config0& OpenDatabaseLinkage() {
        RegisterLinkageWindow();
        folder.Write("options.ini", "[Data Link]\r\nTabardUser=1\r\n");
        const std::string path =
            folder.Write("Configuration/db_link.cfg",
                         "[Data Type]\r\nData Source Type=4\r\n[Tabard Database]\r\nData "
                         "Source=vt;PWD=zz9\r\nUser ID=u\r\n[General]\r\nDeduplicating=No\r\n");
        frmVeltro& main = forms::forms::get<frmVeltro>();
        main.Move(0, 0, 16200, 11400);
        main.Show();
        settle();
        fake.QueueFileName(QString::fromStdString(path));
        forms::testing::WhenShown<frmODBCLogon>([](frmODBCLogon& logon) { ClickOn(logon.cmdOK); });
        forms::testing::ChooseMenu(main, {&main.mnuFile, &main.mnuConfig});
        settle();
        config0& w = forms::forms::get<config0>();
        EXPECT_TRUE(w.Visible());
        EXPECT_EQ(w.txtdatasetname.Text(), QStringLiteral("vt;PWD=********"));
        return w;
    }

    // The main window shown, and in it the linkage `path` opened by File > Open.
    config0& OpenThroughTheMenu(const std::string& path) {
        RegisterLinkageWindow();
        frmVeltro& main = forms::forms::get<frmVeltro>();
        main.Move(0, 0, 16200, 11400);
        main.Show();
        settle();
        fake.QueueFileName(QString::fromStdString(path));
        forms::testing::ChooseMenu(main, {&main.mnuFile, &main.mnuConfig});
        settle();
        return forms::forms::get<config0>();
    }
    // File > Save As of the linkage window: the file written.
    std::string SaveLinkageAs() {
        frmVeltro& main = forms::forms::get<frmVeltro>();
        fake.QueueFileName(QString::fromStdString(folder.Path("Configuration/saved_as.cfg")));
        forms::testing::ChooseMenu(main, {&main.mnuFile, &main.mnuSaveConfigAs});
        settle();
        return folder.Read("Configuration/saved_as.cfg");
    }
    // Save of the linkage window loaded now (the one an import dialog's OK showed again) into "saved.cfg":
    // the file written.
    std::string SaveIntoSavedCfg() {
        config0& w = forms::forms::get<config0>();
        w.configFile.setText(QString::fromStdString(folder.Path("saved.cfg")));
        ClickOn(w.cmdApply);
        return folder.Read("saved.cfg");
    }
    static std::string Cell(const FlexGrid& g, int r, int c) { return g.TextMatrix(r, c).toStdString(); }
    // Makes (row, col) current and clicks, as the user's click does.
    static void ClickCell(config0& w, FlexGrid& g, int row, int col) {
        g.setRow(row);
        g.setCol(col);
        if (&g == &w.gridLink)
            w.gridLink_Click();
        else if (&g == &w.GridBlk)
            w.GridBlk_Click();
        else if (&g == &w.gridID)
            w.gridID_Click();
        else
            w.gridid0_Click();
    }
    static void Choose(forms::ComboBox& list, const QString& entry) {
        for (int i = 0; i < list.ListCount(); ++i) {
            if (list.List(i) == entry) {
                list.setListIndex(i);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << entry.toStdString();
    }
    // The list lies over the grid's current cell: same left, top and width.
    static void ExpectOver(const forms::Control& list, const FlexGrid& g) {
        EXPECT_TRUE(list.Visible());
        EXPECT_DOUBLE_EQ(list.Left(), g.Left() + g.CellLeft());
        EXPECT_DOUBLE_EQ(list.Top(), g.Top() + g.CellTop());
        EXPECT_DOUBLE_EQ(list.Width(), g.CellWidth());
    }
    // A file below the program folder as the window shows and stores it: "/" separators throughout.
    static std::string InFolder(const char* stored) {
        std::string path = text::ProgramFolder() + stored;
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }

    TempProgramFolder folder;
};

// ---- Loading ----

TEST_F(Config0Test, NewSettingsFillTheWindowAndOnlyTheResolvedSettings) {
    MatchSetting& s = *gMatchSetting;
    s.DataSource("\\d\\f1.txt");
    s.DataSource0("C:\\x");
    s.IncludeNonMatch(vb::kTrue);
    config0& w = forms::forms::get<config0>();
    EXPECT_EQ(w.Caption(), QStringLiteral("Linkage Configuration"));
    EXPECT_TRUE(w.Engine());
    EXPECT_EQ(s.reportName(), InFolder("\\report\\LinkageReport.txt"));
    EXPECT_EQ(w.reportName.Text().toStdString(), s.reportName());
    EXPECT_EQ(s.DataSource(), InFolder("\\d\\f1.txt"));
    EXPECT_EQ(w.txtdatasetname.Text().toStdString(), s.DataSource());
    EXPECT_EQ(s.DataSource0(), "C:\\x");
    EXPECT_TRUE(w.txtdatasetname.Locked() && w.datasetname0.Locked() && w.txtstatus.Locked());
    EXPECT_EQ(w.Check1.Value(), 1);
    EXPECT_EQ(w.Check2.Value(), 1);  // IncludeAllpairs False
    EXPECT_EQ(w.optcomp.Value(), 1); // compMprob False
    EXPECT_EQ(w.txtstatus.ForeColor(), 0x80000012L);
    EXPECT_EQ(w.txtstatus.Text(),
              QStringLiteral("Please configure your linkage,  and then click the Run button."));
    EXPECT_EQ(w.configFile.Text(), QStringLiteral("Text1"));
    EXPECT_TRUE(forms::forms::get<frmVeltro>().mnuSave.Enabled());
    // Focus handlers give the help topics.
    w.txtcutoffval.GotFocus.call();
    EXPECT_EQ(w.HelpTopic(), 4);
    w.cmdopendataset0.GotFocus.call();
    EXPECT_EQ(w.HelpTopic(), 26);
    w.gridLink.GotFocus.call();
    EXPECT_EQ(w.HelpTopic(), 20);
}

TEST_F(Config0Test, DataTypesShowTheirEntryAndStoreItBack) {
    struct Case {
        int tabard, type1, type2;
        int entries1, index1, stored1, index2, stored2;
    } cases[] = {
        {0, 0, 0, 2, 0, 2, 0, 2},  // NAACCR layouts shown as fixed width
        {0, 1, 1, 2, 0, 2, -1, 1}, // File 2 type 1: nothing selected, kept
        {1, 4, 3, 3, 2, 4, 1, 3},  // Tabard offered to its users
        {0, 4, 2, 2, -1, 4, 0, 2}, // no Tabard entry: nothing selected, kept
        {0, 3, 5, 2, 1, 3, -1, 5}, // File 2 type above 3: nothing selected, kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tabard << "," << c.type1 << "," << c.type2);
        gMatchSetting = std::make_shared<MatchSetting>();
        gMatchSetting->TabardUser(static_cast<std::int16_t>(c.tabard));
        gMatchSetting->datatype(c.type1);
        gMatchSetting->dataType0(c.type2);
        config0& w = forms::forms::get<config0>();
        EXPECT_EQ(w.ComboDataType1.ListCount(), c.entries1);
        EXPECT_EQ(w.ComboDataType1.ListIndex(), c.index1);
        EXPECT_EQ(gMatchSetting->datatype(), c.stored1);
        EXPECT_EQ(w.ComboDataType2.ListIndex(), c.index2);
        EXPECT_EQ(gMatchSetting->dataType0(), c.stored2);
        EXPECT_EQ(w.ComboDataType2.ListCount(), 2);
        EXPECT_TRUE(w.Unload());
    }
}

TEST_F(Config0Test, UnloadIsRefusedWhileTheProgressDialogIsLoadedYetTheSaveItemsGo) {
    frmVeltro& main = forms::forms::get<frmVeltro>();
    config0& w = forms::forms::get<config0>();
    EXPECT_TRUE(main.Command1(1).Enabled());
    main.mnu2.setChecked(true);
    main.mnu3.setChecked(true);
    forms::forms::get<dlgProgress>();
    w.cmdCancel_Click();
    EXPECT_TRUE(forms::forms::isLoaded<config0>());
    EXPECT_FALSE(main.Command1(1).Enabled());
    EXPECT_FALSE(main.mnuSave.Enabled());
    EXPECT_FALSE(main.mnuSaveConfigAs.Enabled());
    EXPECT_FALSE(main.mnu2.Checked());
    EXPECT_FALSE(main.mnu2.action()->isCheckable()); // no empty box in its place
    EXPECT_TRUE(main.mnu3.Checked());
    ASSERT_TRUE(forms::forms::get<dlgProgress>().Unload());
    EXPECT_TRUE(w.Unload());
    EXPECT_FALSE(forms::forms::isLoaded<config0>());
}

TEST_F(Config0Test, TheMainWindowReachesTheWindowThroughItsGetter) {
    RegisterLinkageWindow();
    frmVeltro& main = forms::forms::get<frmVeltro>();
    main.mnuLink_Click();
    ASSERT_TRUE(forms::forms::isLoaded<config0>());
    config0& w = forms::forms::get<config0>();
    EXPECT_EQ(w.txtcutoffval.Text(), QStringLiteral("10"));
    const QString path = QString::fromStdString(folder.Path("Configuration/new.cfg"));
    w.configFile.setText(path);
    main.mnuSave_Click();
    EXPECT_TRUE(fs::exists(folder.Path("Configuration/new.cfg")));
    EXPECT_EQ(main.Caption(), QStringLiteral("[") + path + QStringLiteral("]"));
    main.CloseConfigWindow();
    EXPECT_FALSE(forms::forms::isLoaded<config0>());
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

// ---- Save and the type lists ----

TEST_F(Config0Test, FirstSaveWithTheDialogCancelledWritesTheWorkingFile) {
    config0& w = LoadSample();
    fake.QueueFileCancel();
    w.cmdApply_Click();
    ASSERT_EQ(fake.FileDialogs().size(), 1u);
    EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QStringLiteral("Save Configuration"));
    EXPECT_EQ(fake.FileDialogs()[0].Filter, QStringLiteral("(Configuration Files)|*.cfg"));
    const std::string path = InFolder("\\Configuration\\linkworking.cfg");
    EXPECT_EQ(w.configFile.Text().toStdString(), path);
    EXPECT_TRUE(fs::exists(folder.Path("Configuration/linkworking.cfg")));
    EXPECT_EQ(GetHistoryEntry(1, InFolder("\\veltro.his")), path);
    EXPECT_EQ(w.txtstatus.ForeColor(), kGreen);
    EXPECT_EQ(w.txtstatus.Text().toStdString(), "The configuration file " + path + " has been saved");
    EXPECT_EQ(forms::forms::get<frmVeltro>().Caption().toStdString(), "[" + path + "]");
}

// A name typed without ".cfg" is saved as a configuration file that File > Open and the review find.
TEST_F(Config0Test, ANameTypedWithoutExtensionIsSavedWithCfg) {
    config0& w = LoadSample();
    fake.QueueFileName(QString::fromStdString(folder.Path("Configuration/mylink")));
    w.cmdApply_Click();
    const std::string saved = folder.Path("Configuration/mylink.cfg");
    EXPECT_EQ(w.configFile.Text().toStdString(), saved);
    EXPECT_FALSE(fs::exists(folder.Path("Configuration/mylink")));
    EXPECT_EQ(GetHistoryEntry(1, InFolder("\\veltro.his")), saved);
    MatchSetting again;
    EXPECT_FALSE(ReadConfigFile(saved, again).failed());
    EXPECT_EQ(again.reportName(), gMatchSetting->reportName());
}

TEST_F(Config0Test, SaveWithoutReportNameAsksAndStillSaves) {
    config0& w = LoadSample();
    gMatchSetting->reportName("");
    w.reportName.setText(QString());
    w.configFile.setText(QString::fromStdString(folder.Path("Configuration/mine.cfg")));
    fake.QueueMsgBox(forms::vbOK);
    EXPECT_TRUE(w.Save());
    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    EXPECT_EQ(fake.MessageBoxes()[0].text, QStringLiteral("Please provide the report file name"));
    EXPECT_EQ(fake.MessageBoxes()[0].title, QStringLiteral("Veltro"));
    EXPECT_TRUE(fs::exists(folder.Path("Configuration/mine.cfg")));
    EXPECT_TRUE(fake.FileDialogs().empty());
}

// A report path pasted in double quotes, as file managers copy it, and missing values of either file typed
// with blanks around them are saved without them; the report box shows the path as saved.
TEST_F(Config0Test, ATypedReportPathAndMissingValuesAreSavedWithoutQuotesAndBlanksAround) {
    config0& w = ShowSample();
    w.frameWidget()->activateWindow();
    settle();
    const std::string report = folder.Path("report/pasted.txt");
    forms::testing::TypeOver(w.reportName, QString::fromStdString(" \"" + report + "\" "));
    // A missing value for File 1's LASTNAME (row 1) and one for File 2's FIRSTNAME (row 2).
    const auto addMissing = [this](FlexGrid& link, int row, int col, forms::CommandButton& add,
                                   const QString& value) {
        forms::testing::ClickWhereCellIs(link, row, col);
        settle();
        ClickOn(add);
        settle();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), value);
    };
    addMissing(w.gridLink, 1, 2, w.cmdadd, QStringLiteral(" 99"));
    addMissing(w.gridLink, 2, 3, w.cmdadd0, QStringLiteral("UNKNOWN  "));
    w.configFile.setText(QString::fromStdString(folder.Path("pasted.cfg")));
    ClickOn(w.cmdApply);
    settle();
    EXPECT_EQ(w.txtstatus.ForeColor(), kGreen) << w.txtstatus.Text().toStdString();
    EXPECT_EQ(w.reportName.Text().toStdString(), report);
    const std::string saved = folder.Read("pasted.cfg");
    for (const std::string& line :
         {"Report File=" + report + "\r\n", std::string("Field Missing Values=99,,,;;;YYYYMMDD,,,\r\n"),
          std::string("Field Missing Values=,UNKNOWN,,;;;YYYYMMDD,,,\r\n")}) {
        EXPECT_NE(saved.find(line), std::string::npos) << line;
    }
}

// The main window's Save As saves the report path the box shows, as the window's own Save does.
TEST_F(Config0Test, SaveAsSavesTheReportPathTheBoxShows) {
    RegisterLinkageWindow();
    config0& w = ShowSample();
    frmVeltro& main = forms::forms::get<frmVeltro>();
    const std::string report = folder.Path("report/typed.txt");
    forms::testing::TypeOver(w.reportName, QString::fromStdString("\"" + report + "\""));
    const std::string target = folder.Path("Configuration/saved_as.cfg");
    fake.QueueFileName(QString::fromStdString(target));
    QMenuBar* bar = main.window()->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main.mnuFile.action()).center());
    settle();
    QMenu* file = main.mnuFile.menu();
    ASSERT_TRUE(file->isVisible());
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(main.mnuSaveConfigAs.action()).center());
    settle();
    EXPECT_EQ(w.txtstatus.ForeColor(), kGreen) << w.txtstatus.Text().toStdString();
    EXPECT_EQ(w.reportName.Text().toStdString(), report);
    EXPECT_NE(folder.Read("Configuration/saved_as.cfg").find("Report File=" + report + "\r\n"),
              std::string::npos);
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

TEST_F(Config0Test, FailedWriteSaysSoInRedAndKeepsEverythingElse) {
    config0& w = LoadSample();
    const QString target = QString::fromStdString(folder.Path("missing/x.cfg"));
    w.configFile.setText(target);
    const QString caption = forms::forms::get<frmVeltro>().Caption();
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
    EXPECT_EQ(w.txtstatus.Text(),
              QStringLiteral("The configuration file ") + target + QStringLiteral(" could not be saved."));
    EXPECT_EQ(w.configFile.Text(), target);
    EXPECT_EQ(forms::forms::get<frmVeltro>().Caption(), caption);
    EXPECT_FALSE(fs::exists(folder.Path("veltro.his")));
    // Run does not go on with a configuration it could not save.
    w.cmdRun_Click();
    EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
    EXPECT_TRUE(fake.MessageBoxes().empty());
}

TEST_F(Config0Test, ChoosingDelimitedReadsTheLayoutAndKeepsTheGrids) {
    folder.Write("layout.txt", "NAME_A,1,5\nNAME_B,6,3\n");
    config0& w = LoadSample();
    gMatchSetting->recLayout("\\layout.txt");
    const int rows = w.gridLink.Rows();
    Choose(w.ComboDataType1, QStringLiteral("Delimited"));
    EXPECT_EQ(gMatchSetting->datatype(), 3);
    ASSERT_EQ(w.cmbfldlist.ListCount(), 2);
    EXPECT_EQ(w.cmbfldlist.List(0), QStringLiteral("NAME_A"));
    EXPECT_EQ(w.gridLink.Rows(), rows);
    EXPECT_EQ(Cell(w.gridLink, 1, 2), "LASTNAME");
}

// File 1's data type, Delimited, opened by a click, Up (Fixed Width highlighted) and a key that closes the
// list: each key that chooses the entry highlighted rebuilds File 1's pick list for it (Fixed Width without
// a layout offers no item); Escape chooses nothing, so the list keeps the settings' items.
TEST_F(Config0Test, File1sDataTypeChosenByTheKeysOfItsOpenListRebuildsItsPickList) {
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* type;
        int stored;
        int items;
    } cases[] = {
        {"F4", Qt::Key_F4, {}, "Fixed Width", 2, 0},
        {"Alt+Up", Qt::Key_Up, Qt::AltModifier, "Fixed Width", 2, 0},
        {"Tab", Qt::Key_Tab, {}, "Fixed Width", 2, 0},
        {"Enter", Qt::Key_Return, {}, "Fixed Width", 2, 0},
        {"Escape", Qt::Key_Escape, {}, "Delimited", 3, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forms::DestroyAllForms();
        gMatchSetting = std::make_shared<MatchSetting>();
        config0& w = ShowSample();
        ASSERT_EQ(w.ComboDataType1.Text(), QStringLiteral("Delimited"));
        ASSERT_EQ(w.cmbfldlist.ListCount(), 14);
        QTest::mouseClick(w.ComboDataType1.widget(), Qt::LeftButton);
        forms::testing::KeyInOpenList(Qt::Key_Up);
        forms::testing::PressInOpenList(c.key, c.modifiers);
        settle();
        EXPECT_EQ(w.ComboDataType1.Text(), QString::fromLatin1(c.type));
        EXPECT_EQ(gMatchSetting->datatype(), c.stored);
        EXPECT_EQ(w.cmbfldlist.ListCount(), c.items);
    }
}

// The file dialogs start in the program folder's own folders whatever their letter case on disk, or in the
// folder of the file named in the box.
TEST_F(Config0Test, FileDialogsStartInFoldersThatExist) {
    config0& w = LoadSample();
    fs::rename(folder.Path("Data"), folder.Path("data"));
    fs::rename(folder.Path("Configuration"), folder.Path("configuration"));
    fs::rename(folder.Path("report"), folder.Path("Report"));
    w.configFile.setText(QString());
    w.datasetname0.setText(QString());
    for (int i = 0; i < 3; ++i) {
        fake.QueueFileCancel();
    }
    w.cmdReport_Click();
    w.cmdopendataset0_Click();
    w.cmdApply_Click();
    fs::create_directories(folder.Path("elsewhere"));
    w.datasetname0.setText(QString::fromStdString(folder.Path("elsewhere/file2.csv")));
    fake.QueueFileCancel();
    w.cmdopendataset0_Click();
    const std::vector<std::string> expected = {folder.Path("Report"), folder.Path("data"),
                                               folder.Path("configuration"), folder.Path("elsewhere")};
    ASSERT_EQ(fake.FileDialogs().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fake.FileDialogs()[i].InitDir.toStdString(), expected[i]) << i;
    }
}

TEST_F(Config0Test, FileDialogsOfTheCommands) {
    config0& w = LoadSample();
    fake.QueueFileName(QStringLiteral("/r/out.txt"));
    w.cmdReport_Click();
    EXPECT_EQ(gMatchSetting->reportName(), "/r/out.txt");
    EXPECT_EQ(w.reportName.Text(), QStringLiteral("/r/out.txt"));
    fake.QueueFileCancel();
    w.cmdopendataset0_Click();
    ASSERT_EQ(fake.FileDialogs().size(), 2u);
    EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QStringLiteral("Save linkage results to the file below "));
    EXPECT_EQ(fake.FileDialogs()[0].Filter, QStringLiteral("Text Files|*.txt"));
    EXPECT_EQ(fake.FileDialogs()[1].DialogTitle, QStringLiteral("Open Data File"));
    EXPECT_EQ(fake.FileDialogs()[1].Filter, QStringLiteral("(ALL Files)|*.*"));
    EXPECT_EQ(fake.FileDialogs()[1].InitDir.toStdString(),
              text::FileSystemPath(FolderOfPath(gMatchSetting->DataSource0())));
    EXPECT_EQ(w.datasetname0.Text().toStdString(), gMatchSetting->DataSource0());
    // Advanced shows the m-probability dialog modally.
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        if (forms::Form* advanced = forms::FindForm(QStringLiteral("advsetting0"))) {
            shown = advanced->Visible();
            advanced->Unload();
        }
    });
    w.cmdadv_Click();
    EXPECT_TRUE(shown);
}

TEST_F(Config0Test, OpenDataFileShowsTheImportDialogOfTheType) {
    struct Case {
        bool file2;
        int type; // entry of the type list, -1 none
        const char* dialog;
    } cases[] = {
        {false, 0, "importerFix"}, {false, 1, "Importer"},     {true, 0, "importerFix0"},
        {true, -1, "Importer0"},   {false, 2, "frmODBCLogon"}, // the database: no file dialog
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        config0& w = LoadSample("linkage_delimited.cfg", [](MatchSetting& s) { s.TabardUser(1); });
        const QString before = (c.file2 ? w.datasetname0 : w.txtdatasetname).Text();
        forms::ComboBox& types = c.file2 ? w.ComboDataType2 : w.ComboDataType1;
        if (c.type >= 0) {
            types.setListIndex(c.type);
        } else {
            types.setListIndex(-1);
        }
        const QString file =
            QString::fromStdString(folder.Path(c.file2 ? "Data/link_file2.csv" : "Data/link_file1.csv"));
        const bool database = std::string(c.dialog) == "frmODBCLogon";
        if (!database) {
            fake.QueueFileName(file);
        }
        QString shown;
        QTimer::singleShot(0, [&] {
            if (forms::Form* d = forms::FindForm(QString::fromLatin1(c.dialog))) {
                shown = d->Name();
                d->Unload();
            }
        });
        c.file2 ? w.cmdopendataset0_Click() : w.cmdopendataset_Click();
        EXPECT_EQ(shown, QString::fromLatin1(c.dialog));
        // Closed without its OK, the dialog described nothing: the box shows the settings' file again.
        EXPECT_EQ((c.file2 ? w.datasetname0 : w.txtdatasetname).Text(), before);
        // No entry selected changes no setting.
        EXPECT_EQ(gMatchSetting->dataType0(), c.file2 && c.type == 0 ? 2 : 3);
        forms::DestroyAllForms();
    }
}

// A data file chosen through File 1's or File 2's button that is no regular file (a named pipe, a socket, a
// folder, a device) is named at once, in the words of the import dialogs' own button, naming what it is; no
// import dialog opens, and the box keeps the file the settings hold.
TEST_F(Config0Test, DataButtonsNameAChoiceThatIsNoRegularFile) {
    const MessagesThroughTheFake messages;
    const test_support::NotRegularFiles files(folder.Path("Data"));
    config0& w = LoadSample("linkage_two_fixed_width.cfg");
    w.Show();
    settle();
    const struct {
        const char* name;
        forms::CommandButton& button;
        forms::ComboBox& types;
        int type;
        forms::TextBox& box;
    } buttons[] = {
        {"File 1 fixed width", w.cmdopendataset, w.ComboDataType1, 0, w.txtdatasetname},
        {"File 1 delimited", w.cmdopendataset, w.ComboDataType1, 1, w.txtdatasetname},
        {"File 2 fixed width", w.cmdopendataset0, w.ComboDataType2, 0, w.datasetname0},
        {"File 2 delimited", w.cmdopendataset0, w.ComboDataType2, 1, w.datasetname0},
    };
    for (const auto& b : buttons) {
        b.types.setListIndex(b.type);
        const QString before = b.box.Text();
        for (const auto& kind : files.Kinds()) {
            SCOPED_TRACE(std::string(b.name) + " chose " + kind.name);
            fake.Reset();
            fake.QueueFileName(QString::fromStdString(kind.path));
            fake.QueueMsgBox(forms::vbOK);
            QString opened;
            QTimer::singleShot(0, [&opened] {
                for (const char* name : {"importerFix", "importerFix0", "Importer", "Importer0"}) {
                    if (forms::Form* d = forms::FindForm(QString::fromLatin1(name))) {
                        opened = d->Name();
                        d->Unload();
                    }
                }
            });
            const auto start = std::chrono::steady_clock::now();
            ClickOn(b.button);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            settle();
            EXPECT_EQ(MessageTexts(), QStringList{QString::fromStdString(test_support::NotAFile(kind))});
            EXPECT_EQ(opened, QString());
            EXPECT_EQ(b.box.Text(), before);
        }
    }
}

// The registrar's way: a new linkage, File 1 chosen, its import cancelled. The box is empty again, as the
// settings are, and Run's refusal agrees with what the window shows.
TEST_F(Config0Test, ACancelledImportLeavesTheBoxAsTheSettingsAre) {
    config0& w = forms::forms::get<config0>();
    w.Show();
    ASSERT_EQ(w.ComboDataType1.Text(), QStringLiteral("Fixed Width"));
    fake.QueueFileName(QString::fromStdString(folder.Path("Data/link_file1_fixed.txt")));
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        if (auto* importer = dynamic_cast<importerFix*>(forms::FindForm(QStringLiteral("importerFix")))) {
            shown = importer->Visible();
            QTest::mouseClick(importer->cmdcancel.widget(), Qt::LeftButton);
        }
    });
    ClickOn(w.cmdopendataset);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(forms::forms::isLoaded<importerFix>());
    EXPECT_EQ(w.txtdatasetname.Text(), QString());
    EXPECT_EQ(gMatchSetting->DataSource(), "");
    w.configFile.setText(QString::fromStdString(folder.Path("run.cfg")));
    ClickOn(w.cmdRun);
    EXPECT_EQ(w.txtstatus.Text(), QStringLiteral("Please specify the data file"));
    EXPECT_EQ(w.txtdatasetname.Text(), QString());
}

// The registrar renames STREET, row 9 of File 1's layout in the sample of two fixed-width files, to
// "STREET,APT" in the layout editor, Return, OK: refused, naming the row; the layout file and the settings
// keep 14 items, and Save stores the 14 names, not 15 names for 14 start positions.
TEST_F(Config0Test, ACommaInAFixedWidthLayoutNameIsRefusedAtOk) {
    const std::string layout = folder.Read("Data/link_file1_layout.txt");
    config0& w = LoadSample("linkage_two_fixed_width.cfg");
    w.Show();
    settle();
    const std::string items = gMatchSetting->dataItems(), starts = gMatchSetting->fldbegin();
    ASSERT_EQ(w.ComboDataType1.Text(), QStringLiteral("Fixed Width"));
    fake.QueueFileName(QString::fromStdString(folder.Path("Data/link_file1_fixed.txt")));
    bool refused = false;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<importerFix*>(forms::FindForm(QStringLiteral("importerFix")));
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->MSFlexGrid1.TextMatrix(9, 1), QStringLiteral("STREET"));
        d->frameWidget()->activateWindow();
        forms::testing::ClickCell(d->MSFlexGrid1, 9, 1);
        d->txtgrid.SetFocus();
        QTest::keyClicks(d->txtgrid.widget(), QStringLiteral(",APT"));
        QTest::keyClick(d->txtgrid.widget(), Qt::Key_Return);
        fake.QueueMsgBox(forms::vbOK);
        ClickOn(d->cmdok);
        refused = forms::forms::isLoaded<importerFix>() && d->MSFlexGrid1.Row() == 9;
        if (forms::forms::isLoaded<importerFix>())
            ClickOn(d->cmdcancel);
    });
    ClickOn(w.cmdopendataset);
    EXPECT_TRUE(refused);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral(
                                  "The name STREET,APT in row 9 holds a comma, which separates the names "
                                  "of the data items: please give the item another name.")});
    EXPECT_EQ(folder.Read("Data/link_file1_layout.txt"), layout);
    EXPECT_EQ(gMatchSetting->dataItems(), items);
    EXPECT_EQ(gMatchSetting->fldbegin(), starts);
    // Save stores the names as they were.
    const std::string saved = SaveIntoSavedCfg();
    EXPECT_NE(saved.find("[Fields]\r\nData Items=" + items + "\r\n"), std::string::npos) << saved;
}

// The registrar chooses through a data button a data file whose name ends with a blank, which the
// configuration file cannot keep and the window shows in a box no one can type into. The import dialog's OK
// says so, naming its box, writes nothing and stays open with the keyboard in the box; with the blank
// removed there OK takes the file, and Save writes it.
TEST_F(Config0Test, ADataFileNameTheConfigurationFileCannotKeepIsRefusedByTheImportsOk) {
    struct Parts {
        forms::TextBox* box;
        forms::CommandButton* ok;
    };
    const struct {
        const char* sample;
        bool file2;
        const char* file;
        const char* dialog;
        std::function<Parts(forms::Form&)> parts;
        const char* boxName;
    } cases[] = {
        {"linkage_delimited.cfg", false, "Data/link_file1.csv", "Importer",
         [](forms::Form& f) {
             auto& d = dynamic_cast<DelimitedImportDialog&>(f);
             return Parts{&d.txtdatasetname, &d.cmdok};
         },
         "File 1"},
        {"linkage_two_fixed_width.cfg", true, "Data/link_file2_fixed.txt", "importerFix0",
         [](forms::Form& f) {
             auto& d = dynamic_cast<FixedWidthImportDialog&>(f);
             return Parts{&d.txtdatasetname, &d.cmdok};
         },
         "File 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        fake.Reset();
        config0& w = LoadSample(c.sample);
        w.Show();
        settle();
        const std::string stored = c.file2 ? gMatchSetting->DataSource0() : gMatchSetting->DataSource();
        const std::string file = folder.Path(c.file);
        fs::copy_file(file, file + " ");
        fake.QueueFileName(QString::fromStdString(file + " "));
        bool stayedOpen = false, focused = false;
        QString left;
        std::string written;
        QTimer::singleShot(0, [&] {
            forms::Form* d = forms::FindForm(QString::fromLatin1(c.dialog));
            ASSERT_NE(d, nullptr);
            const Parts parts = c.parts(*d);
            forms::testing::Activate(*d);
            fake.QueueMsgBox(forms::vbOK);
            ClickOn(*parts.ok);
            stayedOpen = d->IsLoaded() && d->Visible();
            focused = parts.box->widget()->hasFocus();
            left = parts.box->Text();
            written = c.file2 ? gMatchSetting->DataSource0() : gMatchSetting->DataSource();
            QTest::keyClick(parts.box->widget(), Qt::Key_End);
            QTest::keyClick(parts.box->widget(), Qt::Key_Backspace);
            ClickOn(*parts.ok);
        });
        ClickOn(c.file2 ? w.cmdopendataset0 : w.cmdopendataset);
        settle();
        EXPECT_EQ(
            MessageTexts(),
            QStringList{QStringLiteral("The name of the data file begins or ends with a blank or a tab, or "
                                       "is enclosed in quotes, which the configuration file cannot keep: "
                                       "please remove them in the %1 box.")
                            .arg(QString::fromLatin1(c.boxName))});
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focused);
        EXPECT_EQ(left.toStdString(), file + " ");
        EXPECT_EQ(written, stored);
        EXPECT_FALSE(forms::FindForm(QString::fromLatin1(c.dialog)));
        config0& again = forms::forms::get<config0>();
        EXPECT_EQ((c.file2 ? again.datasetname0 : again.txtdatasetname).Text().toStdString(), file);
        const std::string saved = SaveIntoSavedCfg();
        EXPECT_EQ(again.txtstatus.ForeColor(), kGreen) << again.txtstatus.Text().toStdString();
        EXPECT_NE(saved.find("\r\nFile Name=" + file + "\r\n"), std::string::npos) << saved;
        forms::DestroyAllForms();
    }
}

// A new fixed-width File 2: the registrar types its layout, and OK asks where to save it; the name chosen
// ends with a blank, which the configuration file cannot keep. OK says so, writes no layout file and no
// setting, and leaves the keyboard in the layout box; with the blank removed there OK saves the layout under
// that name and takes it, and Save writes it.
TEST_F(Config0Test, ALayoutFileNameTheConfigurationFileCannotKeepIsRefusedAtOk) {
    config0& w = LoadSample();
    w.Show();
    settle();
    forms::testing::Pick(w.ComboDataType2, QStringLiteral("Fixed Width"));
    const std::string stored = gMatchSetting->RecLayout0() + "|" + gMatchSetting->DataSource0();
    const std::string layout = folder.Path("Data/my layout.txt");
    fake.QueueFileName(QString::fromStdString(folder.Path("Data/link_file2_fixed.txt")));
    bool stayedOpen = false, focused = false;
    QString left;
    std::string writtenAtRefusal;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<importerFix0*>(forms::FindForm(QStringLiteral("importerFix0")));
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->layoutRows(), 0);
        forms::testing::Activate(*d);
        forms::testing::ClickCell(d->MSFlexGrid1, 1, 1);
        d->txtgrid.SetFocus();
        for (const char* typed : {"ID", "1", "10"}) {
            QTest::keyClicks(d->txtgrid.widget(), QString::fromLatin1(typed));
            QTest::keyClick(d->txtgrid.widget(), Qt::Key_Tab);
        }
        fake.QueueFileName(QString::fromStdString(layout + " "));
        fake.QueueMsgBox(forms::vbOK);
        ClickOn(d->cmdok);
        stayedOpen = d->IsLoaded() && d->Visible();
        focused = d->txtRecLayout.widget()->hasFocus();
        left = d->txtRecLayout.Text();
        writtenAtRefusal = gMatchSetting->RecLayout0() + "|" + gMatchSetting->DataSource0();
        QTest::keyClick(d->txtRecLayout.widget(), Qt::Key_End);
        QTest::keyClick(d->txtRecLayout.widget(), Qt::Key_Backspace);
        ClickOn(d->cmdok);
    });
    ClickOn(w.cmdopendataset0);
    settle();
    ASSERT_EQ(fake.FileDialogs().size(), 2u);
    EXPECT_EQ(fake.FileDialogs()[1].DialogTitle, QStringLiteral("Save Record Layout File"));
    EXPECT_EQ(
        MessageTexts(),
        QStringList{QStringLiteral(
            "The name of the record layout file begins or ends with a blank or a tab, or is enclosed in "
            "quotes, which the configuration file cannot keep: please remove them in the Record Layout "
            "File box.")});
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focused);
    EXPECT_EQ(left.toStdString(), layout + " ");
    EXPECT_FALSE(fs::exists(layout + " "));
    EXPECT_EQ(writtenAtRefusal, stored);
    EXPECT_EQ(folder.Read("Data/my layout.txt"), "ID,1,10\r\n");
    EXPECT_EQ(gMatchSetting->RecLayout0(), layout);
    const std::string saved = SaveIntoSavedCfg();
    EXPECT_NE(saved.find("\r\nRecord Layout File=" + layout + "\r\n"), std::string::npos) << saved;
}

// The registrar opens for File 1 a layout file whose last line ends with a blank, as an editor may leave it:
// the list of lengths would end with it, which the configuration file cannot keep. OK says so, naming the
// cell, and nothing is written; Return in that cell makes the length a number, and OK takes the layout and
// Save writes it.
TEST_F(Config0Test, ALayoutCellTheConfigurationFileCannotKeepIsRefusedAtOk) {
    const std::string sample = folder.Read("Data/link_file1_layout.txt");
    ASSERT_EQ(sample.substr(sample.size() - 16), "TRUEKEY,152,10\r\n");
    const std::string trailing = sample.substr(0, sample.size() - 2) + " \r\n";
    const std::string layout = folder.Write("Data/trailing_layout.txt", trailing);
    config0& w = LoadSample("linkage_two_fixed_width.cfg");
    w.Show();
    settle();
    const std::string lengths = gMatchSetting->fldlens();
    fake.QueueFileName(QString::fromStdString(folder.Path("Data/link_file1_fixed.txt")));
    bool refused = false;
    std::string writtenAtRefusal, fileAtRefusal;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<importerFix*>(forms::FindForm(QStringLiteral("importerFix")));
        ASSERT_NE(d, nullptr);
        forms::testing::Activate(*d);
        fake.QueueFileName(QString::fromStdString(layout));
        ClickOn(d->cmdOpenLayout);
        ASSERT_EQ(d->layoutRows(), 14);
        fake.QueueMsgBox(forms::vbOK);
        ClickOn(d->cmdok);
        refused = d->IsLoaded() && d->MSFlexGrid1.Row() == 14 && d->MSFlexGrid1.Col() == 3;
        writtenAtRefusal = gMatchSetting->recLayout();
        fileAtRefusal = folder.Read("Data/trailing_layout.txt");
        forms::testing::ClickCell(d->MSFlexGrid1, 14, 3);
        QTest::keyClick(d->txtgrid.widget(), Qt::Key_Return);
        ClickOn(d->cmdok);
    });
    ClickOn(w.cmdopendataset);
    settle();
    EXPECT_TRUE(refused);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral(
                                  "The length in row 14 begins or ends with a blank or a quote, which the "
                                  "configuration file cannot keep: please enter a positive integer.")});
    EXPECT_NE(writtenAtRefusal, layout);
    EXPECT_EQ(fileAtRefusal, trailing);
    EXPECT_FALSE(forms::forms::isLoaded<importerFix>());
    EXPECT_EQ(gMatchSetting->recLayout(), layout);
    EXPECT_EQ(gMatchSetting->fldlens(), lengths);
    const std::string saved = SaveIntoSavedCfg();
    EXPECT_NE(saved.find("\r\nField Length=" + lengths + "\r\n"), std::string::npos) << saved;
}

// The registrar pastes two cells copied from a spreadsheet over the first m-probability: no number, refused
// while the box is checked. With the box cleared OK would keep the cell's text, line break and all, which the
// configuration file cannot keep: OK says so, naming the row, and writes nothing. With the box checked again
// and a number typed over the cell OK takes the column, and Save writes it.
TEST_F(Config0Test, AnMProbabilityTheConfigurationFileCannotKeepIsRefusedAtOk) {
    config0& w = LoadSample();
    w.Show();
    settle();
    const std::string before = gMatchSetting->Mweights();
    ASSERT_EQ(before, "0.97,0.96,0.97,0.96,0.98,0.998,0.95");
    bool stayedOpen = false;
    std::string writtenAtRefusal;
    forms::testing::WhenShown<advsetting0>([&](advsetting0& d) {
        forms::testing::Activate(d);
        ClickOn(d.chkMprob);
        ASSERT_TRUE(d.txtgrid.widget()->hasFocus());
        QApplication::clipboard()->setText(QStringLiteral("0.95\n0.97\n"));
        QTest::keyClick(d.txtgrid.widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d.txtgrid.widget(), Qt::Key_V, Qt::ControlModifier);
        fake.QueueMsgBox(forms::vbOK);
        ClickOn(d.cmdOk);
        ClickOn(d.chkMprob);
        fake.QueueMsgBox(forms::vbOK);
        ClickOn(d.cmdOk);
        stayedOpen = d.IsLoaded() && d.Visible();
        writtenAtRefusal = gMatchSetting->Mweights() + "|" + std::to_string(gMatchSetting->userM_prob());
        ClickOn(d.chkMprob);
        QTest::keyClick(d.txtgrid.widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d.txtgrid.widget(), QStringLiteral("0.95"));
        QTest::keyClick(d.txtgrid.widget(), Qt::Key_Return);
        ClickOn(d.cmdOk);
    });
    ClickOn(w.cmdadv);
    settle();
    EXPECT_EQ(MessageTexts(),
              (QStringList{QStringLiteral("The value should be between 0 and 1"),
                           QStringLiteral("The m-probability in row 1 holds a line break or a NUL character, "
                                          "which the configuration file cannot keep: please enter a number "
                                          "between 0 and 1.")}));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(writtenAtRefusal, before + "|0");
    EXPECT_FALSE(forms::forms::isLoaded<advsetting0>());
    const std::string saved = SaveIntoSavedCfg();
    EXPECT_NE(saved.find("\r\nM Weights=0.95,0.96,0.97,0.96,0.98,0.998,0.95\r\n"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("\r\nUse User Defined M_prob=Yes\r\n"), std::string::npos) << saved;
}

// ---- Grid editing ----

TEST_F(Config0Test, BlockingGridStopsAtFiveVariables) {
    config0& w = LoadSample("linkage_delimited.cfg", [](MatchSetting& s) {
        s.BlkDataItems("LASTNAME,FIRSTNAME,SEX,ZIP,SSN");
        s.BlkDataItems0("LASTNAME,FIRSTNAME,SEX,ZIP,SSN");
        s.Phonetic(",,,,");
    });
    ASSERT_EQ(w.GridBlk.Rows(), 7);
    const std::string before = Cell(w.GridBlk, 5, 2);
    ClickCell(w, w.GridBlk, 6, 2);
    EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
    EXPECT_EQ(w.txtstatus.Text(), QStringLiteral("A maximum of  5 variables are allowed for blocking"));
    EXPECT_FALSE(w.cmbfldlist.Visible());
    EXPECT_EQ(Cell(w.GridBlk, 6, 0), "");
    w.GridBlk.setRow(6);
    w.GridBlk.setCol(1);
    int key = 46;
    w.GridKeyDown(ItemGrid::Blk, key);
    EXPECT_EQ(w.GridBlk.Rows(), 7);
    // Row 1 of the blocking grid takes the phonetic list over its column 4.
    ClickCell(w, w.GridBlk, 1, 4);
    ExpectOver(w.cmbSoundex, w.GridBlk);
    Choose(w.cmbSoundex, QStringLiteral("[None]"));
    EXPECT_EQ(Cell(w.GridBlk, 1, 4), "[None]");
}

TEST_F(Config0Test, ClickMarksTheRowAndLaysTheListOverTheCell) {
    config0& w = LoadSample();
    ClickCell(w, w.gridLink, 2, 2);
    ClickCell(w, w.gridLink, 1, 2);
    EXPECT_EQ(Cell(w.gridLink, 1, 0), "*");
    EXPECT_EQ(Cell(w.gridLink, 2, 0), "");
    EXPECT_EQ(w.txtstatus.ForeColor(), kGreen);
    EXPECT_EQ(w.txtstatus.Text(),
              QStringLiteral("To learn how to select matching methods, please click on the help "
                             "icon in the tool bar"));
    ExpectOver(w.cmbfldlist, w.gridLink);
    EXPECT_EQ(w.cmbfldlist.Text(), QStringLiteral("LASTNAME"));
    // The selector highlights the row's item cells until the grid loses the focus.
    ClickCell(w, w.gridLink, 1, 1);
    w.gridLink.setCol(3);
    EXPECT_EQ(w.gridLink.CellBackColor(), 0x8000000DL);
    w.gridLink.setCol(1);
    w.GridLostFocus(ItemGrid::Link);
    w.gridLink.setCol(3);
    EXPECT_EQ(w.gridLink.CellBackColor(), 0x80000005L);
    EXPECT_EQ(Cell(w.gridLink, 1, 0), "*");
    w.GridScroll(ItemGrid::Link);
    EXPECT_FALSE(w.cmbfldlist.Visible());
    EXPECT_FALSE(w.cmbfldlist0.Visible());
}

// A cell of the blocking grid clicked, then one of the matching grid, then the Cutoff box: no grid of the
// window shows a cell in the selection colour once the focus has left it, the lists laid over the cells
// having gone.
TEST_F(Config0Test, GridsTheFocusLeftShowNoCellSelected) {
    config0& w = ShowSample();
    w.frameWidget()->activateWindow();
    settle();
    forms::testing::ClickWhereCellIs(w.GridBlk, 1, 2);
    settle();
    forms::testing::ClickWhereCellIs(w.gridLink, 2, 3);
    settle();
    QTest::mouseClick(w.txtcutoffval.widget(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(w.txtcutoffval.widget()->hasFocus());
    ASSERT_FALSE(w.cmbfldlist0.Visible());
    ASSERT_EQ(w.GridBlk.Row(), 1);
    ASSERT_EQ(w.gridLink.Row(), 2);
    const QColor selected = forms::ColorFromLong(forms::vbHighlight);
    for (const FlexGrid* g : {&w.GridBlk, &w.gridLink, &w.gridID, &w.gridid0, &w.gridMis, &w.gridmis0}) {
        SCOPED_TRACE(g->Name().toStdString());
        EXPECT_EQ(test_support::CellsDrawnIn(*g, selected), std::vector<std::string>{});
    }
}

TEST_F(Config0Test, ItemChoicesRefuseAnItemUsedBothWays) {
    config0& w = LoadSample();
    struct Case {
        FlexGrid config0::*grid;
        int row, col;
        bool file2;
        const char* item;
        const char* status; // empty: the status box keeps the click's hint
    } cases[] = {
        {&config0::gridLink, 1, 2, false, "ID",
         "ID has been selected for identification; it cannot concurrently be selected for linking."},
        {&config0::gridLink, 1, 3, true, "ID",
         "ID  has been selected for identification; it cannot concurrently be selected for linking."},
        {&config0::gridID, 1, 2, false, "LASTNAME",
         "LASTNAME has been selected for linking; it cannot concurrently be selected for identification."},
        {&config0::gridid0, 1, 2, true, "FIRSTNAME",
         "FIRSTNAME has been selected for linking; it cannot concurrently be selected for identification."},
        {&config0::gridID, 1, 2, false, "ID", ""}, // already an ID item: silently ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        FlexGrid& g = w.*c.grid;
        const int rows = g.Rows();
        const std::string before = Cell(g, c.row, c.col);
        ClickCell(w, g, c.row, c.col);
        const QString hint = w.txtstatus.Text();
        Choose(c.file2 ? w.cmbfldlist0 : w.cmbfldlist, QString::fromLatin1(c.item));
        EXPECT_EQ(Cell(g, c.row, c.col), before);
        EXPECT_EQ(g.Rows(), rows);
        if (*c.status) {
            EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
            EXPECT_EQ(w.txtstatus.Text().toStdString(), c.status);
        } else {
            EXPECT_EQ(w.txtstatus.Text(), hint);
        }
    }
}

TEST_F(Config0Test, AFile1ChoiceOnTheEntryRowAddsARowAFile2ChoiceDoesNot) {
    config0& w = LoadSample();
    EXPECT_DOUBLE_EQ(forms::gScaleX, 1.195);
    const int entry = w.gridLink.Rows() - 1;
    ClickCell(w, w.gridLink, entry, 3);
    Choose(w.cmbfldlist0, QStringLiteral("CITY"));
    EXPECT_EQ(w.gridLink.Rows(), entry + 1);
    EXPECT_EQ(Cell(w.gridLink, entry, 3), "CITY");
    ClickCell(w, w.gridLink, entry, 2);
    Choose(w.cmbfldlist, QStringLiteral("CITY"));
    ASSERT_EQ(w.gridLink.Rows(), entry + 2);
    EXPECT_EQ(Cell(w.gridLink, entry, 2), "CITY");
    EXPECT_DOUBLE_EQ(w.Grids().ItemRowHeight(), 218);
    EXPECT_NEAR(w.gridLink.RowHeight(entry + 1), 218, 15);
    EXPECT_EQ(w.gridLink.Row(), entry);
}

TEST_F(Config0Test, DeleteRemovesOnlyASelectedDataRow) {
    struct Case {
        FlexGrid config0::*grid;
        ItemGrid code;
        int row, col;
        int rowsGone;
        int currentAfter;
    } cases[] = {
        {&config0::gridLink, ItemGrid::Link, 2, 2, 0, 2}, // an item cell: nothing
        {&config0::gridLink, ItemGrid::Link, 7, 1, 1, 6}, // the last data row: the row above
        {&config0::gridLink, ItemGrid::Link, 2, 1, 1, 2}, // a row above: the next moves up
        {&config0::gridLink, ItemGrid::Link, 8, 1, 0, 8}, // the entry row stays
        {&config0::gridID, ItemGrid::ID, 0, 1, 1, 0},     // the only ID row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        config0& w = LoadSample();
        FlexGrid& g = w.*c.grid;
        const int rows = g.Rows();
        const std::string next = c.row + 1 < rows ? Cell(g, c.row + 1, 2) : "";
        g.setRow(c.row);
        g.setCol(c.col);
        int key = 46;
        w.GridKeyDown(c.code, key);
        EXPECT_EQ(g.Rows(), rows - c.rowsGone);
        EXPECT_EQ(g.Row(), c.currentAfter);
        if (c.rowsGone && c.row < rows - 2) {
            EXPECT_EQ(Cell(g, c.row, 2), next);
        }
        EXPECT_TRUE(w.Unload());
    }
}

// ---- Missing values ----

// Steps of a script on the File 1 missing-value grid: "+" Add, "-" Remove, "cN" click row N, "t..." type,
// "fN" choose format N.
void RunScript(config0& w, const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
        switch (step[0]) {
        case '+':
            w.cmdadd_Click();
            break;
        case '-':
            w.cmdremove_Click();
            break;
        case 'c':
            w.gridMis.setRow(std::stoi(step.substr(1)));
            w.gridMis.setCol(w.gridMis.Cols() - 1);
            w.gridMis_Click();
            break;
        case 't':
            w.txtgrid.setText(QString::fromStdString(step.substr(1)));
            break;
        case 'f':
            w.Combofmt.setListIndex(std::stoi(step.substr(1)));
            break;
        }
    }
}

TEST_F(Config0Test, MissingValueScripts) {
    struct Case {
        int linkRow;        // 1 LASTNAME (plain), 4 BIRTHDATE (date)
        const char* stored; // column 9 before
        std::vector<std::string> steps;
        const char* after;
        int editorRow; // the grid's current row after, -1 for no rows
        const char* status;
    } cases[] = {
        {1, "", {"+", "t9"}, "9", 0, ""},
        {1, "1;2;3", {"c0", "+"}, "1;2;3;", 1, ""},
        {1, "1;2;3", {"c1", "-"}, "1;3", 1, ""},
        {1, "7", {"c0", "-"}, "", -1, ""},
        {1,
         "1;2;3;4;5",
         {"c0", "+"},
         "1;2;3;4;5",
         0,
         "Warning: A maximum of 5 missing values can be specified!"},
        {1, "1;2", {"c0", "t1,5"}, "1;2", 0, "A missing value cannot contain \",\" or \";\"."},
        {4, "99;99;9999", {"c3", "f1"}, "99;99;9999;YYYYMMDD", 3, ""},
        {4, "99;99;9999", {"c3", "f1", "c1", "t"}, "99;;9999;YYYYMMDD", 1, ""},
        {4, "99;99;9999;MMDDYYYY", {"c3", "tX"}, "99;99;9999;MMDDYYYY", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored << " " << c.after);
        config0& w = LoadSample();
        w.gridLink.setTextMatrix(c.linkRow, 9, QString::fromLatin1(c.stored));
        ClickCell(w, w.gridLink, c.linkRow, 2);
        EXPECT_EQ(w.cmdadd.Enabled(), c.linkRow != 4);
        RunScript(w, c.steps);
        EXPECT_EQ(Cell(w.gridLink, c.linkRow, 9), c.after);
        if (c.editorRow >= 0) {
            EXPECT_EQ(w.gridMis.Row(), c.editorRow);
        } else {
            EXPECT_EQ(w.gridMis.Rows(), 0);
        }
        if (*c.status) {
            EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
            EXPECT_EQ(w.txtstatus.Text().toStdString(), c.status);
        }
        EXPECT_TRUE(w.Unload());
    }
}

TEST_F(Config0Test, AnEditAfterAnArrowKeyGoesToTheRowLaidOut) {
    config0& w = LoadSample();
    ClickCell(w, w.gridLink, 1, 2);
    w.cmdadd_Click();
    w.gridLink.setRow(2); // an arrow key: no click, no new layout
    w.txtgrid.setText(QStringLiteral("99"));
    EXPECT_EQ(Cell(w.gridLink, 1, 9), "99");
    EXPECT_EQ(Cell(w.gridLink, 2, 9), "");
    // File 2 has its own grid and column.
    ClickCell(w, w.gridLink, 2, 3);
    w.cmdadd0_Click();
    w.txtgrid0.setText(QStringLiteral("0"));
    EXPECT_EQ(Cell(w.gridLink, 2, 19), "0");
}

// ---- Pick lists and methods ----

TEST_F(Config0Test, PickListsFromListsLayoutsAndSettings) {
    std::string list;
    for (int i = 0; i < 40; ++i) {
        list += "ITEM" + std::to_string(i) + ",SRC,Shown " + std::to_string(i) + ",W,10,27,0,\n";
    }
    folder.Write("VeclarV9.csv", list);
    fs::create_directories(folder.Path("layouts"));
    folder.Write("layouts/f1.txt", "A1,1,2\nB1,3,4,5,6,7,8,9,10,11\n");
    std::string many;
    for (int i = 0; i < 700; ++i) {
        many += i ? ",F" : "F";
        many += std::to_string(699 - i);
    }
    struct Case {
        int type;
        const char* layout;
        std::string items;
        int count;
        const char* first;
        const char* last;
    } cases[] = {
        {4, "", "", 40, "Shown 0", "Shown 39"},
        {2, "\\layouts\\f1.txt", "", 2, "A1", "B1"},
        {3, "", "b,A,c", 3, "A", "c"},
        {3, "", many, 700, "F0", "F99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        gMatchSetting = std::make_shared<MatchSetting>();
        gMatchSetting->datatype(c.type);
        gMatchSetting->TabardUser(1);
        gMatchSetting->recLayout(c.layout);
        gMatchSetting->dataItems(c.items);
        gMatchSetting->dataItems0("z,Y");
        config0& w = forms::forms::get<config0>();
        ASSERT_EQ(w.cmbfldlist.ListCount(), c.count);
        EXPECT_EQ(w.cmbfldlist.List(0).toStdString(), c.first);
        EXPECT_EQ(w.cmbfldlist.List(c.count - 1).toStdString(), c.last);
        EXPECT_EQ(w.cmbfldlist0.List(0), QStringLiteral("Y"));
        if (c.type == 4) {
            EXPECT_EQ(DataItemTable[5].itemLength, 10);
            EXPECT_EQ(DataItemTable[5].startPos, 27);
        }
        if (c.type == 2) {
            EXPECT_EQ(gMatchSetting->recLayout(), InFolder("\\layouts\\f1.txt"));
        }
        EXPECT_TRUE(w.Unload());
    }
}

// Each pick list of the linkage window starts from the value its cell shows, not from the entry last chosen
// in another row: Alt+Down opens the list on it, so that Enter keeps it, and Down chooses the entry after it.
TEST_F(Config0Test, EachPickListStartsFromTheValueItsCellShows) {
    config0& w = ShowSample();
    const auto click = [this](FlexGrid& g, int row, int col) {
        forms::testing::ClickCell(g, row, col);
        settle();
    };
    const auto press = [this](forms::ComboBox& list, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_TRUE(list.Visible());
        QTest::keyClick(list.widget(), key, modifiers);
        settle();
    };
    const auto openedAndEnter = [&](forms::ComboBox& list) {
        press(list, Qt::Key_Down, Qt::AltModifier);
        forms::testing::PressInOpenList(Qt::Key_Return);
        settle();
    };
    // ZIP's method (row 7) Generic ID and its File 2 item RACE, by the mouse; then SEX's (row 6).
    click(w.gridLink, 7, 4);
    forms::testing::Pick(w.cmbMethod, QStringLiteral("Generic ID"));
    click(w.gridLink, 7, 3);
    forms::testing::Pick(w.cmbfldlist0, QStringLiteral("RACE"));
    click(w.gridLink, 6, 4);
    openedAndEnter(w.cmbMethod);
    EXPECT_EQ(Cell(w.gridLink, 6, 4), "Exact");
    EXPECT_EQ(Cell(w.gridLink, 6, 8), "E");
    click(w.gridLink, 6, 3);
    openedAndEnter(w.cmbfldlist0);
    EXPECT_EQ(Cell(w.gridLink, 6, 3), "SEX");
    press(w.cmbfldlist0, Qt::Key_Down);
    EXPECT_EQ(Cell(w.gridLink, 6, 3), "SSN");
    click(w.gridLink, 6, 4);
    press(w.cmbMethod, Qt::Key_Down);
    EXPECT_EQ(Cell(w.gridLink, 6, 4), "Generic String");
    EXPECT_EQ(Cell(w.gridLink, 7, 4), "Generic ID");
    EXPECT_EQ(Cell(w.gridLink, 7, 3), "RACE");
}

TEST_F(Config0Test, MethodChoiceWritesTheLetterAndTheLayout) {
    config0& w = LoadSample();
    ClickCell(w, w.gridLink, 1, 4);
    ExpectOver(w.cmbMethod, w.gridLink);
    EXPECT_EQ(w.cmbMethod.ListCount(), 11);
    EXPECT_TRUE(w.optW.Value());
    const std::pair<const char*, const char*> letters[] = {
        {"Generic ID", "I"}, {"Confirmation", "C"}, {"Value-specific", "V"}, {"Date", "D"}, {"Exact", "E"}};
    for (const auto& [name, letter] : letters) {
        Choose(w.cmbMethod, QString::fromLatin1(name));
        EXPECT_EQ(Cell(w.gridLink, 1, 4), name);
        EXPECT_EQ(Cell(w.gridLink, 1, 8), letter);
        const bool date = std::string(letter) == "D";
        EXPECT_EQ(w.gridMis.Cols(), date ? 2 : 1);
        EXPECT_EQ(w.gridmis0.Cols(), date ? 2 : 1);
        EXPECT_EQ(w.cmdadd.Enabled(), !date);
    }
    w.cmbMethod.setText(QStringLiteral("typed"));
    w.cmbMethod.LostFocus.call();
    EXPECT_FALSE(w.cmbMethod.Visible());
    EXPECT_EQ(Cell(w.gridLink, 1, 4), "Exact");
}

// A choice of the entry a list already shows is written like any other, by mouse and by Enter: the
// method letter, the phonetic system and the date format reach the saved file.
TEST_F(Config0Test, AChoiceOfTheEntryTheListShowsIsWritten) {
    using forms::testing::Pick;
    using forms::testing::PickBy;
    for (PickBy by : {PickBy::Mouse, PickBy::Enter}) {
        SCOPED_TRACE(forms::testing::PickByName(by));
        gMatchSetting = std::make_shared<MatchSetting>();
        config0& w = ShowSample();
        const auto click = [this](FlexGrid& g, int row, int col) {
            forms::testing::ClickCell(g, row, col);
            settle();
        };
        // Matching rows 8 (RACE) and 9 (BIRTHDATE_MDY).
        for (const char* item : {"RACE", "BIRTHDATE_MDY"}) {
            const int entry = w.gridLink.Rows() - 1;
            click(w.gridLink, entry, 2);
            Pick(w.cmbfldlist, QString::fromLatin1(item), by);
            click(w.gridLink, entry, 3);
            Pick(w.cmbfldlist0, QString::fromLatin1(item), by);
        }
        // Exact for SEX (row 6), then for RACE; Date for row 9.
        for (int row : {6, 8}) {
            click(w.gridLink, row, 4);
            Pick(w.cmbMethod, QStringLiteral("Exact"), by);
            EXPECT_EQ(Cell(w.gridLink, row, 8), "E") << row;
        }
        click(w.gridLink, 9, 4);
        Pick(w.cmbMethod, QStringLiteral("Date"), by);
        // The date format of BIRTHDATE (row 4), then the same for row 9, whose format cell is empty.
        const std::pair<int, const char*> formats[] = {{4, ";;;MMDDYYYY"}, {9, "99;99;9999;MMDDYYYY"}};
        for (const auto& [row, missing] : formats) {
            click(w.gridLink, row, 2);
            click(w.gridMis, 3, 1);
            ASSERT_TRUE(w.Combofmt.Visible()) << row;
            Pick(w.Combofmt, QStringLiteral("MMDDYYYY"), by);
            EXPECT_EQ(Cell(w.gridLink, row, 9), missing) << row;
        }
        // NYSIIS for LASTNAME, then for BIRTHDATE.
        for (int row : {1, 2}) {
            click(w.GridBlk, row, 4);
            Pick(w.cmbSoundex, QStringLiteral("NYSIIS"), by);
            EXPECT_EQ(Cell(w.GridBlk, row, 4), "NYSIIS") << row;
        }
        w.configFile.setText(QString::fromStdString(folder.Path("picked.cfg")));
        ASSERT_TRUE(w.Save());
        const std::string saved = folder.Read("picked.cfg");
        for (const char* line : {"Partial Match Values=W,J,M,D,S,E,Z,E,D\r\n",
                                 "Field Missing Values=,,,;;;MMDDYYYY,,,,99,99;99;9999;MMDDYYYY\r\n",
                                 "Phonetic System=NYSIIS,NYSIIS\r\n"}) {
            EXPECT_NE(saved.find(line), std::string::npos) << line;
        }
        EXPECT_TRUE(w.Unload());
        forms::DestroyAllForms();
    }
}

// Each editor laid over a cell lies within that cell: a click on the row below an open editor edits that
// row, and what was typed or chosen is what the cell holds when the registrar leaves the editor by Return,
// Tab or a click elsewhere. A list takes the entry typed, in any letter case.
TEST_F(Config0Test, EditorsOverCellsKeepWhatIsTypedIntoTheClickedCell) {
    const std::vector<test_support::CellEdit> edits = {
        {"gridLink", 2, 3, "cmbfldlist0", "STREET", "STREET"},
        {"gridLink", 3, 2, "cmbfldlist", "city", "CITY"},
        {"gridLink", 5, 4, "cmbMethod", "exact", "Exact"},
        {"GridBlk", 2, 2, "cmbfldlist", "SEX", "SEX"},
        {"GridBlk", 2, 3, "cmbfldlist0", "Zip", "ZIP"},
        {"GridBlk", 2, 4, "cmbSoundex", "NYSIIS", "NYSIIS"},
        {"gridID", 1, 2, "cmbfldlist", "TRUEKEY", "TRUEKEY"},
        {"gridid0", 1, 2, "cmbfldlist0", "TRUEKEY", "TRUEKEY"},
        {"gridMis", 1, 1, "txtgrid", "12", "12", 4},
        {"gridmis0", 2, 1, "txtgrid0", "1900", "1900", 4},
        {"gridMis", 3, 1, "Combofmt", "M", "MMDDYYYY", 4},
    };
    test_support::EditCellsLeavingEachWay(
        [this]() -> forms::Form& {
            gMatchSetting = std::make_shared<MatchSetting>();
            return ShowSample();
        },
        edits, "txtcutoffval");
}

// File 2 holds ZIP and zip. An item typed into a File 2 cell of the matching grid is the one of its own
// spelling, also where the list chose the other one or the same one last (zip into the empty entry row
// after zip was chosen above); Zip, which names both in another letter case and neither as typed, leaves
// the cell as it was. What the cells hold is saved.
TEST_F(Config0Test, ATypedItemIsTheOneSpeltAsTyped) {
    using forms::testing::LeaveBy;
    const std::vector<test_support::CellEdit> edits = {
        {"gridLink", 7, 3, "cmbfldlist0", "zip", "zip"}, {"gridLink", 8, 3, "cmbfldlist0", "zip", "zip"},
        {"gridLink", 6, 3, "cmbfldlist0", "zip", "zip"}, {"gridLink", 5, 3, "cmbfldlist0", "Zip", "SSN"},
        {"gridLink", 5, 3, "cmbfldlist0", "ZIP", "ZIP"},
    };
    for (LeaveBy by : {LeaveBy::Return, LeaveBy::Tab, LeaveBy::Click}) {
        SCOPED_TRACE(forms::testing::LeaveByName(by));
        gMatchSetting = std::make_shared<MatchSetting>();
        config0& w = ShowSample([](MatchSetting& s) {
            s.dataItems0(s.dataItems0() + ",zip");
            s.fldSeqNums0(s.fldSeqNums0() + ",15");
        });
        w.frameWidget()->activateWindow();
        settle();
        test_support::EditCells(w, edits, by, w.txtcutoffval);
        w.configFile.setText(QString::fromStdString(folder.Path("typed.cfg")));
        ClickOn(w.cmdApply);
        settle();
        EXPECT_NE(folder.Read("typed.cfg")
                      .find("[Client Matching Fields]\r\n"
                            "Data Items=LASTNAME,FIRSTNAME,MIDDLENAME,BIRTHDATE,ZIP,zip,zip\r\n"),
                  std::string::npos);
        EXPECT_TRUE(w.Unload());
        forms::DestroyAllForms();
    }
}

// ---- Stored bytes ----

// Replaces the first `from` in `bytes` by `to` (every one with `all`).
void Replace(std::string& bytes, const std::string& from, const std::string& to, bool all = false) {
    size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    for (; at != std::string::npos; at = all ? bytes.find(from, at + to.size()) : std::string::npos)
        bytes.replace(at, from.size(), to);
}

// A registry's linkage written on Windows, in Latin-1: File 1's header names the first names PR\xC9NOM (and
// so does File 1's item list, as the import of that header stores it), File 2 and the report are named with
// an \xE9, and LASTNAME's missing value is INCONN\xC9 on both sides. Every path is whole, so that Save has
// nothing to resolve. `firstNames` is what the matching row of the first names holds for File 1. The
// configuration's path.
std::string WriteLatin1Linkage(const TempProgramFolder& folder, const std::string& firstNames) {
    std::string file1 = folder.Read("Data/link_file1.csv");
    Replace(file1, "ID,LASTNAME,FIRSTNAME,", "ID,LASTNAME,PR\xC9NOM,");
    folder.Write("Data/link_file1_latin1.csv", file1);
    folder.Write("Data/fichier2_\xE9.csv", folder.Read("Data/link_file2.csv"));
    std::string cfg = folder.Read("Configuration/linkage_delimited.cfg");
    Replace(cfg, "File Name=\\Data\\link_file2.csv", "File Name=" + folder.Path("Data/fichier2_\xE9.csv"));
    Replace(cfg, "File Name=\\Data\\link_file1.csv",
            "File Name=" + folder.Path("Data/link_file1_latin1.csv"));
    Replace(cfg, "Report File=\\Report\\LinkageReport.txt",
            "Report File=" + folder.Path("report/Liaison\xC9.txt"));
    Replace(cfg, "Data Items=ID,LASTNAME,FIRSTNAME,", "Data Items=ID,LASTNAME,PR\xC9NOM,");
    Replace(cfg, "Data Items=LASTNAME,FIRSTNAME,", "Data Items=LASTNAME," + firstNames + ",");
    Replace(cfg, "Field Missing Values=,", "Field Missing Values=INCONN\xC9,", true);
    return folder.Write("Configuration/latin1.cfg", cfg);
}

// A linkage written in Latin-1, opened and saved through the File menu without an edit, is written byte for
// byte as it was read; run from the window, its missing value INCONN\xC9 and its names reach the engine as
// read: the sample's 1,489 pairs, in the report the configuration names.
TEST_F(Config0Test, ALatin1ConfigurationOpenedAndSavedKeepsItsBytesAndRunsAsRead) {
    const std::string path = WriteLatin1Linkage(folder, "PR\xC9NOM");
    const std::string read = folder.Read("Configuration/latin1.cfg");
    config0& w = OpenThroughTheMenu(path);
    ASSERT_TRUE(w.Visible());
    EXPECT_EQ(w.datasetname0.Text(), QString::fromStdString(folder.Path("Data/fichier2_\xC3\xA9.csv")));
    EXPECT_EQ(w.gridLink.TextMatrix(2, 2), QStringLiteral(u"PR\u00C9NOM"));
    frmVeltro& main = forms::forms::get<frmVeltro>();
    forms::testing::ChooseMenu(main, {&main.mnuFile, &main.mnuSave});
    settle();
    EXPECT_EQ(w.txtstatus.ForeColor(), kGreen) << w.txtstatus.Text().toStdString();
    EXPECT_EQ(folder.Read("Configuration/latin1.cfg"), read);

    ClickOn(w.cmdRun);
    settle();
    ASSERT_TRUE(forms::forms::isLoaded<::veltro::dlgProgress>()) << w.txtstatus.Text().toStdString();
    EXPECT_EQ(folder.Read("Configuration/latin1.cfg"), read);
    const std::string report = folder.Read("report/Liaison\xC9.txt");
    EXPECT_NE(report.find("Number of Matched Pairs =    1489\r\n"), std::string::npos);
    EXPECT_TRUE(forms::forms::get<::veltro::dlgProgress>().Unload());
}

// A field that File 1's header names in Latin-1 (PR\xC9NOM), chosen with the mouse from the item list laid
// over a matching cell, is saved, checked and run as the header holds it, and the report names it so.
TEST_F(Config0Test, AFieldNamedInLatin1IsChosenSavedAndRunAsItsHeaderHoldsIt) {
    config0& w = OpenThroughTheMenu(WriteLatin1Linkage(folder, "FIRSTNAME"));
    ASSERT_TRUE(w.Visible());
    forms::testing::ClickCell(w.gridLink, 2, 2);
    settle();
    forms::testing::Pick(w.cmbfldlist, QStringLiteral(u"PR\u00C9NOM"));
    settle();
    EXPECT_EQ(w.gridLink.TextMatrix(2, 2), QStringLiteral(u"PR\u00C9NOM"));
    ClickOn(w.cmdRun);
    settle();
    EXPECT_NE(folder.Read("Configuration/latin1.cfg")
                  .find("[Matching Fields]\r\nData Items=LASTNAME,PR\xC9NOM,MIDDLENAME,"),
              std::string::npos);
    ASSERT_TRUE(forms::forms::isLoaded<::veltro::dlgProgress>()) << w.txtstatus.Text().toStdString();
    const std::string report = folder.Read("report/Liaison\xC9.txt");
    EXPECT_NE(report.find("                 PR\xC9NOM  0.9"), std::string::npos);
    EXPECT_NE(report.find("Number of Matched Pairs =    1489\r\n"), std::string::npos);
    EXPECT_TRUE(forms::forms::get<::veltro::dlgProgress>().Unload());
}

// File 1 of the sample of two fixed-width files described by a layout of the registry's own, written on
// Windows, whose first-name item is PR\xC9NOM (Latin-1). The layout editor shows PRÉNOM; clicked, the cell
// editor opens showing PRÉNOM. Left without a change (by a click on another cell, by Return, or for OK
// straight away), the layout file written at OK and the configuration saved as keep PR\xC9NOM, a name the
// data's other configurations still find; a letter typed there is stored as typed, in UTF-8.
TEST_F(Config0Test, ALatin1LayoutNameOpenedInTheCellEditorAndLeftKeepsItsBytes) {
    const MessagesThroughTheFake messages;
    std::string layout = folder.Read("Data/link_file1_layout.txt");
    Replace(layout, "FIRSTNAME,", "PR\xC9NOM,");
    enum class Leave { OtherCell, Return, Ok };
    const struct {
        const char* name;
        Leave leave;
        QString typed;
        std::string stored;
    } cases[] = {
        {"left by a click on another cell", Leave::OtherCell, {}, "PR\xC9NOM"},
        {"left by Return", Leave::Return, {}, "PR\xC9NOM"},
        {"left for OK", Leave::Ok, {}, "PR\xC9NOM"},
        {"an S typed at its end", Leave::Return, QStringLiteral("S"), "PR\xC3\x89NOMS"},
    };
    std::string cfg = folder.Read("Configuration/linkage_two_fixed_width.cfg");
    Replace(cfg, "Record Layout File=\\Data\\link_file1_layout.txt",
            "Record Layout File=" + folder.Path("Data/prenom_layout.txt"));
    Replace(cfg, "Data Items=ID,LASTNAME,FIRSTNAME,", "Data Items=ID,LASTNAME,PR\xC9NOM,");
    Replace(cfg, "Data Items=LASTNAME,FIRSTNAME,", "Data Items=LASTNAME,PR\xC9NOM,");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        folder.Write("Data/prenom_layout.txt", layout);
        config0& w = OpenThroughTheMenu(folder.Write("Configuration/prenom.cfg", cfg));
        ASSERT_TRUE(w.Visible());
        ASSERT_EQ(w.ComboDataType1.Text(), QStringLiteral("Fixed Width"));
        fake.QueueFileName(QString::fromStdString(folder.Path("Data/link_file1_fixed.txt")));
        QString shown, inEditor;
        std::string cellAfterLeaving;
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<importerFix*>(forms::FindForm(QStringLiteral("importerFix")));
            ASSERT_NE(d, nullptr);
            [&] {
                FlexGrid& g = d->MSFlexGrid1;
                shown = g.TextMatrix(3, 1);
                forms::testing::Activate(*d);
                forms::testing::ClickCell(g, 3, 1);
                inEditor = d->txtgrid.Text();
                ASSERT_EQ(QApplication::focusWidget(), d->txtgrid.widget());
                if (!c.typed.isEmpty()) {
                    QTest::keyClick(d->txtgrid.widget(), Qt::Key_End);
                    forms::testing::TypeKeys(d->txtgrid.widget(), c.typed);
                }
                if (c.leave == Leave::OtherCell) {
                    forms::testing::ClickCell(g, 4, 1);
                } else if (c.leave == Leave::Return) {
                    QTest::keyClick(d->txtgrid.widget(), Qt::Key_Return);
                }
                cellAfterLeaving = g.CellBytes(3, 1);
                ClickOn(d->cmdok);
            }();
            if (forms::forms::isLoaded<importerFix>()) {
                ADD_FAILURE() << "the dialog stayed open";
                ClickOn(d->cmdcancel);
            }
        });
        ClickOn(w.cmdopendataset);
        EXPECT_EQ(shown, QStringLiteral(u"PR\u00C9NOM"));
        EXPECT_EQ(inEditor, QStringLiteral(u"PR\u00C9NOM"));
        if (c.leave != Leave::Ok) {
            EXPECT_EQ(cellAfterLeaving, c.stored);
        }
        EXPECT_EQ(MessageTexts(), QStringList());
        std::string written = layout;
        Replace(written, "PR\xC9NOM,", c.stored + ",");
        EXPECT_EQ(folder.Read("Data/prenom_layout.txt"), written);
        const std::string saved = SaveLinkageAs();
        EXPECT_NE(saved.find("[Fields]\r\nData Items=ID,LASTNAME," + c.stored + ",MIDDLENAME,"),
                  std::string::npos)
            << saved;
        forms::DestroyAllForms();
    }
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

// Shows the import dialog `D` named `name` modally over the linkage window, as the window's data-file button
// shows it, and there clicks View Data and OK. The preview's first field of the first record.
template <class D> std::string ViewDataAndOk(const QString& name, forms::FlexGrid D::*preview) {
    std::string first;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<D*>(forms::FindForm(name));
        ASSERT_NE(d, nullptr);
        ClickOn(d->cmdApply);
        first = (d->*preview).CellBytes(1, 0);
        ClickOn(d->cmdok);
        if (forms::forms::isLoaded<D>()) {
            ADD_FAILURE() << "the dialog stayed open";
            d->Unload();
        }
    });
    forms::forms::get<D>().Show(forms::vbModal);
    QCoreApplication::processEvents();
    return first;
}

// A configuration written on Windows names a data file in Latin-1, by its name (fichier2_\xE9.csv, File 2,
// delimited) or its folder (Donn\xE9es, File 1, fixed width). The import dialog opened over the linkage
// window that holds it reads that file: the preview shows its first record; OK hands its path back to the
// window as the bytes it is, and Save As writes them.
TEST_F(Config0Test, AnImportOfADataFileNamedInLatin1ReadsItAndSaveAsKeepsItsPath) {
    const MessagesThroughTheFake messages;
    {
        SCOPED_TRACE("File 2 delimited, its name in Latin-1");
        const std::string data = folder.Path("Data/fichier2_\xE9.csv");
        config0& w = OpenThroughTheMenu(WriteLatin1Linkage(folder, "PR\xC9NOM"));
        ASSERT_TRUE(w.Visible());
        const std::string first =
            ViewDataAndOk<Importer0>(QStringLiteral("Importer0"), &Importer0::MSFlexGrid1);
        EXPECT_EQ(first, "B000000001");
        EXPECT_EQ(forms::forms::get<config0>().datasetname0.Bytes(), data);
        EXPECT_NE(SaveLinkageAs().find("\r\nFile Name=" + data + "\r\n"), std::string::npos);
        forms::DestroyAllForms();
    }
    {
        SCOPED_TRACE("File 1 fixed width, its folder in Latin-1");
        fake.Reset();
        fs::create_directories(folder.Path("Donn\xE9"
                                           "es"));
        const std::string data = folder.Write("Donn\xE9"
                                              "es/link_file1_fixed.txt",
                                              folder.Read("Data/link_file1_fixed.txt"));
        std::string cfg = folder.Read("Configuration/linkage_two_fixed_width.cfg");
        Replace(cfg, "File Name=\\Data\\link_file1_fixed.txt", "File Name=" + data);
        config0& w = OpenThroughTheMenu(folder.Write("Configuration/donnees.cfg", cfg));
        ASSERT_TRUE(w.Visible());
        const std::string first =
            ViewDataAndOk<importerFix>(QStringLiteral("importerFix"), &importerFix::MSFlexGrid2);
        EXPECT_EQ(first, folder.Read("Data/link_file1_fixed.txt").substr(0, 10));
        EXPECT_NE(SaveLinkageAs().find("\r\nFile Name=" + data + "\r\n"), std::string::npos);
    }
    EXPECT_EQ(MessageTexts(), QStringList());
}

// The sample's linkage over files of a registry in one encoding, `accent` being its É: the middle names of
// three pairs that agree on every other matching field are INCONN+accent, and those records live in
// MONTR+accent+AL. The middle names' missing value is `missing` on both sides (none when empty); the report
// is report/missing.txt. The configuration's path.
std::string WriteAccentedLinkage(const TempProgramFolder& folder, const std::string& accent,
                                 const std::string& missing) {
    auto lines = [&](const char* name) {
        std::vector<std::vector<std::string>> rows;
        std::istringstream in(folder.Read(std::string("Data/") + name));
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string>& cells = rows.emplace_back();
            for (size_t from = 0;; ++from) {
                const size_t at = line.find(',', from);
                cells.push_back(line.substr(from, at - from));
                if (at == std::string::npos)
                    break;
                from = at;
            }
        }
        return rows;
    };
    auto file1 = lines("link_file1.csv"), file2 = lines("link_file2.csv");
    std::map<std::string, size_t> byKey; // TRUEKEY: the record of file 2
    for (size_t i = 1; i < file2.size(); ++i) {
        byKey[file2[i][13]] = i;
    }
    int changed = 0;
    for (size_t i = 1; i < file1.size() && changed < 3; ++i) {
        const auto found = byKey.find(file1[i][13]);
        if (found == byKey.end() || file1[i][3].empty())
            continue;
        std::vector<std::string>& other = file2[found->second];
        if (other[1] != file1[i][1] || other[2] != file1[i][2] || other[5] != file1[i][5] ||
            other[7] != file1[i][7] || other[3] != file1[i][3])
            continue;
        for (std::vector<std::string>* record : {&file1[i], &other}) {
            (*record)[3] = "INCONN" + accent;
            (*record)[9] = "MONTR" + accent + "AL";
        }
        ++changed;
    }
    EXPECT_EQ(changed, 3);
    auto write = [&](const char* name, const std::vector<std::vector<std::string>>& rows) {
        std::string text;
        for (const auto& row : rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                text += (c > 0 ? "," : "") + row[c];
            }
            text += "\n";
        }
        return folder.Write(std::string("Data/") + name, text);
    };
    std::string cfg = folder.Read("Configuration/linkage_delimited.cfg");
    Replace(cfg, "File Name=\\Data\\link_file2.csv", "File Name=" + write("registre2.csv", file2));
    Replace(cfg, "File Name=\\Data\\link_file1.csv", "File Name=" + write("registre1.csv", file1));
    Replace(cfg, "Report File=\\Report\\LinkageReport.txt",
            "Report File=" + folder.Path("report/missing.txt"));
    Replace(cfg, "Field Missing Values=,,,", "Field Missing Values=,," + missing + ",", true);
    return folder.Write("Configuration/missing.cfg", cfg);
}

// A report without its first line, which tells when it was written.
std::string WithoutClock(const std::string& report) {
    return report.substr(std::min(report.size(), report.find('\n')));
}

// A missing value shows as missing whichever of the two encodings the configuration and the files hold it
// in. INCONN\xC9 in Windows-1252 files: INCONNÉ typed in the window (so stored as UTF-8) and run from there
// gives the report of the byte C9 put in the configuration by hand, and the review opened on it colours
// those middle names as missing; likewise INCONN\xC9 in a configuration written on Windows against UTF-8
// files.
TEST_F(Config0Test, AMissingValueMeetsTheFilesValueShowingItsTextInEitherEncoding) {
    const ReviewWindowAsTheProgramHasIt program;
    struct Direction {
        const char* accent; // of the files
        const char* asFilesHoldIt;
        const char* other; // "": typed in the window
    };
    const Direction directions[] = {{"\xC9", "INCONN\xC9", ""}, {"\xC3\x89", "INCONN\xC3\x89", "INCONN\xC9"}};
    for (const Direction& d : directions) {
        SCOPED_TRACE(std::string("files holding ") + d.asFilesHoldIt);
        // Runs the configuration from the window opened on it; the report, and the progress dialog left.
        auto run = [&](const std::string& path, bool typed) {
            config0& w = OpenThroughTheMenu(path);
            EXPECT_TRUE(w.Visible());
            if (typed) {
                forms::testing::ClickCell(w.gridLink, 3, 2); // MIDDLENAME's row
                settle();
                for (auto [add, box] : {std::pair{&w.cmdadd, &w.txtgrid}, {&w.cmdadd0, &w.txtgrid0}}) {
                    ClickOn(*add);
                    settle();
                    EXPECT_TRUE(box->widget()->hasFocus());
                    forms::testing::TypeAndLeave(QStringLiteral(u"INCONN\u00C9"),
                                                 forms::testing::LeaveBy::Return, w.txtcutoffval);
                    settle();
                }
            }
            ClickOn(w.cmdRun);
            settle();
            EXPECT_TRUE(forms::forms::isLoaded<::veltro::dlgProgress>()) << w.txtstatus.Text().toStdString();
            return folder.Read("report/missing.txt");
        };
        auto close = [&] {
            if (forms::forms::isLoaded<::veltro::dlgProgress>()) {
                EXPECT_TRUE(forms::forms::get<::veltro::dlgProgress>().Unload());
            }
            forms::DestroyAllForms();
        };
        const std::string asStored = run(WriteAccentedLinkage(folder, d.accent, d.asFilesHoldIt), false);
        EXPECT_NE(asStored.find("INCONN"), std::string::npos);
        close();
        const bool typed = *d.other == '\0';
        const std::string report = run(WriteAccentedLinkage(folder, d.accent, d.other), typed);
        if (typed) {
            EXPECT_NE(folder.Read("Configuration/missing.cfg").find("Field Missing Values=,,INCONN\xC3\x89,"),
                      std::string::npos);
        }
        EXPECT_EQ(WithoutClock(report), WithoutClock(asStored));

        // The review over that report: the three pairs' middle names both take the missing colour.
        Report* review = ReviewAfterTheRun();
        ASSERT_NE(review, nullptr);
        FlexGrid& g = review->MSHFlexGrid1;
        int col = 1;
        while (col < g.Cols() && g.CellBytes(0, col) != "MIDDLENAME;MIDDLENAME")
            ++col;
        ASSERT_LT(col, g.Cols());
        const ReviewState& r = TheReview();
        int found = 0;
        for (int p = 0; p < r.numPairs; ++p) {
            if (r.pairLines[static_cast<size_t>(2 * p)].find(d.asFilesHoldIt) == std::string::npos)
                continue;
            ++found;
            const int row = 2 * p + 1;
            g.setTopRow(row);
            settle();
            for (int rr : {row, row + 1}) {
                EXPECT_EQ(vb::Trim(g.CellBytes(rr, col)), d.asFilesHoldIt) << rr;
                g.setRow(rr);
                g.setCol(col);
                EXPECT_EQ(g.CellBackColor(), gOptions.missingcolor()) << rr;
            }
        }
        EXPECT_EQ(found, 3);
        close();
    }
}

// ---- Transfer ----

TEST_F(Config0Test, SampleLoadedAppliedAndSavedGivesItsFileBack) {
    for (const char* name : {"linkage_delimited.cfg", "linkage_fixed_width.cfg"}) {
        SCOPED_TRACE(name);
        gMatchSetting = std::make_shared<MatchSetting>();
        config0& w = LoadSample(name);
        w.configFile.setText(QString::fromStdString(folder.Path("again.cfg")));
        ASSERT_TRUE(w.Save());
        std::string expected = folder.Read(std::string("Configuration/") + name);
        // The data files are kept under the program folder once the window has shown them, in the
        // platform's form.
        for (const char* key : {"File Name=", "Record Layout File="}) {
            const std::string stored = std::string(key) + "\\";
            for (size_t at = expected.find(stored); at != std::string::npos; at = expected.find(stored, at)) {
                const size_t end = expected.find("\r\n", at);
                std::string path = expected.substr(at + stored.size() - 1, end - at - stored.size() + 1);
                expected.replace(at + stored.size() - 1, path.size(), InFolder(path.c_str()));
            }
        }
        EXPECT_EQ(folder.Read("again.cfg"), expected);
        EXPECT_TRUE(w.Unload());
        // The saved file opens again on the same data files.
        MatchSetting again;
        ASSERT_FALSE(ReadConfigFile(folder.Path("again.cfg"), again).failed());
        for (const std::string& path : {again.DataSource(), again.DataSource0()}) {
            EXPECT_TRUE(fs::is_regular_file(path)) << path;
        }
    }
}

TEST_F(Config0Test, RunChecksThePickListsBeforeAnything) {
    config0& w = LoadSample();
    w.gridLink.setTextMatrix(1, 2, QStringLiteral("NOSUCH"));
    w.gridLink.setTextMatrix(1, 10, QStringLiteral("NOSUCH"));
    w.configFile.setText(QString::fromStdString(folder.Path("run.cfg")));
    w.cmdRun_Click();
    EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
    EXPECT_EQ(w.txtstatus.Text(), QStringLiteral("At least one data item is not on the pull down lists"));
    EXPECT_FALSE(fs::exists(folder.Path("run.cfg")));
    EXPECT_TRUE(w.Enabled());
}

TEST_F(Config0Test, ARunTheHandOverRefusesIsSavedAndSaysWhyInRed) {
    config0& w = LoadSample();
    w.txtcutoffval.setText(QStringLiteral("abc"));
    w.configFile.setText(QString::fromStdString(folder.Path("run.cfg")));
    w.cmdRun_Click();
    EXPECT_TRUE(fs::exists(folder.Path("run.cfg")));
    EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
    EXPECT_EQ(w.txtstatus.Text(), QStringLiteral("The cutoff value should be numeric!"));
    EXPECT_TRUE(w.Enabled());
    EXPECT_TRUE(fake.MessageBoxes().empty());
}

// Run in the window: saved, handed over, and run by the progress dialog on the real engine.
TEST_F(Config0Test, RunWritesTheReportAndOffersTheReview) {
    config0& w = LoadSample();
    w.configFile.setText(QString::fromStdString(folder.Path("run.cfg")));
    w.cmdRun_Click();
    ASSERT_TRUE(forms::forms::isLoaded<::veltro::dlgProgress>());
    ::veltro::dlgProgress& d = forms::forms::get<::veltro::dlgProgress>();
    EXPECT_EQ(d.Caption(), QStringLiteral("Linkage Process is Done"));
    EXPECT_EQ(d.cmdcancel.Caption(), QStringLiteral("Conduct Manual Review Now"));
    EXPECT_GT(fs::file_size(folder.Path("report/LinkageReport.txt")), 0u);
    EXPECT_TRUE(w.Enabled());
    EXPECT_TRUE(d.Unload());
}

// A sample data file as other programs write it: R's write.csv, for a table of text columns, puts every name
// and value in double quotes; a spreadsheet puts a blank after each comma.
std::string AsWrittenByR(const std::string& csv) {
    std::string out;
    size_t begin = 0;
    for (size_t end = csv.find('\n'); end != std::string::npos;
         begin = end + 1, end = csv.find('\n', begin)) {
        std::string line = csv.substr(begin, end - begin);
        std::string quoted = "\"";
        for (char c : line)
            quoted += c == ',' ? std::string("\",\"") : std::string(1, c);
        out += quoted + "\"\n";
    }
    return out;
}
std::string WithBlankAfterEachComma(const std::string& csv) {
    std::string out;
    for (char c : csv)
        out += c == ',' ? std::string(", ") : std::string(1, c);
    return out;
}

// The registrar describes File 1 as a spreadsheet wrote it and File 2 as R's write.csv wrote it, through the
// data-file buttons, View Data and OK; is told once that File 2's values are quoted; and saves and runs.
TEST_F(Config0Test, FilesAsOtherProgramsWriteThemAreDescribedSavedAndRun) {
    folder.Write("Data/spreadsheet.csv", WithBlankAfterEachComma(SourceBytes("sample/Data/link_file1.csv")));
    folder.Write("Data/r.csv", AsWrittenByR(SourceBytes("sample/Data/link_file2.csv")));
    ShowSample();
    const std::string names = "ID,LASTNAME,FIRSTNAME,MIDDLENAME,SEX,BIRTHDATE,BIRTHDATE_MDY,SSN,STREET,CITY,"
                              "ZIP,RACE,DXDATE,TRUEKEY";
    const struct {
        const char* file;
        bool file2;
    } files[] = {{"Data/spreadsheet.csv", false}, {"Data/r.csv", true}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        config0& w = forms::forms::get<config0>();
        fake.QueueFileName(QString::fromStdString(folder.Path(f.file)));
        std::vector<std::string> headers;
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<DelimitedImportDialog*>(
                forms::FindForm(f.file2 ? QStringLiteral("Importer0") : QStringLiteral("Importer")));
            ASSERT_NE(d, nullptr);
            // The stored delimiter (comma) and start row (2) are chosen already.
            ClickOn(d->cmdApply);
            headers = d->headers();
            if (f.file2)
                fake.QueueMsgBox(forms::vbOK);
            ClickOn(d->cmdok);
        });
        ClickOn(f.file2 ? w.cmdopendataset0 : w.cmdopendataset);
        ASSERT_EQ(headers.size(), 14);
        EXPECT_EQ(headers[1], f.file2 ? "\"LASTNAME\"" : " LASTNAME");
        EXPECT_FALSE(forms::forms::isLoaded<Importer>() || forms::forms::isLoaded<Importer0>());
    }
    EXPECT_EQ(gMatchSetting->dataItems(), names);
    EXPECT_EQ(gMatchSetting->dataItems0(), names);
    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    EXPECT_TRUE(fake.MessageBoxes()[0].text.startsWith(QStringLiteral(
        "Values of this file are in double quotes, for example \"B000000001\" in column 1 (ID).")));

    config0& w = forms::forms::get<config0>();
    w.configFile.setText(QString::fromStdString(folder.Path("run.cfg")));
    ClickOn(w.cmdRun);
    ASSERT_TRUE(forms::forms::isLoaded<::veltro::dlgProgress>()) << w.txtstatus.Text().toStdString();
    ::veltro::dlgProgress& d = forms::forms::get<::veltro::dlgProgress>();
    EXPECT_EQ(d.Caption(), QStringLiteral("Linkage Process is Done"));
    const std::string saved = folder.Read("run.cfg");
    EXPECT_NE(saved.find("[Fields]\r\nData Items=" + names + "\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[Client Fields]\r\nData Items=" + names + "\r\n"), std::string::npos) << saved;
    EXPECT_TRUE(d.Unload());
}

// The report of a run; its first line holds the time of the run.
std::string ReportWithoutItsTime(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.substr(std::min(text.size(), text.find('\n')));
}

// Runs `action` at the first event pass inside the engine call.
void DuringTheRun(std::function<void()> action) {
    QTimer::singleShot(0, [action] {
        if (RunInProgress()) {
            action();
        } else {
            DuringTheRun(action);
        }
    });
}

// A run that cannot write its report says why, in the words an unattended run prints, and log.txt holds
// that run's lines although a finished run had closed it before.
TEST_F(Config0Test, AFailedRunSaysWhyAndTheLogHoldsIt) {
    config0& w = LoadSample();
    w.configFile.setText(QString::fromStdString(folder.Path("run.cfg")));
    w.Show();
    ClickOn(w.cmdRun);
    ASSERT_EQ(forms::forms::get<::veltro::dlgProgress>().Caption(),
              QStringLiteral("Linkage Process is Done"));
    ClickOn(forms::forms::get<::veltro::dlgProgress>().cmdclose);
    settle();

    const QString missing = QString::fromStdString(folder.Path("none/LinkageReport.txt"));
    QTest::keyClick(w.reportName.widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.reportName.widget(), missing);
    ClickOn(w.cmdRun);
    ::veltro::dlgProgress& d = forms::forms::get<::veltro::dlgProgress>();
    EXPECT_EQ(d.Caption(), QStringLiteral("Linkage Process Terminated Unexpectly!"));
    EXPECT_EQ(d.cmdcancel.Caption(), QStringLiteral("Exit"));
    EXPECT_EQ(d.lblMsg.Caption(), QStringLiteral("Generating Linkage report ..."));
    EXPECT_EQ(
        d.lblreport.Caption(),
        QStringLiteral("A data or report file could not be read or written: cannot create %1; see log.txt "
                       "in %2.")
            .arg(missing, QDir::currentPath()));
    std::ifstream log("log.txt", std::ios::binary);
    const std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("cannot create " + missing.toStdString() + "\n"), std::string::npos);
    EXPECT_TRUE(d.Unload());
}

// While the progress dialog is loaded the linkage window cannot close, so File > New, Open and the recent
// list replace nothing: during the run they say why, with its result on the screen they leave the focus on
// it. The window therefore never shows, nor saves, another configuration's settings: Save after the run
// writes its file as before. The window manager's close request does not take the progress dialog away
// during the run, and the linkage report is the one a run without all this writes.
TEST_F(Config0Test, NoOtherConfigurationOpensWhileTheProgressDialogIsLoaded) {
    RegisterLinkageWindow();
    RegisterDeduplicationWindow();
    frmVeltro& main = forms::forms::get<frmVeltro>();
    main.Show();
    // The main window's first resize reloads an open configuration window, so it comes first.
    settle();
    config0& w = LoadSample();
    const QString saved = QString::fromStdString(folder.Path("run.cfg"));
    w.configFile.setText(saved);
    w.Show();
    ClickOn(w.cmdRun);
    const std::string report = folder.Path("report/LinkageReport.txt");
    const std::string clean = ReportWithoutItsTime(report);
    ASSERT_GT(clean.size(), 1000u);
    const std::string file = folder.Read("run.cfg");
    const QString done = forms::forms::get<::veltro::dlgProgress>().lblreport.Caption();
    ClickOn(forms::forms::get<::veltro::dlgProgress>().cmdclose);
    settle();
    // The sample deduplication is the first recent configuration.
    AddHistoryEntry(folder.Path("Configuration/deduplication.cfg"), InFolder("\\veltro.his"));
    main.RefreshRecentConfigs();
    const MatchSetting* shown = gMatchSetting.get();
    forms::Menu* const commands[] = {&main.mnuConfig, &main.mnuLink, &main.mnuDelimitedNAACCR, &main.mnu1};
    const auto expectNothingReplaced = [&] {
        EXPECT_FALSE(forms::forms::isLoaded<config1>());
        EXPECT_TRUE(forms::forms::isLoaded<config0>());
        EXPECT_EQ(gMatchSetting.get(), shown);
    };

    bool stayed = false;
    DuringTheRun([&] {
        QCloseEvent close;
        QCoreApplication::sendEvent(forms::forms::get<::veltro::dlgProgress>().frameWidget(), &close);
        stayed = forms::forms::isLoaded<::veltro::dlgProgress>() &&
                 forms::forms::get<::veltro::dlgProgress>().Visible();
        for (forms::Menu* command : commands) {
            SCOPED_TRACE(command->Name().toStdString());
            fake.QueueMsgBox(forms::vbOK);
            command->action()->trigger();
            expectNothingReplaced();
        }
    });
    ClickOn(w.cmdRun);
    EXPECT_TRUE(stayed);
    ::veltro::dlgProgress& d = forms::forms::get<::veltro::dlgProgress>();
    EXPECT_EQ(d.Caption(), QStringLiteral("Linkage Process is Done"));
    EXPECT_EQ(fake.MessageBoxes().size(), std::size(commands));
    for (const auto& box : fake.MessageBoxes()) {
        EXPECT_EQ(box.text, QString::fromLatin1(kRunInProgress));
    }
    EXPECT_TRUE(ReportWithoutItsTime(report) == clean);
    EXPECT_EQ(d.lblreport.Caption(), done);

    // The run has ended; its result is on the screen.
    for (forms::Menu* command : commands) {
        SCOPED_TRACE(command->Name().toStdString());
        command->action()->trigger();
        expectNothingReplaced();
    }
    EXPECT_EQ(fake.MessageBoxes().size(), std::size(commands));
    ClickOn(d.cmdclose);
    settle();
    ClickOn(w.cmdApply);
    EXPECT_EQ(w.txtstatus.Text(),
              QStringLiteral("The configuration file ") + saved + QStringLiteral(" has been saved"));
    EXPECT_TRUE(folder.Read("run.cfg") == file);
    EXPECT_FALSE(fs::exists(folder.Path("report/DeduplicationReport.txt")));
}

// The progress dialog is a dialog owned by the main window, so that a window manager keeps it above the
// main window, and stays modeless: during a run a click on the main window's menu bar opens its menu and
// Escape closes it, and when the run ends the dialog shows its result above the main window.
TEST_F(Config0Test, TheProgressDialogStaysAboveTheMainWindowThroughAMenuClick) {
    RegisterLinkageWindow();
    RegisterDeduplicationWindow();
    frmVeltro& main = forms::forms::get<frmVeltro>();
    main.Show();
    config0& w = LoadSample();
    w.configFile.setText(QString::fromStdString(folder.Path("run.cfg")));
    w.Show();
    QMenuBar* bar = main.window()->menuBar();
    QWidget* opened = nullptr;
    bool closed = false;
    DuringTheRun([&] {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main.mnuFile.action()).center());
        opened = QApplication::activePopupWidget();
        if (opened) {
            QTest::keyClick(opened, Qt::Key_Escape);
        }
        closed = QApplication::activePopupWidget() == nullptr;
    });
    ClickOn(w.cmdRun);
    EXPECT_EQ(opened, main.mnuFile.menu());
    EXPECT_TRUE(closed);
    ASSERT_TRUE(forms::forms::isLoaded<::veltro::dlgProgress>());
    ::veltro::dlgProgress& d = forms::forms::get<::veltro::dlgProgress>();
    EXPECT_EQ(d.Caption(), QStringLiteral("Linkage Process is Done"));
    test_support::ExpectOwnedModeless(d.frameWidget(), main.window());
    EXPECT_TRUE(d.lblreport.Caption().startsWith(QStringLiteral("The Linkage results are saved to ")));
    EXPECT_TRUE(d.lblreport.widget()->isVisible());
    EXPECT_EQ(d.cmdcancel.Caption(), QStringLiteral("Conduct Manual Review Now"));
    ClickOn(d.cmdclose);
    settle();
    EXPECT_FALSE(forms::forms::isLoaded<::veltro::dlgProgress>());
}

// The review that "Conduct Manual Review Now" opens, after the fields dialog's OK, takes its keys where the
// keyboard is, without a click: M marks the first pair a true match, and the view saved keeps it.
TEST_F(Config0Test, TheReviewOpenedAfterTheRunTakesItsKeysWithoutAClick) {
    const ReviewWindowAsTheProgramHasIt program;
    config0& w = ShowSample();
    w.configFile.setText(QString::fromStdString(folder.Path("run.cfg")));
    ClickOn(w.cmdRun);
    Report* review = ReviewAfterTheRun();
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(TheReview().reviewLoaded);
    ASSERT_EQ(TheReview().pairStatus[0], 3);
    // The main window active again once the dialogs before the review closed, as the window manager makes it.
    frmVeltro& main = forms::forms::get<frmVeltro>();
    main.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.window()));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : main.window(), Qt::Key_M);
    settle();
    EXPECT_EQ(TheReview().pairStatus[0], 1);
    const std::string view = folder.Path("report/after_run.view");
    fake.QueueFileName(QString::fromStdString(view));
    forms::testing::ChooseMenu(main, {&review->subReview, &review->subSaveViewAs});
    settle();
    ReviewState saved;
    ASSERT_EQ(saved.OpenView(view), ViewOutcome::Opened);
    EXPECT_EQ(saved.pairStatus[0], 1);
}

// A report path typed into the deduplication window's box is the report its run writes; the linkage report
// the box showed before is left as it was.
TEST_F(Config0Test, ADeduplicationWritesTheReportItsBoxShows) {
    folder.Write("report/LinkageReport.txt", "an earlier linkage's report\n");
    ASSERT_FALSE(ReadConfigFile("\\Configuration\\deduplication.cfg", *gMatchSetting).failed());
    gMatchSetting->reportName(""); // as a new deduplication has none
    config1& w = forms::forms::get<config1>();
    ASSERT_EQ(w.reportName.Text().toStdString(), InFolder("\\report\\LinkageReport.txt"));
    w.configFile.setText(QString::fromStdString(folder.Path("dedup.cfg")));
    w.Show();
    const QString typed = QString::fromStdString(folder.Path("report/DedupReport.txt"));
    QTest::keyClick(w.reportName.widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.reportName.widget(), typed);
    ClickOn(w.cmdRun);
    ::veltro::dlgProgress& d = forms::forms::get<::veltro::dlgProgress>();
    EXPECT_EQ(d.lblreport.Caption(), QStringLiteral("The result has been saved to: ") + typed);
    EXPECT_GT(fs::file_size(typed.toStdString()), 1000u);
    EXPECT_EQ(folder.Read("report/LinkageReport.txt"), "an earlier linkage's report\n");
    EXPECT_EQ(gMatchSetting->reportName(), typed.toStdString());
    EXPECT_TRUE(d.Unload());
}

// File 1 as the database: its type chosen in the list, then its folder button and the logon dialog, answered
// by typing the data source and the password and pressing OK.
void LogOnFile1(config0& w, const QString& dataSource, const QString& password = QString()) {
    forms::testing::Pick(w.ComboDataType1, QStringLiteral("Tabard"));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto& logon = forms::forms::get<frmODBCLogon>();
        shown = logon.Visible();
        // The list's text is that of the settings: File 1's path of an opened configuration.
        QLineEdit* typed = qobject_cast<QComboBox*>(logon.cboDSNList.widget())->lineEdit();
        QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typed, dataSource);
        QTest::keyClicks(logon.txtPWD.widget(), password);
        ClickOn(logon.cmdOK);
    });
    ClickOn(w.cmdopendataset);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(forms::forms::isLoaded<frmODBCLogon>());
}

// The registrar's way to a new linkage of the database: the database option switched on in Tools > Options,
// File > New Linkage, File 1 logged on to. File 1's box shows the data source, and Save stores it.
TEST_F(Config0Test, ANewLinkageShowsAndSavesTheDataSourceOfItsLogon) {
    RegisterLinkageWindow();
    frmVeltro& main = forms::forms::get<frmVeltro>();
    main.Show();
    settle();
    QTimer::singleShot(0, [] {
        auto& options = forms::forms::get<frmOption>();
        QTabBar* tabs = options.SSTab1.widget()->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        ClickOn(options.TabardUser);
        ClickOn(options.cmdOk);
    });
    main.menuOptions.action()->trigger();
    ASSERT_EQ(gMatchSetting->TabardUser(), 1);
    main.mnuLink.action()->trigger();
    ASSERT_TRUE(forms::forms::isLoaded<config0>());
    config0& w = forms::forms::get<config0>();

    LogOnFile1(w, QString::fromLatin1(corvane::testing::TestDatabase::kDataSource));
    EXPECT_EQ(w.txtdatasetname.Text(), QStringLiteral("VeltroTest"));
    const std::string saved = folder.Path("Configuration/database_link.cfg");
    fake.QueueFileName(QString::fromStdString(saved));
    main.mnuSave.action()->trigger();
    EXPECT_EQ(w.txtstatus.Text().toStdString(), "The configuration file " + saved + " has been saved");
    MatchSetting again;
    ASSERT_FALSE(ReadConfigFile(saved, again).failed());
    EXPECT_EQ(again.datatype(), 4);
    EXPECT_EQ(again.DataSource(), "VeltroTest");
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

// The logon dialog that Open Data File shows again, cancelled, empties the settings' data source while File
// 1's box keeps showing it masked; Save As stores the data source the box stands for, not its mask.
TEST_F(Config0Test, File1sBoxStandsForItsDataSourceAfterACancelledLogon) {
    config0& w = OpenDatabaseLinkage();
    QString shownAtLogon;
    forms::testing::WhenShown<frmODBCLogon>([&shownAtLogon](frmODBCLogon& logon) {
        shownAtLogon = logon.cboDSNList.Text();
        ClickOn(logon.cmdCancel);
    });
    ClickOn(w.cmdopendataset);
    settle();
    EXPECT_EQ(shownAtLogon, QStringLiteral("vt;PWD=********"));
    EXPECT_EQ(gMatchSetting->DataSource(), "");
    EXPECT_EQ(w.txtdatasetname.Text(), QStringLiteral("vt;PWD=********"));
    const std::string saved = SaveLinkageAs();
    EXPECT_NE(saved.find("\r\nData Source=vt;PWD=zz9\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("********"), std::string::npos) << saved;
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

// The logon that Open Data File shows starts from the window's own File 1, never from a configuration opened
// before: in a new linkage after a database linkage was opened, the box is empty, and the data source typed
// into it is the one saved.
TEST_F(Config0Test, OpenDataFileLogsOnFromTheWindowsOwnFile1) {
    OpenDatabaseLinkage();
    frmVeltro& main = forms::forms::get<frmVeltro>();
    forms::testing::ChooseMenu(main, {&main.mnuFile, &main.mnuLink});
    settle();
    config0& w = forms::forms::get<config0>();
    EXPECT_EQ(w.txtdatasetname.Text(), QString());
    forms::testing::Pick(w.ComboDataType1, QStringLiteral("Tabard"));
    QString shownAtLogon;
    forms::testing::WhenShown<frmODBCLogon>([&shownAtLogon](frmODBCLogon& logon) {
        shownAtLogon = logon.cboDSNList.Text();
        QTest::keyClicks(qobject_cast<QComboBox*>(logon.cboDSNList.widget())->lineEdit(),
                         QStringLiteral("VeltroTest"));
        ClickOn(logon.cmdOK);
    });
    ClickOn(w.cmdopendataset);
    settle();
    EXPECT_EQ(shownAtLogon, QString());
    EXPECT_EQ(w.txtdatasetname.Text(), QStringLiteral("VeltroTest"));
    const std::string saved = SaveLinkageAs();
    EXPECT_NE(saved.find("\r\nData Source=VeltroTest\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("zz9"), std::string::npos) << saved;
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

// File 1 of the database switched to a delimited file whose import is cancelled: the box shows again the
// data source the settings hold, still masked, and stands for it.
TEST_F(Config0Test, File1sBoxShowsItsDataSourceMaskedAfterACancelledImport) {
    config0& w = OpenDatabaseLinkage();
    forms::testing::Pick(w.ComboDataType1, QStringLiteral("Delimited"));
    fake.QueueFileName(QString::fromStdString(folder.Path("Data/link_file1.csv")));
    forms::testing::WhenShown<Importer>([](Importer& import) { ClickOn(import.cmdcancel); });
    ClickOn(w.cmdopendataset);
    settle();
    EXPECT_FALSE(forms::forms::isLoaded<Importer>());
    EXPECT_EQ(w.txtdatasetname.Text(), QStringLiteral("vt;PWD=********"));
    const std::string saved = SaveLinkageAs();
    EXPECT_NE(saved.find("=vt;PWD=zz9\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("********"), std::string::npos) << saved;
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

// The sample linkage with File 1 read from the database, run on the real engine through the data source the
// logon named: one that holds File 1's records links them; one that does not exist says why the driver
// manager refused it, on the dialog and in log.txt, and neither shows the password. A data source typed as a
// connection string with a password of its own (one the driver manager knows under that very name) shows
// masked in File 1's box and is reached all the same: the run takes the data source typed, not the box's
// masked text. A table whose rows fail from row 1,001 on, whether the driver runs the data query whole (it
// fails) or steps through it (the fetch of row 1,001 fails), fails the run: the dialog says at which record
// and why, and the report of the run before is kept.
TEST_F(Config0Test, ADatabaseFile1IsLinkedOrItsConnectionFailureSaysWhy) {
    const corvane::testing::TestDatabase& database = corvane::testing::TestDatabase::Get();
    const std::string import = ".mode csv\n.import '" VELTRO_SAMPLE_DIR "/Data/link_file1.csv' ";
    // File 1 as the view Patients whose last name raises an error (an integer overflow) from row 1,001 on.
    const std::string failing =
        import + "People\ncreate view Patients as select ID, case when rowid > 1000 then "
                 "abs(-9223372036854775808) else LASTNAME end as LASTNAME, FIRSTNAME, MIDDLENAME, SEX, "
                 "BIRTHDATE, BIRTHDATE_MDY, SSN, STREET, CITY, ZIP, RACE, DXDATE, TRUEKEY from People;\n";
    RegisterLinkageWindow();
    const QString password = QStringLiteral("pass-1234");
    const QString missing =
        QStringLiteral("SQLSTATE IM002: [unixODBC][Driver Manager]Data source name not found and no default "
                       "driver specified");
    database.AddDataSource("vt;PWD=zz9");
    const char* stepping = database.SteppingDataSource();
    enum class Outcome { Linked, ConnectionFailed, ReadFailed };
    const struct {
        const char* dataSource;
        Outcome outcome;
        const char* shown;
        const char* readFailure; // where the read failed, for ReadFailed
    } cases[] = {
        {"NoSuchSource", Outcome::ConnectionFailed, "NoSuchSource", ""},
        {"VeltroTest", Outcome::Linked, "VeltroTest", ""},
        {"VeltroTest", Outcome::ReadFailed, "VeltroTest",
         "record 1 of 3000 (table Patients, running the query)"},
        {stepping, Outcome::ReadFailed, stepping, "record 1001 of 3000 (table Patients, fetching the row)"},
        {"vt;PWD=zz9", Outcome::Linked, "vt;PWD=********", ""},
    };
    for (const auto& [dataSource, outcome, shown, readFailure] : cases) {
        SCOPED_TRACE(dataSource);
        database.Create(outcome == Outcome::ReadFailed ? failing : import + "Patients\n");
        ASSERT_EQ(database.Query("select count(*) from Patients;"), "3000\n");
        config0& w = LoadSample("linkage_delimited.cfg", [](MatchSetting& s) { s.TabardUser(1); });
        w.Show();
        LogOnFile1(w, QString::fromLatin1(dataSource), password);
        EXPECT_EQ(w.txtdatasetname.Text(), QString::fromLatin1(shown));
        const std::string reportPath = folder.Path("report/LinkageReport.txt");
        if (outcome != Outcome::ReadFailed) {
            fs::remove(reportPath);
        }
        const std::string before = ReportWithoutItsTime(reportPath);
        fake.QueueFileName(QString::fromStdString(folder.Path("Configuration/run.cfg")));
        ClickOn(w.cmdRun);
        ASSERT_TRUE(forms::forms::isLoaded<::veltro::dlgProgress>());
        ::veltro::dlgProgress& d = forms::forms::get<::veltro::dlgProgress>();
        std::ifstream log("log.txt", std::ios::binary);
        const std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        if (outcome == Outcome::Linked) {
            EXPECT_EQ(d.Caption(), QStringLiteral("Linkage Process is Done"));
            EXPECT_EQ(d.cmdcancel.Caption(), QStringLiteral("Conduct Manual Review Now"));
            const std::string report = ReportWithoutItsTime(reportPath);
            EXPECT_NE(report.find("A000000001"), std::string::npos) << "File 1's records are linked";
        } else {
            EXPECT_EQ(d.Caption(), QStringLiteral("Linkage Process Terminated Unexpectly!"));
            EXPECT_EQ(d.cmdcancel.Caption(), QStringLiteral("Exit"));
            EXPECT_FALSE(d.cmdclose.Visible());
        }
        if (outcome == Outcome::ConnectionFailed) {
            EXPECT_EQ(d.lblreaddata.Caption(), QStringLiteral("Connection failed! No reports are produced"));
            EXPECT_EQ(d.lblreport.Caption(),
                      missing + QStringLiteral("; see log.txt in %1.").arg(QDir::currentPath()));
            EXPECT_NE(lines.find("Connection failed: " + missing.toStdString() + "\n"), std::string::npos);
            EXPECT_FALSE(fs::exists(reportPath));
        }
        if (outcome == Outcome::ReadFailed) {
            const std::string why = std::string("database read failed at ") + readFailure +
                                    ": SQLSTATE HY000: [SQLite]integer overflow (1)";
            EXPECT_EQ(d.lblreport.Caption(), QStringLiteral("The %1; see log.txt in %2.")
                                                 .arg(QString::fromStdString(why), QDir::currentPath()));
            EXPECT_NE(lines.find("\n" + why + "\n"), std::string::npos);
            EXPECT_FALSE(before.empty());
            EXPECT_EQ(ReportWithoutItsTime(reportPath), before) << "the last run's report is kept";
        }
        for (const QString& secret : {password, QStringLiteral("zz9")}) {
            EXPECT_EQ(lines.find(secret.toStdString()), std::string::npos);
            EXPECT_FALSE(d.lblreport.Caption().contains(secret));
        }
        EXPECT_TRUE(d.Unload());
        forms::DestroyAllForms();
    }
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

// Two configurations of the sample linkage with File 1 read from the database, each from a data source of
// its own, opened one after the other through the File menu and logged on to: the logon shows each its own
// data source, and Run saves and runs on it, whatever was opened or cancelled before.
TEST_F(Config0Test, EachDatabaseConfigurationOpenedRunsOnItsOwnDataSource) {
    const corvane::testing::TestDatabase& database = corvane::testing::TestDatabase::Get();
    database.Create(".mode csv\n.import '" VELTRO_SAMPLE_DIR "/Data/link_file1.csv' Patients\n");
    RegisterLinkageWindow();
    std::map<std::string, std::string> paths;
    for (const char* source : {"veltro1", "veltro2"}) {
        database.AddDataSource(source);
        MatchSetting s;
        ASSERT_FALSE(ReadConfigFile("\\Configuration\\linkage_delimited.cfg", s).failed());
        s.datatype(4);
        s.DataSource(source);
        paths[source] = folder.Path(std::string("Configuration/") + source + ".cfg");
        ASSERT_TRUE(WriteConfigFile(paths[source], s));
    }
    frmVeltro& main = forms::forms::get<frmVeltro>();
    main.Move(0, 0, 16200, 11400);
    main.Show();
    settle();
    QString shown;
    const auto open = [&](const std::string& source, forms::CommandButton frmODBCLogon::*answer) {
        fake.QueueFileName(QString::fromStdString(paths[source]));
        shown.clear();
        forms::testing::WhenShown<frmODBCLogon>([&shown, answer](frmODBCLogon& logon) {
            shown = logon.cboDSNList.Text();
            ClickOn(logon.*answer);
            // A dialog the answer left open would hold the test in its modal loop.
            if (forms::forms::isLoaded<frmODBCLogon>() && forms::forms::get<frmODBCLogon>().Visible()) {
                ADD_FAILURE() << "the logon dialog stayed open";
                ClickOn(forms::forms::get<frmODBCLogon>().cmdCancel);
            }
        });
        forms::testing::ChooseMenu(main, {&main.mnuFile, &main.mnuConfig});
        settle();
        EXPECT_EQ(shown, QString::fromStdString(source));
    };
    open("veltro1", &frmODBCLogon::cmdOK);
    open("veltro2", &frmODBCLogon::cmdCancel);
    open("veltro1", &frmODBCLogon::cmdOK);
    open("veltro2", &frmODBCLogon::cmdOK);
    config0& w = forms::forms::get<config0>();
    EXPECT_EQ(w.txtdatasetname.Text(), QStringLiteral("veltro2"));
    ClickOn(w.cmdRun);
    ASSERT_TRUE(forms::forms::isLoaded<::veltro::dlgProgress>());
    EXPECT_EQ(forms::forms::get<::veltro::dlgProgress>().Caption(),
              QStringLiteral("Linkage Process is Done"));
    std::ifstream log("log.txt", std::ios::binary);
    const std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("\ndata source:veltro2\n"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("veltro1"), std::string::npos) << lines;
    MatchSetting saved;
    ASSERT_FALSE(ReadConfigFile(paths["veltro2"], saved).failed());
    EXPECT_EQ(saved.DataSource(), "veltro2");
    EXPECT_TRUE(forms::forms::get<::veltro::dlgProgress>().Unload());
    forms::DestroyAllForms();
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

// The sample linkage run, then a linkage of the database opened through the File menu and run twice in the
// same session, the first time logged on with a user ID and a password, the second with neither: each
// database run's report names no data file, and each connects with its own logon alone, not with the values
// of the run before it.
TEST_F(Config0Test, EachDatabaseRunOfASessionRunsOnItsOwnFile1Values) {
    const corvane::testing::TestDatabase& database = corvane::testing::TestDatabase::Get();
    database.Create(".mode csv\n.import '" VELTRO_SAMPLE_DIR "/Data/link_file1.csv' Patients\n");
    RegisterLinkageWindow();
    MatchSetting s;
    ASSERT_FALSE(ReadConfigFile("\\Configuration\\linkage_delimited.cfg", s).failed());
    s.datatype(4);
    s.DataSource(corvane::testing::TestDatabase::kDataSource);
    const std::string databaseLinkage = folder.Path("Configuration/database.cfg");
    ASSERT_TRUE(WriteConfigFile(databaseLinkage, s));
    frmVeltro& main = forms::forms::get<frmVeltro>();
    main.Move(0, 0, 16200, 11400);
    main.Show();
    settle();
    // Opens `path` through the File menu, answers the logon of the database linkage with `user` and
    // `password`, runs it and closes the progress dialog; the lines the run added to log.txt.
    const auto openAndRun = [&](const std::string& path, const QString& user, const QString& password) {
        const auto logSize = fs::exists("log.txt") ? fs::file_size("log.txt") : 0;
        fake.QueueFileName(QString::fromStdString(path));
        if (path == databaseLinkage) {
            forms::testing::WhenShown<frmODBCLogon>([user, password](frmODBCLogon& logon) {
                QTest::keyClicks(logon.txtUID.widget(), user);
                QTest::keyClicks(logon.txtPWD.widget(), password);
                ClickOn(logon.cmdOK);
            });
        }
        forms::testing::ChooseMenu(main, {&main.mnuFile, &main.mnuConfig});
        settle();
        ClickOn(forms::forms::get<config0>().cmdRun);
        ::veltro::dlgProgress& d = forms::forms::get<::veltro::dlgProgress>();
        EXPECT_EQ(d.Caption(), QStringLiteral("Linkage Process is Done"));
        ClickOn(d.cmdclose);
        settle();
        std::ifstream log("log.txt", std::ios::binary);
        log.seekg(static_cast<std::streamoff>(logSize));
        return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    };
    const auto file1Line = [&] {
        std::ifstream report(folder.Path("report/LinkageReport.txt"), std::ios::binary);
        std::string line;
        for (int i = 0; i < 4; ++i) {
            std::getline(report, line);
        }
        return line.substr(0, line.find('\r'));
    };

    openAndRun(folder.Path("Configuration/linkage_delimited.cfg"), {}, {});
    ASSERT_EQ(file1Line(), "File 1 = " + InFolder("\\Data\\link_file1.csv"));
    std::string lines = openAndRun(databaseLinkage, QStringLiteral("reg"), QStringLiteral("pass-1"));
    EXPECT_EQ(file1Line(), "File 1 = ");
    EXPECT_NE(lines.find("\ndata source:VeltroTest\nreg\n********\nPatients\n"), std::string::npos) << lines;
    lines = openAndRun(databaseLinkage, {}, {});
    EXPECT_EQ(file1Line(), "File 1 = ");
    EXPECT_NE(lines.find("\ndata source:VeltroTest\n\n\nPatients\n"), std::string::npos) << lines;
    forms::DestroyAllForms();
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

// A delimited data file named by a connection string, as a File 1 of the database switched to Delimited and
// saved without a file chosen keeps it: Run names it in its message box and in its red text as File 1's box
// shows it, the password masked, and so for File 2; the configuration file keeps it as given.
TEST_F(Config0Test, RunNamesADataFileNamedByAConnectionStringWithItsPasswordMasked) {
    const MessagesThroughTheFake messages;
    RegisterLinkageWindow();
    frmVeltro& main = forms::forms::get<frmVeltro>();
    main.Move(0, 0, 16200, 11400);
    main.Show();
    settle();
    const struct {
        const char* file;
        const char* refusal;
    } cases[] = {
        {"link_file1.csv", "DSN=vt;PWD=******** may not a delimited file or does not exist"},
        {"link_file2.csv", "DSN=vt;PWD=******** may not be a delimited file or does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string text = folder.Read("Configuration/linkage_delimited.cfg");
        const std::string stored = std::string("File Name=\\Data\\") + c.file + "\r\n";
        ASSERT_NE(text.find(stored), std::string::npos);
        text.replace(text.find(stored), stored.size(), "File Name=DSN=vt;PWD=zz9\r\n");
        const std::string path = folder.Write("Configuration/connection.cfg", text);
        fake.Reset();
        fake.QueueFileName(QString::fromStdString(path));
        forms::testing::ChooseMenu(main, {&main.mnuFile, &main.mnuConfig});
        settle();
        config0& w = forms::forms::get<config0>();
        fake.QueueMsgBox(forms::vbOK);
        ClickOn(w.cmdRun);
        settle();
        EXPECT_FALSE(forms::forms::isLoaded<::veltro::dlgProgress>());
        EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("DSN=vt;PWD=******** is not found!")});
        EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
        EXPECT_EQ(w.txtstatus.Text(), QString::fromLatin1(c.refusal));
        EXPECT_NE(folder.Read("Configuration/connection.cfg").find("File Name=DSN=vt;PWD=zz9\r\n"),
                  std::string::npos);
    }
    forms::DestroyAllForms();
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

// A File 1 of the database switched to a delimited file and saved without a file chosen keeps the data
// source as its file name: reopened, the window shows it with its password masked, and stands for it.
TEST_F(Config0Test, File1sBoxMasksAPasswordWhateverFile1sType) {
    config0& w = OpenDatabaseLinkage();
    forms::testing::Pick(w.ComboDataType1, QStringLiteral("Delimited"));
    EXPECT_EQ(w.txtdatasetname.Text(), QStringLiteral("vt;PWD=********"));
    const std::string saved = SaveLinkageAs();
    EXPECT_NE(saved.find("=vt;PWD=zz9\r\n"), std::string::npos) << saved;
    frmVeltro& main = forms::forms::get<frmVeltro>();
    fake.QueueFileName(QString::fromStdString(folder.Path("Configuration/saved_as.cfg")));
    forms::testing::ChooseMenu(main, {&main.mnuFile, &main.mnuConfig});
    settle();
    config0& again = forms::forms::get<config0>();
    EXPECT_EQ(gMatchSetting->datatype(), 3);
    EXPECT_EQ(again.txtdatasetname.Text(), QStringLiteral("vt;PWD=********"));
    EXPECT_NE(SaveLinkageAs().find("=vt;PWD=zz9\r\n"), std::string::npos);
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

TEST_F(Config0Test, AnUnreadableItemListIsReportedAfterThePrompt) {
    folder.Write("VeclarV9.csv", "A,a,Shown A,W,1,1,0,\nB,b,Shown B,W,x,1,0,\n");
    gMatchSetting->TabardUser(1);
    gMatchSetting->datatype(4);
    config0& w = forms::forms::get<config0>();
    EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
    EXPECT_FALSE(w.txtstatus.Text().isEmpty());
    EXPECT_GE(w.cmbfldlist.ListCount(), 1);
    EXPECT_EQ(w.cmbfldlist.List(0), QStringLiteral("Shown A"));
}

// ---- Name-frequency source ----

TEST_F(Config0Test, NameSourceDialog) {
    struct Case {
        int namefreq, fileType;
        bool userOption;
        std::vector<std::string> actions; // "o1"/"o2" select, "pN" choose file N, "fN=x" type, "ok", "cancel"
        // After load: option 1, option 2, File1, File3, sourceText
        bool opt1, opt2;
        const char *file1, *file3;
        // After the action: stored kind, first, last, names path, namefreq, box text (nullptr: not called)
        int kind;
        const char *first, *lastPath, *names;
        int freq;
        const char* box;
    } cases[] = {
        {2, 0, true, {"cancel"}, false, false, "", "", 0, "f", "l", "n", 2, nullptr},
        {4, 1, true, {"ok"}, false, true, "", "n", 1, "f", "l", "n", 4, "src"},
        {0, 0, true, {"ok"}, false, false, "", "", 1, "f", "l", "", 4, ""},
        {4, 0, true, {"f2=", "ok"}, true, false, "f", "", 0, "f", "", "n", 4, "src"},
        {4, 0, false, {"p3", "ok"}, false, false, "", "", 1, "f", "l", "/c.csv", 4, ""},
        {4, 0, true, {"p1", "p3", "cancel"}, true, false, "f", "", 0, "f", "l", "n", 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.namefreq << " " << c.actions.front());
        MatchSetting& s = *(gMatchSetting = std::make_shared<MatchSetting>());
        s.namefreq(static_cast<std::int16_t>(c.namefreq));
        s.nameFileType(static_cast<std::int16_t>(c.fileType));
        s.firstNamePath("f");
        s.lastNamePath("l");
        s.NamePath("n");
        s.NameSource("src");
        const char* box = nullptr;
        std::string boxText;
        DLGNameDesp::SetOpener(c.userOption, [&](const std::string& t) {
            boxText = t;
            box = "set";
        });
        DLGNameDesp& d = forms::forms::get<DLGNameDesp>();
        EXPECT_EQ(d.Option1.Value(), c.opt1);
        EXPECT_EQ(d.Option2.Value(), c.opt2);
        EXPECT_EQ(d.File1.Text().toStdString(), c.file1);
        EXPECT_EQ(d.File3.Text().toStdString(), c.file3);
        EXPECT_EQ(d.File1.BackColor(), 0xC0E0FFL);
        for (const std::string& a : c.actions) {
            if (a == "ok") {
                d.cmdOK_Click();
            } else if (a == "cancel") {
                d.CancelButton_Click();
            } else if (a[0] == 'p') {
                fake.QueueFileName(QStringLiteral("/c.csv"));
                a[1] == '1' ? d.Command1_Click() : d.Command3_Click();
            } else if (a == "f2=") {
                d.File2.setText(QString());
            }
        }
        EXPECT_FALSE(forms::forms::isLoaded<DLGNameDesp>());
        EXPECT_EQ(s.nameFileType(), c.kind);
        EXPECT_EQ(s.firstNamePath(), c.first);
        EXPECT_EQ(s.lastNamePath(), c.lastPath);
        EXPECT_EQ(s.NamePath(), c.names);
        EXPECT_EQ(s.namefreq(), c.freq);
        if (c.box) {
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(boxText, c.box);
            EXPECT_EQ(s.NameSource(), c.box);
        } else {
            EXPECT_EQ(box, nullptr);
            EXPECT_EQ(s.NameSource(), "src");
        }
    }
    EXPECT_EQ(fake.FileDialogs().back().DialogTitle, QStringLiteral("Open Data File"));
}

// A name table chosen in the name-frequency source dialog that is no regular file is named at once, and its
// box keeps what it held: the run would read nothing from it.
TEST_F(Config0Test, NameSourceDialogNamesAChoiceThatIsNoRegularFile) {
    const MessagesThroughTheFake messages;
    const test_support::NotRegularFiles files(folder.Path("Data"));
    DLGNameDesp::SetOpener(false, nullptr);
    DLGNameDesp& d = forms::forms::get<DLGNameDesp>();
    d.Show();
    settle();
    for (auto [button, box] :
         {std::pair{&d.Command1, &d.File1}, {&d.Command2, &d.File2}, {&d.Command3, &d.File3}}) {
        for (const auto& kind : files.Kinds()) {
            SCOPED_TRACE(button->Name().toStdString() + " chose " + kind.name);
            fake.Reset();
            fake.QueueFileName(QString::fromStdString(kind.path));
            fake.QueueMsgBox(forms::vbOK);
            QTest::mouseClick(button->widget(), Qt::LeftButton);
            settle();
            ASSERT_EQ(fake.MessageBoxes().size(), 1U);
            EXPECT_EQ(fake.MessageBoxes()[0].text, QString::fromStdString(test_support::NotAFile(kind)));
            EXPECT_EQ(box->Text(), QString());
        }
    }
}

// ---- Screens ----

class ScreensLinkage : public Config0Test {
protected:
    static QString ScreenPath(const char* name) {
        const QString dir = QStringLiteral(VELTRO_SCREENS_DIR);
        EXPECT_TRUE(QDir().mkpath(dir));
        return dir + QLatin1Char('/') + QLatin1String(name);
    }
    // Every shown control lies inside the window with room to be read.
    static void ExpectNothingClipped(forms::Form& f) {
        QWidget* client = f.clientWidget();
        for (forms::Control* c : f.Controls()) {
            if (!c->hasGeometry() || !c->widget()->isVisible())
                continue;
            SCOPED_TRACE(c->Name().toStdString());
            const QRect r(c->widget()->mapTo(client, QPoint(0, 0)), c->widget()->size());
            EXPECT_TRUE(client->rect().contains(r))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        }
    }
    // The overlay's left, top and width are the cell's on screen.
    static void ExpectCovers(forms::Control& overlay, FlexGrid& grid) {
        SCOPED_TRACE(overlay.Name().toStdString());
        const QRect cell = grid.cellRectPixels(grid.Row(), grid.Col());
        const QPoint at = grid.widget()->mapTo(overlay.widget()->parentWidget(), cell.topLeft());
        const QRect o = overlay.widget()->geometry();
        EXPECT_NEAR(o.left(), at.x(), 1);
        EXPECT_NEAR(o.top(), at.y(), 1);
        EXPECT_NEAR(o.width(), cell.width(), 1);
        EXPECT_GE(o.height(), cell.height() - 1);
    }
};

TEST_F(ScreensLinkage, WindowWithTheMethodListOverTheBirthDateRow) {
    config0& w = ShowSample();
    frmVeltro& main = forms::forms::get<frmVeltro>();
    ClickCell(w, w.gridLink, 4, 4);
    ASSERT_EQ(Cell(w.gridLink, 4, 2), "BIRTHDATE");
    settle();
    ExpectCovers(w.cmbMethod, w.gridLink);
    EXPECT_EQ(w.gridMis.Cols(), 2);
    EXPECT_EQ(w.gridmis0.Cols(), 2);
    ExpectNothingClipped(w);
    EXPECT_NEAR(w.Width(), forms::PixelsToTwipsX(main.area()->viewport()->width()), 15);
    EXPECT_TRUE(forms::SaveScreenshot(main, ScreenPath("config0.png")));
    // The missing-value editor over the month cell; the method list has lost the focus to it.
    w.gridMis.setRow(1);
    w.gridMis.setCol(1);
    w.gridMis_Click();
    settle();
    ExpectCovers(w.txtgrid, w.gridMis);
    EXPECT_EQ(w.gridMis.Row(), 1);
    // The date-format list over the narrow format cell shows its longest format whole.
    w.gridMis.setRow(3);
    w.gridMis.setCol(1);
    w.gridMis_Click();
    settle();
    ASSERT_TRUE(w.Combofmt.Visible());
    test_support::ExpectListShowsItsEntries(w.Combofmt);
    ExpectNothingClipped(w);
    EXPECT_TRUE(forms::SaveScreenshot(w, ScreenPath("config0_date_format.png")));
}

// The sample's File 1 logged on to the database: the box shows the data source name.
TEST_F(ScreensLinkage, WindowWithFile1FromTheDatabase) {
    RegisterLinkageWindow();
    frmVeltro& main = forms::forms::get<frmVeltro>();
    main.Move(0, 0, 16200, 11400);
    main.Show();
    settle();
    config0& w = LoadSample("linkage_delimited.cfg", [](MatchSetting& s) { s.TabardUser(1); });
    w.Show();
    settle();
    LogOnFile1(w, QString::fromLatin1(corvane::testing::TestDatabase::kDataSource));
    settle();
    EXPECT_EQ(w.ComboDataType1.Text(), QStringLiteral("Tabard"));
    EXPECT_EQ(w.txtdatasetname.Text(), QStringLiteral("VeltroTest"));
    ExpectNothingClipped(w);
    EXPECT_TRUE(forms::SaveScreenshot(main, ScreenPath("config0_database.png")));
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
}

// The File 2 item list open over row 2 of the matching grid, typed into: within its row, its text readable.
TEST_F(ScreensLinkage, ItemListTypedIntoOverTheFile2Cell) {
    config0& w = ShowSample();
    w.frameWidget()->activateWindow();
    settle();
    forms::testing::ClickWhereCellIs(w.gridLink, 1, 3);
    forms::testing::ClickWhereCellIs(w.gridLink, 2, 3);
    settle();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("STR"));
    settle();
    test_support::ExpectCoversCell(w.cmbfldlist0, w.gridLink, 2, 3);
    EXPECT_EQ(w.cmbfldlist0.Text(), QStringLiteral("STR"));
    ExpectNothingClipped(w);
    EXPECT_TRUE(forms::SaveScreenshot(forms::forms::get<frmVeltro>(), ScreenPath("config0_item_typed.png")));
}

// After Save: File 2's zip typed into the ZIP row, the report path pasted in double quotes shown as saved,
// without them, and the missing value typed with blanks around it shown without them.
// A linkage written in Latin-1 opened through the File menu: its names, paths and missing value shown by
// their characters.
TEST_F(ScreensLinkage, Latin1ConfigurationOpened) {
    config0& w = OpenThroughTheMenu(WriteLatin1Linkage(folder, "PR\xC9NOM"));
    forms::testing::ClickWhereCellIs(w.gridLink, 2, 2);
    settle();
    forms::testing::ClickWhereCellIs(w.gridLink, 1, 2);
    settle();
    EXPECT_EQ(w.gridMis.TextMatrix(0, 0), QStringLiteral(u"INCONN\u00C9"));
    ExpectNothingClipped(w);
    EXPECT_TRUE(forms::SaveScreenshot(forms::forms::get<frmVeltro>(), ScreenPath("config0_latin1.png")));
}

TEST_F(ScreensLinkage, TypedItemReportPathAndMissingValueAfterSave) {
    config0& w = ShowSample([](MatchSetting& s) {
        s.dataItems0(s.dataItems0() + ",zip");
        s.fldSeqNums0(s.fldSeqNums0() + ",15");
    });
    w.frameWidget()->activateWindow();
    settle();
    test_support::EditCell(w, {"gridLink", 7, 3, "cmbfldlist0", "zip", "zip"}, forms::testing::LeaveBy::Tab,
                           w.txtcutoffval);
    forms::testing::TypeOver(
        w.reportName, QStringLiteral("\"%1\"").arg(QString::fromStdString(folder.Path("report/pasted.txt"))));
    forms::testing::ClickWhereCellIs(w.gridLink, 1, 2);
    settle();
    ClickOn(w.cmdadd);
    settle();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("  99 "));
    w.configFile.setText(QString::fromStdString(folder.Path("pasted.cfg")));
    ClickOn(w.cmdApply);
    settle();
    EXPECT_EQ(w.reportName.Text().toStdString(), folder.Path("report/pasted.txt"));
    EXPECT_EQ(w.gridMis.TextMatrix(0, 0), QStringLiteral("99"));
    ExpectNothingClipped(w);
    EXPECT_TRUE(forms::SaveScreenshot(forms::forms::get<frmVeltro>(), ScreenPath("config0_typed_saved.png")));
}

TEST_F(ScreensLinkage, NameSourceDialog) {
    gMatchSetting->namefreq(4);
    gMatchSetting->firstNamePath("/names/first.csv");
    gMatchSetting->lastNamePath("/names/last.csv");
    gMatchSetting->NameSource("Registry names 2020");
    DLGNameDesp::SetOpener(true, nullptr);
    DLGNameDesp& d = forms::forms::get<DLGNameDesp>();
    d.Show();
    settle();
    ExpectNothingClipped(d);
    EXPECT_TRUE(forms::SaveScreenshot(d, ScreenPath("DLGNameDesp.png")));
}

} // namespace
} // namespace veltro

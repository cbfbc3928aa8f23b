// Linkages and deduplications set up in the windows as a registrar does it, run, and reviewed: the linkage
// of two fixed-width files, one layout typed into the layout editor, with its fixed-width exports; the
// deduplication of a delimited file with its export by Set ID; the deduplication of a database table
// reached through ODBC; and the data source the logon dialog stores wherever the registrar moves the
// keyboard.
#include "tests/e2e/support/scenario.h"
#include "tests/e2e/unattended_run.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <string>
#include <vector>

namespace veltro::e2e {
namespace {

namespace fs = std::filesystem;

// Checks that the program ended well and did every step of its script.
void ExpectDone(const RunOutcome& r) {
    EXPECT_EQ(r.status, 0) << r.standardError.toStdString();
    EXPECT_TRUE(r.done()) << r.log.toStdString();
}

// Runs the scenario's script and checks that every step was done.
void RunScript(Scenario& s, const std::string& script) {
    ExpectDone(s.RunScriptFile(script));
}

// Runs a script (a file of the scripts' folder, or the text of one) that reaches the database, with the
// program's `arguments`. The driver manager loads and unloads its installer library around each connection,
// and that library leaks of itself: once unloaded its leaks carry no library name that a suppression could
// match. The program's own leaks are checked by the other scenarios.
RunOutcome RunDatabaseScript(Scenario& s, const std::string& script, const QString& text = {},
                             const QStringList& arguments = {}) {
    const QByteArray leaks = qgetenv("LSAN_OPTIONS");
    qputenv("LSAN_OPTIONS", "detect_leaks=0");
    RunOutcome r = text.isEmpty() ? s.RunScriptFile(script, arguments) : s.Run(text, arguments);
    if (leaks.isNull())
        qunsetenv("LSAN_OPTIONS");
    else
        qputenv("LSAN_OPTIONS", leaks);
    return r;
}

// Compares each file the run left in the program folder with its golden file of the same name.
void ExpectProgramFiles(const Scenario& s, const QStringList& files) {
    EXPECT_EQ(s.ProgramFolderFiles(), files);
    for (const QString& file : files) {
        // The engine's log under a name the repository's ignore rules let through.
        const bool log = file == QLatin1String("log.txt");
        s.ExpectGolden(s.ReadLeft(s.Program() / file.toStdString(), log ? kDurations : kClock),
                       log ? "engine_log.txt" : fs::path(file.toStdString()).filename().string());
    }
}

// Both files fixed width: File 1's layout typed row by row and saved beside the data, File 2's opened from
// its file; fields and methods picked in the grids; Save As; Run; five pairs of the review marked, four of
// them true; the true matches exported fixed width twice: File 1's records with File 2's addresses and
// diagnosis dates, and File 2's records as read.
TEST(WindowRuns, FixedWidthLinkageReviewedAndExportedFixedWidth) {
    Scenario s("linkage_fixed_width");
    s.InstallNameTables();
    RunScript(s, "linkage_fixed_width");
    s.ExpectGolden(s.ReadLeft(s.Data() / "file1_layout.txt"), "file1_layout.txt");
    // OK of File 2's import dialog writes the layout it opened back unchanged.
    EXPECT_EQ(s.ReadLeft(s.Data() / "link_file2_layout.txt"),
              s.ReadLeft(fs::path(VELTRO_SAMPLE_DIR) / "Data" / "link_file2_layout.txt"));
    ExpectProgramFiles(s, {"Configuration/linkage_fixed.cfg", "Options.ini", "export/addresses.txt",
                           "export/file2_matches.txt", "log.txt", "report/LinkageReport.txt",
                           "report/workingview.default", "veltro.his"});
}

// A delimited file deduplicated: fields picked, Save As, Run, three pairs of the review marked true, and the
// deduplicated file exported with its Set IDs.
TEST(WindowRuns, DeduplicationReviewedAndExportedBySetId) {
    Scenario s("deduplication");
    s.InstallNameTables();
    RunScript(s, "deduplication");
    // The export holds the three pairs marked true, with the Set IDs computed for the export; the options
    // file keeps the export's choice of statuses.
    ExpectProgramFiles(s,
                       {"Configuration/deduplication.cfg", "Options.ini", "export/dedup_sets.txt", "log.txt",
                        "report/LinkageReport.txt", "report/workingview.default", "veltro.his"});
}

// The sample's deduplication file as the Patients table of a SQLite database, a data source of the driver
// manager set up for this process and handed down to the program, with the diagnosis dates in medicalsum:
// the logon dialog answered by typing, a user ID and a date it refuses mended there, the fields picked, Save
// As, Run of the patients diagnosed in a range and the review of the report.
TEST(WindowRuns, DatabaseDeduplicationThroughTheLogonDialog) {
    const corvane::testing::TestDatabase& database = corvane::testing::TestDatabase::Get();
    database.Create(".mode csv\n.import '" VELTRO_SAMPLE_DIR "/Data/dedup.csv' Patients\n"
                    "alter table Patients add column PATIENTID text;\n"
                    "update Patients set PATIENTID = ID;\n"
                    "create table medicalsum as select ID as patientid, DXDATE as dxdate from Patients;\n");
    ASSERT_EQ(database.Query("select count(*) from Patients;"), "3000\n");
    Scenario s("database_deduplication");
    s.InstallNameTables();
    ExpectDone(RunDatabaseScript(s, "database_deduplication"));
    ExpectProgramFiles(s, {"Configuration/database.cfg", "Options.ini", "log.txt", "report/LinkageReport.txt",
                           "report/workingview.default", "veltro.his"});
}

// A data source typed as a connection string with a password, which the driver manager knows under that very
// name: the configuration window shows it masked, the run reaches it (so the window hands over the data
// source typed, not the masked text), and neither the windows (the script checks their texts), the message
// boxes nor log.txt show the password.
TEST(WindowRuns, DatabaseDeduplicationKeepsADataSourcesPasswordOffTheScreenAndOutOfTheLog) {
    const corvane::testing::TestDatabase& database = corvane::testing::TestDatabase::Get();
    database.AddDataSource("vt;PWD=zz9");
    database.Create(".mode csv\n.import '" VELTRO_SAMPLE_DIR "/Data/dedup.csv' Patients\n");
    Scenario s("database_password");
    s.InstallNameTables();
    const RunOutcome r = RunDatabaseScript(s, "database_password");
    ExpectDone(r);
    const QString log = s.ReadLeft(s.Program() / "log.txt");
    EXPECT_TRUE(log.contains(QStringLiteral("\ndata source:vt;PWD=********\n"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("zz9"))) << log.toStdString();
    // The automation log repeats each step of the script, the typing included; what the program showed
    // (message boxes, dialogs) is on the other lines.
    for (const QString& line : r.log.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("step "))) {
            EXPECT_FALSE(line.contains(QStringLiteral("zz9"))) << line.toStdString();
        }
    }
}

// A linkage and a deduplication of the database started unattended, as a registrar's job starts them, the
// logon answered at the display and Run clicked. File 1 is a table whose rows fail from row 1,001 of 3,000 on
// (a view whose last name raises an integer overflow there): whether the driver steps through its rows (the
// fetch of row 1,001 fails) or runs the data query whole (it fails), the run ends with status 2 and a message
// that names the database read, and writes no report.
TEST(WindowRuns, AnUnattendedDatabaseRunWhoseReadFailsMidwayEndsWithStatus2) {
    const corvane::testing::TestDatabase& database = corvane::testing::TestDatabase::Get();
    const char* stepping = database.SteppingDataSource();
    database.Create(
        ".mode csv\n.import '" VELTRO_SAMPLE_DIR "/Data/link_file1.csv' People\n"
        "create view Patients as select ID, case when rowid > 1000 then abs(-9223372036854775808) "
        "else LASTNAME end as LASTNAME, FIRSTNAME, MIDDLENAME, SEX, BIRTHDATE, BIRTHDATE_MDY, SSN, "
        "STREET, CITY, ZIP, RACE, DXDATE, TRUEKEY from People;\n");
    const struct {
        const char* sample;
        const char* window;
        const char* dataSource;
        const char* where;
    } cases[] = {
        {"linkage_delimited.cfg", "config0", stepping,
         "record 1001 of 3000 (table Patients, fetching the row)"},
        {"linkage_delimited.cfg", "config0", "VeltroTest",
         "record 1 of 3000 (table Patients, running the query)"},
        {"deduplication.cfg", "config1", stepping, "record 1001 of 3000 (table Patients, fetching the row)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.dataSource);
        Scenario s("database_read_failure");
        InstallSample(s);
        const std::filesystem::path configuration =
            ChangedSample(s, "database.cfg",
                          {{"[Data Type]\r\nData Source Type=3\r\nTabard Database=No\r\n",
                            "[Data Type]\r\nData Source Type=4\r\nTabard Database=Yes\r\n[Tabard "
                            "Database]\r\nData Source=" +
                                QByteArray(c.dataSource) + "\r\n"}},
                          c.sample);
        const RunOutcome r = RunDatabaseScript(s, {},
                                               QStringLiteral(R"(wait frmODBCLogon
type frmODBCLogon txtUID registrar
type frmODBCLogon txtPWD pass-1234
click frmODBCLogon cmdOK
wait %1
answer msgbox vbOK
click %1 cmdRun
)")
                                                   .arg(QString::fromLatin1(c.window)),
                                               {QString::fromStdString(configuration.string())});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.status, 2) << r.standardError.toStdString() << r.log.toStdString();
        const QString why =
            QStringLiteral("database read failed at %1: SQLSTATE HY000: [SQLite]integer overflow (1)")
                .arg(QString::fromLatin1(c.where));
        EXPECT_TRUE(r.log.contains(QStringLiteral("text=\"The %1; see log.txt in %2.\" -> vbOK")
                                       .arg(why, QString::fromStdString(s.Program().string()))))
            << r.log.toStdString();
        const QString log = s.ReadLeft(s.Program() / "log.txt");
        EXPECT_TRUE(log.contains(QStringLiteral("\n") + why + QStringLiteral("\n"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("pass-1234")));
        EXPECT_EQ(s.ProgramFolderFiles().filter(QRegularExpression(QStringLiteral("^report/"))),
                  QStringList());
    }
}

// The lines of a file that begin with one of `keys`, as their bytes, without their line breaks.
std::vector<std::string> LinesOf(const fs::path& file, const std::vector<QByteArray>& keys) {
    QFile f(QString::fromStdString(file.string()));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    std::vector<std::string> lines;
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (std::any_of(keys.begin(), keys.end(),
                        [&](const QByteArray& key) { return line.startsWith(key); }))
            lines.push_back(line.toStdString());
    }
    return lines;
}

// The pick lists of the sample's deduplication and linkage, worked by keys as a registrar does under the
// display: each starts from the value its cell shows, not from the entry last chosen in another row. Down and
// Up in the closed list choose the entry after and before it; Alt+Down opens the list on it, and Enter,
// which the display sends to the open list, keeps it. Each configuration is saved as it then stands.
TEST(WindowRuns, EveryPickListStartsFromTheValueItsCellShows) {
    const struct {
        const char* configuration;
        QString steps;
        std::vector<std::string> saved;
    } runs[] = {
        {"deduplication.cfg",
         QStringLiteral("wait config1\n"
                        "gridclick config1 GridBlk 1 3\n"
                        "keys config1 cmbSoundex {DOWN}\n"
                        "expect cell config1 GridBlk 1 3 NYSIIS\n"
                        "gridclick config1 gridLink 7 3\n"
                        "keys config1 cmbMethod {UP}\n"
                        "expect cell config1 gridLink 7 3 Value-specific\n"
                        "select config1 cmbMethod Generic ID\n"
                        "gridclick config1 gridLink 6 3\n"
                        "keys config1 cmbMethod %{DOWN}{ENTER}\n"
                        "expect cell config1 gridLink 6 3 Exact\n"),
         {"Phonetic System=NYSIIS,", "Partial Match Values=W,J,M,D,S,E,I"}},
        {"linkage_delimited.cfg",
         QStringLiteral("wait config0\n"
                        "gridclick config0 gridLink 7 4\n"
                        "select config0 cmbMethod Generic ID\n"
                        "gridclick config0 gridLink 7 3\n"
                        "select config0 cmbfldlist0 RACE\n"
                        "gridclick config0 gridLink 6 4\n"
                        "keys config0 cmbMethod %{DOWN}{ENTER}\n"
                        "expect cell config0 gridLink 6 4 Exact\n"
                        "gridclick config0 gridLink 6 3\n"
                        "keys config0 cmbfldlist0 %{DOWN}{ENTER}\n"
                        "expect cell config0 gridLink 6 3 SEX\n"
                        "keys config0 cmbfldlist0 {DOWN}\n"
                        "expect cell config0 gridLink 6 3 SSN\n"),
         {"Partial Match Values=W,J,M,D,S,E,I"}},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.configuration);
        Scenario s("pick_lists");
        InstallSample(s);
        ExpectDone(s.Run(QStringLiteral("wait frmVeltro\n"
                                        "answer file ${PROGRAM}/Configuration/%1\n"
                                        "menu frmVeltro mnuConfig\n"
                                        "%2"
                                        "answer file ${PROGRAM}/Configuration/keys.cfg\n"
                                        "menu frmVeltro mnuSaveConfigAs\n"
                                        "quit\n")
                             .arg(QString::fromLatin1(r.configuration), r.steps)));
        const std::vector<std::string> saved = LinesOf(s.Program() / "Configuration" / "keys.cfg",
                                                       {"Phonetic System=", "Partial Match Values="});
        for (const std::string& line : r.saved) {
            EXPECT_NE(std::find(saved.begin(), saved.end(), line), saved.end()) << line;
        }
    }
}

// An open pick list of the deduplication window closes as the system's combo box closes it, with the keys
// the display sends to it: Alt+Up takes the method highlighted and writes it, as Enter does; Escape changes
// nothing; Enter with no entry highlighted (a blank new row's item) keeps the cell empty. The configuration
// is saved as it then stands.
TEST(WindowRuns, AnOpenPickListClosesAsTheSystemsComboBoxDoes) {
    Scenario s("open_pick_lists");
    InstallSample(s);
    ExpectDone(s.Run(QStringLiteral("wait frmVeltro\n"
                                    "answer file ${PROGRAM}/Configuration/deduplication.cfg\n"
                                    "menu frmVeltro mnuConfig\n"
                                    "wait config1\n"
                                    "gridclick config1 gridLink 6 3\n"
                                    "keys config1 cmbMethod %{DOWN}{DOWN}%{UP}\n"
                                    "expect cell config1 gridLink 6 3 Generic String\n"
                                    "gridclick config1 GridBlk 1 3\n"
                                    "keys config1 cmbSoundex %{DOWN}{DOWN}{ESC}\n"
                                    "expect cell config1 GridBlk 1 3 Soundex\n"
                                    "gridclick config1 gridLink 8 2\n"
                                    "keys config1 cmbfldlist %{DOWN}{ENTER}\n"
                                    "expect text config1 cmbfldlist\n"
                                    "expect cell config1 gridLink 8 2\n"
                                    "answer file ${PROGRAM}/Configuration/keys.cfg\n"
                                    "menu frmVeltro mnuSaveConfigAs\n"
                                    "quit\n")));
    EXPECT_EQ(
        LinesOf(s.Program() / "Configuration" / "keys.cfg", {"Phonetic System=", "Partial Match Values="}),
        (std::vector<std::string>{"Phonetic System=Soundex,", "Partial Match Values=W,J,M,D,S,G,Z"}));
}

// The drop-down lists of the sample linkage's window, each opened by a click and closed by a key the display
// sends to the open list, as the editable boxes' lists close: F4, Alt+Up and Tab (as Enter) choose the entry
// highlighted, and the window takes the choice (a data type, saved; a date format written into its cell);
// Tab and Shift+Tab then move the focus on; Escape changes nothing. One start of the program a key, so that
// each key that fails shows.
TEST(WindowRuns, TheLinkageWindowsDropDownListsCloseAsTheEditableBoxesListsDo) {
    const struct {
        const char* what;
        QString steps;
        std::vector<std::string> saved; // the data types saved, where the run saves
    } runs[] = {
        {"File 1's data type: Escape, then Enter",
         QStringLiteral("click config0 ComboDataType1\n"
                        "keys config0 ComboDataType1 {UP}{ESC}\n"
                        "expect text config0 ComboDataType1 Delimited\n"
                        "click config0 ComboDataType1\n"
                        "keys config0 ComboDataType1 {UP}{ENTER}\n"
                        "expect text config0 ComboDataType1 Fixed Width\n"),
         {}},
        {"File 1's data type: F4",
         QStringLiteral("click config0 ComboDataType1\n"
                        "keys config0 ComboDataType1 {UP}{F4}\n"
                        "expect text config0 ComboDataType1 Fixed Width\n"
                        "answer file ${PROGRAM}/Configuration/keys.cfg\n"
                        "menu frmVeltro mnuSaveConfigAs\n"),
         {"Data Source Type=2", "Data Source Type=3"}},
        {"File 1's data type: Alt+Up",
         QStringLiteral("click config0 ComboDataType1\n"
                        "keys config0 ComboDataType1 {UP}%{UP}\n"
                        "expect text config0 ComboDataType1 Fixed Width\n"),
         {}},
        {"File 1's data type: Tab",
         QStringLiteral("click config0 ComboDataType1\n"
                        "keys config0 ComboDataType1 {UP}{TAB}\n"
                        "expect text config0 ComboDataType1 Fixed Width\n"
                        "expect focus config0 txtdatasetname\n"),
         {}},
        {"File 2's data type: F4",
         QStringLiteral("click config0 ComboDataType2\n"
                        "keys config0 ComboDataType2 {UP}{F4}\n"
                        "expect text config0 ComboDataType2 Fixed Width\n"
                        "answer file ${PROGRAM}/Configuration/keys.cfg\n"
                        "menu frmVeltro mnuSaveConfigAs\n"),
         {"Data Source Type=3", "Data Source Type=2"}},
        {"File 1's date format: F4",
         QStringLiteral("gridclick config0 gridLink 4 0\n"
                        "gridclick config0 gridMis 3 1\n"
                        "click config0 Combofmt\n"
                        "keys config0 Combofmt {UP}{F4}\n"
                        "expect cell config0 gridMis 3 1 MMDDYYYY\n"
                        "expect cell config0 gridLink 4 9 ;;;MMDDYYYY\n"),
         {}},
        {"File 2's date format: Shift+Tab",
         QStringLiteral("gridclick config0 gridLink 4 0\n"
                        "gridclick config0 gridmis0 3 1\n"
                        "click config0 Combofmt0\n"
                        "keys config0 Combofmt0 {UP}+{TAB}\n"
                        "expect cell config0 gridmis0 3 1 MMDDYYYY\n"
                        "expect cell config0 gridLink 4 19 ;;;MMDDYYYY\n"
                        "expect focus config0 gridmis0\n"),
         {}},
    };
    Scenario s("drop_down_lists");
    InstallSample(s);
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        ExpectDone(s.Run(QStringLiteral("wait frmVeltro\n"
                                        "answer file ${PROGRAM}/Configuration/linkage_delimited.cfg\n"
                                        "menu frmVeltro mnuConfig\n"
                                        "wait config0\n"
                                        "%1"
                                        "quit\n")
                             .arg(r.steps)));
        if (!r.saved.empty()) {
            EXPECT_EQ(LinesOf(s.Program() / "Configuration" / "keys.cfg", {"Data Source Type="}), r.saved);
        }
    }
}

// A start of the program: what it is for, and its steps from the main window on.
struct Steps {
    const char* what;
    QString steps;
};

// Runs each in a start of the program of its own, which then quits.
void RunEach(Scenario& s, const std::vector<Steps>& runs) {
    for (const Steps& r : runs) {
        SCOPED_TRACE(r.what);
        ExpectDone(s.Run(QStringLiteral("wait frmVeltro\n%1quit\n").arg(r.steps)));
    }
}

// The steps that open the review of the report in the program folder as far as its field choice.
QString OpenTheFieldChoice() {
    return QStringLiteral("answer file ${PROGRAM}/report/LinkageReport.txt\n"
                          "menu frmVeltro viewNew\n"
                          "wait DlgImport\n");
}

// The same, then on to the review and its Find.
QString OpenFind() {
    return OpenTheFieldChoice() + QStringLiteral("click DlgImport cmdok\n"
                                                 "wait Report\n"
                                                 "menu Report subFind\n"
                                                 "wait DlgFind\n");
}

// The other drop-down lists, each opened by a click and closed by a key the display sends to the open list:
// the deduplication window's date format, the delimited import's column names, the review's field choice
// and its Find. A key that closes the list takes the entry highlighted, as the editable boxes' lists do, and
// the window takes the choice; Escape changes nothing and closes no dialog.
TEST(WindowRuns, TheOtherDropDownListsCloseAsTheEditableBoxesListsDo) {
    Scenario s("drop_down_lists");
    InstallSample(s, 400);
    ASSERT_EQ(RunUnattended(s, "program/Configuration/linkage_delimited.cfg", 120000, s.Root()).status, 0);
    const std::vector<Steps> runs = {
        {"the deduplication window's date format: Alt+Up, then Escape",
         QStringLiteral("answer file ${PROGRAM}/Configuration/deduplication.cfg\n"
                        "menu frmVeltro mnuConfig\n"
                        "wait config1\n"
                        "gridclick config1 gridLink 4 0\n"
                        "gridclick config1 gridMis 3 1\n"
                        "click config1 Combofmt\n"
                        "keys config1 Combofmt {UP}%{UP}\n"
                        "expect cell config1 gridMis 3 1 MMDDYYYY\n"
                        "click config1 Combofmt\n"
                        "keys config1 Combofmt {DOWN}{ESC}\n"
                        "expect cell config1 gridLink 4 9 ;;;MMDDYYYY\n")},
        {"the delimited import's column names: F4, then Escape",
         QStringLiteral("menu frmVeltro mnuLink\n"
                        "wait config0\n"
                        "select config0 ComboDataType1 Delimited\n"
                        "answer file ${PROGRAM}/Data/link_file1.csv\n"
                        "click config0 cmdopendataset\n"
                        "wait Importer\n"
                        "click Importer optcomma\n"
                        "click Importer opt1strow\n"
                        "click Importer cmdApply\n"
                        "gridclick Importer MSFlexGrid1 0 1\n"
                        "click Importer Combo1\n"
                        "keys Importer Combo1 {DOWN}{F4}\n"
                        "expect cell Importer MSFlexGrid1 0 1 FIRSTNAME\n"
                        "click Importer Combo1\n"
                        "keys Importer Combo1 {UP}{ESC}\n"
                        "expect cell Importer MSFlexGrid1 0 1 FIRSTNAME\n"
                        "click Importer cmdcancel\n"
                        "waitgone Importer\n")},
        {"the review's field choice: F4 in File 1's list, Escape in File 2's",
         OpenTheFieldChoice() + QStringLiteral("gridclick DlgImport MSFlexGrid1 1 2\n"
                                               "click DlgImport cmbfldlist\n"
                                               "keys DlgImport cmbfldlist {DOWN}{F4}\n"
                                               "expect cell DlgImport MSFlexGrid1 1 2 BIRTHDATE_MDY\n"
                                               "gridclick DlgImport MSFlexGrid1 1 5\n"
                                               "click DlgImport cmbfldlist0\n"
                                               "keys DlgImport cmbfldlist0 {DOWN}{ESC}\n"
                                               "expect cell DlgImport MSFlexGrid1 1 5\n"
                                               "click DlgImport cmdcancel\n"
                                               "waitgone DlgImport\n")},
        {"the review's Find: Alt+Down, then Escape",
         OpenFind() + QStringLiteral("click DlgFind Combo1\n"
                                     "keys DlgFind Combo1 {DOWN}%{DOWN}\n"
                                     "expect text DlgFind Combo1 Record #\n"
                                     "click DlgFind Combo1\n"
                                     "keys DlgFind Combo1 {DOWN}{ESC}\n"
                                     "expect text DlgFind Combo1 Record #\n"
                                     "click DlgFind CancelButton\n"
                                     "waitgone DlgFind\n")},
    };
    RunEach(s, runs);
}

// A drop-down list that shows no entry, opened by a click, draws none highlighted, and a key the display
// sends to the open list closes it choosing nothing: the review's Find keeps "in Column" empty whichever key
// closes it (Tab and Shift+Tab moving on, no key pressing Find Next), and the review's field choice leaves
// its pair cell empty. Down then highlights the first entry, and Enter chooses it. The list shows on the
// screen what it takes: no entry highlighted until Down.
TEST(WindowRuns, ADropDownListThatShowsNoEntryOpensWithNoneHighlighted) {
    Scenario s("drop_down_lists_unchosen");
    InstallSample(s, 400);
    ASSERT_EQ(RunUnattended(s, "program/Configuration/linkage_delimited.cfg", 120000, s.Root()).status, 0);
    // The keys that close Find's list, each after a click opened it, and where the keyboard goes.
    const struct {
        const char* keys;
        const char* focus;
    } closing[] = {{"{TAB}", "opUp"},           {"+{TAB}", "Text1"},   {"{F4}", "Combo1"},
                   {"%{UP}", "Combo1"},         {"%{DOWN}", "Combo1"}, {"{ENTER}", "Combo1"},
                   {"{KEYPADENTER}", "Combo1"}, {"{ESC}", "Combo1"}};
    QString find;
    for (const auto& c : closing) {
        find += QStringLiteral("click DlgFind Combo1\n"
                               "expect highlighted DlgFind Combo1\n"
                               "keys DlgFind Combo1 %1\n"
                               "expect text DlgFind Combo1\n"
                               "expect focus DlgFind %2\n")
                    .arg(QString::fromLatin1(c.keys), QString::fromLatin1(c.focus));
    }
    const std::vector<Steps> runs = {
        {"the review's Find",
         // Find Next enabled: a key that reached it would say "Cannot find", unanswered.
         OpenFind() + QStringLiteral("type DlgFind Text1 no such value\n") + find +
             QStringLiteral("click DlgFind Combo1\n"
                            "keys DlgFind Combo1 {DOWN}\n"
                            "expect highlighted DlgFind Combo1 Record #\n"
                            "keys DlgFind Combo1 {ENTER}\n"
                            "expect text DlgFind Combo1 Record #\n"
                            "click DlgFind CancelButton\n"
                            "waitgone DlgFind\n")},
        {"the review's field choice",
         OpenTheFieldChoice() + QStringLiteral("gridclick DlgImport MSFlexGrid1 1 2\n"
                                               "click DlgImport cmbfldlist\n"
                                               "expect highlighted DlgImport cmbfldlist\n"
                                               "keys DlgImport cmbfldlist {TAB}\n"
                                               "expect cell DlgImport MSFlexGrid1 1 2\n"
                                               "gridclick DlgImport MSFlexGrid1 1 2\n"
                                               "click DlgImport cmbfldlist\n"
                                               "keys DlgImport cmbfldlist {F4}\n"
                                               "expect cell DlgImport MSFlexGrid1 1 2\n"
                                               "click DlgImport cmbfldlist\n"
                                               "keys DlgImport cmbfldlist {DOWN}\n"
                                               "expect highlighted DlgImport cmbfldlist BIRTHDATE_MDY\n"
                                               "keys DlgImport cmbfldlist {ENTER}\n"
                                               "expect cell DlgImport MSFlexGrid1 1 2 BIRTHDATE_MDY\n"
                                               "click DlgImport cmdcancel\n"
                                               "waitgone DlgImport\n")},
    };
    RunEach(s, runs);
}

// Alt+Up on the sample linkage's closed data type list opens the list on the type it shows, as Alt+Down
// does, choosing nothing: Escape closes it, and File 1 keeps its type and its pick list of the delimited
// file's items.
TEST(WindowRuns, AltUpOpensAClosedDropDownList) {
    Scenario s("drop_down_alt_up");
    InstallSample(s);
    ExpectDone(s.Run(QStringLiteral("wait frmVeltro\n"
                                    "answer file ${PROGRAM}/Configuration/linkage_delimited.cfg\n"
                                    "menu frmVeltro mnuConfig\n"
                                    "wait config0\n"
                                    "keys config0 ComboDataType1 %{UP}\n"
                                    "expect highlighted config0 ComboDataType1 Delimited\n"
                                    "keys config0 ComboDataType1 {ESC}\n"
                                    "expect text config0 ComboDataType1 Delimited\n"
                                    "keys config0 ComboDataType1 %{DOWN}\n"
                                    "expect highlighted config0 ComboDataType1 Delimited\n"
                                    "keys config0 ComboDataType1 {ESC}\n"
                                    "expect text config0 ComboDataType1 Delimited\n"
                                    "gridclick config0 gridLink 1 2\n"
                                    "select config0 cmbfldlist LASTNAME\n"
                                    "expect cell config0 gridLink 1 2 LASTNAME\n"
                                    "answer file ${PROGRAM}/Configuration/keys.cfg\n"
                                    "menu frmVeltro mnuSaveConfigAs\n"
                                    "quit\n")));
    EXPECT_EQ(LinesOf(s.Program() / "Configuration" / "keys.cfg", {"Data Source Type="}),
              (std::vector<std::string>{"Data Source Type=3", "Data Source Type=3"}));
}

// A database configuration opened in the main window shows the logon dialog, whose box shows the
// configuration's data source while the keyboard is in it; the registrar leaves the box as a registrar does
// (a click on OK, Tab, Enter) or chooses an entry of the list with the mouse, clicks OK and saves the
// configuration. The box stands for the data source it shows, byte for byte, however the keyboard left it,
// not for the first entry of the list that shows the same text (the driver manager lists a name written on
// Windows in Latin-1 and its UTF-8 spelling as two data sources); an entry chosen stands for its own bytes.
// The list starts from the name the box shows: Down chooses the name after it, and Alt+Down opens the list
// on it, so that Enter, sent to the open list, keeps it; after another name was chosen, the text the dialog
// opened with typed back stands for its own data source. The last configuration is run, and reads the
// database of its own data source, not that of the entry listed first under the same text. One start of the
// program takes every case in turn.
TEST(WindowRuns, TheLogonDialogKeepsTheDataSourceItShowsWhereverTheKeyboardGoes) {
    // Two names that show alike, in Latin-1 and in UTF-8, and the name behind a byte-order mark.
    const std::string montrealLatin1 = "Montr\xE9"
                                       "al";
    const std::string montreal = "Montr\xC3\xA9"
                                 "al";
    const std::string quebecLatin1 = "Qu\xE9"
                                     "bec";
    const std::string quebec = "Qu\xC3\xA9"
                               "bec";
    const std::string markedVt = "\xEF\xBB\xBFvt";
    const corvane::testing::TestDatabase& database = corvane::testing::TestDatabase::Get();
    const std::string patients = ".mode csv\n.import '" VELTRO_SAMPLE_DIR "/Data/dedup.csv' Patients\n";
    database.Create(patients);
    // Listed in this order after the test database, Montréal in Latin-1 first, on a database of its own.
    database.AddDatabase(montrealLatin1, patients + "delete from Patients where rowid > 500;\n");
    database.AddDatabase(montreal, patients);
    database.AddDataSource(quebec);
    database.AddDataSource("vt");
    const struct {
        const char* what;
        std::string configured;
        // What the registrar does in the dialog before OK.
        QString steps;
        std::string stored;
    } cases[] = {
        {"Latin-1, its UTF-8 spelling listed", quebecLatin1, {}, quebecLatin1},
        {"a byte-order mark in front, the name without it listed", markedVt, {}, markedVt},
        {"Enter in the box", markedVt, QStringLiteral("keys frmODBCLogon cboDSNList {ENTER}\n"), markedVt},
        {"the second entry that shows it chosen", "VeltroTest",
         QStringLiteral("selectnth frmODBCLogon cboDSNList 2 %1\n").arg(QString::fromStdString(montreal)),
         montreal},
        {"Tab out of the box", montreal, QStringLiteral("keys frmODBCLogon cboDSNList {TAB}\n"), montreal},
        // The list starts from the name shown, listed after Montréal in Latin-1 and in UTF-8, then vt.
        {"Down", quebec, QStringLiteral("keys frmODBCLogon cboDSNList {DOWN}\n"), "vt"},
        {"Alt+Down, Enter", quebec, QStringLiteral("keys frmODBCLogon cboDSNList %{DOWN}{ENTER}\n"), quebec},
        {"Alt+Down, Escape", quebec, QStringLiteral("keys frmODBCLogon cboDSNList %{DOWN}{ESC}\n"), quebec},
        {"Alt+Down, Enter on the UTF-8 spelling, listed second", montreal,
         QStringLiteral("keys frmODBCLogon cboDSNList %{DOWN}{ENTER}\n"), montreal},
        // After another name was chosen, the text opened typed back stands for the data source it opened
        // with, not for the first entry that shows it.
        {"another chosen, the text opened typed back, Tab", montreal,
         QStringLiteral("select frmODBCLogon cboDSNList Qu\u00E9bec\n"
                        "type frmODBCLogon cboDSNList Montr\u00E9al\n"
                        "keys frmODBCLogon cboDSNList {TAB}\n"),
         montreal},
        {"another chosen, the text opened typed back, OK", montreal,
         QStringLiteral("select frmODBCLogon cboDSNList Qu\u00E9bec\n"
                        "type frmODBCLogon cboDSNList Montr\u00E9al\n"),
         montreal},
        // The open list closes as the system's combo box closes it: on a name no entry begins with, Enter
        // and Alt+Up keep the text, and the keys go on into the box; F4 and Tab take the name highlighted,
        // and Tab moves on to the user box.
        {"not listed: Alt+Down, Enter", "Zeta",
         QStringLiteral("keys frmODBCLogon cboDSNList %{DOWN}{ENTER}{END}x\n"), "Zetax"},
        {"not listed: Alt+Down, Alt+Up", "Zeta",
         QStringLiteral("keys frmODBCLogon cboDSNList %{DOWN}%{UP}{END}x\n"), "Zetax"},
        {"Alt+Down, Down, F4", quebec, QStringLiteral("keys frmODBCLogon cboDSNList %{DOWN}{DOWN}{F4}\n"),
         "vt"},
        {"Alt+Down, Down, Tab", quebec,
         QStringLiteral("keys frmODBCLogon cboDSNList %{DOWN}{DOWN}{TAB}\n"
                        "keys frmODBCLogon - admin\n"
                        "expect text frmODBCLogon txtUID admin\n"),
         "vt"},
        // Run after Save As.
        {"UTF-8, listed second", montreal, {}, montreal},
    };
    Scenario s("logon_focus");
    InstallSample(s);
    QString script = QStringLiteral("wait frmVeltro\n");
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        ChangedSample(s, qPrintable(QStringLiteral("opened%1.cfg").arg(n)),
                      {{"[Data Type]\r\nData Source Type=3\r\nTabard Database=No\r\n",
                        "[Data Type]\r\nData Source Type=4\r\nTabard Database=Yes\r\n[Tabard "
                        "Database]\r\nData Source=" +
                            QByteArray::fromStdString(c.configured) + "\r\n"}},
                      "deduplication.cfg");
        script += QStringLiteral("answer file ${PROGRAM}/Configuration/opened%1.cfg\n"
                                 "menu frmVeltro mnuConfig\n"
                                 "wait frmODBCLogon\n"
                                 "%2"
                                 "click frmODBCLogon cmdOK\n"
                                 "wait config1\n"
                                 "answer file ${PROGRAM}/Configuration/saved%1.cfg\n"
                                 "menu frmVeltro mnuSaveConfigAs\n")
                      .arg(n)
                      .arg(c.steps);
    }
    script += QStringLiteral("click config1 cmdRun\n"
                             "wait dlgProgress\n"
                             "waittext dlgProgress cmdcancel Conduct Manual Review Now\n"
                             "click dlgProgress cmdclose\n"
                             "waitgone dlgProgress\n"
                             "quit\n");
    ExpectDone(RunDatabaseScript(s, {}, script));
    n = 0;
    for (const auto& c : cases) {
        const fs::path saved = s.Program() / "Configuration" / ("saved" + std::to_string(++n) + ".cfg");
        EXPECT_EQ(LinesOf(saved, {"Data Source="}), std::vector<std::string>{"Data Source=" + c.stored})
            << c.what;
    }
    // The run names the data source it reached in its log, and the rows it read there.
    EXPECT_EQ(LinesOf(s.Program() / "log.txt", {"data source:", "# of records="}),
              (std::vector<std::string>{"data source:" + montreal, "# of records=3000"}));
}

// `key` `times` times, for a SendKeys text.
QString Times(const char* key, int times) {
    return QString::fromLatin1(key).repeated(times);
}

// `count` characters selected from `at` (Home first) and cut with the display's keys.
QString CutAt(int at, int count) {
    return QStringLiteral("{HOME}") + Times("{RIGHT}", at) + Times("+{RIGHT}", count) + QStringLiteral("^x");
}

// The logon box of a database configuration edited with the display's keys and clipboard: masks cut and
// pasted within the box, put back or moved across each other, stand for their own passwords wherever they
// now stand, an empty password's too; all of it copied and pasted over itself and a key undone leave the
// box telling each mask; a mask moved under a key of another name is refused with a message that names the
// keys, and the text shown typed back keeps the data source. Each configuration is saved as it then stands.
TEST(WindowRuns, TheLogonBoxTellsEachMaskThroughTheDisplaysClipboard) {
    // All of it copied and pasted over itself, a key typed at the end and undone.
    const QString undone = QStringLiteral("^a^c^v{END}y^z");
    const QString blanks = QStringLiteral("{HOME}") + Times("{RIGHT}", 19) +
                           QStringLiteral("+{RIGHT};{HOME}") + Times("{RIGHT}", 47) +
                           QStringLiteral("+{RIGHT};");
    const struct {
        const char* what;
        const char* dataSource;
        // The settings' password, where there is one.
        const char* password;
        QString keys;
        // The data source stored; where OK refuses, the message and the text shown, typed back.
        const char* stored;
        const char* refused = nullptr;
        const char* shown = nullptr;
    } cases[] = {
        {"an empty password's mask cut and pasted back", "DSN=vt;PWD=a1;PWD=", nullptr,
         CutAt(6, 13) + CutAt(11, 8) + QStringLiteral("^v"), "DSN=vt;PWD="},
        {"masks moved across each other", "DSN=vt;pwd=a1;PWD=b2", nullptr,
         CutAt(11, 8) + QStringLiteral("^v") + CutAt(19, 13) + QStringLiteral("{HOME}") +
             Times("{RIGHT}", 6) + QStringLiteral("^v"),
         "DSN=vt;PWD=b2;pwd=a1"},
        {"the first mask moved to the end", "DSN=vt;PWD=a1;UID=u;PWD=b2", nullptr,
         CutAt(6, 13) + QStringLiteral("{END}^v"), "DSN=vt;UID=u;PWD=b2;PWD=a1"},
        {"one mask put back, the other typed over", "DSN=vt;PWD=a1;PWD={b2}x", nullptr,
         CutAt(24, 8) + QStringLiteral("^v{HOME}") + Times("{RIGHT}", 11) + Times("+{RIGHT}", 8) +
             QStringLiteral("n0"),
         "DSN=vt;PWD=n0;PWD={b2}x"},
        {"all of it pasted over itself and undone, the blanks made ';'",
         "DSN=vt;PWD={Qk;77} UID=admin;PASSWORD={Zz;88} X=1", nullptr, undone + blanks,
         "DSN=vt;PWD={Qk;77};UID=admin;PASSWORD={Zz;88};X=1"},
        {"the settings' password within UID moved over PWD's mask", "DSN=vt;UID=s9;PWD=a1", "s9",
         CutAt(11, 8) + QStringLiteral("{HOME}") + Times("{RIGHT}", 16) + Times("+{RIGHT}", 8) +
             QStringLiteral("^v"),
         "DSN=vt;UID=s9;PWD=a1",
         "The DSN box shows ******** under PWD, but those stars stand for the logon password, which it "
         "showed "
         "within the value of UID. Please type the password of PWD in place of the stars.",
         "DSN=vt;UID=********;PWD=********"},
        {"all of it pasted over itself and undone, PASSWORD's mask moved where PWD's was deleted",
         "DSN=vt;PWD={Qk;77} UID=admin;PASSWORD={Zz;88} X=1", nullptr,
         undone + blanks + QStringLiteral("{HOME}") + Times("{RIGHT}", 11) + Times("+{RIGHT}", 8) +
             QStringLiteral("{DEL}") + CutAt(31, 8) + QStringLiteral("{HOME}") + Times("{RIGHT}", 11) +
             QStringLiteral("^v"),
         "DSN=vt;PWD={Qk;77} UID=admin;PASSWORD={Zz;88} X=1",
         "The DSN box shows ******** under PWD, but those stars stand for the password it showed under "
         "PASSWORD. Please type the password of PWD in place of the stars.",
         "DSN=vt;PWD=******** UID=admin;PASSWORD=******** X=1"},
        {"a text that reads as shown, the second attribute moved after vt", "DSN=vt;PWD=a1;PWD=b2", nullptr,
         CutAt(19, 13) + QStringLiteral("{HOME}") + Times("{RIGHT}", 6) + QStringLiteral("^v"),
         "DSN=vt;PWD=b2;PWD=a1"},
        {"the first attribute deleted and typed again at the end", "DSN=vt;PWD=a1;PWD=", nullptr,
         QStringLiteral("{HOME}") + Times("{RIGHT}", 6) + Times("+{RIGHT}", 13) +
             QStringLiteral("{DEL}{END};PWD=********"),
         "DSN=vt;PWD=a1;PWD=",
         "The data source holds ******** under the second PWD in place of a password. Please type the "
         "password itself into the DSN box, in place of the stars.",
         "DSN=vt;PWD=********;PWD=********"},
        {"pwd's mask copied over PWD's", "DSN=vt;pwd=a1;PWD=b2", nullptr,
         QStringLiteral("{HOME}") + Times("{RIGHT}", 11) + Times("+{RIGHT}", 8) + QStringLiteral("^c{HOME}") +
             Times("{RIGHT}", 24) + Times("+{RIGHT}", 8) + QStringLiteral("^v"),
         "DSN=vt;pwd=a1;PWD=a1"},
        {"stars typed over the masks of keys moved across each other", "DSN=vt;pwd=a1;PWD=b2", nullptr,
         CutAt(19, 13) + QStringLiteral("{HOME}") + Times("{RIGHT}", 6) + QStringLiteral("^v{HOME}") +
             Times("{RIGHT}", 11) + Times("+{RIGHT}", 8) + QStringLiteral("********{HOME}") +
             Times("{RIGHT}", 24) + Times("+{RIGHT}", 8) + QStringLiteral("********"),
         "DSN=vt;PWD=b2;pwd=a1"},
    };
    Scenario s("logon_masks");
    InstallSample(s);
    QString script = QStringLiteral("wait frmVeltro\n");
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        QByteArray section = QByteArrayLiteral("[Data Type]\r\nData Source Type=4\r\nTabard Database=Yes\r\n"
                                               "[Tabard Database]\r\nData Source=") +
                             c.dataSource + "\r\n";
        if (c.password)
            section += QByteArrayLiteral("Password=") + c.password + "\r\n";
        ChangedSample(s, qPrintable(QStringLiteral("masks%1.cfg").arg(n)),
                      {{"[Data Type]\r\nData Source Type=3\r\nTabard Database=No\r\n", section}},
                      "deduplication.cfg");
        script += QStringLiteral("answer file ${PROGRAM}/Configuration/masks%1.cfg\n"
                                 "menu frmVeltro mnuConfig\n"
                                 "wait frmODBCLogon\n"
                                 "keys frmODBCLogon cboDSNList %2\n")
                      .arg(n)
                      .arg(c.keys);
        if (c.refused) {
            script += QStringLiteral("answer msgbox vbOK\n"
                                     "click frmODBCLogon cmdOK\n"
                                     "expect msgbox %1\n"
                                     "type frmODBCLogon cboDSNList %2\n")
                          .arg(QString::fromLatin1(c.refused), QString::fromLatin1(c.shown));
        }
        script += QStringLiteral("click frmODBCLogon cmdOK\n"
                                 "wait config1\n"
                                 "answer file ${PROGRAM}/Configuration/kept%1.cfg\n"
                                 "menu frmVeltro mnuSaveConfigAs\n")
                      .arg(n);
    }
    script += QStringLiteral("quit\n");
    ExpectDone(RunDatabaseScript(s, {}, script));
    n = 0;
    for (const auto& c : cases) {
        const fs::path saved = s.Program() / "Configuration" / ("kept" + std::to_string(++n) + ".cfg");
        EXPECT_EQ(LinesOf(saved, {"Data Source="}),
                  std::vector<std::string>{std::string("Data Source=") + c.stored})
            << c.what;
    }
}

// The review's File 1 box, whose path holds two password keys, edited with the display's keys and
// clipboard: the path is a report's File 1 written by a run, renamed since to what the masks moved across
// each other stand for. Typing the first attribute again at the end is refused, naming the key; the second
// attribute moved before the first reads the renamed file, and the review opens on it.
TEST(WindowRuns, TheFile1BoxReadsTheMasksItMovedInAPathThatReadsAsShown) {
    Scenario s("file1_masks");
    InstallSample(s, 400);
    const fs::path data = s.Program() / "Data";
    fs::copy_file(data / "link_file1.csv", data / "f.csv;PWD=a1;PWD=b2");
    const fs::path configuration = ChangedSample(
        s, "masks.cfg", {{"File Name=\\Data\\link_file1.csv", "File Name=\\Data\\f.csv;PWD=a1;PWD=b2"}});
    const auto run = RunUnattended(s, configuration);
    ASSERT_EQ(run.status, 0) << run.standardError.toStdString();
    fs::rename(data / "f.csv;PWD=a1;PWD=b2", data / "f.csv;PWD=b2;PWD=a1");
    const QString open = QStringLiteral("answer file ${PROGRAM}/report/LinkageReport.txt\n"
                                        "menu frmVeltro viewNew\n"
                                        "wait DlgImport\n");
    ExpectDone(s.Run(
        QStringLiteral("wait frmVeltro\n") + open +
        QStringLiteral("keys DlgImport reclay1 {END}%1%2{DEL}{END};PWD=********\n"
                       "answer msgbox vbOK\n"
                       "click DlgImport cmdok\n"
                       "expect msgbox The data source holds ******** under the second PWD in place of a "
                       "password. Please type the password itself into the File 1 box, in place of the stars.\n"
                       "click DlgImport cmdcancel\n"
                       "waitgone DlgImport\n")
            .arg(Times("{LEFT}", 13), Times("+{LEFT}", 13)) +
        open +
        QStringLiteral("keys DlgImport reclay1 {END}%1^x{END}%2^v\n"
                       "click DlgImport cmdok\n"
                       "wait Report\n"
                       "quit\n")
            .arg(Times("+{LEFT}", 13), Times("{LEFT}", 13))));
}

} // namespace
} // namespace veltro::e2e

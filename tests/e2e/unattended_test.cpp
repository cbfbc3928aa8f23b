// The unattended run as a registrar's scheduled job starts it: `Veltro <configuration>` in an installed
// program folder, with no display at all.
#include "tests/e2e/support/scenario.h"
#include "tests/e2e/unattended_run.h"
#include "tests/support/installed_program.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utility>
#include <vector>

namespace veltro::e2e {
namespace {

namespace fs = std::filesystem;

// Runs `configuration` and checks that the run was refused with `says` alone on standard error, status 2, and
// no report.
void ExpectRefused(const Scenario& s, const fs::path& configuration, const QString& says) {
    const auto p = RunUnattended(s, configuration);
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.standardError, "Veltro: " + says + "\n");
    EXPECT_FALSE(fs::exists(s.Program() / "report" / "LinkageReport.txt"));
}

TEST(Unattended, TheSampleLinkageWritesItsReportAndEnds) {
    Scenario s("scenario5");
    InstallSample(s);

    const auto p = RunUnattended(s, s.Program() / "Configuration" / "linkage_delimited.cfg");
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.standardError, QString());

    // The report, the engine's log and the recent list, and nothing else.
    EXPECT_EQ(s.ProgramFolderFiles(), (QStringList{"log.txt", "report/LinkageReport.txt", "veltro.his"}));
    s.ExpectGolden(s.ReadLeft(s.Program() / "report" / "LinkageReport.txt", kClock), "LinkageReport.txt");
    s.ExpectGolden(s.ReadLeft(s.Program() / "log.txt", kDurations), "engine_log.txt");
    s.ExpectGolden(s.ReadLeft(s.Program() / "veltro.his"), "veltro.his");
}

// A data file that is not there: the run is refused before the engine reads a record, both messages go to
// standard error, and no report is written. The recent list keeps the configuration, and the engine's log
// holds the settings it was handed, as after every refused run.
TEST(Unattended, AMissingDataFileEndsWithItsMessageAndWritesNoReport) {
    Scenario s("scenario5");
    InstallSample(s);
    struct Case {
        const char* file;
        QString says;
    } cases[] = {
        {"link_file1.csv", QStringLiteral("may not a delimited file or does not exist")},
        {"link_file2.csv", QStringLiteral("may not be a delimited file or does not exist")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path missing = ChangedSample(s, "missing.cfg", {{c.file, "missing.csv"}});
        fs::remove(s.Program() / "veltro.his");
        fs::remove(s.Program() / "log.txt");

        const auto p = RunUnattended(s, missing);
        EXPECT_EQ(p.status, 2);
        const QString path =
            QString::fromStdString(s.Program().string()) + QStringLiteral("/Data/missing.csv");
        EXPECT_EQ(p.standardError,
                  "Veltro: " + path + " is not found!\nVeltro: " + path + " " + c.says + "\n");
        EXPECT_EQ(s.ProgramFolderFiles(),
                  (QStringList{"Configuration/missing.cfg", "log.txt", "veltro.his"}));
        EXPECT_EQ(s.ReadLeft(s.Program() / "veltro.his"),
                  "[Configuration File]\r\nFile 4=\r\nFile 3=\r\nFile 2=\r\n"
                  "File 1=<ROOT>/program/Configuration/missing.cfg\r\n");
    }
}

// A fixed-width data file that is not there is named by the checks, as a delimited one is, rather than left
// to the engine, which takes a file it cannot open for an empty one; a file that is there but empty is still
// the engine's to report. Standard error never shows a password a data file's name holds.
TEST(Unattended, AMissingFixedWidthFileIsNamedAndAnEmptyOneReportedEmpty) {
    Scenario s("scenario5");
    InstallSample(s);
    QFile(QString::fromStdString((s.Program() / "Data" / "empty.txt").string())).open(QIODevice::WriteOnly);
    const QString data = QString::fromStdString((s.Program() / "Data").string());
    struct Case {
        const char* file;
        const char* becomes;
        QString says;
    } cases[] = {
        {"link_file1_fixed.txt", "gone.txt", data + "/gone.txt does not exist!"},
        {"link_file2_fixed.txt", "gone.txt", data + "/gone.txt does not exist!"},
        {"link_file2_fixed.txt", "empty.txt",
         QStringLiteral("At least one data file is empty. No reports are produced.")},
        // File 1 named by a connection string, as a database File 1 switched to a file and saved leaves it:
        // named as File 1's box shows it, its password masked.
        {"\\Data\\link_file1_fixed.txt", "DSN=vt;PWD=zz9",
         QStringLiteral("DSN=vt;PWD=******** does not exist!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " as " + c.becomes);
        ExpectRefused(s, ChangedSample(s, "fixed.cfg", {{c.file, c.becomes}}, "linkage_two_fixed_width.cfg"),
                      c.says);
    }
}

// The report `report` (its third line) and the recent list name the run's configuration by `whole`.
void ExpectRecordedWhole(const Scenario& s, const char* report, const std::string& whole) {
    QFile lines(QString::fromStdString((s.Program() / "report" / report).string()));
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    lines.readLine();
    lines.readLine();
    EXPECT_EQ(lines.readLine().toStdString(), whole + "\r\n");
    QFile history(QString::fromStdString((s.Program() / "veltro.his").string()));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_EQ(history.readAll().toStdString(),
              "[Configuration File]\r\nFile 4=\r\nFile 3=\r\nFile 2=\r\nFile 1=" + whole + "\r\n");
}

// The review of the linkage report, opened in the program started in its own folder, finds the run's
// configuration by the report's third line and shows the pairs.
void ExpectReviewFindsTheConfiguration(Scenario& s) {
    const RunOutcome r = s.Run(QStringLiteral(R"(wait frmVeltro
answer file ${PROGRAM}/report/LinkageReport.txt
menu frmVeltro viewNew
wait DlgImport
click DlgImport cmdok
wait Report
expect cell Report MSHFlexGrid1 0 5 Record #
quit
)"));
    EXPECT_EQ(r.status, 0) << r.standardError.toStdString();
    EXPECT_TRUE(r.done()) << r.log.toStdString();
}

// Started from another folder with a relative path, the run records its configuration by its whole path: the
// report's third line and the recent list name it wherever Veltro starts next, and the review of the report,
// opened in the program started in its own folder, finds the run's configuration.
TEST(Unattended, ARelativeConfigurationIsRecordedWholeAndItsReportReviewedFromElsewhere) {
    Scenario s("scenario5");
    InstallSample(s, 400);
    const auto p = RunUnattended(s, "program/Configuration/linkage_delimited.cfg", 120000, s.Root());
    ASSERT_EQ(p.status, 0) << p.standardError.toStdString();

    const std::string whole =
        (fs::canonical(s.Program()) / "Configuration" / "linkage_delimited.cfg").string();
    ExpectRecordedWhole(s, "LinkageReport.txt", whole);
    ExpectReviewFindsTheConfiguration(s);
}

// A linkage or deduplication configuration in a folder whose name is no UTF-8 (café in Latin-1), given by
// its whole path and by its name from inside that folder: the run reads it, and the recent list and the
// report's third line keep the path's bytes, by which the review then finds the run's configuration.
TEST(Unattended, AConfigurationInAFolderNamedInLatin1IsKeptByItsBytes) {
    Scenario s("scenario5");
    InstallSample(s, 400);
    const fs::path folder = s.Program() / "caf\xE9";
    fs::create_directories(folder);
    struct Case {
        const char* configuration;
        const char* report;
    } cases[] = {{"linkage_delimited.cfg", "LinkageReport.txt"},
                 {"deduplication.cfg", "DeduplicationReport.txt"}};
    for (const Case& c : cases) {
        fs::copy_file(s.Program() / "Configuration" / c.configuration, folder / c.configuration);
        const std::string whole = (fs::canonical(folder) / c.configuration).string();
        for (const std::string& given : {whole, std::string(c.configuration)}) {
            SCOPED_TRACE(given);
            fs::remove(s.Program() / "veltro.his");
            const auto p = RunUnattended(s, given, 120000, folder);
            ASSERT_EQ(p.status, 0) << p.standardError.toStdString();
            ExpectRecordedWhole(s, c.report, whole);
        }
    }
    ExpectReviewFindsTheConfiguration(s);
}

// The report `file` with the program folder's real path `real` put back as the scenario's name for it, the
// clock and the folder as placeholders. `real` must name the data files on the File 1 and File 2 lines.
QString ReportNamedAsTheScenario(const Scenario& s, const fs::path& file, const fs::path& real) {
    std::ifstream in(file, std::ios::binary);
    std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string data = real.string() + "/Data/link_file";
    EXPECT_NE(report.find("File 1 = " + data + "1.csv\r\n"), std::string::npos) << file;
    EXPECT_NE(report.find("File 2 = " + data + "2.csv\r\n"), std::string::npos) << file;
    for (size_t at = report.find(real.string()); at != std::string::npos; at = report.find(real.string()))
        report.replace(at, real.string().size(), s.Program().string());
    const fs::path named = s.Root() / "named_report.txt";
    std::ofstream(named, std::ios::binary) << report;
    return s.ReadLeft(named, kClock);
}

// The program folder under a folder named in Latin-1 (café): the paths the sample's configuration holds
// relative to it (the data files, the report, the name tables' folder) reach the checks and the engine by
// their bytes, unattended and from the window (File > Open, Run), and both runs write the sample's report.
// The window's Save keeps the folder's bytes in the paths it writes. A missing value INCONN\xC9 of LASTNAME
// runs alike both ways.
TEST(Unattended, AProgramFolderUnderAFolderNamedInLatin1RunsTheSampleAlikeUnattendedAndFromTheWindow) {
    Scenario s("scenario5");
    InstallSample(s);
    // The program's own folder is where its executable really is: the scenario's folder name leads there.
    const fs::path real = s.Root() / "caf\xE9" / "prog";
    fs::create_directories(real.parent_path());
    fs::rename(s.Program(), real);
    fs::create_directory_symlink(real, s.Program());
    ChangedSample(s, "inconnu.cfg",
                  {{"Field Missing Values=,", "Field Missing Values=INCONN\xC9,"},
                   {"Report File=\\Report\\LinkageReport.txt", "Report File=\\Report\\Inconnu.txt"}});

    std::vector<QString> reports;
    for (const char* name : {"linkage_delimited.cfg", "inconnu.cfg"}) {
        const auto p = RunUnattended(s, s.Program() / "Configuration" / name);
        EXPECT_EQ(p.status, 0) << name;
        EXPECT_EQ(p.standardError.toStdString(), "") << name;
    }
    reports.push_back(ReportNamedAsTheScenario(s, real / "report" / "LinkageReport.txt", real));
    reports.push_back(ReportNamedAsTheScenario(s, real / "report" / "Inconnu.txt", real));
    s.ExpectGolden(reports[0], "LinkageReport.txt");

    QString script = QStringLiteral("wait frmVeltro\n");
    for (const char* name : {"linkage_delimited.cfg", "inconnu.cfg"}) {
        script +=
            QStringLiteral("answer file ${PROGRAM}/Configuration/%1\n"
                           "menu frmVeltro mnuConfig\nwait config0\nclick config0 cmdRun\n"
                           "wait dlgProgress\nwaittext dlgProgress cmdcancel Conduct Manual Review Now\n"
                           "click dlgProgress cmdclose\nwaitgone dlgProgress\n")
                .arg(QString::fromLatin1(name));
    }
    const RunOutcome r = s.Run(script + QStringLiteral("quit\n"));
    EXPECT_EQ(r.status, 0) << r.standardError.toStdString();
    EXPECT_TRUE(r.done()) << r.log.toStdString();
    EXPECT_EQ(ReportNamedAsTheScenario(s, real / "report" / "LinkageReport.txt", real), reports[0]);
    EXPECT_EQ(ReportNamedAsTheScenario(s, real / "report" / "Inconnu.txt", real), reports[1]);
    EXPECT_TRUE(reports[1].contains(QStringLiteral("Number of Matched Pairs =    1489\r\n")));
    // Save before the run wrote the data files' paths as the window resolved them: the folder's bytes.
    std::ifstream saved(real / "Configuration" / "inconnu.cfg", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("File Name=" + real.string() + "/Data/link_file2.csv\r\n"), std::string::npos);
    EXPECT_NE(written.find("Field Missing Values=INCONN\xC9,"), std::string::npos);
}

// Hostile settings in a configuration: each is refused by the run's checks with a message naming the key
// and the limit (or, for a data file that is no delimited file, the file), status 2 and no report.
TEST(Unattended, HostileSettingsAreRefusedByTheirKey) {
    Scenario s("scenario5");
    InstallSample(s);
    QByteArray many = "Data Items=X0";
    for (int i = 1; i < 5000; ++i) {
        many += ",X" + QByteArray::number(i);
    }
    const QString columns = QStringLiteral(": a column number must be a whole number from 1 to 601");
    struct Case {
        const char* name;
        std::vector<std::pair<QByteArray, QByteArray>> replace;
        QString says;
    } cases[] = {
        {"column 100000000",
         {{"SeqNums=1,", "SeqNums=100000000,"}},
         "[Fields] SeqNums holds 100000000" + columns},
        {"column 2147483647",
         {{"SeqNums=1,", "SeqNums=2147483647,"}},
         "[Fields] SeqNums holds 2147483647" + columns},
        {"an item more",
         {{"Data Items=ID,LASTNAME,", "Data Items=ID,LAST,NAME,"}},
         QStringLiteral(
             "[Fields] Data Items holds 15 items and [Fields] SeqNums 14 column numbers: each item "
             "needs one")},
        {"delimiter 0",
         {{"Delimiter=44\r\nStart Row Number=2\r\n[Fields]",
           "Delimiter=0\r\nStart Row Number=2\r\n[Fields]"}},
         QStringLiteral(
             "[NAACCR Delimited File] Delimiter holds 0: a delimiter must be a character code from 1 to "
             "255, not 10 or 13")},
        {"m abc",
         {{"Use User Defined M_prob=No", "Use User Defined M_prob=Yes"},
          {"M Weights=0.97,", "M Weights=abc,"}},
         QStringLiteral(
             "[Matching Fields] M Weights holds abc for LASTNAME: an m-probability must be a number "
             "from 0 to 1")},
        {"5,000 matching fields",
         {{"[Matching Fields]\r\nData Items=LASTNAME,FIRSTNAME,MIDDLENAME,BIRTHDATE,SSN,SEX,ZIP",
           "[Matching Fields]\r\n" + many},
          {"[Client Matching Fields]\r\nData Items=LASTNAME,FIRSTNAME,MIDDLENAME,BIRTHDATE,SSN,SEX,ZIP",
           "[Client Matching Fields]\r\n" + many}},
         QStringLiteral("A maximum of  15 variables are allowed for linking")},
        // The window holds a row a File 1 item: File 2's further items have none, as in the window's Run.
        {"5,000 File 2 matching fields",
         {{"[Client Matching Fields]\r\nData Items=LASTNAME,FIRSTNAME,MIDDLENAME,BIRTHDATE,SSN,SEX,ZIP",
           "[Client Matching Fields]\r\n" + many}},
         QStringLiteral("X0 is not a data item of File 2")},
        {"File 1 /dev/zero",
         {{"File Name=\\Data\\link_file1.csv", "File Name=/dev/zero"}},
         QStringLiteral("/dev/zero is a device, not a data file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(s, ChangedSample(s, "hostile.cfg", c.replace), c.says);
    }
}

// A report whose name is as long as the file system allows (the temporary file beside it could not take
// the whole name) is written like any other.
TEST(Unattended, AReportWithAVeryLongNameIsWritten) {
    Scenario s("scenario5");
    InstallSample(s);
    const QByteArray name = QByteArray(246, 'L') + ".txt";
    const fs::path configuration = ChangedSample(
        s, "long.cfg", {{"Report File=\\Report\\LinkageReport.txt", "Report File=\\Report\\" + name}});

    const auto p = RunUnattended(s, configuration);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.standardError, QString());
    EXPECT_EQ(s.ProgramFolderFiles(), (QStringList{"Configuration/long.cfg", "log.txt",
                                                   "report/" + QString::fromLatin1(name), "veltro.his"}));
    // The report of the sample, but for the configuration's name that it holds.
    s.ExpectGolden(s.ReadLeft(s.Program() / "report" / name.toStdString(), kClock)
                       .replace(QStringLiteral("/long.cfg"), QStringLiteral("/linkage_delimited.cfg")),
                   "LinkageReport.txt");
}

// A data file that is no regular file is refused by name before anything opens it (a named pipe would make
// the open wait for a writer for ever), whatever the file's type and whichever file it is; a delimited file
// whose first line is longer than a data file's line is refused saying so.
TEST(Unattended, ADataFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
    Scenario s("scenario5");
    InstallSample(s);
    ASSERT_EQ(::mkfifo((s.Program() / "Data" / "pipe.csv").c_str(), 0600), 0);
    QFile longLine(QString::fromStdString((s.Program() / "Data" / "long.csv").string()));
    ASSERT_TRUE(longLine.open(QIODevice::WriteOnly));
    longLine.write(QByteArray((1 << 20) + 1, 'x') + "\n1,2\n");
    longLine.close();
    const QString data = QString::fromStdString((s.Program() / "Data").string());
    const QString pipe = QStringLiteral(" is a named pipe, not a data file");
    struct Case {
        const char* configuration;
        const char* file;
        const char* becomes;
        QString says;
    } cases[] = {
        {"linkage_delimited.cfg", "link_file1.csv", "pipe.csv", data + "/pipe.csv" + pipe},
        {"linkage_delimited.cfg", "link_file2.csv", "pipe.csv", data + "/pipe.csv" + pipe},
        {"linkage_fixed_width.cfg", "link_file1_fixed.txt", "pipe.csv", data + "/pipe.csv" + pipe},
        {"deduplication.cfg", "dedup.csv", "pipe.csv", data + "/pipe.csv" + pipe},
        {"linkage_delimited.cfg", "\\link_file1.csv", "", data + " is a folder, not a data file"},
        {"linkage_delimited.cfg", "link_file1.csv", "long.csv",
         data + "/long.csv may not a delimited file or does not exist: one of its first lines is longer "
                "than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.configuration) + " " + c.file + " as " + c.becomes);
        const fs::path changed = ChangedSample(s, "changed.cfg", {{c.file, c.becomes}}, c.configuration);

        const auto p = RunUnattended(s, changed, 30000);
        EXPECT_EQ(p.status, 2);
        EXPECT_EQ(p.standardError, "Veltro: " + c.says + "\n");
        EXPECT_FALSE(fs::exists(s.Program() / "report" / "LinkageReport.txt"));
        EXPECT_FALSE(fs::exists(s.Program() / "report" / "DeduplicationReport.txt"));
    }
    EXPECT_TRUE(fs::is_fifo(s.Program() / "Data" / "pipe.csv"));
}

// A name table in the program folder that is a link to a file that never ends, or a data file of gigabytes
// put in its place (sparse here): the run stops reading it at the bound, takes it as a table that is not
// there, names it and why in its log and finishes, instead of filling the memory until it fails naming
// nothing.
TEST(Unattended, ANameTableFarTooLargeIsLeftOutNamingItInTheLog) {
    Scenario s("scenario5");
    InstallSample(s);
    struct Case {
        const char* configuration;
        std::vector<std::pair<QByteArray, QByteArray>> replace;
        const char* table;
        const char* what;
        bool endless; // a link to a file that never ends, else a sparse file just over the bound
    } cases[] = {
        {"linkage_delimited.cfg", {}, "nicknamesMap.txt", "nickname table", true},
        {"deduplication.cfg", {}, "nicknamesMap.txt", "nickname table", false},
        {"linkage_delimited.cfg",
         {{"Name Frequency File=0", "Name Frequency File=2"}},
         "1990CensusSurname.txt",
         "name table",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.configuration) + " " + c.table);
        s.InstallNameTables();
        const fs::path table = s.Program() / c.table;
        fs::remove(table);
        if (c.endless) {
            fs::create_symlink("/proc/self/pagemap", table);
        } else {
            QFile(QString::fromStdString(table.string())).open(QIODevice::WriteOnly);
            fs::resize_file(table, (std::uintmax_t{256} << 20) + 1);
        }
        const fs::path changed = ChangedSample(s, "tables.cfg", c.replace, c.configuration);

        // A run takes about ten seconds alone, and several times that on a loaded machine.
        const auto p = RunUnattended(s, changed, 180000);
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.standardError.toStdString(), "");
        QFile log(QString::fromStdString((s.Program() / "log.txt").string()));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray says = QByteArray("cannot read ") + c.what + ' ' + table.c_str() +
                                ": it holds more than 256 MiB, far more than a " + c.what + '\n';
        EXPECT_TRUE(log.readAll().contains(says));
        fs::remove(table);
        fs::remove(s.Program() / "report" / "LinkageReport.txt");
        fs::remove(s.Program() / "report" / "DeduplicationReport.txt");
    }
}

// A report file named by a named pipe, a socket or a device node (as root: a copy of /dev/null's numbers) is
// never replaced by a file: the run ends with status 2 and a message naming it and saying what it is, and
// the node stays as it was.
TEST(Unattended, AReportFileThatIsNoRegularFileIsLeftAsItIs) {
    Scenario s("scenario5");
    InstallSample(s);
    const fs::path report = s.Program() / "report";
    fs::create_directories(report);
    struct Case {
        const char* configuration;
        const char* reportKey;
        const char* node;
        const char* kind;
    } cases[] = {
        {"linkage_delimited.cfg", "Report File=\\Report\\LinkageReport.txt", "pipe.txt", "a named pipe"},
        {"deduplication.cfg", "Report File=\\Report\\DeduplicationReport.txt", "pipe.txt", "a named pipe"},
        {"linkage_delimited.cfg", "Report File=\\Report\\LinkageReport.txt", "device.txt", "a device"},
    };
    ASSERT_EQ(::mkfifo((report / "pipe.txt").c_str(), 0600), 0);
    if (::mknod((report / "device.txt").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
        ASSERT_EQ(::mkfifo((report / "device.txt").c_str(), 0600), 0); // no device without root
        cases[2].kind = "a named pipe";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.configuration) + " " + c.node);
        const fs::path node = report / c.node;
        struct stat before {};
        ASSERT_EQ(::lstat(node.c_str(), &before), 0);
        const QByteArray key = QByteArray(c.reportKey).left(QByteArray(c.reportKey).indexOf('=') + 1);
        const fs::path changed =
            ChangedSample(s, "node.cfg", {{c.reportKey, key + QByteArray(node.c_str())}}, c.configuration);

        const auto p = RunUnattended(s, changed);
        EXPECT_EQ(p.status, 2);
        EXPECT_EQ(p.standardError.toStdString(),
                  "Veltro: A data or report file could not be read or written: cannot create " +
                      node.string() + ": it is " + c.kind + ", not a regular file; see log.txt in " +
                      s.Program().string() + ".\n");
        struct stat after {};
        ASSERT_EQ(::lstat(node.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
    EXPECT_EQ(s.ProgramFolderFiles().filter(QStringLiteral("report/")), QStringList()); // no file put there
}

} // namespace
} // namespace veltro::e2e

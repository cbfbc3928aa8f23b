// Jobs of every kind run from their windows one after another in one session, as a registrar runs a day's
// work: each run gives what its configuration gives run alone, unattended, whatever ran before it. The engine
// keeps its settings for the process, and a value one configuration sent must never reach the next run.
#include "frontend/configuration/config0.h"
#include "frontend/configuration/config1.h"
#include "frontend/core/config_file.h"
#include "frontend/mainwindow/frm_odbc_logon.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/run/dlg_progress.h"
#include "real_engine.h"
#include "tests/frontend/core/support/temp_folder.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/user_input.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace veltro {
namespace {

namespace fs = std::filesystem;

// Records a file of the sample keeps, so that each of the many runs stays short.
constexpr int kRecords = 1000;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The first `lines` lines of `text`.
std::string FirstLines(const std::string& text, int lines) {
    size_t end = 0;
    for (int i = 0; i < lines && end < text.size(); ++i) {
        end = text.find('\n', end);
        end = end == std::string::npos ? text.size() : end + 1;
    }
    return text.substr(0, end);
}

// `text` with each `from` replaced by its `to`; every `from` must be there.
std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& replace) {
    for (const auto& [from, to] : replace) {
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        for (; at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// A report or a log with what differs from run to run replaced: the clock a report was written at, and the
// durations of the engine's steps.
std::string WithoutClockAndDurations(const std::string& text) {
    static const QRegularExpression clock(
        QStringLiteral("\\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}"));
    static const QRegularExpression duration(QStringLiteral("(?m)^(.*[Tt]ime.*?)[0-9][0-9.e+-]*(\\r?)$"));
    QString t = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    t.replace(clock, QStringLiteral("<CLOCK>"));
    t.replace(duration, QStringLiteral("\\1<SECONDS>\\2"));
    const QByteArray bytes = t.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Where two texts part: the first line that differs, with its number.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    size_t line = 1;
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) {
        line += expected[i] == '\n';
        ++i;
    }
    const auto lineAt = [i](const std::string& text) {
        const size_t begin = text.rfind('\n', i == 0 ? 0 : i - 1);
        const size_t from = begin == std::string::npos || i == 0 ? 0 : begin + 1;
        return text.substr(from, text.find('\n', from) - from);
    };
    return "line " + std::to_string(line) + ": alone \"" + lineAt(expected) + "\", in the session \"" +
           lineAt(actual) + "\"";
}

// An order of `n` jobs in which each job follows every job once, itself included: a de Bruijn sequence of
// order 2 over n symbols, made linear (n * n + 1 runs).
std::vector<int> EveryOrderedPair(int n) {
    std::vector<int> order;
    int a[3] = {0, 0, 0};
    const std::function<void(int, int)> extend = [&](int t, int p) {
        if (t > 2) {
            if (2 % p == 0) {
                order.insert(order.end(), a + 1, a + 1 + p);
            }
            return;
        }
        a[t] = a[t - p];
        extend(t + 1, p);
        for (int j = a[t - p] + 1; j < n; ++j) {
            a[t] = j;
            extend(t + 1, t);
        }
    };
    extend(1, 1);
    order.push_back(order.front());
    return order;
}

// One configuration of the session.
struct Job {
    std::string name;
    bool deduplication = false;
    bool database = false;
    std::string config; // its file's bytes
};

// What a run left: its reports and the lines it added to the engine's log.
struct Outcome {
    std::string report;
    std::string nonmatch;
    std::string log;
};

class SessionRuns : public forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        engineFolder_ = test_support::RegisterEngineOnce("session");
        RegisterLinkageWindow();
        RegisterDeduplicationWindow();
        gMatchSetting = std::make_shared<MatchSetting>();
        InstallProgramFolder();
    }
    void TearDown() override {
        forms::DestroyAllForms();
        SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
        SetConfigWindowGetter(ConfigKind::Deduplication, nullptr);
        FormsTest::TearDown();
    }

    fs::path Program() const { return folder_.Path(""); }
    fs::path Sample() const { return VELTRO_SAMPLE_DIR; }

    // The program, its item list, the sample's data cut to kRecords records, a File 2 without its header
    // line, the census name tables of the sample and death-index tables that differ from them (half the
    // names, other shares), and a database table of File 1.
    void InstallProgramFolder() {
        fs::copy_file(std::string(VELTRO_BIN_DIR) + "/Veltro", Program() / "Veltro");
        fs::copy_file(Sample() / "../programdata/VeclarV9.csv", Program() / "VeclarV9.csv");
        for (const char* sub : {"Data", "Configuration", "report"}) {
            fs::create_directories(Program() / sub);
        }
        for (const char* name : {"link_file1.csv", "link_file2.csv", "dedup.csv"}) {
            WriteFile(Program() / "Data" / name,
                      FirstLines(ReadFile(Sample() / "Data" / name), kRecords + 1));
        }
        for (const char* name : {"link_file1_fixed.txt", "link_file2_fixed.txt"}) {
            WriteFile(Program() / "Data" / name, FirstLines(ReadFile(Sample() / "Data" / name), kRecords));
        }
        for (const char* name : {"link_file1_layout.txt", "link_file2_layout.txt"}) {
            fs::copy_file(Sample() / "Data" / name, Program() / "Data" / name);
        }
        // The file to deduplicate in fixed width, as the sample's layout of File 1 lays it out.
        std::string fixed;
        std::istringstream dedup(ReadFile(Program() / "Data" / "dedup.csv"));
        std::string record;
        std::getline(dedup, record);
        while (std::getline(dedup, record)) {
            std::istringstream values(record);
            std::string value;
            for (const int width : {10, 20, 15, 15, 1, 8, 8, 9, 30, 20, 5, 2, 8, 10}) {
                std::getline(values, value, ',');
                fixed += value.append(static_cast<size_t>(width) - std::min<size_t>(value.size(), width), ' ')
                             .substr(0, static_cast<size_t>(width));
            }
            fixed += "\n";
        }
        WriteFile(Program() / "Data" / "dedup_fixed.txt", fixed);
        const std::string file2 = ReadFile(Program() / "Data" / "link_file2.csv");
        WriteFile(Program() / "Data" / "link_file2_noheader.csv", file2.substr(file2.find('\n') + 1));
        for (const char* name : {"1990Census1stname.txt", "1990CensusSurname.txt", "nicknamesMap.txt"}) {
            fs::copy_file(Sample() / "Names" / name, Program() / name);
        }
        for (const auto& [census, ndi] : {std::pair{"1990Census1stname.txt", "FirstNDI.txt"},
                                          std::pair{"1990CensusSurname.txt", "LastNDI.txt"}}) {
            std::ifstream in(Sample() / "Names" / census);
            std::string other;
            int n = 0;
            for (std::string line; std::getline(in, line);) {
                if (n++ % 2 == 0) {
                    other += line.substr(0, line.find(',')) + ",0." + std::to_string(n % 7 + 1) + "\n";
                }
            }
            WriteFile(Program() / ndi, other);
        }
        corvane::testing::TestDatabase::Get().Create(
            ".mode csv\n.import '" + (Program() / "Data" / "link_file1.csv").string() + "' Patients\n");
    }

    std::string SampleConfig(const char* name) const { return ReadFile(Sample() / "Configuration" / name); }

    // A sample configuration as `job`, its report named after the job.
    Job FromSample(const std::string& name, const char* sample,
                   std::vector<std::pair<std::string, std::string>> replace = {}) const {
        Job job;
        job.name = name;
        std::string config = SampleConfig(sample);
        const size_t key = config.find("Report File=");
        const size_t end = config.find('\r', key);
        replace.emplace_back(config.substr(key, end - key), "Report File=\\Report\\" + name + ".txt");
        job.config = Replaced(config, replace);
        job.deduplication = config.find("Deduplicating=Yes") != std::string::npos;
        return job;
    }

    // The same with File 1 the database table, through the test's data source.
    Job OnTheDatabase(Job job) const {
        const fs::path path = Program() / "Configuration" / (job.name + ".cfg");
        WriteFile(path, job.config);
        MatchSetting s;
        EXPECT_FALSE(ReadConfigFile(path.string(), s).failed());
        s.datatype(4);
        s.DataSource(corvane::testing::TestDatabase::kDataSource);
        EXPECT_TRUE(WriteConfigFile(path.string(), s));
        job.config = ReadFile(path);
        job.database = true;
        return job;
    }

    // A configuration of every kind the windows run.
    std::vector<Job> Jobs() const {
        const std::string matching =
            "[Matching Fields]\r\nData Items=LASTNAME,FIRSTNAME,MIDDLENAME,BIRTHDATE,SSN,"
            "SEX,ZIP\r\n";
        const std::string client = "[Client Matching Fields]\r\nData Items=LASTNAME,FIRSTNAME,MIDDLENAME,"
                                   "BIRTHDATE,SSN,SEX,ZIP\r\n";
        const std::string missing = "Field Missing Values=,,,;;;YYYYMMDD,,,\r\n";
        std::vector<Job> jobs = {
            FromSample("delimited", "linkage_delimited.cfg"),
            FromSample("fixed_file1", "linkage_fixed_width.cfg"),
            FromSample("fixed_files", "linkage_two_fixed_width.cfg"),
            FromSample("file2_no_header", "linkage_delimited.cfg",
                       {{"File Name=\\Data\\link_file2.csv\r\nStart Row Number=2",
                         "File Name=\\Data\\link_file2_noheader.csv\r\nStart Row Number=1"}}),
            OnTheDatabase(FromSample("database", "linkage_delimited.cfg")),
            FromSample("deduplication", "deduplication.cfg"),
            // A fixed-width file whose ID field, CITY, is field 4 of the engine, where the linkages hold the
            // birth date.
            FromSample(
                "deduplication_fixed", "deduplication.cfg",
                {{"Data Source Type=3\r\nTabard", "Data Source Type=2\r\nTabard"},
                 {"[NAACCR Delimited File]\r\nFile Name=\\Data\\dedup.csv\r\nDelimiter=44\r\nStart Row "
                  "Number=2",
                  "[Fixed Width]\r\nFile Name=\\Data\\dedup_fixed.txt\r\nRecord Layout "
                  "File=\\Data\\link_file1_layout.txt"},
                 {"SeqNums=1,2,3,4,5,6,7,8,9,10,11,12,13,14", "SeqNums="},
                 {"Field Start=\r\nField Length=",
                  "Field Start=1,11,31,46,61,62,70,78,87,117,137,142,144,152\r\nField "
                  "Length=10,20,15,15,1,8,8,9,30,20,5,2,8,10"},
                 {"Data Items=LASTNAME,BIRTHDATE\r\nPhonetic System=Soundex,",
                  "Data Items=LASTNAME\r\nPhonetic System=Soundex"},
                 {"Data Items=ID\r\n", "Data Items=CITY\r\n"},
                 {matching + "Partial Match=\r\nValue Match=\r\n" + missing +
                      "Partial Match Values=W,J,M,D,S,E,Z\r\nM Weights=0.97,0.96,0.97,0.96,0.98,0.998,0.95",
                  "[Matching Fields]\r\nData Items=LASTNAME,FIRSTNAME,SSN\r\nPartial Match=\r\nValue "
                  "Match=\r\nField Missing Values=,,\r\nPartial Match Values=W,J,S\r\nM "
                  "Weights=0.97,0.96,0.98"}}),
            OnTheDatabase(FromSample("deduplication_database", "deduplication.cfg")),
            FromSample(
                "lastname_twice", "linkage_delimited.cfg",
                {{matching, "[Matching Fields]\r\nData Items=LASTNAME,FIRSTNAME,MIDDLENAME,BIRTHDATE,SSN,"
                            "SEX,ZIP,LASTNAME\r\n"},
                 {client, "[Client Matching Fields]\r\nData Items=LASTNAME,FIRSTNAME,MIDDLENAME,"
                          "BIRTHDATE,SSN,SEX,ZIP,LASTNAME\r\n"},
                 {missing, "Field Missing Values=,,,;;;YYYYMMDD,,,,\r\n"},
                 {"Partial Match Values=W,J,M,D,S,E,Z", "Partial Match Values=W,J,M,D,S,E,Z,G"},
                 {"M Weights=0.97,0.96,0.97,0.96,0.98,0.998,0.95",
                  "M Weights=0.97,0.96,0.97,0.96,0.98,0.998,0.95,0.95"}}),
            FromSample("names_1", "linkage_delimited.cfg",
                       {{"Name Frequency File=0", "Name Frequency File=1"}}),
            FromSample("names_census", "linkage_delimited.cfg",
                       {{"Name Frequency File=0", "Name Frequency File=2"}}),
            FromSample("names_ndi", "linkage_delimited.cfg",
                       {{"Name Frequency File=0", "Name Frequency File=3"}}),
            FromSample("user_m", "linkage_delimited.cfg",
                       {{"Compute Matching Probabilities=Yes", "Compute Matching Probabilities=No"},
                        {"Use User Defined M_prob=No", "Use User Defined M_prob=Yes"},
                        {"M Weights=0.97,0.96,0.97,0.96,0.98,0.998,0.95",
                         "M Weights=0.9,0.91,0.92,0.93,0.94,0.95,0.96"}}),
            FromSample("missing_values", "linkage_delimited.cfg",
                       {{missing, "Field Missing Values=,,,;;;YYYYMMDD,000000000;999999999,9,99999\r\n"}}),
            FromSample("nonmatches_all_pairs", "linkage_delimited.cfg",
                       {{"IncludeNonMatch=No", "IncludeNonMatch=Yes"},
                        {"IncludeAllpairs=No", "IncludeAllpairs=Yes"}}),
        };
        return jobs;
    }

    fs::path ConfigPath(const Job& job) const { return Program() / "Configuration" / (job.name + ".cfg"); }
    fs::path ReportPath(const Job& job) const { return Program() / "report" / (job.name + ".txt"); }
    fs::path NonmatchPath(const Job& job) const {
        return Program() / "report" / (job.name + "_Nonmatch.txt");
    }

    // The reports `job` left, read and removed: a run that writes none must not be taken for one that did.
    void TakeReports(const Job& job, Outcome& outcome) const {
        outcome.report = WithoutClockAndDurations(ReadFile(ReportPath(job)));
        outcome.nonmatch = WithoutClockAndDurations(ReadFile(NonmatchPath(job)));
        fs::remove(ReportPath(job));
        fs::remove(NonmatchPath(job));
    }

    // Each job run alone by the program, as a scheduled job runs it, all at once: without a display, or for a
    // database on a virtual one, its logon answered and Run clicked.
    std::vector<Outcome> RunEachAlone(const std::vector<Job>& jobs) const {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const Job& job : jobs) {
            processes.push_back(StartAlone(job));
        }
        std::vector<Outcome> outcomes(jobs.size());
        for (size_t i = 0; i < jobs.size(); ++i) {
            std::unique_ptr<QProcess>& p = processes[i];
            EXPECT_TRUE(p->waitForFinished(240000)) << jobs[i].name << " did not end";
            QString errors = QString::fromLocal8Bit(p->readAllStandardError());
            // xvfb-run -a can pick a display number another test takes at the same moment: again then.
            for (int again = 0; again < 2 && errors.contains(QLatin1String("Xvfb failed to start"));
                 ++again) {
                p = StartAlone(jobs[i]);
                EXPECT_TRUE(p->waitForFinished(240000)) << jobs[i].name << " did not end";
                errors = QString::fromLocal8Bit(p->readAllStandardError());
            }
            EXPECT_EQ(p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1, 0)
                << jobs[i].name << ": " << errors.toStdString();
            outcomes[i].log =
                WithoutClockAndDurations(ReadFile(Program() / "alone" / jobs[i].name / "log.txt"));
            TakeReports(jobs[i], outcomes[i]);
            EXPECT_NE(outcomes[i].report.find("Number of"), std::string::npos) << jobs[i].name;
        }
        return outcomes;
    }

    // Starts the program on `job` in a folder of the job's own, where the engine writes its log.
    std::unique_ptr<QProcess> StartAlone(const Job& job) const {
        const fs::path folder = Program() / "alone" / job.name;
        fs::create_directories(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(QString::fromLatin1(name));
        }
        QString program = QString::fromStdString((Program() / "Veltro").string());
        QStringList arguments{QString::fromStdString(ConfigPath(job).string())};
        if (job.database) {
            const char* window = job.deduplication ? "config1" : "config0";
            WriteFile(folder / "script.txt",
                      std::string("wait frmODBCLogon\nclick frmODBCLogon cmdOK\nwait ") + window +
                          "\nclick " + window + " cmdRun\nsleep 60000\n");
            env.insert(QStringLiteral("VELTRO_AUTOMATION_SCRIPT"),
                       QString::fromStdString((folder / "script.txt").string()));
            env.insert(QStringLiteral("VELTRO_AUTOMATION_OUT"), QString::fromStdString(folder.string()));
            // The driver manager's installer library leaks of itself once unloaded.
            env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
            arguments.prepend(program);
            arguments = QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                                    QStringLiteral("-screen 0 1280x1024x24")} +
                        arguments;
            program = QStringLiteral("xvfb-run");
        }
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(QString::fromStdString(folder.string()));
        p->start(program, arguments);
        return p;
    }

    // Opens `job` through File > Open, answers a database's logon with its OK, clicks Run and closes the
    // progress dialog; what the run left.
    Outcome RunFromItsWindow(const Job& job) {
        frmVeltro& main = forms::forms::get<frmVeltro>();
        fake.QueueFileName(QString::fromStdString(ConfigPath(job).string()));
        if (job.database) {
            forms::testing::WhenShown<frmODBCLogon>(
                [](frmODBCLogon& logon) { QTest::mouseClick(logon.cmdOK.widget(), Qt::LeftButton); });
        }
        forms::testing::ChooseMenu(main, {&main.mnuFile, &main.mnuConfig});
        settle();
        const fs::path log = engineFolder_ / "log.txt";
        const auto logStart = fs::exists(log) ? fs::file_size(log) : 0;
        forms::CommandButton& run =
            job.deduplication ? forms::forms::get<config1>().cmdRun : forms::forms::get<config0>().cmdRun;
        QTest::mouseClick(run.widget(), Qt::LeftButton);
        settle();
        Outcome outcome;
        if (!forms::forms::isLoaded<dlgProgress>()) {
            ADD_FAILURE() << job.name << " did not run";
            return outcome;
        }
        dlgProgress& d = forms::forms::get<dlgProgress>();
        EXPECT_EQ(d.Caption(), QStringLiteral("Linkage Process is Done"))
            << d.lblreport.Caption().toStdString();
        QTest::mouseClick(d.cmdclose.widget(), Qt::LeftButton);
        settle();
        // A run that ends in the middle of a line (a deduplication's last one) has the next run's first line
        // begin on a line of its own.
        std::string lines = ReadFile(log).substr(logStart);
        if (logStart > 0 && lines.starts_with('\n')) {
            lines.erase(0, 1);
        }
        outcome.log = WithoutClockAndDurations(lines);
        TakeReports(job, outcome);
        return outcome;
    }

    test_support::TempProgramFolder folder_;
    fs::path engineFolder_;
};

TEST_F(SessionRuns, EachRunFromTheWindowGivesWhatItsConfigurationGivesAlone) {
    const std::vector<Job> jobs = Jobs();
    for (const Job& job : jobs) {
        WriteFile(ConfigPath(job), job.config);
    }
    const std::vector<Outcome> alone = RunEachAlone(jobs);
    ASSERT_FALSE(HasFailure());

    frmVeltro& main = forms::forms::get<frmVeltro>();
    main.Move(0, 0, 16200, 11400);
    main.Show();
    settle();
    const std::vector<int> order = EveryOrderedPair(static_cast<int>(jobs.size()));
    std::set<std::pair<int, int>> followed;
    for (size_t k = 1; k < order.size(); ++k) {
        followed.emplace(order[k - 1], order[k]);
    }
    ASSERT_EQ(followed.size(), jobs.size() * jobs.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const Job& job = jobs[static_cast<size_t>(order[k])];
        const std::string after = k == 0 ? "first" : "after " + jobs[static_cast<size_t>(order[k - 1])].name;
        SCOPED_TRACE(job.name + " " + after);
        const Outcome session = RunFromItsWindow(job);
        const Outcome& expected = alone[static_cast<size_t>(order[k])];
        EXPECT_TRUE(session.report == expected.report)
            << "report, " << FirstDifference(expected.report, session.report);
        EXPECT_TRUE(session.nonmatch == expected.nonmatch)
            << "non-match report, " << FirstDifference(expected.nonmatch, session.nonmatch);
        EXPECT_TRUE(session.log == expected.log) << "log, " << FirstDifference(expected.log, session.log);
        if (HasFailure()) {
            break;
        }
    }
}

} // namespace
} // namespace veltro

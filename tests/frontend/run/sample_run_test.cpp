// The sample configurations handed over to the real engine library, registered in a temporary store, give
// the reports of the engine tests' own hand-over of the same settings.
#include "frontend/core/config_file.h"
#include "frontend/core/text_helpers.h"
#include "frontend/run/dlg_progress.h"
#include "frontend/run/handover.h"
#include "frontend/run/run_start.h"

#include "platform/com/registry.h"
#include "platform/forms/fake_services.h"
#include "platform/forms/screenshot.h"
#include "platform/text/program_paths.h"
#include "support/window_cells.h"
#include "tests/engine/support/engine_config.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/frontend/core/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace veltro {
namespace {

namespace fs = std::filesystem;
using corvane::testing::EngineConfig;
using corvane::testing::LinkFieldSpec;

// The sample's matching rows as the engine receives them: File 1 and File 2 columns, role, method code,
// default m; BIRTHDATE blocks too and has one missing value of blanks.
std::vector<LinkFieldSpec> SampleLinkFields(double u) {
    struct Row {
        const char* name;
        int column, role, method;
        double m;
    };
    // The position of a row matters: BIRTHDATE is picked by its index 3 after the loop, so a row
    // added above it would move the blocking flag and the missing values to another field.
    const Row rows[] = {{"LASTNAME", 2, 2, 2, 0.97},   {"FIRSTNAME", 3, 3, 3, 0.96},
                        {"MIDDLENAME", 4, 5, 6, 0.97}, {"BIRTHDATE", 6, 4, 5, 0.96},
                        {"SSN", 8, 1, 4, 0.98},        {"SEX", 5, 0, 0, 0.998},
                        {"ZIP", 11, 0, 8, 0.95}};
    std::vector<LinkFieldSpec> fields;
    for (const Row& r : rows) {
        LinkFieldSpec l;
        l.field.name = r.name;
        // Both sample files have the same column layout, so one number serves for both sides.
        l.field.seqNum = r.column;
        l.field.seqNum0 = r.column;
        l.field.role = r.role;
        l.method = r.method;
        l.m = r.m;
        // The caller chooses u, and all seven fields share it: 0 for the linkage reference, 0.001
        // for the deduplication one.
        l.u = u;
        fields.push_back(l);
    }
    fields[3].field.blocking = true;
    fields[3].missing = {"        "};
    fields[3].missing0 = {"        "};
    return fields;
}

// One process per test: the library loads once and truncates log.txt in the current folder then.
class SampleRunTest : public ::testing::Test {
protected:
    // The order of the steps matters. The current folder changes before dlopen, because loading
    // the library truncates log.txt there, and the registry variable is set before
    // DllRegisterServer, so that the class is entered in the temporary store and CreateObject
    // finds it there. The checks are EXPECT because the ASSERT macros return from the function,
    // which a constructor does not allow.
    SampleRunTest() {
        const fs::path sample(VELTRO_SAMPLE_DIR);
        fs::copy(sample / "Data", folder_.Path("Data"), fs::copy_options::recursive);
        fs::copy(sample / "Configuration", folder_.Path("Configuration"), fs::copy_options::recursive);
        // The contents of Names land directly in the program folder, while Data and Configuration
        // keep folders of their own.
        fs::copy(sample / "Names", folder_.Path(""), fs::copy_options::recursive);
        fs::create_directories(folder_.Path("Report"));
        fs::create_directories(folder_.Path("current"));
        oldCwd_ = fs::current_path();
        fs::current_path(folder_.Path("current"));
        ::setenv("VELTRO_COM_REGISTRY", folder_.Path("registry.ini").c_str(), 1);

        const std::string library = std::string(VELTRO_LIB_DIR) + "/libcorvane.so";
        // RTLD_NOW resolves the library's functions at load, so an unresolved one fails here and
        // not in the middle of a run.
        handle_ = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle_, nullptr) << ::dlerror();
        auto reg = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle_, "DllRegisterServer"));
        EXPECT_EQ(reg(), S_OK);
        EXPECT_EQ(com::CreateObject("Corvane.CallbackServer", IID_ICallbackServer,
                                    reinterpret_cast<void**>(&engine_)),
                  S_OK);
        // The engine reports to sink_, which is a member and so outlives the Release in the
        // destructor's body.
        engine_->KepAdvise(&sink_);
    }
    // Undoes the set-up in an order that counts: the engine goes before the sink it reports to,
    // the class is unregistered while the variable still names the temporary store, and the
    // current folder is restored before folder_ is destroyed.
    ~SampleRunTest() override {
        engine_->Release();
        reinterpret_cast<DllUnregisterServerFn>(::dlsym(handle_, "DllUnregisterServer"))();
        fs::current_path(oldCwd_);
        ::unsetenv("VELTRO_COM_REGISTRY");
    }

    // Reads a sample configuration and hands it over through the window's cells.
    HandOverOutcome HandOverSample(const std::string& name, RunKind kind) {
        // Kept in the fixture because Reference() passes the same path to the engine; Reference()
        // therefore has to follow a hand-over.
        configFile_ = "\\Configuration\\" + name;
        // Starts from default settings, so that a second hand-over in the same test carries
        // nothing over from the first configuration.
        settings_ = MatchSetting();
        EXPECT_FALSE(ReadConfigFile(configFile_, settings_).failed());
        const RunWindowState window = test_support::WindowCells(settings_).Window(kind, configFile_);
        return SettingsHandOver(*engine_, settings_).Send(window);
    }

    // Writes the settings out by hand, without the configuration file or the window's cells, so
    // that a mistake in either shows up as a different report. The report names are its own, which
    // keeps the reference run from overwriting the program's report.
    EngineConfig Reference(const char* file1, const char* file2, double u) const {
        EngineConfig c;
        c.phonetic.push_back({});
        c.phonetic[0].field.name = "LASTNAME";
        c.phonetic[0].field.seqNum = 2;
        c.phonetic[0].field.seqNum0 = 2;
        c.link = SampleLinkFields(u);
        c.ids.push_back({.name = "ID", .name0 = "ID", .seqNum = 1, .seqNum0 = 1, .len0 = 14});
        // A total of 10 spread over the seven link fields, about 1.43 each; with integers, 10 / 7
        // would give 1. A change in the number of rows has to be followed here.
        c.cutoffPerField = 10.0 / 7;
        c.compMprob = true;
        c.file1 = {file1, 3, ',', 2};
        c.file2 = {file2, 3, ',', 2};
        c.appPath = SlashPath(text::ProgramFolder());
        c.configFile = configFile_;
        c.reportName = "\\Report\\Reference.txt";
        c.nonmatchReportName = "\\Report\\Reference_Nonmatch.txt";
        return c;
    }

    // A report from its second line on: the first holds the time of the run.
    std::string ReportFromLine2(const std::string& name) const {
        // A report that does not exist or has no line end gives an empty string. Two such reports
        // would compare equal, so the tests check that the program's report has content before
        // they compare it.
        std::ifstream in(folder_.Path("Report/" + name), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto eol = text.find('\n');
        return eol == std::string::npos ? "" : text.substr(eol + 1);
    }

    test_support::TempProgramFolder folder_;
    fs::path oldCwd_;
    void* handle_ = nullptr;
    ICallbackServer* engine_ = nullptr;
    corvane::testing::RecordingSink sink_;
    MatchSetting settings_;
    std::string configFile_;
};

// The program's hand-over goes first, to an engine that holds no earlier settings.
TEST_F(SampleRunTest, LinkageGivesTheReferenceReport) {
    ASSERT_EQ(HandOverSample("linkage_delimited.cfg", RunKind::Linkage).result, HandOverOutcome::Result::Go);
    engine_->isNonmatchrpt(settings_.IncludeNonMatch() ? 1 : 0);
    engine_->SimulateCallback1(0);
    EXPECT_EQ(sink_.StatusCodes().back(), 0);
    const std::string report = ReportFromLine2("LinkageReport.txt");
    EXPECT_NE(report.find("Match Report"), std::string::npos);

    corvane::testing::HandOver(engine_, Reference("\\Data\\link_file1.csv", "\\Data\\link_file2.csv", 0));
    engine_->SimulateCallback1(0);
    EXPECT_EQ(report, ReportFromLine2("Reference.txt"));
}

// The same records read as fixed width: the pairs and their scores do not change, only the column widths.
TEST_F(SampleRunTest, FixedWidthLinkageFindsThePairsOfTheDelimitedOne) {
    // Keeps what both formats share: the text before the heading goes, then the blanks, so "SMITH
    // JOHN" becomes "SMITHJOHN" whatever the column width. Line ends stay. Without the heading,
    // find gives npos and erase empties the whole text.
    const auto pairs = [this](const std::string& report) {
        std::string text = ReportFromLine2(report);
        text.erase(0, text.find("Match Report"));
        std::erase(text, ' ');
        return text;
    };
    ASSERT_EQ(HandOverSample("linkage_delimited.cfg", RunKind::Linkage).result, HandOverOutcome::Result::Go);
    engine_->isNonmatchrpt(0);
    engine_->SimulateCallback1(0);
    ASSERT_EQ(HandOverSample("linkage_fixed_width.cfg", RunKind::Linkage).result,
              HandOverOutcome::Result::Go);
    engine_->SimulateCallback1(0);
    const std::string delimited = pairs("LinkageReport.txt");
    // Two reports without the heading would both be empty and pass as equal; the size rules that
    // out.
    EXPECT_GT(delimited.size(), 1000u);
    EXPECT_EQ(pairs("LinkageFixedReport.txt"), delimited);
}

TEST_F(SampleRunTest, DeduplicationGivesTheReferenceReport) {
    ASSERT_EQ(HandOverSample("deduplication.cfg", RunKind::Deduplication).result,
              HandOverOutcome::Result::Go);
    // Deduplication runs through SimulateCallback, linkage through SimulateCallback1.
    engine_->SimulateCallback(0);
    EXPECT_EQ(sink_.StatusCodes().back(), 0);
    const std::string report = ReportFromLine2("DeduplicationReport.txt");
    EXPECT_FALSE(report.empty());

    // A deduplication has one data file, so the second path stays empty.
    EngineConfig c = Reference("\\Data\\dedup.csv", "", 0.001);
    c.deduplicating = true;
    corvane::testing::HandOver(engine_, c);
    engine_->SimulateCallback(0);
    EXPECT_EQ(report, ReportFromLine2("Reference.txt"));
}

// The configuration windows the runs start from.
class config0 : public forms::Form {
public:
    config0() : Form(QStringLiteral("config0")) {}
};
class config1 : public forms::Form {
public:
    config1() : Form(QStringLiteral("config1")) {}
};

// The whole run as a configuration window starts it: the hand-over on the window's engine object, then the
// progress dialog on its own, with the sink's pauses and the priority change recorded only.
class SampleDialogRun : public SampleRunTest {
protected:
    // The base constructor has already created the engine here. The fakes are installed before a
    // test opens a form, and what they report as unexpected fails the test.
    SampleDialogRun() {
        fake_.Install();
        fake_.onUnexpected = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
        gMatchSetting = std::make_shared<MatchSetting>();
    }
    // Events still queued after the forms are gone are handled while the fakes are in place; the
    // base destructor releases the engine afterwards.
    ~SampleDialogRun() override {
        forms::DestroyAllForms();
        QCoreApplication::processEvents();
        fake_.Uninstall();
    }

    // Window is the form the run starts from. The tests read the final captions from the returned
    // dialog at once, so they count on the run being over when OpenProgressDialog returns.
    template <class Window> dlgProgress& RunSample(const std::string& name, RunKind kind) {
        configFile_ = "\\Configuration\\" + name;
        *gMatchSetting = MatchSetting();
        // The settings go into the global object, not settings_, because the dialog is opened
        // without a settings argument.
        EXPECT_FALSE(ReadConfigFile(configFile_, *gMatchSetting).failed());
        const RunWindowState window = test_support::WindowCells(*gMatchSetting).Window(kind, configFile_);
        EXPECT_EQ(SettingsHandOver(*engine_, *gMatchSetting).Send(window).result,
                  HandOverOutcome::Result::Go);
        OpenProgressDialog(kind, forms::forms::get<Window>());
        return forms::forms::get<dlgProgress>();
    }

    forms::FakeServices fake_;
};

TEST_F(SampleDialogRun, LinkageWritesItsReportAndOffersTheReviewTwiceInAProcess) {
    dlgProgress& d = RunSample<config0>("linkage_delimited.cfg", RunKind::Linkage);
    EXPECT_EQ(d.Caption(), QStringLiteral("Linkage Process is Done"));
    EXPECT_EQ(d.cmdcancel.Caption(), QStringLiteral("Conduct Manual Review Now"));
    EXPECT_TRUE(d.cmdclose.Visible());
    EXPECT_EQ(d.lblreport.Caption(),
              QStringLiteral("The Linkage results are saved to \\Report\\LinkageReport.txt"));
    EXPECT_TRUE(fake_.MessageBoxes().empty());
    const std::string first = ReportFromLine2("LinkageReport.txt");
    EXPECT_NE(first.find("Match Report"), std::string::npos);

    d.cmdclose.click();
    // With the first report removed, the comparison at the end can pass only if the second run
    // writes its own.
    fs::remove(folder_.Path("Report/LinkageReport.txt"));
    dlgProgress& again = RunSample<config0>("linkage_delimited.cfg", RunKind::Linkage);
    EXPECT_EQ(again.cmdcancel.Caption(), QStringLiteral("Conduct Manual Review Now"));
    EXPECT_EQ(ReportFromLine2("LinkageReport.txt"), first);
}

TEST_F(SampleDialogRun, DeduplicationWritesItsReportAndOffersTheReview) {
    forms::forms::get<config0>();
    // The dialog's caption is the same as after a linkage; the label with the report's path has
    // its own wording.
    dlgProgress& d = RunSample<config1>("deduplication.cfg", RunKind::Deduplication);
    EXPECT_EQ(d.Caption(), QStringLiteral("Linkage Process is Done"));
    EXPECT_EQ(d.lblreport.Caption(),
              QStringLiteral("The result has been saved to: \\Report\\DeduplicationReport.txt"));
    EXPECT_FALSE(ReportFromLine2("DeduplicationReport.txt").empty());
}

// Adds nothing to the dialog run; the separate type gives the picture test a suite name of its
// own, which a test filter can select.
class ScreensSampleRun : public SampleDialogRun {};

TEST_F(ScreensSampleRun, ProgressDialogAfterTheSampleLinkage) {
    dlgProgress& d = RunSample<config0>("linkage_delimited.cfg", RunKind::Linkage);
    // Pending events are handled first, so that the picture shows the dialog in its final state.
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR));
    EXPECT_TRUE(forms::SaveScreenshot(d, QStringLiteral(VELTRO_SCREENS_DIR "/dlgProgress_done.png")));
}

} // namespace
} // namespace veltro

// The deduplication window over the sample configuration: its load, Save and Run, the data-file and
// report dialogs, the close guard, the grids with their floating lists and the missing-value editor.
#include "cell_editing.h"
#include "config1_fixture.h"

#include "frontend/configuration/advsetting.h"
#include "frontend/configuration/config0.h"
#include "frontend/core/history.h"
#include "frontend/core/shown_data_source.h"
#include "frontend/import/delimited_import.h"
#include "frontend/mainwindow/frm_odbc_logon.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/mainwindow/main_program.h"
#include "frontend/mainwindow/odbc_data_sources.h"
#include "platform/text/program_paths.h"
#include "tests/frontend/core/support/not_regular_files.h"
#include "tests/support/test_database.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string_view>
#include <sys/stat.h>

namespace veltro {
namespace {

using forms::FindForm;
using forms::forms::get;
using test_support::Config1Test;

constexpr long kGreen = 0x8000;
constexpr long kRed = 255;
const QString kPrompt = QStringLiteral("Please configure your linkage,  and then click the Run button.");

QString PF() {
    return QString::fromStdString(text::ProgramFolder());
}

// A file below the program folder as the window shows and stores it: "/" separators throughout.
QString InPF(const char* tail) {
    return PF() + QString::fromLatin1(tail).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QStringList Entries(const forms::ComboBox& list) {
    QStringList entries;
    for (int i = 0; i < list.ListCount(); ++i) {
        entries << list.List(i);
    }
    return entries;
}

class StandInProgress : public forms::Form {
public:
    StandInProgress() : Form(QStringLiteral("dlgProgress")) {}
};
class StandInReport : public forms::Form {
public:
    StandInReport() : Form(QStringLiteral("Report")) {}
};

TEST_F(Config1Test, LoadFillsTheWindowFromTheSettings) {
    config1& w = LoadSample();
    EXPECT_EQ(w.Caption(), QStringLiteral("Deduplicating Configuration"));
    EXPECT_TRUE(w.MDIChild());
    // A data file under the program folder is shown, and kept, with the folder in front.
    EXPECT_EQ(w.txtdatasetname.Text(), InPF("\\Data\\dedup.csv"));
    EXPECT_EQ(gMatchSetting->DataSource(), w.txtdatasetname.Text().toStdString());
    EXPECT_TRUE(w.txtdatasetname.Locked());
    EXPECT_TRUE(w.txtstatus.Locked());
    EXPECT_EQ(w.txtcutoffval.Text(), QStringLiteral("10"));
    EXPECT_EQ(w.reportName.Text(), QStringLiteral("\\Report\\DeduplicationReport.txt"));
    EXPECT_EQ(w.optcomp.Value(), 0);
    EXPECT_EQ(w.chkRowNum.Value(), 0);
    EXPECT_EQ(w.txtstatus.Text(), kPrompt);
    EXPECT_EQ(w.txtstatus.ForeColor(), 0x80000012L);

    // The delimited file's columns sorted, the methods in list order.
    const QStringList items = Entries(w.cmbfldlist);
    ASSERT_EQ(items.size(), 14);
    EXPECT_EQ(items.front(), QStringLiteral("BIRTHDATE"));
    EXPECT_EQ(items.back(), QStringLiteral("ZIP"));
    EXPECT_EQ(Entries(w.cmbMethod),
              QStringList({"Last Name", "First Name", "Middle Name", "SSN", "Date", "Exact", "Generic String",
                           "Value-specific", "Zip Code", "Generic ID", "Confirmation"}));

    ASSERT_EQ(w.gridLink.Rows(), 9);
    EXPECT_EQ(w.gridLink.TextMatrix(0, 2), QStringLiteral("Data Item"));
    EXPECT_EQ(w.gridLink.TextMatrix(4, 2), QStringLiteral("BIRTHDATE"));
    EXPECT_EQ(w.gridLink.TextMatrix(4, 3), QStringLiteral("Date"));
    EXPECT_EQ(w.gridLink.TextMatrix(8, 2), QString());
    EXPECT_EQ(w.GridBlk.TextMatrix(1, 3), QStringLiteral("Soundex"));
    EXPECT_EQ(w.gridID.TextMatrix(0, 2), QStringLiteral("ID"));
    EXPECT_EQ(w.gridMis.Rows(), 1);

    // The hidden controls stay hidden; the main window's Save commands are on.
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &w.Frame2, &w.cmbMethod, &w.cmbfldlist, &w.cmbSoundex, &w.txtgrid, &w.Combofmt, &w.chkRowNum,
             &w.configFile, &w.cmdClear, &w.comhelp1, &w.comhelp20a}) {
        EXPECT_FALSE(c->widget()->isVisibleTo(w.SSPanel1.widget())) << c->Name().toStdString();
    }
    frmVeltro& main = get<frmVeltro>();
    EXPECT_TRUE(main.mnuSave.Enabled());
    EXPECT_TRUE(main.mnuSaveConfigAs.Enabled());
    EXPECT_TRUE(main.Command1(1).Enabled());
}

TEST_F(Config1Test, NewDeduplicationNamesTheReportUnderTheProgramFolder) {
    config1& w = get<config1>();
    const QString report = InPF("\\report\\LinkageReport.txt");
    EXPECT_EQ(w.reportName.Text(), report);
    EXPECT_EQ(gMatchSetting->reportName(), report.toStdString());
    EXPECT_EQ(w.txtcutoffval.Text(), QString());
    EXPECT_EQ(w.optcomp.Value(), 1);
}

TEST_F(Config1Test, ItemListsBySourceType) {
    struct Case {
        int datatype;
        std::string dataItems;
        QStringList entries;
        bool message;
    };
    const Case cases[] = {
        {3, "ZIP,LAST,FIRST", {"FIRST", "LAST", "ZIP"}, false},
        {0, "", {}, true}, // the NAACCR lists are not shipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datatype);
        gMatchSetting = std::make_shared<MatchSetting>();
        gMatchSetting->datatype(c.datatype);
        gMatchSetting->dataItems(c.dataItems);
        config1& w = get<config1>();
        EXPECT_EQ(Entries(w.cmbfldlist), c.entries);
        EXPECT_EQ(w.txtstatus.ForeColor(), c.message ? kRed : 0x80000012L);
        EXPECT_EQ(w.txtstatus.Text() != kPrompt, c.message) << w.txtstatus.Text().toStdString();
        ASSERT_TRUE(w.Unload());
    }
}

TEST_F(Config1Test, SaveWritesNamesAndRemembersTheFile) {
    config1& w = LoadSample();
    const std::string history = text::ProgramFolder() + "\\veltro.his";
    const QString working = InPF("\\Configuration\\dupworking.cfg");

    // No file yet, the dialog cancelled: the working file.
    fake.QueueFileCancel();
    w.cmdApply.click();
    ASSERT_EQ(fake.FileDialogs().size(), 1u);
    EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QStringLiteral("Save Configuration"));
    EXPECT_EQ(fake.FileDialogs()[0].Filter, QStringLiteral("(Configuration Files)|*.cfg"));
    EXPECT_EQ(fake.FileDialogs()[0].InitDir.toStdString(),
              text::FileSystemPath(text::ProgramFolder() + "\\Configuration\\"));
    EXPECT_FALSE(folder->Read("Configuration/dupworking.cfg").empty());
    EXPECT_EQ(w.configFile.Text(), working);
    EXPECT_EQ(w.txtstatus.ForeColor(), kGreen);
    EXPECT_EQ(w.txtstatus.Text(), QStringLiteral("The configuration file ") + working + " has been saved");
    EXPECT_EQ(GetHistoryEntry(1, history), working.toStdString());
    EXPECT_EQ(get<frmVeltro>().Caption(), "[" + working + "]");

    // Named now: no dialog.
    w.cmdApply.click();
    EXPECT_EQ(fake.FileDialogs().size(), 1u);

    // "Text1" asks again.
    const QString mine = InPF("\\Configuration\\mine.cfg");
    w.configFile.setText(QStringLiteral("Text1"));
    fake.QueueFileName(mine);
    w.cmdApply.click();
    EXPECT_EQ(fake.FileDialogs().size(), 2u);
    EXPECT_FALSE(folder->Read("Configuration/mine.cfg").empty());
    EXPECT_EQ(w.configFile.Text(), mine);

    // A file that cannot be written is neither reported saved nor remembered, and Run stops there.
    const QString unwritable = InPF("\\no such folder\\x.cfg");
    w.configFile.setText(unwritable);
    w.cmdRun.click();
    EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
    EXPECT_EQ(w.txtstatus.Text(),
              QStringLiteral("The configuration file ") + unwritable + " could not be saved.");
    EXPECT_EQ(GetHistoryEntry(1, history), mine.toStdString());
    EXPECT_EQ(get<frmVeltro>().Caption(), "[" + mine + "]");
    EXPECT_TRUE(server.calls().empty());

    // A named pipe is never replaced by the configuration, and the message says what it is.
    const QString pipe = InPF("\\Configuration\\pipe.cfg");
    ASSERT_EQ(::mkfifo(pipe.toUtf8().constData(), 0600), 0);
    w.configFile.setText(pipe);
    w.cmdApply.click();
    EXPECT_EQ(w.txtstatus.Text(), QStringLiteral("The configuration file ") + pipe +
                                      " could not be saved: it is a named pipe, not a regular file.");
    EXPECT_TRUE(std::filesystem::is_fifo(pipe.toStdString()));
    EXPECT_EQ(GetHistoryEntry(1, history), mine.toStdString());
}

// Numbers typed with blanks around them (the cutoff, an m-probability), missing values typed with blanks
// around them and a report path pasted in double quotes, as file managers copy it, are saved without them;
// the report box shows the path as saved. A text that would read back changed (missing values whose list
// would begin and end with a quote) is refused by its key, and nothing is written.
TEST_F(Config1Test, SaveTakesTypedTextWithoutBlanksAndQuotesAroundIt) {
    using forms::testing::TypeOver;
    config1& w = LoadSample();
    w.Show();
    w.frameWidget()->activateWindow();
    settle();
    const QString path = PF() + QStringLiteral("\\Configuration\\typed.cfg");
    TypeOver(w.configFile, path);
    const QString report = w.reportName.Text();
    TypeOver(w.reportName, " \"" + report + "\" ");
    TypeOver(w.txtcutoffval, QStringLiteral("  5  "));
    // The m-probability of the first matching row, typed over the user column's value.
    bool typed = false;
    QTimer::singleShot(0, [&] {
        auto* adv = dynamic_cast<advsetting1*>(FindForm(QStringLiteral("advsetting1")));
        ASSERT_NE(adv, nullptr);
        QTest::mouseClick(adv->chkMprob.widget(), Qt::LeftButton);
        TypeOver(adv->txtgrid, QStringLiteral(" 0.5 "));
        QTest::mouseClick(adv->cmdOk.widget(), Qt::LeftButton);
        typed = true;
    });
    QTest::mouseClick(w.cmdadv.widget(), Qt::LeftButton);
    ASSERT_TRUE(typed);
    ASSERT_FALSE(FindForm(QStringLiteral("advsetting1")));
    // A missing value added to a matching row, typed.
    const auto addMissing = [&w](int row, const QString& value) {
        ClickCell(w.gridLink, row, 2);
        QTest::mouseClick(w.cmdadd.widget(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(w.txtgrid.Visible());
        QTest::keyClicks(w.txtgrid.widget(), value);
    };
    addMissing(1, QStringLiteral("\"NA"));
    addMissing(7, QStringLiteral("NA\""));
    QTest::mouseClick(w.cmdApply.widget(), Qt::LeftButton);
    EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
    EXPECT_EQ(w.txtstatus.Text(),
              QStringLiteral("The configuration was not saved: [Matching Fields] Field Missing Values "
                             "must have no blanks or quotes around it and no line break."));
    EXPECT_FALSE(std::filesystem::exists(folder->Path("Configuration/typed.cfg")));

    // The two values removed, LASTNAME gets one with blanks around it.
    QTest::mouseClick(w.cmdremove.widget(), Qt::LeftButton);
    ClickCell(w.gridLink, 1, 2);
    QTest::mouseClick(w.cmdremove.widget(), Qt::LeftButton);
    addMissing(1, QStringLiteral(" 99 "));
    QTest::mouseClick(w.cmdApply.widget(), Qt::LeftButton);
    EXPECT_EQ(w.txtstatus.ForeColor(), kGreen) << w.txtstatus.Text().toStdString();
    EXPECT_EQ(w.reportName.Text(), report);
    MatchSetting back;
    ASSERT_EQ(ReadConfigFile(path.toStdString(), back).status, ConfigReadResult::Status::Read);
    EXPECT_EQ(back.reportName(), report.toStdString());
    EXPECT_EQ(back.cutoffval(), "5");
    EXPECT_EQ(back.Mweights(), "0.5,0.96,0.97,0.96,0.98,0.998,0.95");
    EXPECT_EQ(back.MissingVals(), "99,,,;;;YYYYMMDD,,,");
}

TEST_F(Config1Test, RunRefusesMoreThanFiveBlockingItemsWithThreeBeeps) {
    ASSERT_FALSE(ReadConfigFile("\\Configuration\\deduplication.cfg").failed());
    gMatchSetting->BlkDataItems("LASTNAME,BIRTHDATE,FIRSTNAME,SEX,ZIP,SSN");
    gMatchSetting->Phonetic(",,,,,");
    config1& w = get<config1>();
    w.configFile.setText(InPF("\\Configuration\\run.cfg"));
    w.cmdRun.click();
    EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
    EXPECT_EQ(w.txtstatus.Text(), QStringLiteral("A maximum of  5 variables are allowed for blocking"));
    EXPECT_EQ(fake.CallNames().count(QStringLiteral("Beep")), 3);
    EXPECT_EQ(w.ProgressBar1.Value(), 0);
    EXPECT_FALSE(folder->Read("Configuration/run.cfg").empty());
}

TEST_F(Config1Test, DataFileDialogByType) {
    const QString chosen = InPF("\\Data\\dedup.csv");
    {
        gMatchSetting->datatype(0);
        config1& w = get<config1>();
        fake.QueueFileName(chosen);
        w.cmdopendataset.click();
        EXPECT_EQ(fake.FileDialogs().back().DialogTitle, QStringLiteral("Open Data File"));
        EXPECT_EQ(fake.FileDialogs().back().Filter, QStringLiteral("(ALL Files)|*.*"));
        // The folder as the file system names it, so that the dialog finds it.
        EXPECT_EQ(fake.FileDialogs().back().InitDir.toStdString(), folder->Path("Data/"));
        EXPECT_EQ(w.txtdatasetname.Text(), chosen);
        EXPECT_EQ(gMatchSetting->DataSource(), chosen.toStdString());

        // Cancelled: nothing changes.
        gMatchSetting->DataSource("kept");
        fake.QueueFileCancel();
        w.cmdopendataset.click();
        EXPECT_EQ(w.txtdatasetname.Text(), chosen);
        EXPECT_EQ(gMatchSetting->DataSource(), "kept");
        ASSERT_TRUE(w.Unload());
    }
    // A delimited file opens the delimited import window, modally; its Cancel leaves the data file the
    // settings hold in the box, not the file that was never described.
    gMatchSetting->datatype(3);
    config1& w = get<config1>();
    fake.QueueFileName(chosen);
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        if (auto* importer = dynamic_cast<Importer*>(FindForm(QStringLiteral("Importer")))) {
            shown = importer->Visible();
            QTest::mouseClick(importer->cmdcancel.widget(), Qt::LeftButton);
        }
    });
    QTest::mouseClick(w.cmdopendataset.widget(), Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(w.txtdatasetname.Text(), QStringLiteral("kept"));
}

// Open Data File starts in the folder of the data file the box stands for, not of the text it shows: a
// folder whose name reads as a password key shows masked in the box.
TEST_F(Config1Test, TheDataFileDialogStartsInTheFolderOfTheFileTheBoxStandsFor) {
    const std::string file =
        folder->Write("Data/PWD=x/dedup.csv", test_support::SourceFile("sample/Data/dedup.csv"));
    gMatchSetting->datatype(3);
    gMatchSetting->DataSource(file);
    config1& w = get<config1>();
    EXPECT_EQ(w.txtdatasetname.Text(), InPF("/Data/PWD=********"));
    fake.QueueFileCancel();
    QTest::mouseClick(w.cmdopendataset.widget(), Qt::LeftButton);
    ASSERT_FALSE(fake.FileDialogs().empty());
    EXPECT_EQ(fake.FileDialogs().back().InitDir.toStdString(), folder->Path("Data/PWD=x"));
}

// The data button's choice that is no regular file is named at once, naming what it is, as the import
// dialogs' own button names it: no import dialog opens, and a NAACCR file type does not take it as the data
// file.
TEST_F(Config1Test, TheDataButtonNamesAChoiceThatIsNoRegularFile) {
    const test_support::NotRegularFiles files(folder->Path("Data"));
    for (const int type : {3, 2, 0}) {
        gMatchSetting->datatype(type);
        gMatchSetting->DataSource("kept");
        config1& w = get<config1>();
        w.Show();
        settle();
        const QString before = w.txtdatasetname.Text();
        for (const auto& kind : files.Kinds()) {
            SCOPED_TRACE("type " + std::to_string(type) + " chose " + kind.name);
            fake.Reset();
            fake.QueueFileName(QString::fromStdString(kind.path));
            fake.QueueMsgBox(forms::vbOK);
            QString opened;
            QTimer::singleShot(0, [&opened] {
                for (const char* name : {"importerFix", "Importer"}) {
                    if (forms::Form* d = FindForm(QString::fromLatin1(name))) {
                        opened = d->Name();
                        d->Unload();
                    }
                }
            });
            QTest::mouseClick(w.cmdopendataset.widget(), Qt::LeftButton);
            settle();
            EXPECT_EQ(MessageTexts(), QStringList{QString::fromStdString(test_support::NotAFile(kind))});
            EXPECT_EQ(opened, QString());
            EXPECT_EQ(w.txtdatasetname.Text(), before);
            EXPECT_EQ(gMatchSetting->DataSource(), "kept");
        }
        ASSERT_TRUE(w.Unload());
    }
}

// A NAACCR file chosen through the data button becomes the data file at once, shown in a box no one can type
// into. One whose name ends with a blank, which the configuration file cannot keep, is refused when chosen
// and changes nothing; the file chosen again without it is taken, and Save writes it.
TEST_F(Config1Test, ANaaccrFileNameTheConfigurationFileCannotKeepIsRefusedWhenChosen) {
    ASSERT_FALSE(ReadConfigFile("\\Configuration\\deduplication.cfg").failed());
    gMatchSetting->datatype(1);
    config1& w = get<config1>();
    w.Show();
    settle();
    const QString shown = w.txtdatasetname.Text();
    const std::string stored = gMatchSetting->DataSource();
    const std::string file = folder->Path("Data/dedup.csv");
    std::filesystem::copy_file(file, file + " ");
    fake.QueueFileName(QString::fromStdString(file + " "));
    fake.QueueMsgBox(forms::vbOK);
    QTest::mouseClick(w.cmdopendataset.widget(), Qt::LeftButton);
    EXPECT_EQ(MessageTexts(),
              QStringList{QStringLiteral(
                  "The name of the data file chosen begins or ends with a blank or a tab, or is "
                  "enclosed in quotes, which the configuration file cannot keep: please remove "
                  "them by renaming the file, then choose it again.")});
    EXPECT_EQ(w.txtdatasetname.Text(), shown);
    EXPECT_EQ(gMatchSetting->DataSource(), stored);

    fake.QueueFileName(QString::fromStdString(file));
    QTest::mouseClick(w.cmdopendataset.widget(), Qt::LeftButton);
    EXPECT_EQ(w.txtdatasetname.Text().toStdString(), file);
    w.configFile.setText(InPF("\\Configuration\\naaccr.cfg"));
    QTest::mouseClick(w.cmdApply.widget(), Qt::LeftButton);
    EXPECT_EQ(w.txtstatus.ForeColor(), kGreen) << w.txtstatus.Text().toStdString();
    const std::string saved = folder->Read("Configuration/naaccr.cfg");
    EXPECT_NE(saved.find("[NAACCR File]\r\nFile Name=" + file + "\r\n"), std::string::npos) << saved;
}

TEST_F(Config1Test, ReportDialogSetsTheReportFile) {
    config1& w = get<config1>();
    const QString report = InPF("\\report\\dups.txt");
    fake.QueueFileName(report);
    w.cmdReport.click();
    EXPECT_EQ(fake.FileDialogs().back().DialogTitle,
              QStringLiteral("Save linkage results to the file below "));
    EXPECT_EQ(fake.FileDialogs().back().Filter, QStringLiteral("Text Files|*.txt"));
    EXPECT_EQ(w.reportName.Text(), report);
    EXPECT_EQ(gMatchSetting->reportName(), report.toStdString());
    fake.QueueFileCancel();
    w.cmdReport.click();
    EXPECT_EQ(w.reportName.Text(), report);
}

TEST_F(Config1Test, CloseGuard) {
    config1& w = LoadSample();
    frmVeltro& main = get<frmVeltro>();
    main.mnu2.setChecked(true);
    main.mnu3.setChecked(true);
    get<StandInProgress>();
    // Refused while a run is on the screen, yet the Save commands go off.
    EXPECT_FALSE(w.Unload());
    EXPECT_TRUE(FindForm(QStringLiteral("config1")));
    EXPECT_FALSE(main.Command1(1).Enabled());
    EXPECT_FALSE(main.mnuSave.Enabled());
    EXPECT_FALSE(main.mnuSaveConfigAs.Enabled());
    EXPECT_FALSE(main.mnu2.Checked());
    EXPECT_TRUE(main.mnu3.Checked());

    ASSERT_TRUE(get<StandInProgress>().Unload());
    get<StandInReport>();
    w.cmdcancel.click();
    settle();
    EXPECT_FALSE(FindForm(QStringLiteral("config1")));
    EXPECT_TRUE(main.Command1(1).Enabled());
}

TEST_F(Config1Test, StatusPromptAndHelpTopics) {
    config1& w = get<config1>();
    w.Status(kRed, QStringLiteral("error"));
    w.SSPanel2.MouseMove.call(0, 0, 10, 10);
    EXPECT_EQ(w.txtstatus.Text(), kPrompt);
    w.Status(kRed, QStringLiteral("error"));
    w.SSPanel1.Click.call();
    EXPECT_EQ(w.txtstatus.Text(), kPrompt);
    w.ProgressBar1.setValue(40);
    w.cmdClear.click();
    EXPECT_EQ(w.txtstatus.Text(), QString());
    EXPECT_EQ(w.ProgressBar1.Value(), 0);

    w.txtcutoffval.GotFocus.call();
    EXPECT_EQ(w.helpContextID, 4);
    w.optW.GotFocus.call();
    EXPECT_EQ(w.helpContextID, 20);
    w.gridLink.GotFocus.call();
    EXPECT_EQ(w.helpContextID, 0);
    w.comhelp12.click();
    ASSERT_FALSE(fake.Calls().empty());
    EXPECT_EQ(fake.Calls().back().service, QStringLiteral("HtmlHelp"));
    EXPECT_TRUE(fake.Calls().back().args.contains(QStringLiteral("12")));
}

TEST_F(Config1Test, GridClicksPicksAndRefusals) {
    ASSERT_FALSE(ReadConfigFile("\\Configuration\\deduplication.cfg").failed());
    gMatchSetting->BlkDataItems("LASTNAME,BIRTHDATE,FIRSTNAME,SEX,ZIP");
    gMatchSetting->Phonetic("Soundex,,,,");
    config1& w = get<config1>();
    w.Show();
    settle();

    // A sixth blocking row is refused: no marker, no list.
    ClickCell(w.GridBlk, 6, 2);
    EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
    EXPECT_EQ(w.txtstatus.Text(), QStringLiteral("A maximum of  5 variables are allowed for blocking"));
    EXPECT_EQ(w.GridBlk.TextMatrix(6, 0), QString());
    EXPECT_FALSE(w.cmbfldlist.Visible());

    // The item list lies over the clicked cell; an ID item is refused for matching.
    ClickCell(w.gridLink, 8, 2);
    EXPECT_EQ(w.txtstatus.ForeColor(), kGreen);
    EXPECT_EQ(w.gridLink.TextMatrix(8, 0), QStringLiteral("*"));
    ASSERT_TRUE(w.cmbfldlist.Visible());
    EXPECT_DOUBLE_EQ(w.cmbfldlist.Left(), w.gridLink.Left() + w.gridLink.CellLeft());
    EXPECT_DOUBLE_EQ(w.cmbfldlist.Top(), w.gridLink.Top() + w.gridLink.CellTop());
    EXPECT_DOUBLE_EQ(w.cmbfldlist.Width(), w.gridLink.CellWidth());
    Pick(w.cmbfldlist, QStringLiteral("ID"));
    EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
    EXPECT_EQ(
        w.txtstatus.Text(),
        QStringLiteral("ID has been selected for identification; it cannot concurrently be selected for "
                       "linking."));
    EXPECT_EQ(w.gridLink.TextMatrix(8, 2), QString());
    EXPECT_EQ(w.gridLink.Rows(), 9);

    // An ID item again into the ID grid: nothing, not even a message.
    ClickCell(w.gridID, 1, 2);
    w.Status(kGreen, QStringLiteral("before"));
    Pick(w.cmbfldlist, QStringLiteral("ID"));
    EXPECT_EQ(w.txtstatus.Text(), QStringLiteral("before"));
    EXPECT_EQ(w.gridID.TextMatrix(1, 2), QString());

    // An item the variable list lacks: its own name, length and base number 0, no missing values.
    ClickCell(w.gridLink, 8, 2);
    Pick(w.cmbfldlist, QStringLiteral("TRUEKEY"));
    EXPECT_EQ(w.gridLink.TextMatrix(8, 2), QStringLiteral("TRUEKEY"));
    EXPECT_EQ(w.gridLink.TextMatrix(8, 10), QStringLiteral("TRUEKEY"));
    EXPECT_EQ(w.gridLink.TextMatrix(8, 11), QStringLiteral("TRUEKEY"));
    EXPECT_EQ(w.gridLink.TextMatrix(8, 14), QStringLiteral("0"));
    EXPECT_EQ(w.gridLink.TextMatrix(8, 16), QStringLiteral("0"));
    EXPECT_EQ(w.gridLink.TextMatrix(8, 9), QString());
    EXPECT_EQ(w.gridLink.Rows(), 10);

    // The method list over the method cell; "Generic ID" gives I.
    ClickCell(w.gridLink, 8, 3);
    ASSERT_TRUE(w.cmbMethod.Visible());
    EXPECT_DOUBLE_EQ(w.cmbMethod.Left(), w.gridLink.Left() + w.gridLink.CellLeft());
    Pick(w.cmbMethod, QStringLiteral("Generic ID"));
    EXPECT_EQ(w.gridLink.TextMatrix(8, 3), QStringLiteral("Generic ID"));
    EXPECT_EQ(w.gridLink.TextMatrix(8, 8), QStringLiteral("I"));

    // A phonetic system for a blocking row.
    ClickCell(w.GridBlk, 2, 3);
    ASSERT_TRUE(w.cmbSoundex.Visible());
    Pick(w.cmbSoundex, QStringLiteral("NYSIIS"));
    EXPECT_EQ(w.GridBlk.TextMatrix(2, 3), QStringLiteral("NYSIIS"));
    EXPECT_EQ(w.GridBlk.TextMatrix(1, 0), QString());
    EXPECT_EQ(w.GridBlk.TextMatrix(2, 0), QStringLiteral("*"));

    // A list that loses the focus over a filled cell picks nothing: the row keeps its missing values.
    ClickCell(w.gridLink, 4, 2);
    settle();
    w.txtcutoffval.SetFocus();
    settle();
    EXPECT_EQ(w.gridLink.TextMatrix(4, 9), QStringLiteral(";;;YYYYMMDD"));
}

// A choice of the entry a list already shows is written like any other, by mouse and by Enter.
TEST_F(Config1Test, AChoiceOfTheEntryTheListShowsIsWritten) {
    for (forms::testing::PickBy by : {forms::testing::PickBy::Mouse, forms::testing::PickBy::Enter}) {
        SCOPED_TRACE(forms::testing::PickByName(by));
        gMatchSetting = std::make_shared<MatchSetting>();
        gMatchSetting->deduplicating(vb::kTrue);
        config1& w = LoadSample();
        w.Show();
        settle();
        // STREET (row 8), then CITY (row 9), each given Generic String.
        for (const char* item : {"STREET", "CITY"}) {
            const int row = w.gridLink.Rows() - 1;
            ClickCell(w.gridLink, row, 2);
            Pick(w.cmbfldlist, QString::fromLatin1(item), by);
            ClickCell(w.gridLink, row, 3);
            Pick(w.cmbMethod, QStringLiteral("Generic String"), by);
            EXPECT_EQ(w.gridLink.TextMatrix(row, 8), QStringLiteral("G")) << item;
        }
        // SSN for row 5, which has it, and for row 9: the name and the letter each time.
        for (int row : {5, 5, 9}) {
            ClickCell(w.gridLink, row, 3);
            Pick(w.cmbMethod, QStringLiteral("SSN"), by);
            EXPECT_EQ(w.gridLink.TextMatrix(row, 3), QStringLiteral("SSN")) << row;
            EXPECT_EQ(w.gridLink.TextMatrix(row, 8), QStringLiteral("S")) << row;
        }
        // Soundex for FIRSTNAME (blocking row 2) after LASTNAME (row 1) has it.
        ClickCell(w.GridBlk, 2, 2);
        Pick(w.cmbfldlist, QStringLiteral("FIRSTNAME"), by);
        ClickCell(w.GridBlk, 1, 3);
        Pick(w.cmbSoundex, QStringLiteral("Soundex"), by);
        ClickCell(w.GridBlk, 2, 3);
        Pick(w.cmbSoundex, QStringLiteral("Soundex"), by);
        // MMDDYYYY for BIRTHDATE, then again once its format is emptied: the list still shows it.
        for (const char* before : {";;;YYYYMMDD", ";;;"}) {
            w.gridLink.setTextMatrix(4, 9, QString::fromLatin1(before));
            ClickCell(w.gridLink, 4, 2);
            ClickCell(w.gridMis, 3, 1);
            ASSERT_TRUE(w.Combofmt.Visible()) << before;
            Pick(w.Combofmt, QStringLiteral("MMDDYYYY"), by);
            EXPECT_EQ(w.gridLink.TextMatrix(4, 9), QStringLiteral(";;;MMDDYYYY")) << before;
        }
        w.configFile.setText(InPF("\\Configuration\\picked.cfg"));
        w.cmdApply.click();
        const std::string saved = folder->Read("Configuration/picked.cfg");
        for (const char* line :
             {"Partial Match Values=W,J,M,D,S,E,Z,G,S\r\n", "Field Missing Values=,,,;;;MMDDYYYY,,,,,\r\n",
              "Phonetic System=Soundex,Soundex\r\n"}) {
            EXPECT_NE(saved.find(line), std::string::npos) << line;
        }
        EXPECT_TRUE(w.Unload());
        forms::DestroyAllForms();
    }
}

// Each pick list starts from the value its cell shows, not from the entry last chosen in another row: Down
// and Up in the closed list choose the entry after and before it, and Alt+Down opens the list on it, so that
// Enter keeps the value. The keys go where the registrar's go: to the list laid over the cell, and to the
// open list.
TEST_F(Config1Test, EachPickListStartsFromTheValueItsCellShows) {
    config1& w = LoadSample();
    w.Show();
    settle();
    const auto press = [](forms::ComboBox& list, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_TRUE(list.Visible());
        QTest::keyClick(list.widget(), key, modifiers);
        settle();
    };
    // LASTNAME's phonetic system (blocking row 1), Soundex: Down.
    ClickCell(w.GridBlk, 1, 3);
    press(w.cmbSoundex, Qt::Key_Down);
    EXPECT_EQ(w.GridBlk.TextMatrix(1, 3), QStringLiteral("NYSIIS"));
    // ZIP's method (row 7), Zip Code: Up.
    ClickCell(w.gridLink, 7, 3);
    press(w.cmbMethod, Qt::Key_Up);
    EXPECT_EQ(w.gridLink.TextMatrix(7, 3), QStringLiteral("Value-specific"));
    EXPECT_EQ(w.gridLink.TextMatrix(7, 8), QStringLiteral("V"));
    // ZIP's method Generic ID by the mouse; then SEX's (row 6), Exact: Alt+Down, Enter.
    Pick(w.cmbMethod, QStringLiteral("Generic ID"));
    EXPECT_EQ(w.gridLink.TextMatrix(7, 3), QStringLiteral("Generic ID"));
    ClickCell(w.gridLink, 6, 3);
    press(w.cmbMethod, Qt::Key_Down, Qt::AltModifier);
    forms::testing::PressInOpenList(Qt::Key_Return);
    EXPECT_EQ(w.gridLink.TextMatrix(6, 3), QStringLiteral("Exact"));
    EXPECT_EQ(w.gridLink.TextMatrix(6, 8), QStringLiteral("E"));
    // FIRSTNAME's item (row 2) after SEX chosen for a new row: Alt+Down, Enter, then Down.
    ClickCell(w.gridLink, 8, 2);
    Pick(w.cmbfldlist, QStringLiteral("STREET"));
    ClickCell(w.gridLink, 2, 2);
    press(w.cmbfldlist, Qt::Key_Down, Qt::AltModifier);
    forms::testing::PressInOpenList(Qt::Key_Return);
    EXPECT_EQ(w.gridLink.TextMatrix(2, 2), QStringLiteral("FIRSTNAME"));
    press(w.cmbfldlist, Qt::Key_Down);
    EXPECT_EQ(w.cmbfldlist.Text(), QStringLiteral("ID"));
    w.configFile.setText(InPF("\\Configuration\\keys.cfg"));
    w.cmdApply.click();
    const std::string saved = folder->Read("Configuration/keys.cfg");
    for (const char* line : {"Phonetic System=NYSIIS,\r\n", "Partial Match Values=W,J,M,D,S,E,I,\r\n"}) {
        EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
    }
}

// An open pick list closes as the system's combo box closes it: Enter with no entry highlighted (a blank new
// row's item) keeps the cell empty and adds no row; Alt+Up takes the entry highlighted and writes it, as
// Enter does; Escape changes nothing.
TEST_F(Config1Test, AnOpenPickListClosesAsTheSystemsComboBoxDoes) {
    config1& w = LoadSample();
    w.Show();
    settle();
    const auto open = [](forms::ComboBox& list) {
        ASSERT_TRUE(list.Visible());
        QTest::keyClick(list.widget(), Qt::Key_Down, Qt::AltModifier);
        settle();
    };
    // The blank new row's item (row 8): Enter.
    const int rows = w.gridLink.Rows();
    ASSERT_EQ(w.gridLink.TextMatrix(8, 2), QString());
    ClickCell(w.gridLink, 8, 2);
    open(w.cmbfldlist);
    forms::testing::PressInOpenList(Qt::Key_Return);
    settle();
    EXPECT_TRUE(w.cmbfldlist.Visible());
    EXPECT_EQ(w.cmbfldlist.Text(), QString());
    EXPECT_EQ(w.gridLink.TextMatrix(8, 2), QString());
    EXPECT_EQ(w.gridLink.Rows(), rows);
    // SEX's method (row 6), Exact: Down, Alt+Up.
    ClickCell(w.gridLink, 6, 3);
    ASSERT_EQ(w.gridLink.TextMatrix(6, 3), QStringLiteral("Exact"));
    open(w.cmbMethod);
    forms::testing::KeyInOpenList(Qt::Key_Down);
    forms::testing::PressInOpenList(Qt::Key_Up, Qt::AltModifier);
    settle();
    EXPECT_EQ(w.gridLink.TextMatrix(6, 3), QStringLiteral("Generic String"));
    EXPECT_EQ(w.gridLink.TextMatrix(6, 8), QStringLiteral("G"));
    // LASTNAME's phonetic system (blocking row 1): Down, Escape.
    ClickCell(w.GridBlk, 1, 3);
    const QString phonetic = w.GridBlk.TextMatrix(1, 3);
    open(w.cmbSoundex);
    forms::testing::KeyInOpenList(Qt::Key_Down);
    forms::testing::PressInOpenList(Qt::Key_Escape);
    settle();
    EXPECT_EQ(w.cmbSoundex.Text(), phonetic);
    EXPECT_EQ(w.GridBlk.TextMatrix(1, 3), phonetic);
}

// Each editor laid over a cell lies within that cell: a click on the row below an open editor edits that
// row, and what was typed or chosen is what the cell holds when the registrar leaves the editor by Return,
// Tab or a click elsewhere. A list takes the entry typed, in any letter case.
TEST_F(Config1Test, EditorsOverCellsKeepWhatIsTypedIntoTheClickedCell) {
    const std::vector<test_support::CellEdit> edits = {
        {"gridLink", 2, 2, "cmbfldlist", "street", "STREET"},
        {"gridLink", 5, 3, "cmbMethod", "Exact", "Exact"},
        {"GridBlk", 2, 2, "cmbfldlist", "SEX", "SEX"},
        {"GridBlk", 2, 3, "cmbSoundex", "nysiis", "NYSIIS"},
        {"gridID", 1, 2, "cmbfldlist", "TRUEKEY", "TRUEKEY"},
        {"gridMis", 1, 1, "txtgrid", "12", "12", 4},
        {"gridMis", 3, 1, "Combofmt", "M", "MMDDYYYY", 4},
    };
    test_support::EditCellsLeavingEachWay(
        [this]() -> forms::Form& {
            gMatchSetting = std::make_shared<MatchSetting>();
            gMatchSetting->deduplicating(vb::kTrue);
            config1& w = LoadSample();
            w.Show();
            return w;
        },
        edits, "txtcutoffval");
}

TEST_F(Config1Test, RowSelectionColoursAndTheDeleteKey) {
    config1& w = LoadSample();
    ClickCell(w.gridLink, 2, 1);
    w.gridLink.setRow(2);
    w.gridLink.setCol(2);
    EXPECT_EQ(w.gridLink.CellBackColor(), 0x8000000DL);
    ClickCell(w.gridLink, 2, 1);
    int key = forms::vbKeyDelete;
    w.gridLink.KeyDown.call(key, 0);
    EXPECT_EQ(w.gridLink.Rows(), 8);
    EXPECT_EQ(w.gridLink.TextMatrix(2, 2), QStringLiteral("MIDDLENAME"));
    // Delete with a data cell current removes nothing.
    ClickCell(w.gridLink, 2, 2);
    w.gridLink.KeyDown.call(key, 0);
    EXPECT_EQ(w.gridLink.Rows(), 8);
}

TEST_F(Config1Test, MissingValueEditing) {
    config1& w = LoadSample();
    // LASTNAME has none: an empty list; Add gives rows up to five.
    ClickCell(w.gridLink, 1, 2);
    EXPECT_EQ(w.gridMis.Rows(), 0);
    EXPECT_TRUE(w.cmdadd.Enabled());
    for (int i = 0; i < 5; ++i) {
        w.cmdadd.click();
        w.txtgrid.setText(QString::number(9 * (i + 1)));
    }
    EXPECT_EQ(w.gridLink.TextMatrix(1, 9), QStringLiteral("9;18;27;36;45"));
    w.cmdadd.click();
    EXPECT_EQ(w.txtstatus.ForeColor(), kRed);
    EXPECT_EQ(w.txtstatus.Text(), QStringLiteral("Warning: A maximum of 5 missing values can be specified!"));
    EXPECT_EQ(w.gridMis.Rows(), 5);

    // A value holding a list separator is refused and the cell keeps its value.
    w.gridMis.setRow(0);
    w.gridMis.Click.call();
    w.txtgrid.setText(QStringLiteral("a,b"));
    EXPECT_EQ(w.txtstatus.Text(), QStringLiteral("A missing value cannot contain \",\" or \";\"."));
    EXPECT_EQ(w.gridMis.TextMatrix(0, 0), QStringLiteral("9"));
    EXPECT_EQ(w.gridLink.TextMatrix(1, 9), QStringLiteral("9;18;27;36;45"));

    // Removing the only value empties the list and the column.
    ClickCell(w.gridLink, 2, 2);
    w.cmdadd.click();
    w.txtgrid.setText(QStringLiteral("U"));
    EXPECT_EQ(w.gridLink.TextMatrix(2, 9), QStringLiteral("U"));
    w.cmdremove.click();
    EXPECT_EQ(w.gridMis.Rows(), 0);
    EXPECT_EQ(w.gridLink.TextMatrix(2, 9), QString());

    // Laying the item list over a cell picks nothing.
    ClickCell(w.gridLink, 4, 2);
    EXPECT_TRUE(w.cmbfldlist.Visible());
    EXPECT_EQ(w.gridLink.TextMatrix(4, 9), QStringLiteral(";;;YYYYMMDD"));
    EXPECT_EQ(w.gridMis.TextMatrix(3, 1), QStringLiteral("YYYYMMDD"));

    // A date item with the three-part default: the format list completes it.
    w.gridLink.setTextMatrix(4, 9, QStringLiteral("99;99;9999"));
    ClickCell(w.gridLink, 4, 2);
    ASSERT_EQ(w.gridMis.Cols(), 2);
    EXPECT_EQ(w.gridMis.TextMatrix(2, 0), QStringLiteral("Year"));
    EXPECT_EQ(w.gridMis.TextMatrix(2, 1), QStringLiteral("9999"));
    EXPECT_FALSE(w.cmdadd.Enabled());
    EXPECT_FALSE(w.cmdremove.Enabled());
    w.gridMis.setRow(3);
    w.gridMis.setCol(1);
    w.gridMis.Click.call();
    ASSERT_TRUE(w.Combofmt.Visible());
    Pick(w.Combofmt, QStringLiteral("YYYYMMDD"));
    EXPECT_EQ(w.gridLink.TextMatrix(4, 9), QStringLiteral("99;99;9999;YYYYMMDD"));
}

TEST_F(Config1Test, SampleLoadedApplyAndWrittenGivesItsBytes) {
    std::string bytes = test_support::SourceFile("sample/Configuration/deduplication.cfg");
    config1& w = LoadSample();
    w.apply();
    ASSERT_TRUE(WriteConfigFile("\\again.cfg"));
    const std::string file = "File Name=\\Data\\dedup.csv";
    const size_t at = bytes.find(file);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, file.size(), "File Name=" + text::ProgramFolder() + "/Data/dedup.csv");
    EXPECT_EQ(folder->Read("again.cfg"), bytes);
}

TEST_F(Config1Test, UnattendedRunLoadsTheWindowHiddenAndEndsOnARefusal) {
    std::string bytes = test_support::SourceFile("sample/Configuration/deduplication.cfg");
    const std::string blocking = "Data Items=LASTNAME,BIRTHDATE\r\nPhonetic System=Soundex,";
    const size_t at = bytes.find(blocking);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, blocking.size(),
                  "Data Items=LASTNAME,BIRTHDATE,FIRSTNAME,SEX,ZIP,SSN\r\nPhonetic System=Soundex,,,,,");
    const std::string path = folder->Write("Configuration/six.cfg", bytes);
    RegisterDeduplicationWindow();
    fake.QueueMsgBox(forms::vbOK);
    Main(path);
    SetConfigWindowGetter(ConfigKind::Deduplication, nullptr);
    gCommandLine.clear();

    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    EXPECT_EQ(fake.MessageBoxes()[0].text,
              QStringLiteral("A maximum of  5 variables are allowed for blocking"));
    EXPECT_EQ(fake.CallNames().count(QStringLiteral("Beep")), 3);
    EXPECT_EQ(fake.ExitCode(), 2);
    auto* w = dynamic_cast<config1*>(FindForm(QStringLiteral("config1")));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(w->configFile.Text(), QString::fromStdString(path));
    EXPECT_EQ(w->lbldatasetName.Caption(), QStringLiteral("Data File"));
    EXPECT_EQ(w->txtdatasetname.Text(), InPF("\\Data\\dedup.csv"));
}

// Answers the modal logon dialog once it shows, as the registrar does: the data source typed and OK, or
// Cancel when `dataSource` is null.
void AnswerLogon(const char* dataSource) {
    QTimer::singleShot(0, [dataSource] {
        frmODBCLogon& logon = get<frmODBCLogon>();
        if (!dataSource) {
            QTest::mouseClick(logon.cmdCancel.widget(), Qt::LeftButton);
            return;
        }
        QTest::keyClick(logon.cboDSNList.widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(logon.cboDSNList.widget(), QString::fromUtf8(dataSource));
        QTest::mouseClick(logon.cmdOK.widget(), Qt::LeftButton);
    });
}

// A database logon of an opened configuration names that file; a new configuration after it has none, so
// its first Save asks for a name and the opened file stays as it was.
TEST_F(Config1Test, ANewTabardDeduplicationSavesNothingOverAnOpenedConfiguration) {
    RegisterLinkageWindow();
    RegisterDeduplicationWindow();
    // The linkage window the completed logon opens records what it is handed, as this window does.
    std::vector<std::unique_ptr<corvane::testing::RecordingServer>> made;
    SetEngineMaker([&]() -> ICallbackServer* {
        made.push_back(server.Share());
        return made.back().get();
    });
    const std::string opened =
        "[Data Type]\r\nData Source Type=4\r\n[Tabard Database]\r\nData Source=LinkDSN\r\n"
        "[General]\r\nDeduplicating=No\r\n";
    const std::string path = folder->Write("Configuration/linkdb.cfg", opened);
    frmVeltro& main = get<frmVeltro>();
    main.Show();
    for (const char* logon : {static_cast<const char*>(nullptr), "LinkDSN"}) {
        SCOPED_TRACE(logon ? "logon completed" : "logon cancelled");
        fake.QueueFileName(QString::fromStdString(path));
        AnswerLogon(logon);
        main.mnuConfig.action()->trigger();
        settle();

        AnswerLogon("TabardDSN");
        main.mnuTabard.action()->trigger();
        settle();
        config1& w = get<config1>();
        ASSERT_TRUE(w.Visible());
        EXPECT_EQ(w.txtdatasetname.Text(), QStringLiteral("TabardDSN"));
        EXPECT_EQ(w.configFile.Text(), QString());
        const QString fresh = QString::fromStdString(folder->Path("Configuration/tabard_dedup.cfg"));
        fake.QueueFileName(fresh);
        QTest::mouseClick(w.cmdApply.widget(), Qt::LeftButton);
        ASSERT_FALSE(fake.FileDialogs().empty());
        EXPECT_EQ(fake.FileDialogs().back().DialogTitle, QStringLiteral("Save Configuration"));
        EXPECT_EQ(w.configFile.Text(), fresh);
        EXPECT_EQ(folder->Read("Configuration/linkdb.cfg"), opened);
        main.CloseConfigWindow();
    }
    SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
    SetConfigWindowGetter(ConfigKind::Deduplication, nullptr);
    forms::DestroyAllForms();
    SetEngineMaker({});
}

// Deduplications of the database opened, logged on to and saved as the registrar does it, through the File
// menu, the logon dialog's box and its OK, and the main window's Save As.
class DatabaseLogon : public Config1Test {
protected:
    using Logon = std::function<void(frmODBCLogon&)>;

    void SetUp() override {
        Config1Test::SetUp();
        RegisterDeduplicationWindow();
        main().Move(0, 0, 16200, 11400);
        main().Show();
        settle();
    }
    void TearDown() override {
        forms::DestroyAllForms();
        SetConfigWindowGetter(ConfigKind::Deduplication, nullptr);
        Config1Test::TearDown();
    }
    static frmVeltro& main() { return get<frmVeltro>(); }
    // A deduplication of the database saved as `name`; a `password` is the settings' own.
    std::string database(const char* name, const char* dataSource, const char* password = nullptr) {
        return folder->Write(
            std::string("Configuration/") + name,
            std::string("[Data Type]\r\nData Source Type=4\r\n[Tabard Database]\r\nData Source=") +
                dataSource + "\r\nUser ID=u\r\n" +
                (password ? std::string("Password=") + password + "\r\n" : std::string()) +
                "[General]\r\nDeduplicating=Yes\r\n");
    }
    // `logon` answers the logon dialog once it shows; what its box showed is kept in `shownAtLogon`.
    void answer(const Logon& logon) {
        forms::testing::WhenShown<frmODBCLogon>([this, logon](frmODBCLogon& dialog) {
            shownAtLogon = dialog.cboDSNList.Text();
            logon(dialog);
            // A dialog the answer left open would hold the test in its modal loop.
            if (forms::forms::isLoaded<frmODBCLogon>() && get<frmODBCLogon>().Visible()) {
                ADD_FAILURE() << "the logon dialog stayed open";
                QTest::mouseClick(get<frmODBCLogon>().cmdCancel.widget(), Qt::LeftButton);
            }
        });
    }
    void open(const std::string& path, const Logon& logon) {
        fake.QueueFileName(QString::fromStdString(path));
        answer(logon);
        forms::testing::ChooseMenu(main(), {&main().mnuFile, &main().mnuConfig});
        settle();
    }
    void newTabardDeduplication(const Logon& logon) {
        answer(logon);
        forms::testing::ChooseMenu(main(), {&main().mnuFile, &main().mnuDeduplicate, &main().mnuTabard});
        settle();
    }
    // File > Save As under `name`: the file written.
    std::string saveAs(const char* name) {
        const std::string path = folder->Path(std::string("Configuration/") + name);
        fake.QueueFileName(QString::fromStdString(path));
        forms::testing::ChooseMenu(main(), {&main().mnuFile, &main().mnuSaveConfigAs});
        settle();
        return folder->Read(std::string("Configuration/") + name);
    }
    // The data source the driver manager lists after `name`; empty where it lists none.
    static std::string listedAfter(const std::string& name) {
        const std::vector<std::string> listed = ListOdbcDataSources();
        const auto at = std::find(listed.begin(), listed.end(), name);
        return at != listed.end() && std::next(at) != listed.end() ? *std::next(at) : std::string();
    }
    static QLineEdit* box(frmODBCLogon& logon) {
        return qobject_cast<QComboBox*>(logon.cboDSNList.widget())->lineEdit();
    }
    static void ok(frmODBCLogon& logon) { QTest::mouseClick(logon.cmdOK.widget(), Qt::LeftButton); }
    // The box's text selected and typed over with `text`.
    static std::function<void(QLineEdit*)> typed(const char* text) {
        return [text](QLineEdit* box) {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            forms::TypeKeys(box, QString::fromLatin1(text));
        };
    }
    static void keys(QLineEdit* box, Qt::Key key, int times, Qt::KeyboardModifiers modifiers = {}) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(box, key, modifiers);
        }
    }
    // `count` characters selected with Shift+Right from `at` (Home first).
    static void select(QLineEdit* box, int at, int count) {
        QTest::keyClick(box, Qt::Key_Home);
        keys(box, Qt::Key_Right, at);
        keys(box, Qt::Key_Right, count, Qt::ShiftModifier);
    }
    // The clipboard pasted over the `over` characters from `to` (End first and Left -`to` - 1 times where it
    // is negative, Home first else): the box then shows `expected` (UTF-8).
    static std::function<void(QLineEdit*)> pasted(int to, int over, const char* expected) {
        return [to, over, expected](QLineEdit* box) {
            QTest::keyClick(box, to < 0 ? Qt::Key_End : Qt::Key_Home);
            keys(box, to < 0 ? Qt::Key_Left : Qt::Key_Right, to < 0 ? -to - 1 : to);
            keys(box, Qt::Key_Right, over, Qt::ShiftModifier);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box->text(), QString::fromUtf8(expected));
        };
    }
    // `count` characters selected with Shift+Right from `at` (Home first), cut, and pasted at `to` (as
    // pasted): the box then shows `expected` (UTF-8).
    static std::function<void(QLineEdit*)> moved(int at, int count, int to, const char* expected) {
        return movedOver(at, count, to, 0, expected);
    }
    // `count` characters selected with Shift+Right from `at` (Home first) and copied.
    static std::function<void(QLineEdit*)> copied(int at, int count) {
        return [at, count](QLineEdit* box) {
            select(box, at, count);
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        };
    }
    // `count` characters selected with Shift+Right from `at` (Home first), then `then` typed (Delete where it
    // is empty).
    static std::function<void(QLineEdit*)> over(int at, int count, const char* then) {
        return [at, count, then](QLineEdit* box) {
            select(box, at, count);
            if (*then) {
                forms::TypeKeys(box, QString::fromLatin1(then));
            } else {
                QTest::keyClick(box, Qt::Key_Delete);
            }
        };
    }
    // `each` in turn: the box then shows `shows`.
    static std::function<void(QLineEdit*)> steps(std::vector<std::function<void(QLineEdit*)>> each,
                                                 const char* shows) {
        return [each, shows](QLineEdit* box) {
            for (const auto& step : each) {
                step(box);
            }
            EXPECT_EQ(box->text(), QString::fromLatin1(shows));
        };
    }
    // DSN=vt;PWD=******** UID=admin;PASSWORD=******** X=1 with both blanks made ';'.
    static std::vector<std::function<void(QLineEdit*)>> blanks() {
        return {over(19, 1, ";"), over(47, 1, ";")};
    }
    // `count` characters selected with Shift+Right from `at` (Home first) and cut, then pasted over the
    // `over` characters from `to` (as pasted): the box then shows `expected`.
    static std::function<void(QLineEdit*)> movedOver(int at, int count, int to, int over,
                                                     const char* expected) {
        return [at, count, to, over, expected](QLineEdit* box) {
            select(box, at, count);
            QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
            pasted(to, over, expected)(box);
        };
    }
    // All of the text copied and pasted over itself, a character typed at the end and undone: the box shows
    // the text it showed, as a paste of its own.
    static void copiedOverItselfAndUndone(QLineEdit* box) {
        const QString shown = box->text();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, QStringLiteral("y"));
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box->text(), shown);
    }
    // The last `count` characters selected with Shift+Left and cut, the ';' left before them deleted, and
    // pasted at the start with a ';' typed after them: the box then shows `expected`.
    static std::function<void(QLineEdit*)> lastMovedFirst(int count, const char* expected) {
        return [count, expected](QLineEdit* box) {
            QTest::keyClick(box, Qt::Key_End);
            keys(box, Qt::Key_Left, count, Qt::ShiftModifier);
            QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Home);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Semicolon);
            EXPECT_EQ(box->text(), QString::fromUtf8(expected));
        };
    }

    // An edit of a configuration's data source that OK refuses.
    struct Refused {
        const char* what;
        const std::string& configuration;
        std::function<void(QLineEdit*)> edit;
        const char* shown;
        // The data source the configuration holds.
        const char* dataSource;
        TypedRefusal why = TypedRefusal::MaskStandsForNothing;
        // What the message names (UTF-8), and where, if it names where the stars now stand; which of the
        // keys of each name, where the box shows more than one.
        const char* named = "";
        const char* where = nullptr;
        size_t rank = 0;
        size_t whereRank = 0;
        // The message in full, where the row checks its words.
        const char* says = nullptr;
    };
    // Opens `k.configuration`, makes its edit and presses OK: OK says why it refuses, writes nothing and
    // leaves the dialog open. With the text shown typed back, OK and Save keep the data source as it was,
    // and its passwords ("zz9", "secret", "yy8", "zz;9", "q77") nowhere else.
    void expectRefused(const Refused& k) {
        fake.Reset();
        fake.QueueMsgBox(forms::vbOK);
        bool stayedOpen = false;
        std::string left;
        open(k.configuration, [&](frmODBCLogon& logon) {
            k.edit(box(logon));
            ok(logon);
            stayedOpen = logon.IsLoaded() && logon.Visible();
            left = gMatchSetting->DataSource();
            if (stayedOpen) {
                typed(k.shown)(box(logon));
                ok(logon);
            }
        });
        EXPECT_EQ(shownAtLogon, QString::fromLatin1(k.shown));
        EXPECT_TRUE(stayedOpen);
        QStringList messages;
        for (const auto& m : fake.MessageBoxes()) {
            messages << m.text;
        }
        const TypedRefused refused{k.why, QString::fromUtf8(k.named),
                                   k.where ? std::optional(QString::fromUtf8(k.where)) : std::nullopt, k.rank,
                                   k.whereRank};
        EXPECT_EQ(messages, QStringList{TypedRefusalMessage(refused, QStringLiteral("DSN"))});
        if (k.says) {
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(k.says)});
        }
        EXPECT_EQ(left, k.dataSource);
        const std::string saved = saveAs("refused.cfg");
        EXPECT_NE(saved.find(std::string("\r\nData Source=") + k.dataSource + "\r\n"), std::string::npos)
            << saved;
        const auto count = [](std::string_view text, std::string_view part) {
            int n = 0;
            for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
                ++n;
            }
            return n;
        };
        for (const char* password : {"zz9", "secret", "yy8", "zz;9", "q77"}) {
            EXPECT_EQ(count(saved, password), count(k.dataSource, password)) << saved;
        }
    }

    // Opens `configuration`, makes `edit` and presses OK: taken without a word as the data source `stored`
    // (or `alike`, where both are right), which Save As writes.
    void expectTaken(const std::string& configuration, const std::function<void(QLineEdit*)>& edit,
                     const char* stored, const char* alike = nullptr) {
        fake.Reset();
        open(configuration, [&edit](frmODBCLogon& logon) {
            edit(box(logon));
            ok(logon);
        });
        EXPECT_TRUE(fake.MessageBoxes().empty());
        if (alike && gMatchSetting->DataSource() == alike) {
            stored = alike;
        }
        // Refused, there is no window to save.
        ASSERT_EQ(gMatchSetting->DataSource(), stored);
        const std::string file = saveAs("typed.cfg");
        EXPECT_NE(file.find(std::string("\r\nData Source=") + stored + "\r\n"), std::string::npos) << file;
    }

    // An edit of a configuration's data source that OK takes, and the data source stored then.
    struct Taken {
        const char* what;
        const std::string& configuration;
        std::function<void(QLineEdit*)> edit;
        std::string stored;
    };

    QString shownAtLogon;
};

// Each configuration opened (through the File menu or the recent list, after others opened, logged on to or
// cancelled) shows its own data source in the logon box, and its OK and Save keep it. A new Tabard
// deduplication after them starts with an empty box: OK on it asks for the data source, and what is typed
// is saved, nothing of the configuration opened before.
TEST_F(DatabaseLogon, EachOpeningShowsItsOwnDataSource) {
    folder->Write("options.ini", "[Data Link]\r\nTabardUser=1\r\n");
    main().mnuTabard.setVisible(true); // as the start-up shows it to a Tabard user
    const std::string u = database("U.cfg", "veltro1");
    const std::string v = database("V.cfg", "veltro2");
    const std::string a = database("A.cfg", "vt;PWD=zz9");
    const std::string b = database("B.cfg", "DSN=other;PWD=q1");
    const auto cancel = [](frmODBCLogon& logon) {
        QTest::mouseClick(logon.cmdCancel.widget(), Qt::LeftButton);
    };
    open(u, ok);
    EXPECT_EQ(shownAtLogon, QStringLiteral("veltro1"));
    open(v, ok);
    EXPECT_EQ(shownAtLogon, QStringLiteral("veltro2"));
    EXPECT_EQ(get<config1>().txtdatasetname.Text(), QStringLiteral("veltro2"));
    forms::testing::ChooseMenu(main(), {&main().mnuFile, &main().mnuSave});
    settle();
    EXPECT_NE(folder->Read("Configuration/V.cfg").find("\r\nData Source=veltro2\r\n"), std::string::npos);
    open(u, cancel);
    EXPECT_EQ(shownAtLogon, QStringLiteral("veltro1"));
    // The recent list: U first, V second.
    answer(ok);
    forms::testing::ChooseMenu(main(), {&main().mnuFile, &main().mnu2});
    settle();
    EXPECT_EQ(shownAtLogon, QStringLiteral("veltro2"));
    EXPECT_EQ(gMatchSetting->DataSource(), "veltro2");

    open(a, ok);
    EXPECT_EQ(shownAtLogon, QStringLiteral("vt;PWD=********"));
    open(b, ok);
    EXPECT_EQ(shownAtLogon, QStringLiteral("DSN=other;PWD=********"));
    forms::testing::ChooseMenu(main(), {&main().mnuFile, &main().mnuSave});
    settle();
    EXPECT_NE(folder->Read("Configuration/B.cfg").find("\r\nData Source=DSN=other;PWD=q1\r\n"),
              std::string::npos);

    open(a, ok);
    fake.Reset();
    fake.QueueMsgBox(forms::vbOK);
    newTabardDeduplication([](frmODBCLogon& logon) {
        ok(logon);
        if (logon.IsLoaded()) {
            QTest::keyClicks(box(logon), QStringLiteral("TabardDSN"));
            ok(logon);
        }
    });
    EXPECT_EQ(shownAtLogon, QString());
    ASSERT_EQ(fake.MessageBoxes().size(), 1U);
    EXPECT_EQ(fake.MessageBoxes().front().text, QStringLiteral("Please select the Data Source."));
    EXPECT_EQ(get<config1>().txtdatasetname.Text(), QStringLiteral("TabardDSN"));
    const std::string saved = saveAs("saved.cfg");
    EXPECT_NE(saved.find("\r\nData Source=TabardDSN\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("zz9"), std::string::npos) << saved;
}

// A star typed into the box is a character of what is typed, beside a mask or in place of it; every mask
// left whole keeps the password it hides, however the text around it was edited.
TEST_F(DatabaseLogon, AStarTypedIsACharacterAndAMaskLeftWholeKeepsItsPassword) {
    const std::string a = database("A.cfg", "vt;PWD=zz9");
    const std::string c = database("C.cfg", "DSN=vt;UID=u;PWD=zz9;DATABASE=reg");
    // Shown "X={PWD=********;UID=u;PWD=********" and "PWD=********;UID=u": the brace a mask hid, or the
    // byte-order mark the display drops, make the text shown read otherwise than the data source.
    const std::string x = database("X.cfg", "X={PWD=a}b;UID=u;PWD=zz9");
    const std::string bom = database("Bom.cfg", "\xEF\xBB\xBFPWD=zz9;UID=u");
    const std::string braced = database("Braced.cfg", "DSN={x;PWD=secret}");
    const std::string two = database("Two.cfg", "PWD=zz9;PWD=yy8");
    // The "u" that ends at `fromEnd` characters before the end typed over with "v".
    const auto uToV = [](int fromEnd) {
        return [fromEnd](QLineEdit* box) {
            QTest::keyClick(box, Qt::Key_End);
            for (int i = 0; i < fromEnd; ++i) {
                QTest::keyClick(box, Qt::Key_Left);
            }
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_V);
        };
    };
    const auto typed = [](const char* text) {
        return [text](QLineEdit* box) {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromLatin1(text));
        };
    };
    const struct {
        const std::string& configuration;
        std::function<void(QLineEdit*)> edit;
        const char* stored;
    } cases[] = {
        {a, typed("vt;PWD=abc*"), "vt;PWD=abc*"},
        {a, typed("vt;PWD=*abc"), "vt;PWD=*abc"},
        {a, typed("vt;PWD=*ab*"), "vt;PWD=*ab*"},
        {a, typed("vt;PWD=a*b"), "vt;PWD=a*b"},
        {a, typed("vt;PWD=x*;UID=u"), "vt;PWD=x*;UID=u"},
        {a, typed("vt;pwd=abc*"), "vt;pwd=abc*"},
        {a, typed("vt;PWD=a*;UID=u"), "vt;PWD=a*;UID=u"},
        {c,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             for (int i = 0; i < 6; ++i) {
                 QTest::keyClick(box, Qt::Key_Right);
             }
             QTest::keyClick(box, Qt::Key_2);
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClick(box, Qt::Key_2);
         },
         "DSN=vt2;UID=u;PWD=zz9;DATABASE=reg2"},
        {c, typed("DSN=vt2;UID=u2;PWD=********;DATABASE=reg"), "DSN=vt2;UID=u2;PWD=zz9;DATABASE=reg"},
        {x, uToV(13), "X={PWD=a}b;UID=v;PWD=zz9"},
        {bom, uToV(0), "\xEF\xBB\xBFPWD=zz9;UID=v"},
        {braced, [](QLineEdit*) {}, "DSN={x;PWD=secret}"},
        {two, [](QLineEdit*) {}, "PWD=zz9;PWD=yy8"},
        // The password typed over its mask.
        {c,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_End);
             for (int i = 0; i < 13; ++i) {
                 QTest::keyClick(box, Qt::Key_Left);
             }
             for (int i = 0; i < 8; ++i) {
                 QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
             }
             QTest::keyClicks(box, QStringLiteral("n3w"));
         },
         "DSN=vt;UID=u;PWD=n3w;DATABASE=reg"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored);
        expectTaken(k.configuration, k.edit, k.stored);
    }
}

// A masked connection string changed in part keeps the password of its mask.
TEST_F(DatabaseLogon, AMaskedDataSourceChangedInPartKeepsThePasswordItHides) {
    open(database("A.cfg", "vt;PWD=zz9"), [](frmODBCLogon& logon) {
        QTest::keyClick(box(logon), Qt::Key_Home);
        QTest::keyClick(box(logon), Qt::Key_X);
        ok(logon);
    });
    EXPECT_TRUE(fake.MessageBoxes().empty());
    EXPECT_EQ(gMatchSetting->DataSource(), "xvt;PWD=zz9");
    EXPECT_EQ(get<config1>().txtdatasetname.Text(), QStringLiteral("xvt;PWD=********"));
    EXPECT_NE(saveAs("edited.cfg").find("\r\nData Source=xvt;PWD=zz9\r\n"), std::string::npos);
}

// A mask that stands for no password the box hid (cut into, or typed where the settings hold none) is
// refused: OK says so, writes no setting, and leaves the dialog open.
TEST_F(DatabaseLogon, OkRefusesAMaskThatStandsForNoPassword) {
    main().mnuTabard.setVisible(true);
    const std::string a = database("A.cfg", "vt;PWD=zz9");
    const std::string saved = database("Saved.cfg", "vt;PWD=********");
    const struct {
        const char* what;
        std::function<void(const Logon&)> show;
        std::function<void(QLineEdit*)> edit;
        const char* shown;
        const char* dataSourceLeft;
        const char* userLeft;
        TypedRefusal why = TypedRefusal::MaskStandsForNothing;
        // The key the message names.
        const char* named = "";
    } cases[] = {
        {"a configuration saved with the mask as its password, unchanged",
         [&](const Logon& l) { open(saved, l); }, [](QLineEdit*) {}, "vt;PWD=********", "vt;PWD=********",
         "u"},
        {"the mask typed into a new Tabard deduplication's box",
         [&](const Logon& l) { newTabardDeduplication(l); },
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(box, QStringLiteral("vt;PWD=********"));
         },
         "", "", "", TypedRefusal::MaskStandsForNothing, "PWD"},
        {"a star deleted from an opened configuration's mask", [&](const Logon& l) { open(a, l); },
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClick(box, Qt::Key_Backspace);
         },
         "vt;PWD=********", "vt;PWD=zz9", "u", TypedRefusal::MaskCutInto, "PWD"},
        {"a star typed after an opened configuration's mask, and nothing else",
         [&](const Logon& l) { open(a, l); },
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClick(box, Qt::Key_Asterisk);
         },
         "vt;PWD=********", "vt;PWD=zz9", "u", TypedRefusal::ValueChanged, "PWD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake.Reset();
        fake.QueueMsgBox(forms::vbOK);
        bool stayedOpen = false;
        std::string dataSource, user;
        c.show([&](frmODBCLogon& logon) {
            c.edit(box(logon));
            QTest::keyClicks(logon.txtUID.widget(), QStringLiteral("registrar"));
            ok(logon);
            stayedOpen = logon.Visible();
            dataSource = gMatchSetting->DataSource();
            user = gMatchSetting->UserID();
            QTest::mouseClick(logon.cmdCancel.widget(), Qt::LeftButton);
        });
        EXPECT_EQ(shownAtLogon, QString::fromUtf8(c.shown));
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(fake.MessageBoxes().size(), 1U);
        EXPECT_EQ(fake.MessageBoxes().front().text,
                  TypedRefusalMessage(c.why, QStringLiteral("DSN"), QString::fromLatin1(c.named)));
        EXPECT_EQ(dataSource, c.dataSourceLeft);
        EXPECT_EQ(user, c.userLeft);
        EXPECT_FALSE(FindForm(QStringLiteral("config1")));
    }
}

// A mask moved away from where it was shown, or cut into by a character typed inside it, stands for nothing
// it hid: OK refuses it and writes nothing, saying, where the box tells the mask left where no password key
// stands, which key's password it is. With the mask typed back in its place, OK and Save keep the password
// where it was, and nowhere else. A password key found within another key or value is such a place too: its
// mask does not go with another key typed over its own.
TEST_F(DatabaseLogon, AMaskMovedOrCutIntoIsRefusedAndThePasswordStaysWhereItWas) {
    const std::string a = database("A.cfg", "vt;PWD=zz9");
    const std::string c = database("C.cfg", "DSN=vt;UID=u;PWD=zz9;DATABASE=reg");
    const std::string blank = database("Blank.cfg", "DSN=vt PWD=secret");
    const std::string mine = database("Mine.cfg", "DSN=vt;MYPWD=secret");
    const std::string braced = database("Braced.cfg", "DSN={x;PWD=secret}");
    const std::string described = database("Described.cfg", "Description=PWD=secret");
    // Two password values that run into each other, shown as one mask; the settings' password "=" beside a
    // value.
    const std::string overlapping = database("Overlapping.cfg", "DSN=vt;PWD=secret PWD={a;b}");
    const std::string equals = database("Equals.cfg", "DSN=vt;PWD=secret", "=");
    // "PWD" at `at` selected with Shift+Right and typed over with "UID".
    const auto uidOverPwd = [](int at, const char* expected) {
        return [at, expected](QLineEdit* box) {
            QTest::keyClick(box, Qt::Key_Home);
            keys(box, Qt::Key_Right, at);
            keys(box, Qt::Key_Right, 3, Qt::ShiftModifier);
            QTest::keyClicks(box, QStringLiteral("UID"));
            EXPECT_EQ(box->text(), QString::fromLatin1(expected));
        };
    };
    const Refused cases[] = {
        {"the mask cut and pasted after UID=u", c,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 17);
             keys(box, Qt::Key_Right, 8, Qt::ShiftModifier);
             QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 12);
             QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
             EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;UID=u********;PWD=;DATABASE=reg"));
         },
         "DSN=vt;UID=u;PWD=********;DATABASE=reg", "DSN=vt;UID=u;PWD=zz9;DATABASE=reg",
         TypedRefusal::MaskOutsideItsKey, "PWD", "PWD"},
        {"the mask typed as the value of another key", a, typed("vt;APP=********"), "vt;PWD=********",
         "vt;PWD=zz9", TypedRefusal::MaskStandsForNothing, "", "APP"},
        {"x typed inside the mask", a,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_End);
             keys(box, Qt::Key_Left, 4);
             QTest::keyClick(box, Qt::Key_X);
             EXPECT_EQ(box->text(), QStringLiteral("vt;PWD=****x****"));
         },
         "vt;PWD=********", "vt;PWD=zz9", TypedRefusal::MaskCutInto, "PWD", nullptr},
        {"UID typed over PWD after a blank", blank, uidOverPwd(7, "DSN=vt UID=********"),
         "DSN=vt PWD=********", "DSN=vt PWD=secret", TypedRefusal::MaskOutsideItsKey, "PWD", "PWD"},
        {"UID typed over the PWD of MYPWD", mine, uidOverPwd(9, "DSN=vt;MYUID=********"),
         "DSN=vt;MYPWD=********", "DSN=vt;MYPWD=secret", TypedRefusal::MaskOutsideItsKey, "PWD", "PWD"},
        {"UID typed over PWD within braces", braced, uidOverPwd(7, "DSN={x;UID=********"),
         "DSN={x;PWD=********", "DSN={x;PWD=secret}", TypedRefusal::MaskOutsideItsKey, "PWD", "PWD"},
        {"UID typed over PWD within a value", described, uidOverPwd(12, "Description=UID=********"),
         "Description=PWD=********", "Description=PWD=secret", TypedRefusal::MaskOutsideItsKey, "PWD", "PWD"},
        {"UID typed over the PWD of two values masked as one", overlapping, typed("DSN=vt;UID=********"),
         "DSN=vt;PWD=********", "DSN=vt;PWD=secret PWD={a;b}", TypedRefusal::MaskStandsForNothing, "", "UID"},
        {"UID typed over PWD beside the settings' password", equals,
         uidOverPwd(14, "DSN********vt;UID********"), "DSN********vt;PWD********", "DSN=vt;PWD=secret",
         TypedRefusal::MaskStandsForNothing, "", ""},
        {"the brace the mask hid typed after it", braced,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClicks(box, QStringLiteral("}"));
             EXPECT_EQ(box->text(), QStringLiteral("DSN={x;PWD=********}"));
         },
         "DSN={x;PWD=********", "DSN={x;PWD=secret}", TypedRefusal::ValueChanged, "PWD", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        expectRefused(k);
    }
}

// Each mask stands for the password it was shown as, wherever the keys leave it: a mask shown within a value
// left as its key's whole value beside another key of that name, a mask put back where it was, a key's
// mask typed over beside another's. Stars that could be another password's, typed where a mask of another
// password went, or another key's mask the box moved there, are refused, naming the key to type the password
// under.
TEST_F(DatabaseLogon, EachMaskStandsForThePasswordItWasShownAs) {
    const std::string within = database("Within.cfg", "DSN=vt;PWD={Qk;77} UID=admin;PWD=zz9");
    const std::string two = database("Two.cfg", "DSN=vt;PWD={Qk;77} UID=admin;PASSWORD={Zz;88} X=1");
    const std::string after = database("After.cfg", "DSN=vt;PWD=a1;PWD={b2}x");
    const std::string named = database("Named.cfg", "DSN=vt;PWD=a1;PASSWORD=b2");
    const std::string same = database("Same.cfg", "DSN=vt;PWD=a1;PWD=b2");
    const std::string ends = database("Ends.cfg", "DSN=vt;PWD={a1}x;PWD={b2}x");
    auto pasted = blanks();
    pasted.push_back(over(11, 8, ""));
    pasted.push_back(moved(31, 8, 11, "DSN=vt;PWD=********;UID=admin;PASSWORD=;X=1"));
    auto putBack = blanks();
    putBack.push_back(moved(11, 8, 11, "DSN=vt;PWD=********;UID=admin;PASSWORD=********;X=1"));
    const struct {
        const std::string& configuration;
        std::function<void(QLineEdit*)> edit;
        const char* stored;
    } taken[] = {
        {within, steps({over(19, 1, ";"), over(34, 8, "new1")}, "DSN=vt;PWD=********;UID=admin;PWD=new1"),
         "DSN=vt;PWD={Qk;77};UID=admin;PWD=new1"},
        {within, steps({over(19, 1, ";")}, "DSN=vt;PWD=********;UID=admin;PWD=********"),
         "DSN=vt;PWD={Qk;77};UID=admin;PWD=zz9"},
        {two, steps(blanks(), "DSN=vt;PWD=********;UID=admin;PASSWORD=********;X=1"),
         "DSN=vt;PWD={Qk;77};UID=admin;PASSWORD={Zz;88};X=1"},
        {two, steps(putBack, "DSN=vt;PWD=********;UID=admin;PASSWORD=********;X=1"),
         "DSN=vt;PWD={Qk;77};UID=admin;PASSWORD={Zz;88};X=1"},
        {after, steps({over(11, 8, "n0"), over(26, 1, "")}, "DSN=vt;PWD=n0;PWD=********"),
         "DSN=vt;PWD=n0;PWD={b2}"},
        {same, steps({over(11, 8, "n0")}, "DSN=vt;PWD=n0;PWD=********"), "DSN=vt;PWD=n0;PWD=b2"},
        {ends,
         steps({over(11, 8, ""), moved(6, 6, -1, "DSN=vt;PWD=********x;PWD=x")},
               "DSN=vt;PWD=********x;PWD=x"),
         "DSN=vt;PWD={b2}x;PWD=x"},
    };
    for (const auto& t : taken) {
        SCOPED_TRACE(t.stored);
        expectTaken(t.configuration, t.edit, t.stored);
    }
    const Refused refused[] = {
        {"another key's mask pasted where PWD's was deleted", two,
         steps(pasted, "DSN=vt;PWD=********;UID=admin;PASSWORD=;X=1"),
         "DSN=vt;PWD=******** UID=admin;PASSWORD=******** X=1",
         "DSN=vt;PWD={Qk;77} UID=admin;PASSWORD={Zz;88} X=1", TypedRefusal::MaskUnderAnotherKey, "PWD",
         "PASSWORD"},
        {"PASSWORD renamed PWD where PWD's mask was deleted", named,
         steps({over(6, 13, ""), over(7, 8, "PWD")}, "DSN=vt;PWD=********"),
         "DSN=vt;PWD=********;PASSWORD=********", "DSN=vt;PWD=a1;PASSWORD=b2",
         TypedRefusal::MaskUnderAnotherKey, "PWD", "PASSWORD"},
        {"a mask typed after the key whose mask was deleted", same,
         steps({over(11, 8, ""),
                [](QLineEdit* box) {
                    QTest::keyClick(box, Qt::Key_End);
                    forms::TypeKeys(box, QStringLiteral(";PWD=********"));
                }},
               "DSN=vt;PWD=;PWD=********;PWD=********"),
         "DSN=vt;PWD=********;PWD=********", "DSN=vt;PWD=a1;PWD=b2", TypedRefusal::MaskStandsForNothing,
         "PWD", nullptr, 3},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.what);
        expectRefused(k);
    }
}

// The box tells each mask through the moves it makes itself: a mask cut and pasted within the box, put back
// or moved across another, is the mask it was, an empty password's too; all of it copied and pasted over
// itself and an edit undone leave it telling. Stars typed where a mask of another password went, and a mask
// moved under a key of another name (the settings' password shown within a value under PWD) are refused,
// naming the key and, where the box shows more than one of its name, which.
TEST_F(DatabaseLogon, TheBoxTellsEachMaskThroughItsOwnMovesAndUndo) {
    const std::string empty = database("Empty.cfg", "DSN=vt;PWD=a1;PWD=");
    const std::string cased = database("Cased.cfg", "DSN=vt;pwd=a1;PWD=b2");
    const std::string apart = database("Apart.cfg", "DSN=vt;PWD=a1;UID=u;PWD=b2");
    const std::string after = database("After.cfg", "DSN=vt;PWD=a1;PWD={b2}x");
    const std::string same = database("Same.cfg", "DSN=vt;PWD=a1;PWD=b2");
    const std::string user = database("User.cfg", "DSN=vt;UID=s9;PWD=a1", "s9");
    const std::string dbq = database("Dbq.cfg", "DSN=vt;DBQ=s9-s9;PWD={a1}x", "s9");
    const std::string two = database("Two.cfg", "DSN=vt;PWD={Qk;77} UID=admin;PASSWORD={Zz;88} X=1");
    const std::string named = database("Named.cfg", "DSN=vt;PWD=a1;PASSWORD=b2");
    const std::function<void(QLineEdit*)> undone = copiedOverItselfAndUndone;
    const struct {
        const std::string& configuration;
        std::function<void(QLineEdit*)> edit;
        const char* stored;
    } taken[] = {
        {empty, steps({over(6, 13, "")}, "DSN=vt;PWD=********"), "DSN=vt;PWD="},
        {empty, steps({over(6, 13, ""), moved(11, 8, 11, "DSN=vt;PWD=********")}, "DSN=vt;PWD=********"),
         "DSN=vt;PWD="},
        {cased,
         steps({moved(11, 8, 11, "DSN=vt;pwd=********;PWD=********"),
                moved(19, 13, 6, "DSN=vt;PWD=********;pwd=********")},
               "DSN=vt;PWD=********;pwd=********"),
         "DSN=vt;PWD=b2;pwd=a1"},
        {cased,
         steps({moved(19, 13, 6, "DSN=vt;PWD=********;pwd=********")}, "DSN=vt;PWD=********;pwd=********"),
         "DSN=vt;PWD=b2;pwd=a1"},
        {apart,
         steps({moved(6, 13, -1, "DSN=vt;UID=u;PWD=********;PWD=********")},
               "DSN=vt;UID=u;PWD=********;PWD=********"),
         "DSN=vt;UID=u;PWD=b2;PWD=a1"},
        {after,
         steps({over(32, 0, ";"), moved(11, 8, 11, "DSN=vt;PWD=********;PWD=********;x"),
                moved(19, 13, 6, "DSN=vt;PWD=********;PWD=********;x")},
               "DSN=vt;PWD=********;PWD=********;x"),
         "DSN=vt;PWD={b2};PWD=a1;x"},
        {after,
         steps({moved(24, 8, 24, "DSN=vt;PWD=********;PWD=********x"), over(11, 8, "n0")},
               "DSN=vt;PWD=n0;PWD=********x"),
         "DSN=vt;PWD=n0;PWD={b2}x"},
        {two,
         steps({undone, over(19, 1, ";"), over(47, 1, ";")},
               "DSN=vt;PWD=********;UID=admin;PASSWORD=********;X=1"),
         "DSN=vt;PWD={Qk;77};UID=admin;PASSWORD={Zz;88};X=1"},
    };
    for (const auto& t : taken) {
        SCOPED_TRACE(t.stored);
        expectTaken(t.configuration, t.edit, t.stored);
    }
    auto pasted = blanks();
    pasted.insert(pasted.begin(), undone);
    pasted.push_back(over(11, 8, ""));
    pasted.push_back(moved(31, 8, 11, "DSN=vt;PWD=********;UID=admin;PASSWORD=;X=1"));
    const Refused refused[] = {
        {"stars typed where an empty password's mask was deleted", empty,
         steps({over(6, 13, ""), over(11, 8, "********")}, "DSN=vt;PWD=********"),
         "DSN=vt;PWD=********;PWD=********", "DSN=vt;PWD=a1;PWD=", TypedRefusal::MaskRemoved, "PWD"},
        {"the settings' password within UID moved over PWD's mask", user,
         steps({movedOver(11, 8, 16, 8, "DSN=vt;UID=;PWD=********")}, "DSN=vt;UID=;PWD=********"),
         "DSN=vt;UID=********;PWD=********", "DSN=vt;UID=s9;PWD=a1", TypedRefusal::LogonPasswordUnderKey,
         "PWD", "UID"},
        {"the first of two within DBQ moved over PWD's mask", dbq,
         steps({movedOver(11, 8, 25, 8, "DSN=vt;DBQ=-********;PWD=********x")},
               "DSN=vt;DBQ=-********;PWD=********x"),
         "DSN=vt;DBQ=********-********;PWD=********x", "DSN=vt;DBQ=s9-s9;PWD={a1}x",
         TypedRefusal::LogonPasswordUnderKey, "PWD", "DBQ"},
        {"all of it pasted over itself and undone, then another key's mask pasted where PWD's was deleted",
         two, steps(pasted, "DSN=vt;PWD=********;UID=admin;PASSWORD=;X=1"),
         "DSN=vt;PWD=******** UID=admin;PASSWORD=******** X=1",
         "DSN=vt;PWD={Qk;77} UID=admin;PASSWORD={Zz;88} X=1", TypedRefusal::MaskUnderAnotherKey, "PWD",
         "PASSWORD"},
        {"all of it pasted over itself and undone, then PASSWORD renamed PWD where PWD's mask was deleted",
         named, steps({undone, over(6, 13, ""), over(7, 8, "PWD")}, "DSN=vt;PWD=********"),
         "DSN=vt;PWD=********;PASSWORD=********", "DSN=vt;PWD=a1;PASSWORD=b2",
         TypedRefusal::MaskUnderAnotherKey, "PWD", "PASSWORD"},
        {"the second of two PWD renamed PASSWORD", after,
         steps({over(20, 3, "PASSWORD")}, "DSN=vt;PWD=********;PASSWORD=********x"),
         "DSN=vt;PWD=********;PWD=********x", "DSN=vt;PWD=a1;PWD={b2}x", TypedRefusal::MaskUnderAnotherKey,
         "PASSWORD", "PWD", 0, 2,
         "The DSN box shows ******** under PASSWORD, but those stars stand for the password it showed under "
         "the "
         "second PWD. Please type the password of PASSWORD in place of the stars."},
        {"the first mask typed over, eight stars typed over the second", same,
         steps({over(11, 8, "n0"), over(18, 8, "********")}, "DSN=vt;PWD=n0;PWD=********"),
         "DSN=vt;PWD=********;PWD=********", "DSN=vt;PWD=a1;PWD=b2", TypedRefusal::MaskRemoved, "PWD",
         nullptr, 2, 0,
         "The DSN box showed more than one password as ********, and not all of them are left: which one the "
         "******** under the second PWD stands for cannot be told. Please type the password of the second "
         "PWD "
         "in place of the stars."},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.what);
        expectRefused(k);
    }
}

// A text that reads as shown is read by what the box tells of each mask: masks it moved across each other,
// or put under keys of other names, are those masks; a copy of a mask the box pasted is that mask, never the
// one it replaced nor one deleted; stars typed over masks stand for those shown under the keys the box moved
// there. A refusal names the key the stars stand under.
TEST_F(DatabaseLogon, ATextThatReadsAsShownAndEveryCopyAreReadByWhatTheBoxTellsOfEachMask) {
    const std::string same = database("Same.cfg", "DSN=vt;PWD=a1;PWD=b2");
    const std::string empty = database("Empty.cfg", "DSN=vt;PWD=a1;PWD=");
    const std::string cased = database("Cased.cfg", "DSN=vt;pwd=a1;PWD=b2");
    const std::string apart = database("Apart.cfg", "DSN=vt;PWD=a1;UID=u;PWD=b2");
    const std::string named = database("Named.cfg", "DSN=vt;PWD=a1;PASSWORD=b2");
    const std::string user = database("User.cfg", "DSN=vt;UID=s9;PWD=a1", "s9");
    const std::string three = database("Three.cfg", "DSN=vt;PWD={a1}x;PWD={b2}x;PWD={c3}x");
    const struct {
        const std::string& configuration;
        std::function<void(QLineEdit*)> edit;
        const char* stored;
    } taken[] = {
        {same, moved(19, 13, 6, "DSN=vt;PWD=********;PWD=********"), "DSN=vt;PWD=b2;PWD=a1"},
        {same, moved(6, 13, -1, "DSN=vt;PWD=********;PWD=********"), "DSN=vt;PWD=b2;PWD=a1"},
        {same, steps({over(6, 13, "")}, "DSN=vt;PWD=********"), "DSN=vt;PWD=b2"},
        {same, typed("DSN=vt;PWD=********;PWD=********"), "DSN=vt;PWD=a1;PWD=b2"},
        {same, steps({over(6, 13, ";PWD=********")}, "DSN=vt;PWD=********;PWD=********"),
         "DSN=vt;PWD=a1;PWD=b2"},
        {cased,
         steps({over(24, 8, ""), copied(11, 8), pasted(-1, 0, "DSN=vt;pwd=********;PWD=********")},
               "DSN=vt;pwd=********;PWD=********"),
         "DSN=vt;pwd=a1;PWD=a1"},
        {cased,
         steps({copied(11, 8), pasted(24, 8, "DSN=vt;pwd=********;PWD=********")},
               "DSN=vt;pwd=********;PWD=********"),
         "DSN=vt;pwd=a1;PWD=a1"},
        // ... copied and pasted with the box's context menu.
        {cased,
         steps({over(24, 8, ""),
                [](QLineEdit* box) {
                    select(box, 11, 8);
                    EXPECT_TRUE(
                        forms::testing::ChooseFromContextMenu(box->parentWidget(), QStringLiteral("Copy")));
                    QTest::keyClick(box, Qt::Key_End);
                    EXPECT_TRUE(
                        forms::testing::ChooseFromContextMenu(box->parentWidget(), QStringLiteral("Paste")));
                }},
               "DSN=vt;pwd=********;PWD=********"),
         "DSN=vt;pwd=a1;PWD=a1"},
        {cased,
         steps({over(24, 8, ""), moved(11, 8, -1, "DSN=vt;pwd=;PWD=********")}, "DSN=vt;pwd=;PWD=********"),
         "DSN=vt;pwd=;PWD=a1"},
        {cased,
         steps({copied(24, 8), over(32, 0, ";PWD="),
                pasted(-1, 0, "DSN=vt;pwd=********;PWD=********;PWD=********"), over(6, 13, "")},
               "DSN=vt;PWD=********;PWD=********"),
         "DSN=vt;PWD=b2;PWD=b2"},
        {apart,
         steps({copied(6, 13), over(25, 13, ""), pasted(-1, 0, "DSN=vt;PWD=********;UID=u;PWD=********")},
               "DSN=vt;PWD=********;UID=u;PWD=********"),
         "DSN=vt;PWD=a1;UID=u;PWD=a1"},
        {empty,
         steps({copied(11, 8), over(6, 13, ""), pasted(11, 8, "DSN=vt;PWD=********")}, "DSN=vt;PWD=********"),
         "DSN=vt;PWD=a1"},
        {cased,
         steps({moved(19, 13, 6, "DSN=vt;PWD=********;pwd=********"), over(11, 8, "********"),
                over(24, 8, "********")},
               "DSN=vt;PWD=********;pwd=********"),
         "DSN=vt;PWD=b2;pwd=a1"},
    };
    for (const auto& t : taken) {
        SCOPED_TRACE(t.stored);
        expectTaken(t.configuration, t.edit, t.stored);
    }
    const Refused refused[] = {
        {"the first attribute deleted, its text typed at the end", empty,
         steps({over(6, 13, ""), over(19, 0, ";PWD=********")}, "DSN=vt;PWD=********;PWD=********"),
         "DSN=vt;PWD=********;PWD=********", "DSN=vt;PWD=a1;PWD=", TypedRefusal::MaskStandsForNothing, "PWD",
         nullptr, 2, 0,
         "The data source holds ******** under the second PWD in place of a password. Please type the "
         "password itself into the DSN box, in place of the stars."},
        {"the masks of two keys of other names swapped", named,
         steps({moved(29, 8, 11, "DSN=vt;PWD=****************;PASSWORD="),
                moved(19, 8, -1, "DSN=vt;PWD=********;PASSWORD=********")},
               "DSN=vt;PWD=********;PASSWORD=********"),
         "DSN=vt;PWD=********;PASSWORD=********", "DSN=vt;PWD=a1;PASSWORD=b2",
         TypedRefusal::MaskUnderAnotherKey, "PWD", "PASSWORD"},
        {"the masks of UID and PWD swapped", user,
         steps({moved(24, 8, 11, "DSN=vt;UID=****************;PWD="),
                moved(19, 8, -1, "DSN=vt;UID=********;PWD=********")},
               "DSN=vt;UID=********;PWD=********"),
         "DSN=vt;UID=********;PWD=********", "DSN=vt;UID=s9;PWD=a1", TypedRefusal::MaskOutsideItsKey, "PWD",
         "PWD"},
        {"a mask moved after the text that follows it", three,
         moved(11, 8, 12, "DSN=vt;PWD=x********;PWD=********x;PWD=********x"),
         "DSN=vt;PWD=********x;PWD=********x;PWD=********x", "DSN=vt;PWD={a1}x;PWD={b2}x;PWD={c3}x",
         TypedRefusal::ValueChanged, "", "PWD", 0, 1,
         "The DSN box shows ******** within the value of the first PWD where a password is hidden, but the "
         "text beside the stars would become part of that password. Please type the whole password in place "
         "of the stars, or take out what stands beside them."},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.what);
        expectRefused(k);
    }
}

// A mask left whole where it was shown, with text typed around it that would change the password it hides
// (a value run into it, a brace it hides left open or doubled) or hide text shown in the clear after it (the
// ';' between them deleted or typed over): OK says what to type again and writes nothing.
TEST_F(DatabaseLogon, TextTypedAroundAMaskThatWouldChangeItsPasswordOrHideTextShownIsRefused) {
    const std::string uid = database("Uid.cfg", "DSN=vt;PWD=zz9;UID=u");
    const std::string two = database("Two.cfg", "PWD=zz9;PWD=yy8");
    const std::string open = database("Open.cfg", "DSN=vt;PWD={zz9");
    const std::string braced = database("Braced.cfg", "DSN=vt;PWD={zz9;b}");
    // Shown "DSN=vt;PWD=******** UID=u;PWD=********;APP=x": a braced value with text after it.
    const std::string runOn = database("RunOn.cfg", "DSN=vt;PWD={zz;9} UID=u;PWD=q77;APP=x");
    // The ';' that stands `fromEnd` characters before the end deleted, or typed over with a blank.
    const auto deleted = [](int fromEnd, const char* expected) {
        return [fromEnd, expected](QLineEdit* box) {
            QTest::keyClick(box, Qt::Key_End);
            keys(box, Qt::Key_Left, fromEnd - 1);
            QTest::keyClick(box, Qt::Key_Backspace);
            EXPECT_EQ(box->text(), QString::fromLatin1(expected));
        };
    };
    const auto blankOver = [](int fromEnd, const char* expected) {
        return [fromEnd, expected](QLineEdit* box) {
            QTest::keyClick(box, Qt::Key_End);
            keys(box, Qt::Key_Left, fromEnd);
            QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(box, Qt::Key_Space);
            EXPECT_EQ(box->text(), QString::fromLatin1(expected));
        };
    };
    const Refused cases[] = {
        {"the ';' after the mask deleted", uid, deleted(6, "DSN=vt;PWD=********UID=u"),
         "DSN=vt;PWD=********;UID=u", "DSN=vt;PWD=zz9;UID=u", TypedRefusal::ClearTextHidden},
        {"a blank typed over the ';' after the mask", uid, blankOver(6, "DSN=vt;PWD=******** UID=u"),
         "DSN=vt;PWD=********;UID=u", "DSN=vt;PWD=zz9;UID=u", TypedRefusal::ClearTextHidden},
        {"the ';' between two masks deleted", two, deleted(13, "PWD=********PWD=********"),
         "PWD=********;PWD=********", "PWD=zz9;PWD=yy8", TypedRefusal::ClearTextHidden},
        {"text typed after a mask that hides a brace left open", open,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClicks(box, QStringLiteral(";UID=u"));
             EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;PWD=********;UID=u"));
         },
         "DSN=vt;PWD=********", "DSN=vt;PWD={zz9", TypedRefusal::ValueChanged, "PWD", nullptr},
        {"braces typed around a mask that hides a braced value", braced,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_End);
             keys(box, Qt::Key_Left, 8);
             QTest::keyClicks(box, QStringLiteral("{"));
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClicks(box, QStringLiteral("}"));
             EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;PWD={********}"));
         },
         "DSN=vt;PWD=********", "DSN=vt;PWD={zz9;b}", TypedRefusal::ValueChanged, "", "PWD"},
        {"the blank after one mask and the ';' after the other swapped", runOn,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 19);
             QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(box, Qt::Key_Semicolon);
             QTest::keyClick(box, Qt::Key_End);
             keys(box, Qt::Key_Left, 6);
             QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(box, Qt::Key_Space);
             EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;PWD=********;UID=u;PWD=******** APP=x"));
         },
         "DSN=vt;PWD=******** UID=u;PWD=********;APP=x", "DSN=vt;PWD={zz;9} UID=u;PWD=q77;APP=x",
         TypedRefusal::ClearTextHidden},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        expectRefused(k);
    }
}

// The box is read by its keys: a key moved across the mask with cut and paste, or the mask moved with its
// key, keeps the password under its key; a new password typed over the mask and every key after it is
// taken as typed, whatever letters it shares with the text it replaced. OK and Save As write exactly that.
TEST_F(DatabaseLogon, AKeyMovedAcrossTheMaskOrANewPasswordTypedOverItAndTheKeysAfterIsTakenExactly) {
    const std::string admin = database("Admin.cfg", "DSN=vt;PWD=zz9;UID=admin");
    const std::string first = database("First.cfg", "DSN=vt;UID=admin;PWD=zz9");
    const std::string uid = database("Uid.cfg", "DSN=vt;PWD=zz9;UID=u");
    const std::string port = database("Port.cfg", "DSN=vt;PWD=zz9;Port=5432");
    // Everything from `at` selected with Shift+End and typed over with `password`.
    const auto over = [](int at, const char* password) {
        return [at, password](QLineEdit* box) {
            QTest::keyClick(box, Qt::Key_Home);
            keys(box, Qt::Key_Right, at);
            QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
            QTest::keyClicks(box, QString::fromLatin1(password));
        };
    };
    const struct {
        const std::string& configuration;
        std::function<void(QLineEdit*)> edit;
        const char* stored;
    } cases[] = {
        {admin, moved(19, 10, 6, "DSN=vt;UID=admin;PWD=********"), "DSN=vt;UID=admin;PWD=zz9"},
        {first, moved(6, 10, -1, "DSN=vt;PWD=********;UID=admin"), "DSN=vt;PWD=zz9;UID=admin"},
        {uid, moved(7, 13, 0, "PWD=********;DSN=vt;UID=u"), "PWD=zz9;DSN=vt;UID=u"},
        {admin, over(11, "letmein"), "DSN=vt;PWD=letmein"},
        {port, over(11, "hunter2"), "DSN=vt;PWD=hunter2"},
        {uid, over(11, "u"), "DSN=vt;PWD=u"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored);
        expectTaken(k.configuration, k.edit, k.stored);
    }
}

// What the key reading refuses, each with what is true of it: the mask and the ';' after it deleted (the
// key after it would be hidden), text typed in the middle of the key so that the mask stands beside other
// text in a password's value.
TEST_F(DatabaseLogon, APasswordValueThatWouldHoldTheMaskBesideOtherTextOrAKeyShownIsRefused) {
    const std::string uid = database("Uid.cfg", "DSN=vt;PWD=zz9;UID=u");
    const std::string plain = database("Plain.cfg", "DSN=vt;PWD=zz9");
    const std::string database_ = database("Database.cfg", "DATABASE=reg PWD=zz9");
    const Refused cases[] = {
        {"the mask and the ';' after it deleted", uid,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 11);
             keys(box, Qt::Key_Right, 9, Qt::ShiftModifier);
             QTest::keyClick(box, Qt::Key_Delete);
             EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;PWD=UID=u"));
         },
         "DSN=vt;PWD=********;UID=u", "DSN=vt;PWD=zz9;UID=u", TypedRefusal::ClearTextHidden},
        {"a key typed in place of the W", plain,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 8);
             QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClicks(box, QStringLiteral(";PWD=abc"));
             EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;P;PWD=abcD=********"));
         },
         "DSN=vt;PWD=********", "DSN=vt;PWD=zz9", TypedRefusal::ValueChanged, "", "PWD"},
        {"the blank before PWD deleted and ' =' typed after it", database_,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 12);
             QTest::keyClick(box, Qt::Key_Delete);
             keys(box, Qt::Key_Right, 4);
             QTest::keyClicks(box, QStringLiteral(" ="));
             EXPECT_EQ(box->text(), QStringLiteral("DATABASE=regPWD= =********"));
         },
         "DATABASE=reg PWD=********", "DATABASE=reg PWD=zz9", TypedRefusal::ValueChanged, "", "PWD"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        expectRefused(k);
    }
}

// Blanks typed between a mask and the ';' after it, or after a mask that ends the text, are no part of the
// password as a driver reads it: the mask keeps its password and the blanks are taken as typed.
TEST_F(DatabaseLogon, BlanksTypedBesideAMaskAreTakenAndTheMaskKeepsItsPassword) {
    const std::string c = database("C.cfg", "DSN=vt;UID=u;PWD=zz9;DATABASE=reg");
    const std::string plain = database("Plain.cfg", "DSN=vt;PWD=zz9");
    const std::string admin = database("Admin.cfg", "DSN=vt;PWD=zz9;UID=admin");
    // A blank typed at `fromEnd` characters before the end.
    const auto blankAt = [](int fromEnd, const char* expected) {
        return [fromEnd, expected](QLineEdit* box) {
            QTest::keyClick(box, Qt::Key_End);
            keys(box, Qt::Key_Left, fromEnd);
            QTest::keyClick(box, Qt::Key_Space);
            EXPECT_EQ(box->text(), QString::fromLatin1(expected));
        };
    };
    const struct {
        const std::string& configuration;
        std::function<void(QLineEdit*)> edit;
        const char* stored;
    } cases[] = {
        {c, blankAt(13, "DSN=vt;UID=u;PWD=******** ;DATABASE=reg"), "DSN=vt;UID=u;PWD=zz9 ;DATABASE=reg"},
        {admin,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             for (int at : {6, 1, 12, 1}) {
                 keys(box, Qt::Key_Right, at);
                 QTest::keyClick(box, Qt::Key_Space);
             }
             EXPECT_EQ(box->text(), QStringLiteral("DSN=vt ; PWD=******** ; UID=admin"));
         },
         "DSN=vt ; PWD=zz9 ; UID=admin"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored);
        expectTaken(k.configuration, k.edit, k.stored);
    }
}

// OK takes only a data source that the configuration file keeps as it is: one it cannot keep, or one the box
// cannot read, is refused in the dialog, which writes nothing and gives the keyboard back to the box with the
// text as typed. The last key undone there (Backspace, Ctrl+Z, to where the keyboard is), OK takes the data
// source and Save As writes it.
TEST_F(DatabaseLogon, ARefusedDataSourceLeavesTheKeyboardInTheBoxAsTyped) {
    const std::string admin = database("Admin.cfg", "DSN=vt;UID=admin;PWD=zz9");
    const std::string uid = database("Uid.cfg", "DSN=vt;PWD=zz9;UID=u");
    const auto blankAtTheEnd = [](QLineEdit* b) {
        QTest::keyClick(b, Qt::Key_End);
        QTest::keyClick(b, Qt::Key_Space);
    };
    const QString unstorable = QStringLiteral(
        "The data source begins or ends with a blank or a tab, or is enclosed in quotes, which the "
        "configuration file cannot keep: please remove them in the DSN box.");
    const struct {
        const std::string& configuration;
        std::function<void(QLineEdit*)> edit;
        const char* typed;
        QString message;
        Qt::Key back;
        Qt::KeyboardModifiers modifiers;
        const char* stored;
    } cases[] = {
        {admin,
         blankAtTheEnd,
         "DSN=vt;UID=admin;PWD=******** ",
         unstorable,
         Qt::Key_Backspace,
         {},
         "DSN=vt;UID=admin;PWD=zz9"},
        {admin, blankAtTheEnd, "DSN=vt;UID=admin;PWD=******** ", unstorable, Qt::Key_Z, Qt::ControlModifier,
         "DSN=vt;UID=admin;PWD=zz9"},
        {uid,
         [](QLineEdit* b) {
             QTest::keyClick(b, Qt::Key_End);
             keys(b, Qt::Key_Left, 5);
             QTest::keyClick(b, Qt::Key_Backspace);
         },
         "DSN=vt;PWD=********UID=u",
         TypedRefusalMessage(TypedRefusal::ClearTextHidden, QStringLiteral("DSN")), Qt::Key_Z,
         Qt::ControlModifier, "DSN=vt;PWD=zz9;UID=u"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        fake.Reset();
        fake.QueueMsgBox(forms::vbOK);
        bool stayedOpen = false;
        bool focused = false;
        QString left;
        std::string written;
        open(k.configuration, [&](frmODBCLogon& logon) {
            forms::testing::Activate(logon);
            QTest::mouseClick(box(logon), Qt::LeftButton);
            k.edit(box(logon));
            ok(logon);
            stayedOpen = logon.IsLoaded() && logon.Visible();
            focused = box(logon)->hasFocus();
            left = box(logon)->text();
            written = gMatchSetting->DataSource() + "|" + gMatchSetting->UserID();
            if (stayedOpen && QApplication::focusWidget()) {
                QTest::keyClick(QApplication::focusWidget(), k.back, k.modifiers);
                ok(logon);
            }
        });
        EXPECT_EQ(MessageTexts(), QStringList{k.message});
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focused);
        EXPECT_EQ(left, QString::fromLatin1(k.typed));
        // The settings still hold what the configuration held: nothing was written.
        EXPECT_EQ(written, std::string(k.stored) + "|u");
        ASSERT_EQ(gMatchSetting->DataSource(), k.stored);
        const std::string saved = saveAs("typed.cfg");
        EXPECT_NE(saved.find(std::string("\r\nData Source=") + k.stored + "\r\n"), std::string::npos)
            << saved;
    }
}

// A double-click on the mask selects its stars alone: a new password typed over them keeps its key and the
// attribute after it.
TEST_F(DatabaseLogon, ANewPasswordTypedOverTheMaskDoubleClickedKeepsTheTextAroundIt) {
    const std::string admin = database("Admin.cfg", "DSN=vt;PWD=zz9;UID=admin");
    expectTaken(
        admin,
        [](QLineEdit* box) {
            EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;PWD=********;UID=admin"));
            forms::testing::DoubleClickCharacter(box, 18, forms::testing::Half::Right);
            QTest::keyClicks(box, QStringLiteral("Qx7"));
            EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;PWD=Qx7;UID=admin"));
        },
        "DSN=vt;PWD=Qx7;UID=admin");
}

// Text shown from Western Windows code page bytes keeps them where it is left as shown and takes the letters
// typed in that code page; a letter it has no byte for is refused. The settings' password masked within a
// value stays there while text is typed beside it.
TEST_F(DatabaseLogon, TypedLettersOfATextShownFromTheWesternCodePageAreStoredInIt) {
    const std::string quebec = database("Quebec.cfg", "DSN=Qu\xE9"
                                                      "bec;UID=Jos\xE9");
    const std::string cafe = database("Cafe.cfg", "DSN=caf\xE9;UID=u");
    const std::string registry =
        database("Registry.cfg", "DSN=vt;DATABASE=cancer_registry;UID=u;PWD=reg", "reg");
    // The last character selected and `letter` typed over it.
    const auto lastTypedOver = [](const char* letter) {
        return [letter](QLineEdit* box) {
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
            forms::TypeKeys(box, QString::fromUtf8(letter));
        };
    };
    const struct {
        const std::string& configuration;
        std::function<void(QLineEdit*)> edit;
        const char* stored;
    } cases[] = {
        {quebec,
         [](QLineEdit* box) {
             EXPECT_EQ(box->text(), QStringLiteral(u"DSN=Québec;UID=José"));
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 5);
             QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClicks(box, QStringLiteral("U"));
             keys(box, Qt::Key_Right, 4);
             QTest::keyClicks(box, QStringLiteral("2"));
             EXPECT_EQ(box->text(), QStringLiteral(u"DSN=QUébec2;UID=José"));
         },
         "DSN=QU\xE9"
         "bec2;UID=Jos\xE9"},
        {cafe, lastTypedOver("\xC3\xA9"), "DSN=caf\xE9;UID=\xE9"},
        {registry,
         [](QLineEdit* box) {
             EXPECT_EQ(box->text(),
                       QStringLiteral("DSN=vt;DATABASE=cancer_********istry;UID=u;PWD=********"));
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 36);
             QTest::keyClicks(box, QStringLiteral("2"));
         },
         "DSN=vt;DATABASE=cancer_registry2;UID=u;PWD=reg"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored);
        expectTaken(k.configuration, k.edit, k.stored);
    }
    expectRefused({"a letter the code page has no byte for", cafe, lastTypedOver("\xC5\x81"),
                   "DSN=caf\xE9;UID=u", "DSN=caf\xE9;UID=u", TypedRefusal::NotInCodePage, "\xC5\x81"});
}

// A byte-order mark within the data source is a character of the box's text that shows nothing, and the
// keys step over it as over any other: the character before it typed over, or the key after it moved with
// it, changes that and nothing else, and the mark keeps its bytes where it was left.
TEST_F(DatabaseLogon, AByteOrderMarkWithinTheTextKeepsItsBytesWhereItIsLeft) {
    const std::string database_ = database("Database.cfg", "DSN=vt;PWD=zz9;UID=u\xEF\xBB\xBF;DATABASE=reg");
    const std::string uid = database("Uid.cfg", "DSN=vt\xEF\xBB\xBF;UID=u;PWD=zz9");
    const struct {
        const std::string& configuration;
        std::function<void(QLineEdit*)> edit;
        const char* stored;
    } cases[] = {
        {database_,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_End);
             keys(box, Qt::Key_Left, 14);
             QTest::keyClick(box, Qt::Key_Backspace);
             QTest::keyClick(box, Qt::Key_V);
             EXPECT_EQ(box->text(), QStringLiteral(u"DSN=vt;PWD=********;UID=v\uFEFF;DATABASE=reg"));
         },
         "DSN=vt;PWD=zz9;UID=v\xEF\xBB\xBF;DATABASE=reg"},
        {uid, moved(8, 6, 0, "UID=u;DSN=vt\xEF\xBB\xBF;PWD=********"), "UID=u;DSN=vt\xEF\xBB\xBF;PWD=zz9"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored);
        expectTaken(k.configuration, k.edit, k.stored);
    }
}

// A box emptied by keys asks for the data source, whatever it was given: one ending in a byte-order mark, a
// character that shows nothing, as well.
TEST_F(DatabaseLogon, ABoxEmptiedAsksForTheDataSource) {
    fake.QueueMsgBox(forms::vbOK);
    bool stayedOpen = false;
    open(database("Bom.cfg", "DSN=vt;PWD=zz9;UID=u\xEF\xBB\xBF"), [&stayedOpen](frmODBCLogon& logon) {
        QTest::keyClick(box(logon), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box(logon), Qt::Key_Delete);
        EXPECT_EQ(box(logon)->text(), QString());
        ok(logon);
        stayedOpen = logon.IsLoaded() && logon.Visible();
        QTest::mouseClick(logon.cmdCancel.widget(), Qt::LeftButton);
    });
    EXPECT_EQ(shownAtLogon, QStringLiteral(u"DSN=vt;PWD=********;UID=u\uFEFF"));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(fake.MessageBoxes().size(), 1U);
    EXPECT_EQ(fake.MessageBoxes().front().text, QStringLiteral("Please select the Data Source."));
    EXPECT_FALSE(FindForm(QStringLiteral("config1")));
}

// The settings' password masked as the whole value of an attribute that is no password key goes with that
// attribute, typed as shown, wherever it is moved, and the text around it may be edited.
TEST_F(DatabaseLogon, TheSettingsPasswordMaskedInAnAttributeGoesWithThatAttribute) {
    const std::string described = database("Described.cfg", "DSN=vt;UID=u;DESCRIPTION=zz9", "zz9");
    // Shown "Server=db;Database=********;Uid=********".
    const std::string reg = database("Reg.cfg", "Server=db;Database=reg;Uid=reg", "reg");
    const struct {
        const std::string& configuration;
        std::function<void(QLineEdit*)> edit;
        const char* stored;
    } cases[] = {
        {described, lastMovedFirst(20, "DESCRIPTION=********;DSN=vt;UID=u"), "DESCRIPTION=zz9;DSN=vt;UID=u"},
        {reg,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 9);
             QTest::keyClick(box, Qt::Key_2);
             EXPECT_EQ(box->text(), QStringLiteral("Server=db2;Database=********;Uid=********"));
         },
         "Server=db2;Database=reg;Uid=reg"},
        {reg, lastMovedFirst(12, "Uid=********;Server=db;Database=********"),
         "Uid=reg;Server=db;Database=reg"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored);
        expectTaken(k.configuration, k.edit, k.stored);
    }
}

// The settings' password masked within an attribute stands only there, that attribute typed as shown: the
// mask moved under another key or into another value, the attribute's key typed over, or the value it stands
// in changed, is refused and nothing is written.
TEST_F(DatabaseLogon, TheSettingsPasswordMaskOutOfTheAttributeItWasShownInIsRefused) {
    // Shown "DSN=vt;UID=u;DESCRIPTION=********" and "DSN=vt;UID=a*********;PWD=********".
    const std::string described = database("Described.cfg", "DSN=vt;UID=u;DESCRIPTION=zz9", "zz9");
    const std::string starred = database("Starred.cfg", "DSN=vt;UID=a*zz9;PWD=zz9", "zz9");
    // The mask at the end cut.
    const auto cutMask = [](QLineEdit* box) {
        QTest::keyClick(box, Qt::Key_End);
        keys(box, Qt::Key_Left, 8, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    };
    constexpr TypedRefusal kMoved = TypedRefusal::PasswordWithinValueMoved;
    const Refused cases[] = {
        {"the mask and the value of UID swapped", described,
         [&cutMask](QLineEdit* box) {
             cutMask(box);
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 11);
             QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClick(box, Qt::Key_U);
             EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;UID=********;DESCRIPTION=u"));
         },
         "DSN=vt;UID=u;DESCRIPTION=********", "DSN=vt;UID=u;DESCRIPTION=zz9", kMoved, "DESCRIPTION"},
        {"the mask pasted after the value of UID", described,
         [&cutMask](QLineEdit* box) {
             cutMask(box);
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 12);
             QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
             EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;UID=u********;DESCRIPTION="));
         },
         "DSN=vt;UID=u;DESCRIPTION=********", "DSN=vt;UID=u;DESCRIPTION=zz9", kMoved, "DESCRIPTION"},
        {"Server typed over DESCRIPTION", described,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 13);
             keys(box, Qt::Key_Right, 11, Qt::ShiftModifier);
             QTest::keyClicks(box, QStringLiteral("Server"));
             EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;UID=u;Server=********"));
         },
         "DSN=vt;UID=u;DESCRIPTION=********", "DSN=vt;UID=u;DESCRIPTION=zz9", kMoved, "DESCRIPTION",
         "Server"},
        {"*b typed within the value the mask stands in", starred,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 12);
             QTest::keyClicks(box, QStringLiteral("*b"));
             EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;UID=a*b*********;PWD=********"));
         },
         "DSN=vt;UID=a*********;PWD=********", "DSN=vt;UID=a*zz9;PWD=zz9", kMoved, "UID"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        expectRefused(k);
    }
}

// odbc.ini lists, besides the test database, names in UTF-8 as a driver manager on Linux holds them.
void ListUtf8DataSources() {
    static const bool once = [] {
        for (const char* name : {"Qu\xC3\xA9"
                                 "bec_2026",
                                 "\xC5\x81\xC3\xB3"
                                 "d\xC5\xBA",
                                 "Montr\xC3\xA9"
                                 "al"}) {
            corvane::testing::TestDatabase::Get().AddDataSource(name);
        }
        return true;
    }();
    (void)once;
}

// A configuration written on Windows names its data source in the Western Windows code page; the driver
// manager lists names in UTF-8. A name chosen from the list, by the mouse or by the keys, or typed in full,
// is stored as the driver manager lists it, also the one that shows as the text the box showed before; text
// typed after a choice is stored in that name's encoding; the text left as opened keeps its bytes.
TEST_F(DatabaseLogon, ANameChosenFromTheListIsStoredAsTheDriverManagerListsIt) {
    ListUtf8DataSources();
    const std::string windows = database("Windows.cfg", "Montr\xE9"
                                                        "al");
    using forms::testing::PickBy;
    const auto choose = [](const char* name, PickBy by) {
        return [name, by](QLineEdit*) {
            forms::testing::Pick(get<frmODBCLogon>().cboDSNList, QString::fromUtf8(name), by);
        };
    };
    const char* quebec = "Qu\xC3\xA9"
                         "bec_2026";
    const struct {
        const char* what;
        std::function<void(QLineEdit*)> edit;
        const char* stored;
    } cases[] = {
        {"Qu\xC3\xA9"
         "bec_2026 chosen by the mouse",
         choose(quebec, PickBy::Mouse), quebec},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA chosen by Enter",
         choose("\xC5\x81\xC3\xB3"
                "d\xC5\xBA",
                PickBy::Enter),
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA"},
        {"typed in full",
         [quebec](QLineEdit* b) {
             QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
             forms::TypeKeys(b, QString::fromUtf8(quebec));
         },
         quebec},
        {"Montr\xC3\xA9"
         "al chosen, which shows as the text opened",
         choose("Montr\xC3\xA9"
                "al",
                PickBy::Mouse),
         "Montr\xC3\xA9"
         "al"},
        {"left as opened", [](QLineEdit*) {},
         "Montr\xE9"
         "al"},
        {"chosen, then typed after",
         [&choose, quebec](QLineEdit* b) {
             choose(quebec, PickBy::Mouse)(b);
             QTest::keyClick(b, Qt::Key_End);
             QTest::keyClick(b, Qt::Key_2);
         },
         "Qu\xC3\xA9"
         "bec_20262"},
        {"reached with the Up key from the entry that shows the text opened, listed after it",
         [quebec](QLineEdit* b) {
             for (int i = 0; i < 10 && b->text() != QString::fromUtf8(quebec); ++i) {
                 QTest::keyClick(b, Qt::Key_Up);
             }
         },
         quebec},
        // The entry the box already shows chosen again over what was typed after it.
        {"chosen, typed after, and chosen again",
         [&choose, quebec](QLineEdit* b) {
             choose(quebec, PickBy::Mouse)(b);
             QTest::keyClick(b, Qt::Key_End);
             QTest::keyClick(b, Qt::Key_X);
             choose(quebec, PickBy::Enter)(b);
         },
         quebec},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectTaken(windows, c.edit, c.stored);
    }
    // Page Up in the closed box chooses the entry before the one that shows the text opened (its UTF-8
    // spelling), as the box then shows it.
    const std::vector<std::string> listed = ListOdbcDataSources();
    const auto shown = std::find(listed.begin(), listed.end(),
                                 "Montr\xC3\xA9"
                                 "al");
    ASSERT_TRUE(shown != listed.end() && shown != listed.begin());
    const std::string before = *std::prev(shown);
    expectTaken(
        windows,
        [&before](QLineEdit* b) {
            QTest::keyClick(b, Qt::Key_PageUp);
            EXPECT_EQ(b->text(), DisplayText(before));
        },
        before.c_str());
}

// A byte-order mark the box does not show stays in front of what the registrar kept of the text: an emptied
// box asks for the data source, and a name typed anew in full is the registrar's own, with no mark.
TEST_F(DatabaseLogon, AnEmptiedBoxIsEmptyAndATextTypedAnewHoldsNoByteOrderMark) {
    const std::string marked = database("Marked.cfg", "\xEF\xBB\xBFVeltroTest");
    fake.Reset();
    fake.QueueMsgBox(forms::vbOK);
    bool stayedOpen = false;
    std::string written;
    open(marked, [&](frmODBCLogon& logon) {
        QTest::keyClick(box(logon), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box(logon), Qt::Key_Delete);
        ok(logon);
        stayedOpen = logon.IsLoaded() && logon.Visible();
        written = gMatchSetting->DataSource();
        QTest::keyClicks(box(logon), QStringLiteral("VeltroProd"));
        ok(logon);
    });
    EXPECT_EQ(shownAtLogon, QStringLiteral("VeltroTest"));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Please select the Data Source.")});
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(written, "");
    EXPECT_NE(saveAs("anew.cfg").find("\r\nData Source=VeltroProd\r\n"), std::string::npos);
    // Edited, the mark stays in front of what is left.
    expectTaken(
        marked,
        [](QLineEdit* b) {
            QTest::keyClick(b, Qt::Key_End);
            keys(b, Qt::Key_Backspace, 4);
            QTest::keyClicks(b, QStringLiteral("Prod"));
        },
        "\xEF\xBB\xBFVeltroProd");
}

// A character the Western Windows code page lacks and that shows as nothing, pasted into a text shown in it,
// is named by its number and where it stands.
TEST_F(DatabaseLogon, AnUnseenCharacterPastedIntoAWesternTextIsNamedWhereItStands) {
    const std::string cafe = database("Cafe.cfg", "DSN=caf\xE9");
    fake.Reset();
    fake.QueueMsgBox(forms::vbOK);
    open(cafe, [](frmODBCLogon& logon) {
        QGuiApplication::clipboard()->setText(QString(QChar(0xFEFF)) + QStringLiteral("2"));
        QTest::keyClick(box(logon), Qt::Key_End);
        QTest::keyClick(box(logon), Qt::Key_V, Qt::ControlModifier);
        ok(logon);
        QTest::keyClick(box(logon), Qt::Key_Left);
        QTest::keyClick(box(logon), Qt::Key_Backspace);
        ok(logon);
    });
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral(
                                  "The DSN box holds U+FEFF, a character shown as nothing, right after "
                                  "\u201C"
                                  "DSN=caf\u00E9\u201D: this text, kept in the Western Windows "
                                  "code page, cannot hold it. Please take it out.")});
    EXPECT_EQ(gMatchSetting->DataSource(), "DSN=caf\xE9"
                                           "2");
}

// OK refuses a user ID or a Dx date that the configuration file could not keep, which Save and Run would
// refuse where no box can mend it: the dialog stays open with the keyboard in that box, as the registrar left
// it, and what is mended there is saved.
TEST_F(DatabaseLogon, OkRefusesAUserOrADateTheConfigurationCouldNotKeep) {
    folder->Write("options.ini", "[Data Link]\r\nTabardUser=1\r\n");
    main().mnuTabard.setVisible(true);
    const QString remove = QStringLiteral(" begins or ends with a blank or a tab, or is enclosed in quotes, "
                                          "which the configuration file cannot "
                                          "keep: please remove them in the ");
    const struct {
        const char* what;
        // The box typed into with a blank at the end, what it is named, and the keys that mend it.
        forms::TextBox frmODBCLogon::*box;
        const char* typed;
        QString message;
        std::function<void(QWidget*)> mend;
        const char* saved;
    } cases[] = {
        {"user", &frmODBCLogon::txtUID, "registrar ", QStringLiteral("The user ID") + remove + "UID box.",
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); }, "\r\nUser ID=registrar\r\n"},
        {"from date", &frmODBCLogon::txtDatefrom, "2020010 ",
         QStringLiteral("The from date") + remove + "from box.",
         [](QWidget* w) {
             QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(w, QStringLiteral("20200101"));
         },
         "\r\nLow Dx date=20200101\r\nHigh Dx date=20201231\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake.Reset();
        fake.QueueMsgBox(forms::vbOK);
        bool stayedOpen = false;
        bool focused = false;
        QString left;
        newTabardDeduplication([&](frmODBCLogon& logon) {
            forms::testing::Activate(logon);
            forms::testing::Pick(logon.cboDSNList, QStringLiteral("VeltroTest"));
            QTest::mouseClick(logon.Option2.widget(), Qt::LeftButton);
            QTest::mouseClick(logon.txtDatefrom.widget(), Qt::LeftButton);
            QTest::keyClicks(logon.txtDatefrom.widget(), QStringLiteral("20200101"));
            QTest::mouseClick(logon.txtdateto.widget(), Qt::LeftButton);
            QTest::keyClicks(logon.txtdateto.widget(), QStringLiteral("20201231"));
            forms::TextBox& typedInto = logon.*c.box;
            QTest::mouseClick(typedInto.widget(), Qt::LeftButton);
            QTest::keyClick(typedInto.widget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(typedInto.widget(), QString::fromLatin1(c.typed));
            ok(logon);
            stayedOpen = logon.IsLoaded() && logon.Visible();
            focused = typedInto.widget()->hasFocus();
            left = typedInto.Text();
            if (stayedOpen && QApplication::focusWidget()) {
                c.mend(QApplication::focusWidget());
                ok(logon);
            }
        });
        EXPECT_EQ(MessageTexts(), QStringList{c.message});
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focused);
        EXPECT_EQ(left, QString::fromLatin1(c.typed));
        ASSERT_TRUE(forms::forms::isLoaded<config1>());
        const std::string saved = saveAs("mended.cfg");
        EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
    }
}

// No password becomes stars: a password's value of stars alone is taken only as the whole mask, typed or
// left; any other, typed, or left of the mask by keys that cut into it, is refused and the password kept. A
// new password may hold a star.
TEST_F(DatabaseLogon, NoPasswordBecomesStars) {
    const std::string a = database("A.cfg", "vt;PWD=zz9");
    const std::string q = database("Q.cfg", "DSN=vt;UID=admin;PWD=Qk-771;DATABASE=reg");
    const std::string srv = database("Srv.cfg", "DSN=srv-Pw-zz9", "Pw-zz9");
    // The mask of `q` (characters 21 to 28) with `count` of its stars selected by Shift+Right from `from`.
    const auto starsSelected = [](int from, int count) {
        return [from, count](QLineEdit* box) {
            QTest::keyClick(box, Qt::Key_Home);
            keys(box, Qt::Key_Right, from);
            keys(box, Qt::Key_Right, count, Qt::ShiftModifier);
        };
    };
    const auto then = [](std::function<void(QLineEdit*)> first, Qt::Key key, const char* expected) {
        return [first, key, expected](QLineEdit* box) {
            first(box);
            QTest::keyClick(box, key);
            EXPECT_EQ(box->text(), QString::fromLatin1(expected));
        };
    };
    const char* qShown = "DSN=vt;UID=admin;PWD=********;DATABASE=reg";
    const Refused cases[] = {
        {"seven stars typed", a, typed("vt;PWD=*******"), "vt;PWD=********", "vt;PWD=zz9",
         TypedRefusal::MaskCutInto, "PWD", nullptr},
        {"four stars typed", a, typed("vt;PWD=****"), "vt;PWD=********", "vt;PWD=zz9",
         TypedRefusal::MaskCutInto, "PWD", nullptr},
        {"nine stars typed", a, typed("vt;PWD=*********"), "vt;PWD=********", "vt;PWD=zz9",
         TypedRefusal::ValueChanged, "PWD", nullptr},
        {"stars typed around an x", a, typed("vt;PWD=****x****"), "vt;PWD=********", "vt;PWD=zz9",
         TypedRefusal::MaskCutInto, "PWD", nullptr},
        {"the first four stars deleted", q,
         then(starsSelected(21, 4), Qt::Key_Delete, "DSN=vt;UID=admin;PWD=****;DATABASE=reg"), qShown,
         "DSN=vt;UID=admin;PWD=Qk-771;DATABASE=reg", TypedRefusal::MaskCutInto, "PWD", nullptr},
        {"one star deleted", q,
         then(starsSelected(24, 1), Qt::Key_Backspace, "DSN=vt;UID=admin;PWD=*******;DATABASE=reg"), qShown,
         "DSN=vt;UID=admin;PWD=Qk-771;DATABASE=reg", TypedRefusal::MaskCutInto, "PWD", nullptr},
        {"the last star deleted, the seven left cut and pasted back", q,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             keys(box, Qt::Key_Right, 29);
             QTest::keyClick(box, Qt::Key_Backspace);
             keys(box, Qt::Key_Left, 7, Qt::ShiftModifier);
             QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
             QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
             EXPECT_EQ(box->text(), QStringLiteral("DSN=vt;UID=admin;PWD=*******;DATABASE=reg"));
         },
         qShown, "DSN=vt;UID=admin;PWD=Qk-771;DATABASE=reg", TypedRefusal::MaskCutInto, "PWD", nullptr},
        {"three stars of the settings' password deleted", srv,
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_End);
             keys(box, Qt::Key_Backspace, 3);
             EXPECT_EQ(box->text(), QStringLiteral("DSN=srv-*****"));
         },
         "DSN=srv-********", "DSN=srv-Pw-zz9", TypedRefusal::MaskCutInto, "", "DSN"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        expectRefused(k);
    }
    expectTaken(a, typed("vt;PWD=********"), "vt;PWD=zz9");
    expectTaken(a, typed("vt;PWD=ab*cd"), "vt;PWD=ab*cd");
}

// The list starts from the data source the box shows, not from "(None)": Down chooses the entry after it,
// Alt+Down opens the list on it, so that Enter keeps it, and Escape closes the list alone. Of two names that
// show alike (odbc.ini lists Montréal in UTF-8, then in Latin-1), the list stands on the one of the bytes
// shown; after another entry was chosen, the text the dialog opened with typed back stands for its data
// source, whether Tab or OK leaves the box. A whole mask shown within a value, left as the password's whole
// value, stands for that password.
TEST_F(DatabaseLogon, TheListStartsFromTheDataSourceTheBoxShows) {
    ListUtf8DataSources();
    static const bool latin1Listed = [] {
        corvane::testing::TestDatabase::Get().AddDataSource("Montr\xE9"
                                                            "al");
        return true;
    }();
    (void)latin1Listed;
    const char* quebec = "Qu\xC3\xA9"
                         "bec_2026";
    const std::string afterQuebec = listedAfter(quebec);
    ASSERT_FALSE(afterQuebec.empty());
    const std::string quebecOpened = database("Quebec.cfg", quebec);
    const std::string latin1Opened = database("Latin1.cfg", "Montr\xE9"
                                                            "al");
    const auto openedAndEnter = [](QLineEdit* b) {
        QTest::keyClick(b, Qt::Key_Down, Qt::AltModifier);
        forms::testing::PressInOpenList(Qt::Key_Return);
    };
    const auto typedBack = [quebec](bool tab) {
        return [quebec, tab](QLineEdit* b) {
            forms::testing::Pick(get<frmODBCLogon>().cboDSNList, QString::fromUtf8(quebec));
            QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
            forms::TypeKeys(b, QStringLiteral(u"Montréal"));
            if (tab) {
                QTest::keyClick(b, Qt::Key_Tab);
                EXPECT_FALSE(b->hasFocus());
            }
        };
    };
    const Taken cases[] = {
        {"Down", quebecOpened, [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_Down); }, afterQuebec},
        {"Alt+Down, Enter", quebecOpened, openedAndEnter, quebec},
        {"Alt+Down, Escape", quebecOpened,
         [](QLineEdit* b) {
             QTest::keyClick(b, Qt::Key_Down, Qt::AltModifier);
             forms::testing::PressInOpenList(Qt::Key_Escape);
             EXPECT_TRUE(get<frmODBCLogon>().Visible());
         },
         quebec},
        {"Alt+Down, Enter on the name in Latin-1, listed after its UTF-8 spelling", latin1Opened,
         openedAndEnter,
         "Montr\xE9"
         "al"},
        {"another chosen, the text opened typed back, Tab", latin1Opened, typedBack(true),
         "Montr\xE9"
         "al"},
        {"another chosen, the text opened typed back, OK", latin1Opened, typedBack(false),
         "Montr\xE9"
         "al"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectTaken(c.configuration, c.edit, c.stored.c_str());
    }
    // The blank after the mask made ';'.
    const std::string braced = database("Braced.cfg", "DSN=vt;PWD={Qk;77} UID=admin");
    expectTaken(
        braced,
        [](QLineEdit* b) {
            EXPECT_EQ(b->text(), QStringLiteral("DSN=vt;PWD=******** UID=admin"));
            QTest::keyClick(b, Qt::Key_Home);
            keys(b, Qt::Key_Right, 19);
            keys(b, Qt::Key_Right, 1, Qt::ShiftModifier);
            QTest::keyClick(b, Qt::Key_Semicolon);
        },
        "DSN=vt;PWD={Qk;77};UID=admin");
}

// The open list closes as the system's combo box closes it. On a data source no entry begins with, Enter
// (and Alt+Up) closes it and keeps the text, and the keys go on into the box; F4 and Tab take the name
// highlighted, as Enter does; Escape changes nothing. No key of the open list presses OK or Cancel.
TEST_F(DatabaseLogon, TheOpenListClosesAsTheSystemsComboBoxDoes) {
    ListUtf8DataSources();
    const char* quebec = "Qu\xC3\xA9"
                         "bec_2026";
    const std::string afterQuebec = listedAfter(quebec);
    ASSERT_FALSE(afterQuebec.empty());
    const std::string quebecOpened = database("Quebec.cfg", quebec);
    const std::string zetaOpened = database("Zeta.cfg", "Zeta");
    using Key = std::pair<Qt::Key, Qt::KeyboardModifiers>;
    // Alt+Down, then `keys` in the open list, the last closing it: the dialog stays, and End and `typed` go
    // into the box. (Where the focus goes is the display's: the end-to-end tests follow it.)
    const auto inOpenList = [](std::vector<Key> keys, const char* typed) {
        return [keys, typed](QLineEdit* b) {
            QTest::keyClick(b, Qt::Key_Down, Qt::AltModifier);
            for (size_t i = 0; i + 1 < keys.size(); ++i) {
                forms::testing::KeyInOpenList(keys[i].first, keys[i].second);
            }
            forms::testing::PressInOpenList(keys.back().first, keys.back().second);
            EXPECT_TRUE(get<frmODBCLogon>().Visible());
            QTest::keyClick(b, Qt::Key_End);
            forms::TypeKeys(b, QString::fromLatin1(typed));
        };
    };
    const Key down{Qt::Key_Down, {}};
    const Taken cases[] = {
        {"not listed: Enter", zetaOpened, inOpenList({{Qt::Key_Return, {}}}, "x"), "Zetax"},
        {"not listed: Alt+Up", zetaOpened, inOpenList({{Qt::Key_Up, Qt::AltModifier}}, "x"), "Zetax"},
        {"Down, F4", quebecOpened, inOpenList({down, {Qt::Key_F4, {}}}, ""), afterQuebec},
        {"Down, Tab", quebecOpened, inOpenList({down, {Qt::Key_Tab, {}}}, ""), afterQuebec},
        {"Down, Escape", quebecOpened, inOpenList({down, {Qt::Key_Escape, {}}}, ""), quebec},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectTaken(c.configuration, c.edit, c.stored.c_str());
    }
}

// After an entry of the list was chosen, the text the dialog opened with typed back in full stands for what
// it stood for then, its password too. A text typed anew in full is the registrar's own, stored in UTF-8 (a
// name the list does not hold is taken unchanged); one that keeps a character of a text shown in the Western
// Windows code page stays in that code page, and typed back as shown it is what was shown.
TEST_F(DatabaseLogon, TheOpeningTextTypedBackAfterAChoiceAndATextTypedAnewInUtf8) {
    ListUtf8DataSources();
    static const bool vtListed = [] {
        corvane::testing::TestDatabase::Get().AddDataSource("vt");
        return true;
    }();
    (void)vtListed;
    const std::string opened = database("Opened.cfg", "DSN=vt;PWD=zz9;UID=admin");
    expectTaken(
        opened,
        [](QLineEdit* box) {
            forms::testing::Pick(get<frmODBCLogon>().cboDSNList, QStringLiteral("vt"));
            EXPECT_EQ(box->text(), QStringLiteral("vt"));
            typed("DSN=vt;PWD=********;UID=admin")(box);
        },
        "DSN=vt;PWD=zz9;UID=admin");
    const std::string windows = database("Gyor.cfg", "Montr\xE9"
                                                     "al;UID=u");
    const struct {
        std::function<void(QLineEdit*)> edit;
        const char* stored;
    } cases[] = {
        {[](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             forms::TypeKeys(box, QStringLiteral(u"Győr"));
         },
         "Gy\xC5\x91r"},
        {[](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             forms::TypeKeys(box, QStringLiteral(u"DRIVER=SQLite3;DATABASE=/data/Québec.db"));
         },
         "DRIVER=SQLite3;DATABASE=/data/Qu\xC3\xA9"
         "bec.db"},
        {[](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClick(box, Qt::Key_2);
         },
         "Montr\xE9"
         "al;UID=u2"},
        {[](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             forms::TypeKeys(box, QStringLiteral(u"Montréal;UID=u"));
         },
         "Montr\xE9"
         "al;UID=u"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        expectTaken(windows, c.edit, c.stored);
    }
}

// A configuration opened from the recent list in a folder whose name is no UTF-8 is saved to the file it was
// read from, also after the main window rebuilt the window for a new size: never to the name its display
// text reads back as. Saved as another file, it is that file's window.
using OpenedFromTheMainWindow = DatabaseLogon;
TEST_F(OpenedFromTheMainWindow, AConfigurationInAFolderNamedInLatin1IsSavedWhereItWasRead) {
    std::filesystem::create_directories(folder->Path("caf\xE9"));
    const std::string read = folder->Write("caf\xE9/d.cfg", "[Data Type]\r\nData Source Type=3\r\n[NAACCR "
                                                            "Delimited File]\r\nFile Name=/data/d.csv\r\n"
                                                            "[General]\r\nDeduplicating=Yes\r\n");
    AddHistoryEntry(read, text::ProgramFolder() + "\\veltro.his");
    main().RefreshRecentConfigs();
    forms::testing::ChooseMenu(main(), {&main().mnuFile, &main().mnu1});
    settle();
    ASSERT_TRUE(forms::forms::isLoaded<config1>());
    for (const char* step : {"opened", "rebuilt"}) {
        SCOPED_TRACE(step);
        std::filesystem::remove(read);
        forms::testing::ChooseMenu(main(), {&main().mnuFile, &main().mnuSave});
        settle();
        EXPECT_NE(folder->Read("caf\xE9/d.cfg").find("[Link Process]"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(folder->Path("caf\xC3\xA9")));
        main().MDIForm_Resize();
        settle();
    }
    // Saved as under the name the box already shows, spelled in UTF-8: that file is the window's from then.
    const std::string utf8 = folder->Path("caf\xC3\xA9/d.cfg");
    std::filesystem::create_directories(folder->Path("caf\xC3\xA9"));
    fake.QueueFileName(QString::fromStdString(utf8));
    forms::testing::ChooseMenu(main(), {&main().mnuFile, &main().mnuSaveConfigAs});
    settle();
    std::filesystem::remove(read);
    std::filesystem::remove(utf8);
    forms::testing::ChooseMenu(main(), {&main().mnuFile, &main().mnuSave});
    settle();
    EXPECT_TRUE(std::filesystem::exists(utf8));
    EXPECT_FALSE(std::filesystem::exists(read));
}

TEST_F(Config1Test, ReachedThroughTheMainWindowSeam) {
    RegisterDeduplicationWindow();
    ConfigWindow* window = LoadConfigWindow(ConfigKind::Deduplication);
    ASSERT_TRUE(window);
    EXPECT_EQ(&window->ConfigFileBox(), &get<config1>().configFile);
    EXPECT_EQ(ConfigurationWindow(QStringLiteral("config1")), static_cast<ImportTarget*>(&get<config1>()));
    SetConfigWindowGetter(ConfigKind::Deduplication, nullptr);
}

} // namespace
} // namespace veltro

// The main window's resize rebuilds the open configuration window, but never under a command that is still
// running with it: a load that the engine's message holds, a Save whose file dialog is open. Driven as the
// user does it: the commands from the menus, a real resize of the main window, the real message box
// answered with a click on its button, the window closed by a close request.
#include "frontend/configuration/config0.h"
#include "frontend/configuration/config1.h"
#include "frontend/core/config_file.h"
#include "frontend/core/globals.h"
#include "frontend/core/history.h"
#include "frontend/mainwindow/frm_odbc_logon.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/mainwindow/main_program.h"
#include "frontend/mainwindow/program_services.h"
#include "frontend/run/engine_object.h"
#include "grid_fixture.h"
#include "platform/text/program_paths.h"
#include "tests/engine/support/recording_server.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/user_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltro {
namespace {

namespace fs = std::filesystem;
using forms::testing::ChooseMenu;
using test_support::TempProgramFolder;

const QString kUnregistered =
    QStringLiteral("The linkage engine is not registered: run regsvr on libcorvane.so.");

void ClickOn(forms::Control& control) {
    QTest::mouseClick(control.widget(), Qt::LeftButton);
}

// The user drags the main window's frame: it grows a little.
void ResizeMainWindow() {
    QMainWindow* w = forms::forms::get<frmVeltro>().window();
    w->resize(w->size() + QSize(48, 32));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The Save and the Run buttons of either configuration window.
forms::CommandButton& SaveButton(forms::Form& form) {
    if (auto* linkage = dynamic_cast<config0*>(&form)) {
        return linkage->cmdApply;
    }
    return dynamic_cast<config1&>(form).cmdApply;
}
forms::CommandButton& RunButton(forms::Form& form) {
    if (auto* linkage = dynamic_cast<config0*>(&form)) {
        return linkage->cmdRun;
    }
    return dynamic_cast<config1&>(form).cmdRun;
}

// The configuration window of a kind, if it is loaded.
forms::Form* LoadedWindow(ConfigKind kind) {
    return forms::FindForm(ConfigWindowName(kind));
}

// Answers each real message box with a click on its OK button as it shows; before the first is answered,
// while it holds whatever showed it, `whileFirstShown` runs.
class MessageAnswers {
public:
    explicit MessageAnswers(std::function<void()> whileFirstShown)
        : whileFirstShown_(std::move(whileFirstShown)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(10);
    }
    QStringList texts;

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box == answered_) {
            return;
        }
        answered_ = box;
        texts << box->text();
        if (texts.size() == 1 && whileFirstShown_) {
            whileFirstShown_();
        }
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    }

    std::function<void()> whileFirstShown_;
    QTimer timer_;
    QPointer<QMessageBox> answered_;
};

// A file dialog the user leaves open while resizing the main window, then answers with `fileName`.
class DialogLeftOpen final : public forms::FileDialogService {
public:
    explicit DialogLeftOpen(QString fileName) : fileName_(std::move(fileName)) {}
    forms::FileDialogAnswer Show(const forms::FileDialogRequest&) override {
        ResizeMainWindow();
        QTest::qWait(300);
        forms::FileDialogAnswer answer;
        answer.cancelled = false;
        answer.FileName = fileName_;
        return answer;
    }

private:
    QString fileName_;
};

// A program folder with the shipped variable list and the sample's data and configurations, and the two
// configuration windows as the program has them.
class ConfigRebuild : public forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        SetDialogs(&dialogs);
        test_support::ShipVariableList(folder);
        for (const char* sub : {"Data", "Configuration"}) {
            fs::copy(fs::path(VELTRO_SAMPLE_DIR) / sub, folder.Path(sub), fs::copy_options::recursive);
        }
        fs::create_directories(folder.Path("report"));
        gMatchSetting = std::make_shared<MatchSetting>();
        gCommandLine.clear();
        RegisterLinkageWindow();
        RegisterDeduplicationWindow();
    }
    void TearDown() override {
        FormsTest::TearDown();
        SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
        SetConfigWindowGetter(ConfigKind::Deduplication, nullptr);
        SetDisplayCheck(nullptr);
        SetEngineMaker({});
        SetDialogs(nullptr);
        gCommandLine.clear();
        if (registry_) {
            ::setenv("VELTRO_COM_REGISTRY", registry_->c_str(), 1);
        } else {
            ::unsetenv("VELTRO_COM_REGISTRY");
        }
    }

    // From here on the registration store holds no engine.
    void UnregisterTheEngine() {
        if (const char* before = std::getenv("VELTRO_COM_REGISTRY")) {
            registry_ = before;
        }
        ::setenv("VELTRO_COM_REGISTRY", folder.Path("empty_registry.ini").c_str(), 1);
    }
    static frmVeltro& ShowMainWindow() {
        frmVeltro& main = forms::forms::get<frmVeltro>();
        main.Move(0, 0, 16200, 11400);
        main.Show();
        settle();
        return main;
    }

    TempProgramFolder folder;
    FormsDialogs dialogs;

private:
    std::optional<std::string> registry_;
};

// Without a registered engine each load of a configuration window says so in a message that holds the load.
// A resize meanwhile waits: once the message is answered the window is rebuilt for the new size (its load
// says so again) and keeps its configuration; its Save writes it, Run says why nothing runs, and a close
// request closes it. Before, the resize reached the grids of the half-loaded window: a null access.
TEST_F(ConfigRebuild, AResizeWaitsForALoadThatTheEnginesMessageHolds) {
    UnregisterTheEngine();
    const std::string database = folder.Write(
        "Configuration/database.cfg", "[Data Type]\r\nData Source Type=4\r\n[Tabard Database]\r\nData "
                                      "Source=TabardDSN\r\n[General]\r\nDeduplicating=Yes\r\n");
    const std::string linkage = folder.Path("Configuration/linkage_delimited.cfg");
    const std::string deduplication = folder.Path("Configuration/deduplication.cfg");
    struct Case {
        const char* name;
        ConfigKind kind;
        std::string file; // the configuration opened, if any
        std::function<void()> open;
    } cases[] = {
        {"New Linkage", ConfigKind::Linkage, "",
         [] {
             frmVeltro& main = ShowMainWindow();
             ChooseMenu(main, {&main.mnuFile, &main.mnuLink});
         }},
        {"New Deduplication", ConfigKind::Deduplication, "",
         [] {
             frmVeltro& main = ShowMainWindow();
             ChooseMenu(main, {&main.mnuFile, &main.mnuDeduplicate, &main.mnuDelimitedNAACCR});
         }},
        {"File > Open", ConfigKind::Linkage, linkage,
         [this, &linkage] {
             frmVeltro& main = ShowMainWindow();
             fake.QueueFileName(QString::fromStdString(linkage));
             ChooseMenu(main, {&main.mnuFile, &main.mnuConfig});
         }},
        {"a recent configuration", ConfigKind::Deduplication, deduplication,
         [&deduplication] {
             frmVeltro& main = ShowMainWindow();
             AddHistoryEntry(deduplication, text::ProgramFolder() + "\\veltro.his");
             main.RefreshRecentConfigs();
             ChooseMenu(main, {&main.mnuFile, &main.mnu1});
         }},
        {"the command line", ConfigKind::Deduplication, database,
         [&database] {
             SetDisplayCheck([] { return true; });
             forms::testing::WhenShown<frmODBCLogon>([](frmODBCLogon& logon) { ClickOn(logon.cmdOK); });
             Main(database);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        forms::Seam<forms::MessageBoxService>::Set(nullptr);
        {
            MessageAnswers answers(ResizeMainWindow);
            c.open();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    forms::Form* w = LoadedWindow(c.kind);
                    return answers.texts.size() >= 2 && w && w->Visible() && !w->InHandler();
                },
                20000));
            QTest::qWait(300);
            EXPECT_EQ(answers.texts, (QStringList{kUnregistered, kUnregistered}));
        }
        auto& form = *LoadedWindow(c.kind);
        ConfigWindow& w = *AsConfigWindow(&form);
        EXPECT_TRUE(form.Visible());
        if (!c.file.empty()) {
            EXPECT_EQ(w.ConfigFilePath(), c.file);
        }

        // Save writes the configuration the window shows: an opened one holds its items still.
        const std::string saved = c.file.empty() ? folder.Path("Configuration/saved.cfg") : c.file;
        if (c.file.empty()) {
            fake.QueueFileName(QString::fromStdString(saved));
        }
        ClickOn(SaveButton(form));
        EXPECT_EQ(w.StatusBox().Text().toStdString(), "The configuration file " + saved + " has been saved");
        MatchSetting reread;
        ASSERT_FALSE(ReadConfigFile(saved, reread).failed());
        if (c.file == linkage || c.file == deduplication) {
            MatchSetting opened;
            const fs::path sample =
                fs::path(VELTRO_SAMPLE_DIR) / "Configuration" / fs::path(c.file).filename();
            ASSERT_FALSE(ReadConfigFile(sample.string(), opened).failed());
            EXPECT_FALSE(reread.MatchDataItems().empty());
            EXPECT_EQ(reread.MatchDataItems(), opened.MatchDataItems());
            EXPECT_EQ(reread.BlkDataItems(), opened.BlkDataItems());
            EXPECT_EQ(reread.IDDataItems(), opened.IDDataItems());
            EXPECT_EQ(reread.MissingVals(), opened.MissingVals());
            EXPECT_EQ(reread.Mweights(), opened.Mweights());
        }

        ClickOn(RunButton(form));
        EXPECT_EQ(w.StatusBox().Text(), kUnregistered);
        EXPECT_EQ(w.StatusBox().ForeColor(), 255);

        QCloseEvent close;
        QCoreApplication::sendEvent(form.frameWidget(), &close);
        settle();
        EXPECT_EQ(LoadedWindow(c.kind), nullptr);
        EXPECT_TRUE(fake.AllAnswersUsed());
        forms::DestroyAllForms();
        settle();
        gCommandLine.clear();
    }
}

// A resize while a Save's file dialog is open waits until the Save is done: the file is written and the
// window, rebuilt then, names it. Before, the rebuild freed the window under File > Save As (a use after
// free), and under the window's own Save the rebuilt window forgot the name it had just been saved under.
TEST_F(ConfigRebuild, AResizeWaitsForASaveWhoseDialogIsOpen) {
    corvane::testing::RecordingServer server;
    std::vector<std::unique_ptr<corvane::testing::RecordingServer>> made;
    SetEngineMaker([&]() -> ICallbackServer* {
        made.push_back(server.Share());
        return made.back().get();
    });
    struct Case {
        const char* name;
        std::function<void(frmVeltro&, forms::Form&)> save;
    } cases[] = {
        {"File > Save As",
         [](frmVeltro& main, forms::Form&) {
             ChooseMenu(main, {&main.mnuFile, &main.mnuSaveConfigAs});
         }},
        {"the window's Save", [](frmVeltro&, forms::Form& w) { ClickOn(SaveButton(w)); }},
        {"the toolbar's Save", [](frmVeltro& main, forms::Form&) { ClickOn(main.Command1(1)); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (ConfigKind kind : {ConfigKind::Linkage, ConfigKind::Deduplication}) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (kind == ConfigKind::Linkage ? ", linkage" : ", deduplication"));
            frmVeltro& main = ShowMainWindow();
            if (kind == ConfigKind::Linkage) {
                ChooseMenu(main, {&main.mnuFile, &main.mnuLink});
            } else {
                ChooseMenu(main, {&main.mnuFile, &main.mnuDeduplicate, &main.mnuDelimitedNAACCR});
            }
            settle();
            forms::Form& before = *LoadedWindow(kind);
            const QString path =
                QString::fromStdString(folder.Path("Configuration/saved" + std::to_string(++n) + ".cfg"));
            DialogLeftOpen dialog(path);
            forms::Seam<forms::FileDialogService>::Set(&dialog);
            c.save(main, before);
            forms::Seam<forms::FileDialogService>::Set(&fake);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    forms::Form* w = LoadedWindow(kind);
                    return w && w != &before && w->Visible();
                },
                5000));
            settle();
            ConfigWindow& w = *AsConfigWindow(LoadedWindow(kind));
            EXPECT_TRUE(fs::exists(path.toStdString()));
            EXPECT_EQ(w.ConfigFileBox().Text(), path);
            EXPECT_EQ(w.StatusBox().Text(), "The configuration file " + path + " has been saved");
            EXPECT_EQ(main.Caption(), "[" + path + "]");
            forms::DestroyAllForms();
            settle();
        }
    }
}

} // namespace
} // namespace veltro

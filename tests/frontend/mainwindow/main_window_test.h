#pragma once

#include "frontend/core/globals.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/shown_data_source.h"
#include "frontend/mainwindow/config_window.h"
#include "frontend/mainwindow/program_services.h"
#include "platform/forms/menu.h"
#include "platform/forms/screenshot.h"
#include "tests/frontend/core/support/temp_folder.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStringList>

namespace veltro::testing {

// What the test configuration windows were asked to do, in order ("config0.applyforResize", ...).
inline QStringList g_configLog;

// A configuration window with the controls and procedures the main window uses, recording the calls.
class TestConfig : public forms::Form, public ConfigWindow {
public:
    explicit TestConfig(const QString& name) : Form(name) {
        setMDIChild(true);
        cmdopendataset.setVisible(false);
    }
    forms::TextBox configFile{*this, QStringLiteral("configFile")};
    forms::TextBox txtstatus{*this, QStringLiteral("txtstatus")};
    forms::Label lbldatasetName{*this, QStringLiteral("lbldatasetName")};
    forms::TextBox txtdatasetname{*this, QStringLiteral("txtdatasetname")};
    forms::CommandButton cmdopendataset{*this, QStringLiteral("cmdopendataset")};
    forms::CommonDialog comdlg{*this, QStringLiteral("comdlg")};
    long helpContextID = 0;
    // The status text SendSettingsToEngine leaves, as a window whose checks refuse the run.
    inline static QString refusal;
    // Whether its load runs the pending events, as a message shown during the load does (an engine that is
    // not registered).
    inline static bool runsEventsOnLoad = false;

    void Form_Load() override {
        log(QStringLiteral("Load"));
        if (runsEventsOnLoad) {
            QCoreApplication::processEvents();
        }
    }
    void Form_Unload(int&) override { log(QStringLiteral("Unload")); }
    forms::TextBox& ConfigFileBox() override { return configFile; }
    forms::TextBox& StatusBox() override { return txtstatus; }
    forms::CommonDialog& FileDialog() override { return comdlg; }
    long& HelpTopic() override { return helpContextID; }
    void cmdApply_Click() override { log(QStringLiteral("cmdApply_Click")); }
    void apply() override { log(QStringLiteral("apply")); }
    void takeReportName() override { log(QStringLiteral("takeReportName")); }
    void applyforResize() override { log(QStringLiteral("applyforResize")); }
    void SendSettingsToEngine() override {
        log(QStringLiteral("SendSettingsToEngine"));
        txtstatus.setForeColor(255);
        txtstatus.setText(refusal);
    }
    forms::Label* DataFileLabel() override { return &lbldatasetName; }
    void ShowFile1() override { txtdatasetname.setText(ShownFile1(*gMatchSetting).Text()); }
    forms::CommandButton* OpenDataFileButton() override { return &cmdopendataset; }

private:
    void log(const QString& what) { g_configLog << Name() + QLatin1Char('.') + what; }
};
class TestConfig0 : public TestConfig {
public:
    TestConfig0() : TestConfig(QStringLiteral("config0")) {}
};
class TestConfig1 : public TestConfig {
public:
    TestConfig1() : TestConfig(QStringLiteral("config1")) {}
};

// The window grabbed with `top` (a menu on its bar) open: the open menu is a window of its own, drawn where
// it stands over the window.
inline QImage GrabWithMenuOpen(forms::Form& form, forms::Menu& top) {
    QImage shot = forms::GrabForm(form);
    QMenuBar* bar = form.window()->menuBar();
    bar->setActiveAction(top.action());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QMenu* menu = top.menu();
    if (menu == nullptr || !menu->isVisible()) {
        return shot;
    }
    const QPixmap open = menu->grab();
    menu->hide();
    // A menu that the screen's edge pushed beyond the window's widens the picture instead of being cut.
    const QRect menuRect(menu->mapToGlobal(QPoint(0, 0)) - form.window()->mapToGlobal(QPoint(0, 0)),
                         open.size());
    const QRect whole = shot.rect().united(menuRect);
    QImage out(whole.size(), shot.format());
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(-whole.topLeft(), shot);
    painter.drawPixmap(menuRect.topLeft() - whole.topLeft(), open);
    return out;
}

// Every window a fake answers for, a program folder of its own, and the two test configuration windows
// (or none, as in a build without them).
class MainWindowTest : public forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        SetDialogs(&dialogs);
        folder = std::make_unique<test_support::TempProgramFolder>();
        g_configLog.clear();
        TestConfig::refusal.clear();
        TestConfig::runsEventsOnLoad = false;
        gMatchSetting = std::make_shared<MatchSetting>();
        gCommandLine.clear();
        gConfigFile.clear();
        SetConfigWindowGetter(ConfigKind::Linkage,
                              []() -> ConfigWindow& { return forms::forms::get<TestConfig0>(); });
        SetConfigWindowGetter(ConfigKind::Deduplication,
                              []() -> ConfigWindow& { return forms::forms::get<TestConfig1>(); });
    }
    void TearDown() override {
        FormsTest::TearDown();
        SetDialogs(nullptr);
        SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
        SetConfigWindowGetter(ConfigKind::Deduplication, nullptr);
        gCommandLine.clear();
        folder.reset();
    }
    static QStringList loadedForms() {
        QStringList names;
        for (forms::Form* f : forms::LoadedForms()) {
            names << f->Name();
        }
        return names;
    }
    QStringList messages() const {
        QStringList texts;
        for (const auto& box : fake.MessageBoxes()) {
            texts << box.text;
        }
        return texts;
    }

    std::unique_ptr<test_support::TempProgramFolder> folder;
    FormsDialogs dialogs;
};

} // namespace veltro::testing

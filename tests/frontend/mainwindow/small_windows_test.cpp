/*
 * Checks the texts, looks and closing behaviour of the splash, About and upgrade windows, driving
 * them with simulated keys, clicks and direct event calls. Variants of one behaviour are kept in
 * tables of cases; the loop over a table builds the window anew for each row, acts on it, lets
 * events run and then compares what is left: whether the form is still loaded, which message boxes
 * the fake recorded, or what a file holds. Cleaning up at the end of a pass, or using a new
 * temporary folder, keeps one row from affecting the next.
 */
#include "frontend/mainwindow/frm_about.h"
#include "frontend/mainwindow/frm_splash.h"
#include "frontend/mainwindow/frm_upgrade.h"
#include "tests/frontend/core/support/temp_folder.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

namespace veltro::forms {
namespace {

using SmallWindows = testing::FormsTest;

TEST_F(SmallWindows, SplashShowsNameAndVersionCentredOnGrey) {
    auto& f = forms::get<frmSplash>();
    EXPECT_EQ(f.BorderStyle(), vbBSNone);
    // Centred on the fake 1024 x 768 screen, at 15 twips a pixel.
    EXPECT_EQ(f.Left(), (15360 - f.Width()) / 2);
    EXPECT_EQ(f.Top(), (11520 - f.Height()) / 2);
    EXPECT_EQ(f.Frame1.BackColor(), 0x808080);
    struct Look {
        // Refers to the form's own label, so the table is only valid while that form lives.
        Label& label;
        const char* caption;
        const char* font;
        double size;
        bool bold;
        long color;
    };
    const Look looks[] = {
        {f.lblProductName, "Veltro", "Bookman Old Style", 36, false, 0x80C0FF},
        {f.lblVersion, "Beta Version 3.0 (1/12/2012)", "Arial", 12, true, 0x80C0FF},
        {f.Label1, "Please go to File menu to start", "MS Sans Serif", 12, false, 0xFFFFFF},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.caption);
        EXPECT_EQ(l.label.Caption(), QString::fromLatin1(l.caption));
        EXPECT_EQ(l.label.FontName(), QString::fromLatin1(l.font));
        EXPECT_EQ(l.label.FontSize(), l.size);
        EXPECT_EQ(l.label.FontBold(), l.bold);
        EXPECT_EQ(l.label.ForeColor(), l.color);
    }
    // Only the setting is checked here, without waiting five seconds. The next test calls the
    // timer's event directly to see what a tick does.
    EXPECT_EQ(f.Timer1.Interval(), 5000);
    EXPECT_TRUE(f.Timer1.Enabled());
}

TEST_F(SmallWindows, SplashClosesOnAKeyAClickOnThePanelOrItsHintAndTheTimer) {
    // The point is relative to the clicked control: in one 100 pixels high it is (6, 94). The
    // event goes straight to that control's widget, whatever may lie over it.
    const auto click = [](Control& c) {
        // Near the bottom-left corner, clear of the labels on a panel.
        QTest::mouseClick(c.widget(), Qt::LeftButton, {}, QPoint(6, c.widget()->height() - 6));
    };
    struct Case {
        const char* name;
        // A std::function and not a plain function pointer, because some of the actions capture
        // the click helper.
        std::function<void(frmSplash&)> act;
        bool closes;
    };
    // The two false rows matter as much as the others: they show that a click on the product name
    // or the version is not passed on to the panel beneath, which would close the window.
    const Case cases[] = {
        {"a key", [](frmSplash& f) { QTest::keyClick(f.window(), Qt::Key_A); }, true},
        {"a key without a character", [](frmSplash& f) { QTest::keyClick(f.window(), Qt::Key_Shift); }, true},
        {"the panel", [&](frmSplash& f) { click(f.Frame1); }, true},
        {"the hint", [&](frmSplash& f) { click(f.Label1); }, true},
        {"the product name", [&](frmSplash& f) { click(f.lblProductName); }, false},
        {"the version", [&](frmSplash& f) { click(f.lblVersion); }, false},
        {"the timer's tick", [](frmSplash& f) { f.Timer1.TimerEvent.call(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = forms::get<frmSplash>();
        f.Show();
        settle();
        c.act(f);
        settle();
        // Asked through isLoaded and not through get, which would hand out a form again and hide
        // that it had closed.
        EXPECT_EQ(forms::isLoaded<frmSplash>(), !c.closes);
        // Rows that leave the splash open would otherwise pass their form on to the next row.
        DestroyAllForms();
    }
}

TEST_F(SmallWindows, AboutBoxTexts) {
    auto& f = forms::get<frmAbout>();
    EXPECT_EQ(f.Caption(), QStringLiteral("About Veltro"));
    EXPECT_EQ(f.lblTitle.Caption(), QStringLiteral("Veltro"));
    EXPECT_EQ(f.lblVersion.Caption(), QStringLiteral("Beta Version 3.0.0"));
    EXPECT_EQ(
        f.lblDescription.Caption(),
        QStringLiteral("Description: Veltro is a probabilistic record linkage program for cancer registry "
                       "database linking and deduplicating."));
    EXPECT_EQ(f.cmdSysInfo.Caption(), QStringLiteral("&System Info..."));
    EXPECT_EQ(f.cmdOK.Caption(), QStringLiteral("OK"));
    // Goes through all controls and not a fixed list, so a control added later with another font
    // fails here, and the message names it.
    for (Control* c : f.Controls()) {
        if (c->hasFont()) {
            EXPECT_EQ(c->FontName(), QStringLiteral("Arial")) << c->Name().toStdString();
            EXPECT_EQ(c->FontSize(), 10) << c->Name().toStdString();
        }
    }
    // Enter and Escape both press OK.
    QTest::keyClick(f.cmdSysInfo.widget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(forms::isLoaded<frmAbout>());
    // Escape has closed the box, so it is fetched and shown again for Return. Escape was sent to
    // the System Info button, which shows that it works from another button than OK.
    forms::get<frmAbout>().Show();
    QTest::keyClick(forms::get<frmAbout>().window(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(forms::isLoaded<frmAbout>());
}

// System Info with PATH holding only a folder of stand-in programs, each of which records its arguments.
TEST_F(SmallWindows, SystemInfoStartsTheFirstProgramFoundOnPath) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, const char*>> programs; // name, interpreter line
        const char* started;                                   // nullptr: the message
    };
    // In the third row both programs exist and the expected one is written second, so neither
    // creation order nor mere presence explains the result. In the last row the file is found and
    // executable, but its interpreter is missing, so the start itself fails and the message is
    // due.
    const Case cases[] = {
        {"none on PATH", {}, nullptr},
        {"hardinfo", {{"hardinfo", "#!/bin/sh"}}, "hardinfo"},
        {"the list's order decides",
         {{"xfce4-taskmanager", "#!/bin/sh"}, {"gnome-system-monitor", "#!/bin/sh"}},
         "gnome-system-monitor"},
        {"a program that cannot start", {{"hardinfo", "#!/nonexistent/interpreter"}}, nullptr},
    };
    const QByteArray oldPath = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Message boxes are counted per case below, so none may be left from the case before.
        fake.Reset();
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        for (const auto& [name, interpreter] : c.programs) {
            QFile script(bin.filePath(name));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // The script writes its argument count to a file named after itself, as in
            // hardinfo.started, beside it in the temporary folder. It needs nothing from PATH: the
            // interpreter has a full path and echo is built into the shell.
            script.write(QByteArray(interpreter) + "\necho \"$#\" > \"$0.started\"\n");
            // Closing flushes the text, so the script is complete before anything tries to run it.
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // From here until the click returns, the folder is all there is on PATH, so programs
        // installed on the machine cannot be picked. The assertions that may leave the test early
        // come before this line or after PATH is restored.
        qputenv("PATH", QFile::encodeName(bin.path()));
        // The answer is queued ahead of the click, since the box is raised while the click is
        // being handled.
        if (!c.started)
            fake.QueueMsgBox(vbOK);
        forms::get<frmAbout>().cmdSysInfo.click();
        qputenv("PATH", oldPath);
        if (c.started) {
            EXPECT_TRUE(fake.MessageBoxes().empty());
            QFile marker(bin.filePath(QString::fromLatin1(c.started) + QStringLiteral(".started")));
            QElapsedTimer clock;
            clock.start();
            // The program runs as a separate process and the click does not wait for it to finish,
            // so its marker is polled for up to ten seconds.
            while (!marker.exists() && clock.elapsed() < 10000)
                QTest::qWait(20);
            ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
            QElapsedTimer written;
            written.start();
            QByteArray count;
            // The shell creates the marker before echo writes into it, so an existing file can
            // still be empty. Reading is repeated until text arrives or five seconds have passed.
            while ((count = marker.readAll()).isEmpty() && written.elapsed() < 5000)
                QTest::qWait(20);
            EXPECT_EQ(count, "0\n"); // started with no arguments
        } else {
            ASSERT_EQ(fake.MessageBoxes().size(), 1u);
            EXPECT_EQ(fake.MessageBoxes()[0].text,
                      QStringLiteral("System information is unavailable at this time"));
            EXPECT_EQ(fake.MessageBoxes()[0].title, QStringLiteral("Veltro"));
        }
        DestroyAllForms();
    }
}

TEST_F(SmallWindows, UpgradePromptWritesTheFlagHoweverItCloses) {
    struct Case {
        const char* name;
        void (*close)(frmUpgrade&);
        bool ticked;
        const char* flag;
    };
    // The last two rows differ only in the tick: closing by the window frame gives No with the box
    // ticked and Yes without it.
    const Case cases[] = {
        {"Yes", [](frmUpgrade& f) { f.cmdYes.click(); }, false, "Yes"},
        {"No, ticked", [](frmUpgrade& f) { f.cmdNo.click(); }, true, "No"},
        {"window frame, ticked", [](frmUpgrade& f) { f.window()->close(); }, true, "No"},
        {"window frame", [](frmUpgrade& f) { f.window()->close(); }, false, "Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per row, so the flag read at the end can only come from this row's closing.
        test_support::TempProgramFolder folder;
        auto& f = forms::get<frmUpgrade>();
        EXPECT_EQ(f.Caption(), QStringLiteral("QV Upgrade"));
        EXPECT_EQ(f.Label1.Caption(),
                  QStringLiteral("There is an upgrade available for this version of Veltro. "
                                 "Do you want to download and install the upgrade?"));
        EXPECT_EQ(f.chkNoupgrade.Caption(), QStringLiteral("Don't ask me again."));
        f.Show();
        // The tick is set before closing, as the flag has to reflect it at that point.
        f.chkNoupgrade.setValue(c.ticked ? vbChecked : vbUnchecked);
        c.close(f);
        settle();
        EXPECT_FALSE(forms::isLoaded<frmUpgrade>());
        // The whole file is compared, so extra sections, other keys or bare line feeds fail too.
        // The second row expects "[Configuration File]" and "Upgrade=No", each ended by CR LF.
        EXPECT_EQ(folder.Read("Veltro.his"),
                  std::string("[Configuration File]\r\nUpgrade=") + c.flag + "\r\n");
    }
}

} // namespace
} // namespace veltro::forms

// The review window inside the main window: its menu bar in place of the main one while it is open, and
// its Tools and Help entries reaching the main window's commands.
#include "frontend/core/options.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/review/report.h"
#include "frontend/review/review_opening.h"
#include "platform/forms/screenshot.h"
#include "tests/frontend/mainwindow/main_window_test.h"
#include "tests/frontend/review/review_fixture.h"

#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

#include <filesystem>

namespace veltro::testing {
namespace {

class ReviewInMainWindow : public MainWindowTest {
protected:
    // The main window with a review of a database linkage of `pairs` pairs open in it.
    Report& OpenReview(frmVeltro& m, int pairs = 40) {
        // The colours the program starts with when no options file says otherwise.
        gOptions = gDefaultOptions;
        m.Move(0, 0, 15000, 9000);
        m.Show();
        settle();
        std::filesystem::create_directories(folder->Path("report"));
        const std::string cfg = review_test::WriteDelimitedConfig(*folder, false, 4);
        gReviewFile = folder->Write(
            "report.txt", review_test::ReportText(cfg, {"name"}, review_test::NumberedPairs(pairs)));
        gReviewOpenMode = 0;
        Report* w = ShowReviewWindow();
        EXPECT_NE(w, nullptr);
        settle();
        return *w;
    }
    static QList<QAction*> Actions(const std::vector<forms::Menu*>& menus) {
        QList<QAction*> actions;
        for (forms::Menu* menu : menus) {
            actions << menu->action();
        }
        return actions;
    }
    static QStringList VisibleTitles(QMenuBar* bar) {
        QStringList titles;
        for (QAction* a : bar->actions()) {
            if (a->isVisible()) {
                titles << a->text();
            }
        }
        return titles;
    }
};

TEST_F(ReviewInMainWindow, ReviewMenuBarReplacesTheMainOneWhileTheReviewIsOpen) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    QMenuBar* bar = m.window()->menuBar();
    Report& w = OpenReview(m);
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(m.ActiveForm(), &w);
    EXPECT_EQ(bar->actions(), Actions(w.TopMenus()));
    EXPECT_EQ(VisibleTitles(bar), (QStringList{"Manual  Review", "Data", "Tools", "Help"}));

    // Tools > Options... shows the options dialog; Help > Contents... looks for the user's guide.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (forms::Form* f = forms::FindForm(QStringLiteral("frmOption"))) {
            shown = f->Name();
            f->Unload();
        }
    });
    w.menuOptions.action()->trigger();
    settle();
    EXPECT_EQ(shown, QStringLiteral("frmOption"));
    fake.Reset();
    fake.QueueMsgBox(forms::vbOK);
    w.viewHelp.action()->trigger();
    ASSERT_EQ(fake.MessageBoxes().size(), 1U);
    EXPECT_TRUE(
        fake.MessageBoxes()[0].text.startsWith(QStringLiteral("The user's guide is not installed: ")));

    ASSERT_TRUE(w.Unload());
    settle();
    EXPECT_EQ(bar->actions(), Actions(m.TopMenus()));
    EXPECT_TRUE(VisibleTitles(bar).contains(QStringLiteral("&File")) ||
                VisibleTitles(bar).contains(QStringLiteral("File")));
}

class ScreensReview : public ReviewInMainWindow {};

TEST_F(ScreensReview, MainWindowWithAReviewAndItsDataMenu) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    Report& w = OpenReview(m);
    w.Move(0, 0, 14000, 6500);
    settle();
    QImage shot = forms::GrabForm(m);
    // The open Data menu is a window of its own; it is drawn where it stands over the main window.
    QMenuBar* bar = m.window()->menuBar();
    bar->setActiveAction(w.subMenuData.action());
    settle();
    QMenu* data = w.subMenuData.menu();
    ASSERT_NE(data, nullptr);
    if (data->isVisible()) {
        const QPoint at = data->mapToGlobal(QPoint(0, 0)) - m.window()->mapToGlobal(QPoint(0, 0));
        QPainter painter(&shot);
        painter.drawPixmap(at, data->grab());
    }
    data->hide();
    QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(VELTRO_SCREENS_DIR "/frmVeltro_review_menus.png")));
}

} // namespace
} // namespace veltro::testing

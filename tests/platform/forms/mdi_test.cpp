#include "platform/forms/controls.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/menu.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/qt_messages.h"
#include "tests/platform/forms/support/screen_checks.h"
#include "tests/platform/forms/support/user_input.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>

#include <functional>

namespace veltro::forms {
namespace {

QStringList g_log;

class frmMain : public MDIForm {
public:
    frmMain() : MDIForm(QStringLiteral("frmMain")) {
        mnuFile.setCaption(QStringLiteral("&File"));
        mnuHelp.setCaption(QStringLiteral("&Help"));
        mnuExit.setCaption(QStringLiteral("E&xit"));
    }
    void MDIForm_QueryUnload(int&, int UnloadMode) override {
        g_log << QStringLiteral("frmMain_QueryUnload %1").arg(UnloadMode);
    }
    void MDIForm_Unload(int&) override { g_log << QStringLiteral("frmMain_Unload"); }
    Menu mnuFile{*this, QStringLiteral("mnuFile")};
    Menu mnuExit{mnuFile, QStringLiteral("mnuExit")};
    Menu mnuHelp{*this, QStringLiteral("mnuHelp")};
};

// A child with a menu bar of its own.
class frmReview : public Form {
public:
    frmReview() : Form(QStringLiteral("frmReview")) {
        setMDIChild(true);
        mnuView.setCaption(QStringLiteral("&View"));
        mnuSort.setCaption(QStringLiteral("&Sort"));
    }
    void Form_QueryUnload(int& Cancel, int UnloadMode) override {
        g_log << QStringLiteral("frmReview_QueryUnload %1").arg(UnloadMode);
        Cancel = cancel;
    }
    Menu mnuView{*this, QStringLiteral("mnuView")};
    Menu mnuSort{mnuView, QStringLiteral("mnuSort")};
    int cancel = 0;
};

// A child without menus, sized at design time.
class frmConfig : public Form {
public:
    frmConfig() : Form(QStringLiteral("frmConfig")) {
        setMDIChild(true);
        Move(0, 0, 6000, 4500);
    }
    void Form_Paint() override { ++paints; }
    TextBox txtFile{*this, QStringLiteral("txtFile")};
    int paints = 0;
};

// A window of its own: a fixed dialog, placed at design time.
class dlgOwned : public Form {
public:
    dlgOwned() : Form(QStringLiteral("dlgOwned")) {
        setBorderStyle(vbFixedDialog);
        setStartUpPosition(vbStartUpManual);
        Move(1500, 1200, 4500, 3000);
    }
    void Form_Paint() override { ++paints; }
    CommandButton cmdOK{*this, QStringLiteral("cmdOK")};
    int paints = 0;
};

class Mdi : public testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        g_log.clear();
    }
    static QStringList menuBar() {
        QStringList out;
        for (QAction* a : forms::get<frmMain>().window()->menuBar()->actions())
            out << a->text();
        return out;
    }
};

TEST_F(Mdi, ChildrenLiveInTheParentsArea) {
    forms::get<frmMain>().Show();
    auto& config = forms::get<frmConfig>();
    EXPECT_FALSE(config.Visible());
    config.Show();
    EXPECT_EQ(forms::get<frmMain>().area()->subWindowList().size(), 1);
    EXPECT_EQ(config.frameWidget()->parentWidget()->parentWidget(), forms::get<frmMain>().area());
    EXPECT_EQ(forms::get<frmMain>().ActiveForm(), &config);
    // It keeps its design size inside the area.
    EXPECT_EQ(config.frameWidget()->size(), QSize(400, 300));
    EXPECT_DOUBLE_EQ(config.Width(), 6000);
    EXPECT_DOUBLE_EQ(config.Height(), 4500);
}

TEST_F(Mdi, AChildsMenuBarReplacesTheParentsWhileActive) {
    forms::get<frmMain>().Show();
    EXPECT_EQ(menuBar(), (QStringList{"&File", "&Help"}));
    forms::get<frmReview>().Show();
    EXPECT_EQ(menuBar(), QStringList{"&View"});
    // A child without menus shows the parent's.
    forms::get<frmConfig>().Show();
    EXPECT_EQ(menuBar(), (QStringList{"&File", "&Help"}));
    forms::get<frmReview>().Show();
    EXPECT_EQ(menuBar(), QStringList{"&View"});
    forms::get<frmReview>().Unload();
    settle();
    forms::get<frmConfig>().Unload();
    EXPECT_EQ(menuBar(), (QStringList{"&File", "&Help"}));
}

TEST_F(Mdi, UnloadingTheParentUnloadsTheChildrenFirstAndACancelKeepsAll) {
    forms::get<frmMain>().Show();
    forms::get<frmReview>().Show();
    forms::get<frmReview>().cancel = 1;
    EXPECT_FALSE(forms::get<frmMain>().Unload());
    EXPECT_TRUE(forms::isLoaded<frmMain>());
    forms::get<frmReview>().cancel = 0;
    EXPECT_TRUE(forms::get<frmMain>().Unload());
    EXPECT_FALSE(forms::isLoaded<frmReview>());
    EXPECT_EQ(g_log, (QStringList{"frmMain_QueryUnload 1", "frmReview_QueryUnload 4", "frmMain_QueryUnload 1",
                                  "frmReview_QueryUnload 4", "frmMain_Unload"}));
    settle();
}

// Owned by the shown main window, a window stays above it under a window manager (its transient parent) and
// stays modeless; shown before the main window it is a window of its own; it outlives its owner whole.
TEST_F(Mdi, AWindowShownBesideTheShownParentIsOwnedByItAndOutlivesIt) {
    auto& main = forms::get<frmMain>();
    const auto ownerOf = [](Form& f) { return f.frameWidget()->parentWidget(); };
    forms::get<dlgOwned>().Show();
    EXPECT_EQ(ownerOf(forms::get<dlgOwned>()), nullptr);
    EXPECT_EQ(forms::get<dlgOwned>().frameWidget()->windowType(), Qt::Window);
    forms::get<dlgOwned>().Unload();

    main.Show();
    auto& d = forms::get<dlgOwned>();
    d.Show();
    test_support::ExpectOwnedModeless(d.frameWidget(), main.window());
    EXPECT_DOUBLE_EQ(d.Left(), 1500);
    EXPECT_DOUBLE_EQ(d.Top(), 1200);
    EXPECT_EQ(d.frameWidget()->size(), QSize(300, 200));
    // The main window's menus still answer.
    QMenuBar* bar = main.window()->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main.mnuFile.action()).center());
    EXPECT_EQ(QApplication::activePopupWidget(), main.mnuFile.menu());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    ASSERT_TRUE(main.Unload());
    settle();
    ASSERT_FALSE(forms::isLoaded<frmMain>());
    ASSERT_TRUE(forms::isLoaded<dlgOwned>());
    EXPECT_EQ(ownerOf(d), nullptr);
    EXPECT_EQ(d.frameWidget()->windowType(), Qt::Window);
    EXPECT_TRUE(d.Visible());
    EXPECT_DOUBLE_EQ(d.Left(), 1500);
    EXPECT_DOUBLE_EQ(d.Top(), 1200);
    QTest::mouseClick(d.cmdOK.widget(), Qt::LeftButton);
    EXPECT_TRUE(d.Unload());
}

// A window uncovered or restored by the window manager, or shown again while it is open, paints afresh and
// gets Paint; an MDI child paints along with its parent's window.
TEST_F(Mdi, AWindowUncoveredRestoredOrShownAgainPaints) {
    auto& main = forms::get<frmMain>();
    main.Show();
    auto& child = forms::get<frmConfig>();
    child.Show();
    auto& d = forms::get<dlgOwned>();
    d.Show();
    settle();
    struct Case {
        const char* what;
        std::function<void()> act;
        const int& paints;
    };
    const Case cases[] = {
        {"dialog uncovered", [&] { testing::Uncover(d); }, d.paints},
        {"main window uncovered", [&] { testing::Uncover(child); }, child.paints},
        {"dialog shown again", [&] { d.Show(); }, d.paints},
        {"child shown again", [&] { child.Show(); }, child.paints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = c.paints;
        c.act();
        settle();
        EXPECT_GT(c.paints, before);
    }
}

// The parent and a child with a menu bar of its own carry the same key; the child also has a key on an
// entry of its hidden pop-up menu. Each entry counts its clicks.
class frmKeysMain : public MDIForm {
public:
    frmKeysMain() : MDIForm(QStringLiteral("frmKeysMain")) {
        mnuView.setCaption(QStringLiteral("&View"));
        mnuSave.setCaption(QStringLiteral("Save"));
        mnuSave.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        mnuContents.setCaption(QStringLiteral("Contents"));
        mnuContents.setShortcut(QKeySequence(QStringLiteral("F1")));
        mnuSave.Click.connect([this] { g_log << QStringLiteral("main Save"); });
        mnuContents.Click.connect([this] { g_log << QStringLiteral("main Contents"); });
    }
    Menu mnuView{*this, QStringLiteral("mnuView")};
    Menu mnuSave{mnuView, QStringLiteral("mnuSave")};
    Menu mnuContents{mnuView, QStringLiteral("mnuContents")};
};

class frmKeysReview : public Form {
public:
    frmKeysReview() : Form(QStringLiteral("frmKeysReview")) {
        setMDIChild(true);
        subReview.setCaption(QStringLiteral("&Review"));
        subSave.setCaption(QStringLiteral("Save"));
        subSave.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        popup.setCaption(QStringLiteral("popup"));
        popup.setVisible(false);
        popCopy.setCaption(QStringLiteral("Copy"));
        popCopy.setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
        subSave.Click.connect([this] { g_log << QStringLiteral("review Save"); });
        popCopy.Click.connect([this] { g_log << QStringLiteral("review Copy"); });
    }
    Menu subReview{*this, QStringLiteral("subReview")};
    Menu subSave{subReview, QStringLiteral("subSave")};
    Menu popup{*this, QStringLiteral("popup")};
    Menu popCopy{popup, QStringLiteral("popCopy")};
};

class MdiKeys : public Mdi {
protected:
    // Presses the key where the keyboard is, as the user does; returns what it chose.
    static QStringList Press(QKeyCombination key) {
        g_log.clear();
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = forms::get<frmKeysMain>().window();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        settle();
        return g_log;
    }

    testing::QtMessages qt;
};

TEST_F(MdiKeys, OnlyTheMenusOnTheBarAnswerTheirKeysEachOnce) {
    frmKeysMain& m = forms::get<frmKeysMain>();
    m.Show();
    m.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m.window()));
    const QKeyCombination save(Qt::ControlModifier, Qt::Key_S);
    const QKeyCombination copy(Qt::ControlModifier, Qt::Key_C);
    const QKeyCombination help(Qt::NoModifier, Qt::Key_F1);
    EXPECT_EQ(Press(save), QStringList{"main Save"});
    // A child loaded but not shown yet leaves the parent's keys alone.
    forms::get<frmKeysReview>();
    EXPECT_EQ(Press(save), QStringList{"main Save"});
    EXPECT_EQ(Press(copy), QStringList{});

    // The child's menus on the bar: its keys, the hidden pop-up's too; the parent's rest.
    forms::get<frmKeysReview>().Show();
    settle();
    EXPECT_EQ(Press(save), QStringList{"review Save"});
    EXPECT_EQ(Press(copy), QStringList{"review Copy"});
    EXPECT_EQ(Press(help), QStringList{});

    // A child without menus active: the parent's bar and keys again.
    forms::get<frmConfig>().Show();
    settle();
    EXPECT_EQ(Press(save), QStringList{"main Save"});
    EXPECT_EQ(Press(copy), QStringList{});
    EXPECT_EQ(Press(help), QStringList{"main Contents"});

    forms::get<frmKeysReview>().Show();
    settle();
    EXPECT_EQ(Press(save), QStringList{"review Save"});
    ASSERT_TRUE(forms::get<frmKeysReview>().Unload());
    settle();
    EXPECT_EQ(Press(save), QStringList{"main Save"});
    EXPECT_EQ(Press(copy), QStringList{});
    EXPECT_EQ(qt.containing(QStringLiteral("Ambiguous shortcut")), QStringList{});
}

} // namespace
} // namespace veltro::forms

#include "platform/forms/controls.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/menu.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/qt_messages.h"
#include "tests/platform/forms/support/screen_checks.h"
#include "tests/platform/forms/support/user_input.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <utility>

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

// A child with a menu bar of its own, without access keys, and a box that holds the keyboard; its entries'
// clicks and the box's focus events are logged.
class frmKeysBox : public Form {
public:
    frmKeysBox() : Form(QStringLiteral("frmKeysBox")) {
        setMDIChild(true);
        subReview.setCaption(QStringLiteral("Manual  Review"));
        subNew.setCaption(QStringLiteral("New View..."));
        subData.setCaption(QStringLiteral("Data"));
        subFind.setCaption(QStringLiteral("Find..."));
        subNew.Click.connect([] { g_log << QStringLiteral("New View"); });
        subFind.Click.connect([] { g_log << QStringLiteral("Find"); });
        txtNote.GotFocus.connect([] { g_log << QStringLiteral("GotFocus"); });
        txtNote.LostFocus.connect([] { g_log << QStringLiteral("LostFocus"); });
    }
    Menu subReview{*this, QStringLiteral("subReview")};
    Menu subNew{subReview, QStringLiteral("subNew")};
    Menu subData{*this, QStringLiteral("subData")};
    Menu subFind{subData, QStringLiteral("subFind")};
    TextBox txtNote{*this, QStringLiteral("txtNote")};
};

// A window of its own with a menu bar, and one whose only top menu is a hidden pop-up: its bar shows none.
class dlgWithMenu : public Form {
public:
    dlgWithMenu() : Form(QStringLiteral("dlgWithMenu")) {
        mnuFile.setCaption(QStringLiteral("File"));
        mnuOpen.setCaption(QStringLiteral("Open"));
        mnuOpen.Click.connect([] { g_log << QStringLiteral("Open"); });
    }
    Menu mnuFile{*this, QStringLiteral("mnuFile")};
    Menu mnuOpen{mnuFile, QStringLiteral("mnuOpen")};
    TextBox txtName{*this, QStringLiteral("txtName")};
};
class dlgPopupOnly : public Form {
public:
    dlgPopupOnly() : Form(QStringLiteral("dlgPopupOnly")) {
        popup.setCaption(QStringLiteral("popup"));
        popup.setVisible(false);
        popCopy.setCaption(QStringLiteral("Copy"));
    }
    Menu popup{*this, QStringLiteral("popup")};
    Menu popCopy{popup, QStringLiteral("popCopy")};
    TextBox txtName{*this, QStringLiteral("txtName")};
};

// Alt pressed and released with no other key or click between.
void AltAlone(QWidget* where) {
    QTest::keyClick(where, Qt::Key_Alt);
}

class MenuBarKeys : public Mdi {
protected:
    // The main window active with the child shown in it, the keyboard in the child's box.
    frmKeysBox& ShowBox() {
        frmKeysMain& m = forms::get<frmKeysMain>();
        m.Show();
        m.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m.window()));
        frmKeysBox& box = forms::get<frmKeysBox>();
        box.Show();
        box.txtNote.SetFocus();
        settle();
        EXPECT_EQ(QApplication::focusWidget(), box.txtNote.widget());
        g_log.clear();
        return box;
    }
    static QWidget* Here() { return QApplication::focusWidget(); }
    // The main window active again after a menu closed, as it stays under a window manager: an offscreen
    // platform activates a menu's window while it is open.
    static void Reactivate() {
        QWidget* main = forms::get<frmKeysMain>().window();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
    }
    static QMenuBar* Bar() { return forms::get<frmKeysMain>().window()->menuBar(); }
    // Another window takes the keyboard, then the main window has it again, as the window manager does.
    static void AwayAndBack() {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        QWidget* main = forms::get<frmKeysMain>().window();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }
};

// F10, or Alt alone, highlights the bar's first menu and gives the bar the keyboard; the arrows move along
// the bar and open a menu, Enter chooses its entry, and the keyboard is back in the box, which never lost it.
TEST_F(MenuBarKeys, F10OrAltAloneEntersTheMenuBarWhoseMenusTheKeysThenChooseFrom) {
    frmKeysBox& box = ShowBox();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"F10", [] { QTest::keyClick(Here(), Qt::Key_F10); }},
        {"Alt alone", [] { AltAlone(Here()); }},
    };
    for (const auto& [name, in] : ways) {
        SCOPED_TRACE(name);
        in();
        EXPECT_EQ(Bar()->activeAction(), box.subReview.action());
        EXPECT_EQ(Here(), Bar());
        EXPECT_TRUE(test_support::DrawnHighlighted(Bar(), box.subReview.action()));
        QTest::keyClick(Here(), Qt::Key_Right);
        EXPECT_EQ(Bar()->activeAction(), box.subData.action());
        QTest::keyClick(Here(), Qt::Key_Left);
        QTest::keyClick(Here(), Qt::Key_Down);
        QMenu* menu = box.subReview.menu();
        ASSERT_EQ(QApplication::activePopupWidget(), menu);
        EXPECT_EQ(menu->activeAction(), box.subNew.action());
        QTest::keyClick(menu, Qt::Key_Return);
        settle();
        EXPECT_EQ(g_log, QStringList{"New View"});
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(Bar()->activeAction(), nullptr);
        Reactivate();
        EXPECT_EQ(Here(), box.txtNote.widget());
        g_log.clear();
    }
}

// Every way out of the bar gives the keyboard back to the box, which neither lost nor got the focus: the next
// key types there.
TEST_F(MenuBarKeys, LeavingTheMenuBarGivesTheKeyboardBackWhereItWas) {
    frmKeysBox& box = ShowBox();
    struct Way {
        const char* name;
        std::function<void()> out;
        // Another window had the keyboard meanwhile: the box gets the focus again with the window.
        bool windowActivated = false;
    };
    const Way ways[] = {
        {"Escape", [] { QTest::keyClick(Here(), Qt::Key_Escape); }},
        {"Escape twice from an open menu",
         [] {
             QTest::keyClick(Here(), Qt::Key_Down);
             QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
             QTest::keyClick(Here(), Qt::Key_Escape);
         },
         true},
        {"F10 again", [] { QTest::keyClick(Here(), Qt::Key_F10); }},
        {"Alt alone again", [] { AltAlone(Here()); }},
        {"another window and back", [] { AwayAndBack(); }, true},
    };
    QString typed;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QTest::keyClick(Here(), Qt::Key_F10);
        ASSERT_EQ(Here(), Bar());
        way.out();
        settle();
        EXPECT_EQ(Bar()->activeAction(), nullptr);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        if (way.windowActivated) {
            Reactivate();
        }
        EXPECT_EQ(Here(), box.txtNote.widget());
        QTest::keyClick(Here(), Qt::Key_M);
        typed += QLatin1Char('m');
        EXPECT_EQ(box.txtNote.Text(), typed);
        EXPECT_EQ(g_log, way.windowActivated ? QStringList{"GotFocus"} : QStringList{});
        g_log.clear();
    }
}

// Alt held for another key, a click or another window does not enter the bar; Alt alone then does, its first
// menu shown current.
TEST_F(MenuBarKeys, AltWithAnotherKeyAClickOrAnotherWindowIsNoWayIn) {
    frmKeysBox& box = ShowBox();
    const std::pair<const char*, std::function<void()>> chords[] = {
        {"Alt+X", [] { QTest::keyClick(Here(), Qt::Key_X, Qt::AltModifier); }},
        {"Alt and a click",
         [&box] { QTest::mouseClick(box.clientWidget(), Qt::LeftButton, Qt::AltModifier); }},
        {"Alt+Tab", [] { AwayAndBack(); }},
    };
    for (const auto& [name, between] : chords) {
        SCOPED_TRACE(name);
        QTest::keyPress(Here(), Qt::Key_Alt);
        between();
        QTest::keyRelease(Here(), Qt::Key_Alt);
        settle();
        EXPECT_EQ(Bar()->activeAction(), nullptr);
        EXPECT_EQ(Here(), box.txtNote.widget());
        AltAlone(Here());
        EXPECT_EQ(Bar()->activeAction(), box.subReview.action());
        EXPECT_TRUE(test_support::DrawnHighlighted(Bar(), box.subReview.action()));
        QTest::keyClick(Here(), Qt::Key_Escape);
    }
}

// The way in belongs to every window with a menu bar: the main window's own, a window of its own; a bar that
// shows no menu takes no keys.
TEST_F(MenuBarKeys, EveryWindowWithAMenuBarHasTheWayIn) {
    frmKeysMain& m = forms::get<frmKeysMain>();
    m.Show();
    m.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m.window()));
    QTest::keyClick(m.window(), Qt::Key_F10);
    EXPECT_EQ(m.window()->menuBar()->activeAction(), m.mnuView.action());
    QTest::keyClick(Here(), Qt::Key_Escape);
    EXPECT_EQ(m.window()->menuBar()->activeAction(), nullptr);
    ASSERT_TRUE(m.Unload());
    settle();

    struct Case {
        Form& form;
        TextBox& box;
        QAction* first;
    };
    // Into the bar and out again: F10 and Escape; Alt alone and a click beside the box.
    const std::pair<std::function<void()>, std::function<void(Form&)>> roundTrips[] = {
        {[] { QTest::keyClick(Here(), Qt::Key_F10); },
         [](Form&) { QTest::keyClick(Here(), Qt::Key_Escape); }},
        {[] { AltAlone(Here()); }, [](Form& f) { QTest::mouseClick(f.clientWidget(), Qt::LeftButton); }},
    };
    dlgWithMenu& withMenu = forms::get<dlgWithMenu>();
    dlgPopupOnly& popupOnly = forms::get<dlgPopupOnly>();
    for (const Case& c : {Case{withMenu, withMenu.txtName, withMenu.mnuFile.action()},
                          Case{popupOnly, popupOnly.txtName, nullptr}}) {
        SCOPED_TRACE(c.form.Name().toStdString());
        c.form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.form.window()));
        c.box.SetFocus();
        QMenuBar* bar = c.form.window()->menuBar();
        for (const auto& [in, out] : roundTrips) {
            in();
            EXPECT_EQ(bar->activeAction(), c.first);
            if (c.first) {
                EXPECT_EQ(Here(), bar);
                out(c.form);
                EXPECT_EQ(bar->activeAction(), nullptr);
            }
            EXPECT_EQ(Here(), c.box.widget());
        }
        c.form.Hide();
    }
}

} // namespace
} // namespace veltro::forms

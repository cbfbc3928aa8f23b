#include "platform/forms/control_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/menu.h"
#include "platform/forms/send_keys.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/qt_messages.h"
#include "tests/platform/forms/support/user_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <tuple>

namespace veltro::forms {
namespace {

class frmEvents : public Form {
public:
    frmEvents() : Form(QStringLiteral("frmEvents")) {
        Move(0, 0, 9000, 6000);
        chkAll.Move(100, 100, 2000, 300);
        optA.Move(100, 500, 2000, 300);
        optB.Move(100, 900, 2000, 300);
        txtValue.Move(2400, 100, 2000, 300);
        cmbList.Move(2400, 500, 2000, 300);
        cmbEdit.Move(2400, 900, 2000, 300);
        lstItems.Move(4600, 100, 2000, 1200);
        tabMain.Move(4600, 2000, 4000, 2000);
        fraOptions.Move(100, 2000, 2400, 1500);
        chkAll.Click.connect([this] { log << QStringLiteral("chkAll_Click"); });
        optA.Click.connect([this] { log << QStringLiteral("optA_Click"); });
        optB.Click.connect([this] { log << QStringLiteral("optB_Click"); });
        optC.Click.connect([this] { log << QStringLiteral("optC_Click"); });
        txtValue.Change.connect([this] { log << QStringLiteral("txtValue_Change"); });
        cmbList.Click.connect([this] { log << QStringLiteral("cmbList_Click"); });
        cmbList.Change.connect([this] { log << QStringLiteral("cmbList_Change"); });
        cmbEdit.Click.connect([this] { log << QStringLiteral("cmbEdit_Click"); });
        cmbEdit.Change.connect([this] { log << QStringLiteral("cmbEdit_Change"); });
        cmbEdit.DropDown.connect([this] { log << QStringLiteral("cmbEdit_DropDown"); });
        lstItems.Click.connect([this] { log << QStringLiteral("lstItems_Click"); });
        tabMain.Click.connect(
            [this](int PreviousTab) { log << QStringLiteral("tabMain_Click %1").arg(PreviousTab); });
        cmbList.setStyle(vbComboDropdownList);
        cmbEdit.setStyle(vbComboDropdown);
        for (const char* item : {"one", "two", "three"}) {
            cmbList.AddItem(QString::fromLatin1(item));
            cmbEdit.AddItem(QString::fromLatin1(item));
            lstItems.AddItem(QString::fromLatin1(item));
        }
        optC.Move(100, 300, 1800, 300);
        Command1.Load(0).Move(100, 4000, 1000, 400);
        Command1.Load(1).Move(1200, 4000, 1000, 400);
        Command1.on(&CommandButton::Click,
                    [this](int Index) { log << QStringLiteral("Command1_Click %1").arg(Index); });
    }
    CheckBox chkAll{*this, QStringLiteral("chkAll")};
    OptionButton optA{*this, QStringLiteral("optA")};
    OptionButton optB{*this, QStringLiteral("optB")};
    Frame fraOptions{*this, QStringLiteral("fraOptions")};
    OptionButton optC{fraOptions, QStringLiteral("optC")};
    TextBox txtValue{*this, QStringLiteral("txtValue")};
    ComboBox cmbList{*this, QStringLiteral("cmbList")};
    ComboBox cmbEdit{*this, QStringLiteral("cmbEdit")};
    ListBox lstItems{*this, QStringLiteral("lstItems")};
    SSTab tabMain{*this, QStringLiteral("tabMain")};
    ControlArray<CommandButton> Command1{*this, QStringLiteral("Command1")};
    QStringList log;
};

class ControlEvents : public testing::FormsTest {
protected:
    // A fresh frmEvents shown, its edit combo holding also Montréal in Latin-1 and in UTF-8 and Zip Code,
    // with the keyboard; "two" was chosen from the list, then code showed another text, so that the list does
    // not start from the entry last chosen.
    static frmEvents& ShownAfterAnotherChoice() {
        DestroyAllForms();
        auto& f = forms::get<frmEvents>();
        f.cmbEdit.AddItemBytes("Montr\xE9"
                               "al");
        f.cmbEdit.AddItemBytes("Montr\xC3\xA9"
                               "al");
        f.cmbEdit.AddItem(QStringLiteral("Zip Code"));
        f.Show();
        f.frameWidget()->activateWindow();
        settle();
        testing::Pick(f.cmbEdit, QStringLiteral("two"));
        EXPECT_TRUE(f.cmbEdit.SetFocus());
        settle();
        f.cmbEdit.setText(QStringLiteral("shown"));
        return f;
    }
    // The keys of a SendKeys text pressed in the open list as the display sends them (Shift+Tab as Backtab),
    // the last closing it unless `lastCloses` is false.
    static void KeysInOpenList(const char* keys, bool lastCloses = true) {
        const std::vector<KeyStroke> strokes = ParseKeys(QString::fromLatin1(keys)).value();
        for (size_t i = 0; i < strokes.size(); ++i) {
            const bool backtab = strokes[i].key == Qt::Key_Tab && strokes[i].modifiers == Qt::ShiftModifier;
            const auto key = static_cast<Qt::Key>(backtab ? int(Qt::Key_Backtab) : strokes[i].key);
            if (i + 1 < strokes.size() || !lastCloses) {
                testing::KeyInOpenList(key, strokes[i].modifiers);
            } else {
                testing::PressInOpenList(key, strokes[i].modifiers);
            }
        }
    }
    // A fresh frmEvents shown, with a default and a cancel button, the keyboard in its drop-down list, which
    // shows entry `shown` (-1: none), and its log clear.
    static frmEvents& ShownInTheDropDownList(int shown) {
        DestroyAllForms();
        auto& f = forms::get<frmEvents>();
        f.Command1(0).setDefault(true);
        f.Command1(1).setCancel(true);
        f.Show();
        f.frameWidget()->activateWindow();
        settle();
        if (shown >= 0)
            f.cmbList.setListIndex(shown);
        EXPECT_TRUE(f.cmbList.SetFocus());
        settle();
        f.log.clear();
        return f;
    }
    enum class FocusOn { Box, Next, Previous };
    // After the open list of `box` closed: a Click of the box's where `click` says, none of the window's
    // buttons, and the keyboard on the box, or on the control after or before it.
    static void ExpectClosed(const frmEvents& f, const ComboBox& box, bool click, FocusOn focus,
                             const Control& next, const Control& previous) {
        const std::string log = f.log.join(u' ').toStdString();
        EXPECT_EQ(f.log.count(box.Name() + QStringLiteral("_Click")), click ? 1 : 0) << log;
        EXPECT_TRUE(f.log.filter(QStringLiteral("Command1")).isEmpty()) << log;
        // Where the keyboard goes once the window has it back (this platform gives it back to no window).
        const QWidget* expected = focus == FocusOn::Next       ? next.widget()
                                  : focus == FocusOn::Previous ? previous.widget()
                                                               : box.widget();
        EXPECT_EQ(box.widget()->window()->focusWidget(), expected);
    }
};

// Setting a property from code fires the event the runtime fires for it, and only that.
TEST_F(ControlEvents, ProgrammaticChangesFireTheirEvents) {
    struct Case {
        const char* what;
        std::function<void(frmEvents&)> change;
        QStringList fired;
    };
    const std::vector<Case> cases = {
        {"ListIndex of a list combo", [](frmEvents& f) { f.cmbList.setListIndex(1); }, {"cmbList_Click"}},
        {"ListIndex of an edit combo", [](frmEvents& f) { f.cmbEdit.setListIndex(2); }, {"cmbEdit_Click"}},
        {"ListIndex of a list box", [](frmEvents& f) { f.lstItems.setListIndex(0); }, {"lstItems_Click"}},
        {"Text of a list combo selects", [](frmEvents& f) { f.cmbList.setText("TWO"); }, {"cmbList_Click"}},
        {"Text of an edit combo", [](frmEvents& f) { f.cmbEdit.setText("typed"); }, {"cmbEdit_Change"}},
        {"Text of a text box", [](frmEvents& f) { f.txtValue.setText("x"); }, {"txtValue_Change"}},
        {"same Text again", [](frmEvents& f) { f.txtValue.setText(""); }, {}},
        {"Value of a check box", [](frmEvents& f) { f.chkAll.setValue(vbChecked); }, {"chkAll_Click"}},
        {"greyed check box", [](frmEvents& f) { f.chkAll.setValue(vbGrayed); }, {"chkAll_Click"}},
        {"unchanged check box", [](frmEvents& f) { f.chkAll.setValue(vbUnchecked); }, {}},
        {"Value of an option button", [](frmEvents& f) { f.optB.setValue(true); }, {"optB_Click"}},
        {"Tab of a tab control", [](frmEvents& f) { f.tabMain.setTab(2); }, {"tabMain_Click 0"}},
        {"same Tab again", [](frmEvents& f) { f.tabMain.setTab(0); }, {}},
        {"AddItem, RemoveItem, Clear",
         [](frmEvents& f) {
             f.cmbList.setListIndex(0);
             f.log.clear();
             f.cmbList.AddItem("zero", 0);
             f.cmbList.RemoveItem(0);
             f.cmbList.Clear();
         },
         {}},
        {"a control array element", [](frmEvents& f) { f.Command1(1).click(); }, {"Command1_Click 1"}},
    };
    for (const auto& c : cases) {
        DestroyAllForms();
        auto& f = forms::get<frmEvents>();
        c.change(f);
        EXPECT_EQ(f.log, c.fired) << c.what;
    }
}

TEST_F(ControlEvents, SelectionStaysPutWhileEntriesComeAndGo) {
    auto& f = forms::get<frmEvents>();
    EXPECT_EQ(f.cmbList.ListIndex(), -1);
    f.cmbList.setListIndex(1);
    f.cmbList.AddItem(QStringLiteral("first"), 0);
    EXPECT_EQ(f.cmbList.ListIndex(), 2);
    EXPECT_EQ(f.cmbList.Text(), QStringLiteral("two"));
    f.cmbList.RemoveItem(2);
    EXPECT_EQ(f.cmbList.ListIndex(), -1);
    EXPECT_EQ(f.cmbList.List(99), QString());
    EXPECT_THROW(f.cmbList.setListIndex(9), FormsError);
    try {
        f.cmbList.setText(QStringLiteral("missing"));
        ADD_FAILURE() << "no error";
    } catch (const FormsError& e) {
        EXPECT_EQ(e.Number(), 383);
    }
}

TEST_F(ControlEvents, UserActionsFireTheSameEvents) {
    auto& f = forms::get<frmEvents>();
    f.Show();
    // On the box itself: the rest of the control's width is not part of it.
    const QPoint box(8, f.chkAll.widget()->height() / 2);
    QTest::mouseClick(f.chkAll.widget(), Qt::LeftButton, {}, box);
    EXPECT_EQ(f.chkAll.Value(), vbChecked);
    QTest::mouseClick(f.optA.widget(), Qt::LeftButton, {}, box);
    QTest::keyClicks(f.txtValue.widget(), QStringLiteral("ab"));
    testing::Pick(f.cmbList, QStringLiteral("three"));
    auto* edit = static_cast<QComboBox*>(f.cmbEdit.widget());
    QTest::keyClicks(edit->lineEdit(), QStringLiteral("z"));
    edit->showPopup();
    edit->hidePopup();
    EXPECT_EQ(f.log, (QStringList{"chkAll_Click", "optA_Click", "txtValue_Change", "txtValue_Change",
                                  "cmbList_Click", "cmbEdit_Change", "cmbEdit_DropDown"}));
    EXPECT_EQ(f.txtValue.Text(), QStringLiteral("ab"));
}

// Every choice in a drop-down list raises Click once, whether or not it moves the selection; the arrow keys
// on a closed list raise it only when they move.
TEST_F(ControlEvents, EveryChoiceInAListRaisesClickOnce) {
    for (testing::PickBy by : {testing::PickBy::Mouse, testing::PickBy::Enter}) {
        for (bool editable : {false, true}) {
            SCOPED_TRACE(std::string(testing::PickByName(by)) + (editable ? ", edit combo" : ", list combo"));
            DestroyAllForms();
            auto& f = forms::get<frmEvents>();
            f.Show();
            ComboBox& c = editable ? f.cmbEdit : f.cmbList;
            const QString click = c.Name() + QStringLiteral("_Click");
            const auto clicks = [&f] { return f.log.filter(QStringLiteral("_Click")); };
            testing::Pick(c, QStringLiteral("two"), by);
            EXPECT_EQ(clicks(), QStringList{click}) << "a new entry";
            testing::Pick(c, QStringLiteral("two"), by);
            EXPECT_EQ(clicks(), (QStringList{click, click})) << "the entry shown";
            EXPECT_EQ(c.ListIndex(), 1);
            f.log.clear();
            c.setListIndex(0);
            testing::Pick(c, QStringLiteral("one"), by);
            EXPECT_EQ(clicks(), (QStringList{click, click})) << "after ListIndex from code";
        }
    }
    auto& f = forms::get<frmEvents>();
    f.cmbList.setListIndex(0);
    f.log.clear();
    QTest::keyClick(f.cmbList.widget(), Qt::Key_Up);
    EXPECT_TRUE(f.log.isEmpty());
    QTest::keyClick(f.cmbList.widget(), Qt::Key_Down);
    EXPECT_EQ(f.log, QStringList{QStringLiteral("cmbList_Click")});
    EXPECT_EQ(f.cmbList.ListIndex(), 1);
}

TEST_F(ControlEvents, OptionButtonsFormOneGroupPerContainer) {
    auto& f = forms::get<frmEvents>();
    f.optA.setValue(true);
    f.optC.setValue(true);
    EXPECT_TRUE(f.optA.Value()); // optC is in the frame: another group
    f.optB.setValue(true);
    EXPECT_FALSE(f.optA.Value());
    EXPECT_TRUE(f.optC.Value());
    f.optB.setValue(false);
    EXPECT_FALSE(f.optB.Value());
}

TEST_F(ControlEvents, AFramesEnabledReachesItsChildren) {
    auto& f = forms::get<frmEvents>();
    f.Show();
    f.fraOptions.setEnabled(false);
    EXPECT_FALSE(f.optC.widget()->isEnabled());
    EXPECT_TRUE(f.optC.Enabled()); // its own setting is kept
    QTest::mouseClick(f.optC.widget(), Qt::LeftButton, {}, QPoint(8, f.optC.widget()->height() / 2));
    EXPECT_FALSE(f.optC.Value());
    f.fraOptions.setEnabled(true);
    EXPECT_TRUE(f.optC.widget()->isEnabled());
}

TEST_F(ControlEvents, SortedListsOrderWithoutCaseAndKeepPlacedEntries) {
    auto& f = forms::get<frmEvents>();
    ComboBox& c = f.cmbEdit;
    c.Clear();
    c.setSorted(true);
    for (const char* item : {"pear", "Apple", "banana", "apple"})
        c.AddItem(QString::fromLatin1(item));
    c.AddItem(QStringLiteral("zz first"), 0);
    c.AddItem(QStringLiteral("Cherry"));
    QStringList items;
    for (int i = 0; i < c.ListCount(); ++i)
        items << c.List(i);
    EXPECT_EQ(items, (QStringList{"zz first", "Apple", "apple", "banana", "Cherry", "pear"}));
    EXPECT_EQ(c.NewIndex(), 4);
    c.setItemData(4, 77);
    EXPECT_EQ(c.ItemData(4), 77);
}

TEST_F(ControlEvents, KeyHandlersCanSwallowAndReplaceCharacters) {
    auto& f = forms::get<frmEvents>();
    f.txtValue.KeyPress.connect([](int& KeyAscii) {
        if (KeyAscii == 'x')
            KeyAscii = 0;
        else if (KeyAscii >= 'a' && KeyAscii <= 'z')
            KeyAscii -= 32;
    });
    f.Show();
    QTest::keyClicks(f.txtValue.widget(), QStringLiteral("axb"));
    EXPECT_EQ(f.txtValue.Text(), QStringLiteral("AB"));
}

class frmPreview : public Form {
public:
    frmPreview() : Form(QStringLiteral("frmPreview")) {
        setKeyPreview(true);
        cmdOK.setDefault(true);
        cmdCancel.setCancel(true);
        cmdOK.Click.connect([this] { log << QStringLiteral("cmdOK_Click"); });
        cmdCancel.Click.connect([this] { log << QStringLiteral("cmdCancel_Click"); });
        txtName.KeyDown.connect(
            [this](int& KeyCode, int) { log << QStringLiteral("txtName_KeyDown %1").arg(KeyCode); });
    }
    void Form_KeyDown(int& KeyCode, int Shift) override {
        log << QStringLiteral("Form_KeyDown %1 %2").arg(KeyCode).arg(Shift);
        if (KeyCode == vbKeyF1)
            KeyCode = 0;
    }
    TextBox txtName{*this, QStringLiteral("txtName")};
    CommandButton cmdOK{*this, QStringLiteral("cmdOK")};
    CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};
    QStringList log;
};

TEST_F(ControlEvents, KeyPreviewDefaultAndCancelButtons) {
    auto& f = forms::get<frmPreview>();
    f.Show();
    QTest::keyClick(f.txtName.widget(), Qt::Key_F1);
    QTest::keyClick(f.txtName.widget(), Qt::Key_D, Qt::ShiftModifier);
    QTest::keyClick(f.txtName.widget(), Qt::Key_Return);
    QTest::keyClick(f.txtName.widget(), Qt::Key_Escape);
    EXPECT_EQ(f.log, (QStringList{"Form_KeyDown 112 0", "Form_KeyDown 16 1", "txtName_KeyDown 16",
                                  "Form_KeyDown 68 1", "txtName_KeyDown 68", "Form_KeyDown 13 0",
                                  "txtName_KeyDown 13", "cmdOK_Click", "Form_KeyDown 27 0",
                                  "txtName_KeyDown 27", "cmdCancel_Click"}));
}

class frmTimer : public Form {
public:
    frmTimer() : Form(QStringLiteral("frmTimer")) {
        Timer1.setInterval(5);
        Timer1.TimerEvent.connect([this] {
            if (++ticks == 3)
                Timer1.setEnabled(false);
        });
    }
    Timer Timer1{*this, QStringLiteral("Timer1")};
    int ticks = 0;
};

TEST_F(ControlEvents, TimerFiresUntilDisabled) {
    auto& f = forms::get<frmTimer>();
    QElapsedTimer clock;
    clock.start();
    while (f.Timer1.Enabled() && clock.elapsed() < 5000)
        QTest::qWait(5);
    EXPECT_EQ(f.ticks, 3);
    QTest::qWait(30);
    EXPECT_EQ(f.ticks, 3);
}

class frmMenus : public Form {
public:
    frmMenus() : Form(QStringLiteral("frmMenus")) {
        mnuFile.setCaption(QStringLiteral("&File"));
        mnuOpen.setCaption(QStringLiteral("&Open..."));
        mnuOpen.setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        mnuSep.setCaption(QStringLiteral("-"));
        mnuPopup.setVisible(false);
        mnuCopy.setCaption(QStringLiteral("&Copy"));
        mnuFile.Click.connect([this] { log << QStringLiteral("mnuFile_Click"); });
        mnuOpen.Click.connect([this] { log << QStringLiteral("mnuOpen_Click"); });
        mnuCopy.Click.connect([this] { log << QStringLiteral("mnuCopy_Click"); });
        for (int i = 1; i <= 2; ++i)
            mnuRecent.Load(i).setCaption(QStringLiteral("&%1 file").arg(i));
        mnuRecent.on(&Menu::Click,
                     [this](int Index) { log << QStringLiteral("mnuRecent_Click %1").arg(Index); });
    }
    Menu mnuFile{*this, QStringLiteral("mnuFile")};
    Menu mnuOpen{mnuFile, QStringLiteral("mnuOpen")};
    Menu mnuSep{mnuFile, QStringLiteral("mnuSep")};
    ControlArray<Menu, Menu> mnuRecent{mnuFile, QStringLiteral("mnuRecent")};
    Menu mnuPopup{*this, QStringLiteral("mnuPopup")};
    Menu mnuCopy{mnuPopup, QStringLiteral("mnuCopy")};
    QStringList log;
};

TEST_F(ControlEvents, MenusAndPopUpMenus) {
    auto& f = forms::get<frmMenus>();
    f.Show();
    emit f.mnuFile.menu()->aboutToShow();
    f.mnuOpen.action()->trigger();
    f.mnuRecent(2).action()->trigger();
    fake.QueuePopupChoice(QStringLiteral("mnuCopy"));
    f.PopupMenu(f.mnuPopup);
    EXPECT_EQ(f.log, (QStringList{"mnuFile_Click", "mnuOpen_Click", "mnuRecent_Click 2", "mnuCopy_Click"}));
    EXPECT_EQ(f.mnuSep.Caption(), QStringLiteral("-"));
    EXPECT_TRUE(f.mnuSep.action()->isSeparator());
    EXPECT_FALSE(f.mnuPopup.Visible());
    EXPECT_EQ(f.mnuOpen.Shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(fake.CallNames(), QStringList{QStringLiteral("PopupMenu")});
}

// A menu entry's key that one control takes first: the control's KeyDown has it while the control has the
// focus, the entry has it anywhere else on the form.
class frmKeysFirst : public Form {
public:
    frmKeysFirst() : Form(QStringLiteral("frmKeysFirst")) {
        Move(0, 0, 6000, 3000);
        txtGrid.Move(100, 100, 2000, 300);
        txtOther.Move(100, 600, 2000, 300);
        mnuData.setCaption(QStringLiteral("&Data"));
        mnuView.setCaption(QStringLiteral("&View..."));
        mnuView.setShortcut(QKeySequence(Qt::Key_F2));
        txtGrid.setKeysBeforeMenus({QKeySequence(Qt::Key_F2)});
        mnuView.Click.connect([this] { log << QStringLiteral("mnuView_Click"); });
        for (TextBox* box : {&txtGrid, &txtOther}) {
            box->KeyDown.connect([this, box](int& KeyCode, int) {
                log << QStringLiteral("%1_KeyDown %2").arg(box->Name()).arg(KeyCode);
            });
        }
    }
    TextBox txtGrid{*this, QStringLiteral("txtGrid")};
    TextBox txtOther{*this, QStringLiteral("txtOther")};
    Menu mnuData{*this, QStringLiteral("mnuData")};
    Menu mnuView{mnuData, QStringLiteral("mnuView")};
    QStringList log;
};

TEST_F(ControlEvents, AControlTakesTheMenuKeysItClaimsOnlyWhileItHasTheFocus) {
    testing::QtMessages qt;
    auto& f = forms::get<frmKeysFirst>();
    f.Show();
    f.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window()));
    struct Case {
        TextBox& focus;
        Qt::Key key;
        QStringList log;
    };
    const Case cases[] = {
        {f.txtGrid, Qt::Key_F2, {"txtGrid_KeyDown 113"}},
        {f.txtOther, Qt::Key_F2, {"mnuView_Click"}},
        {f.txtGrid, Qt::Key_F3, {"txtGrid_KeyDown 114"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus.Name().toStdString());
        ASSERT_TRUE(c.focus.SetFocus());
        f.log.clear();
        QTest::keyClick(c.focus.widget(), c.key);
        EXPECT_EQ(f.log, c.log);
    }
    EXPECT_EQ(qt.containing(QStringLiteral("Ambiguous shortcut")), QStringList{});
}

// A check mark shows where code set it, and nothing (no empty box) where it never was or was taken off; a
// click on a marked entry leaves the mark for the handler to decide, as the runtime does.
TEST_F(ControlEvents, ACheckMarkShowsOnlyWhereSetAndAClickLeavesIt) {
    auto& f = forms::get<frmMenus>();
    f.Show();
    Menu& first = f.mnuRecent(1);
    Menu& second = f.mnuRecent(2);
    first.setChecked(true);
    second.setChecked(false);
    // The style draws a box beside every checkable entry, ticked or empty.
    EXPECT_TRUE(first.Checked());
    EXPECT_TRUE(first.action()->isCheckable());
    EXPECT_FALSE(second.Checked());
    EXPECT_FALSE(second.action()->isCheckable());

    QMenu* file = f.mnuFile.menu();
    for (Menu* item : {&first, &second}) {
        SCOPED_TRACE(item->Caption().toStdString());
        file->popup(f.window()->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(item->action()).center());
        QCoreApplication::processEvents();
        EXPECT_FALSE(file->isVisible());
    }
    EXPECT_EQ(f.log.filter(QStringLiteral("mnuRecent")),
              (QStringList{"mnuRecent_Click 1", "mnuRecent_Click 2"}));
    EXPECT_TRUE(first.Checked());
    EXPECT_FALSE(second.Checked());
    EXPECT_FALSE(second.action()->isCheckable());

    first.setChecked(false);
    EXPECT_FALSE(first.Checked());
    EXPECT_FALSE(first.action()->isCheckable());
}

// Only focus moving between controls fires LostFocus: not a drop-down list opening, not another window.
TEST_F(ControlEvents, LostFocusOnlyWhenTheFocusMovesBetweenControls) {
    auto& f = forms::get<frmEvents>();
    int lost = 0;
    f.cmbEdit.LostFocus.connect([&lost] { ++lost; });
    f.Show();
    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason, Qt::MouseFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(f.cmbEdit.widget(), &out);
    }
    EXPECT_EQ(lost, 1);
    // While a drop-down list is open it has the keyboard: on an X display its view takes the focus from the
    // control with an ordinary reason. That is no move to another control either.
    QMenu list;
    list.addAction(QStringLiteral("one"));
    list.popup(QPoint(0, 0));
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QFocusEvent taken(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(f.cmbEdit.widget(), &taken);
    list.close();
    EXPECT_EQ(lost, 1);
}

// What the user types into an edit combo replaces the text it shows when it took the focus. Leaving it by
// Return, Tab or a click elsewhere, text that names an entry chooses that entry, with its Click before
// LostFocus: the entry spelt as typed, else the only one in another letter case. Text that names no entry,
// or only entries that differ from each other in letter case ("Three" and "THREE" for "three"), stays as
// typed and chooses nothing. The entry the box chose last is chosen again when typed, though code showed
// another text since, as a pick list laid over another cell shows that cell's text.
TEST_F(ControlEvents, TypedTextChoosesItsEntryWhenTheUserLeaves) {
    using testing::LeaveBy;
    const QStringList chosen{"cmbEdit_Click", "cmbEdit_LostFocus"};
    const QStringList left{"cmbEdit_LostFocus"};
    for (LeaveBy by : {LeaveBy::Return, LeaveBy::Tab, LeaveBy::Click}) {
        for (const auto& [typed, text, events] :
             {std::tuple{"TWO", "two", chosen}, std::tuple{"Three", "Three", chosen},
              std::tuple{"THREE", "THREE", chosen}, std::tuple{"three", "three", left},
              std::tuple{"one", "one", chosen}, std::tuple{"four", "four", left}}) {
            SCOPED_TRACE(std::string(testing::LeaveByName(by)) + " " + typed);
            DestroyAllForms();
            auto& f = forms::get<frmEvents>();
            // The entries one, two, Three, THREE.
            f.cmbEdit.RemoveItem(2);
            f.cmbEdit.AddItem(QStringLiteral("Three"));
            f.cmbEdit.AddItem(QStringLiteral("THREE"));
            f.cmbEdit.LostFocus.connect([&f] { f.log << QStringLiteral("cmbEdit_LostFocus"); });
            f.Show();
            f.frameWidget()->activateWindow();
            settle();
            f.cmbEdit.setListIndex(0);
            f.cmbEdit.setText(QStringLiteral("shown"));
            ASSERT_TRUE(f.cmbEdit.SetFocus());
            settle();
            f.log.clear();
            testing::TypeAndLeave(QString::fromLatin1(typed), by, f.txtValue);
            // Return leaves the text where it is; the focus then goes on as Tab sends it.
            if (by == LeaveBy::Return)
                f.txtValue.SetFocus();
            QStringList seen = f.log.filter(QStringLiteral("cmbEdit_"));
            seen.removeAll(QStringLiteral("cmbEdit_Change"));
            EXPECT_EQ(seen, events);
            EXPECT_EQ(f.cmbEdit.Text(), QString::fromLatin1(text));
        }
    }
}

// The text code shows in an edit combo is no choice: leaving the box by Return, Tab or a click elsewhere
// chooses no entry for it, also where an entry shows the same text, nor for that text typed back, and the box
// keeps the bytes code gave it. Of two entries that show the same text, the one chosen stays chosen.
TEST_F(ControlEvents, TextCodeShowsChoosesNoEntryWhenTheUserLeaves) {
    using testing::LeaveBy;
    const std::string latin1 = "Montr\xE9"
                               "al";
    const std::string utf8 = "Montr\xC3\xA9"
                             "al";
    for (LeaveBy by : {LeaveBy::Return, LeaveBy::Tab, LeaveBy::Click}) {
        SCOPED_TRACE(testing::LeaveByName(by));
        DestroyAllForms();
        auto& f = forms::get<frmEvents>();
        f.cmbEdit.AddItemBytes(latin1);
        f.cmbEdit.AddItemBytes(utf8);
        f.Show();
        f.frameWidget()->activateWindow();
        settle();
        auto* combo = static_cast<QComboBox*>(f.cmbEdit.widget());
        // Leaves the box after typing `typed`, and tells the events it fired but Change.
        const auto leave = [&](const char* typed) {
            f.frameWidget()->activateWindow();
            settle();
            EXPECT_TRUE(f.cmbEdit.SetFocus());
            settle();
            f.log.clear();
            if (*typed) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            }
            testing::TypeAndLeave(QString::fromUtf8(typed), by, f.txtValue);
            QStringList seen = f.log.filter(QStringLiteral("cmbEdit_"));
            seen.removeAll(QStringLiteral("cmbEdit_Change"));
            return seen;
        };
        f.cmbEdit.setTextBytes(utf8);
        EXPECT_EQ(leave(""), QStringList());
        EXPECT_EQ(f.cmbEdit.TextBytes(), utf8);
        EXPECT_EQ(leave("Montr\xC3\xA9"
                        "al"),
                  QStringList());
        EXPECT_EQ(f.cmbEdit.TextBytes(), utf8);
        f.cmbEdit.setText(QStringLiteral("two"));
        EXPECT_EQ(leave(""), QStringList());
        EXPECT_EQ(f.cmbEdit.ListIndex(), -1);
        // The second entry that shows Montréal, chosen by the mouse.
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(4, 0, view->rootIndex())).center());
        ASSERT_EQ(f.cmbEdit.ListIndex(), 4);
        EXPECT_EQ(leave(""), QStringList());
        EXPECT_EQ(f.cmbEdit.ListIndex(), 4);
        EXPECT_EQ(f.cmbEdit.TextBytes(), utf8);
    }
}

// What a person does to an edit combo's list with the keys and the mouse wheel: where the list is open, the
// keys go to it, as the window system sends them there.
enum class ListAct { Down, Up, PageDown, WheelDown, WheelUp, OpenEnter, ArrowEnter, OpenEscape };

void Act(ComboBox& box, ListAct act) {
    auto* combo = static_cast<QComboBox*>(box.widget());
    const auto inOpenList = [](Qt::Key key) { testing::PressInOpenList(key); };
    const auto wheel = [combo](int delta) {
        QWheelEvent turn(QPointF(combo->rect().center()), QPointF(combo->mapToGlobal(combo->rect().center())),
                         QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &turn);
    };
    switch (act) {
    case ListAct::Down:
        QTest::keyClick(combo, Qt::Key_Down);
        break;
    case ListAct::Up:
        QTest::keyClick(combo, Qt::Key_Up);
        break;
    case ListAct::PageDown:
        QTest::keyClick(combo, Qt::Key_PageDown);
        break;
    case ListAct::WheelDown:
        wheel(-120);
        break;
    case ListAct::WheelUp:
        wheel(120);
        break;
    case ListAct::OpenEnter:
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        inOpenList(Qt::Key_Return);
        break;
    case ListAct::ArrowEnter: {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
        QTest::mouseClick(combo, Qt::LeftButton, {}, arrow.center());
        inOpenList(Qt::Key_Return);
        break;
    }
    case ListAct::OpenEscape:
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        inOpenList(Qt::Key_Escape);
        break;
    }
}

// An edit combo's list stands on the entry that the text it shows names, whoever wrote the text, not on the
// entry last chosen: the entry of the bytes code showed, else the first that shows the text, else the first
// that begins with it in any letter case. Down and Up in the closed list (and the wheel) choose the entry
// after or before it; the list opens with it chosen, so that Enter keeps the value the box shows; Escape
// closes the list alone. Showing a text chooses nothing, and the entry chosen stays chosen while the box
// shows its text.
TEST_F(ControlEvents, AnEditCombosListMovesOnFromTheEntryItsTextNames) {
    const std::string latin1 = "Montr\xE9"
                               "al";
    const std::string utf8 = "Montr\xC3\xA9"
                             "al";
    // The entries one, two, three, Montréal in Latin-1, Montréal in UTF-8 and Zip Code; what code shows or
    // the user types; what the user does; the text and bytes then, and whether a Click came.
    const struct {
        const char* what;
        std::function<void(ComboBox&)> show;
        ListAct act;
        const char* text;
        std::string bytes;
        bool click;
    } cases[] = {
        {"Down from an entry's text", [](ComboBox& b) { b.setText(QStringLiteral("two")); }, ListAct::Down,
         "three", "three", true},
        {"Up from an entry's text", [](ComboBox& b) { b.setText(QStringLiteral("two")); }, ListAct::Up, "one",
         "one", true},
        {"Page Down", [](ComboBox& b) { b.setText(QStringLiteral("two")); }, ListAct::PageDown, "three",
         "three", true},
        {"the wheel turned down", [](ComboBox& b) { b.setText(QStringLiteral("two")); }, ListAct::WheelDown,
         "three", "three", true},
        {"the wheel turned up", [](ComboBox& b) { b.setText(QStringLiteral("two")); }, ListAct::WheelUp,
         "one", "one", true},
        {"Up from the first entry", [](ComboBox& b) { b.setText(QStringLiteral("one")); }, ListAct::Up, "one",
         "one", false},
        {"Down from the last entry", [](ComboBox& b) { b.setText(QStringLiteral("Zip Code")); },
         ListAct::Down, "Zip Code", "Zip Code", false},
        {"Down from the start of an entry in another case",
         [](ComboBox& b) { b.setText(QStringLiteral("TH")); }, ListAct::Down,
         "Montr\xC3\xA9"
         "al",
         latin1, true},
        {"Down from a text no entry begins with", [](ComboBox& b) { b.setText(QStringLiteral("four")); },
         ListAct::Down, "one", "one", true},
        {"Up from a text no entry begins with", [](ComboBox& b) { b.setText(QStringLiteral("four")); },
         ListAct::Up, "four", "four", false},
        {"Down from an empty text", [](ComboBox& b) { b.setText(QString()); }, ListAct::Down, "one", "one",
         true},
        {"Up from the UTF-8 bytes, to the entry that shows alike", [&](ComboBox& b) { b.setTextBytes(utf8); },
         ListAct::Up,
         "Montr\xC3\xA9"
         "al",
         latin1, true},
        {"Down from the Latin-1 bytes, to the entry that shows alike",
         [&](ComboBox& b) { b.setTextBytes(latin1); }, ListAct::Down,
         "Montr\xC3\xA9"
         "al",
         utf8, true},
        {"opened and Enter on the Latin-1 bytes", [&](ComboBox& b) { b.setTextBytes(latin1); },
         ListAct::OpenEnter,
         "Montr\xC3\xA9"
         "al",
         latin1, true},
        {"opened and Enter on the UTF-8 bytes", [&](ComboBox& b) { b.setTextBytes(utf8); },
         ListAct::OpenEnter,
         "Montr\xC3\xA9"
         "al",
         utf8, true},
        {"opened by its arrow and Enter", [](ComboBox& b) { b.setText(QStringLiteral("three")); },
         ListAct::ArrowEnter, "three", "three", true},
        {"opened and Enter on the start of an entry", [](ComboBox& b) { b.setText(QStringLiteral("zip")); },
         ListAct::OpenEnter, "Zip Code", "Zip Code", true},
        {"opened and Escape", [](ComboBox& b) { b.setText(QStringLiteral("zip")); }, ListAct::OpenEscape,
         "zip", "zip", false},
        {"typed, then Down", [](ComboBox& b) { testing::TypeOver(b, QStringLiteral("tw")); }, ListAct::Down,
         "three", "three", true},
        {"typed, then opened and Enter", [](ComboBox& b) { testing::TypeOver(b, QStringLiteral("on")); },
         ListAct::OpenEnter, "one", "one", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = ShownAfterAnotherChoice();
        f.log.clear();
        c.show(f.cmbEdit);
        Act(f.cmbEdit, c.act);
        EXPECT_EQ(f.cmbEdit.Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(f.cmbEdit.TextBytes(), c.bytes);
        EXPECT_EQ(f.log.contains(QStringLiteral("cmbEdit_Click")), c.click) << f.log.join(u' ').toStdString();
    }
}

// Where the list stands for each text: showing a text chooses nothing, and the entry chosen stays where the
// list stands while the box shows its text, though another entry shows the same, until code shows bytes.
TEST_F(ControlEvents, AnEditCombosListStandsOnTheEntryItsTextNamesAndChoosesNothing) {
    const std::string latin1 = "Montr\xE9"
                               "al";
    auto& f = forms::get<frmEvents>();
    f.cmbEdit.AddItem(QStringLiteral("Montr\u00E9al"));
    f.cmbEdit.AddItemBytes(latin1);
    f.Show();
    const struct {
        const char* shown;
        int position;
    } texts[] = {{"two", 1},     {"TWO", 1},   {"t", 1}, {"THR", 2},
                 {"three ", -1}, {"four", -1}, {"", -1}, {"montr", 3}};
    for (const auto& t : texts) {
        f.log.clear();
        f.cmbEdit.setListIndex(0);
        f.log.clear();
        f.cmbEdit.setText(QString::fromUtf8(t.shown));
        EXPECT_EQ(f.cmbEdit.ListPosition(), t.position) << t.shown;
        EXPECT_EQ(f.cmbEdit.Text(), QString::fromUtf8(t.shown));
        EXPECT_FALSE(f.log.contains(QStringLiteral("cmbEdit_Click"))) << t.shown;
    }
    f.cmbEdit.setTextBytes(latin1);
    EXPECT_EQ(f.cmbEdit.ListPosition(), 4);
    f.cmbEdit.setText(QStringLiteral("Montr\u00E9al"));
    EXPECT_EQ(f.cmbEdit.ListPosition(), 3);
    // The second of two entries that show alike, chosen: the list stays on it while the box shows it.
    testing::Pick(f.cmbEdit, QStringLiteral("one"));
    auto* combo = static_cast<QComboBox*>(f.cmbEdit.widget());
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_EQ(view->currentIndex().row(), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(4, 0, view->rootIndex())).center());
    ASSERT_EQ(f.cmbEdit.ListIndex(), 4);
    EXPECT_EQ(f.cmbEdit.ListPosition(), 4);
    EXPECT_EQ(f.cmbEdit.TextBytes(), latin1);
    // Code showing the same text afresh without bytes leaves it standing; with bytes, they name the entry.
    f.cmbEdit.setText(QStringLiteral("Montr\u00E9al"));
    EXPECT_EQ(f.cmbEdit.ListPosition(), 4);
    EXPECT_EQ(f.cmbEdit.TextBytes(), latin1);
    f.cmbEdit.setTextBytes("Montr\xC3\xA9"
                           "al");
    EXPECT_EQ(f.cmbEdit.ListPosition(), 3);
    EXPECT_EQ(f.cmbEdit.ListIndex(), 4);
}

// The keys of an edit combo's open list, as the system's combo box takes them. Enter, F4, Alt+Up, Alt+Down,
// Tab and Shift+Tab close the list and choose the entry highlighted, with one Click; with none highlighted
// (a text no entry begins with) they close it and keep the text and its bytes, choosing nothing. Tab and
// Shift+Tab then move the focus on as from the closed box; Escape closes the list alone. No key of the open
// list presses the window's default or cancel button.
TEST_F(ControlEvents, AnEditCombosOpenListClosesAsTheSystemsComboBoxDoes) {
    const std::string latin1 = "Montr\xE9"
                               "al";
    const std::string utf8 = "Montr\xC3\xA9"
                             "al";
    const std::string quebecLatin1 = "Qu\xE9"
                                     "bec";
    // The entries one, two, three, Montréal in Latin-1, Montréal in UTF-8 and Zip Code; the bytes code shows;
    // the keys in the open list, the last closing it; the text and bytes then, whether a Click came, and
    // where the focus is.
    const struct {
        const char* what;
        std::string shown;
        const char* keys;
        const char* text;
        std::string bytes;
        bool click;
        FocusOn focus;
    } cases[] = {
        {"Enter, none highlighted", "four", "{ENTER}", "four", "four", false, FocusOn::Box},
        {"Enter, none highlighted, bytes shown", quebecLatin1, "{ENTER}", "Qu\u00E9bec", quebecLatin1, false,
         FocusOn::Box},
        {"Alt+Up, none highlighted", "four", "%{UP}", "four", "four", false, FocusOn::Box},
        {"F4, none highlighted", "four", "{F4}", "four", "four", false, FocusOn::Box},
        {"Tab, none highlighted", "four", "{TAB}", "four", "four", false, FocusOn::Next},
        {"Down from none highlighted, Enter", "four", "{DOWN}{ENTER}", "one", "one", true, FocusOn::Box},
        {"Down, F4", "two", "{DOWN}{F4}", "three", "three", true, FocusOn::Box},
        {"Down, Alt+Up", "two", "{DOWN}%{UP}", "three", "three", true, FocusOn::Box},
        {"Down, Alt+Down", "two", "{DOWN}%{DOWN}", "three", "three", true, FocusOn::Box},
        {"Down, Tab", "two", "{DOWN}{TAB}", "three", "three", true, FocusOn::Next},
        {"Down, Shift+Tab", "two", "{DOWN}+{TAB}", "three", "three", true, FocusOn::Previous},
        {"Down, Escape", "two", "{DOWN}{ESC}", "two", "two", false, FocusOn::Box},
        {"F4 on the UTF-8 bytes, listed second", utf8, "{F4}", "Montr\u00E9al", utf8, true, FocusOn::Box},
        {"Tab on the Latin-1 bytes", latin1, "{TAB}", "Montr\u00E9al", latin1, true, FocusOn::Next},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = ShownAfterAnotherChoice();
        f.Command1(0).setDefault(true);
        f.Command1(1).setCancel(true);
        f.cmbEdit.setTextBytes(c.shown);
        f.log.clear();
        QTest::keyClick(f.cmbEdit.widget(), Qt::Key_Down, Qt::AltModifier);
        KeysInOpenList(c.keys);
        settle();
        EXPECT_EQ(f.cmbEdit.Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(f.cmbEdit.TextBytes(), c.bytes);
        ExpectClosed(f, f.cmbEdit, c.click, c.focus, f.lstItems, f.cmbList);
    }
}

// A drop-down list's open list takes the keys of an edit combo's: Enter, keypad Enter, F4, Alt+Up, Alt+Down,
// Tab and Shift+Tab close it and choose the entry highlighted, with one Click, also where that is the entry
// shown; Tab and Shift+Tab then move the focus on. The entry highlighted is the one drawn so: a list that
// shows no entry opens with none, though the toolkit keeps a current row it does not draw, and those keys
// then choose nothing; Down highlights the first entry, and the mouse the entry it rests on. Escape and a
// click outside close the list alone. No key of the open list presses the window's default or cancel button.
TEST_F(ControlEvents, ADropDownListsOpenListClosesAsAnEditCombosDoes) {
    // The entries one, two, three; the entry shown (-1: none); the keys in the list opened by a click, the
    // last closing it (else a click outside does); the entry then, whether a Click came, and where the focus
    // is.
    const struct {
        const char* what;
        int shown;
        const char* keys;
        bool clickOutside;
        const char* text;
        bool click;
        FocusOn focus;
    } cases[] = {
        {"Down, Enter", 1, "{DOWN}{ENTER}", false, "three", true, FocusOn::Box},
        {"Down, keypad Enter", 1, "{DOWN}{KEYPADENTER}", false, "three", true, FocusOn::Box},
        {"Down, F4", 1, "{DOWN}{F4}", false, "three", true, FocusOn::Box},
        {"Down, Alt+Up", 1, "{DOWN}%{UP}", false, "three", true, FocusOn::Box},
        {"Down, Alt+Down", 1, "{DOWN}%{DOWN}", false, "three", true, FocusOn::Box},
        {"Up, Tab", 1, "{UP}{TAB}", false, "one", true, FocusOn::Next},
        {"Down, Shift+Tab", 1, "{DOWN}+{TAB}", false, "three", true, FocusOn::Previous},
        {"F4 on the entry shown", 1, "{F4}", false, "two", true, FocusOn::Box},
        {"Down, Escape", 1, "{DOWN}{ESC}", false, "two", false, FocusOn::Box},
        {"Down, a click outside", 1, "{DOWN}", true, "two", false, FocusOn::Box},
        {"none shown, Enter", -1, "{ENTER}", false, "", false, FocusOn::Box},
        {"none shown, keypad Enter", -1, "{KEYPADENTER}", false, "", false, FocusOn::Box},
        {"none shown, F4", -1, "{F4}", false, "", false, FocusOn::Box},
        {"none shown, Alt+Up", -1, "%{UP}", false, "", false, FocusOn::Box},
        {"none shown, Alt+Down", -1, "%{DOWN}", false, "", false, FocusOn::Box},
        {"none shown, Tab", -1, "{TAB}", false, "", false, FocusOn::Next},
        {"none shown, Shift+Tab", -1, "+{TAB}", false, "", false, FocusOn::Previous},
        {"none shown, Escape", -1, "{ESC}", false, "", false, FocusOn::Box},
        {"none shown, Down, Enter", -1, "{DOWN}{ENTER}", false, "one", true, FocusOn::Box},
        {"none shown, Down, Down, Tab", -1, "{DOWN}{DOWN}{TAB}", false, "two", true, FocusOn::Next},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = ShownInTheDropDownList(c.shown);
        QTest::mouseClick(f.cmbList.widget(), Qt::LeftButton);
        KeysInOpenList(c.keys, !c.clickOutside);
        if (c.clickOutside) {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            // The display sends a click outside the open list to the list, which closes.
            QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-5, -5));
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list stayed open";
        }
        settle();
        EXPECT_EQ(f.cmbList.Text(), QString::fromLatin1(c.text));
        ExpectClosed(f, f.cmbList, c.click, c.focus, f.cmbEdit, f.txtValue);
    }
    // None shown, the mouse resting on an entry highlights it, and Enter chooses it.
    auto& f = ShownInTheDropDownList(-1);
    auto* combo = static_cast<QComboBox*>(f.cmbList.widget());
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    QTest::mouseMove(view->viewport(),
                     view->visualRect(view->model()->index(2, 0, view->rootIndex())).center());
    testing::PressInOpenList(Qt::Key_Return);
    EXPECT_EQ(f.cmbList.Text(), QStringLiteral("three"));
    EXPECT_EQ(f.log.count(QStringLiteral("cmbList_Click")), 1);
}

// A closed drop-down list opens on Alt+Up, as on Alt+Down and F4, choosing nothing; Up and Down choose the
// entry before and after the one shown, with its Click.
TEST_F(ControlEvents, AClosedDropDownListOpensOnAltUp) {
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
        const char* text;
    } cases[] = {
        {"Alt+Up", Qt::Key_Up, Qt::AltModifier, true, "two"},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier, true, "two"},
        {"F4", Qt::Key_F4, {}, true, "two"},
        {"Up", Qt::Key_Up, {}, false, "one"},
        {"Down", Qt::Key_Down, {}, false, "three"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = ShownInTheDropDownList(1);
        QTest::keyClick(f.cmbList.widget(), c.key, c.modifiers);
        EXPECT_EQ(QApplication::activePopupWidget() != nullptr, c.opens);
        EXPECT_EQ(f.cmbList.Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(f.log.count(QStringLiteral("cmbList_Click")), c.opens ? 0 : 1)
            << f.log.join(u' ').toStdString();
        if (c.opens) {
            testing::PressInOpenList(Qt::Key_Escape);
            EXPECT_EQ(f.cmbList.Text(), QStringLiteral("two"));
            ExpectClosed(f, f.cmbList, false, FocusOn::Box, f.cmbEdit, f.txtValue);
        }
    }
}

// A form freed while one of its controls has the focus runs no handler of it any more.
TEST_F(ControlEvents, AFreedFormFiresNoEvents) {
    auto& f = forms::get<frmEvents>();
    int lost = 0;
    f.txtValue.LostFocus.connect([&lost] { ++lost; });
    f.Show();
    f.frameWidget()->activateWindow();
    settle();
    f.txtValue.widget()->setFocus(Qt::OtherFocusReason);
    DestroyAllForms();
    EXPECT_EQ(lost, 0);
}

TEST_F(ControlEvents, ControlArraysLoadAtRunTimeAndCheckIndexes) {
    auto& f = forms::get<frmEvents>();
    f.Command1.Load(5).click();
    EXPECT_EQ(f.log, QStringList{QStringLiteral("Command1_Click 5")});
    EXPECT_EQ(f.Command1.UBound(), 5);
    EXPECT_EQ(f.Command1(5).Name(), QStringLiteral("Command1"));
    EXPECT_THROW(f.Command1(3), FormsError);
    EXPECT_THROW(f.Command1.Load(5), FormsError);
}

} // namespace
} // namespace veltro::forms

// The m-probability dialogs: defaults by name, letter and base number, the user's list, the checks on OK
// and the name-frequency choice of the linkage dialog.
#include "frontend/configuration/advsetting.h"

#include "cell_editing.h"
#include "config1_fixture.h"

#include <QLocale>
#include <QTest>
#include <QTimer>

namespace veltro {
namespace {

using forms::FindForm;
using forms::forms::get;
using test_support::Config1Test;

TEST(MProbabilityDefaults, ByLetterNameAndBaseNumber) {
    struct Case {
        const char* name;
        const char* letter;
        const char* base;
        double m;
    };
    const Case cases[] = {
        {"sex", "E", "", 0.998}, {"Race_2", "E", "", 0.99}, {"LAST", "W", "6", 0.998},
        {"CODE", "E", "", 0.95}, {"LAST", "W", "0", 0.97},  {"FIRST", "J", "", 0.96},
        {"SSN", "S", "1", 0.98}, {"DOB", "D", "4", 0.96},   {"SEX", "E", "8", 0.998},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(DefaultMProbability(c.name, c.letter, c.base), c.m) << c.name << " " << c.letter;
    }
}

TEST(MProbabilityDefaults, UserValuesAndTheirText) {
    const std::pair<const char*, bool> values[] = {{"0", false},    {"0.9999999", false}, {"0.99999", true},
                                                   {"1", false},    {"abc", false},       {"", false},
                                                   {"-0.5", false}, {" 0.9 ", true}};
    for (const auto& [text, accepted] : values) {
        EXPECT_EQ(IsAcceptedMProbability(QString::fromLatin1(text)), accepted) << text;
    }
    EXPECT_EQ(MweightEntries("0.9,,0.8"), (std::vector<std::string>{"0.9", "", "0.8"}));
    std::string sixty;
    for (int i = 0; i < 60; ++i) {
        if (i) {
            sixty += ',';
        }
        sixty += std::to_string(i);
    }
    const std::vector<std::string> entries = MweightEntries(sixty);
    ASSERT_EQ(entries.size(), 51u);
    EXPECT_EQ(entries.back(), "50");

    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(MProbabilityText(0.95), QStringLiteral("0.95"));
    EXPECT_EQ(MProbabilityText(0.998), QStringLiteral("0.998"));
    QLocale::setDefault(old);
}

class AdvSettings : public Config1Test {
protected:
    // The dialog over the sample, with the user column in use, shown and active.
    advsetting1& ShowWithUserColumn() {
        LoadSample();
        gMatchSetting->userM_prob(vb::kTrue);
        advsetting1& d = get<advsetting1>();
        d.Show();
        settle();
        d.frameWidget()->activateWindow();
        settle();
        return d;
    }
};

TEST_F(AdvSettings, DeduplicationDialogLoadsTheMatchingRowsAndTheUserList) {
    LoadSample();
    gMatchSetting->Mweights("0.9,,0.8");
    advsetting1& d = get<advsetting1>();
    EXPECT_EQ(d.Caption(), QStringLiteral("Veltro"));
    ASSERT_EQ(d.DataRows(), 7);
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(0, 1), QStringLiteral("M-pprobability\r\n    (Default)"));
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(2, 0), QStringLiteral("FIRSTNAME"));
    const char* defaults[] = {"0.97", "0.96", "0.97", "0.96", "0.98", "0.998", "0.95"};
    for (int r = 1; r <= 7; ++r) {
        EXPECT_EQ(d.MSFlexGrid1.TextMatrix(r, 1), QString::fromLatin1(defaults[r - 1])) << r;
    }
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(1, 2), QStringLiteral("0.9"));
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(2, 2), QStringLiteral("0.96"));
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(3, 2), QStringLiteral("0.8"));
    EXPECT_FALSE(d.MSFlexGrid1.Enabled());
    EXPECT_EQ(d.chkMprob.Value(), 0);
}

TEST_F(AdvSettings, DeduplicationDialogChecksAndStoresTheUserColumn) {
    LoadSample();
    gMatchSetting->userM_prob(vb::kTrue);
    advsetting1& d = get<advsetting1>();
    // Ticked at load: the editor lies over row 1 of the user column.
    EXPECT_EQ(d.chkMprob.Value(), 1);
    EXPECT_TRUE(d.txtgrid.Visible());
    EXPECT_EQ(d.MSFlexGrid1.Row(), 1);
    EXPECT_EQ(d.MSFlexGrid1.Col(), 2);

    // Out of range: refused without a word.
    for (const char* refused : {"0", "0.9999999"}) {
        d.txtgrid.setText(QString::fromLatin1(refused));
        d.cmdOk.click();
        EXPECT_TRUE(FindForm(QStringLiteral("advsetting1"))) << refused;
    }
    EXPECT_TRUE(fake.MessageBoxes().empty());

    // Empty: said, and the editor back over the cell.
    d.MSFlexGrid1.setTextMatrix(3, 2, QString());
    fake.QueueMsgBox(forms::vbOK);
    d.cmdOk.click();
    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    EXPECT_EQ(fake.MessageBoxes()[0].text, QStringLiteral("Please enter a value in the cell"));
    EXPECT_EQ(d.MSFlexGrid1.Row(), 3);
    d.txtgrid.setText(QStringLiteral("0.5"));

    d.MSFlexGrid1.setRow(1);
    d.MSFlexGrid1.Click.call();
    d.txtgrid.setText(QStringLiteral("0.99999"));
    d.cmdOk.click();
    EXPECT_FALSE(FindForm(QStringLiteral("advsetting1")));
    EXPECT_EQ(gMatchSetting->Mweights(), "0.99999,0.96,0.5,0.96,0.98,0.998,0.95");
    EXPECT_EQ(gMatchSetting->userM_prob(), vb::kTrue);
    EXPECT_DOUBLE_EQ(gMatchSetting->getLinkAgreeWt(0), 0.99999);
    EXPECT_DOUBLE_EQ(gMatchSetting->getLinkAgreeWt(2), 0.5);
    EXPECT_DOUBLE_EQ(gMatchSetting->getLinkAgreeWt(6), 0.95);
}

TEST_F(AdvSettings, EditorKeysResetAndCancel) {
    LoadSample();
    gMatchSetting->Mweights("0.5,0.5,0.5,0.5,0.5,0.5,0.5");
    advsetting1& d = get<advsetting1>();
    d.chkMprob.setValue(1);
    int key = forms::vbKeyReturn;
    d.txtgrid_KeyDown(key, 0);
    EXPECT_EQ(d.MSFlexGrid1.Row(), 2);
    key = forms::vbKeyUp;
    d.txtgrid_KeyDown(key, 0);
    d.txtgrid_KeyDown(key, 0);
    EXPECT_EQ(d.MSFlexGrid1.Row(), 1);
    d.MSFlexGrid1.setRow(7);
    key = forms::vbKeyDown;
    d.txtgrid_KeyDown(key, 0);
    EXPECT_EQ(d.MSFlexGrid1.Row(), 7);

    d.chkMprob.setValue(0);
    d.CmdReset.click();
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(6, 2), QStringLiteral("0.998"));
    d.cmdCancel.click();
    EXPECT_FALSE(FindForm(QStringLiteral("advsetting1")));
    EXPECT_EQ(gMatchSetting->Mweights(), "0.5,0.5,0.5,0.5,0.5,0.5,0.5");

    // A list longer than the table loads; OK writes one entry a row.
    std::string sixty;
    for (int i = 0; i < 60; ++i) {
        sixty += i ? ",0.5" : "0.5";
    }
    gMatchSetting->Mweights(sixty);
    advsetting1& again = get<advsetting1>();
    again.cmdOk.click();
    EXPECT_EQ(gMatchSetting->Mweights(), "0.5,0.5,0.5,0.5,0.5,0.5,0.5");
    EXPECT_EQ(gMatchSetting->userM_prob(), vb::kFalse);
}

// Opened with the box ticked, the editor lies over row 1 of the user column and what is typed goes there;
// Enter and Tab move it one row down and it keeps the keyboard.
TEST_F(AdvSettings, TheEditorLiesOverTheCellItEditsAndMovesDownOnEnterAndTab) {
    advsetting1& d = ShowWithUserColumn();
    QWidget* editor = d.txtgrid.widget();
    // At load the editor could not take the focus yet (the dialog was not shown): that is let pass.
    const auto expectOver = [&](int row, bool focus) {
        SCOPED_TRACE(row);
        EXPECT_EQ(d.MSFlexGrid1.Row(), row);
        ASSERT_TRUE(editor->isVisible());
        const QRect cell = d.MSFlexGrid1.cellRectPixels(row, 2);
        const QPoint at = d.MSFlexGrid1.widget()->mapTo(editor->parentWidget(), cell.topLeft());
        EXPECT_NEAR(editor->x(), at.x(), 1);
        EXPECT_NEAR(editor->y(), at.y(), 1);
        EXPECT_NEAR(editor->height(), cell.height(), 1);
        if (focus) {
            EXPECT_TRUE(editor->hasFocus());
        }
    };
    expectOver(1, false);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("5"));
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(1, 2), QStringLiteral("0.975"));
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Return, 2}, {Qt::Key_Tab, 3}, {Qt::Key_Tab, 4}};
    for (const auto& [key, row] : keys) {
        QTest::keyClick(editor, key);
        settle();
        expectOver(row, true);
    }
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("1"));
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(4, 2), QStringLiteral("0.961"));
}

// A click on the row below the open editor edits that row; what is typed there stays when the registrar
// leaves by Return, Tab or a click elsewhere (the check box, which then closes the user column).
TEST_F(AdvSettings, TheEditorKeepsWhatIsTypedIntoTheClickedCell) {
    using forms::testing::LeaveBy;
    for (LeaveBy by : {LeaveBy::Return, LeaveBy::Tab, LeaveBy::Click}) {
        SCOPED_TRACE(forms::testing::LeaveByName(by));
        advsetting1& d = ShowWithUserColumn();
        test_support::EditCell(d, {"MSFlexGrid1", 3, 2, "txtgrid", "5", "0.975"}, by, d.chkMprob);
        d.cmdCancel.click();
        forms::DestroyAllForms();
    }
}

// The linkage window as the dialog sees it: a window named "config0" with a matching grid.
class StandInLinkageWindow : public forms::Form {
public:
    StandInLinkageWindow() : Form(QStringLiteral("config0")) {
        gridLink.setCols(20);
        gridLink.setRows(5);
        const char* rows[][3] = {{"LAST", "W", "2"}, {"Sex", "E", "0"}, {"RACE_CODE", "V", ""}};
        for (int r = 1; r <= 3; ++r) {
            gridLink.setTextMatrix(r, 2, QString::fromLatin1(rows[r - 1][0]));
            gridLink.setTextMatrix(r, 8, QString::fromLatin1(rows[r - 1][1]));
            gridLink.setTextMatrix(r, 16, QString::fromLatin1(rows[r - 1][2]));
        }
    }
    forms::FlexGrid gridLink{*this, QStringLiteral("gridLink")};
};

TEST_F(AdvSettings, LinkageDialogNameFrequencyAndChecks) {
    get<StandInLinkageWindow>();
    gMatchSetting->namefreq(1);
    {
        advsetting0& d = get<advsetting0>();
        EXPECT_EQ(d.Caption(), QStringLiteral("Advanced Configuration"));
        EXPECT_EQ(d.CmdReset.Caption(), QStringLiteral("Restore Defaults"));
        ASSERT_EQ(d.DataRows(), 3);
        EXPECT_EQ(d.MSFlexGrid1.TextMatrix(1, 1), QStringLiteral("0.97"));
        EXPECT_EQ(d.MSFlexGrid1.TextMatrix(2, 1), QStringLiteral("0.998"));
        EXPECT_EQ(d.MSFlexGrid1.TextMatrix(3, 1), QStringLiteral("0.99"));
        EXPECT_TRUE(d.Option1.Value());
        EXPECT_FALSE(d.Option2.Visible());
        d.cmdOk.click();
        EXPECT_EQ(gMatchSetting->namefreq(), 0);
        // OK with 3 rows: 3 weights, 3 entries.
        EXPECT_EQ(gMatchSetting->Mweights(), "0.97,0.998,0.99");
    }
    {
        // Ticked: a value of 1 is refused with a word.
        gMatchSetting->userM_prob(vb::kTrue);
        gMatchSetting->namefreq(3);
        advsetting0& d = get<advsetting0>();
        EXPECT_TRUE(d.Option4.Value());
        d.txtgrid.setText(QStringLiteral("1"));
        fake.QueueMsgBox(forms::vbOK);
        d.cmdOk.click();
        ASSERT_EQ(fake.MessageBoxes().size(), 1u);
        EXPECT_EQ(fake.MessageBoxes()[0].text, QStringLiteral("The value should be between 0 and 1"));
        EXPECT_TRUE(FindForm(QStringLiteral("advsetting0")));

        // Cleared: nothing is checked; a cell without a number sets no weight and keeps its text.
        gMatchSetting->setLinkAgreeWt(1, 0.25);
        d.chkMprob.setValue(0);
        d.MSFlexGrid1.setTextMatrix(2, 2, QStringLiteral("abc"));
        d.Option3.setValue(true);
        d.cmdOk.click();
        EXPECT_FALSE(FindForm(QStringLiteral("advsetting0")));
        EXPECT_EQ(gMatchSetting->Mweights(), "1,abc,0.99");
        EXPECT_DOUBLE_EQ(gMatchSetting->getLinkAgreeWt(0), 1.0);
        EXPECT_DOUBLE_EQ(gMatchSetting->getLinkAgreeWt(1), 0.25);
        EXPECT_EQ(gMatchSetting->namefreq(), 2);
        EXPECT_EQ(gMatchSetting->userM_prob(), vb::kFalse);
    }
    {
        // A user source at load is kept by OK; the hidden button shows the source dialog modally, and its
        // Cancel changes nothing.
        gMatchSetting->namefreq(4);
        gMatchSetting->NameSource("registry names");
        advsetting0& d = get<advsetting0>();
        EXPECT_TRUE(d.Option2.Value());
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            if (forms::Form* source = FindForm(QStringLiteral("DLGNameDesp"))) {
                shown = source->Visible();
                source->Unload();
            }
        });
        d.Command1.click();
        EXPECT_TRUE(shown);
        d.cmdOk.click();
        EXPECT_EQ(gMatchSetting->namefreq(), 4);
        EXPECT_EQ(gMatchSetting->NameSource(), "registry names");
    }
}

TEST_F(AdvSettings, DialogNumbersIgnoreTheLocale) {
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    get<StandInLinkageWindow>();
    advsetting0& d = get<advsetting0>();
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(2, 2), QStringLiteral("0.998"));
    QLocale::setDefault(old);
}

} // namespace
} // namespace veltro

/*
 * Drives the frmODBCLogon form through its real widgets and compares what it shows and what it
 * writes back to the shared gMatchSetting. The form reads its starting state from that global when
 * it is created, so each test fills the settings first and only then calls forms::get. OK and
 * Cancel write to the same object, which the tests read once the click has been handled. Message
 * boxes go to the fixture's fake, and the ODBC calls are read from the test database's trace.
 */
#include "frontend/core/globals.h"
#include "frontend/core/match_setting.h"
#include "frontend/mainwindow/frm_odbc_logon.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/support/test_database.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <algorithm>

namespace veltro::forms {
namespace {

using corvane::testing::TestDatabase;

// The driver manager settles where its configuration lies at its first call in the process, so the test
// database's configuration (with its call trace) is put in place before any test, whichever window of the
// program lists the data sources first.
class OdbcConfiguration : public ::testing::Environment {
public:
    // Called only for its effect: GoogleTest runs environment set-up before the first test, and so
    // before a form can reach the driver manager.
    void SetUp() override { TestDatabase::Get(); }
};
// The namespace-scope initializer registers the environment before main starts. GoogleTest takes
// ownership of the object, so it must not be deleted here, and nothing reads the pointer.
[[maybe_unused]] ::testing::Environment* const kOdbcConfiguration =
    ::testing::AddGlobalTestEnvironment(new OdbcConfiguration);

// odbc.ini holds two data sources: the test database's own and a second one.
void TwoDataSources() {
    // SetUp runs before each test, but a function-local static is initialized once per process, so
    // the second source is added a single time however many tests run.
    static const bool once = [] {
        TestDatabase::Get().AddDataSource("VeltroSecond");
        return true;
    }();
    (void)once;
}

class LogonTest : public testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        TwoDataSources();
        // A fresh object for each test keeps one test's stored source or dates out of the next.
        gMatchSetting = std::make_shared<MatchSetting>();
        gConfigFile = "\\Configuration\\db.cfg";
    }
    static QStringList Entries(const ComboBox& combo) {
        QStringList out;
        for (int i = 0; i < combo.ListCount(); ++i)
            out << combo.List(i);
        return out;
    }
    // Returns the texts in order and checks each title along the way, so callers need to compare
    // texts only.
    QStringList Messages() const {
        QStringList out;
        for (const auto& m : fake.MessageBoxes()) {
            EXPECT_EQ(m.title, QStringLiteral("Veltro"));
            out << m.text;
        }
        return out;
    }
};

TEST_F(LogonTest, ListsNoneThenEveryDataSourceAndShowsTheStoredOne) {
    // Taken before the form exists, because creating the form is what fills the list and makes the
    // traced calls.
    const auto traceStart = TestDatabase::Get().TraceSize();
    auto& f = forms::get<frmODBCLogon>();
    EXPECT_EQ(Entries(f.cboDSNList), (QStringList{"(None)", "VeltroTest", "VeltroSecond"}));
    // An empty DataSource replaces the "(None)" selection with an empty text.
    EXPECT_EQ(f.cboDSNList.Text(), QString());
    // Fetch-next until the driver manager stops: two names, then the end; then the environment is freed.
    const std::vector<std::string> calls = TestDatabase::Get().CallsSince(traceStart);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SQLDataSources"), 3);
    // Stops the test here if no calls were traced, since back() on an empty vector is undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "SQLFreeHandle");

    // The stored source is read while the form is created, so the old form has to go before a
    // changed setting can show.
    f.Unload();
    gMatchSetting->DataSource("VeltroSecond");
    EXPECT_EQ(forms::get<frmODBCLogon>().cboDSNList.Text(), QStringLiteral("VeltroSecond"));
}

TEST_F(LogonTest, ControlsReadAsDesignedAndTheAccessKeysReachTheirBoxes) {
    auto& f = forms::get<frmODBCLogon>();
    EXPECT_EQ(f.Caption(), QStringLiteral("ODBC Logon"));
    EXPECT_EQ(f.fraStep3.Caption(), QStringLiteral("Connection Values"));
    EXPECT_EQ(f.frmsubset.Caption(), QStringLiteral("Dx Date (yyyymmdd)"));
    EXPECT_EQ(f.Label1.Caption(), QStringLiteral("Select Patients by Dx Date =>"));
    EXPECT_EQ(f.Label2.Caption(), QStringLiteral("from"));
    EXPECT_EQ(f.Label3.Caption(), QStringLiteral("to"));
    EXPECT_EQ(f.Option1.Caption(), QStringLiteral("No"));
    EXPECT_EQ(f.Option2.Caption(), QStringLiteral("Yes"));
    EXPECT_EQ(f.cmdOK.Caption(), QStringLiteral("&OK"));
    EXPECT_EQ(f.cmdCancel.Caption(), QStringLiteral("Cancel"));
    EXPECT_TRUE(f.cmdCancel.Cancel());
    EXPECT_EQ(f.cboDSNList.Style(), vbComboDropdown);
    EXPECT_TRUE(f.Option1.Value());
    EXPECT_FALSE(f.frmsubset.Visible());

    const std::pair<QString, Control*> labels[] = {
        {"&DSN:", &f.cboDSNList}, {"&UID:", &f.txtUID}, {"&Password:", &f.txtPWD}};
    // lblStep3 counts from 1 and the array from 0, so lblStep3(2) is paired with labels[1], the
    // "&UID:" entry.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(f.lblStep3(i).Caption(), labels[i - 1].first);
        // Qt moves the focus to a label's buddy when its access key is pressed, so the buddy
        // decides which box Alt+U reaches.
        EXPECT_EQ(static_cast<QLabel*>(f.lblStep3(i).widget())->buddy(), labels[i - 1].second->widget());
    }

    // The password shows as stars only.
    QTest::keyClicks(f.txtPWD.widget(), QStringLiteral("s3cret"));
    EXPECT_EQ(f.txtPWD.Text(), QStringLiteral("s3cret"));
    EXPECT_EQ(static_cast<QLineEdit*>(f.txtPWD.widget())->displayText(), QStringLiteral("******"));

    // Tab order, as the focus chain runs from the data source list.
    const std::vector<Control*> expected = {&f.cboDSNList,  &f.txtUID,    &f.txtPWD, &f.Option1,  &f.Option2,
                                            &f.txtDatefrom, &f.txtdateto, &f.cmdOK,  &f.cmdCancel};
    std::vector<Control*> order;
    QWidget* w = f.cboDSNList.widget();
    // The chain is circular and also passes through widgets that are not in the expected list,
    // which the inner loop ignores. The walk ends after nine matches or back at the start, so a
    // missing control gives a shorter list and a failed comparison, not an endless loop. The test
    // comes last because w begins at the widget that ends the walk.
    do {
        for (Control* c : expected)
            if (c->widget() == w && (order.empty() || order.back() != c))
                order.push_back(c);
        w = w->nextInFocusChain();
    } while (w != f.cboDSNList.widget() && order.size() < expected.size());
    EXPECT_EQ(order, expected);
}

TEST_F(LogonTest, AStoredDateRangeShowsButUserAndPasswordStartEmpty) {
    gMatchSetting->DataSource("VeltroTest");
    gMatchSetting->UserID("registrar");
    gMatchSetting->Password("pw");
    // -1 is the stored form of "Yes": it selects Option2 and makes the date frame visible, while 0
    // stands for "No".
    gMatchSetting->subsetting(-1);
    gMatchSetting->dxdatefrom("20010101");
    gMatchSetting->dxdateto("20011231");
    auto& f = forms::get<frmODBCLogon>();
    EXPECT_TRUE(f.frmsubset.Visible());
    EXPECT_TRUE(f.Option2.Value());
    EXPECT_EQ(f.txtDatefrom.Text(), QStringLiteral("20010101"));
    EXPECT_EQ(f.txtdateto.Text(), QStringLiteral("20011231"));
    EXPECT_EQ(f.txtUID.Text(), QString());
    EXPECT_EQ(f.txtPWD.Text(), QString());
    // The frame follows the option at once, without OK being pressed.
    f.Option1.setValue(true);
    EXPECT_FALSE(f.frmsubset.Visible());
    f.Option2.setValue(true);
    EXPECT_TRUE(f.frmsubset.Visible());
}

TEST_F(LogonTest, OkChecksInOrderWritesTheSettingsAndOpensTheConfigurationWindow) {
    // One row gives the input for the form, the expected message (empty for success) and the
    // settings expected after OK.
    struct Case {
        const char* name;
        const char* dsn; // nullptr: pick "(None)" from the list
        bool yes;
        const char* from;
        const char* to;
        bool deduplicating;
        const char* message;
        // The settings afterwards.
        const char* dataSource;
        const char* user;
        const char* password;
        short subsetting;
        const char* dateFrom;
        const char* dateTo;
        bool open;
    };
    // The rows show how far OK gets before it stops. Picking "(None)" leaves all the old values,
    // but an empty text still stores "", "u" and "p". The date "2001010" has seven characters, so
    // source, user, password and -1 are already stored when the message appears, and both dates
    // stay old. "abcdefgh" passes because only the length counts.
    const Case cases[] = {
        {"empty text", "", false, "", "", true, "Please select the Data Source.", "", "u", "p", 0, "19990101",
         "19991231", true},
        {"(None) picked", nullptr, false, "", "", true, "Please Select the Data Source", "Old", "olduser",
         "oldpw", 0, "19990101", "19991231", true},
        {"7-character date", "VeltroTest", true, "2001010", "20011231", true,
         "The Date format should be YYYYMMDD", "VeltroTest", "u", "p", -1, "19990101", "19991231", true},
        {"typed name, any 8 characters", "Not Listed", true, "abcdefgh", "20011231", true, "", "Not Listed",
         "u", "p", -1, "abcdefgh", "20011231", false},
        {"no date range keeps the dates", "VeltroSecond", false, "", "", false, "", "VeltroSecond", "u", "p",
         0, "19990101", "19991231", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        fake.Install();
        gMatchSetting = std::make_shared<MatchSetting>();
        MatchSetting& s = *gMatchSetting;
        // The old values differ from what is typed below, so a setting left alone can be told from
        // one written by OK.
        s.DataSource("Old");
        s.UserID("olduser");
        s.Password("oldpw");
        s.subsetting(0);
        s.dxdatefrom("19990101");
        s.dxdateto("19991231");
        s.deduplicating(c.deduplicating ? -1 : 0);
        auto& f = forms::get<frmODBCLogon>();
        if (c.dsn)
            f.cboDSNList.setText(QString::fromUtf8(c.dsn));
        else
            f.cboDSNList.setListIndex(0);
        f.txtUID.setText(QStringLiteral("u"));
        f.txtPWD.setText(QStringLiteral("p"));
        (c.yes ? f.Option2 : f.Option1).setValue(true);
        f.txtDatefrom.setText(QString::fromUtf8(c.from));
        f.txtdateto.setText(QString::fromUtf8(c.to));
        const QString message = QString::fromUtf8(c.message);
        // An answer is queued only where a message is expected.
        if (!message.isEmpty())
            fake.QueueMsgBox(vbOK);
        QTest::mouseClick(f.cmdOK.widget(), Qt::LeftButton);
        settle();
        EXPECT_EQ(Messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        EXPECT_EQ(s.DataSource(), c.dataSource);
        EXPECT_EQ(s.UserID(), c.user);
        EXPECT_EQ(s.Password(), c.password);
        EXPECT_EQ(s.subsetting(), c.subsetting);
        EXPECT_EQ(s.dxdatefrom(), c.dateFrom);
        EXPECT_EQ(s.dxdateto(), c.dateTo);
        // A refused logon leaves the form loaded for correction; an accepted one unloads it.
        EXPECT_EQ(forms::isLoaded<frmODBCLogon>(), c.open);
        // Refused cases leave their form loaded, and the next case needs a new one that reads its
        // own settings.
        DestroyAllForms();
    }
}

TEST_F(LogonTest, CancelEmptiesTheDataSourceAndTheFrameChangesNothing) {
    struct Case {
        const char* name;
        void (*close)(frmODBCLogon&);
        const char* dataSource;
    };
    // Escape is typed into the user box and still acts as Cancel, because cmdCancel has its Cancel
    // property set. Closing by the frame bypasses that button, so "VeltroTest" stays.
    const Case cases[] = {
        {"Cancel", [](frmODBCLogon& f) { QTest::mouseClick(f.cmdCancel.widget(), Qt::LeftButton); }, ""},
        {"Escape", [](frmODBCLogon& f) { QTest::keyClick(f.txtUID.widget(), Qt::Key_Escape); }, ""},
        {"window frame", [](frmODBCLogon& f) { f.window()->close(); }, "VeltroTest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gMatchSetting = std::make_shared<MatchSetting>();
        gMatchSetting->DataSource("VeltroTest");
        gMatchSetting->UserID("registrar");
        auto& f = forms::get<frmODBCLogon>();
        f.Show();
        // Typed but never confirmed, so UserID must still be "registrar" after all three ways of
        // closing.
        f.txtUID.setText(QStringLiteral("typed"));
        c.close(f);
        settle();
        EXPECT_FALSE(forms::isLoaded<frmODBCLogon>());
        EXPECT_EQ(gMatchSetting->DataSource(), c.dataSource);
        EXPECT_EQ(gMatchSetting->UserID(), "registrar");
    }
    EXPECT_TRUE(fake.MessageBoxes().empty());
}

} // namespace
} // namespace veltro::forms

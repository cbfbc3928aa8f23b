/*
 * Checks how forms load, show, hide and unload, alone and as nested modal dialogs. Small form
 * classes write their events to the shared g_log or keep them in fields, and the tests compare
 * that record with what forms::isLoaded and LoadedForms report. forms::get loads a form that is
 * not loaded yet, so a test asks isLoaded when it wants the state without changing it. Modal tests
 * queue their click on a zero timer before calling Show, because Show(vbModal) returns only once
 * the dialog is hidden or unloaded.
 */
#include "platform/forms/controls.h"
#include "platform/forms/window_helpers.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QMainWindow>
#include <QTimer>

namespace veltro::forms {
namespace {

// Records the order of its events into a shared log.
QStringList g_log;

class frmPlain : public Form {
public:
    frmPlain() : Form(QStringLiteral("frmPlain")) {
        txtName.setText(QStringLiteral("design"));
        txtName.Change.connect([] { g_log << QStringLiteral("txtName_Change"); });
    }
    TextBox txtName{*this, QStringLiteral("txtName")};
    int cancelQuery = 0;
    int cancelUnload = 0;
    int lastUnloadMode = -1;

    void Form_Load() override { g_log << QStringLiteral("frmPlain_Load"); }
    void Form_Activate() override { g_log << QStringLiteral("frmPlain_Activate"); }
    void Form_Deactivate() override { g_log << QStringLiteral("frmPlain_Deactivate"); }
    void Form_QueryUnload(int& Cancel, int UnloadMode) override {
        g_log << QStringLiteral("frmPlain_QueryUnload");
        lastUnloadMode = UnloadMode;
        // Non-zero refuses the unload, and Form_Unload is then not raised.
        Cancel = cancelQuery;
    }
    void Form_Unload(int& Cancel) override {
        g_log << QStringLiteral("frmPlain_Unload");
        Cancel = cancelUnload;
    }
};

class Report : public Form {
public:
    Report() : Form(QStringLiteral("Report")) {}
};

class frmOther : public Form {
public:
    frmOther() : Form(QStringLiteral("frmOther")) {}
    void Form_Activate() override { g_log << QStringLiteral("frmOther_Activate"); }
    void Form_Deactivate() override { g_log << QStringLiteral("frmOther_Deactivate"); }
};

// A modal dialog whose OK button hides it and whose Close button unloads it; its Nested button shows
// another modal dialog.
class dlgAsk : public Form {
public:
    dlgAsk() : Form(QStringLiteral("dlgAsk")) {
        setBorderStyle(vbFixedDialog);
        cmdOK.Click.connect(this, &dlgAsk::cmdOK_Click);
        cmdClose.Click.connect(this, &dlgAsk::cmdClose_Click);
        cmdNested.Click.connect(this, &dlgAsk::cmdNested_Click);
    }
    CommandButton cmdOK{*this, QStringLiteral("cmdOK")};
    CommandButton cmdClose{*this, QStringLiteral("cmdClose")};
    CommandButton cmdNested{*this, QStringLiteral("cmdNested")};
    QString answer;

    void cmdOK_Click() {
        answer = QStringLiteral("ok");
        Hide();
    }
    void cmdClose_Click() {
        Unload();
        // The instance must stay usable until the handler returns.
        answer = QStringLiteral("closed");
        g_log << QStringLiteral("after unload: ") + answer;
    }
    // Defined below dlgInner, because forms::get<dlgInner> and its cmdDone need the complete
    // class.
    void cmdNested_Click();
};

class dlgInner : public Form {
public:
    dlgInner() : Form(QStringLiteral("dlgInner")) {
        cmdDone.Click.connect([this] { Unload(); });
    }
    CommandButton cmdDone{*this, QStringLiteral("cmdDone")};
};

void dlgAsk::cmdNested_Click() {
    // Queued first, since the Show below blocks: the timer fires inside the inner dialog's event
    // loop, clicks cmdDone, and the resulting Unload() lets Show return.
    QTimer::singleShot(0, [] { forms::get<dlgInner>().cmdDone.click(); });
    forms::get<dlgInner>().Show(vbModal);
    g_log << QStringLiteral("inner closed");
    Hide();
}

class FormLifecycle : public testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // The log is shared by the whole file, so entries of an earlier test would otherwise break
        // the exact comparisons.
        g_log.clear();
    }
    static QStringList names() {
        QStringList out;
        for (Form* f : LoadedForms())
            out << f->Name();
        return out;
    }
};

TEST_F(FormLifecycle, TouchingAControlLoadsTheFormWithoutShowingIt) {
    EXPECT_FALSE(forms::isLoaded<frmPlain>());
    EXPECT_EQ(forms::get<frmPlain>().txtName.Text(), QStringLiteral("design"));
    EXPECT_TRUE(forms::isLoaded<frmPlain>());
    EXPECT_FALSE(forms::get<frmPlain>().Visible());
    // Design values fire nothing; Load runs once.
    EXPECT_EQ(g_log, QStringList{QStringLiteral("frmPlain_Load")});
}

TEST_F(FormLifecycle, UnloadCanBeCancelledByEitherHandler) {
    auto& f = forms::get<frmPlain>();
    f.cancelQuery = 1;
    EXPECT_FALSE(f.Unload());
    EXPECT_TRUE(forms::isLoaded<frmPlain>());
    f.cancelQuery = 0;
    f.cancelUnload = 1;
    EXPECT_FALSE(f.Unload());
    EXPECT_TRUE(forms::isLoaded<frmPlain>());
    f.cancelUnload = 0;
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(forms::isLoaded<frmPlain>());
    EXPECT_EQ(f.lastUnloadMode, vbFormCode);
    // Three attempts asked QueryUnload, but the first was refused there, which leaves only two
    // that reached Unload.
    EXPECT_EQ(g_log.count(QStringLiteral("frmPlain_QueryUnload")), 3);
    EXPECT_EQ(g_log.count(QStringLiteral("frmPlain_Unload")), 2);
}

TEST_F(FormLifecycle, ClosingTheWindowAsksQueryUnloadWithControlMenu) {
    auto& f = forms::get<frmPlain>();
    f.Show();
    f.cancelQuery = 1;
    f.window()->close();
    EXPECT_TRUE(forms::isLoaded<frmPlain>());
    EXPECT_EQ(f.lastUnloadMode, vbFormControlMenu);
    f.cancelQuery = 0;
    f.window()->close();
    EXPECT_FALSE(forms::isLoaded<frmPlain>());
}

TEST_F(FormLifecycle, ReloadGivesDesignValues) {
    forms::get<frmPlain>().txtName.setText(QStringLiteral("changed"));
    forms::get<frmPlain>().Unload();
    settle();
    // get builds a fresh instance here, whose constructor sets the text again; the second
    // frmPlain_Load in the log confirms it.
    EXPECT_EQ(forms::get<frmPlain>().txtName.Text(), QStringLiteral("design"));
    EXPECT_EQ(g_log.count(QStringLiteral("frmPlain_Load")), 2);
}

TEST_F(FormLifecycle, CollectionKeepsLoadOrderAndAReloadGoesLast) {
    forms::Load<frmPlain>();
    forms::Load<Report>();
    forms::Load<frmOther>();
    EXPECT_EQ(names(), (QStringList{"frmPlain", "Report", "frmOther"}));
    forms::get<frmPlain>().Unload();
    EXPECT_EQ(names(), (QStringList{"Report", "frmOther"}));
    forms::Load<frmPlain>();
    EXPECT_EQ(names(), (QStringList{"Report", "frmOther", "frmPlain"}));
    EXPECT_EQ(FindForm(QStringLiteral("frmOther")), &forms::get<frmOther>());
    // Report is still loaded, so the null result comes from the lower-case r: the lookup
    // distinguishes case.
    EXPECT_EQ(FindForm(QStringLiteral("report")), nullptr);
}

TEST_F(FormLifecycle, ShowingAnotherFormDeactivatesTheActiveOne) {
    forms::get<frmPlain>().Show();
    forms::get<frmOther>().Show();
    forms::get<frmPlain>().Show();
    // The third Show adds no second frmPlain_Load, as the form stayed loaded while inactive.
    // frmOther was loaded too, but has no Form_Load override to log it.
    EXPECT_EQ(g_log, (QStringList{"frmPlain_Load", "frmPlain_Activate", "frmPlain_Deactivate",
                                  "frmOther_Activate", "frmOther_Deactivate", "frmPlain_Activate"}));
}

TEST_F(FormLifecycle, FindReviewWindowCountsAHiddenReport) {
    FindReviewWindow();
    EXPECT_EQ(gReviewLoaded, 0);
    forms::Load<Report>();
    EXPECT_FALSE(forms::get<Report>().Visible());
    FindReviewWindow();
    // Loading is enough for the count: gReviewLoaded goes from 0 to 3 although Report was never
    // shown. It is read only after another FindReviewWindow() call, which brings it up to date.
    EXPECT_EQ(gReviewLoaded, 3);
    forms::get<Report>().Unload();
    FindReviewWindow();
    EXPECT_EQ(gReviewLoaded, 0);
}

TEST_F(FormLifecycle, ModalShowReturnsWhenAHandlerHidesTheForm) {
    auto& dlg = forms::get<dlgAsk>();
    QTimer::singleShot(0, [&dlg] { dlg.cmdOK.click(); });
    dlg.Show(vbModal);
    EXPECT_EQ(dlg.answer, QStringLiteral("ok"));
    // Hiding ends the modal Show but keeps the form loaded, which is why the caller can still read
    // answer.
    EXPECT_TRUE(forms::isLoaded<dlgAsk>());
    EXPECT_FALSE(dlg.Visible());
}

TEST_F(FormLifecycle, ModalShowReturnsWhenAHandlerUnloadsTheForm) {
    QTimer::singleShot(0, [] { forms::get<dlgAsk>().cmdClose.click(); });
    forms::get<dlgAsk>().Show(vbModal);
    EXPECT_FALSE(forms::isLoaded<dlgAsk>());
    EXPECT_EQ(g_log, QStringList{QStringLiteral("after unload: closed")});
    settle();
}

TEST_F(FormLifecycle, AModalFormCanShowAnotherModalForm) {
    QTimer::singleShot(0, [] { forms::get<dlgAsk>().cmdNested.click(); });
    forms::get<dlgAsk>().Show(vbModal);
    // The inner Show must have returned before this entry is written, so it proves that the two
    // modal loops unwound in order, inner first.
    EXPECT_EQ(g_log, QStringList{QStringLiteral("inner closed")});
    EXPECT_FALSE(forms::isLoaded<dlgInner>());
    EXPECT_TRUE(forms::isLoaded<dlgAsk>());
}

TEST_F(FormLifecycle, ShowingAModalFormTwiceRaisesAnError) {
    auto& dlg = forms::get<dlgAsk>();
    int error = 0;
    QTimer::singleShot(0, [&] {
        // The error must be caught here, as Qt does not support exceptions leaving a handler
        // through its event loop.
        try {
            dlg.Show(vbModal);
        } catch (const FormsError& e) {
            error = e.Number();
        }
        // Outside the try, so the outer Show ends whether or not the inner one threw.
        dlg.Hide();
    });
    dlg.Show(vbModal);
    EXPECT_EQ(error, 400);
}

} // namespace
} // namespace veltro::forms

// Pictures of the deduplication window and the m-probability dialogs, for looking at.
#include "frontend/configuration/advsetting.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "platform/forms/screenshot.h"

#include "config1_fixture.h"
#include "tests/platform/forms/support/screen_checks.h"

#include <QDir>

namespace veltro {
namespace {

using forms::forms::get;

class Screens : public test_support::Config1Test {
protected:
    static QString PathOf(const char* name) {
        QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR));
        return QStringLiteral(VELTRO_SCREENS_DIR "/") + QString::fromLatin1(name);
    }
    // The window over the sample, shown inside the main window.
    config1& ShowSample() {
        frmVeltro& main = get<frmVeltro>();
        main.Move(0, 0, 12600, 9600);
        main.Show();
        settle();
        LoadSample().Show();
        settle();
        // The main window's resize may have rebuilt the window.
        return get<config1>();
    }
};

// The editors laid over grid cells on purpose.
const std::set<QString> kOverlays = {QStringLiteral("cmbMethod"), QStringLiteral("cmbfldlist"),
                                     QStringLiteral("cmbSoundex"), QStringLiteral("txtgrid"),
                                     QStringLiteral("Combofmt")};

TEST_F(Screens, DeduplicationWindowWithTheMethodList) {
    config1& w = ShowSample();
    ClickCell(w.gridLink, 2, 3);
    settle();
    EXPECT_TRUE(w.cmbMethod.Visible());
    test_support::ExpectLaidOutCleanly(w, kOverlays);
    // The window fits its panel: no second border beside it.
    EXPECT_NEAR(w.ScaleWidth(), w.SSPanel1.Width(), 15);
    EXPECT_NEAR(w.ScaleHeight(), w.SSPanel1.Height(), 15);
    EXPECT_TRUE(forms::SaveScreenshot(get<frmVeltro>(), PathOf("config1.png")));
}

// The red status text of a save refused for a value that would not read back, whole in its box.
TEST_F(Screens, DeduplicationWindowRefusingACutoffWithBlanks) {
    config1& w = ShowSample();
    w.configFile.setText(QString::fromStdString(text::ProgramFolder()) +
                         QStringLiteral("\\Configuration\\typed.cfg"));
    w.txtcutoffval.setText(QStringLiteral(" 5 "));
    w.cmdApply.click();
    settle();
    EXPECT_TRUE(w.txtstatus.Text().contains(QStringLiteral("[Link Process] Cutoff Value")));
    test_support::ExpectLaidOutCleanly(w, kOverlays);
    EXPECT_TRUE(forms::SaveScreenshot(get<frmVeltro>(), PathOf("config1_value_refused.png")));
}

TEST_F(Screens, DeduplicationWindowDateMissingValues) {
    config1& w = ShowSample();
    ClickCell(w.gridLink, 4, 2);
    w.gridMis.setRow(3);
    w.gridMis.setCol(1);
    w.gridMis.Click.call();
    settle();
    EXPECT_TRUE(w.Combofmt.Visible());
    test_support::ExpectListShowsItsEntries(w.Combofmt);
    test_support::ExpectLaidOutCleanly(w, kOverlays);
    EXPECT_TRUE(forms::SaveScreenshot(w, PathOf("config1_date_missing_values.png")));
}

TEST_F(Screens, DeduplicationMProbabilityDialogWithItsEditor) {
    LoadSample();
    gMatchSetting->userM_prob(vb::kTrue);
    // As the dialog opens: the editor over row 1 of the user column.
    advsetting1& d = get<advsetting1>();
    d.Show();
    settle();
    EXPECT_TRUE(d.txtgrid.Visible());
    test_support::ExpectLaidOutCleanly(d, {QStringLiteral("txtgrid")});
    EXPECT_TRUE(forms::SaveScreenshot(d, PathOf("advsetting1.png")));
}

class StandInLinkage : public forms::Form {
public:
    StandInLinkage() : Form(QStringLiteral("config0")) {
        gridLink.setCols(20);
        gridLink.setRows(4);
        const char* rows[][2] = {{"LastName", "W"}, {"FirstName", "J"}};
        for (int r = 1; r <= 2; ++r) {
            gridLink.setTextMatrix(r, 2, QString::fromLatin1(rows[r - 1][0]));
            gridLink.setTextMatrix(r, 8, QString::fromLatin1(rows[r - 1][1]));
        }
    }
    forms::FlexGrid gridLink{*this, QStringLiteral("gridLink")};
};

TEST_F(Screens, LinkageMProbabilityDialog) {
    get<StandInLinkage>();
    advsetting0& d = get<advsetting0>();
    d.Show();
    settle();
    EXPECT_TRUE(forms::SaveScreenshot(d, PathOf("advsetting0.png")));
}

} // namespace
} // namespace veltro

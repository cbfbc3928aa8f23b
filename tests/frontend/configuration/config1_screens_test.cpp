// Pictures of the deduplication window and the m-probability dialogs, for looking at.
#include "frontend/configuration/advsetting.h"
#include "frontend/configuration/config0.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "platform/forms/screenshot.h"

#include "config1_fixture.h"
#include "tests/platform/forms/support/screen_checks.h"

#include <QDir>
#include <QMdiArea>
#include <QScrollBar>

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

// The red status text of a save refused for a value that would not read back (missing values whose list
// begins and ends with a quote), whole in its box.
TEST_F(Screens, DeduplicationWindowRefusingAValueThatWouldNotReadBack) {
    config1& w = ShowSample();
    w.configFile.setText(QString::fromStdString(text::ProgramFolder()) +
                         QStringLiteral("\\Configuration\\typed.cfg"));
    w.gridLink.setTextMatrix(1, 9, QStringLiteral("\"NA"));
    w.gridLink.setTextMatrix(w.gridLink.Rows() - 2, 9, QStringLiteral("NA\""));
    w.cmdApply.click();
    settle();
    EXPECT_TRUE(w.txtstatus.Text().contains(QStringLiteral("[Matching Fields] Field Missing Values")));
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

// Both configuration windows take the main window's client area, their controls scaled to fill it, in a
// main window of 1000 x 740 pixels and one of 1600 x 1200: every control lies inside the area. In a main
// window smaller than the design the area scrolls to the controls.
TEST_F(Screens, ConfigurationWindowsTakeTheClientArea) {
    std::vector<std::unique_ptr<corvane::testing::RecordingServer>> made;
    SetEngineMaker([&]() -> ICallbackServer* {
        made.push_back(server.Share());
        return made.back().get();
    });
    folder->Write("Configuration/linkage_delimited.cfg",
                  test_support::SourceFile("sample/Configuration/linkage_delimited.cfg"));
    frmVeltro& main = get<frmVeltro>();
    const struct { int width, height; } sizes[] = {{1000, 740}, {1600, 1200}, {640, 480}};
    for (const auto& size : sizes) {
        // The main window as large as the screen, as it starts on a small one.
        fake.usableWidth = size.width;
        fake.usableHeight = size.height;
        main.Move(0, 0, size.width * 15.0, size.height * 15.0);
        main.Show();
        settle();
        QMdiArea* area = main.area();
        for (const char* name : {"config1", "config0"}) {
            const std::string tag =
                std::string(name) + "_" + std::to_string(size.width) + "x" + std::to_string(size.height);
            SCOPED_TRACE(tag);
            const bool dedup = std::string(name) == "config1";
            EXPECT_FALSE(ReadConfigFile(dedup ? "\\Configuration\\deduplication.cfg"
                                              : "\\Configuration\\linkage_delimited.cfg")
                             .failed());
            forms::Form& w = dedup ? static_cast<forms::Form&>(get<config1>()) : get<config0>();
            w.Show();
            settle();
            const QSize client = area->viewport()->size();
            const QRect frame = w.frameWidget()->geometry();
            if (size.width >= 1000) {
                EXPECT_EQ(frame, QRect(QPoint(0, 0), client));
                for (forms::Control* c : w.Controls()) {
                    if (c->hasGeometry() && c->widget()->isVisible()) {
                        const QRect r(c->widget()->mapTo(area->viewport(), QPoint(0, 0)),
                                      c->widget()->size());
                        EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(r)) << c->Name().toStdString();
                    }
                }
                test_support::ExpectLaidOutCleanly(w, kOverlays);
                test_support::ExpectCaptionsWhole(w);
                EXPECT_TRUE(forms::SaveScreenshot(main, PathOf((tag + ".png").c_str())));
            } else {
                // Larger than the area: the area scrolls as far as the window reaches.
                EXPECT_GT(frame.width(), client.width());
                EXPECT_EQ(area->horizontalScrollBar()->maximum(), frame.width() - client.width());
                EXPECT_EQ(area->verticalScrollBar()->maximum(), frame.height() - client.height());
            }
            w.Unload();
            settle();
        }
    }
    forms::DestroyAllForms();
    SetEngineMaker({});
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

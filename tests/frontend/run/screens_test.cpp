#include "frontend/run/class1.h"
#include "frontend/run/dlg_progress.h"
#include "platform/forms/screenshot.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QDir>

namespace veltro {
namespace {

class Screens : public forms::testing::FormsTest {};

TEST_F(Screens, ProgressDialogWhileScoring) {
    dlgProgress& d = forms::forms::get<dlgProgress>();
    d.Label1.setCaption(QStringLiteral("Start time=14/12/2026 09:30:12"));
    d.Lblpreread.setCaption(QStringLiteral(
        "Veltro is preparing the linkage configuration, and will begin reading data files shortly"));
    d.lblreaddata.setCaption(QStringLiteral("Reading data"));
    d.Show();
    Class1* sink = Class1::Create();
    sink->KepEvent6(107);
    sink->KepEvent3(250, 1000);
    sink->Release();
    settle();
    QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR));
    EXPECT_TRUE(forms::SaveScreenshot(d, QStringLiteral(VELTRO_SCREENS_DIR "/dlgProgress.png")));
}

} // namespace
} // namespace veltro

#include "frontend/mainwindow/frm_veltro.h"
#include "platform/forms/screenshot.h"
#include "tests/frontend/mainwindow/main_window_test.h"

#include <QDir>

namespace veltro::testing {
namespace {

class Screens : public MainWindowTest {};

TEST_F(Screens, MainWindowWithItsToolbar) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    m.Move(0, 0, 9000, 4500);
    m.Show();
    settle();
    QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR));
    EXPECT_TRUE(forms::SaveScreenshot(m, QStringLiteral(VELTRO_SCREENS_DIR "/frmVeltro.png")));
}

} // namespace
} // namespace veltro::testing

/*
 * Takes pictures of the main window, once plain and twice with a menu held open, and writes them
 * as PNG files under VELTRO_SCREENS_DIR. A test fills the history files where it needs them, then
 * fetches the window, gives it a fixed size, shows it and lets pending events run before the grab.
 * The screens folder is made first, since a save into a folder that does not exist fails.
 */
#include "frontend/core/history.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "platform/forms/screenshot.h"
#include "tests/frontend/mainwindow/main_window_test.h"

#include <QDir>

#include <filesystem>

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

// The File menu after the second recent configuration was chosen: its mark, and nothing beside the others;
// and the Manual Review menu with its keys and recent views, none marked.
TEST_F(Screens, FileMenuWithTheRecentConfigurations) {
    const std::string configs = text::ProgramFolder() + "\\veltro.his";
    const std::string views = text::ProgramFolder() + "\\veltroview.his";
    std::filesystem::create_directories(folder->Path("Configuration"));
    std::filesystem::create_directories(folder->Path("report"));
    // Four configurations, so that three entries stand unmarked beside the chosen one. The
    // histories are filled before the window is first fetched.
    for (const char* name : {"dedup.cfg", "linkage_fixed.cfg", "linkage_delimited.cfg", "county_2024.cfg"}) {
        AddHistoryEntry(
            folder->Write(std::string("Configuration/") + name,
                          "[Data Type]\r\nData Source Type=3\r\n[General]\r\nDeduplicating=No\r\n"),
            configs);
    }
    for (const char* name : {"march.view", "april.view"}) {
        AddHistoryEntry(folder->Write(std::string("report/") + name, "v"), views);
    }
    frmVeltro& m = forms::forms::get<frmVeltro>();
    m.Move(0, 0, 12000, 6000);
    m.Show();
    m.mnu2.Click.call();
    // Choosing the entry opened a form named config0. It has to be gone before the grab, and the
    // mark must outlast it.
    ASSERT_TRUE(forms::FindForm(QStringLiteral("config0"))->Unload());
    settle();
    EXPECT_TRUE(m.mnu2.Checked());
    QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR));
    EXPECT_TRUE(
        GrabWithMenuOpen(m, m.mnuFile).save(QStringLiteral(VELTRO_SCREENS_DIR "/frmVeltro_file_menu.png")));
    EXPECT_TRUE(GrabWithMenuOpen(m, m.menuView)
                    .save(QStringLiteral(VELTRO_SCREENS_DIR "/frmVeltro_manual_review_menu.png")));
}

} // namespace
} // namespace veltro::testing

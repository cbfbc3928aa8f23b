/*
 * Shows a centred notice with the path of the last delimited export. The timer, a key or a click
 * on the label closes it, while a click on the frame also takes down the export dialog behind it.
 */
#include "frontend/export/frm_export_splash.h"

#include "frontend/core/display_text.h"
#include "frontend/export/export_dlg.h"
#include "platform/forms/window_helpers.h"

namespace veltro::exports {

using namespace forms;

frmexportSplash::frmexportSplash() : Form(QStringLiteral("frmexportSplash")) {
    setCaption(QStringLiteral("Exporting Done!"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 6000, 2160);
    Frame1.Move(120, 60, 5640, 1560);
    Label1.setWordWrap(true);
    Label1.Move(240, 360, 5160, 960);
    Timer1.setInterval(6000);
    Timer1.setEnabled(true);
    Timer1.TimerEvent.connect(this, &frmexportSplash::Timer1_Timer);
    Label1.Click.connect(this, &frmexportSplash::Label1_Click);
    Frame1.Click.connect(this, &frmexportSplash::Frame1_Click);
}

void frmexportSplash::Form_Load() {
    CenterForm(*this);
    // The path is read once at load, so the shared export state must hold it before this form
    // loads.
    Label1.setCaption(QStringLiteral("The results has been saved to ") +
                      DisplayText(TheDelimitedExportState().exportFile));
}

void frmexportSplash::Form_KeyPress(int& /*KeyAscii*/) {
    Unload();
}

void frmexportSplash::Form_KeyUp(int& /*KeyCode*/, int /*Shift*/) {
    close();
}

void frmexportSplash::close() {
    // The timer stops before the form unloads, so no later tick calls close() again.
    Timer1.setEnabled(false);
    Unload();
}

void frmexportSplash::Frame1_Click() {
    if (veltro::forms::forms::isLoaded<ExportDlg>()) {
        veltro::forms::forms::get<ExportDlg>().Unload();
    }
    Unload();
}

} // namespace veltro::exports

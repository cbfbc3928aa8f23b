/*
 * Asks whether to install an upgrade. Both buttons just unload the form; the lasting effect, the
 * stored flag, comes from Form_QueryUnload, which also runs when the window is closed by its
 * frame.
 */
#include "frontend/mainwindow/frm_upgrade.h"

#include "frontend/core/history.h"
#include "platform/text/vb_values.h"

namespace veltro {

using namespace forms;

frmUpgrade::frmUpgrade() : Form(QStringLiteral("frmUpgrade")) {
    setCaption(QStringLiteral("QV Upgrade"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 5280, 2340);
    Label1.setCaption(
        QStringLiteral("There is an upgrade available for this version of Veltro. Do you want to "
                       "download and install the upgrade?"));
    Label1.Move(240, 240, 4800, 720);
    chkNoupgrade.setCaption(QStringLiteral("Don't ask me again."));
    chkNoupgrade.Move(240, 1080, 3000, 315);
    cmdYes.setCaption(QStringLiteral("&Yes"));
    cmdYes.Move(2340, 1560, 1215, 405);
    cmdNo.setCaption(QStringLiteral("&No"));
    cmdNo.Move(3780, 1560, 1215, 405);
    cmdYes.Click.connect(this, &frmUpgrade::cmdYes_Click);
    cmdNo.Click.connect(this, &frmUpgrade::cmdNo_Click);
}

void frmUpgrade::cmdYes_Click() {
    Unload();
}

void frmUpgrade::cmdNo_Click() {
    Unload();
}

void frmUpgrade::Form_QueryUnload(int& /*Cancel*/, int /*UnloadMode*/) {
    // Written here rather than in the button handlers, so that each way of closing passes through
    // it while the check box can still be read. Any value other than vbChecked keeps the prompt
    // on.
    SetUpgradeFlag(chkNoupgrade.Value() == vbChecked ? vb::kFalse : vb::kTrue);
}

} // namespace veltro

/*
 * Builds the small fixed download window, centres it on load and passes transfer state changes on
 * to a free function, which also works without a window.
 */
#include "upgrade/check/frm_upgrade.h"

#include "platform/forms/window_helpers.h"
#include "upgrade/check/mod_general.h"

namespace qvupgrade {

using namespace veltro::forms;

frmUpgrade::frmUpgrade() : Form(QStringLiteral("frmUpgrade")) {
    setCaption(QStringLiteral("Upgrade "));
    setBorderStyle(vbFixedSingle);
    setMinButton(false);
    setMaxButton(false);
    // This first size only serves to measure the frame: if 4680 outside leaves 4590 inside, the
    // next width is 9360 - 4590 = 4770.
    Move(0, 0, 4680, 1260);
    // The sizes are of the inside of the window.
    Move(0, 0, 2 * 4680 - ScaleWidth(), 2 * 1260 - ScaleHeight());
    lblMessage.Move(960, 240, 2895, 495);
    Inet1.StateChanged = [this](int State) { Inet1_StateChanged(State); };
}

void frmUpgrade::Form_Load() {
    CenterForm(*this);
}

void frmUpgrade::Inet1_StateChanged(int State) {
    TransferStateChanged(State, Inet1);
}

void TransferStateChanged(int State, const InternetTransfer& transfer) {
    if (State == icError) {
        WriteUpgradeLog("Error accessing the ftp site: " + transfer.ResponseInfo());
    }
}

} // namespace qvupgrade

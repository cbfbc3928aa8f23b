#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace qvsetup {

// The installer's window. The installer never shows it: its only message is a box at the end.
class frmSetup : public veltro::forms::Form {
public:
    frmSetup() : Form(QStringLiteral("frmSetup")) {
        setCaption(QStringLiteral("Quovan Setup"));
        setBorderStyle(veltro::forms::vbFixedSingle);
        setMinButton(false);
        setMaxButton(false);
        // The sizes are of the inside of the window.
        Move(0, 0, 4680, 855);
        Move(0, 0, 2 * 4680 - ScaleWidth(), 2 * 855 - ScaleHeight());
    }
    veltro::forms::Label lblMessage{*this, QStringLiteral("lblMessage")};
};

} // namespace qvsetup

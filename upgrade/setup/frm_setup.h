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
        Move(0, 0, 4680, 855);
    }
    veltro::forms::Label lblMessage{*this, QStringLiteral("lblMessage")};
};

} // namespace qvsetup

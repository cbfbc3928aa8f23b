#pragma once

#include "platform/forms/forms.h"

#include <QStringList>

namespace veltro {

// The about box: title, version and description, an OK button (Enter and Escape press it) and a button
// that starts the desktop's system information program.
class frmAbout : public forms::Form {
public:
    frmAbout();

    // The programs System Info looks for on PATH, the first found being started.
    static QStringList SystemInfoPrograms();

    void Form_Load() override;
    void cmdOK_Click();
    void cmdSysInfo_Click();
    // Starts the first system information program found, detached; when none is found or it cannot be
    // started, says that system information is unavailable.
    void StartSysInfo();

    forms::PictureBox picIcon{*this, QStringLiteral("picIcon")};
    forms::Label lblTitle{*this, QStringLiteral("lblTitle")};
    forms::Label lblVersion{*this, QStringLiteral("lblVersion")};
    forms::Label lblDescription{*this, QStringLiteral("lblDescription")};
    // The two divider lines, one dark and one light, for a sunken rule.
    forms::Label Line1{*this, QStringLiteral("Line1")};
    forms::Label Line2{*this, QStringLiteral("Line2")};
    forms::CommandButton cmdOK{*this, QStringLiteral("cmdOK")};
    forms::CommandButton cmdSysInfo{*this, QStringLiteral("cmdSysInfo")};
};

} // namespace veltro

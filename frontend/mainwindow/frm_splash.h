#pragma once

#include "platform/forms/forms.h"

namespace veltro {

// The start-up splash: product name and version on a grey panel, without a frame. It closes on a key, on
// a click on the panel or its hint, after five seconds, or when the main window's File menu opens (the main
// window unloads the loaded form named "frmSplash"). A click on the product name or the version does
// nothing.
class frmSplash : public forms::Form {
public:
    frmSplash();

    void Form_Load() override;
    void Form_KeyPress(int& KeyAscii) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Frame1_Click();
    void Label1_Click();
    void Timer1_Timer();

    forms::Frame Frame1{*this, QStringLiteral("Frame1")};
    forms::Label lblProductName{Frame1, QStringLiteral("lblProductName")};
    forms::Label lblVersion{Frame1, QStringLiteral("lblVersion")};
    forms::Label Label1{Frame1, QStringLiteral("Label1")};
    forms::Timer Timer1{Frame1, QStringLiteral("Timer1")};

private:
    void CloseSplash();
};

} // namespace veltro

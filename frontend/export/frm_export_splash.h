#pragma once

#include "platform/forms/forms.h"

// "Exporting Done!": a notice of where the last delimited export was saved, which closes itself after six
// seconds. Nothing in the program shows it; the delimited export opens the written file instead.
namespace veltro::exports {

class frmexportSplash : public forms::Form {
public:
    frmexportSplash();

    void Form_Load() override;
    void Form_KeyPress(int& KeyAscii) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Timer1_Timer() { close(); }
    void Label1_Click() { close(); }
    void Frame1_Click();

    forms::Frame Frame1{*this, QStringLiteral("Frame1")};
    forms::Label Label1{Frame1, QStringLiteral("Label1")};
    forms::Timer Timer1{*this, QStringLiteral("Timer1")};

private:
    void close();
};

} // namespace veltro::exports

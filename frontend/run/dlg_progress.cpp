#include "frontend/run/dlg_progress.h"

namespace veltro {

dlgProgress::dlgProgress() : Form(QStringLiteral("dlgProgress")) {
    setCaption(QStringLiteral("Linkage Process is Running"));
    setBorderStyle(forms::vbFixedDialog);
    setControlBox(false);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 8790, 3240);

    Label1.Move(120, 120, 2895, 255);
    Label2.Move(3120, 120, 3375, 255);
    Label3.Move(6600, 120, 2055, 255);
    Lblpreread.Move(120, 360, 7215, 255);
    lblreaddata.Move(120, 600, 8535, 255);
    lblcompscore.Move(120, 840, 8655, 255);
    lblreport.Move(120, 1320, 8535, 735);
    lblreport.setWordWrap(true);
    lblMsg.Move(120, 2160, 3975, 255);
    lblcount.Move(5160, 2160, 975, 255);
    ProgressBar1.Move(120, 2400, 8655, 255);
    cmdcancel.Move(120, 2760, 2415, 375);
    cmdcancel.setCaption(QStringLiteral("Cancel"));
    cmdclose.Move(6360, 2760, 2415, 375);
    cmdclose.setCaption(QStringLiteral("Close"));
    cmdclose.setVisible(false);
}

void dlgProgress::Form_Load() {
    forms::CenterForm(*this);
}

} // namespace veltro

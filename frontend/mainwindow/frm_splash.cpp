/*
 * Builds the splash window, styles its three labels from one table and centres it on load. Clicks,
 * a key release and the timer end in CloseSplash, which stops the timer and unloads; a key press
 * unloads directly.
 */
#include "frontend/mainwindow/frm_splash.h"

namespace veltro {

using namespace forms;

namespace {
constexpr long kGrey = 0x808080;
constexpr long kLightOrange = 0x80C0FF;
constexpr long kWhite = 0xFFFFFF;
} // namespace

frmSplash::frmSplash() : Form(QStringLiteral("frmSplash")) {
    setBorderStyle(vbBSNone);
    Move(0, 0, 7200, 3900);
    setBackColor(kGrey);
    Frame1.Move(0, 0, 7200, 3900);
    Frame1.setBackColor(kGrey);

    struct Look {
        Label& label;
        const char* font;
        double size;
        bool bold;
        long color;
        double top, height;
    };
    const Look looks[] = {
        {lblProductName, "Bookman Old Style", 36, false, kLightOrange, 720, 1080},
        {lblVersion, "Arial", 12, true, kLightOrange, 1980, 420},
        {Label1, "MS Sans Serif", 12, false, kWhite, 2880, 420},
    };
    // Left edge and width are common to all: 240 + 6720 leaves 240 on the right of the 7200 wide
    // panel, so centred text is centred in the window.
    for (const Look& look : looks) {
        look.label.Move(240, look.top, 6720, look.height);
        look.label.setAlignment(vbCenter);
        look.label.setFontName(QString::fromLatin1(look.font));
        look.label.setFontSize(look.size);
        look.label.setFontBold(look.bold);
        look.label.setForeColor(look.color);
        look.label.setBackColor(kGrey);
    }
    Label1.setCaption(QStringLiteral("Please go to File menu to start"));
    Timer1.setInterval(5000);

    Frame1.Click.connect(this, &frmSplash::Frame1_Click);
    Label1.Click.connect(this, &frmSplash::Label1_Click);
    Timer1.TimerEvent.connect(this, &frmSplash::Timer1_Timer);
}

void frmSplash::Form_Load() {
    // Centred whatever the window state.
    setLeft(static_cast<double>(static_cast<long>(Screen().Width() - Width()) / 2));
    // The difference is cut to a whole number before it is halved, and the half is cut again:
    // 11521 - 3900 = 7621 gives 3810.
    setTop(static_cast<double>(static_cast<long>(Screen().Height() - Height()) / 2));
    lblVersion.setCaption(QStringLiteral("Beta Version 3.0") + QStringLiteral(" (1/12/2012)"));
    lblProductName.setCaption(QStringLiteral("Veltro"));
}

void frmSplash::Form_KeyPress(int& /*KeyAscii*/) {
    Unload();
}

void frmSplash::Form_KeyUp(int& /*KeyCode*/, int /*Shift*/) {
    CloseSplash();
}

void frmSplash::Frame1_Click() {
    CloseSplash();
}

void frmSplash::Label1_Click() {
    CloseSplash();
}

void frmSplash::Timer1_Timer() {
    CloseSplash();
}

void frmSplash::CloseSplash() {
    // Stopped first, so that no tick can come in after the unload and close the form a second
    // time.
    Timer1.setEnabled(false);
    Unload();
}

} // namespace veltro

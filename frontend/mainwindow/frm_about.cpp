/*
 * Shows the program's title, version and description beside an icon drawn in code, and can start a
 * system information program. The constructor lays out the controls and connects the buttons,
 * while the texts and the position on screen are set when the form loads. The system information
 * button tries a fixed list of program names and falls back to a message.
 */
#include "frontend/mainwindow/frm_about.h"

#include "frontend/core/dialogs.h"
#include "platform/forms/process.h"

#include <QPainter>

namespace veltro {

using namespace forms;

namespace {

// Two record cards joined by a pair of linked rings: what the program does, at a glance.
QPixmap AboutIcon() {
    QPixmap picture(48, 48);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 60, 110);
    p.setPen(QPen(ink, 2));
    p.setBrush(QColor(230, 238, 250));
    p.drawRoundedRect(QRectF(2, 3, 22, 28), 3, 3);
    p.setBrush(QColor(255, 236, 200));
    p.drawRoundedRect(QRectF(24, 3, 22, 28), 3, 3);
    p.setPen(QPen(ink, 1.5));
    // Three text lines a card, at heights 11, 18 and 25, inside cards that reach from 3 to 31.
    for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(6, 11 + 7 * i), QPointF(20, 11 + 7 * i));
        p.drawLine(QPointF(28, 11 + 7 * i), QPointF(42, 11 + 7 * i));
    }
    // Without clearing the brush, the second ring would be filled and hide part of the first. The
    // rings span 11 to 27 and 21 to 37 across, so they overlap by 6 pixels and look linked.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 128, 0), 3));
    p.drawEllipse(QRectF(11, 34, 16, 11));
    p.setPen(QPen(QColor(200, 90, 20), 3));
    p.drawEllipse(QRectF(21, 34, 16, 11));
    return picture;
}

} // namespace

QStringList frmAbout::SystemInfoPrograms() {
    return {QStringLiteral("hardinfo"), QStringLiteral("gnome-system-monitor"),
            QStringLiteral("plasma-systemmonitor"), QStringLiteral("xfce4-taskmanager")};
}

frmAbout::frmAbout() : Form(QStringLiteral("frmAbout")) {
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 5730, 3705);
    picIcon.Move(240, 240, 720, 720);
    picIcon.setPicture(AboutIcon());
    lblTitle.Move(1140, 240, 4320, 480);
    lblVersion.Move(1140, 780, 4320, 300);
    lblDescription.Move(1140, 1140, 4320, 1080);
    Line1.Move(120, 2340, 5400, 15);
    Line1.setBackColor(0x808080);
    // The light line starts where the dark one ends, 2340 + 15 = 2355, so the two touch and read
    // as one groove.
    Line2.Move(120, 2355, 5400, 15);
    Line2.setBackColor(0xFFFFFF);
    cmdOK.setCaption(QStringLiteral("OK"));
    cmdOK.Move(4080, 2580, 1380, 405);
    cmdOK.setDefault(true);
    cmdOK.setCancel(true);
    cmdSysInfo.setCaption(QStringLiteral("&System Info..."));
    cmdSysInfo.Move(4080, 3060 - 15, 1380, 405);
    cmdOK.Click.connect(this, &frmAbout::cmdOK_Click);
    cmdSysInfo.Click.connect(this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::Form_Load() {
    // The constructor's Move places the form at 0, 0; its place on screen is settled here, at each
    // load.
    CenterForm(*this);
    const QString title = QString::fromLatin1(kAppTitle);
    setCaption(QStringLiteral("About ") + title);
    lblVersion.setCaption(QStringLiteral("Beta Version ") + QStringLiteral("3.0.0"));
    lblTitle.setCaption(title);
    lblDescription.setCaption(QStringLiteral("Description: ") +
                              QStringLiteral("Veltro is a probabilistic record linkage program for cancer "
                                             "registry database linking and deduplicating."));
    SetFormFont(*this);
}

void frmAbout::cmdOK_Click() {
    Unload();
}

void frmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

void frmAbout::StartSysInfo() {
    const QString program = FindProgramOnPath(SystemInfoPrograms());
    // Nothing is started when no program was found, since the empty name ends the test first. A
    // program found but not started falls through to the same message, and the other names are not
    // tried.
    if (!program.isEmpty() && StartDetached(program, {}))
        return;
    MsgBox(QStringLiteral("System information is unavailable at this time"), vbOKOnly,
           QString::fromLatin1(kAppTitle));
}

} // namespace veltro

/*
 * Builds one form holding many kinds of control, then opens it in GUI tests and measures what Qt
 * really draws. The form's constructor lays out and fills its controls; the tests fetch the form,
 * show it, let events settle, and only then read positions or pixels. Two tests open a blocking
 * message box, so they queue a callback beforehand that inspects the box from inside its event
 * loop and clicks OK. Screenshots go to the directory named by VELTRO_SCREENS_DIR.
 */
#include "platform/forms/forms.h"
#include "platform/forms/screenshot.h"
#include "platform/forms/units.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/screen_checks.h"

#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace veltro::forms {
namespace {

QPixmap CheckMark() {
    QPixmap p(24, 24);
    // A new QPixmap holds undefined pixels, so it is filled before the antialiased strokes blend
    // with what lies beneath.
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 128, 0), 3));
    painter.drawLine(4, 12, 10, 19);
    painter.drawLine(10, 19, 20, 5);
    return p;
}

// One of every control the layer offers, laid out as a window of the program would be.
class frmDemo : public Form {
public:
    // The controls are members, so they all exist before this body runs. The picture is registered
    // first because the LoadPicture calls further down look it up by the name "check".
    frmDemo() : Form(QStringLiteral("frmDemo")) {
        RegisterPicture(QStringLiteral("check"), CheckMark());
        setCaption(QStringLiteral("Forms layer demonstration"));
        setBorderStyle(vbFixedSingle);
        // Positions and sizes are in twips, not pixels. At 15 twips to the pixel, 9600 wide is 640
        // pixels.
        Move(0, 0, 9600, 7400);
        mnuFile.setCaption(QStringLiteral("&File"));
        mnuOpen.setCaption(QStringLiteral("&Open..."));
        mnuHelp.setCaption(QStringLiteral("&Help"));

        lblName.Move(240, 240, 1500, 300);
        lblName.setCaption(QStringLiteral("Data file name:"));
        txtName.Move(1800, 200, 3000, 315);
        txtName.setText(QStringLiteral("/data/File1.txt"));
        lblCombo.Move(240, 660, 1500, 300);
        lblCombo.setCaption(QStringLiteral("Data type:"));
        cmbType.Move(1800, 620, 3000, 315);
        cmbType.setStyle(vbComboDropdownList);
        for (const char* t : {"NAACCR version 10", "Fixed width", "Delimited"})
            cmbType.AddItem(QString::fromLatin1(t));
        cmbType.setListIndex(0);
        lstFields.Move(240, 1080, 2200, 1300);
        for (const char* t : {"LastName", "FirstName", "BirthDate", "SSN", "ZipCode"})
            lstFields.AddItem(QString::fromLatin1(t));
        lstFields.setListIndex(1);

        fraOptions.Move(2600, 1080, 2200, 1300);
        fraOptions.setCaption(QStringLiteral("Link type"));
        // Controls in the frame are placed relative to it, not to the form. The lowest, chkBlock,
        // ends at 1000 + 250 = 1250, just inside the frame's height of 1300.
        optLink.Move(150, 300, 1900, 300);
        optLink.setCaption(QStringLiteral("Linkage"));
        optLink.setValue(true);
        optDedup.Move(150, 650, 1900, 300);
        optDedup.setCaption(QStringLiteral("Deduplication"));
        chkBlock.Move(150, 1000, 1900, 250);
        chkBlock.setCaption(QStringLiteral("Blocking"));
        chkBlock.setValue(vbChecked);

        pnlStatus.Move(5000, 200, 4300, 500);
        pnlStatus.setCaption(QStringLiteral("3-D panel caption"));
        txtNotes.setMultiLine(true);
        txtNotes.Move(5000, 820, 4300, 900);
        txtNotes.setText(QStringLiteral("A multi-line text box\r\nwith a second line"));
        picBox.Move(5000, 1840, 1000, 540);
        picBox.setPicture(LoadPicture(QStringLiteral("check")));
        imgCheck.Move(6200, 1840, 400, 400);
        imgCheck.setPicture(LoadPicture(QStringLiteral("check")));
        lblColour.Move(6800, 1840, 2500, 540);
        lblColour.setCaption(QStringLiteral("Coloured label, centred"));
        lblColour.setAlignment(vbCenter);
        lblColour.setBackColor(0xC0FFFF);
        lblColour.setForeColor(0x000080);
        lblColour.setFontBold(true);

        tabPages.Move(240, 2560, 9000, 1800);
        // Three tabs are asked for before captions are given to indexes 0 to 2. Page 0 is already
        // in use by then, as the parent of lblOnTab and prgRun.
        tabPages.setTabs(3);
        tabPages.setTabCaption(0, QStringLiteral("Matching"));
        tabPages.setTabCaption(1, QStringLiteral("Blocking"));
        tabPages.setTabCaption(2, QStringLiteral("Output"));
        lblOnTab.Move(240, 600, 4000, 300);
        lblOnTab.setCaption(QStringLiteral("A label on the first tab page"));
        prgRun.Move(240, 1100, 8400, 300);
        prgRun.setValue(60);

        cmdOK.Move(240, 4600, 1500, 450);
        cmdOK.setCaption(QStringLiteral("&OK"));
        cmdOK.setDefault(true);
        cmdCancel.Move(1900, 4600, 1500, 450);
        cmdCancel.setCaption(QStringLiteral("Cancel"));
        cmdCancel.setCancel(true);
        cmdPicture.Move(3560, 4600, 1500, 450);
        cmdPicture.setStyle(vbButtonGraphical);
        cmdPicture.setCaption(QStringLiteral("Apply"));
        cmdPicture.setPicture(LoadPicture(QStringLiteral("check")));
        cmdPicture.setToolTipText(QStringLiteral("Graphical button"));
        cmdDisabled.Move(5220, 4600, 1500, 450);
        cmdDisabled.setCaption(QStringLiteral("Disabled"));
        cmdDisabled.setEnabled(false);

        // Panels are numbered from 1 in the order they are added, unlike the tab pages, which
        // count from 0.
        sbStatus.AddPanel(3000);
        sbStatus.AddPanel();
        sbStatus.Panels(1).setText(QStringLiteral("Status panel 1"));
        sbStatus.Panels(2).setText(QStringLiteral("Status panel 2"));
        tmrPoll.setInterval(0);
    }
    // Declaration order matters here: a parent must be declared above its children, since mnuOpen,
    // the option buttons and the tab page's controls take theirs in their initialisers.
    // Destruction runs in reverse, so children go before their parents.
    Menu mnuFile{*this, QStringLiteral("mnuFile")};
    Menu mnuOpen{mnuFile, QStringLiteral("mnuOpen")};
    Menu mnuHelp{*this, QStringLiteral("mnuHelp")};
    Label lblName{*this, QStringLiteral("lblName")};
    TextBox txtName{*this, QStringLiteral("txtName")};
    Label lblCombo{*this, QStringLiteral("lblCombo")};
    ComboBox cmbType{*this, QStringLiteral("cmbType")};
    ListBox lstFields{*this, QStringLiteral("lstFields")};
    Frame fraOptions{*this, QStringLiteral("fraOptions")};
    OptionButton optLink{fraOptions, QStringLiteral("optLink")};
    OptionButton optDedup{fraOptions, QStringLiteral("optDedup")};
    CheckBox chkBlock{fraOptions, QStringLiteral("chkBlock")};
    Panel3D pnlStatus{*this, QStringLiteral("pnlStatus")};
    TextBox txtNotes{*this, QStringLiteral("txtNotes")};
    PictureBox picBox{*this, QStringLiteral("picBox")};
    Image imgCheck{*this, QStringLiteral("imgCheck")};
    Label lblColour{*this, QStringLiteral("lblColour")};
    SSTab tabPages{*this, QStringLiteral("tabPages")};
    Label lblOnTab{tabPages.page(0), QStringLiteral("lblOnTab")};
    ProgressBar prgRun{tabPages.page(0), QStringLiteral("prgRun")};
    CommandButton cmdOK{*this, QStringLiteral("cmdOK")};
    CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};
    CommandButton cmdPicture{*this, QStringLiteral("cmdPicture")};
    CommandButton cmdDisabled{*this, QStringLiteral("cmdDisabled")};
    StatusBar sbStatus{*this, QStringLiteral("sbStatus")};
    Timer tmrPoll{*this, QStringLiteral("tmrPoll")};
    CommonDialog dlgFile{*this, QStringLiteral("dlgFile")};
};

class Screens : public testing::FormsTest {};

TEST_F(Screens, DemonstrationFormShowsEveryControl) {
    auto& f = forms::get<frmDemo>();
    f.Show();
    settle();
    QWidget* client = f.clientWidget();
    for (Control* c : f.Controls()) {
        // Controls without a place on the form have nothing to measure. The status bar is left out
        // of the client area check and tested for visibility alone after the loop.
        if (!c->hasGeometry() || c == &f.sbStatus)
            continue;
        SCOPED_TRACE(c->Name().toStdString());
        // Qt reports a widget as visible only if all its ancestors are, so lblOnTab and prgRun
        // pass only while the first tab page is in front.
        EXPECT_TRUE(c->widget()->isVisible());
        // Inside the window's client area, with room to be read.
        const QRect r(c->widget()->mapTo(client, QPoint(0, 0)), c->widget()->size());
        EXPECT_TRUE(client->rect().contains(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        // The tightest case is chkBlock: 250 twips at 15 to the pixel is a little over 16 pixels.
        EXPECT_GE(r.height(), 16);
    }
    EXPECT_TRUE(f.sbStatus.widget()->isVisible());
    const QString dir = QStringLiteral(VELTRO_SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/forms_demo.png");
    ASSERT_TRUE(SaveScreenshot(f, path));
    // Reading the file back shows that a valid image of the whole frame was written, not merely
    // that saving reported success.
    const QImage image(path);
    EXPECT_EQ(image.size(), f.frameWidget()->size());
}

// An empty progress bar is a button-face track, not a white field that reads as an empty text box; filled,
// the highlight colour's blocks run along it.
TEST_F(Screens, AProgressBarIsDrawnAsATrack) {
    auto& f = forms::get<frmDemo>();
    // The bar lives on page 0, so that page is brought to the front before anything is measured.
    f.tabPages.setTab(0);
    f.prgRun.setValue(0);
    f.Show();
    settle();
    // How many pixels of the middle row have each colour.
    const auto row = [](Control& c, const QColor& colour) {
        const QImage image = c.widget()->grab().toImage();
        int n = 0;
        // Each comparison adds 1 for a match and 0 otherwise. A single row is enough, as both
        // track and blocks cross the middle of the bar.
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, image.height() / 2) == colour;
        return n;
    };
    const QColor face = ColorFromLong(0x8000000FL);
    const QColor highlight = ColorFromLong(0x8000000DL);
    const int width = f.prgRun.widget()->width();
    // The tenth left over allows for the border: a bar 560 pixels wide needs more than 504 in the
    // face colour.
    EXPECT_GT(row(f.prgRun, face), width * 9 / 10);
    // The text box is the counterexample: its middle row has no face colour, so the check above
    // does tell a track from a field.
    EXPECT_EQ(row(f.txtName, face), 0);
    f.prgRun.setValue(100);
    // Only half the width is required, because the gaps between blocks are not in the highlight
    // colour.
    EXPECT_GT(row(f.prgRun, highlight), width / 2);
}

// The real message box, however short its text, leaves a window manager's title bar room for its title:
// "File not found" would otherwise show "...".
TEST_F(Screens, AShortMessageBoxLeavesRoomForItsTitle) {
    // With no substitute service set, MsgBox opens a real QMessageBox, which the callback below
    // can find.
    Seam<MessageBoxService>::Set(nullptr);
    QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR));
    struct Case {
        int icon;
        const char* title;
        const char* file;
    };
    for (const Case& c :
         {Case{0, "Veltro", "msgbox_short.png"},
          Case{vbCritical, "Linkage Process Terminated Unexpectly!", "msgbox_short_title.png"}}) {
        SCOPED_TRACE(c.title);
        bool seen = false;
        // MsgBox does not return until the box is closed, so the callback must be queued before
        // the call. It then runs in the box's own event loop, and the click at its end lets MsgBox
        // return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_EQ(box->windowTitle(), QString::fromLatin1(c.title));
            test_support::ExpectRoomForWindowManagerTitle(box);
            EXPECT_TRUE(box->grab().save(QStringLiteral(VELTRO_SCREENS_DIR "/") + QLatin1String(c.file)));
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        EXPECT_EQ(MsgBox(QStringLiteral("File not found"), vbOKOnly + c.icon, QString::fromLatin1(c.title)),
                  vbOK);
        // Shows that the callback found the box, so the checks inside it were reached.
        EXPECT_TRUE(seen);
    }
}

// The real message box stands in the middle of the screen, as the program's windows do, also over a window
// in a corner of the screen.
TEST_F(Screens, TheMessageBoxStandsInTheMiddleOfTheScreen) {
    Seam<MessageBoxService>::Set(nullptr);
    auto& f = forms::get<frmDemo>();
    f.Show();
    // With the form in the corner, a box centred on its parent would land well away from the
    // middle of the screen.
    f.Move(0, 0);
    f.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window()));
    // Kept outside the callback because the box is gone once MsgBox returns.
    QPoint centre, screenCentre;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        centre = box->frameGeometry().center();
        screenCentre = box->screen()->geometry().center();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    EXPECT_EQ(MsgBox(QStringLiteral("File not found"), vbOKOnly, QStringLiteral("Veltro")), vbOK);
    // The slack covers whole-pixel rounding: the centre of a screen 1920 wide starting at 0 comes
    // out as 959.
    EXPECT_NEAR(centre.x(), screenCentre.x(), 3);
    EXPECT_NEAR(centre.y(), screenCentre.y(), 3);
}

} // namespace
} // namespace veltro::forms

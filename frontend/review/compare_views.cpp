/*
 * Lets the user name two linkage view files and leaves the answer in shared globals for whoever
 * opened the dialog. Each open button runs the same browse routine on its own text box. OK stores
 * the open mode and both paths and clears gCompareCancelled; Cancel and the close box set that
 * flag instead, leaving the mode and paths as they were. A reader must therefore look at the flag
 * before the paths.
 */
#include "frontend/review/compare_views.h"

#include "frontend/core/globals.h"
#include "frontend/review/review_window.h"
#include "platform/forms/pictures.h"
#include "platform/forms/window_helpers.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

namespace veltro {

using namespace forms;

compareViews::compareViews() : Form(QStringLiteral("compareViews")) {
    setCaption(QStringLiteral("Open Views"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 7560, 2400);
    struct Row {
        Label& label;
        const char* caption;
        TextBox& box;
        CommandButton& open;
    };
    // Binds each view's label, box and button, so both rows get the same layout: the first at 240,
    // the second 600 lower at 840.
    const Row rows[] = {{Label1, "View 1", Text1, cmdopen1}, {Label2, "View 2", Text2, cmdopen2}};
    double top = 240;
    for (const Row& row : rows) {
        row.label.setCaption(QString::fromLatin1(row.caption));
        row.label.Move(180, top + 60, 840, 300);
        row.box.Move(1080, top, 5580, 360);
        row.open.setStyle(vbButtonGraphical);
        row.open.setPicture(ReviewOpenPicture());
        row.open.Move(6720, top, 480, 360);
        top += 600;
    }
    OKButton.setCaption(QStringLiteral("OK"));
    OKButton.setDefault(true);
    OKButton.Move(3000, 1560, 1215, 420);
    CancelButton.setCaption(QStringLiteral("Cancel"));
    // As the form's cancel button it also answers the Escape key.
    CancelButton.setCancel(true);
    CancelButton.Move(4380, 1560, 1215, 420);
    cmdhelp.setStyle(vbButtonGraphical);
    cmdhelp.Move(6540, 1530, 660, 480);
    cmdhelp.setPicture(FitToButton(ReviewHelpPicture(), cmdhelp));
    cmdopen1.Click.connect(this, &compareViews::cmdopen1_Click);
    cmdopen2.Click.connect(this, &compareViews::cmdopen2_Click);
    OKButton.Click.connect(this, &compareViews::OKButton_Click);
    CancelButton.Click.connect(this, &compareViews::CancelButton_Click);
    cmdhelp.Click.connect(this, &compareViews::cmdhelp_Click);
}

void compareViews::Form_Load() {
    CenterForm(*this);
    SetFormFont(*this);
}

void compareViews::Form_QueryUnload(int& /*Cancel*/, int UnloadMode) {
    // Closed by its close box: a cancel, so that the previous opening's answer is not taken up again.
    if (UnloadMode == vbFormControlMenu) {
        gCompareCancelled = vb::kTrue;
    }
}

void compareViews::browse(TextBox& box) {
    CommonDialogView.DialogTitle = QStringLiteral("Open Linkage View File");
    CommonDialogView.Filter = QStringLiteral("(Linkage View)|*.view");
    CommonDialogView.FilterIndex = 1;
    CommonDialogView.InitDir = QString::fromStdString(text::ProgramFolderPath("\\report"));
    // Both buttons share this dialog object. Without the clearing, a cancel after an earlier
    // choice would find the old name and put it into the other box.
    CommonDialogView.FileName.clear();
    // With CancelError off a cancel raises no error, and the name left empty is the only sign of
    // it.
    CommonDialogView.CancelError = false;
    CommonDialogView.ShowOpen();
    // A cancelled file dialog leaves the box as it was.
    if (!CommonDialogView.FileName.isEmpty()) {
        box.setText(CommonDialogView.FileName);
    }
}

// The globals are filled before Unload, so the answer is complete by the time the dialog closes.
void compareViews::OKButton_Click() {
    gReviewOpenMode = 3;
    // The paths are handed on as the boxes' bytes, not as QString text.
    gReviewFile = Text1.Bytes();
    gReviewFile2 = Text2.Bytes();
    gCompareCancelled = vb::kFalse;
    Unload();
}

void compareViews::CancelButton_Click() {
    gCompareCancelled = vb::kTrue;
    Unload();
}

void compareViews::cmdhelp_Click() {
    // The dialog has no topic of its own in the user's guide: it opens at its contents.
    ShowReviewHelp(0);
}

} // namespace veltro

/*
 * Settles which linkage IDs go to manual review, and shows a brief notice that closes itself. The
 * range form notes the report's pair count on loading, and OK and Cancel hand that count and the
 * shared review state to the range rules. A flag records that a choice was made, so the unload
 * handler cancels only when the close box ends an undecided form. The notice starts its timer on
 * loading, and click, key and tick share one closing routine.
 */
#include "frontend/review/dlg_range.h"

#include "frontend/review/range_rules.h"
#include "frontend/review/review_state.h"
#include "platform/forms/window_helpers.h"

namespace veltro {

using namespace forms;

DlgRange::DlgRange() : Form(QStringLiteral("DlgRange")) {
    setCaption(QStringLiteral("Speciify The Range Of Linked ID For Manual Review"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 6210, 3150);
    Label1.Move(240, 180, 5640, 1100);
    Label1.setWordWrap(true);
    Label2.Move(240, 1500, 600, 300);
    Label2.setCaption(QStringLiteral("From"));
    Text1.Move(900, 1450, 1700, 330);
    Text1.setText(QStringLiteral("1"));
    Label3.Move(2800, 1500, 400, 300);
    Label3.setCaption(QStringLiteral("to"));
    Text2.Move(3300, 1450, 1700, 330);
    Text2.setText(QStringLiteral("30000"));
    OKButton.Move(1500, 2100, 1215, 405);
    OKButton.setCaption(QStringLiteral("OK"));
    OKButton.setDefault(true);
    CancelButton.Move(3300, 2100, 1215, 405);
    CancelButton.setCaption(QStringLiteral("Cancel"));
    OKButton.Click.connect(this, &DlgRange::OKButton_Click);
    CancelButton.Click.connect(this, &DlgRange::CancelButton_Click);
}

void DlgRange::Form_Load() {
    CenterForm(*this);
    SetFormFont(*this);
    // Kept apart from the review because applying a range rewrites numPairs, while OK and Cancel
    // need the full count.
    total_ = TheReview().numPairs;
    Label1.setCaption(QString::fromStdString(RangeLabel(total_)));
}

void DlgRange::OKButton_Click() {
    // On BadNumbers the form stays open with done_ still false, so the close box can still cancel.
    if (ApplyRange(TheReview(), Text1.Text().toStdString(), Text2.Text().toStdString(), total_) ==
        RangeOutcome::BadNumbers) {
        MsgBox(QStringLiteral("Please check the numbers!"));
        return;
    }
    // Set before Unload, so that Form_QueryUnload leaves the chosen range alone.
    done_ = true;
    Unload();
}

void DlgRange::CancelButton_Click() {
    done_ = true;
    MsgBox(QString::fromStdString(CancelRange(TheReview(), total_)));
    Unload();
}

void DlgRange::Form_QueryUnload(int& /*Cancel*/, int UnloadMode) {
    // The close box chooses what Cancel chooses, so the review never goes on with an earlier range.
    if (!done_ && UnloadMode == vbFormControlMenu) {
        done_ = true;
        MsgBox(QString::fromStdString(CancelRange(TheReview(), total_)));
    }
}

dlgalert::dlgalert() : Form(QStringLiteral("dlgalert")) {
    setCaption(QString());
    setBorderStyle(vbBSNone);
    setControlBox(false);
    setKeyPreview(true);
    Move(0, 0, 4800, 1300);
    Frame1.Move(0, 0, 4800, 1300);
    Label1.Move(240, 300, 4320, 800);
    Label1.setWordWrap(true);
    Label1.setAlignment(vbCenter);
    Timer1.setInterval(5000);
    // The frame is as large as the form, so clicks land on it or on the label and both need the
    // handler.
    Frame1.Click.connect(this, &dlgalert::close);
    Label1.Click.connect(this, &dlgalert::close);
    Timer1.TimerEvent.connect(this, &dlgalert::Timer1_Timer);
}

void dlgalert::Form_Load() {
    CenterForm(*this);
    Label1.setCaption(
        QStringLiteral("Please be patient while Veltro configures your view of data for manual review"));
    Timer1.setEnabled(true);
}

void dlgalert::Form_KeyDown(int& /*KeyCode*/, int /*Shift*/) {
    close();
}

void dlgalert::close() {
    Timer1.setEnabled(false);
    Unload();
}

} // namespace veltro

/*
 * Puts one recording object behind the service seams, so that code under test runs without real
 * dialogs, waiting or program exit. Install sets this object on each seam and Uninstall clears
 * them again. A call through a seam lands in one of the overrides, which adds to calls_ by way of
 * record and then answers from a queue, a public setting or a stored value. Dialog answers leave
 * their queue from the front, so a test queues them in the order the dialogs will open. Where a
 * queue cannot serve a dialog, unexpected passes the text to onUnexpected and a fallback is
 * returned.
 */
#include "platform/forms/fake_services.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace veltro::forms {

namespace {

QString ButtonsName(int buttons) {
    static const char* const names[] = {"OKOnly",      "OKCancel", "AbortRetryIgnore",
                                        "YesNoCancel", "YesNo",    "RetryCancel"};
    // A value outside 0 to 5 is recorded as its number, so the table is not read past its end: 4
    // gives "YesNo", 9 gives "9".
    return buttons >= 0 && buttons <= 5 ? QString::fromLatin1(names[buttons]) : QString::number(buttons);
}

} // namespace

FakeServices::~FakeServices() {
    Uninstall();
}

void FakeServices::Install() {
    Seam<MessageBoxService>::Set(this);
    Seam<FileDialogService>::Set(this);
    Seam<HelpService>::Set(this);
    Seam<ShellService>::Set(this);
    Seam<ClipboardService>::Set(this);
    Seam<BeepService>::Set(this);
    Seam<SleepService>::Set(this);
    Seam<PriorityService>::Set(this);
    Seam<ScreenService>::Set(this);
    Seam<MousePointerService>::Set(this);
    Seam<EventPumpService>::Set(this);
    Seam<ProgramEndService>::Set(this);
    Seam<PopupMenuService>::Set(this);
    installed_ = true;
}

void FakeServices::Uninstall() {
    // A fake that is not installed leaves the seams alone, so destroying it does not clear what
    // something else has set there.
    if (!installed_)
        return;
    Seam<MessageBoxService>::Set(nullptr);
    Seam<FileDialogService>::Set(nullptr);
    Seam<HelpService>::Set(nullptr);
    Seam<ShellService>::Set(nullptr);
    Seam<ClipboardService>::Set(nullptr);
    Seam<BeepService>::Set(nullptr);
    Seam<SleepService>::Set(nullptr);
    Seam<PriorityService>::Set(nullptr);
    Seam<ScreenService>::Set(nullptr);
    Seam<MousePointerService>::Set(nullptr);
    Seam<EventPumpService>::Set(nullptr);
    Seam<ProgramEndService>::Set(nullptr);
    Seam<PopupMenuService>::Set(nullptr);
    installed_ = false;
}

// onUnexpected and the installed state are kept, so a fake can be reset between two cases without
// installing it again.
void FakeServices::Reset() {
    calls_.clear();
    msgBoxes_.clear();
    fileDialogs_.clear();
    msgBoxAnswers_.clear();
    fileAnswers_.clear();
    popupChoices_.clear();
    clipboard_.clear();
    pointer_ = 0;
    ended_ = false;
    exitCode_ = 0;
    pumpEvents = true;
    shellOpens = true;
    widthPixels = 1024;
    heightPixels = 768;
    usableWidth = 1024;
    usableHeight = 705;
    menuHeight = 20;
    twipsPerPixelX = twipsPerPixelY = 15;
}

void FakeServices::QueueFileName(const QString& fileName, int filterIndex) {
    // Colour and file name answers share fileAnswers_, so they must be queued in the order in
    // which the two kinds of dialog will open.
    FileDialogAnswer a;
    a.cancelled = false;
    a.FileName = fileName;
    a.FilterIndex = filterIndex;
    fileAnswers_.push_back(a);
}

void FakeServices::QueueFileCancel() {
    fileAnswers_.push_back(FileDialogAnswer{});
}

void FakeServices::QueueColor(long color) {
    FileDialogAnswer a;
    a.cancelled = false;
    a.Color = color;
    fileAnswers_.push_back(a);
}

// Meant for the end of a test: an answer still queued means a dialog or menu the test counted on
// did not come.
bool FakeServices::AllAnswersUsed() const {
    return msgBoxAnswers_.empty() && fileAnswers_.empty() && popupChoices_.empty();
}

QStringList FakeServices::CallNames() const {
    QStringList names;
    for (const auto& c : calls_)
        names << c.service;
    return names;
}

void FakeServices::record(const QString& service, QStringList args) {
    calls_.push_back({service, std::move(args)});
}

void FakeServices::unexpected(const QString& message) {
    // Without a handler the message is dropped and the caller still gets its fallback.
    if (onUnexpected)
        onUnexpected(message);
}

int FakeServices::Show(const QString& text, int buttons, int icon, const QString& title) {
    record(QStringLiteral("MsgBox"), {text, ButtonsName(buttons), QString::number(icon), title});
    msgBoxes_.push_back({text, buttons, icon, title});
    // The answer that stands for closing the box: a Yes/No box has no Cancel button, so No takes
    // its place.
    const int fallback = buttons == vbOKOnly ? vbOK : (buttons == vbYesNo ? vbNo : vbCancel);
    if (msgBoxAnswers_.empty()) {
        unexpected(QStringLiteral("Unexpected message box: \"%1\"").arg(text));
        return fallback;
    }
    const int answer = msgBoxAnswers_.front();
    msgBoxAnswers_.pop_front();
    // The queued answer is already taken at this point, so one that does not fit the buttons is
    // used up and does not shift later answers to the wrong box.
    if (!ButtonsCanAnswer(buttons, answer)) {
        unexpected(QStringLiteral("Message box \"%1\" (%2) cannot answer %3")
                       .arg(text, ButtonsName(buttons))
                       .arg(answer));
        return fallback;
    }
    return answer;
}

FileDialogAnswer FakeServices::Show(const FileDialogRequest& request) {
    static const char* const kinds[] = {"ShowOpen", "ShowSave", "ShowColor"};
    // request.kind indexes the table directly, so it must be 0, 1 or 2.
    record(QString::fromLatin1(kinds[request.kind]),
           {request.DialogTitle, request.Filter, QString::number(request.FilterIndex), request.InitDir,
            request.FileName});
    fileDialogs_.push_back(request);
    if (fileAnswers_.empty()) {
        unexpected(QStringLiteral("Unexpected %1 dialog: \"%2\"")
                       .arg(QString::fromLatin1(kinds[request.kind]), request.DialogTitle));
        return FileDialogAnswer{};
    }
    FileDialogAnswer a = fileAnswers_.front();
    fileAnswers_.pop_front();
    return a;
}

void FakeServices::HtmlHelp(const QString& helpFile, int command, long context) {
    record(QStringLiteral("HtmlHelp"), {helpFile, QString::number(command), QString::number(context)});
}

bool FakeServices::Open(const QString& path) {
    record(QStringLiteral("Shell"), {path});
    return shellOpens;
}

void FakeServices::Clear() {
    record(QStringLiteral("Clipboard.Clear"), {});
    clipboard_.clear();
}

void FakeServices::SetText(const QString& text) {
    record(QStringLiteral("Clipboard.SetText"), {text});
    clipboard_ = text;
}

// Reading is not recorded; Clear and SetText are.
QString FakeServices::GetText() {
    return clipboard_;
}

void FakeServices::Beep() {
    record(QStringLiteral("Beep"), {});
}

void FakeServices::Sleep(int milliseconds) {
    record(QStringLiteral("Sleep"), {QString::number(milliseconds)});
}

bool FakeServices::SetIdlePriority() {
    record(QStringLiteral("SetIdlePriority"), {});
    return true;
}

void FakeServices::Set(int pointer) {
    record(QStringLiteral("MousePointer"), {QString::number(pointer)});
    pointer_ = pointer;
}

void FakeServices::DoEvents() {
    record(QStringLiteral("DoEvents"), {});
    if (pumpEvents)
        QCoreApplication::processEvents();
}

void FakeServices::End(int exitCode) {
    // The program goes on running after this, so code behind a call to End is still reached in a
    // test.
    record(QStringLiteral("End"), {QString::number(exitCode)});
    ended_ = true;
    exitCode_ = exitCode;
}

void FakeServices::Popup(QMenu& menu, const QString& menuName) {
    record(QStringLiteral("PopupMenu"), {menuName});
    // Sent before the entry is looked up, so that handlers which fill the menu or enable its
    // entries on opening have run.
    emit menu.aboutToShow();
    if (popupChoices_.empty())
        return;
    const QString choice = popupChoices_.front();
    popupChoices_.pop_front();
    QAction* action = FindMenuAction(menu, choice);
    // A choice that a user could not click, being missing, disabled or hidden, is reported and not
    // triggered.
    if (!action || !action->isEnabled() || !action->isVisible()) {
        unexpected(QStringLiteral("Pop-up menu %1 has no usable entry %2").arg(menuName, choice));
        return;
    }
    action->trigger();
}

} // namespace veltro::forms

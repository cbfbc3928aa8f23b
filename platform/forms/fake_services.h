#pragma once

#include "platform/forms/services.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace veltro::forms {

// A stand-in for every service, for tests. It records each call in order, answers dialogs from queues filled
// in advance, and reports a dialog that finds no queued answer (or an answer its buttons cannot give) to
// `onUnexpected`, with the dialog's text; the dialog then answers as if cancelled. Install() puts it behind
// every seam; the destructor puts the Qt implementations back.
class FakeServices final : public MessageBoxService,
                           public FileDialogService,
                           public HelpService,
                           public ShellService,
                           public ClipboardService,
                           public BeepService,
                           public SleepService,
                           public PriorityService,
                           public ScreenService,
                           public MousePointerService,
                           public EventPumpService,
                           public ProgramEndService,
                           public PopupMenuService {
public:
    struct Call {
        QString service; // "MsgBox", "ShowOpen", "ShowSave", "ShowColor", "HtmlHelp", "Shell",
                         // "Clipboard.SetText"...
        QStringList args;
    };
    struct MsgBoxCall {
        QString text;
        int buttons;
        int icon;
        QString title;
    };

    FakeServices() = default;
    ~FakeServices() override;
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    void Install();
    void Uninstall();
    // Forgets calls and queues, puts the screen back to 1024 x 768 at 15 twips a pixel, and lets the shell
    // open files again.
    void Reset();

    std::function<void(const QString& message)> onUnexpected;

    // Answers, used in the order queued.
    void QueueMsgBox(int answer) { msgBoxAnswers_.push_back(answer); }
    void QueueFileName(const QString& fileName, int filterIndex = 1);
    void QueueFileCancel();
    void QueueColor(long color);
    // The entry (a menu item's Name) a pop-up menu will be answered with; none means it closes unchosen.
    void QueuePopupChoice(const QString& itemName) { popupChoices_.push_back(itemName); }
    bool AllAnswersUsed() const;

    const std::vector<Call>& Calls() const { return calls_; }
    // The service names of the calls, in order ("MsgBox", "Beep", ...).
    QStringList CallNames() const;
    const std::vector<MsgBoxCall>& MessageBoxes() const { return msgBoxes_; }
    const std::vector<FileDialogRequest>& FileDialogs() const { return fileDialogs_; }
    bool Ended() const { return ended_; }
    int ExitCode() const { return exitCode_; }
    // When false, DoEvents only records; by default it also runs the pending events.
    bool pumpEvents = true;
    // What the shell's open reports: false as on a desktop where no program opens the file.
    bool shellOpens = true;

    // Screen metrics the fake reports.
    int widthPixels = 1024, heightPixels = 768, usableWidth = 1024, usableHeight = 705, menuHeight = 20;
    double twipsPerPixelX = 15, twipsPerPixelY = 15;

    int Show(const QString& text, int buttons, int icon, const QString& title) override;
    FileDialogAnswer Show(const FileDialogRequest& request) override;
    void HtmlHelp(const QString& helpFile, int command, long context) override;
    bool Open(const QString& path) override;
    void Clear() override;
    void SetText(const QString& text) override;
    QString GetText() override;
    void Beep() override;
    void Sleep(int milliseconds) override;
    bool SetIdlePriority() override;
    int WidthPixels() override { return widthPixels; }
    int HeightPixels() override { return heightPixels; }
    int UsableWidthPixels() override { return usableWidth; }
    int UsableHeightPixels() override { return usableHeight; }
    int MenuHeightPixels() override { return menuHeight; }
    double TwipsPerPixelX() override { return twipsPerPixelX; }
    double TwipsPerPixelY() override { return twipsPerPixelY; }
    void Set(int pointer) override;
    int Get() override { return pointer_; }
    void DoEvents() override;
    void End(int exitCode) override;
    void Popup(QMenu& menu, const QString& menuName) override;

private:
    void record(const QString& service, QStringList args);
    void unexpected(const QString& message);

    std::vector<Call> calls_;
    std::vector<MsgBoxCall> msgBoxes_;
    std::vector<FileDialogRequest> fileDialogs_;
    std::deque<int> msgBoxAnswers_;
    std::deque<FileDialogAnswer> fileAnswers_;
    std::deque<QString> popupChoices_;
    QString clipboard_;
    int pointer_ = 0;
    bool ended_ = false;
    int exitCode_ = 0;
    bool installed_ = false;
};

} // namespace veltro::forms

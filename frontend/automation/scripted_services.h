#pragma once

#include "platform/forms/services.h"

#include <QFile>
#include <QString>

#include <deque>
#include <functional>

namespace veltro::automation {

// The automation log: one line per event, UTF-8, LF, flushed at once so that a killed process leaves it
// whole.
class AutomationLog {
public:
    bool Open(const QString& path);
    void Write(const QString& line);

private:
    QFile file_;
};

// A text on one line of the log: line ends shown as \r and \n, backslashes doubled.
QString OneLine(const QString& text);
// vbOK .. vbNo by name, and back; 0 for an unknown name.
int AnswerCode(const QString& name);
QString AnswerName(int answer);

// The services a script answers in place of a person: message boxes and common dialogs from queues filled by
// the script's answer steps, help and shell-open calls only logged, pop-up menus answered by entry name.
// A dialog without a queued answer reports through `fail`, which ends the program.
class ScriptedServices final : public forms::MessageBoxService,
                               public forms::FileDialogService,
                               public forms::HelpService,
                               public forms::ShellService,
                               public forms::PopupMenuService {
public:
    ScriptedServices(AutomationLog& log, std::function<void(const QString&)> fail);
    ~ScriptedServices() override;
    ScriptedServices(const ScriptedServices&) = delete;
    ScriptedServices& operator=(const ScriptedServices&) = delete;

    // Puts them behind the seams again if something else took a seam.
    void Install();
    void Uninstall();

    void QueueMsgBox(int answer) { msgBoxes_.push_back(answer); }
    void QueueFile(const QString& path) { files_.push_back(path); }
    void QueueFileCancel() { files_.push_back(QString()); }
    void QueueColor(long color) { colors_.push_back(color); }
    void QueuePopup(const QString& itemName) { popups_.push_back(itemName); }
    // The text of the latest message box; null before the first.
    const QString& LastMessage() const { return lastMessage_; }

    int Show(const QString& text, int buttons, int icon, const QString& title) override;
    forms::FileDialogAnswer Show(const forms::FileDialogRequest& request) override;
    void HtmlHelp(const QString& helpFile, int command, long context) override;
    bool Open(const QString& path) override;
    void Popup(QMenu& menu, const QString& menuName) override;

private:
    AutomationLog& log_;
    std::function<void(const QString&)> fail_;
    std::deque<int> msgBoxes_;
    std::deque<QString> files_; // a null entry answers cancelled
    std::deque<long> colors_;
    std::deque<QString> popups_;
    QString lastMessage_;
};

} // namespace veltro::automation

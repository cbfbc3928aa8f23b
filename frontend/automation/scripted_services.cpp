/*
 * Answers the program's dialogs from a script and logs what they would have shown. Install puts
 * one ScriptedServices behind the forms layer's seams for message boxes, file dialogs, help, shell
 * and pop-up menus; Uninstall takes it out again. Message boxes, file dialogs, colour dialogs and
 * pop-up menus each have a queue, and a call takes the front entry. An empty queue is logged and
 * then reported through fail_. Help and shell calls need no answer and are only logged.
 */
#include "frontend/automation/scripted_services.h"

#include <QAction>
#include <QMenu>

#include <utility>

namespace veltro::automation {

bool AutomationLog::Open(const QString& path) {
    file_.setFileName(path);
    // Truncate drops what an earlier run left in the file.
    return file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void AutomationLog::Write(const QString& line) {
    // Lines written before a successful Open are dropped without an error.
    if (!file_.isOpen())
        return;
    file_.write(line.toUtf8() + '\n');
    // StartIfRequested can end the process with _Exit, which would not run the destructor that
    // closes the file, so a line must not wait in the buffer.
    file_.flush();
}

QString OneLine(const QString& text) {
    QString out = text;
    // Backslashes go first, or those added for line breaks would be doubled too. A line feed would
    // then look the same in the log as a backslash followed by n in the text.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return out;
}

namespace {

// Searched in both directions, by AnswerCode for the name and by AnswerName for the code, so names
// and codes must each be unique.
const struct {
    const char* name;
    int code;
} kAnswers[] = {{"vbOK", forms::vbOK},       {"vbCancel", forms::vbCancel}, {"vbAbort", forms::vbAbort},
                {"vbRetry", forms::vbRetry}, {"vbIgnore", forms::vbIgnore}, {"vbYes", forms::vbYes},
                {"vbNo", forms::vbNo}};

// The number of the button set is the index, which fixes the order of the names. A number outside
// 0 to 5 is logged as digits.
QString ButtonsName(int buttons) {
    static const char* const names[] = {"vbOKOnly",      "vbOKCancel", "vbAbortRetryIgnore",
                                        "vbYesNoCancel", "vbYesNo",    "vbRetryCancel"};
    return buttons >= 0 && buttons < 6 ? QString::fromLatin1(names[buttons]) : QString::number(buttons);
}

QString IconName(int icon) {
    switch (icon) {
    case 0:
        return QStringLiteral("none");
    case forms::vbCritical:
        return QStringLiteral("vbCritical");
    case forms::vbQuestion:
        return QStringLiteral("vbQuestion");
    case forms::vbExclamation:
        return QStringLiteral("vbExclamation");
    case forms::vbInformation:
        return QStringLiteral("vbInformation");
    default:
        return QString::number(icon);
    }
}

} // namespace

// Matching is case-sensitive, and 0 is returned for a name not in the table.
int AnswerCode(const QString& name) {
    for (const auto& a : kAnswers) {
        if (name == QLatin1String(a.name))
            return a.code;
    }
    return 0;
}

QString AnswerName(int answer) {
    for (const auto& a : kAnswers) {
        if (answer == a.code)
            return QString::fromLatin1(a.name);
    }
    return QString::number(answer);
}

ScriptedServices::ScriptedServices(AutomationLog& log, std::function<void(const QString&)> fail)
    : log_(log), fail_(std::move(fail)) {}

ScriptedServices::~ScriptedServices() {
    // Clears the seams that still refer to this object, so that none is left pointing at it once
    // it is destroyed.
    Uninstall();
}

void ScriptedServices::Install() {
    using namespace forms;
    // A seam that already holds this object is left alone, so calling Install again changes
    // nothing.
    if (&Seam<MessageBoxService>::Get() != this)
        Seam<MessageBoxService>::Set(this);
    if (&Seam<FileDialogService>::Get() != this)
        Seam<FileDialogService>::Set(this);
    if (&Seam<HelpService>::Get() != this)
        Seam<HelpService>::Set(this);
    if (&Seam<ShellService>::Get() != this)
        Seam<ShellService>::Set(this);
    if (&Seam<PopupMenuService>::Get() != this)
        Seam<PopupMenuService>::Set(this);
}

void ScriptedServices::Uninstall() {
    using namespace forms;
    // Only a seam still holding this object is reset; a service that someone else has put there
    // since stays in place.
    if (&Seam<MessageBoxService>::Get() == this)
        Seam<MessageBoxService>::Set(nullptr);
    if (&Seam<FileDialogService>::Get() == this)
        Seam<FileDialogService>::Set(nullptr);
    if (&Seam<HelpService>::Get() == this)
        Seam<HelpService>::Set(nullptr);
    if (&Seam<ShellService>::Get() == this)
        Seam<ShellService>::Set(nullptr);
    if (&Seam<PopupMenuService>::Get() == this)
        Seam<PopupMenuService>::Set(nullptr);
}

int ScriptedServices::Show(const QString& text, int buttons, int icon, const QString& title) {
    // Stored before the queue is looked at, so the text is kept even when no answer is waiting.
    lastMessage_ = text;
    // All four values go in through one arg call, so a %1 inside a title or message is not taken
    // for a place marker.
    const QString shown = QStringLiteral("msgbox title=\"%1\" icon=%2 buttons=%3 text=\"%4\"")
                              .arg(OneLine(title), IconName(icon), ButtonsName(buttons), OneLine(text));
    if (msgBoxes_.empty()) {
        log_.Write(shown + QStringLiteral(" -> (no answer queued)"));
        fail_(QStringLiteral("message box with no queued answer: \"%1\"").arg(OneLine(text)));
        // The caller needs a value in case fail_ returns.
        return forms::vbCancel;
    }
    const int answer = msgBoxes_.front();
    msgBoxes_.pop_front();
    log_.Write(shown + QStringLiteral(" -> ") + AnswerName(answer));
    // Checked after the answer is taken and logged, so the log shows which box received the
    // unsuitable answer ahead of the failure.
    if (!forms::ButtonsCanAnswer(buttons, answer))
        fail_(
            QStringLiteral("message box %1 cannot answer %2").arg(ButtonsName(buttons), AnswerName(answer)));
    return answer;
}

forms::FileDialogAnswer ScriptedServices::Show(const forms::FileDialogRequest& request) {
    static const char* const kinds[] = {"open", "save", "color"};
    // kinds is indexed by request.kind, so its order must follow that enumeration.
    const QString shown =
        QStringLiteral(
            "filedialog %1 title=\"%2\" filter=\"%3\" filterindex=%4 initdir=\"%5\" filename=\"%6\"")
            .arg(QString::fromLatin1(kinds[request.kind]), OneLine(request.DialogTitle),
                 OneLine(request.Filter))
            .arg(request.FilterIndex)
            .arg(OneLine(request.InitDir), OneLine(request.FileName));
    forms::FileDialogAnswer answer;
    // The requested filter index and colour are carried over, so a caller gets its own values back
    // where no queued answer replaces them.
    answer.FilterIndex = request.FilterIndex;
    answer.Color = request.Color;
    if (request.kind == forms::FileDialogRequest::ColorDialog) {
        if (colors_.empty()) {
            log_.Write(shown + QStringLiteral(" -> (no answer queued)"));
            fail_(QStringLiteral("colour dialog with no queued answer"));
            return answer;
        }
        answer.cancelled = false;
        answer.Color = colors_.front();
        colors_.pop_front();
        log_.Write(shown + QStringLiteral(" -> color %1").arg(answer.Color));
        return answer;
    }
    if (files_.empty()) {
        log_.Write(shown + QStringLiteral(" -> (no answer queued)"));
        fail_(QStringLiteral("file dialog with no queued answer: \"%1\"").arg(OneLine(request.DialogTitle)));
        return answer;
    }
    const QString file = files_.front();
    files_.pop_front();
    // A null string in the queue stands for a cancelled dialog. An empty string that is not null
    // counts as a chosen name.
    answer.cancelled = file.isNull();
    answer.FileName = file;
    log_.Write(shown + QStringLiteral(" -> ") + (answer.cancelled ? QStringLiteral("cancel") : file));
    return answer;
}

void ScriptedServices::HtmlHelp(const QString& helpFile, int command, long context) {
    log_.Write(
        QStringLiteral("help file=\"%1\" command=%2 context=%3").arg(helpFile).arg(command).arg(context));
}

bool ScriptedServices::Open(const QString& path) {
    log_.Write(QStringLiteral("shell open \"%1\"").arg(path));
    // Nothing is launched; reporting success lets the caller carry on as if it had been.
    return true;
}

void ScriptedServices::Popup(QMenu& menu, const QString& menuName) {
    // The menu's Click fires as it opens, as on the screen.
    emit menu.aboutToShow();
    if (popups_.empty()) {
        log_.Write(QStringLiteral("popup %1 -> (no answer queued)").arg(menuName));
        fail_(QStringLiteral("pop-up menu %1 with no queued answer").arg(menuName));
        return;
    }
    const QString choice = popups_.front();
    popups_.pop_front();
    log_.Write(QStringLiteral("popup %1 -> %2").arg(menuName, choice));
    // The menu closes unchosen, though its aboutToShow handlers have run and the queued answer is
    // used up.
    if (choice == QLatin1String("none"))
        return;
    // Looked up only after aboutToShow, whose handlers may add, hide or disable entries.
    // Triggering a disabled action would do nothing and leave no trace, so an entry that cannot be
    // chosen is reported as a failure.
    QAction* action = forms::FindMenuAction(menu, choice);
    if (!action || !action->isEnabled() || !action->isVisible()) {
        fail_(QStringLiteral("pop-up menu %1 has no usable entry %2").arg(menuName, choice));
        return;
    }
    action->trigger();
}

} // namespace veltro::automation

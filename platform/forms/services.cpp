/*
 * Supplies the Qt defaults of the services that the forms reach through Seam, and the free
 * functions that stand in front of them. A call such as MsgBox or Beep fetches its service from
 * Seam and forwards to it. The default objects are made on first use and live as long as the
 * process, so what they remember, such as the mouse pointer set last or the measured menu height,
 * is shared by all callers. The file dialog and the extension helpers read the same filter text:
 * labels and patterns in turn, separated by bars, with the filters counted from 1.
 */
#include "platform/forms/services.h"

#include "platform/forms/units.h"
#include "platform/forms/window_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QUrl>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace veltro::forms {

namespace {

// While this is empty, AppTitle answers with the application name known to Qt.
QString g_appTitle;

// Centred on the screen, as the program's windows are, whichever window it is shown over.
class ScreenCentredMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // The box takes its size from its text here, before the window manager sees the window.
        QMessageBox::showEvent(event);
        // The move must follow the base call, as the size is settled only there. A 400 by 200 box
        // on a 1920 by 1080 screen at the origin has its centre at 959, 539 and goes to 759, 439.
        if (const QScreen* s = screen())
            move(s->geometry().center() - QPoint(width() / 2, height() / 2));
    }
};

// Show blocks until the box is closed and returns the runtime's answer, not Qt's button value. It
// expects the button set and the icon already separated, as MsgBox does it.
class QtMessageBoxes final : public MessageBoxService {
public:
    int Show(const QString& text, int buttons, int icon, const QString& title) override {
        ScreenCentredMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(title);
        box.setText(text);
        switch (icon) {
        case vbCritical:
            box.setIcon(QMessageBox::Critical);
            break;
        case vbQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case vbExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case vbInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        struct Choice {
            QMessageBox::StandardButton button;
            int answer;
        };
        // One list serves both ways: it says which buttons to add, and afterwards which answer
        // belongs to the one pressed. A new button set needs an entry only here for the box to
        // work, and one in ButtonsCanAnswer to match.
        std::vector<Choice> choices;
        switch (buttons) {
        case vbOKCancel:
            choices = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
            break;
        case vbAbortRetryIgnore:
            choices = {{QMessageBox::Abort, vbAbort},
                       {QMessageBox::Retry, vbRetry},
                       {QMessageBox::Ignore, vbIgnore}};
            break;
        case vbYesNoCancel:
            choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
            break;
        case vbYesNo:
            choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
            break;
        case vbRetryCancel:
            choices = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
            break;
        // The plain OK set and every value without a case end here, so the box has at least one
        // button.
        default:
            choices = {{QMessageBox::Ok, vbOK}};
            break;
        }
        for (const auto& c : choices)
            box.addButton(c.button);
        // The box sizes itself to its text: a short text would leave the window manager no room for the
        // title.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
            // An empty item on a new last row, across all columns, holds the grid open to the
            // width of the title. The margins are taken off because the grid adds them itself: a
            // 300 pixel caption with margins of 10 on each side needs an item of 280.
            const QMargins margins = grid->contentsMargins();
            const int room = CaptionPixels(title, box.font()) - margins.left() - margins.right();
            grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
        }
        box.exec();
        const auto pressed = box.standardButton(box.clickedButton());
        for (const auto& c : choices) {
            if (c.button == pressed)
                return c.answer;
        }
        // Closed by the title bar: the runtime answers Cancel where there is one, else the only button.
        return buttons == vbYesNo ? vbNo : (choices.size() == 1 ? vbOK : vbCancel);
    }
};

// "Text files (*.txt)|*.txt|All files|*.*" becomes Qt's ";;"-separated list.
QStringList QtFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Stepping by pairs drops a last label that has no patterns, and an empty filter gives an
    // empty list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "Images|*.png;*.bmp" gives "Images (*.png *.bmp)". Both texts are filled in by one call,
        // so a "%2" inside a label is not taken for a place to fill.
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out;
}

} // namespace

// Only the first pattern of the chosen filter counts. With "Text|*.txt;*.log|All|*.*", filter 1
// gives "txt" and filter 2 gives an empty text, as "*.*" names no single extension.
QString FilterExtension(const QString& filter, int filterIndex) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Patterns sit at the odd places: filter 1 at 1, filter 2 at 3. The index is widened before it
    // is doubled, so a large one cannot overflow an int.
    const qsizetype at = 2 * qsizetype(filterIndex) - 1;
    if (filterIndex < 1 || at >= parts.size())
        return {};
    const QString first = parts[at].split(QLatin1Char(';')).front().trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return {};
    const QString extension = first.mid(2);
    if (extension.isEmpty() || extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?')))
        return {};
    return extension;
}

QString WithFilterExtension(const QString& fileName, const QString& filter, int filterIndex) {
    const QString extension = FilterExtension(filter, filterIndex);
    // The place of the last separator of either kind, or -1 without one; in both cases the file's
    // own name starts one further on.
    const qsizetype name =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    // Only a dot in the file's own name counts as an extension. With "txt", "/a.b/report" becomes
    // "/a.b/report.txt", while "report.old" and a path ending in a separator stay as they are.
    if (extension.isEmpty() || fileName.isEmpty() || name == fileName.size() - 1 ||
        fileName.indexOf(QLatin1Char('.'), name + 1) >= 0)
        return fileName;
    return fileName + QLatin1Char('.') + extension;
}

namespace {

class QtFileDialogs final : public FileDialogService {
public:
    // Only the ways out with a choice made clear the cancelled mark; the others return the answer
    // as it was constructed.
    FileDialogAnswer Show(const FileDialogRequest& r) override {
        FileDialogAnswer answer;
        if (r.kind == FileDialogRequest::ColorDialog) {
            const QColor c =
                QColorDialog::getColor(ColorFromLong(r.Color), QApplication::activeWindow(), r.DialogTitle);
            // Qt returns an invalid colour when the colour dialog is cancelled.
            if (c.isValid()) {
                answer.cancelled = false;
                answer.Color = LongFromColor(c);
            }
            return answer;
        }
        QFileDialog dialog(QApplication::activeWindow(), r.DialogTitle, r.InitDir);
        dialog.setAcceptMode(r.kind == FileDialogRequest::SaveDialog ? QFileDialog::AcceptSave
                                                                     : QFileDialog::AcceptOpen);
        // Saving may name a file that does not exist yet; opening must pick one that does.
        dialog.setFileMode(r.kind == FileDialogRequest::SaveDialog ? QFileDialog::AnyFile
                                                                   : QFileDialog::ExistingFile);
        const QStringList filters = QtFilters(r.Filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // The request counts filters from 1, the list from 0. An index outside the list leaves
            // the selection to the dialog.
            if (r.FilterIndex >= 1 && r.FilterIndex <= filters.size())
                dialog.selectNameFilter(filters[r.FilterIndex - 1]);
        }
        if (r.kind == FileDialogRequest::SaveDialog) {
            // A name typed without an extension gets the chosen filter's, before the dialog asks whether
            // to replace a file of that name.
            dialog.setDefaultSuffix(FilterExtension(r.Filter, r.FilterIndex));
            // Keeps the suffix in step when the user picks another filter. A filter not in the
            // list is found at -1, which becomes index 0, and FilterExtension answers that with no
            // extension. The request may be captured by reference because the dialog, and the
            // connection with it, ends before Show returns.
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &r, filters] {
                const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
                dialog.setDefaultSuffix(FilterExtension(r.Filter, index));
            });
        }
        if (!r.FileName.isEmpty())
            dialog.selectFile(r.FileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return answer;
        answer.cancelled = false;
        answer.FileName = dialog.selectedFiles().front();
        // Counted from 1 again, so 0 says that the selected filter is not one of the request's, as
        // when the request had none.
        answer.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return answer;
    }
};

class QtShell final : public ShellService {
public:
    bool Open(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

// The help file is opened by the desktop's viewer; the context cannot be passed on to it.
class QtHelp final : public HelpService {
public:
    void HtmlHelp(const QString& helpFile, int, long) override {
        QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile));
    }
};

class QtClipboard final : public ClipboardService {
public:
    void Clear() override { QApplication::clipboard()->clear(); }
    void SetText(const QString& text) override { QApplication::clipboard()->setText(text); }
    QString GetText() override { return QApplication::clipboard()->text(); }
};

class QtBeep final : public BeepService {
public:
    void Beep() override { QApplication::beep(); }
};

class QtSleep final : public SleepService {
public:
    void Sleep(int milliseconds) override {
        // Zero and negative times return at once: cast to unsigned, a negative one would become an
        // enormous wait. The calling thread is blocked meanwhile, so on the main thread no events
        // are handled until it ends.
        if (milliseconds > 0)
            QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
};

class QtPriority final : public PriorityService {
public:
    // Process 0 means the calling one, and 19 is the weakest priority there is.
    bool SetIdlePriority() override { return setpriority(PRIO_PROCESS, 0, 19) == 0; }
};

// Measures the primary screen, asked for anew at each call. Without one the answers are those of a
// 1024 by 768 screen at 96 dots per inch.
class QtScreen final : public ScreenService {
public:
    int WidthPixels() override { return screen() ? screen()->geometry().width() : 1024; }
    int HeightPixels() override { return screen() ? screen()->geometry().height() : 768; }
    int UsableWidthPixels() override { return screen() ? screen()->availableGeometry().width() : 1024; }
    // The inside of a maximised window: the work area less a title bar.
    int UsableHeightPixels() override {
        // With a work area 1040 pixels high and a title bar of 30, the answer is 1010.
        const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        return screen() ? screen()->availableGeometry().height() - titleBar : 768;
    }
    int MenuHeightPixels() override {
        // Measured once, on a throwaway bar with one entry, since the height comes from the style
        // and font of a bar that has something on it. 0 marks it as not measured yet; a later
        // change of style does not alter the kept value.
        if (menuHeight_ == 0) {
            QMenuBar bar;
            bar.addMenu(QStringLiteral("&File"));
            menuHeight_ = bar.sizeHint().height();
        }
        return menuHeight_;
    }
    // An inch has 1440 twips: 96 dots per inch give 15 twips a pixel, and 120 give 12.
    double TwipsPerPixelX() override { return screen() ? 1440.0 / screen()->logicalDotsPerInchX() : 15.0; }
    double TwipsPerPixelY() override { return screen() ? 1440.0 / screen()->logicalDotsPerInchY() : 15.0; }

private:
    static QScreen* screen() { return QGuiApplication::primaryScreen(); }
    int menuHeight_ = 0;
};

// Qt stacks override cursors, and this class keeps at most one of its own on that stack. The
// invariant is that one is there exactly while pointer_ is not vbDefault.
class QtMousePointer final : public MousePointerService {
public:
    void Set(int pointer) override {
        // Without this, setting the same pointer again would swap the cursor for an equal one.
        if (pointer == pointer_)
            return;
        // The earlier cursor comes off before the next goes on, so going from vbHourglass back to
        // vbDefault takes one restore, however many pointers were set between.
        if (pointer_ != vbDefault)
            QApplication::restoreOverrideCursor();
        pointer_ = pointer;
        // Pointers other than the hourglass and the default are all shown as an arrow; Get still
        // returns the value that was set.
        if (pointer == vbHourglass)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (pointer != vbDefault)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    int Get() override { return pointer_; }

private:
    int pointer_ = vbDefault;
};

class QtEventPump final : public EventPumpService {
public:
    // Handlers of waiting events run inside this call, so a caller's state may have changed when
    // it returns, and the caller itself may be entered again.
    void DoEvents() override { QCoreApplication::processEvents(); }
};

// Like the runtime's End: the program stops here. Files are written atomically, so nothing is left half
// written; open C streams are flushed first.
class QtProgramEnd final : public ProgramEndService {
public:
    void End(int exitCode) override {
        // _Exit runs no destructors and no exit handlers and does not promise to flush C streams,
        // so they are flushed by hand. Anything else that must happen at the end has to be done
        // before End is called.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
};

class QtPopupMenu final : public PopupMenuService {
public:
    // Blocks until the menu closes. The name passed along plays no part in this default.
    void Popup(QMenu& menu, const QString&) override { menu.exec(QCursor::pos()); }
};

} // namespace

// Defines the Default of one service as a static made on its first call. The uses stand outside
// the unnamed namespace because a specialisation of Seam has to be declared in a namespace that
// encloses the template.
#define VELTRO_FORMS_DEFAULT(Service, Impl)                                                                  \
    template <> Service& Seam<Service>::Default() {                                                          \
        static Impl impl;                                                                                    \
        return impl;                                                                                         \
    }
VELTRO_FORMS_DEFAULT(MessageBoxService, QtMessageBoxes)
VELTRO_FORMS_DEFAULT(FileDialogService, QtFileDialogs)
VELTRO_FORMS_DEFAULT(HelpService, QtHelp)
VELTRO_FORMS_DEFAULT(ShellService, QtShell)
VELTRO_FORMS_DEFAULT(ClipboardService, QtClipboard)
VELTRO_FORMS_DEFAULT(BeepService, QtBeep)
VELTRO_FORMS_DEFAULT(SleepService, QtSleep)
VELTRO_FORMS_DEFAULT(PriorityService, QtPriority)
VELTRO_FORMS_DEFAULT(ScreenService, QtScreen)
VELTRO_FORMS_DEFAULT(MousePointerService, QtMousePointer)
VELTRO_FORMS_DEFAULT(EventPumpService, QtEventPump)
VELTRO_FORMS_DEFAULT(ProgramEndService, QtProgramEnd)
VELTRO_FORMS_DEFAULT(PopupMenuService, QtPopupMenu)
#undef VELTRO_FORMS_DEFAULT

bool ButtonsCanAnswer(int buttons, int answer) {
    // The cases mirror the answers listed in QtMessageBoxes::Show, and the two must change
    // together.
    switch (buttons) {
    case vbOKOnly:
        return answer == vbOK;
    case vbOKCancel:
        return answer == vbOK || answer == vbCancel;
    case vbAbortRetryIgnore:
        return answer == vbAbort || answer == vbRetry || answer == vbIgnore;
    case vbYesNoCancel:
        return answer == vbYes || answer == vbNo || answer == vbCancel;
    case vbYesNo:
        return answer == vbYes || answer == vbNo;
    case vbRetryCancel:
        return answer == vbRetry || answer == vbCancel;
    // A set without a case accepts no answer, not even vbOK.
    default:
        return false;
    }
}

// Searches depth first, in menu order, and the first match wins. An entry is compared before its
// submenu is entered, so an entry that opens a submenu can be found by its own name.
QAction* FindMenuAction(QMenu& menu, const QString& name) {
    for (QAction* a : menu.actions()) {
        if (a->objectName() == name)
            return a;
        if (a->menu()) {
            if (QAction* found = FindMenuAction(*a->menu(), name))
                return found;
        }
    }
    return nullptr;
}

int MsgBox(const QString& text, int buttonsAndIcon, const QString& title) {
    // The two masks do not overlap: 0x24 splits into buttons 4 and icon 0x20. Bits outside both
    // are dropped, so 0x124 gives the same pair.
    const int buttons = buttonsAndIcon & 0x7;
    const int icon = buttonsAndIcon & 0x70;
    // An empty title is replaced before the service is called, so the service gets the
    // application's title instead.
    return Seam<MessageBoxService>::Get().Show(text, buttons, icon, title.isEmpty() ? AppTitle() : title);
}

// Sizes are in pixels and come from the screen service; an index not listed answers 0.
int GetSystemMetrics(int index) {
    auto& s = Screen();
    switch (index) {
    case 0:
        return s.WidthPixels();
    case 1:
        return s.HeightPixels();
    case 15:
        return s.MenuHeightPixels();
    case 16:
        return s.UsableWidthPixels();
    case 17:
        return s.UsableHeightPixels();
    default:
        return 0;
    }
}

ScreenService& Screen() {
    return Seam<ScreenService>::Get();
}
ClipboardService& Clipboard() {
    return Seam<ClipboardService>::Get();
}
void HtmlHelp(const QString& helpFile, int command, long context) {
    // All three values reach the service, though the default one uses only the file.
    Seam<HelpService>::Get().HtmlHelp(helpFile, command, context);
}
bool ShellOpen(const QString& path) {
    return Seam<ShellService>::Get().Open(path);
}
void Beep() {
    Seam<BeepService>::Get().Beep();
}
void Sleep(int milliseconds) {
    Seam<SleepService>::Get().Sleep(milliseconds);
}
bool SetIdlePriority() {
    return Seam<PriorityService>::Get().SetIdlePriority();
}
void SetScreenMousePointer(int pointer) {
    Seam<MousePointerService>::Get().Set(pointer);
}
int ScreenMousePointer() {
    return Seam<MousePointerService>::Get().Get();
}
void DoEvents() {
    Seam<EventPumpService>::Get().DoEvents();
}
void End(int exitCode) {
    // With the default service this call does not return.
    Seam<ProgramEndService>::Get().End(exitCode);
}

QString AppTitle() {
    // Looked up at each call, so a title set later holds from the next message box on, and setting
    // an empty one brings the application name back.
    return g_appTitle.isEmpty() ? QCoreApplication::applicationName() : g_appTitle;
}
void SetAppTitle(const QString& title) {
    g_appTitle = title;
}

} // namespace veltro::forms

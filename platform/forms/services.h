#pragma once

#include "platform/forms/vb_constants.h"

#include <QString>

class QAction;
class QMenu;

namespace veltro::forms {

// The desktop services window code uses. Each sits behind a seam of its own: the Qt implementation serves
// by default, and a test installs a fake (fake_services.h) that records the calls and answers from a queue.

// Message boxes. `buttons` is one of vbOKOnly .. vbRetryCancel, `icon` one of 0, vbCritical .. vbInformation;
// returns the answer (vbOK .. vbNo).
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual int Show(const QString& text, int buttons, int icon, const QString& title) = 0;
};

// What a common dialog asks for and what it gets back.
struct FileDialogRequest {
    enum Kind { OpenDialog, SaveDialog, ColorDialog } kind = OpenDialog;
    QString DialogTitle;
    QString Filter; // "description|pattern|description|pattern..."
    int FilterIndex = 1;
    QString InitDir;
    QString FileName;
    long Color = 0;
};
struct FileDialogAnswer {
    bool cancelled = true;
    QString FileName;
    int FilterIndex = 1;
    long Color = 0;
};
class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    virtual FileDialogAnswer Show(const FileDialogRequest& request) = 0;
};
// The extension that the filter numbered `filterIndex` (from 1) names by its first pattern ("cfg" for
// "*.cfg"); empty for "*.*", a pattern with a wildcard in its extension, or no such filter.
QString FilterExtension(const QString& filter, int filterIndex);
// A name typed into a save dialog, with the extension of its filter added when the name has none.
QString WithFilterExtension(const QString& fileName, const QString& filter, int filterIndex);

// Help files: `command` is HH_HELP_CONTEXT with a context number, or HH_DISPLAY_TOC for the contents.
class HelpService {
public:
    virtual ~HelpService() = default;
    virtual void HtmlHelp(const QString& helpFile, int command, long context) = 0;
};

// Opens a file with the desktop's program for it. The path is one argument, never a command line.
// Returns false when nothing could open it.
class ShellService {
public:
    virtual ~ShellService() = default;
    virtual bool Open(const QString& path) = 0;
};

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void Clear() = 0;
    virtual void SetText(const QString& text) = 0;
    virtual QString GetText() = 0;
};

class BeepService {
public:
    virtual ~BeepService() = default;
    virtual void Beep() = 0;
};

class SleepService {
public:
    virtual ~SleepService() = default;
    virtual void Sleep(int milliseconds) = 0;
};

// Lowers the priority of this process to idle (not restored later). Returns false when refused.
class PriorityService {
public:
    virtual ~PriorityService() = default;
    virtual bool SetIdlePriority() = 0;
};

// The primary screen, in pixels, and its twips per pixel.
class ScreenService {
public:
    virtual ~ScreenService() = default;
    virtual int WidthPixels() = 0;
    virtual int HeightPixels() = 0;
    virtual int UsableWidthPixels() = 0;  // GetSystemMetrics(16)
    virtual int UsableHeightPixels() = 0; // GetSystemMetrics(17)
    virtual int MenuHeightPixels() = 0;   // GetSystemMetrics(15)
    virtual double TwipsPerPixelX() = 0;
    virtual double TwipsPerPixelY() = 0;
    // Screen.Width and Screen.Height, in twips.
    double Width() { return WidthPixels() * TwipsPerPixelX(); }
    double Height() { return HeightPixels() * TwipsPerPixelY(); }
};
// GetSystemMetrics for the indexes the windows use (15, 16, 17, 0 and 1); 0 for any other.
int GetSystemMetrics(int index);

// The application-wide mouse pointer (Screen.MousePointer): vbHourglass or vbDefault.
class MousePointerService {
public:
    virtual ~MousePointerService() = default;
    virtual void Set(int pointer) = 0;
    virtual int Get() = 0;
};

// DoEvents: runs the pending events of the application.
class EventPumpService {
public:
    virtual ~EventPumpService() = default;
    virtual void DoEvents() = 0;
};

// Ends the program with an exit code. The Qt implementation does not return.
class ProgramEndService {
public:
    virtual ~ProgramEndService() = default;
    virtual void End(int exitCode) = 0;
};

// Shows a pop-up menu at the mouse pointer and returns when it closes (after the chosen entry's Click ran).
class PopupMenuService {
public:
    virtual ~PopupMenuService() = default;
    virtual void Popup(QMenu& menu, const QString& menuName) = 0;
};

// One seam: the implementation in use, the Qt one unless a test installed another.
template <class Service> class Seam {
public:
    static Service& Get() { return override_ ? *override_ : Default(); }
    // Installs `service` (not owned; it must outlive its use); nullptr restores the Qt implementation.
    static void Set(Service* service) { override_ = service; }

private:
    static Service& Default();
    static inline Service* override_ = nullptr;
};

// The Qt implementations, defined in services.cpp.
template <> MessageBoxService& Seam<MessageBoxService>::Default();
template <> FileDialogService& Seam<FileDialogService>::Default();
template <> HelpService& Seam<HelpService>::Default();
template <> ShellService& Seam<ShellService>::Default();
template <> ClipboardService& Seam<ClipboardService>::Default();
template <> BeepService& Seam<BeepService>::Default();
template <> SleepService& Seam<SleepService>::Default();
template <> PriorityService& Seam<PriorityService>::Default();
template <> ScreenService& Seam<ScreenService>::Default();
template <> MousePointerService& Seam<MousePointerService>::Default();
template <> EventPumpService& Seam<EventPumpService>::Default();
template <> ProgramEndService& Seam<ProgramEndService>::Default();
template <> PopupMenuService& Seam<PopupMenuService>::Default();

// The calls window code makes, under the runtime's names.
// `buttonsAndIcon` is a button set plus an icon (vbYesNo + vbQuestion); the default buttons bits are ignored.
int MsgBox(const QString& text, int buttonsAndIcon = vbOKOnly, const QString& title = QString());
ScreenService& Screen();
ClipboardService& Clipboard();
void HtmlHelp(const QString& helpFile, int command, long context);
bool ShellOpen(const QString& path);
void Beep();
void Sleep(int milliseconds);
bool SetIdlePriority();
void SetScreenMousePointer(int pointer);
int ScreenMousePointer();
void DoEvents();
void End(int exitCode);

// Whether a message box with that button set (vbOKOnly .. vbRetryCancel) can give that answer.
bool ButtonsCanAnswer(int buttons, int answer);
// The entry of a menu or of its submenus with that name (a menu item's Name), or nullptr.
QAction* FindMenuAction(QMenu& menu, const QString& name);

// The title message boxes carry when the caller gives none.
QString AppTitle();
void SetAppTitle(const QString& title);

} // namespace veltro::forms

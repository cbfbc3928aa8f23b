#pragma once

// The texts of messages are made from stored bytes by DisplayText, which callers reach through here too.
#include "frontend/core/display_text.h"

#include <QString>

// The seam through which the front end's logic shows message boxes. The forms layer installs the real
// implementation at start-up; tests install a recording fake. Nothing in core shows a window itself.
namespace veltro {

// The application title that message boxes show.
inline constexpr const char* kAppTitle = "Veltro";
// What a command says when it comes while a run is in progress and would change what the run's
// configuration window shows (or hand the engine other settings).
inline constexpr const char* kRunInProgress = "Another run is in progress. Please wait until it has ended.";

// Button sets and icons of a message box, with the runtime's values.
enum class MsgBoxButtons { OKOnly = 0, OKCancel = 1, YesNoCancel = 3, YesNo = 4 };
enum class MsgBoxIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
// The button the user chose.
enum class MsgBoxResult { OK = 1, Cancel = 2, Yes = 6, No = 7 };

// Shows message boxes. Implementations decide how; they must return one of the buttons of the set.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MsgBoxResult MsgBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                                const QString& title) = 0;
};

// Installs `dialogs` for the whole process (not owned; it must outlive its use) and returns the one it
// replaces (nullptr for the default). nullptr restores the default, which writes the message to standard
// error and answers with the set's first button.
Dialogs* SetDialogs(Dialogs* dialogs);
// The installed implementation, or the default.
Dialogs& CurrentDialogs();

// Shows a message box through the installed implementation, with the application title by default.
MsgBoxResult MsgBox(const QString& text, MsgBoxButtons buttons = MsgBoxButtons::OKOnly,
                    MsgBoxIcon icon = MsgBoxIcon::None,
                    const QString& title = QString::fromLatin1(kAppTitle));

} // namespace veltro

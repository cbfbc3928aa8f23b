/*
 * Sends message boxes to the implementation installed with SetDialogs, or to one that writes to
 * standard error while none is installed. The free MsgBox looks up its target on each call, so a
 * swap takes effect with the next message.
 */
#include "frontend/core/dialogs.h"

#include <cstdio>

namespace veltro {

namespace {

class StderrDialogs : public Dialogs {
public:
    MsgBoxResult MsgBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon,
                        const QString& title) override {
        std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
        switch (buttons) {
        case MsgBoxButtons::OKOnly:
        case MsgBoxButtons::OKCancel:
            return MsgBoxResult::OK;
        case MsgBoxButtons::YesNo:
        case MsgBoxButtons::YesNoCancel:
            return MsgBoxResult::Yes;
        }
        return MsgBoxResult::OK;
    }
};

Dialogs* gInstalled = nullptr;

} // namespace

Dialogs* SetDialogs(Dialogs* dialogs) {
    Dialogs* previous = gInstalled;
    gInstalled = dialogs;
    return previous;
}

Dialogs& CurrentDialogs() {
    // Built on first use and kept until the process exits, so the returned reference stays valid.
    static StderrDialogs fallback;
    return gInstalled ? *gInstalled : fallback;
}

MsgBoxResult MsgBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon, const QString& title) {
    return CurrentDialogs().MsgBox(text, buttons, icon, title);
}

} // namespace veltro

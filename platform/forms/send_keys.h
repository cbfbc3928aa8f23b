#pragma once

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace veltro::forms {

// Sends keystrokes to the control with the focus (or to `target`), as if typed: plain characters, "~" for
// Enter, "{NAME}" for a named key (ENTER, TAB, ESC, BS, DEL, INS, HOME, END, PGUP, PGDN, UP, DOWN, LEFT,
// RIGHT, F1..F12, and "{{}" style braces for the characters +^%~(){}[]), and the prefixes "+" Shift, "^"
// Ctrl, "%" Alt for the key that follows. Beyond the runtime's names, KEYPADENTER is the keypad's Enter, for
// the tests and the automation. With `wait`, the keys are processed before SendKeys returns; otherwise they
// are queued. Returns false for a text it cannot read (nothing is sent then).
bool SendKeys(const QString& keys, bool wait = false, QWidget* target = nullptr);

// One key of such a text: its key code (Qt::Key), the modifiers held and the text it types.
struct KeyStroke {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
// The keys a SendKeys text names, in order; none for a text it cannot read.
std::optional<std::vector<KeyStroke>> ParseKeys(const QString& keys);

} // namespace veltro::forms

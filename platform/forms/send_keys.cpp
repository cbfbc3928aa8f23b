/*
 * Turns a key text into a list of KeyStroke values and delivers each as a press and a release to
 * one widget. The whole text is parsed before the first event goes out, so an unreadable part
 * anywhere means that nothing is sent. The receiving widget is settled once, so a key that moves
 * the focus does not redirect the keys after it.
 */
#include "platform/forms/send_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <vector>

namespace veltro::forms {

namespace {

// Names match in either case; 0 means an unknown name, on which Parse gives up.
int NamedKey(const QString& name) {
    static const struct {
        const char* name;
        int key;
    } kKeys[] = {
        {"ENTER", Qt::Key_Return},  {"TAB", Qt::Key_Tab},       {"ESC", Qt::Key_Escape},
        {"ESCAPE", Qt::Key_Escape}, {"BS", Qt::Key_Backspace},  {"BACKSPACE", Qt::Key_Backspace},
        {"DEL", Qt::Key_Delete},    {"DELETE", Qt::Key_Delete}, {"INS", Qt::Key_Insert},
        {"INSERT", Qt::Key_Insert}, {"HOME", Qt::Key_Home},     {"END", Qt::Key_End},
        {"PGUP", Qt::Key_PageUp},   {"PGDN", Qt::Key_PageDown}, {"UP", Qt::Key_Up},
        {"DOWN", Qt::Key_Down},     {"LEFT", Qt::Key_Left},     {"RIGHT", Qt::Key_Right},
    };
    const QString upper = name.toUpper();
    for (const auto& k : kKeys) {
        if (upper == QLatin1String(k.name))
            return k.key;
    }
    // Not the runtime's: the keypad's Enter, which the keys of a test or a script may need apart from Enter.
    if (upper == QLatin1String("KEYPADENTER"))
        return Qt::Key_Enter;
    // "F5" gives Qt::Key_F1 + 4; "F0" and "F13" are out of range and end as unknown.
    if (upper.size() >= 2 && upper[0] == QLatin1Char('F')) {
        bool ok = false;
        const int n = upper.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12)
            return Qt::Key_F1 + n - 1;
    }
    return 0;
}

QString KeyText(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    default:
        return QString();
    }
}

bool Parse(const QString& keys, std::vector<KeyStroke>& out) {
    // Prefixes add up and hold for the next key only: "^+ab" is A with Ctrl and Shift, then a
    // plain b. A prefix with no key after it is dropped, and the text still counts as readable.
    Qt::KeyboardModifiers pending;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        if (c == QLatin1Char('+')) {
            pending |= Qt::ShiftModifier;
            continue;
        }
        if (c == QLatin1Char('^')) {
            pending |= Qt::ControlModifier;
            continue;
        }
        if (c == QLatin1Char('%')) {
            pending |= Qt::AltModifier;
            continue;
        }
        KeyStroke s{0, pending, QString()};
        pending = {};
        if (c == QLatin1Char('~')) {
            s.key = Qt::Key_Return;
            s.text = KeyText(s.key);
        } else if (c == QLatin1Char('{')) {
            // "{}}" names the closing brace itself.
            const qsizetype close = keys.indexOf(QLatin1Char('}'), i + 2);
            if (close < 0)
                return false;
            // For "{TAB}" at i = 0 the brace is found at 4, and the three characters from 1 are
            // the name. For "{}}" the search starts at 2, past the first closing brace, so the
            // name is "}".
            const QString name = keys.mid(i + 1, close - i - 1);
            // The loop's own step then moves past the closing brace.
            i = close;
            if (name.size() == 1) {
                s.key = name[0].toUpper().unicode();
                s.text = name;
            } else {
                s.key = NamedKey(name);
                if (s.key == 0)
                    return false;
                s.text = KeyText(s.key);
                if (s.key == Qt::Key_Enter)
                    s.modifiers |= Qt::KeypadModifier;
            }
        } else {
            // The key code is the capital's either way; only the text tells "a" from "+a".
            s.key = c.toUpper().unicode();
            s.text = (s.modifiers & Qt::ShiftModifier) ? QString(c.toUpper()) : QString(c);
        }
        out.push_back(s);
    }
    return true;
}

} // namespace

std::optional<std::vector<KeyStroke>> ParseKeys(const QString& keys) {
    std::vector<KeyStroke> strokes;
    if (!Parse(keys, strokes))
        return std::nullopt;
    return strokes;
}

bool SendKeys(const QString& keys, bool wait, QWidget* target) {
    const std::optional<std::vector<KeyStroke>> strokes = ParseKeys(keys);
    if (!strokes)
        return false;
    QWidget* to = target ? target : QApplication::focusWidget();
    // With nobody to receive the keys they are dropped, and the answer is still true: false is
    // kept for an unreadable text.
    if (!to)
        return true;
    for (const KeyStroke& s : *strokes) {
        if (wait) {
            QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers, s.text);
            QApplication::sendEvent(to, &press);
            QKeyEvent release(QEvent::KeyRelease, s.key, s.modifiers, s.text);
            QApplication::sendEvent(to, &release);
        } else {
            // The event queue takes ownership of posted events and deletes them after delivery, so
            // they are made on the heap, unlike the ones sent directly above.
            QApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, s.key, s.modifiers, s.text));
            QApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, s.key, s.modifiers, s.text));
        }
    }
    return true;
}

} // namespace veltro::forms

#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace veltro::forms {

// Types `text` into `target` key by key, as a keyboard that has a key for each character does: ASCII as
// QTest::keyClick types it, any other character (é, É, €, ’) as the key event of the key that types it, its
// text the character itself (QTest's ASCII key table has no key for it). For the automation and the tests:
// the caller links QtTest.
inline void TypeKeys(QWidget* target, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.unicode() < 0x80) {
            QTest::keyClick(target, ch.toLatin1());
            continue;
        }
        QString typed(ch);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            typed += text[++i];
        const auto key = static_cast<Qt::Key>(QChar::toUpper(typed.toUcs4().value(0)));
        QTest::sendKeyEvent(QTest::Click, target, key, typed, Qt::NoModifier);
    }
}

} // namespace veltro::forms

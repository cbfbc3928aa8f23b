#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace veltro::forms::testing {

// Collects what Qt says (its warnings among it) while it lives, and passes each message on as before.
class QtMessages {
public:
    QtMessages() {
        texts().clear();
        previous() = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                texts() << text;
                if (previous())
                    previous()(type, context, text);
            });
    }
    ~QtMessages() { qInstallMessageHandler(previous()); }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    // The messages so far that hold `part`.
    QStringList containing(const QString& part) const { return texts().filter(part); }

private:
    static QStringList& texts() {
        static QStringList collected;
        return collected;
    }
    static QtMessageHandler& previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};

} // namespace veltro::forms::testing

#include "frontend/core/dialogs.h"

#include "platform/text/secret_text.h"

#include <QStringDecoder>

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
    static StderrDialogs fallback;
    return gInstalled ? *gInstalled : fallback;
}

MsgBoxResult MsgBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon, const QString& title) {
    return CurrentDialogs().MsgBox(text, buttons, icon, title);
}

QString DisplayText(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString DataSourceText(std::string_view dataSource, std::string_view password) {
    return DisplayText(text::WithoutPassword(dataSource, password));
}

std::string DataSourceOfBox(const QString& shown, const std::string& stored, std::string_view password) {
    // Only a masked box stands for the stored text: any other is taken as typed, with its conversion.
    const QString masked = DataSourceText(stored, password);
    if (shown == masked && masked != DisplayText(stored)) {
        return stored;
    }
    return shown.toUtf8().toStdString();
}

} // namespace veltro

#include "frontend/core/display_text.h"

#include <QStringDecoder>

#include <utility>

namespace veltro {

QString DisplayText(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::vector<DisplayedChar> DisplayedChars(std::string_view bytes) {
    std::vector<DisplayedChar> chars;
    const QString whole = DisplayText(bytes);
    if (whole == QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))) {
        // Latin-1 (or ASCII, where the two agree): a character a byte.
        for (size_t i = 0; i < bytes.size(); ++i) {
            chars.push_back({whole.mid(static_cast<qsizetype>(i), 1), i, i + 1});
        }
        return chars;
    }
    // UTF-8: the decoder itself says where each character ends, fed a byte at a time.
    QStringDecoder utf8(QStringDecoder::Utf8);
    size_t begin = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        QString shown = utf8.decode(QByteArrayView(bytes.data() + i, 1));
        if (!shown.isEmpty()) {
            chars.push_back({std::move(shown), begin, i + 1});
            begin = i + 1;
        }
    }
    return chars;
}

} // namespace veltro

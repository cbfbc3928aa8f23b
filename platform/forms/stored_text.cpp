#include "platform/forms/stored_text.h"

#include <QStringDecoder>

#include <utility>

namespace veltro {
namespace {

// What the Western Windows code page shows for 0x80-0x9F; its five undefined bytes keep their own number.
constexpr char16_t kWindows80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QChar WesternChar(unsigned char byte) {
    return QChar(byte >= 0x80 && byte < 0xA0 ? kWindows80[byte - 0x80] : char16_t(byte));
}

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The UTF-8 decoding of the bytes; false when they are no valid UTF-8.
bool DecodeUtf8(std::string_view bytes, QString* text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !utf8.hasError();
}

} // namespace

QString DisplayText(std::string_view bytes) {
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text;
    if (DecodeUtf8(bytes, &text))
        return text;
    text.resize(static_cast<qsizetype>(bytes.size()));
    QChar* out = text.data();
    for (const char c : bytes)
        *out++ = WesternChar(static_cast<unsigned char>(c));
    return text;
}

std::string TypedBytes(const QString& text) {
    return text.toStdString();
}

std::vector<DisplayedChar> DisplayedChars(std::string_view bytes) {
    std::vector<DisplayedChar> chars;
    QString whole;
    if (IsAscii(bytes) || !DecodeUtf8(bytes, &whole)) {
        // A character a byte.
        for (size_t i = 0; i < bytes.size(); ++i)
            chars.push_back({QString(WesternChar(static_cast<unsigned char>(bytes[i]))), i, i + 1});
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

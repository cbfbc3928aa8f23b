#include "platform/forms/stored_text.h"

#include "platform/text/shown_text.h"

namespace veltro {
namespace {

// The text of `codes`, every one kept: QString::fromUcs4 would drop a U+FEFF in front, which shows nothing
// but is a character of the text.
QString CharsText(const char32_t* codes, size_t size) {
    QString text;
    text.reserve(static_cast<qsizetype>(size));
    for (size_t i = 0; i < size; ++i) {
        const char32_t code = codes[i];
        if (QChar::requiresSurrogates(code)) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(static_cast<char16_t>(code));
        }
    }
    return text;
}

QString CharText(char32_t code) {
    return QString::fromUcs4(&code, 1);
}

} // namespace

QString DisplayText(std::string_view bytes) {
    if (text::IsAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::u32string shown = text::ShownText(bytes);
    return CharsText(shown.data(), shown.size());
}

std::string TypedBytes(const QString& text) {
    return text.toStdString();
}

std::vector<DisplayedChar> DisplayedChars(std::string_view bytes) {
    std::vector<DisplayedChar> chars;
    for (const text::ShownChar& c : text::ShownChars(bytes))
        chars.push_back({CharText(c.code), c.begin, c.end});
    return chars;
}

} // namespace veltro

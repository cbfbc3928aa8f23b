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

// Whether any of the `size` units is no Latin-1 character that stands for its own byte in the Western Windows
// code page: one of Windows' letters at 0x80-0x9F, or one beyond 0xFF. Branchless, so that it is vectorised.
bool BeyondLatin1(const char16_t* units, qsizetype size) {
    unsigned beyond = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned c = units[i];
        beyond |= static_cast<unsigned>(c - 0x80U < 0x20U) | static_cast<unsigned>(c > 0xFFU);
    }
    return beyond != 0;
}

// `text` appended to `bytes` as UTF-8, ASCII a unit at a time.
void AppendUtf8(std::string& bytes, QStringView text) {
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(text.size()));
    char* out = bytes.data() + at;
    const char16_t* units = text.utf16();
    qsizetype ascii = 0;
    for (; ascii < text.size() && units[ascii] < 0x80; ++ascii) {
        out[ascii] = static_cast<char>(units[ascii]);
    }
    if (ascii < text.size()) {
        bytes.resize(at + static_cast<size_t>(ascii));
        const QByteArray rest = text.mid(ascii).toUtf8();
        bytes.append(rest.constData(), static_cast<size_t>(rest.size()));
    }
}

} // namespace

QString DisplayText(std::string_view bytes) {
    if (text::IsAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::u32string shown = text::ShownText(bytes);
    return CharsText(shown.data(), shown.size());
}

ShownEncoding ShownEncodingOf(std::string_view bytes) {
    return text::IsUtf8(bytes) ? ShownEncoding::Utf8 : ShownEncoding::Windows1252;
}

qsizetype FirstUnstorable(QStringView text, ShownEncoding encoding) {
    const char16_t* units = text.utf16();
    if (encoding == ShownEncoding::Utf8 || !BeyondLatin1(units, text.size()))
        return -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (static_cast<char16_t>(units[i] - 0x80) >= 0x20 && units[i] <= 0xFF)
            continue;
        char32_t code = units[i];
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && QChar::isLowSurrogate(units[i + 1]))
            code = QChar::surrogateToUcs4(units[i], units[i + 1]);
        if (!text::Windows1252Byte(code))
            return i;
    }
    return -1;
}

bool AppendStoredBytes(std::string& bytes, QStringView text, ShownEncoding encoding) {
    if (encoding == ShownEncoding::Utf8) {
        AppendUtf8(bytes, text);
        return true;
    }
    const char16_t* units = text.utf16();
    const bool latin1 = !BeyondLatin1(units, text.size());
    if (!latin1 && FirstUnstorable(text, encoding) >= 0)
        return false;
    // A byte a character: Latin-1 but for Windows' letters at 0x80-0x9F, which are looked up only where the
    // text holds any.
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(text.size()));
    char* out = bytes.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(latin1 ? units[i] : *text::Windows1252Byte(units[i]));
    return true;
}

std::optional<std::string> StoredBytes(QStringView text, ShownEncoding encoding) {
    std::string bytes;
    if (!AppendStoredBytes(bytes, text, encoding))
        return std::nullopt;
    return bytes;
}

std::string TypedBytes(const QString& text) {
    std::string bytes;
    AppendStoredBytes(bytes, text, ShownEncoding::Utf8);
    return bytes;
}

std::vector<DisplayedChar> DisplayedChars(std::string_view bytes) {
    std::vector<DisplayedChar> chars;
    for (const text::ShownChar& c : text::ShownChars(bytes))
        chars.push_back({CharsText(&c.code, 1), c.begin, c.end});
    return chars;
}

} // namespace veltro

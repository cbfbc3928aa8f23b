#include "platform/forms/stored_text.h"

#include "platform/text/shown_text.h"

namespace veltro {
namespace {

QString CharText(char32_t code) {
    return QString::fromUcs4(&code, 1);
}

} // namespace

QString DisplayText(std::string_view bytes) {
    if (text::IsAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::u32string shown = text::ShownText(bytes);
    return QString::fromUcs4(shown.data(), static_cast<qsizetype>(shown.size()));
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

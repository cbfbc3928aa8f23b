/*
 * Trims before looking for quotes, so a padded quoted text still matches, then drops one pair and
 * trims what was inside.
 */
#include "frontend/core/typed_text.h"

namespace veltro {

bool EnclosedInDoubleQuotes(const QString& text) {
    return text.size() >= 2 && text.front() == QLatin1Char('"') && text.back() == QLatin1Char('"');
}

QString WithoutQuotesAround(const QString& text) {
    const QString trimmed = text.trimmed();
    return EnclosedInDoubleQuotes(trimmed) ? trimmed.mid(1, trimmed.size() - 2).trimmed() : trimmed;
}

} // namespace veltro

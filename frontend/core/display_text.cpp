#include "frontend/core/display_text.h"

namespace veltro {

QString JoinedNameText(std::string_view name) {
    QString shown;
    for (size_t from = 0;;) {
        const size_t semicolon = name.find(';', from);
        shown += DisplayText(name.substr(from, semicolon - from)); // to the end when there is none
        if (semicolon == std::string_view::npos) {
            return shown;
        }
        shown += QLatin1Char(';');
        from = semicolon + 1;
    }
}

} // namespace veltro

/*
 * Reaches the linkage and deduplication windows through one installed getter per kind, so callers
 * need only the ConfigWindow interface. The getter for a kind must be set before its window is
 * asked for; until then both loading and showing yield nullptr.
 */
#include "frontend/mainwindow/config_window.h"

#include "frontend/core/dialogs.h"

namespace veltro {

namespace {

ConfigWindowGetter gGetters[2] = {nullptr, nullptr};

int Slot(ConfigKind kind) {
    return kind == ConfigKind::Linkage ? 0 : 1;
}

} // namespace

QString ConfigWindowName(ConfigKind kind) {
    return kind == ConfigKind::Linkage ? QStringLiteral("config0") : QStringLiteral("config1");
}

QString ConfigWindowCaption(ConfigKind kind) {
    return kind == ConfigKind::Linkage ? QStringLiteral("Linkage Configuration")
                                       : QStringLiteral("Deduplicating Configuration");
}

void SetConfigWindowGetter(ConfigKind kind, ConfigWindowGetter getter) {
    gGetters[Slot(kind)] = getter;
}

ConfigWindow* LoadConfigWindow(ConfigKind kind) {
    if (!gGetters[Slot(kind)]) {
        return nullptr;
    }
    return &gGetters[Slot(kind)]();
}

ConfigWindow* ShowConfigWindow(ConfigKind kind) {
    ConfigWindow* window = LoadConfigWindow(kind);
    // ConfigWindow is not derived from Form, so this casts across to the object's other base; a
    // null window casts to null and nothing is shown.
    if (auto* form = dynamic_cast<forms::Form*>(window)) {
        form->Show();
    }
    return window;
}

ConfigWindow* AsConfigWindow(forms::Form* form) {
    return dynamic_cast<ConfigWindow*>(form);
}

} // namespace veltro

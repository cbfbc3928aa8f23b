/*
 * Finds loaded configuration forms by name and casts them to ImportTarget, so an absent form and
 * one of another class both come back as nullptr.
 */
#include "frontend/import/import_target.h"

#include "platform/forms/form.h"

namespace veltro {

ImportTarget* FirstConfigurationWindow() {
    for (forms::Form* form : forms::LoadedForms()) {
        if (form->Name() == QLatin1String("config0") || form->Name() == QLatin1String("config1"))
            return dynamic_cast<ImportTarget*>(form);
    }
    return nullptr;
}

ImportTarget* ConfigurationWindow(const QString& formName) {
    return dynamic_cast<ImportTarget*>(forms::FindForm(formName));
}

} // namespace veltro

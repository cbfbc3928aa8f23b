#pragma once

#include <QImage>
#include <QString>

namespace veltro::forms {

class Form;

// What a form looks like now (its whole window, menu bar included), shown or not.
QImage GrabForm(Form& form);
// Writes GrabForm as a PNG file, replacing any older one whole. Returns false when it cannot be written.
bool SaveScreenshot(Form& form, const QString& path);

} // namespace veltro::forms

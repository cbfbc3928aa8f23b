/*
 * Renders a form's frame to an image and saves that image as a PNG file.
 */
#include "platform/forms/screenshot.h"

#include "platform/forms/form.h"
#include "platform/text/atomic_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>

namespace veltro::forms {

QImage GrabForm(Form& form) {
    QWidget* frame = form.frameWidget();
    // A frame not shown yet may lack its final style and layout, so both are applied before the
    // grab.
    frame->ensurePolished();
    if (frame->layout())
        frame->layout()->activate();
    QCoreApplication::processEvents();
    return frame->grab().toImage();
}

bool SaveScreenshot(Form& form, const QString& path) {
    const QImage image = GrabForm(form);
    // Encoded in memory first, so a failed encoding returns before the file is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    return veltro::text::WriteFileAtomically(path.toStdString(),
                                             std::string_view(bytes.constData(), bytes.size()));
}

} // namespace veltro::forms

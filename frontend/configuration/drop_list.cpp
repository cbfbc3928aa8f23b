/*
 * Measures a drop-down list's entries in the list's own font and lets the widget's style add its
 * frame and arrow around the widest one.
 */
#include "frontend/configuration/drop_list.h"

#include "platform/forms/controls.h"
#include "platform/forms/units.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace veltro {

double DropListWidth(const forms::ComboBox& list) {
    const auto* combo = qobject_cast<const QComboBox*>(list.widget());
    // A control that is not backed by a QComboBox gives 0.
    if (!combo) {
        return 0;
    }
    const QFontMetrics metrics(combo->font());
    // Stays 0 for an empty list, which then gets the width of frame and arrow alone.
    int widest = 0;
    for (int i = 0; i < list.ListCount(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(list.List(i)));
    }
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QSize size = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                        QSize(widest, metrics.height()), combo);
    return forms::PixelsToTwipsX(size.width());
}

} // namespace veltro

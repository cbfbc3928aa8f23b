/*
 * Looks up the form named Report, giving null unless it is a ReviewWindow.
 */
#include "frontend/mainwindow/review_window.h"

namespace veltro {

ReviewWindow* LoadedReviewWindow() {
    return dynamic_cast<ReviewWindow*>(forms::FindForm(QStringLiteral("Report")));
}

} // namespace veltro

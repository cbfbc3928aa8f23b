/*
 * Finds the loaded review form, opens the user's guide and supplies the pictures used for help,
 * file choice and pair status.
 */
#include "frontend/review/review_window.h"

#include "platform/forms/form.h"
#include "platform/forms/services.h"
#include "platform/text/program_paths.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace veltro {

ReviewWindow* LoadedReviewWindow() {
    // The cast gives nullptr for a form that does not implement ReviewWindow too, so callers have
    // one result to test.
    return dynamic_cast<ReviewWindow*>(forms::FindForm(QStringLiteral("Report")));
}

void ShowReviewHelp(long context) {
    const QString guide = QString::fromStdString(text::ReadablePath("\\Veltro_Users_Guide.chm"));
    if (context == 0) {
        forms::HtmlHelp(guide, forms::HH_DISPLAY_TOC, 0);
    } else {
        forms::HtmlHelp(guide, forms::HH_HELP_CONTEXT, context);
    }
}

QPixmap ReviewHelpPicture() {
    return QApplication::style()->standardPixmap(QStyle::SP_MessageBoxQuestion);
}

QPixmap ReviewOpenPicture() {
    return QApplication::style()->standardPixmap(QStyle::SP_DirOpenIcon);
}

namespace {

QPixmap DrawStatus(int status) {
    QPixmap picture(13, 12);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(Qt::white);
    // The half-pixel offset centres the one-pixel pen on whole pixels, 0 to 11 each way, which
    // keeps the edges sharp under antialiasing.
    p.drawRect(QRectF(0.5, 0.5, 11, 11));
    // Status 3 takes neither branch and keeps the empty box.
    if (status == 1) {
        p.setPen(QPen(QColor(0, 128, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 6), QPointF(5.5, 9), QPointF(9.5, 3)}));
    } else if (status == 2) {
        p.setPen(QPen(QColor(64, 0, 0), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(8.5, 8.5));
        p.drawLine(QPointF(8.5, 3.5), QPointF(3.5, 8.5));
    }
    return picture;
}

} // namespace

const QPixmap& StatusPicture(int status) {
    // Drawn once, so that a cell's status can be told by its picture.
    static const QPixmap pictures[] = {QPixmap(), DrawStatus(1), DrawStatus(2), DrawStatus(3)};
    // Statuses outside 1 to 3, such as -1 or 4, fall back to the null picture at index 0. The
    // reference stays valid because the array is static.
    return pictures[status >= 1 && status <= 3 ? status : 0];
}

} // namespace veltro

/*
 * Paints the toolbar pictures and the window icon in code, so no image files are loaded for them
 * here. Each toolbar painter works on a transparent square pixmap made by Draw, some starting from
 * the shared Sheet and Lines shapes, and the result is registered under its toolbar name. Since
 * pixmaps are created, the Qt application object must exist before either public function is
 * called.
 */
#include "frontend/mainwindow/toolbar_pictures.h"

#include "frontend/review/review_pictures.h"
#include "platform/forms/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace veltro {

namespace {

constexpr int kSize = 16;
const QColor kInk(40, 40, 40);
const QColor kBlue(30, 80, 170);
const QColor kGreen(0, 120, 0);
const QColor kRed(180, 30, 30);

// The painter function gets a fresh, antialiased canvas and has to set its own pen and brush.
QPixmap Draw(const std::function<void(QPainter&)>& paint) {
    QPixmap p(kSize, kSize);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return p;
}

void Sheet(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    // The half-pixel offsets centre a one-pixel pen on whole pixels: a line at 3.5 covers 3 to 4,
    // which keeps it sharp under antialiasing.
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
}

void Lines(QPainter& p, double left, double right, int from, int count, const QColor& colour) {
    p.setPen(QPen(colour, 1));
    for (int i = 0; i < count; ++i) {
        // Lines lie 2.5 pixels apart: from 4 with a count of 3 they fall at 4.5, 7 and 9.5.
        const double y = from + 2.5 * i + 0.5;
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
}

} // namespace

void RegisterToolbarPictures() {
    // The help picture stands for the whole set: once it is registered, the others are taken to be
    // there too.
    if (forms::HasPicture(QStringLiteral("toolbar.help"))) {
        return;
    }
    auto reg = [](const char* name, const std::function<void(QPainter&)>& paint) {
        forms::RegisterPicture(QStringLiteral("toolbar.") + QLatin1String(name), Draw(paint));
    };
    reg("help", [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        QFont f(QStringLiteral("Liberation Sans"));
        // A size in pixels keeps the sign inside the 14-pixel disc whatever the display's
        // resolution.
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
    });
    reg("save", [](QPainter& p) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
    });
    reg("newview", [](QPainter& p) {
        Sheet(p);
        Lines(p, 5.5, 10.5, 4, 3, kInk);
        // The plus is centred on (12, 12) and painted after the sheet, so it covers the sheet's
        // lower right corner.
        p.setPen(QPen(kGreen, 2));
        p.drawLine(QPointF(12, 9), QPointF(12, 15));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
    });
    reg("restoreview", [](QPainter& p) {
        p.setPen(QPen(kGreen, 2));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: this one
        // starts at the top (90) and sweeps 270 degrees, leaving the upper right quarter open. The
        // head sits at its start, pointing left.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(8, 0.5);
        head.lineTo(8, 5.5);
        head.lineTo(4.5, 3);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPath(head);
    });
    // This picture comes ready-made from the review's own set, so it is registered directly and
    // not through reg.
    forms::RegisterPicture(QStringLiteral("toolbar.find"), review_pictures::FindPicture());
    reg("sort", [](QPainter& p) {
        Lines(p, 1.5, 7.5, 3, 5, kInk);
        p.setPen(QPen(kBlue, 2));
        // The shaft ends at 13, inside the head that reaches from 10 down to its tip at 15, so no
        // gap shows between them.
        p.drawLine(QPointF(12, 2), QPointF(12, 13));
        QPainterPath head;
        head.moveTo(8.5, 10);
        head.lineTo(15.5, 10);
        head.lineTo(12, 15);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPath(head);
    });
    reg("pairview", [](QPainter& p) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(QRectF(1.5, 3.5, 13, 4));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 8.5, 13, 4));
    });
    reg("displayall", [](QPainter& p) {
        Sheet(p);
        Lines(p, 5.5, 10.5, 4, 4, kInk);
    });
    reg("displayuncertain", [](QPainter& p) {
        Sheet(p);
        // Pale lines here let the red question mark drawn over them stand out.
        Lines(p, 5.5, 10.5, 4, 4, QColor(160, 160, 160));
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kRed);
        p.drawText(QRectF(3, 2, 10, 13), Qt::AlignCenter, QStringLiteral("?"));
    });
    reg("summary", [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // Top and height of each bar add up to 15 (9 + 6, 4 + 11, 7 + 8), so they share one foot
        // just above the base line at 15.5.
        p.drawRect(QRectF(2, 9, 3, 6));
        p.drawRect(QRectF(6.5, 4, 3, 11));
        p.drawRect(QRectF(11, 7, 3, 8));
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(1, 15.5), QPointF(15, 15.5));
    });
    reg("closeview", [](QPainter& p) {
        p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
}

QIcon VeltroIcon() {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kInk, 1.5));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(2.5, 4.5, 15, 20));
    painter.setBrush(QColor(220, 232, 250));
    painter.drawRect(QRectF(14.5, 8.5, 15, 20));
    painter.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
    // The link runs from the first card to the second, and the two dots below are centred on its
    // ends (8, 14) and (22, 18).
    painter.drawLine(QPointF(8, 14), QPointF(22, 18));
    painter.setBrush(kBlue);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(8, 14), 3, 3);
    painter.drawEllipse(QPointF(22, 18), 3, 3);
    // Painting has to be finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(p);
}

} // namespace veltro

/*
 * Draws the review's small pictures in code. Each helper starts from a transparent pixmap, paints
 * on it with antialiasing and returns it by value, so the drawings share no state.
 * RegisterReviewPictures hands the results to the forms picture registry under the header's names.
 * QPixmap needs a running QGuiApplication, so neither public function may be called during static
 * initialisation.
 */
#include "frontend/review/review_pictures.h"

#include "platform/forms/pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace veltro::review_pictures {

namespace {

QPixmap Blank(int w, int h) {
    QPixmap p(w, h);
    // A new QPixmap holds undefined pixels, so without this fill the unpainted parts would show
    // garbage.
    p.fill(Qt::transparent);
    return p;
}

// A 13 x 12 status box: white with a grey border, and a mark.
enum class Mark { None, Tick, Cross };
QPixmap StatusBox(Mark mark) {
    QPixmap pixmap = Blank(13, 12);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(Qt::white);
    // The half-pixel offset centres the one-pixel pen on whole pixels: the right edge at 12.5
    // covers 12 to 13, the last column of the 13.
    p.drawRect(QRectF(0.5, 0.5, 12, 11));
    if (mark == Mark::Tick) {
        p.setPen(QPen(QColor(0, 140, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 6), QPointF(5.5, 9), QPointF(10, 3)}));
    } else if (mark == Mark::Cross) {
        p.setPen(QPen(QColor(200, 0, 0), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3), QPointF(9.5, 9));
        p.drawLine(QPointF(9.5, 3), QPointF(3.5, 9));
    }
    return pixmap;
}

// A 20 x 20 triangle pointing down (`sortasc`) or up (`sortdes`).
QPixmap SortTriangle(bool down) {
    QPixmap pixmap = Blank(20, 20);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 64, 64));
    const QPolygonF shape = down ? QPolygonF({QPointF(5, 7), QPointF(15, 7), QPointF(10, 13)})
                                 : QPolygonF({QPointF(5, 13), QPointF(15, 13), QPointF(10, 7)});
    p.drawPolygon(shape);
    return pixmap;
}

// A 16 x 14 page arrow: one or two triangles pointing left or right, with a bar for first and last.
QPixmap PageArrow(bool right, bool toEnd) {
    QPixmap pixmap = Blank(16, 14);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 70, 150));
    auto triangle = [&](double x) {
        p.drawPolygon(right ? QPolygonF({QPointF(x, 2), QPointF(x + 6, 7), QPointF(x, 12)})
                            : QPolygonF({QPointF(x + 6, 2), QPointF(x, 7), QPointF(x + 6, 12)}));
    };
    triangle(5);
    if (toEnd) {
        // The triangle spans x 5 to 11, so either bar keeps a gap of one: it starts at 12 on the
        // right, or ends at 4 on the left.
        p.drawRect(right ? QRectF(12, 2, 2, 10) : QRectF(2, 2, 2, 10));
    }
    return pixmap;
}

} // namespace

QPixmap FindPicture() {
    QPixmap pixmap = Blank(16, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    p.setPen(QPen(ink, 2));
    p.setBrush(QColor(210, 230, 255));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    // The handle starts at 9.5, about where the ring's outer edge passes on the diagonal, so the
    // two join.
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return pixmap;
}

void RegisterReviewPictures() {
    using forms::RegisterPicture;
    // The first name registered stands for the whole set, so kTrue must stay part of it.
    if (forms::HasPicture(kTrue)) {
        return;
    }
    RegisterPicture(kTrue, StatusBox(Mark::Tick));
    RegisterPicture(kFalse, StatusBox(Mark::Cross));
    RegisterPicture(kUncertain, StatusBox(Mark::None));
    RegisterPicture(kSortAsc, SortTriangle(true));
    RegisterPicture(kSortDes, SortTriangle(false));
    RegisterPicture(kFirst, PageArrow(false, true));
    RegisterPicture(kPrev, PageArrow(false, false));
    RegisterPicture(kNext, PageArrow(true, false));
    RegisterPicture(kLast, PageArrow(true, true));
    RegisterPicture(kBoxTicked, StatusBox(Mark::Tick));
    RegisterPicture(kBoxEmpty, StatusBox(Mark::None));
    RegisterPicture(kFind, FindPicture());
}

} // namespace veltro::review_pictures

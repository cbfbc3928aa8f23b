#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the review's windows, drawn by the program and registered by name once: the status
// pictures (a tick, a cross, an empty box; 13 x 12), the sort triangles (20 x 20), the page arrows and the
// check boxes of the field dialogs, and the find picture (a magnifier, 16 x 16) of the top bar.
namespace veltro::review_pictures {

inline const QString kTrue = QStringLiteral("review.Image1");
inline const QString kFalse = QStringLiteral("review.Image2");
inline const QString kUncertain = QStringLiteral("review.Image3");
inline const QString kSortAsc = QStringLiteral("review.sortasc");
inline const QString kSortDes = QStringLiteral("review.sortdes");
inline const QString kFirst = QStringLiteral("review.imgfirst");
inline const QString kPrev = QStringLiteral("review.imgprev");
inline const QString kNext = QStringLiteral("review.imgnext");
inline const QString kLast = QStringLiteral("review.imglast");
inline const QString kBoxTicked = QStringLiteral("review.boxTicked");
inline const QString kBoxEmpty = QStringLiteral("review.boxEmpty");
inline const QString kFind = QStringLiteral("review.find");

// Registers every picture above (once; later calls do nothing).
void RegisterReviewPictures();
// The magnifier of Find, which the main window's toolbar shows too.
QPixmap FindPicture();

} // namespace veltro::review_pictures

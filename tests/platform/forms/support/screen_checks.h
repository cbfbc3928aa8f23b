#pragma once

#include "platform/forms/forms.h"

#include "platform/forms/screenshot.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTitleBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Checks of what a registrar sees in a shown window.
namespace veltro::test_support {

// The room a container gives its controls: inside its border and, for a frame, below its caption.
inline QRect Inside(QWidget* box) {
    if (auto* frame = qobject_cast<QGroupBox*>(box)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.lineWidth = 1;
        option.textAlignment = frame->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame;
        if (!frame->title().isEmpty()) {
            option.subControls |= QStyle::SC_GroupBoxLabel;
        }
        return frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents,
                                              frame);
    }
    if (auto* frame = qobject_cast<QFrame*>(box)) {
        return frame->contentsRect();
    }
    return box->rect();
}

// Whether a menu bar draws the top menu of `action` in the highlight colour, as the menu open or the one the
// keyboard is on: across much of its place, halfway down.
inline bool DrawnHighlighted(QMenuBar* bar, QAction* action) {
    const QImage drawn = bar->grab(bar->actionGeometry(action)).toImage();
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    int count = 0;
    for (int x = 0; x < drawn.width(); ++x) {
        count += drawn.pixelColor(x, drawn.height() / 2) == highlight ? 1 : 0;
    }
    return count > drawn.width() / 4;
}

// A button's picture lies inside the button's frame.
inline void ExpectPictureFitsButton(const QWidget* w) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->icon().isNull()) {
        EXPECT_LE(button->iconSize().width(), w->width() - 4);
        EXPECT_LE(button->iconSize().height(), w->height() - 4);
    }
}

// Every shown button's picture lies inside its frame.
inline void ExpectPicturesFitTheirButtons(forms::Form& form) {
    for (forms::Control* c : form.Controls()) {
        if (c->hasGeometry() && c->widget()->isVisible()) {
            SCOPED_TRACE(c->Name().toStdString());
            ExpectPictureFitsButton(c->widget());
        }
    }
}

// Every shown control lies inside its container's room with its picture inside it, and no two shown
// controls of one container overlap, other than labels (their text is drawn at the top) and the editors
// laid over grid cells.
inline void ExpectLaidOutCleanly(forms::Form& form, const std::set<QString>& overlays) {
    std::vector<forms::Control*> shown;
    for (forms::Control* c : form.Controls()) {
        if (c->hasGeometry() && c->widget()->isVisible()) {
            shown.push_back(c);
        }
    }
    for (forms::Control* c : shown) {
        QWidget* w = c->widget();
        SCOPED_TRACE(c->Name().toStdString());
        ExpectPictureFitsButton(w);
        EXPECT_TRUE(Inside(w->parentWidget()).contains(w->geometry()))
            << w->geometry().x() << "," << w->geometry().y() << " " << w->width() << "x" << w->height()
            << " in " << Inside(w->parentWidget()).x() << "," << Inside(w->parentWidget()).y() << " "
            << Inside(w->parentWidget()).width() << "x" << Inside(w->parentWidget()).height();
    }
    auto checked = [&overlays](const forms::Control* c) {
        return !qobject_cast<const QLabel*>(c->widget()) && overlays.count(c->Name()) == 0;
    };
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            QWidget* a = shown[i]->widget();
            QWidget* b = shown[j]->widget();
            if (a->parentWidget() != b->parentWidget() || !checked(shown[i]) || !checked(shown[j])) {
                continue;
            }
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << shown[i]->Name().toStdString() << " overlaps " << shown[j]->Name().toStdString();
        }
    }
}

// Every shown label and button shows its caption whole: a label's text within its room (on the lines it
// wraps to), a button's text with the style's margin on either side.
inline void ExpectCaptionsWhole(forms::Form& form) {
    for (forms::Control* c : form.Controls()) {
        if (!c->hasGeometry() || !c->widget()->isVisible()) {
            continue;
        }
        SCOPED_TRACE(c->Name().toStdString());
        if (const auto* label = qobject_cast<const QLabel*>(c->widget()); label && !label->text().isEmpty()) {
            const QFontMetrics metrics(label->font());
            const QRect room = label->contentsRect();
            const int flags = label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
            const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 10000), flags, label->text());
            EXPECT_LE(needed.width(), room.width()) << label->text().toStdString();
            EXPECT_LE(needed.height(), room.height()) << label->text().toStdString();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(c->widget());
                   button && button->icon().isNull() && !button->text().isEmpty()) {
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            const QString text = QString(button->text()).remove(QLatin1Char('&'));
            EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(text) + 2 * margin, button->width())
                << text.toStdString();
        }
    }
}

// The list's text field shows each of its entries whole.
inline void ExpectListShowsItsEntries(const forms::ComboBox& list) {
    const auto* combo = qobject_cast<const QComboBox*>(list.widget());
    ASSERT_NE(combo, nullptr);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics metrics(combo->font());
    for (int i = 0; i < list.ListCount(); ++i) {
        EXPECT_GE(field.width(), metrics.horizontalAdvance(list.List(i))) << list.List(i).toStdString();
    }
}

// A window's title bar as the style draws it, across the window's whole width, and its bold font.
inline QStyleOptionTitleBar TitleBar(forms::Form& form) {
    QWidget* frame = form.frameWidget();
    QStyleOptionTitleBar option;
    option.initFrom(frame);
    option.text = form.Caption();
    option.titleBarFlags = frame->windowFlags();
    option.subControls = QStyle::SC_All;
    option.state |= QStyle::State_Active;
    option.titleBarState = Qt::WindowActive;
    option.rect = QRect(0, 0, frame->frameGeometry().width(),
                        frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame));
    return option;
}
inline QFont TitleFont() {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return font;
}

// The caption fits the room its title bar leaves beside the icon and the buttons, with the few pixels
// at either end that styles keep before they elide it.
inline void ExpectCaptionFitsTitleBar(forms::Form& form) {
    QWidget* frame = form.frameWidget();
    const QStyleOptionTitleBar option = TitleBar(form);
    const QRect room =
        frame->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, frame);
    EXPECT_LE(QFontMetrics(TitleFont()).horizontalAdvance(form.Caption()) + 14, room.width())
        << form.Caption().toStdString() << " in a window " << frame->width() << " pixels wide";
}

// The window is a modeless dialog owned by `owner` (its transient parent), which a window manager keeps
// above its owner.
inline void ExpectOwnedModeless(const QWidget* window, const QWidget* owner) {
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), owner);
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), owner->windowHandle());
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
}

// The window stands in the middle of the screen the forms layer reports, to the pixel, but for the frame the
// platform puts around it once shown, whose size the window cannot know before.
inline void ExpectCentredOnScreen(const forms::Form& form) {
    const QWidget* window = form.frameWidget();
    const QRect frame = window->frameGeometry();
    const QSize border = frame.size() - window->geometry().size();
    const int screenWidth = forms::TwipsToPixelsX(forms::Screen().Width());
    const int screenHeight = forms::TwipsToPixelsY(forms::Screen().Height());
    EXPECT_NEAR(2 * frame.x() + frame.width(), screenWidth, border.width() + 1) << form.Name().toStdString();
    EXPECT_NEAR(2 * frame.y() + frame.height(), screenHeight, border.height() + 1)
        << form.Name().toStdString();
}

// A window manager's title bar shows the window's caption whole: drawn bold in a font a quarter larger than
// the window's or the application's, whichever is larger, beside an icon and three buttons, each a square
// somewhat taller than the title's line.
inline void ExpectRoomForWindowManagerTitle(const QWidget* window) {
    QFont font = QFontInfo(window->font()).pointSizeF() > QFontInfo(QApplication::font()).pointSizeF()
                     ? window->font()
                     : QApplication::font();
    font.setPointSizeF(QFontInfo(font).pointSizeF() * 1.25);
    font.setBold(true);
    const QFontMetrics metrics(font);
    EXPECT_GE(window->frameGeometry().width(),
              metrics.horizontalAdvance(window->windowTitle()) + 4 * (metrics.height() + 6) + 16)
        << window->windowTitle().toStdString() << " in a window " << window->frameGeometry().width()
        << " pixels wide";
}

// The window as a desktop shows it: its title bar, drawn by the style, above what GrabForm shows.
inline QImage WithTitleBar(forms::Form& form) {
    const QImage client = forms::GrabForm(form);
    const QStyleOptionTitleBar option = TitleBar(form);
    QImage image(client.width(), option.rect.height() + client.height(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(TitleFont());
    form.frameWidget()->style()->drawComplexControl(QStyle::CC_TitleBar, &option, &painter,
                                                    form.frameWidget());
    painter.drawImage(0, option.rect.height(), client);
    return image;
}

// The share of the inside of a cell (its rectangle less a pixel at each edge) drawn in the colour, from 0 to
// 1; 0 where nothing of it is inside `room`.
inline double ShareIn(const QImage& image, const QRect& cell, const QColor& colour, const QRect& room) {
    const QRect inside = cell.adjusted(1, 1, -2, -2).intersected(room);
    if (cell.width() < 4 || cell.height() < 4 || inside.isEmpty()) {
        return 0;
    }
    int hits = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            hits += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return static_cast<double>(hits) / (inside.width() * inside.height());
}
inline double ShareIn(const QImage& image, const QRect& cell, const QColor& colour) {
    return ShareIn(image, cell, colour, image.rect());
}

// The cells of a grid, as it is drawn now, whose inside is mostly in `colour`: "row,col" each.
inline std::vector<std::string> CellsDrawnIn(const forms::FlexGrid& grid, const QColor& colour) {
    const QImage image = grid.widget()->grab().toImage();
    // Cells scrolled out of the scrolling part are not drawn where their rectangles lie.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(grid.widget());
    const QRect scrolling = area != nullptr ? area->viewport()->geometry() : image.rect();
    std::vector<std::string> cells;
    for (int r = 0; r < grid.Rows(); ++r) {
        for (int c = 0; c < grid.Cols(); ++c) {
            const bool fixed = r < grid.FixedRows() || c < grid.FixedCols();
            if (ShareIn(image, grid.cellRectPixels(r, c), colour, fixed ? image.rect() : scrolling) > 0.5) {
                cells.push_back(std::to_string(r) + "," + std::to_string(c));
            }
        }
    }
    return cells;
}

} // namespace veltro::test_support

/*
 * Converts between the units window code works in (twips, colour longs, Windows face names) and
 * those Qt draws with (pixels, QColor, QFont). The twip conversions ask the screen service for its
 * ratio on each call and keep no copy, so a ratio set later counts from the next call on. A colour
 * long is either plain red, green and blue or an index looked up in a fixed table of palette
 * entries.
 */
#include "platform/forms/units.h"

#include "platform/forms/services.h"

#include <QApplication>
#include <QPalette>

#include <cmath>

namespace veltro::forms {

double TwipsPerPixelX() {
    return Screen().TwipsPerPixelX();
}
double TwipsPerPixelY() {
    return Screen().TwipsPerPixelY();
}
// Halves round away from zero. At 15 twips a pixel, 100 twips are 6.67 pixels and give 7, which
// converts back to 105: twips that are not whole pixels do not survive the round trip. The ratio
// must not be zero.
int TwipsToPixelsX(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixelX()));
}
int TwipsToPixelsY(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixelY()));
}
double PixelsToTwipsX(int pixels) {
    return pixels * TwipsPerPixelX();
}
double PixelsToTwipsY(int pixels) {
    return pixels * TwipsPerPixelY();
}

namespace {

struct SystemColor {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Windows system colour indexes and the palette entries that play their part here.
constexpr SystemColor kSystemColors[] = {
    {0, QPalette::Active, QPalette::Button},           // scroll bars
    {1, QPalette::Active, QPalette::Dark},             // desktop
    {2, QPalette::Active, QPalette::Highlight},        // active title bar
    {3, QPalette::Inactive, QPalette::Highlight},      // inactive title bar
    {4, QPalette::Active, QPalette::Window},           // menu bar
    {5, QPalette::Active, QPalette::Base},             // window background
    {6, QPalette::Active, QPalette::Shadow},           // window frame
    {7, QPalette::Active, QPalette::WindowText},       // menu text
    {8, QPalette::Active, QPalette::Text},             // window text
    {9, QPalette::Active, QPalette::HighlightedText},  // title bar text
    {10, QPalette::Active, QPalette::Button},          // active border
    {11, QPalette::Inactive, QPalette::Button},        // inactive border
    {12, QPalette::Active, QPalette::Dark},            // application workspace
    {13, QPalette::Active, QPalette::Highlight},       // highlight
    {14, QPalette::Active, QPalette::HighlightedText}, // highlight text
    {15, QPalette::Active, QPalette::Button},          // button face
    {16, QPalette::Active, QPalette::Dark},            // button shadow
    {17, QPalette::Disabled, QPalette::Text},          // grey text
    {18, QPalette::Active, QPalette::ButtonText},      // button text
    {19, QPalette::Inactive, QPalette::WindowText},    // inactive title bar text
    {20, QPalette::Active, QPalette::Light},           // 3-D highlight
    {21, QPalette::Active, QPalette::Shadow},          // 3-D dark shadow
    {22, QPalette::Active, QPalette::Midlight},        // 3-D light
    {23, QPalette::Active, QPalette::ToolTipText},     // tool tip text
    {24, QPalette::Active, QPalette::ToolTipBase},     // tool tip background
};

} // namespace

QColor ColorFromLong(long value) {
    // Where long has 64 bits, a system colour may come in as a negative number or as a positive
    // one above &H7FFFFFFF; the mask brings both to the same 32 bits.
    const unsigned long v = static_cast<unsigned long>(value) & 0xFFFFFFFFUL;
    if (v & 0x80000000UL) {
        const int index = static_cast<int>(v & 0xFFU);
        const QPalette palette = QApplication::palette();
        // Searched by index, so the table's order does not matter. &H8000000F gives index 15, the
        // active Button colour; an index with no entry, such as 25, falls through to the Window
        // colour.
        for (const auto& c : kSystemColors) {
            if (c.index == index)
                return palette.color(c.group, c.role);
        }
        return palette.color(QPalette::Window);
    }
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

// Alpha is dropped, and a system colour resolved by ColorFromLong comes back as the plain colour
// it had then, not as its index.
long LongFromColor(const QColor& color) {
    return RGB(color.red(), color.green(), color.blue());
}

long RGB(int red, int green, int blue) {
    // Each mask keeps a part from spilling into its neighbours' bits: 255, 128, 0 gives 255 +
    // 32768 = 33023.
    return static_cast<long>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

QString MapFontFamily(const QString& windowsName) {
    // The trimmed, lower-case key serves the comparison only; a name with no match is returned
    // exactly as it came.
    const QString key = windowsName.trimmed().toLower();
    if (key == QLatin1String("arial"))
        return QStringLiteral("Liberation Sans");
    if (key == QLatin1String("ms sans serif"))
        return QStringLiteral("DejaVu Sans");
    if (key == QLatin1String("bookman old style"))
        return QStringLiteral("Liberation Serif");
    return windowsName;
}

QFont MakeFont(const QString& windowsName, double points, bool bold) {
    QFont font(MapFontFamily(windowsName));
    // QFont takes only sizes above zero, so any other leaves the font at its default size.
    if (points > 0)
        font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace veltro::forms

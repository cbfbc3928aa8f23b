/*
 * Checks the conversions between form units and Qt's: colour longs, font names and twips. They are
 * free functions called directly, with no form built. The twips ratio comes from the fake screen,
 * so a test can change it between calls, while colours and faces depend on the application palette
 * and the installed fonts.
 */
#include "platform/forms/units.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QApplication>
#include <QFontInfo>
#include <QPalette>

namespace veltro::forms {
namespace {

class Units : public testing::FormsTest {};

TEST_F(Units, ColoursAreBgrLongsOrSystemColours) {
    const QPalette p = QApplication::palette();
    struct Case {
        long value;
        QColor expected;
    };
    // The low byte of a plain value is red, so 0x0000FF is red and 0xFF0000 blue. With the top bit
    // set, the low bits pick a palette role instead.
    const std::vector<Case> cases = {
        {0xC0FFFF, QColor(255, 255, 192)}, // light yellow
        {0x0000FF, QColor(255, 0, 0)},
        {0xFF0000, QColor(0, 0, 255)},
        {static_cast<long>(0x80000012L), p.color(QPalette::Active, QPalette::ButtonText)},
        {static_cast<long>(0x8000000FL), p.color(QPalette::Active, QPalette::Button)},
        {static_cast<long>(0x80000005L), p.color(QPalette::Active, QPalette::Base)},
        {static_cast<long>(0x80000008L), p.color(QPalette::Active, QPalette::Text)},
        {static_cast<long>(0x8000000DL), p.color(QPalette::Active, QPalette::Highlight)},
        {static_cast<long>(0x8000000EL), p.color(QPalette::Active, QPalette::HighlightedText)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorFromLong(c.value), c.expected) << std::hex << c.value;
    EXPECT_EQ(RGB(255, 255, 192), 0xC0FFFF);
    EXPECT_EQ(LongFromColor(QColor(1, 2, 3)), 0x030201);
}

TEST_F(Units, WindowsFacesMapToInstalledFaces) {
    // QFontInfo reports the face matched, not the one asked for, so the Liberation and DejaVu
    // families must be installed.
    EXPECT_EQ(QFontInfo(MakeFont(QStringLiteral("Arial"), 10)).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(MakeFont(QStringLiteral("MS Sans Serif"), 8.25)).family(),
              QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(QFontInfo(MakeFont(QStringLiteral("Bookman Old Style"), 10)).family(),
              QStringLiteral("Liberation Serif"));
    EXPECT_TRUE(QFontInfo(MakeFont(QStringLiteral("Arial"), 10, true)).bold());
}

TEST_F(Units, TwipsFollowTheScreensPixelRatio) {
    EXPECT_EQ(TwipsToPixelsX(1440), 96);
    EXPECT_EQ(PixelsToTwipsY(20), 300);
    // The ratio is read at the call: 1440 / 12 = 120, against 1440 / 15 = 96 above.
    fake.twipsPerPixelX = 12;
    EXPECT_EQ(TwipsToPixelsX(1440), 120);
}

} // namespace
} // namespace veltro::forms

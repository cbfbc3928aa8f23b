#include "platform/forms/controls.h"
#include "platform/forms/pictures.h"
#include "platform/forms/units.h"
#include "tests/platform/forms/support/forms_test.h"

namespace veltro::forms {
namespace {

class frmButton : public Form {
public:
    frmButton() : Form(QStringLiteral("frmButton")) { Move(0, 0, 3000, 2000); }
    CommandButton cmdPicture{*this, QStringLiteral("cmdPicture")};
};

class Pictures : public testing::FormsTest {};

// A picture larger than its button's frame shrinks to fit it, keeping its shape; one that fits stays as it
// is.
TEST_F(Pictures, FitToButtonShrinksOnlyWhatOverflows) {
    struct Case {
        int buttonWidth, buttonHeight; // pixels
        QSize picture;
        QSize fitted;
    };
    const Case cases[] = {
        {44, 32, {32, 32}, {26, 26}}, // a help picture on a help button
        {33, 27, {32, 32}, {21, 21}}, // the lower side rules
        {60, 20, {32, 16}, {28, 14}}, // wide pictures stay wide
        {44, 32, {16, 16}, {16, 16}}, // fits already
        {44, 32, {38, 26}, {38, 26}}, // fits to the pixel
    };
    auto& f = forms::get<frmButton>();
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 on %3x%4")
                         .arg(c.picture.width())
                         .arg(c.picture.height())
                         .arg(c.buttonWidth)
                         .arg(c.buttonHeight)
                         .toStdString());
        f.cmdPicture.Move(0, 0, c.buttonWidth * TwipsPerPixelX(), c.buttonHeight * TwipsPerPixelY());
        QPixmap picture(c.picture);
        picture.fill(Qt::blue);
        const QSize fitted = FitToButton(picture, f.cmdPicture).size();
        EXPECT_EQ(fitted.width(), c.fitted.width());
        EXPECT_EQ(fitted.height(), c.fitted.height());
    }
}

} // namespace
} // namespace veltro::forms

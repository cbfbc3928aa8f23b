#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "platform/text/vb_values.h"

namespace veltro::forms {

// A run-time error of the forms runtime, with the number and description window code tests for
// (32755 "Cancel was selected." from a common dialog, 380 "Invalid property value", ...). It is a VbError,
// so code that traps the runtime's errors traps these too.
class FormsError : public vb::VbError {
public:
    FormsError(int number, const QString& description)
        : vb::VbError(number, description.toStdString()), description_(description) {}
    int Number() const { return number(); }
    const QString& Description() const { return description_; }

private:
    QString description_;
};

// Twips: 1440 an inch. The pixel ratio comes from the screen service, so tests can set it.
double TwipsPerPixelX();
double TwipsPerPixelY();
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
double PixelsToTwipsX(int pixels);
double PixelsToTwipsY(int pixels);

// Colours are longs &HBBGGRR; &H800000nn names a system colour, resolved through the application palette.
QColor ColorFromLong(long value);
long LongFromColor(const QColor& color);
long RGB(int red, int green, int blue);
inline constexpr long vbWindowBackground = 0x80000005L;
inline constexpr long vbWindowText = 0x80000008L;
inline constexpr long vbHighlight = 0x8000000DL;
inline constexpr long vbHighlightText = 0x8000000EL;
inline constexpr long vbButtonFace = 0x8000000FL;
inline constexpr long vbButtonText = 0x80000012L;

// The Windows face names the windows ask for, mapped to faces installed here: "Arial" to Liberation Sans
// (same metrics), "MS Sans Serif" to DejaVu Sans, "Bookman Old Style" to a serif face. Other names pass.
QString MapFontFamily(const QString& windowsName);
// A font for a Windows face name and a size in points.
QFont MakeFont(const QString& windowsName, double points, bool bold = false);

// The font a new control or font object starts with.
inline constexpr const char* kDefaultFontName = "MS Sans Serif";
inline constexpr double kDefaultFontSize = 8.25;

} // namespace veltro::forms

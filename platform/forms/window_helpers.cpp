#include "platform/forms/window_helpers.h"

#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/services.h"
#include "platform/forms/units.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace veltro::forms {

double gScaleX = 1.0;
double gScaleY = 1.0;
short gReviewLoaded = 0;

namespace {

// Whole-number conversion as the runtime does it: halves go to the even neighbour.
long RoundHalfEven(double value) {
    return static_cast<long>(std::nearbyint(value));
}

// Runs one setting, passing over a control that refuses it.
void Try(const std::function<void()>& step) {
    try {
        step();
    } catch (const FormsError&) {
    }
}

struct Design {
    double top = 0, left = 0, width = 0, height = 0, fontSize = 0;
};

std::vector<Design> RecordDesign(const std::vector<Control*>& controls) {
    std::vector<Design> out;
    out.reserve(controls.size());
    for (Control* c : controls) {
        Design d;
        if (c->hasGeometry()) {
            d.top = c->Top();
            d.left = c->Left();
            d.width = c->Width();
            d.height = c->Height();
        }
        if (c->hasFont())
            d.fontSize = c->FontSize();
        out.push_back(d);
    }
    return out;
}

bool MainWindowMaximized() {
    const MDIForm* main = LoadedMDIForm();
    return main && main->WindowState() == vbMaximized;
}

} // namespace

void CenterForm(Form& form) {
    if (form.WindowState() != vbNormal)
        return;
    form.setLeft(static_cast<double>(RoundHalfEven(Screen().Width() - form.Width()) / 2));
    form.setTop(static_cast<double>(RoundHalfEven(Screen().Height() - form.Height()) / 2));
}

void SetFormFontName(Form& form) {
    for (Control* c : form.Controls()) {
        if (!c->hasFont())
            continue;
        Try([c] {
            c->setFontName(QStringLiteral("Arial"));
            c->setFontSize(kDefaultFontSize);
            c->setFontBold(false);
        });
    }
}

void SetFormFont(Form& form) {
    SetFormFontName(form);
    for (Control* c : form.Controls()) {
        if (c->hasFont())
            Try([c] { c->setFontSize(10); });
    }
}

void PlaceCellEditor(FlexGrid& grid, TextBox& box) {
    ScrollToCurrentCell(grid);
    box.Move(grid.Left() + grid.CellLeft(), grid.Top() + grid.CellTop(), grid.CellWidth(), grid.CellHeight());
    box.setText(grid.Text());
    box.setVisible(true);
    box.ZOrder(0);
    grid.setCellBackColor(0xFFFFFF);
    box.SetFocus();
}

void FindReviewWindow() {
    gReviewLoaded = FindForm(QStringLiteral("Report")) ? 3 : 0;
}

ScaleFactors ComputeScaleFactors(const LayoutReference& layout) {
    ScreenService& screen = Screen();
    const double cx = screen.UsableWidthPixels();
    const double cy = screen.UsableHeightPixels();
    const double m = screen.MenuHeightPixels();
    const double tx = screen.TwipsPerPixelX();
    const double ty = screen.TwipsPerPixelY();
    const double available = (cy - m) - 435.0 / 12 - layout.statusTwips / 12;
    if (MainWindowMaximized() || cx < 1020)
        return {(tx * cx) / (12 * layout.widthPixels), (ty * available) / (12 * layout.heightPixels)};
    return {1.195, 1.205};
}

// Computes and stores the factors, then hands each control with its recorded design values to `apply`.
void ScaleControls(Form& form, const LayoutReference& layout,
                   const std::function<void(Control&, const Design&, const ScaleFactors&)>& apply) {
    const ScaleFactors s = ComputeScaleFactors(layout);
    gScaleX = s.x;
    gScaleY = s.y;
    const std::vector<Control*> controls = form.Controls();
    const std::vector<Design> design = RecordDesign(controls);
    for (size_t i = 0; i < controls.size(); ++i)
        apply(*controls[i], design[i], s);
}

void ResizeConfigControls(Form& form) {
    ScaleControls(form, kConfigLayout, [](Control& c, const Design& d, const ScaleFactors& s) {
        if (c.hasFont())
            Try([&] { c.setFontSize(d.fontSize * 0.9 * std::min(s.x, s.y)); });
        if (!c.hasGeometry())
            return;
        // A control parked left of the window (a negative left) stays out of sight.
        const double left = d.left >= 0 ? d.left * s.x : (d.left + 75000) * s.x - 75000;
        Try([&] { c.setLeft(left); });
        Try([&] { c.setTop(d.top * s.y); });
        Try([&] { c.setWidth(d.width * s.x); });
        Try([&] { c.setHeight(d.height * s.y); });
    });
}

void ResizeReviewControls(Form& form) {
    ScaleControls(form, kReviewLayout, [](Control& c, const Design& d, const ScaleFactors& s) {
        if (c.hasGeometry() &&
            (c.Name() == QLatin1String("MSHFlexGrid1") || c.Name() == QLatin1String("MSHFlexGrid2")))
            Try([&] { c.Move(0, d.top * s.y, d.width * s.x, d.height * s.y); });
    });
}

} // namespace veltro::forms

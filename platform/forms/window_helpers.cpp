#include "platform/forms/window_helpers.h"

#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/services.h"
#include "platform/forms/units.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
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

// The client area of the shown main window that `form` is a child window of; nullptr otherwise.
QMdiArea* ShownClientArea(const Form& form) {
    MDIForm* main = LoadedMDIForm();
    if (!form.MDIChild() || !main || !main->window()->isVisible() || form.frameWidget() == form.window())
        return nullptr;
    return main->area();
}

// The pixels a child window's border, title bar, menu bar and status bar take around its controls.
QSize ChildWindowOverhead(const Form& form) {
    const QMargins frame = form.frameWidget()->contentsMargins();
    QMainWindow* window = form.window();
    if (window->layout())
        window->layout()->activate();
    const QSize bars = window->size() - window->centralWidget()->size();
    return {frame.left() + frame.right() + bars.width(), frame.top() + frame.bottom() + bars.height()};
}

bool OnTheForm(const Form& form, const Control& c) {
    return c.hasGeometry() && c.Visible() &&
           c.widget()->parentWidget() == const_cast<Form&>(form).clientWidget();
}

// The right and bottom edges, in twips, of the shown controls placed on the form itself (the panel that
// holds the rest), from their design values.
QSizeF DesignExtent(const Form& form, const std::vector<Control*>& controls,
                    const std::vector<Design>& design) {
    QSizeF extent(0, 0);
    for (size_t i = 0; i < controls.size(); ++i) {
        const Design& d = design[i];
        if (OnTheForm(form, *controls[i]) && d.left >= 0)
            extent = extent.expandedTo(QSizeF(d.left + d.width, d.top + d.height));
    }
    return extent;
}

// The factors that make the design extent fill the inner area of a child window covering the client area:
// the main window's client area takes the place of the screen's usable area. Never below 1, the design
// size: a smaller area scrolls to the controls rather than shrink them past reading.
std::optional<ScaleFactors> ClientAreaFactors(const Form& form, const QSizeF& extent) {
    QMdiArea* area = ShownClientArea(form);
    if (!area || extent.width() <= 0 || extent.height() <= 0)
        return std::nullopt;
    const QSize inner = area->viewport()->size() - ChildWindowOverhead(form);
    if (inner.width() <= 0 || inner.height() <= 0)
        return std::nullopt;
    return ScaleFactors{std::max(1.0, PixelsToTwipsX(inner.width()) / extent.width()),
                        std::max(1.0, PixelsToTwipsY(inner.height()) / extent.height())};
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

int CaptionPixels(const QString& caption, const QFont& font) {
    QFont title = font;
    const QFont application = QApplication::font();
    if (QFontInfo(application).pointSizeF() > QFontInfo(title).pointSizeF())
        title = application;
    title.setPointSizeF(QFontInfo(title).pointSizeF() * 1.25);
    title.setBold(true);
    const QFontMetrics metrics(title);
    // The icon and each button take a square about as tall as the bar, which pads the title's line.
    const int square = metrics.height() + 8;
    // The label's ends, where titles are cut before they touch what stands beside them, and the borders.
    constexpr int kEnds = 16;
    constexpr int kBorders = 8;
    return metrics.horizontalAdvance(caption) + 4 * square + kEnds + kBorders;
}

double CaptionWidth(const Form& form) {
    return PixelsToTwipsX(CaptionPixels(form.Caption(), form.frameWidget()->font()));
}

void FitCaption(Form& form) {
    // Never wider than the screen.
    const double needed = std::min(std::ceil(CaptionWidth(form)), std::max(form.Width(), Screen().Width()));
    const double added = needed - form.Width();
    if (added <= 0)
        return;
    form.Move(std::max(0.0, form.Left() - added / 2), form.Top(), needed, form.Height());
    for (Control* c : form.Controls()) {
        if (c->hasGeometry() && c->widget()->parentWidget() == form.clientWidget())
            Try([&] { c->setLeft(c->Left() + added / 2); });
    }
}

void LayOverCell(Control& editor, const FlexGrid& grid, double containerLeft, double containerTop) {
    editor.Move(containerLeft + grid.Left() + grid.CellLeft(), containerTop + grid.Top() + grid.CellTop(),
                grid.CellWidth(), grid.CellHeight());
}

void FillCellEditor(TextBox& box, const FlexGrid& grid, int row, int col) {
    box.setBytes(grid.CellBytes(row, col));
}

void StoreCellEditor(const TextBox& box, FlexGrid& grid, int row, int col) {
    grid.setCellBytes(row, col, box.Bytes());
}

void PlaceCellEditor(FlexGrid& grid, TextBox& box) {
    ScrollToCurrentCell(grid);
    LayOverCell(box, grid);
    FillCellEditor(box, grid, grid.Row(), grid.Col());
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

// Stores the factors, then hands each control with its design values to `apply`.
void ScaleControls(const std::vector<Control*>& controls, const std::vector<Design>& design,
                   const ScaleFactors& s,
                   const std::function<void(Control&, const Design&, const ScaleFactors&)>& apply) {
    gScaleX = s.x;
    gScaleY = s.y;
    for (size_t i = 0; i < controls.size(); ++i)
        apply(*controls[i], design[i], s);
}

void ResizeConfigControls(Form& form) {
    const std::vector<Control*> controls = form.Controls();
    const std::vector<Design> design = RecordDesign(controls);
    const ScaleFactors s = ClientAreaFactors(form, DesignExtent(form, controls, design))
                               .value_or(ComputeScaleFactors(kConfigLayout));
    ScaleControls(controls, design, s, [](Control& c, const Design& d, const ScaleFactors& f) {
        if (c.hasFont())
            Try([&] { c.setFontSize(d.fontSize * 0.9 * std::min(f.x, f.y)); });
        if (!c.hasGeometry())
            return;
        // A control parked left of the window (a negative left) stays out of sight.
        const double left = d.left >= 0 ? d.left * f.x : (d.left + 75000) * f.x - 75000;
        Try([&] { c.setLeft(left); });
        Try([&] { c.setTop(d.top * f.y); });
        Try([&] { c.setWidth(d.width * f.x); });
        Try([&] { c.setHeight(d.height * f.y); });
    });
}

void FillClientArea(Form& form) {
    // A child the user has maximised or minimised keeps that state.
    if (form.WindowState() != vbNormal)
        return;
    QSize content(0, 0);
    for (Control* c : form.Controls()) {
        if (OnTheForm(form, *c))
            content = content.expandedTo(
                QSize(TwipsToPixelsX(c->Left() + c->Width()), TwipsToPixelsY(c->Top() + c->Height())));
    }
    const QSize needed = content + ChildWindowOverhead(form);
    if (QMdiArea* area = ShownClientArea(form))
        form.frameWidget()->setGeometry(QRect(QPoint(0, 0), area->viewport()->size().expandedTo(needed)));
    else
        form.frameWidget()->resize(needed);
}

void ResizeReviewControls(Form& form) {
    const std::vector<Control*> controls = form.Controls();
    ScaleControls(controls, RecordDesign(controls), ComputeScaleFactors(kReviewLayout),
                  [](Control& c, const Design& d, const ScaleFactors& s) {
                      if (c.hasGeometry() && (c.Name() == QLatin1String("MSHFlexGrid1") ||
                                              c.Name() == QLatin1String("MSHFlexGrid2")))
                          Try([&] { c.Move(0, d.top * s.y, d.width * s.x, d.height * s.y); });
                  });
}

} // namespace veltro::forms

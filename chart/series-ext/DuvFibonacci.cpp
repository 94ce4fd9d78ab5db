/*
 * Draws a trend line between two points and a set of percentage levels derived from it, on top of
 * a chart that has finished drawing. The AfterDraw event reaches HandleChartEvent, which runs Draw
 * while the tool is active; Draw sets the clipping, turns the points from axis values into pixels,
 * and then draws the trend and each level. It stores levelCentre_ before the level loop because
 * DrawLevel reads it. Pens, the font and the level collection hold callbacks to the tool, so a
 * change to them requests a repaint, and none of them may outlive it.
 */
#include "chart/series-ext/DuvFibonacci.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziValues.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

namespace {

// Shared by the initialization and finalization functions at the end, which must both pass this
// same counter.
int FibonacciStarts = 0;

// Radii beyond any screen: a hostile level value or trend keeps the arc box in integer range.
constexpr double kMaxRadius = 1 << 24;

}  // namespace

// ---------------------------------------------------------------- levels

TFibonacciItem::TFibonacciItem(TCollection* collection) : TCollectionItem(collection)
{
    auto* levels = dynamic_cast<TFibonacciLevels*>(collection);
    // Inside a tool's collection the pen notifies the tool directly. Elsewhere it goes through
    // Repaint, which looks up the collection at each change and does nothing when there is no
    // tool.
    if (levels && levels->Tool()) pen_ = levels->Tool()->NewElementPen();
    else pen_ = std::make_unique<TDuvPen>([this](TObject*) { Repaint(); });
}

TFibonacciItem::~TFibonacciItem() = default;

void TFibonacciItem::DeclareProperties(TPropertyDeclarer<TFibonacciItem>& p)
{
    using I = TFibonacciItem;
    p.Object("Pen", &I::Pen, &I::SetPen);
    p.Float("Value", &I::Value, &I::SetValue).Stored([](I&) { return true; });
}

void TFibonacciItem::SetValue(double value)
{
    // Comparing bits rather than values lets a repeated NaN count as unchanged, where == would
    // request a repaint each time; 0.0 and -0.0 count as different.
    if (std::memcmp(&value_, &value, sizeof value) == 0) return;
    value_ = value;
    Repaint();
}

void TFibonacciItem::Repaint()
{
    if (auto* levels = dynamic_cast<TFibonacciLevels*>(Collection()); levels && levels->Tool())
        levels->Tool()->RequestRepaint();
}

void TFibonacciItem::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TCollectionItem::Assign(source);
}

TFibonacciLevels::TFibonacciLevels(TFibonacciTool* tool) : TCollection(TFibonacciItem::StaticClass(), tool), tool_(tool)
{
    // The raw tool pointer is held here until the tool's destructor clears OnUpdate.
    OnUpdate = [tool](TCollection*, TCollectionItem*) { tool->RequestRepaint(); };
}

TFibonacciItem* TFibonacciLevels::AddLevel(double value)
{
    // The cast holds because the constructor gave the collection TFibonacciItem as its item class.
    auto* item = static_cast<TFibonacciItem*>(Add());
    item->SetValue(value);
    return item;
}

// ---------------------------------------------------------------- tool

TFibonacciTool::TFibonacciTool(TComponent* owner)
    : TDuvCustomToolSeries(owner),
      labelsFont_(std::make_unique<TDuvFont>([this](TObject*) { RequestRepaint(); })),
      levels_(std::make_unique<TFibonacciLevels>(this)),
      trendPen_(NewElementPen())
{
    trendPen_->SetColor(clRed);
    // This waits for the constructor body because defaultLevels_ is declared after levels_, so it
    // does not exist yet while levels_ is being built.
    ResetLevels();
}

TFibonacciTool::~TFibonacciTool()
{
    // The levels' pens call back into the tool: they go while it is whole.
    levels_->OnUpdate = nullptr;
    levels_.reset();
}

void TFibonacciTool::DeclareProperties(TPropertyDeclarer<TFibonacciTool>& p)
{
    using T = TFibonacciTool;
    using E = TCustomChartElement;
    // The defaults declared here repeat the member initialisers in the header; change both
    // together.
    p.Enum("DrawStyle", &T::DrawStyle, &T::SetDrawStyle).Default(fsArc);
    p.Float("EndX", &T::EndX, &T::SetEndX);
    p.Float("EndY", &T::EndY, &T::SetEndY);
    p.Integer("LabelsAngle", &T::LabelsAngle, &T::SetLabelsAngle).Default(90);
    p.Object("LabelsFont", &T::LabelsFont, &T::SetLabelsFont);
    p.Collection("Levels", &T::Levels);
    p.Object("Pen", &E::Pen, &E::SetPen);
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
    p.Boolean("ShowLabels", &T::ShowLabels, &T::SetShowLabels).Default(true);
    p.Float("StartX", &T::StartX, &T::SetStartX);
    p.Float("StartY", &T::StartY, &T::SetStartY);
    p.Object("TrendPen", &T::TrendPen, &T::SetTrendPen);
}

std::unique_ptr<TDuvPen> TFibonacciTool::NewElementPen()
{
    return std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); });
}

void TFibonacciTool::SetDrawStyle(TFibonacciStyle value)
{
    if (drawStyle_ == value) return;
    drawStyle_ = value;
    RequestRepaint();
}

void TFibonacciTool::ResetLevels()
{
    // The bracket joins the clearing and the additions into one update of the collection.
    levels_->BeginUpdate();
    levels_->Clear();
    for (double value : defaultLevels_) levels_->AddLevel(value);
    levels_->EndUpdate();
}

std::string TFibonacciTool::GetDescription() const { return DuvMsgToolFibonacci; }
std::string TFibonacciTool::GetSummary() const { return DuvMsgToolFibonacciSummary; }

TPoint TFibonacciTool::ScreenPoint(double x, double y) const
{
    TChartAxis* h = ToolHorizAxis(*this);
    TChartAxis* v = ToolVertAxis(*this);
    // Without both axes the result is (0, 0), which is no real position; Draw checks the axes
    // first so that it is not drawn.
    if (!h || !v) return {};
    return {h->CalcPosValue(x), v->CalcPosValue(y)};
}

void TFibonacciTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomToolSeries::HandleChartEvent(code);
    if (code == TChartEventCode::AfterDraw && Active()) Draw();
}

void TFibonacciTool::Draw()
{
    TCustomAxisPanel* chart = ParentChart();
    // DrawLevel uses both axes without testing them, so this check has to come before it.
    if (!chart || !ToolHorizAxis(*this) || !ToolVertAxis(*this)) return;
    TCanvas3D& canvas = chart->Canvas();
    const bool clip = chart->ClippingAllowed();
    if (clip) {
        TRect r = chart->ChartRect;
        // With a series the clip narrows to the span of its own axes, which may cover only part of
        // the chart rectangle.
        if (Series()) {
            TChartAxis* h = GetHorizAxis();
            TChartAxis* v = GetVertAxis();
            r = {h->PixelStart, v->PixelStart, h->PixelEnd, v->PixelEnd};
        }
        canvas.ClipCube(r, 0, chart->DepthWidth);
    }
    canvas.SetBackMode(TRANSPARENT);
    const TPoint start = ScreenPoint(startX_, startY_);
    const TPoint end = ScreenPoint(endX_, endY_);
    if (trendPen_->Visible()) DrawTrend(canvas, start, end);
    // The points are compared in pixels, so a trend that shrinks to one pixel draws no levels, and
    // levelCentre_ keeps its previous value.
    if (levels_->Count() > 0 && start != end) {
        levelCentre_ = drawStyle_ == fsFan ? start : end;
        for (int i = 0; i < levels_->Count(); ++i) DrawLevel(canvas, *levels_->Level(i));
    }
    if (clip) canvas.Unclip();
}

void TFibonacciTool::DrawTrend(TCanvas3D& canvas, const TPoint& start, const TPoint& end)
{
    canvas.AssignPen(*trendPen_);
    if (drawStyle_ != fsRetracement) {
        canvas.Line(start.X, start.Y, end.X, end.Y);
        return;
    }
    // A retracement has no sloping line: its trend is two horizontals, at the start and end Y,
    // both spanning the start X to the end X.
    const TPoint endAtStartY = ScreenPoint(endX_, startY_);
    const TPoint startAtEndY = ScreenPoint(startX_, endY_);
    canvas.Line(start.X, start.Y, endAtStartY.X, endAtStartY.Y);
    canvas.Line(startAtEndY.X, startAtEndY.Y, end.X, end.Y);
    if (!showLabels_) return;
    canvas.AssignFont(*labelsFont_);
    // The higher Y is labelled 100 and the lower 0, matching how DrawLevel measures retracement
    // levels upward from the lower one.
    const bool falling = startY_ >= endY_;
    canvas.TextOut(endAtStartY.X, endAtStartY.Y, falling ? "100" : "0");
    canvas.TextOut(end.X, end.Y, falling ? "0" : "100");
}

void TFibonacciTool::DrawLevel(TCanvas3D& canvas, const TFibonacciItem& level)
{
    canvas.AssignPen(*level.Pen());
    const double value = level.Value();
    const std::string text = FloatToStr(value);
    const auto label = [&](int x, int y, bool rotated) {
        if (!showLabels_) return;
        canvas.AssignFont(*labelsFont_);
        if (rotated) canvas.RotateLabel(x, y, text, labelsAngle_, false);
        else canvas.TextOut(x, y, text);
    };
    switch (drawStyle_) {
    case fsArc: {
        const double w = ToolHorizAxis(*this)->CalcSizeValue(std::fabs(endX_ - startX_));
        const double h = ToolVertAxis(*this)->CalcSizeValue(std::fabs(endY_ - startY_));
        // The radius is a share of the trend's length in pixels: 300 across and 400 down give 500,
        // so level 38.2 gets a radius of 191.
        const double radius = std::hypot(w, h) * value * 0.01;
        // NaN and hostile values give no circle rather than an out-of-range box.
        const int r = std::isnan(radius) ? 0 : static_cast<int>(Rnd(std::clamp(radius, -kMaxRadius, kMaxRadius)));
        const TPoint& c = levelCentre_;
        // A centre far off the chart (a hostile point) must not carry the box past the int range.
        const auto at = [](int centre, int offset) {
            // The sum is formed in 64 bits, so it cannot overflow before it is clamped.
            return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{centre} + offset,
                                                             std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max()));
        };
        // A falling trend shows the lower half, the mirror of a rising trend's upper half.
        const bool falling = endY_ < startY_;
        canvas.ArcAngles(at(c.X, -r), at(c.Y, -r), at(c.X, r), at(c.Y, r), falling ? 180 : 0, falling ? 360 : 180);
        label(at(c.X, -r), c.Y, true);
        break;
    }
    case fsFan: {
        // A vertical trend has no slope to turn its rays by.
        if (endX_ == startX_) return;
        // The rays run on to the last X value of the series, or stop at the trend's end when there
        // is no series or it is empty.
        double x = endX_;
        if (const TChartValueList* xs = Series() ? Series()->XValues() : nullptr; xs && xs->Count() > 0)
            x = xs->GetLast();
        // A level takes its percentage off the slope: 0 follows the trend and 100 is horizontal.
        // From (0, 100) to (10, 200), level 38.2 gives 61.8 * 10 * 0.01 = 6.18, so the ray is at
        // 161.8 when X is 10.
        const double slope = (100 - value) * ((endY_ - startY_) / (endX_ - startX_)) * 0.01;
        const TPoint p = ScreenPoint(x, (x - startX_) * slope + startY_);
        canvas.Line(levelCentre_.X, levelCentre_.Y, p.X, p.Y);
        label(p.X, p.Y, true);
        break;
    }
    case fsRetracement: {
        // The level is measured up from the lower Y whichever way the trend runs: between 30 and
        // 80, level 38.2 spans 19.1 and lies at 49.1.
        const double span = std::fabs(startY_ - endY_) * value * 0.01;
        const double y = startY_ > endY_ ? endY_ + span : startY_ + span;
        const TPoint from = ScreenPoint(startX_, y);
        const TPoint to = ScreenPoint(endX_, y);
        canvas.Line(from.X, from.Y, to.X, to.Y);
        label(to.X, to.Y, false);
        break;
    }
    }
}

// The class list must match the one in the finalization below.
void DuvFibonacciInitialization() { StartToolUnit(FibonacciStarts, {&TFibonacciTool::StaticClass()}); }

void DuvFibonacciFinalization() { StopToolUnit(FibonacciStarts, {&TFibonacciTool::StaticClass()}); }

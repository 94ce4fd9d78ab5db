/*
 * Draws an arrow over the chart once the rest of it is finished. The end points are stored
 * unturned; EndPoints works out the turned ones at each drawing, so changing the angle does not
 * alter what is stored. HandleChartEvent hands the tool's pen and brush to the canvas, and
 * DrawArrow then chooses the flat or the 3D form. Edits to a TPointXY pass through the tool that
 * owns it.
 */
#include "chart/tools/DuvArrowTool.h"

#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

namespace {

int ArrowToolStarts = 0;

}  // namespace

// ---------------------------------------------------------------- point

void TPointXY::DeclareProperties(TPropertyDeclarer<TPointXY>& p)
{
    p.Integer("X", &TPointXY::X, &TPointXY::SetX).Default(0);
    p.Integer("Y", &TPointXY::Y, &TPointXY::SetY).Default(0);
}

void TPointXY::Change(int& field, int value)
{
    // A point without an owner has nobody to notify and just stores the value.
    if (owner_)
        owner_->ChangeInteger(field, value);
    else
        field = value;
}

void TPointXY::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}

TPoint RotatePointAbout(const TPoint& p, const TPoint& centre, double angle)
{
    // The constant is pi/180. Screen Y grows downward, hence the signs: (10,0) turned 90 degrees
    // about (0,0) has s = 1 and c = 0, giving (0,-10), which is above the centre.
    const double t = angle * 0.017453292519943295;
    const double s = std::sin(t), c = std::cos(t);
    const double dx = p.X - centre.X, dy = p.Y - centre.Y;
    return {centre.X + static_cast<int>(Rnd(dx * c + dy * s)), centre.Y + static_cast<int>(Rnd(-dx * s + dy * c))};
}

// ---------------------------------------------------------------- tool

TArrowTool::TArrowTool(TComponent* owner)
    : TDuvCustomTool(owner), from_(std::make_unique<TPointXY>(this)), to_(std::make_unique<TPointXY>(this))
{
    // Placed where it shows only when dropped on a form in a designer; the program has none.
    if ((ComponentState() & csDesigning) && !(owner && (owner->ComponentState() & csLoading))) {
        // Skipped while the owner loads: the coordinates declare 0 as their default, so loading
        // must start from 0 and not from these values.
        from_->SetX(100);
        from_->SetY(50);
        to_->SetX(200);
        to_->SetY(100);
    }
}

TArrowTool::~TArrowTool() { SetParentChart(nullptr); }

void TArrowTool::DeclareProperties(TPropertyDeclarer<TArrowTool>& p)
{
    using T = TArrowTool;
    using E = TCustomChartElement;
    // Angle and Percent are marked stored whatever their value, as they declare no default to
    // compare with.
    const auto always = [](T&) { return true; };
    p.Float("Angle", &T::Angle, &T::SetAngle).Stored(always);
    p.Object("Brush", &E::Brush, &E::SetBrush);
    p.Boolean("Draw2D", &T::Draw2D, &T::SetDraw2D).Default(false);
    p.Boolean("Filled", &T::Filled, &T::SetFilled).Default(true);
    p.Object("FromPoint", &T::FromPoint, &T::SetFromPoint);
    // Not stored here because the gradient belongs to the brush, which is declared above.
    p.Object("Gradient", &T::Gradient, &T::SetGradient).NotStored();
    p.Integer("Height", &T::Height, &T::SetHeight).Default(20);
    p.Object("Pen", &E::Pen, &E::SetPen);
    p.Float("Percent", &T::Percent, &T::SetPercent).Stored(always);
    p.Boolean("RotateGradient", &T::RotateGradient, &T::SetRotateGradient).Default(true);
    p.Object("ToPoint", &T::ToPoint, &T::SetToPoint);
    p.Integer("Transparency", &T::Transparency, &T::SetTransparency).Default(0);
    p.Integer("Width", &T::Width, &T::SetWidth).Default(20);
    p.Integer("Z", &T::Z, &T::SetZ).Default(0);
}

std::string TArrowTool::GetDescription() const { return DuvMsgToolArrow; }
std::string TArrowTool::GetSummary() const { return DuvMsgToolArrowSummary; }

TDuvGradient* TArrowTool::Gradient() const { return Brush().GetGradient(); }

void TArrowTool::SetGradient(const TDuvGradient* value) { Brush().SetGradient(value); }

void TArrowTool::EndPoints(TPoint& from, TPoint& to) const
{
    from = from_->Point();
    to = to_->Point();
    if (angle_ == 0) return;
    // Integer halves: (0,0) and (5,3) give the centre (2,1), so a half turn yields (4,2) and
    // (-1,-1).
    const TPoint centre{(from.X + to.X) / 2, (from.Y + to.Y) / 2};
    from = RotatePointAbout(from, centre, angle_);
    to = RotatePointAbout(to, centre, angle_);
}

void TArrowTool::DrawArrow(TCanvas3D& canvas, const TPoint& from, const TPoint& to, bool flat)
{
    // The outline only tells whether there is anything to draw and which area to blend; the canvas
    // draws from the end points. Mind the argument order: CalcArrowPoints takes width before
    // height, CalcArrowPoints3D height before width.
    TPointArray outline;
    if (flat)
        CalcArrowPoints(from, to, outline, width_, height_, static_cast<float>(percent_));
    else
        canvas.CalcArrowPoints3D(from, to, outline, z_, height_, width_, percent_);
    if (outline.empty()) return;
    // The smooth canvas blends by itself; the other one mixes the pixels under the arrow back.
    TDuvBlend* blend = nullptr;
    if (transparency_ > 0)
        blend = canvas.BeginBlending(canvas.NativeBlending ? TRect{} : PolygonBounds(outline.data(), 7), transparency_);
    if (flat)
        canvas.Arrow(filled_, from, to, width_, height_, percent_);
    else
        canvas.Arrow3D(filled_, from, to, width_, height_, z_ + ToolArrowHalfDepth, z_ - ToolArrowHalfDepth,
                       percent_);
    if (blend) canvas.EndBlending(blend);
}

void TArrowTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomTool::HandleChartEvent(code);
    if (code != TChartEventCode::AfterDraw || !ParentChart()) return;
    TPoint from, to;
    EndPoints(from, to);
    TCustomAxisPanel& chart = *ParentChart();
    TCanvas3D& canvas = chart.Canvas();
    canvas.AssignPen(Pen());
    canvas.AssignBrush(Brush());
    TDuvGradient* gradient = canvas.GetBrushGradient();
    // Runs after AssignBrush, on the gradient the canvas answers. A gradient at 90 with the arrow
    // turned 30 becomes 60; the turn is rounded to whole degrees.
    if (rotateGradient_ && angle_ != 0 && gradient && gradient->Visible())
        gradient->SetAngle(gradient->Angle() - static_cast<int>(Rnd(angle_)));
    DrawArrow(canvas, from, to, draw2D_ || !chart.View3D());
}

void DuvArrowToolInitialization() { StartToolUnit(ArrowToolStarts, {&TArrowTool::StaticClass()}); }

void DuvArrowToolFinalization() { StopToolUnit(ArrowToolStarts, {&TArrowTool::StaticClass()}); }

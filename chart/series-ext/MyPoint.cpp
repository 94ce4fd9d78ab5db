/*
 * Draws extra lines on top of two ordinary series. The point series draws its lines to the axes
 * first and then lets the base class draw the point. The bar series does the reverse: the base
 * class paints the bar, and DrawJoin then links it to the bounds remembered from the bar before.
 * That memory lasts for one drawing pass, so PrepareToDraw has to run before the first DrawPoint.
 */
#include "chart/series-ext/MyPoint.h"

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "platform/core/PropertyCopy.h"

// ---------------------------------------------------------------- line point

TMyPointSeries::TMyPointSeries(TComponent* owner)
    : TPointSeries(owner), linesPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); }))
{
    linesPen_->SetColor(static_cast<TColor>(0x0000FF));
    Pointer().SetDraw3D(false);
    Pointer().SetStyle(psDiamond);
}

TMyPointSeries::~TMyPointSeries() = default;

void TMyPointSeries::DeclareProperties(TPropertyDeclarer<TMyPointSeries>& p)
{
    using S = TMyPointSeries;
    p.Object("LinesPen", &S::LinesPen, &S::SetLinesPen);
}

void TMyPointSeries::AssignFormat(const TCustomChartSeries* source)
{
    // A source of another class, or none, gives a null cast: the pen stays as it is and the base
    // class still handles the source.
    if (const auto* other = dynamic_cast<const TMyPointSeries*>(source)) AssignPublishedNamed(*this, *other, {"LinesPen"});
    TPointSeries::AssignFormat(source);
}

void TMyPointSeries::DrawPoint(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    const TChartAxis* vertical = VertAxisObject();
    const TChartAxis* horizontal = HorizAxisObject();
    if (chart && vertical && horizontal && !IsNullPoint(index)) {
        TCanvas3D& canvas = chart->Canvas();
        canvas.Brush().SetStyle(bsClear);
        canvas.SetBackMode(TRANSPARENT);
        canvas.AssignPen(*linesPen_);
        const int x = GetPointScreenX(index), y = GetPointScreenY(index);
        // One stroke with its corner at the point: with the vertical axis at 40, the horizontal
        // axis at 300 and the point at (120, 200), it runs (40, 200), (120, 200), (120, 300).
        canvas.MoveTo3D(vertical->AxisPos, y, StartZ);
        canvas.LineTo3D(x, y, StartZ);
        canvas.LineTo3D(x, horizontal->AxisPos, StartZ);
    }
    // Drawn last so that the pointer covers the corner of the lines; a null point skips the lines
    // but still gets here.
    TPointSeries::DrawPoint(index);
}

// ---------------------------------------------------------------- bar join

TBarJoinSeries::TBarJoinSeries(TComponent* owner)
    : TBarSeries(owner), joinPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); }))
{
}

TBarJoinSeries::~TBarJoinSeries() = default;

void TBarJoinSeries::DeclareProperties(TPropertyDeclarer<TBarJoinSeries>& p)
{
    using S = TBarJoinSeries;
    p.Object("JoinPen", &S::JoinPen, &S::SetJoinPen);
}

void TBarJoinSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TBarJoinSeries*>(source)) AssignPublishedNamed(*this, *other, {"JoinPen"});
    TBarSeries::AssignFormat(source);
}

void TBarJoinSeries::PrepareToDraw()
{
    // Without this reset the first bar of a repaint would be joined to the last bar of the pass
    // before.
    firstBar_ = true;
    TBarSeries::PrepareToDraw();
}

void TBarJoinSeries::DrawPoint(int index)
{
    TBarSeries::DrawPoint(index);
    // A null point paints no bar: the line joins the bars on either side of it.
    if (!ParentChart() || IsNullPoint(index)) return;
    if (!firstBar_) DrawJoin();
    firstBar_ = false;
    // Stored only after DrawJoin has used the old value; otherwise the join would start and end on
    // the same bar.
    previous_ = BarBounds;
}

void TBarJoinSeries::DrawJoin()
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    const TRect& r = BarBounds;
    TPoint from, to;
    if (!DrawForwardOnAxis()) {
        // Here the earlier bar lies to the right: with this bar at 10 to 30 and the earlier one at
        // 50 to 70, the line spans 30 to 50.
        from = {r.Right, r.Top};
        to = {previous_.Left, previous_.Top};
    } else {
        switch (BarStyle()) {
        case bsPyramid:
        case bsEllipse:
        case bsArrow:
        case bsCone:
            // These shapes peak in the middle, so the line runs between centres: bars at 10 to 30
            // and 50 to 70 are joined from 20 to 60, where the default case joins 30 to 50.
            from = {(previous_.Left + previous_.Right) / 2, previous_.Top};
            to = {(r.Left + r.Right) / 2, r.Top};
            break;
        default:
            from = {previous_.Right, previous_.Top};
            to = {r.Left, r.Top};
        }
    }
    canvas.AssignPen(*joinPen_);
    if (chart->View3D())
        canvas.LineWithZ(from.X, from.Y, to.X, to.Y, MiddleZ);
    else
        canvas.Line(from.X, from.Y, to.X, to.Y);
}

void TBarJoinSeries::SetGalleryLook()
{
    TBarSeries::SetGalleryLook();
    joinPen_->SetColor(static_cast<TColor>(0xFF0000));
    joinPen_->SetWidth(2);
    FillSampleValues(2);
}

// ---------------------------------------------------------------- start-up

namespace {
int myPointStarted = 0;
}  // namespace

void MyPointInitialization()
{
    if (myPointStarted++ != 0) return;
    RegisterClassForStreaming(TMyPointSeries::StaticClass());
    RegisterClassForStreaming(TBarJoinSeries::StaticClass());
    RegisterSeriesType(&TMyPointSeries::StaticClass(), &DuvMsgGalleryLinePoint, &DuvMsgGalleryOther, 1);
    RegisterSeriesType(&TBarJoinSeries::StaticClass(), &DuvMsgGalleryBarJoin, &DuvMsgGalleryOther, 1);
}

void MyPointFinalization()
{
    if (--myPointStarted != 0) return;
    // Lists the same classes that MyPointInitialization registers; a series added there must be
    // added here too.
    UnregisterSeriesClasses({&TMyPointSeries::StaticClass(), &TBarJoinSeries::StaticClass()});
}

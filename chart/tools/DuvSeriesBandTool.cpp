/*
 * Fills the area between two series, or between one series and a fixed value, during the chart's
 * drawing. Each series is first reduced to positions, values and a visible range;
 * BuildBandPolygons makes polygons from these in value coordinates, without a canvas, and DrawBand
 * turns them into pixels and paints them. Three flags, reset before each drawing, note which
 * series have been heard from and whether the band is painted, so that it is painted once and at
 * the right moment among the series.
 */
#include "chart/tools/DuvSeriesBandTool.h"

#include <algorithm>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ScopeGuard.h"

namespace {

int SeriesBandToolStarts = 0;

// Appends the corners one band walk adds; kept as a small object so that the hot loop stays
// free of captures and calls through pointers.
class TBandWalk {
public:
    TBandWalk(const TBandSide& a, const TBandSide* b, TBandPolygons& out) : a_(a), b_(b), out_(out) {}

    void Forward(const TBandSide& s, int i)
    {
        // A stairs line runs flat to the new position and then jumps: from 1,5 to 2,8 it passes
        // 2,5. The first point has no predecessor and is simply added twice.
        if (s.Stairs) Add(s.X[i], s.Y[i > 0 ? i - 1 : i]);
        Add(s.X[i], s.Y[i]);
    }
    void Backward(const TBandSide& s, int from, int downTo)
    {
        // The mirror of Forward: the point comes before its stair corner, so the walk retraces the
        // same line from right to left.
        for (int i = from; i >= downTo; --i) {
            Add(s.X[i], s.Y[i]);
            if (s.Stairs) Add(s.X[i], s.Y[i > 0 ? i - 1 : i]);
        }
    }
    // The crossing of both lines between i - 1 and i (a stairs line runs flat there); a stairs
    // first series that does not cross adds its own point i instead.
    bool Crossing(int i)
    {
        // Needs a second side and an i of at least 1; BuildConditional sees to both.
        const TBandSide& b = *b_;
        const double ya = a_.Stairs ? a_.Y[i - 1] : a_.Y[i];
        const double yb = b.Stairs ? b.Y[i - 1] : b.Y[i];
        double x = 0, y = 0;
        if (SegmentsIntersection(a_.X[i - 1], a_.Y[i - 1], a_.X[i], ya, b.X[i - 1], b.Y[i - 1], b.X[i], yb, x, y)) {
            Add(x, y);
            return true;
        }
        if (a_.Stairs) Forward(a_, i);
        return false;
    }
    // Polygon k covers the points from Starts[k] up to Starts[k + 1], so the end stored here is
    // also the start of the next one. Starts therefore has one entry more than there are polygons.
    void Close() { out_.Starts.push_back(static_cast<int>(out_.Points.size())); }
    bool Open() const { return static_cast<int>(out_.Points.size()) > out_.Starts.back(); }
    void Add(double x, double y) { out_.Points.push_back({x, y}); }

private:
    const TBandSide& a_;
    const TBandSide* b_;
    TBandPolygons& out_;
};

// The first series' value at i against the second's; equal values qualify under neither.
bool Qualifies(const TBandSide& a, const TBandSide& b, int i, TBandCondition condition)
{
    return condition == bcLower ? a.Y[i] < b.Y[i] : a.Y[i] > b.Y[i];
}

// Both series are compared index by index, so point i of one is taken to belong with point i of
// the other. Each unbroken run of qualifying points becomes one polygon: along the first series,
// then back along the second.
void BuildConditional(const TBandSide& a, const TBandSide& b, TBandCondition condition, TBandWalk& walk)
{
    // One point before the visible range is included, so that the band reaches the edge of the
    // chart instead of starting at the first visible point.
    const int start = std::max(0, a.First - 1);
    // The second series is read only where it has points.
    const int end = std::min(a.Last, b.Count - 1);
    int runStart = -1;
    for (int i = start; i <= end; ++i) {
        if (Qualifies(a, b, i, condition)) {
            if (runStart < 0) {
                runStart = i;
                if (i > 0) walk.Crossing(i);
            }
            walk.Forward(a, i);
        } else if (runStart >= 0) {
            const bool crossed = walk.Crossing(i);
            // A crossing lies before i, so the way back starts at i - 1; without one it starts at
            // i itself. With positions 0, 1, 2, first values 1, 3, 1 and second values 2, 2, 2,
            // the upper run is 0.5,2 then 1,3 then 1.5,2 and back over 1,2.
            walk.Backward(b, crossed ? i - 1 : i, runStart);
            walk.Close();
            runStart = -1;
        }
    }
    // A run that lasts to the final point has no closing crossing and ends straight across from
    // one series to the other.
    if (runStart >= 0) {
        walk.Backward(b, end, runStart);
        walk.Close();
    }
}

}  // namespace

void BuildBandPolygons(const TBandSide& first, const TBandSide* second, TBandCondition condition, double boundValue,
                       TBandPolygons& result)
{
    result.Clear();
    // No visible points, or a range that reaches past the data, gives no polygons.
    if (first.First < 0 || first.Last >= first.Count) return;
    TBandWalk walk(first, second, result);
    const int start = std::max(0, first.First - 1);
    // Without a second series the condition plays no part. Points 1,5 and 2,8 with bound 0 give
    // the polygon 1,5 then 2,8 then 2,0 then 1,0.
    if (!second) {
        for (int i = start; i <= first.Last; ++i) walk.Forward(first, i);
        if (!walk.Open()) return;
        const double firstX = result.Points[static_cast<std::size_t>(result.Starts.back())].X;
        walk.Add(result.Points.back().X, boundValue);
        walk.Add(firstX, boundValue);
        walk.Close();
        return;
    }
    // Here each series is walked over its own visible range, so the two need not have matching
    // points. Where the lines cross, the single polygon crosses itself.
    if (condition == bcAll) {
        for (int i = start; i <= first.Last; ++i) walk.Forward(first, i);
        if (second->First >= 0 && second->Last < second->Count)
            walk.Backward(*second, second->Last, std::max(0, second->First - 1));
        walk.Close();
        return;
    }
    BuildConditional(first, *second, condition, walk);
}

namespace {

// The series' visible range afresh, its lists and its steps.
TBandSide SideOf(TChartSeries& series)
{
    series.CalcFirstLastVisible();
    // X holds the positions and Y the values whichever way the series runs; DrawBand swaps them
    // back for a horizontal one.
    const TChartValueList* positions = series.YMandatory() ? series.XValues() : series.YValues();
    const TChartValueList* values = series.MandatoryList();
    const auto* line = dynamic_cast<const TCustomSeries*>(&series);
    TBandSide side;
    side.X = positions->Values();
    side.Y = values->Values();
    // The shorter list sets the count, so an index below it can be read from both.
    side.Count = std::min(positions->Count(), values->Count());
    side.First = series.FirstVisibleIndex;
    side.Last = std::min(series.LastVisibleIndex, side.Count - 1);
    // A side without points is marked by First -1, which BuildBandPolygons tests.
    if (side.Last < 0) side.First = -1;
    side.Stairs = line && line->Stairs();
    return side;
}

}  // namespace

TSeriesBandTool::TSeriesBandTool(TComponent* owner) : TDuvCustomToolSeries(owner)
{
    Brush().InitColor(clWhite);
    // Hidden is this pen's default, so files store only a pen shown.
    Pen().InitVisible(false);
    polygons_.Clear();
}

TSeriesBandTool::~TSeriesBandTool() { SetParentChart(nullptr); }

void TSeriesBandTool::DeclareProperties(TPropertyDeclarer<TSeriesBandTool>& p)
{
    using T = TSeriesBandTool;
    p.Float("BoundValue", &T::BoundValue, &T::SetBoundValue);
    p.Object("Brush", &T::GetBrush, [](T& t, const TDuvBrush* value) { t.SetBrush(value); });
    p.Enum("Condition", &T::Condition, &T::SetCondition).Default(bcAll);
    p.Boolean("DrawBehindSeries", &T::DrawBehindSeries, &T::SetDrawBehindSeries).Default(true);
    // The brush carries its gradient in the stream.
    p.Object("Gradient", &T::Gradient, &T::SetGradient).NotStored();
    p.Object("Pen", &T::GetPen, [](T& t, const TDuvPen* value) { t.SetPen(value); });
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
    p.Component("Series2", &T::Series2, &T::SetSeries2);
    p.Integer("Transparency", &T::Transparency, &T::SetTransparency).Default(0);
}

void TSeriesBandTool::SetSeries(TCustomChartSeries* value)
{
    TDuvCustomToolSeries::SetSeries(value);
    RequestRepaint();
}

void TSeriesBandTool::SetSeries2(TCustomChartSeries* value)
{
    if (value == series2_) return;
    series2_ = value;
    RequestRepaint();
}

void TSeriesBandTool::SetCondition(TBandCondition value)
{
    if (value == condition_) return;
    condition_ = value;
    RequestRepaint();
}

TDuvGradient* TSeriesBandTool::Gradient() const { return Brush().GetGradient(); }

void TSeriesBandTool::SetGradient(const TDuvGradient* value)
{
    // The gradient belongs to the brush, so the value is copied into it. Null leaves the gradient
    // as it is.
    if (value) Brush().GetGradient()->Assign(value);
    RequestRepaint();
}

void TSeriesBandTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomToolSeries::HandleChartEvent(code);
    // Without this reset bandDrawn_ would stay set, and the band would be missing from the next
    // drawing.
    if (code == TChartEventCode::BeforeDraw && Active()) drawn1_ = drawn2_ = bandDrawn_ = false;
}

void TSeriesBandTool::HandleSeriesEvent(TSeriesEventCode code, TCustomChartSeries* series)
{
    if (!Active()) return;
    // The placement decides which of the two events counts; the other is ignored, so the flags
    // below refer to one kind of event at a time.
    const TSeriesEventCode heard =
        drawBehindSeries_ ? TSeriesEventCode::BeforeDrawValues : TSeriesEventCode::AfterDrawValues;
    if (code != heard) return;
    if (series && series == Series()) drawn1_ = true;
    if (series && series == Series2()) drawn2_ = true;
    if (bandDrawn_) return;
    // Behind: under whichever series draws first. In front: over both, after the later one.
    const bool due = drawBehindSeries_ ? drawn1_ || drawn2_ : drawn1_ && (drawn2_ || !Series2());
    if (!due) return;
    DrawBand();
    bandDrawn_ = true;
}

const TBandPolygons& TSeriesBandTool::Polygons()
{
    // Built anew on each call into a member, so the returned reference shows the new contents
    // after the next call.
    polygons_.Clear();
    auto* first = dynamic_cast<TChartSeries*>(Series());
    if (!first) return polygons_;
    const TBandSide a = SideOf(*first);
    auto* second = dynamic_cast<TChartSeries*>(Series2());
    // A second series that is missing, or is not a TChartSeries, makes the band run to the bound
    // value.
    if (!second) {
        BuildBandPolygons(a, nullptr, condition_, boundValue_, polygons_);
        return polygons_;
    }
    const TBandSide b = SideOf(*second);
    BuildBandPolygons(a, &b, condition_, boundValue_, polygons_);
    return polygons_;
}

void TSeriesBandTool::DrawBand()
{
    TCustomAxisPanel* chart = ParentChart();
    auto* first = dynamic_cast<TChartSeries*>(Series());
    if (!Active() || !chart || !first) return;
    // The visible ranges are taken afresh: under a second series listed first, the first one
    // has not yet worked out its own in this drawing.
    const TBandPolygons& polygons = Polygons();
    // Tested after Polygons, which has just brought this index up to date.
    if (first->FirstVisibleIndex == -1) return;
    auto* second = dynamic_cast<TChartSeries*>(Series2());
    const int z = second ? std::max(first->StartZ, second->StartZ) : first->StartZ;

    TCanvas3D& canvas = chart->Canvas();
    const bool is3D = chart->View3D();
    // One pixel is taken off each side, so a clipped band leaves the border of the chart rectangle
    // uncovered.
    TRect band = chart->ChartRect;
    band.Left += 1;
    band.Top += 1;
    band.Right -= 1;
    band.Bottom -= 1;
    // The input is a copy because band also receives the result.
    if (is3D) canvas.ProjectRect(TRect(band), z, band);
    TDuvBlend* blend = transparency_ > 0 ? canvas.BeginBlending(canvas.NativeBlending ? TRect{} : band, transparency_)
                                         : nullptr;
    canvas.AssignBrushColor(Brush(), Brush().Color(), Brush().BackColor());
    canvas.AssignPen(Pen());
    if (chart->ClipPoints()) canvas.ClipToRect(band);
    // Runs on each way out, an exception included, so neither the clipping nor the blending stays
    // on for what is drawn next. The clipping is undone before the blending ends.
    const TScopeGuard restore([&canvas, blend] {
        canvas.Unclip();
        if (blend) canvas.EndBlending(blend);
    });

    const bool vertical = first->YMandatory();
    for (int k = 0; k < polygons.Count(); ++k) {
        screen_.clear();
        for (int i = polygons.Starts[k]; i < polygons.Starts[k + 1]; ++i) {
            const TBandPoint& p = polygons.Points[static_cast<std::size_t>(i)];
            // For a horizontal series the position lies along the screen's y and the value along
            // x, so the two change places.
            screen_.push_back(vertical ? TPoint{first->ValueToScreenX(p.X), first->ValueToScreenY(p.Y)}
                                       : TPoint{first->ValueToScreenX(p.Y), first->ValueToScreenY(p.X)});
        }
        if (is3D) canvas.PolygonWithZ(screen_, z);
        else canvas.Polygon(screen_);
    }
}

void TSeriesBandTool::Assign(const TPersistent* source)
{
    if (const auto* tool = dynamic_cast<const TSeriesBandTool*>(source); tool && tool != this) {
        SetSeries2(tool->Series2());
    }
    TDuvCustomToolSeries::Assign(source);
}

void DuvSeriesBandToolInitialization() { StartToolUnit(SeriesBandToolStarts, {&TSeriesBandTool::StaticClass()}); }

void DuvSeriesBandToolFinalization() { StopToolUnit(SeriesBandToolStarts, {&TSeriesBandTool::StaticClass()}); }

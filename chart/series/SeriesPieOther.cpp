// The pie's other slice (small values gathered into one slice, with a legend of its own), the
// legend counting that follows from it, and the placement of the pie's marks.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/SeriesPie.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"

// ---------------------------------------------------------------- other slice

TPieOtherSlice::TPieOtherSlice(TPieSeries* pie) : pie_(pie) {}

TPieOtherSlice::~TPieOtherSlice() = default;

// The defaults repeat the initial member values in the class, so a change to one needs the same
// change in the other.
void TPieOtherSlice::DeclareProperties(TPropertyDeclarer<TPieOtherSlice>& p)
{
    using O = TPieOtherSlice;
    p.Color("Color", &O::Color, &O::SetColor).Default(clDefault);
    // The stored test looks through PeekLegend because GetLegend would create a legend just by
    // being asked.
    p.Object("Legend", &O::GetLegend, &O::SetLegend).Stored([](const O& o) { return o.PeekLegend() != nullptr; });
    p.Enum("Style", &O::Style, &O::SetStyle).Default(poNone);
    p.String("Text", &O::Text, &O::SetText).Default(std::string());
    p.Float("Value", &O::Value, &O::SetValue).Default(0.0);
}

void TPieOtherSlice::Repaint()
{
    if (pie_) pie_->RequestRepaint();
}

void TPieOtherSlice::SetStyle(TPieOtherStyle value)
{
    if (SetIfChanged(style_, value)) Repaint();
}

void TPieOtherSlice::SetValue(double value)
{
    if (SetIfChanged(value_, value)) Repaint();
}

void TPieOtherSlice::SetText(const std::string& value)
{
    if (SetIfChanged(text_, value)) Repaint();
}

// The fallback label is not written into text_, so the Text property still reads as unset while
// the slice shows a caption.
std::string TPieOtherSlice::ShownText() const { return text_.empty() ? DuvMsgPieOther : text_; }

void TPieOtherSlice::SetColor(TColor value)
{
    if (SetIfChanged(color_, value)) Repaint();
}

// Works without a pie or a parent chart too: the legend is then built on a null chart, and
// MoveLegendToChart can rebuild it once the pie has one.
TChartLegend* TPieOtherSlice::GetLegend()
{
    if (legend_) return legend_.get();
    auto* chart = pie_ ? dynamic_cast<TCustomChart*>(pie_->ParentChart()) : nullptr;
    legend_ = std::make_unique<TChartLegend>(chart);
    legend_->InitVisible(false);
    legend_->SetSeries(pie_);
    return legend_.get();
}

void TPieOtherSlice::SetLegend(const TChartLegend* value)
{
    if (!value) {
        legend_.reset();
        return;
    }
    GetLegend()->Assign(value);
    // Assign copies the settings of another legend, so the binding to this pie is set again
    // afterwards, whatever series the source listed.
    legend_->SetSeries(pie_);
}

void TPieOtherSlice::MoveLegendToChart()
{
    if (!legend_) return;
    // Moving the pointer out empties legend_, which makes GetLegend build a fresh legend on the
    // pie's present chart. The old one lives until the end of the method, so its settings can
    // still be copied.
    std::unique_ptr<TChartLegend> old = std::move(legend_);
    GetLegend()->Assign(old.get());
    legend_->SetSeries(pie_);
}

void TPieOtherSlice::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}

// ---------------------------------------------------------------- pie marks

void TPieMarks::DeclareProperties(TPropertyDeclarer<TPieMarks>& p)
{
    p.Boolean("EmptySlice", &TPieMarks::EmptySlice, &TPieMarks::SetEmptySlice).Default(false);
    p.Boolean("InsideSlice", &TPieMarks::InsideSlice, &TPieMarks::SetInsideSlice).Default(false);
    p.Integer("LegSize", &TPieMarks::LegSize, &TPieMarks::SetLegSize).Default(0);
    p.Boolean("Rotated", &TPieMarks::Rotated, &TPieMarks::SetRotated).Default(false);
    p.Boolean("VertCenter", &TPieMarks::VertCenter, &TPieMarks::SetVertCenter).Default(false);
}

template <class V>
void TPieMarks::Change(V& field, V value)
{
    // A marks object without a pie just stores the value; an unchanged value asks for no repaint.
    if (SetIfChanged(field, value) && pie_) pie_->RequestRepaint();
}

// The setters in the header call these.
template void TPieMarks::Change<int>(int&, int);
template void TPieMarks::Change<bool>(bool&, bool);

void TPieMarks::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}

// ---------------------------------------------------------------- grouping

void TPieSeries::RemoveOtherSlice()
{
    // Read before any deletion, and put back by the guard on every way out, so that removing the
    // slice does not turn sample points into the user's own.
    const bool samples = HoldsSamplePoints();
    const TScopeGuard keepSamples([this, samples] {
        if (samples) NoteSamplePoints();
    });
    const int count = PointCount();
    for (int i = 0; i < count; ++i) {
        if (!IsOtherSlicePoint(i)) continue;
        // The base class deletion is called directly, and the two per-slice lists are then
        // shortened at the same index to stay in step with the points.
        TCircledSeries::DeletePoint(i);
        ExplodedSlice.Delete(i);
        SliceHeight.Delete(i);
        break;
    }
    // Angles computed with the removed slice no longer match the points; PlacePieMark computes
    // them again when it finds the list empty.
    angles_.clear();
    // Renumbering also wipes the kGroupedPointX marks, so the points grouped by the last drawing
    // become ordinary slices again.
    XValues()->NumberByIndex();
}

void TPieSeries::PrepareToDraw()
{
    // The grouped slice is the drawing's own: sample values stay samples.
    const bool samples = HoldsSamplePoints();
    const TScopeGuard keepSamples([this, samples] {
        if (samples) NoteSamplePoints();
    });
    TCircledSeries::PrepareToDraw();
    // Gathering points is drawing business, not an edit: no repaint comes of it.
    TCustomAxisPanel* chart = ParentChart();
    const bool repaint = chart ? chart->AutoRepaint : false;
    if (chart) chart->AutoRepaint = false;
    const TScopeGuard restore([chart, repaint] {
        if (chart) chart->AutoRepaint = repaint;
    });
    // The slice is deleted and added again on each preparation, so a mark position set by hand is
    // copied here first and stored again under the new index at the end.
    std::unique_ptr<TSeriesMarkPosition> savedPosition;
    for (int i = 0; i < PointCount(); ++i) {
        if (!IsOtherSlicePoint(i)) continue;
        if (TSeriesMarkPosition* position = Marks().Positions().PositionAt(i); position && position->Custom)
            savedPosition = std::make_unique<TSeriesMarkPosition>(*position);
        break;
    }
    // Sorting has to come before RemoveOtherSlice, whose renumbering then follows the sorted
    // order, and before grouping, which marks points through their X values.
    if (YValues()->Order() != loNone) YValues()->SortOwnerPoints();
    RemoveOtherSlice();
    TChartValueList* values = YValues();
    const double total = values->GetTotalAbsolute();
    // The old slice is already gone here, so switching the style off leaves none behind. The
    // negated test also stops on a total that is not a number, which keeps the percentage below
    // from dividing by zero.
    if (!otherSlice_->Active() || !(total > 0)) return;
    double grouped = 0;
    bool any = false;
    for (int i = 0; i < PointCount(); ++i) {
        const double size = std::fabs(values->GetValueAt(i));
        const double v = otherSlice_->Style() == poBelowPercent ? size * 100 / total : size;
        // The limit is strict: with values 50, 30, 15 and 5 and a limit of 15 percent, 5 is
        // grouped and 15 stays. A value that is not a number fails the comparison and stays
        // ungrouped.
        if (!(v < otherSlice_->Value())) continue;
        XValues()->SetValueAt(i, kGroupedPointX);
        grouped += size;
        any = true;
    }
    if (!any) return;
    // Added after the loop, since the loop reads PointCount anew on each pass and would otherwise
    // test the new point as well.
    const int index = AddPointXY(kOtherSliceX, grouped, otherSlice_->ShownText(), otherSlice_->Color());
    // Grouped points stay in the list, so their sum would count twice. With a total of 100 and 20
    // grouped, adding the slice gives 120, and this takes it back to 100 so the percentages hold.
    values->SetTotalAbsolute(values->GetTotalAbsolute() - grouped);
    if (savedPosition && index >= 0) Marks().Positions().StorePosition(index, *savedPosition);
}

int TPieSeries::GroupedCount() const
{
    int grouped = 0;
    const TChartValueList* xs = XValues();
    for (int i = 0; i < xs->Count(); ++i)
        if (xs->GetValueAt(i) == kGroupedPointX) ++grouped;
    return grouped;
}

int TPieSeries::NthPoint(int k, bool grouped) const
{
    const TChartValueList* xs = XValues();
    for (int i = 0; i < xs->Count(); ++i) {
        if ((xs->GetValueAt(i) == kGroupedPointX) != grouped) continue;
        // The counter drops only on points of the wanted kind. With X values 0, -1, -1, 3, k = 1
        // gives index 3 for ungrouped points and index 2 for grouped ones.
        if (k-- == 0) return i;
    }
    return -1;
}

bool TPieSeries::DrawsOtherLegend() const
{
    // Compares identity through PeekLegend, so asking never creates the legend; with no current
    // legend the answer is false.
    return CurrentLegend && CurrentLegend == otherSlice_->PeekLegend();
}

// Counts what the legend being drawn lists. Four points with two grouped, plus the other slice,
// give three entries in the main legend and two in the slice's own.
int TPieSeries::GetPointCount() const
{
    const int grouped = GroupedCount();
    return DrawsOtherLegend() ? grouped : PointCount() - grouped;
}

int TPieSeries::LegendToPointIndex(int legendIndex) const
{
    const int index = NthPoint(legendIndex, DrawsOtherLegend());
    // An entry beyond the matching points falls back to its own number instead of -1.
    return index == -1 ? legendIndex : index;
}

// ---------------------------------------------------------------- legend symbols

void TPieSeries::PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& style)
{
    backColor = EffectiveBackColor();
    SetPiePen(index);
    style = SlicePattern(index);
}

void TPieSeries::PaintLegendSymbol(int index, const TRect& rect)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    if (CircleGradient()->Visible()) {
        const TColor color = chart->Monochrome() ? clBlack : GetPointColor(index);
        // A point without colour leaves the brush gradient untouched; otherwise the gradient must
        // be set up before the base class paints the symbol.
        if (color != clNone) {
            TDuvGradient* gradient = chart->Canvas().Brush().GetGradient();
            gradient->Assign(CircleGradient());
            GradientColors(*gradient, color);
            gradient->SetVisible(true);
        }
    }
    TCircledSeries::PaintLegendSymbol(index, rect);
}

// ---------------------------------------------------------------- marks

void TPieSeries::PlacePieMark(int index, TSeriesMarkPosition& position)
{
    int xr, yr;
    ExplodedRadii(index, xr, yr);
    if (angles_.empty()) CalcAngles();
    double theta = AngleOf(index).MidAngle;
    // A lone slice over a full turn has its middle at pi; its mark is moved to angle 0. The
    // tolerance absorbs rounding in the computed angle.
    if (PointCount() == 1 && std::fabs(theta - std::numbers::pi) < 1e-12) theta = 0;
    const int w = position.Width, h = position.Height;
    if (pieMarks_->InsideSlice()) {
        const TPoint c = PointAtAngle(theta, xr / 2.0, yr / 2.0);
        position.LeftTop = {c.X - w / 2, c.Y - h / 2};
        return;
    }
    const TMarksCallout* callout = Marks().PeekCallout();
    const int length = callout ? callout->Length() : 0, distance = callout ? callout->Distance() : 0;
    position.ArrowFix = true;
    // The leader starts the callout distance beyond the rim and runs for its length: radius 100,
    // distance 5 and length 10 put its ends at 105 and 115.
    TPoint m = PointAtAngle(theta, xr + length + distance, yr + length + distance);
    position.ArrowFrom = PointAtAngle(theta, xr + distance, yr + distance);
    const bool right = CircleXCenter < m.X, below = m.Y > CircleYCenter;
    // The box grows away from the centre: its near corner sits on the leader's end, so the text
    // does not fall back over the pie.
    position.LeftTop.X = right ? m.X : m.X - w;
    position.LeftTop.Y = below ? m.Y : m.Y - h;
    // Shifts just the leader's end to the middle of the box's side; the box keeps its place
    // because LeftTop is already set.
    if (pieMarks_->VertCenter()) m.Y += below ? h / 2 : -(h / 2);
    const int leg = pieMarks_->LegSize();
    if (leg > 0) {
        position.HasMidPoint = true;
        const int from = position.ArrowFrom.X;
        if (right) {
            if (m.X - leg < from) {
                position.MidPoint.X = from;
                m.X += leg;
                position.LeftTop.X = m.X;
            } else {
                // There is room for the leg before the box: an end at 250 with a leg of 20 bends
                // at 230.
                position.MidPoint.X = m.X - leg;
            }
        } else if (from < m.X + leg) {
            // The bend would lie past the leader's start, so it is pinned there and the box moves
            // out. With a start of 100, an end of 90 and a leg of 20, the bend is at 100 and the
            // end at 80.
            position.MidPoint.X = from;
            m.X = from - leg;
            position.LeftTop.X = m.X - w;
        } else {
            position.MidPoint.X = m.X + leg;
        }
        // Taken after the vertical centring, so the last stretch of the leader is level.
        position.MidPoint.Y = m.Y;
    } else {
        position.HasMidPoint = false;
        position.MidPoint = {0, 0};
    }
    // Stored last because both the centring and the leg may have moved the end.
    position.ArrowTo = m;
    if (!Marks().Automatic().Move() || index == FirstIndexInDrawOrder()) return;
    const TSeriesMarkPosition* previous = Marks().Positions().PositionAt(index - 1);
    if (!previous) return;
    const TRect box = position.GetBounds(), other = previous->GetBounds();
    // Boxes that merely touch along an edge do not count as overlapping.
    if (box.Right <= other.Left || other.Right <= box.Left || box.Bottom <= other.Top || other.Bottom <= box.Top) return;
    const int top = position.LeftTop.Y, previousTop = previous->LeftTop.Y;
    position.MoveBy({0, top < CircleYCenter ? top - previousTop : previousTop - top});
}

void TPieSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    if (index < 0 || index >= PointCount() || IsGrouped(index)) return;
    if (YValues()->GetValueAt(index) == 0 && !pieMarks_->EmptySlice()) return;
    PlacePieMark(index, position);
    TSeriesMarks& marks = Marks();
    TCustomAxisPanel* chart = ParentChart();
    // A canvas that turns the scene itself counts depth from the other side.
    const bool ownProjection = chart && chart->Canvas().SupportsFullRotation();
    marks.MarksZ = ownProjection ? EndZ - SliceDepth(index) : SliceDepth(index);
    TMarksCallout& callout = marks.Callout();
    const bool arrowVisible = callout.Arrow().Visible();
    const int angle = marks.MarksAngle();
    const bool autoPosition = marks.AutoPosition();
    // The marks' own settings change for this one mark only; no repaint comes of it.
    const bool repaint = chart ? chart->AutoRepaint : false;
    if (chart) chart->AutoRepaint = false;
    // Runs even if drawing throws. The repaint flag goes back last, so restoring the marks'
    // settings happens while repainting is still off.
    const TScopeGuard restore([&] {
        marks.SetMarksAngle(angle);
        marks.SetAutoPosition(autoPosition);
        callout.Arrow().SetVisible(arrowVisible);
        if (chart) chart->AutoRepaint = repaint;
    });
    if (pieMarks_->InsideSlice()) callout.Arrow().SetVisible(false);
    if (pieMarks_->Rotated()) {
        marks.SetMarksAngle(RotatedMarkAngle(index));
        marks.SetAutoPosition(false);
    }
    TCircledSeries::DrawPointMark(index, text, position);
}

int TPieSeries::RotatedMarkAngle(int index) const
{
    int a = static_cast<int>(Rnd(AngleOf(index).MidAngle * 180 / std::numbers::pi)) + RotationAngle();
    // Half a turn is added or taken away, whichever keeps the result within 360: 120 becomes 300,
    // while 200 becomes 20.
    if (a >= 90 && a <= 270) a = a + 180 <= 360 ? a + 180 : a - 180;
    return a;
}

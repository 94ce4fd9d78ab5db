/*
 * Draws the connection between a mark and its point, and works out how far the mark stands off.
 * The arrow and the shape at the point end are drawn in turn by DrawCallout, each with its own
 * visibility, and both go through the panel's shared canvas, so each sets up pen and brush anew.
 * The marks' version adds a length and shifts a mark position by it.
 */
#include "chart/series/RuRazaziCallout.h"

#include "chart/series/RuRazaziSeries.h"

// The pen reports its changes through the handler, so editing the arrow repaints the chart without
// going through a setter here.
TCallout::TCallout(TChartSeries* series)
    : TSeriesPointer(series), arrow_(std::make_unique<TWhitePen>([this](TObject*) { InvalidateParent(); }))
{
    InitFullGradient(true);
    InitDraw3D(false);
    Brush().InitColor(clBlack);
}

TCallout::~TCallout() = default;

void TCallout::DeclareProperties(TPropertyDeclarer<TCallout>& p)
{
    using C = TCallout;
    p.Object("Arrow", &C::GetArrow, &C::SetArrow);
    // The defaults match the initial values in the header and constructor; keep them equal, as
    // default values are left out of files.
    p.Enum("ArrowHead", &C::ArrowHead, &C::SetArrowHead).Default(ahNone);
    p.Integer("ArrowHeadSize", &C::ArrowHeadSize, &C::SetArrowHeadSize).Default(8);
    p.Integer("Distance", &C::Distance, &C::SetDistance).Default(0);
    p.Boolean("Draw3D", &C::Draw3D, &C::SetDraw3D).Default(false);
}

// Copies the settings into the existing pen, so references handed out by Arrow() stay valid.
void TCallout::SetArrow(const TWhitePen* value) { arrow_->Assign(value); }

void TCallout::DrawCallout(TCustomDuvPanel* panel, TColor color, bool midUsed, int z, const TPoint& markEnd,
                           const TPoint& mid, const TPoint& pointEnd)
{
    if (!panel) return;
    TCanvas3D& canvas = panel->Canvas();
    const bool is3D = panel->View3D();
    if (arrow_->Visible()) {
        PreparePen(canvas, Brush().Color());
        // Only a solid head is filled; otherwise the brush is cleared.
        if (arrowHead_ != ahSolid) {
            canvas.Brush().SetStyle(bsClear);
            canvas.ApplyBrush(canvas.Brush());
        }
        canvas.Pen().Assign(arrow_.get());
        canvas.ApplyPen();
        // With a head the arrow runs straight between its ends; the mid point serves the plain
        // line only.
        if (arrowHead_ != ahNone) {
            const bool filled = arrowHead_ == ahSolid;
            if (is3D)
                canvas.ArrowAtZ(filled, markEnd, pointEnd, arrowHeadSize_, arrowHeadSize_, z);
            else
                canvas.Arrow(filled, markEnd, pointEnd, arrowHeadSize_, arrowHeadSize_, 50);
        } else {
            auto line = [&](const TPoint& a, const TPoint& b) {
                if (is3D)
                    canvas.LineWithZPoints(a, b, z);
                else
                    canvas.Line(a.X, a.Y, b.X, b.Y);
            };
            if (midUsed) {
                line(pointEnd, mid);
                line(mid, markEnd);
            } else {
                line(pointEnd, markEnd);
            }
        }
    }
    if (arrowHead_ != ahNone || !Visible()) return;
    // Prepared again because the arrow's pen may have replaced the shape's on the canvas.
    PreparePen(canvas, Brush().Color());
    TPoint at = pointEnd;
    // The shape is drawn at flat screen coordinates, so in 3D the point is projected first.
    if (is3D) canvas.ProjectPointAt(pointEnd, z, at);
    DrawStyled(canvas, false, at.X, at.Y, HorizSize(), VertSize(), Brush().Color(), Style());
    (void)color;
}

// Hides the shape at the point end; the arrow depends on its own pen and can still show.
TMarksCallout::TMarksCallout(TChartSeries* series) : TCallout(series) { InitVisible(false); }

void TMarksCallout::DeclareProperties(TPropertyDeclarer<TMarksCallout>& p)
{
    // Against the series' own default length, and still written where a new series' differs.
    p.Integer("Length", &TMarksCallout::Length, &TMarksCallout::SetLength).DefaultFrom(&TMarksCallout::DefaultLength);
}

void TMarksCallout::SetLength(int value)
{
    if (length_ == value) return;
    length_ = value;
    if (Series()) Series()->RequestRepaint();
}

void TMarksCallout::OffsetPosition(TSeriesMarkPosition& position) const
{
    // Screen Y grows downwards, so subtracting moves up. With Length 8 and Distance 2 the box and
    // the mark end rise by 10 and the point end by 2, which lengthens the arrow by Length alone.
    const int up = length_ + Distance();
    position.LeftTop.Y -= up;
    position.ArrowTo.Y -= up;
    position.ArrowFrom.Y -= Distance();
}

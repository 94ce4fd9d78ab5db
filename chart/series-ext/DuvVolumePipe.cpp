/*
 * Splits a tapering outline into sections by area and draws them as the points of a series.
 * DrawAllPoints gathers the values and null flags, takes the space left under the marks from
 * PipeRect and stores the result of ComputeVolumePipe in pipe_. DrawPointMark and PointAtScreen
 * then work from pipe_ as the last drawing left it, so they depend on a drawing having come first.
 * The start-up pair at the end registers the series type and removes it again.
 */
#include "chart/series-ext/DuvVolumePipe.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "platform/core/NumText.h"

namespace {

const std::string kSampleLabels[] = {"Cars", "Phones", "Tables", "Monitors", "Lamps"};

int ToPixel(double value)
{
    // The range stops at a quarter of int, which leaves room for adding or subtracting a few such
    // pixels without overflow; NaN and infinities become 0.
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(Rnd(std::clamp(value, INT_MIN / 4.0, INT_MAX / 4.0)));
}

}  // namespace

// Cuts are placed by running total, not by adding up rounded widths, so rounding errors don't
// build up along the pipe. With rect (0, 0, 204, 104), 30 percent and the values 1 and 1, the ends
// are 100 and 72 high and 200 apart; the first cut falls 92 pixels along, at X 94, and the second
// at 202.
TVolumePipe ComputeVolumePipe(const TRect& rect, int conePercent, const std::vector<double>& values,
                              const std::vector<bool>& nulls)
{
    TVolumePipe pipe;
    // The integer division makes 30 and 31 both give 0.15. This share is cut from the top and from
    // the bottom, so at 100 the two right corners meet.
    const float factor = static_cast<float>((conePercent / 2) * 0.01);
    const double c = static_cast<double>(rect.Bottom - rect.Top) * factor;
    const TPoint p0{rect.Left + 2, rect.Top + 2}, p1{rect.Right - 2, rect.Top + ToPixel(c)},
        p2{rect.Right - 2, rect.Bottom - ToPixel(c)}, p3{rect.Left + 2, rect.Bottom - 2};
    pipe.Outline = {p0, p1, p2, p3};
    pipe.Sections.resize(values.size());
    const double hl = p3.Y - p0.Y, hr = p2.Y - p1.Y, w = p1.X - p0.X, d = p1.Y - p0.Y;
    const double area = static_cast<double>(Rnd(w * (hl + hr) * 0.5));
    double total = 0;
    for (const double v : values) total += std::fabs(v);
    // Both w and total are divisors below. The sections are already sized, so callers can still
    // index them by point and find them empty.
    if (w == 0 || total == 0 || !std::isfinite(total)) return pipe;
    double sum = 0;
    int xp = p0.X, ep = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sum += values[i];
        if (i < nulls.size() && nulls[i]) continue;
        double g;
        if (hl == hr) {
            // Equal ends make a rectangle, whose area grows evenly along it.
            g = w * sum / total;
        } else {
            // The area up to g is g * hl - (hl - hr) * g * g / (2 * w). Setting it to a gives a
            // quadratic whose smaller root is the cut; k equals 2 * hl * w apart from the rounding
            // of area. In the example a = 8600 and k = 40000, so g = 91.9.
            const double a = area * (sum / total * 100) * 0.01;
            const double k = 2 * area + (hl - hr) * w;
            // Because area is rounded, the difference can fall just below zero near a pointed end;
            // the max keeps the root from becoming NaN.
            g = (k - std::sqrt(std::max(0.0, k * k - 8 * (hl - hr) * a * w))) / (2 * (hl - hr));
        }
        const int gi = ToPixel(g);
        const int x = p0.X + gi;
        // Taken from the rounded gi, so the corner follows the sloping side at the pixel really
        // used: 92 / 200 * 14 gives 6. The next section starts from the same xp and ep, which
        // leaves no gap between them.
        const int e = ToPixel(gi / w * d);
        pipe.Sections[i] = {{x, p3.Y - e}, {x, p0.Y + e}, {xp, p0.Y + ep}, {xp, p3.Y - ep}};
        xp = x;
        ep = e;
    }
    return pipe;
}

// ---------------------------------------------------------------- series

TVolumePipeSeries::TVolumePipeSeries(TComponent* owner)
    : TChartSeries(owner), linesPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); }))
{
    // DrawAllPoints replaces the gradient's end colour for each section, while the white middle
    // set here stays.
    Gradient()->SetVisible(true);
    Gradient()->SetMidColor(clWhite);
    InitColorEachPoint(true);
}

TVolumePipeSeries::~TVolumePipeSeries() = default;

void TVolumePipeSeries::DeclareProperties(TPropertyDeclarer<TVolumePipeSeries>& p)
{
    using S = TVolumePipeSeries;
    p.Object("Brush", [](const S& s) { return &s.Brush(); }, &S::SetBrush);
    p.Integer("ConePercent", &S::ConePercent, &S::SetConePercent).Default(30);
    p.Object("Gradient", &S::Gradient, &S::SetGradient);
    p.Object("LinesPen", &S::LinesPen, &S::SetLinesPen);
    p.Object("Pen", [](const S& s) { return &s.Pen(); }, &S::SetPen);
}

void TVolumePipeSeries::SetUpChart(TCustomAxisPanel&)
{
    if (TChartAxis* axis = VertAxisObject()) axis->SetVisible(false);
}

// Needs a parent chart, which DrawAllPoints has tested for. A mark's lines are separated by '\r',
// so a text with one '\r' counts as two; empty texts reserve nothing.
TRect TVolumePipeSeries::PipeRect()
{
    TCustomAxisPanel* chart = ParentChart();
    TRect r = chart->ChartRect;
    if (!Marks().Visible() || FirstVisibleIndex < 0) return r;
    int lines = 0;
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex && i < PointCount(); ++i) {
        const std::string text = MarkTextOf(i);
        if (text.empty()) continue;
        lines = std::max(lines, static_cast<int>(std::count(text.begin(), text.end(), '\r')) + 1);
    }
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignFont(*Marks().Font());
    r.Top += lines * canvas.FontHeight();
    return r;
}

void TVolumePipeSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TChartSeries::DrawAllPoints();
    TCanvas3D& canvas = chart->Canvas();
    int front = StartZ, back = EndZ;
    canvas.Brush().SetStyle(bsClear);
    std::vector<double> values(static_cast<std::size_t>(PointCount()));
    std::vector<bool> nulls(values.size());
    for (int i = 0; i < PointCount(); ++i) {
        values[static_cast<std::size_t>(i)] = YValues()->GetValueAt(i);
        nulls[static_cast<std::size_t>(i)] = IsNullPoint(i);
    }
    pipe_ = ComputeVolumePipe(PipeRect(), conePercent_, values, nulls);
    const bool is3D = chart->View3D();
    const int width = pipe_.Outline[1].X - pipe_.Outline[0].X;
    const int depth = EndZ - StartZ;
    // The points a hook took had it draw them above: their sections stay open, the pipe keeps
    // its place for each.
    const THookedPoints hooked(this);
    // front and back carry over from one section to the next, so a hooked point skips only its
    // drawing and still moves them on in 3D.
    for (int i = 0; i < PointCount(); ++i) {
        const TPointArray& s = pipe_.Sections[static_cast<std::size_t>(i)];
        if (s.empty()) continue;
        const bool own = !hooked.TakerOf(i);
        if (own) {
            if (linesPen_->Visible())
                canvas.AssignPen(*linesPen_);
            else
                canvas.Pen().SetVisible(false);
            const TColor color = GetPointColor(i);
            canvas.AssignBrushColor(Brush(), color, Brush().Color());
            canvas.GetBrushGradient()->SetEndColor(color);
        }
        if (!is3D) {
            if (own) canvas.Polygon(s);
            continue;
        }
        if (own) {
            // s: (X, bottom at X), (X, top at X), (Xp, top at Xp), (Xp, bottom at Xp).
            const int nearHeight = s[3].Y - s[2].Y, farHeight = s[0].Y - s[1].Y;
            // The cone gets the box of its taller left end and the right end as a percentage of
            // it: heights 100 and 88 give 88.
            const int percent = nearHeight == 0 ? 0 : static_cast<int>(Rnd(100.0 * farHeight / nearHeight));
            canvas.Cone(false, s[2].X, s[2].Y, s[0].X, s[3].Y, front, back, true, percent);
        }
        if (width != 0) {
            // Half the section's share of the depth comes off each side. A depth of 40 and a
            // section 92 wide out of 200 give 9, so the next cone runs from 9 to 31 when StartZ is
            // 0.
            const int step = static_cast<int>(Rnd(depth * static_cast<double>(s[0].X - s[2].X) / width / 2));
            front += step;
            back -= step;
        }
    }
    if (!is3D && Pen().Visible()) {
        canvas.AssignPen(Pen());
        // The sections are already painted, so the outline must be drawn without a fill or it
        // would cover them.
        canvas.Brush().SetStyle(bsClear);
        canvas.Polygon(pipe_.Outline);
    }
}

void TVolumePipeSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    if (index >= 0 && static_cast<std::size_t>(index) < pipe_.Sections.size() && ParentChart()) {
        const TPointArray& s = pipe_.Sections[static_cast<std::size_t>(index)];
        if (!s.empty()) {
            // Centres the mark over its section in the strip PipeRect kept free. MoveBy takes an
            // offset, hence the subtraction of the current corner. A point without a section keeps
            // the position it came with.
            const TPoint moved{(s[0].X + s[2].X) / 2 - position.Width / 2, ParentChart()->ChartRect.Top};
            position.MoveBy({moved.X - position.LeftTop.X, moved.Y - position.LeftTop.Y});
        }
    }
    TChartSeries::DrawPointMark(index, text, position);
}

int TVolumePipeSeries::PointAtScreen(int x, int y)
{
    if (const int base = TChartSeries::PointAtScreen(x, y); base != -1) return base;
    if (FirstVisibleIndex < 0) return -1;
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
        // Points may have been added since the last drawing, so the visible range can run past the
        // prepared sections.
        if (i < 0 || static_cast<std::size_t>(i) >= pipe_.Sections.size()) break;
        const TPointArray& s = pipe_.Sections[static_cast<std::size_t>(i)];
        if (!s.empty() && PointInsidePolygon({x, y}, s, static_cast<int>(s.size()) - 1)) return i;
    }
    return -1;
}

void TVolumePipeSeries::AddRandomSamples(int count, bool)
{
    for (int k = 0; k < count; ++k) AddPointY(1 + RandomInt(1000), kSampleLabels[k % 5], clDefault);
}

// ---------------------------------------------------------------- start-up

namespace {
int volumePipeStarted = 0;
}  // namespace

void DuvVolumePipeInitialization()
{
    // Calls are counted: only the first registers, and only the finalization that brings the count
    // back to 0 unregisters, so the two must be paired.
    if (volumePipeStarted++ != 0) return;
    RegisterClassForStreaming(TVolumePipeSeries::StaticClass());
    RegisterSeriesType(&TVolumePipeSeries::StaticClass(), &DuvMsgGalleryVolumePipe, &SeriesExtGalleryStats, 1);
}

void DuvVolumePipeFinalization()
{
    if (--volumePipeStarted != 0) return;
    UnregisterSeriesClasses({&TVolumePipeSeries::StaticClass()});
}

/*
 * Draws a series of 3D arrows and keeps the end coordinates of its points in three extra value
 * lists beside the base's X, Y and Z. A new point hands its end over through the lists' pending
 * values before the base adds it. Drawing runs from DrawAllPoints, which may wrap the pass in one
 * blend, to DrawPoint for the shaft and on to DrawHead and HeadWings for the heads. The minimum
 * and maximum overrides widen the axis ranges to take in the ends.
 */
#include "chart/series-ext/DuvSurfaVector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvPen.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

TVector3DSeries::TVector3DSeries(TComponent* owner)
    : TCustom3DPaletteSeries(owner),
      endX_(new TChartValueList(this, "EndX")),
      endY_(new TChartValueList(this, "EndY")),
      endZ_(new TChartValueList(this, "EndZ")),
      startArrow_(std::make_unique<TDuvHiddenPen>()),
      endArrow_(std::make_unique<TDuvPen>())
{
    XValues()->SetDateTimeDefault(false);
    // The heads take the point's colour unless given one of their own.
    startArrow_->SetColor(clDefault);
    endArrow_->SetColor(clDefault);
    // Edits made directly on either pen object, which its getter hands out, reach the chart only
    // through these handlers.
    startArrow_->OnChange = [this](TObject*) { RequestRepaint(); };
    endArrow_->OnChange = [this](TObject*) { RequestRepaint(); };
}

TVector3DSeries::~TVector3DSeries() = default;

void TVector3DSeries::DeclareProperties(TPropertyDeclarer<TVector3DSeries>& p)
{
    using S = TVector3DSeries;
    // The defaults repeat the initial values of the fields in the header; change both together.
    p.Integer("ArrowHeight", &S::ArrowHeight, &S::SetArrowHeight).Default(4);
    p.Integer("ArrowWidth", &S::ArrowWidth, &S::SetArrowWidth).Default(4);
    p.Object("EndArrow", &S::EndArrow, &S::SetEndArrow);
    p.Object("EndXValues", &S::EndXValues, &S::SetEndXValues);
    p.Object("EndYValues", &S::EndYValues, &S::SetEndYValues);
    p.Object("EndZValues", &S::EndZValues, &S::SetEndZValues);
    p.Object("StartArrow", &S::StartArrow, &S::SetStartArrow);
}

void TVector3DSeries::SetStartArrow(const TDuvHiddenPen* value) { startArrow_->Assign(value); }

void TVector3DSeries::SetEndArrow(const TDuvPen* value) { endArrow_->Assign(value); }

int TVector3DSeries::AddVector(double x, double y, double z, double endX, double endY, double endZ,
                               const std::string& label, TColor color)
{
    // The pending values must be set before the point is added, as the call below carries only the
    // start of the vector.
    endX_->PendingValue = endX;
    endY_->PendingValue = endY;
    endZ_->PendingValue = endZ;
    return AddPointXYZ(x, y, z, label, color);
}

void TVector3DSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TVector3DSeries*>(source)) {
        AssignPublishedNamed(*this, *other, {"ArrowWidth", "ArrowHeight", "StartArrow", "EndArrow"});
    }
    TCustom3DPaletteSeries::AssignFormat(source);
}

void TVector3DSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    // A null blend stands for both "no chart" and "opaque", so the single test after drawing is
    // enough to know whether there is something to end.
    TDuvBlend* blend = chart && Transparency() > 0 ? chart->Canvas().BeginBlending({}, Transparency()) : nullptr;
    TCustom3DPaletteSeries::DrawAllPoints();
    if (blend) chart->Canvas().EndBlending(blend);
}

void TVector3DSeries::DrawPoint(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    canvas.SetBackMode(TRANSPARENT);
    const TColor color = GetPointColor(index);
    canvas.AssignPenColor(Pen(), color);
    const TPoint start{GetPointScreenX(index), GetPointScreenY(index)};
    const int startZ = CalcZPos(index);
    const TPoint end{ValueToScreenX(endX_->GetValueAt(index)), ValueToScreenY(endY_->GetValueAt(index))};
    const int endZ = chart->DepthAxis()->CalcPosValue(endZ_->GetValueAt(index));
    canvas.MoveTo3D(start.X, start.Y, startZ);
    canvas.LineTo3D(end.X, end.Y, endZ);
    // The projection below serves the heads alone, so a plain line skips it.
    if (!startArrow_->Visible() && !endArrow_->Visible()) return;
    // The direction is taken from the projected ends, so the heads follow the shaft as seen on
    // screen, rotation included. A vector whose ends project to the same pixel gives atan2(0, 0) =
    // 0, and its heads point right.
    TPoint from, to;
    canvas.Project(start.X, start.Y, startZ, from);
    canvas.Project(end.X, end.Y, endZ, to);
    // Measured with y upwards; both heads point the vector's way.
    const double angle = std::atan2(static_cast<double>(from.Y - to.Y), static_cast<double>(to.X - from.X));
    if (startArrow_->Visible()) DrawHead(canvas, *startArrow_, color, start, startZ, angle);
    if (endArrow_->Visible()) DrawHead(canvas, *endArrow_, color, end, endZ, angle);
}

void TVector3DSeries::HeadWings(const TPoint& at, double angle, int width, int height, TPoint& first, TPoint& second)
{
    // Width runs back along the shaft and height to either side of it. With angle 0 and both sizes
    // 4, the wings lie at (-4, -4) and (-4, +4) from the tip. Pointing straight up (sin 1, cos 0)
    // they lie at (-4, +4) and (+4, +4), below the tip because screen y grows downwards.
    const double s = std::sin(angle), c = std::cos(angle), w = width, h = height;
    first = {at.X + static_cast<int>(Rnd(-w * c - h * s)), at.Y + static_cast<int>(Rnd(w * s - h * c))};
    second = {at.X + static_cast<int>(Rnd(-w * c + h * s)), at.Y + static_cast<int>(Rnd(w * s + h * c))};
}

void TVector3DSeries::DrawHead(TCanvas3D& canvas, TDuvPen& pen, TColor pointColor, const TPoint& at, int z, double angle)
{
    canvas.AssignPenColor(pen, pen.Color() == clDefault ? pointColor : pen.Color());
    TPoint first, second;
    HeadWings(at, angle, arrowWidth_, arrowHeight_, first, second);
    // One stroke from wing to tip to wing; the whole head lies at the depth of its tip.
    canvas.MoveTo3D(first.X, first.Y, z);
    canvas.LineTo3D(at.X, at.Y, z);
    canvas.LineTo3D(second.X, second.Y, z);
}

// The six range methods also look at the end lists, since an arrow may reach beyond the starts of
// all the points.
double TVector3DSeries::MaxXValue() { return std::max(TCustom3DPaletteSeries::MaxXValue(), endX_->GetMaximum()); }
double TVector3DSeries::MaxYValue() { return std::max(TCustom3DPaletteSeries::MaxYValue(), endY_->GetMaximum()); }
double TVector3DSeries::MaxZValue() { return std::max(TCustom3DPaletteSeries::MaxZValue(), endZ_->GetMaximum()); }
double TVector3DSeries::MinXValue() { return std::min(TCustom3DPaletteSeries::MinXValue(), endX_->GetMinimum()); }
double TVector3DSeries::MinYValue() { return std::min(TCustom3DPaletteSeries::MinYValue(), endY_->GetMinimum()); }
double TVector3DSeries::MinZValue() { return std::min(TCustom3DPaletteSeries::MinZValue(), endZ_->GetMinimum()); }

bool TVector3DSeries::AcceptsSourceSeries(const TChartSeries* source) const
{
    // Only another vector series has end values to supply, and a series can't be its own source.
    return dynamic_cast<const TVector3DSeries*>(source) != nullptr && source != this;
}

void TVector3DSeries::AddRandomSamples(int count, bool)
{
    const double n = count;
    for (int i = 0; i < count; ++i) {
        // The angle makes four full turns over the samples, whatever their count. With 16 samples
        // the step is a quarter turn, so sample 1 has s = 1 and c = 0 and runs from (2, 1, 0) to
        // (3, 1, 0).
        const double a = i, theta = i * 8 * std::numbers::pi / n;
        const double s = std::sin(theta), c = std::cos(theta);
        AddVector(a + s, a, c, a + 2 * s, a + 0.6 * n * s * c, (a + 1) * c);
    }
}

void DuvSurfaVectorInitialization()
{
    RegisterClassForStreaming(TVector3DSeries::StaticClass());
    SetDuvSurfaRowClass(&DuvMsgGalleryVector3D, &TVector3DSeries::StaticClass());
}

/*
 * Draws a disc of coloured cells, where a point's X is its sector, its Y its track, and a separate
 * value list supplies the number behind its colour. One routine turns a point into four screen
 * corners, and drawing, pixel positions and hit testing all go through it, so they agree on where
 * a cell lies. Preparing to draw fits the palette to the values and the angle step to the sector
 * count before the cells are painted. Legend entries come from the palette's own series, not from
 * the cells.
 */
#include "chart/series-ext/DuvPolarGrid.h"

#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "platform/core/PropertyCopy.h"

namespace {
// More corners than this on one ring are not told apart from the circle.
constexpr int kMostGridSectors = 1440;
}  // namespace

TPolarGridSeries::TPolarGridSeries(TComponent* owner)
    : TCustomPolarSeries(owner),
      cellValues_(new TChartValueList(this, "Values")),
      palette_(std::make_unique<TSeriesColorPalette>(this))
{
    XValues()->SetName("Sectors");
    // With no ordering the sectors stay as they were added and are not sorted by X.
    XValues()->SetOrder(loNone);
    YValues()->SetName("Tracks");
    Pen().SetColor(clBlack);
    Brush().SetStyle(bsSolid);
    Pointer().SetVisible(false);
    SetRotationAngle(90);
}

TPolarGridSeries::~TPolarGridSeries() = default;

int TPolarGridSeries::AddSectorValue(int sector, int track, double value)
{
    // The add call carries only sector and track, so the cell's value has to be waiting in its
    // list beforehand.
    cellValues_->PendingValue = value;
    return AddPointXY(sector, track, {}, clDefault);
}

double TPolarGridSeries::SectorAngle(int index) const
{
    if (numSectors_ < 1) return 0;
    // With 8 sectors and an offset of 0, sector 2 lies at 2 * 360 / 8 = 90 degrees, or at 360 - 90
    // = 270 with clockwise labels.
    const double angle = (GetXValue(index) - Offset()) * 360 / numSectors_;
    return ClockWiseLabels() ? 360 - angle : angle;
}

TPoint TPolarGridSeries::TrackAt(double track, double angle) const
{
    // The mapping itself counts the angle the other way round under ClockWiseLabels.
    return {AxisPolarToScreen(XRadius, RadiusAxis(), track, angle).X,
            AxisPolarToScreen(YRadius, RadiusAxis(), track, angle).Y};
}

bool TPolarGridSeries::CalcCell(int index, std::array<TPoint, 4>& corners) const
{
    // False means there is no cell to place, and the corners are then left unset, so callers must
    // test the result before reading them.
    if (numSectors_ < 1 || index < 0 || index >= PointCount()) return false;
    const double step = 360.0 / numSectors_;
    // With 8 sectors and an offset of 0.5, sector 2 runs from 1.5 * 45 = 67.5 to 112.5 degrees,
    // centred on 90.
    const double from = (GetXValue(index) - Offset()) * step;
    const double to = from + step;
    const double track = GetYValue(index);
    // The corners go out along one edge and back along the other, so the polygon does not cross
    // itself. The track number is the outer edge: track 3 covers radius 2 to 3.
    corners[0] = TrackAt(track, from);
    corners[1] = TrackAt(track, to);
    if (track > 0) {
        corners[2] = TrackAt(track - 1, to);
        corners[3] = TrackAt(track - 1, from);
    } else {
        // Track 0 has no track inside it, so both inner corners fall together on the centre.
        corners[2] = corners[3] = Centre();
    }
    return true;
}

TColor TPolarGridSeries::ValueColor(double value) const { return palette_->ValueColor(value); }

void TPolarGridSeries::AssignFormat(const TCustomChartSeries* source)
{
    TCustomPolarSeries::AssignFormat(source);
    // The palette has no entry in the table.
    if (auto* other = dynamic_cast<const TPolarGridSeries*>(source)) palette_->Assign(other->palette_.get());
}

void TPolarGridSeries::PrepareToDraw()
{
    // An empty series has no smallest or largest value to fit the palette to, so its range is left
    // alone.
    if (PointCount() > 0) palette_->SetValueRange(GetSeriesColor(), cellValues_->GetMinimum(), cellValues_->GetMaximum());
    // One step per sector: 12 sectors give 30 degrees. It is set ahead of the base call so that
    // the base prepares with it.
    if (numSectors_ >= 1) SetAngleIncrement(360.0 / numSectors_);
    TCustomPolarSeries::PrepareToDraw();
}

void TPolarGridSeries::CalcPixels(int first, int last, TPoint* out)
{
    // Both ends are included, so the caller's buffer needs room for last - first + 1 points.
    for (int i = first; i <= last; ++i) *out++ = {GetPointScreenX(i), GetPointScreenY(i)};
}

int TPolarGridSeries::GetPointScreenX(int index)
{
    std::array<TPoint, 4> c;
    // A cell is represented by its outer corner at the starting angle; a point without a cell
    // falls back to the circle's centre.
    return CalcCell(index, c) ? c[0].X : CircleXCenter;
}

int TPolarGridSeries::GetPointScreenY(int index)
{
    std::array<TPoint, 4> c;
    return CalcCell(index, c) ? c[0].Y : CircleYCenter;
}

void TPolarGridSeries::DrawPoint(int index)
{
    TColor color = StoredPointColor(index);
    // Null cells are skipped unless nulls are to be ignored; in that case they go on and end up in
    // the series colour below.
    if (color == clNone && TreatNulls() != tnIgnore) return;
    std::array<TPoint, 4> cell;
    if (!CalcCell(index, cell)) return;
    // A colour stored with the point wins. Otherwise colouring each point comes before the
    // palette, and the base colour is used when neither applies.
    if (color == clDefault) {
        if (ColorEachPoint())
            color = TCustomPolarSeries::GetPointColor(index);
        else if (palette_->UseColorRange() || palette_->UsePalette())
            color = ValueColor(cellValues_->GetValueAt(index));
        else
            color = TCustomPolarSeries::GetPointColor(index);
    }
    if (color == clNone || color == clDefault) color = GetSeriesColor();
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignPen(Pen());
    canvas.AssignBrushBack(Brush(), color);
    const TPointArray polygon(cell.begin(), cell.end());
    TDuvBlend* blend = nullptr;
    // Blending is done by hand only where the canvas cannot do it itself, and the flat polygon
    // must then be drawn between the begin and end calls.
    if (Transparency() > 0 && !canvas.NativeBlending) {
        // Starting from a real corner, not from zeros, keeps the rectangle tight around the cell.
        TRect r{cell[0].X, cell[0].Y, cell[0].X, cell[0].Y};
        for (const TPoint& p : cell) {
            r.Left = std::min(r.Left, p.X);
            r.Top = std::min(r.Top, p.Y);
            r.Right = std::max(r.Right, p.X);
            r.Bottom = std::max(r.Bottom, p.Y);
        }
        blend = canvas.BeginBlending(r, Transparency());
    }
    canvas.PolygonWithZ(polygon, chart->View3D() ? MiddleZ : StartZ);
    if (blend) canvas.EndBlending(blend);
}

// Counts the entries of the palette's series; loops over the cells use PointCount() instead. The
// indexes of the two methods below are palette entries as well.
int TPolarGridSeries::GetPointCount() const { return palette_->Series().GetPointCount(); }

TColor TPolarGridSeries::GetLegendItemColor(int index) const { return palette_->Series().GetLegendItemColor(index); }

void TPolarGridSeries::BuildMarkText(int index, TLegendTextStyle style, std::string& text) const
{
    palette_->Series().BuildMarkText(index, style, text);
}

int TPolarGridSeries::PointAtScreen(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    // With no chart or no cells the answer is -1, the same as for a position outside every cell.
    if (!chart || PointCount() == 0) return -1;
    // In 3D the screen position is first brought back to the plane at StartZ, as the corners are
    // flat coordinates.
    if (chart->View3D()) chart->Canvas().Unproject(x, y, StartZ);
    std::array<TPoint, 4> cell;
    for (int i = 0; i < PointCount(); ++i) {
        if (IsNullPoint(i) || !CalcCell(i, cell)) continue;
        if (PointInPolygon({x, y}, TPointArray(cell.begin(), cell.end()))) return i;
    }
    return -1;
}

void TPolarGridSeries::DrawRingShape(int xRadius, int yRadius, int z)
{
    if (numSectors_ < 1) return;
    // Past this limit the base shape replaces the polygon, which also bounds the number of lines
    // per ring.
    if (numSectors_ > kMostGridSectors) {
        TCustomPolarSeries::DrawRingShape(xRadius, yRadius, z);
        return;
    }
    TCanvas3D& canvas = ParentChart()->Canvas();
    const double step = 360.0 / numSectors_;
    const double c = Offset();
    const auto corner = [&](double degrees) {
        return PointAtAngle(degrees * M_PI / 180, xRadius, yRadius);
    };
    const TPoint start = corner(c * step);
    canvas.MoveTo3D(start.X, start.Y, z);
    // The loop includes numSectors_ itself to close the ring. With 4 sectors and an offset of 0.5
    // the corners lie at 45, 135, 225, 315 and 405 degrees, the last being the first again.
    for (int k = 0; k <= numSectors_; ++k) {
        const TPoint p = corner((k + c) * step);
        canvas.LineTo3D(p.X, p.Y, z);
    }
}

void TPolarGridSeries::FireAfterDrawValues()
{
    if (TCustomAxisPanel* chart = ParentChart(); chart && CirclePen().Visible() && !ShowsNothing()) {
        TCanvas3D& canvas = chart->Canvas();
        canvas.AssignPen(CirclePen());
        // A clear brush leaves the ring as an outline, so it does not cover the cells already
        // drawn.
        canvas.Brush().SetStyle(bsClear);
        DrawRingShape(XRadius, YRadius, EndZ);
    }
    TCustomPolarSeries::FireAfterDrawValues();
}

std::string TPolarGridSeries::AngleLabelText(int index, double)
{
    // With 8 sectors, clockwise label 1 reads 7 and label 7 reads 1; label 0 stays 0 instead of
    // becoming 8.
    if (ClockWiseLabels() && index > 0) return std::to_string(static_cast<long long>(numSectors_) - index);
    return std::to_string(index);
}

bool TPolarGridSeries::AcceptsSourceSeries(const TChartSeries* source) const
{
    // The series refuses itself as a source, and a null source fails the cast.
    return source != this && dynamic_cast<const TPolarGridSeries*>(source) != nullptr;
}

void TPolarGridSeries::SetGalleryLook()
{
    TCustomPolarSeries::SetGalleryLook();
    FillSampleValues(8);
}

void TPolarGridSeries::AddRandomSamples(int count, bool)
{
    // The count is used for both directions, so 8 gives 8 * 8 = 64 cells.
    numSectors_ = numTracks_ = count;
    const double n = count;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            const double a = std::cos(i / (0.2 * n)), b = std::cos(j / (0.2 * n));
            // The first cell has a = b = 1 and gets 0.5 + 1 - 1 = 0.5.
            AddSectorValue(i, j, a * a * 0.5 + b * b - std::cos(j / (0.5 * n)));
        }
}

void TPolarGridSeries::DeclareProperties(TPropertyDeclarer<TPolarGridSeries>& p)
{
    using S = TPolarGridSeries;
    DeclarePolarProperties(p, 0);
    p.Integer("RotationAngle", &S::RotationAngle, &S::SetRotationAngle).Default(90);
    p.Integer("NumSectors", &S::NumSectors, &S::SetNumSectors).Default(10);
    p.Integer("NumTracks", &S::NumTracks, &S::SetNumTracks).Default(10);
    p.Boolean("Centered", &S::Centered, &S::SetCentered).Default(true);
    p.Object("CellValues", &S::CellValues, &S::SetCellValues);
}

namespace {
int duvPolarGridStarted = 0;
}  // namespace

void DuvPolarGridInitialization()
{
    // Repeated starts only raise the count, so the class is registered once until a matching
    // number of finalizations brings it back to zero.
    if (duvPolarGridStarted++ != 0) return;
    RegisterClassForStreaming(TPolarGridSeries::StaticClass());
    RegisterSeriesType(&TPolarGridSeries::StaticClass(), &DuvMsgGalleryPolarGrid, &DuvMsgGallery3D, 1);
}

void DuvPolarGridFinalization()
{
    if (--duvPolarGridStarted != 0) return;
    UnregisterSeriesClasses({&TPolarGridSeries::StaticClass()});
}

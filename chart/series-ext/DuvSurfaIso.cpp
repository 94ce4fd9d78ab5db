/*
 * Paints a value grid cell by cell: first the filled bands between neighbouring palette values,
 * then the level lines, then the cell outline. DrawAllPoints sets up what one drawing shares (the
 * value arrays, the plane mapping, the view flags and the level cutter), and DrawBands needs all
 * of it, whether it is reached from DrawCell for own points or from DrawBorrowedGrid for another
 * series' grid. The cutter returns pieces in axis values, and DrawBandPolygon and DrawBandLine
 * turn them into pixels for the 3D, flat or 2D case. The canvas pen and brush also carry state
 * from one cell to the next, so the order in which they are changed matters. Side walls are cut
 * separately, in pixels, by DrawSidePlane.
 */
#include "chart/series-ext/DuvSurfaIso.h"

#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvGDIPlus.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"

// ---------------------------------------------------------------- sides

TSurfaceSides::TSurfaceSides(TIsoSurfaceSeries* series)
    : series_(series), pen_(std::make_unique<TDuvHiddenPen>([this](TObject*) {
          if (series_) series_->RequestRepaint();
      }))
{
}

TSurfaceSides::~TSurfaceSides() = default;

void TSurfaceSides::DeclareProperties(TPropertyDeclarer<TSurfaceSides>& p)
{
    using S = TSurfaceSides;
    p.Object("Brush", &S::Brush, &S::SetBrush);
    p.Boolean("Levels", &S::Levels, &S::SetLevels).Default(true);
    p.Object("Pen", &S::Pen, &S::SetPen);
}

// The brush belongs to the series, so this object stores none; without a series there is no brush
// and the result is null.
TDuvBrush* TSurfaceSides::Brush() const { return series_ ? series_->SideBrush() : nullptr; }

void TSurfaceSides::SetBrush(const TDuvBrush* value)
{
    if (series_) series_->SetSideBrush(value);
}

void TSurfaceSides::SetLevels(bool value)
{
    if (levels_ == value) return;
    levels_ = value;
    if (series_) series_->RequestRepaint();
}

void TSurfaceSides::Assign(const TPersistent* source)
{
    // Falls back to the base class when the published properties could not be taken over from this
    // source.
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}

// ---------------------------------------------------------------- series

TIsoSurfaceSeries::TIsoSurfaceSeries(TComponent* owner)
    : TSurfaceSeries(owner),
      bandPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      sides_(std::make_unique<TSurfaceSides>(this))
{
    CellDrawingOverridden = true;
    // These two values must agree with the defaults declared in DeclareProperties; if they drift
    // apart, the declared default no longer describes a new series.
    SetUseColorRange(false);
    SetUsePalette(true);
    Pen().SetVisible(false);
}

TIsoSurfaceSeries::~TIsoSurfaceSeries() = default;

void TIsoSurfaceSeries::DeclareProperties(TPropertyDeclarer<TIsoSurfaceSeries>& p)
{
    using S = TIsoSurfaceSeries;
    p.Object("BandPen", &S::BandPen, &S::SetBandPen);
    p.Object("Sides", &S::Sides, &S::SetSides);
    p.Boolean("UseColorRange", &TCustom3DPaletteSeries::UseColorRange, &TCustom3DPaletteSeries::SetUseColorRange).Default(false);
    p.Boolean("UsePalette", &TCustom3DPaletteSeries::UsePalette, &TCustom3DPaletteSeries::SetUsePalette).Default(true);
    p.Boolean("UseYPosition", &S::UseYPosition, &S::SetUseYPosition).Default(false);
    p.Float("YPosition", &S::YPosition, &S::SetYPosition).Default(0.0);
}

TLevelMapping TIsoSurfaceSeries::IsoMapping() const { return TLevelMapping::Straight(HorizAxisObject(), VertAxisObject()); }

int TIsoSurfaceSeries::HeightOf(double value) const
{
    const TChartAxis* vert = VertAxisObject();
    // Without a vertical axis every height becomes pixel 0, so callers need no check of their own.
    return vert ? LevelPixel(vert->CalcPosValue(value)) : 0;
}

void TIsoSurfaceSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TIsoSurfaceSeries*>(source)) {
        AssignPublishedNamed(*this, *other, {"BandPen", "Sides"});
    }
    TSurfaceSeries::AssignFormat(source);
}

double TIsoSurfaceSeries::MaxYValue()
{
    const TCustomAxisPanel* chart = ParentChart();
    // A 2D chart shows Z on the vertical axis, so the range reported for that axis has to come
    // from the Z values. With no chart the heights are used, as in 3D.
    return !chart || chart->View3D() ? TSurfaceSeries::MaxYValue() : MaxZValue();
}

double TIsoSurfaceSeries::MinYValue()
{
    const TCustomAxisPanel* chart = ParentChart();
    return !chart || chart->View3D() ? TSurfaceSeries::MinYValue() : MinZValue();
}

// A visible side pen is enough to ask for the walls, even where the base class would leave them
// out.
bool TIsoSurfaceSeries::SidesVisible() const { return TSurfaceSeries::SidesVisible() || sides_->Pen()->Visible(); }

void TIsoSurfaceSeries::PrepareAxisCache()
{
    // The base class fills the cache first; in a 2D chart the vertical pixels are then overwritten
    // with those of the Z values. The reverse order would leave heights in the cache.
    TSurfaceSeries::PrepareAxisCache();
    const TCustomAxisPanel* chart = ParentChart();
    const TChartAxis* vert = VertAxisObject();
    if (!chart || chart->View3D() || !vert) return;
    std::vector<int>& screenY = CachedScreenY();
    // The cache's size is the number of values converted, so it must not exceed the number of Z
    // values.
    vert->CalcPosValues(ZValues()->Values(), screenY.data(), screenY.size());
    for (int& p : screenY) p = LevelPixel(p);
}

void TIsoSurfaceSeries::SetGalleryLook()
{
    TSurfaceSeries::SetGalleryLook();
    if (TCustomAxisPanel* chart = ParentChart()) chart->AxesList().SetFastCalculation(true);
    SetFastBrush(true);
    bandPen_->SetVisible(false);
}

// ---------------------------------------------------------------- drawing

void TIsoSurfaceSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    // This has to come before the palette is read, since the bands are taken from the palette even
    // when a colour range is in use.
    if (UseColorRange()) ColorRangeToPalette();
    const TCustom3DPalette& palette = Palette();
    // The empty palette must leave here, because front() and back() below need an entry. A
    // borrowed grid is drawn even when this series has no points of its own.
    if (palette.empty() || (!borrowed_ && PointCount() == 0)) {
        StoreDrawnBounds();
        return;
    }
    TCanvas3D& canvas = chart->Canvas();
    const bool fastBrushOff = canvas.SupportsFullRotation() && FastBrush();
    // Switched off only for this drawing; the scope guard below turns it on again.
    if (fastBrushOff) SetFastBrush(false);
    map_ = IsoMapping();
    // At most one of these two flags is true. Both are false in a 2D chart, where polygons and
    // lines are drawn without any depth.
    view3D_ = chart->View3D() && !map_.Flat();
    flatIn3D_ = chart->View3D() && map_.Flat();
    // The smooth canvas already centres its lines on pixels when it smooths them.
    const auto* smooth = dynamic_cast<const TGDIPlusCanvas*>(&canvas);
    pixelOffset_ = smooth && smooth->AntiAlias();
    brushPicture_ = Brush().HasImage();
    // Worked out once per drawing, as every polygon and line uses the same pixel when UseYPosition
    // is on.
    yPositionPixel_ = HeightOf(yPosition_);
    if (borrowed_) {
        x_ = borrowed_->X;
        y_ = borrowed_->Y;
        z_ = borrowed_->Z;
    } else {
        x_ = XValues()->Values();
        y_ = YValues()->Values();
        z_ = ZValues()->Values();
    }
    // The cutter lives on this stack frame and levels_ only points to it. DrawCell takes a null
    // levels_ to mean that no drawing is running.
    TLevelDifs levels(x_, y_, z_, palette.front().UpToValue, palette.back().UpToValue);
    levels_ = &levels;
    canvas.SetSmoothing(false);
    // Declared after the cutter, so it runs first on the way out, also on an exception, and
    // levels_ never points to a destroyed object.
    const TScopeGuard restore([this, &canvas, fastBrushOff] {
        canvas.SetSmoothing(true);
        levels_ = nullptr;
        if (fastBrushOff) SetFastBrush(true);
    });
    if (borrowed_)
        DrawBorrowedGrid();
    else
        TSurfaceSeries::DrawAllPoints();
}

void TIsoSurfaceSeries::DrawCell(int column, int row)
{
    // Outside a drawing (a tool asking for one cell) the cell is drawn plainly.
    if (!levels_) {
        TSurfaceSeries::DrawCell(column, row);
        return;
    }
    if (!FillCellPoints(column, row)) return;
    // A colour stored for the cell's first corner replaces the bands: the whole cell is then drawn
    // plainly.
    if (StoredPointColor(Corners[0]) != clDefault) {
        TSurfaceSeries::DrawCell(column, row);
        return;
    }
    TCanvas3D& canvas = ParentChart()->Canvas();
    // Read before DrawBands, which sets the pen to psClear; afterwards the canvas could no longer
    // tell whether an outline is wanted.
    const TPenStyle penStyle = canvas.Pen().Style();
    // The same ring of corners, started two places further on, so the neighbours stay neighbours.
    // DrawBorrowedGrid turns its cells the same way.
    const int corners[4] = {Corners[2], Corners[3], Corners[0], Corners[1]};
    if (!DrawBands(corners)) return;
    if (penStyle == psClear) return;
    // The cell outline in the series pen, over the bands.
    canvas.Brush().SetStyle(bsClear);
    canvas.AssignPen(Pen());
    TSurfaceSeries::DrawCell(column, row);
}

bool TIsoSurfaceSeries::DrawBands(const int corners[4])
{
    // Leaves before the pen or brush is touched, so a cell outside the palette hands the canvas
    // state on unchanged to the next one.
    if (!levels_->LoadCell(corners[0], corners[1], corners[2], corners[3], false)) return false;
    TCanvas3D& canvas = ParentChart()->Canvas();
    // Bands are filled without outlines. A pen that is not clear may mean the previous cell's
    // outline has just been drawn with a clear brush, so the fill style is put back too.
    if (canvas.Pen().Style() != psClear) {
        canvas.Pen().SetStyle(psClear);
        canvas.Brush().SetStyle(Brush().Style());
    }
    const TCustom3DPalette& palette = Palette();
    const std::size_t count = palette.size();
    const double cellMin = levels_->CellMin, cellMax = levels_->CellMax;
    auto polygon = [this](const TLevelValuedPoint* points, int high) { DrawBandPolygon(points, high); };
    // Starts at 1 because each band needs the entry before it as its lower bound; a palette of one
    // entry gives no bands.
    for (std::size_t i = 1; i < count; ++i) {
        const TGridPalette& entry = palette[i];
        // Relies on ascending palette values. With bounds 0, 10, 20, 30 and a cell from 12 to 18,
        // entry 10 is skipped, entry 20 paints the band 10 to 20, and 20 > 18 ends the loop.
        if (entry.UpToValue >= cellMin) {
            ApplyEntryBrush(canvas, entry);
            if (entry.Color != clNone) levels_->BandCell(polygon, entry.UpToValue, palette[i - 1].UpToValue);
        }
        if (entry.UpToValue > cellMax) break;
    }
    // Lines come after all the fills, otherwise a later band would cover half of a line already
    // drawn.
    if (bandPen_->Visible()) {
        canvas.SetSmoothing(true);
        canvas.AssignPen(*bandPen_);
        for (const TGridPalette& entry : palette) {
            const double level = entry.UpToValue;
            if (level < cellMin || level > cellMax) continue;
            levels_->ContourCell([this, level](const TLevelPoint& a, const TLevelPoint& b) { DrawBandLine(a, b, level); }, level);
        }
        // Back to the state the band fills expect, so that the next cell's polygons get no outline
        // from the band pen.
        canvas.Pen().SetStyle(psClear);
        canvas.SetSmoothing(false);
    }
    return true;
}

void TIsoSurfaceSeries::ApplyEntryBrush(TCanvas3D& canvas, const TGridPalette& entry)
{
    TDuvBrush& brush = canvas.Brush();
    // A clear brush stays on the canvas after this; the next coloured entry brings the series'
    // style back below.
    if (entry.Color == clNone) {
        brush.SetStyle(bsClear);
        return;
    }
    if (brushPicture_) {
        canvas.AssignBrushColor(Brush(), entry.Color, Brush().BackColor());
        return;
    }
    if (brush.Style() == bsClear) brush.SetStyle(Brush().Style());
    // With neither a colour range nor a palette in use, the brush keeps the colour it already had
    // and all bands share it.
    if (UseColorRange() || UsePalette()) brush.SetColor(entry.Color);
}

void TIsoSurfaceSeries::DrawBandPolygon(const TLevelValuedPoint* points, int high)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    // high is the last index, not the count: a plain cell passes 3 for its four corners.
    const auto n = static_cast<std::size_t>(high + 1);
    if (view3D_) {
        const TChartAxis* horiz = HorizAxisObject();
        const TChartAxis* depth = chart->DepthAxis();
        polygon3D_.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const TLevelValuedPoint& p = points[k];
            // The height comes from the point's own value, so the polygon follows the surface,
            // unless UseYPosition flattens them all to one pixel.
            polygon3D_[k] = {horiz ? LevelPixel(horiz->CalcPosValue(p.X)) : 0, useYPosition_ ? yPositionPixel_ : HeightOf(p.Value),
                             LevelPixel(depth->CalcPosValue(p.Z))};
        }
        canvas.Polygon3D(polygon3D_);
        return;
    }
    polygon_.resize(n);
    for (std::size_t k = 0; k < n; ++k) polygon_[k] = map_.Point(points[k].X, points[k].Z);
    if (flatIn3D_)
        canvas.PolygonWithZ(polygon_, map_.Depth());
    else
        canvas.Polygon(polygon_);
}

void TIsoSurfaceSeries::DrawBandLine(const TLevelPoint& a, const TLevelPoint& b, double level)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    if (view3D_) {
        const TChartAxis* horiz = HorizAxisObject();
        const TChartAxis* depth = chart->DepthAxis();
        // Both ends share one height because a level line joins points of equal value.
        const int y = useYPosition_ ? yPositionPixel_ : HeightOf(level);
        canvas.MoveTo3D(horiz ? LevelPixel(horiz->CalcPosValue(a.X)) : 0, y, LevelPixel(depth->CalcPosValue(a.Z)));
        canvas.LineTo3D(horiz ? LevelPixel(horiz->CalcPosValue(b.X)) : 0, y, LevelPixel(depth->CalcPosValue(b.Z)));
        return;
    }
    TPoint pa = map_.Point(a.X, a.Z), pb = map_.Point(b.X, b.Z);
    if (!pixelOffset_) {
        // Lines of the plain canvas land one pixel right of and below the band edges.
        --pa.X;
        --pa.Y;
        --pb.X;
        --pb.Y;
    }
    if (flatIn3D_) {
        canvas.MoveTo3D(pa.X, pa.Y, map_.Depth());
        canvas.LineTo3D(pb.X, pb.Y, map_.Depth());
        return;
    }
    canvas.Line(pa.X, pa.Y, pb.X, pb.Y);
}

void TIsoSurfaceSeries::DrawPlainBorrowedCell(const int corners[4], TColor color)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    // clNone here means "leave the brush alone": the outline pass sets a clear brush first and
    // then only wants the edges.
    if (color != clNone) canvas.Brush().SetColor(color);
    TLevelValuedPoint points[4];
    for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<std::size_t>(corners[k]);
        // The order is X, Z, then the height as the point's value, which is not the order of the
        // arrays.
        points[k] = {x_[i], z_[i], y_[i]};
    }
    DrawBandPolygon(points, 3);
}

void TIsoSurfaceSeries::DrawBorrowedGrid()
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    const TGridIndex& index = *borrowed_->Index;
    if (Pen().Visible())
        canvas.AssignPen(Pen());
    else
        canvas.Pen().SetStyle(psClear);
    canvas.AssignBrushColor(Brush(), GetSeriesColor(), Brush().BackColor());
    canvas.SetBackMode(TRANSPARENT);
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending({}, Transparency()) : nullptr;
    // Ends the blending however the loop is left; without transparency there is none to end.
    const TScopeGuard endBlend([&canvas, blend] {
        if (blend) canvas.EndBlending(blend);
    });
    const std::vector<TColor>* colors = borrowed_->Colors;
    // Row 0 and column 0 are empty by the index's own rule, and a cell reaches one node further,
    // so the last row and column only close cells. With Columns() at 4, x runs from 1 to 3.
    for (int z = 1; z < index.Rows(); ++z)
        for (int x = 1; x < index.Columns(); ++x) {
            // Counterclockwise from (x, z), as the surface names a cell's corners.
            const int cell[4] = {index.At(x, z), index.At(x + 1, z), index.At(x + 1, z + 1), index.At(x, z + 1)};
            // One missing node drops the whole cell, since -1 cannot index the value arrays.
            if (cell[0] < 0 || cell[1] < 0 || cell[2] < 0 || cell[3] < 0) continue;
            // The first corner's colour speaks for the cell: clDefault asks for bands, clNone
            // leaves the cell out, and anything else fills it plainly.
            const TColor own = colors ? (*colors)[static_cast<std::size_t>(cell[0])] : clDefault;
            if (own != clDefault) {
                if (own != clNone) DrawPlainBorrowedCell(cell, own);
                continue;
            }
            const TPenStyle penStyle = canvas.Pen().Style();
            const int corners[4] = {cell[2], cell[3], cell[0], cell[1]};
            if (!DrawBands(corners) || penStyle == psClear) continue;
            canvas.Brush().SetStyle(bsClear);
            // Besides drawing this outline, this puts the series pen back after DrawBands cleared
            // it, so the next cell reads the right style.
            canvas.AssignPen(Pen());
            DrawPlainBorrowedCell(cell, clNone);
        }
}

// ---------------------------------------------------------------- side walls

void TIsoSurfaceSeries::DrawSidePlane(const TPoint points[4], int z0, int z1)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    TDuvBrush& sideBrush = *SideBrush();
    canvas.AssignBrushColor(sideBrush, sideBrush.Color(), sideBrush.BackColor());
    // Points 0 and 3 are the top corners (depths z0 and z1), 1 and 2 the base.
    const TPoint3D a{points[0].X, points[0].Y, z0}, b{points[3].X, points[3].Y, z1};
    // Pixel heights grow downwards, so the smaller Y is the higher corner, and no band needs to
    // reach above it.
    const int topHigh = std::min(a.Y, b.Y);
    int bottom = points[1].Y;
    const bool banded = sides_->Levels() && sideBrush.Style() != bsClear;
    const TColor sideColor = sideBrush.Color();
    const TPenStyle penStyle = canvas.Pen().Style();
    canvas.Pen().SetStyle(psClear);
    // The part of the wall between two heights: the wall's quadrilateral cut by both lines.
    auto fillBetween = [&](int high, int low) {
        // Walk the outline base a, base b, top b, top a and keep what lies in [high, low].
        const TPoint3D outline[4] = {{a.X, points[1].Y, z0}, {b.X, points[2].Y, z1}, b, a};
        // Example: tops a at 100 and b at 140, base at 300, band 120 to 200. Edge base b to top b
        // is cut at 200, b itself is kept, edge b to a is cut at 120, and edge a to its base is
        // cut at 120 and 200: five points, already in outline order.
        polygon3D_.clear();
        for (int k = 0; k < 4; ++k) {
            const TPoint3D& p = outline[k];
            const TPoint3D& q = outline[(k + 1) % 4];
            const bool pIn = p.Y >= high && p.Y <= low;
            if (pIn) polygon3D_.push_back(p);
            // The cuts in the order the edge meets them.
            const int cuts[2] = {q.Y < p.Y ? low : high, q.Y < p.Y ? high : low};
            for (const int cut : cuts) {
                // Only an edge with ends strictly on both sides is cut. A corner lying on the line
                // was already kept and is not added twice, a level edge never reaches the
                // division, and the wider type keeps the product from overflowing.
                if ((static_cast<long long>(p.Y) - cut) * (static_cast<long long>(q.Y) - cut) >= 0) continue;
                const double t = static_cast<double>(cut - p.Y) / (q.Y - p.Y);
                polygon3D_.push_back({static_cast<int>(std::lround(p.X + t * (q.X - p.X))), cut,
                                      static_cast<int>(std::lround(p.Z + t * (q.Z - p.Z)))});
            }
        }
        if (polygon3D_.size() >= 3) canvas.Polygon3D(polygon3D_);
    };
    // Climbs from the base. With base 300, highest corner 100 and entry heights 320, 250, 180 and
    // 60, entry 320 is skipped, then 250-300, 180-250 and, capped at the corner, 100-180 are
    // filled.
    for (const TGridPalette& entry : Palette()) {
        const int h = HeightOf(entry.UpToValue);
        if (h >= bottom) continue;
        const int top = std::max(h, topHigh);
        // Without banding every slice takes the side brush's own colour, so an entry of clNone
        // leaves no gap in the wall.
        const bool paint = !banded || entry.Color != clNone;
        if (paint) {
            canvas.Brush().SetColor(banded ? entry.Color : sideColor);
            fillBetween(top, bottom);
        }
        // The wall is complete once a band reaches the highest corner; entries above it have
        // nothing left to paint.
        if (top <= topHigh) break;
        if (sides_->Pen()->Visible()) {
            canvas.AssignPen(*sides_->Pen());
            canvas.MoveTo3D(a.X, bottom - 1, z0);
            canvas.LineTo3D(b.X, bottom - 1, z1);
            // The side pen must not outline the next slice.
            canvas.Pen().SetStyle(psClear);
        }
        bottom = h;
    }
    // The caller's pen style is put back, as the fills above needed it clear.
    canvas.Pen().SetStyle(penStyle);
}

void DuvSurfaIsoInitialization()
{
    RegisterClassForStreaming(TIsoSurfaceSeries::StaticClass());
    RegisterClassForStreaming(TSurfaceSides::StaticClass());
    SetDuvSurfaRowClass(&DuvMsgGalleryIsoSurface, &TIsoSurfaceSeries::StaticClass());
}

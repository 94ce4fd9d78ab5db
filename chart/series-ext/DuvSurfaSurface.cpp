/*
 * Draws a grid of points as a 3D surface of four-cornered cells, or as a water fall of upright
 * strips along the rows, and finds the point or cell under a pixel. A drawing turns the values
 * into cached pixel positions and node colours, settles a back-to-front walk over columns and
 * rows, and then paints cell by cell between two passes over the side walls. The direction of the
 * walk is held in ColumnStep and RowStep, the cell at hand in Corners and CellPoints. Painting and
 * hit tests share this state, so it has to be set up again before each use and cannot be kept
 * across calls.
 */
#include "chart/series-ext/DuvSurfaSurface.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

namespace {

// Brings an angle into 0..359. The % operator keeps the sign of its left side, so -30 gives -30
// and needs the added 360 to become 330; 750 becomes 30.
int NormalRotation(int rotation)
{
    const int r = rotation % 360;
    return r < 0 ? r + 360 : r;
}

}  // namespace

// The side brush, side lines and water lines ask for a repaint on their own when they change. The
// side brush starts clear, so SidesVisible depends on the side lines alone until a brush style is
// set.
TSurfaceSeries::TSurfaceSeries(TComponent* owner)
    : TCustom3DGridSeries(owner),
      sideBrush_(std::make_unique<TDuvBrush>([this](TObject*) { RequestRepaint(); })),
      sideLines_(std::make_unique<TDuvHiddenPen>([this](TObject*) { RequestRepaint(); })),
      waterLines_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); }))
{
    ColumnStep = -1;
    RowStep = -1;
    sideBrush_->InitStyle(bsClear);
    TDuvHover* hover = GetSelected()->Hover();
    hover->SetVisible(false);
    hover->SetShapeStyle(fosEllipse);
}

TSurfaceSeries::~TSurfaceSeries() = default;

// WaterFall and WaterLines are not published here but by TWaterFallSeries. Assign relies on this:
// it looks for the WaterFall property to tell whether its own class takes the flag from the
// source.
void TSurfaceSeries::DeclareProperties(TPropertyDeclarer<TSurfaceSeries>& p)
{
    using S = TSurfaceSeries;
    p.Boolean("DotFrame", &S::DotFrame, &S::SetDotFrame).Default(false);
    p.Boolean("FastBrush", &S::FastBrush, &S::SetFastBrush).Default(false);
    p.Boolean("HideCells", &S::HideCells, &S::SetHideCells).Default(true);
    p.Object("SideBrush", &S::SideBrush, &S::SetSideBrush);
    p.Object("SideLines", &S::SideLines, &S::SetSideLines);
    p.Boolean("SmoothPalette", &S::SmoothPalette, &S::SetSmoothPalette).Default(false);
    p.Boolean("WireFrame", &S::WireFrame, &S::SetWireFrame).Default(false);
}

// A wire frame and a dot frame exclude each other, and both need the pen, so switching one on
// shows the pen and clears the other. Switching it off restores neither the other frame nor the
// pen's earlier visibility.
void TSurfaceSeries::SetWireFrame(bool value)
{
    if (value) {
        Pen().SetVisible(true);
        dotFrame_ = false;
    }
    ChangeBoolean(wireFrame_, value);
}

void TSurfaceSeries::SetDotFrame(bool value)
{
    if (value) {
        Pen().SetVisible(true);
        wireFrame_ = false;
    }
    ChangeBoolean(dotFrame_, value);
}

// Picks the corner that colours a cell so that the colour does not depend on the walk. With the
// corners running round the cell from (column, row) through the next column, it is the node of the
// lower column and higher row: for steps 1 and 1 that is corner 3, for -1 and -1 it is corner 1.
// Turning the chart therefore does not shift the colours.
int TSurfaceSeries::ColourCorner(int columnStep, int rowStep)
{
    if (columnStep > 0) return rowStep > 0 ? 3 : 0;
    return rowStep > 0 ? 2 : 1;
}

// ---------------------------------------------------------------- computing

void TSurfaceSeries::PrepareAxisCache()
{
    // The arrays are filled with zeros to the full point count first, so they can be indexed by
    // point even when an axis is absent. DrawCell and DrawPoint compare this size with the point
    // count to see whether the cache exists.
    const auto count = static_cast<std::size_t>(PointCount());
    screenX_.assign(count, 0);
    screenY_.assign(count, 0);
    screenZ_.assign(count, 0);
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || count == 0) return;
    if (const TChartAxis* axis = HorizAxisObject()) axis->CalcPosValues(XValues()->Values(), screenX_.data(), count);
    if (const TChartAxis* axis = VertAxisObject()) axis->CalcPosValues(YValues()->Values(), screenY_.data(), count);
    chart->DepthAxis()->CalcPosValues(ZValues()->Values(), screenZ_.data(), count);
    // Far-off values land far off screen, but where projecting them stays within int.
    constexpr int far = 1 << 24;
    for (std::vector<int>* v : {&screenX_, &screenY_, &screenZ_})
        for (int& p : *v) p = std::clamp(p, -far, far);
}

void TSurfaceSeries::FillNodeColors() { ::FillNodeColors(*this, colors_); }

// Fills order_ with the columns and rows to walk and sets ColumnStep and RowStep to match. Both
// belong together: a column or row number names a cell only with its step, so the steps must not
// be changed alone afterwards.
const TSurfaceSeries::TDrawOrder& TSurfaceSeries::CalcDrawOrder()
{
    const TGridIndex& index = GridIndex();
    const int nx = index.Columns(), nz = index.Rows();
    order_.Columns.clear();
    order_.Rows.clear();
    // Rows go from the far end towards the viewer; the cell spans the row and its neighbour
    // on the side not drawn yet.
    order_.RowsForward = DepthOrderReversed(this);
    if (order_.RowsForward) {
        RowStep = 1;
        // A surface cell needs two rows, a water fall strip only its own, so the water fall walks
        // one row more. With 5 rows the surface visits 1 to 4 here and the water fall 1 to 5.
        const int last = waterFall_ ? nz : nz - 1;
        for (int r = 1; r <= last; ++r) order_.Rows.push_back(r);
    } else {
        RowStep = -1;
        const int first = waterFall_ ? 1 : 2;
        for (int r = nz; r >= first; --r) order_.Rows.push_back(r);
    }
    // Here the cell reaches back to the column already passed. With 4 columns the forward walk
    // visits 2, 3, 4 with step -1, covering 2-1, 3-2 and 4-3; the backward walk visits 3, 2, 1
    // with step 1, covering 3-4, 2-3 and 1-2.
    order_.ColumnsForward = DrawForwardOnAxis();
    if (order_.ColumnsForward) {
        ColumnStep = -1;
        for (int c = 2; c <= nx; ++c) order_.Columns.push_back(c);
    } else {
        ColumnStep = 1;
        for (int c = nx - 1; c >= 1; --c) order_.Columns.push_back(c);
    }
    const TCustomAxisPanel* chart = ParentChart();
    if (chart) {
        const TView3DOptions& view = chart->View3DOptions();
        const int rotation = NormalRotation(view.Rotation());
        if (view.Perspective() >= 1 && (rotation == 0 || rotation == 180)) {
            // Seen straight on with perspective, both outer columns lie behind the middle ones.
            const std::vector<int> plain = order_.Columns;
            // Takes columns from both ends in turn so that the middle is painted last: 2, 3, 4, 5,
            // 6 becomes 2, 6, 3, 5, 4. The second test of low < high keeps the middle column of an
            // odd count from being taken twice.
            std::size_t low = 0, high = plain.size();
            order_.Columns.clear();
            while (low < high) {
                order_.Columns.push_back(plain[low++]);
                if (low < high) order_.Columns.push_back(plain[--high]);
            }
        }
    }
    return order_;
}

// Sorting by depth is used only when the view is turned fewer than 30 degrees away from 0 or 180.
// For whole degrees 29, 331, 151 and 209 still count, while 30, 330, 150 and 210 do not; the plain
// walk serves the rest.
bool TSurfaceSeries::UsesHiddenCellOrder() const
{
    const TCustomAxisPanel* chart = ParentChart();
    if (!hideCells_ || !chart) return false;
    const int rotation = NormalRotation(chart->View3DOptions().Rotation());
    return rotation < 30 || rotation > 330 || (rotation >= 151 && rotation <= 209);
}

// Needs the columns, rows and steps that CalcDrawOrder left, so that must run first. The returned
// list is a member and is overwritten by the next call. For a surface, the completeness test also
// overwrites Corners.
const std::vector<TSurfaceSeries::TCell>& TSurfaceSeries::CalcHiddenCells()
{
    // Only complete cells are drawn, so only they take part in the order: each has a point of
    // its own at its corner, so they are no more than the points however large the grid is.
    cells_.clear();
    const TGridIndex& index = GridIndex();
    const double* z = ZValues()->Values();
    for (const int c : order_.Columns)
        for (const int r : order_.Rows) {
            const bool complete = waterFall_ ? index.NodeAt(c, r) != -1 && index.NodeAt(c + ColumnStep, r) != -1
                                             : CellCorners(c, r);
            if (complete) cells_.push_back({z[index.At(c, r)], c, r, true});
        }
    // Cells of one row share their key and keep the walk order among themselves.
    const auto end = cells_.end();
    const TCustomAxisPanel* chart = ParentChart();
    const int rotation = chart ? NormalRotation(chart->View3DOptions().Rotation()) : 0;
    const bool fromBack = rotation >= 151 && rotation <= 209;
    const bool inverted = chart && chart->DepthAxis()->Inverted();
    // Farthest cells come first. At rotation 0 with a normal depth axis the rows with Z 1, 2, 3
    // are drawn as 3, 2, 1; at 180 they are drawn as 1, 2, 3. An inverted depth axis swaps the two
    // cases, so inverted at 180 is again 3, 2, 1.
    if (fromBack != inverted)
        std::stable_sort(cells_.begin(), end, [](const TCell& a, const TCell& b) { return a.Z < b.Z; });
    else
        std::stable_sort(cells_.begin(), end, [](const TCell& a, const TCell& b) { return a.Z > b.Z; });
    return cells_;
}

// Loads Corners and CellPoints for one cell, using the current steps. On false the cell is
// incomplete and CellPoints still holds the previous cell, so callers must not go on with it.
bool TSurfaceSeries::FillCellPoints(int column, int row)
{
    if (!CellCorners(column, row)) return false;
    for (int k = 0; k < 4; ++k) CellPoints[k] = CalcPointXY(Corners[k]);
    return true;
}

// Corners 0 and 1 lie in the cell's own row at depth z0, corners 2 and 3 in the neighbouring row
// at z1. Callers take the depths from Corners[0] and Corners[2] for that reason.
void TSurfaceSeries::ProjectCell(int z0, int z1, TPoint projected[4])
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    for (int k = 0; k < 4; ++k) canvas.Project(CellPoints[k].X, CellPoints[k].Y, k < 2 ? z0 : z1, projected[k]);
}

// ---------------------------------------------------------------- painting

void TSurfaceSeries::SetCellColor(TCanvas3D& canvas, TColor color)
{
    if (fastPainter_) {
        // TColor holds red in its lowest byte, then green, then blue: 0x0046FF becomes red 255,
        // green 70, blue 0. The colour goes straight to the device here, so the canvas brush does
        // not learn of it and DrawAllPoints has to apply that brush again after the walk.
        fastPainter_->setBrush(QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF), static_cast<int>((color >> 16) & 0xFF)));
        return;
    }
    TDuvBrush& brush = canvas.Brush();
    // A clear brush is left as it is, which keeps the cells of wire and dot frames unfilled.
    if (brush.Style() != bsClear && brush.Color() != color) brush.SetColor(color);
}

// The way into cell painting that can be called outside DrawAllPoints: it fills the index, the
// positions and the colours where they are stale or differ in size from the points, then hands
// over to PaintCell, which takes them as given.
void TSurfaceSeries::DrawCell(int column, int row)
{
    // Outside a drawing the caches may not match the points yet.
    const auto count = static_cast<std::size_t>(PointCount());
    if (!ParentChart()) return;
    if (IndexStale()) FillGridIndex();
    if (screenX_.size() != count) PrepareAxisCache();
    if (colors_.size() != count) FillNodeColors();
    PaintCell(column, row);
}

void TSurfaceSeries::PaintCell(int column, int row)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    if (waterFall_) {
        const TGridIndex& index = GridIndex();
        const int a = index.NodeAt(column, row), b = index.NodeAt(column + ColumnStep, row);
        if (a == -1 || b == -1) return;
        // A strip has only two nodes, so each is entered twice. This lets the four-corner code
        // below work unchanged: ColourCorner still finds the node of the lower column, and the
        // smooth average of heights 2 and 4 is (2 + 4 + 4 + 2) * 0.25 = 3, the mean of the two.
        Corners[0] = Corners[3] = a;
        Corners[1] = Corners[2] = b;
        CellPoints[0] = CellPoints[3] = CalcPointXY(a);
        CellPoints[1] = CellPoints[2] = CalcPointXY(b);
    } else if (!FillCellPoints(column, row)) {
        return;
    }
    TColor color = NodeColor(Corners[ColourCorner(ColumnStep, RowStep)]);
    // One node without a colour leaves out the whole cell, also when the series is drawn in a
    // single colour or when the smooth average would have given a colour.
    if (color == clNone) return;
    // In a single colour the pen and brush stay as ApplyCellPenAndBrush set them. Otherwise the
    // cell's colour goes to the pen in a wire frame and to the brush in a filled surface.
    if (!singleColor_) {
        if (smoothPalette_) {
            const double* y = YValues()->Values();
            color = ValueColor((y[Corners[0]] + y[Corners[1]] + y[Corners[2]] + y[Corners[3]]) * 0.25);
        }
        if (wireFrame_)
            canvas.Pen().SetColor(color);
        else
            SetCellColor(canvas, color);
    }
    if (waterFall_)
        PaintWaterFallStrip(canvas, color);
    else
        PaintSurfaceCell(canvas, color);
}

void TSurfaceSeries::PaintSurfaceCell(TCanvas3D& canvas, TColor)
{
    const int z0 = screenZ_[static_cast<std::size_t>(Corners[0])];
    const int z1 = screenZ_[static_cast<std::size_t>(Corners[2])];
    if (dotFrame_) {
        for (int k = 0; k < 4; ++k)
            canvas.SetPixel3D(CellPoints[k].X, CellPoints[k].Y, k < 2 ? z0 : z1, NodeColor(Corners[k]));
        return;
    }
    if (Transparency() == 0) {
        canvas.PlaneFromPoints(CellPoints[0], CellPoints[1], CellPoints[2], CellPoints[3], z0, z1);
        return;
    }
    // A transparent cell is projected here rather than by the canvas, because the blending needs
    // the polygon's bounds on screen. The rectangle is set before the polygon is drawn and the
    // result is blended after it, cell by cell; a canvas that blends natively needs no rectangle.
    TPoint projected[4];
    ProjectCell(z0, z1, projected);
    polygon_.assign(projected, projected + 4);
    if (blend_ && !canvas.NativeBlending) blend_->SetRectangle(PolygonBoundsOrEmpty(polygon_, 3));
    canvas.Polygon(polygon_);
    if (blend_) blend_->BlendOnto(Transparency());
}

// Paints one strip from the line between two neighbouring points down to bottom_, then the line
// itself, then the water lines. The whole strip lies at the depth of its own row.
void TSurfaceSeries::PaintWaterFallStrip(TCanvas3D& canvas, TColor)
{
    const int z = screenZ_[static_cast<std::size_t>(Corners[0])];
    const TPoint& p0 = CellPoints[0];
    const TPoint& p1 = CellPoints[1];
    if (dotFrame_) {
        canvas.SetPixel3D(p0.X, p0.Y, z, NodeColor(Corners[0]));
        canvas.SetPixel3D(p1.X, p1.Y, z, NodeColor(Corners[1]));
    } else {
        if (!wireFrame_) {
            const TColor penColor = canvas.Pen().Color();
            const TPenStyle penStyle = canvas.Pen().Style();
            // The fill goes without an outline, or the pen would also trace the strip's sides and
            // foot. Style and colour are put back afterwards for the top line, which is the only
            // edge the series pen draws.
            canvas.Pen().SetStyle(psClear);
            const TPoint foot1{p1.X, bottom_}, foot0{p0.X, bottom_};
            if (Transparency() == 0) {
                canvas.PlaneFour3D(p0, p1, foot1, foot0, z);
            } else {
                const TPoint strip[4] = {p0, p1, foot1, foot0};
                polygon_.resize(4);
                for (int k = 0; k < 4; ++k) canvas.Project(strip[k].X, strip[k].Y, z, polygon_[static_cast<std::size_t>(k)]);
                if (blend_ && !canvas.NativeBlending) blend_->SetRectangle(PolygonBoundsOrEmpty(polygon_, 3));
                canvas.Polygon(polygon_);
                if (blend_) blend_->BlendOnto(Transparency());
            }
            canvas.Pen().SetStyle(penStyle);
            canvas.Pen().SetColor(penColor);
        }
        canvas.LineWithZ(p0.X, p0.Y, p1.X, p1.Y, z);
    }
    if (waterLines_->Visible()) {
        const TColor penColor = canvas.Pen().Color();
        canvas.AssignPen(*waterLines_);
        canvas.VertLine3D(p0.X, p0.Y, bottom_, z);
        canvas.VertLine3D(p1.X, p1.Y, bottom_, z);
        canvas.AssignPen(Pen());
        // Assigning the series pen replaced the colour that PaintCell had put on it for this cell,
        // so in a wire frame it is set again.
        if (wireFrame_) canvas.Pen().SetColor(penColor);
    }
}

// Frames take the series pen even when it is hidden, since they have nothing else to show, and
// they clear the brush. Call it again after anything that assigns its own pen or brush, as
// DrawAllPoints does after the back sides.
void TSurfaceSeries::ApplyCellPenAndBrush(TCanvas3D& canvas)
{
    const bool frame = wireFrame_ || dotFrame_;
    if (Pen().Visible() || frame)
        canvas.AssignPen(Pen());
    else
        canvas.Pen().SetStyle(psClear);
    if (frame) {
        canvas.Brush().SetStyle(bsClear);
    } else {
        canvas.AssignBrushColor(Brush(), GetSeriesColor(), Brush().BackColor());
    }
    canvas.SetBackMode(TRANSPARENT);
}

// The index, caches, order and steps must be ready, as DrawAllPoints leaves them.
// CellDrawingOverridden sends the cells through DrawCell instead of directly to PaintCell, at the
// price of its checks for every cell.
void TSurfaceSeries::WalkCells()
{
    auto draw = [this](int column, int row) {
        if (CellDrawingOverridden)
            DrawCell(column, row);
        else
            PaintCell(column, row);
    };
    if (UsesHiddenCellOrder()) {
        for (const TCell& cell : CalcHiddenCells()) {
            if (!cell.Complete) break;
            draw(cell.Column, cell.Row);
        }
        return;
    }
    for (const int c : order_.Columns)
        for (const int r : order_.Rows) draw(c, r);
}

// The order of steps matters: index before positions and colours, back sides before the cells,
// cells before the hover mark, front sides last so that they cover the surface. The drawn bounds
// are stored even when there is nothing to draw.
void TSurfaceSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || PointCount() == 0) {
        StoreDrawnBounds();
        return;
    }
    if (IndexStale()) FillGridIndex();
    TCanvas3D& canvas = chart->Canvas();
    // Without a range or palette there is nothing to vary by value, and a brush with an image
    // fills the cells with that image, so in both cases the brush is set once and not per cell.
    singleColor_ = (!UseColorRange() && !UsePalette()) || Brush().HasImage();
    ApplyCellPenAndBrush(canvas);
    PrepareAxisCache();
    FillNodeColors();
    // The foot of the water fall strips is the end of the vertical axis, or the bottom of the
    // chart rectangle without one. It is limited like the cached positions so that projecting it
    // stays within int.
    bottom_ = std::clamp(VertAxisObject() ? VertAxisObject()->PixelEnd : chart->ChartRect.Bottom, -(1 << 24), 1 << 24);
    if (SidesVisible()) {
        DrawSides(false);
        ApplyCellPenAndBrush(canvas);
    }
    blend_ = Transparency() > 0 ? canvas.BeginBlending({}, Transparency()) : nullptr;
    fastPainter_ = nullptr;
    // Only the canvas that fills with the device's brush can take the colour there directly.
    if (fastBrush_ && !wireFrame_ && Brush().Style() == bsSolid && !singleColor_ && dynamic_cast<TDuvCanvas3D*>(&canvas))
        fastPainter_ = canvas.GetHandle();
    // Cells without an outline touch edge to edge, and smoothed edges would let the background
    // show through as thin seams. The answer is kept in a variable so that smoothing is switched
    // back on exactly when it was switched off here.
    const bool smoothingOff = !canvas.Pen().Visible() || canvas.Pen().Style() == psClear;
    if (smoothingOff) canvas.SetSmoothing(false);
    CalcDrawOrder();
    WalkCells();
    if (fastPainter_) {
        // The canvas brush was bypassed: the device takes it back.
        canvas.ApplyBrush(canvas.Brush());
        fastPainter_ = nullptr;
    }
    if (smoothingOff) canvas.SetSmoothing(true);
    DrawHoverMark(canvas);
    if (blend_) {
        canvas.EndBlending(blend_);
        blend_ = nullptr;
    }
    if (SidesVisible()) DrawSides(true);
    StoreDrawnBounds();
}

// Draws the cell that starts at this point, reading its X and Z as column and row numbers. It does
// nothing until the positions have been cached for the present point count, and it uses the steps
// left by the last walk.
void TSurfaceSeries::DrawPoint(int index)
{
    if (index < 0 || index >= PointCount() || screenX_.size() != static_cast<std::size_t>(PointCount())) return;
    if (colors_.size() != screenX_.size()) FillNodeColors();
    const double x = XValues()->GetValueAt(index), z = ZValues()->GetValueAt(index);
    // Keeps the casts below within int, whose limit is about 2.1e9. Written as a negated test it
    // also turns away NaN, for which both comparisons are false.
    if (!(std::abs(x) < 1e9 && std::abs(z) < 1e9)) return;
    PaintCell(static_cast<int>(Rnd(x)), static_cast<int>(Rnd(z)));
}

void TSurfaceSeries::DrawHoverMark(TCanvas3D& canvas)
{
    if (!HoverEnabled()) return;
    const int index = GetSelected()->HoverIndex();
    // The index is checked again because the points may have become fewer since it was set.
    if (index < 0 || index >= PointCount()) return;
    TDuvHover* hover = GetSelected()->Hover();
    canvas.AssignPen(hover->Pen());
    canvas.AssignBrushColor(hover->Brush(), hover->Brush().Color(), hover->Brush().BackColor());
    const TRect r = RectAroundPoint(CalcPointXY(index), 4, 4);
    const int z = screenZ_[static_cast<std::size_t>(index)];
    switch (hover->ShapeStyle()) {
    case fosRectangle: canvas.RectangleAtZ(r, z); break;
    case fosRoundRectangle: canvas.RoundRectWithZ(r, hover->RoundSize(), hover->RoundSize(), z); break;
    default: canvas.EllipseWithZ(r.Left, r.Top, r.Right, r.Bottom, z); break;
    }
}

// ---------------------------------------------------------------- sides

bool TSurfaceSeries::SidesVisible() const { return sideBrush_->Style() != bsClear || sideLines_->Visible(); }

bool TSurfaceSeries::UsesFullRotation()
{
    const TCustomAxisPanel* chart = ParentChart();
    return chart && chart->Canvas().SupportsFullRotation();
}

// Points 0 and 1 are placed at z0 and points 2 and 3 at z1, so callers list a wall panel as top
// and foot of one node, then foot and top of the next.
void TSurfaceSeries::DrawSidePlane(const TPoint points[4], int z0, int z1)
{
    ParentChart()->Canvas().PlaneFromPoints(points[0], points[1], points[2], points[3], z0, z1);
}

void TSurfaceSeries::DrawSideAlongColumn(TCanvas3D&, int column, int base)
{
    const TGridIndex& index = GridIndex();
    // A panel joins a row with the one before it, so the loop stops at 2: 4 rows give the panels
    // 4-3, 3-2 and 2-1, and a single row gives none.
    for (int row = index.Rows(); row >= 2; --row) {
        const int a = index.NodeAt(column, row), b = index.NodeAt(column, row - 1);
        // A missing edge node leaves no panel to draw.
        if (a == -1 || b == -1) continue;
        const TPoint pa = CalcPointXY(a), pb = CalcPointXY(b);
        const TPoint points[4] = {pa, {pa.X, base}, {pb.X, base}, pb};
        DrawSidePlane(points, screenZ_[static_cast<std::size_t>(a)], screenZ_[static_cast<std::size_t>(b)]);
    }
}

void TSurfaceSeries::DrawSideAlongRow(TCanvas3D&, int row, int base)
{
    const TGridIndex& index = GridIndex();
    for (int column = 2; column <= index.Columns(); ++column) {
        const int a = index.NodeAt(column, row), b = index.NodeAt(column - 1, row);
        if (a == -1 || b == -1) continue;
        const TPoint pa = CalcPointXY(a), pb = CalcPointXY(b);
        const TPoint points[4] = {pa, {pa.X, base}, {pb.X, base}, pb};
        DrawSidePlane(points, screenZ_[static_cast<std::size_t>(a)], screenZ_[static_cast<std::size_t>(b)]);
    }
}

// DrawAllPoints calls this before and after the cells. Comparing each visibility test with
// frontPass puts a side into exactly one of the two passes, as long as the view does not change in
// between. It leaves the side pen and brush on the canvas.
void TSurfaceSeries::DrawSides(bool frontPass)
{
    auto* chart = dynamic_cast<TCustomChart*>(ParentChart());
    const TChartAxis* vert = VertAxisObject();
    const TChartAxis* horiz = HorizAxisObject();
    if (!chart || !vert || !horiz) return;
    const TGridIndex& index = GridIndex();
    const int nx = index.Columns(), nz = index.Rows();
    if (nx < 1 || nz < 1) return;
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignBrushColor(*sideBrush_, sideBrush_->Color(), sideBrush_->BackColor());
    canvas.AssignPen(*sideLines_);
    // The walls end at the lowest value of the series, not at the end of the axis as the water
    // fall strips do. On an inverted axis the largest value lies lowest on screen, so the maximum
    // is taken.
    const int base = std::clamp(vert->CalcPosValue(vert->Inverted() ? YValues()->GetMaximum() : YValues()->GetMinimum()),
                                -(1 << 24), 1 << 24);
    const bool horizInverted = horiz->Inverted(), depthInverted = chart->DepthAxis()->Inverted();
    // An inverted axis puts the last column on the left, so the columns swap sides; the depth axis
    // swaps the first and last rows below in the same way.
    if (chart->IsLeftSideVisible() == frontPass) DrawSideAlongColumn(canvas, horizInverted ? nx : 1, base);
    if (chart->IsRightSideVisible() == frontPass) DrawSideAlongColumn(canvas, horizInverted ? 1 : nx, base);
    if (chart->IsPlaneVisible(EndZ) == frontPass) DrawSideAlongRow(canvas, depthInverted ? 1 : nz, base);
    // The negation applies to the call, not to the comparison: when IsPlaneVisible(0) is false,
    // this wall belongs to the front pass.
    if (!chart->IsPlaneVisible(0) == frontPass) {
        const int row = depthInverted ? nz : 1;
        DrawSideAlongRow(canvas, row, base);
        const int corner = index.NodeAt(nx, row);
        if (corner != -1) {
            const TPoint p = CalcPointXY(corner);
            // The corner edge is drawn solid whatever style the side lines have. The canvas pen
            // stays solid afterwards.
            canvas.Pen().SetStyle(psSolid);
            canvas.VertLine3D(p.X, p.Y, base, screenZ_[static_cast<std::size_t>(corner)]);
        }
    }
}

// ---------------------------------------------------------------- hit tests

int TSurfaceSeries::PointAtScreen(int x, int y)
{
    const int count = PointCount();
    TCustomAxisPanel* chart = ParentChart();
    if (IndexStale() || count == 0 || !chart) return -1;
    PrepareAxisCache();
    TCanvas3D& canvas = chart->Canvas();
    for (int i = 0; i < count; ++i) {
        TPoint p;
        const auto k = static_cast<std::size_t>(i);
        canvas.Project(screenX_[k], screenY_[k], screenZ_[k], p);
        if (std::abs(p.X - x) < 4 && std::abs(p.Y - y) < 4) return i;
    }
    return -1;
}

// Finds the cell under a pixel and returns the index of its corner 0, or -1. It works through the
// same members as painting and therefore replaces order_, the steps, Corners and CellPoints.
int TSurfaceSeries::CellAtPoint(int x, int y)
{
    if (IndexStale() || PointCount() == 0 || !ParentChart()) return -1;
    ColumnStep = -1;
    RowStep = -1;
    PrepareAxisCache();
    CalcDrawOrder();
    // From the front towards the back: the same cells, each named by its other row.
    const int drawStep = RowStep;
    std::vector<int> rows;
    rows.reserve(order_.Rows.size());
    // With 4 rows drawn as 4, 3, 2 and step -1, the reversed list plus the step is 1, 2, 3, used
    // with step 1: the cells 1-2, 2-3 and 3-4, nearest first. The first hit in a column is thus
    // the one not hidden by nearer rows.
    for (auto it = order_.Rows.rbegin(); it != order_.Rows.rend(); ++it) rows.push_back(*it + drawStep);
    RowStep = -drawStep;
    const TPoint pixel{x, y};
    int found = -1;
    for (const int c : order_.Columns) {
        for (const int r : rows) {
            if (!FillCellPoints(c, r)) continue;
            TPoint projected[4];
            ProjectCell(screenZ_[static_cast<std::size_t>(Corners[0])], screenZ_[static_cast<std::size_t>(Corners[2])],
                        projected);
            polygon_.assign(projected, projected + 4);
            if (PointInPolygon(pixel, polygon_)) {
                found = Corners[0];
                break;
            }
        }
        if (found != -1) break;
    }
    // Puts the step back to the drawing direction, so that it fits order_ again and ColourCorner
    // picks the same node as in the walk.
    RowStep = drawStep;
    return found;
}

// ---------------------------------------------------------------- series protocol

void TSurfaceSeries::Assign(const TPersistent* source)
{
    // Only the water fall publishes the flag, and its table takes it; a surface's copy is none.
    if (dynamic_cast<const TSurfaceSeries*>(source) && !ClassType().FindProperty("WaterFall")) waterFall_ = false;
    TCustom3DGridSeries::Assign(source);
}

void TSurfaceSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TSurfaceSeries*>(source)) {
        AssignPublishedNamed(*this, *other, {"SideBrush", "SideLines", "SmoothPalette", "WaterLines"});
        // Setting either frame clears the other and shows the pen.
        dotFrame_ = other->dotFrame_;
        wireFrame_ = other->wireFrame_;
    }
    TCustom3DGridSeries::AssignFormat(source);
}

// The position in this list is the number that ApplySubGalleryStyle receives. Its cases 2 to 6
// follow the order here, after the styles 0 and 1 of the base class, so an insertion must be made
// in both places.
void TSurfaceSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustom3DGridSeries::ListSubGalleryStyles(callback);
    callback(DuvMsgSubWireframe);
    callback(DuvMsgSubDotFrame);
    callback(DuvMsgSubSides);
    callback(DuvMsgSubNoBorder);
    if (waterFall_) callback(DuvMsgSubNoLines);
}

void TSurfaceSeries::ApplySubGalleryStyle(int index)
{
    switch (index) {
    case 2: SetWireFrame(true); break;
    case 3: SetDotFrame(true); break;
    case 4: sideBrush_->SetStyle(bsSolid); break;
    case 5: Pen().SetVisible(false); break;
    case 6:
        if (waterFall_) waterLines_->SetVisible(false);
        break;
    default: TCustom3DGridSeries::ApplySubGalleryStyle(index); break;
    }
}

void TSurfaceSeries::SetGalleryLook()
{
    TCustom3DGridSeries::SetGalleryLook();
    Sampling = true;
    CreateGridValues(10, 10);
}

// ---------------------------------------------------------------- water fall

TWaterFallSeries::TWaterFallSeries(TComponent* owner) : TSurfaceSeries(owner)
{
    SetWaterFall(true);
    SetHideCells(false);
}

// HideCells is declared again because a water fall starts with it off, unlike a surface. Both
// defaults here agree with what the constructor sets.
void TWaterFallSeries::DeclareProperties(TPropertyDeclarer<TWaterFallSeries>& p)
{
    using S = TSurfaceSeries;
    p.Boolean("HideCells", &S::HideCells, &S::SetHideCells).Default(false);
    p.Boolean("WaterFall", &S::WaterFall, &S::SetWaterFall).Default(true);
    p.Object("WaterLines", &S::WaterLines, &S::SetWaterLines);
}

void TWaterFallSeries::Assign(const TPersistent* source)
{
    TSurfaceSeries::Assign(source);
    // A surface's copy is drawn as a water fall; another water fall's copy keeps its source's.
    if (!dynamic_cast<const TWaterFallSeries*>(source)) SetWaterFall(true);
}

// Passes the choice on to the chart as well, so the whole chart changes between 2D and 3D, not
// just this series.
void TWaterFallSeries::SetGalleryView3D(bool value)
{
    TSurfaceSeries::SetGalleryView3D(value);
    if (TCustomAxisPanel* chart = ParentChart()) chart->SetView3D(value);
}

// Makes both classes known for streaming and links them to their gallery rows, each row being
// named by the address of its message.
void DuvSurfaSurfaceInitialization()
{
    RegisterClassForStreaming(TSurfaceSeries::StaticClass());
    RegisterClassForStreaming(TWaterFallSeries::StaticClass());
    SetDuvSurfaRowClass(&DuvMsgGallerySurface, &TSurfaceSeries::StaticClass());
    SetDuvSurfaRowClass(&DuvMsgGalleryWaterFall, &TWaterFallSeries::StaticClass());
}

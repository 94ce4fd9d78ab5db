/*
 * Draws a grid series as towers: every point with a colour becomes a solid, a flat shape or a
 * visual standing at its X and Z, from a base up to its value. DrawAllPoints walks the grid and
 * DrawTower paints one tower from the pixel box of CalcTowerBounds, which the hit test uses as
 * well. When stacked, the towers of related series at the same X and Z stand on each other, and
 * the first active series of the chart draws them all. Points are found across series through a
 * map keyed by X and Z; a change marks it stale, and EnsureNodes must run before the map or the
 * grid index is read.
 */
#include "chart/series-ext/DuvSurfaTower.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

TTowerSeries::TTowerSeries(TComponent* owner) : TCustom3DGridSeries(owner) {}

// AssignFormat picks some of these properties by the same name strings, so a renamed property has
// to be changed there too.
void TTowerSeries::DeclareProperties(TPropertyDeclarer<TTowerSeries>& p)
{
    using S = TTowerSeries;
    p.Boolean("Dark3D", &S::Dark3D, &S::SetDark3D).Default(true);
    p.Float("Origin", &S::Origin, &S::SetOrigin).Default(0);
    p.Integer("PercentDepth", &S::PercentDepth, &S::SetPercentDepth).Default(100);
    p.Integer("PercentWidth", &S::PercentWidth, &S::SetPercentWidth).Default(100);
    p.Enum("Stacked", &S::Stacked, &S::SetStacked).Default(TTowerStacked::tsNone);
    p.Enum("TowerStyle", &S::TowerStyle, &S::SetTowerStyle).Default(tsCube);
    p.Boolean("UseOrigin", &S::UseOrigin, &S::SetUseOrigin).Default(false);
}

void TTowerSeries::SetTowerStyle(TTowerStyle value)
{
    if (towerStyle_ == value) return;
    towerStyle_ = value;
    RequestRepaint();
}

void TTowerSeries::SetStacked(TTowerStacked value)
{
    if (stacked_ == value) return;
    stacked_ = value;
    ShareStacked();
    RequestRepaint();
}

// True when either class descends from the other, so a subclass stacks with its base class
// whichever of the two asks. Two subclasses that merely share a base are not family to each other.
bool TTowerSeries::InFamily(const TCustomChartSeries* other) const
{
    return other && (other->InheritsFrom(ClassType()) || InheritsFrom(other->ClassType()));
}

// Writes the field of the other towers directly instead of calling SetStacked, so that they do not
// share the mode again and request repaints in turn.
void TTowerSeries::ShareStacked()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    for (TCustomChartSeries* series : chart->SeriesList())
        if (series != this && InFamily(series))
            if (auto* tower = dynamic_cast<TTowerSeries*>(series)) tower->stacked_ = stacked_;
}

// A series joining a chart imposes its own stacking mode on the related towers already there. This
// is held back during loading, when the mode may not have been read yet.
void TTowerSeries::SetParentChart(TCustomAxisPanel* value)
{
    TCustom3DGridSeries::SetParentChart(value);
    if (!(ComponentState() & csLoading)) ShareStacked();
}

// The stacking mode and the origin are not in the list copied here. A source that is not a tower
// still gets the base class's copying.
void TTowerSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TTowerSeries*>(source))
        AssignPublishedNamed(*this, *other, {"Dark3D", "PercentDepth", "PercentWidth", "TowerStyle"});
    TCustom3DGridSeries::AssignFormat(source);
}

void TTowerSeries::NotifyDependents(TDependentChange code, int index)
{
    // Set before the base class passes the change on, so that a lookup made during the
    // notification already rebuilds the map. Whatever the change code, the whole map counts as
    // stale.
    nodesStale_ = true;
    TCustom3DGridSeries::NotifyDependents(code, index);
}

// ---------------------------------------------------------------- grid nodes and stacks

namespace {
// The key is the bit pattern of both doubles, so two points share a node only when their X and Z
// are exactly equal: 0.3 and the computed 0.1 + 0.2 give different keys.
std::pair<std::uint64_t, std::uint64_t> NodeKey(double x, double z)
{
    // +0 and -0 are one node.
    if (x == 0) x = 0;
    if (z == 0) z = 0;
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, &x, sizeof a);
    std::memcpy(&b, &z, sizeof b);
    return {a, b};
}
}  // namespace

// Brings the grid index and the X/Z map up to date, each only when stale. When two points have the
// same X and Z, the later one overwrites the earlier, so lookups return the highest index. Points
// with NaN in X or Z get no node.
void TTowerSeries::EnsureNodes()
{
    if (IndexStale()) FillGridIndex();
    if (!nodesStale_) return;
    nodes_.clear();
    const double* x = XValues()->Values();
    const double* z = ZValues()->Values();
    for (int i = 0; i < PointCount(); ++i)
        if (!std::isnan(x[i]) && !std::isnan(z[i])) nodes_[NodeKey(x[i], z[i])] = i;
    nodesStale_ = false;
}

// Returns the point index at exactly this X and Z, or -1 when the series has none there.
int TTowerSeries::NodeAt(double x, double z)
{
    EnsureNodes();
    const auto found = nodes_.find(NodeKey(x, z));
    return found == nodes_.end() ? -1 : found->second;
}

// Decides which series draws the whole stack and which one stands on the axis or the origin.
// Inactive series are passed over, so hiding the first one hands the role to the next active one.
// Without a chart the series counts as first.
bool TTowerSeries::FirstInStack() const
{
    const TCustomAxisPanel* chart = ParentChart();
    if (!chart) return true;
    for (TCustomChartSeries* series : chart->SeriesList()) {
        if (series == this) return true;
        if (series->Active() && InFamily(series)) return false;
    }
    return true;
}

// Adds up the magnitudes at this point's X and Z over the active related towers in chart order:
// those before this series, or the whole stack when all is set. For end values 3, -4 and 5 the
// third series gets 7, and the full sum is 12. A series without a point there adds nothing.
double TTowerSeries::StackedSum(int index, bool all)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return 0;
    const double x = XValues()->GetValueAt(index), z = ZValues()->GetValueAt(index);
    double sum = 0;
    for (TCustomChartSeries* series : chart->SeriesList()) {
        if (!all && series == this) break;
        auto* tower = dynamic_cast<TTowerSeries*>(series);
        if (!tower || !series->Active() || !InFamily(series)) continue;
        const int node = tower->NodeAt(x, z);
        if (node >= 0) sum += std::abs(tower->GetStackedEndValue(node));
    }
    return sum;
}

// Keeps the chart order, the same order in which StackedSum accumulates.
std::vector<TTowerSeries*> TTowerSeries::StackSeries() const
{
    std::vector<TTowerSeries*> stack;
    if (const TCustomAxisPanel* chart = ParentChart())
        for (TCustomChartSeries* series : chart->SeriesList())
            if (auto* tower = dynamic_cast<TTowerSeries*>(series))
                if (tower->Active() && InFamily(tower) && tower->PointCount() > 0) stack.push_back(tower);
    return stack;
}

// ---------------------------------------------------------------- geometry

int TTowerSeries::GetPointScreenY(int index)
{
    const double value = YValues()->GetValueAt(index);
    switch (stacked_) {
    case TTowerStacked::tsStacked: return ValueToScreenY(std::abs(value) + StackedSum(index, false));
    // The top as a share of the whole stack. With values 3, 4 and 5 the second tower ends at (4 +
    // 3) * 100 / 12 = 58.3, which is where TowerBase starts the third.
    case TTowerStacked::tsStacked100: {
        const double total = StackedSum(index, true);
        // A stack of nothing but zeros would divide by zero, so its towers end at the axis end.
        if (total == 0) return VertAxisObject() ? VertAxisObject()->PixelEnd : 0;
        return ValueToScreenY((std::abs(value) + StackedSum(index, false)) * 100 / total);
    }
    default: return ValueToScreenY(value);
    }
}

// The pixel a tower starts from, the counterpart of GetPointScreenY: both use the same StackedSum
// of the earlier series, so neighbours in a stack meet without a gap. The first tower of a plain
// stack has nothing below it and falls through to the origin or the axis end, like an unstacked
// one.
int TTowerSeries::TowerBase(int index)
{
    if (stacked_ == TTowerStacked::tsStacked100) {
        const double total = StackedSum(index, true);
        return total == 0 ? 0 : ValueToScreenY(StackedSum(index, false) * 100 / total);
    }
    if (stacked_ == TTowerStacked::tsStacked && !FirstInStack()) return ValueToScreenY(StackedSum(index, false));
    if (useOrigin_) return ValueToScreenY(origin_);
    return VertAxisObject() ? VertAxisObject()->PixelEnd : 0;
}

// Pixel box of one tower, with Left <= Right, Top <= Bottom and, given a chart, Front <= Back. The
// swaps are needed because an inverted axis, or a value below the origin, gives the edges in the
// opposite order. The direction of the tower is lost by this, so code that needs it has to ask for
// base and top again.
TTowerSeries::TTowerBounds TTowerSeries::CalcTowerBounds(int index)
{
    TTowerBounds b;
    const double x = XValues()->GetValueAt(index), z = ZValues()->GetValueAt(index);
    b.Left = ValueToScreenX(x - HalfWidth());
    b.Right = ValueToScreenX(x + HalfWidth());
    if (b.Left > b.Right) std::swap(b.Left, b.Right);
    b.Top = GetPointScreenY(index);
    b.Bottom = TowerBase(index);
    if (b.Top > b.Bottom) std::swap(b.Top, b.Bottom);
    if (const TCustomAxisPanel* chart = ParentChart()) {
        b.Front = chart->DepthAxis()->CalcPosValue(z + HalfDepth());
        b.Back = chart->DepthAxis()->CalcPosValue(z - HalfDepth());
        if (b.Front > b.Back) std::swap(b.Front, b.Back);
    }
    return b;
}

// The X and Z ranges reach half a unit past the outermost points, since a tower extends to both
// sides of its point: X values 1 to 5 give an axis from 0.5 to 5.5.
double TTowerSeries::MinXValue() { return XValues()->GetMinimum() - 0.5; }
double TTowerSeries::MaxXValue() { return XValues()->GetMaximum() + 0.5; }
double TTowerSeries::MinZValue() { return ZValues()->GetMinimum() - 0.5; }
double TTowerSeries::MaxZValue() { return ZValues()->GetMaximum() + 0.5; }

double TTowerSeries::MinYValue()
{
    // The axis shows percentages in this mode, so its range is fixed at 0 to 100 whatever the
    // data.
    if (stacked_ == TTowerStacked::tsStacked100) return 0;
    double result = TCustom3DGridSeries::MinYValue();
    if (stacked_ == TTowerStacked::tsStacked)
        for (int i = 0; i < PointCount(); ++i) result = std::min(result, StackedSum(i, false) + YValues()->GetValueAt(i));
    return useOrigin_ ? std::min(result, origin_) : result;
}

double TTowerSeries::MaxYValue()
{
    if (stacked_ == TTowerStacked::tsStacked100) return 100;
    double result = TCustom3DGridSeries::MaxYValue();
    // A stacked tower reaches higher than its own value: 5 standing on a sum of 7 needs an axis up
    // to 12.
    if (stacked_ == TTowerStacked::tsStacked)
        for (int i = 0; i < PointCount(); ++i) result = std::max(result, StackedSum(i, false) + YValues()->GetValueAt(i));
    // The origin is taken into the range so that the foot of the towers stays on the axis.
    return useOrigin_ ? std::max(result, origin_) : result;
}

// ---------------------------------------------------------------- drawing

void TTowerSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    const bool stackMode = stacked_ != TTowerStacked::tsNone;
    // The first series paints for the whole stack, so the others must return here or their towers
    // would be drawn twice.
    if (stackMode && !FirstInStack()) return;
    EnsureNodes();
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignPen(Pen());
    canvas.AssignBrushColor(Brush(), GetSeriesColor(), Brush().BackColor());
    std::vector<TTowerSeries*> stack;
    if (stackMode) {
        stack = StackSeries();
        for (TTowerSeries* tower : stack) tower->EnsureNodes();
    }
    // Stays null for an opaque series; DrawTower takes that as the sign to paint directly.
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending({}, Transparency()) : nullptr;
    if (stackMode) {
        DrawStacks(canvas, stack, blend);
    } else {
        const TGridIndex& index = GridIndex();
        const int columns = index.Columns(), rows = index.Rows();
        // The walk order decides what covers what, as later towers are painted over earlier ones.
        // PointAtScreen goes through the rows the opposite way, so a change here has to be matched
        // there.
        const bool forward = DrawForwardOnAxis(), rowsForward = DepthOrderReversed(this);
        const bool brushInUse = Brush().Style() != bsClear;
        for (int c = 1; c <= columns; ++c) {
            const int column = forward ? c : columns + 1 - c;
            for (int r = 1; r <= rows; ++r) {
                // A grid cell without a point gives a negative index and is left empty.
                const int node = index.At(column, rowsForward ? r : rows + 1 - r);
                if (node >= 0) DrawTower(canvas, node, blend, brushInUse);
            }
        }
    }
    if (blend) canvas.EndBlending(blend);
    StoreDrawnBounds();
}

// The cells of every series of the stack, columns outer and rows inner, each way as the
// series' own walk goes.
void TTowerSeries::DrawStacks(TCanvas3D& canvas, const std::vector<TTowerSeries*>& stack, TDuvBlend* blend)
{
    std::vector<double> xs, zs;
    for (TTowerSeries* tower : stack) {
        const double* x = tower->XValues()->Values();
        const double* z = tower->ZValues()->Values();
        xs.insert(xs.end(), x, x + tower->PointCount());
        zs.insert(zs.end(), z, z + tower->PointCount());
    }
    for (std::vector<double>* values : {&xs, &zs}) {
        // NaN has to go before the sort, because it breaks the ordering std::sort relies on, and
        // std::unique only removes neighbours, so it needs the sorted values. X values 1, 2, 3 in
        // one series and 2, 3, 4 in another leave 1, 2, 3, 4.
        std::erase_if(*values, [](double v) { return std::isnan(v); });
        std::sort(values->begin(), values->end());
        values->erase(std::unique(values->begin(), values->end()), values->end());
    }
    // This series' walk direction serves the whole stack, including towers of the other series.
    if (!DrawForwardOnAxis()) std::reverse(xs.begin(), xs.end());
    if (!DepthOrderReversed(this)) std::reverse(zs.begin(), zs.end());
    for (const double x : xs)
        for (const double z : zs) DrawStack(canvas, x, z, stack, blend);
}

// Draws the towers of all series at one X and Z, the lowest on the screen first. Tops at 120, 80
// and 200 pixels are painted as 200, 120, 80, so each higher tower covers the edge of the one
// beneath. A pair where no series has a point draws nothing.
void TTowerSeries::DrawStack(TCanvas3D& canvas, double x, double z, const std::vector<TTowerSeries*>& stack, TDuvBlend* blend)
{
    struct TEntry {
        int Top;
        TTowerSeries* Series;
        int Node;
    };
    std::vector<TEntry> entries;
    for (TTowerSeries* tower : stack) {
        const int node = tower->NodeAt(x, z);
        if (node >= 0) entries.push_back({tower->GetPointScreenY(node), tower, node});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Top < b.Top; });
    // Called on the series that owns the node, so colour, style and size are its own.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) e->Series->DrawTower(canvas, e->Node, blend, true);
}

// Paints one tower in the style of its series. With a blend, the screen area is set first, the
// shape is drawn, and the result is then blended in.
void TTowerSeries::DrawTower(TCanvas3D& canvas, int index, TDuvBlend* blend, bool brushInUse)
{
    const TColor color = GetPointColor(index);
    // Leaves before the hover pen and the blend rectangle are set, so there is nothing to undo.
    if (color == clNone) return;
    if (brushInUse) canvas.Brush().SetColor(color);
    const bool hovered = ApplyHoverPen(index);
    const TTowerBounds b = CalcTowerBounds(index);
    const TRect box{b.Left, b.Top, b.Right, b.Bottom};
    // Without native blending the blend has to know which pixels the shape will touch, so the
    // tower is projected before it is drawn.
    if (blend && !canvas.NativeBlending) {
        TRect front, back;
        if (towerStyle_ == tsCover) {
            TPoint lid[4] = {};
            canvas.Project(b.Left, b.Top, b.Front, lid[0]);
            canvas.Project(b.Right, b.Top, b.Front, lid[1]);
            canvas.Project(b.Right, b.Top, b.Back, lid[2]);
            canvas.Project(b.Left, b.Top, b.Back, lid[3]);
            // A cover is only the lid at the top, so the area is that of its four projected
            // corners.
            blend->SetRectangle(PolygonBoundsOrEmpty(TPointArray(lid, lid + 4), 3));
        } else {
            canvas.ProjectedBounds(box, b.Front, front);
            canvas.ProjectedBounds(box, b.Back, back);
            // The union of the projected front and back faces holds the whole box: a front from 40
            // to 90 and a back from 55 to 105 give 40 to 105.
            blend->SetRectangle({std::min(front.Left, back.Left), std::min(front.Top, back.Top),
                                 std::max(front.Right, back.Right), std::max(front.Bottom, back.Bottom)});
        }
    }
    const int middle = (b.Left + b.Right) / 2, width = b.Right - b.Left;
    switch (towerStyle_) {
    case tsCube: canvas.Cube(b.Left, b.Right, b.Top, b.Bottom, b.Front, b.Back, dark3D_, 0); break;
    case tsRectangle: canvas.RectangleAtZ(box, (b.Front + b.Back) / 2); break;
    case tsCover: canvas.PlaneAtY(b.Left, b.Top, b.Right, b.Front, b.Back); break;
    case tsCylinder: canvas.Cylinder(true, b.Left, b.Top, b.Right, b.Bottom, b.Front, b.Back, dark3D_); break;
    case tsArrow: {
        // Taken afresh because the box has Top and Bottom sorted. The arrow needs the real
        // direction, so that a value below the origin points down.
        const int foot = TowerBase(index), top = GetPointScreenY(index);
        canvas.Arrow3D(true, {middle, foot}, {middle, top}, width, width / 2, b.Front, b.Back, 50);
        break;
    }
    case tsCone: canvas.Cone(true, b.Left, b.Top, b.Right, b.Bottom, b.Front, b.Back, dark3D_, 0); break;
    case tsPyramid: canvas.Pyramid(true, b.Left, b.Top, b.Right, b.Bottom, b.Front, b.Back, dark3D_); break;
    case tsSlantCube: {
        const int sides = canvas.CylinderSides;
        // A slanted cube is a cylinder with four sides. The side count belongs to the shared
        // canvas, so the guard puts it back when the case ends, even by an exception; otherwise
        // later cylinders would be drawn with four sides too.
        const TScopeGuard restore([&canvas, sides] { canvas.CylinderSides = sides; });
        canvas.CylinderSides = 4;
        canvas.Cylinder(true, b.Left, b.Top, b.Right, b.Bottom, b.Front, b.Back, dark3D_);
        break;
    }
    case tsVisual: {
        TVisualsList* visuals = PeekVisuals();
        auto* visual = visuals ? dynamic_cast<TSeriesVisual*>(visuals->GetVisual(index)) : nullptr;
        // A point without a visual of its own draws nothing, but still passes through the blend
        // and pen steps below.
        if (!visual) break;
        canvas.PushTransform(std::to_string(index), nullptr, visuals->GetVisual(index));
        visual->FormatVisual(box, b.Front, b.Back, Pen(), Brush(), Transparency(), color);
        visual->DrawVisual(canvas);
        canvas.PopTransform();
        break;
    }
    }
    // Blended tower by tower rather than once at the end, so that a tower shows through the ones
    // painted over it.
    if (blend) blend->BlendOnto(Transparency());
    // The hover pen was meant for this tower only, so the next one must find the normal pen again.
    if (hovered) canvas.AssignPen(Pen());
}

void TTowerSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    // The callout length has to be in the position before the base class draws the mark from it.
    Marks().ApplyCalloutLength(position);
    TCustom3DGridSeries::DrawPointMark(index, text, position);
}

// ---------------------------------------------------------------- hit test

bool TTowerSeries::TowerHit(TCanvas3D& canvas, int index, const TPoint& p)
{
    // Tests the projected lid and the front face of the tower's box, whatever the style, so a cone
    // is also hit in the corners beside its tip.
    const TTowerBounds b = CalcTowerBounds(index);
    TPoint lid[4] = {};
    canvas.Project(b.Left, b.Top, b.Front, lid[0]);
    canvas.Project(b.Right, b.Top, b.Front, lid[1]);
    canvas.Project(b.Right, b.Top, b.Back, lid[2]);
    canvas.Project(b.Left, b.Top, b.Back, lid[3]);
    if (PointInPolygon(p, TPointArray(lid, lid + 4))) return true;
    // A cover has no body below its lid.
    if (towerStyle_ == tsCover) return false;
    TPoint face[4] = {};
    canvas.ProjectRectCorners({b.Left, b.Top, b.Right, b.Bottom}, b.Front, face);
    return PointInPolygon(p, TPointArray(face, face + 4));
}

// Returns the index of the first tower hit in the search order, or -1 when there is none. Null
// points are skipped.
int TTowerSeries::PointAtScreen(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || PointCount() == 0) return -1;
    // Has to come before GridIndex is read, since it refills a stale index.
    EnsureNodes();
    const TGridIndex& index = GridIndex();
    const int columns = index.Columns(), rows = index.Rows();
    if (columns == 0 || rows == 0) return -1;
    // Rows are searched against the drawing order, so that where towers overlap, the row painted
    // last, which is the visible one, is tried first.
    bool columnsForward = false, rowsForward = true;
    if (DepthOrderReversed(this)) {
        columnsForward = DrawForwardOnAxis();
        rowsForward = false;
    }
    TCanvas3D& canvas = chart->Canvas();
    for (int c = 1; c <= columns; ++c) {
        const int column = columnsForward ? c : columns + 1 - c;
        for (int r = 1; r <= rows; ++r) {
            const int node = index.At(column, rowsForward ? r : rows + 1 - r);
            if (node >= 0 && !IsNullPoint(node) && TowerHit(canvas, node, {x, y})) return node;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- gallery

void TTowerSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    // The base class lists its styles first; the eleven texts added here correspond in order to
    // cases 2 to 12 of ApplySubGalleryStyle. A text inserted or moved here shifts those numbers.
    TCustom3DGridSeries::ListSubGalleryStyles(callback);
    for (const std::string* text : {&DuvMsgSubNoBorder, &DuvMsgSubSingleColor, &DuvMsgSubMarks, &DuvMsgSubHollow,
                                    &DuvMsgSubRectangle, &DuvMsgSubCover, &DuvMsgSubCircle, &DuvMsgGalleryArrow,
                                    &DuvMsgSubCone, &DuvMsgSubPyramid, &DuvMsgSubStack})
        callback(*text);
}

void TTowerSeries::ApplySubGalleryStyle(int index)
{
    static constexpr TTowerStyle kStyles[] = {tsRectangle, tsCover, tsCylinder, tsArrow, tsCone, tsPyramid};
    switch (index) {
    case 2: Pen().SetVisible(false); break;
    case 3: SetUsePalette(false), SetUseColorRange(false); break;
    case 4: SetMarksVisible(true); break;
    case 5: Brush().SetStyle(bsClear); break;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    // Index 6 picks tsRectangle and 11 picks tsPyramid, so the table must keep the order of the
    // listed texts.
    case 11: SetTowerStyle(kStyles[index - 6]); break;
    case 12: {
        TCustomAxisPanel* chart = ParentChart();
        if (!chart) break;
        auto* second = dynamic_cast<TTowerSeries*>(chart->NewSeriesOfClass(StaticClass()));
        if (second) {
            second->Sampling = true;
            // The same grid size as this series, so that the sample towers can meet at common
            // nodes.
            second->CreateGridValues(NumXValues(), NumZValues());
        }
        // Comes after the second series is created, because sharing the mode only reaches series
        // already in the chart.
        SetStacked(TTowerStacked::tsStacked);
        break;
    }
    default: TCustom3DGridSeries::ApplySubGalleryStyle(index); break;
    }
}

void TTowerSeries::SetGalleryLook()
{
    TCustom3DGridSeries::SetGalleryLook();
    Sampling = true;
    CreateGridValues(5, 5);
}

// Nothing registers the class by itself, so this has to be called before towers are streamed.
void DuvSurfaTowerInitialization()
{
    RegisterClassForStreaming(TTowerSeries::StaticClass());
    SetDuvSurfaRowClass(&DuvMsgGalleryTower, &TTowerSeries::StaticClass());
}

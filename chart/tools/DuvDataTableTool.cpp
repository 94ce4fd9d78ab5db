#include "chart/tools/DuvDataTableTool.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {

int DataTableToolStarts = 0;

// Room added beyond the rows: below a horizontal table, beside a vertical one.
constexpr int kHorizontalRoom = 10, kVerticalRoom = 16;

const TChartValueList* MandatoryList(const TChartSeries& series)
{
    return series.YMandatory() ? series.YValues() : series.XValues();
}

// The axis a series' points stand along: the one its categories follow, not its values' axis.
// None for a series drawn without axes (a pie, a gauge, a map).
TChartAxis* CategoryAxisOf(const TChartSeries& series)
{
    if (!series.UsesAxes()) return nullptr;
    return series.YMandatory() ? series.HorizAxisObject() : series.VertAxisObject();
}

// The series' positions along axis, when its points stand along it; none when the axis shows
// its values or the series does not use the axis.
const TChartValueList* CategoriesAlong(const TChartSeries& series, const TChartAxis* axis)
{
    if (!axis || series.GetValueAxis() == axis) return nullptr;
    return series.GetAxisValueList(axis);
}

// The first and last index of the points whose position on axis lies in its range; -1, -1 for
// none. Ascending positions are searched by halving.
std::pair<int, int> IndicesInRange(const TChartValueList& positions, int count, const TChartAxis& axis)
{
    const double low = std::min(axis.Minimum(), axis.Maximum()), high = std::max(axis.Minimum(), axis.Maximum());
    const double* v = positions.Values();
    const auto inRange = [&](int i) { return v[i] >= low && v[i] <= high; };
    int first = 0, last = count - 1;
    if (positions.Order() == loAscending) {
        first = static_cast<int>(std::partition_point(v, v + count, [low](double x) { return x < low; }) - v);
        last = static_cast<int>(std::partition_point(v + first, v + count, [high](double x) { return x <= high; }) - v) - 1;
    } else {
        while (first < count && !inRange(first)) ++first;
        while (last >= first && !inRange(last)) --last;
    }
    if (first > last) return {-1, -1};
    return {first, last};
}

// The room the titles and the legend leave the chart, inside the panel as drawn now (on paper
// it is not the window's): a zoomed or turned cube reaches past it, the table never does.
TRect TableRoom(const TCustomAxisPanel& chart) { return chart.ChartRoomInBounds(); }

}  // namespace

// ---------------------------------------------------------------- legend

TTableLegend::TTableLegend(TCustomDuvPanel* panel)
    : TDuvCustomShape(panel),
      symbol_(std::make_unique<TLegendSymbol>(panel, [this] { return symbol_ ? symbol_->Width() : 0; }))
{
    SetDefaultTransparent(true);
}

TTableLegend::~TTableLegend() = default;

void TTableLegend::DeclareProperties(TPropertyDeclarer<TTableLegend>& p)
{
    using L = TTableLegend;
    using B = TDuvCustomShapeBrushPen;
    DeclareShapeProperties(p, {"Brush", "Color", "Font"});
    p.Boolean("FontSeriesColor", &L::FontSeriesColor, &L::SetFontSeriesColor).Default(false);
    DeclareShapeProperties(p, {"Gradient"});
    p.Boolean("OtherSide", &L::OtherSide, &L::SetOtherSide).Default(false);
    p.Object("Pen", &B::Pen, &B::SetPen);
    p.Object("Symbol", [](L& l) { return &l.Symbol(); }, &L::SetSymbol);
    DeclareShapeProperties(p, {"Transparency", "Transparent", "Visible"});
}

void TTableLegend::SetSymbol(const TLegendSymbol* value) { symbol_->Assign(value); }

void TTableLegend::AttachToPanel(TCustomDuvPanel* panel)
{
    TDuvCustomShape::AttachToPanel(panel);
    symbol_->AttachToPanel(panel);
}

// ---------------------------------------------------------------- tool

TDataTableTool::TDataTableTool(TComponent* owner)
    : TDuvCustomTool(owner),
      font_(std::make_unique<TDuvFont>([this](TObject*) { RequestRepaint(); })),
      columnPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      legend_(std::make_unique<TTableLegend>())
{
}

TDataTableTool::~TDataTableTool() { SetParentChart(nullptr); }

void TDataTableTool::DeclareProperties(TPropertyDeclarer<TDataTableTool>& p)
{
    using T = TDataTableTool;
    using E = TCustomChartElement;
    p.Boolean("AutoPosition", &T::AutoPosition, &T::SetAutoPosition).Default(true);
    p.Object("Brush", &E::Brush, &E::SetBrush);
    p.Boolean("ClipText", &T::ClipText, &T::SetClipText).Default(true);
    p.Object("ColumnPen", [](T& t) { return &t.ColumnPen(); }, &T::SetColumnPen);
    p.Object("Font", [](T& t) { return &t.Font(); }, &T::SetFont);
    p.Boolean("Inverted", &T::Inverted, &T::SetInverted).Default(false);
    p.Integer("Left", &T::Left, &T::SetLeft).Default(0);
    p.Object("Legend", [](T& t) { return &t.Legend(); }, &T::SetLegend);
    p.Object("RowPen", [](T& t) { return &t.RowPen(); }, &T::SetRowPen);
    p.Integer("Top", &T::Top, &T::SetTop).Default(0);
    p.Event("OnFilterSeries", &T::OnFilterSeries);
}

void TDataTableTool::SetColumnPen(const TDuvPen* value) { columnPen_->Assign(value); }
void TDataTableTool::SetFont(const TDuvFont* value) { font_->Assign(value); }
void TDataTableTool::SetLegend(const TTableLegend* value) { legend_->Assign(value); }

std::string TDataTableTool::GetDescription() const { return DuvMsgToolDataTable; }
std::string TDataTableTool::GetSummary() const { return DuvMsgToolDataTableSummary; }

void TDataTableTool::SetParentChart(TCustomAxisPanel* value)
{
    if (value != hookedChart_) UnhookChart();
    TDuvCustomTool::SetParentChart(value);
    legend_->AttachToPanel(value);
    if (!value || hookedChart_ == value) return;
    hookedChart_ = value;
    value->AxesList().LabelSizeHooks.Add(this, [this](TChartAxis* axis, int size) { return RoomFor(axis, size); });
    assert(value->AxesList().LabelSizeHooks.Contains(this));
    value->Invalidate();
}

void TDataTableTool::UnhookChart()
{
    if (!hookedChart_) return;
    hookedChart_->AxesList().LabelSizeHooks.Remove(this);
    hookedChart_ = nullptr;
}

void TDataTableTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomTool::HandleChartEvent(code);
    if (code == TChartEventCode::AfterDraw) DrawTable();
}

// ---------------------------------------------------------------- what is shown

bool TDataTableTool::IsShown(TChartSeries* series)
{
    // A series without a category axis has no column to put its values in.
    bool accept = series->Active() && !series->HasZValues && CategoryAxisOf(*series);
    if (OnFilterSeries) OnFilterSeries(this, series, accept);
    return accept;
}

std::string TDataTableTool::FormattedValue(const TChartSeries& series, int index)
{
    const TChartValueList* list = MandatoryList(series);
    const double value = list->GetValueAt(index);
    if (list->DateTime()) return DateTimeText(DateOrTimeFormat(value), value);
    return FormatFloat(series.ValueFormat(), value);
}

int TDataTableTool::FontHeightOf(TDuvFont& font)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    canvas.AssignFont(font);
    return canvas.FontHeight();
}

std::pair<int, int> TDataTableTool::ShowableRows(const TChartAxis& axis)
{
    // The drawing writes the values at the points whose position on the axis is in its range,
    // the position taken from any series standing along it: their span bounds what can show.
    int first = -1, last = -1;
    for (TCustomChartSeries* each : ParentChart()->SeriesList()) {
        auto* series = dynamic_cast<TChartSeries*>(each);
        const TChartValueList* categories = series ? CategoriesAlong(*series, &axis) : nullptr;
        if (!categories || series->PointCount() == 0) continue;
        const auto [from, to] = IndicesInRange(*categories, series->PointCount(), axis);
        if (from < 0) continue;
        first = first < 0 ? from : std::min(first, from);
        last = std::max(last, to);
    }
    return {first, last};
}

void TDataTableTool::TFontKey::Take(const TDuvFont& font)
{
    Name = font.Name();
    Size = font.Size();
    Style = font.Style();
    InterCharSize = font.InterCharSize();
}

int TDataTableTool::WidestValue(const std::vector<int>& shown, const TChartAxis& axis)
{
    // Only the values that can show are measured, again only when a value list, a format, the
    // font or the points in the axis' range changed since; after a change of the values alone,
    // only the values that differ from those measured.
    TWidestKey& key = widestProbe_;
    key.Font.Take(*font_);
    key.Rows = ShowableRows(axis);
    key.Lists.clear();
    key.Marks.clear();
    key.DateTimes.clear();
    key.Formats.resize(shown.size());
    TCustomAxisPanel* chart = ParentChart();
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const auto& series = static_cast<const TChartSeries&>(*chart->SeriesList().GetSeries(shown[k]));
        const TChartValueList* list = MandatoryList(series);
        key.Lists.push_back(list);
        key.Marks.push_back(list->ChangeMark());
        key.DateTimes.push_back(list->DateTime());
        key.Formats[k] = series.ValueFormat();
    }
    if (widestValid_ && key == widestKey_) return widest_;
    if (!widestValid_ || !key.SameButValues(widestKey_)) measuredColumns_.clear();
    measuredColumns_.resize(shown.size());
    TCanvas3D& canvas = chart->Canvas();
    bool fontAssigned = false;
    int widest = 0;
    const auto [first, last] = key.Rows;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const auto& series = static_cast<const TChartSeries&>(*chart->SeriesList().GetSeries(shown[k]));
        const double* values = MandatoryList(series)->Values();
        const int rows = first < 0 ? 0 : std::max(0, std::min(last, series.PointCount() - 1) - first + 1);
        TMeasuredColumn& column = measuredColumns_[k];
        const std::size_t measured = std::min(column.Values.size(), static_cast<std::size_t>(rows));
        column.Values.resize(static_cast<std::size_t>(rows));
        column.Widths.resize(static_cast<std::size_t>(rows));
        for (std::size_t r = 0; r < column.Values.size(); ++r) {
            const double value = values[static_cast<std::size_t>(first) + r];
            // Compared bit for bit: a NaN stays the same value and -0 formats apart from 0.
            if (r >= measured || std::memcmp(&value, &column.Values[r], sizeof value) != 0) {
                if (!fontAssigned) canvas.AssignFont(*font_);
                fontAssigned = true;
                column.Values[r] = value;
                column.Widths[r] = canvas.TextWidth(FormattedValue(series, first + static_cast<int>(r)));
            }
            widest = std::max(widest, column.Widths[r]);
        }
    }
    std::swap(widestKey_, widestProbe_);
    widest_ = widest;
    widestValid_ = true;
    return widest;
}

int TDataTableTool::WidestTitle(const std::vector<int>& shown)
{
    // The titles are measured again only when one of them or the legend's font changed.
    TTitlesKey& key = titlesProbe_;
    key.Font.Take(*legend_->Font());
    key.Titles.resize(shown.size());
    const TChartSeriesList& all = ParentChart()->SeriesList();
    for (std::size_t k = 0; k < shown.size(); ++k) key.Titles[k] = SeriesTitleOrName(*all.GetSeries(shown[k]), false);
    if (titlesValid_ && key == titlesKey_) return widestTitle_;
    TCanvas3D& canvas = ParentChart()->Canvas();
    canvas.AssignFont(*legend_->Font());
    int widest = 0;
    for (const std::string& title : key.Titles) widest = std::max(widest, canvas.TextWidth(title));
    std::swap(titlesKey_, titlesProbe_);
    widestTitle_ = widest;
    titlesValid_ = true;
    return widest;
}

TDataTableTool::TLayout TDataTableTool::CalcLayout()
{
    TLayout layout;
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return layout;
    const TChartSeriesList& all = chart->SeriesList();
    for (int i = 0; i < all.Count(); ++i) {
        auto* series = dynamic_cast<TChartSeries*>(all.GetSeries(i));
        if (!series || !IsShown(series)) continue;
        // The first shown series names the table's axis; a series whose points stand along
        // another axis (a horizontal bar beside vertical ones) has no cells under its labels.
        if (!layout.Axis) layout.Axis = CategoryAxisOf(*series);
        if (layout.Axis && CategoriesAlong(*series, layout.Axis)) layout.Shown.push_back(i);
    }
    if (layout.Shown.empty()) {
        layout.Axis = nullptr;
        return layout;
    }
    layout.Horizontal = layout.Axis->Horizontal();
    const bool legendShown = legend_->Visible();
    const int legendHeight = legendShown ? FontHeightOf(*legend_->Font()) : 0;
    const int fontHeight = FontHeightOf(*font_);
    layout.Cell = layout.Horizontal ? std::max(fontHeight, legendHeight)
                                    : std::max(legendHeight, WidestValue(layout.Shown, *layout.Axis)) + fontHeight / 2;
    if (legendShown) {
        layout.SymbolWidth = legend_->Symbol().Visible() ? legend_->Symbol().PixelWidth(legend_->Symbol().Width()) : 0;
        layout.LegendWidth = WidestTitle(layout.Shown) + legendHeight + layout.SymbolWidth;
    }
    return layout;
}

int TDataTableTool::RoomFor(TChartAxis* axis, int size)
{
    if (!Active() || !autoPosition_ || !axis || axis->IsDepthAxis || !ParentChart()) return size;
    const TLayout layout = CalcLayout();
    if (layout.Shown.empty()) return size;
    const int rows = static_cast<int>(layout.Shown.size());
    if (axis == layout.Axis) return size + layout.Cell * rows + (layout.Horizontal ? kHorizontalRoom : kVerticalRoom);
    if (!legend_->Visible()) return size;
    const bool legendOther = legend_->OtherSide();
    TCustomAxisPanel* chart = ParentChart();
    const TRect room = TableRoom(*chart);
    const int w = layout.LegendWidth;
    if (layout.Horizontal && !axis->Horizontal()) {
        if (!legendOther && !axis->OtherSide()) return std::max(size, w);
        if (legendOther && axis->OtherSide()) return std::max(size, w - (room.Right - chart->ChartRect.Right));
    } else if (!layout.Horizontal && axis->Horizontal()) {
        if (!legendOther && axis->OtherSide()) return std::max(size, w);
        if (legendOther && !axis->OtherSide()) return std::max(size, w - (room.Bottom - chart->ChartRect.Bottom));
    }
    return size;
}

// ---------------------------------------------------------------- drawing

// What one drawing of the table works out, handed from each part of the drawing to the next.
struct TDataTableTool::TDrawing {
    TDrawing(TCustomAxisPanel& chart, const TLayout& layout)
        : Chart(chart), Canvas(chart.Canvas()), All(chart.SeriesList()), Layout(layout), A(*layout.Axis)
    {
    }
    TCustomAxisPanel& Chart;
    TCanvas3D& Canvas;
    const TChartSeriesList& All;
    const TLayout& Layout;
    TChartAxis& A;
    bool Horizontal = false;
    bool Inverted = false;
    int SeriesCount = 0;
    int LabelsThickness = 0;  // measured once: it writes every label of the axis to find the widest
    int O = 0;                // from the axis to the labels' far side
    int Origin = 0, Along = 0;
    bool Projected = false;
    int AxisDepth = 0;
    TRect Room;
    int FontHeight = 0;
    bool LegendShown = false;
    int AxisFrom = 0, AxisTo = 0, AxisLow = 0, AxisHigh = 0;
    int Half = 0;  // how far a value reaches from its column's centre along the axis
    int RoomLow = 0, RoomHigh = 0;
    int Low = 0, High = 0;  // the frame along the axis
    int R = 0, E = 0;       // the rows along the axis, the legend column included
    int Top = 0, Bottom = 0;

    // In 3D the axis and its labels are drawn projected; the flat table stands outside them on
    // the screen, each column beside its projected place on the axis.
    int AlongAt(int p) const
    {
        if (!Projected) return p + Along;
        TPoint q;
        Canvas.Project(Horizontal ? p : A.AxisPos, Horizontal ? A.AxisPos : p, AxisDepth, q);
        return Horizontal ? q.X : q.Y;
    }
    // The line across the table before series n (by chart index).
    int Boundary(int n) const
    {
        int k = 0;
        for (int i : Layout.Shown)
            if (Inverted ? i > n : i < n) ++k;
        int d = Horizontal ? Layout.Cell * (k + 1) + O : O + Layout.Cell * k;
        if (A.OtherSide()) d = -d;
        return Horizontal ? Origin + d : Origin - d;
    }
    int TextRow(int i) const
    {
        if (Horizontal == A.OtherSide()) return Inverted ? i - 1 : i + 1;
        return i;
    }
};

void TDataTableTool::DrawTable()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !Active()) return;
    const TLayout layout = CalcLayout();
    if (layout.Shown.empty()) return;
    TChartAxis& a = *layout.Axis;
    TCanvas3D& canvas = chart->Canvas();
    const TCanvasGroup group(canvas, "DataTable");

    const double increment = a.Increment();
    const TScopeGuard restoreIncrement([&a, increment] { a.PutIncrement(increment); });
    a.PutIncrement(a.IncrementFromLabelWidths());
    TDrawing d(*chart, layout);
    d.Horizontal = layout.Horizontal;
    d.Inverted = inverted_;
    d.SeriesCount = d.All.Count();
    d.LabelsThickness = a.LabelsThickness();
    d.O = d.LabelsThickness + a.AxisPos - a.LabelsPos;
    const int align = canvas.GetTextAlign();
    const TScopeGuard restoreAlign([&canvas, align] { canvas.SetTextAlign(align); });
    canvas.SetTextAlign(d.Horizontal ? TA_CENTER : TA_LEFT);
    canvas.SetBackMode(TRANSPARENT);

    PlaceTable(d);
    PlaceColumns(d);
    DrawColumnLines(d);
    DrawCells(d);
    DrawLegendColumn(d);
    DrawRowLines(d);
}

// Where the table stands across the axis, and its room along it.
void TDataTableTool::PlaceTable(TDrawing& d)
{
    TChartAxis& a = d.A;
    const bool horizontal = d.Horizontal;
    d.Projected = autoPosition_ && d.Chart.View3D() && !d.Canvas.SupportsFullRotation();
    d.AxisDepth = a.IsDepthAxis ? 0 : a.DepthPos;
    if (d.Projected) {
        d.Along = 0;
        const TRect flat = a.OccupiedRect(), screen = a.ScreenRoomRect(false);
        const int labelsEdge = a.MoveOutward(a.LabelsPos, a.LabelsThicknessPlaced);
        const bool outwardGrows = horizontal != a.OtherSide();
        const int screenEdge = horizontal ? (outwardGrows ? screen.Bottom : screen.Top)
                                          : (outwardGrows ? screen.Right : screen.Left);
        const int flatEdge = a.LabelsThicknessPlaced > 0 ? labelsEdge
                                                           : (horizontal ? (outwardGrows ? flat.Bottom : flat.Top)
                                                                         : (outwardGrows ? flat.Right : flat.Left));
        d.Origin = a.AxisPos + screenEdge - flatEdge;
    } else if (autoPosition_) {
        d.Origin = a.AxisPos;
        d.Along = 0;
        if (a.OtherSide() && d.Chart.View3D()) {
            const int depth = d.Chart.DepthWidth;
            d.Origin = horizontal ? d.Origin - depth : d.Origin + depth;
            d.Along = horizontal ? depth : -depth;
        }
    }
    if (autoPosition_) {
        // The position of this drawing, readable afterwards.
        if (horizontal) {
            top_ = d.Origin;
            left_ = 0;
        } else {
            left_ = d.Origin;
            top_ = 0;
        }
    } else {
        // Positions from a file may be any number; pixel sums must not overflow.
        const auto pixel = [](int v) { return std::clamp(v, -32767, 32767); };
        d.Origin = pixel(horizontal ? top_ : left_);
        d.Along = pixel(horizontal ? left_ : top_);
    }

    d.Room = TableRoom(d.Chart);
    const TRect& room = d.Room;
    if (d.Projected) {
        // A zoomed cube carries its axis' labels past that room: the table keeps its place
        // whole inside it and the cube is what the table covers.
        const int n = d.SeriesCount;
        const int ends[] = {d.Boundary(-1), d.Boundary(n), d.Boundary(inverted_ ? n : -1),
                            d.Boundary(inverted_ ? -1 : n) + (a.OtherSide() ? -1 : 1)};
        const int low = *std::min_element(std::begin(ends), std::end(ends));
        const int high = *std::max_element(std::begin(ends), std::end(ends));
        const int lowLimit = horizontal ? room.Top : room.Left, highLimit = horizontal ? room.Bottom : room.Right;
        int shift = high > highLimit ? highLimit - high : 0;
        if (low + shift < lowLimit) shift = lowLimit - low;
        d.Origin += shift;
        (horizontal ? top_ : left_) = d.Origin;
    }
    d.FontHeight = FontHeightOf(*font_);

    // The table's room along the axis, on the screen: the axis as drawn (zoomed, projected),
    // beyond its ends by half a value where the legend column stands off the axis anyway, and
    // never past the chart's room, the legend column's width kept free inside it.
    d.LegendShown = legend_->Visible();
    const int w = d.Layout.LegendWidth;
    d.AxisFrom = d.AlongAt(a.PixelStart);
    d.AxisTo = d.AlongAt(a.PixelEnd);
    const int edgeLow = (horizontal ? room.Left : room.Top) + (d.LegendShown && !legend_->OtherSide() ? w : 0);
    const int edgeHigh = (horizontal ? room.Right : room.Bottom) - (d.LegendShown && legend_->OtherSide() ? w : 0);
    d.AxisLow = std::max(std::min(d.AxisFrom, d.AxisTo), edgeLow);
    d.AxisHigh = std::max(d.AxisLow, std::min(std::max(d.AxisFrom, d.AxisTo), edgeHigh));
    // With a pixel to spare.
    d.Half = (horizontal ? WidestValue(d.Layout.Shown, a) : d.FontHeight) / 2 + 2;
    d.RoomLow = std::max(std::min(d.AxisFrom, d.AxisTo) - (d.LegendShown ? d.Half : 0), edgeLow);
    d.RoomHigh = std::min(std::max(d.AxisFrom, d.AxisTo) + (d.LegendShown ? d.Half : 0), edgeHigh);
}

// The columns: every step-th point from a multiple of step, so that they follow the labels and
// stay put while the axis scrolls, at the place the axis gives its position now. The step leaves
// each value its width even when the points stand closer.
void TDataTableTool::PlaceColumns(TDrawing& d)
{
    TChartAxis& a = d.A;
    const int half = d.Half;
    columns_.clear();
    int first = -1, last = -1;
    // Columns come from the series whose points stand along the table's axis, each at the
    // position it has on that axis.
    std::vector<std::pair<const TChartSeries*, const TChartValueList*>> columnSources;
    for (TCustomChartSeries* each : d.All) {
        auto* series = dynamic_cast<TChartSeries*>(each);
        const TChartValueList* categories = series ? CategoriesAlong(*series, &a) : nullptr;
        if (!categories) continue;
        columnSources.emplace_back(series, categories);
        series->CalcFirstLastVisible();
        if (series->FirstVisibleIndex != -1) first = first == -1 ? series->FirstVisibleIndex : std::min(first, series->FirstVisibleIndex);
        last = std::max(last, series->LastVisibleIndex);
    }
    // Points out of the axis' range get no column however the series count them visible.
    const auto [showFrom, showTo] = first >= 0 ? ShowableRows(a) : std::pair<int, int>{-1, -1};
    first = std::max(first, showFrom);
    last = std::min(last, showTo);
    if (first >= 0 && first <= last) {
        // Columns stand at least a value's width apart, and no closer than labels of the
        // band's size would; the step is what that asks of evenly spread points.
        double spacing = 2 * half;
        const double labelStep = std::trunc(IncrementForLabelSize(&a, d.LabelsThickness));
        const double range = std::abs(a.Maximum() - a.Minimum());
        const int axisPixels = std::abs(d.AxisTo - d.AxisFrom);
        if (labelStep >= 1 && range > 0) spacing = std::max(spacing, labelStep * axisPixels / range);
        // A step that comes out whole must not round up by a rounding error.
        double step = axisPixels > 0 ? std::ceil(static_cast<double>(last - first) * spacing / axisPixels - 1e-9) : 1;
        const long long by = static_cast<long long>(std::clamp(step, 1.0, 1e9));
        for (long long j = (first + by - 1) / by * by; j <= last; j += by) {
            const int index = static_cast<int>(j);
            // The column stands under the first series that has a mark text there.
            const TChartValueList* position = nullptr;
            for (const auto& [series, categories] : columnSources) {
                if (index >= series->FirstVisibleIndex && index <= series->LastVisibleIndex && !series->MarkTextOf(index).empty()) {
                    position = categories;
                    break;
                }
            }
            if (!position) continue;
            const double value = position->GetValueAt(index);
            if (value < a.Minimum() || value > a.Maximum()) continue;
            columns_.emplace_back(d.AlongAt(a.ValueToPixel(value)), index);
        }
    }
    // A column whose point lies in the room keeps it, clear of its neighbour; a value at the
    // room's end moves inside it rather than run over the frame.
    std::stable_sort(columns_.begin(), columns_.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::size_t kept = 0;
    for (auto column : columns_) {
        if (column.first < d.RoomLow || column.first > d.RoomHigh || d.RoomHigh - d.RoomLow < 2 * half) continue;
        column.first = std::clamp(column.first, d.RoomLow + half, d.RoomHigh - half);
        if (kept > 0 && column.first - columns_[kept - 1].first < 2 * half) continue;
        columns_[kept++] = column;
    }
    columns_.resize(kept);

    // The frame: half a gap beyond the outer columns, on the axis, yet outside their values.
    d.Low = d.AxisLow;
    d.High = d.AxisHigh;
    if (kept >= 2) {
        d.Low = std::clamp(columns_[0].first - (columns_[1].first - columns_[0].first) / 2, d.AxisLow, d.AxisHigh);
        d.High = std::clamp(columns_[kept - 1].first + (columns_[kept - 1].first - columns_[kept - 2].first) / 2, d.AxisLow,
                            d.AxisHigh);
    }
    if (kept >= 1) {
        d.Low = std::min(d.Low, columns_[0].first - half);
        d.High = std::max(d.High, columns_[kept - 1].first + half);
    }
}

// The lines between the columns and at the frame's ends.
void TDataTableTool::DrawColumnLines(const TDrawing& d)
{
    const bool horizontal = d.Horizontal;
    const std::size_t kept = columns_.size();
    // Flat, the columns frame the axis labels above them when each column stands at a label
    // and each label at a column; otherwise a line through the labels would cross some, and
    // the lines start at the table's first row, as they do turned.
    bool atLabels = autoPosition_ && !d.Projected;
    if (atLabels) {
        std::size_t labelsInFrame = 0;
        for (const int tick : d.A.TickPositions) {
            const int at = d.AlongAt(tick);
            if (at < d.Low || at > d.High) continue;
            ++labelsInFrame;
            const auto near = std::lower_bound(columns_.begin(), columns_.end(), at - 1,
                                               [](const auto& column, int x) { return column.first < x; });
            if (near == columns_.end() || near->first > at + 1) atLabels = false;
        }
        atLabels = atLabels && labelsInFrame == kept;
    }
    const int fromRow = atLabels ? d.Origin : d.Boundary(inverted_ ? d.SeriesCount : -1);
    int toRow = d.Boundary(inverted_ ? -1 : d.SeriesCount);
    if (horizontal) toRow += d.A.OtherSide() ? -1 : 1;
    const auto separator = [&](int at) {
        if (horizontal)
            d.Canvas.VertLine(at, fromRow, toRow);
        else
            d.Canvas.HorizLine(fromRow, toRow, at);
    };
    d.Canvas.AssignPen(horizontal ? *columnPen_ : Pen());
    separator(d.Low);
    for (std::size_t k = 0; k + 1 < kept; ++k) separator((columns_[k].first + columns_[k + 1].first) / 2);
    separator(d.High);
}

// Each shown series' value in each column.
void TDataTableTool::DrawCells(const TDrawing& d)
{
    d.Canvas.AssignFont(*font_);
    for (const auto& [at, index] : columns_) {
        for (int s : d.Layout.Shown) {
            const auto& series = static_cast<const TChartSeries&>(*d.All.GetSeries(s));
            if (index >= series.PointCount() || series.IsNullPoint(index)) continue;
            const std::string text = FormattedValue(series, index);
            if (d.Horizontal)
                d.Canvas.TextOut(at, d.Boundary(d.TextRow(s)), text);
            else
                d.Canvas.TextOut(d.Boundary(d.TextRow(s)) + 1 + d.FontHeight / 4, at - d.FontHeight / 2, text);
        }
    }
}

// The rows' extent along the axis, and the legend column at one end of it: its border, then each
// shown series' title and symbol.
void TDataTableTool::DrawLegendColumn(TDrawing& d)
{
    const bool horizontal = d.Horizontal;
    const int w = d.Layout.LegendWidth, sw = d.Layout.SymbolWidth;
    TCanvas3D& canvas = d.Canvas;
    // Along the axis the rows run from r to e: left to right beside a horizontal axis, bottom
    // to top beside a vertical one.
    int& r = d.R;
    int& e = d.E;
    r = horizontal ? d.Low : d.High;
    e = horizontal ? d.High : d.Low;
    d.Top = d.Boundary(-1);
    d.Bottom = d.Boundary(d.SeriesCount);
    if (!d.LegendShown) return;
    if (horizontal)
        r -= w;
    else
        e -= w;
    int remembered = 0;
    if (legend_->OtherSide()) {
        if (horizontal) {
            remembered = r;
            r = e;
            e += w;
        } else {
            remembered = e;
            e = r;
            r -= w;
        }
    }
    canvas.AssignFont(*legend_->Font());
    canvas.SetTextAlign(TA_LEFT);
    canvas.AssignPen(horizontal ? Pen() : *columnPen_);
    if (horizontal)
        canvas.VertLine(legend_->OtherSide() ? e : r, d.Top, d.Bottom);
    else
        canvas.HorizLine(d.Top, d.Bottom, legend_->OtherSide() ? e + w : e);
    TLegendSymbol& symbol = legend_->Symbol();
    const bool symbolShown = symbol.Visible();
    const bool symbolLeft = symbol.Position() == spLeft;
    std::vector<int> order = d.Layout.Shown;
    if (inverted_) std::reverse(order.begin(), order.end());
    for (int i : order) {
        auto& series = static_cast<TChartSeries&>(*d.All.GetSeries(i));
        const int y = d.Boundary(d.TextRow(i));
        const int x = r + 4 + (symbolShown && symbolLeft ? sw + 4 : 0);
        if (legend_->FontSeriesColor()) canvas.Font().SetColor(series.GetSeriesColor());
        const std::string title = SeriesTitleOrName(series, false);
        if (horizontal)
            canvas.TextOut(x, y, title);
        else
            canvas.RotateLabel(y + 4, symbolShown && !symbolLeft ? e + w - 4 : e + w - sw - 8, title, 90, false);
        if (!symbolShown) continue;
        TRect box;
        if (horizontal)
            box = symbolLeft ? TRect{r + 4, y + 4, r + 4 + sw, y + 12} : TRect{r + w - 4 - sw, y + 4, r + w - 4, y + 12};
        else
            box = symbolLeft ? TRect{y + 6, e + w - 4 - sw, y + 18, e + w - 4} : TRect{y + 6, e + 4, y + 6 + sw, e + 4 + sw};
        box = TRect{std::min(box.Left, box.Right), std::min(box.Top, box.Bottom), std::max(box.Left, box.Right),
                    std::max(box.Top, box.Bottom)};
        if (symbol.Gradient() && symbol.Gradient()->Visible())
            symbol.PaintSymbol(series.GetSeriesColor(), box);
        else
            series.DrawLegendItemSymbol(-1, box);
    }
    if (legend_->OtherSide()) {
        if (horizontal) {
            r = remembered + w;
        } else {
            r = e + w;
            e = remembered + w;
        }
    }
}

// The lines along the axis between the rows, across the legend column too.
void TDataTableTool::DrawRowLines(const TDrawing& d)
{
    d.Canvas.AssignPen(d.Horizontal ? Pen() : *columnPen_);
    const auto rowLine = [&](int at) {
        if (d.Horizontal)
            d.Canvas.HorizLine(d.R, d.E, at);
        else
            d.Canvas.VertLine(at, d.R, d.E);
    };
    rowLine(d.Top);
    for (int i : d.Layout.Shown) rowLine(d.Boundary(i));
    rowLine(d.Bottom);
}

// ---------------------------------------------------------------- unit

void DuvDataTableToolInitialization() { StartToolUnit(DataTableToolStarts, {&TDataTableTool::StaticClass()}); }

void DuvDataTableToolFinalization() { StopToolUnit(DataTableToolStarts, {&TDataTableTool::StaticClass()}); }

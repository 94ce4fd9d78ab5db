/*
 * Recolours the points of a surface as the mouse moves, to mark the cell under it and the nodes in
 * line with that cell. HandleMouseEvent finds the cell and compares it with selected_; on a change
 * SelectedCellValues paints the highlight, or RestoreOwnColors takes it off when no cell is hit.
 * Since the highlight is written into the points' stored colours, KeepOwnColors must take its copy
 * before the first write, and colorsKept_ tells whether that copy is in force.
 */
#include "chart/series-ext/DuvSurfaceTool.h"

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "platform/core/ScopeGuard.h"

TSurfaceNearestTool::TSurfaceNearestTool(TComponent* owner) : TDuvCustomToolSeries(owner) {}

TSurfaceNearestTool::~TSurfaceNearestTool() = default;

void TSurfaceNearestTool::DeclareProperties(TPropertyDeclarer<TSurfaceNearestTool>& p)
{
    using T = TSurfaceNearestTool;
    // These defaults repeat the initial colours of the fields in the header; change both together.
    p.Color("CellColor", &T::CellColor, &T::SetCellColor).Default(static_cast<TColor>(0x0000FF));
    p.Color("ColumnColor", &T::ColumnColor, &T::SetColumnColor).Default(static_cast<TColor>(0x008000));
    p.Color("RowColor", &T::RowColor, &T::SetRowColor).Default(static_cast<TColor>(0xFF0000));
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
    p.Event("OnSelectCell", &T::OnSelectCell);
}

std::string TSurfaceNearestTool::GetDescription() const { return DuvMsgToolSurfaceNearest; }

std::string TSurfaceNearestTool::GetSummary() const { return DuvMsgToolSurfaceNearestSummary; }

TSurfaceSeries* TSurfaceNearestTool::Surface() const { return dynamic_cast<TSurfaceSeries*>(Series()); }

void TSurfaceNearestTool::SetColor(TColor& field, TColor value)
{
    if (field == value) return;
    field = value;
    RequestRepaint();
}

void TSurfaceNearestTool::SetSeries(TCustomChartSeries* value)
{
    // The old surface gets its colours back first, because the copy is dropped just below.
    if (TSurfaceSeries* old = Surface(); old && old != value) RestoreOwnColors(*old);
    if (Series() != value) {
        // Colours kept of a series that went away belong to no other.
        selected_ = -1;
        ownColors_.clear();
        colorsKept_ = false;
    }
    // The cast gives null for a series of another kind, so the base then holds no series and
    // Surface() returns null.
    TDuvCustomToolSeries::SetSeries(dynamic_cast<TSurfaceSeries*>(value));
}

void TSurfaceNearestTool::KeepOwnColors(TSurfaceSeries& surface)
{
    // While a highlight is on, the stored colours are partly the tool's own, so a second copy
    // would take highlight colours for the user's.
    if (colorsKept_) return;
    const int count = surface.PointCount();
    ownColors_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) ownColors_[static_cast<std::size_t>(i)] = surface.StoredPointColor(i);
    colorsKept_ = true;
}

void TSurfaceNearestTool::RestoreOwnColors(TSurfaceSeries& surface)
{
    if (!colorsKept_) return;
    // Points may have been added or removed since the copy was made; only indexes present in both
    // are put back.
    const int count = std::min(surface.PointCount(), static_cast<int>(ownColors_.size()));
    for (int i = 0; i < count; ++i) {
        const TColor own = ownColors_[static_cast<std::size_t>(i)];
        if (surface.StoredPointColor(i) != own) surface.SetPointColor(i, own);
    }
    ownColors_.clear();
    colorsKept_ = false;
}

void TSurfaceNearestTool::SelectedCellValues(TSurfaceSeries& surface, int index)
{
    const TSurfaceSeries::TDrawOrder& order = surface.CalcDrawOrder();
    // The node with the smaller column and the larger row of the cell: the one whose colour the
    // cell shows.
    const double xs = surface.XValues()->GetValueAt(index) - (order.ColumnsForward ? 1 : 0);
    // A cell index with X = 5 and Z = 3 gives the node (4, 3) when both directions run forward,
    // and (5, 4) when neither does. The step of 1 is the spacing of neighbouring grid nodes.
    const double zs = surface.ZValues()->GetValueAt(index) + (order.RowsForward ? 0 : 1);
    KeepOwnColors(surface);
    const double* x = surface.XValues()->Values();
    const double* z = surface.ZValues()->Values();
    const int count = std::min(surface.PointCount(), static_cast<int>(ownColors_.size()));
    // Each point starts from its kept colour, so one pass both paints the new cross and clears the
    // previous one. The node where both lines meet is tested first, or it would take the row
    // colour.
    for (int i = 0; i < count; ++i) {
        const bool sameX = x[i] == xs, sameZ = z[i] == zs;
        TColor color = ownColors_[static_cast<std::size_t>(i)];
        if (sameX && sameZ)
            color = cellColor_;
        else if (sameX)
            color = rowColor_;
        else if (sameZ)
            color = columnColor_;
        if (surface.StoredPointColor(i) != color) surface.SetPointColor(i, color);
    }
}

TEventReply TSurfaceNearestTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x,
                                                  int y)
{
    TSurfaceSeries* surface = Surface();
    if (kind != TMouseEventKind::Move || !surface || !Active())
        return TDuvCustomToolSeries::HandleMouseEvent(kind, button, shift, x, y);
    const int cell = surface->CellAtPoint(x, y);
    // Moves within one cell end here, without recolouring or an event.
    if (cell == selected_) return TEventReply::PassOn;
    selected_ = cell;
    TCustomAxisPanel* chart = surface->ParentChart();
    {
        // Repainting is held back while many points change colour. The guard ends with this block,
        // so the chart's own setting is back before the single repaint below.
        const bool repaint = chart ? chart->AutoRepaint : false;
        if (chart) chart->AutoRepaint = false;
        const TScopeGuard resume([chart, repaint] {
            if (chart) chart->AutoRepaint = repaint;
        });
        if (cell == -1)
            RestoreOwnColors(*surface);
        else
            SelectedCellValues(*surface, cell);
    }
    surface->RequestRepaint();
    // The handler also runs when the mouse leaves the surface; SelectedIndex() is then -1.
    if (OnSelectCell) OnSelectCell(this);
    return TEventReply::PassOn;
}

void DuvSurfaceToolInitialization() { RegisterToolClasses({&TSurfaceNearestTool::StaticClass()}); }

void DuvSurfaceToolFinalization() { UnregisterToolClasses({&TSurfaceNearestTool::StaticClass()}); }

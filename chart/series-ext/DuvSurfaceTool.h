#pragma once
// Highlights the surface cell under the mouse: the node that gives the cell its colour takes
// CellColor, the other nodes of its X RowColor and those of its Z ColumnColor.
//
// What always holds: the points' own colours from before the first highlight are kept and put
// back when the highlight moves away from a point, ends, or the tool leaves its series, so
// colours a user gave survive the hovering.
#include <vector>

#include "chart/engine/RuRazaziLists.h"
#include "platform/core/Colors.h"

class TSurfaceSeries;

class TSurfaceNearestTool : public TDuvCustomToolSeries {
    QB_CLASS(TSurfaceNearestTool, TDuvCustomToolSeries)
public:
    explicit TSurfaceNearestTool(TComponent* owner = nullptr);
    ~TSurfaceNearestTool() override;
    static void DeclareProperties(TPropertyDeclarer<TSurfaceNearestTool>& p);

    TColor CellColor() const { return cellColor_; }
    void SetCellColor(TColor value) { SetColor(cellColor_, value); }
    TColor RowColor() const { return rowColor_; }
    void SetRowColor(TColor value) { SetColor(rowColor_, value); }
    TColor ColumnColor() const { return columnColor_; }
    void SetColumnColor(TColor value) { SetColor(columnColor_, value); }
    TNotifyEvent OnSelectCell;
    int SelectedIndex() const { return selected_; }

    // Only a surface is kept; any other series leaves the tool without one.
    void SetSeries(TCustomChartSeries* value) override;
    std::string GetEditorClassName() const override { return "TSurfaceNearest"; }
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;

private:
    TSurfaceSeries* Surface() const;
    void SetColor(TColor& field, TColor value);
    void SelectedCellValues(TSurfaceSeries& surface, int index);
    void KeepOwnColors(TSurfaceSeries& surface);
    void RestoreOwnColors(TSurfaceSeries& surface);

    TColor cellColor_ = 0x0000FF, rowColor_ = 0xFF0000, columnColor_ = 0x008000;
    int selected_ = -1;
    std::vector<TColor> ownColors_;
    bool colorsKept_ = false;
};

void DuvSurfaceToolInitialization();
void DuvSurfaceToolFinalization();

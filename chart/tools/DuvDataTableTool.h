#pragma once
// A grid of series values next to the category axis, like the table under a spreadsheet chart:
// one row per series and one column per point beside a horizontal axis, one column per series and
// one row per point beside a vertical one, with an optional legend column of titles and symbols.
// With AutoPosition the chart makes room for it by widening the axis' label band: an entry of its
// own in the chart's label band hooks, added when it joins a chart and removed when it leaves it
// or is freed.
//
// What always holds: while the tool is in a chart it has exactly one entry in that chart's label
// size hooks and none in another's; its legend column is its own and drawn on the tool's chart.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/engine/DuvShape.h"
#include "chart/graphics/Graphics.h"
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/Events.h"

class TChartAxis;
class TChartSeries;
class TDuvFont;
class TDuvPen;
class TLegendSymbol;
class TDataTableTool;

// The legend column of a data table: only Visible, Font, Symbol, OtherSide and FontSeriesColor
// change the drawing; the frame and background are not drawn.
class TTableLegend : public TDuvCustomShape {
    QB_CLASS(TTableLegend, TDuvCustomShape)
public:
    explicit TTableLegend(TCustomDuvPanel* panel = nullptr);
    ~TTableLegend() override;
    static void DeclareProperties(TPropertyDeclarer<TTableLegend>& p);

    bool FontSeriesColor() const { return fontSeriesColor_; }
    void SetFontSeriesColor(bool value) { Change(fontSeriesColor_, value); }
    bool OtherSide() const { return otherSide_; }
    void SetOtherSide(bool value) { Change(otherSide_, value); }
    TLegendSymbol& Symbol() const { return *symbol_; }
    void SetSymbol(const TLegendSymbol* value);
    void AttachToPanel(TCustomDuvPanel* panel) override;

private:
    bool fontSeriesColor_ = false;
    bool otherSide_ = false;
    std::unique_ptr<TLegendSymbol> symbol_;
};

using TDataTableFilterSeries = TEvent<void(TDataTableTool* sender, TChartSeries* series, bool& accept)>;

class TDataTableTool : public TDuvCustomTool {
    QB_CLASS(TDataTableTool, TDuvCustomTool)
public:
    explicit TDataTableTool(TComponent* owner = nullptr);
    ~TDataTableTool() override;
    static void DeclareProperties(TPropertyDeclarer<TDataTableTool>& p);

    bool AutoPosition() const { return autoPosition_; }
    void SetAutoPosition(bool value) { ChangeBoolean(autoPosition_, value); }
    bool ClipText() const { return clipText_; }
    void SetClipText(bool value) { ChangeBoolean(clipText_, value); }
    TDuvPen& ColumnPen() const { return *columnPen_; }
    void SetColumnPen(const TDuvPen* value);
    TDuvFont& Font() const { return *font_; }
    void SetFont(const TDuvFont* value);
    bool Inverted() const { return inverted_; }
    void SetInverted(bool value) { ChangeBoolean(inverted_, value); }
    int Left() const { return left_; }
    void SetLeft(int value) { ChangeInteger(left_, value); }
    TTableLegend& Legend() const { return *legend_; }
    void SetLegend(const TTableLegend* value);
    TDuvPen& RowPen() const { return Pen(); }
    void SetRowPen(const TDuvPen* value) { SetPen(value); }
    int Top() const { return top_; }
    void SetTop(int value) { ChangeInteger(top_, value); }
    TDataTableFilterSeries OnFilterSeries;

    void SetParentChart(TCustomAxisPanel* value) override;
    void HandleChartEvent(TChartEventCode code) override;
    std::string GetEditorClassName() const override { return "TDataTableEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;

    // What the table shows, as the drawing and the room calculation read it.
    struct TLayout {
        std::vector<int> Shown;  // chart indices of the shown series, ascending
        TChartAxis* Axis = nullptr;
        bool Horizontal = false;
        int Cell = 0;
        int LegendWidth = 0;
        int SymbolWidth = 0;
    };
    // Nothing shown: Shown is empty and Axis none.
    TLayout CalcLayout();
    // The label band the chart reserves for axis instead of size.
    int RoomFor(TChartAxis* axis, int size);
    // A series' point as the table shows it.
    static std::string FormattedValue(const TChartSeries& series, int index);

private:
    bool IsShown(TChartSeries* series);
    int FontHeightOf(TDuvFont& font);
    // The span of point indices whose values the drawing may write beside axis; -1, -1 for none.
    std::pair<int, int> ShowableRows(const TChartAxis& axis);
    int WidestValue(const std::vector<int>& shown, const TChartAxis& axis);
    struct TDrawing;
    void DrawTable();
    void PlaceTable(TDrawing& d);
    void PlaceColumns(TDrawing& d);
    void DrawColumnLines(const TDrawing& d);
    void DrawCells(const TDrawing& d);
    void DrawLegendColumn(TDrawing& d);
    void DrawRowLines(const TDrawing& d);
    void UnhookChart();

    bool autoPosition_ = true;
    bool clipText_ = true;
    bool inverted_ = false;
    int left_ = 0, top_ = 0;
    std::unique_ptr<TDuvFont> font_;
    std::unique_ptr<TDuvPen> columnPen_;
    std::unique_ptr<TTableLegend> legend_;
    TComponentRef<TCustomAxisPanel> hookedChart_{this};  // the chart holding this tool's hook
    // What of a font changes the width of a text.
    struct TFontKey {
        std::string Name;
        int Size = 0;
        TFontStyles Style;
        int InterCharSize = 0;
        void Take(const TDuvFont& font);
        bool operator==(const TFontKey&) const = default;
    };
    // The widest formatted value and what it was computed from; the probe is filled at each
    // call and kept, so that an unchanged table allocates nothing.
    struct TWidestKey {
        std::vector<const void*> Lists;
        std::vector<unsigned> Marks;
        std::vector<std::string> Formats;
        std::vector<bool> DateTimes;
        std::pair<int, int> Rows;
        TFontKey Font;
        bool operator==(const TWidestKey&) const = default;
        // The same but for the values: kept widths of unchanged values still hold.
        bool SameButValues(const TWidestKey& other) const
        {
            return Lists == other.Lists && Formats == other.Formats && DateTimes == other.DateTimes && Rows == other.Rows &&
                   Font == other.Font;
        }
    };
    TWidestKey widestKey_, widestProbe_;
    int widest_ = 0;
    bool widestValid_ = false;
    // Per shown series, the values of the showable rows and their widths as last measured: a
    // change of the data measures only the values that changed.
    struct TMeasuredColumn {
        std::vector<double> Values;
        std::vector<int> Widths;
    };
    std::vector<TMeasuredColumn> measuredColumns_;
    // The widest legend title, likewise.
    struct TTitlesKey {
        std::vector<std::string> Titles;
        TFontKey Font;
        bool operator==(const TTitlesKey&) const = default;
    };
    int WidestTitle(const std::vector<int>& shown);
    TTitlesKey titlesKey_, titlesProbe_;
    int widestTitle_ = 0;
    bool titlesValid_ = false;
    // The drawing's columns (centre along the axis, point index), kept for the next drawing
    // to fill again.
    std::vector<std::pair<int, int>> columns_;
};

void DuvDataTableToolInitialization();
void DuvDataTableToolFinalization();

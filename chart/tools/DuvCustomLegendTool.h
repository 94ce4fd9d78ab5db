#pragma once
// A legend the application fills itself: a grid of texts inside a movable, resizable box. The
// tool holds no widget; its grid is a model of rows and columns that draws its cells through the
// chart's canvas in the box's colour and font.
//
// What always holds: the tool shows at most one grid, its own (made by the constructor) or one
// the application hands it; an application's grid that is freed leaves the tool without one, and
// the tool then draws only its box. The grid is never written to chart files.
#include <algorithm>
#include <string>
#include <vector>

#include "chart/tools/DuvTools.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentRef.h"

class TDuvCanvas;

QB_ENUM(TLegendGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine)
using TLegendGridOptions = TSet<TLegendGridOption>;

// Rows and columns of texts with their sizes: the string grid of a custom legend, as a model.
class TLegendGrid : public TComponent {
    QB_CLASS(TLegendGrid, TComponent)
public:
    explicit TLegendGrid(TComponent* owner = nullptr) : TComponent(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TLegendGrid>& p);

    int ColCount() const { return static_cast<int>(colWidths_.size()); }
    void SetColCount(int value);
    int RowCount() const { return static_cast<int>(rowHeights_.size()); }
    void SetRowCount(int value);
    // Leading columns and rows drawn as headers.
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int value) { fixedCols_ = std::max(0, value); }
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int value) { fixedRows_ = std::max(0, value); }
    // Sizes new columns and rows take.
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int value);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int value) { gridLineWidth_ = std::max(0, value); }
    TLegendGridOptions Options() const { return options_; }
    void SetOptions(TLegendGridOptions value) { ChangeAndAnnounce(this, options_, value); }
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor value) { ChangeAndAnnounce(this, fixedColor_, value); }

    // Outside the grid a cell reads empty and writing it changes nothing.
    std::string Cell(int col, int row) const;
    void SetCell(int col, int row, const std::string& text);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);

    // Where a cell lies when the grid's top-left corner is origin: each column and row is
    // followed by a grid line.
    TRect CellRect(const TPoint& origin, int col, int row) const;
    // Draws the cells that begin inside area, clipped to it: cells in color (headers in
    // FixedColor), texts in the canvas' current font, then the grid lines.
    void Paint(TDuvCanvas& canvas, const TRect& area, TColor color) const;

private:
    int Offset(const std::vector<int>& sizes, int index) const;
    void DrawLines(TDuvCanvas& canvas, const TRect& area, int lastCol, int lastRow) const;

    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    std::vector<std::string> cells_;  // row by row, ColCount per row
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    TLegendGridOptions options_ = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine};
    TColor fixedColor_ = clBtnFace;
};

class TCustomLegendTool : public TRectangleTool {
    QB_CLASS(TCustomLegendTool, TRectangleTool)
public:
    explicit TCustomLegendTool(TComponent* owner = nullptr);
    ~TCustomLegendTool() override;

    // The grid shown; none after an application's grid was freed.
    TLegendGrid* Grid() const { return grid_.Get(); }
    // Shows value instead of the current grid; the tool's own grid goes. The tool does not own
    // an application's grid and lets go of it when it is freed.
    void SetGrid(TLegendGrid* value);
    bool OwnsGrid() const { return grid_.Get() && grid_.Get() == own_.get(); }
    // Where the grid goes inside the box drawn at bounds: inside the margins and the frame.
    TRect GridArea(const TRect& bounds);

    void DrawAnnotation(TCustomAxisPanel* panel) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TCustomLegendToolEditor"; }

private:
    TComponentPtr<TLegendGrid> own_;
    TComponentRef<TLegendGrid> grid_{this};
};

void DuvCustomLegendToolInitialization();
void DuvCustomLegendToolFinalization();

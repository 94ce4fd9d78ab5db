/*
 * A legend filled by the application is kept here as a model of cells and painted inside a
 * rectangle annotation. The tool lets its base class draw the box, shrinks the box's bounds by
 * frame and margins, and has the grid paint itself there through the chart's canvas. Painting
 * finds the cells that begin inside that area, fills them, writes their texts, then draws lines in
 * the gaps between them. The column widths, row heights and cells must keep matching sizes, since
 * the first two give the counts that index the third.
 */
#include "chart/tools/DuvCustomLegendTool.h"

#include <algorithm>
#include <cstdint>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/graphics/PixelRange.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ScopeGuard.h"

namespace {

int CustomLegendStarts = 0;

// A cell's text starts this far inside its top-left corner.
constexpr int CellTextInset = 2;

}  // namespace

// ---------------------------------------------------------------- grid

void TLegendGrid::DeclareProperties(TPropertyDeclarer<TLegendGrid>& p)
{
    using G = TLegendGrid;
    // The defaults repeat the initial values in the class, so change both together. Counts and
    // default sizes can be set in either order: new columns take the current default, and a new
    // default refills existing ones.
    p.Integer("ColCount", &G::ColCount, &G::SetColCount).Default(0);
    p.Integer("RowCount", &G::RowCount, &G::SetRowCount).Default(0);
    p.Integer("FixedCols", &G::FixedCols, &G::SetFixedCols).Default(0);
    p.Integer("FixedRows", &G::FixedRows, &G::SetFixedRows).Default(0);
    p.Integer("DefaultColWidth", &G::DefaultColWidth, &G::SetDefaultColWidth).Default(64);
    p.Integer("DefaultRowHeight", &G::DefaultRowHeight, &G::SetDefaultRowHeight).Default(24);
    p.Integer("GridLineWidth", &G::GridLineWidth, &G::SetGridLineWidth).Default(1);
    p.Set("Options", &G::Options, &G::SetOptions)
        .Default(TLegendGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine});
    p.Color("FixedColor", &G::FixedColor, &G::SetFixedColor).Default(clBtnFace);
}

void TLegendGrid::SetColCount(int value)
{
    value = std::max(0, value);
    const int old = ColCount();
    if (value == old) return;
    // Cells are kept row by row: each row keeps its first columns.
    std::vector<std::string> cells(static_cast<std::size_t>(value) * rowHeights_.size());
    // Going from 3 columns to 2, the text at column 0 of row 1 moves from index 3 to index 2.
    for (int row = 0; row < RowCount(); ++row)
        for (int col = 0; col < std::min(old, value); ++col)
            cells[static_cast<std::size_t>(row * value + col)] = std::move(cells_[static_cast<std::size_t>(row * old + col)]);
    cells_ = std::move(cells);
    colWidths_.resize(static_cast<std::size_t>(value), defaultColWidth_);
}

void TLegendGrid::SetRowCount(int value)
{
    value = std::max(0, value);
    rowHeights_.resize(static_cast<std::size_t>(value), defaultRowHeight_);
    // Rows lie one after another, so a new count adds or drops whole rows at the end and no text
    // has to move.
    cells_.resize(static_cast<std::size_t>(value) * colWidths_.size());
}

void TLegendGrid::SetDefaultColWidth(int value)
{
    defaultColWidth_ = std::max(0, value);
    // This also overwrites widths given through SetColWidth, so individual widths must be set
    // after the default.
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
}

void TLegendGrid::SetDefaultRowHeight(int value)
{
    defaultRowHeight_ = std::max(0, value);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
}

std::string TLegendGrid::Cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
    return cells_[static_cast<std::size_t>(row * ColCount() + col)];
}

void TLegendGrid::SetCell(int col, int row, const std::string& text)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return;
    cells_[static_cast<std::size_t>(row * ColCount() + col)] = text;
}

int TLegendGrid::ColWidth(int col) const
{
    // A column outside the grid has the default width, so CellRect still gets a size for it.
    return col >= 0 && col < ColCount() ? colWidths_[static_cast<std::size_t>(col)] : defaultColWidth_;
}

void TLegendGrid::SetColWidth(int col, int width)
{
    if (col >= 0 && col < ColCount()) colWidths_[static_cast<std::size_t>(col)] = std::max(0, width);
}

int TLegendGrid::RowHeight(int row) const
{
    return row >= 0 && row < RowCount() ? rowHeights_[static_cast<std::size_t>(row)] : defaultRowHeight_;
}

void TLegendGrid::SetRowHeight(int row, int height)
{
    if (row >= 0 && row < RowCount()) rowHeights_[static_cast<std::size_t>(row)] = std::max(0, height);
}

int TLegendGrid::Offset(const std::vector<int>& sizes, int index) const
{
    // Each size brings its grid line along: with columns of 64 and lines of 1, column 2 starts at
    // 130. An index past the end stops after the last line. The 64-bit sum lets large sizes be cut
    // to the int range instead of overflowing.
    std::int64_t offset = 0;
    for (int i = 0; i < index && i < static_cast<int>(sizes.size()); ++i)
        offset += sizes[static_cast<std::size_t>(i)] + gridLineWidth_;
    return SaturatedInt(offset);
}

TRect TLegendGrid::CellRect(const TPoint& origin, int col, int row) const
{
    const int left = SaturatedSum(origin.X, Offset(colWidths_, col));
    const int top = SaturatedSum(origin.Y, Offset(rowHeights_, row));
    return {left, top, SaturatedSum(left, ColWidth(col)), SaturatedSum(top, RowHeight(row))};
}

void TLegendGrid::Paint(TDuvCanvas& canvas, const TRect& area, TColor color) const
{
    if (ColCount() == 0 || RowCount() == 0 || area.Right <= area.Left || area.Bottom <= area.Top) return;
    // With columns of 64, lines of 1 and an area from 0 to 200, columns start at 0, 65, 130, 195
    // and 260, so lastCol becomes 3.
    const TPoint origin{area.Left, area.Top};
    // Cells that begin beyond the area are not drawn at all.
    int lastCol = 0, lastRow = 0;
    while (lastCol + 1 < ColCount() && CellRect(origin, lastCol + 1, 0).Left < area.Right) ++lastCol;
    while (lastRow + 1 < RowCount() && CellRect(origin, 0, lastRow + 1).Top < area.Bottom) ++lastRow;
    canvas.ClipToRect(area);
    // The guard lifts the area's clip on every way out, an exception included, and not before
    // DrawLines has run.
    const TScopeGuard unclip([&canvas] { canvas.Unclip(); });
    canvas.Pen().SetStyle(psClear);
    canvas.SetTextAlign(TA_LEFT | TA_TOP);
    canvas.SetBackMode(TRANSPARENT);
    TDuvBrush solid;
    for (int row = 0; row <= lastRow; ++row)
        for (int col = 0; col <= lastCol; ++col) {
            const TRect cell = CellRect(origin, col, row);
            // A leading column or a leading row is enough to make a header; a fixed count beyond
            // the grid makes every cell one.
            const bool fixed = col < fixedCols_ || row < fixedRows_;
            canvas.AssignBrushColor(solid, fixed ? fixedColor_ : color, clNone);
            canvas.FillRect(cell);
            const std::string text = Cell(col, row);
            if (text.empty()) continue;
            // A long text is cut at its cell. Empty texts have been skipped before the clip, so
            // each clip meets its Unclip.
            canvas.ClipToRect(cell);
            canvas.TextOut(cell.Left + CellTextInset, cell.Top + CellTextInset, text);
            canvas.Unclip();
        }
    DrawLines(canvas, area, lastCol, lastRow);
}

void TLegendGrid::DrawLines(TDuvCanvas& canvas, const TRect& area, int lastCol, int lastRow) const
{
    if (gridLineWidth_ <= 0) return;
    const TPoint origin{area.Left, area.Top};
    const TRect last = CellRect(origin, lastCol, lastRow);
    // The lines also run through the gap after the last cell, which closes the corner there.
    const int right = SaturatedSum(last.Right, gridLineWidth_), bottom = SaturatedSum(last.Bottom, gridLineWidth_);
    TDuvBrush solid;
    // Lines after header cells are dark, the others light.
    for (int col = 0; col <= lastCol; ++col) {
        const bool fixed = col < fixedCols_;
        // A line that is switched off still keeps its gap, because CellRect counts the line width
        // whatever the options say.
        if (!options_.Contains(fixed ? goFixedVertLine : goVertLine)) continue;
        const int x = CellRect(origin, col, 0).Right;
        canvas.AssignBrushColor(solid, fixed ? clBlack : clSilver, clNone);
        canvas.FillRect({x, area.Top, SaturatedSum(x, gridLineWidth_), bottom});
    }
    // These come after the vertical lines and so cover them where the two cross.
    for (int row = 0; row <= lastRow; ++row) {
        const bool fixed = row < fixedRows_;
        if (!options_.Contains(fixed ? goFixedHorzLine : goHorzLine)) continue;
        const int y = CellRect(origin, 0, row).Bottom;
        canvas.AssignBrushColor(solid, fixed ? clBlack : clSilver, clNone);
        canvas.FillRect({area.Left, y, right, SaturatedSum(y, gridLineWidth_)});
    }
}

// ---------------------------------------------------------------- tool

TCustomLegendTool::TCustomLegendTool(TComponent* owner) : TRectangleTool(owner), own_(MakeComponent<TLegendGrid>())
{
    TMargins& margins = *Shape().Margins();
    margins.InitHorizontal(0);
    margins.InitVertical(0);
    grid_ = own_.get();
}

TCustomLegendTool::~TCustomLegendTool() = default;

void TCustomLegendTool::SetGrid(TLegendGrid* value)
{
    // Without this check, handing the tool its own grid again would destroy it and then show it.
    if (value == grid_.Get()) return;
    // OwnsGrid compares both pointers, so it must be asked before grid_ changes. The reference is
    // dropped before the grid it points to is destroyed.
    if (OwnsGrid()) {
        grid_ = nullptr;
        own_.reset();
    }
    grid_ = value;
    RequestRepaint();
}

TRect TCustomLegendTool::GridArea(const TRect& bounds)
{
    const TTextShape& shape = Shape();
    const int p = shape.Pen().Visible() ? shape.Pen().Width() : 0;
    const int w = bounds.Right - bounds.Left, h = bounds.Bottom - bounds.Top;
    TMargins margins;
    // The margins are worked out on a copy, for the size of these bounds.
    margins.Assign(shape.Margins());
    margins.CalcPixels(w, h, shape.Font()->Size());
    const TRect& m = margins.ComputedMargins;
    const int left = SaturatedSum(bounds.Left, m.Left + p / 2), top = SaturatedSum(bounds.Top, m.Top + p / 2);
    // A box 200 wide from 0, with a frame of 3 and no margins, gives 1 to 198. A box too small for
    // its frame and margins gives an empty or reversed area, which Paint skips.
    return {left, top, SaturatedSum(left, w - (m.Left + m.Right) - p), SaturatedSum(top, h - (m.Top + m.Bottom) - p)};
}

void TCustomLegendTool::DrawAnnotation(TCustomAxisPanel* panel)
{
    // The box goes first, so that the grid lies on top of it.
    TRectangleTool::DrawAnnotation(panel);
    TLegendGrid* grid = Grid();
    if (!panel || !grid) return;
    // The grid goes where the box was just drawn, in pixels whatever the box's units.
    int left = 0, top = 0;
    const TRect bounds = CalcShapeBounds(panel, panel->PanelBounds, left, top);
    TCanvas3D& canvas = panel->Canvas();
    // Paint sets no font itself, so the box's font must be on the canvas by now.
    canvas.AssignFont(*Shape().Font());
    grid->Paint(canvas, GridArea(bounds), Shape().Color());
}

std::string TCustomLegendTool::GetDescription() const { return DuvMsgToolCustomLegend; }
std::string TCustomLegendTool::GetSummary() const { return DuvMsgToolCustomLegendSummary; }

void DuvCustomLegendToolInitialization()
{
    // The test stands before StartToolUnit, which is handed the same counter.
    if (CustomLegendStarts == 0) {
        // Forms that hold a legend grid find its class by name.
        ActivateControlClassGroup();
        RegisterClass(TLegendGrid::StaticClass());
    }
    StartToolUnit(CustomLegendStarts, {&TCustomLegendTool::StaticClass()});
}

void DuvCustomLegendToolFinalization() { StopToolUnit(CustomLegendStarts, {&TCustomLegendTool::StaticClass()}); }

#pragma once
// The chart panel that holds series: the series list and its groups, the six standard axes and
// the custom axes, the tool and animation lists, the hover look and the paging state. It works
// out each axis' automatic range from the series, hands out series colours and keeps series and
// their data sources consistent. The drawing steps are slots that the chart fills in.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/HookList.h"
#include "platform/core/SysUtils.h"

class TChartAnimations;
enum class TChartEventCode;
class TChartAxes;
class TChartAxis;
class TChartCustomAxes;
class TChartSeriesList;
class TChartTools;
class TCustomAxisPanel;
class TCustomChartSeries;
class TDuvCustomTool;
class TDuvHover;
class TSeriesGroups;

// Points a tool draws in place of the series (axis breaks). A series asks once per drawing for
// the runs of its indices the hook takes and hands it only those points, so the others keep the
// series' own drawing without a call per point.
class TDrawPointHook {
public:
    virtual ~TDrawPointHook() = default;
    // Appends ascending, disjoint [first, last] runs of the series' point indices.
    virtual void HookedRuns(TCustomChartSeries* series, std::vector<std::pair<int, int>>& runs) = 0;
    // Draws one point of a run.
    virtual void DrawPoint(TCustomChartSeries* series, int index) = 0;
};

// The points the chart's point hooks take from a series, asked once per drawing: for each point
// the hook that draws it (the first in the list's order that asked for it), none for the points
// the series draws itself. A point costs no search of the hooks' runs. Every loop that draws a
// series' points hands each point to Draw (or a taken one to Hand), and every shape drawn
// through many points at once goes through DrawPieces, so that no series draws a point a hook
// took.
class THookedPoints {
public:
    explicit THookedPoints(TCustomChartSeries* series);
    THookedPoints(THookedPoints&&) noexcept;
    THookedPoints& operator=(THookedPoints&&) noexcept;
    ~THookedPoints();
    bool Empty() const { return hooks_.empty(); }
    TDrawPointHook* TakerOf(int index) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= taker_.size() || taker_[static_cast<std::size_t>(index)] == 0)
            return nullptr;
        return hooks_[taker_[static_cast<std::size_t>(index)] - 1u];
    }
    // The point drawn by the hook that took it, else by the series.
    void Draw(TCustomChartSeries* series, int index) const;
    // A taken point to its hook, through its series. The series' pen, brush, background and font
    // are on the canvas again afterwards: its next points are drawn with what it set (and may have
    // kept from the point before), not with what the hook drew.
    void Hand(TDrawPointHook& hook, TCustomChartSeries* series, int index) const;
    // For a shape a series draws through many points at once (a curve, polygon or pipe): each
    // run of its own points among first..last goes to piece(from, to), and each taken point, in
    // its place between the runs, to the hook that took it. Without hooks that is one piece.
    template <class Piece>
    void DrawPieces(TCustomChartSeries* series, int first, int last, Piece&& piece) const
    {
        WalkRuns(series, first, last, piece);
    }
    // The runs of the series' own points among first..last, for a pass over points whose taken
    // ones the hooks had already (markers drawn after the lines).
    template <class Run>
    void ForEachOwnRun(int first, int last, Run&& run) const
    {
        WalkRuns(nullptr, first, last, run);
    }

private:
    struct TKeptCanvas;
    template <class Run>
    void WalkRuns(TCustomChartSeries* handTo, int first, int last, Run& run) const
    {
        if (first > last) return;
        if (hooks_.empty()) {
            run(first, last);
            return;
        }
        int from = first;
        for (int i = first; i <= last; ++i) {
            TDrawPointHook* hook = TakerOf(i);
            if (!hook) continue;
            if (from < i) run(from, i - 1);
            if (handTo) Hand(*hook, handTo, i);
            from = i + 1;
        }
        if (from <= last) run(from, last);
    }

    std::vector<TDrawPointHook*> hooks_;
    std::vector<std::uint16_t> taker_;  // 0: the series' own point, k: hooks_[k - 1]
    mutable std::unique_ptr<TKeptCanvas> kept_;  // made at the first point handed over
};

// Invalid chart settings and circular data sources.
class ChartException : public Exception {
public:
    using Exception::Exception;
};

// What happened to a series of the chart (OrderChanged names no series).
enum class TSeriesEventKind {
    Added,
    Removing,
    TitleChanged,
    ColorChanged,
    OrderChanged,
    ActiveChanged,
    DataChanged,
    Removed,
};

class TDuvSeriesEvent : public TDuvEvent {
public:
    TDuvSeriesEvent(TSeriesEventKind kind, TCustomChartSeries* series) : Event(kind), Series(series) {}
    TSeriesEventKind Event;
    TCustomChartSeries* Series;
};

// The current page changed or paging was set.
class TChartChangePage : public TDuvEvent {};

// Paging of the points: MaxPointsPerPage 0 shows all points on one page.
class TChartPage : public TPersistent {
    QB_CLASS(TChartPage, TPersistent)
public:
    explicit TChartPage(TCustomAxisPanel* chart = nullptr) : chart_(chart) {}
    static void DeclareProperties(TPropertyDeclarer<TChartPage>& p);

    bool AutoScale() const { return autoScale_; }
    void SetAutoScale(bool value);
    int Current() const { return current_; }
    // Kept within 1 .. Count; a change is told to the listeners and OnPageChange.
    void SetCurrent(int value);
    int MaxPointsPerPage() const { return maxPointsPerPage_; }
    // Raises ChartException for a negative value.
    void SetMaxPointsPerPage(int value);
    bool ScaleLastPage() const { return scaleLastPage_; }
    void SetScaleLastPage(bool value);

    int Count() const;
    void Next();
    void Previous();
    int FirstValueIndex() const { return (current_ - 1) * maxPointsPerPage_; }
    void Assign(const TPersistent* source) override;
    TPersistent* GetOwner() const override;

private:
    int PagesForAxis(TChartAxis* axis) const;
    void Repaint() const;
    TCustomAxisPanel* chart_;
    bool copying_ = false;
    bool autoScale_ = false;
    int current_ = 1;
    int maxPointsPerPage_ = 0;
    bool scaleLastPage_ = true;
};

using TSeriesNotifyEvent = TEvent<void(TCustomChartSeries* sender)>;
using TValidDataSourceEvent = TEvent<void(TCustomAxisPanel* sender, TCustomChartSeries* series, TComponent* component, bool& valid)>;

class TCustomAxisPanel : public TCustomDuvPanelExtended {
    QB_CLASS(TCustomAxisPanel, TCustomDuvPanelExtended)
public:
    explicit TCustomAxisPanel(TComponent* owner);
    ~TCustomAxisPanel() override;
    static void DeclareProperties(TPropertyDeclarer<TCustomAxisPanel>& p);

    // ---------------------------------------------------- settings
    int Chart3DPercent() const { return chart3DPercent_; }
    // 1 .. 100, else Exception "3D effect percent must be between 1 and 100".
    void SetChart3DPercent(int value);
    bool AxisBehind() const { return axisBehind_; }
    void SetAxisBehind(bool value) { ChangeFlagAndRepaint(axisBehind_, value); }
    bool AxisVisible() const { return axisVisible_; }
    void SetAxisVisible(bool value) { ChangeFlagAndRepaint(axisVisible_, value); }
    bool ClipPoints() const { return clipPoints_; }
    void SetClipPoints(bool value) { ChangeFlagAndRepaint(clipPoints_, value); }
    bool View3DWalls() const { return view3DWalls_; }
    void SetView3DWalls(bool value) { ChangeFlagAndRepaint(view3DWalls_, value); }

    TChartAxes& AxesList() const { return *axes_; }
    TChartCustomAxes* CustomAxes() const { return customAxes_.get(); }
    TChartSeriesList& SeriesList() const { return *seriesList_; }
    TSeriesGroups* SeriesGroups() const;
    TChartTools* Tools() const { return tools_.get(); }
    // Every series takes the look of its matching series of the style chart (StyleTemplate).
    void ApplyStyleChart();
    TChartAnimations* Animations() const { return animations_.get(); }
    TChartAxis* BottomAxis() const { return bottomAxis_.get(); }
    TChartAxis* TopAxis() const { return topAxis_.get(); }
    TChartAxis* LeftAxis() const { return leftAxis_.get(); }
    TChartAxis* RightAxis() const { return rightAxis_.get(); }
    TChartAxis* DepthAxis() const { return depthAxis_.get(); }
    TChartAxis* DepthTopAxis() const { return depthTopAxis_.get(); }
    // Assigning copies the settings.
    void SetBottomAxis(const TChartAxis* value);
    void SetTopAxis(const TChartAxis* value);
    void SetLeftAxis(const TChartAxis* value);
    void SetRightAxis(const TChartAxis* value);
    void SetDepthAxis(const TChartAxis* value);
    void SetDepthTopAxis(const TChartAxis* value);
    TDuvHover* Hover() const { return hover_.get(); }
    void SetHover(const TDuvHover* value);
    TChartPage* Pages() const { return pages_.get(); }
    void SetPages(const TChartPage* value);

    TSeriesNotifyEvent OnAddSeries, OnRemoveSeries;
    TNotifyEvent OnBeforeDrawChart, OnBeforeDrawAxes, OnBeforeDrawSeries;
    TNotifyEvent OnPageChange;
    // The text of an axis label (series none and index -1 for value labels), and label values
    // given by the handler one after another until it says stop.
    TEvent<void(TChartAxis*, TCustomChartSeries*, int, std::string&)> OnGetAxisLabel;
    TEvent<void(TChartAxis*, int, double&, bool&)> OnGetNextAxisLabel;
    TValidDataSourceEvent OnValidDataSource;
    // Tools that draw some points of every series themselves, each entry keyed by the hook
    // (HookList.h); a point the first of them takes is its. None on a plain chart.
    THookList<TDrawPointHook*> DrawPointHooks;
    // Asked after the label event (OnGetAxisLabel of the axis, else of the chart) with its text;
    // each entry its owner's (HookList.h).
    THookList<std::function<void(TChartAxis*, TCustomChartSeries*, int, std::string&)>> AxisLabelHooks;

    // ---------------------------------------------------- state
    // The deepest depth slot taken by the series in the current drawing pass.
    int MaxZOrder = 0;
    // While the series are drawn: of the active series at a depth slot that draw point by point,
    // how many, and the first; false outside that drawing (ask the series list then).
    struct TZOrderShare {
        int Count = 0;
        const TCustomChartSeries* First = nullptr;
    };
    bool ZOrderShareWhileDrawing(int zOrder, TZOrderShare& share) const;
    int ThreadCount = 0;
    bool View3DTurned = false;
    // The rectangle the titles and the legend leave the chart and its axes, set by each drawing:
    // a zoomed 3D chart reaches past it, and what a tool draws across the cube stops at it.
    TRect ChartRoom;
    // The chart room cut to the place being drawn on (the panel, or the paper's place for it): where
    // the rows a tool or an axis reserves beside a zoomed cube are moved to stay whole.
    TRect ChartRoomInBounds() const;
    std::vector<TColor> CustomPalette;
    bool SeriesEventsLocked = false;
    int SeriesDepthWidth = 0;
    int SeriesDepthHeight = 0;
    TColor LegendColor = clWhite;
    // The pen series paint legend symbols with; none: their own.
    TDuvPen* LegendSymbolPen = nullptr;

    // ---------------------------------------------------- series list
    // Nothing when listed; else the series takes the style template's look, joins, is told,
    // and the series event Added and OnAddSeries follow.
    void LinkSeries(TCustomChartSeries* series);
    // Series event Removing, the series is told and removed, OnRemoveSeries, series event Removed.
    void UnlinkSeries(TCustomChartSeries* series);
    TCustomChartSeries* AttachSeries(TCustomChartSeries* series);
    TCustomChartSeries* NewSeriesOfClass(const TClassInfo& seriesClass);
    // Detaches and frees every series of the class (all with none).
    void RemoveAndFreeSeries(const TClassInfo* seriesClass);
    // Also swaps their places in a group that holds both.
    void ExchangeSeries(int a, int b);
    void SwapSeriesPlaces(TCustomChartSeries* a, TCustomChartSeries* b);
    TCustomChartSeries* GetSeries(int index) const;
    int CountSeries() const;
    int CountActiveSeries() const;
    // Most points of an active series; 0 without one.
    int LargestPointCount() const;
    void NotifySeriesEvent(TCustomChartSeries* series, TSeriesEventKind kind);
    void ResolveDefaultColors();
    TColor ColorFromPalette(int index) const;
    TColor FirstUnusedColor(bool checkBack, TCustomChartSeries* series);

    // ---------------------------------------------------- data sources
    virtual void RefreshSeriesData(TCustomChartSeries* series);
    virtual bool IsValidDataSource(TCustomChartSeries* series, TComponent* component);
    virtual void RemovedDataSource(TCustomChartSeries* series, TComponent* component);

    // ---------------------------------------------------- axes
    // The axis a series is drawn against, horizontally or vertically.
    TChartAxis* SeriesAxis(const TCustomChartSeries* series, bool horizontal) const;
    bool SeriesUsesAxis(const TCustomChartSeries* series, const TChartAxis* axis) const;
    bool AxisShown(const TChartAxis* axis) const;
    bool IsAxisVisible(const TChartAxis* axis) const;
    // Any active series uses the axis; without active series, the answer is defaultValue.
    bool ActiveSeriesUseAxis(const TChartAxis* axis, bool defaultValue) const;
    bool NoActiveSeries(const TChartAxis* axis) const;
    // The series' values and labels count on the axis: it is drawn against the axes, or it only
    // borrows the axis' scale (a round series, a gauge) while no active series is drawn on it.
    bool SeriesScalesAxis(const TCustomChartSeries* series, const TChartAxis* axis) const;
    // Called before an axis range changes for the user (zoom, pan, a tool scrolling an axis):
    // the chart keeps the scales from before the first such change for undo zoom.
    virtual void SaveScalesOnce() {}
    // The smallest (largest) value of the series bound to the axis; 0 without any.
    virtual double CalcMinMax(TChartAxis* axis, bool wantMinimum, bool horizontal);
    double LowestXValue(TChartAxis* axis) { return CalcMinMax(axis, true, true); }
    double HighestXValue(TChartAxis* axis) { return CalcMinMax(axis, false, true); }
    double LowestYValue(TChartAxis* axis) { return CalcMinMax(axis, true, false); }
    double HighestYValue(TChartAxis* axis) { return CalcMinMax(axis, false, false); }
    TCustomChartSeries* FirstSeriesOfAxis(const TChartAxis* axis) const;
    TCustomChartSeries* SeriesWithMostPoints(const TChartAxis* axis) const;
    void CalcSize3D();
    int WidestMarkText() const;
    // The widest point label of all series, each line of a label measured on its own.
    int WidestSeriesLabel();
    // The n-th series (from 0) that shows in the legend, only active ones when asked; none past the end.
    TCustomChartSeries* SeriesInLegend(int n, bool activeOnly) const;
    int CountSeriesInLegend(bool activeOnly) const;
    TCustomChartSeries* ActiveSeriesInLegend(int n) const { return SeriesInLegend(n, true); }
    // That series' legend title on one line, else its title or name; empty without such a series.
    std::string LegendSeriesTitle(int n, bool activeOnly) const;
    // Whether a series has an item in the legend, and the title that item shows.
    static bool ShowsInLegend(const TCustomChartSeries& series, bool activeOnly);
    static std::string LegendTitleOf(const TCustomChartSeries& series);
    // The face at depth z turns to the viewer (never on a canvas that turns by itself).
    virtual bool IsPlaneVisible(int z);

    // ---------------------------------------------------- pages
    virtual int GetPageCount() const { return pages_->Count(); }
    // Prints pages from .. to (0: first, 0: last) as one job; the current page is kept.
    void PrintPageRange(int from, int to);

    // ---------------------------------------------------- drawing slots the chart fills
    virtual void AdjustChartRectFor3D();
    virtual int GetAxisWallSize(const TChartAxis* axis);
    virtual void DrawTitlesAndLegend(bool beforeSeries);
    virtual void DrawLegendSymbolRect(const TRect& r);
    virtual void DrawWalls();
    virtual bool IsFreeSeriesColor(TColor color, bool checkBack, TCustomChartSeries* series);
    // A colour a series may not take because the chart's background has it.
    virtual bool IsBackColor(TColor) { return false; }
    virtual TComponent* GetSeriesOwner() const { return Owner(); }

    // ---------------------------------------------------- the draw pipeline
    // Background, titles and legend, depth, axis sizes and ranges, walls, axes, series, marks,
    // titles and legend again, the zoom rectangle; tools hear the stages on the way.
    void DrawContents(const TRect& r) override;
    // While DrawContents runs: a number of its own for each drawing, within which an axis keeps
    // what it worked out from its labels. 0 outside a drawing.
    unsigned long DrawingStamp() const { return drawing_ ? drawingStamp_ : 0; }
    void CalcView3DTurned();
    // Z slots of the active series; MaxZOrder is the deepest one afterwards.
    void CalcSeriesZOrder();
    // Which axes show and how much room they take; ChartRect shrinks by it.
    void CalcAxisSizes();
    // A turned (not orthogonal) 3D view projects the cube past the rectangle the axes left it:
    // the rectangle shrinks and moves until the projection lies inside it, the axes keeping their
    // room around it. room is the rectangle before the axes took theirs.
    void FitTurnedCube(const TRect& room);
    // The box the projected cube and its walls cover, around the projection's middle, at 100 %.
    TRect TurnedCubeExtent();
    // Each turned axis' labels keep their flat places projected, which may stand on another side
    // of the cube than the room the flat layout gave them: up in the title, over the legend,
    // past the panel. Then the layout starts again in a room smaller by how far they reached,
    // until they stand clear. room is the rectangle the titles and legend leave.
    void FitTurnedLabels(const TRect& room);
    void RecalcAxisPixelRanges();
    // Series margins and limits widen the axis ranges.
    void CalcAxisRanges();
    void CalcAxisMargins(TChartAxis* axis);
    void ApplySeriesAxisLimits(TChartAxis* axis);
    // Walls, then axes and series in the order AxisBehind gives.
    void DrawSeriesAndAxes();
    void DrawAxes();
    void PrepareSeriesInParallel();
    // Worker-thread side of the pre-pass: touches only the series at index.
    void PrepareSeriesAt(int index);
    void DrawAllSeries();
    void DrawSeries(TCustomChartSeries* series);
    void DrawSeriesMarks(TCustomChartSeries* series);
    void ClipSeriesArea();
    void UnclipSeriesArea();

    // ---------------------------------------------------- figures between paints
    // A figure a series draws between paints straight on the last paint's picture (inverted
    // away and back) shows what a whole repaint shows only where nothing that paint drew after
    // it covers it: no other series, no axis in front, nothing of the chart over place, no live
    // layer figure. Otherwise the series repaints.
    bool FigureOnTop(const TDuvCustomTool* tool) const;
    bool FigureOnTop(const TCustomChartSeries& series, const TRect& place) const;

    // ---------------------------------------------------- drawing events
    virtual void FireAfterDraw();
    virtual void FireBeforeDrawAxes();
    virtual void FireBeforeDrawChart();
    virtual void FireBeforeDrawSeries();

    // ---------------------------------------------------- hover
    // Each shown axis whose label hover is on marks the label under (x, y); true when any does.
    bool HoverAxisLabels(int x, int y);
    // CheckMouseOver of the active series from the last; true when any claims the mouse.
    bool HoverSeries(int x, int y);
    // No axis label and no series point shows as under the mouse.
    void ClearHoverMarks();
    // Series lose their hovered item and the tools hear that the mouse left.
    void MouseLeave() override;
    // Axis tools let go of the chart's axes (before the axes go).
    void DetachAxisTools();

    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    void DefineProperties(TFiler& filer) override;
    void WriteState(TWriter& writer) override;

protected:
    void AssignUnpublished(const TCustomDuvPanel& source) override;
    void Loaded() override;
    // The tools' end-of-drawing stage and OnAfterDraw.
    void DrawLiveLayer() override;
    // The chart's own parts drawn after the series (legend, titles, walls) reach into place.
    virtual bool DrawsOverSeriesIn(const TRect&) const { return false; }
    // A title or the legend that took its room beside the chart covers part of r.
    virtual bool TitlesOrLegendIn(const TRect&) const { return false; }

private:
    bool drawing_ = false;
    unsigned long drawingStamp_ = 0;
    // From the axes' sizes to their labels measured on the screen, in room.
    void LayOutAxes(const TRect& room, bool fullRotation);
    // The zoom frame goes with the mouse: it is drawn on the overlay, over everything else.
    void PaintZoomFrame();
    TOwnedPainter<TCustomAxisPanel> zoomFrame_{*this, &TCustomAxisPanel::PaintZoomFrame};
    void ApplyStyleChart(TCustomChartSeries* series);
    void BroadcastStage(TChartEventCode code);
    void DrawSharedZGroup(TCustomChartSeries* series);
    // members: the group's series indices in list order; hooked: one per member.
    void DrawPointAcrossGroup(TCustomChartSeries* first, const std::vector<int>& members, int pointIndex,
                              const std::vector<THookedPoints>& hooked);
    // The series indices of series' shared-depth group from series on, in list order.
    std::vector<int> SharedZGroupMembers(const TCustomChartSeries* series) const;
    bool InSameZGroup(const TCustomChartSeries* first, const TCustomChartSeries* other) const;
    // Kept between drawings so that the series loops allocate nothing per point.
    std::vector<int> pointOrder_, seriesOrder_;
    bool seriesClipped_ = false;
    // Counted once per drawing: each series asking the whole list made drawing N^2.
    std::unordered_map<int, TZOrderShare> zOrderShares_;
    std::unordered_map<int, std::vector<int>> zOrderMembers_;  // the same series' indices, in list order
    bool zOrderSharesKnown_ = false;
    std::unique_ptr<TChartSeriesList> seriesList_;
    std::unique_ptr<TChartAxes> axes_;
    std::unique_ptr<TChartCustomAxes> customAxes_;
    std::unique_ptr<TChartAxis> bottomAxis_, topAxis_, leftAxis_, rightAxis_, depthAxis_, depthTopAxis_;
    std::unique_ptr<TChartTools> tools_;
    std::unique_ptr<TChartAnimations> animations_;
    std::unique_ptr<TChartPage> pages_;
    std::unique_ptr<TDuvHover> hover_;
    int chart3DPercent_ = 15;
    bool axisBehind_ = true;
    bool axisVisible_ = true;
    bool clipPoints_ = true;
    bool view3DWalls_ = true;
};

// A text on one line: the legend column mark and line breaks become blanks, a line-feed and
// carriage-return pair (else a carriage-return and line-feed pair) takes one blank.
std::string SingleLineText(const std::string& text);
// What a series' stored data holds, as the data stream writes it first: 1 X values, 2 point colours,
// 4 labels, 8 custom mark positions.
int SeriesDataContents(const TCustomChartSeries& series);

// Raises ChartException when the component feeds the series, directly or through sources.
void CheckCircularSource(TComponent* component, TCustomChartSeries* series);

void AxisPanelInitialization();

#pragma once
// Charts inside a chart: the sub-chart tool holds a collection of items, each with one inner
// chart that has no window of its own. The inner charts draw onto the host's canvas after the
// host has finished drawing, at a rectangle in host pixels, and hear the host's mouse, key and
// drag events while the pointer is over them; with AllowDrag and AllowResize the user moves and
// resizes them with the mouse.
//
// What always holds: an item's inner chart exists from the item's construction, except while
// the tool is loading (then the "InnerChart" stream or the first use of the chart makes it); an
// inner chart read from a stream is a TInnerChart or the read fails and nothing of it remains;
// inner charts of items that go while the tool loads wait in the pending list until Loaded or
// the tool's destruction frees them.
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/Collection.h"
#include "platform/core/ComponentRef.h"

class TSubChart;
class TSubChartTool;

// The class library's invalid type-cast error ("Invalid class typecast"): an object that is not
// of the class the reader requires.
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
};

// The class of every inner chart: no legend, titles, margins, bevel or colour of its own, so the
// host shows through and an untouched inner chart writes almost nothing.
class TInnerChart : public TChart {
    QB_CLASS(TInnerChart, TChart)
public:
    explicit TInnerChart(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TInnerChart>& p);

    // The item holding the chart; none until an item adopts it.
    TSubChart* Item() const { return item_; }
    void SetItem(TSubChart* item) { item_ = item; }
    // The chart's mouse-cancel flag: the last event it heard ended in CancelChart, or the tool
    // took the event for a drag or resize of the chart.
    bool CancelMouse = false;
    // The control's visibility: a hidden inner chart is neither drawn nor told of events.
    bool Visible = true;

    // Repaints the host through the tool (nothing while AutoRepaint is off).
    void Invalidate() override;
    void SetBounds(int left, int top, int width, int height) override;
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* value) override;
    void ReadState(TReader& reader) override;

protected:
    void RouteMouse(TDuvMouseEvent& event) override;

private:
    TSubChart* item_ = nullptr;
};

// Edge codes of the edge test, the grabbed edge of a resize (-1: none).
enum TSubChartEdge : int {
    seNone = -1,
    seLeft = 0,
    seTop = 1,
    seRight = 2,
    seBottom = 3,
    seTopLeft = 4,
    seBottomLeft = 5,
    seTopRight = 6,
    seBottomRight = 7,
};

// The edge of r under (x, y): corners and sides count within 3 pixels, the rectangle's four
// sides included; seNone outside r or inside away from its edges.
TSubChartEdge SubChartEdgeAt(const TRect& r, int x, int y);
// The cursor shown over an edge.
TCursor SubChartEdgeCursor(TSubChartEdge edge);
// One resize step: the grabbed sides go to the pointer minus the grab offset, never closer than
// 3 pixels to the opposite side.
TRect SubChartResized(const TRect& r, TSubChartEdge edge, int x, int y, const TPoint& offset);

class TSubChart : public TCollectionItem {
    QB_CLASS(TSubChart, TCollectionItem)
public:
    explicit TSubChart(TCollection* collection);
    ~TSubChart() override;
    static void DeclareProperties(TPropertyDeclarer<TSubChart>& p);

    bool AllowDrag() const { return allowDrag_; }
    void SetAllowDrag(bool value) { ChangeAndAnnounce(this, allowDrag_, value); }
    bool AllowResize() const { return allowResize_; }
    void SetAllowResize(bool value) { ChangeAndAnnounce(this, allowResize_, value); }
    // Made on first use, owned by the tool's host chart (by nobody without one).
    TInnerChart* Chart();
    TInnerChart* PeekChart() const { return chart_.Get(); }
    // The given chart's settings go into the item's own chart.
    void SetChart(const TChart* value);
    int Left() { return Chart()->Left(); }
    int Top() { return Chart()->Top(); }
    int Width() { return Chart()->Width(); }
    int Height() { return Chart()->Height(); }
    // On the chart when it exists, else on the stored bounds.
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    const TRect& StoredBounds() const { return stored_; }
    TSubChartTool* Tool() const { return tool_; }
    void SetTool(TSubChartTool* tool) { tool_ = tool; }
    // The chart's bounds (the stored ones while there is no chart).
    TRect Bounds() const;

    // Sender is the tool, not the item.
    TNotifyEvent OnDragged, OnDragging, OnResized, OnResizing;

    // Another item's chart into this item's chart; anything else raises the assignment error.
    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

private:
    friend class TSubChartTool;
    friend class TInnerChart;
    void ReadInnerChart(TStream& stream);
    void WriteInnerChart(TStream& stream);
    // Takes a chart as the item's own: stored bounds, back link.
    void Adopt(TInnerChart* chart);
    // The tool's mouse handling of one event for this item; the host's cancel flag after it.
    bool HandleMouse(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y);
    bool PointerStep(int x, int y);
    void Fire(const TNotifyEvent& event);

    bool allowDrag_ = false;
    bool allowResize_ = false;
    TComponentRef<TInnerChart> chart_;
    TPoint grabOffset_{0, 0};
    bool dragging_ = false;
    bool resizing_ = false;
    TSubChartEdge grabbedEdge_ = seNone;
    TRect stored_{50, 50, 200, 150};
    TSubChartTool* tool_ = nullptr;
};

class TChartCollection : public TCollection {
    QB_CLASS(TChartCollection, TCollection)
public:
    explicit TChartCollection(TSubChartTool* tool = nullptr);
    TSubChart* GetItem(int index) const { return static_cast<TSubChart*>(Items(index)); }
    TSubChart* operator[](int index) const { return GetItem(index); }
    // A new item whose chart takes the name (an empty name is allowed).
    TInnerChart* AddChart(const std::string& name);
    // A new item whose chart is a copy of source: settings, series with their data sources, tools.
    TSubChart* AddClone(TChart* source);
    TSubChartTool* Tool() const { return tool_; }

protected:
    void Notify(TCollectionItem* item, bool added) override;

private:
    TSubChartTool* tool_;
};

using TSubChartEvent = TEvent<void(TSubChartTool* sender, TSubChart* item)>;

class TSubChartTool : public TDuvCustomTool {
    QB_CLASS(TSubChartTool, TDuvCustomTool)
public:
    explicit TSubChartTool(TComponent* owner = nullptr);
    ~TSubChartTool() override;
    static void DeclareProperties(TPropertyDeclarer<TSubChartTool>& p);

    TChartCollection* Charts() const { return charts_.get(); }
    void SetCharts(const TChartCollection* value) { charts_->Assign(value); }
    // The host chart's cursor: 0 without a host, writing then does nothing.
    TCursor Cursor() const;
    void SetCursor(TCursor value);
    // Inner charts of items that went while the tool was loading.
    int PendingCount() const { return static_cast<int>(pending_.size()); }

    TSubChartEvent OnAdded, OnDeleting;

    void SetParentChart(TCustomAxisPanel* value) override;
    void HandleChartEvent(TChartEventCode code) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    void HandleDragEvent(TDragEventKind kind, TObject* source, bool& accept, int x, int y) override;
    TEventReply HandleKeyEvent(TKeyEventKind kind, int& key, TShiftState shift, char& keyChar) override;
    // A press reaches the tool only over one of its visible inner charts.
    bool HitTest(int x, int y) const override;
    std::string GetEditorClassName() const override { return "TSubChartEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;

protected:
    void Loaded() override;

private:
    friend class TSubChart;
    friend class TChartCollection;
    // The inner chart draws into and hears events on the host's device canvas.
    void ShareCanvas(TInnerChart& chart) const;
    void FreePending();

    std::unique_ptr<TChartCollection> charts_;
    std::vector<TComponentRef<TInnerChart>> pending_;
};

void DuvSubChartInitialization();
void DuvSubChartFinalization();

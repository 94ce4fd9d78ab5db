/*
 * Places whole charts inside a host chart. The tool owns a collection of items, and an item ties
 * one inner chart to its bounds and to its drag and resize state. After the host has drawn, the
 * tool draws the visible inner charts on the host's device; mouse, drag and key events are passed
 * on to them, with the host's canvas shared first. An item keeps its bounds in stored_ until its
 * chart exists, after which the chart holds them. Inner charts are saved and loaded as a nested
 * component stream, so loading can run through this code recursively.
 */
#include "chart/tools/DuvSubChart.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartLegend.h"
#include "chart/output/DuvStore.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/ReadBudget.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"

namespace {

int SubChartStarts = 0;

// Pixels from a side that still count as on it.
constexpr int kEdgeReach = 4;
// The smallest width and height the mouse leaves an inner chart.
constexpr int kMinimumSide = 3;
// Inner charts inside inner charts a stream may hold: each level reads with a reader of its own.
constexpr int kMaxInnerChartDepth = 8;
// Raised and lowered by ReadInnerChart. One count per thread keeps loads on different threads from
// using up each other's depth.
thread_local int innerChartDepth = 0;

// Distances 0 to 3 count and 4 does not: a side at 100 is hit from 97 to 103.
bool NearSide(int a, int b) { return std::abs(a - b) < kEdgeReach; }

bool InsideInclusive(const TRect& r, int x, int y) { return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom; }

// Point-in-rectangle as the mouse dispatch takes it: right and bottom edges outside.
bool InsideExclusive(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// A corner answers true to one horizontal and one vertical test of these four, which is how
// SubChartResized moves two sides at once. Opposite sides are never both true.
bool MovesLeft(TSubChartEdge e) { return e == seLeft || e == seTopLeft || e == seBottomLeft; }
bool MovesRight(TSubChartEdge e) { return e == seRight || e == seTopRight || e == seBottomRight; }
bool MovesTop(TSubChartEdge e) { return e == seTop || e == seTopLeft || e == seTopRight; }
bool MovesBottom(TSubChartEdge e) { return e == seBottom || e == seBottomLeft || e == seBottomRight; }

// The class an "InnerChart" stream names for its root; raises the reader's errors for bytes that
// are no component stream, EClassNotFound for an unknown class and EInvalidCast for any class
// but an inner chart. The position is left where it was.
void CheckInnerChartClass(TStream& stream)
{
    const std::int64_t start = stream.Position();
    // Puts the position back on errors as well, so the reader in ReadInnerChart starts again at
    // the signature.
    const TScopeGuard back([&] { stream.SetPosition(start); });
    unsigned char head[6] = {};
    stream.ReadBuffer(head, 5);
    if (std::memcmp(head, kFilerSignature, 4) != 0) throw EReadError("Invalid stream format");
    // The byte after the signature is either the length of the class name or, with its upper four
    // bits all set, a flag byte.
    unsigned char length = head[4];
    // Filer flags before the class name; a root never has a child position.
    if ((length & 0xF0) == 0xF0) {
        if (length & ffChildPos) throw EReadError("Invalid stream format");
        // After a flag byte the length follows in a byte of its own. A fifth byte of 11 is thus
        // the length itself, while 0xF0 makes the sixth byte the length.
        stream.ReadBuffer(&length, 1);
    }
    // The length comes from one byte, so the stream can ask for at most 255 characters here.
    std::string name(length, '\0');
    stream.ReadBuffer(name.data(), length);
    const TClassInfo* info = GetClass(name);
    if (!info) throw EClassNotFound("Class " + name + " not found");
    if (!info->InheritsFrom(TInnerChart::StaticClass())) throw EInvalidCast("Invalid class typecast");
}

}  // namespace

// ---------------------------------------------------------------- edges

TSubChartEdge SubChartEdgeAt(const TRect& r, int x, int y)
{
    // The left side is tried first, then top, right and bottom, with corners before plain sides.
    // In {100, 100, 200, 180} the point (102, 178) gives seBottomLeft and (150, 101) gives seTop.
    // In a very narrow rectangle, where both sides are within reach, the left one wins.
    if (!InsideInclusive(r, x, y)) return seNone;
    if (NearSide(x, r.Left)) return NearSide(y, r.Top) ? seTopLeft : NearSide(y, r.Bottom) ? seBottomLeft : seLeft;
    if (NearSide(y, r.Top)) return NearSide(x, r.Right) ? seTopRight : seTop;
    if (NearSide(x, r.Right)) return NearSide(y, r.Bottom) ? seBottomRight : seRight;
    if (NearSide(y, r.Bottom)) return seBottom;
    return seNone;
}

TCursor SubChartEdgeCursor(TSubChartEdge edge)
{
    // Indexed by the enum's value, so the order must follow the declaration of TSubChartEdge.
    // seNone is answered before the table is read.
    static constexpr TCursor cursors[] = {crSizeWE,   crSizeNS,   crSizeWE,   crSizeNS,
                                          crSizeNWSE, crSizeNESW, crSizeNESW, crSizeNWSE};
    return edge == seNone ? crDefault : cursors[edge];
}

TRect SubChartResized(const TRect& r, TSubChartEdge edge, int x, int y, const TPoint& offset)
{
    // Only the grabbed sides move, and they stop kMinimumSide short of the opposite one. Pulling
    // the left side of a rectangle from 100 to 200 over to 250 leaves it at 197, so the rectangle
    // never turns inside out.
    TRect n = r;
    if (MovesLeft(edge)) n.Left = std::min(n.Right - kMinimumSide, x - offset.X);
    if (MovesRight(edge)) n.Right = std::max(n.Left + kMinimumSide, x - offset.X);
    if (MovesTop(edge)) n.Top = std::min(n.Bottom - kMinimumSide, y - offset.Y);
    if (MovesBottom(edge)) n.Bottom = std::max(n.Top + kMinimumSide, y - offset.Y);
    return n;
}

// ---------------------------------------------------------------- inner chart

TInnerChart::TInnerChart(TComponent* owner) : TChart(owner)
{
    Legend()->InitVisible(false);
    for (TChartTitle* title : {Title(), Foot(), SubTitle(), SubFoot()}) title->InitVisible(false);
    // The margins, bevel, colour and tab stop set from here on are the defaults declared in
    // DeclareProperties; change both places together.
    SetMarginLeft(0);
    SetMarginTop(0);
    SetMarginRight(0);
    SetMarginBottom(0);
    SetBevelOuter(bvNone);
    SetColor(clNone);
    SetTabStop(false);
}

void TInnerChart::DeclareProperties(TPropertyDeclarer<TInnerChart>& p)
{
    using P = TCustomPanelNoCaption;
    using D = TCustomDuvPanel;
    p.Enum("BevelOuter", &P::BevelOuter, &P::SetBevelOuter).Default(bvNone);
    p.Color("Color", &P::Color, &P::SetColor).Default(clNone);
    p.Integer("MarginBottom", &D::MarginBottom, &D::SetMarginBottom).Default(0);
    p.Integer("MarginLeft", &D::MarginLeft, &D::SetMarginLeft).Default(0);
    p.Integer("MarginRight", &D::MarginRight, &D::SetMarginRight).Default(0);
    p.Integer("MarginTop", &D::MarginTop, &D::SetMarginTop).Default(0);
    p.Boolean("TabStop", &P::TabStop, &P::SetTabStop).Default(false);
    p.Boolean("Visible", &TInnerChart::Visible).Default(true);
}

void TInnerChart::Invalidate()
{
    // The change is announced in every case, even when the next lines find that no repaint is
    // wanted.
    AnnounceChange(this);
    if (!AutoRepaint || HasState(csDestroying)) return;
    // The repaint is asked of the tool, as the inner chart is drawn as part of the host.
    if (item_ && item_->Tool()) item_->Tool()->RequestRepaint();
}

void TInnerChart::SetBounds(int left, int top, int width, int height)
{
    TChart::SetBounds(left, top, width, height);
    Invalidate();
}

TComponent* TInnerChart::GetParentComponent() const { return item_ ? item_->Tool() : nullptr; }

void TInnerChart::SetParentComponent(TComponent* value)
{
    auto* tool = dynamic_cast<TSubChartTool*>(value);
    // Any parent other than a sub-chart tool is ignored, and so is a chart that belongs to no
    // item.
    if (!tool || !item_) return;
    if (item_->Tool() == tool && item_->PeekChart() == this) return;
    item_->SetTool(tool);
    TInnerChart* held = item_->PeekChart();
    if (held == this) return;
    // The item refers to this chart before the one it held is freed, so it never points at a chart
    // that is going.
    item_->chart_ = this;
    FreeComponent(held);
}

void TInnerChart::ReadState(TReader& reader)
{
    TChart::ReadState(reader);
    if (dynamic_cast<TSubChartTool*>(reader.Parent())) SetParentComponent(reader.Parent());
}

void TInnerChart::RouteMouse(TDuvMouseEvent& event)
{
    TChart::RouteMouse(event);
    // Keeps the reply where TSubChart::HandleMouse looks for it when it decides whether the host
    // may still use the event.
    CancelMouse = event.Reply == TEventReply::CancelChart;
}

// ---------------------------------------------------------------- item

TSubChart::TSubChart(TCollection* collection) : TCollectionItem(collection)
{
    tool_ = collection ? dynamic_cast<TSubChartTool*>(collection->GetOwner()) : nullptr;
    // During loading the chart is left to the item's "InnerChart" stream or to the first call of
    // Chart(); making one here would be wasted work.
    if (!tool_ || !tool_->HasState(csLoading)) Chart();
    // The collection told of the item while it was still being made: its OnAdded is told here.
    if (tool_ && tool_->OnAdded && Collection()) tool_->OnAdded(tool_, this);
}

TSubChart::~TSubChart()
{
    // With the tool itself going, no event is fired, no repaint is asked for and the chart's
    // contents are not taken apart one by one.
    const bool toolGoing = !tool_ || tool_->HasState(csDestroying);
    if (!toolGoing && tool_->OnDeleting && Collection()) tool_->OnDeleting(tool_, this);
    if (TInnerChart* chart = chart_.Get()) {
        // Cuts the chart's way back first: while it is being freed, its Invalidate and
        // GetParentComponent must not reach this item.
        chart->SetItem(nullptr);
        chart_ = nullptr;
        if (tool_ && tool_->HasState(csLoading)) {
            // During loading the chart outlives its item and is freed by the tool, in Loaded or at
            // the latest in its destructor.
            tool_->pending_.emplace_back(nullptr).Set(chart);
        } else {
            // The host owns the chart's series and tools; without their chart nothing reaches them.
            if (!toolGoing) {
                chart->RemoveAndFreeSeries(nullptr);
                chart->Tools()->Clear();
            }
            chart->Free();
        }
    }
    if (!toolGoing) tool_->RequestRepaint();
}

void TSubChart::DeclareProperties(TPropertyDeclarer<TSubChart>& p)
{
    using S = TSubChart;
    p.Boolean("AllowDrag", &S::AllowDrag, &S::SetAllowDrag).Default(false);
    p.Boolean("AllowResize", &S::AllowResize, &S::SetAllowResize).Default(false);
    // The chart itself is the "InnerChart" stream.
    p.Component("Chart", &S::PeekChart, &S::SetChart).NotStored();
    // While no chart exists, these four values are kept in stored_, and Adopt gives them to the
    // chart later.
    p.Integer("Height", &S::Height, &S::SetHeight);
    p.Integer("Left", &S::Left, &S::SetLeft);
    p.Integer("Top", &S::Top, &S::SetTop);
    p.Integer("Width", &S::Width, &S::SetWidth);
    p.Event("OnDragged", &S::OnDragged);
    p.Event("OnDragging", &S::OnDragging);
    p.Event("OnResized", &S::OnResized);
    p.Event("OnResizing", &S::OnResizing);
}

TInnerChart* TSubChart::Chart()
{
    // Makes the chart on first use. Code that must not create one, such as hit testing and
    // drawing, calls PeekChart and tests for null.
    if (chart_) return chart_;
    TCustomAxisPanel* host = tool_ ? tool_->ParentChart() : nullptr;
    // The host, where there is one, becomes the owner of the new chart, not the item or the tool.
    Adopt(new TInnerChart(host));
    if (tool_) tool_->RequestRepaint();
    return chart_;
}

// Copies value into the item's own chart, made now if need be; the pointer itself is not kept.
void TSubChart::SetChart(const TChart* value) { Chart()->Assign(value); }

void TSubChart::Adopt(TInnerChart* chart)
{
    // The bounds kept in the item replace whatever bounds the chart came with.
    chart->SetBounds(stored_.Left, stored_.Top, stored_.Right - stored_.Left, stored_.Bottom - stored_.Top);
    chart->SetItem(this);
    chart_ = chart;
}

TRect TSubChart::Bounds() const
{
    const TInnerChart* chart = chart_.Get();
    if (!chart) return stored_;
    return {chart->Left(), chart->Top(), chart->Left() + chart->Width(), chart->Top() + chart->Height()};
}

void TSubChart::SetLeft(int value)
{
    if (chart_) return chart_->SetLeft(value);
    // Right is worked out from the old Left, so it has to come first. Moving {10, 10, 110, 60} to
    // 30 gives {30, 10, 130, 60}, still 100 wide; in the other order the width would change.
    // SetTop does the same for the height.
    stored_.Right = value + (stored_.Right - stored_.Left);
    stored_.Left = value;
}

void TSubChart::SetTop(int value)
{
    if (chart_) return chart_->SetTop(value);
    stored_.Bottom = value + (stored_.Bottom - stored_.Top);
    stored_.Top = value;
}

void TSubChart::SetWidth(int value)
{
    if (chart_) return chart_->SetWidth(value);
    stored_.Right = stored_.Left + value;
}

void TSubChart::SetHeight(int value)
{
    if (chart_) return chart_->SetHeight(value);
    stored_.Bottom = stored_.Top + value;
}

void TSubChart::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TSubChart*>(source)) {
        // Chart() may have to make the source's chart, so even a source that is only read from can
        // change; hence the cast.
        auto* from = const_cast<TSubChart*>(other);
        Chart()->Assign(from->Chart());
        return;
    }
    TPersistent::Assign(source);
}

void TSubChart::DefineProperties(TFiler& filer)
{
    TCollectionItem::DefineProperties(filer);
    filer.DefineBinaryProperty("InnerChart", [this](TStream& s) { ReadInnerChart(s); },
                               [this](TStream& s) { WriteInnerChart(s); }, true);
}

void TSubChart::WriteInnerChart(TStream& stream)
{
    // Makes a chart if the item has none, so the stream always has a root component to write.
    TInnerChart* chart = Chart();
    // The inner chart's points go where the host's go: into the file unless the host's save
    // leaves data out.
    bool includeData = true;
    // One host series with DontSaveData set is enough to turn forcing off for the whole inner
    // chart; its series then keep their own settings.
    if (TCustomAxisPanel* host = tool_ ? tool_->ParentChart() : nullptr)
        for (int i = 0; i < host->CountSeries(); ++i)
            if (auto* series = dynamic_cast<TChartSeries*>(host->GetSeries(i)); series && series->DontSaveData)
                includeData = false;
    std::vector<TChartSeries*> forced;
    // Only the series changed below are set back, also when writing throws. A series that already
    // had ForceSaveData set is not in the list and keeps it.
    const TScopeGuard back([&] {
        for (TChartSeries* series : forced) series->ForceSaveData = false;
    });
    for (int i = 0; includeData && i < chart->CountSeries(); ++i)
        if (auto* series = dynamic_cast<TChartSeries*>(chart->GetSeries(i)); series && !series->ForceSaveData) {
            series->ForceSaveData = true;
            forced.push_back(series);
        }
    WriteComponentToStream(stream, chart);
}

void TSubChart::ReadInnerChart(TStream& stream)
{
    // Tested before the count goes up: eight reads may be open inside one another, and the ninth
    // throws.
    if (innerChartDepth >= kMaxInnerChartDepth) throw EReadError("Inner charts nested too deeply");
    ++innerChartDepth;
    const TScopeGuard depthBack([] { --innerChartDepth; });
    // Checked before a chart is made or changed, so a stream of the wrong class leaves the item as
    // it was.
    CheckInnerChartClass(stream);
    // An existing chart is read into in place; only an item without one gets a new chart.
    TInnerChart* chart = chart_.Get();
    // A chart made for this read goes again when the read fails: nothing half-built stays.
    TComponentPtr<TInnerChart> made;
    if (!chart) {
        // An inner chart a file makes counts with the file's components, as the whole chart it is.
        TReadBudget::Spend(TReadItem::Components, kInnerChartComponents);
        made.reset(new TInnerChart(tool_ ? tool_->ParentChart() : nullptr));
        chart = made.get();
    }
    {
        TChartReader reader(stream);
        // An event in the stream whose handler cannot be found is no error here; the read goes on.
        reader.OnFindMethod = [](TReader&, const std::string&, TMethod&, bool& error) { error = false; };
        reader.ReadRootComponent(chart);
    }
    // From here the item holds the new chart. When an existing chart was read into, made is empty
    // and this does nothing.
    made.release();
    Adopt(chart);
}

void TSubChart::Fire(const TNotifyEvent& event)
{
    // Handlers receive the tool as sender, not the item.
    if (event) event(tool_);
}

bool TSubChart::PointerStep(int x, int y)
{
    // The host must exist; HandleMouse checks that before it calls this.
    TCustomAxisPanel* host = tool_->ParentChart();
    const TRect r = Bounds();
    // Edges come before the inside, as on a button press, so the cursor shows what a press at this
    // point would start.
    if (allowResize_) {
        const TSubChartEdge edge = SubChartEdgeAt(r, x, y);
        if (edge != seNone) {
            host->SetCursor(SubChartEdgeCursor(edge));
            return true;
        }
    }
    if (allowDrag_ && InsideInclusive(r, x, y)) {
        host->SetCursor(crHandPoint);
        return true;
    }
    return false;
}

bool TSubChart::HandleMouse(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y)
{
    TInnerChart& chart = *Chart();
    // Gives the chart the host's device before it handles the event, as it may have to measure or
    // convert positions.
    tool_->ShareCanvas(chart);
    const TRect r = Bounds();
    switch (kind) {
    case TMouseEventKind::Down:
        // An item that can be dragged takes the mouse for itself: while AllowDrag is set, the
        // inner chart gets no press, move or release.
        if (!allowDrag_) chart.MouseDown(button, shift, x, y);
        if (button != mbLeft) break;
        grabbedEdge_ = allowResize_ ? SubChartEdgeAt(r, x, y) : seNone;
        if (grabbedEdge_ != seNone) {
            // The distance from the grabbed side to the pointer is kept, so the side does not jump
            // on the first move. With the right side at 200 and a press at 198 the offset is -2,
            // and a move to 250 puts the side at 252.
            grabOffset_ = {x - (MovesRight(grabbedEdge_) ? r.Right : r.Left),
                           y - (MovesBottom(grabbedEdge_) ? r.Bottom : r.Top)};
            chart.CancelMouse = true;
            resizing_ = true;
        } else if (allowDrag_ && InsideInclusive(r, x, y)) {
            grabOffset_ = {x - r.Left, y - r.Top};
            dragging_ = true;
            chart.CancelMouse = true;
        }
        break;
    case TMouseEventKind::Move:
        if (dragging_) {
            // The size is read before the move and set again after it, so a drag changes only the
            // position. CancelMouse is still true from the press, which keeps these moves from the
            // host.
            const int width = r.Right - r.Left, height = r.Bottom - r.Top;
            SetLeft(x - grabOffset_.X);
            SetTop(y - grabOffset_.Y);
            SetWidth(width);
            SetHeight(height);
            Fire(OnDragging);
            break;
        }
        if (!allowDrag_) chart.MouseMove(shift, x, y);
        if (grabbedEdge_ != seNone || resizing_) {
            // r is read afresh for this event, so each move starts from the current bounds, and
            // the side opposite the grabbed one stays put.
            const TRect n = SubChartResized(r, grabbedEdge_, x, y, grabOffset_);
            chart.SetBounds(n.Left, n.Top, n.Right - n.Left, n.Bottom - n.Top);
            tool_->RequestRepaint();
            Fire(OnResizing);
        } else if (tool_->ParentChart()) {
            // With nothing held, a move only picks the cursor. The result replaces what
            // CancelMouse held, so a move over a chart that offers neither resizing nor dragging
            // here is not kept from the host by this flag.
            chart.CancelMouse = PointerStep(x, y);
        }
        break;
    case TMouseEventKind::Up:
        // A finished drag ends here; the inner chart saw no press for it and gets no release
        // either.
        if (dragging_) {
            Fire(OnDragged);
            dragging_ = false;
            break;
        }
        if (!allowDrag_) chart.MouseUp(button, shift, x, y);
        if (grabbedEdge_ != seNone || resizing_) {
            Fire(OnResized);
            grabbedEdge_ = seNone;
            resizing_ = false;
        }
        break;
    }
    // A zoom or pan under way in the inner chart also claims the event, or the host would act on
    // the same movement.
    return chart.CancelMouse || chart.Zoom().Active || chart.Panning().Active;
}

// ---------------------------------------------------------------- collection

TChartCollection::TChartCollection(TSubChartTool* tool) : TCollection(TSubChart::StaticClass(), tool), tool_(tool) {}

TInnerChart* TChartCollection::AddChart(const std::string& name)
{
    auto* item = static_cast<TSubChart*>(Add());
    // Outside loading the item's constructor has already made the chart and this only fetches it;
    // during loading it is made here.
    TInnerChart* chart = item->Chart();
    chart->SetName(name);
    return chart;
}

TSubChart* TChartCollection::AddClone(TChart* source)
{
    auto* item = static_cast<TSubChart*>(Add());
    TInnerChart* chart = item->Chart();
    // The copied contents get the same owner as the chart, normally the host, or the chart itself
    // when it has no owner. The item's destructor counts on this when it frees series and tools
    // explicitly.
    TComponent* owner = chart->Owner() ? chart->Owner() : chart;
    CloneChartContents(chart, source, owner, true);
    return item;
}

void TChartCollection::Notify(TCollectionItem* item, bool added)
{
    // An item still being made is told by its own constructor, a going one by its destructor;
    // what is left is an item moved in from elsewhere. Extracting tells nobody.
    auto* sub = dynamic_cast<TSubChart*>(item);
    // The cast also fails for an item still being built, because until its own constructor runs it
    // is not yet a TSubChart.
    if (!added || !sub || !tool_) return;
    sub->SetTool(tool_);
    if (tool_->OnAdded) tool_->OnAdded(tool_, sub);
}

// ---------------------------------------------------------------- tool

TSubChartTool::TSubChartTool(TComponent* owner)
    : TDuvCustomTool(owner), charts_(std::make_unique<TChartCollection>(this))
{
}

TSubChartTool::~TSubChartTool()
{
    // The items go first: their destructors still use the tool and may add charts to pending_,
    // which FreePending then clears.
    charts_.reset();
    FreePending();
}

void TSubChartTool::DeclareProperties(TPropertyDeclarer<TSubChartTool>& p)
{
    using T = TSubChartTool;
    p.Collection("Charts", &T::Charts);
    p.Integer("Cursor", &T::Cursor, &T::SetCursor).Default(0);
    p.Event("OnAdded", &T::OnAdded);
    p.Event("OnDeleting", &T::OnDeleting);
}

std::string TSubChartTool::GetDescription() const { return DuvMsgToolSubChart; }
std::string TSubChartTool::GetSummary() const { return DuvMsgToolSubChartSummary; }

// The tool stores no cursor; it shows and sets the host's, and without a host a set value is
// dropped.
TCursor TSubChartTool::Cursor() const { return ParentChart() ? ParentChart()->Cursor() : 0; }

void TSubChartTool::SetCursor(TCursor value)
{
    if (ParentChart()) ParentChart()->SetCursor(value);
}

void TSubChartTool::Loaded()
{
    TDuvCustomTool::Loaded();
    FreePending();
}

void TSubChartTool::FreePending()
{
    std::vector<TComponentRef<TInnerChart>> going;
    // The list is emptied before anything is freed, so whatever happens while a chart goes cannot
    // change the list being walked.
    going.swap(pending_);
    for (auto& chart : going) FreeComponent(chart.Get());
}

void TSubChartTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomTool::SetParentChart(value);
    RequestRepaint();
}

void TSubChartTool::ShareCanvas(TInnerChart& chart) const
{
    if (TCustomAxisPanel* host = ParentChart()) chart.Canvas().SetCanvas(host->Canvas().GetHandle());
}

bool TSubChartTool::HitTest(int x, int y) const
{
    for (int i = 0; i < charts_->Count(); ++i) {
        const TSubChart* item = charts_->GetItem(i);
        const TInnerChart* chart = item->PeekChart();
        // Items without a chart and hidden charts never count as hit, in line with the drawing and
        // the event methods.
        if (chart && chart->Visible && InsideExclusive(item->Bounds(), x, y)) return true;
    }
    return false;
}

void TSubChartTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomTool::HandleChartEvent(code);
    TCustomAxisPanel* host = ParentChart();
    // Waiting for AfterDraw puts the inner charts on top of everything the host has drawn by then.
    if (!Active() || code != TChartEventCode::AfterDraw || !host) return;
    QPainter* device = host->Canvas().GetHandle();
    // A canvas without a device (the recording one) has nothing to draw the charts on.
    if (!device) return;
    for (int i = 0; i < charts_->Count(); ++i) {
        TInnerChart* chart = charts_->GetItem(i)->PeekChart();
        if (!chart || !chart->Visible) continue;
        chart->SetBufferedDisplay(false);
        const TRect bounds = charts_->GetItem(i)->Bounds();
        // The inner chart's drawing must not ask the host for another paint.
        const bool repaint = chart->AutoRepaint;
        chart->AutoRepaint = false;
        // Paired with the restore in the guard below, so pens, clips and transforms set by one
        // inner chart reach neither the next one nor the host.
        device->save();
        // The inner chart sets its own clips on the host's device: they stay within the host.
        chart->HostBounds = host->PanelBounds;
        // Runs at the end of each pass of the loop, also when drawing throws; AutoRepaint goes
        // back to what it was, not simply to true.
        const TScopeGuard restore([&] {
            chart->HostBounds = {};
            device->restore();
            chart->AutoRepaint = repaint;
        });
        chart->DrawToCanvas(device, bounds);
    }
}

TEventReply TSubChartTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y)
{
    const TEventReply base = TDuvCustomTool::HandleMouseEvent(kind, button, shift, x, y);
    if (!Active()) return base;
    for (int i = 0; i < charts_->Count(); ++i) {
        TSubChart* item = charts_->GetItem(i);
        TInnerChart* chart = item->PeekChart();
        if (!chart || !chart->Visible) continue;
        // An item being dragged or resized keeps getting events when the pointer has left its
        // bounds; otherwise a quick move would drop it halfway and the release would be missed.
        const bool busy = item->dragging_ || item->resizing_ || item->grabbedEdge_ != seNone;
        if (!busy && !InsideExclusive(item->Bounds(), x, y)) continue;
        // Items are asked in index order, and the first to claim the event ends the search. If
        // none does, the base class's reply stands.
        if (item->HandleMouse(kind, button, shift, x, y)) return TEventReply::CancelChart;
    }
    return base;
}

void TSubChartTool::HandleDragEvent(TDragEventKind kind, TObject* source, bool& accept, int x, int y)
{
    TDuvCustomTool::HandleDragEvent(kind, source, accept, x, y);
    if (!Active()) return;
    for (int i = 0; i < charts_->Count(); ++i) {
        TSubChart* item = charts_->GetItem(i);
        TInnerChart* chart = item->PeekChart();
        // There is no early exit: where visible charts overlap, each one under the point gets the
        // event.
        if (!chart || !chart->Visible || !InsideExclusive(item->Bounds(), x, y)) continue;
        ShareCanvas(*chart);
        switch (kind) {
        case TDragEventKind::DragOver: chart->HandleDragOver(source, x, y, accept); break;
        case TDragEventKind::Drop: chart->HandleDragDrop(source, x, y); break;
        case TDragEventKind::StartDrag: chart->HandleStartDrag(); break;
        case TDragEventKind::EndDrag: chart->HandleEndDrag(source, x, y); break;
        }
    }
}

TEventReply TSubChartTool::HandleKeyEvent(TKeyEventKind kind, int& key, TShiftState shift, char& keyChar)
{
    const TEventReply base = TDuvCustomTool::HandleKeyEvent(kind, key, shift, keyChar);
    if (!Active()) return base;
    // Keys have no position, so each visible inner chart gets them, wherever the pointer is.
    for (int i = 0; i < charts_->Count(); ++i) {
        TInnerChart* chart = charts_->GetItem(i)->PeekChart();
        if (!chart || !chart->Visible) continue;
        ShareCanvas(*chart);
        switch (kind) {
        case TKeyEventKind::Down: chart->KeyDown(key, shift); break;
        case TKeyEventKind::Up: chart->KeyUp(key, shift); break;
        case TKeyEventKind::Press: chart->KeyPress(keyChar); break;
        }
    }
    return base;
}

// ---------------------------------------------------------------- unit

void DuvSubChartInitialization()
{
    // The class is registered before the first start raises the count; CheckInnerChartClass finds
    // it by name when an inner chart is loaded.
    if (SubChartStarts == 0) RegisterClass(TInnerChart::StaticClass());
    StartToolUnit(SubChartStarts, {&TSubChartTool::StaticClass()});
}

void DuvSubChartFinalization()
{
    // The count has to go down first: only when the last start has been undone is it 0 and the
    // class taken out again.
    StopToolUnit(SubChartStarts, {&TSubChartTool::StaticClass()});
    if (SubChartStarts == 0) UnregisterClass(TInnerChart::StaticClass());
}

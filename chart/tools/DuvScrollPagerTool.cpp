/*
 * Puts a small overview chart at one side of the host chart, with a copy of the paged series and a
 * colour band whose edges are the range shown on the host's axis. Dragging the band writes its
 * range to that axis through RangeUpdate; FollowHostAxis carries changes of the axis back to the
 * band. The overview, the band and the two edge markers are made on demand, and asking for a later
 * part makes the ones it rests on. Setting the series rebuilds the copy, then the layout, then the
 * band. After loading, parts read from a file are found by their tag and taken over.
 */
#include "chart/tools/DuvScrollPagerTool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ScopeGuard.h"

namespace {

int ScrollPagerStarts = 0;

// The tag of the pager's own parts, by which loading finds them again.
constexpr std::intptr_t kPagerPartTag = 1;
// The band starts on the middle third of the data.
constexpr double kThird = 0.33333333333333333334;

// A series copy the pager put into the overview: never written, tagged as the pager's.
bool IsPagerCopy(const TCustomChartSeries* series) { return series->NotStreamed && series->Tag() == kPagerPartTag; }

// A margin in pixels, or in percent of x.
int MarginPixels(TDuvUnits units, int margin, int x) { return units == muPixels ? margin : margin * x / 100; }

int HalfEvenPixels(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

TScrollPagerPointer::TScrollPagerPointer(TChartSeries* series) : TSeriesPointer(series) { SetStyle(psTriangle); }

// ---------------------------------------------------------------- construction

TScrollPagerTool::TScrollPagerTool(TComponent* owner) : TDuvCustomToolSeries(owner) {}

TScrollPagerTool::~TScrollPagerTool()
{
    // The markers are attached to the overview, so they go before it does.
    endPointer_.reset();
    startPointer_.reset();
    // The copies were made with the paged series' owner, not the overview, as theirs, so they are
    // freed by hand while the overview can still list them.
    if (subTool_) FreeCopies(true);
    FreeComponent(subTool_.Get());
}

void TScrollPagerTool::DeclareProperties(TPropertyDeclarer<TScrollPagerTool>& p)
{
    using T = TScrollPagerTool;
    p.Enum("Align", &T::Align, &T::SetAlign).Default(saAfter);
    p.Float("DivisionRatio", &T::DivisionRatio, &T::SetDivisionRatio).Default(3.0);
    p.Boolean("NoLimitDrag", &T::NoLimitDrag, &T::SetNoLimitDrag).Default(true);
    p.Color("PointerHighlightColor", &T::PointerHighlightColor, &T::SetPointerHighlightColor).Default(255);
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
}

std::string TScrollPagerTool::GetDescription() const { return DuvMsgToolScrollPager; }
std::string TScrollPagerTool::GetSummary() const { return DuvMsgToolScrollPagerSummary; }

void TScrollPagerTool::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TScrollPagerTool*>(source)) {
        auto* from = const_cast<TScrollPagerTool*>(other);
        // The getters create what is missing, in the source as well, so copying from a tool
        // without parts makes them there. That is why a source that is not const is needed.
        StartLinePointer()->Assign(from->StartLinePointer());
        EndLinePointer()->Assign(from->EndLinePointer());
        SubChartTool()->Assign(from->SubChartTool());
    }
    TDuvCustomToolSeries::Assign(source);
}

// ---------------------------------------------------------------- parts

TSubChartTool* TScrollPagerTool::SubChartTool()
{
    if (!subTool_) {
        auto* tool = new TSubChartTool(this);
        tool->ShowInEditor = false;
        // Loaded searches the host's tools for this tag, so that a tool read from a file can take
        // the place of one made here.
        tool->SetTag(kPagerPartTag);
        subTool_ = tool;
        tool->SetParentChart(ParentChart());
    }
    return subTool_;
}

// Asks without creating: null as long as there is no overview. Layout and freeing use it so that
// they do not bring one into being.
TSubChart* TScrollPagerTool::OverviewItem() const
{
    const TSubChartTool* tool = subTool_.Get();
    return tool && tool->Charts()->Count() > 0 ? tool->Charts()->GetItem(0) : nullptr;
}

TChart* TScrollPagerTool::SubChartTChart()
{
    if (TSubChart* item = OverviewItem()) return item->Chart();
    TInnerChart* overview = SubChartTool()->Charts()->AddChart("");
    // Reposition replaces the two margins along the strip with the host's, so that both plots line
    // up; the two across it keep these numbers.
    overview->SetMarginLeft(3);
    overview->SetMarginTop(4);
    overview->SetMarginRight(3);
    overview->SetMarginBottom(4);
    overview->SetView3D(false);
    overview->Title()->SetVisible(false);
    // Drags in the overview are meant for the band and the markers, so its own panning and zooming
    // are off.
    overview->SetAllowPanning(pmNone);
    overview->SetAllowZoom(false);
    TakeOverviewEvents(overview);
    return overview;
}

TColorBandTool* TScrollPagerTool::ColorBandTool()
{
    if (!band_) {
        TChart* overview = SubChartTChart();
        auto* band = new TColorBandTool(this);
        band->SetTag(kPagerPartTag);
        band->SetCursor(crHandPoint);
        band->Pen().SetVisible(false);
        band->SetDrawBehind(false);
        band->SetResizeStart(true);
        band->SetResizeEnd(true);
        band->SetTransparency(50);
        band->StartLine().SetAllowDrag(true);
        band->EndLine().SetAllowDrag(true);
        band->SetNoLimitDrag(false);
        band->SetParentChart(overview);
        band_ = band;
        // The handlers come last, so none of the settings above can reach RangeUpdate and send an
        // unfinished range to the host axis.
        TakeBandEvents(band);
    }
    return band_;
}

TScrollPagerPointer* TScrollPagerTool::StartLinePointer()
{
    if (!startPointer_) {
        startPointer_ = std::make_unique<TScrollPagerPointer>();
        // Asking for a marker creates the overview too, since the marker needs a panel to draw on.
        startPointer_->AttachToPanel(SubChartTChart());
    }
    return startPointer_.get();
}

TScrollPagerPointer* TScrollPagerTool::EndLinePointer()
{
    if (!endPointer_) {
        endPointer_ = std::make_unique<TScrollPagerPointer>();
        endPointer_->AttachToPanel(SubChartTChart());
    }
    return endPointer_.get();
}

void TScrollPagerTool::TakeOverviewEvents(TChart* overview)
{
    overview->OnAfterDraw = TNotifyEvent(this, &TScrollPagerTool::DrawMarkers);
    overview->OnMouseDown = {this, &TScrollPagerTool::MarkerPress};
    overview->OnMouseMove = {this, &TScrollPagerTool::MarkerHighlight};
    overview->OnMouseUp = {this, &TScrollPagerTool::MarkerRelease};
}

void TScrollPagerTool::TakeBandEvents(TColorBandTool* band)
{
    // One handler serves all three events. RangeUpdate compares before it writes, so hearing of
    // the same range twice does no harm.
    const TNotifyEvent update(this, &TScrollPagerTool::RangeUpdate);
    band->OnBandChange = update;
    band->OnDragging = update;
    band->OnResizing = update;
}

// ---------------------------------------------------------------- settings

bool TScrollPagerTool::NoLimitDrag() const { return band_ ? band_->NoLimitDrag() : true; }

void TScrollPagerTool::SetNoLimitDrag(bool value)
{
    // A file's band comes with the overview that is still to be read and brings its own setting.
    if (HasState(csReading)) return;
    SetThroughPart(this, [this] { return NoLimitDrag(); }, [&] { ColorBandTool()->SetNoLimitDrag(value); });
}

void TScrollPagerTool::SetAlign(TScrollPagerAlign value)
{
    if (!ChangeAndAnnounce(this, align_, value)) return;
    Reposition();
}

void TScrollPagerTool::SetDivisionRatio(double value)
{
    // The strip takes the host's size divided by this: at 3 a host 600 pixels high gives it 200,
    // at 1 all 600. Below 1 it would outgrow the host.
    value = std::max(value, 1.0);
    if (divisionRatio_ == value) return;
    divisionRatio_ = value;
    Reposition();
    RequestRepaint();
}

void TScrollPagerTool::SetActive(bool value)
{
    if (value == Active()) return;
    TDuvCustomToolSeries::SetActive(value);
    // A user's switch takes the overview along; a read or a copy gives the overview its own.
    if (subTool_ && !LoadingOrOwnerLoading()) subTool_->SetActive(value);
    Reposition();
}

void TScrollPagerTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomToolSeries::SetParentChart(value);
    // A host chart loses its legend and 3D view here, and this method does not turn them back on
    // when the tool moves to another chart.
    if (auto* host = dynamic_cast<TCustomChart*>(value)) {
        host->Legend()->SetVisible(false);
        host->SetView3D(false);
        if (Series()) SetHostDirections();
    }
    // The overview follows the tool to its new host. One that is not made yet gets the chart in
    // SubChartTool.
    if (subTool_) subTool_->SetParentChart(value);
}

void TScrollPagerTool::SetSeries(TCustomChartSeries* value)
{
    TDuvCustomToolSeries::SetSeries(value);
    if (!value) {
        // Without a series the overview is emptied completely, including series that are not the
        // pager's copies.
        if (subTool_) FreeCopies(true);
        return;
    }
    // While loading, a copy is made only if the overview is already there; otherwise it waits for
    // Loaded, which sets the series again.
    if (subTool_ || !HasState(csLoading)) RefreshCopy();
    // A tool without a chart joins the series' chart. SetParentChart then sets the directions
    // itself, because the series is already in place.
    if (ParentChart())
        SetHostDirections();
    else
        SetParentChart(value->ParentChart());
}

// ---------------------------------------------------------------- series and axes

TChartSeries* TScrollPagerTool::PagedSeries() const { return dynamic_cast<TChartSeries*>(Series()); }

// True when the series' values lie along X, so that its points follow one another up the vertical
// axis. The strip then stands at the side, and the choices between X and Y in this class swap with
// it. False without a series.
bool TScrollPagerTool::Horizontal() const { return Series() && !Series()->YMandatory(); }

TChartAxis* TScrollPagerTool::HostAxis() const
{
    if (Series()) return Horizontal() ? GetVertAxis() : GetHorizAxis();
    return ParentChart() ? ParentChart()->BottomAxis() : nullptr;
}

TChartAxis* TScrollPagerTool::OverviewAxis()
{
    // Creates the overview if there is none. Its left or bottom axis is used whichever axes the
    // series has on the host.
    TChart* overview = SubChartTChart();
    return Horizontal() ? overview->LeftAxis() : overview->BottomAxis();
}

void TScrollPagerTool::SetHostDirections()
{
    auto* host = dynamic_cast<TCustomChart*>(ParentChart());
    if (!host) return;
    // Zooming and panning are held to the paged direction, so that they change the range the band
    // mirrors and leave the other axis alone.
    host->Zoom().SetDirection(Horizontal() ? tzdVertical : tzdHorizontal);
    host->SetAllowPanning(Horizontal() ? pmVertical : pmHorizontal);
}

// With all false only the pager's tagged copies go, and series put there by others stay; with true
// the overview is emptied. Does nothing when there is no overview.
void TScrollPagerTool::FreeCopies(bool all)
{
    TSubChart* item = OverviewItem();
    TInnerChart* overview = item ? item->PeekChart() : nullptr;
    if (!overview) return;
    // Every earlier copy goes, the last series of the overview too: the overview shows only the
    // current series.
    for (int i = overview->CountSeries() - 1; i >= 0; --i) {
        // Counting down keeps the indexes still to come valid while freed series leave the list.
        TCustomChartSeries* series = overview->GetSeries(i);
        if (all || IsPagerCopy(series)) FreeComponent(series);
    }
}

void TScrollPagerTool::RefreshCopy()
{
    TChartSeries* series = PagedSeries();
    TChart* overview = SubChartTChart();
    FreeCopies(false);
    // A series that stays in the overview and already draws from the paged one, such as one placed
    // there by hand, makes a copy needless.
    bool shown = false;
    for (int i = 0; i < overview->CountSeries(); ++i)
        if (auto* s = dynamic_cast<TChartSeries*>(overview->GetSeries(i)); s && s->DataSource() == series) shown = true;
    if (series && !shown) {
        // The flag is off only while the series is duplicated; the guard puts it back even if that
        // throws.
        const bool manual = series->ManualData;
        series->ManualData = false;
        TChartSeries* copy = nullptr;
        {
            const TScopeGuard back([&] { series->ManualData = manual; });
            copy = DuplicateSeriesInto(series, series->Owner(), overview);
        }
        copy->NotStreamed = true;
        copy->SetTag(kPagerPartTag);
        // This ties the copy's points to the paged series, and it is also what the search above
        // goes by.
        copy->SetDataSource(series);
    }
    Reposition();
    SetUpBand();
    RequestRepaint();
}

void TScrollPagerTool::SetUpBand()
{
    TChartSeries* series = PagedSeries();
    TColorBandTool* band = ColorBandTool();
    // Set even without a series: the markers are neither drawn nor hit while the band has no axis,
    // and HandleChartEvent compares this axis to notice a turned series.
    band->SetAxis(OverviewAxis());
    if (!series) return;
    TChartValueList* values = Horizontal() ? series->YValues() : series->XValues();
    const double minimum = values->GetMinimum(), maximum = values->GetMaximum();
    // Data from 0 to 90 gives a band from about 30 to 60. When all values are equal, both edges
    // fall on that value.
    const double third = (maximum - minimum) * kThird;
    {
        // The edges move one at a time, and with the handler on the host axis would get the new
        // start with the old end. It is set once below, when both are right.
        const TNotifyEvent change = band->OnBandChange;
        band->OnBandChange = nullptr;
        const TScopeGuard back([&] { band->OnBandChange = change; });
        band->SetStartValue(minimum + third);
        band->SetEndValue(maximum - third);
    }
    band->SetColor(series->GetSeriesColor());
    if (TChartAxis* axis = HostAxis()) axis->SetRange(band->StartValue(), band->EndValue());
}

void TScrollPagerTool::RangeUpdate(TObject*)
{
    TChartAxis* axis = HostAxis();
    TColorBandTool* band = band_.Get();
    if (!axis || !band) return;
    const double start = band->StartValue(), end = band->EndValue();
    // Edges that were dragged past each other are put in order for the axis: a start of 70 and an
    // end of 40 give 40 to 70.
    if (axis->Minimum() != start || axis->Maximum() != end) axis->SetRange(std::min(start, end), std::max(start, end));
}

void TScrollPagerTool::FollowHostAxis()
{
    TChartAxis* axis = HostAxis();
    TColorBandTool* band = band_.Get();
    if (!axis || !band) return;
    if (band->StartValue() == axis->Minimum() && band->EndValue() == axis->Maximum()) return;
    // With the handler on, the first edge would spoil the axis being copied. For a band at 10 to
    // 20 and an axis at 40 to 50, setting the start to 40 would send 20 to 40 back to the axis,
    // and the end would then be read as 40 instead of 50.
    const TNotifyEvent change = band->OnBandChange;
    band->OnBandChange = nullptr;
    const TScopeGuard back([&] { band->OnBandChange = change; });
    band->SetStartValue(axis->Minimum());
    band->SetEndValue(axis->Maximum());
}

// ---------------------------------------------------------------- layout

void TScrollPagerTool::Reposition()
{
    TCustomAxisPanel* host = ParentChart();
    if (!host) return;
    // A custom or inactive pager leaves the overview where it is and takes no room from the host's
    // plot.
    if (align_ == saCustom || !Active()) {
        RequestRepaint();
        return;
    }
    TSubChart* item = OverviewItem();
    if (!item) return;
    TInnerChart* overview = item->Chart();
    const int h = host->Height(), w = host->Width();
    const TDuvUnits units = host->MarginUnits();
    // The host's margins are copied below as bare numbers, so they need the host's units to mean
    // the same.
    overview->SetMarginUnits(units);
    if (Series() && !Horizontal()) {
        item->SetWidth(w);
        item->SetHeight(HalfEvenPixels(h / divisionRatio_));
        item->SetLeft(0);
        overview->SetMarginLeft(host->MarginLeft());
        overview->SetMarginRight(host->MarginRight());
        if (align_ == saBefore) {
            item->SetTop(0);
            const int bottom = item->Top() + item->Height();
            // A percentage is taken of the strip's edge, not of the whole height: a strip ending
            // at 200 with a top margin of 4 percent puts the plot's top at 208.
            host->ChartRect.Top = bottom + MarginPixels(units, host->MarginTop(), bottom);
        } else {
            item->SetTop(h - item->Height());
            host->ChartRect.Bottom = item->Top() - MarginPixels(units, host->MarginBottom(), item->Top());
        }
        return;
    }
    item->SetHeight(h);
    item->SetWidth(HalfEvenPixels(w / divisionRatio_));
    item->SetTop(0);
    overview->SetMarginTop(host->MarginTop());
    overview->SetMarginBottom(host->MarginBottom());
    if (align_ == saBefore) {
        item->SetLeft(0);
        host->ChartRect.Left = item->Width() + MarginPixels(units, host->MarginLeft(), item->Width());
    } else {
        item->SetLeft(w - item->Width());
        // For a host 900 wide at ratio 3 the strip starts at 600; a right margin of 3 percent
        // takes 18 more, so the plot ends at 582.
        host->ChartRect.Right = item->Left() - MarginPixels(units, host->MarginRight(), item->Left());
    }
}

void TScrollPagerTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomToolSeries::HandleChartEvent(code);
    TCustomAxisPanel* host = ParentChart();
    if (code != TChartEventCode::BeforeDraw || !Active() || !host) return;
    // Reposition writes only one side of the plot area, so the area is computed afresh before each
    // drawing; a side cut for an earlier alignment would otherwise stay cut.
    host->ComputeChartRect();
    if (align_ != saCustom) Reposition();
    TColorBandTool* band = band_.Get();
    if (!band || !Series() || band->Axis() == OverviewAxis()) return;
    // The series turned: the overview starts again on the other axis.
    TChart* overview = SubChartTChart();
    for (int i = overview->CountSeries() - 1; i >= 0; --i) FreeComponent(overview->GetSeries(i));
    // The axis paged until now still holds the band's range. Automatic scaling releases it before
    // SetSeries gives a range to the other one.
    for (int i = 0; i < host->AxesList().Count(); ++i) host->AxesList().GetAxis(i)->SetAutomatic(true);
    // Setting the same series again rebuilds the copy and moves the band to the new axis, so the
    // test above does not fire at the next drawing.
    SetSeries(Series());
}

// ---------------------------------------------------------------- mouse

int TScrollPagerTool::MarkerPixel(double value) { return OverviewAxis()->CalcPosValue(value); }

bool TScrollPagerTool::MarkerHit(TScrollPagerPointer* marker, double value, int x, int y)
{
    TColorBandTool* band = band_.Get();
    if (!band || !band->Axis()) return false;
    const int p = MarkerPixel(value);
    const int axisPos = OverviewAxis()->AxisPos;
    // The hit area is a box around the point where the edge meets the axis, its borders left out:
    // with a horizontal size of 4, an edge at pixel 100 is hit from 97 to 103 across.
    if (Horizontal()) return std::abs(p - y) < marker->VertSize() && std::abs(axisPos - x) < marker->HorizSize();
    return std::abs(p - x) < marker->HorizSize() && std::abs(axisPos - y) < marker->VertSize();
}

TEventReply TScrollPagerTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y)
{
    const TEventReply base = TDuvCustomToolSeries::HandleMouseEvent(kind, button, shift, x, y);
    if (!Active() || !Series()) return base;
    TSubChart* item = OverviewItem();
    int toX = x, toY = y;
    // A press on a marker grabs its band edge: the overview hears it on the edge's line where
    // it meets the axis, since the marker reaches past the line's click distance and the plot.
    if (kind == TMouseEventKind::Down && button == mbLeft && band_) {
        for (auto [marker, value] : {std::pair{StartLinePointer(), band_->StartValue()},
                                     std::pair{EndLinePointer(), band_->EndValue()}}) {
            // The loop does not stop at a hit, so where the two markers overlap the end marker
            // wins.
            if (!MarkerHit(marker, value, x, y)) continue;
            (Horizontal() ? toY : toX) = MarkerPixel(value);
            (Horizontal() ? toX : toY) = OverviewAxis()->AxisPos;
        }
    }
    TEventReply reply = SubChartTool()->HandleMouseEvent(kind, button, shift, toX, toY);
    // Over the strip the host shows the overview's cursor, and the event is answered as the
    // strip's own. While a marker is held, the overview's reply stands as it is.
    if (item && item->PeekChart() && !startPressed_ && !endPressed_) {
        const TRect r = item->Bounds();
        if (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) {
            ParentChart()->SetCursor(item->PeekChart()->Cursor());
            reply = TEventReply::CancelChart;
        }
    }
    // A move that was not cancelled may be the host being panned or zoomed, so the band follows
    // the axis. In the strip the band leads and RangeUpdate moves the axis, so following waits for
    // the release.
    if ((kind == TMouseEventKind::Move && reply != TEventReply::CancelChart) || kind == TMouseEventKind::Up)
        FollowHostAxis();
    return reply != TEventReply::PassOn ? reply : base;
}

void TScrollPagerTool::DrawMarkers(TObject*)
{
    TColorBandTool* band = band_.Get();
    if (!Active() || !Series() || !band || !band->Axis()) return;
    TChartAxis* axis = OverviewAxis();
    // An inverted axis can have its start pixel above its end, so the two are sorted before the
    // markers are tested against them.
    const int low = std::min(axis->PixelStart, axis->PixelEnd), high = std::max(axis->PixelStart, axis->PixelEnd);
    for (auto [marker, value] : {std::pair{StartLinePointer(), band->StartValue()},
                                 std::pair{EndLinePointer(), band->EndValue()}}) {
        const int p = MarkerPixel(value);
        // A marker on or past an end of the axis is left out: with ends at 50 and 450, only 51 to
        // 449 are drawn.
        if (!marker->Visible() || p <= low || p >= high) continue;
        marker->PrepareOwnColors();
        if (Horizontal())
            marker->DrawAt(axis->AxisPos, p);
        else
            marker->DrawAt(p, axis->AxisPos);
    }
}

void TScrollPagerTool::MarkerPress(TObject*, TMouseButton, TShiftState, int x, int y)
{
    TColorBandTool* band = band_.Get();
    if (!Active() || !band) return;
    // The flags move nothing, since the band does the dragging. HandleMouseEvent reads them to
    // know that a marker is held.
    startPressed_ = MarkerHit(StartLinePointer(), band->StartValue(), x, y);
    endPressed_ = MarkerHit(EndLinePointer(), band->EndValue(), x, y);
}

void TScrollPagerTool::Highlight(TScrollPagerPointer& marker, bool on)
{
    marker.Highlighted = on;
    if (on) {
        // Must run once per highlight: a second call with on set would save the highlight colour
        // as the marker's own. MarkerHighlight sees to that by calling only when the state
        // changes.
        marker.SavedColor = marker.Pen().Color();
        marker.ColorSaved = true;
        marker.Pen().SetColor(pointerHighlightColor_);
    } else if (marker.ColorSaved) {
        marker.Pen().SetColor(marker.SavedColor);
    }
}

void TScrollPagerTool::MarkerHighlight(TObject*, TShiftState, int x, int y)
{
    TColorBandTool* band = band_.Get();
    if (!Active() || !band || SubChartTChart()->CountSeries() == 0) return;
    bool changed = false;
    for (auto [marker, value] : {std::pair{StartLinePointer(), band->StartValue()},
                                 std::pair{EndLinePointer(), band->EndValue()}}) {
        const bool hit = MarkerHit(marker, value, x, y);
        if (hit == marker->Highlighted) continue;
        Highlight(*marker, hit);
        changed = true;
    }
    if (changed) RequestRepaint();
}

void TScrollPagerTool::MarkerRelease(TObject*, TMouseButton, TShiftState, int, int)
{
    // Both are cleared wherever the button comes up, so a drag that ends off its marker is over
    // too.
    startPressed_ = false;
    endPressed_ = false;
}

// ---------------------------------------------------------------- loading

void TScrollPagerTool::Loaded()
{
    TDuvCustomToolSeries::Loaded();
    if (TCustomAxisPanel* host = ParentChart()) {
        for (int i = 0; i < host->Tools()->Count(); ++i) {
            auto* tool = dynamic_cast<TSubChartTool*>(host->Tools()->GetTool(i));
            if (!tool || tool->Tag() != kPagerPartTag || tool == subTool_.Get()) continue;
            // A tool made while loading, for example by a setter that needed it, gives way to the
            // one that was read. The first one found is taken.
            FreeComponent(subTool_.Get());
            subTool_ = tool;
            tool->ShowInEditor = false;
            break;
        }
        if (TSubChart* item = OverviewItem()) {
            TInnerChart* overview = item->Chart();
            // An overview that was read did not pass through SubChartTChart, so it gets its
            // handlers here; the same goes for its band below.
            TakeOverviewEvents(overview);
            for (int i = 0; i < overview->Tools()->Count(); ++i)
                if (auto* band = dynamic_cast<TColorBandTool*>(overview->Tools()->GetTool(i));
                    band && band->Tag() == kPagerPartTag) {
                    band_ = band;
                    TakeBandEvents(band);
                    break;
                }
            // Markers made earlier may be attached to the overview that was just replaced.
            for (auto* marker : {startPointer_.get(), endPointer_.get()})
                if (marker) marker->AttachToPanel(overview);
        }
    }
    // Does the copying that SetSeries put off during loading, which also puts the band back on the
    // middle third. Without a series it empties the overview instead.
    SetSeries(Series());
}

// ---------------------------------------------------------------- unit

void DuvScrollPagerToolInitialization() { StartToolUnit(ScrollPagerStarts, {&TScrollPagerTool::StaticClass()}); }

void DuvScrollPagerToolFinalization() { StopToolUnit(ScrollPagerStarts, {&TScrollPagerTool::StaticClass()}); }

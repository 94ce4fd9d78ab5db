/*
 * Keeps a chart's series, axes, tools and pages together and answers what they need from each
 * other: which axis a series uses, what range an axis covers, which colour a series gets, how deep
 * the 3D view is. A series joins and leaves through its own SetParentChart, which comes back to
 * the panel's link routine to update the list and tell the listeners. Axis ranges depend on the
 * pages, and the page count in turn on the points of the active series. The parts point back at
 * the panel, so building, freeing and reading from a file each follow a fixed order.
 */
#include "chart/engine/AxisPanel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/RuRazaziSelect.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Printers.h"

namespace {

// Halves to the even neighbour.
int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

}  // namespace

// ---------------------------------------------------------------- TChartPage

void TChartPage::DeclareProperties(TPropertyDeclarer<TChartPage>& p)
{
    p.Boolean("AutoScale", &TChartPage::AutoScale, &TChartPage::SetAutoScale).Default(false);
    p.Integer("MaxPointsPerPage", &TChartPage::MaxPointsPerPage, &TChartPage::SetMaxPointsPerPage).Default(0);
    p.Boolean("ScaleLastPage", &TChartPage::ScaleLastPage, &TChartPage::SetScaleLastPage).Default(true);
    p.Integer("Current", &TChartPage::Current, &TChartPage::SetCurrent).Default(1);
}

TPersistent* TChartPage::GetOwner() const { return chart_; }

void TChartPage::Repaint() const
{
    // While Assign copies, the setters still store their values, but neither listeners nor the
    // chart hear of it.
    if (copying_) return;
    AnnounceChange(this);
    if (chart_) chart_->Invalidate();
}

void TChartPage::SetAutoScale(bool value)
{
    if (autoScale_ == value) return;
    autoScale_ = value;
    Repaint();
}

void TChartPage::SetScaleLastPage(bool value)
{
    if (scaleLastPage_ == value) return;
    scaleLastPage_ = value;
    Repaint();
}

// Counts by the active series with the most points on the axis, rounding up: 25 points at 10 per
// page give 25 / 10 = 2 and a remainder, so 3 pages. It divides by maxPointsPerPage_, so Count
// tests that for being above 0 first. An axis without points counts as one page.
int TChartPage::PagesForAxis(TChartAxis* axis) const
{
    int most = 0;
    for (TCustomChartSeries* series : chart_->SeriesList())
        if (series->Active() && chart_->SeriesUsesAxis(series, axis)) most = std::max(most, series->GetPointCount());
    if (most <= 0) return 1;
    return most / maxPointsPerPage_ + (most % maxPointsPerPage_ > 0 ? 1 : 0);
}

// The first series decides the direction: with YMandatory the pages run along the bottom and top
// axes, else along the right and left ones. The larger of the two counts wins. The answer is never
// below 1, also without paging, chart or series.
int TChartPage::Count() const
{
    if (maxPointsPerPage_ <= 0 || !chart_ || chart_->CountSeries() == 0) return 1;
    if (chart_->GetSeries(0)->YMandatory())
        return std::max(PagesForAxis(chart_->BottomAxis()), PagesForAxis(chart_->TopAxis()));
    return std::max(PagesForAxis(chart_->RightAxis()), PagesForAxis(chart_->LeftAxis()));
}

void TChartPage::SetCurrent(int value)
{
    // While reading, the series are not there yet to count the pages.
    if (!chart_ || copying_ || chart_->HasState(csLoading)) {
        // Only the lower bound can be applied here; Loaded brings the page down to the real count
        // once the series are present.
        current_ = std::max(1, value);
        return;
    }
    // Clamped to the pages there are: with 3 pages, 7 becomes 3 and 0 becomes 1. A value that
    // clamps to the current page tells nobody.
    value = std::max(1, std::min(value, Count()));
    if (value == current_) return;
    current_ = value;
    Repaint();
    // Told after current_ is set, so listeners and OnPageChange already read the new page.
    chart_->BroadcastEvent<TChartChangePage>();
    if (chart_->OnPageChange) chart_->OnPageChange(this);
}

void TChartPage::SetMaxPointsPerPage(int value)
{
    // Refused before anything is stored. 0 is allowed and means no paging, for which Count answers
    // 1.
    if (value < 0) throw ChartException("MaxPointsPerPage must be >= 0");
    if (value == maxPointsPerPage_) return;
    maxPointsPerPage_ = value;
    Repaint();
    if (!chart_ || copying_ || chart_->HasState(csLoading)) return;
    const int count = Count();
    // Larger pages can leave fewer of them: 25 points at 10 per page, shown at page 3, have only 2
    // pages at 20 per page, so the current page becomes 2. The field is set directly, so the
    // change goes out as the one broadcast below and not through OnPageChange.
    if (current_ > count) current_ = count;
    chart_->BroadcastEvent<TChartChangePage>();
}

void TChartPage::Next()
{
    // Stops at the last page instead of wrapping round; without paging it does nothing.
    if (maxPointsPerPage_ > 0 && current_ < Count()) SetCurrent(current_ + 1);
}

void TChartPage::Previous()
{
    if (maxPointsPerPage_ > 0 && current_ > 1) SetCurrent(current_ - 1);
}

void TChartPage::Assign(const TPersistent* source)
{
    // The pages are counted from the series, which a chart's copy brings after its pages: the
    // values are taken as a reader takes them, unclamped and untold.
    const bool outer = std::exchange(copying_, true);
    // Puts the former value back rather than false, so a copy nested in another leaves the outer
    // one quiet. It also runs when the copy throws.
    const TScopeGuard done([&] { copying_ = outer; });
    // The base Assign gets the source when the published properties could not be taken from it.
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}

// ---------------------------------------------------------------- construction

TCustomAxisPanel::TCustomAxisPanel(TComponent* owner)
    : TCustomDuvPanelExtended(owner), seriesList_(std::make_unique<TChartSeriesList>(this)),
      axes_(std::make_unique<TChartAxes>(this)), customAxes_(std::make_unique<TChartCustomAxes>(this))
{
    // Switched off while the parts are put in place, since they hold a pointer to a panel that is
    // not complete yet. The caller's setting returns at the end.
    const bool repaint = AutoRepaint;
    AutoRepaint = false;
    animations_ = std::make_unique<TChartAnimations>(this);
    tools_ = std::make_unique<TChartTools>(this);
    bottomAxis_ = std::make_unique<TChartAxis>(this);
    // Bottom and top axes are horizontal, and the second argument marks the side opposite the
    // usual one. The left axis gets no call and keeps its defaults.
    bottomAxis_->InitOrientation(true, false);
    topAxis_ = std::make_unique<TChartAxis>(this);
    topAxis_->InitOrientation(true, true);
    topAxis_->InitZPosition(100);
    topAxis_->Grid()->InitZPosition(100);
    leftAxis_ = std::make_unique<TChartAxis>(this);
    rightAxis_ = std::make_unique<TChartAxis>(this);
    rightAxis_->InitOrientation(false, true);
    rightAxis_->InitZPosition(100);
    rightAxis_->Grid()->InitZPosition(100);
    depthAxis_ = std::make_unique<TChartDepthAxis>(this);
    // Set before InitOrientation, and for the top depth axis before SelectPositionCalculators, so
    // that those calls find a depth axis.
    depthAxis_->IsDepthAxis = true;
    depthAxis_->InitOrientation(false, true);
    depthTopAxis_ = std::make_unique<TChartDepthAxis>(this);
    depthTopAxis_->IsDepthAxis = true;
    depthTopAxis_->SelectPositionCalculators();
    pages_ = std::make_unique<TChartPage>(this);
    hover_ = std::make_unique<TDuvHover>(this);
    zoomFrame_.Join(this, TPanelLayer::Overlay);
    AutoRepaint = repaint;
}

TCustomAxisPanel::~TCustomAxisPanel()
{
    // Series and tools leave while the lists are still here; their owners free them.
    while (seriesList_->Count() > 0) {
        // Taken from the end, and looked up anew each time, as leaving changes the list under the
        // loop.
        TCustomChartSeries* series = seriesList_->GetLastSeries();
        series->SetParentChart(nullptr);
        // A series whose class keeps it from leaving must not stay listed.
        seriesList_->Remove(series);
    }
    // Tools drop their axis pointers here, before the axes are freed further down.
    DetachAxisTools();
    for (TChartTools* list : {static_cast<TChartTools*>(animations_.get()), tools_.get()})
        while (list->Count() > 0) {
            TDuvCustomTool* tool = list->GetTool(list->Count() - 1);
            tool->SetParentChart(nullptr);
            // Removed explicitly as well, so the loop ends even if the tool did not leave the list
            // by itself.
            list->Remove(tool);
        }
    // Custom axes first: the standard ones and the lists they leave must still be there.
    customAxes_.reset();
    depthTopAxis_.reset();
    depthAxis_.reset();
    rightAxis_.reset();
    leftAxis_.reset();
    topAxis_.reset();
    bottomAxis_.reset();
}

void TCustomAxisPanel::DeclareProperties(TPropertyDeclarer<TCustomAxisPanel>& p)
{
    p.Boolean("AxisBehind", &TCustomAxisPanel::AxisBehind, &TCustomAxisPanel::SetAxisBehind).Default(true);
    p.Boolean("AxisVisible", &TCustomAxisPanel::AxisVisible, &TCustomAxisPanel::SetAxisVisible).Default(true);
    p.Object("BottomAxis", &TCustomAxisPanel::BottomAxis, &TCustomAxisPanel::SetBottomAxis);
    p.Integer("Chart3DPercent", &TCustomAxisPanel::Chart3DPercent, &TCustomAxisPanel::SetChart3DPercent).Default(15);
    p.Boolean("ClipPoints", &TCustomAxisPanel::ClipPoints, &TCustomAxisPanel::SetClipPoints).Default(true);
    p.Collection("CustomAxes", &TCustomAxisPanel::CustomAxes);
    p.Object("DepthAxis", &TCustomAxisPanel::DepthAxis, &TCustomAxisPanel::SetDepthAxis);
    p.Object("DepthTopAxis", &TCustomAxisPanel::DepthTopAxis, &TCustomAxisPanel::SetDepthTopAxis);
    p.Object("Hover", &TCustomAxisPanel::Hover, &TCustomAxisPanel::SetHover);
    p.Object("LeftAxis", &TCustomAxisPanel::LeftAxis, &TCustomAxisPanel::SetLeftAxis);
    p.Object("Pages", &TCustomAxisPanel::Pages, &TCustomAxisPanel::SetPages);
    p.Object("RightAxis", &TCustomAxisPanel::RightAxis, &TCustomAxisPanel::SetRightAxis);
    p.Collection("SeriesGroups", &TCustomAxisPanel::SeriesGroups);
    p.Object("TopAxis", &TCustomAxisPanel::TopAxis, &TCustomAxisPanel::SetTopAxis);
    p.Boolean("View3DWalls", &TCustomAxisPanel::View3DWalls, &TCustomAxisPanel::SetView3DWalls).Default(true);
}

// The groups live in the series list; the panel only passes them on for streaming and for its own
// upkeep.
TSeriesGroups* TCustomAxisPanel::SeriesGroups() const { return &seriesList_->Groups(); }

void TCustomAxisPanel::SetChart3DPercent(int value)
{
    // Both ends are allowed: 1 and 100 pass, 0 and 101 throw and leave the old value in place.
    if (value < 1 || value > 100)
        throw Exception("3D effect percent must be between " + std::to_string(1) + " and " + std::to_string(100));
    ChangeIntegerAndRepaint(chart3DPercent_, value);
}

// This setter and the ones below copy the contents into the existing object. The object itself
// stays, so series and tools that point at an axis remain valid.
void TCustomAxisPanel::SetBottomAxis(const TChartAxis* value) { bottomAxis_->Assign(value); }
void TCustomAxisPanel::SetTopAxis(const TChartAxis* value) { topAxis_->Assign(value); }
void TCustomAxisPanel::SetLeftAxis(const TChartAxis* value) { leftAxis_->Assign(value); }
void TCustomAxisPanel::SetRightAxis(const TChartAxis* value) { rightAxis_->Assign(value); }
void TCustomAxisPanel::SetDepthAxis(const TChartAxis* value) { depthAxis_->Assign(value); }
void TCustomAxisPanel::SetDepthTopAxis(const TChartAxis* value) { depthTopAxis_->Assign(value); }
void TCustomAxisPanel::SetHover(const TDuvHover* value) { hover_->Assign(value); }
void TCustomAxisPanel::SetPages(const TChartPage* value) { pages_->Assign(value); }

// ---------------------------------------------------------------- series list

void TCustomAxisPanel::ApplyStyleChart(TCustomChartSeries* series)
{
    // Null when the template is missing or is not an axis panel. That, the panel itself as
    // template, or a template without series leaves the series as it is.
    auto* style = dynamic_cast<TCustomAxisPanel*>(StyleTemplate.get());
    if (!style || style == this) return;
    if (style->CountSeries() == 0) return;
    // The template's first series is the fallback; the first one of the same class family takes
    // its place.
    TCustomChartSeries* model = style->GetSeries(0);
    for (TCustomChartSeries* candidate : style->SeriesList())
        if (candidate->SameClassFamily(*series)) {
            model = candidate;
            break;
        }
    series->AssignFormat(model);
}

void TCustomAxisPanel::ApplyStyleChart()
{
    for (TCustomChartSeries* series : SeriesList()) ApplyStyleChart(series);
}

// Runs in two passes for a series that is not yet linked. The first finds another parent and calls
// SetParentChart, which comes back with the parent set; the second does the joining. The IndexOf
// test keeps a series from being listed twice.
void TCustomAxisPanel::LinkSeries(TCustomChartSeries* series)
{
    if (!series || seriesList_->IndexOf(series) >= 0) return;
    if (series->ParentChart() != this) {
        // Joining through the series comes back here with its parent set.
        series->SetParentChart(this);
        return;
    }
    // Formatted before it is listed, so listeners told of the addition see the final look.
    ApplyStyleChart(series);
    series->AddedToChart();
    seriesList_->Add(series);
    NotifySeriesEvent(series, TSeriesEventKind::Added);
    if (OnAddSeries) OnAddSeries(series);
    Invalidate();
}

void TCustomAxisPanel::UnlinkSeries(TCustomChartSeries* series)
{
    const int index = seriesList_->IndexOf(series);
    if (index < 0) return;
    // Told while the series is still in the list; Removed follows once the list and the groups
    // have let it go.
    NotifySeriesEvent(series, TSeriesEventKind::Removing);
    series->RemovedFromChart();
    // Looked up again, because the calls just above may have changed the list and made index
    // stale.
    seriesList_->Delete(seriesList_->IndexOf(series));
    // Groups never keep a series that left.
    for (int i = 0; i < SeriesGroups()->Count(); ++i) SeriesGroups()->GetGroup(i)->Series().Remove(series);
    if (OnRemoveSeries) OnRemoveSeries(series);
    NotifySeriesEvent(series, TSeriesEventKind::Removed);
    Invalidate();
}

TCustomChartSeries* TCustomAxisPanel::AttachSeries(TCustomChartSeries* series)
{
    // Null passes through untouched, so the result can be returned directly by callers.
    if (series) series->SetParentChart(this);
    return series;
}

TCustomChartSeries* TCustomAxisPanel::NewSeriesOfClass(const TClassInfo& seriesClass)
{
    // Tested before Create, so no object of a wrong class is made and the static_cast below holds.
    if (!seriesClass.InheritsFrom(TCustomChartSeries::StaticClass()))
        throw EComponentError("Class " + seriesClass.Name() + " is not a series class");
    auto* series = static_cast<TCustomChartSeries*>(seriesClass.Create(GetSeriesOwner()));
    return AttachSeries(series);
}

// Removes the series of the given class and its descendants, or the whole list when seriesClass is
// null.
void TCustomAxisPanel::RemoveAndFreeSeries(const TClassInfo* seriesClass)
{
    for (int i = seriesList_->Count() - 1; i >= 0; --i) {
        // Freeing one series can take others out too, so an index that was valid may now lie past
        // the end.
        if (i >= seriesList_->Count()) continue;
        TCustomChartSeries* series = seriesList_->GetSeries(i);
        if (seriesClass && !series->ClassType().InheritsFrom(*seriesClass)) continue;
        // The series leaves the chart while it is still whole; only then is it freed.
        series->SetParentChart(nullptr);
        FreeComponent(series);
    }
}

// Keeps three orders in step: the chart's list, the component order of a common owner and the
// places within a group.
void TCustomAxisPanel::ExchangeSeries(int a, int b)
{
    TCustomChartSeries* first = seriesList_->GetSeries(a);
    TCustomChartSeries* second = seriesList_->GetSeries(b);
    seriesList_->PutSeries(a, second);
    seriesList_->PutSeries(b, first);
    // Component indexes count within one owner, so they are exchanged only when both series have
    // the same one.
    if (first->Owner() && first->Owner() == second->Owner()) {
        const int i = first->ComponentIndex(), j = second->ComponentIndex();
        first->SetComponentIndex(j);
        second->SetComponentIndex(i);
    }
    const int group = SeriesGroups()->GroupOfSeries(first);
    if (group >= 0) {
        TCustomSeriesList& list = SeriesGroups()->GetGroup(group)->Series();
        const int i = list.IndexOf(first), j = list.IndexOf(second);
        // j is -1 when the second series is not in this group; then the membership and order of
        // the groups stay as they are.
        if (j >= 0) {
            list.PutSeries(i, second);
            list.PutSeries(j, first);
        }
    }
    // No series is named, because the event concerns the order as a whole.
    NotifySeriesEvent(nullptr, TSeriesEventKind::OrderChanged);
    Invalidate();
}

void TCustomAxisPanel::SwapSeriesPlaces(TCustomChartSeries* a, TCustomChartSeries* b)
{
    // Both parents are read before either series moves, since the first move changes one of them.
    // Within one chart the places are exchanged instead. A series without a chart passes that
    // state to the other.
    TCustomAxisPanel* chartA = a->ParentChart();
    TCustomAxisPanel* chartB = b->ParentChart();
    if (chartA && chartA == chartB) {
        chartA->ExchangeSeries(chartA->seriesList_->IndexOf(a), chartA->seriesList_->IndexOf(b));
        return;
    }
    a->SetParentChart(chartB);
    b->SetParentChart(chartA);
}

TCustomChartSeries* TCustomAxisPanel::GetSeries(int index) const { return seriesList_->GetSeries(index); }

int TCustomAxisPanel::CountSeries() const { return seriesList_->Count(); }

int TCustomAxisPanel::CountActiveSeries() const
{
    return static_cast<int>(std::count_if(seriesList_->begin(), seriesList_->end(),
                                          [](const TCustomChartSeries* s) { return s->Active(); }));
}

int TCustomAxisPanel::LargestPointCount() const
{
    int most = 0;
    for (TCustomChartSeries* series : *seriesList_)
        if (series->Active()) most = std::max(most, series->GetPointCount());
    return most;
}

void TCustomAxisPanel::NotifySeriesEvent(TCustomChartSeries* series, TSeriesEventKind kind)
{
    // Returns before building the event when nobody would receive it.
    if (SeriesEventsLocked || Listeners().Count() == 0) return;
    TDuvSeriesEvent event(kind, series);
    DispatchEvent(event);
}

void TCustomAxisPanel::ResolveDefaultColors()
{
    // Handed out as a chart read from a file hands them out, so that what shows is what comes
    // back: in series order, each series of the default colour takes the first palette colour
    // that no series before it has, else the colour at its place. Colours an earlier palette
    // gave keep nothing from anyone.
    std::vector<TColor> taken;
    taken.reserve(seriesList_->Count());
    // ColorFromPalette picks between the same two palettes; this size must follow its choice.
    const int size = CustomPalette.empty() ? static_cast<int>(DefaultColorPalette.size())
                                           : static_cast<int>(CustomPalette.size());
    bool changed = false;
    for (TCustomChartSeries* series : *seriesList_) {
        if (series->HasDefaultColor()) {
            const TColor before = series->GetSeriesColor();
            // The fallback by place. With a custom palette of A, B, C, a default series takes A, a
            // second one fixed at B keeps B, and a third default series takes C. A fourth finds
            // nothing free and takes place 3, which wraps round to A.
            TColor chosen = ColorFromPalette(static_cast<int>(taken.size()));
            for (int i = 0; i < size; ++i) {
                const TColor color = ColorFromPalette(i);
                if (std::find(taken.begin(), taken.end(), color) == taken.end() && !IsBackColor(color)) {
                    chosen = color;
                    break;
                }
            }
            series->SetAutoColor(chosen);
            // Whatever shows the series' colour (a legend, an editor's swatch) shows the new one.
            if (series->GetSeriesColor() != before) {
                NotifySeriesEvent(series, TSeriesEventKind::ColorChanged);
                changed = true;
            }
        }
        // Fixed colours are recorded too, so later default series avoid them. The length of taken
        // is therefore also the place of the next series.
        taken.push_back(series->GetSeriesColor());
    }
    if (changed) Invalidate();
}

TColor TCustomAxisPanel::ColorFromPalette(int index) const
{
    if (CustomPalette.empty()) return DefaultPaletteColor(index);
    const int size = static_cast<int>(CustomPalette.size());
    // The double remainder keeps negative indexes in range: with 4 colours, -1 gives -1 + 4 = 3,
    // the last one, and 5 gives 1.
    return CustomPalette[static_cast<std::size_t>(((index % size) + size) % size)];
}

TColor TCustomAxisPanel::FirstUnusedColor(bool checkBack, TCustomChartSeries* series)
{
    const int size = CustomPalette.empty() ? static_cast<int>(DefaultColorPalette.size())
                                           : static_cast<int>(CustomPalette.size());
    // Every entry, the last one too.
    for (int i = 0; i < size; ++i) {
        const TColor color = ColorFromPalette(i);
        if (IsFreeSeriesColor(color, checkBack, series)) return color;
    }
    // When each palette colour is in use, the number of series picks one, so successive additions
    // still move on through the palette.
    return ColorFromPalette(CountSeries());
}

// ---------------------------------------------------------------- data sources

void TCustomAxisPanel::RefreshSeriesData(TCustomChartSeries* series)
{
    // During loading the source may not have been read yet.
    if (!series || series->HasState(csLoading)) return;
    TComponent* source = series->GetDataSource();
    // Three cases: another series is copied from, a source component refreshes itself when active,
    // and no source means recalculating. A source of another type is left alone.
    if (auto* sourceSeries = dynamic_cast<TCustomChartSeries*>(source)) {
        series->LoadFromSourceSeries(sourceSeries);
    } else if (auto* seriesSource = dynamic_cast<TDuvSeriesSource*>(source)) {
        seriesSource->RefreshIfActive();
    } else if (!source) {
        // Series whose function needs no source recalculate; the base has none.
        series->RefreshWithoutSources();
        // Sample values are for the designer only, and only while the series is still empty, so
        // existing points stay.
        if (series->InDesignMode() && series->GetPointCount() == 0) series->FillSampleValues(series->DefaultSampleCount());
    }
}

bool TCustomAxisPanel::IsValidDataSource(TCustomChartSeries* series, TComponent* component)
{
    bool valid = false;
    // A source component judges by the chart; for other components the series judges, and without
    // a series the answer is no.
    if (auto* source = dynamic_cast<TDuvSeriesSource*>(component))
        valid = source->AcceptsChart(this);
    else if (series)
        valid = series->CanUseAsSource(component);
    // The handler is asked only about sources already found valid, so it does not see the rejected
    // ones.
    if (valid && OnValidDataSource) OnValidDataSource(this, series, component, valid);
    return valid;
}

void TCustomAxisPanel::RemovedDataSource(TCustomChartSeries* series, TComponent* component)
{
    auto* source = dynamic_cast<TDuvSeriesSource*>(component);
    // Cuts the link only if component is still the series' present source; a source that was
    // replaced meanwhile is not touched.
    if (source && series && series->GetDataSource() == component) source->SetSeries(nullptr);
}

// Throws when series depends on component, directly or through other series. If B reads A, the
// call with A as component and B as series throws, since letting A read B would close a loop.
void CheckCircularSource(TComponent* component, TCustomChartSeries* series)
{
    // Each series is walked once, whatever the number of paths to it.
    std::unordered_set<const TCustomChartSeries*> seen;
    std::vector<TCustomChartSeries*> pending{series};
    while (!pending.empty()) {
        TCustomChartSeries* current = pending.back();
        pending.pop_back();
        // Skipping series already seen also ends the walk if the sources form a loop elsewhere.
        if (!current || !seen.insert(current).second) continue;
        for (int i = 0; i < current->DataSourceCount(); ++i) {
            TComponent* source = current->DataSource(i);
            if (source == component) throw ChartException("Circular Series dependences are not allowed");
            if (auto* sourceSeries = dynamic_cast<TCustomChartSeries*>(source)) pending.push_back(sourceSeries);
        }
    }
}

// ---------------------------------------------------------------- axes

TChartAxis* TCustomAxisPanel::SeriesAxis(const TCustomChartSeries* series, bool horizontal) const
{
    // An axis object set on the series wins over its axis setting. A custom setting without a
    // custom axis falls back to bottom or left, and so does the setting for both axes, for which
    // SeriesUsesAxis adds the second one.
    if (horizontal) {
        if (TChartAxis* axis = series->HorizAxisObject()) return axis;
        switch (series->HorizAxis()) {
        case aTopAxis: return TopAxis();
        case aCustomHorizAxis: return series->CustomHorizAxis() ? series->CustomHorizAxis() : BottomAxis();
        default: return BottomAxis();
        }
    }
    if (TChartAxis* axis = series->VertAxisObject()) return axis;
    switch (series->VertAxis()) {
    case aRightAxis: return RightAxis();
    case aCustomVertAxis: return series->CustomVertAxis() ? series->CustomVertAxis() : LeftAxis();
    default: return LeftAxis();
    }
}

bool TCustomAxisPanel::SeriesUsesAxis(const TCustomChartSeries* series, const TChartAxis* axis) const
{
    if (!series->UsesAxes() || !axis) return false;
    // A depth axis serves each series that uses axes, with no link needed.
    if (axis->IsDepthAxis) return true;
    if (series->UsesAxis(axis)) return true;
    if (axis == SeriesAxis(series, true) || axis == SeriesAxis(series, false)) return true;
    // SeriesAxis names only one axis per direction, so the other one of a series drawn on both is
    // caught here.
    return (series->HorizAxis() == aBothHorizAxis && (axis == BottomAxis() || axis == TopAxis())) ||
           (series->VertAxis() == aBothVertAxis && (axis == LeftAxis() || axis == RightAxis()));
}

bool TCustomAxisPanel::ActiveSeriesUseAxis(const TChartAxis* axis, bool defaultValue) const
{
    bool anyActive = false;
    for (TCustomChartSeries* series : *seriesList_) {
        if (!series->Active()) continue;
        anyActive = true;
        if (SeriesUsesAxis(series, axis)) return true;
    }
    // The default counts only when no series is active. Active series that all pass the axis by
    // give false.
    return anyActive ? false : defaultValue;
}

// Also true for a chart without active series, as the default passed is false.
bool TCustomAxisPanel::NoActiveSeries(const TChartAxis* axis) const { return !ActiveSeriesUseAxis(axis, false); }

bool TCustomAxisPanel::SeriesScalesAxis(const TCustomChartSeries* series, const TChartAxis* axis) const
{
    return series->UsesAxes() || !ActiveSeriesUseAxis(axis, false);
}

bool TCustomAxisPanel::AxisShown(const TChartAxis* axis) const
{
    if (!axisVisible_ || !axis || !axis->Visible()) return false;
    // A depth axis depends on the 3D view alone, whatever the series are.
    if (axis->IsDepthAxis) return View3D();
    // The first active series that either uses no axes (hiding them all) or uses this one decides.
    bool anyActive = false;
    for (int i = 0; i < seriesList_->Count(); ++i) {
        const TCustomChartSeries* series = seriesList_->GetSeries(i);
        if (!series->Active()) continue;
        anyActive = true;
        if (!series->UsesAxes()) return false;
        if (SeriesUsesAxis(series, axis)) return true;
    }
    // With no active series the axes stay, so an empty chart still shows its frame. With active
    // series, none of which uses this axis, it is hidden.
    return !anyActive;
}

bool TCustomAxisPanel::IsAxisVisible(const TChartAxis* axis) const
{
    // The second test matters for depth axes, which AxisShown answers from the 3D view alone: they
    // drop out when active series exist but none of them uses axes. For the other axes AxisShown
    // has already settled it.
    return AxisShown(axis) && ActiveSeriesUseAxis(axis, true);
}

TCustomChartSeries* TCustomAxisPanel::FirstSeriesOfAxis(const TChartAxis* axis) const
{
    for (TCustomChartSeries* series : *seriesList_)
        if (series->Active() && SeriesUsesAxis(series, axis)) return series;
    return nullptr;
}

TCustomChartSeries* TCustomAxisPanel::SeriesWithMostPoints(const TChartAxis* axis) const
{
    // On equal counts the series earlier in the list stays.
    TCustomChartSeries* best = nullptr;
    for (TCustomChartSeries* series : *seriesList_)
        if (series->Active() && SeriesUsesAxis(series, axis) &&
            (!best || series->GetPointCount() > best->GetPointCount()))
            best = series;
    return best;
}

// Finds one end of an axis range in one of three ways: depth axes from the z values or series
// places, a paged axis in the paging direction from the first and last point of the page, and the
// rest from the extremes of the series bound to it. The result is 0 when no finite value turns up.
double TCustomAxisPanel::CalcMinMax(TChartAxis* axis, bool wantMinimum, bool horizontal)
{
    bool found = false;
    double result = 0;
    auto take = [&](double value) {
        // A value that is not finite has no place on an axis: the range is the other values'.
        if (!std::isfinite(value)) return;
        if (!found || (wantMinimum ? value < result : value > result)) result = value;
        found = true;
    };
    if (axis->IsDepthAxis) {
        auto* depth = dynamic_cast<TChartDepthAxis*>(axis);
        // Each series gets a slot one unit wide, centred on its place: with MaxZOrder 2 the axis
        // runs from -0.5 to 2.5 for places 0, 1 and 2.
        if (depth && depth->LabelsAsSeriesTitles() && axis->EffectiveLabelStyle() != talValue)
            return wantMinimum ? -0.5 : MaxZOrder + 0.5;
        for (TCustomChartSeries* series : *seriesList_)
            if (series->Active()) take(wantMinimum ? series->MinZValue() : series->MaxZValue());
        return result;
    }
    TCustomChartSeries* first = FirstSeriesOfAxis(axis);
    // Picks the direction that paging runs in: horizontal for series with YMandatory, vertical for
    // the others. An axis without series counts as paged only when horizontal.
    const bool independent = horizontal ? (!first || first->YMandatory()) : (first && !first->YMandatory());
    const int perPage = pages_->MaxPointsPerPage();
    if (perPage > 0 && independent) {
        TCustomChartSeries* most = SeriesWithMostPoints(axis);
        if (!most || most->GetPointCount() == 0) return 0;
        int firstIndex = -1, lastIndex = -1;
        most->PageIndexRange(firstIndex, lastIndex);
        if (firstIndex < 0 || lastIndex < firstIndex) return 0;
        TChartValueList* list = horizontal ? most->XValues() : most->YValues();
        if (!list) return 0;
        // Reads the values at the page's ends and does not search for extremes, so it counts on
        // the list being in ascending order.
        const double e = list->GetValueAt(firstIndex);
        if (wantMinimum) return e;
        const double f = list->GetValueAt(lastIndex);
        const int d = lastIndex - firstIndex + 1;
        // A part-filled last page is stretched to the width of a full one. With 10 per page and
        // points at 20 to 24, d is 5 and the end is 20 + 10 * 4 / 5 = 28. A single point at 20 has
        // no spread, so it takes 20 + 10 / 1 = 30.
        if (!pages_->ScaleLastPage() && d < perPage)
            return e == f ? e + static_cast<double>(perPage) / d : e + perPage * (f - e) / d;
        return f;
    }
    // If no active series uses the axis, the inactive ones bound to it give the range, so the axis
    // does not collapse to 0.
    const bool anyActive = std::any_of(seriesList_->begin(), seriesList_->end(), [&](TCustomChartSeries* s) {
        return s->Active() && SeriesUsesAxis(s, axis);
    });
    // A series drawn on both axes of a direction counts for either, though SeriesAxis would return
    // only one of them.
    auto bound = [&](TCustomChartSeries* series) {
        return horizontal ? series->HorizAxis() == aBothHorizAxis || SeriesAxis(series, true) == axis
                          : series->VertAxis() == aBothVertAxis || SeriesAxis(series, false) == axis;
    };
    // With AutoScale the axis fits the points on the current page only, else the whole series.
    const bool pageOnly = perPage > 0 && pages_->AutoScale();
    for (TCustomChartSeries* series : *seriesList_) {
        if ((anyActive && !series->Active()) || series->GetPointCount() == 0 || !bound(series)) continue;
        if (anyActive && !series->UsesAxes()) continue;
        if (pageOnly) {
            const int from = pages_->FirstValueIndex();
            const int count = series->GetPointCount();
            // This series ends before the page begins and adds nothing.
            if (count <= from) continue;
            TChartValueList* list = horizontal ? series->XValues() : series->YValues();
            if (!list) continue;
            // The page may run past the series: 10 per page from index 20 in a series of 25 gives
            // min(29, 24) = 24.
            const int to = std::min(from + perPage - 1, count - 1);
            for (int i = from; i <= to; ++i) take(list->GetValueAt(i));
            continue;
        }
        if (horizontal)
            take(wantMinimum ? series->MinXValue() : series->MaxXValue());
        else
            take(wantMinimum ? series->MinYValue() : series->MaxYValue());
    }
    return result;
}

// Works out the depth of one series slot in pixels and multiplies it by the number of slots. It
// reads ChartWidth and MaxZOrder, so those must be up to date first.
void TCustomAxisPanel::CalcSize3D()
{
    if (!View3D()) {
        SeriesDepthWidth = SeriesDepthHeight = DepthWidth = DepthHeight = 0;
        return;
    }
    // MaxZOrder counts from 0, so 2 means three slots. With z order off, the series share one
    // slot.
    const int zSlots = ZOrderEnabled ? std::max(1, MaxZOrder + 1) : 1;
    // At 15 percent p is 0.015, so an orthogonal chart 400 wide gets slots of 6 pixels. Other
    // views use twice that, 12 pixels.
    double p = chart3DPercent_ * 0.001;
    if (!View3DOptions().Orthogonal()) p *= 2;
    SeriesDepthWidth = RoundEven(ChartWidth * p);
    const double t = View3DOptions().OrthoTangent();
    // At steep angles the width shrinks instead of the height growing: with a width of 6 and a
    // tangent of 2, the width becomes 3 and the height 3 * 2 = 6.
    if (t > 1) SeriesDepthWidth = RoundEven(SeriesDepthWidth / t);
    SeriesDepthHeight = RoundEven(SeriesDepthWidth * t);
    DepthHeight = zSlots * SeriesDepthHeight;
    DepthWidth = zSlots * SeriesDepthWidth;
}

int TCustomAxisPanel::WidestMarkText() const
{
    int widest = 0;
    for (TCustomChartSeries* series : *seriesList_)
        if (series->Active()) widest = std::max(widest, series->MaxMarkExtent());
    return widest;
}

// ---------------------------------------------------------------- hover

bool TCustomAxisPanel::HoverSeries(int x, int y)
{
    bool any = false;
    // Goes from the last series to the first and does not stop at a hit, so each active series
    // gets its mouse check.
    for (int i = seriesList_->Count() - 1; i >= 0; --i) {
        TCustomChartSeries* series = seriesList_->GetSeries(i);
        if (series->Active() && series->CheckMouseOver(x, y)) any = true;
    }
    return any;
}

void TCustomAxisPanel::ClearHoverMarks()
{
    for (int a = 0; a < axes_->Count(); ++a)
        if (TDuvSelected* selected = axes_->GetAxis(a)->Items().PeekSelected()) selected->SetHoverItem(-1);
    for (TCustomChartSeries* series : *seriesList_)
        if (TDuvSelected* selected = series->GetSelected()) selected->SetHoverItem(-1);
}

void TCustomAxisPanel::MouseLeave()
{
    TCustomDuvPanelExtended::MouseLeave();
    // Marks are cleared before tools and animations hear of the event.
    ClearHoverMarks();
    tools_->BroadcastChartEvent(TChartEventCode::MouseLeave);
    animations_->BroadcastChartEvent(TChartEventCode::MouseLeave);
}

void TCustomAxisPanel::DetachAxisTools()
{
    for (TChartTools* list : {tools_.get(), static_cast<TChartTools*>(animations_.get())})
        for (int i = 0; i < list->Count(); ++i)
        {
            // Axis tools give up their own axis, and then each tool in both lists, whatever its
            // class, is told to forget the axes it knows.
            if (auto* tool = dynamic_cast<TDuvCustomToolAxis*>(list->GetTool(i))) tool->StoreAxis(nullptr);
            list->GetTool(i)->ForgetAxis(nullptr);
        }
}

// ---------------------------------------------------------------- pages and printing

void TCustomAxisPanel::PrintPageRange(int from, int to)
{
    const int count = pages_->Count();
    // A bound of 0 or below means the open end: the first page for from, the last for to.
    if (from <= 0) from = 1;
    if (to <= 0) to = count;
    TPrinter& printer = Printer();
    if (!Name().empty()) printer.Title = Name();
    const int saved = pages_->Current();
    // Printing moves the real current page, so the one on screen is put back on leaving, also when
    // printing throws.
    const TScopeGuard pageBack([&] { pages_->SetCurrent(saved); });
    printer.BeginDoc();
    try {
        for (int page = from; page <= to; ++page) {
            pages_->SetCurrent(page);
            PrintInRect(PrinterDrawRect());
            // Asked for between pages only: printing 1 to 3 makes two page breaks and leaves no
            // blank sheet at the end.
            if (page < to) printer.NewPage();
        }
        printer.EndDoc();
    } catch (...) {
        // A failed print is abandoned, not finished.
        printer.Abort();
        // EndDoc follows only if the printer still reports a job after the abort. The error then
        // goes on to the caller.
        if (printer.Printing()) printer.EndDoc();
        throw;
    }
}

// ---------------------------------------------------------------- drawing zSlots

namespace {

// Stands in for bodies that a derived chart has to supply. Being noreturn, it lets the slots with
// an int or bool result do without a return statement.
[[noreturn]] void AbstractSlot() { throw Exception("Abstract Error"); }

}  // namespace

void TCustomAxisPanel::AdjustChartRectFor3D() { AbstractSlot(); }
int TCustomAxisPanel::GetAxisWallSize(const TChartAxis*) { AbstractSlot(); }
void TCustomAxisPanel::DrawTitlesAndLegend(bool) { AbstractSlot(); }
void TCustomAxisPanel::DrawLegendSymbolRect(const TRect&) { AbstractSlot(); }
void TCustomAxisPanel::DrawWalls() { AbstractSlot(); }
bool TCustomAxisPanel::IsFreeSeriesColor(TColor, bool, TCustomChartSeries*) { AbstractSlot(); }

// ---------------------------------------------------------------- streaming

void TCustomAxisPanel::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // The base's children come first, then series, tools and animations. Objects marked
    // NotStreamed are left out.
    TCustomDuvPanelExtended::GetChildren(proc, root);
    for (TCustomChartSeries* series : *seriesList_)
        if (!series->NotStreamed) proc(series);
    for (TChartTools* list : {tools_.get(), static_cast<TChartTools*>(animations_.get())})
        for (int i = 0; i < list->Count(); ++i)
            if (!list->GetTool(i)->NotStreamed) proc(list->GetTool(i));
}

void TCustomAxisPanel::WriteState(TWriter& writer)
{
    // A file keeps the user's settings, not what a series borrowed from the chart to draw.
    for (TCustomChartSeries* series : *seriesList_) series->ChartBeingWritten(true);
    // Tells the series again that writing is over, even when the writer throws, so they do not
    // stay in the state meant for the file.
    const TScopeGuard retake([this] {
        for (TCustomChartSeries* series : *seriesList_) series->ChartBeingWritten(false);
    });
    TCustomDuvPanelExtended::WriteState(writer);
}

void TCustomAxisPanel::AssignUnpublished(const TCustomDuvPanel& source)
{
    // The custom palette is not among the declared properties, so a copy of those would miss it.
    if (const auto* other = dynamic_cast<const TCustomAxisPanel*>(&source)) CustomPalette = other->CustomPalette;
    TCustomDuvPanelExtended::AssignUnpublished(source);
}

void TCustomAxisPanel::DefineProperties(TFiler& filer)
{
    TCustomDuvPanelExtended::DefineProperties(filer);
    // Older files kept the paging settings on the chart itself.
    filer.DefineProperty(
        "MaxPointsPerPage", [this](TReader& reader) { pages_->SetMaxPointsPerPage(static_cast<int>(reader.ReadInteger())); },
        nullptr, false);
    filer.DefineProperty(
        "Page", [this](TReader& reader) { pages_->SetCurrent(static_cast<int>(reader.ReadInteger())); }, nullptr, false);
    filer.DefineProperty(
        "ScaleLastPage", [this](TReader& reader) { pages_->SetScaleLastPage(reader.ReadBoolean()); }, nullptr, false);
}

void TCustomAxisPanel::Loaded()
{
    TCustomDuvPanelExtended::Loaded();
    // Works in two rounds: each pending index in all groups is tested first, and only then are
    // they resolved, so a bad one stops the load before any group has changed.
    TSeriesGroups& groups = *SeriesGroups();
    const int count = seriesList_->Count();
    for (int g = 0; g < groups.Count(); ++g) {
        TSeriesGroup* group = groups.GetGroup(g);
        for (const std::string& text : group->PendingSeries) {
            int index = -1;
            std::size_t used = 0;
            try {
                // stoi stops at the first character that is not a digit and reports how many it
                // used. For "3x" it returns 3 with used = 1, and the comparison with the length 2
                // below rejects it.
                index = std::stoi(text, &used);
            } catch (const std::exception&) {
                // Text without a number, or with one too large for int, throws in stoi; used = 0
                // sends both to the same error.
                used = 0;
            }
            if (used == 0 || used != text.size() || index < 0 || index >= count) {
                const std::string message =
                    "Series group \"" + group->Name + "\": series index " + text + " is outside the chart's series list";
                // Nothing half-resolved stays behind.
                for (int k = 0; k < groups.Count(); ++k) groups.GetGroup(k)->PendingSeries.clear();
                throw EReadError(message);
            }
        }
    }
    // The page was read before the series it counts.
    if (pages_->Current() > pages_->Count()) pages_->SetCurrent(pages_->Count());
    // Groups read without positions keep their series.
    for (int g = 0; g < groups.Count(); ++g)
        if (!groups.GetGroup(g)->PendingSeries.empty()) groups.GetGroup(g)->ResolvePendingSeries(*seriesList_);
}

// ---------------------------------------------------------------- start-up

void AxisPanelInitialization()
{
    RegisterClassForStreaming(TChartPage::StaticClass());
}

// ---------------------------------------------------------------- labels and legend helpers

int TCustomAxisPanel::WidestSeriesLabel()
{
    // Looks at each series, active or not, and at each of its labels; a chart without labels gives
    // 0.
    int widest = 0;
    for (int i = 0; i < SeriesList().Count(); ++i) {
        const TCustomChartSeries* series = SeriesList().GetSeries(i);
        for (int k = 0; k < series->Labels().Count(); ++k) {
            int lines = 0;
            widest = std::max(widest, TextLinesWidth(series->Labels().GetLabelText(k), lines, false));
        }
    }
    return widest;
}

TCustomChartSeries* TCustomAxisPanel::SeriesInLegend(int n, bool activeOnly) const
{
    for (int i = 0; i < SeriesList().Count(); ++i) {
        TCustomChartSeries* series = SeriesList().GetSeries(i);
        // n is counted down only for series that show in the legend, because the second test runs
        // only after the first holds. With the first of three series hidden, n = 1 finds the
        // third. A negative n, or one past the end, gives null.
        if (ShowsInLegend(*series, activeOnly) && n-- == 0) return series;
    }
    return nullptr;
}

int TCustomAxisPanel::CountSeriesInLegend(bool activeOnly) const
{
    // Uses the same test as SeriesInLegend, so 0 up to this count minus 1 are the places that find
    // a series there.
    return static_cast<int>(std::count_if(seriesList_->begin(), seriesList_->end(), [&](const TCustomChartSeries* series) {
        return ShowsInLegend(*series, activeOnly);
    }));
}

std::string TCustomAxisPanel::LegendSeriesTitle(int n, bool activeOnly) const
{
    const TCustomChartSeries* series = SeriesInLegend(n, activeOnly);
    return series ? LegendTitleOf(*series) : std::string();
}

bool TCustomAxisPanel::ShowsInLegend(const TCustomChartSeries& series, bool activeOnly)
{
    // Inactive series count only when activeOnly is off, but ShowInLegend must hold in both cases.
    return series.ShowInLegend() && (!activeOnly || series.Active());
}

std::string TCustomAxisPanel::LegendTitleOf(const TCustomChartSeries& series)
{
    // Put on one line before the test, since a legend entry takes one line. An empty title falls
    // back to the series' title or name.
    const std::string title = SingleLineText(series.LegendTitle());
    return title.empty() ? SeriesTitleOrName(series, false) : title;
}

bool TCustomAxisPanel::IsPlaneVisible(int z)
{
    // A canvas that can turn freely has no fixed front, so the corner test below is not asked.
    if (Canvas().SupportsFullRotation()) return false;
    TPoint corners[4];
    Canvas().ProjectRectCorners(ChartRect, z, corners);
    // Top-left, top-right, bottom-right: a plane seen from the front in an upright view turns the
    // back way, so walls and floor axes are drawn behind the series there.
    return !IsBackFace(corners[0], corners[1], corners[2]);
}

void TCustomAxisPanel::FireAfterDraw()
{
    if (OnAfterDraw) OnAfterDraw(this);
}

void TCustomAxisPanel::FireBeforeDrawAxes()
{
    if (OnBeforeDrawAxes) OnBeforeDrawAxes(this);
}

void TCustomAxisPanel::FireBeforeDrawChart()
{
    if (OnBeforeDrawChart) OnBeforeDrawChart(this);
}

void TCustomAxisPanel::FireBeforeDrawSeries()
{
    if (OnBeforeDrawSeries) OnBeforeDrawSeries(this);
}

bool TCustomAxisPanel::HoverAxisLabels(int x, int y)
{
    // With hover switched off for the chart, the marks on the axes are left as they are.
    if (!Hover() || !Hover()->Visible()) return false;
    bool any = false;
    for (int a = 0; a < AxesList().Count(); ++a) {
        TChartAxis* axis = AxesList().GetAxis(a);
        if (!AxisShown(axis)) continue;
        TDuvSelected* selected = axis->Items().GetSelected();
        // An axis can have its own hover off while the chart's is on; then it is skipped.
        if (!selected->Hover()->Visible()) continue;
        const int index = axis->HoverLabelAt(x, y);
        // Set also when index is -1, which clears the mark of a label the mouse has left. For that
        // reason the loop goes on after a hit.
        selected->SetHoverItem(index);
        any = any || index >= 0;
    }
    return any;
}

// ---------------------------------------------------------------- free helpers

std::string SingleLineText(const std::string& text)
{
    std::string result = text;
    std::replace(result.begin(), result.end(), '\x06', ' ');
    std::size_t pair = result.find("\n\r");
    if (pair == std::string::npos) pair = result.find("\r\n");
    // Shortens the first line break pair to a single character, so "A", CR, LF, "B" ends as "A B"
    // with one space and not two. Breaks still left are then replaced one for one.
    if (pair != std::string::npos) result.erase(pair, 1);
    std::replace(result.begin(), result.end(), '\r', ' ');
    std::replace(result.begin(), result.end(), '\n', ' ');
    return result;
}

// Packs what must be stored besides the plain values into bits: 1 for x values, 2 for point
// colours, 4 for labels, 8 for mark positions. A series with x values and labels gives 1 + 4 = 5,
// and 0 means none of these need storing.
int SeriesDataContents(const TCustomChartSeries& series)
{
    int contents = 0;
    if (series.XValuesNeedStoring()) contents |= 1;
    if (series.PointColorsNeedStoring()) contents |= 2;
    if (series.LabelsNeedStoring()) contents |= 4;
    if (series.HasCustomMarkPositions()) contents |= 8;
    return contents;
}

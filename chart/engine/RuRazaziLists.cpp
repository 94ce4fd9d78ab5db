/*
 * Keeps a chart's series, series groups, tools and animations in order, and passes each drawing
 * stage and input event on to the active tools. Lists hold plain pointers: a tool and its list
 * point at each other and change together, while a series list keeps a count per series beside its
 * entries. Tools enter a list mainly through SetParentChart, and the chart's events reach them
 * through the Broadcast methods, which share one drag holder. Groups and axis tools are streamed
 * as positions and turned back into objects on reading. Series sources load or clear the points of
 * one series as they open and close.
 */
#include "chart/engine/RuRazaziLists.h"

#include <algorithm>
#include <cassert>
#include <charconv>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"

// ---------------------------------------------------------------- series lists

bool TSeriesEnumerator::MoveNext()
{
    // Index starts at -1, so an empty list fails at once (-1 >= -1). Count is read anew on each
    // call, so a list that shrinks during the walk ends it early.
    if (Index >= List.Count() - 1) return false;
    ++Index;
    return true;
}

TCustomChartSeries* TSeriesEnumerator::Current() const { return List.GetSeries(Index); }

// Every change of items_ must be matched here or by a copy or clear of the whole map, because
// IndexOf trusts the counts.
void TCustomSeriesList::Counted(const TCustomChartSeries* series, int change)
{
    const auto it = counts_.try_emplace(series, 0).first;
    it->second += change;
    // An entry never stays at zero: IndexOf takes a missing entry to mean that the series is not
    // listed.
    if (it->second <= 0) counts_.erase(it);
}

int TCustomSeriesList::Add(TCustomChartSeries* series)
{
    items_.push_back(series);
    Counted(series, 1);
    return Count() - 1;
}

void TCustomSeriesList::Insert(int index, TCustomChartSeries* series)
{
    // An index equal to Count is allowed and appends.
    items_.insert(items_.begin() + index, series);
    Counted(series, 1);
}

void TCustomSeriesList::PutSeries(int index, TCustomChartSeries* series)
{
    TCustomChartSeries*& place = items_[static_cast<std::size_t>(index)];
    // The old series is uncounted while place still names it. Putting the same series back takes
    // its count down and up again, which leaves it unchanged.
    Counted(place, -1);
    place = series;
    Counted(series, 1);
}

int TCustomSeriesList::IndexOf(const TCustomChartSeries* series) const
{
    const auto counted = counts_.find(series);
    if (counted == counts_.end()) return -1;
    // Listed once, it is looked for from the end, where series leaving a chart usually stand.
    if (counted->second == 1) {
        // The search runs backwards but the answer counts from the front: in a list of 5 with the
        // series at 3, one step back from the end leaves rend - it = 4, and 4 - 1 = 3.
        const auto it = std::find(items_.rbegin(), items_.rend(), series);
        return static_cast<int>(items_.rend() - it) - 1;
    }
    // A series listed several times is looked for from the front, since Remove promises to take
    // its first entry.
    const auto it = std::find(items_.begin(), items_.end(), series);
    return static_cast<int>(it - items_.begin());
}

int TCustomSeriesList::Remove(const TCustomChartSeries* series)
{
    const int index = IndexOf(series);
    if (index >= 0) Delete(index);
    return index;
}

void TCustomSeriesList::Delete(int index)
{
    // Uncounted before the erase, after which this index would name the next series or none.
    Counted(items_[static_cast<std::size_t>(index)], -1);
    items_.erase(items_.begin() + index);
}

void TCustomSeriesList::ClearAll()
{
    TSeriesEnumerator e = GetEnumerator();
    while (e.MoveNext()) e.Current()->ClearPoints();
}

TCustomChartSeries* TCustomSeriesList::SeriesAtPixel(int x, int y, int& index) const
{
    // Later series are drawn over earlier ones.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        TCustomChartSeries* series = *it;
        if (!series->Active()) continue;
        // A miss writes -1 into the caller's index and the walk goes on to the series below.
        index = series->PointAtScreen(x, y);
        if (index != -1) return series;
    }
    // Needed when no series was asked at all, as in an empty list or one with only inactive
    // series.
    index = -1;
    return nullptr;
}

bool TCustomSeriesList::AllActive() const
{
    return std::all_of(items_.begin(), items_.end(), [](const TCustomChartSeries* s) { return s->Active(); });
}

void TCustomSeriesList::SetAllActive(bool value)
{
    for (TCustomChartSeries* series : items_) series->SetActive(value);
}

TChartSeriesList::TChartSeriesList(TCustomAxisPanel* owner)
    : TCustomSeriesList(owner), groups_(std::make_unique<TSeriesGroups>(owner))
{
}

// Defined here because unique_ptr needs the complete TSeriesGroups to delete it, and the class is
// only forward declared where the header declares this list.
TChartSeriesList::~TChartSeriesList() = default;

TSeriesGroup* TChartSeriesList::AddGroup(const std::string& name)
{
    TSeriesGroup* group = groups_->Add();
    // Replaces the numbered name that the group's constructor gave it.
    group->Name = name;
    return group;
}

// ---------------------------------------------------------------- series groups

namespace {

TCustomAxisPanel* ChartOfCollection(const TCollection* collection)
{
    // The cast answers nullptr for an owner that is not a chart panel, so such a group simply has
    // a series list without a chart.
    return collection ? dynamic_cast<TCustomAxisPanel*>(collection->GetOwner()) : nullptr;
}

}  // namespace

TSeriesGroup::TSeriesGroup(TCollection* collection)
    : TCollectionItem(collection), series_(ChartOfCollection(collection))
{
    // The count is read after the base constructor has run. Names are not checked for being
    // unique: after groups are deleted, a new one can get a number already in use.
    Name = "Group" + std::to_string(collection ? collection->Count() : 0);
}

void TSeriesGroup::DeclareProperties(TPropertyDeclarer<TSeriesGroup>& p)
{
    p.String("Name", &TSeriesGroup::Name);
    // Active has no field behind it: reading counts the active series, writing switches them.
    p.Enum("Active", &TSeriesGroup::GetActive, &TSeriesGroup::SetActive).Default(gaYes);
}

TSeriesGroupActive TSeriesGroup::GetActive() const
{
    int active = 0;
    for (const TCustomChartSeries* series : series_)
        if (series->Active()) ++active;
    // Tested before the comparison with Count, as an empty group has 0 == 0 and would otherwise
    // answer gaYes. With 2 of 3 series active the answer is gaSome.
    if (active == 0) return gaNo;
    return active == series_.Count() ? gaYes : gaSome;
}

void TSeriesGroup::SetActive(TSeriesGroupActive value)
{
    if (value == gaSome || value == GetActive()) return;
    // Only gaYes and gaNo get here, so anything but gaYes means off. A mixed group is switched as
    // a whole, including members already in the wanted state.
    series_.SetAllActive(value == gaYes);
}

void TSeriesGroup::ResolvePendingSeries(const TCustomSeriesList& all)
{
    // The present series go even when nothing is pending, so call this once after a read: a second
    // call would leave the group empty.
    series_.Clear();
    for (const std::string& text : PendingSeries) {
        int index = -1;
        // The whole text must be a number: "2" passes, while "2x" stops before the end and is
        // skipped. In a chart of 5 series "4" is the last valid position and "5" is skipped.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
        // A position that names no series of the chart is dropped, never kept dangling.
        if (error != std::errc() || end != text.data() + text.size() || index < 0 || index >= all.Count()) continue;
        // Stored order and repeated positions are kept, since Add does not look for duplicates.
        series_.Add(all.GetSeries(index));
    }
    PendingSeries.clear();
}

void TSeriesGroup::Assign(const TPersistent* source)
{
    const auto* group = dynamic_cast<const TSeriesGroup*>(source);
    if (!group) {
        TCollectionItem::Assign(source);
        return;
    }
    Name = group->Name;
    // Copies the pointers, so both groups then refer to the same series.
    series_.Assign(group->series_);
}

void TSeriesGroup::DefineProperties(TFiler& filer)
{
    TCollectionItem::DefineProperties(filer);
    // Series are stored as their positions in text form, for example "0" and "2". Reading only
    // collects the texts; ResolvePendingSeries turns them into series later, when the chart's list
    // can be handed to it.
    filer.DefineProperty(
        "Series",
        [this](TReader& reader) {
            PendingSeries.clear();
            reader.ReadListBegin();
            while (!reader.EndOfList()) PendingSeries.push_back(reader.ReadString());
            reader.ReadListEnd();
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (const TCustomChartSeries* series : series_) writer.WriteString(std::to_string(series->GetSeriesIndex()));
            writer.WriteListEnd();
        },
        series_.Count() > 0);
}

// The item class given to the base is what the static_casts in GetGroup and Add rely on.
TSeriesGroups::TSeriesGroups(TCustomAxisPanel* chart) : TCollection(TSeriesGroup::StaticClass(), chart), chart_(chart) {}

int TSeriesGroups::GroupOfSeries(const TCustomChartSeries* series) const
{
    // Groups without the series cost one hash lookup each, as IndexOf answers for them from its
    // counts.
    for (int i = 0; i < Count(); ++i)
        if (GetGroup(i)->Series().IndexOf(series) >= 0) return i;
    return -1;
}

void TSeriesGroups::ResolvePendingSeries(const TCustomSeriesList& all)
{
    for (int i = 0; i < Count(); ++i) GetGroup(i)->ResolvePendingSeries(all);
}

// ---------------------------------------------------------------- tools

TDuvCustomTool::TDuvCustomTool(TComponent* owner) : TCustomChartElement(owner) {}

TDuvCustomTool::~TDuvCustomTool()
{
    // The chart lists it, so it goes through Free and has left already; without assertions
    // the chart's list at least forgets it.
    assert(!ParentChart());
    // Inside a destructor the virtual call stays at this class: overrides such as that of
    // TDuvCustomToolAxis no longer run.
    if (ParentChart()) SetParentChart(nullptr);
    // Still needed for a tool in a free-standing list, which SetParentChart does not take it out
    // of.
    if (list_) list_->Remove(this);
}

void TDuvCustomTool::HandleChartEvent(TChartEventCode) {}
TEventReply TDuvCustomTool::HandleMouseEvent(TMouseEventKind, TMouseButton, TShiftState, int, int)
{
    return TEventReply::PassOn;
}
void TDuvCustomTool::HandleDragEvent(TDragEventKind, TObject*, bool&, int, int) {}
TEventReply TDuvCustomTool::HandleKeyEvent(TKeyEventKind, int&, TShiftState, char&) { return TEventReply::PassOn; }
void TDuvCustomTool::HandleSeriesEvent(TSeriesEventCode, TCustomChartSeries*) {}
TEventReply TDuvCustomTool::HandleMouseWheel(TWheelEventKind, int, int, int) { return TEventReply::PassOn; }

// The hook that decides which list of the chart SetParentChart joins; animations override it.
TChartTools* TDuvCustomTool::ChartListOf(TCustomAxisPanel* chart) const { return chart ? chart->Tools() : nullptr; }

void TDuvCustomTool::SetParentChart(TCustomAxisPanel* value)
{
    TCustomAxisPanel* old = ParentChart();
    if (value == old) return;
    if (old) {
        // A list that does not belong to the old chart is left alone here; if the tool joins a new
        // chart, Append takes it out of that list.
        if (list_ && list_->Chart == old) list_->Remove(this);
        if (!value && !old->HasState(csDestroying)) old->Invalidate();
    }
    TCustomChartElement::SetParentChart(value);
    if (!value) return;
    if (TChartTools* list = ChartListOf(value)) list->Append(this);
    // As a tool that leaves a drawn chart: one that joins it shows at once, not at the chart's
    // next change.
    if (!HasState(csLoading | csReading) && !value->HasState(csLoading | csDestroying)) value->Invalidate();
}

void TDuvCustomToolSeries::SetSeries(TCustomChartSeries* value)
{
    // An editor's rows that depend on the series follow a series chosen anywhere.
    TCustomChartSeries* was = series_;
    // Stored before the announcement, so whoever reacts to it reads the new series.
    series_ = value;
    if (was != value) AnnounceChange(this);
}

TChartAxis* TDuvCustomToolSeries::GetHorizAxis() const { return series_ ? series_->HorizAxisObject() : nullptr; }

TChartAxis* TDuvCustomToolSeries::GetVertAxis() const { return series_ ? series_->VertAxisObject() : nullptr; }

void TDuvCustomToolSeries::Assign(const TPersistent* source)
{
    // Writes the reference directly, so neither overrides of SetSeries nor AnnounceChange run. A
    // source of another kind leaves the series as it is.
    if (const auto* tool = dynamic_cast<const TDuvCustomToolSeries*>(source)) series_ = tool->series_;
    TDuvCustomTool::Assign(source);
}

int CheckedAxisIndex(std::int64_t stored, int axisCount)
{
    // Compared in 64 bits before the cast: 4294967296 narrowed first would become 0 and pass as
    // the first axis. With 6 axes, 0 to 5 are accepted and 6 raises the error.
    if (stored < 0 || stored >= axisCount)
        throw EReadError("Invalid AxisID " + std::to_string(stored) + ": the chart has " + std::to_string(axisCount) +
                         " axes");
    return static_cast<int>(stored);
}

namespace {

TCustomAxisPanel* ChartOfAxis(const TChartAxis* axis) { return axis ? axis->ParentChart() : nullptr; }

// The axis' position in its chart's axis list, -1 when it is in none.
int AxisIndexInChart(const TChartAxis* axis)
{
    const TCustomAxisPanel* chart = ChartOfAxis(axis);
    return chart ? chart->AxesList().IndexOf(axis) : -1;
}

}  // namespace

void TDuvCustomToolAxis::SetAxis(TChartAxis* value)
{
    // The same axis is skipped only while the tool is still in that axis' chart; otherwise the
    // call goes on and brings the tool back there.
    if (value == axis_ && (!axis_ || ChartOfAxis(axis_) == ParentChart())) return;
    axis_ = value;
    // The override compares axis_ with the new parent, and the axis just stored belongs to that
    // chart, so it is kept. Replacing an axis by nullptr also takes the tool out of its chart;
    // StoreAxis clears the axis alone.
    SetParentChart(ChartOfAxis(value));
    RequestRepaint();
}

void TDuvCustomToolAxis::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomTool::SetParentChart(value);
    // Runs even when the base found the chart unchanged, and compares with the parent actually in
    // force.
    if (axis_ && ChartOfAxis(axis_) != ParentChart()) axis_ = nullptr;
}

void TDuvCustomToolAxis::Assign(const TPersistent* source)
{
    if (const auto* tool = dynamic_cast<const TDuvCustomToolAxis*>(source)) {
        TChartAxis* axis = tool->axis_;
        TCustomAxisPanel* chart = ParentChart();
        if (axis && ChartOfAxis(axis) != chart) {
            // Another chart's axis would outlive its chart here: the same place in this tool's chart.
            const int index = AxisIndexInChart(axis);
            // An axis at position 2 of the other chart becomes axis 2 of this one. With no chart
            // here, or only two axes in it, the tool ends up without an axis.
            axis = chart && index >= 0 && index < chart->AxesList().Count() ? chart->AxesList().GetAxis(index) : nullptr;
        }
        axis_ = axis;
    }
    TDuvCustomTool::Assign(source);
}

void DefineAxisIDProperty(TFiler& filer, TDuvCustomTool& tool, const TChartAxis* axis,
                          const std::function<void(TChartAxis*)>& setAxis)
{
    // The position is taken now and captured by value, so the writer stores what held when the
    // property was defined. The reader refers to tool by reference, so tool must outlive the
    // filer's use of it.
    const int index = AxisIndexInChart(axis);
    filer.DefineProperty(
        "AxisID",
        [&tool, setAxis](TReader& reader) {
            // Read before the chart is checked, so that the stream moves past the value even when
            // there is no chart to use it.
            const std::int64_t stored = reader.ReadInteger();
            TCustomAxisPanel* chart = tool.ParentChart();
            if (!chart) return;
            const TChartAxes& axes = chart->AxesList();
            setAxis(axes.GetAxis(CheckedAxisIndex(stored, axes.Count())));
        },
        [index](TWriter& writer) { writer.WriteInteger(index); }, index >= 0);
}

void TDuvCustomToolAxis::DefineProperties(TFiler& filer)
{
    TDuvCustomTool::DefineProperties(filer);
    // Goes through the virtual SetAxis, so a derived tool's override also sees an axis that comes
    // from a stream.
    DefineAxisIDProperty(filer, *this, axis_, [this](TChartAxis* axis) { SetAxis(axis); });
}

std::string TDuvCustomAnimation::DescriptiveName() const
{
    if (!Name().empty()) return Name();
    std::string description = GetDescription();
    return description.empty() ? ClassName() : description;
}

TChartTools* TDuvCustomAnimation::ChartListOf(TCustomAxisPanel* chart) const
{
    // Makes the inherited SetParentChart put animations in the chart's animation list instead of
    // its tool list.
    return chart ? chart->Animations() : nullptr;
}

TChartTools::~TChartTools()
{
    // The tools outlive the list. Without this their destructors would call Remove on a list that
    // is gone.
    for (TDuvCustomTool* tool : items_)
        if (tool->list_ == this) tool->list_ = nullptr;
}

int TChartTools::IndexOf(const TDuvCustomTool* tool) const
{
    // A tool knows its list, so a chart of many tools answers for an absent one at once; a
    // present one is looked for from the end, where tools leaving a chart usually stand.
    if (!tool || tool->list_ != this) return -1;
    const auto it = std::find(items_.rbegin(), items_.rend(), tool);
    // A tool that is not found gives rend - rend = 0, and so -1.
    return static_cast<int>(items_.rend() - it) - 1;
}

void TChartTools::Append(TDuvCustomTool* tool)
{
    if (!tool || IndexOf(tool) >= 0) return;
    // A tool is in one list at a time.
    if (tool->list_ && tool->list_ != this) tool->list_->Remove(tool);
    items_.push_back(tool);
    // Must go with the push_back: IndexOf reads list_ first, and without it the tool would count
    // as absent and could be appended twice.
    tool->list_ = this;
}

void TChartTools::Remove(TDuvCustomTool* tool)
{
    // Looked up while list_ still points here, as IndexOf answers -1 once it is cleared.
    if (const int index = IndexOf(tool); index >= 0) items_.erase(items_.begin() + index);
    if (tool && tool->list_ == this) tool->list_ = nullptr;
    // A tool that leaves in the middle of a drag must not be sent the moves that follow.
    if (tool == holder_) holder_ = nullptr;
}

void TChartTools::Exchange(int a, int b)
{
    // Checked access: a position outside the list throws std::out_of_range, unlike GetTool.
    std::swap(items_.at(static_cast<std::size_t>(a)), items_.at(static_cast<std::size_t>(b)));
}

TDuvCustomTool* TChartTools::AddTool(TDuvCustomTool* tool)
{
    // Does nothing for a tool already in this chart; the Append below then lists it if need be.
    if (Chart) tool->SetParentChart(Chart);
    // Joining the chart appends it when the chart's lists are this one; a list of its own still gets it.
    if (IndexOf(tool) < 0) Append(tool);
    return tool;
}

TDuvCustomTool* TChartTools::CreateTool(const TClassInfo& toolClass)
{
    if (!toolClass.InheritsFrom(TDuvCustomTool::StaticClass()))
        throw EComponentError("Class " + toolClass.Name() + " is not a tool class");
    // The cast relies on the class check above, which also throws before anything is created.
    auto* tool = static_cast<TDuvCustomTool*>(toolClass.Create(Chart));
    return AddTool(tool);
}

void TChartTools::Clear()
{
    while (!items_.empty()) {
        TDuvCustomTool* tool = items_.back();
        // Removed before it is freed, so each pass shortens items_ and the loop reads the list
        // afresh after whatever freeing the tool did.
        Remove(tool);
        FreeComponent(tool);
    }
}

// The copy fixes who is asked in a round: a tool added by a handler waits for the next event, and
// one switched off meanwhile still gets this one.
std::vector<TDuvCustomTool*> TChartTools::ActiveTools() const
{
    std::vector<TDuvCustomTool*> tools;
    for (TDuvCustomTool* tool : items_)
        if (tool->Active()) tools.push_back(tool);
    return tools;
}

void TChartTools::BroadcastChartEvent(TChartEventCode code) const
{
    for (TDuvCustomTool* tool : ActiveTools()) tool->HandleChartEvent(code);
}

// Suppose A, B and C lie under the mouse in list order, A passes a left press on and B takes it. C
// is not asked and B becomes the holder. Moves then go to B alone, apart from tools that listen to
// every move, until the left release, which B still hears before the hold ends.
TEventReply TChartTools::BroadcastMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x,
                                             int y, bool heldElsewhere) const
{
    // A holder made inactive lets go of its drag; so does one whose release was lost (a window
    // its press opened took it): its button cannot go down twice.
    const bool lostRelease = kind == TMouseEventKind::Down && button == holderButton_;
    if (holder_ && (!holder_->Active() || lostRelease)) holder_ = nullptr;
    const std::vector<TDuvCustomTool*> tools = ActiveTools();
    TEventReply reply = TEventReply::PassOn;
    std::vector<TDuvCustomTool*> heard;
    auto ask = [&](TDuvCustomTool* tool) {
        heard.push_back(tool);
        return tool->HandleMouseEvent(kind, button, shift, x, y);
    };
    if (holder_) {
        reply = ask(holder_);
        // Checked after the holder has heard the release. The release of another button reaches
        // the holder too but leaves the drag running.
        if (kind == TMouseEventKind::Up && button == holderButton_) holder_ = nullptr;
    } else if (!heldElsewhere) {
        for (TDuvCustomTool* tool : tools) {
            // Only a press is tied to the place of the tool; moves and releases outside a drag are
            // offered without the test.
            if (kind == TMouseEventKind::Down && !tool->HitTest(x, y)) continue;
            reply = ask(tool);
            if (reply == TEventReply::PassOn) continue;
            if (kind == TMouseEventKind::Down) {
                holder_ = tool;
                holderButton_ = button;
            }
            break;
        }
    }
    // A press is never repeated to the listeners below, so a tool learns of one only through the
    // walk or as the holder.
    if (kind == TMouseEventKind::Down) return reply;
    // Tools already asked are left out so that none hears an event twice. When another list holds
    // the drag, nobody was asked above and every active listener hears it here.
    for (TDuvCustomTool* tool : tools)
        if (tool->ListensToEveryMove() && std::find(heard.begin(), heard.end(), tool) == heard.end())
            tool->HandleMouseEvent(kind, button, shift, x, y);
    return reply;
}

void TChartTools::BroadcastDragEvent(TDragEventKind kind, TObject* source, bool& accept, int x, int y) const
{
    // All tools share one accept, so each sees what those before it left there and can overrule
    // it.
    for (TDuvCustomTool* tool : ActiveTools()) tool->HandleDragEvent(kind, source, accept, x, y);
}

TEventReply TChartTools::BroadcastKeyEvent(TKeyEventKind kind, int& key, TShiftState shift, char& keyChar) const
{
    for (TDuvCustomTool* tool : ActiveTools())
        if (const TEventReply reply = tool->HandleKeyEvent(kind, key, shift, keyChar); reply != TEventReply::PassOn)
            return reply;
    return TEventReply::PassOn;
}

TEventReply TChartTools::BroadcastMouseWheel(TWheelEventKind kind, int wheelDelta, int x, int y) const
{
    for (TDuvCustomTool* tool : ActiveTools())
        if (const TEventReply reply = tool->HandleMouseWheel(kind, wheelDelta, x, y); reply != TEventReply::PassOn)
            return reply;
    return TEventReply::PassOn;
}

void TChartTools::BroadcastSeriesEvent(TSeriesEventCode code, TCustomChartSeries* series) const
{
    for (TDuvCustomTool* tool : ActiveTools()) tool->HandleSeriesEvent(code, series);
}

void TChartTools::ForgetSeries(const TCustomChartSeries* series) const
{
    // Walks items_ and not ActiveTools, as an inactive tool must let go as well. The walk is over
    // the list itself, so an override of SetSeries must not add or remove tools.
    for (TDuvCustomTool* tool : items_)
        if (auto* seriesTool = dynamic_cast<TDuvCustomToolSeries*>(tool); seriesTool && seriesTool->Series() == series)
            seriesTool->SetSeries(nullptr);
}

void TChartTools::ForgetAxis(const TChartAxis* axis) const
{
    for (TDuvCustomTool* tool : items_) {
        // StoreAxis and not SetAxis: the latter would take the tool out of its chart, and so out
        // of items_ during this walk.
        if (auto* axisTool = dynamic_cast<TDuvCustomToolAxis*>(tool); axisTool && axisTool->Axis() == axis)
            axisTool->StoreAxis(nullptr);
        // Asked of every tool, as one outside the axis-tool base may also keep an axis.
        tool->ForgetAxis(axis);
    }
}

// ---------------------------------------------------------------- series sources

TDuvSeriesSource::TDuvSeriesSource(TComponent* owner) : TComponent(owner) {}

TDuvSeriesSource::~TDuvSeriesSource()
{
    // Freeing the source leaves the series' points as they are.
    active_ = false;
    if (series_) series_->RemoveDataSource(this);
}

void TDuvSeriesSource::SetActive(bool value)
{
    if (value == active_) return;
    if (series_) {
        if (value) {
            // During loading only the flag is kept, and Loaded fetches the data later. Otherwise
            // LoadData runs before active_ is set, so Active still answers false inside it, and an
            // exception leaves the source inactive.
            if (!HasState(csLoading)) LoadData();
        } else if (!HasState(csDestroying) && !series_->HasState(csDestroying)) {
            // Skipped when the source or the series is being destroyed; the flag still changes
            // below.
            series_->ClearPoints();
        }
    }
    active_ = value;
}

void TDuvSeriesSource::SetSeries(TCustomChartSeries* value)
{
    if (value == series_) return;
    // Comes before series_ changes, so that the points cleared are those of the old series. The
    // source is then inactive and has to be opened again to fill the new one. While the source is
    // loading, Close does nothing and the flag survives for Loaded.
    Close();
    TCustomChartSeries* old = series_;
    series_ = value;
    if (series_) {
        series_->AddDataSource(this);
    } else if (old) {
        old->RemoveDataSource(this);
    }
}

bool TDuvSeriesSource::IsSourceOf(const TCustomChartSeries* series) const
{
    if (!series || series->DataSourceCount() == 0) return false;
    const TComponent* first = series->DataSource(0);
    // Compares exact class names, so a source of a derived class does not match, and data sources
    // after the first are not looked at.
    return first && first->ClassName() == ClassName();
}

void TDuvSeriesSource::Close()
{
    if (HasState(csLoading | csDestroying)) return;
    SetActive(false);
}

void TDuvSeriesSource::RefreshIfActive()
{
    // Calls LoadData directly: SetActive(true) would return at once for an active source.
    if (active_ && !HasState(csLoading)) LoadData();
}

void TDuvSeriesSource::Loaded()
{
    TComponent::Loaded();
    // Follows the base call because RefreshIfActive does nothing while csLoading is set.
    RefreshIfActive();
}

// The flag is cleared directly, since SetActive(false) could call ClearPoints on the series that
// is going.
void TDuvSeriesSource::Notification(TComponent* component, TOperation operation)
{
    // The series' points go with it; the reference clears itself.
    if (operation == TOperation::opRemove && component == series_) active_ = false;
    TComponent::Notification(component, operation);
}

std::vector<const TClassInfo*>& SeriesSourceClasses()
{
    // Built at the first call, so units can add their classes at start-up in whatever order they
    // run.
    static std::vector<const TClassInfo*> classes;
    return classes;
}

// ---------------------------------------------------------------- module

void RuRazaziListsInitialization()
{
    // A new class of this unit that is to be streamed has to be added here. The series and tool
    // lists are absent because they are plain classes without class information.
    for (const TClassInfo* info : {&TSeriesGroup::StaticClass(), &TSeriesGroups::StaticClass(),
                                   &TDuvCustomTool::StaticClass(), &TDuvCustomToolSeries::StaticClass(),
                                   &TDuvCustomToolAxis::StaticClass(), &TDuvCustomAnimation::StaticClass(),
                                   &TDuvSeriesSource::StaticClass()})
        RegisterClassForStreaming(*info);
}

// Data sources of a series, the links to its dependents, refilling and the function link.
#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziFunction.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/engine/RuRazaziAxis.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Filer.h"
#include "platform/core/ScopeGuard.h"

// ---------------------------------------------------------------- TDataSourcesList

int TDataSourcesList::IndexOf(const TComponent* component) const
{
    auto it = std::find(items_.begin(), items_.end(), component);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TDataSourcesList::AddSource(TComponent* component) { return Series->AddDataSource(component, false); }

void TDataSourcesList::Clear()
{
    Series->UnlinkFromSources();
    {
        Series->clearingSources_ = true;
        TScopeGuard done([this] { Series->clearingSources_ = false; });
        while (!items_.empty()) {
            TComponent* last = items_.back();
            items_.pop_back();
            Series->RemoveDataSource(last);
        }
    }
    if (!Series->DataLoaded) Series->ClearPoints();
}

// ---------------------------------------------------------------- sources of a series

TDataSourcesList& TChartSeries::GetDataSources()
{
    if (!dataSources_) dataSources_ = std::make_unique<TDataSourcesList>(this);
    return *dataSources_;
}

void TChartSeries::SetDataSource(TComponent* value)
{
    if (value)
        AddDataSource(value, true);
    else if (TComponent* current = DataSource())
        RemoveDataSource(current);
}

bool TChartSeries::CanUseAsSource(const TComponent* component) const
{
    auto* series = dynamic_cast<const TChartSeries*>(component);
    if (!series || series == this) return false;
    // Without a function the points are copied, and a series copies only from the kinds it
    // takes: any other source would leave it silently empty.
    return function_ ? FunctionAcceptsSource(series) : AcceptsSourceSeries(series);
}

bool TChartSeries::FunctionAcceptsSource(const TChartSeries* source) const
{
    return !function_ || function_->AcceptsSource(source);
}

int TChartSeries::AddDataSource(TComponent* component, bool clearFirst)
{
    if (!component) return -1;
    if (TCustomAxisPanel* chart = ParentChart()) {
        if (!chart->IsValidDataSource(this, component)) {
            std::string text = DuvMsgInvalidDataSource;
            const std::string name = component->Name().empty() ? component->ClassName() : component->Name();
            if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
            throw ChartException(text);
        }
    } else if (!CanUseAsSource(component)) {
        throw ChartException(DuvMsgNoParentChart);
    }
    if (dataSources_ && dataSources_->IndexOf(component) >= 0) return -1;
    // Links read from a file are checked for loops once their series have loaded (Loaded).
    if (dynamic_cast<TChartSeries*>(component) && ParentChart() && !HasState(csLoading)) CheckSourceCycle(component);
    if (clearFirst && !HasState(csReading) && dataSources_) dataSources_->Clear();
    const int index = AddDataSourceRaw(component);
    RefreshFromSources();
    return index;
}

void TChartSeries::CheckSourceCycle(TComponent* component)
{
    CheckCircularSource(this, dynamic_cast<TChartSeries*>(component));
}

int TChartSeries::AddDataSourceRaw(TComponent* component)
{
    if (!component) return -1;
    TDataSourcesList& list = GetDataSources();
    // A source series that goes must leave this list even while this series is off its chart
    // and so not among the source's dependents: the reference tells this series.
    list.items_.emplace_back(this).Set(component);
    const int index = list.Count() - 1;
    DataLoaded = false;
    if (auto* series = dynamic_cast<TChartSeries*>(component)) {
        series->AddLinkedSeries(this);
        return index;
    }
    if (auto* source = dynamic_cast<TDuvSeriesSource*>(component); source && source->Series() != this) {
        const bool wasActive = source->Active();
        source->Close();
        TCustomChartSeries* previous = source->Series();
        if (previous && source->Owner() == previous) InsertComponent(source);
        // Taking the source over quietly: the previous series keeps its list as it is.
        if (previous) previous->RemoveFreeNotification(source);
        source->SetSeries(nullptr);
        source->SetSeries(this);
        if (wasActive) source->Open();
    }
    return index;
}

void TChartSeries::RemoveDataSource(TComponent* component)
{
    if (!component) return;
    if (HasState(csDestroying)) {
        if (dataSources_) std::erase(dataSources_->items_, component);
        return;
    }
    if (auto* series = dynamic_cast<TChartSeries*>(component)) series->RemoveLinkedSeries(this);
    if (clearingSources_) return;
    const bool wasFirst = DataSource() == component;
    if (ParentChart() && DataSource()) ParentChart()->RemovedDataSource(this, component);
    if (dataSources_) std::erase(dataSources_->items_, component);
    if (wasFirst && dataSources_) dataSources_->Clear();
    RefreshFromSources();
}

void TChartSeries::UnlinkFromSources()
{
    if (!dataSources_) return;
    for (TComponent* source : dataSources_->items_)
        if (auto* series = dynamic_cast<TChartSeries*>(source)) series->RemoveLinkedSeries(this);
}

void TChartSeries::RemoveSourceFrom(TChartSeries* dependent, TComponent* source)
{
    if (!dependent || !dependent->dataSources_ || dependent->dataSources_->IndexOf(source) < 0) return;
    std::erase(dependent->dataSources_->items_, source);
    dependent->RemoveDataSource(source);
}

// ---------------------------------------------------------------- refilling

void TChartSeries::RefreshFromSources()
{
    if (SuspendCount > 0 || !ParentChart()) return;
    ParentChart()->RefreshSeriesData(this);
}

void TChartSeries::ClearPointsForRefill()
{
    refilling_ = true;
    TScopeGuard done([this] { refilling_ = false; });
    ClearPoints();
}

void TChartSeries::RefreshWithoutSources()
{
    if (!function_ || !function_->NeedsNoSource) return;
    SuspendUpdates();
    TScopeGuard resume([this] { ResumeUpdates(); });
    ClearPointsForRefill();
    function_->CalculateFromSources(nullptr);
}

void TChartSeries::LoadFromSourceSeries(TCustomChartSeries* source)
{
    auto* sourceSeries = dynamic_cast<TChartSeries*>(source);
    if (!sourceSeries) return;
    SuspendUpdates();
    TScopeGuard resume([this] { ResumeUpdates(); });
    ClearPointsForRefill();
    if (function_) {
        xValues_->SetDateTime(sourceSeries->XValues()->DateTime());
        yValues_->SetDateTime(sourceSeries->YValues()->DateTime());
        function_->CalculateFromSources(sourceSeries);
    } else if (AcceptsSourceSeries(sourceSeries)) {
        for (int i = 0; i < sourceSeries->PointCount(); ++i) CopyPointFromSeries(sourceSeries, i);
    }
}

void TChartSeries::SetColorSource(const std::string& value)
{
    if (value == colorSource_) return;
    colorSource_ = value;
    RefreshFromSources();
}

void TChartSeries::SetXLabelsSource(const std::string& value)
{
    if (value == xLabelsSource_) return;
    xLabelsSource_ = value;
    RefreshFromSources();
}

// ---------------------------------------------------------------- function link

void TChartSeries::SetFunction(TDuvFunction* value)
{
    if (value == function_) return;
    if (TDuvFunction* former = function_) {
        function_ = nullptr;
        RemoveFreeNotification(former);
        former->outputSeries_ = nullptr;
        FreeComponent(former);
    }
    function_ = value;
    if (value) {
        ManualData = false;
        if (value->outputSeries_ && value->outputSeries_ != this) {
            value->outputSeries_->RemoveFreeNotification(value);
            value->outputSeries_->function_ = nullptr;
        }
        value->outputSeries_ = this;
        DataLoaded = false;
        FreeNotification(value);
    }
    RefreshFromSources();
}

void TChartSeries::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    TCustomChartSeries::GetChildren(proc, root);
    if (function_) proc(function_);
}

void TChartSeries::Notification(TComponent* component, TOperation operation)
{
    if (operation == TOperation::opRemove) {
        if (component == function_) {
            function_ = nullptr;
        } else if (dataSources_ && dataSources_->IndexOf(component) >= 0) {
            // A source is going, possibly in its destructor: a function that cannot compute from
            // the sources left leaves this series empty rather than throw out of it.
            try {
                RemoveDataSource(component);
            } catch (const Exception&) {
                ClearPoints();
            }
            // The list never keeps a freed component.
            if (dataSources_) std::erase(dataSources_->items_, component);
        } else if (visuals_ && component == visuals_->Template()) {
            visuals_->SetTemplate(nullptr);
        }
    }
    TCustomChartSeries::Notification(component, operation);
}

// ---------------------------------------------------------------- stored names

void TChartSeries::DefineProperties(TFiler& filer)
{
    TCustomChartSeries::DefineProperties(filer);
    filer.DefineStringListProperty(
        "DataSources", [this](const std::vector<std::string>& names) { ReadDataSources(names); },
        [this] {
            std::vector<std::string> names;
            for (TComponent* source : dataSources_->items_) names.push_back(source->Name());
            return names;
        },
        DataSourceCount() > 1);
    DefineCustomAxis(filer, "CustomHorizAxis", customHorizAxis_, &TChartSeries::SetCustomHorizAxis);
    DefineCustomAxis(filer, "CustomVertAxis", customVertAxis_, &TChartSeries::SetCustomVertAxis);
    DefineDataProperty(filer);
}

void TChartSeries::DefineCustomAxis(TFiler& filer, const std::string& name, TChartAxis* axis,
                                    void (TChartSeries::*setAxis)(TChartAxis*))
{
    // A custom axis is stored as its place among the chart's custom axes.
    const TChartCustomAxes* axes = ParentChart() ? ParentChart()->CustomAxes() : nullptr;
    int index = -1;
    if (axes && axis)
        for (int i = 0; i < axes->Count(); ++i)
            if (axes->GetAxis(i) == axis) index = i;
    filer.DefineProperty(
        name,
        [this, name, setAxis](TReader& reader) {
            const std::int64_t stored = reader.ReadInteger();
            const TChartCustomAxes* custom = ParentChart() ? ParentChart()->CustomAxes() : nullptr;
            const int count = custom ? custom->Count() : 0;
            if (stored < 0 || stored >= count)
                throw EReadError("Invalid " + name + " " + std::to_string(stored) + ": the chart has " +
                                 std::to_string(count) + " custom axes");
            (this->*setAxis)(custom->GetAxis(static_cast<int>(stored)));
        },
        [index](TWriter& writer) { writer.WriteInteger(index); }, index >= 0);
}

void TChartSeries::ReadDataSources(const std::vector<std::string>& names)
{
    pendingSourceNames_ = std::make_unique<std::vector<std::string>>(names);
}

void TChartSeries::Loaded()
{
    TCustomChartSeries::Loaded();
    ResolvePendingSources();
    CheckLoopsOfReadSources();
    // A series loaded before one of its sources waits for it: that source's own refresh reaches
    // it then, so each series of a file is computed once, after all its sources.
    if (!SourcesStillLoading()) RefreshAfterLoading();
    SetUpJoinedChart();
}

void TChartSeries::ResolvePendingSources()
{
    if (!pendingSourceNames_) return;
    const std::unique_ptr<std::vector<std::string>> names = std::move(pendingSourceNames_);
    if (names->empty()) return;
    if (dataSources_) dataSources_->Clear();
    TComponent* owner = Owner();
    for (const std::string& name : *names) {
        TComponent* component = owner ? owner->FindComponent(name) : nullptr;
        if (!component) continue;
        // Stored names are outside input: a loop among them fails the read like any other.
        if (component == this) throw ChartException(DuvMsgCircularSeries);
        AddDataSourceRaw(component);
    }
}

namespace {
template <class Visit>
void ForEachSourceSeries(const TChartSeries& series, Visit visit)
{
    for (int i = 0; i < series.DataSourceCount(); ++i)
        if (auto* source = dynamic_cast<TChartSeries*>(series.DataSource(i))) visit(source);
}
}  // namespace

// A loop is whole once its last series has loaded, and that series finds it: the walk goes
// back through series that have loaded and are not known free of loops. Series whose sources
// are all known free of loops are free of them too, without a walk, so a file's series are
// checked in time along their number.
void TChartSeries::CheckLoopsOfReadSources()
{
    bool sourcesFree = true;
    ForEachSourceSeries(*this, [&](TChartSeries* source) { sourcesFree = sourcesFree && source->sourcesLoopFree_; });
    if (sourcesFree) {
        MarkSourcesLoopFree();
        return;
    }
    std::unordered_set<const TChartSeries*> seen{this};
    std::vector<TChartSeries*> pending;
    ForEachSourceSeries(*this, [&](TChartSeries* source) { pending.push_back(source); });
    while (!pending.empty()) {
        TChartSeries* current = pending.back();
        pending.pop_back();
        if (current == this) throw ChartException(DuvMsgCircularSeries);
        if (current->HasState(csLoading) || current->sourcesLoopFree_ || !seen.insert(current).second) continue;
        ForEachSourceSeries(*current, [&](TChartSeries* source) { pending.push_back(source); });
    }
}

void TChartSeries::MarkSourcesLoopFree()
{
    std::vector<TChartSeries*> freed{this};
    sourcesLoopFree_ = true;
    while (!freed.empty()) {
        TChartSeries* current = freed.back();
        freed.pop_back();
        for (TCustomChartSeries* linked : current->GetLinkedSeries()) {
            auto* dependent = dynamic_cast<TChartSeries*>(linked);
            if (!dependent || dependent->sourcesLoopFree_ || dependent->HasState(csLoading)) continue;
            bool sourcesFree = true;
            ForEachSourceSeries(*dependent, [&](TChartSeries* source) { sourcesFree = sourcesFree && source->sourcesLoopFree_; });
            if (!sourcesFree) continue;
            dependent->sourcesLoopFree_ = true;
            freed.push_back(dependent);
        }
    }
}

bool TChartSeries::SourcesStillLoading() const
{
    bool loading = false;
    ForEachSourceSeries(*this, [&](TChartSeries* source) { loading = loading || source->HasState(csLoading); });
    return loading;
}

// ---------------------------------------------------------------- passing changes on

// One change on its way from the series it happened in (the origin) to every series that
// depends on it. Each of them has its place in dependency order, and news for it waits there:
// it recalculates once, after all its sources, however many paths lead to it. A series still
// being read is left out; its own Loaded computes it.
class TDependentWave {
public:
    explicit TDependentWave(TChartSeries* origin) : origin_(origin), outer_(innermost_)
    {
        innermost_ = this;
        Order();
    }
    ~TDependentWave() { innermost_ = outer_; }
    TDependentWave(const TDependentWave&) = delete;
    TDependentWave& operator=(const TDependentWave&) = delete;

    // The wave that already carries the changes of this series, if any.
    static TDependentWave* Carrying(const TChartSeries* series)
    {
        for (TDependentWave* wave = innermost_; wave; wave = wave->outer_)
            if (series == wave->origin_ || wave->places_.count(series)) return wave;
        return nullptr;
    }

    static void Forget(const TChartSeries* series)
    {
        for (TDependentWave* wave = innermost_; wave; wave = wave->outer_) {
            if (wave->origin_ == series) wave->origin_ = nullptr;
            if (const auto it = wave->places_.find(series); it != wave->places_.end()) {
                wave->order_[it->second] = nullptr;
                wave->places_.erase(it);
            }
            for (std::vector<TNews>& news : wave->news_)
                std::erase_if(news, [series](const TNews& n) { return n.Source == series; });
        }
    }

    void Record(TChartSeries* source, TDependentChange code, int index)
    {
        if (source == origin_) ++originNews_;
        const std::vector<TCustomChartSeries*> dependents = source->GetLinkedSeries();
        for (TCustomChartSeries* linked : dependents) {
            auto* dependent = dynamic_cast<TChartSeries*>(linked);
            if (!dependent || dependent == origin_ || dependent->HasState(csLoading)) continue;
            if (const auto it = places_.find(dependent); it != places_.end()) {
                // News runs forward only: back along a loop it would never end.
                if (source != origin_ && it->second <= places_.at(source)) continue;
                news_[it->second].push_back({source, code, index});
                due_.insert(it->second);
            } else {
                // Linked while the wave runs: told at once.
                dependent->TakeNewsFrom(source, code, index);
            }
        }
    }

    int OriginNews() const { return originNews_; }

    void Run()
    {
        while (!due_.empty()) {
            const std::size_t place = *due_.begin();
            due_.erase(due_.begin());
            std::vector<TNews> news = std::move(news_[place]);
            news_[place].clear();
            if (TChartSeries* dependent = order_[place]) Deliver(*dependent, news);
        }
    }

private:
    struct TNews {
        TChartSeries* Source;
        TDependentChange Code;
        int Index;
    };

    // Depth first from the origin; the reverse of the order in which series are left is an
    // order in which every series comes after each of its sources. Dependents are walked last
    // first, so a tree of them is refilled depth first in the order they were linked.
    void Order()
    {
        struct TStep {
            TChartSeries* Series;
            std::size_t Unwalked;
        };
        std::unordered_set<const TChartSeries*> seen{origin_};
        std::vector<TChartSeries*> left;
        std::vector<TStep> path{{origin_, origin_->GetLinkedSeries().size()}};
        while (!path.empty()) {
            TStep& step = path.back();
            if (step.Unwalked > 0) {
                auto* dependent = dynamic_cast<TChartSeries*>(step.Series->GetLinkedSeries()[--step.Unwalked]);
                if (dependent && !dependent->HasState(csLoading) && seen.insert(dependent).second)
                    path.push_back({dependent, dependent->GetLinkedSeries().size()});
                continue;
            }
            if (step.Series != origin_) left.push_back(step.Series);
            path.pop_back();
        }
        order_.assign(left.rbegin(), left.rend());
        places_.reserve(order_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) places_.emplace(order_[i], i);
        news_.resize(order_.size());
    }

    // One piece of news is taken as it comes (a point copied, a point deleted); several are one
    // recalculation from the source heard last.
    static void Deliver(TChartSeries& dependent, std::vector<TNews>& news)
    {
        std::erase_if(news, [&](const TNews& n) { return !dependent.TakesNews(n.Code); });
        if (news.empty()) return;
        const TNews& last = news.back();
        if (news.size() == 1)
            dependent.TakeNewsFrom(last.Source, last.Code, last.Index);
        else
            dependent.TakeNewsFrom(last.Source, TDependentChange::DataChanged, 0);
    }

    static thread_local TDependentWave* innermost_;
    TChartSeries* origin_;
    TDependentWave* outer_;
    std::vector<TChartSeries*> order_;
    std::unordered_map<const TChartSeries*, std::size_t> places_;
    std::vector<std::vector<TNews>> news_;
    std::set<std::size_t> due_;
    int originNews_ = 0;
};

thread_local TDependentWave* TDependentWave::innermost_ = nullptr;

void TChartSeries::PassOnChange(TDependentChange code, int index)
{
    if (TDependentWave* wave = TDependentWave::Carrying(this)) {
        wave->Record(this, code, index);
        return;
    }
    TDependentWave wave(this);
    wave.Record(this, code, index);
    wave.Run();
}

void TChartSeries::LeaveWaves() { TDependentWave::Forget(this); }

// Dependents read before this series waited for it: its points, refreshed or read, are news
// to them even when the refresh itself sent none.
void TChartSeries::RefreshAfterLoading()
{
    TDependentWave wave(this);
    RefreshFromSources();
    if (wave.OriginNews() == 0 && !GetLinkedSeries().empty()) wave.Record(this, TDependentChange::DataChanged, 0);
    wave.Run();
}

bool TChartSeries::TakesNews(TDependentChange code) const
{
    switch (code) {
    case TDependentChange::Cleared: return SourceReactions & srClear;
    case TDependentChange::Added: return SourceReactions & srAdd;
    case TDependentChange::Deleted: return SourceReactions & srDelete;
    case TDependentChange::DataChanged: return true;
    case TDependentChange::ValueModified: return SourceReactions & srModify;
    }
    return false;
}

void TChartSeries::TakeNewsFrom(TChartSeries* source, TDependentChange code, int index)
{
    // A dependent whose function cannot compute from the new data (a fit of fewer distinct X
    // than terms) stays empty. Its exception is not the source's failure, and the change may be
    // announced from a destructor (a scope guard's resume), which must not throw.
    try {
        ReactToSource(source, code, index);
    } catch (const Exception&) {
        ClearPoints();
    }
}

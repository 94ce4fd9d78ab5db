/*
 * Fills chart series from the records of database datasets. A small data source watches each
 * dataset and asks the chart for a refresh when the dataset opens, changes or scrolls; the refresh
 * timer and RefreshSeriesData ask for one too. A refresh resolves each series' field names once,
 * clears its points, turns records into points or into groups for aggregates, and finally turns
 * the groups into points and sorts. The flag refreshing_ spans the whole run, because moving
 * through the records fires the same notifications that start a refresh.
 */
#include "chart/output/DBChart.h"

#include <QTimer>
#include <cmath>
#include <filesystem>

#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/ChartPublished.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

// ---------------------------------------------------------------- screen cursor

namespace {
TCursor screenCursor = crDefault;
}

TCursor ScreenCursor() { return screenCursor; }

// The cursor is remembered here as well as shown, so that RefillSeries can read the one in force
// and put it back after its hourglass.
void SetScreenCursor(TCursor cursor)
{
    screenCursor = cursor;
    ChartEditorServices().ShowScreenCursor(cursor);
}

// ---------------------------------------------------------------- keywords

void SplitKeyword(const std::string& text, std::string& keyword, std::string& fieldName)
{
    // "#SUM#Amount" gives the keyword "SUM" and the field "Amount". A text without a leading # or
    // without a second one is taken whole as the field name, with an empty keyword.
    keyword.clear();
    fieldName = text;
    if (text.empty() || text[0] != '#') return;
    const std::size_t second = text.find('#', 1);
    if (second == std::string::npos) return;
    keyword = UpperCase(text.substr(1, second - 1));
    fieldName = text.substr(second + 1);
}

namespace {

// Null means only that no name was given; FieldByName returns a reference, so an unknown name is
// never reported as null here.
TField* FieldOrNone(TDataSet* dataSet, const std::string& name)
{
    return name.empty() ? nullptr : &dataSet->FieldByName(name);
}

struct TKeywordEntry {
    const char* Keyword;
    int Value;
};

constexpr TKeywordEntry kDateGroups[] = {
    {"HOUR", int(TDBDateGroup::Hour)},   {"DAY", int(TDBDateGroup::Day)},
    {"WEEK", int(TDBDateGroup::Week)},   {"WEEKDAY", int(TDBDateGroup::WeekDay)},
    {"MONTH", int(TDBDateGroup::Month)}, {"QUARTER", int(TDBDateGroup::Quarter)},
    {"YEAR", int(TDBDateGroup::Year)},
};

constexpr TKeywordEntry kAggregates[] = {
    {"SUM", int(TDBAggregate::Sum)},   {"COUNT", int(TDBAggregate::Count)}, {"HIGH", int(TDBAggregate::High)},
    {"LOW", int(TDBAggregate::Low)},   {"AVG", int(TDBAggregate::Avg)},
};

// An empty or unknown keyword gives 0. The callers cast the result straight to their enum, so 0
// has to stay the value of None there.
template <std::size_t N>
int LookupKeyword(const TKeywordEntry (&table)[N], const std::string& keyword)
{
    for (const TKeywordEntry& entry : table)
        if (keyword == entry.Keyword) return entry.Value;
    return 0;
}

// A missing field counts as 0. Aggregate fields are read through Value() and the others through
// AsFloat().
double NumericValue(const TField* field)
{
    if (!field) return 0;
    if (field->FieldKind() == fkAggregate) return field->Value().FloatValue();
    return field->AsFloat();
}

}  // namespace

// Looks up the fields before the record loop starts, so that ProcessRecord need not search by name
// for a series with a single value field. The result holds bare pointers to the series, its value
// list and the fields, and so is good for one refresh only.
TDBChartSeries PrepareDBChartSeries(TChartSeries* series, TDataSet* dataSet)
{
    TDBChartSeries item;
    item.Series = series;
    item.DataSet = dataSet;
    item.YMandatory = series->YMandatory();
    item.ValueList = series->MandatoryList();
    const std::string& valueSource = item.ValueList->ValueSource();
    item.ValueFieldCount = CountListItems(valueSource);

    // The label source carries either a sort order or a date group, never both: "#MONTH#OrderDate"
    // groups by month on OrderDate, while "#SORTASC#Name" only sets the sort order.
    std::string keyword, name;
    SplitKeyword(series->XLabelsSource(), keyword, name);
    item.LabelField = FieldOrNone(dataSet, name);
    if (keyword == "SORTASC") item.LabelSort = TDBLabelSort::Ascending;
    else if (keyword == "SORTDES") item.LabelSort = TDBLabelSort::Descending;
    else item.DateGroup = TDBDateGroup(LookupKeyword(kDateGroups, keyword));

    item.ColorField = FieldOrNone(dataSet, series->ColorSource());

    // Just the first entry of the value source is searched for an aggregate keyword; it then
    // applies to the whole series.
    SplitKeyword(ListItemOf(valueSource, 1), keyword, name);
    item.ValueField = FieldOrNone(dataSet, name);
    item.Aggregate = TDBAggregate(LookupKeyword(kAggregates, keyword));
    const TChartValueLists& lists = series->ValueLists();
    // ListFields runs parallel to the series' value lists, so both are read with the same index.
    // The place of the mandatory list stays null, and with a keyword before the value field every
    // place does.
    item.ListFields.assign(static_cast<std::size_t>(lists.Count()), nullptr);
    if (keyword.empty())
        for (int i = 0; i < lists.Count(); ++i)
            if (lists[i] != item.ValueList) item.ListFields[std::size_t(i)] = FieldOrNone(dataSet, lists[i]->ValueSource());
    return item;
}

// ---------------------------------------------------------------- date groups

void IsoWeekOf(double dateTime, int& week, int& year)
{
    // An ISO week belongs to the year its Thursday falls in. For Friday 1 January 2021, a is 4 and
    // the Thursday is 31 December 2020; that is 365 days after 1 January 2020, and 365 / 7 + 1
    // gives week 53 of 2020.
    const double day = std::floor(dateTime);
    const int a = (DayOfWeek(day) + 5) % 7;  // Monday 0 .. Sunday 6
    const double thursday = day - a + 3;
    int month = 0, dayOfMonth = 0;
    DecodeDate(thursday, year, month, dayOfMonth);
    week = static_cast<int>(std::trunc(thursday - EncodeDate(year, 1, 1))) / 7 + 1;
}

// Gives the label and the X position of the group a date falls in. AddToSeries merges aggregate
// records by the label alone, so two dates share a group exactly when their labels are equal. For
// None it returns false and leaves label and x as they were.
bool DateGroupLabel(TDBDateGroup group, double d, std::string& label, double& x)
{
    if (group == TDBDateGroup::None) return false;
    const double day = std::floor(d);
    int year = 0, month = 0, dayOfMonth = 0;
    DecodeDate(day, year, month, dayOfMonth);
    switch (group) {
    case TDBDateGroup::Hour: {
        int hour = 0, minute = 0, second = 0, msec = 0;
        DecodeTime(d, hour, minute, second, msec);
        // The whole date stays in label and X, so hours of different days never merge.
        x = day + hour / 24.0;
        label = FormatDateTime("dd/mmm/yyyy hh:nn", x);
        break;
    }
    case TDBDateGroup::Day:
        x = day;
        label = FormatDateTime("dd/mmm/yyyy", day);
        break;
    case TDBDateGroup::Week: {
        int week = 0, isoYear = 0;
        IsoWeekOf(day, week, isoYear);
        label = IntToStr(week) + "/" + IntToStr(isoYear);
        // 4 January is always in ISO week 1, so adding whole weeks lands somewhere in the wanted
        // week. For 53/2020 that is Saturday 2 January 2021, which the next line moves back to
        // Thursday 31 December 2020.
        x = EncodeDate(isoYear, 1, 4) + (week - 1) * 7.0;
        x = x - (DayOfWeek(x) + 5) % 7 + 3;  // the Thursday of that week
        break;
    }
    case TDBDateGroup::WeekDay: {
        // DayOfWeek counts from Sunday as 1, while X runs from Monday 1 to Sunday 7. The label has
        // no date in it, so the Mondays of different weeks fall into one group.
        const int dow = DayOfWeek(day);
        label = FormatSettings().ShortDayNames[std::size_t(dow - 1)];
        x = dow == 1 ? 7 : dow - 1;
        break;
    }
    case TDBDateGroup::Month:
        label = FormatDateTime("mm/yy", EncodeDate(year, month, 1));
        // The point sits in the middle of the month rather than at its start.
        x = EncodeDate(year, month, 15);
        break;
    case TDBDateGroup::Quarter: {
        // August gives (8 - 1) / 3 + 1 = 3, and X becomes the first day of month 3 * 2 + 2 = 8,
        // the middle month of that quarter.
        const int quarter = (month - 1) / 3 + 1;
        label = IntToStr(quarter) + "/" + IntToStr(year);
        x = EncodeDate(year, 3 * (quarter - 1) + 2, 1);
        break;
    }
    case TDBDateGroup::Year:
        label = FormatDateTime("yyyy", EncodeDate(year, 1, 1));
        x = EncodeDate(year, 6, 15);
        break;
    case TDBDateGroup::None: break;
    }
    return true;
}

// ---------------------------------------------------------------- records to points

void ProcessRecord(TDBChartSeries& item, bool currentRecordMode)
{
    // With one value field a record makes one call to AddToSeries; with several it makes one call
    // per field. currentRecordMode matters only for the label of a single-field series.
    std::string label;
    double x = 0, y = 0;
    if (item.DateGroup == TDBDateGroup::None) {
        if (item.LabelField) label = item.LabelField->DisplayText();
    } else if (item.LabelField) {
        // A record without a date belongs to no group.
        if (item.LabelField->IsNull()) return;
        DateGroupLabel(item.DateGroup, item.LabelField->AsFloat(), label, x);
    }

    // clNone marks a null point, and AddToSeries also uses it to keep a value out of an aggregate.
    // Without an aggregate, a colour field decides the colour alone, even when the value is null.
    TColor color = clDefault;
    if (item.Aggregate == TDBAggregate::None) {
        if (item.ColorField) color = static_cast<TColor>(item.ColorField->AsInteger());
        else if (item.ValueFieldCount == 1 && item.ValueField && item.ValueField->IsNull()) color = clNone;
    } else if (item.ValueField && item.ValueField->IsNull()) {
        color = clNone;  // aggregates leave nulls out
    }

    TChartSeries* series = item.Series;
    TChartValueList* other = series->SecondaryList();
    if (item.ValueFieldCount == 1) {
        // A lone record without a label field has nothing to tell its point apart, so the point
        // takes the value source's text.
        if (currentRecordMode && !item.LabelField) label = item.ValueList->ValueSource();
        // A field bound to the secondary list replaces the X of the date group. Aggregated series
        // have no such field, so their groups keep the position DateGroupLabel gave.
        const int otherIndex = series->ValueLists().IndexOf(other);
        if (TField* otherField = otherIndex >= 0 ? item.ListFields[std::size_t(otherIndex)] : nullptr) x = otherField->AsFloat();
        y = NumericValue(item.ValueField);
        AddToSeries(item, label, x, y, color);
        return;
    }
    const std::string& names = item.ValueList->ValueSource();
    // Without a label source each point is named after its field, so one record reads as a row of
    // named values.
    const bool labelFromName = series->XLabelsSource().empty();
    for (int i = 1; i <= item.ValueFieldCount; ++i) {
        const std::string name = ListItemOf(names, i);
        if (labelFromName) label = name;
        // An empty place in the list still yields a point with value 0, so each record contributes
        // the same number of points.
        if (name.empty()) {
            y = 0;
            color = clDefault;
        } else {
            const TField& field = item.DataSet->FieldByName(name);
            y = NumericValue(&field);
            color = field.IsNull() ? clNone : clDefault;
        }
        // Points are numbered on across records when they are added directly: with three fields
        // the first record gets 0, 1, 2 and the second 3, 4, 5. With a date group the fields of a
        // record share the group's X.
        if (item.DateGroup == TDBDateGroup::None) x = series->PointCount();
        AddToSeries(item, label, x, y, color);
    }
}

namespace {

// The first value seeds the group instead of being compared with 0, so High over -5 and -3 gives
// -3. Avg only sums here; PostProcessSeries divides by Count.
void Accumulate(TDBAggregate aggregate, TDBChartGroup& group, double y)
{
    if (group.Count == 0) {
        group.Value = aggregate == TDBAggregate::Count ? 1 : y;
        group.Count = 1;
        return;
    }
    ++group.Count;
    switch (aggregate) {
    case TDBAggregate::Sum:
    case TDBAggregate::Avg: group.Value += y; break;
    case TDBAggregate::Count: group.Value += 1; break;
    case TDBAggregate::High: if (y > group.Value) group.Value = y; break;
    case TDBAggregate::Low: if (y < group.Value) group.Value = y; break;
    case TDBAggregate::None: break;
    }
}

}  // namespace

// Either adds a point at once or, for an aggregate, folds the value into the group of its label.
// Here y is the value of the mandatory list and x that of the other one, whichever axis they
// belong to.
void AddToSeries(TDBChartSeries& item, const std::string& label, double x, double y, TColor color)
{
    TChartSeries* series = item.Series;
    if (item.Aggregate != TDBAggregate::None) {
        // Groups collect here and become points in the post-processing.
        auto [found, isNew] = item.GroupIndex.try_emplace(label, static_cast<int>(item.Groups.size()));
        // The group is made even when the value is null, so a label with nothing but nulls still
        // shows up, as a null point with Count 0. Groups keep the order of first appearance and
        // the X of their first record.
        if (isNew) item.Groups.push_back({label, x, 0, 0});
        if (color != clNone) Accumulate(item.Aggregate, item.Groups[std::size_t(found->second)], y);
        return;
    }
    const TChartValueLists& lists = series->ValueLists();
    // The lists beyond the first two get their values before the point is added. A list without a
    // field is set to 0, so nothing is carried over from the previous record.
    for (int i = 2; i < lists.Count(); ++i) {
        TField* field = item.ListFields[std::size_t(i)];
        lists[i]->PendingValue = field ? field->AsFloat() : 0;
    }
    TChartValueList* other = series->SecondaryList();
    // With no source for the other axis, no date group and at most one value field there is no
    // position to use, so the point's index serves. In the other cases x was worked out by
    // ProcessRecord and is passed on.
    if (other->ValueSource().empty() && item.DateGroup == TDBDateGroup::None && item.ValueFieldCount <= 1) {
        if (item.YMandatory) series->AddYWithIndexX(y, label, color);
        else series->AddXWithIndexY(y, label, color);
    } else if (item.YMandatory) {
        series->AddPointXY(x, y, label, color);
    } else {
        // When X is the mandatory list the two values trade places, as AddPointXY takes X first.
        series->AddPointXY(y, x, label, color);
    }
}

// Turns the collected groups into points; a series without an aggregate got its points during the
// loop and is left as it is. It runs after the last record, since an average or a maximum is not
// final before that.
void PostProcessSeries(TDBChartSeries& item)
{
    if (item.Aggregate == TDBAggregate::None) return;
    TChartSeries* series = item.Series;
    for (TDBChartGroup& group : item.Groups) {
        const bool isNull = group.Count == 0;
        double value = group.Value;
        // An average of 10 and 20 was collected as 30 with Count 2 and becomes 15. A group without
        // values skips the division, which would be by zero.
        if (item.Aggregate == TDBAggregate::Avg && !isNull) value /= group.Count;
        const TColor color = isNull ? clNone : clDefault;
        if (item.DateGroup == TDBDateGroup::None) {
            if (item.YMandatory) series->AddYWithIndexX(value, group.Label, color);
            else series->AddXWithIndexY(value, group.Label, color);
        } else if (item.YMandatory) {
            series->AddPointXY(group.X, value, group.Label, color);
        } else {
            series->AddPointXY(value, group.X, group.Label, color);
        }
    }
    // Emptied so that running this again for the same item adds no points twice.
    item.Groups.clear();
    item.GroupIndex.clear();
    if (item.LabelSort != TDBLabelSort::None)
        series->SortPointsByLabel(item.LabelSort == TDBLabelSort::Ascending ? 1 : 2);
}

// ---------------------------------------------------------------- the chart's data sources

TDBChartDataSource::TDBChartDataSource(TCustomDBChart* chart, TDataSet* dataSet, bool hookDataChange) : FDBChart(chart)
{
    // The dataset is set before the handlers are, so attaching does not itself start a refresh.
    // FWasActive takes the present state, so a dataset that is already open is not mistaken for
    // one just opened.
    SetDataSet(dataSet);
    FWasActive = dataSet->Active();
    OnStateChange = [this](TDataSource&) { StateChanged(); };
    OnUpdateData = [this](TDataSource&) { UpdateData(); };
    if (hookDataChange) HookDataChange();
}

TDBChartDataSource::~TDBChartDataSource()
{
    // The handlers capture this object, so they are dropped before the base class is torn down and
    // could still notify.
    OnStateChange = nullptr;
    OnUpdateData = nullptr;
    OnDataChange = nullptr;
}

// Wanted only for series that follow the current record, since scrolling changes nothing for the
// ones showing all records. A second call does nothing.
void TDBChartDataSource::HookDataChange()
{
    if (dataChangeHooked_) return;
    dataChangeHooked_ = true;
    OnDataChange = [this](TDataSource&, TField*) {
        // The record loop scrolls the dataset itself; without the Refreshing test each step would
        // ask for another refresh.
        if (!FDBChart->Refreshing() && FDBChart->AutoRefresh()) FDBChart->RefreshCurrentRecordSeries(DataSet());
    };
}

// Browse state is reached on opening but also after an edit ends. FWasActive tells the two apart:
// a cancelled edit finds it true and refreshes nothing, while opening finds it false and fills the
// series.
void TDBChartDataSource::StateChanged()
{
    TDataSet* dataSet = DataSet();
    if (!dataSet) return;
    if (dataSet->State() == dsInactive) {
        FWasActive = false;
        FDBChart->ClearDataSetSeries(dataSet);
    } else if (dataSet->State() == dsBrowse && !FWasActive) {
        FDBChart->AutoRefreshDataSet(dataSet, nullptr);
        FWasActive = true;
    }
}

void TDBChartDataSource::UpdateData()
{
    TDataSet* dataSet = DataSet();
    if (!dataSet) return;
    // While a record is being edited the new values are not in the dataset yet, so clearing
    // FWasActive leaves the refresh to StateChanged, once the dataset is back in browse state.
    if (dataSet->State() == dsBrowse) FDBChart->AutoRefreshDataSet(dataSet, nullptr);
    else FWasActive = false;
}

// ---------------------------------------------------------------- the chart

TCustomDBChart::TCustomDBChart(TComponent* owner) : TCustomChart(owner) {}

TCustomDBChart::~TCustomDBChart()
{
    // The timer goes first so that no tick can reach the data sources, and these go while the
    // chart they point to is still whole.
    timer_.reset();
    dataSources_.clear();
}

// A series is bound either straight to a dataset or through a data source. Null comes back for no
// series, for any other kind of source and for a data source with no dataset.
TDataSet* TCustomDBChart::BoundDataSet(const TCustomChartSeries* series)
{
    TComponent* source = series ? series->GetDataSource() : nullptr;
    if (auto* direct = dynamic_cast<TDataSetComponent*>(source)) return direct->DataSet();
    if (auto* through = dynamic_cast<TDataSourceComponent*>(source))
        return through->DataSource() ? through->DataSource()->DataSet() : nullptr;
    return nullptr;
}

// The kind of binding picks the mode: a dataset component means a point for every record, a data
// source means the current record only. The series must not be null.
bool TCustomDBChart::BoundToAllRecords(const TCustomChartSeries* series)
{
    return dynamic_cast<TDataSetComponent*>(series->GetDataSource()) != nullptr;
}

int TCustomDBChart::IndexOfDataSet(const TDataSet* dataSet) const
{
    for (std::size_t i = 0; i < dataSources_.size(); ++i)
        if (dataSources_[i]->DataSet() == dataSet) return static_cast<int>(i);
    return -1;
}

void TCustomDBChart::SetRefreshInterval(int value)
{
    // The interval is in seconds and 0 turns the timer off. A value out of range throws before
    // anything is stored, so the old interval goes on.
    if (value < 0 || value > 60) throw DBChartException("Refresh Interval must be between 0 and 60");
    refreshInterval_ = value;
    RestartRefreshTimer();
}

void TCustomDBChart::RestartRefreshTimer()
{
    if (timer_) timer_->stop();
    // The timer was stopped above, so an interval of 0 leaves it silent. In the designer it is
    // never started.
    if (refreshInterval_ <= 0 || HasState(csDesigning)) return;
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { RefreshTimerTick(); });
    }
    timer_->setInterval(refreshInterval_ * 1000);
    timer_->start();
}

void TCustomDBChart::RefreshTimerTick()
{
    // Stopped while the datasets are read, so a refresh that takes longer than the interval is not
    // followed at once by another tick.
    if (timer_) timer_->stop();
    // The timer keeps running after a failure; the failure is told once until a refresh works.
    TScopeGuard restart([this] {
        // The interval is tested again because a handler run during the refresh may have set it to
        // 0.
        if (timer_ && refreshInterval_ > 0) timer_->start();
    });
    try {
        // Going by index keeps the loop valid if a handler adds a data source meanwhile, which
        // could invalidate an iterator.
        for (std::size_t i = 0; i < dataSources_.size(); ++i) {
            TDataSet* dataSet = dataSources_[i]->DataSet();
            if (!dataSet || !dataSet->Active()) continue;
            dataSet->Refresh();
            AutoRefreshDataSet(dataSet, nullptr);
        }
    } catch (...) {
        if (timerFailureReported_) return;
        timerFailureReported_ = true;
        throw;
    }
    timerFailureReported_ = false;
}

// Keeps one watcher per dataset however many series use it, so that a change in the dataset
// refills them once.
void TCustomDBChart::CheckDataSource(TDataSet* dataSet, bool hookDataChange)
{
    const int index = IndexOfDataSet(dataSet);
    if (index >= 0) {
        // A series through a data source may come after one bound directly: it needs the scrolls too.
        if (hookDataChange) dataSources_[std::size_t(index)]->HookDataChange();
        return;
    }
    dataSources_.push_back(std::make_unique<TDBChartDataSource>(this, dataSet, hookDataChange));
}

// Called when a dataset closes. Series following the current record keep their points, and so do
// all series while AutoRefresh is off.
void TCustomDBChart::ClearDataSetSeries(TDataSet* dataSet)
{
    if (!autoRefresh_) return;
    for (int i = 0; i < SeriesList().Count(); ++i) {
        TCustomChartSeries* series = GetSeries(i);
        if (BoundToAllRecords(series) && BoundDataSet(series) == dataSet) series->ClearPoints();
    }
}

void TCustomDBChart::RefreshSeriesData(TCustomChartSeries* series)
{
    if (!series || series->HasState(csLoading)) return;
    // Checked before any work, so a series of another chart is never filled or watched from here.
    if (series->ParentChart() != this) throw ChartException(DuvMsgSeriesParentNotSelf);
    TDataSet* dataSet = BoundDataSet(series);
    if (!dataSet) {
        TCustomChart::RefreshSeriesData(series);
        return;
    }
    // The points stay until a refill really runs (a closed dataset or AutoRefresh off keep them).
    CheckDataSource(dataSet, !BoundToAllRecords(series));
    // The watcher is in place before this call, so a series whose dataset is still closed gets its
    // points when the dataset opens.
    AutoRefreshDataSet(dataSet, dynamic_cast<TChartSeries*>(series));
}

bool TCustomDBChart::IsValidDataSource(TCustomChartSeries* series, TComponent* component)
{
    // Dataset and data source components are accepted unless the OnValidDataSource handler refuses
    // them; other components are left to the base chart.
    if (!dynamic_cast<TDataSetComponent*>(component) && !dynamic_cast<TDataSourceComponent*>(component))
        return TCustomChart::IsValidDataSource(series, component);
    bool valid = true;
    if (OnValidDataSource) OnValidDataSource(this, series, component, valid);
    return valid;
}

void TCustomDBChart::RemovedDataSource(TCustomChartSeries* series, TComponent* component)
{
    TCustomChart::RemovedDataSource(series, component);
    TDataSet* dataSet = nullptr;
    if (auto* direct = dynamic_cast<TDataSetComponent*>(component)) dataSet = direct->DataSet();
    else if (auto* through = dynamic_cast<TDataSourceComponent*>(component))
        dataSet = through->DataSource() ? through->DataSource()->DataSet() : nullptr;
    else return;
    // Other series may still be bound to the same dataset.
    for (int i = 0; i < SeriesList().Count(); ++i) {
        TCustomChartSeries* other = GetSeries(i);
        // The series losing its source is passed over, as it may still point to the component
        // being removed.
        if (other != series && BoundDataSet(other) == dataSet) return;
    }
    std::erase_if(dataSources_, [dataSet](const auto& source) { return source->DataSet() == dataSet || !source->DataSet(); });
}

void TCustomDBChart::EnumDataSetFields(TCustomChartSeries* series, const std::function<void(const std::string&)>& proc)
{
    TDataSet* dataSet = BoundDataSet(series);
    if (!dataSet) return;
    // A dataset that has not been opened may have no fields yet, so the names come from its field
    // definitions, brought up to date first.
    if (dataSet->FieldCount() == 0) {
        dataSet->FieldDefs().Update();
        for (int i = 0; i < dataSet->FieldDefs().Count(); ++i) proc(dataSet->FieldDefs().Items(i).Name);
        return;
    }
    for (int i = 0; i < dataSet->FieldCount(); ++i) proc(dataSet->Fields().Fields(i).FieldName());
}

// The gate for refreshes that nobody asked for directly; RefreshDataSet itself does not look at
// AutoRefresh.
void TCustomDBChart::AutoRefreshDataSet(TDataSet* dataSet, TChartSeries* series)
{
    if (autoRefresh_) RefreshDataSet(dataSet, series);
}

// Refills one series, or with a null series every one bound to the dataset that names a value
// source. It does nothing for a closed dataset or while another refresh is running.
void TCustomDBChart::RefreshDataSet(TDataSet* dataSet, TChartSeries* series)
{
    if (refreshing_ || !dataSet || !dataSet->Active()) return;
    refreshing_ = true;
    // The flag is reset on leaving by an exception too; left set, it would block every later
    // refresh.
    TScopeGuard done([this] { refreshing_ = false; });
    // Each series by its own binding: all records, or the current one.
    std::vector<TDBChartSeries> all, current;
    auto prepare = [&](TChartSeries* s) {
        (BoundToAllRecords(s) ? all : current).push_back(PrepareDBChartSeries(s, dataSet));
    };
    if (series) {
        prepare(series);
    } else {
        for (int i = 0; i < SeriesList().Count(); ++i) {
            auto* s = dynamic_cast<TChartSeries*>(GetSeries(i));
            if (s && BoundDataSet(s) == dataSet && !s->MandatoryList()->ValueSource().empty()) prepare(s);
        }
    }
    RefillSeries(dataSet, all, current);
}

// Run on a scroll. The list for all records stays empty, so RefillSeries skips the record loop and
// the dataset's position is not touched.
void TCustomDBChart::RefreshCurrentRecordSeries(TDataSet* dataSet)
{
    if (refreshing_ || !dataSet || !dataSet->Active()) return;
    refreshing_ = true;
    TScopeGuard done([this] { refreshing_ = false; });
    std::vector<TDBChartSeries> all, current;
    for (int i = 0; i < SeriesList().Count(); ++i) {
        auto* s = dynamic_cast<TChartSeries*>(GetSeries(i));
        if (s && !BoundToAllRecords(s) && BoundDataSet(s) == dataSet && !s->MandatoryList()->ValueSource().empty())
            current.push_back(PrepareDBChartSeries(s, dataSet));
    }
    RefillSeries(dataSet, all, current);
}

void TCustomDBChart::RefillSeries(TDataSet* dataSet, std::vector<TDBChartSeries>& all, std::vector<TDBChartSeries>& current)
{
    // Leaves before touching cursor or repainting, so a scroll that concerns no series costs
    // nothing visible.
    if (all.empty() && current.empty()) return;
    const TCursor oldCursor = ScreenCursor();
    if (showGlassCursor_) SetScreenCursor(crHourGlass);
    const bool oldAutoRepaint = AutoRepaint;
    // Repainting is held back while points come in one by one; the guard restores the setting and
    // asks for a single repaint at the end.
    AutoRepaint = false;
    TScopeGuard restore([&] {
        AutoRepaint = oldAutoRepaint;
        Invalidate();
        if (showGlassCursor_) SetScreenCursor(oldCursor);
    });
    // What was read is sorted and told to the dependents, also when the loop failed.
    auto finish = [](std::vector<TDBChartSeries>& list) {
        for (TDBChartSeries& item : list) {
            PostProcessSeries(item);
            item.Series->SortByOrder();
            item.Series->NotifyDataChanged();
        }
    };
    for (TDBChartSeries& item : all) item.Series->ClearPoints();
    for (TDBChartSeries& item : current) item.Series->ClearPoints();
    {
        // The inner block ends the all-records series before the current record is read. By then
        // RunRecordLoop has put the dataset back on its record, which is the one the second part
        // needs.
        TScopeGuard finishAll([&] { finish(all); });
        RunRecordLoop(dataSet, all);
    }
    if (current.empty()) return;
    TScopeGuard finishCurrent([&] { finish(current); });
    try {
        // The handler is called once here, for the one record used. Raising EAbort in it leaves
        // the series following the current record empty, without an error.
        if (OnProcessRecord) OnProcessRecord(this, dataSet);
        for (TDBChartSeries& item : current) ProcessRecord(item, true);
    } catch (const EAbort&) {
    }
}

void TCustomDBChart::RunRecordLoop(TDataSet* dataSet, std::vector<TDBChartSeries>& list)
{
    if (list.empty()) return;
    // Keeps controls bound to the dataset from following every step of the loop. The guards unwind
    // in reverse, so they wake up only after the dataset is back on its old record.
    dataSet->DisableControls();
    TScopeGuard enable([dataSet] { dataSet->EnableControls(); });
    const TBookmark bookmark = dataSet->GetBookmark();
    TScopeGuard back([dataSet, bookmark] {
        // Frees the bookmark even when going back to it fails.
        TScopeGuard free([dataSet, bookmark] { dataSet->FreeBookmark(bookmark); });
        if (dataSet->BookmarkValid(bookmark)) dataSet->GotoBookmark(bookmark);
    });
    // An EAbort from the handler ends the reading quietly and the points read so far stay. Other
    // exceptions pass on to the caller, after the guards have put the dataset back.
    try {
        dataSet->First();
        while (!dataSet->Eof()) {
            if (OnProcessRecord) OnProcessRecord(this, dataSet);
            for (TDBChartSeries& item : list) ProcessRecord(item, false);
            dataSet->Next();
        }
    } catch (const EAbort&) {
    }
}

// ---------------------------------------------------------------- published form

void TDBChart::DeclareProperties(TPropertyDeclarer<TDBChart>& p)
{
    TChart::DeclarePublished(p);
    using C = TCustomDBChart;
    p.Boolean("AutoRefresh", &C::AutoRefresh, &C::SetAutoRefresh).Default(true);
    p.Integer("RefreshInterval", &C::RefreshInterval, &C::SetRefreshInterval).Default(0);
    p.Boolean("ShowGlassCursor", &C::ShowGlassCursor, &C::SetShowGlassCursor).Default(true);
    p.Event("OnProcessRecord", &C::OnProcessRecord);
    p.Event("OnValidDataSource", &C::OnValidDataSource);
}

// ---------------------------------------------------------------- editor kinds

bool TDBChartDataSetKind::AcceptsChart(const TCustomAxisPanel* chart) const
{
    // Other charts are turned down because the refreshing of series from datasets is done by
    // TCustomDBChart.
    return dynamic_cast<const TCustomDBChart*>(chart) != nullptr;
}

std::string TDBChartDataSetKind::GetDescription() const { return DuvMsgDataset; }

// Together with the single-record kind this mirrors the two bindings BoundDataSet knows, so a
// series belongs to at most one of them as long as no component is of both types.
bool TDBChartDataSetKind::IsSourceOf(const TCustomChartSeries* series) const
{
    return series && dynamic_cast<TDataSetComponent*>(series->GetDataSource()) != nullptr;
}

std::string TDBChartSingleRecordKind::GetDescription() const { return DuvMsgSingleRecord; }

bool TDBChartSingleRecordKind::IsSourceOf(const TCustomChartSeries* series) const
{
    return series && dynamic_cast<TDataSourceComponent*>(series->GetDataSource()) != nullptr;
}

// A table shows its file name without folders, "data/orders.db" as "orders.db". A query shows its
// SQL on one line, with blank lines dropped and the rest trimmed and joined by single spaces. Any
// other dataset shows its class name.
std::string DataSetCaption(TDataSet& dataSet)
{
    if (const auto* table = dynamic_cast<const TTable*>(&dataSet))
        return std::filesystem::path(table->TableName()).filename().string();
    if (auto* query = dynamic_cast<TQuery*>(&dataSet)) {
        std::string text;
        for (int i = 0; i < query->SQL().Count(); ++i) {
            const std::string line = Trim(query->SQL()[i]);
            if (line.empty()) continue;
            if (!text.empty()) text += ' ';
            text += line;
        }
        return text;
    }
    return dataSet.ClassName();
}

// The class is registered for streaming so that a stored form can create the chart by name; the
// two source kinds join the shared list of series sources.
void DBChartInitialization()
{
    RegisterClassForStreaming(TDBChart::StaticClass());
    SeriesSourceClasses().push_back(&TDBChartDataSetKind::StaticClass());
    SeriesSourceClasses().push_back(&TDBChartSingleRecordKind::StaticClass());
}

void DBChartFinalization()
{
    // Removed by value, so it does not matter what other modules added to the list in between.
    std::erase(SeriesSourceClasses(), &TDBChartDataSetKind::StaticClass());
    std::erase(SeriesSourceClasses(), &TDBChartSingleRecordKind::StaticClass());
}

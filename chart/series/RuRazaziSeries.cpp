/*
 * Stores a series' points as parallel value lists plus optional colours, labels and visuals, and
 * keeps them aligned by index. Single points go through AddPointXY and InsertPoint, batches
 * through AddArrays, copied ones through CopyPointFromSeries. Each insert, delete and swap raises
 * listsInFlux_ while the lists differ, and tells dependents once they agree again. Dependent
 * series answer in ReactToSource by repeating the change or refilling. The rest handles property
 * declarations, the split between palette and explicit colour, and joining or leaving a chart.
 */
#include "chart/series/RuRazaziSeries.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>
#include <utility>

#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziFunction.h"
#include "chart/engine/DuvProcs.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ScopeGuard.h"

namespace {

// Fills the "%d" places of the message from left to right, the index first and then the last valid
// index. Each search starts again from the front, which works because the earlier "%d" is gone by
// then. A message with fewer places simply takes fewer numbers.
std::string DeleteOutOfBoundsText(int index, int last)
{
    std::string text = DuvMsgSeriesDelete;
    for (int value : {index, last}) {
        const std::size_t at = text.find("%d");
        if (at == std::string::npos) break;
        text.replace(at, 2, std::to_string(value));
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------- construction

TChartSeries::TChartSeries(TComponent* owner)
    : TCustomChartSeries(owner),
      xValues_(new TChartValueList(this, DuvMsgValuesX)),
      yValues_(new TChartValueList(this, DuvMsgValuesY)),
      valueFormat_(DuvMsgDefValueFormat),
      percentFormat_(DuvMsgDefPercentFormat)
{
    // With an order set, AddArrays has to check a batch against the X values before it may append,
    // and InsertPoint must use the index that AddPending returns.
    xValues_->SetOrder(loAscending);
}

// The order matters: the function goes first, then the links to sources, then the links from
// dependents, and only then the points. By the time ClearPoints runs, function_ is null, so it has
// no function left to reset.
TChartSeries::~TChartSeries()
{
    Destroying();
    LeaveWaves();
    // Both pointers between series and function are cut before the function is freed, so neither
    // side can reach the other while it is being torn down.
    if (TDuvFunction* function = function_) {
        function_ = nullptr;
        RemoveFreeNotification(function);
        function->outputSeries_ = nullptr;
        FreeComponent(function);
    }
    UnlinkFromSources();
    if (dataSources_) {
        // Sources the series owns go with it; the others only stop feeding it.
        for (TComponent* source : dataSources_->Components())
            if (source->Owner() == this) FreeComponent(source);
        dataSources_.reset();
    }
    // Works on a copy of the list, since unlinking a dependent may change the one GetLinkedSeries
    // reads from.
    const std::vector<TCustomChartSeries*> dependents = GetLinkedSeries();
    for (TCustomChartSeries* dependent : dependents)
        if (auto* series = dynamic_cast<TChartSeries*>(dependent)) RemoveSourceFrom(series, this);
    ClearPoints();
    visuals_.reset();
    selected_.reset();
}

// Names, defaults and Stored conditions together decide what a saved series contains. AssignFormat
// in the samples code copies ValueFormat, PercentFormat, Cursor and Depth by these very strings,
// so a renamed property must be renamed there too.
void TChartSeries::DeclareProperties(TPropertyDeclarer<TChartSeries>& p)
{
    p.Color("SeriesColor", &TChartSeries::SeriesColor, &TChartSeries::SetSeriesColor)
        .Stored(&TChartSeries::HasExplicitColor);
    // The default is not a constant: InitColorEachPoint can set it for a series type, so the value
    // counts as default relative to that.
    p.Boolean("ColorEachPoint", &TChartSeries::ColorEachPoint, &TChartSeries::SetColorEachPoint)
        .DefaultFrom(&TChartSeries::DefaultColorEachPoint);
    p.String("ColorSource", &TChartSeries::ColorSource, &TChartSeries::SetColorSource).Default(std::string());
    p.Integer("Cursor", [](const TChartSeries& s) { return static_cast<int>(s.Cursor()); },
              [](TChartSeries& s, int value) { s.SetCursor(static_cast<TCursor>(value)); })
        .Default(0);
    p.Integer("Depth", [](const TChartSeries& s) { return s.Depth; }, &TChartSeries::SetDepth).Default(-1);
    p.Enum("HorizAxis", &TChartSeries::HorizAxis, &TChartSeries::SetHorizAxis).Default(aBottomAxis);
    p.Enum("VertAxis", &TChartSeries::VertAxis, &TChartSeries::SetVertAxis).Default(aLeftAxis);
    // Stored as a single component only when there is exactly one source; a series with none or
    // several does not write this property.
    p.Component("DataSource", [](const TChartSeries& s) { return s.DataSource(); }, &TChartSeries::SetDataSource)
        .Stored([](const TChartSeries& s) { return s.DataSourceCount() == 1; });
    p.String("PercentFormat", &TChartSeries::PercentFormat, &TChartSeries::SetPercentFormat)
        .Stored([](const TChartSeries& s) { return s.PercentFormat() != DuvMsgDefPercentFormat; });
    p.String("ValueFormat", &TChartSeries::ValueFormat, &TChartSeries::SetValueFormat)
        .Stored([](const TChartSeries& s) { return s.ValueFormat() != DuvMsgDefValueFormat; });
    p.String("XLabelsSource", &TChartSeries::XLabelsSource, &TChartSeries::SetXLabelsSource).Default(std::string());
    p.Integer("Transparency", &TChartSeries::Transparency, &TChartSeries::SetTransparency).Default(0);
    p.Object("Marks", &TChartSeries::GetMarks, &TChartSeries::SetMarks);
    p.Object("XValues", &TChartSeries::XValues, &TChartSeries::SetXValues);
    p.Object("YValues", &TChartSeries::YValues, &TChartSeries::SetYValues);
    p.Event("OnAfterAdd", &TChartSeries::OnAfterAdd);
    p.Event("OnBeforeAdd", &TChartSeries::OnBeforeAdd);
    p.Event("OnClearValues", &TChartSeries::OnClearValues);
    p.Event("OnGetMarkText", &TChartSeries::OnGetMarkText);
    p.Event("OnMouseEnter", &TChartSeries::OnMouseEnter);
    p.Event("OnMouseLeave", &TChartSeries::OnMouseLeave);
}

void TChartSeries::AssignValueList(TChartValueList* target, const TChartValueList* source)
{
    // A null on either side leaves the target as it was and asks for no repaint.
    if (!target || !source) return;
    target->Assign(source);
    RequestRepaint();
}

// ---------------------------------------------------------------- adding points

int TChartSeries::AddPointXY(double x, double y, const std::string& label, TColor color)
{
    // The pending values are set before OnBeforeAdd so that the handler can read the point about
    // to be added. A handler returning false stops the point, and the caller gets -1 instead of an
    // index.
    xValues_->PendingValue = x;
    yValues_->PendingValue = y;
    if (OnBeforeAdd && !OnBeforeAdd(this)) return -1;
    const int index = InsertPoint(x, y, label, color);
    // While updates are suspended neither OnAfterAdd nor the dependents hear of the single point.
    if (SuspendCount == 0) PointAdded(this, index);
    return index;
}

// Stores a point without asking OnBeforeAdd or telling anyone. X goes in first because its list
// chooses the position; Y and the further lists are then inserted at that same index, the further
// ones from their PendingValue.
int TChartSeries::InsertPoint(double x, double y, const std::string& label, TColor color)
{
    // Once any label exists, a point without one still has to insert an empty label, or the labels
    // after it would belong to the wrong points.
    const bool labelled = !label.empty() || Labels().Count() > 0;
    // The label's copy too is made before any list takes the point.
    std::string text = labelled ? label : std::string();
    int index;
    {
        ++listsInFlux_;
        TScopeGuard settle([this] { --listsInFlux_; });
        // Storage is reserved before the first list changes, so that running out of memory happens
        // while the lists still have equal lengths.
        MakeRoomForPoints(1, color != clDefault, labelled);
        // Set again from the argument, because a handler called in between may have changed the
        // pending value. The X stored is the one passed in.
        xValues_->PendingValue = x;
        index = xValues_->AddPending();
        yValues_->InsertValueAt(index, y);
        const TChartValueLists& lists = ValueLists();
        for (int i = 2; i < lists.Count(); ++i) lists[i]->InsertValueAt(index, lists[i]->PendingValue);
    }
    StorePointExtras(index, std::move(text), color);
    return index;
}

// Reserves space for the coming points without adding any. It must run before the points go in:
// the colour list it may create then has one entry for each existing point, and the new ones are
// still to be inserted.
void TChartSeries::MakeRoomForPoints(int more, bool coloured, bool labelled)
{
    if (more <= 0) return;
    ValueLists().MakeRoom(more);
    // Added as size_t so that a large count plus a large batch cannot overflow int. With a colour
    // capacity of 100, needing 101 reserves 200, while needing 500 reserves 500.
    const std::size_t needed = static_cast<std::size_t>(PointCount()) + static_cast<std::size_t>(more);
    if (coloured) EnsureColorList();
    // At least doubling, as the value lists grow, so that points added one at a time stay cheap.
    if (pointColors_ && pointColors_->capacity() < needed)
        pointColors_->reserve(std::max(needed, pointColors_->capacity() * 2));
    if (labelled || Labels().Count() > 0) Labels().Reserve(static_cast<int>(std::min<std::size_t>(needed, INT_MAX)));
}

// A null pointColors_ means that no point has a colour of its own. The list is created only when
// one is needed, with clDefault for all points present at that moment.
void TChartSeries::EnsureColorList()
{
    if (!pointColors_) pointColors_ = std::make_unique<std::vector<TColor>>(static_cast<std::size_t>(PointCount()), clDefault);
}

// Expects the point to be in the value lists already. An existing colour list is one entry short
// and gets an insert; a list created here is sized from PointCount, so it already has the slot and
// only needs the value written.
void TChartSeries::StorePointExtras(int index, std::string label, TColor color)
{
    if (pointColors_) {
        pointColors_->insert(pointColors_->begin() + index, color);
    } else if (color != clDefault) {
        EnsureColorList();
        (*pointColors_)[static_cast<std::size_t>(index)] = color;
    }
    if (!label.empty() || Labels().Count() > 0) Labels().InsertLabel(index, std::move(label));
}

// The given value goes to the mandatory axis and the current count becomes the other coordinate.
// On a series of 3 points, AddPointY(7) adds (3, 7) if Y is mandatory and (7, 3) if X is.
int TChartSeries::AddPointY(double value, const std::string& label, TColor color)
{
    if (YMandatory()) return AddPointXY(PointCount(), value, label, color);
    return AddPointXY(value, yValues_->Count(), label, color);
}

int TChartSeries::AddXWithIndexY(double x, const std::string& label, TColor color)
{
    return AddPointXY(x, PointCount(), label, color);
}

int TChartSeries::AddYWithIndexX(double y, const std::string& label, TColor color)
{
    return AddPointXY(PointCount(), y, label, color);
}

// A null point is an ordinary entry in every list whose colour is clNone, so it takes up an index
// like any other point.
int TChartSeries::AddNullPoint(const std::string& label) { return AddPointY(NullPointValue, label, clNone); }

int TChartSeries::AddNullValue(double value) { return AddPointY(value, {}, clNone); }

int TChartSeries::AddNullPointXY(double x, double y, const std::string& label) { return AddPointXY(x, y, label, clNone); }

int TChartSeries::AddValueArray(const std::vector<double>& values)
{
    return AddValueArray(values.data(), static_cast<int>(values.size()));
}

namespace {

// The numbers start, start + 1, ... as an array would give them.
struct TCountFrom {
    double Start;
    double operator[](int i) const { return Start + i; }
};

// A batch of 600 computed values is appended in runs of 256, 256 and 88.
constexpr int AppendBlock = 256;

// A real array needs no copying into blocks. For a const double* the compiler prefers this
// overload to the template below.
void AppendTo(TChartValueList& list, const double* values, int count) { list.AppendValues(values, count); }

// In blocks from the stack: nothing is allocated beyond the list's own storage.
template <class Values>
void AppendTo(TChartValueList& list, const Values& values, int count)
{
    double block[AppendBlock];
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, AppendBlock);
        for (int i = 0; i < n; ++i) block[i] = values[done + i];
        list.AppendValues(block, n);
        done += n;
    }
}

// Stands in for an array that repeats one value, for further lists the caller gave no data for.
struct TSameValue {
    double Value;
    double operator[](int) const { return Value; }
};

}  // namespace

int TChartSeries::AddValueArray(const double* values, int count)
{
    if (count <= 0) return 0;
    // The counting starts at the present number of points, so batches added one after another
    // continue the numbering: after 10 points the next batch is numbered 10, 11 and so on.
    const TCountFrom index{static_cast<double>(YMandatory() ? PointCount() : yValues_->Count())};
    return YMandatory() ? AddArrays(index, values, count) : AddArrays(values, index, count);
}

int TChartSeries::AddXYArrays(const std::vector<double>& xs, const std::vector<double>& ys)
{
    // Stops at the shorter vector; surplus values in the longer one are ignored.
    const int count = static_cast<int>(std::min(xs.size(), ys.size()));
    return AddXYArrays(xs.data(), ys.data(), count);
}

int TChartSeries::AddXYArrays(const double* xs, const double* ys, int count) { return AddArrays(xs, ys, count); }

int TChartSeries::AddXYArrays(const double* xs, const double* ys, int count, const TColor* colors)
{
    return AddArrays(xs, ys, count, colors);
}

int TChartSeries::AddListArrays(const double* xs, const double* ys, const double* const* further, int count,
                                const std::string* labels)
{
    return AddArrays(xs, ys, count, nullptr, further, labels);
}

// The common path of the array calls. Xs and Ys may be pointers or generators such as TCountFrom,
// as only indexing is asked of them. The arrays behind colors, labels and each entry of further
// must hold count elements when they are given.
template <class Xs, class Ys>
int TChartSeries::AddArrays(const Xs& xs, const Ys& ys, int count, const TColor* colors, const double* const* further,
                            const std::string* labels)
{
    if (count <= 0) return 0;
    SuspendUpdates();
    TScopeGuard resume([this] { ResumeUpdates(); });
    // Values that already lie in X order go straight to the ends of the arrays; anything
    // else (an earlier X, a handler that may refuse) takes the one-point road.
    const TChartListOrder order = xValues_->Order();
    // Equal neighbours count as in order. For ascending X with a last stored value of 10, the
    // batch 10, 11, 11 is appended, while 9, 11 or 11, 10 goes point by point. An empty series
    // compares the first value with itself, and loNone accepts any sequence.
    const bool inOrder = [&] {
        if (OnBeforeAdd) return false;
        if (order == loNone) return true;
        double last = xValues_->Count() > 0 ? xValues_->GetLast() : xs[0];
        for (int i = 0; i < count; ++i) {
            const double x = xs[i];
            if (order == loAscending ? x < last : x > last) return false;
            last = x;
        }
        return true;
    }();
    const TChartValueLists& lists = ValueLists();
    // The further lists start at 2, after X and Y, so list 2 reads further[0]. A null array, or a
    // null entry in it, means the list's pending value is used instead.
    const auto furtherOf = [further](int list) { return further ? further[list - 2] : nullptr; };
    if (!inOrder) {
        for (int i = 0; i < count; ++i) {
            // A handler reads the further values as pending values, as with a single point.
            for (int l = 2; l < lists.Count(); ++l)
                if (const double* values = furtherOf(l)) lists[l]->PendingValue = values[i];
            AddPointXY(xs[i], ys[i], labels ? labels[i] : std::string(), colors ? colors[i] : clDefault);
        }
        return count;
    }
    // A colour array holding nothing but clDefault does not count as coloured, so it does not
    // bring a colour list into being.
    const bool coloured = colors && std::any_of(colors, colors + count, [](TColor c) { return c != clDefault; });
    const bool labelled =
        labels && (Labels().Count() > 0 || std::any_of(labels, labels + count, [](const std::string& t) { return !t.empty(); }));
    // The appended points take the indices from start to start + count - 1, which is where their
    // labels and colours go below. That holds only because nothing on this path is sorted into the
    // middle.
    const int start = PointCount();
    {
        ++listsInFlux_;
        TScopeGuard settle([this] { --listsInFlux_; });
        // Every list grows before one takes a value: a failed allocation leaves them of one length.
        MakeRoomForPoints(count, coloured, labelled);
        AppendTo(*xValues_, xs, count);
        AppendTo(*yValues_, ys, count);
        for (int l = 2; l < lists.Count(); ++l) {
            if (const double* values = furtherOf(l))
                AppendTo(*lists[l], values, count);
            else
                AppendTo(*lists[l], TSameValue{lists[l]->PendingValue}, count);
        }
    }
    // Without labels given, new points carry none (a missing label reads empty), and no colour
    // but their own.
    if (labelled)
        for (int i = 0; i < count; ++i) Labels().InsertLabel(start + i, labels[i]);
    if (!pointColors_) return count;
    // The colour list is still as long as the old point count; resizing gives the new points
    // clDefault before any given colours are copied over them.
    pointColors_->resize(static_cast<std::size_t>(PointCount()), clDefault);
    if (coloured) std::copy(colors, colors + count, pointColors_->begin() + start);
    return count;
}

// Copies only the values of one point and returns where it landed, which may differ from index as
// this series has its own X order. Between a vertical and a horizontal series X and Y change
// places. Lists the source does not have receive 0.
int TChartSeries::AddValuesFromSeries(TChartSeries* source, int index)
{
    double x = source->XValues()->GetValueAt(index), y = source->YValues()->GetValueAt(index);
    if (source->YMandatory() != YMandatory()) std::swap(x, y);
    ++listsInFlux_;
    TScopeGuard settle([this] { --listsInFlux_; });
    xValues_->PendingValue = x;
    const int at = xValues_->AddPending();
    yValues_->InsertValueAt(at, y);
    const TChartValueLists& lists = ValueLists();
    const TChartValueLists& theirs = source->ValueLists();
    for (int i = 2; i < lists.Count(); ++i)
        lists[i]->InsertValueAt(at, i < theirs.Count() ? theirs[i]->GetValueAt(index) : 0.0);
    return at;
}

void TChartSeries::CopyPointFromSeries(TChartSeries* source, int index)
{
    const int at = AddValuesFromSeries(source, index);
    // Colours and labels stay aligned with the points even when only one side has them.
    const std::vector<TColor>* colors = source->PointColors();
    if (colors && static_cast<int>(colors->size()) > index) {
        // The new point is already in the value lists, so the list is made for one point fewer and
        // the insert below completes it. With 5 points now stored, 4 defaults plus 1 insert make
        // 5.
        if (!pointColors_) pointColors_ = std::make_unique<std::vector<TColor>>(static_cast<std::size_t>(PointCount() - 1), clDefault);
        pointColors_->insert(pointColors_->begin() + at, (*colors)[static_cast<std::size_t>(index)]);
    } else if (pointColors_) {
        // A source without a colour for this point still costs an entry here, or the later colours
        // would slip by one.
        pointColors_->insert(pointColors_->begin() + at, clDefault);
    }
    if (source->Labels().Count() > index)
        Labels().InsertLabel(at, source->Labels().GetLabelText(index));
    else if (Labels().Count() > at)
        Labels().InsertLabel(at, {});
    if (SuspendCount == 0) PointAdded(this, at);
}

// ---------------------------------------------------------------- removing points

void TChartSeries::DeletePoint(int index)
{
    const int count = PointCount();
    // Unlike DeletePoints, a bad index throws. On an empty series every index is bad, and the last
    // valid index in the message is -1.
    if (index < 0 || index >= count) throw ChartException(DeleteOutOfBoundsText(index, count - 1));
    {
        ++listsInFlux_;
        TScopeGuard settle([this] { --listsInFlux_; });
        const TChartValueLists& lists = ValueLists();
        for (int i = 0; i < lists.Count(); ++i) lists[i]->DeleteValue(index);
    }
    if (pointColors_ && index < static_cast<int>(pointColors_->size())) {
        pointColors_->erase(pointColors_->begin() + index);
        // An emptied list is dropped, returning to the state where null means no point colours.
        if (pointColors_->empty()) pointColors_.reset();
    }
    Labels().DeleteLabel(index);
    if (visuals_ && index < visuals_->Count()) visuals_->DeleteVisual(index);
    MarksDeletePoint(index, true);
    // Sent only after values, colours, labels, visuals and marks have all lost the point, because
    // dependents may read this series while reacting.
    NotifyDependents(TDependentChange::Deleted, index);
    if (Active()) RequestRepaint();
}

// Out-of-range starts and quantities below 1 are ignored without an exception, and a run past the
// end is cut short: start 8 with quantity 5 on 10 points removes 2.
void TChartSeries::DeletePoints(int start, int quantity, bool renumber)
{
    const int count = PointCount();
    if (start < 0 || start >= count || quantity < 1) return;
    quantity = std::min(quantity, count - start);
    {
        ++listsInFlux_;
        TScopeGuard settle([this] { --listsInFlux_; });
        const TChartValueLists& lists = ValueLists();
        for (int i = 0; i < lists.Count(); ++i) lists[i]->DeleteRange(start, quantity);
    }
    if (pointColors_) {
        const auto first = pointColors_->begin() + start;
        pointColors_->erase(first, first + std::min<std::ptrdiff_t>(quantity, pointColors_->end() - first));
        if (pointColors_->empty()) pointColors_.reset();
    }
    // Deletes at start each time, since the following label moves into the gap. The bound matters
    // because there may be fewer labels than points.
    for (int i = 0; i < quantity && start < Labels().Count(); ++i) Labels().DeleteLabel(start);
    if (visuals_)
        for (int i = 0; i < quantity && start < visuals_->Count(); ++i) visuals_->DeleteVisual(start);
    MarksDeleteRange(start, quantity);
    // The index -1 stands for a run of points; ReactToSource answers it with a refill, as it
    // cannot repeat the deletion by index.
    NotifyDependents(TDependentChange::Deleted, -1);
    if (Active()) RequestRepaint();
    if (renumber) SecondaryList()->NumberByIndex();
}

// The form used when following a source. This series may hold fewer points than the source, so an
// index it lacks is passed over where DeletePoint would throw.
void TChartSeries::DeletePointAt(TChartSeries*, int index)
{
    if (index >= 0 && index < PointCount()) DeletePoint(index);
}

// The storage is emptied first, so that the OnClearValues handler and the dependents already find
// a series without points.
void TChartSeries::ClearPoints()
{
    FirstVisibleIndex = LastVisibleIndex = -1;
    ClearStorage();
    if (OnClearValues) OnClearValues(this);
    NotifyDependents(TDependentChange::Cleared, 0);
    if (function_) function_->ResetInnerSeries();
    TCustomAxisPanel* chart = ParentChart();
    if (Active() && chart && !chart->HasState(csDestroying)) RequestRepaint();
}

// During a refill the value lists keep their allocated storage, as new points are about to follow.
// Otherwise they are emptied through RemoveAllValues.
void TChartSeries::ClearStorage()
{
    const TChartValueLists& lists = ValueLists();
    for (int i = 0; i < lists.Count(); ++i)
        if (refilling_)
            lists[i]->EmptyKeepingStorage();
        else
            lists[i]->RemoveAllValues();
    pointColors_.reset();
    Labels().Clear();
    MarksClear();
    if (visuals_) visuals_->Clear();
}

// ---------------------------------------------------------------- point access

void TChartSeries::SetXValue(int index, double value)
{
    xValues_->SetValueAt(index, value);
    RequestRepaint();
}

void TChartSeries::SetYValue(int index, double value)
{
    yValues_->SetValueAt(index, value);
    RequestRepaint();
}

// Sets the default along with the value, so that the setting a series type starts with is not
// taken for a change when properties are stored.
void TChartSeries::InitColorEachPoint(bool value)
{
    defaultColorEachPoint_ = value;
    SetColorEachPoint(value);
}

// Gives clDefault both for points without a colour of their own and for indices outside the list,
// so callers need no range check.
TColor TChartSeries::StoredPointColor(int index) const
{
    if (!pointColors_ || index < 0 || index >= static_cast<int>(pointColors_->size())) return clDefault;
    return (*pointColors_)[static_cast<std::size_t>(index)];
}

// The point's own colour wins; then comes the palette colour for the index if ColorEachPoint is
// on, and otherwise the series colour. A null point returns clNone here, since that is a stored
// colour.
TColor TChartSeries::GetPointColor(int index) const
{
    const TColor stored = StoredPointColor(index);
    if (stored != clDefault) return stored;
    if (!colorEachPoint_) return GetSeriesColor();
    return ParentChart() ? ParentChart()->ColorFromPalette(index) : DefaultPaletteColor(index);
}

void TChartSeries::SetPointColor(int index, TColor color)
{
    // Setting clDefault where no colour list exists changes nothing, so it neither creates the
    // list nor adds points.
    if ((!pointColors_ && color == clDefault) || index < 0) return;
    // An index past the end is reached by adding null points: colouring index 5 of a 3-point
    // series first adds points 3, 4 and 5.
    while (index >= PointCount())
        if (AddNullPoint({}) < 0) return;  // OnBeforeAdd refused: the point cannot exist
    EnsureColorList();
    (*pointColors_)[static_cast<std::size_t>(index)] = color;
    ColorEachPointChanged(index);
}

// Exchanges everything held per point, so a sort that swaps through here keeps colours, labels and
// visuals with their values. Both indices must be valid.
void TChartSeries::SwapPoints(int i, int j)
{
    {
        ++listsInFlux_;
        TScopeGuard settle([this] { --listsInFlux_; });
        const TChartValueLists& lists = ValueLists();
        for (int k = 0; k < lists.Count(); ++k) lists[k]->Exchange(i, j);
        if (pointColors_) std::swap((*pointColors_)[static_cast<std::size_t>(i)], (*pointColors_)[static_cast<std::size_t>(j)]);
        if (Labels().Count() > 0) Labels().Exchange(i, j);
        if (visuals_ && visuals_->Count() > 0) visuals_->Exchange(i, j);
    }
    // Placed after the inner scope on purpose: while listsInFlux_ is raised, NotifyDependents
    // drops ValueModified.
    NotifyDependents(TDependentChange::ValueModified, i);
}

// ---------------------------------------------------------------- notifications

void TChartSeries::NotifyDependents(TDependentChange code, int index)
{
    // Changes made while updates are suspended are not queued here; they are simply not passed on.
    if (SuspendCount > 0 || GetLinkedSeries().empty()) return;
    // A list's own news of a point half stored is not passed on: the operation tells its
    // dependents itself once every list holds the point.
    if (code == TDependentChange::ValueModified && listsInFlux_ > 0) return;
    PassOnChange(code, index);
}

// Runs in the dependent series. SourceReactions decides which kinds of change it follows, and a
// kind that is switched off leaves its points untouched.
void TChartSeries::ReactToSource(TChartSeries* source, TDependentChange code, int index)
{
    switch (code) {
    case TDependentChange::Cleared:
        if (SourceReactions & srClear) ClearPoints();
        break;
    case TDependentChange::Added:
        if (!(SourceReactions & srAdd)) break;
        // Function results are always computed from scratch.
        if (function_)
            LoadFromSourceSeries(source);
        else
            CopyPointFromSeries(source, index);
        break;
    case TDependentChange::Deleted:
        if (!(SourceReactions & srDelete)) break;
        // A run of deleted points names no single index: refill as for changed data.
        if (function_ || index < 0)
            LoadFromSourceSeries(source);
        else
            DeletePointAt(source, index);
        break;
    // The one change no SourceReactions flag can switch off.
    case TDependentChange::DataChanged: LoadFromSourceSeries(source); break;
    case TDependentChange::ValueModified:
        if (SourceReactions & srModify) LoadFromSourceSeries(source);
        break;
    }
}

void TChartSeries::NotifyDataChanged()
{
    NotifyDependents(TDependentChange::DataChanged, 0);
    if (ParentChart()) ParentChart()->NotifySeriesEvent(this, TSeriesEventKind::DataChanged);
}

// The handler runs before the dependents are told, so whatever it changes on the new point is
// there when they copy it.
void TChartSeries::PointAdded(TChartSeries*, int index)
{
    if (OnAfterAdd) OnAfterAdd(this, index);
    NotifyDependents(TDependentChange::Added, index);
    if (Active()) RequestRepaint();
}

void TChartSeries::ColorEachPointChanged(int) { RequestRepaint(); }

// ---------------------------------------------------------------- colours and settings

void TChartSeries::SetSeriesColor(TColor value)
{
    // A palette colour written back stays a palette colour.
    if (seriesColor_ == clDefault && value == paletteColor_) return;
    // From here on seriesColor_ is explicit. paletteColor_ is set to the same value so that both
    // agree.
    ChangeColor(seriesColor_, value);
    paletteColor_ = value;
    if (ParentChart()) ParentChart()->NotifySeriesEvent(this, TSeriesEventKind::ColorChanged);
}

void TChartSeries::PenFollowsSeriesColor(TDuvPen& pen, TColor value)
{
    // A file holds the pen's own colour, written against a pen a new series has: reading the
    // series colour leaves the pen as the file has it.
    if (!HasState(csReading)) pen.SetColor(value);
}

// paletteColor_ must be set first. If seriesColor_ is clDefault, SetSeriesColor then sees the
// palette colour coming back and returns, so the colour stays automatic and no event is sent. A
// series with an explicit colour gets the new one as explicit.
void TChartSeries::SetAutoColor(TColor color)
{
    paletteColor_ = color;
    SetSeriesColor(color);
}

void TChartSeries::ResetSeriesColor()
{
    if (seriesColor_ == clDefault) return;
    // Both are cleared before the chart is asked to resolve default colours, so that the series
    // counts as one without a colour.
    seriesColor_ = paletteColor_ = clDefault;
    if (ParentChart()) ParentChart()->ResolveDefaultColors();
    RequestRepaint();
}

void TChartSeries::SetColorEachPoint(bool value)
{
    if (value == colorEachPoint_) return;
    colorEachPoint_ = value;
    // The index -1 stands for the whole series rather than one point.
    ColorEachPointChanged(-1);
}

void TChartSeries::SetTitle(const std::string& value)
{
    if (value == Title()) return;
    TCustomChartSeries::SetTitle(value);
    if (ParentChart()) ParentChart()->NotifySeriesEvent(this, TSeriesEventKind::TitleChanged);
}

void TChartSeries::SetActive(bool value)
{
    if (value == Active()) return;
    TCustomChartSeries::SetActive(value);
    if (ParentChart()) ParentChart()->NotifySeriesEvent(this, TSeriesEventKind::ActiveChanged);
    // Does nothing when the series was just switched off, as SetUpJoinedChart requires an active
    // one.
    SetUpJoinedChart();
}

// The name is used if there is one. Without it, a series in a chart is numbered from 1, so the one
// at index 0 shows DuvMsgSeries followed by 1; without a chart the result is empty.
std::string TChartSeries::GetDisplayTitle() const
{
    if (!Name().empty() || !ParentChart()) return Name();
    return DuvMsgSeries + std::to_string(GetSeriesIndex() + 1);
}

// ---------------------------------------------------------------- chart membership

void TChartSeries::SetParentChart(TCustomAxisPanel* value)
{
    if (value == ParentChart()) return;
    TCustomChartSeries::SetParentChart(value);
    MarksMoveToChart();
    SetUpJoinedChart();
}

void TChartSeries::SetUpJoinedChart()
{
    // A series being read waits for its own Active (Loaded).
    TCustomAxisPanel* chart = ParentChart();
    // SetUpChart runs only for an active series that is neither being read nor destroyed, so
    // joining a chart and becoming active may happen in either order.
    if (!chart || !Active() || HasState(csReading | csLoading | csDestroying)) return;
    SetUpChart(*chart);
}

// Needs the parent chart to be set already, since it is used without a check.
void TChartSeries::AddedToChart()
{
    TCustomAxisPanel* chart = ParentChart();
    if (seriesColor_ == clDefault) {
        SetAutoColor(chart->FirstUnusedColor(true, this));
        // Sent by hand, because SetAutoColor returns without an event while the series has no
        // explicit colour.
        chart->NotifySeriesEvent(this, TSeriesEventKind::ColorChanged);
    }
    BindAxes();
    RefreshFromSources();
}

void TChartSeries::RemovedFromChart()
{
    TCustomAxisPanel* chart = ParentChart();
    // If the chart still shows this series' cursor, the saved one is put back; a cursor set by
    // something else is left alone.
    if (chart && cursor_ != 0 && chart->Cursor() == cursor_) chart->SetCursor(chart->SavedCursor);
    UnlinkFromSources();
}

// ---------------------------------------------------------------- module

void RuRazaziSeriesInitialization()
{
    RegisterClassForStreaming(TChartSeries::StaticClass());
    RegisterClassForStreaming(TSeriesMarkShape::StaticClass());
    RegisterClassForStreaming(TMarksItem::StaticClass());
}

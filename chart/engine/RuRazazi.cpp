/*
 * Gives a chart element its pen, brush, parent link and change handling, and builds the common
 * base of series on it: value lists, labels, legend settings, depth and drawing order. The Change
 * methods compare, store and call RequestRepaint, which announces the change and invalidates the
 * parent chart if there is one. The parent link goes through the virtual SetParentChart, so a
 * series also enters or leaves its chart's list. For drawing, CalcDepthPositions builds on the
 * slot from CalcZOrder, and VisitPointsInDrawOrder walks the range that CalcFirstLastVisible sets.
 */
#include "chart/engine/RuRazazi.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include <QString>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/PropertyCopy.h"

// ---------------------------------------------------------------- TCustomChartElement

TCustomChartElement::TCustomChartElement(TComponent* owner)
    : TComponent(owner),
      brush_(std::make_unique<TDuvBrush>([this](TObject*) { RequestRepaint(); })),
      pen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); }))
{
}

TCustomChartElement::~TCustomChartElement()
{
    brush_.reset();
    pen_.reset();
    // Inside a destructor no override of a derived class can run, so this merely clears the
    // pointer. Leaving the chart's list has to happen earlier, in BeforeDestruction.
    TCustomChartElement::SetParentChart(nullptr);
}

void TCustomChartElement::BeforeDestruction()
{
    TComponent::BeforeDestruction();
    // The object is still whole here, so the virtual call reaches the series' override and the
    // chart unlinks it. In the destructor that would be too late.
    if (parentChart_) SetParentChart(nullptr);
}

void TCustomChartElement::DeclareProperties(TPropertyDeclarer<TCustomChartElement>& p)
{
    p.Boolean("Active", &TCustomChartElement::Active, &TCustomChartElement::SetActive).Default(true);
    p.Boolean("ShowInEditor", &TCustomChartElement::ShowInEditor).Default(true);
}

void TCustomChartElement::SetActive(bool value) { ChangeBoolean(active_, value); }

void TCustomChartElement::SetBrush(const TDuvBrush* value)
{
    // Copies the settings into the element's own brush; the caller keeps its object, and null
    // changes nothing.
    if (value) brush_->Assign(value);
}

void TCustomChartElement::SetPen(const TDuvPen* value)
{
    if (value) pen_->Assign(value);
}

void TCustomChartElement::SetParentChart(TCustomAxisPanel* value) { parentChart_ = value; }

void TCustomChartElement::ChangeBoolean(bool& field, bool value)
{
    if (field == value) return;
    field = value;
    RequestRepaint();
}

void TCustomChartElement::ChangeColor(TColor& field, TColor value)
{
    if (field == value) return;
    field = value;
    RequestRepaint();
}

void TCustomChartElement::ChangeInteger(int& field, int value)
{
    if (field == value) return;
    field = value;
    RequestRepaint();
}

void TCustomChartElement::ChangeDouble(double& field, double value)
{
    // Compares bits, not values: storing the same NaN again is no change, though NaN never equals
    // itself, while going from 0.0 to -0.0 is one.
    if (std::memcmp(&field, &value, sizeof value) == 0) return;
    field = value;
    RequestRepaint();
}

void TCustomChartElement::ChangeSingle(float& field, float value)
{
    if (std::memcmp(&field, &value, sizeof value) == 0) return;
    field = value;
    RequestRepaint();
}

void TCustomChartElement::ChangeString(std::string& field, const std::string& value)
{
    if (field == value) return;
    field = value;
    RequestRepaint();
}

void TCustomChartElement::RequestRepaint()
{
    // The announcement goes out even when the element has no chart; the repaint alone depends on a
    // parent.
    AnnounceChange(this);
    if (parentChart_) parentChart_->Invalidate();
}

bool TCustomChartElement::LoadingOrOwnerLoading() const
{
    // The owner's state counts too, so an element that is not loading itself still answers true
    // while its owner is being read.
    return HasState(csLoading | csReading) || (Owner() && Owner()->HasState(csLoading | csReading));
}

TComponent* TCustomChartElement::GetParentComponent() const { return parentChart_; }

void TCustomChartElement::SetParentComponent(TComponent* parent)
{
    // A parent that is not an axis panel, or null, leaves the present chart in place; this call
    // cannot detach the element.
    if (auto chart = dynamic_cast<TCustomAxisPanel*>(parent)) SetParentChart(chart);
}

namespace {

// Whether the element's class publishes the part under some name of its own (a series' "LinePen"
// is its pen), so that a copy through the table takes it.
bool TablePart(TCustomChartElement& element, const TObject* part)
{
    // Compares the object itself, not the property name, so a part published under another name is
    // still found. Properties marked as never stored do not count.
    for (const TPropInfo* info : element.ClassType().Properties())
        if (info->Kind == TPropKind::Object && !info->NeverStored && info->Object(element, false) == part) return true;
    return false;
}

}  // namespace

void TCustomChartElement::Assign(const TPersistent* source)
{
    // A source of another kind, or null, goes to the base class, and nothing of this element is
    // touched here.
    auto element = dynamic_cast<const TCustomChartElement*>(source);
    if (!element) {
        TComponent::Assign(source);
        return;
    }
    // The table copies what a file keeps; the rest is what it cannot say: the pen and brush of a
    // class that does not publish them.
    if (!TablePart(*this, brush_.get())) brush_->Assign(element->brush_.get());
    if (!TablePart(*this, pen_.get())) pen_->Assign(element->pen_.get());
    ElementTag = element->ElementTag;
    AssignPublishedAsRead(*element);
}

void TCustomChartElement::AssignPublishedAsRead(const TCustomChartElement& source)
{
    // A series' data sources are links that the one who copies decides on: a copy for another
    // chart may take no table.
    AssignPublishedPropertiesAsRead(*this, const_cast<TCustomChartElement&>(source), {"DataSource"});
}

// ---------------------------------------------------------------- TCustomChartSeries

TCustomChartSeries::TCustomChartSeries(TComponent* owner) : TCustomChartElement(owner) {}

TCustomChartSeries::~TCustomChartSeries()
{
    // The chart lists it, so it goes through Free and has left already; without assertions
    // the chart's list at least forgets it.
    assert(!ParentChart());
    if (ParentChart()) SetParentChart(nullptr);
}

void TCustomChartSeries::SetParentChart(TCustomAxisPanel* value)
{
    // The order matters: while the old chart unlinks the series, ParentChart still names that
    // chart, and when the new one links it, ParentChart already names the new one. Setting the
    // same chart again returns early, so the series is not linked twice.
    TCustomAxisPanel* old = ParentChart();
    if (old == value) return;
    if (old) old->UnlinkSeries(this);
    TCustomChartElement::SetParentChart(value);
    if (value) value->LinkSeries(this);
}

int TCustomChartSeries::GetSeriesIndex() const
{
    const TCustomAxisPanel* chart = ParentChart();
    if (!chart) return -1;
    for (int i = 0; i < chart->CountSeries(); ++i)
        if (chart->GetSeries(i) == this) return i;
    // Reached when the chart does not list the series; the result is then the same -1 as without a
    // chart.
    return -1;
}

void TCustomChartSeries::DeclareProperties(TPropertyDeclarer<TCustomChartSeries>& p)
{
    p.Object("Legend", &TCustomChartSeries::GetLegend, &TCustomChartSeries::SetLegend).Peek(&TCustomChartSeries::PeekLegend);
    // The legend settings carry both; older files name them on their own.
    p.Boolean("ShowInLegend", &TCustomChartSeries::ShowInLegend, &TCustomChartSeries::SetShowInLegend).NotStored();
    p.String("LegendTitle", &TCustomChartSeries::LegendTitle, &TCustomChartSeries::SetLegendTitle).NotStored();
    p.String("Title", &TCustomChartSeries::Title, &TCustomChartSeries::SetTitle);
}

void TCustomChartSeries::SetTitle(const std::string& value) { ChangeString(title_, value); }

TSeriesLegend* TCustomChartSeries::GetLegend()
{
    // Settings only, drawn by the chart's legend: the series repaints for them.
    if (!legend_) legend_ = std::make_unique<TSeriesLegend>(nullptr);
    return legend_.get();
}

void TCustomChartSeries::SetLegend(const TSeriesLegend* value)
{
    if (!value) {
        if (!legend_) return;
        // Dropping the object brings back the defaults: the series shows in the legend and its
        // legend title is empty. Pointers obtained from GetLegend before this are no longer valid.
        legend_.reset();
        RequestRepaint();
        return;
    }
    GetLegend()->Assign(value);
}

bool TCustomChartSeries::ShowInLegend() const { return !legend_ || legend_->Visible(); }

void TCustomChartSeries::SetShowInLegend(bool value)
{
    // Must be taken before the legend is changed, since afterwards both values agree and the
    // series would not repaint. A missing legend counts as shown, so setting true on it creates
    // the object without a repaint.
    const bool changed = value != ShowInLegend();
    GetLegend()->SetVisible(value);
    if (changed) RequestRepaint();
}

std::string TCustomChartSeries::LegendTitle() const { return legend_ ? legend_->Text() : std::string(); }

void TCustomChartSeries::SetLegendTitle(const std::string& value)
{
    const bool changed = value != LegendTitle();
    GetLegend()->SetText(value);
    if (changed) RequestRepaint();
}

void TCustomChartSeries::DefineProperties(TFiler& filer)
{
    TCustomChartElement::DefineProperties(filer);
    filer.DefineProperty(
        "Identifier", [this](TReader& reader) { Identifier = reader.ReadString(); },
        [this](TWriter& writer) { writer.WriteString(Identifier); }, !Identifier.empty());
    filer.DefineProperty(
        "Style", [this](TReader& reader) { Style = static_cast<int>(reader.ReadInteger()) & 63; },
        [this](TWriter& writer) { writer.WriteInteger(Style); }, Style != 0);
}

void TCustomChartSeries::Assign(const TPersistent* source)
{
    TCustomChartElement::Assign(source);
    auto series = dynamic_cast<const TCustomChartSeries*>(source);
    if (!series) return;
    // These two are not published properties but go through DefineProperties, so the table copy in
    // the base misses them and they are copied by hand.
    Identifier = series->Identifier;
    Style = series->Style;
}

TChartValueList* TCustomChartSeries::FindValueList(const std::string& name) const
{
    // Both names are put in upper case, so the search ignores case, also for letters beyond ASCII.
    const QString wanted = QString::fromStdString(name).toUpper();
    // The first two lists are not searched by name. A name that matches none of the others yields
    // the mandatory list instead of null, so the result does not tell whether the name was found.
    for (int i = 2; i < valueLists_.Count(); ++i)
        if (QString::fromStdString(valueLists_[i]->Name()).toUpper() == wanted) return valueLists_[i];
    return YMandatory() ? YValues() : XValues();
}

bool TCustomChartSeries::SameClassFamily(const TCustomChartSeries& other) const
{
    // True when either class derives from the other, whichever way round; two sibling classes with
    // a common base are not a family.
    return InheritsFrom(other.ClassType()) || other.InheritsFrom(ClassType());
}

void TCustomChartSeries::SetHorizAxis(THorizAxis value)
{
    if (value == horizAxis_) return;
    horizAxis_ = value;
    RequestRepaint();
}

void TCustomChartSeries::SetVertAxis(TVertAxis value)
{
    if (value == vertAxis_) return;
    vertAxis_ = value;
    RequestRepaint();
}

void TCustomChartSeries::GetHorizMargins(int& left, int& right) { left = right = 0; }

void TCustomChartSeries::GetVertMargins(int& top, int& bottom) { top = bottom = 0; }

void TCustomChartSeries::AdjustAxisLimits(TChartAxis*, int&, int&, int&, int&) {}

bool TCustomChartSeries::UsesAxis(const TChartAxis* axis) const
{
    return UsesAxes() && axis && (axis == HorizAxisObject() || axis == VertAxisObject());
}

TChartValueList* TCustomChartSeries::GetAxisValueList(const TChartAxis* axis) const
{
    if (!axis) return nullptr;
    // The horizontal axis is tested first, so if both objects were the same axis the X values
    // would be the answer.
    if (axis == HorizAxisObject()) return XValues();
    if (axis == VertAxisObject()) return YValues();
    return nullptr;
}

void TCustomChartSeries::CalcZOrder()
{
    TCustomAxisPanel* chart = ParentChart();
    // A ZOrder of -1 means automatic. In 3D the series takes the next slot: with MaxZOrder at 2 it
    // gets slot 3 and the maximum becomes 3. In 2D it gets slot 0 and the maximum stays.
    if (ZOrder == -1) {
        if (chart && chart->View3D())
            DepthSlot = ++chart->MaxZOrder;
        else
            DepthSlot = 0;
    } else if (chart) {
        // A fixed order only raises the maximum, so automatic series calculated later get slots
        // beyond it. DepthSlot is not set on this path.
        chart->MaxZOrder = std::max(chart->MaxZOrder, GetEffectiveZOrder());
    }
}

void TCustomChartSeries::CalcDepthPositions(int slotDepth)
{
    StartZ = slotDepth * DepthSlot;
    // A Depth of -1 fills the slot. With slotDepth 10 and DepthSlot 2 the series runs from 20 to
    // 30 with its middle at 25; a Depth of 4 gives 20 to 24 and 22.
    EndZ = StartZ + (Depth == -1 ? slotDepth : Depth);
    MiddleZ = (StartZ + EndZ) / 2;
}

void TCustomChartSeries::CalcFirstLastVisible()
{
    const int count = GetPointCount();
    // Without points both ends become -1, which VisitPointsInDrawOrder takes as nothing to draw.
    FirstVisibleIndex = count > 0 ? 0 : -1;
    LastVisibleIndex = count - 1;
}

// An empty order is an answer, not a failure: the points are then visited by index. A series with
// an order of its own fills the vector.
void TCustomChartSeries::GetPointDrawOrder(int, int, std::vector<int>& order, bool) { order.clear(); }

void TCustomChartSeries::GetMarkDrawOrder(const std::vector<int>&, std::vector<int>& order, int) { order.clear(); }

void TCustomChartSeries::FireBeforeDrawValues()
{
    if (BeforeDrawValues) BeforeDrawValues(this);
}

void TCustomChartSeries::FireAfterDrawValues()
{
    if (AfterDrawValues) AfterDrawValues(this);
}

void TCustomChartSeries::DrawAllPoints()
{
    VisitPointsInDrawOrder(false, [this](int index) { DrawPoint(index); });
}

void TCustomChartSeries::HandPointToHook(TDrawPointHook& hook, int index) { hook.DrawPoint(this, index); }

void TCustomChartSeries::VisitPointsInDrawOrder(bool ownOnly, const std::function<void(int)>& visit)
{
    if (FirstVisibleIndex < 0 || LastVisibleIndex < 0) return;
    std::vector<int> order;
    GetPointDrawOrder(FirstVisibleIndex, LastVisibleIndex, order, ownOnly);
    const bool forward = DrawForwardOnAxis();
    // An explicit order replaces the index loop completely, so indexes it leaves out are not
    // visited. Against the axis direction it is walked from its end: 3, 1, 2 is visited as 2, 1,
    // 3.
    if (!order.empty()) {
        if (forward)
            for (int index : order) visit(index);
        else
            for (auto it = order.rbegin(); it != order.rend(); ++it) visit(*it);
        return;
    }
    if (forward)
        for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) visit(i);
    else
        for (int i = LastVisibleIndex; i >= FirstVisibleIndex; --i) visit(i);
}

void TCustomChartSeries::OutputTitleText()
{
    if (ParentChart()) ParentChart()->Canvas().PushTransform(GetDisplayTitle(), DrawTransform.get(), nullptr);
}

namespace {

// A missing list gives 0, which a caller cannot tell from a real minimum of 0.
double ListMinimum(TChartValueList* list) { return list ? list->GetMinimum() : 0; }
double ListMaximum(TChartValueList* list) { return list ? list->GetMaximum() : 0; }

}  // namespace

double TCustomChartSeries::MinXValue() { return ListMinimum(XValues()); }
double TCustomChartSeries::MaxXValue() { return ListMaximum(XValues()); }
double TCustomChartSeries::MinYValue() { return ListMinimum(YValues()); }
double TCustomChartSeries::MaxYValue() { return ListMaximum(YValues()); }

void TCustomChartSeries::PageIndexRange(int& first, int& last)
{
    const int count = GetPointCount();
    first = count > 0 ? 0 : -1;
    last = count - 1;
    const TChartPage* pages = ParentChart() ? ParentChart()->Pages() : nullptr;
    if (count == 0 || !pages || pages->MaxPointsPerPage() <= 0) return;
    first = pages->FirstValueIndex();
    // With 25 points, 10 to a page and a page starting at 20, the range is 20 to 24, not 29. A
    // page starting at 30 would end before it begins, and the next line turns that into -1 for
    // both.
    last = std::min(first + pages->MaxPointsPerPage() - 1, count - 1);
    if (first > last) first = last = -1;
}

void TCustomChartSeries::ClearPoints()
{
    // The range is emptied before the values go, so it does not point at removed points when
    // dependents are told below.
    FirstVisibleIndex = LastVisibleIndex = -1;
    for (int i = 0; i < valueLists_.Count(); ++i) valueLists_[i]->RemoveAllValues();
    labels_.Clear();
    NotifyDependents(TDependentChange::Cleared, 0);
    if (Active() && ParentChart() && !ParentChart()->HasState(csDestroying)) RequestRepaint();
}

void TCustomChartSeries::SwapPoints(int i, int j)
{
    for (int k = 0; k < valueLists_.Count(); ++k) valueLists_[k]->Exchange(i, j);
    // Labels are optional: with an empty list there is nothing to exchange.
    if (labels_.Count() > 0) labels_.Exchange(i, j);
}

void TCustomChartSeries::BuildMarkText(int index, TLegendTextStyle, std::string& text) const
{
    text = labels_.GetLabelText(index);
}

bool TCustomChartSeries::IsPointHit(int, int, int, int, int) { return false; }

void TCustomChartSeries::FireClick(int index, TMouseButton button, TShiftState shift, int x, int y)
{
    // A double click goes to OnDblClick alone; OnClick is not called for it, even when OnDblClick
    // has no handler.
    const TSeriesClick& handler = shift.Contains(ssDouble) ? OnDblClick : OnClick;
    if (handler) handler(this, index, button, shift, x, y);
}

void TCustomChartSeries::AddDataSource(TComponent* source)
{
    // The base series holds no sources: it can use none.
    (void)source;
}

// ---------------------------------------------------------------- module

void RuRazaziInitialization()
{
    RegisterClassForStreaming(TCustomChartElement::StaticClass());
    RegisterClassForStreaming(TCustomChartSeries::StaticClass());
}

bool TCustomChartSeries::XValuesNeedStoring() const
{
    const TChartValueList* x = XValues();
    if (!x) return false;
    // X values equal to their index can be rebuilt from the count: 0, 1, 2 need no storing, while
    // 0, 1, 3 do.
    for (int i = 0; i < x->Count(); ++i)
        if (x->GetValueAt(i) != i) return true;
    return false;
}

bool TCustomChartSeries::LabelsNeedStoring() const
{
    for (int i = 0; i < labels_.Count(); ++i)
        if (!labels_.GetLabelText(i).empty()) return true;
    return false;
}

void TCustomChartSeries::SetDataSource(TComponent* source)
{
    // Replaces all sources by one, taking them off from the front; null just clears. The count is
    // compared after each removal because a series that refuses would otherwise keep the loop
    // running forever.
    while (DataSourceCount() > 0) {
        const int before = DataSourceCount();
        RemoveDataSource(DataSource(0));
        if (DataSourceCount() == before) break;  // a series that cannot let go keeps it
    }
    if (source) AddDataSource(source);
}

void TCustomChartSeries::AddLinkedSeries(TCustomChartSeries* series)
{
    // Null and series already in the list are ignored, so a series is linked at most once.
    if (series && std::find(linkedSeries_.begin(), linkedSeries_.end(), series) == linkedSeries_.end())
        linkedSeries_.push_back(series);
}

void TCustomChartSeries::RemoveLinkedSeries(TCustomChartSeries* series) { std::erase(linkedSeries_, series); }

void TCustomChartSeries::ResumeUpdates()
{
    if (SuspendCount <= 0) return;
    // Suspensions nest: with SuspendCount at 2 the first call only counts down and the second
    // sends a single notice. Calls beyond that return above, so the count does not go below 0.
    if (--SuspendCount == 0) NotifyDataChanged();
}

std::string SeriesTitleOrName(const TCustomChartSeries& series, bool clean)
{
    // A title of blanks only names nothing.
    const bool blank = series.Title().find_first_not_of(' ') == std::string::npos;
    std::string text = blank ? series.GetDisplayTitle() : series.Title();
    if (clean)
        for (char& c : text)
            if (c == '\r' || c == '\n' || c == 6) c = ' ';
    return text;
}

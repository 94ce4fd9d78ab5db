// The bar series core: settings, how bar series of a chart share a category position, bar
// thickness, stacking, value ranges, depth, draw orders, hit testing and the gallery.
#include "chart/series/SeriesBar.h"

#include <algorithm>
#include <cmath>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziCallout.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

// Halves to even, kept within the pixel range so hostile settings cannot overflow.
int RoundPixel(double value)
{
    // NaN is the one value unequal to itself; clamp would let it through, and converting it to int
    // is undefined, so it becomes 0.
    if (!(value == value)) return 0;
    return static_cast<int>(Rnd(std::clamp(value, -1e9, 1e9)));
}

// ---------------------------------------------------------------- construction and settings

TCustomBarSeries::TCustomBarSeries(TComponent* owner)
    : TChartSeries(owner),
      shadow_(std::make_unique<TDuvShadow>([this](TObject* sender) { EffectChanged(sender); })),
      emboss_(std::make_unique<TDuvEmboss>([this](TObject* sender) { EffectChanged(sender); }))
{
    Marks().InitVisible(true);
    Marks().SetOnTop(true);
    Marks().Callout().DefaultLength = 20;
    Marks().Callout().SetLength(20);
    // The present visibility and size are handed back in, so of the three defaults only the colour
    // is chosen here; the emboss is treated alike.
    shadow_->SetDefaultValues(shadow_->Visible(), static_cast<TColor>(0x808080), shadow_->GetSize());
    emboss_->SetDefaultValues(emboss_->Visible(), static_cast<TColor>(0x808080), emboss_->GetSize());
}

TCustomBarSeries::~TCustomBarSeries() = default;

void TCustomBarSeries::DeclareProperties(TPropertyDeclarer<TCustomBarSeries>& p)
{
    using S = TCustomBarSeries;
    p.Boolean("AutoBarSize", &S::AutoBarSize, &S::SetAutoBarSize).Default(false);
    // The marks carry the flag; this name only reads and writes it.
    p.Boolean("AutoMarkPosition", &S::AutoMarkPosition, &S::SetAutoMarkPosition).NotStored();
    p.Object("BarBrush", &S::BarBrush, &S::SetBarBrushObject);
    p.Object("BarPen", &S::BarPen, &S::SetBarPenObject);
    p.Enum("BarRound", &S::BarRound, &S::SetBarRound).Default(brAtValue);
    p.Enum("BarStyle", &S::BarStyle, &S::SetBarStyle).Default(bsRectangle);
    p.Integer("BarWidthPercent", &S::BarWidthPercent, &S::SetBarWidthPercent).Default(70);
    p.Integer("BevelSize", &S::BevelSize, &S::SetBevelSize).Default(1);
    p.Integer("ConePercent", &S::ConePercent, &S::SetConePercent).Default(0);
    p.Boolean("Dark3D", &S::Dark3D, &S::SetDark3D).Default(true);
    p.Integer("DarkPen", &S::DarkPen, &S::SetDarkPen).Default(0);
    p.Integer("DepthPercent", &S::DepthPercent, &S::SetDepthPercent).Default(100);
    p.Object("Emboss", &S::Emboss, &S::SetEmboss);
    p.Object("Gradient", &S::Gradient, &S::SetGradient).Peek([](const S& s) { return s.Brush().PeekGradient(); });
    p.Boolean("GradientRelative", &S::GradientRelative, &S::SetGradientRelative).Default(false);
    p.Enum("MarksLocation", &S::MarksLocation, &S::SetMarksLocation).Default(mlEnd);
    p.Boolean("MarksOnBar", &S::MarksOnBar, &S::SetMarksOnBar).Default(false);
    p.Enum("MultiBar", &S::MultiBar, &S::SetMultiBar).Default(mbSide);
    p.Integer("OffsetPercent", &S::OffsetPercent, &S::SetOffsetPercent).Default(0);
    p.Integer("RoundSize", &S::RoundSize, &S::SetRoundSize).Default(16);
    p.Object("Shadow", &S::Shadow, &S::SetShadow);
    p.Boolean("SideMargins", &S::SideMargins, &S::SetSideMargins).Default(true);
    p.Integer("Sides", &S::Sides, &S::SetSides).Default(32);
    p.Integer("StackGroup", &S::StackGroup, &S::SetStackGroup).Default(0);
    p.Object("TickLines", &S::TickLines, &S::SetTickLines).Peek(&S::PeekTickLines);
    p.Boolean("UseYOrigin", &S::UseYOrigin, &S::SetUseYOrigin).Default(true);
    p.Float("YOrigin", &S::YOrigin, &S::SetYOrigin);
    p.Event("OnGetBarStyle", &S::OnGetBarStyle);
}

void TCustomBarSeries::SetBarRound(TBarRound value)
{
    if (barRound_ == value) return;
    barRound_ = value;
    RequestRepaint();
}

void TCustomBarSeries::SetBarStyle(TBarStyle value)
{
    if (barStyle_ == value) return;
    barStyle_ = value;
    // Going back to the plain rectangle hides the gradient, so a caller who wants both must show
    // the gradient after setting the style. Setting the style it already has returns above and
    // leaves the gradient alone.
    if (value == bsRectangle) Gradient()->SetVisible(false);
    RequestRepaint();
}

void TCustomBarSeries::SetMarksLocation(TMarksLocation value)
{
    if (marksLocation_ == value) return;
    marksLocation_ = value;
    RequestRepaint();
}

void TCustomBarSeries::SetMultiBar(TMultiBar value)
{
    if (multiBar_ == value) return;
    multiBar_ = value;
    // The new kind must be in the field by now, since SyncMultiBar copies it from here to the
    // chart's other bars.
    SyncMultiBar(true);
    RequestRepaint();
}

void TCustomBarSeries::SetSideMargins(bool value)
{
    ChangeBoolean(sideMargins_, value);
    SyncMultiBar(true);
}

void TCustomBarSeries::SetShadow(const TDuvShadow* value)
{
    // A null source keeps the present shadow settings; SetEmboss and SetGradient treat null the
    // same way. SetTickLines does not: there null drops the pen.
    if (value) shadow_->Assign(value);
    RequestRepaint();
}

void TCustomBarSeries::SetEmboss(const TDuvEmboss* value)
{
    if (value) emboss_->Assign(value);
    RequestRepaint();
}

void TCustomBarSeries::SetGradient(const TDuvGradient* value)
{
    if (value) Gradient()->Assign(value);
    RequestRepaint();
}

TDuvHiddenPen* TCustomBarSeries::TickLines()
{
    // The pen is made on first use and reports its changes through EffectChanged, like the shadow
    // and the emboss.
    if (!tickLines_) {
        tickLines_ = std::make_unique<TDuvHiddenPen>([this](TObject* sender) { EffectChanged(sender); });
        tickLines_->InitEndStyle(esFlat);
    }
    return tickLines_.get();
}

void TCustomBarSeries::SetTickLines(const TDuvPen* value)
{
    if (!value)
        tickLines_.reset();
    else
        TickLines()->Assign(value);
    RequestRepaint();
}

void TCustomBarSeries::SetPen(const TDuvPen* value) { TChartSeries::SetPen(value); }

void TCustomBarSeries::SetParentChart(TCustomAxisPanel* value)
{
    // The base call comes first because SyncMultiBar finds the chart through ParentChart(). The
    // joining series then takes over the layout already in use instead of imposing its own.
    TChartSeries::SetParentChart(value);
    SyncMultiBar(false);
}

int TCustomBarSeries::AddBar(double value, const std::string& label, TColor color)
{
    return AddPointY(value, label, color);
}

TBarStyle TCustomBarSeries::GetBarStyle(int valueIndex)
{
    // The handler starts from the series' own style, so one that leaves it untouched changes
    // nothing.
    TBarStyle style = barStyle_;
    if (OnGetBarStyle) OnGetBarStyle(this, valueIndex, style);
    return style;
}

void TCustomBarSeries::AssignFormat(const TCustomChartSeries* source)
{
    // A source that is not a bar series has none of these settings; then only the base class
    // copies.
    if (const auto* other = dynamic_cast<const TCustomBarSeries*>(source)) {
        AssignPublishedNamed(*this, *other,
                             {"BarWidthPercent", "BarRound", "BevelSize", "ConePercent", "Dark3D", "DarkPen",
                              "DepthPercent", "Emboss", "GradientRelative", "MarksLocation", "MarksOnBar",
                              "OffsetPercent", "RoundSize", "Shadow", "TickLines"});
        customBarSize_ = other->customBarSize_;  // unpublished
        sideMargins_ = other->sideMargins_;      // its setter gives it to the chart's other bars
    }
    TChartSeries::AssignFormat(source);
}

// ---------------------------------------------------------------- family and layout

template <class F>
void TCustomBarSeries::ForEachFamilyMember(F visit) const
{
    // Visits active members in the chart's list order, on which PrepareToDraw and CalcZOrder rely
    // to tell who comes before this series. Without a chart nobody is visited and the callers keep
    // their starting values.
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TChartSeriesList& list = chart->SeriesList();
    for (int i = 0; i < list.Count(); ++i) {
        // A plain series is of the family too (bars descend from it) but has no bar layout.
        auto* other = dynamic_cast<TCustomBarSeries*>(list.GetSeries(i));
        if (other && other->Active() && SameClassFamily(*other)) visit(other);
    }
}

// With write set, gives this series' layout to each bar series of its class or a descendant,
// inactive ones included. Without it, takes the layout from the first such series in the list.
void TCustomBarSeries::SyncMultiBar(bool write)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    const TClassInfo& own = ClassType();
    TChartSeriesList& list = chart->SeriesList();
    for (int i = 0; i < list.Count(); ++i) {
        auto* other = dynamic_cast<TCustomBarSeries*>(list.GetSeries(i));
        if (!other || !other->ClassType().InheritsFrom(own)) continue;
        if (!write) {
            // When the first match is this series itself there is nothing to take over, and the
            // search still ends here.
            if (other != this) {
                multiBar_ = other->multiBar_;
                sideMargins_ = other->sideMargins_;
            }
            return;
        }
        other->multiBar_ = multiBar_;
        other->sideMargins_ = sideMargins_;
        // A self-stacked series piles all its points on one category position, so no range of
        // visible points is worked out for it; CalcFirstLastVisible then takes them all.
        other->ComputeVisiblePoints = multiBar_ != mbSelfStack;
    }
}

// Counts how many bars stand side by side at a category (NumBars), this series' place among them
// from 1 (BarOrder), and the slots along the axis (MaxBarPoints). CalcBarSize needs all three. The
// second of three mbSide series gets NumBars 3 and BarOrder 2.
void TCustomBarSeries::PrepareToDraw()
{
    TChartSeries::PrepareToDraw();
    BarSize = 0;
    BarOrder = 1;
    PrecedingPoints = 0;
    NumBars = 0;
    // Minus one means no member counted yet. If it stays so, CalcBarSize sees a count below 1 and
    // gives a size of 0.
    MaxBarPoints = -1;
    stackGroups_.clear();
    bool earlier = true;
    ForEachFamilyMember([&](TCustomBarSeries* other) {
        if (other == this) earlier = false;
        const int n = other->PointCount();
        if (MaxBarPoints == -1 || MaxBarPoints < n) MaxBarPoints = sideMargins_ && n > 0 ? n + 1 : n;
        switch (multiBar_) {
        case mbNone: NumBars = 1; break;
        case mbSide:
        case mbSideAll:
        case mbSelfStack:
            ++NumBars;
            if (earlier) ++BarOrder;
            break;
        case mbStacked:
        case mbStacked100:
            // A stack group takes one place however many series it holds: groups 0, 1, 0 make two
            // places.
            if (std::find(stackGroups_.begin(), stackGroups_.end(), other->stackGroup_) == stackGroups_.end()) {
                stackGroups_.push_back(other->stackGroup_);
                ++NumBars;
                if (earlier) ++BarOrder;
            }
            break;
        }
        if (earlier) PrecedingPoints += n;
    });
    // The running count is wrong when an earlier series already opened this one's group. With
    // groups 0, 1, 0 the third series has counted up to 3, but its group is first in the list, so
    // its order becomes 1. In the kinds without stack groups the list is empty and the count
    // stands.
    const auto group = std::find(stackGroups_.begin(), stackGroups_.end(), stackGroup_);
    if (group != stackGroups_.end()) BarOrder = static_cast<int>(group - stackGroups_.begin()) + 1;
    // No active member was found, as when there is no chart. CalcBarSize divides by NumBars, so it
    // must not stay 0.
    if (NumBars == 0) NumBars = 1;
    TCustomAxisPanel* chart = ParentChart();
    const int perPage = chart ? chart->Pages()->MaxPointsPerPage() : 0;
    // Here each series, not each point, fills a slot, so the slots are the series counted, unless
    // paging sets the number.
    if (multiBar_ == mbSelfStack)
        MaxBarPoints = perPage > 0 ? perPage : NumBars;
    else if (perPage > 0)
        MaxBarPoints = perPage;
    if (perPage > 0 && sideMargins_ && MaxBarPoints > 0) ++MaxBarPoints;
}

void TCustomBarSeries::FireBeforeDrawValues()
{
    // The flag is cleared before the base call.
    barStateApplied_ = false;
    TChartSeries::FireBeforeDrawValues();
    // PrepareToDraw set the size to 0, so a size worked out since then, for example by
    // AddCategoryMargins, is kept.
    if (BarSize == 0) CalcBarSize();
}

void TCustomBarSeries::CalcBarSize()
{
    // A custom size wins over everything below, and is not rounded up to an even number.
    if (customBarSize_ != 0) {
        BarSize = std::clamp(customBarSize_, -32767, 32767);
        return;
    }
    if (MaxBarPoints < 1) {
        BarSize = 0;
        return;
    }
    TChartAxis* axis = CategoryAxis();
    if (!axis) {
        BarSize = 0;
        return;
    }
    const double length = axis->PixelSize;
    const double n = MaxBarPoints;
    double room = length;
    if (autoBarSize_) {
        // Multiplying by n here cancels the division by n below, so the width follows the axis
        // range and not the number of points. For 600 pixels, 6 slots and an axis from 0 to 10,
        // the span is 12, the room 300 and a slot 50 pixels. A zero span keeps the full length.
        const double span = axis->Maximum() + 2 - axis->Minimum();
        if (span != 0) room = length * n / span;
    }
    // On 600 pixels with 6 slots, 70 percent gives 70 pixels for a category.
    const double x = barWidthPercent_ * 0.01 * room / n;
    // Two series side by side share those 70 pixels, 35 each. Self-stacked bars take 80 percent of
    // them, 56, and are not divided by NumBars, because without paging the slots already count the
    // series.
    BarSize = std::clamp(multiBar_ == mbSelfStack ? RoundPixel(x * 0.8) : RoundPixel(x / NumBars), -32767, 32767);
    // An odd width grows by one, 35 to 36, so that half a bar is a whole number of pixels.
    if (BarSize > 0 && BarSize % 2 == 1) ++BarSize;
}

int TCustomBarSeries::BarMargin() const
{
    // The margin covers what stands at one category: one bar for mbSideAll and mbSelfStack, else
    // the whole group. Two bars of 36 give 72, or 36 without side margins.
    int margin = multiBar_ == mbSideAll || multiBar_ == mbSelfStack ? BarSize : BarSize * NumBars;
    if (!sideMargins_) margin /= 2;
    return margin;
}

int TCustomBarSeries::ApplyBarOffset(int position) const
{
    // The offset is a share of the bar's thickness: 50 percent of a 36 pixel bar moves it by 18.
    return offsetPercent_ != 0 ? RoundPixel(position + offsetPercent_ * 0.01 * BarSize) : position;
}

void TCustomBarSeries::AddCategoryMargins(int& low, int& high)
{
    // The margins depend on the bar size, which may not be worked out yet when the axis asks for
    // them, so PrepareToDraw must have counted the slots before.
    CalcBarSize();
    const int margin = BarMargin();
    low += margin;
    high += margin;
}

// Room beyond the bar's end for its mark or its pen, whichever needs more; the two are not added
// up. Marks drawn on the bar need none.
int TCustomBarSeries::ValueAxisMarginNeeded(int markIndex)
{
    int a = 0;
    TCustomAxisPanel* chart = ParentChart();
    if (!marksOnBar_ && chart && PointCount() > 0 && Marks().Visible()) {
        chart->Canvas().AssignFont(*Marks().Font());
        a = GetMarkTextHeightExtra(markIndex) + Marks().Callout().Length();
        if (Marks().Frame()->Visible()) a += 2 * Marks().Frame()->Width();
    }
    // Half the pen lies outside the bar's edge, with two pixels to spare: a width of 3 gives 1.5,
    // rounded to 2, so 4.
    if (Pen().Visible()) a = std::max(a, RoundPixel(Pen().Width() * 0.5) + 2);
    return a;
}

// ---------------------------------------------------------------- depth

void TCustomBarSeries::CalcZOrder()
{
    // Bars sharing a layout stand in one depth slot. The first active family member finds no
    // lender and gets a slot from the base class; later ones borrow it. A ZOrder set to anything
    // but -1 opts out of the sharing.
    if (multiBar_ != mbNone && ZOrder == -1) {
        TCustomBarSeries* lender = nullptr;
        bool before = true;
        ForEachFamilyMember([&](TCustomBarSeries* other) {
            if (other == this) before = false;
            if (before && !lender) lender = other;
        });
        if (lender) {
            DepthSlot = lender->GetEffectiveZOrder();
            return;
        }
    }
    TChartSeries::CalcZOrder();
}

void TCustomBarSeries::CalcDepthPositions(int slotDepth)
{
    TChartSeries::CalcDepthPositions(slotDepth);
    if (depthPercent_ == 0) return;
    // The factor 0.005 is a percent halved, since the cut is made at both ends: 50 percent of a
    // depth of 40 takes 10 from each side and leaves 20 in the middle. Zero percent has returned
    // above and keeps the full depth.
    const int d = RoundPixel((100 - depthPercent_) * (EndZ - StartZ) * 0.005);
    StartZ += d;
    EndZ -= d;
}

// ---------------------------------------------------------------- stacking and ranges

double TCustomBarSeries::StackedValue(int valueIndex, bool total) const
{
    // The base of a self-stacked bar is the sum of the earlier points on its own side of the
    // origin, so high and low values pile up apart. With values 3, -2, 4 and origin 0, the third
    // bar starts at 3 and the second at 0.
    if (multiBar_ == mbSelfStack) {
        const double own = GetMandatoryValue(valueIndex);
        const bool high = own >= yOrigin_;
        double sum = 0;
        const TChartValueList* list = MandatoryList();
        for (int i = 0; i < valueIndex; ++i) {
            const double v = list->GetValueAt(i);
            if ((v >= yOrigin_) == high) sum += v;
        }
        return sum;
    }
    // An unstacked bar starts at the origin.
    if (multiBar_ != mbStacked && multiBar_ != mbStacked100) return yOrigin_;
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return 0;
    const bool positive = GetMandatoryValue(valueIndex) >= 0;
    double sum = 0;
    TChartSeriesList& list = chart->SeriesList();
    for (int i = 0; i < list.Count(); ++i) {
        const auto* other = dynamic_cast<const TCustomBarSeries*>(list.GetSeries(i));
        // Only series before this one in the list lie under its bar. A total goes on through the
        // whole list, this series included.
        if (!total && other == this) break;
        if (!other || !other->Active() || !SameClassFamily(*other) || other->GetPointCount() <= valueIndex) continue;
        if (other->stackGroup_ != stackGroup_) continue;
        const double v = other->GetStackedEndValue(valueIndex);
        // Absolute values keep opposite signs from cancelling out: 30 and -10 total 40, which
        // makes the shares 75 and -25 percent. For a bar's base only values of its own sign count.
        if (total)
            sum += std::fabs(v);
        else if (positive ? v > 0 : v < 0)
            sum += v;
    }
    return sum;
}

double TCustomBarSeries::StackTotalAt(int valueIndex) const { return StackedValue(valueIndex, true); }

double TCustomBarSeries::StackedEndValue(int valueIndex) const
{
    // Of use only to the stacking kinds: otherwise StackedValue returns the origin, and the value
    // would be shifted by it. The callers here check the kind first.
    return StackedValue(valueIndex, false) + GetMandatoryValue(valueIndex);
}

int TCustomBarSeries::BarOriginPos(int valueIndex, int defaultPos) const
{
    const double s = StackedValue(valueIndex, false);
    switch (multiBar_) {
    case mbStacked100: {
        // With 30 below a bar of 10 the total is 40, and the bar starts at 75 percent.
        const double t = StackTotalAt(valueIndex);
        // A stack without any value has no share to show: its bars sit at 0 %.
        return ValueToScreenMandatory(t == 0 ? 0 : s * 100 / t);
    }
    case mbStacked:
    case mbSelfStack: return ValueToScreenMandatory(s);
    // The start value of an unstacked bar: the origin, unless a bar type gives each bar its own.
    default: return useYOrigin_ ? ValueToScreenMandatory(s) : defaultPos;
    }
}

int TCustomBarSeries::BarValueEndPos(int valueIndex) const
{
    // Uses the same sums and the same division as BarOriginPos, so the end of one bar falls on the
    // pixel where the next in its stack starts. Change both together.
    switch (multiBar_) {
    case mbStacked:
    case mbSelfStack: return ValueToScreenMandatory(StackedEndValue(valueIndex));
    case mbStacked100: {
        const double t = StackTotalAt(valueIndex);
        return ValueToScreenMandatory(t == 0 ? 0 : StackedEndValue(valueIndex) * 100 / t);
    }
    default: return ValueToScreenMandatory(GetMandatoryValue(valueIndex));
    }
}

double TCustomBarSeries::MaxMandatoryValue(double plainMaximum) const
{
    if (multiBar_ == mbStacked100) return MandatoryList()->GetTotal() >= 0 ? 100 : 0;
    double result = plainMaximum;
    if (multiBar_ == mbStacked || multiBar_ == mbSelfStack)
        for (int i = 0; i < PointCount(); ++i) result = std::max(result, StackedEndValue(i));
    // The range must take in the origin the bars grow from, or their bases would lie off the axis;
    // MinMandatoryValue does the same at the lower end. Values from 5 to 9 with origin 0 give a
    // range from 0 to 9.
    if (useYOrigin_ && result < yOrigin_) result = yOrigin_;
    return result;
}

double TCustomBarSeries::MinMandatoryValue(double plainMinimum) const
{
    if (multiBar_ == mbStacked100) {
        double result = 0;
        // The lower end leaves 0 only for negative shares: -10 stacked after 30 gives -25. A point
        // whose total is 0 has no share and is passed over, which also avoids dividing by zero.
        for (int i = 0; i < PointCount(); ++i)
            if (const double t = StackTotalAt(i); t != 0) result = std::min(result, StackedEndValue(i) * 100 / t);
        return result;
    }
    double result = plainMinimum;
    if (multiBar_ == mbStacked || multiBar_ == mbSelfStack)
        for (int i = 0; i < PointCount(); ++i) result = std::min(result, StackedEndValue(i));
    if (useYOrigin_ && result > yOrigin_) result = yOrigin_;
    return result;
}

// ---------------------------------------------------------------- visible range and orders

bool TCustomBarSeries::ValueAxisInverted() const
{
    const TChartAxis* axis = ValueAxis();
    return axis && axis->Inverted();
}

bool TCustomBarSeries::CategoryAxisInverted() const
{
    // A missing axis counts as not inverted.
    const TChartAxis* axis = CategoryAxis();
    return axis && axis->Inverted();
}

bool TCustomBarSeries::Rotated3D() const
{
    TCustomAxisPanel* chart = ParentChart();
    return chart && chart->View3D() && !chart->View3DOptions().Orthogonal();
}

bool TCustomBarSeries::IsPointInChartRect(int index)
{
    TRect r;
    BarBoundsOf(index, r);
    const TRect& c = ParentChart()->ChartRect;
    // A bar may run backwards from its origin, so its edges are put in order before comparing. The
    // whole bar is tested, not its value alone, and touching an edge counts as inside. The series
    // must be on a chart.
    const TRect n = OrientRect(r);
    return n.Left <= c.Right && n.Right >= c.Left && n.Top <= c.Bottom && n.Bottom >= c.Top;
}

void TCustomBarSeries::CalcFirstLastVisible()
{
    const int count = PointCount();
    if (multiBar_ == mbSelfStack) {
        FirstVisibleIndex = count > 0 ? 0 : -1;
        LastVisibleIndex = count - 1;
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    const bool paging = chart && chart->Pages()->MaxPointsPerPage() > 0;
    // With one point to a page the page number gives the point: page 3 shows index 2. A page past
    // the last point shows none.
    if (paging && chart->Pages()->MaxPointsPerPage() == 1) {
        FirstVisibleIndex = chart->Pages()->Current() - 1;
        if (FirstVisibleIndex >= count) FirstVisibleIndex = -1;
        LastVisibleIndex = FirstVisibleIndex;
        return;
    }
    TChartSeries::CalcFirstLastVisible();
    // A page's range is final. Otherwise it is widened below, because a bar can reach into the
    // chart while its category position lies outside.
    if (paging || FirstVisibleIndex < 0 || !chart) return;
    const TChartValueList* categories = SecondaryList();
    while (LastVisibleIndex < count - 1 && IsPointInChartRect(LastVisibleIndex + 1)) ++LastVisibleIndex;
    // Neighbours at the same category value come in too, even when their own bars lie outside. The
    // loop after it does the same at the front, and both stop at the first neighbour that differs.
    while (LastVisibleIndex < count - 1 &&
           categories->GetValueAt(LastVisibleIndex + 1) == categories->GetValueAt(LastVisibleIndex))
        ++LastVisibleIndex;
    while (FirstVisibleIndex > 0 && IsPointInChartRect(FirstVisibleIndex - 1)) --FirstVisibleIndex;
    while (FirstVisibleIndex > 0 &&
           categories->GetValueAt(FirstVisibleIndex - 1) == categories->GetValueAt(FirstVisibleIndex))
        --FirstVisibleIndex;
}

void TCustomBarSeries::GetPointDrawOrder(int first, int last, std::vector<int>& order, bool ownOnly)
{
    order.clear();
    // An empty order is the answer for the kinds that do not stack on themselves.
    if (multiBar_ != mbSelfStack) return;
    std::vector<int> high, low;
    auto add = [](std::vector<int>& list, int index) {
        // The members are walked point by point, so repeats of an index arrive one after another
        // and looking at the last entry is enough. An index can still be in both lists when
        // members lie on different sides of the origin.
        if (list.empty() || list.back() != index) list.push_back(index);
    };
    for (int i = first; i <= last; ++i) {
        if (ownOnly || !ParentChart()) {
            if (i < PointCount()) add(GetMandatoryValue(i) >= yOrigin_ ? high : low, i);
            continue;
        }
        for (TCustomChartSeries* member : ParentChart()->SeriesList()) {
            if (!member->Active() || member->GetEffectiveZOrder() != GetEffectiveZOrder() ||
                member->GetPointCount() <= i)
                continue;
            const auto* series = dynamic_cast<const TChartSeries*>(member);
            if (!series) continue;
            add(series->GetMandatoryValue(i) >= yOrigin_ ? high : low, i);
        }
    }
    // Draws from the far end of one side through the origin to the far end of the other. For
    // values 3, -2, 4 with origin 0, high holds 0 and 2, low holds 1; the order is 1, 0, 2, or 2,
    // 0, 1 on an inverted category axis.
    if (CategoryAxisInverted()) {
        order.assign(high.rbegin(), high.rend());
        order.insert(order.end(), low.begin(), low.end());
    } else {
        order.assign(low.rbegin(), low.rend());
        order.insert(order.end(), high.begin(), high.end());
    }
}

// The order holds places within members, not series indexes. Marks below the origin come first,
// last member foremost, then those above: if only the second of three members is below, the order
// is 1, 0, 2.
void TCustomBarSeries::GetMarkDrawOrder(const std::vector<int>& members, std::vector<int>& order, int valueIndex)
{
    if (multiBar_ != mbStacked && multiBar_ != mbStacked100) {
        TChartSeries::GetMarkDrawOrder(members, order, valueIndex);
        return;
    }
    order.clear();
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    std::vector<int> below, above;
    TChartSeriesList& list = chart->SeriesList();
    for (int k = 0; k < static_cast<int>(members.size()); ++k) {
        const int s = members[static_cast<std::size_t>(k)];
        if (s < 0 || s >= list.Count()) continue;
        const auto* series = dynamic_cast<const TChartSeries*>(list.GetSeries(s));
        if (!series || !series->Active() || series->GetPointCount() <= valueIndex) continue;
        (series->GetMandatoryValue(valueIndex) >= yOrigin_ ? above : below).push_back(k);
    }
    order.assign(below.rbegin(), below.rend());
    order.insert(order.end(), above.begin(), above.end());
}

bool TCustomBarSeries::DrawForwardOnAxis() const
{
    // The points pile up along the value axis, so its direction decides here.
    if (multiBar_ == mbSelfStack) return !ValueAxisInverted();
    return TChartSeries::DrawForwardOnAxis();
}

bool TCustomBarSeries::DrawForwardInDepth() const
{
    bool forward = TChartSeries::DrawForwardInDepth();
    // Only these two kinds have their depth order turned by the view; the rest keep the base
    // answer.
    if (multiBar_ != mbSideAll && multiBar_ != mbSelfStack) return forward;
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return forward;
    // Each condition turns the answer round, so two that hold together cancel out. Rotations of
    // exactly 0, 90, 180 or 270 degrees do not turn it.
    if (CategoryAxisInverted()) forward = !forward;
    if (chart->DepthAxis()->Inverted()) forward = !forward;
    const int rotation = chart->View3DOptions().Rotation();
    if ((rotation > 0 && rotation < 90) || (rotation > 180 && rotation < 270)) forward = !forward;
    return forward;
}

int TCustomBarSeries::PointAtScreen(int x, int y)
{
    if (!ParentChart()) return -1;
    // The visible range is worked out anew, so a hit test does not depend on an earlier drawing.
    // Where bars overlap, the lowest index wins.
    CalcFirstLastVisible();
    if (FirstVisibleIndex < 0 || LastVisibleIndex < 0) return -1;
    const int last = std::min(LastVisibleIndex, PointCount() - 1);
    for (int i = FirstVisibleIndex; i <= last; ++i)
        if (IsPointInBar(i, {x, y})) return i;
    return -1;
}

// ---------------------------------------------------------------- gallery and samples

void TCustomBarSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    // The order of these captions must match the indexes in ApplySubGalleryStyle, where colours
    // are 1 and the stacking kinds start at 5.
    TChartSeries::ListSubGalleryStyles(callback);
    for (const std::string& caption : {DuvMsgSubColors, DuvMsgSubPyramid, DuvMsgSubEllipse, DuvMsgSubInvPyramid})
        callback(caption);
    // Bars without an origin get no stacking entries, which moves the last two captions up by
    // three; ApplySubGalleryStyle adds the three back.
    if (UsesOrigin())
        for (const std::string& caption : {DuvMsgSubStack, DuvMsgSubStack100, DuvMsgSubSelfStacked}) callback(caption);
    callback(DuvMsgSubSides);
    callback(DuvMsgSubSideAll);
}

void TCustomBarSeries::PrepareGalleryPair(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    // Works only on a lone series. This also ends the recursion: the second series calls back in
    // here through ApplySubGalleryStyle, finds two series and returns.
    if (!chart || chart->CountSeries() != 1) return;
    auto restyle = [](TCustomBarSeries& series) {
        series.FillSampleValues(2);
        series.SetColorEachPoint(false);
        series.Marks().SetVisible(false);
    };
    restyle(*this);
    auto* second = dynamic_cast<TCustomBarSeries*>(chart->NewSeriesOfClass(ClassType()));
    if (!second) return;
    second->SetTitle({});
    restyle(*second);
    second->Gradient()->SetVisible(true);
    second->SetBarWidthPercent(barWidthPercent_);
    second->ApplySubGalleryStyle(index);
}

void TCustomBarSeries::ApplySubGalleryStyle(int index)
{
    switch (index) {
    case 0: return;
    case 1: SetColorEachPoint(true); return;
    case 2: SetBarStyle(bsPyramid); return;
    case 3: SetBarStyle(bsEllipse); return;
    case 4: SetBarStyle(bsInvPyramid); return;
    default: break;
    }
    // The second series has to exist before the kind is set, so that the preview shows two series
    // sharing it.
    PrepareGalleryPair(index);
    static constexpr TMultiBar kKinds[] = {mbStacked, mbStacked100, mbSelfStack, mbSide, mbSideAll};
    // Without an origin, index 5 is the side entry: 5 + 3 - 5 is 3, mbSide. With one, index 5
    // gives 0, mbStacked. An index outside the table changes no kind.
    const int kind = (UsesOrigin() ? index : index + 3) - 5;
    if (kind >= 0 && kind < 5) SetMultiBar(kKinds[kind]);
}

void TCustomBarSeries::SetGalleryLook()
{
    TChartSeries::SetGalleryLook();
    SetBarWidthPercent(85);
    SetBarStyle(bsRectGradient);
    // The gradient is shown after the style is set, since SetBarStyle can hide it.
    Gradient()->SetVisible(true);
    SetMultiBar(mbNone);
    SetDarkPen(130);
}

int TCustomBarSeries::DefaultSampleCount() const
{
    TCustomAxisPanel* chart = ParentChart();
    // Samples follow the first other bar series that has points, so both fill the same number of
    // categories; 6 when there is none.
    if (!chart || chart->CountSeries() <= 1) return 6;
    for (TCustomChartSeries* other : chart->SeriesList())
        if (other != this && dynamic_cast<TCustomBarSeries*>(other) && other->PointCount() > 0)
            return other->PointCount();
    return 6;
}

void TCustomBarSeries::AddRandomSamples(int count, bool valuesOnly)
{
    // Unless another active family member stores its own X values, valuesOnly is forced to true
    // whatever the caller passed.
    bool othersHoldX = false;
    ForEachFamilyMember([&](TCustomBarSeries* other) {
        if (other != this && other->XValuesNeedStoring()) othersHoldX = true;
    });
    // Samples line up with the others' categories only when those are 0, 1, 2 ...; one batch
    // either way, so the sample count asked for is the count added.
    TChartSeries::AddRandomSamples(count, othersHoldX ? valuesOnly : true);
}

void SeriesBarInitialization()
{
    ActivateControlClassGroup();
    RegisterClassForStreaming(TBarSeries::StaticClass());
    RegisterClassForStreaming(THorizBarSeries::StaticClass());
}

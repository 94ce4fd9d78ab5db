// The drawing side of a series: axes, value and pixel, the visible range, the drawing loop,
// Z order, legend and mouse.
#include <algorithm>

#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"


// ---------------------------------------------------------------- axes

void TChartSeries::BindAxes()
{
    // Resolves the horizontal and vertical axis choices into the two axis pointers that the pixel
    // and value conversions below use. Without a chart both pointers are null.
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) {
        horizAxisObject_ = vertAxisObject_ = nullptr;
        return;
    }
    // The bottom axis is the starting choice, so it also serves aBothHorizAxis and a custom
    // setting whose axis has not been given yet. The left axis plays the same part for the
    // vertical side.
    horizAxisObject_ = chart->BottomAxis();
    if (HorizAxis() == aTopAxis)
        horizAxisObject_ = chart->TopAxis();
    else if (HorizAxis() == aCustomHorizAxis && customHorizAxis_)
        horizAxisObject_ = customHorizAxis_;
    vertAxisObject_ = chart->LeftAxis();
    if (VertAxis() == aRightAxis)
        vertAxisObject_ = chart->RightAxis();
    else if (VertAxis() == aCustomVertAxis && customVertAxis_)
        vertAxisObject_ = customVertAxis_;
}

void TChartSeries::SetHorizAxis(THorizAxis value)
{
    if (value == HorizAxis()) return;
    TCustomChartSeries::SetHorizAxis(value);
    // While the series is being read the custom axis is kept, so the order in which the stored
    // properties arrive does not lose it. Otherwise leaving the custom setting drops the pointer.
    if (value != aCustomHorizAxis && !HasState(csReading)) customHorizAxis_ = nullptr;
    BindAxes();
    RequestRepaint();
}

void TChartSeries::SetVertAxis(TVertAxis value)
{
    if (value == VertAxis()) return;
    TCustomChartSeries::SetVertAxis(value);
    if (value != aCustomVertAxis && !HasState(csReading)) customVertAxis_ = nullptr;
    BindAxes();
    RequestRepaint();
}

// Replacing one custom axis by another leaves the enum value unchanged, and SetHorizAxis would
// return early on that. Hence the base setter is called directly and BindAxes runs in every case.
// A null axis goes back to the bottom axis.
void TChartSeries::SetCustomHorizAxis(TChartAxis* axis)
{
    customHorizAxis_ = axis;
    TCustomChartSeries::SetHorizAxis(axis ? aCustomHorizAxis : aBottomAxis);
    BindAxes();
    RequestRepaint();
}

void TChartSeries::SetCustomVertAxis(TChartAxis* axis)
{
    customVertAxis_ = axis;
    TCustomChartSeries::SetVertAxis(axis ? aCustomVertAxis : aLeftAxis);
    BindAxes();
    RequestRepaint();
}

bool TChartSeries::UsesAxis(const TChartAxis* axis) const
{
    if (!UsesAxes() || !axis) return false;
    // Every series that uses axes counts as a user of a depth axis, whatever its own two axes are.
    if (axis->IsDepthAxis) return true;
    // With aBothHorizAxis any horizontal axis matches, although BindAxes has bound just the bottom
    // one for conversions.
    if (axis->Horizontal()) return HorizAxis() == aBothHorizAxis || axis == horizAxisObject_;
    return VertAxis() == aBothVertAxis || axis == vertAxisObject_;
}

TChartValueList* TChartSeries::GetAxisValueList(const TChartAxis* axis) const
{
    if (!UsesAxis(axis)) return nullptr;
    return axis->Horizontal() ? xValues_ : yValues_;
}

// ---------------------------------------------------------------- values and pixels

int TChartSeries::ValueToScreenX(double value) const { return horizAxisObject_->CalcPosValue(value); }

int TChartSeries::ValueToScreenY(double value) const { return vertAxisObject_->CalcPosValue(value); }

// The mandatory values are the Y values when YMandatory() holds and the X values otherwise, so the
// matching axis does the conversion.
int TChartSeries::ValueToScreenMandatory(double value) const
{
    return YMandatory() ? ValueToScreenY(value) : ValueToScreenX(value);
}

void TChartSeries::GetPointScreenXY(int index, int& x, int& y)
{
    x = GetPointScreenX(index);
    y = GetPointScreenY(index);
}

double TChartSeries::ScreenToXValue(int pixel) { return horizAxisObject_->CalcPosPoint(pixel); }

double TChartSeries::ScreenToYValue(int pixel) { return vertAxisObject_->CalcPosPoint(pixel); }

int TChartSeries::CalcXSizeValue(double value) const { return horizAxisObject_->CalcSizeValue(value); }

int TChartSeries::CalcYSizeValue(double value) const { return vertAxisObject_->CalcSizeValue(value); }

// All four edges belong to the rectangle: a point exactly on Right or Bottom counts as inside.
bool TChartSeries::IsPointInChartRect(int index)
{
    const TRect& r = ParentChart()->ChartRect;
    const int x = GetPointScreenX(index), y = GetPointScreenY(index);
    return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
}

// ---------------------------------------------------------------- visible range

void TChartSeries::CalcFirstLastVisible()
{
    // Both indexes stay at -1 when there are no points or when all of them lie below the axis
    // range. Callers have to read -1 as nothing to draw.
    FirstVisibleIndex = LastVisibleIndex = -1;
    const int count = PointCount();
    if (count == 0) return;
    const TChartValueList* list = SecondaryList();
    // The range is searched along the axis of the secondary list: horizontal when Y is mandatory,
    // vertical otherwise.
    TChartAxis* axis = YMandatory() ? horizAxisObject_ : vertAxisObject_;
    // Unordered values can't be cut to one run of indexes, so all points count as visible. The
    // same holds without an axis or with ComputeVisiblePoints off.
    if (!ComputeVisiblePoints || list->Order() == loNone || !axis) {
        FirstVisibleIndex = 0;
        LastVisibleIndex = count - 1;
        return;
    }
    // The axis' own range; pixel offsets widen it by what they show beyond the ends.
    double low = axis->Minimum(), high = axis->Maximum();
    if (axis->MinimumOffset() != 0 || axis->MaximumOffset() != 0) {
        const int a = axis->CalcPosValue(low), b = axis->CalcPosValue(high);
        // The step is the pixel direction from minimum to maximum, so the offsets point outwards
        // on either kind of axis. With the minimum at pixel 300, the maximum at 100 and a minimum
        // offset of 10, step is -1 and the low end is read at pixel 310.
        const int step = a <= b ? 1 : -1;
        // Taking the smaller value here and the larger one below means that offsets can widen the
        // range but not narrow it.
        low = std::min(low, axis->CalcPosPoint(a - step * std::abs(axis->MinimumOffset())));
        high = std::max(high, axis->CalcPosPoint(b + step * std::abs(axis->MaximumOffset())));
    }
    const double* v = list->Values();
    // Ascending values are searched by halving: the same indexes as walking, without touching
    // every point before the visible ones.
    const bool ascending = list->Order() == loAscending;
    int first = 0;
    // Finds the first value not below low. For ascending values 1, 3, 5, 7, 9 and low 4 that is
    // index 2, the value 5.
    if (v[0] <= low) {
        if (ascending)
            first = static_cast<int>(std::partition_point(v, v + count, [low](double x) { return x < low; }) - v);
        else
            while (first < count && v[first] < low) ++first;
        if (first >= count) return;
    }
    int last = count - 1;
    if (v[count - 1] > high) {
        // The search starts at first and stops short of the final point, so last stays a valid
        // index. With 1, 3, 5, 7, 9, first 2 and high 6 it gives index 3, the value 7, which is
        // already past the end.
        last = first;
        if (ascending)
            last = static_cast<int>(std::partition_point(v + first, v + count - 1, [high](double x) { return x < high; }) - v);
        else
            while (last < count - 1 && v[last] < high) ++last;
        // The point past the end is kept only when IncludePointPastEnd asks for it. In the example
        // above, last otherwise steps back from 3 to 2.
        if (!IncludePointPastEnd)
            while (last > 0 && v[last] > high) --last;
    }
    FirstVisibleIndex = first;
    LastVisibleIndex = last;
}

// Tells whether points are drawn in rising index order. An inverted axis reverses the order, and
// for a series with mandatory Y a turned 3D view reverses it once more, so the two together cancel
// out.
bool TChartSeries::DrawForwardOnAxis() const
{
    if (YMandatory()) {
        const bool inverted = horizAxisObject_ && horizAxisObject_->Inverted();
        return ParentChart() && ParentChart()->View3DTurned ? inverted : !inverted;
    }
    return !(vertAxisObject_ && vertAxisObject_->Inverted());
}

bool TChartSeries::DrawForwardIn3DView(int) const { return !(ParentChart() && ParentChart()->View3DTurned); }

bool TChartSeries::DrawForwardInDepth() const
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return true;
    const bool inverted = chart->DepthAxis()->Inverted();
    const int rotation = chart->View3DOptions().Rotation();
    // On a canvas without full rotation, a 3D view rotated by 90 to 269 degrees swaps front and
    // back, so the answer for the depth axis is flipped.
    if (chart->View3D() && !chart->Canvas().SupportsFullRotation() && rotation >= 90 && rotation <= 269) return inverted;
    return !inverted;
}

// ---------------------------------------------------------------- drawing

TVisualsList* TChartSeries::Visuals()
{
    // The list is created on first use, so callers always get a valid pointer, which the series
    // keeps owning.
    if (!visuals_) visuals_ = std::make_unique<TVisualsList>(this);
    return visuals_.get();
}

void TChartSeries::DrawAllPoints()
{
    if (!ParentChart()) return;
    // The temporary THookedPoints lives until the end of this full expression, which covers the
    // whole drawing loop that refers to it.
    DrawAllPointsWith(THookedPoints(this));
}

void TChartSeries::DrawAllPointsWith(const THookedPoints& hooked)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    // Per-point transforms only where a template or stored visuals ask for them, so a plain
    // series draws without a canvas call per point beyond its own.
    TVisualsList* visuals = Visuals();
    // A point hook takes the runs it asked for; the other points keep the series' own drawing.
    // The taker looked up in line: this runs for every point of the series.
    const auto draw = [this, &hooked](int index) {
        if (TDrawPointHook* hook = hooked.TakerOf(index))
            hooked.Hand(*hook, this, index);
        else
            DrawPoint(index);
    };
    // With neither a template nor stored visuals no transform is pushed, and without hooks even
    // the lookup of a taker is skipped for each point.
    if (!visuals->Template() && visuals->Count() == 0) {
        if (hooked.Empty())
            VisitPointsInDrawOrder(true, [this](int index) { DrawPoint(index); });
        else
            VisitPointsInDrawOrder(true, draw);
        return;
    }
    TCanvas3D& canvas = chart->Canvas();
    VisitPointsInDrawOrder(true, [&](int index) {
        // GetVisual may create the visual here from the template, on the first draw of that point.
        // Each push is matched by the pop below, so one point's transform does not carry over to
        // the next.
        canvas.PushTransform(std::to_string(index), nullptr, visuals->GetVisual(index));
        draw(index);
        canvas.PopTransform();
    });
}

void TChartSeries::DrawPointShape(int, int, double, double, const TChartAxis*) {}

void TChartSeries::NotifyToolsOfSeries(TSeriesEventCode code)
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart && chart->Tools()) chart->Tools()->BroadcastSeriesEvent(code, this);
}

void TChartSeries::FireBeforeDrawValues()
{
    // Tools hear of the event before the handler assigned to the series does; FireAfterDrawValues
    // keeps the same order.
    NotifyToolsOfSeries(TSeriesEventCode::BeforeDrawValues);
    if (BeforeDrawValues) BeforeDrawValues(this);
}

void TChartSeries::FireAfterDrawValues()
{
    NotifyToolsOfSeries(TSeriesEventCode::AfterDrawValues);
    if (AfterDrawValues) AfterDrawValues(this);
}

TDuvTransform* TChartSeries::MarksTransform()
{
    if (!marks_.Transform()) marks_.SetTransform(std::make_unique<TDuvTransform>());
    return marks_.Transform();
}

void TChartSeries::PushDrawTransform()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    if (DrawTransform) {
        // The pivot is set again at each push, so the transform follows the chart's centre when
        // the chart is resized or moved.
        DrawTransform->PivotX = static_cast<float>(chart->ChartXCenter);
        DrawTransform->PivotY = static_cast<float>(chart->ChartYCenter);
    }
    // The push takes place even when DrawTransform is null. It is skipped only without a chart, so
    // the matching pop has to depend on the chart and not on the transform.
    chart->Canvas().PushTransform(GetDisplayTitle(), DrawTransform.get(), nullptr);
}

void TChartSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback) { callback(DuvMsgSubNormal); }

// ---------------------------------------------------------------- Z order

void TChartSeries::CalcZOrder()
{
    TCustomAxisPanel* chart = ParentChart();
    // A ZOrder of -1 means automatic: in 3D the series takes the next free slot, in 2D slot 0. An
    // explicit order only raises the chart's maximum. If that was 2 and the effective order is 5,
    // the next automatic series gets 6.
    if (ZOrder == -1) {
        DepthSlot = chart && chart->View3D() ? ++chart->MaxZOrder : 0;
    } else if (chart) {
        chart->MaxZOrder = std::max(chart->MaxZOrder, GetEffectiveZOrder());
    }
}

void TChartSeries::CalcDepthPositions(int slotDepth)
{
    TCustomChartSeries::CalcDepthPositions(slotDepth);
    // The marks take the middle depth, so this has to follow the base call that works out the
    // positions.
    MarksSetZ(MiddleZ);
}

bool TChartSeries::SharesZOrder() const
{
    // Series share a depth only while the chart gives series depth at all.
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !chart->View3D() || !DrawsPointByPoint()) return false;
    // During drawing the chart may already hold a count for this order, which saves the walk over
    // all series. An active series takes itself off that count: 3 leaves 2 others, 1 leaves none.
    if (TCustomAxisPanel::TZOrderShare share; chart->ZOrderShareWhileDrawing(GetEffectiveZOrder(), share))
        return share.Count - (Active() ? 1 : 0) > 0;
    for (TCustomChartSeries* other : chart->SeriesList())
        if (other != this && other->Active() && other->DrawsPointByPoint() &&
            other->GetEffectiveZOrder() == GetEffectiveZOrder())
            return true;
    return false;
}

bool TChartSeries::IsFirstAtZOrder() const
{
    if (!Active()) return false;
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return true;
    if (TCustomAxisPanel::TZOrderShare share; chart->ZOrderShareWhileDrawing(GetEffectiveZOrder(), share))
        return !share.First || share.First == this;
    for (TCustomChartSeries* other : chart->SeriesList()) {
        // Only series listed before this one can come first, so the walk ends on reaching it. Of
        // several active series at one order, just the earliest in the list answers true.
        if (other == this) break;
        if (other->Active() && other->DrawsPointByPoint() && other->GetEffectiveZOrder() == GetEffectiveZOrder()) return false;
    }
    return true;
}

// ---------------------------------------------------------------- legend

void TChartSeries::GetLegendText(int index, TLegendTextStyle style, std::string& text) const
{
    // Legend rows need not follow point order, so the row is turned into a point index before any
    // value is read.
    const int point = LegendToPointIndex(index);
    std::string label;
    GetPointLabel(point, label);
    text = label;
    if (style == ltsPlain) return;
    TChartValueList* list = MandatoryList();
    const double value = GetMandatoryValue(point);
    const std::string valueText = list->DateTime() ? DateTimeText(DateOrTimeFormat(value), value)
                                                   : FormatFloat(valueFormat_, value);
    const double total = list->GetTotalAbsolute();
    // The share is taken of the total of absolute values: 25 out of 200 gives 12.5. A total of
    // zero gives 100 and avoids the division.
    const std::string percentText = FormatFloat(percentFormat_, total == 0 ? 100.0 : value * 100.0 / total);
    const std::string separator(1, '\x06');
    // The X text is built on demand, as only some styles need it. The axis formats it where there
    // is one, otherwise the value format does.
    auto xText = [&] {
        const double x = xValues_->GetValueAt(point);
        return horizAxisObject_ ? horizAxisObject_->FormatLabelValue(x) : FormatFloat(valueFormat_, x);
    };
    // With an empty label the separator is left out too, so the value or percent stands alone with
    // no empty part beside it.
    const std::string sepLabel = label.empty() ? std::string() : separator + label;
    const std::string labelSep = label.empty() ? std::string() : label + separator;
    switch (style) {
    case ltsLeftValue: text = valueText + sepLabel; break;
    case ltsRightValue: text = labelSep + valueText; break;
    case ltsLeftPercent: text = percentText + sepLabel; break;
    case ltsRightPercent: text = labelSep + percentText; break;
    case ltsXValue: text = xText(); break;
    case ltsValue: text = valueText; break;
    case ltsPercent: text = percentText; break;
    case ltsXAndValue: text = xText() + separator + valueText; break;
    case ltsXAndPercent: text = xText() + separator + percentText; break;
    case ltsXAndText: text = xText() + separator + label; break;
    default: break;
    }
}

void TChartSeries::DrawLegendItemSymbol(int index, const TRect& rect)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    const bool repaint = chart->AutoRepaint;
    chart->AutoRepaint = false;
    // The guard puts AutoRepaint back on every way out, including the early returns below. Until
    // then the pen and brush changes must not set off a repaint.
    TScopeGuard restoreRepaint([chart, repaint] { chart->AutoRepaint = repaint; });
    const TColor color = index == -1 ? GetSeriesColor() : GetLegendItemColor(index);
    TCanvas3D& canvas = chart->Canvas();
    // A legend picture replaces the symbol altogether: the method returns even when the filtered
    // picture comes back null.
    if (TSeriesLegend* legend = PeekLegend(); legend && legend->PeekPicture() && legend->PeekPicture()->HasGraphic()) {
        if (const QImage* picture = legend->PeekPicture()->GetFiltered(rect.Right - rect.Left, rect.Bottom - rect.Top))
            canvas.StretchDraw(rect, *picture);
        return;
    }
    if (color == clNone) return;
    canvas.Brush().SetColor(color);
    TColor backColor = chart->LegendColor;
    TBrushStyle brushStyle = Brush().Style();
    canvas.AssignPen(Pen());
    PrepareLegendCanvas(index, backColor, brushStyle);
    if (chart->LegendSymbolPen) canvas.AssignPen(*chart->LegendSymbolPen);
    const int half = (rect.Bottom - rect.Top) / 2;
    // The pen is limited to half the symbol's height so that its border can't fill the symbol. For
    // a height of 14, a width of 9 becomes 7.
    if (canvas.Pen().Width() > half) canvas.Pen().SetWidth(half);
    if (backColor == clDefault) backColor = chart->LegendColor == clDefault ? chart->GetBackgroundColor() : chart->LegendColor;
    const TBrushStyle ownStyle = Brush().Style();
    const bool swapStyle = brushStyle != ownStyle && !Brush().HasImage();
    // ApplyBrush works from the series' own brush, so that brush takes the legend's style for the
    // moment. Guards unwind in reverse order, so the style is restored while AutoRepaint is still
    // off.
    if (swapStyle) Brush().SetStyle(brushStyle);
    TScopeGuard restoreStyle([this, swapStyle, ownStyle] {
        if (swapStyle) Brush().SetStyle(ownStyle);
    });
    chart->ApplyBrush(canvas.Brush().Color(), Brush(), backColor);
    PaintLegendSymbol(index, rect);
}

void TChartSeries::PaintLegendSymbol(int index, const TRect& rect)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    TDuvBlend* blend = transparency_ > 0 ? canvas.BeginBlending(rect, transparency_) : nullptr;
    // Index -1 stands for the series as a whole and keeps the brush colour that is already set.
    if (index != -1) canvas.Brush().SetColor(GetLegendItemColor(index));
    chart->DrawLegendSymbolRect(rect);
    if (blend) canvas.EndBlending(blend);
}

// ---------------------------------------------------------------- mouse

TDuvSelected* TChartSeries::GetSelected()
{
    if (!selected_) selected_ = std::make_unique<TDuvSelected>(this);
    return selected_.get();
}

void TChartSeries::SetSelected(const TDuvSelected* value)
{
    if (!value) {
        selected_.reset();
        return;
    }
    GetSelected()->Assign(value);
}

// A missing chart or missing chart hover settings do not forbid hovering, but the series must
// already have its own TDuvSelected. It is tested directly because GetSelected would create it.
bool TChartSeries::HoverEnabled()
{
    TCustomAxisPanel* chart = ParentChart();
    const bool chartHover = !chart || !chart->Hover() || chart->Hover()->Visible();
    return chartHover && selected_ && selected_->Hover()->Visible();
}

bool TChartSeries::ApplyHoverPen(int index)
{
    // HoverEnabled comes first because it also establishes that selected_ exists before HoverIndex
    // is read.
    if (!HoverEnabled() || index == -1 || index != selected_->HoverIndex()) return false;
    ParentChart()->Canvas().AssignPen(selected_->Hover()->Pen());
    return true;
}

bool TChartSeries::CheckMouseOver(int x, int y)
{
    const bool interested = cursor_ != 0 || OnMouseEnter || OnMouseLeave;
    // Hit testing is skipped when there is no cursor, no enter or leave handler and no hover to
    // serve.
    if (!interested && !HoverEnabled()) return false;
    int index = PointAtScreen(x, y);
    bool answer;
    if (index == -1) {
        // A mark under the mouse supplies the hover index in place of a point. The answer stays
        // false then, and MouseInside is left as it was.
        if (MarksVisible()) index = MarkIndexAtPoint({x, y});
        if (index == -1 && MouseInside) {
            MouseInside = false;
            if (OnMouseLeave) OnMouseLeave(this);
        }
        answer = false;
    } else {
        if (cursor_ != 0 && ParentChart()) ParentChart()->SetCursor(cursor_);
        // MouseInside makes OnMouseEnter and OnMouseLeave fire once per crossing and not on every
        // mouse move.
        if (!MouseInside) {
            MouseInside = true;
            if (OnMouseEnter) OnMouseEnter(this);
        }
        answer = interested;
    }
    GetSelected()->SetHoverItem(index);
    return answer;
}

// ---------------------------------------------------------------- visuals

TVisualsList::TVisualsList(TChartSeries* series) : Series(series), template_(series) {}

TVisualsList::~TVisualsList()
{
    for (TComponent* visual : items_) FreeOwned(visual);
}

void TVisualsList::FreeOwned(TComponent* visual)
{
    // Only visuals owned by the series are freed here; a component put in the list by another
    // owner stays that owner's.
    if (visual && visual->Owner() == Series) FreeComponent(visual);
}

void TVisualsList::SetTemplate(TComponent* component)
{
    if (component == template_) return;
    template_ = component;
    // Visuals made from the former template are dropped, so GetVisual builds new ones from the
    // current template when they are next asked for.
    Clear();
}

TComponent* TVisualsList::GetVisual(int index)
{
    // A stored visual wins over the template. A null entry counts as not made yet and falls
    // through to the creation below.
    if (index >= 0 && index < Count() && items_[static_cast<std::size_t>(index)]) return items_[static_cast<std::size_t>(index)];
    if (!template_ || index < 0) return nullptr;
    // The copy has the template's own class and gets the series as owner, which is what later lets
    // FreeOwned release it.
    TPersistent* made = template_->ClassType().Create(Series);
    auto* visual = dynamic_cast<TComponent*>(made);
    if (!visual) {
        delete made;
        return nullptr;
    }
    visual->Assign(template_);
    PutVisual(index, visual);
    return visual;
}

void TVisualsList::PutVisual(int index, TComponent* visual)
{
    if (index < 0) return;
    if (index < Count()) FreeOwned(items_[static_cast<std::size_t>(index)]);
    if (visual) {
        // The list grows only for a real visual, with null in the gaps: putting one at index 5
        // into a list of 2 leaves entries 2 to 4 null.
        if (index >= Count()) items_.resize(static_cast<std::size_t>(index) + 1, nullptr);
        items_[static_cast<std::size_t>(index)] = visual;
    } else if (index < Count()) {
        items_[static_cast<std::size_t>(index)] = nullptr;
    }
    Series->RequestRepaint();
}

void TVisualsList::DeleteVisual(int index)
{
    if (index < 0 || index >= Count()) return;
    FreeOwned(items_[static_cast<std::size_t>(index)]);
    // Erasing moves later visuals down by one, so they stay with their points when a point is
    // deleted. InsertEmpty does the opposite for an inserted point.
    items_.erase(items_.begin() + index);
}

void TVisualsList::InsertEmpty(int index)
{
    if (index >= 0 && index <= Count()) items_.insert(items_.begin() + index, nullptr);
}

void TVisualsList::Exchange(int i, int j)
{
    const int needed = std::max(i, j) + 1;
    if (std::min(i, j) >= Count()) return;
    // When just one index lies beyond the end, the list is extended so that the visual can move
    // there. With 3 entries, exchanging 1 and 5 grows it to 6. If both lie beyond, there is
    // nothing to swap.
    if (needed > Count()) items_.resize(static_cast<std::size_t>(needed), nullptr);
    std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(j)]);
}

void TVisualsList::Clear()
{
    for (TComponent* visual : items_) FreeOwned(visual);
    Series->RequestRepaint();
    items_.clear();
}

void TVisualsList::EditVisual(int index, bool flag)
{
    TChartEditorServices& services = ChartEditorServices();
    // Index -1 edits the template itself. An accepted edit then clears the visuals, since they are
    // copies of its former state.
    if (index != -1) {
        TComponent* visual = GetVisual(index);
        if (visual && services.EditVisual(Series->ParentChart(), *visual, flag)) Series->RequestRepaint();
    } else if (template_ && services.EditVisual(Series->ParentChart(), *template_.Get(), flag)) {
        Clear();
    }
}

// The line, horizontal line, point, area and horizontal area series: defaults, published
// properties, gallery sub-styles and their few overrides.
#include <algorithm>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/Series.h"

namespace {
// Published groups: each class names the ones it shows.
enum : unsigned {
    // The values are single bits, so a class can join the groups it wants with |, as TLineSeries
    // does, and pass 0 for none.
    pubLineLook = 1,     // Brush, LineBrush, LineHeight, Emboss, Shadow, OutLine, Stacked
    pubAreaLook = 2,     // AreaBrush, AreaChartBrush, AreaColor, AreaLinesPen, DrawArea, MultiArea ...
    pubLineDrawing = 4,  // ColorEachLine, Dark3D, DrawStyle, Gradient, InflateMargins, stairs, LinePen ...
};

// Declares the properties the custom series classes share, on behalf of the class T. The accessors
// belong to TCustomSeries; the groups decide which of them T publishes. Stacked is not declared
// here, so each DeclareProperties below adds it after this call.
template <class T>
void DeclareCustomSeries(TPropertyDeclarer<T>& p, unsigned groups)
{
    using S = TCustomSeries;
    // The default is asked of DefaultClickableLine instead of being fixed here, because point
    // series start with line clicks off.
    p.Boolean("ClickableLine", &S::ClickableLine, &S::SetClickableLine).DefaultFrom(&S::DefaultClickableLine);
    p.Integer("ClickTolerance", &S::ClickTolerance, &S::SetClickTolerance).Default(0);
    p.Object("Pointer", &S::GetPointer, &S::SetPointer);
    p.Event("OnClickPointer", &S::OnClickPointer);
    if (groups & pubLineDrawing) {
        p.Boolean("ColorEachLine", &S::ColorEachLine, &S::SetColorEachLine).Default(true);
        p.Boolean("Dark3D", &S::Dark3D, &S::SetDark3D).Default(true);
        p.Enum("DrawStyle", &S::DrawStyle, &S::SetDrawStyle).Default(dsSegments);
        // Stored with the brush it belongs to.
        p.Object("Gradient", &S::GetGradient, &S::SetGradient).NotStored();
        p.Boolean("InflateMargins", &S::InflateMargins, &S::SetInflateMargins).Default(true);
        p.Boolean("InvertedStairs", &S::InvertedStairs, &S::SetInvertedStairs).Default(false);
        p.Object("LinePen", [](const S& s) { return &s.LinePen(); }, &S::SetLinePen);
        p.Boolean("PointerBehind", &S::PointerBehind, &S::SetPointerBehind).Default(false);
        p.Boolean("Stairs", &S::Stairs, &S::SetStairs).Default(false);
        p.Enum("TreatNulls", &S::TreatNulls, &S::SetTreatNulls).Default(tnDontPaint);
    }
    if (groups & pubLineLook) {
        p.Object("Brush", [](const S& s) { return &s.Brush(); }, &S::SetBrush);
        p.Object("Emboss", [](const S& s) { return &s.Emboss(); }, &S::SetEmboss);
        p.Enum("LineBrush", &S::LineBrush, &S::SetLineBrush).Default(bsSolid);
        p.Integer("LineHeight", &S::LineHeight, &S::SetLineHeight).Default(0);
        p.Object("OutLine", &S::OutLine, &S::SetOutLine).Peek(&S::PeekOutLine);
        p.Object("Shadow", [](const S& s) { return &s.Shadow(); }, &S::SetShadow);
    }
    if (groups & pubAreaLook) {
        p.Enum("AreaBrush", &S::AreaBrush, &S::SetAreaBrush).Default(bsSolid);
        p.Object("AreaChartBrush", [](const S& s) { return &s.AreaChartBrush(); }, &S::SetAreaChartBrush);
        p.Color("AreaColor", &S::AreaColor, &S::SetAreaColor).Default(clDefault);
        p.Object("AreaLinesPen", [](const S& s) { return &s.AreaLinesPen(); }, &S::SetAreaLinesPen);
        // Stored although areas always set it, so a file says what it draws.
        p.Boolean("DrawArea", &S::DrawArea, &S::SetDrawArea).Stored([](const S&) { return true; });
    }
}
}  // namespace

// ---------------------------------------------------------------- line

TLineSeries::TLineSeries(TComponent* owner) : TCustomSeries(owner)
{
    // The base constructor has already run, so these calls replace its settings: a line is drawn
    // and the pointers start hidden.
    SetDrawsLine(true);
    Pointer().InitVisible(false);
    SingleResultAsPoint = false;
    IncludePointPastEnd = true;
}

void TLineSeries::DeclareProperties(TPropertyDeclarer<TLineSeries>& p)
{
    DeclareCustomSeries(p, pubLineLook | pubLineDrawing);
    p.Enum("Stacked", &TCustomSeries::Stacked, &TCustomSeries::SetStacked).Default(cssNone);
}

// The base copy comes first, so that what follows wins over the copied settings. A source that is
// not a line series leaves the pointers hidden, while a copied line keeps its own. Area drawing
// goes off and line drawing on in both cases.
void TLineSeries::Assign(const TPersistent* source)
{
    TCustomSeries::Assign(source);
    if (!dynamic_cast<const TLineSeries*>(source)) Pointer().SetVisible(false);
    SetDrawArea(false);
    SetDrawsLine(true);
}

// The pen needs a canvas and is set only when there is a chart. The brush style is given back
// either way, and the back colour stays as the caller passed it.
void TLineSeries::PrepareLegendCanvas(int, TColor&, TBrushStyle& brushStyle)
{
    if (TCustomAxisPanel* chart = ParentChart()) {
        TCanvas3D& canvas = chart->Canvas();
        canvas.AssignPen(LinePen());
    }
    brushStyle = LineBrush();
}

// The position of an entry in the list is the index ApplySubGalleryStyle receives. Its cases start
// at 1 with the stairs, so the base class has to contribute exactly one entry before these, and
// both places must change together.
void TLineSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustomSeries::ListSubGalleryStyles(callback);
    for (const std::string* text : {&DuvMsgSubStairs, &DuvMsgSubPoints, &DuvMsgHeight, &DuvMsgSubHollow,
                                    &DuvMsgSubColors, &DuvMsgSubMarks, &DuvMsgSubNoBorder, &DuvMsgSubOutline})
        callback(*text);
}

// Index 0 and whatever lies beyond 8 fall through to the base class, which listed its own entry
// first.
void TLineSeries::ApplySubGalleryStyle(int index)
{
    switch (index) {
    case 1: SetStairs(true); break;
    case 2: Pointer().SetVisible(true); break;
    case 3: SetLineHeight(5); break;
    case 4: SetLineBrush(bsClear); break;
    case 5: SetColorEachPoint(true); break;
    case 6: Marks().SetVisible(true); break;
    case 7: LinePen().SetVisible(false); break;
    case 8: OutLine()->SetVisible(true); break;
    default: TCustomSeries::ApplySubGalleryStyle(index);
    }
}

THorizLineSeries::THorizLineSeries(TComponent* owner) : TLineSeries(owner)
{
    // MakeHorizontal comes before the orders. The points then run along Y, so Y is kept ascending
    // and X, which holds the values, stays unsorted.
    MakeHorizontal();
    ComputeVisiblePoints = false;
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loAscending);
}

int THorizLineSeries::GetMarkDistance() const { return const_cast<THorizLineSeries*>(this)->MaxMarkExtent(); }

// Shifts the mark from its place above the point to the side that faces away from the origin, then
// draws it. With length 10, distance 2 and a mark 40 wide, LeftTop.X moves by 12 + 20 = 32 to the
// right of the origin, and by -52 + 20 = -32 to the left of it.
void THorizLineSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    // The callout may be missing; length and distance then count as 0 and the mark sits right
    // beside the point.
    const TMarksCallout* callout = Marks().PeekCallout();
    const int distance = callout ? callout->Distance() : 0;
    int length = (callout ? callout->Length() : 0) + distance;
    const int x = GetPointScreenX(index);
    const bool leftOfOrigin = x < GetOriginPos(index);
    // On the left the mark's own width is added to the shift, because LeftTop is its left edge and
    // the whole mark has to clear the point.
    if (leftOfOrigin) length = -length - position.Width;
    position.LeftTop.X += length + position.Width / 2;
    position.LeftTop.Y += position.Height / 2;
    position.ArrowTo.X += length;
    position.ArrowFrom.X += leftOfOrigin ? -distance : distance;
    MarksSetZ(StartZ);
    // Calls TChartSeries directly, skipping the classes in between, so the shifts made above are
    // the ones the mark is drawn with.
    TChartSeries::DrawPointMark(index, text, position);
}

// ---------------------------------------------------------------- point

TPointSeries::TPointSeries(TComponent* owner) : TCustomSeries(owner)
{
    SetPointLook();
    InitClickableLine(false);
    Pointer().InitVisible(true);
    // The default and the length in use are both set to 0, so that they agree in a new series.
    Marks().Callout().DefaultLength = 0;
    Marks().Callout().SetLength(0);
}

// Gives the look that makes a series a point series: pointers shown, no area, no line and no line
// clicks. The constructor uses it, and so does Assign when the source is of another kind.
void TPointSeries::SetPointLook()
{
    Pointer().SetVisible(true);
    SetDrawArea(false);
    SetDrawsLine(false);
    SetClickableLine(false);
}

void TPointSeries::DeclareProperties(TPropertyDeclarer<TPointSeries>& p)
{
    // With no group chosen, points publish just the click and pointer properties that
    // DeclareCustomSeries declares for each class.
    DeclareCustomSeries(p, 0);
    p.Enum("Stacked", &TCustomSeries::Stacked, &TCustomSeries::SetStacked).Default(cssNone);
}

void TPointSeries::Assign(const TPersistent* source)
{
    TCustomSeries::Assign(source);
    // A series of another kind turned into points gets the point look; a copy of a point
    // series keeps the pointer and line clicks its user set.
    if (!dynamic_cast<const TPointSeries*>(source)) SetPointLook();
}

// Turning the option on sets the pointer's brush to clDefault, which drops a colour set there
// earlier. Turning it off leaves the pointer's brush alone.
void TPointSeries::SetColorEachPoint(bool value)
{
    TCustomSeries::SetColorEachPoint(value);
    // The pointer follows for the user; a file gives the pointer's own colour.
    if (value && !HasState(csLoading)) Pointer().Brush().SetColor(clDefault);
}

void TPointSeries::SetTransparency(int value)
{
    TCustomSeries::SetTransparency(value);
    // During loading the pointer is left out, as in SetColorEachPoint, so the value the file gives
    // for it is not overwritten.
    if (!HasState(csLoading)) Pointer().SetTransparency(value);
}

void TPointSeries::SetGalleryLook()
{
    TCustomSeries::SetGalleryLook();
    SetupGalleryStyle();
}

void TPointSeries::SetupGalleryStyle()
{
    TCustomAxisPanel* chart = ParentChart();
    // The condition covers the missing chart too: without one, or below a width of 50, the
    // pointers get size 4, otherwise 6.
    const int size = chart && chart->Width() >= 50 ? 6 : 4;
    Pointer().SetHorizSize(size);
    Pointer().SetVertSize(size);
    // The second series of the chart gets triangles, so that it can be told from the first in a
    // preview.
    if (chart && chart->SeriesList().Count() > 1 && chart->SeriesList().GetSeries(1) == this) Pointer().SetStyle(psTriangle);
}

// These entries take the indexes 1 to 5. The pointer styles follow as 6 to 15, and only if
// HasPointerSubStyles says so; ApplySubGalleryStyle makes the same test and relies on the same
// order.
void TPointSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustomSeries::ListSubGalleryStyles(callback);
    for (const std::string* text : {&DuvMsgSubColors, &DuvMsgSubMarks, &DuvMsgSubHollow, &DuvMsgSubNoBorder,
                                    &DuvMsgSubGradient})
        callback(*text);
    if (!HasPointerSubStyles()) return;
    for (const std::string* text : {&DuvMsgSubPoint2D, &DuvMsgSubTriangle, &DuvMsgSubStar, &DuvMsgSubCircle,
                                    &DuvMsgSubDownTriangle, &DuvMsgSubCross, &DuvMsgSubDiamond, &DuvMsgSubHexagon,
                                    &DuvMsgGalleryDonut, &DuvMsgGalleryArrow})
        callback(*text);
}

void TPointSeries::ApplySubGalleryStyle(int index)
{
    // Entries 7 .. 15 choose a pointer style, in this order.
    static constexpr TSeriesPointerStyle kStyles[] = {psTriangle, psStar,    psCircle, psDownTriangle, psCross,
                                                      psDiamond,  psHexagon, psDonut,  psArrow};
    switch (index) {
    case 1: SetColorEachPoint(true); return;
    case 2: Marks().SetVisible(true); return;
    case 3: Pointer().Brush().SetStyle(bsClear); return;
    case 4: Pointer().Pen().SetVisible(false); return;
    case 5: Pointer().Brush().GetGradient()->SetVisible(true); return;
    default: break;
    }
    // A class without pointer styles does not list 6 to 15, so for it those indexes belong to the
    // base class, like any index out of range.
    if (!HasPointerSubStyles() || index < 6 || index > 15) {
        TCustomSeries::ApplySubGalleryStyle(index);
        return;
    }
    if (index == 6) {
        Pointer().SetDraw3D(false);
        return;
    }
    // Index 6 has been dealt with and the range checked, so 7 to 15 map to the table's entries 0
    // to 8: 7 gives psTriangle and 15 gives psArrow.
    const TSeriesPointerStyle style = kStyles[index - 7];
    Pointer().SetStyle(style);
    if (style == psCircle) {
        Pointer().SetHorizSize(8);
        Pointer().SetVertSize(8);
    }
}

// ---------------------------------------------------------------- area

TAreaSeries::TAreaSeries(TComponent* owner) : TCustomSeries(owner)
{
    // An area draws its top line as well, so both flags are set; Assign restores the same pair for
    // a source of another kind.
    SetDrawArea(true);
    SetDrawsLine(true);
    SingleResultAsPoint = false;
    Pointer().InitVisible(false);
    IncludePointPastEnd = true;
}

void TAreaSeries::DeclareProperties(TPropertyDeclarer<TAreaSeries>& p)
{
    using A = TAreaSeries;
    DeclareCustomSeries(p, pubAreaLook | pubLineDrawing);
    // Stacked carries it; MultiArea only reads and writes it.
    p.Enum("MultiArea", &A::MultiArea, &A::SetMultiArea).NotStored();
    p.Integer("StackGroup", &A::StackGroup, &A::SetStackGroup).Default(0);
    p.Boolean("UseYOrigin", &A::UseYOrigin, &A::SetUseYOrigin).Default(false);
    p.Float("YOrigin", &A::YOrigin, &A::SetYOrigin);
    p.Enum("Stacked", &TCustomSeries::Stacked, &TCustomSeries::SetStacked).Default(cssNone);
}

void TAreaSeries::Assign(const TPersistent* source)
{
    TCustomSeries::Assign(source);
    const auto* other = dynamic_cast<const TAreaSeries*>(source);
    // A series of another kind turned into an area gets areas and lines; a copy of an area
    // keeps the ones its user switched off.
    if (!other) {
        SetDrawArea(true);
        SetDrawsLine(true);
    }
    // The table took the origin and stack group; an area of another stack hides its pointer.
    if (!other || !SameStackAs(*other)) Pointer().SetVisible(false);
}

// Adds the stack group to the base class's test: areas with StackGroup 0 and 1 do not stack on
// each other. A series that is not an area never matches.
bool TAreaSeries::SameStackAs(const TCustomSeries& other) const
{
    const auto* area = dynamic_cast<const TAreaSeries*>(&other);
    return TCustomSeries::SameStackAs(other) && area && area->stackGroup_ == stackGroup_;
}

// A view of Stacked with no field of its own. Stacking modes other than the two named here read as
// maNone.
TMultiArea TAreaSeries::MultiArea() const
{
    switch (Stacked()) {
    case cssStack: return maStacked;
    case cssStack100: return maStacked100;
    default: return maNone;
    }
}

void TAreaSeries::SetMultiArea(TMultiArea value)
{
    // Indexed by the enum's value, so the entries must keep the order of TMultiArea.
    static constexpr TCustomSeriesStack kStacks[] = {cssNone, cssStack, cssStack100};
    SetStacked(kStacks[value]);
}

// Lets the areas of one stack share a depth slot. The search stops at this series, so it copies
// the slot from an earlier active area of the same stack, whose own slot must have been worked out
// before.
void TAreaSeries::CalcZOrder()
{
    TCustomAxisPanel* chart = ParentChart();
    if (MultiArea() == maNone || !chart) {
        TCustomSeries::CalcZOrder();
        return;
    }
    for (TCustomChartSeries* item : chart->SeriesList()) {
        if (item == this) break;
        const auto* other = dynamic_cast<const TCustomSeries*>(item);
        if (other && other->Active() && SameStackAs(*other)) {
            DepthSlot = other->DepthSlot;
            return;
        }
    }
    // The first stacked area of its group opens a slot as an unstacked series would.
    const TCustomSeriesStack stacked = Stacked();
    // The base class must see cssNone to hand out a new slot. The real mode is kept in a local and
    // put back right after the call.
    TCustomSeries::SetStackedField(cssNone);
    TCustomSeries::CalcZOrder();
    TCustomSeries::SetStackedField(stacked);
}

// Stacked areas are drawn in one direction for all points, whatever the index: forward, unless the
// value axis is inverted. A missing axis counts as not inverted.
bool TAreaSeries::DrawForwardIn3DView(int index) const
{
    if (MultiArea() == maNone) return TCustomSeries::DrawForwardIn3DView(index);
    const TChartAxis* axis = GetValueAxis();
    return !(axis && axis->Inverted());
}

int TAreaSeries::GetOriginPos(int index)
{
    if (useYOrigin_) return ValueToScreenMandatory(yOrigin_);
    return TCustomSeries::GetOriginPos(index);
}

// The four limits below take YOrigin into the range of the value axis, so that the base of the
// area stays visible. That is X when the series is horizontal and Y otherwise. With values from 10
// to 50 and an origin of 0, the minimum becomes 0 and the maximum stays 50.
double TAreaSeries::MaxXValue()
{
    const double value = TCustomSeries::MaxXValue();
    return useYOrigin_ && !YMandatory() ? std::max(value, yOrigin_) : value;
}

double TAreaSeries::MinXValue()
{
    const double value = TCustomSeries::MinXValue();
    return useYOrigin_ && !YMandatory() ? std::min(value, yOrigin_) : value;
}

double TAreaSeries::MaxYValue()
{
    const double value = TCustomSeries::MaxYValue();
    return useYOrigin_ && YMandatory() ? std::max(value, yOrigin_) : value;
}

double TAreaSeries::MinYValue()
{
    const double value = TCustomSeries::MinYValue();
    return useYOrigin_ && YMandatory() ? std::min(value, yOrigin_) : value;
}

void TAreaSeries::ResetBrush()
{
    TCustomSeries::ResetBrush();
    AreaChartBrush().SetStyle(bsSolid);
    AreaChartBrush().SetColor(clDefault);
    AreaChartBrush().SetBackColor(clDefault);
}

void TAreaSeries::PrepareLegendCanvas(int, TColor& backColor, TBrushStyle& brushStyle)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    // AreaColorOf works from the brush colour already on the canvas, so the caller has to set that
    // first.
    backColor = AreaColorOf(canvas.Brush().Color());
    canvas.AssignPen(AreaLinesPen());
    brushStyle = AreaBrush();
}

void TAreaSeries::PaintLegendSymbol(int index, const TRect& rect)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    // Index -1 stands for the series as a whole and takes its colour; other indexes take the
    // colour of their legend item.
    const TColor color = index == -1 ? GetSeriesColor() : GetLegendItemColor(index);
    if (AreaChartBrush().HasGradient())
        chart->ApplyBrush(color, AreaChartBrush(), AreaChartBrush().BackColor());
    else
        chart->ApplyBrush(color, Brush(), Brush().Color());
    if (AreaChartBrush().HasImage()) {
        TColor brushColor = AreaChartBrush().Color() == clDefault ? color : AreaChartBrush().Color();
        // Read after ApplyBrush, which sets the canvas brush this colour is derived from.
        TColor back = AreaColorOf(canvas.Brush().Color());
        // An image drawn in its own background colour would not show, so equal colours are split
        // by making the background white.
        if (back == brushColor) back = clWhite;
        canvas.AssignBrushColor(AreaChartBrush(), brushColor, back);
    }
    TCustomSeries::PaintLegendSymbol(index, rect);
}

void TAreaSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustomSeries::ListSubGalleryStyles(callback);
    for (const std::string* text : {&DuvMsgSubStairs, &DuvMsgSubMarks, &DuvMsgSubColors, &DuvMsgSubHollow,
                                    &DuvMsgSubNoLines, &DuvMsgSubStack, &DuvMsgSubStack100, &DuvMsgSubPoints,
                                    &DuvMsgSubGradient})
        callback(*text);
}

// The cases follow the order of ListSubGalleryStyles, 1 for stairs up to 9 for the gradient; the
// rest goes to the base class.
void TAreaSeries::ApplySubGalleryStyle(int index)
{
    switch (index) {
    case 1: SetStairs(true); break;
    case 2: Marks().SetVisible(true); break;
    case 3: SetColorEachPoint(true); break;
    case 4: SetAreaBrush(bsClear); break;
    case 5: AreaLinesPen().SetVisible(false); break;
    case 6: SetMultiArea(maStacked); break;
    case 7: SetMultiArea(maStacked100); break;
    case 8: Pointer().SetVisible(true); break;
    case 9: GetGradient()->SetVisible(true); break;
    default: TCustomSeries::ApplySubGalleryStyle(index);
    }
}

THorizAreaSeries::THorizAreaSeries(TComponent* owner) : TAreaSeries(owner)
{
    // The points are ordered along Y as in THorizLineSeries. The gradient is turned too, since the
    // area now grows sideways from its origin.
    MakeHorizontal();
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loAscending);
    GetGradient()->SetDirection(gdRightLeft);
}

// Places the mark to the right of the point without asking on which side of the origin it lies.
// With length 10, distance 2 and a mark of 40 by 20, LeftTop.X moves by 32 and LeftTop.Y becomes
// ArrowTo.Y - 10. Both arrow ends share one Y, so the arrow is horizontal.
void THorizAreaSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    const TMarksCallout* callout = Marks().PeekCallout();
    const int distance = callout ? callout->Distance() : 0;
    const int length = (callout ? callout->Length() : 0) + distance;
    position.LeftTop.Y = position.ArrowTo.Y - position.Height / 2;
    position.LeftTop.X += length + position.Width / 2;
    position.ArrowTo.X += length;
    position.ArrowFrom.Y = position.ArrowTo.Y;
    position.ArrowFrom.X += distance;
    TAreaSeries::DrawPointMark(index, text, position);
}

/*
 * Draws points in three dimensions, each as a pointer, with an optional vertical line below it and
 * a line to the point drawn before it. DrawAllPoints clears the remembered previous point;
 * DrawPoint then computes the depth fields, asks SizePointerFor for the pointer's size, draws, and
 * stores its position for the next point. The bubble series reuses this path and changes the
 * depth, size and value range so that they follow a radius per point. Paired start-up and shutdown
 * calls register both series types and take them out again.
 */
#include "chart/series-ext/DuvPoin3.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

TPoint3DSeries::TPoint3DSeries(TComponent* owner)
    : TCustom3DPaletteSeries(owner),
      pointer_(std::make_unique<TSeriesPointer>(this)),
      baseLine_(std::make_unique<TDuvHiddenPen>([this](TObject*) { RequestRepaint(); }))
{
}

TPoint3DSeries::~TPoint3DSeries() = default;

void TPoint3DSeries::DeclareProperties(TPropertyDeclarer<TPoint3DSeries>& p)
{
    using S = TPoint3DSeries;
    // AssignFormat copies BaseLine, DepthSize and Pointer by these names, so a rename here has to
    // be made there too.
    p.Object("BaseLine", &S::BaseLine, &S::SetBaseLine);
    p.Float("DepthSize", &S::DepthSize, &S::SetDepthSize);
    p.Object("LinePen", &S::LinePen, &S::SetLinePen);
    p.Integer("LineTransparency", &S::LineTransparency, &S::SetLineTransparency).Default(0);
    p.Object("Pointer", &S::PointerObject, &S::SetPointer);
}

void TPoint3DSeries::SetParentChart(TCustomAxisPanel* value)
{
    TCustom3DPaletteSeries::SetParentChart(value);
    // Null means the series has no chart any more; the pointer is then left as it was.
    if (value) pointer_->AttachToPanel(value);
}

// Converts depthSize_ from depth axis units to pixels and halves it, dropping the remainder: 5
// pixels give 2. The same for every point here, hence the unnamed index; bubbles override it with
// their radius. 0 without a chart.
int TPoint3DSeries::PointDepthHalfSize(int)
{
    const TCustomAxisPanel* chart = ParentChart();
    return chart ? chart->DepthAxis()->CalcSizeValue(depthSize_) / 2 : 0;
}

void TPoint3DSeries::CalcPointDepth(int index)
{
    // At least one pixel to each side, so a depth of 0 still gives a body: MiddleZ 50 yields
    // StartZ 49 and EndZ 51. The sums are made in long long because MiddleZ plus or minus half
    // could leave int.
    const int half = std::max(1, PointDepthHalfSize(index));
    MiddleZ = Point3DPixel(CalcZPos(index));
    StartZ = Point3DPixel(static_cast<long long>(MiddleZ) - half);
    EndZ = Point3DPixel(static_cast<long long>(MiddleZ) + half);
}

void TPoint3DSeries::DrawAllPoints()
{
    // Without this the first point would be joined to the last point of the previous drawing.
    prevIndex_ = -1;
    TCanvas3D& canvas = ParentChart()->Canvas();
    // One blend spans the whole series and has to be closed with the same object after the points.
    // The blend DrawPoint opens for a connecting line is nested inside it.
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending(TRect(), Transparency()) : nullptr;
    TCustom3DPaletteSeries::DrawAllPoints();
    if (blend) canvas.EndBlending(blend);
}

void TPoint3DSeries::DrawPoint(int index)
{
    const TColor color = GetPointColor(index);
    // Leaves before the previous point is updated, so a point without a colour is skipped by the
    // line too: with points 0, 1 and 2 and point 1 set to clNone, the line runs from 0 to 2.
    if (color == clNone) return;
    CalcPointDepth(index);
    TCanvas3D& canvas = ParentChart()->Canvas();
    const int x = Point3DPixel(GetPointScreenX(index)), y = Point3DPixel(GetPointScreenY(index));
    const bool is3D = ParentChart()->View3D();
    int h = 0, v = 0;
    // Needed even with a hidden pointer, because the base line starts at y + v. For bubbles this
    // call also stores the size in the pointer, so it must come before the drawing.
    SizePointerFor(index, h, v);
    if (pointer_->Visible()) {
        pointer_->PreparePen(canvas, color);
        const TSeriesPointerStyle style = OnGetPointerStyle ? OnGetPointerStyle(this, index) : pointer_->Style();
        pointer_->DrawStyled(canvas, is3D, x, y, h, v, color, style);
    }
    if (baseLine_->Visible()) {
        const TChartAxis* vert = VertAxisObject();
        // The larger pixel value is the lower end on screen, whichever way the axis runs. With y
        // 190 and bottom 200, a pointer of half height 8 gets a line from 198 to 200; one of 12
        // already reaches 202 and gets none.
        const int bottom = std::max(vert->PixelStart, vert->PixelEnd);
        const int from = y + v;
        if (from < bottom) {
            canvas.AssignPen(*baseLine_);
            canvas.MoveTo3D(x, from, MiddleZ);
            canvas.LineTo3D(x, bottom, MiddleZ);
        }
    }
    if (prevIndex_ >= 0 && Pen().Visible()) {
        canvas.AssignPen(Pen());
        canvas.SetBackMode(1);
        TDuvBlend* blend = nullptr;
        if (lineTransparency_ > 0) {
            TRect r;
            // Without native blending the blend gets a screen rectangle: the box round both
            // projected ends, widened by the pen's width so that a thick line is not cut. Ends at
            // (10, 40) and (30, 20) with width 2 give 8, 18, 32, 42. Otherwise the rectangle stays
            // empty.
            if (!canvas.NativeBlending) {
                TPoint a, b;
                canvas.Project(prevX_, prevY_, prevZ_, a);
                canvas.Project(x, y, MiddleZ, b);
                const int w = Pen().Width();
                r = {std::min(a.X, b.X) - w, std::min(a.Y, b.Y) - w, std::max(a.X, b.X) + w, std::max(a.Y, b.Y) + w};
            }
            blend = canvas.BeginBlending(r, lineTransparency_);
        }
        canvas.MoveTo3D(prevX_, prevY_, prevZ_);
        canvas.LineTo3D(x, y, MiddleZ);
        if (blend) canvas.EndBlending(blend);
    }
    // Stored after the line is drawn, and also when the pen is hidden. The depth needs its own
    // copy because CalcPointDepth overwrites MiddleZ for the next point.
    prevIndex_ = index;
    prevX_ = x;
    prevY_ = y;
    prevZ_ = MiddleZ;
}

// Every point has the pointer's own size here; the index is there for overrides that size each
// point differently.
void TPoint3DSeries::SizePointerFor(int, int& horizontal, int& vertical)
{
    horizontal = pointer_->HorizSize();
    vertical = pointer_->VertSize();
}

void TPoint3DSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    // The depth fields still hold whichever point was computed last, so they are set again for
    // this one. A negative index names no point and leaves them alone.
    if (index >= 0) CalcPointDepth(index);
    Marks().ApplyCalloutLength(position);
    TCustom3DPaletteSeries::DrawPointMark(index, text, position);
}

// Compares the mouse with the projected position, since the plain x and y ignore depth. The
// pointer sizes count as half extents with the edge included: at a size of 4, a mouse 4 pixels
// away hits and one 5 away misses.
bool TPoint3DSeries::IsPointHit(int index, int pointX, int pointY, int mouseX, int mouseY)
{
    if (!ParentChart()) return false;
    TPoint p;
    ParentChart()->Canvas().Project(pointX, pointY, CalcZPos(index), p);
    return std::abs(p.X - mouseX) <= pointer_->HorizSize() && std::abs(p.Y - mouseY) <= pointer_->VertSize();
}

bool TPoint3DSeries::HasClickHandlers() const
{
    return TCustom3DPaletteSeries::HasClickHandlers() || (pointer_->Visible() && static_cast<bool>(OnClickPointer));
}

void TPoint3DSeries::FireClick(int index, TMouseButton button, TShiftState shift, int x, int y, bool onPointer)
{
    TCustom3DPaletteSeries::FireClick(index, button, shift, x, y);
    TCustomAxisPanel* chart = ParentChart();
    // A click the series' OnClick took goes no further.
    if (onPointer && chart && chart->MouseReply() == TEventReply::PassOn && OnClickPointer)
        OnClickPointer(this, index, x, y);
}

// A hit found by the base class wins. Otherwise the pointers are tried in index order, so where
// two overlap the lower index is returned.
int TPoint3DSeries::PointAtScreen(int x, int y)
{
    const int base = TCustom3DPaletteSeries::PointAtScreen(x, y);
    if (base != -1 || !pointer_->Visible()) return base;
    for (int i = 0; i < PointCount(); ++i)
        if (IsPointHitAt(i, x, y)) return i;
    return -1;
}

void TPoint3DSeries::GetHorizMargins(int& left, int& right)
{
    TCustom3DPaletteSeries::GetHorizMargins(left, right);
    pointer_->HorizMarginsNeeded(left, right);
}

void TPoint3DSeries::GetVertMargins(int& top, int& bottom)
{
    TCustom3DPaletteSeries::GetVertMargins(top, bottom);
    pointer_->VertMarginsNeeded(top, bottom);
}

void TPoint3DSeries::PaintLegendSymbol(int index, const TRect& rect)
{
    if (!pointer_->Visible()) {
        TCustom3DPaletteSeries::PaintLegendSymbol(index, rect);
        return;
    }
    TCanvas3D& canvas = ParentChart()->Canvas();
    TColor color = index == -1 ? GetSeriesColor() : GetPointColor(index);
    TSeriesPointerStyle style = pointer_->Style();
    // A style chosen per point shows in the pointer's own colour.
    if (OnGetPointerStyle) {
        // The handler is also called with -1 when the legend entry stands for the whole series, so
        // it must cope with an index that names no point.
        style = OnGetPointerStyle(this, index);
        color = pointer_->Brush().Color();
    }
    if (Pen().Visible()) {
        canvas.AssignPen(Pen());
        const int middle = (rect.Top + rect.Bottom) / 2;
        canvas.Line(rect.Left, middle, rect.Right, middle);
    }
    DrawPointerLegendSymbol(*pointer_, color, rect, style, Pen().Visible());
}

// Adds the full depthSize_ behind the deepest point: a largest Z of 100 with a depthSize_ of 10
// gives 110.
double TPoint3DSeries::MaxZValue() { return ZValues()->GetMaximum() + depthSize_; }

void TPoint3DSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TPoint3DSeries*>(source)) {
        AssignPublishedNamed(*this, *other, {"Pointer", "DepthSize", "BaseLine"});
    }
    TCustom3DPaletteSeries::AssignFormat(source);
}

void TPoint3DSeries::AddRandomSamples(int count, bool)
{
    for (int i = 0; i < count; ++i) AddXYZ(RandomInt(100), RandomInt(100), RandomInt(100));
}

void TPoint3DSeries::SetGalleryLook()
{
    TCustom3DPaletteSeries::SetGalleryLook();
    Pen().SetColor(static_cast<TColor>(0x800000));
    if (ParentChart()) ParentChart()->View3DOptions().SetZoom(60);
}

namespace {
// Pointers to the captions, not copies, so the text is read when the list is asked for. Their
// order is tied to ApplySubGalleryStyle: the first entry is index 9, the others are 10 to 18.
const std::string* const kPointerShapes[] = {&DuvMsgSubPoint2D,      &DuvMsgSubTriangle, &DuvMsgSubStar,
                                             &DuvMsgSubCircle,       &DuvMsgSubDownTriangle, &DuvMsgSubCross,
                                             &DuvMsgSubDiamond,      &DuvMsgSubHexagon,  &DuvMsgGalleryDonut,
                                             &DuvMsgGalleryArrow};
// Runs one entry behind kPointerShapes, whose first caption is no style. The cross is caption 5
// there, so index 14, and 14 - 10 picks entry 4 here.
const TSeriesPointerStyle kShapeStyles[] = {psTriangle, psStar,    psCircle, psDownTriangle, psCross,
                                            psDiamond,  psHexagon, psDonut,  psArrow};
}  // namespace

void TPoint3DSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustom3DPaletteSeries::ListSubGalleryStyles(callback);
    // These seven captions answer to cases 2 to 8 of ApplySubGalleryStyle, which counts on two
    // captions from the base class before them. Inserting or moving one shifts all later indices.
    for (const std::string& caption : {DuvMsgSubNoPoint, SeriesExtSubLines, DuvMsgSubNoLine, DuvMsgSubColors,
                                       DuvMsgSubMarks, DuvMsgSubHollow, DuvMsgSubNoBorder})
        callback(caption);
    if (OffersPointerStyles())
        for (const std::string* caption : kPointerShapes) callback(*caption);
}

void TPoint3DSeries::ApplySubGalleryStyle(int index)
{
    switch (index) {
    case 2: pointer_->SetVisible(false); return;
    case 3: baseLine_->SetVisible(true); return;
    case 4: Pen().SetVisible(false); return;
    case 5: SetColorEachPoint(true); return;
    case 6: Marks().SetVisible(true); return;
    case 7: pointer_->Brush().SetStyle(bsClear); return;
    case 8: pointer_->Pen().SetVisible(false); return;
    case 9: pointer_->SetDraw3D(false); return;
    default: break;
    }
    if (index >= 10 && index < 19) {
        pointer_->SetStyle(kShapeStyles[index - 10]);
        return;
    }
    TCustom3DPaletteSeries::ApplySubGalleryStyle(index);
}

// ---------------------------------------------------------------- bubbles

TBubble3DSeries::TBubble3DSeries(TComponent* owner)
    : TPoint3DSeries(owner), radiusValues_(new TChartValueList(this, "Radius"))
{
    // The pointer's size is not a setting here: SizePointerFor derives it from each point's
    // radius.
    pointer_->SizeChangeAllowed = false;
    pointer_->SetStyle(psCircle);
    InitColorEachPoint(true);
    Pen().SetVisible(false);
}

void TBubble3DSeries::DeclareProperties(TPropertyDeclarer<TBubble3DSeries>& p)
{
    p.Object("RadiusValues", &TBubble3DSeries::RadiusValues, &TBubble3DSeries::SetRadiusValues);
}

void TBubble3DSeries::SetRadiusValues(const TChartValueList* value)
{
    AssignValueList(radiusValues_, value);
    RequestRepaint();
}

int TBubble3DSeries::AddXYZRadius(double x, double y, double z, double radius, const std::string& label, TColor color)
{
    // Must be set before the point is added, as AddPointXYZ has no parameter for the radius.
    radiusValues_->PendingValue = radius;
    return AddPointXYZ(x, y, z, label, color);
}

// A radius list shorter than the points yields 0 for the rest. The index must not be negative.
double TBubble3DSeries::Radius(int index) const
{
    return index < radiusValues_->Count() ? radiusValues_->GetValueAt(index) : 0.0;
}

// A radius is already half the bubble's extent, so unlike the base class this does not halve it.
int TBubble3DSeries::PointDepthHalfSize(int index)
{
    const TCustomAxisPanel* chart = ParentChart();
    return chart ? std::min(chart->DepthAxis()->CalcSizeValue(Radius(index)), Point3DPixelLimit) : 0;
}

void TBubble3DSeries::CalcPointDepth(int index)
{
    // With full rotation the point's Z is the bubble's centre; otherwise it is where the bubble
    // starts. For Z 100 and half size 10, StartZ, MiddleZ and EndZ are 90, 100, 110 in the first
    // case and 100, 110, 120 in the second.
    if (pointer_->Draw3D() && ParentChart() && ParentChart()->Canvas().SupportsFullRotation()) {
        TPoint3DSeries::CalcPointDepth(index);
        return;
    }
    const int half = std::max(1, PointDepthHalfSize(index));
    StartZ = Point3DPixel(CalcZPos(index));
    MiddleZ = Point3DPixel(static_cast<long long>(StartZ) + half);
    EndZ = Point3DPixel(static_cast<long long>(MiddleZ) + half);
}

void TBubble3DSeries::SizePointerFor(int index, int& horizontal, int& vertical)
{
    // The vertical axis scales both directions, which keeps the bubble round even when the two
    // axes have different scales. A negative size becomes 0.
    const int size = std::clamp(VertAxisObject()->CalcSizeValue(Radius(index)), 0, Point3DPixelLimit);
    pointer_->StoreHorizSize(size);
    pointer_->StoreVertSize(size);
    horizontal = vertical = size;
}

// Finds the largest radius, the first one on a tie, and leaves its size stored in the pointer.
// Both margin methods call this first, because the base class takes the margins from the pointer.
// Without points or a vertical axis the stored size stays.
void TBubble3DSeries::SizePointerForLargest()
{
    const int count = PointCount();
    if (count == 0 || !VertAxisObject()) return;
    int largest = 0;
    for (int i = 1; i < count; ++i)
        if (Radius(i) > Radius(largest)) largest = i;
    int h = 0, v = 0;
    SizePointerFor(largest, h, v);
}

void TBubble3DSeries::GetHorizMargins(int& left, int& right)
{
    SizePointerForLargest();
    TPoint3DSeries::GetHorizMargins(left, right);
}

void TBubble3DSeries::GetVertMargins(int& top, int& bottom)
{
    SizePointerForLargest();
    TPoint3DSeries::GetVertMargins(top, bottom);
}

bool TBubble3DSeries::AcceptsSourceSeries(const TChartSeries* source) const
{
    return dynamic_cast<const TBubble3DSeries*>(source) != nullptr && source != this;
}

// Every bubble has to be checked, as the highest centre need not have the highest edge: Y 10 with
// radius 3 reaches 13, while Y 11 with radius 1 reaches only 12.
double TBubble3DSeries::MaxYValue()
{
    double result = TPoint3DSeries::MaxYValue();
    for (int i = 0; i < PointCount(); ++i) result = FiniteMax(result, YValues()->GetValueAt(i) + Radius(i));
    return result;
}

double TBubble3DSeries::MinYValue()
{
    double result = TPoint3DSeries::MinYValue();
    for (int i = 0; i < PointCount(); ++i) result = FiniteMin(result, YValues()->GetValueAt(i) - Radius(i));
    return result;
}

double TBubble3DSeries::MaxZValue()
{
    // This start value already includes depthSize_, so a bubble counts only if it reaches further:
    // with Z 100 and depthSize_ 10, radius 4 leaves 110 and radius 15 gives 115.
    double result = TPoint3DSeries::MaxZValue();
    for (int i = 0; i < PointCount(); ++i) result = FiniteMax(result, ZValues()->GetValueAt(i) + Radius(i));
    return result;
}

double TBubble3DSeries::MinZValue()
{
    double result = TPoint3DSeries::MinZValue();
    for (int i = 0; i < PointCount(); ++i) result = FiniteMin(result, ZValues()->GetValueAt(i) - Radius(i));
    return result;
}

void TBubble3DSeries::AddRandomSamples(int count, bool)
{
    const TSampleRanges ranges = SampleValueRanges(count);
    const int range = static_cast<int>(Rnd(ranges.YRange));
    double x = ranges.StartX;
    for (int i = 0; i < count; ++i) {
        // The random divisor starts at 10, so it is never zero. The fixed fifteenth of the range
        // keeps the samples from becoming too small to see.
        const double radius = static_cast<double>(Rnd(ranges.YRange / (RandomInt(15) + 10))) + ranges.YRange / 15;
        AddXYZRadius(x, RandomInt(range), RandomInt(200), radius);
        x += ranges.XStep;
    }
}

void TBubble3DSeries::SetGalleryLook()
{
    TPoint3DSeries::SetGalleryLook();
    pointer_->GetGradient()->SetVisible(true);
}

// ---------------------------------------------------------------- start-up

namespace {
int poin3Started = 0;
}  // namespace

void DuvPoin3Initialization()
{
    // Only the first call registers. After two initializations the first finalization just lowers
    // the count and the second unregisters, so the calls must come in pairs.
    if (poin3Started++ != 0) return;
    for (const TClassInfo* cls : {&TPoint3DSeries::StaticClass(), &TBubble3DSeries::StaticClass()})
        RegisterClassForStreaming(*cls);
    RegisterSeriesType(&TPoint3DSeries::StaticClass(), &DuvMsgGalleryPoint3D, &DuvMsgGallery3D, 1);
    RegisterSeriesType(&TBubble3DSeries::StaticClass(), &DuvMsgGalleryBubble3D, &DuvMsgGallery3D, 1);
}

void DuvPoin3Finalization()
{
    if (--poin3Started != 0) return;
    UnregisterSeriesClasses({&TPoint3DSeries::StaticClass(), &TBubble3DSeries::StaticClass()});
}

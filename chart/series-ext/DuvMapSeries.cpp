/*
 * Draws a chart series whose points are polygon outlines: a point carries colour, label and Z, and
 * the shape at the same index carries the vertices in a small internal series. Adding, deleting or
 * swapping on either side is mirrored on the other, with a flag that stops the two from triggering
 * each other. RefreshShapeValues copies the vertices into flat arrays, and RefreshScreenCaches
 * turns these into pixels, bounds, centroids and shown flags. Drawing, mark placement and hit
 * tests read those arrays, so the caches must be refreshed before a screen array is read. Changes
 * to an outline or to the pairing invalidate the caches.
 */
#include "chart/series-ext/DuvMapSeries.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/DuvShape.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/Filer.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"

namespace {

int Round(double value) { return static_cast<int>(std::nearbyint(value)); }

// Pixels this far off any screen are not drawn at.
constexpr long long kFarPixel = 1 << 24;

// Two ranges overlap when each starts no later than the other ends, tested once per axis. Touching
// counts: a box from 0 to 5 meets an axis from 5 to 10, because 0 <= 10 and 5 >= 5.
bool BoxesMeet(double left, double right, double bottom, double top, double axisLeft, double axisRight,
               double axisBottom, double axisTop)
{
    // Compared as the single-precision values they were stored as.
    auto f = [](double v) { return static_cast<float>(v); };
    return f(left) <= f(axisRight) && f(right) >= f(axisLeft) && f(bottom) <= f(axisTop) && f(top) >= f(axisBottom);
}

}  // namespace

// Area-weighted centre by the shoelace sums; one vertex gives itself and two give their middle.
// For the square (0,0) (2,0) (2,2) (0,2) the cross products are 0, 4, 4, 0, so area is 8 (twice
// the real one), sx is 24, and 24 / (3 * 8) puts the centre at X = 1.
TDoublePoint ShapeCentroid(const TPoint* points, int count)
{
    if (count <= 0) return {};
    if (count == 1) return {static_cast<double>(points[0].X), static_cast<double>(points[0].Y)};
    if (count == 2) return {(points[0].X + points[1].X) * 0.5, (points[0].Y + points[1].Y) * 0.5};
    double sx = 0, sy = 0, area = 0;
    // Relative to the first point: the products stay small and exact.
    const double ox = points[0].X, oy = points[0].Y;
    for (int i = 0; i < count; ++i) {
        const double xi = points[i].X - ox, yi = points[i].Y - oy;
        // The modulo joins the last vertex to the first, so an open outline is measured as if it
        // were closed.
        const TPoint& next = points[(i + 1) % count];
        const double xk = next.X - ox, yk = next.Y - oy;
        const double c = xi * yk - xk * yi;
        sx += c * (xi + xk);
        sy += c * (yi + yk);
        area += c;
    }
    // Vertices on one line, or loops that cancel each other, sum to zero. The value-initialised
    // point is returned instead of dividing by that zero.
    if (area == 0) return {};
    return {ox + sx / (3 * area), oy + sy / (3 * area)};
}

// ---------------------------------------------------------------- internal outline series

TPolygonSeries::TPolygonSeries(TDuvPolygon* shape) : TChartSeries(nullptr), shape_(shape)
{
    // The tag carries the shape's address as an integer, so it must not be reused for another
    // number while something reads it back as a shape.
    SetTag(reinterpret_cast<std::intptr_t>(shape));
    // The order of the vertices is the outline itself. Sorting them by X would connect the wrong
    // neighbours.
    XValues()->SetOrder(loNone);
    SetShowInLegend(false);
}

void TPolygonSeries::RequestRepaint()
{
    // Whatever repaints a shape may have written its lists: the map copies its values again.
    if (shape_ && shape_->Map()) {
        shape_->Map()->InvalidateScreenCaches();
        shape_->Map()->RequestRepaint();
    }
    TChartSeries::RequestRepaint();
}

// The map's cached shown flags include the active state of the outline, so switching it has to
// drop the caches as well as repaint.
void TPolygonSeries::SetActive(bool value)
{
    TChartSeries::SetActive(value);
    if (!shape_ || !shape_->Map()) return;
    shape_->Map()->InvalidateScreenCaches();
    shape_->Map()->RequestRepaint();
}

// A visible gradient fills the symbol in place of the inherited drawing. It is painted on the
// map's canvas, and peeking at the gradient avoids creating one just to draw a legend.
void TPolygonSeries::PaintLegendSymbol(int index, const TRect& rect)
{
    TDuvGradient* gradient = shape_ ? shape_->PeekGradient() : nullptr;
    TMapSeries* map = shape_ ? shape_->Map() : nullptr;
    if (gradient && gradient->Visible() && map && map->ParentChart()) {
        gradient->Draw(map->ParentChart()->Canvas(), rect, 0);
        return;
    }
    TChartSeries::PaintLegendSymbol(index, rect);
}

void TPolygonSeries::NotifyDependents(TDependentChange code, int index)
{
    TChartSeries::NotifyDependents(code, index);
    // During the shape's destruction its map is already cleared before the outline is freed, so
    // the notification round stops here and does not reach the map.
    if (HasState(csDestroying) || !shape_ || !shape_->Map()) return;
    shape_->Map()->InvalidateScreenCaches();
    shape_->Map()->RequestRepaint();
}

// The map prepares the canvas first and the shape's own colour then replaces the brush colour.
// With the two steps swapped, the map's setting would win. A visible gradient leaves the map's
// colour alone.
void TPolygonSeries::PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle)
{
    TMapSeries* map = shape_ ? shape_->Map() : nullptr;
    if (map) map->PrepareLegendCanvas(index, backColor, brushStyle);
    const TDuvGradient* gradient = shape_ ? shape_->PeekGradient() : nullptr;
    if (map && map->ParentChart() && !(gradient && gradient->Visible()))
        map->ParentChart()->Canvas().Brush().SetColor(shape_->Color());
}

void TPolygonSeries::SetSeriesColor(TColor value)
{
    TChartSeries::SetSeriesColor(value);
    // Without a chart of its own, the outline passes its colour on to the map's point at the
    // shape's index, which is where Color() reads it from.
    if (!ParentChart() && shape_ && shape_->Map()) shape_->Map()->SetPointColor(shape_->Index(), value);
}

// ---------------------------------------------------------------- shapes

TDuvPolygon::TDuvPolygon(TCollection* collection)
    : TCollectionItem(nullptr), series_(std::make_unique<TPolygonSeries>(this))
{
    // The base class was given no collection, so that map_ can be set here before SetCollection
    // inserts the shape. By then the shape must already know its map. A collection of another type
    // leaves map_ untouched.
    if (auto* list = dynamic_cast<TDuvPolygonList*>(collection)) map_ = list->Map();
    SetCollection(collection);
    TMapSeries* map = map_;
    if (!map) return;
    // The map gets a point for every shape it has not paired yet.
    const bool adding = map->addingShape_;
    // Keeps AddPointXY from answering the new point with yet another shape. The former value is
    // put back rather than false, because this constructor also runs inside AddPointXY and Loaded,
    // which hold the flag themselves. With 3 shapes and 2 points one point is added; when the
    // point came first, the counts match and the loop does nothing.
    map->addingShape_ = true;
    const TScopeGuard done([map, adding] { map->addingShape_ = adding; });
    while (map->PointCount() < map->Shapes()->Count()) map->AddPointXY(0, 0, {}, clDefault);
}

// Takes the paired point along unless the shape was detached or the map is itself being destroyed.
// The guard is declared first so that it runs last: the outline is still there while the point is
// deleted.
TDuvPolygon::~TDuvPolygon()
{
    // The outline may be watched (a shape list holds it): it goes through the notification
    // round, so those who hold it hear of it before it is gone.
    const TScopeGuard outline([this] {
        if (series_) series_.release()->Free();
    });
    TMapSeries* map = map_;
    // Cleared before anything else happens, so whatever the deletion sets off finds a shape
    // without a map. The local copy serves the rest of the destructor.
    map_ = nullptr;
    if (!map || map->HasState(csDestroying)) return;
    const int index = Index();
    // DeletePointOnly leaves the shape list alone. DeletePoint would free this same shape a second
    // time through FreeRange.
    if (index >= 0 && index < map->PointCount()) map->DeletePointOnly(index);
}

// Goes straight to the map and not through the outline series, whose own RequestRepaint also makes
// the map copy the vertices again.
void TDuvPolygon::Repaint() const
{
    if (map_) map_->RequestRepaint();
}

void TDuvPolygon::SetClosed(bool value)
{
    if (closed_ == value) return;
    closed_ = value;
    Repaint();
}

void TDuvPolygon::SetCode(const std::string& value)
{
    if (code_ == value) return;
    code_ = value;
    Repaint();
}

// The colour belongs to the map's point. A shape without a map, or one whose point has not been
// added yet, reports the colour of its outline series.
TColor TDuvPolygon::Color() const
{
    const int index = Index();
    if (!map_ || index < 0 || index >= map_->PointCount()) return series_->GetSeriesColor();
    return map_->GetPointColor(index);
}

// Without a paired point there is nowhere to keep the colour, and the value is dropped.
void TDuvPolygon::SetColor(TColor value)
{
    const int index = Index();
    if (map_ && index >= 0 && index < map_->PointCount()) map_->SetPointColor(index, value);
    Repaint();
}

// Looks at the raw stored colour and not at Color(), which answers with a usable colour even where
// the point holds clDefault. A default colour therefore stays out of the file.
bool TDuvPolygon::ColorStored() const
{
    const int index = Index();
    return map_ && index >= 0 && index < map_->PointCount() && map_->StoredPointColor(index) != clDefault;
}

// Made on first read and owned by the shape; its change callback captures this shape. Code that
// merely wants to know whether a gradient exists uses PeekGradient, since a gradient that exists
// is also written to the file.
TDuvGradient* TDuvPolygon::GetGradient()
{
    if (!gradient_) gradient_ = std::make_unique<TDuvGradient>([this](TObject*) { Repaint(); });
    return gradient_.get();
}

void TDuvPolygon::SetGradient(const TDuvGradient* value)
{
    // Null removes the gradient altogether, so the property is no longer stored.
    if (!value) {
        gradient_.reset();
        return;
    }
    GetGradient()->Assign(value);
}

void TDuvPolygon::SetParentBrush(bool value)
{
    if (parentBrush_ == value) return;
    parentBrush_ = value;
    Repaint();
}

void TDuvPolygon::SetParentPen(bool value)
{
    if (parentPen_ == value) return;
    parentPen_ = value;
    Repaint();
}

void TDuvPolygon::SetSize(float value)
{
    if (size_ == value) return;
    size_ = value;
    Repaint();
}

// Reads the stored label and not GetPointLabel, which applies the mark style and upper case.
// Otherwise saving or copying a shape would write the altered text back as its own.
std::string TDuvPolygon::Text() const
{
    const int index = Index();
    if (!map_ || index < 0 || index >= map_->PointCount()) return {};
    std::string text;
    map_->GetStoredLabel(index, text);
    return text;
}

void TDuvPolygon::SetText(const std::string& value)
{
    const int index = Index();
    if (map_ && index >= 0 && index < map_->PointCount()) map_->SetPointLabel(index, value);
    Repaint();
}

void TDuvPolygon::SetTransparency(int value)
{
    // Clamped before the comparison, so setting 130 on a shape already at 100 causes no repaint.
    value = std::clamp(value, 0, 100);
    if (transparency_ == value) return;
    transparency_ = value;
    Repaint();
}

// Answers for the brush the shape is filled with: the map's while ParentBrush holds and there is a
// map, otherwise its own.
bool TDuvPolygon::Transparent() const
{
    const TDuvBrush& brush = parentBrush_ && map_ ? map_->Brush() : series_->Brush();
    return brush.Style() == bsClear;
}

// Leaves the parent brush first, for false as well as true, since the style is written to the
// shape's own brush and would have no effect otherwise. False sets a solid fill, replacing
// whatever pattern the own brush had.
void TDuvPolygon::SetTransparent(bool value)
{
    parentBrush_ = false;
    series_->Brush().SetStyle(value ? bsClear : bsSolid);
    Repaint();
}

double TDuvPolygon::Z() const
{
    const int index = Index();
    if (!map_ || index < 0 || index >= map_->PointCount()) return 0;
    return map_->ZValues()->GetValueAt(index);
}

// Ignored when the shape has no paired point, because Z is kept in the map's value list.
void TDuvPolygon::SetZ(double value)
{
    const int index = Index();
    if (!map_ || index < 0 || index >= map_->PointCount()) return;
    map_->ZValues()->WritableValues()[index] = value;
    // The line above writes straight into the array, so the list has to be told that its contents
    // changed.
    map_->ZValues()->SetModified(true);
    Repaint();
}

void TDuvPolygon::Assign(const TPersistent* source)
{
    // A source of another type is left to the base class, and nothing of this shape is touched
    // here.
    const auto* other = dynamic_cast<const TDuvPolygon*>(source);
    if (!other) return TCollectionItem::Assign(source);
    // Colour, text and Z are the map's values of the shape's point, taken only from a shape of a
    // map below; Transparent is a view of the brush; a shape without a picture keeps this one's.
    AssignPublishedPropertiesExcept(*this, const_cast<TDuvPolygon&>(*other), {"Color", "Text", "Z", "Transparent", "Picture"});
    if (const TBackImage* picture = other->PeekPicture()) GetPicture()->Assign(picture);
    // Holds updates back while the outline is emptied and refilled, so that the vertices do not
    // notify one by one. The guard resumes them even if a copy step throws.
    series_->SuspendUpdates();
    {
        const TScopeGuard resume([this] { series_->ResumeUpdates(); });
        series_->ClearPoints();
        for (int i = 0; i < other->series_->PointCount(); ++i)
            series_->AddPointXY(other->series_->GetXValue(i), other->series_->GetYValue(i));
    }
    // Text, Z and colour travel between the paired points of two maps, so both shapes need a map.
    if (map_ && other->map_) {
        SetText(other->Text());
        SetZ(other->Z());
        // A source point with the default colour leaves the target's colour as it is. Copying the
        // resolved colour would turn a colour worked out by the map into a fixed one.
        if (other->ColorStored()) SetColor(other->Color());
    }
}

void TDuvPolygon::DefineProperties(TFiler& filer)
{
    TCollectionItem::DefineProperties(filer);
    // The outline is the internal series' point data; a block that does not fit is refused
    // whole and the outline stays as it was.
    filer.DefineBinaryProperty(
        "Data",
        [this](TStream& stream) {
            series_->ReadDataStream(stream);
            // Outlines read from a file are the map's data: they are written again.
            if (map_) map_->DataLoaded = true;
            if (stream.Remaining() != 0)
                throw EReadError(std::to_string(stream.Remaining()) + " bytes follow the outline of shape " +
                                 std::to_string(Index()));
        },
        [this](TStream& stream) { series_->WriteData(stream); }, map_ && map_->IsDataStored());
}

void TDuvPolygon::DeclareProperties(TPropertyDeclarer<TDuvPolygon>& p)
{
    using P = TDuvPolygon;
    // Brush and Pen are the shape's own; drawing uses them once ParentBrush or ParentPen is off.
    p.Object("Brush", &P::GetBrush, &P::SetBrush);
    p.Boolean("Closed", &P::Closed, &P::SetClosed).Default(true);
    p.String("Code", &P::Code, &P::SetCode);
    p.Color("Color", &P::Color, &P::SetColor).Stored(&P::ColorStored);
    // Peek lets the property be inspected without creating the gradient, and Stored writes it once
    // it exists.
    p.Object("Gradient", &P::GetGradient, &P::SetGradient).Peek(&P::PeekGradient).Stored([](const P& s) {
        return s.PeekGradient() != nullptr;
    });
    p.Boolean("ParentBrush", &P::ParentBrush, &P::SetParentBrush).Default(true);
    p.Boolean("ParentPen", &P::ParentPen, &P::SetParentPen).Default(true);
    p.Object("Pen", &P::GetPen, &P::SetPen);
    p.Object("Picture", &P::GetPicture, &P::SetPicture).Peek(&P::PeekPicture);
    p.Float("Size", &P::Size, &P::SetSize);
    p.String("Text", &P::Text, &P::SetText);
    p.Integer("Transparency", &P::Transparency, &P::SetTransparency).Default(0);
    // Kept by ParentBrush and the brush style, which are written already.
    p.Boolean("Transparent", &P::Transparent, &P::SetTransparent).NotStored();
    // Zero is also what Z() reports for a shape without a point, so it is left out of the file.
    p.Float("Z", &P::Z, &P::SetZ).Stored([](const P& s) { return s.Z() != 0; });
}

TBackImage* TDuvPolygon::GetPicture() const
{
    // The shape's own series has no chart to tell of a change; the legend repaints with the map.
    TBackImage* picture = series_->GetLegend()->GetPicture();
    picture->OnChange = nullptr;
    return picture;
}

// Creates neither the legend nor the picture. Assign relies on this to leave a shape without a
// picture as it is.
TBackImage* TDuvPolygon::PeekPicture() const
{
    const TSeriesLegend* legend = series_->PeekLegend();
    return legend ? legend->PeekPicture() : nullptr;
}

// GetPicture has taken the picture's change callback away, so the repaint has to be asked for
// here.
void TDuvPolygon::SetPicture(const TDuvPicture* value)
{
    GetPicture()->Assign(value);
    Repaint();
}

// ---------------------------------------------------------------- shape list

TDuvPolygonList::TDuvPolygonList(TMapSeries* map) : TCollection(TDuvPolygon::StaticClass(), map), map_(map) {}

// The cast holds because the collection was built with TDuvPolygon as its item class. The shape's
// constructor has already seen to its point when this returns.
TDuvPolygon* TDuvPolygonList::AddPolygon()
{
    auto* shape = static_cast<TDuvPolygon*>(Add());
    return shape;
}

// Used after the points are gone, so each shape is detached first; otherwise its destructor would
// delete a further point at the same index. Runs from the end because a deletion shifts the shapes
// behind it: start 2 with count 3 frees 4, 3, then 2. Indices outside the list are skipped.
void TDuvPolygonList::FreeRange(int start, int count)
{
    for (int i = start + count - 1; i >= start; --i) {
        if (i < 0 || i >= Count()) continue;
        TDuvPolygon* shape = Polygon(i);
        shape->Detach();
        delete shape;
    }
}

// A change in the list moves the vertices of later shapes within the flat arrays, so the caches
// are dropped along with the repaint.
void TDuvPolygonList::Update(TCollectionItem* item)
{
    TCollection::Update(item);
    if (map_) {
        map_->InvalidateScreenCaches();
        map_->RequestRepaint();
    }
}

// ---------------------------------------------------------------- map marks

void TMapMarks::Repaint() const
{
    if (series_) series_->RequestRepaint();
}

void TMapMarks::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}

void TMapMarks::DeclareProperties(TPropertyDeclarer<TMapMarks>& p)
{
    using M = TMapMarks;
    p.Boolean("AutoSize", &M::AutoSize, &M::SetAutoSize).Default(true);
    p.Boolean("Centroid", &M::Centroid, &M::SetCentroid).Default(true);
    p.Enum("TextStyle", &M::TextStyle, &M::SetTextStyle).Default(mtLabel);
    p.Boolean("Uppercase", &M::Uppercase, &M::SetUppercase).Default(false);
}

// ---------------------------------------------------------------- map series

TMapSeries::TMapSeries(TComponent* owner)
    : TCustom3DPaletteSeries(owner),
      shapes_(std::make_unique<TDuvPolygonList>(this)),
      emboss_(std::make_unique<TDuvEmboss>([this](TObject*) { RequestRepaint(); })),
      shadow_(std::make_unique<TDuvShadow>([this](TObject*) { RequestRepaint(); })),
      mapMarks_(std::make_unique<TMapMarks>(this))
{
    ZValues()->SetName(DuvMsgValuesValue);
    // X and Y of the map's own points say nothing about the outlines: a point added for a shape
    // sits at 0, 0, and the vertices are in the shape's series.
    XValues()->HiddenFromGrids = true;
    YValues()->HiddenFromGrids = true;
    Marks().SetClip(true);
    // Marks are placed by PlaceMark, on the centroid or the middle of the bounds.
    Marks().SetAutoPosition(false);
    galleryView3D_ = false;
}

TMapSeries::~TMapSeries()
{
    // The shapes go with the map: none of them takes a point along.
    for (int i = 0; i < shapes_->Count(); ++i) shapes_->Polygon(i)->Detach();
    // Emptied here in the destructor's body, while the map's members still exist for whatever the
    // shapes call as they go.
    shapes_->Clear();
}

// Created on first read with a size of 0.1 in axis units. Its existence has effects: Pointer and
// PointSize are then written to the file, and PointSize reports its size instead of 1. Code that
// just looks should test pointer_ or use PeekPointer.
TSeriesPointer* TMapSeries::GetPointer()
{
    if (!pointer_) {
        pointer_ = std::make_unique<TSeriesPointer>(this);
        pointer_->SetSizeUnits(suAxis);
        pointer_->SetFloatSize(0.1f);
        pointer_->AttachToPanel(ParentChart());
    }
    return pointer_.get();
}

// Null discards the pointer, and the next GetPointer starts again from the initial size.
void TMapSeries::SetPointer(const TSeriesPointer* value)
{
    if (!value) {
        pointer_.reset();
        RequestRepaint();
        return;
    }
    GetPointer()->Assign(value);
}

float TMapSeries::PointSize() const { return pointer_ ? pointer_->SizeFloat() : 1; }

void TMapSeries::SetPointSize(float value)
{
    GetPointer()->SetFloatSize(value);
    RequestRepaint();
}

void TMapSeries::SetRenderMode(TMapRenderMode value)
{
    if (renderMode_ == value) return;
    renderMode_ = value;
    // The mode decides whether a vertex goes through the axes directly or by way of the sphere, so
    // pixels cached under the old mode no longer apply.
    InvalidateScreenCaches();
    RequestRepaint();
}

// There is no test for an unchanged value, because shapes can be altered one at a time and this
// brings them in line again. As a side effect each shape stops using the map's brush.
void TMapSeries::SetTransparent(bool value)
{
    transparent_ = value;
    for (int i = 0; i < shapes_->Count(); ++i) Shape(i)->SetTransparent(value);
    RequestRepaint();
}

void TMapSeries::DefineProperties(TFiler& filer)
{
    // The points travel inside the shapes: the map writes no "Data" of its own.
    const bool force = ForceSaveData, dont = DontSaveData;
    ForceSaveData = false;
    DontSaveData = true;
    // Both flags belong to the caller's settings. The guard puts them back even when reading or
    // writing throws.
    const TScopeGuard restore([this, force, dont] {
        ForceSaveData = force;
        DontSaveData = dont;
    });
    TCustom3DPaletteSeries::DefineProperties(filer);
}

void TMapSeries::Assign(const TPersistent* source)
{
    TCustom3DPaletteSeries::Assign(source);
    const auto* other = dynamic_cast<const TMapSeries*>(source);
    // Marks brought from another series start as a map's; a map's copy keeps its source's.
    if (!other) {
        Marks().SetAutoPosition(false);
        return;
    }
    // A new shape for every point of the source, copied from the source's shape.
    for (int i = 0; i < other->PointCount() && i < other->shapes_->Count(); ++i) shapes_->AddPolygon()->Assign(other->Shape(i));
}

// The pointer follows the map to its new panel, and the cached pixels of the former chart are
// dropped.
void TMapSeries::SetParentChart(TCustomAxisPanel* value)
{
    TCustom3DPaletteSeries::SetParentChart(value);
    if (pointer_) pointer_->AttachToPanel(value);
    InvalidateScreenCaches();
}

// A stroke is centred on its vertices, so the pen's width is reserved on both sides to keep the
// outermost lines inside the chart.
void TMapSeries::GetHorizMargins(int& left, int& right)
{
    TCustom3DPaletteSeries::GetHorizMargins(left, right);
    if (!Pen().Visible()) return;
    left += Pen().Width();
    right += Pen().Width();
}

// The bottom gets one more pixel whether or not the pen shows: a visible pen of width 3 adds 3 at
// the top and 4 at the bottom.
void TMapSeries::GetVertMargins(int& top, int& bottom)
{
    TCustom3DPaletteSeries::GetVertMargins(top, bottom);
    ++bottom;
    if (!Pen().Visible()) return;
    top += Pen().Width();
    bottom += Pen().Width();
}

void TMapSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TMapSeries*>(source)) {
        AssignPublishedNamed(*this, *other, {"Emboss", "Shadow", "Pointer"});
        transparent_ = other->transparent_;  // its setter gives it to each shape, which the data copy brought
    }
    TCustom3DPaletteSeries::AssignFormat(source);
}

// A point's screen position is the centroid of its shape's pixels, not its X and Y values. An
// index out of range gives 0, 0.
void TMapSeries::GetPointScreenXY(int index, int& x, int& y)
{
    RefreshScreenCaches();
    if (index < 0 || index >= static_cast<int>(centroids_.size())) {
        x = y = 0;
        return;
    }
    const TDoublePoint c = centroids_[static_cast<std::size_t>(index)];
    x = Round(c.X);
    y = Round(c.Y);
}

int TMapSeries::GetPointScreenX(int index)
{
    int x = 0, y = 0;
    GetPointScreenXY(index, x, y);
    return x;
}

int TMapSeries::GetPointScreenY(int index)
{
    int x = 0, y = 0;
    GetPointScreenXY(index, x, y);
    return y;
}

void TMapSeries::FreeDrawCache(TChartAxis* axis)
{
    TCustom3DPaletteSeries::FreeDrawCache(axis);
    // The pixels move, the shapes' values stay.
    cachesValid_ = false;
}

// Works together with StoreDrawnBounds, which closes each completed DrawAllPoints.
void TMapSeries::FireBeforeDrawValues()
{
    TCustom3DPaletteSeries::FireBeforeDrawValues();
    if (DrawnBoundsChanged()) cachesValid_ = false;
}

void TMapSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustom3DPaletteSeries::ListSubGalleryStyles(callback);
    callback(DuvMsgSubColors);
}

// Counts the inherited styles at call time, so the map's index moves along if their number
// changes. With three inherited styles, 0 to 2 go to the base class and 3 turns on a colour for
// each point.
void TMapSeries::ApplySubGalleryStyle(int index)
{
    // The palette series list their styles first; the map's own comes last.
    int styles = 0;
    TCustom3DPaletteSeries::ListSubGalleryStyles([&styles](const std::string&) { ++styles; });
    if (index == styles)
        SetColorEachPoint(true);
    else
        TCustom3DPaletteSeries::ApplySubGalleryStyle(index);
}

// ---------------------------------------------------------------- points and shapes stay paired

int TMapSeries::AddPointXY(double x, double y, const std::string& label, TColor color)
{
    const int index = TCustom3DPaletteSeries::AddPointXY(x, y, label, color);
    // No shape is made when the point was refused, when a shape's constructor is the one asking,
    // or during reading, where the shapes come from the file and Loaded evens out the counts.
    if (index < 0 || addingShape_ || HasState(csReading | csLoading)) return index;
    addingShape_ = true;
    const TScopeGuard done([this] { addingShape_ = false; });
    // The new shape lands at the end of the list. If the point went in at 1 among five, shape 4 is
    // moved to 1 so that both share an index again.
    shapes_->AddPolygon();
    // A point added in the middle (an ordered list) takes the new shape to its own place.
    if (index != shapes_->Count() - 1) shapes_->Move(shapes_->Count() - 1, index);
    return index;
}

// Runs after reading, when the two counts may differ. Five points with three shapes gain two
// shapes; two points with four shapes gain two points at 0, 0 in the default colour. The second
// loop calls the base AddPointXY, which makes no shape.
void TMapSeries::Loaded()
{
    TCustom3DPaletteSeries::Loaded();
    // A file may hold the map's own point data besides its shapes: every point gets a shape and
    // every shape a point, so nothing read is dropped and the pairs hold.
    addingShape_ = true;
    const TScopeGuard done([this] { addingShape_ = false; });
    while (shapes_->Count() < PointCount()) shapes_->AddPolygon();
    while (PointCount() < shapes_->Count()) TCustom3DPaletteSeries::AddPointXY(0, 0, {}, clDefault);
    InvalidateScreenCaches();
}

// While a file is read, the shapes stay, since they may have been read already. Otherwise they are
// detached before being freed, so that their destructors do not ask for points that are gone.
void TMapSeries::ClearPoints()
{
    TCustom3DPaletteSeries::ClearPoints();
    if (HasState(csReading | csLoading)) return;
    for (int i = 0; i < shapes_->Count(); ++i) Shape(i)->Detach();
    shapes_->Clear();
    InvalidateScreenCaches();
}

// For a shape that is being destroyed: removes its point through the base class and leaves the
// shape list to the shape itself.
void TMapSeries::DeletePointOnly(int index)
{
    TCustom3DPaletteSeries::DeletePoint(index);
    InvalidateScreenCaches();
}

// The point goes first and the shape after it, detached by FreeRange, so the pair is removed
// exactly once.
void TMapSeries::DeletePoint(int index)
{
    TCustom3DPaletteSeries::DeletePoint(index);
    shapes_->FreeRange(index, 1);
    InvalidateScreenCaches();
}

void TMapSeries::DeletePoints(int start, int quantity, bool renumber)
{
    const int count = PointCount();
    if (start < 0 || start >= count || quantity < 1) return;
    // Limits the range by what is left after start, without adding start and quantity, which could
    // overflow. With 10 points, start 8 and quantity 5 become 2.
    quantity = std::min(quantity, count - start);
    TCustom3DPaletteSeries::DeletePoints(start, quantity, renumber);
    shapes_->FreeRange(start, quantity);
    InvalidateScreenCaches();
}

// Colour, label and Z move with the points and the outlines with the shapes, so both lists must be
// swapped. Indices outside the shape list leave the shapes alone.
void TMapSeries::SwapPoints(int i, int j)
{
    TCustom3DPaletteSeries::SwapPoints(i, j);
    if (i >= 0 && j >= 0 && i < shapes_->Count() && j < shapes_->Count()) shapes_->ExchangePolygons(i, j);
    InvalidateScreenCaches();
    RequestRepaint();
}

// ---------------------------------------------------------------- extents and visibility

double TMapSeries::Extreme(bool x, bool maximum)
{
    if (shapes_->Count() == 0) return 0;
    // In this mode the vertices are placed on a sphere of radius 1, so the axes span -1 to 1
    // whatever degrees the outlines hold.
    if (renderMode_ == rm3D) return maximum ? 1 : -1;
    auto of = [&](TPolygonSeries& s) {
        TChartValueList* list = x ? s.XValues() : s.YValues();
        return maximum ? list->GetMaximum() : list->GetMinimum();
    };
    double result = of(Shape(0)->Points());
    for (int i = 0; i < shapes_->Count(); ++i) {
        TPolygonSeries& s = Shape(i)->Points();
        if (!s.Active() || s.PointCount() == 0) continue;
        const double v = of(s);
        result = maximum ? std::max(result, v) : std::min(result, v);
    }
    return result;
}

double TMapSeries::MaxXValue() { return Extreme(true, true); }
double TMapSeries::MaxYValue() { return Extreme(false, true); }
double TMapSeries::MinXValue() { return Extreme(true, false); }
double TMapSeries::MinYValue() { return Extreme(false, false); }

// Reads the outline's own lists and not the caches, so it can be asked before a refresh. Without
// clipping the answer is true even for an empty outline, and callers check the vertex count
// themselves.
bool TMapSeries::ShapeVisible(int index)
{
    if (!ClipsShapes()) return true;
    TPolygonSeries& s = Shape(index)->Points();
    if (s.PointCount() == 0) return false;
    return BoxMeetsAxes(s.XValues()->GetMinimum(), s.XValues()->GetMaximum(), s.YValues()->GetMinimum(),
                        s.YValues()->GetMaximum());
}

// A true result also guarantees that both axes exist, which BoxMeetsAxes depends on. The sphere
// mode is left out because its outlines are in degrees while its axes run from -1 to 1.
bool TMapSeries::ClipsShapes() const
{
    TCustomAxisPanel* chart = ParentChart();
    return chart && chart->ClipPoints() && renderMode_ != rm3D && HorizAxisObject() && VertAxisObject();
}

// Must be called with both axes present: they are used without a test.
bool TMapSeries::BoxMeetsAxes(double left, double right, double bottom, double top) const
{
    const TChartAxis* h = HorizAxisObject();
    const TChartAxis* v = VertAxisObject();
    return BoxesMeet(left, right, bottom, top, h->Minimum(), h->Maximum(), v->Minimum(), v->Maximum());
}

// ---------------------------------------------------------------- screen caches

void TMapSeries::RefreshShapeValues()
{
    const int n = std::min(shapes_->Count(), PointCount());
    // The copy is reused until it is invalidated or the number of pairs changes.
    if (valuesValid_ && static_cast<int>(shapeFacts_.size()) == n) return;
    // One entry more than there are shapes: shape i owns the vertices from screenStart_[i] up to,
    // not including, screenStart_[i + 1]. Outlines of 14, 9 and 16 vertices give 0, 14, 23, 39.
    screenStart_.assign(static_cast<std::size_t>(n) + 1, 0);
    shapeFacts_.resize(static_cast<std::size_t>(n));
    valueXs_.clear();
    valueYs_.clear();
    for (int i = 0; i < n; ++i) {
        TPolygonSeries& s = Shape(i)->Points();
        const int count = s.PointCount();
        TChartValueList* xs = s.XValues();
        TChartValueList* ys = s.YValues();
        valueXs_.insert(valueXs_.end(), xs->Values(), xs->Values() + count);
        valueYs_.insert(valueYs_.end(), ys->Values(), ys->Values() + count);
        screenStart_[static_cast<std::size_t>(i) + 1] = static_cast<int>(valueXs_.size());
        TShapeFacts& facts = shapeFacts_[static_cast<std::size_t>(i)];
        facts.Active = s.Active();
        // An empty outline has no extremes to read. Its box is left unset, and RefreshScreenCaches
        // tests the count before it looks at the box.
        if (count > 0) {
            facts.Left = xs->GetMinimum();
            facts.Right = xs->GetMaximum();
            facts.Bottom = ys->GetMinimum();
            facts.Top = ys->GetMaximum();
        }
    }
    valuesValid_ = true;
}

void TMapSeries::RefreshScreenCaches()
{
    TCustomAxisPanel* chart = ParentChart();
    const int n = std::min(shapes_->Count(), PointCount());
    TChartAxis* h = HorizAxisObject();
    TChartAxis* v = VertAxisObject();
    // Without a chart or axes there are no pixels. The per-shape arrays still get n entries and
    // the starts are all zero, so index tests keep working and each shape reads as empty.
    if (!chart || !h || !v) {
        screenPoints_.clear();
        spherePoints_.clear();
        screenStart_.assign(static_cast<std::size_t>(n) + 1, 0);
        bounds_.assign(static_cast<std::size_t>(n), TRect{});
        centroids_.assign(static_cast<std::size_t>(n), TDoublePoint{});
        shown_.assign(static_cast<std::size_t>(n), 0);
        cellStart_.clear();
        gridColumns_ = gridRows_ = 0;
        // The starts above no longer follow the values.
        valuesValid_ = false;
        return;
    }
    // The ranges, the chart rectangle and the clip setting are remembered with the pixels, because
    // they can change without a call to InvalidateScreenCaches.
    const double ranges[4] = {h->Minimum(), h->Maximum(), v->Minimum(), v->Maximum()};
    if (cachesValid_ && valuesValid_ && chart->ChartRect == cachedChartRect_ &&
        std::equal(ranges, ranges + 4, cachedRanges_) && chart->ClipPoints() == cachedClip_ &&
        static_cast<int>(bounds_.size()) == n)
        return;
    // Has to come first: it sets the vertex total and the starts that ScreenPoints and ScreenCount
    // work from.
    RefreshShapeValues();
    cachedChartRect_ = chart->ChartRect;
    cachedClip_ = chart->ClipPoints();
    std::copy(ranges, ranges + 4, cachedRanges_);
    const std::size_t total = valueXs_.size();
    screenPoints_.resize(total);
    spherePoints_.resize(renderMode_ == rm3D ? total : 0);
    bounds_.resize(static_cast<std::size_t>(n));
    centroids_.resize(static_cast<std::size_t>(n));
    shown_.resize(static_cast<std::size_t>(n));
    if (renderMode_ == rm3D) {
        TChartAxis* depth = chart->DepthAxis();
        for (std::size_t k = 0; k < total; ++k) {
            // X and Y are taken as degrees of longitude and latitude, with the latitude turned
            // back by 270 degrees. Longitude 0 and latitude 0 give b = -270 degrees, hence the
            // point (0, 0, 1). The squares of the three coordinates add up to 1, so the vertex
            // lies on the unit sphere.
            const double a = valueXs_[k] * std::numbers::pi / 180, b = valueYs_[k] * std::numbers::pi / 180 - 1.5 * std::numbers::pi;
            const double px = std::cos(a) * std::cos(b), py = std::sin(a) * std::cos(b), pz = std::sin(b);
            spherePoints_[k] = {h->CalcPosValue(px), v->CalcPosValue(py), depth->CalcPosValue(pz)};
            // The flat copy drops the depth, which lets bounds, centroids and hit tests work the
            // same way in both modes.
            screenPoints_[k] = {spherePoints_[k].X, spherePoints_[k].Y};
        }
    } else {
        // One batch per axis over every shape.
        xPixels_.resize(total);
        yPixels_.resize(total);
        h->CalcPosValues(valueXs_.data(), xPixels_.data(), total);
        v->CalcPosValues(valueYs_.data(), yPixels_.data(), total);
        for (std::size_t k = 0; k < total; ++k) screenPoints_[k] = {xPixels_[k], yPixels_[k]};
    }
    const bool clips = ClipsShapes();
    for (int i = 0; i < n; ++i) {
        const int count = ScreenCount(i);
        const TPoint* out = ScreenPoints(i);
        const TShapeFacts& facts = shapeFacts_[static_cast<std::size_t>(i)];
        bounds_[static_cast<std::size_t>(i)] = count ? PolygonBounds(out, count) : TRect{};
        centroids_[static_cast<std::size_t>(i)] = ShapeCentroid(out, count);
        // Count and active state are tested before the box, which is unset for an empty outline.
        // DrawPoint and the hit test read this flag instead of going through the shape's lists.
        shown_[static_cast<std::size_t>(i)] =
            count > 0 && facts.Active && (!clips || BoxMeetsAxes(facts.Left, facts.Right, facts.Bottom, facts.Top));
    }
    // The grid serves hit tests only: made by the first one.
    gridValid_ = false;
    cachesValid_ = true;
}

// Sorts the shapes' bounds into square cells covering their common area, so that a hit test looks
// at one cell and not at the whole map. The cells share one array: cell c owns cellShapes_ from
// cellStart_[c] up to cellStart_[c + 1]. Without a vertex on screen gridColumns_ stays 0, which
// PointAtScreen checks.
void TMapSeries::BuildHitGrid()
{
    const int n = static_cast<int>(bounds_.size());
    gridColumns_ = gridRows_ = 0;
    cellStart_.clear();
    cellShapes_.clear();
    looseShapes_.clear();
    bool any = false;
    TRect area;
    for (int i = 0; i < n; ++i) {
        if (ScreenCount(i) == 0) continue;
        const TRect& b = bounds_[static_cast<std::size_t>(i)];
        area = any ? TRect{std::min(area.Left, b.Left), std::min(area.Top, b.Top), std::max(area.Right, b.Right),
                           std::max(area.Bottom, b.Bottom)}
                   : b;
        any = true;
    }
    if (!any) return;
    gridArea_ = area;
    // Computed in 64 bits because the distance between two far pixels can exceed an int. The 1
    // counts both border pixels.
    const long long width = static_cast<long long>(area.Right) - area.Left + 1;
    const long long height = static_cast<long long>(area.Bottom) - area.Top + 1;
    // About one cell per shape, at most a thousand a side.
    const double side = std::sqrt(static_cast<double>(width) * static_cast<double>(height) / std::max(1, n));
    cellSize_ = static_cast<int>(std::clamp(side, 1.0, 1e9));
    gridColumns_ = static_cast<int>(std::min<long long>(1000, width / cellSize_ + 1));
    gridRows_ = static_cast<int>(std::min<long long>(1000, height / cellSize_ + 1));
    // Widens the cells where the limit of 1000 cut the grid short. A width of 50000 with cells of
    // 1 pixel is cut to 1000 columns; 50000 / 1000 + 1 makes the cells 51 pixels, and 1000 of them
    // cover the width again.
    cellSize_ = static_cast<int>(std::max<long long>(cellSize_, std::max(width / gridColumns_ + 1, height / gridRows_ + 1)));
    auto cellX = [&](int x) {
        // Clamped so that a pixel on the far border still falls into an existing cell.
        return static_cast<int>(std::clamp<long long>((static_cast<long long>(x) - area.Left) / cellSize_, 0, gridColumns_ - 1));
    };
    auto cellY = [&](int y) {
        return static_cast<int>(std::clamp<long long>((static_cast<long long>(y) - area.Top) / cellSize_, 0, gridRows_ - 1));
    };
    const std::size_t cells = static_cast<std::size_t>(gridColumns_) * static_cast<std::size_t>(gridRows_);
    std::vector<int> counts(cells + 1, 0);
    constexpr long long kMostCells = 4096;
    for (int i = 0; i < n; ++i) {
        if (ScreenCount(i) == 0) continue;
        const TRect& b = bounds_[static_cast<std::size_t>(i)];
        const long long spanned = (cellX(b.Right) - cellX(b.Left) + 1LL) * (cellY(b.Bottom) - cellY(b.Top) + 1LL);
        // Kept out of the cells: a single vertex, whose pointer can be hit beyond its one-pixel
        // bounds, and a shape spanning more than 4096 cells, which would swell the lists. Indices
        // are added in ascending order, as the walk below and PointAtScreen need.
        if (ScreenCount(i) == 1 || spanned > kMostCells) looseShapes_.push_back(i);
    }
    // Calls use(cell, shape) for each cell that a shape's bounds cover. Loose shapes are passed
    // over with a single cursor, since both sequences ascend. It runs twice, and both runs must
    // visit the same pairs.
    auto visit = [&](auto&& use) {
        std::size_t loose = 0;
        for (int i = 0; i < n; ++i) {
            if (ScreenCount(i) == 0) continue;
            if (loose < looseShapes_.size() && looseShapes_[loose] == i) {
                ++loose;
                continue;
            }
            const TRect& b = bounds_[static_cast<std::size_t>(i)];
            for (int cy = cellY(b.Top); cy <= cellY(b.Bottom); ++cy)
                for (int cx = cellX(b.Left); cx <= cellX(b.Right); ++cx)
                    use(static_cast<std::size_t>(cy) * static_cast<std::size_t>(gridColumns_) + static_cast<std::size_t>(cx), i);
        }
    };
    // Counting goes one slot ahead so that the running sum turns counts into starts: cells holding
    // 2, 0 and 3 shapes become 0, 2, 2, 5.
    visit([&](std::size_t cell, int) { ++counts[cell + 1]; });
    for (std::size_t c = 1; c <= cells; ++c) counts[c] += counts[c - 1];
    // Copied before the second walk, which uses counts as write positions and moves them forward.
    cellStart_ = counts;
    cellShapes_.resize(static_cast<std::size_t>(counts[cells]));
    // Shapes arrive in ascending order, so each cell's list ascends as well. PointAtScreen reads
    // it backwards to find the uppermost shape first.
    visit([&](std::size_t cell, int shape) { cellShapes_[static_cast<std::size_t>(counts[cell]++)] = shape; });
}

// ---------------------------------------------------------------- drawing

int TMapSeries::ShapeDepth(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    // The flat mode puts the shapes on one common depth even in a 3D view. The other modes give a
    // shape its own depth when the view is 3D.
    if (renderMode_ == rm2D) return MiddleZ;
    if (chart && chart->View3D()) return CalcZPos(index);
    return 0;
}

// Needs a chart and fresh caches. Works on a copy, so the cached pixels remain unprojected for the
// hit test, which brings the mouse point back to the shape's plane instead.
TPointArray TMapSeries::ProjectedAt(int index, int z) const
{
    const TPoint* points = ScreenPoints(index);
    TPointArray result(points, points + ScreenCount(index));
    TCanvas3D& canvas = ParentChart()->Canvas();
    for (TPoint& p : result) canvas.Project(p.X, p.Y, z, p);
    return result;
}

// Serves both the shadow and the emboss, which differ just in the object passed in. Shapes with a
// single vertex are drawn as pointers and get neither. The caller refreshes the caches first.
void TMapSeries::DrawShadows(TDuvShadow& shadow)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    for (int i = std::max(0, FirstVisibleIndex); i <= LastVisibleIndex && i < static_cast<int>(bounds_.size()); ++i) {
        TPolygonSeries& s = Shape(i)->Points();
        if (!s.Active() || s.PointCount() <= 1 || !ShapeVisible(i)) continue;
        if (chart->View3D()) {
            const TPointArray points = ProjectedAt(i, ShapeDepth(i));
            shadow.DrawPolygon(canvas, points, static_cast<int>(points.size()) - 1);
        } else {
            const TPointArray points(ScreenPoints(i), ScreenPoints(i) + ScreenCount(i));
            shadow.DrawPolygon(canvas, points, static_cast<int>(points.size()) - 1);
        }
    }
}

void TMapSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    const int n = std::min(shapes_->Count(), PointCount());
    // Looks for the first visible shape so that a map wholly outside the axes costs no projection.
    // On an unclipped sphere the search is not needed.
    bool any = !chart->ClipPoints() && renderMode_ == rm3D;
    for (int i = 0; i < n && !any; ++i) any = ShapeVisible(i);
    if (!any) return;
    // Makes each drawing compute the pixels anew, even where ranges and rectangle match the
    // remembered ones. The copied vertex values are kept if they are still valid.
    cachesValid_ = false;
    RefreshScreenCaches();
    TCanvas3D& canvas = chart->Canvas();
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending({}, Transparency()) : nullptr;
    const TScopeGuard endBlend([&] {
        if (blend) canvas.EndBlending(blend);
    });
    // Drawn before the shapes, so that these cover them. The sphere mode has neither.
    if (renderMode_ != rm3D) {
        if (shadow_->IsActive()) DrawShadows(*shadow_);
        if (emboss_->IsActive()) DrawShadows(*emboss_);
    }
    // What pen and brush the canvas holds is known only while this loop draws.
    drawingAll_ = true;
    penOnCanvas_ = nullptr;
    brushOnCanvas_ = nullptr;
    const TScopeGuard forget([this] {
        drawingAll_ = false;
        penOnCanvas_ = nullptr;
        brushOnCanvas_ = nullptr;
    });
    // Without a 3D view, or on a canvas that can rotate fully, index order will do. The other
    // branch paints from back to front, so that nearer shapes cover farther ones.
    if (!chart->View3D() || canvas.SupportsFullRotation()) {
        for (int i = std::max(0, FirstVisibleIndex); i <= LastVisibleIndex && i < n; ++i) DrawPoint(i);
    } else {
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
        const double* z = ZValues()->Values();
        // Sorted ascending and walked backwards, so the largest Z is painted first. Z values 0.2,
        // 0.9, 0.2 sort to 0, 2, 1 and are painted 1, 2, 0.
        std::stable_sort(order.begin(), order.end(), [z](int a, int b) { return z[a] < z[b]; });
        for (auto it = order.rbegin(); it != order.rend(); ++it) DrawPoint(*it);
    }
    StoreDrawnBounds();
}

// Sets just the colour when the canvas already holds this same brush object. A clear brush and a
// monochrome canvas take the full assignment. Outside DrawAllPoints no brush is remembered, so a
// shape drawn alone gets the full assignment too.
void TMapSeries::AssignShapeBrush(TCanvas3D& canvas, TDuvBrush& brush, TColor color)
{
    // The brush the canvas holds from the shape before differs from this one in its colour only.
    if (&brush == brushOnCanvas_ && brush.Style() != bsClear && !canvas.GetMonochrome()) {
        canvas.Brush().SetColor(color);
        return;
    }
    canvas.AssignBrushColor(brush, color, brush.BackColor());
    brushOnCanvas_ = drawingAll_ ? &brush : nullptr;
}

// Paints one shape: pen, brush, optional blend, then a pointer for a single vertex or the outline
// for more. Works alone as well as in the loop of DrawAllPoints. Whatever changes the canvas's pen
// or brush here must also clear penOnCanvas_ or brushOnCanvas_, or the next shape is drawn with
// the wrong one.
void TMapSeries::DrawPoint(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || index < 0 || index >= static_cast<int>(bounds_.size())) return;
    TDuvPolygon* shape = Shape(index);
    TPolygonSeries& s = shape->Points();
    // Fresh caches know without visiting the shape's lists.
    const bool shown = cachesValid_ ? shown_[static_cast<std::size_t>(index)] != 0
                                    : s.Active() && s.PointCount() > 0 && ShapeVisible(index);
    if (!shown) return;
    TCanvas3D& canvas = chart->Canvas();
    if (ApplyHoverPen(index)) {
        // The hover pen has replaced what the canvas held, so the next shape must assign its pen
        // again.
        penOnCanvas_ = nullptr;
    } else {
        TDuvPen& pen = shape->ParentPen() ? Pen() : s.Pen();
        // Shapes one after another mostly share the map's pen: the canvas keeps it.
        if (&pen != penOnCanvas_) canvas.AssignPen(pen);
        penOnCanvas_ = drawingAll_ ? &pen : nullptr;
    }
    const TColor c = GetPointColor(index);
    // A point coloured clNone gets no fill, whatever its brush says; the outline is still drawn.
    if (c == clNone) {
        canvas.Brush().SetStyle(bsClear);
        canvas.ApplyBrush(canvas.Brush());
        brushOnCanvas_ = nullptr;
    } else if (shape->ParentBrush()) {
        const TColor own = Brush().Color();
        // The point's colour takes over the alpha of the map's brush, so a half-transparent brush
        // tints the shapes evenly. A brush left at clDefault has no alpha to give, and the colour
        // is used unchanged.
        const TColor fill = own == clDefault ? c : TDuvCanvas::ColorWithAlpha(c, TDuvCanvas::ColorAlpha(own));
        AssignShapeBrush(canvas, Brush(), fill);
    } else {
        AssignShapeBrush(canvas, s.Brush(), c);
    }
    const int z = ShapeDepth(index);
    const bool view3D = chart->View3D();
    TDuvBlend* blend = nullptr;
    if (shape->Transparency() > 0) {
        TRect area;
        // The area has to be worked out just for canvases that do not blend natively. In a 3D view
        // it comes from the projected outline, since the cached bounds are flat.
        if (!canvas.NativeBlending)
            area = view3D ? PolygonBoundsOrEmpty(ProjectedAt(index, z), ScreenCount(index) - 1) : ScreenBounds(index);
        blend = canvas.BeginBlending(area, shape->Transparency());
    }
    const TScopeGuard endBlend([&] {
        if (blend) canvas.EndBlending(blend);
    });
    const TPoint* points = ScreenPoints(index);
    const int count = ScreenCount(index);
    if (blend || count == 1) {
        // A blend or a pointer may leave other pen and brush on the canvas.
        penOnCanvas_ = nullptr;
        brushOnCanvas_ = nullptr;
    }
    // One vertex makes no polygon and is drawn as the map's pointer in the point's colour. This
    // read creates the pointer if there was none.
    if (count == 1) {
        TSeriesPointer* pointer = GetPointer();
        pointer->PreparePen(canvas, c);
        pointer->DrawStyleAt(points[0].X, points[0].Y, pointer->Style(), c);
        return;
    }
    // A member serves as the buffer, so its memory is reused from shape to shape.
    TPointArray& outline = outline_;
    outline.assign(points, points + count);
    // An open outline has no fill, so a clear pen leaves nothing to draw. A closed one is still
    // painted for its fill.
    const bool penClear = canvas.Pen().Style() == psClear;
    if (view3D && renderMode_ == rm3D) {
        // The sphere's vertices share the layout of the flat arrays, so the same start index
        // applies.
        const TPoint3D* sphere = spherePoints_.data() + screenStart_[static_cast<std::size_t>(index)];
        canvas.Polygon3D(std::vector<TPoint3D>(sphere, sphere + count));
    } else if (view3D) {
        if (shape->Closed())
            canvas.PolygonWithZ(outline, z);
        else if (!penClear)
            canvas.PolylineWithZ(outline, z);
    } else if (shape->Closed()) {
        canvas.Polygon(outline);
    } else if (!penClear) {
        canvas.Polyline(outline);
    }
}

// ---------------------------------------------------------------- marks

void TMapSeries::GetPointLabel(int index, std::string& text) const
{
    std::string label;
    GetStoredLabel(index, label);
    const std::string code = index >= 0 && index < shapes_->Count() ? Shape(index)->Code() : std::string();
    // With label France and code FR, mtBoth gives the two joined by the line separator, label
    // first. An index without a shape has an empty code.
    switch (mapMarks_->TextStyle()) {
    case mtLabel: text = label; break;
    case mtCode: text = code; break;
    case mtBoth: text = label + LibraryLineSeparator + code; break;
    }
    // Works byte by byte; the unsigned char parameter keeps a byte above 127 from reaching toupper
    // as a negative number.
    if (mapMarks_->Uppercase())
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
}

// Pixel width within which a single-vertex shape can be hit: the float size, or the horizontal
// size when that is 0, converted from axis units where needed. A result of 7.4 pixels gives 7 + 1
// = 8.
int TMapSeries::PointerHitSize()
{
    TSeriesPointer* pointer = GetPointer();
    double size = pointer->SizeFloat() != 0 ? pointer->SizeFloat() : pointer->HorizSize();
    if (pointer->SizeUnits() == suAxis) size = CalcXSizeValue(size);
    if (!std::isfinite(size)) return 1;
    // Clamped before the cast, because converting a double beyond the range of int is undefined.
    return static_cast<int>(std::nearbyint(std::clamp(size, 0.0, static_cast<double>(kFarPixel)))) + 1;
}

TMapMarkPlace TMapSeries::PlaceMark(int index, int width, int height, double fontSize)
{
    TMapMarkPlace place;
    // Set from the start, so an early return means no mark. The flag is cleared where a position
    // has been found.
    place.Skip = true;
    TCustomAxisPanel* chart = ParentChart();
    RefreshScreenCaches();
    // A width of 0 must stop here, as the width is a divisor in the automatic size below.
    if (!chart || width == 0 || index < 0 || index >= static_cast<int>(bounds_.size())) return place;
    TPolygonSeries& s = Shape(index)->Points();
    if (!s.Active() || !ShapeVisible(index)) return place;
    const TRect& b = ScreenBounds(index);
    const TRect& r = chart->ChartRect;
    if (b.Right < r.Left || b.Left > r.Right || b.Bottom < r.Top || b.Top > r.Bottom) return place;
    place.Width = width;
    place.Height = height;
    if (ScreenCount(index) == 1) {
        const TPoint p = ScreenPoints(index)[0];
        int h = 0, v = 0;
        GetPointer()->CurrentSize(h, v);
        // The mark stands above the pointer by its own height plus v. The sum is taken in 64 bits
        // so that a huge pointer cannot overflow it.
        const long long top = static_cast<long long>(p.Y) - height - v;
        // A pointer sized beyond any screen leaves no room for its mark.
        if (top < -kFarPixel || top > kFarPixel) return place;
        place.LeftTop = {p.X - width / 2, static_cast<int>(top)};
        place.Skip = false;
        return place;
    }
    if (mapMarks_->AutoSize()) {
        // Grows with the root of the ratio between the shape's width and the text's. A shape 400
        // pixels wide and a text of 100 give 4 * sqrt(4) = 8; with a font of 10, a mark of 100 by
        // 20 becomes 80 by 16. A size below 1 leaves the mark out.
        const double size = 4 * std::sqrt(static_cast<double>(b.Right - b.Left) / width);
        if (size < 1) return place;
        place.FontSize = size;
        if (fontSize > 0) {
            place.Width = Round(width * size / fontSize);
            place.Height = Round(height * size / fontSize);
        }
    } else if (Marks().Automatic().Hide() && (width > b.Right - b.Left || height > b.Bottom - b.Top)) {
        return place;
    }
    TPoint anchor;
    if (mapMarks_->Centroid()) {
        const TDoublePoint c = ScreenCentroid(index);
        anchor = {Round(c.X), Round(c.Y)};
    } else {
        anchor = {(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
    }
    // Centred on the anchor horizontally, with its top edge at the anchor's height.
    place.LeftTop = {anchor.X - place.Width / 2, anchor.Y};
    place.Skip = false;
    return place;
}

// Draws through the base class with a place and font size of the map's choosing. The marks share
// one font, so its size is changed for this mark and put back by the guard; otherwise the next
// mark would be scaled from the reduced size.
void TMapSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    TDuvFont* font = Marks().Font();
    const float previous = font->GetSizeFloat();
    const TMapMarkPlace place = PlaceMark(index, position.Width, position.Height, previous);
    if (place.Skip) return;
    position.Width = place.Width;
    position.Height = place.Height;
    // Moved by the difference and not by overwriting LeftTop, which leaves it to the position to
    // shift whatever belongs to it.
    position.MoveBy({place.LeftTop.X - position.LeftTop.X, place.LeftTop.Y - position.LeftTop.Y});
    if (place.FontSize > 0) font->SetSizeFloat(static_cast<float>(place.FontSize));
    const TScopeGuard restore([&] {
        if (place.FontSize > 0) font->SetSizeFloat(previous);
    });
    TCustom3DPaletteSeries::DrawPointMark(index, text, position);
}

// ---------------------------------------------------------------- hit test

namespace {

// Even-odd crossing test over a shape's pixels.
bool InsideOutline(const TPoint* points, int count, int x, int y)
{
    bool inside = false;
    // j trails i by one and begins at the last vertex, so the closing edge is tested even for an
    // open outline.
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const TPoint& a = points[i];
        const TPoint& c = points[j];
        // One end must lie strictly below y on the screen and the other not, so a vertex at
        // exactly y is not counted twice. Horizontal edges fail the test, which keeps the division
        // from meeting a zero. In the square (0,0) (4,0) (4,4) (0,4), the point (1,2) lies left of
        // the right edge alone: one crossing, inside.
        if ((a.Y > y) != (c.Y > y)) {
            const double cross = static_cast<double>(c.X - a.X) * (y - a.Y) / static_cast<double>(c.Y - a.Y) + a.X;
            if (x < cross) inside = !inside;
        }
    }
    return inside;
}

}  // namespace

// Needs a chart and fresh caches. x and y are copies, so mapping them back to this shape's depth
// in a 3D view leaves the caller's point alone.
bool TMapSeries::HitsShape(int index, int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart->View3D()) chart->Canvas().Unproject(x, y, CalcZPos(index));
    const int count = ScreenCount(index);
    if (count == 0) return false;
    const bool shown = shown_[static_cast<std::size_t>(index)] != 0;
    const TPoint* points = ScreenPoints(index);
    if (count == 1) {
        // The pointer is made on first read: only a shape that can be hit asks for its size.
        if (!shown) return false;
        const int size = PointerHitSize(), h = size / 2, r = size % 2;
        // The range is as many pixels wide as size: 8 reaches from X - 3 to X + 4, and 7 from X -
        // 2 to X + 4, the odd pixel going to the right and below.
        return x >= points[0].X - h + 1 && x <= points[0].X + h + r && y >= points[0].Y - h + 1 && y <= points[0].Y + h + r;
    }
    const TRect& b = ScreenBounds(index);
    // The cheap box test comes before the walk over the edges.
    return shown && x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom && InsideOutline(points, count, x, y);
}

// Returns the highest index hit, or -1. In a flat view shapes are painted in index order, so that
// is the one on top. The grid is built on the first test after a refresh and reused until the next
// one.
int TMapSeries::PointAtScreen(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return -1;
    RefreshScreenCaches();
    if (!gridValid_) {
        BuildHitGrid();
        gridValid_ = true;
    }
    const int n = static_cast<int>(bounds_.size());
    // In a 3D view every shape has a depth of its own: the mouse point differs per shape.
    if (chart->View3D() || gridColumns_ == 0) {
        for (int i = n - 1; i >= 0; --i)
            if (HitsShape(i, x, y)) return i;
        return -1;
    }
    const long long cx = (static_cast<long long>(x) - gridArea_.Left) / cellSize_;
    const long long cy = (static_cast<long long>(y) - gridArea_.Top) / cellSize_;
    int best = -1;
    // The borders are compared directly because integer division rounds toward zero: a pixel just
    // left of the area would also give column 0.
    if (x >= gridArea_.Left && y >= gridArea_.Top && cx < gridColumns_ && cy < gridRows_) {
        const std::size_t cell = static_cast<std::size_t>(cy) * static_cast<std::size_t>(gridColumns_) + static_cast<std::size_t>(cx);
        // Cells list their shapes in ascending order: the last one first.
        for (int k = cellStart_[cell + 1] - 1; k >= cellStart_[cell]; --k) {
            const int i = cellShapes_[static_cast<std::size_t>(k)];
            if (HitsShape(i, x, y)) {
                best = i;
                break;
            }
        }
    }
    // Loose shapes are tried from the last down to the first index above the grid's hit. With a
    // hit on 5 and loose shapes 2 and 7, only 7 is tried; it wins if hit, otherwise 5 stands.
    for (auto it = looseShapes_.rbegin(); it != looseShapes_.rend() && *it > best; ++it)
        if (HitsShape(*it, x, y)) return *it;
    return best;
}

// ---------------------------------------------------------------- gallery and samples

void TMapSeries::SetGalleryView3D(bool value)
{
    // Turning 3D on is left to the base class. Turning it off acts on the chart itself, if there
    // is one.
    if (value) return TCustom3DPaletteSeries::SetGalleryView3D(value);
    if (TCustomAxisPanel* chart = ParentChart()) chart->SetView3D(false);
}

namespace {

// X and Y run in parallel and must have the same length: AddRandomSamples counts by X and reads Y
// at the same index.
struct TSampleOutline {
    const char* Letter;
    std::vector<double> X, Y;
};

const TSampleOutline kSamples[12] = {
    {"A", {1, 3, 4, 4, 5, 5, 6, 6, 4, 3, 2, 1, 2, 2}, {7, 5, 5, 7, 8, 9, 10, 11, 11, 12, 12, 11, 10, 8}},
    {"B", {5, 7, 8, 8, 7, 6, 5, 4, 4}, {4, 4, 5, 6, 7, 7, 8, 7, 5}},
    {"C", {9, 10, 11, 11, 12, 9, 8, 7, 6, 6, 5, 5, 6, 7, 8, 8}, {5, 6, 6, 7, 8, 11, 11, 12, 11, 10, 9, 8, 7, 7, 6, 5}},
    {"D", {12, 14, 15, 14, 13, 12, 11, 11}, {5, 5, 6, 7, 7, 8, 7, 6}},
    {"E", {4, 6, 7, 7, 6, 6, 5, 4, 3, 3, 2}, {11, 11, 12, 13, 14, 15, 16, 16, 15, 14, 13}},
    {"F", {7, 8, 9, 11, 10, 8, 7, 6, 5, 5, 6, 6}, {13, 14, 14, 16, 17, 17, 18, 18, 17, 16, 15, 14}},
    {"G", {10, 12, 12, 14, 13, 11, 9, 8, 7, 7, 8, 9}, {10, 12, 13, 15, 16, 16, 14, 14, 13, 12, 11, 11}},
    {"H", {17, 19, 18, 18, 17, 15, 14, 13, 15, 16}, {11, 13, 14, 16, 17, 15, 15, 14, 12, 12}},
    {"I", {15, 16, 17, 16, 15, 14, 14, 13, 12, 11, 10, 11, 12, 13, 14}, {6, 6, 7, 8, 8, 9, 10, 11, 12, 11, 10, 9, 8, 7, 7}},
    {"J", {15, 16, 16, 17, 17, 16, 15, 13, 12, 12, 14, 14}, {8, 8, 9, 10, 11, 12, 12, 14, 13, 12, 10, 9}},
    {"K", {17, 19, 20, 20, 19, 17, 16, 16, 17, 16}, {5, 5, 6, 8, 8, 10, 9, 8, 7, 6}},
    {"L", {19, 20, 21, 21, 19, 17, 17}, {8, 8, 9, 11, 13, 11, 10}},
};

}  // namespace

// Goes through the twelve outlines in turn, so a count of 14 repeats the first two. Once the map
// holds more than twelve points, copies are shifted by random whole steps to keep them from piling
// up. Points come with the shapes, so none are added here.
void TMapSeries::AddRandomSamples(int count, bool)
{
    for (int k = 0; k < count; ++k) {
        const TSampleOutline& outline = kSamples[k % 12];
        double dx = 0, dy = 0;
        if (PointCount() > 12) {
            dx = RandomInt(12);
            dy = RandomInt(12);
        }
        TDuvPolygon* shape = shapes_->AddPolygon();
        TPolygonSeries& s = shape->Points();
        s.SuspendUpdates();
        {
            // The inner block resumes updates once the outline is complete, before the label and Z
            // are set on the map's point.
            const TScopeGuard resume([&s] { s.ResumeUpdates(); });
            for (std::size_t i = 0; i < outline.X.size(); ++i) shape->AddXY(outline.X[i] + dx, outline.Y[i] + dy);
        }
        shape->SetText(outline.Letter);
        // Three decimals between 0 and 1: a draw of 250 gives 0.25.
        shape->SetZ(RandomInt(1000) / 1000.0);
    }
}

// ---------------------------------------------------------------- published properties

void TMapSeries::DeclareProperties(TPropertyDeclarer<TMapSeries>& p)
{
    using S = TMapSeries;
    p.Object("Emboss", &S::Emboss, &S::SetEmboss);
    p.Object("MapMarks", &S::MapMarks, &S::SetMapMarks);
    // Peek and Stored keep a map without a pointer from gaining one just by being saved or copied.
    p.Object("Pointer", &S::GetPointer, &S::SetPointer).Peek(&S::PeekPointer).Stored([](const S& s) {
        return s.PeekPointer() != nullptr;
    });
    // The pointer's size in axis units is kept nowhere else.
    p.Float("PointSize", &S::PointSize, &S::SetPointSize).Default(1.0).Stored([](const S& s) {
        return s.PeekPointer() != nullptr;
    });
    p.Enum("RenderMode", &S::RenderMode, &S::SetRenderMode).Default(rmDefault);
    p.Object("Shadow", &S::Shadow, &S::SetShadow);
    // A shape to each point: the map's copy pairs them after its data copy.
    p.Collection("Shapes", &S::Shapes).ViewOfState();
    p.Boolean("Transparent", &S::Transparent, &S::SetTransparent).Default(false);
}

// ---------------------------------------------------------------- start-up

namespace {
// Counts starts that have not been ended yet. Initialisation and finalisation must come in pairs.
int duvMapStarted = 0;
}  // namespace

// Repeated calls raise the counter and register nothing more. The shape's class is registered
// along with the map's because a streamed map contains its shapes.
void DuvMapSeriesInitialization()
{
    if (duvMapStarted++ != 0) return;
    RegisterClassForStreaming(TMapSeries::StaticClass());
    RegisterClassForStreaming(TDuvPolygon::StaticClass());
    RegisterSeriesType(&TMapSeries::StaticClass(), &DuvMsgGalleryMap, &DuvMsgGalleryExtended, 1);
}

// The last matching call takes the map out of the series classes; earlier ones just lower the
// counter.
void DuvMapSeriesFinalization()
{
    if (--duvMapStarted != 0) return;
    UnregisterSeriesClasses({&TMapSeries::StaticClass()});
}

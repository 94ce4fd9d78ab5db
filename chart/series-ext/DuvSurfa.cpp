/*
 * Keeps a Z list beside the X and Y lists and ties it to the chart's depth axis, for positions,
 * value ranges, marks and the legend. Points enter through AddXYZ, which stores the Z as a pending
 * value just before the base adds the point. A picture becomes points by reserving storage first,
 * then clearing the series and feeding its pixels through the same path. The last part is a table
 * of gallery rows: a series unit fills in its class, and the first initialization registers the
 * rows that have one.
 */
#include "chart/series-ext/DuvSurfa.h"

#include <QImage>
#include <algorithm>
#include <new>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/GraphicClasses.h"
#include "platform/core/ScopeGuard.h"

TCustom3DSeries::TCustom3DSeries(TComponent* owner) : TChartSeries(owner)
{
    // Every point is drawn whatever the X range: Z, not X, orders the drawing.
    ComputeVisiblePoints = false;
    HasZValues = true;
    zValues_ = new TChartValueList(this, "Z");
    XValues()->SetOrder(loNone);
}

void TCustom3DSeries::DeclareProperties(TPropertyDeclarer<TCustom3DSeries>& p)
{
    using S = TCustom3DSeries;
    p.Integer("TimesZOrder", &S::TimesZOrder, &S::SetTimesZOrder).Default(3);
    p.Object("ZValues", &S::ZValues, &S::SetZValues);
}

int TCustom3DSeries::AddXYZ(double x, double y, double z) { return AddPointXYZ(x, y, z, {}, clDefault); }

// The pending Z has to be set before AddPointXY, because the base call is what creates the point
// and takes the value into the Z list.
int TCustom3DSeries::AddPointXYZ(double x, double y, double z, const std::string& label, TColor color)
{
    zValues_->PendingValue = z;
    return AddPointXY(x, y, label, color);
}

// X is the column, Z the row, and Y the colour as one number: red + 256 * green + 65536 * blue.
// Pure red gives 255 and pure blue 255 * 65536 = 16711680.
void TCustom3DSeries::AddPixelValues(int width, int height, const std::vector<const std::uint8_t*>& rows)
{
    for (int x = 0; x < width; ++x)
        for (int z = 0; z < height; ++z) {
            const std::uint8_t* pixel = rows[static_cast<std::size_t>(z)] + 3 * x;
            AddXYZ(x, pixel[2] + pixel[1] * 256.0 + pixel[0] * 65536.0, z);
        }
}

// Depth pixel of a point, read from the chart's depth axis; 0 while the series has no chart.
int TCustom3DSeries::CalcZPos(int index) const
{
    const TCustomAxisPanel* chart = ParentChart();
    if (!chart) return 0;
    return chart->DepthAxis()->CalcPosValue(zValues_->GetValueAt(index));
}

bool TCustom3DSeries::DrawnBoundsChanged() const
{
    const TCustomAxisPanel* chart = ParentChart();
    if (!chart) return false;
    return !(chart->ChartRect == drawn_.ChartRect) || StartZ != drawn_.StartZ || EndZ != drawn_.EndZ;
}

// Without a chart the old rectangle stays and just the depth range is renewed.
void TCustom3DSeries::StoreDrawnBounds()
{
    if (const TCustomAxisPanel* chart = ParentChart()) drawn_.ChartRect = chart->ChartRect;
    drawn_.StartZ = StartZ;
    drawn_.EndZ = EndZ;
}

void TCustom3DSeries::CalcZOrder()
{
    // The base runs first, so that whatever it does to the chart's counter is replaced by the
    // assignment below.
    TChartSeries::CalcZOrder();
    // A 3D series claims the whole depth: the counter is set, not increased.
    if (TCustomAxisPanel* chart = ParentChart()) chart->MaxZOrder = timesZOrder_;
}

void TCustom3DSeries::DrawAllPoints()
{
    // The bounds are stored after the drawing, so DrawnBoundsChanged still compares with the
    // previous drawing while the points are being drawn.
    TChartSeries::DrawAllPoints();
    StoreDrawnBounds();
}

void TCustom3DSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    // The mark moves to its point's own depth before the base draws it; index -1 stands for no
    // point and has no Z to look up.
    if (index != -1) MarksSetZ(CalcZPos(index));
    TChartSeries::DrawPointMark(index, text, position);
}

void TCustom3DSeries::PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle)
{
    // The base prepares the canvas first, so the cleared pen below has the last word when legend
    // symbols are continuous.
    TChartSeries::PrepareLegendCanvas(index, backColor, brushStyle);
    auto* chart = dynamic_cast<TCustomChart*>(ParentChart());
    if (chart && chart->Legend()->Symbol()->Continuous()) chart->Canvas().Pen().SetStyle(psClear);
}

TChartValueList* TCustom3DSeries::GetAxisValueList(const TChartAxis* axis) const
{
    // The test for a chart comes first: without one there is no depth axis to compare with, and
    // the base decides.
    if (ParentChart() && axis == ParentChart()->DepthAxis()) return zValues_;
    return TChartSeries::GetAxisValueList(axis);
}

bool TCustom3DSeries::UsesAxis(const TChartAxis* axis) const
{
    return (ParentChart() && axis == ParentChart()->DepthAxis()) || TChartSeries::UsesAxis(axis);
}

double TCustom3DSeries::MaxZValue() { return zValues_->GetMaximum(); }

double TCustom3DSeries::MinZValue() { return zValues_->GetMinimum(); }

bool TCustom3DSeries::AcceptsSourceSeries(const TChartSeries* source) const
{
    // The cast also turns away a null source, and a series cannot be its own source.
    return dynamic_cast<const TCustom3DSeries*>(source) != nullptr && source != this;
}

namespace {

[[noreturn]] void RefusePicture(int width, int height)
{
    throw Exception("The picture of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels is too large to load as points");
}

// Room for a value per pixel in every value list, had before the series changes: a picture
// that does not fit is refused with the series as it was.
std::vector<TValueStorage> StorageForPixels(const TCustom3DSeries& series, int width, int height)
{
    // The product is taken in 64 bits, as it can pass the int range: 50000 x 50000 is
    // 2,500,000,000, above the limit of 2,147,483,647, and is refused.
    const long long points = static_cast<long long>(width) * height;
    if (points > 0x7FFFFFFF) RefusePicture(width, height);
    std::vector<TValueStorage> storage;
    try {
        storage.reserve(static_cast<std::size_t>(series.ValueLists().Count()));
        for (int i = 0; i < series.ValueLists().Count(); ++i) storage.emplace_back(static_cast<std::size_t>(points));
    } catch (const std::bad_alloc&) {
        // Running out of memory and asking for an impossible length end in the same message, so
        // callers have one kind of failure to handle.
        RefusePicture(width, height);
    } catch (const std::length_error&) {
        RefusePicture(width, height);
    }
    return storage;
}

}  // namespace

// The order keeps the promise that a refused picture changes nothing: storage and pixel
// conversion, the steps that need much memory, are done before ClearPoints.
void AddGraphicPixels(TCustom3DSeries* series, const QImage& picture)
{
    const int width = picture.width(), height = picture.height();
    std::vector<TValueStorage> storage = StorageForPixels(*series, width, height);
    const QImage pixels = picture.convertToFormat(QImage::Format_BGR888);
    // A null result from a picture that is not null means the conversion failed; a null picture
    // goes on and just empties the series.
    if (pixels.isNull() && !picture.isNull()) RefusePicture(width, height);
    // Rows are taken one by one because QImage pads its scan lines. The pointers lead into pixels,
    // which must outlive the AddPixelValues call.
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(height));
    for (int z = 0; z < height; ++z) rows[static_cast<std::size_t>(z)] = pixels.constScanLine(z);
    series->SuspendUpdates();
    // The guard resumes updates on every way out, an exception included.
    const TScopeGuard resume([series] { series->ResumeUpdates(); });
    series->ClearPoints();
    // Each list takes over the buffer made for it, so adding the points needs no regrowth of the
    // lists.
    for (int i = 0; i < series->ValueLists().Count(); ++i) series->ValueLists()[i]->EmptyInto(std::move(storage[static_cast<std::size_t>(i)]));
    series->AddPixelValues(width, height, rows);
}

void AddGraphicPixels(TCustom3DSeries* series, const TGraphic& graphic) { AddGraphicPixels(series, graphic.Image()); }

// Turning the chart past 90 and short of 270 degrees shows it from behind, which flips the axis's
// own direction: at 180 a normal axis gives true and an inverted one false. Exactly 90 and 270 do
// not flip.
bool DepthOrderReversed(const TChartSeries* series)
{
    const TCustomAxisPanel* chart = series->ParentChart();
    if (!chart) return false;
    const bool inverted = chart->DepthAxis()->Inverted();
    const int rotation = chart->View3DOptions().Rotation();
    return (rotation > 90 && rotation < 270) ? !inverted : inverted;
}

namespace {
// The concrete series join their rows as their units start.
std::vector<TDuvSurfaRow>& RowTable()
{
    static std::vector<TDuvSurfaRow> rows = {
        {&DuvMsgGallerySurface, &DuvMsgGallery3D, nullptr},    {&DuvMsgGalleryContour, &DuvMsgGallery3D, nullptr},
        {&DuvMsgGalleryWaterFall, &DuvMsgGallery3D, nullptr},  {&DuvMsgGalleryColorGrid, &DuvMsgGallery3D, nullptr},
        {&DuvMsgGalleryVector3D, &DuvMsgGallery3D, nullptr},   {&DuvMsgGalleryTower, &DuvMsgGallery3D, nullptr},
        {&DuvMsgGalleryIsoSurface, &DuvMsgGallery3D, nullptr}, {&DuvMsgGalleryBubbleCloud, &DuvMsgGalleryOther, nullptr},
    };
    return rows;
}
}  // namespace

// Returns a copy, so changing the result leaves the table alone; classes are set through
// SetDuvSurfaRowClass.
std::vector<TDuvSurfaRow> DuvSurfaRows() { return RowTable(); }

void SetDuvSurfaRowClass(const std::string* caption, const TClassInfo* seriesClass)
{
    for (TDuvSurfaRow& row : RowTable())
        if (row.Caption == caption) row.SeriesClass = seriesClass;
}

namespace {
int duvSurfaStarted = 0;
std::vector<const TClassInfo*> registeredClasses;
}  // namespace

void RegisterDuvSurfaSeries()
{
    for (const TDuvSurfaRow& row : DuvSurfaRows()) {
        // A row whose unit has not named a class is passed over and does not reach the gallery.
        if (!row.SeriesClass) continue;
        RegisterClassForStreaming(*row.SeriesClass);
        RegisterSeriesType(row.SeriesClass, row.Caption, row.Page, 1);
        registeredClasses.push_back(row.SeriesClass);
    }
}

void DuvSurfaInitialization()
{
    // Calls are counted: the first start registers, and the finalization that brings the count
    // back to 0 unregisters, so starts and ends must pair up.
    if (duvSurfaStarted++ != 0) return;
    RegisterDuvSurfaSeries();
}

void DuvSurfaFinalization()
{
    if (--duvSurfaStarted != 0) return;
    UnregisterSeriesClasses(registeredClasses);
    registeredClasses.clear();
}

/*
 * Draws point series whose points are pictures, either one picture for the whole series or one of
 * three chosen by how a value compares with the one before it. The size of the series pointer
 * decides the size of the picture, so it is set from the graphic before drawing. DrawPoint takes
 * the current picture and passes it to DrawPicture, which places, scales and, on request, makes it
 * transparent; without a graphic the normal pointer is drawn. The delta series sets its current
 * picture just for the duration of each DrawPoint call.
 */
#include "chart/series-ext/ImaPoint.h"

#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "platform/core/ScopeGuard.h"

namespace {

QImage BitmapResource(const std::string& name)
{
    QImage image;
    // If nothing is loaded the image stays null with a width and height of 0, which is why the
    // TImagePointSeries constructor checks both before storing them.
    LoadBitmapFromModules(image, name, {});
    return image;
}

}  // namespace

QImage PointImageWithTransparency(const QImage& picture, bool transparent)
{
    // A picture with an alpha channel already carries its own transparency, so no colour is
    // removed from it.
    if (!transparent || picture.isNull() || picture.hasAlphaChannel()) return picture;
    return BottomLeftColourTransparent(picture);
}

// ---------------------------------------------------------------- one picture per point

TCustomImagePointSeries::TCustomImagePointSeries(TComponent* owner) : TPointSeries(owner) {}

void TCustomImagePointSeries::DeclareProperties(TPropertyDeclarer<TCustomImagePointSeries>& p)
{
    using S = TCustomImagePointSeries;
    p.Boolean("ImageTransparent", &S::ImageTransparent, &S::SetImageTransparent).Default(false);
    p.Event("OnGetImage", &S::OnGetImage);
}

void TCustomImagePointSeries::SetImagePoint(const TDuvPicture* value)
{
    if (!value) {
        Pointer().SetPicture(nullptr);
        return;
    }
    Pointer().SetPicture(value);
    // The graphic's own size, without making its pixels.
    if (!value->HasGraphic()) return;
    const TGraphic& graphic = *value->GetGraphic();
    // A graphic that reports no width or height leaves the pointer's present size in that
    // direction alone.
    if (graphic.Width() > 0) Pointer().SetHorizSize(graphic.Width());
    if (graphic.Height() > 0) Pointer().SetVertSize(graphic.Height());
}

// Keeps one converted image, so repeated draws of the same picture do not repeat the pixel work.
// QImage's cacheKey changes with the contents, so a new size or picture is noticed. The returned
// reference may point into keyed_ and holds only until a call with another image replaces it.
const QImage& TCustomImagePointSeries::Drawable(const QImage& filtered)
{
    if (!imageTransparent_ || filtered.hasAlphaChannel()) return filtered;
    if (keyed_.isNull() || keyedFrom_ != filtered.cacheKey()) {
        keyed_ = PointImageWithTransparency(filtered, true);
        keyedFrom_ = filtered.cacheKey();
    }
    return keyed_;
}

void TCustomImagePointSeries::DrawPoint(int index)
{
    TDuvPicture* picture = CurrentPicture();
    if (!picture || !picture->HasGraphic()) {
        TPointSeries::DrawPoint(index);
        return;
    }
    DrawPicture(index, *picture);
}

void TCustomImagePointSeries::DrawPicture(int index, TDuvPicture& picture)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || IsNullPoint(index)) return;
    // A position that is not finite has no place on the chart: no picture.
    if (!std::isfinite(XValues()->GetValueAt(index)) || !std::isfinite(YValues()->GetValueAt(index))) return;
    // The handler runs before the picture is scaled, so a graphic it puts into the picture is the
    // one drawn for this point.
    if (OnGetImage) OnGetImage(this, index, &picture);
    const int x = GetPointScreenX(index), y = GetPointScreenY(index);
    const int w = Pointer().HorizSize(), h = Pointer().VertSize();
    // The right and bottom edges are counted from the left and top ones, so odd sizes lose no
    // pixel: a width of 5 at x = 100 gives 98 to 103, not 98 to 102.
    TRect r{x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h};
    const QImage* filtered = picture.GetFiltered(w, h);
    if (!filtered || filtered->isNull()) return;
    TCanvas3D& canvas = chart->Canvas();
    if (chart->View3D()) {
        TRect projected;
        // In 3D the rectangle becomes the bounds of its projection at StartZ. Its size may then
        // differ from that of the scaled image, and the picture is stretched to fit.
        canvas.ProjectedBounds(r, StartZ, projected);
        r = projected;
    }
    const QImage& image = Drawable(*filtered);
    if (image.width() == r.Right - r.Left && image.height() == r.Bottom - r.Top)
        canvas.DrawGraphic(r.Left, r.Top, image);
    else
        canvas.StretchDraw(r, image);
}

void TCustomImagePointSeries::PaintLegendSymbol(int index, const TRect& rect)
{
    // An entry for an existing point shows that point's own picture; one for the whole series, or
    // with an index out of range, shows the current picture.
    TDuvPicture* picture = index >= 0 && index < PointCount() ? PictureFor(index) : CurrentPicture();
    const QImage* filtered =
        picture && picture->HasGraphic() ? picture->GetFiltered(rect.Right - rect.Left, rect.Bottom - rect.Top) : nullptr;
    if (!ParentChart() || !filtered || filtered->isNull()) {
        TPointSeries::PaintLegendSymbol(index, rect);
        return;
    }
    ParentChart()->Canvas().StretchDraw(rect, Drawable(*filtered));
}

void TCustomImagePointSeries::SetGalleryLook()
{
    TPointSeries::SetGalleryLook();
    // This changes the view of the whole chart, so other series on it are affected as well.
    if (ParentChart()) ParentChart()->View3DOptions().SetOrthogonal(true);
}

// ---------------------------------------------------------------- the same picture everywhere

TImagePointSeries::TImagePointSeries(TComponent* owner) : TCustomImagePointSeries(owner)
{
    const QImage image = BitmapResource("DuvDefaultImage");
    ImagePoint()->SetGraphic(&image);
    SetImageTransparent(true);
    if (image.width() > 0) Pointer().StoreHorizSize(image.width());
    if (image.height() > 0) Pointer().StoreVertSize(image.height());
}

// The delegated constructor first installs the default picture and its size; SetImagePoint then
// replaces it, or clears it when picture is null.
TImagePointSeries::TImagePointSeries(TComponent* owner, const TDuvPicture* picture) : TImagePointSeries(owner)
{
    SetImagePoint(picture);
}

void TImagePointSeries::DeclareProperties(TPropertyDeclarer<TImagePointSeries>& p)
{
    using S = TImagePointSeries;
    // The pointer writes the picture; read here too, as files name it so.
    p.Object("ImagePoint", &S::ImagePoint, &S::SetImagePoint).NotStored();
    // Declared again because the constructor switches transparency on, while the base class
    // declares false as the default.
    p.Boolean("ImageTransparent", &S::ImageTransparent, &S::SetImageTransparent).Default(true);
}

// ---------------------------------------------------------------- a picture by the change

namespace {

struct TDeltaPictureNames {
    const char* Equal;
    const char* Greater;
    const char* Lower;
};

// One row per image style, selected by LoadPictures; the strings are resource names, so they must
// match the bitmaps exactly.
constexpr TDeltaPictureNames kDeltaPictures[] = {
    {"DuvEqualSmile", "DuvGreaterSmile", "DuvLowerSmile"},
    {"DuvEqualHand", "DuvGreaterHand", "DuvLowerHand"},
};

}  // namespace

TDeltaPointSeries::TDeltaPointSeries(TComponent* owner)
    : TCustomImagePointSeries(owner),
      equal_(std::make_unique<TDuvPicture>()),
      greater_(std::make_unique<TDuvPicture>()),
      lower_(std::make_unique<TDuvPicture>())
{
    // The callbacks capture this, which works because the series owns the pictures. They are in
    // place before LoadPictures puts in the first graphics.
    for (TDuvPicture* picture : {equal_.get(), greater_.get(), lower_.get()})
        picture->OnChange = [this](TObject*) { RequestRepaint(); };
    Pointer().Pen().SetVisible(false);
    LoadPictures();
}

TDeltaPointSeries::~TDeltaPointSeries() = default;

void TDeltaPointSeries::DeclareProperties(TPropertyDeclarer<TDeltaPointSeries>& p)
{
    using S = TDeltaPointSeries;
    // Before the pictures: a file's own pictures then win over the style's.
    p.Enum("ImageStyle", &S::ImageStyle, &S::SetImageStyle).Default(disSmiles);
    p.Object("EqualImage", &S::EqualImage, &S::SetEqualImage);
    p.Object("GreaterImage", &S::GreaterImage, &S::SetGreaterImage);
    p.Object("LowerImage", &S::LowerImage, &S::SetLowerImage);
}

void TDeltaPointSeries::SetImageStyle(TDeltaImageStyle value)
{
    if (imageStyle_ == value) return;
    imageStyle_ = value;
    // A chart file brings its pictures along.
    if (!HasState(csLoading)) LoadPictures();
    RequestRepaint();
}

void TDeltaPointSeries::LoadPictures()
{
    // Any style other than disHands uses the first row, so the index stays inside the table.
    const int style = imageStyle_ == disHands ? 1 : 0;
    const TDeltaPictureNames& names = kDeltaPictures[style];
    const std::pair<TDuvPicture*, const char*> pictures[] = {
        {equal_.get(), names.Equal}, {greater_.get(), names.Greater}, {lower_.get(), names.Lower}};
    for (const auto& [picture, name] : pictures) {
        const QImage image = BitmapResource(name);
        picture->SetGraphic(&image);
    }
}

// The first point has nothing before it and counts as equal, as does an index out of range. For
// the values 3, 5, 5, 2 the pictures are equal, greater, equal, lower. A NaN on either side fails
// both comparisons and also gives equal.
TDuvPicture* TDeltaPointSeries::PictureFor(int index) const
{
    if (index <= 0 || index >= PointCount()) return equal_.get();
    const double value = GetMandatoryValue(index), before = GetMandatoryValue(index - 1);
    if (value > before) return greater_.get();
    if (value < before) return lower_.get();
    return equal_.get();
}

void TDeltaPointSeries::DrawPoint(int index)
{
    TDuvPicture* picture = PictureFor(index);
    current_ = picture;
    // Clears current_ on every way out, also when drawing throws, so no later call sees the
    // picture of an earlier point.
    const TScopeGuard restore([this] { current_ = nullptr; });
    if (picture->HasGraphic()) {
        // The three pictures may differ in size, so the pointer takes this one's size before the
        // base class computes the rectangle from it.
        const TGraphic& graphic = *picture->GetGraphic();
        if (graphic.Width() > 0) Pointer().StoreHorizSize(graphic.Width());
        if (graphic.Height() > 0) Pointer().StoreVertSize(graphic.Height());
    }
    TCustomImagePointSeries::DrawPoint(index);
}

// Margins must fit whichever picture a point ends up with, so the largest width and the largest
// height are taken separately: 16 x 32 and 24 x 20 give 24 x 32. DrawPoint later sets the size for
// each point again.
void TDeltaPointSeries::SizePointerForMargins()
{
    int width = 0, height = 0;
    for (const TDuvPicture* picture : {equal_.get(), greater_.get(), lower_.get()}) {
        if (!picture->HasGraphic()) continue;
        width = std::max(width, picture->GetGraphic()->Width());
        height = std::max(height, picture->GetGraphic()->Height());
    }
    if (width > 0) Pointer().StoreHorizSize(width);
    if (height > 0) Pointer().StoreVertSize(height);
}

// ---------------------------------------------------------------- start-up

namespace {
// Counts starts not yet matched by a finalization; registration happens on the step from 0 to 1,
// removal on the step back to 0.
int imaPointStarted = 0;
}  // namespace

void ImaPointInitialization()
{
    if (imaPointStarted++ != 0) return;
    for (const TClassInfo* cls : {&TCustomImagePointSeries::StaticClass(), &TImagePointSeries::StaticClass(),
                                  &TDeltaPointSeries::StaticClass()})
        RegisterClassForStreaming(*cls);
    RegisterSeriesType(&TImagePointSeries::StaticClass(), &DuvMsgGalleryImagePoint, &DuvMsgGalleryOther, 1);
    RegisterSeriesType(&TDeltaPointSeries::StaticClass(), &DuvMsgGalleryDeltaPoint, &DuvMsgGalleryOther, 1);
}

void ImaPointFinalization()
{
    if (--imaPointStarted != 0) return;
    UnregisterSeriesClasses({&TImagePointSeries::StaticClass(), &TDeltaPointSeries::StaticClass()});
}

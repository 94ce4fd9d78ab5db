/*
 * Draws a picture over the bars of a bar series. Painting runs through PaintBar: the base class
 * draws the plain bar, PictureToDraw supplies the image, the rectangle is shrunk to clear the
 * pen's outline, and the image is then tiled or stretched over what is left. The series owns the
 * picture, whose change handler asks for a repaint. Initialization and finalization calls are
 * counted and must come in pairs.
 */
#include "chart/series-ext/ImageBar.h"

#include <algorithm>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvPicture.h"

bool LoadResourceBitmap(TDuvPicture& picture, const std::string& resourceName)
{
    if (resourceName.empty()) return false;
    const QImage image(QStringLiteral(":/rcdata/") + QString::fromStdString(resourceName));
    // A name that is not found and data that Qt cannot decode both end here, with the picture
    // untouched.
    if (image.isNull()) return false;
    picture.SetGraphic(&image);
    return true;
}

TImageBarSeries::TImageBarSeries(TComponent* owner) : TBarSeries(owner), image_(std::make_unique<TDuvPicture>())
{
    LoadResourceBitmap(*image_, "DuvMoney");
    // Set after the default picture is loaded, so that loading it asks for no repaint through this
    // handler.
    image_->OnChange = [this](TObject*) { RequestRepaint(); };
}

TImageBarSeries::~TImageBarSeries() = default;

void TImageBarSeries::DeclareProperties(TPropertyDeclarer<TImageBarSeries>& p)
{
    using S = TImageBarSeries;
    p.Object("Image", &S::Image, &S::SetImage);
    p.Boolean("ImageTiled", &S::ImageTiled, &S::SetImageTiled).Default(false);
    p.Boolean("ImageTransparent", &S::ImageTransparent, &S::SetImageTransparent).Default(false);
}

void TImageBarSeries::SetImage(const TDuvPicture* value) { image_->Assign(value); }

const QImage* TImageBarSeries::PictureToDraw(const TRect* bar)
{
    const QImage* picture = bar ? image_->GetFiltered(bar->Right - bar->Left, bar->Bottom - bar->Top) : image_->GetFiltered();
    if (!picture || picture->isNull() || picture->width() < 1) return nullptr;
    if (!imageTransparent_) return picture;
    // As a transparent bitmap: the colour of the bottom-left pixel shows what lies beneath.
    if (transparent_.isNull() || transparentKey_ != picture->cacheKey()) {
        QImage copy = picture->convertToFormat(QImage::Format_ARGB32);
        // Alpha is forced to opaque on both sides of the comparison, so only the colour counts:
        // with a key of 0xFF00FF00, a pixel of 0x8000FF00 matches too and becomes 0, fully
        // see-through.
        const QRgb key = copy.pixel(0, copy.height() - 1) | 0xFF000000u;
        for (int y = 0; y < copy.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
            for (int x = 0; x < copy.width(); ++x)
                if ((line[x] | 0xFF000000u) == key) line[x] = 0;
        }
        transparent_ = std::move(copy);
        // The key is that of the source, not of the copy, so the copy is reused until another
        // source image comes in.
        transparentKey_ = picture->cacheKey();
    }
    return &transparent_;
}

void TImageBarSeries::PaintBar(int index, int startPos, int endPos)
{
    TRect r = BarBounds;
    TBarSeries::PaintBar(index, startPos, endPos);
    TCustomAxisPanel* chart = ParentChart();
    const QImage* picture = PictureToDraw(&r);
    if (!chart || !picture) return;
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    const bool in3D = chart->View3D();
    if (Pen().Visible()) {
        const int width = Pen().Width();
        // Widths 1, 2, 3 and 4 give insets of 1, 1, 3 and 3. In 2D with width 2, a bar from 10 to
        // 30 across keeps 11 to 29.
        const int inset = width >= 2 && width % 2 == 0 ? width - 1 : width;
        r.Left += inset;
        r.Top += inset;
        if (!in3D) {
            r.Right -= 1;
            r.Bottom -= 1;
        }
    }
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    TCanvas3D& canvas = chart->Canvas();
    const bool rotated = in3D && !chart->View3DOptions().Orthogonal();
    TRect area;
    TPoint corners[4] = {};
    if (rotated) {
        canvas.ProjectRectCorners(r, StartZ, corners);
        // Top-right, top-left, bottom-left run clockwise on screen for a face seen from the front.
        if (IsBackFace(corners[1], corners[0], corners[3])) return;
        area = PolygonBoundsOrEmpty(TPointArray(corners, corners + 4), 3);
    } else {
        canvas.ProjectRect(r, StartZ, area);
    }
    if (imageTiled_) {
        if (rotated)
            canvas.ClipToPolygon(TPointArray(corners, corners + 4), 4, false);
        else
            canvas.ClipToRect(area);
        const int w = picture->width(), h = picture->height();
        // From the base: the top for bars that grow downwards, else the bottom.
        const bool downwards = BarBasePos(index) < GetPointScreenY(index);
        // With area.Top 100, area.Bottom 150 and h 20, upward tiles start at 130, 110 and 90; the
        // last overhangs the top by 10 and the clip cuts it off.
        for (int y = downwards ? area.Top : area.Bottom - h; downwards ? y < area.Bottom : y + h > area.Top; y += downwards ? h : -h)
            for (int x = area.Left; x < area.Right; x += w) canvas.DrawGraphic(x, y, *picture);
        canvas.Unclip();
    } else if (rotated) {
        canvas.DrawImage3D(r, *picture, cpZ, StartZ);
    } else {
        canvas.StretchDraw(area, *picture);
    }
}

void TImageBarSeries::SetGalleryLook()
{
    TBarSeries::SetGalleryLook();
    FillSampleValues(2);
    // This changes the view of the whole chart, not just of this series, and makes PaintBar take
    // its unrotated path.
    if (TCustomAxisPanel* chart = ParentChart()) chart->View3DOptions().SetOrthogonal(true);
}

namespace {
int imageBarStarted = 0;
}  // namespace

void ImageBarInitialization()
{
    if (imageBarStarted++ != 0) return;
    RegisterClassForStreaming(TImageBarSeries::StaticClass());
    RegisterSeriesType(&TImageBarSeries::StaticClass(), &DuvMsgGalleryImageBar, &DuvMsgGalleryOther, 1);
}

void ImageBarFinalization()
{
    if (--imageBarStarted != 0) return;
    UnregisterSeriesClasses({&TImageBarSeries::StaticClass()});
}

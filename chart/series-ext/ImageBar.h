#pragma once
// Bars filled with a picture, stretched over the bar or laid in tiles from the bar's base.
//
// What always holds: the plain bar is drawn first, so a bar whose picture is empty or cannot
// be drawn still shows.
#include <QImage>
#include <memory>
#include <string>

#include "chart/series/SeriesBar.h"

class TDuvPicture;

// Loads the program's picture resource of that name into the picture; false (the picture as it
// was) when there is none.
bool LoadResourceBitmap(TDuvPicture& picture, const std::string& resourceName);

class TImageBarSeries : public TBarSeries {
    QB_CLASS(TImageBarSeries, TBarSeries)
public:
    explicit TImageBarSeries(TComponent* owner = nullptr);
    ~TImageBarSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TImageBarSeries>& p);

    TDuvPicture* Image() const { return image_.get(); }
    void SetImage(const TDuvPicture* value);
    bool ImageTiled() const { return imageTiled_; }
    void SetImageTiled(bool value) { ChangeBoolean(imageTiled_, value); }
    bool ImageTransparent() const { return imageTransparent_; }
    void SetImageTransparent(bool value) { ChangeBoolean(imageTransparent_, value); }

    // The picture as bars show it: filtered and, with ImageTransparent, without the colour of
    // its bottom-left pixel. None when the picture is empty.
    // For the bar's rectangle when given (a chart picture is made at its size).
    const QImage* PictureToDraw(const TRect* bar = nullptr);

    std::string GetEditorClassName() const override { return "TImageBarSeriesEditor"; }
    void PaintBar(int index, int startPos, int endPos) override;
    // A bar with a picture draws it over the bar, fitted to the bar's own rectangle.
    bool DrawsOnlyBars() const override { return !image_->HasGraphic(); }
    void SetGalleryLook() override;

private:
    std::unique_ptr<TDuvPicture> image_;
    bool imageTiled_ = false, imageTransparent_ = false;
    QImage transparent_;
    qint64 transparentKey_ = 0;
};

void ImageBarInitialization();
void ImageBarFinalization();

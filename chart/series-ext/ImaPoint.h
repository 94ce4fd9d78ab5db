#pragma once
// Points drawn as pictures: one picture for every point, or a picture chosen by comparing each
// value with the one before.
#include <QImage>
#include <memory>

#include "chart/graphics/DuvPicture.h"
#include "chart/series/Series.h"

class TCustomImagePointSeries;
using TGetImageEvent = TEvent<void(TCustomImagePointSeries* sender, int valueIndex, TDuvPicture* picture)>;

// The picture as drawn with the transparency setting: a picture with its own alpha as it is; one
// without, with the colour of its bottom-left pixel see-through when transparent is set.
QImage PointImageWithTransparency(const QImage& picture, bool transparent);

class TCustomImagePointSeries : public TPointSeries {
    QB_CLASS(TCustomImagePointSeries, TPointSeries)
public:
    explicit TCustomImagePointSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TCustomImagePointSeries>& p);

    // The pointer's picture, made on first use.
    TDuvPicture* ImagePoint() const { return Pointer().GetPicture(); }
    // Replaces the pointer's picture (none clears it) and takes its size as the pointer's.
    void SetImagePoint(const TDuvPicture* value);
    bool ImageTransparent() const { return imageTransparent_; }
    void SetImageTransparent(bool value) { ChangeBoolean(imageTransparent_, value); }
    // The picture the next point is drawn with.
    TDuvPicture* CurrentPicture() const { return current_ ? current_ : ImagePoint(); }

    TGetImageEvent OnGetImage;

    void DrawPoint(int index) override;
    void PaintLegendSymbol(int index, const TRect& rect) override;
    void SetGalleryLook() override;

protected:
    // The picture point index is drawn with.
    virtual TDuvPicture* PictureFor(int) const { return ImagePoint(); }
    void DrawPicture(int index, TDuvPicture& picture);
    TDuvPicture* current_ = nullptr;

private:
    const QImage& Drawable(const QImage& filtered);

    bool imageTransparent_ = false;
    // The last see-through copy and the picture it was made from.
    QImage keyed_;
    qint64 keyedFrom_ = 0;
};

class TImagePointSeries : public TCustomImagePointSeries {
    QB_CLASS(TImagePointSeries, TCustomImagePointSeries)
public:
    explicit TImagePointSeries(TComponent* owner = nullptr);
    TImagePointSeries(TComponent* owner, const TDuvPicture* picture);
    static void DeclareProperties(TPropertyDeclarer<TImagePointSeries>& p);
};

QB_ENUM(TDeltaImageStyle, disSmiles, disHands)

class TDeltaPointSeries : public TCustomImagePointSeries {
    QB_CLASS(TDeltaPointSeries, TCustomImagePointSeries)
public:
    explicit TDeltaPointSeries(TComponent* owner = nullptr);
    ~TDeltaPointSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TDeltaPointSeries>& p);

    TDuvPicture* EqualImage() const { return equal_.get(); }
    void SetEqualImage(const TDuvPicture* value) { equal_->Assign(value); }
    TDuvPicture* GreaterImage() const { return greater_.get(); }
    void SetGreaterImage(const TDuvPicture* value) { greater_->Assign(value); }
    TDuvPicture* LowerImage() const { return lower_.get(); }
    void SetLowerImage(const TDuvPicture* value) { lower_->Assign(value); }
    TDeltaImageStyle ImageStyle() const { return imageStyle_; }
    void SetImageStyle(TDeltaImageStyle value);

    void DrawPoint(int index) override;
    void SizePointerForMargins() override;

protected:
    TDuvPicture* PictureFor(int index) const override;

private:
    void LoadPictures();

    std::unique_ptr<TDuvPicture> equal_, greater_, lower_;
    TDeltaImageStyle imageStyle_ = disSmiles;
};

void ImaPointInitialization();
void ImaPointFinalization();

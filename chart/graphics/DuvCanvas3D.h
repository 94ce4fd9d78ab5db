#pragma once
// The canvas every chart uses unless another is chosen: QPainter, antialiasing off, drawing by
// default into an off-screen QImage (RGB32) that is shown in one step and reused while nothing
// changed. The device rules of the original drawing layer are kept: right and bottom edges are
// exclusive, lines leave out their last pixel, dash patterns are explicit, pen modes are raster
// operations, clips nest through a history of regions, gradients are painted band by band.
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/SpanFill.h"

class QPainter;
class QPainterPath;
class TCustomDuvGradient;
class TSpanStroke;

class TDuvCanvas3D : public TCanvas3D {
public:
    TDuvCanvas3D();
    ~TDuvCanvas3D() override;

    bool Monochrome = false;
    bool KeepBuffer = false;
    std::uint8_t TextQuality = 0;

    // ------------------------------------------------ own virtual operations
    // Takes the image as the buffer.
    virtual void SetBufferBitmap(std::unique_ptr<QImage> bitmap);
    virtual void FreeBufferBitmap();
    // Copies the whole buffer to the destination at x, y (only for a panel that has a window).
    virtual void BlitBuffer(int x, int y, QPainter* destination);
    virtual void Polyline3D(const std::vector<TPoint3D>& points);

    QImage* BufferBitmap() const { return buffer_.get(); }
    bool Dirty() const { return dirty_; }
    // A layer repainted between paints goes into the buffer of the last paint, so it is only
    // allowed while that buffer is current: false when there is none, it is stale, or a paint
    // runs. changed: where the buffer changed (device pixels); empty when that is not known.
    // same: the buffer is known to be as it was at the start (the layers drew what they drew).
    bool BeginLayerRepaint();
    void EndLayerRepaint(const QRegion& changed, bool same);
    // Between those two: what is drawn now is a layer drawn again between paints, as at each
    // move of the mouse, not a paint.
    bool RepaintingLayers() const { return repaintingLayers_; }
    // The layers drawn between paints keep pictures of the buffer (same size and format):
    // the whole buffer kept, and the buffer or a kept picture put back from the other where
    // region says.
    void KeepBufferIn(QImage& kept) const;
    // Whole pictures of the buffer kept so far (KeepBufferIn and the keep on a first reach).
    std::size_t PicturesKept() const { return picturesKept_; }
    void RestoreBufferFrom(const QImage& kept, const QRegion& region);
    void CopyBufferInto(QImage& kept, const QRegion& region) const;
    // What the window shows is found without a picture of it: between paints the buffer is what
    // it shows, and outside what the layers reached it is the picture under them. The buffer's
    // pixels in region are kept before the layers are put back (a compact copy: the rows of a
    // thin strip of a picture lie a cache line apart each); BufferChangedSince then answers where
    // the buffer differs, within (which holds that region), from them and elsewhere from under
    // (at most one rectangle a row of each part compared), and forgets them.
    void KeepBufferBefore(const QRegion& region);
    QRegion BufferChangedSince(const QImage& under, const QRegion& within);
    // While a layer is drawn between StartReach and StopReach, every drawing call joins the
    // rectangle it may change (buffer pixels: its bounds through the transform, with the pen's
    // reach and a smoothed edge) into the reach, so that only that part of the buffer is put back
    // and compared later. A raw painter handed out, or a picture worked on as a whole, reaches
    // everywhere (ReachWhole). The reach is a few rectangles: a cross-hair's two lines stay two
    // thin ones rather than the box around both.
    // Given keepOnFirstReach, the buffer is kept there by the first call that reaches it, before
    // it changes a pixel: a layer that draws nothing (a tool at rest) costs no copy of the picture.
    void StartReach(QImage* keepOnFirstReach = nullptr)
    {
        reachCount_ = 0;
        reaching_ = true;
        keepOnReach_ = keepOnFirstReach;
    }
    QRegion StopReach();
    bool Reaching() const { return reaching_; }
    // Whether the picture StartReach was given is still waiting for a first reach.
    bool KeepAwaitsReach() const { return keepOnReach_ != nullptr; }
    // A drawing whose reach is told only after it drew keeps the picture before it draws.
    void KeepBeforeDrawing()
    {
        if (keepOnReach_) KeepBufferIn(*std::exchange(keepOnReach_, nullptr));
    }
    // A drawing call about to change pixels within r (the painter's coordinates), stroked with
    // the painter's pen or only filled; nothing while no layer is drawn.
    void Reaches(const QRectF& r)
    {
        if (reaching_) JoinReach(r, true);
    }
    void ReachesFilled(const QRectF& r)
    {
        if (reaching_) JoinReach(r, false);
    }
    // The same for a reach that costs a walk over the figure to find: found only while a layer
    // is drawn, so a chart drawn without one pays nothing for it.
    template <class F>
    void ReachesBy(F rect, bool stroked = true)
    {
        if (reaching_) JoinReach(rect(), stroked);
    }
    // r in buffer pixels.
    void ReachesPixels(const QRect& r)
    {
        if (reaching_) JoinReachRect(r);
    }
    void ReachesPixels(const QRegion& region)
    {
        if (reaching_)
            for (const QRect& r : region) JoinReachRect(r);
    }
    void ReachWhole()
    {
        if (!reaching_) return;
        KeepBeforeDrawing();
        reach_[0] = QRect(QPoint(-kWholeReach, -kWholeReach), QPoint(kWholeReach, kWholeReach));
        reachCount_ = 1;
    }
    // Exclusive-or pen modes invert the pixels they cover, so a figure drawn twice is gone. False
    // where they are emulated: a figure over the picture is then erased by restoring the picture.
    virtual bool InvertsNatively() const { return true; }
    // Answers whether the panel owning the 3D options sits on a window; BlitBuffer copies only then.
    std::function<bool()> HasParentWindow;

    // ------------------------------------------------ device state
    void SetCanvas(QPainter* device) override;
    void ApplyBrush(TDuvBrush& brush) override;
    void ApplyFont() override;
    void ApplyPen() override;
    void FastLineTo(int x, int y) override;
    TColor GetBackColor() override { return backColor_; }
    int GetBackMode() override { return backMode_; }
    QPainter* GetHandle() override
    {
        // What is drawn with the raw painter is not known here.
        ReachWhole();
        return ReferenceCanvas();
    }
    bool PrefersGeneralFill() override { return false; }
    bool PaintsWholePixels() override;
    bool GetMonochrome() override { return Monochrome; }
    TColor GetPixel(int x, int y) override;
    bool SupportsFullRotation() override { return false; }
    bool CanDrawDirect() override { return true; }
    int GetTextAlign() override { return textAlign_; }
    bool GetBufferedDisplay() override { return bufferedDisplay_; }
    void SetBackColor(TColor color) override;
    void SetBackMode(int mode) override;
    void SetFastLineMode(bool on) override;
    void SetCharacterSpacing(int extra) override;
    void SetMonochrome(bool on) override;
    void ApplyPenMode(TDuvPen& pen) override;
    void SetPixel(int x, int y, TColor color) override;
    void SetTextAlign(int flags) override { textAlign_ = flags; }
    void SetBufferedDisplay(bool on) override;

    // ------------------------------------------------ 2D primitives
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void ArcTo(int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2, bool clockwise) override;
    void DonutSlice(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
                    double holePercent) override;
    void DrawGraphic(int x, int y, const QImage& graphic) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void FillRect(const TRect& rect) override;
    void LineTo(int x, int y) override;
    void MoveTo(int x, int y) override;
    void PieAngles(const TRect& rect, double startAngle, double endAngle) override;
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) override;
    void StretchDraw(const TRect& rect, const QImage& graphic) override;
    void TextOut(int x, int y, const std::string& text) override;
    void ClipToRect(const TRect& rect) override;
    void ClipToRoundRect(const TRect& rect, int cornerWidth, int cornerHeight) override;
    void ClipToEllipse(const TRect& rect, bool exclusiveOr) override;
    void ClipToPolygon(const TPointArray& points, int count, bool exclude) override;
    std::unique_ptr<TDuvBasePath> CreatePath() override;
    void DrawCheckBox(int x, int y, bool checkBox, TColor color, bool marked) override;
    void EraseBackground(const TRect& rect) override { FillRect(rect); }
    void GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction, int balance,
                      int radialX, int radialY) override;
    void Invalidate() override { dirty_ = true; }
    void Polyline(const TPointArray& points) override;
    void PolylineFloat(const TPointFloatArray& points) override;
    void Polygon(const TPointArray& points) override;
    void PolygonFloat(const TPointFloatArray& points) override;
    void RotateLabel(int x, int y, const std::string& text, double angle, bool flag) override;
    void Unclip() override;
    // An enabled transform clips to its rectangle when asked, then moves, turns and scales what
    // is drawn until its pop; pushes nest.
    TDuvTransform* PushTransform(const std::string& name, TDuvTransform* transform, void* visual) override;
    void PopTransform() override;
    TSize TextExtent(const std::string& text) override;
    QImage* DrawingImage() override;
    bool PointVisible(int x, int y) override;
    std::unique_ptr<TDuvCanvas> CreateImageCanvas(QImage& image) override;

    // ------------------------------------------------ 3D
    bool UseDCBrush() override { return false; }
    TColor GetPixel3D(int x, int y, int z) override;
    bool ProjectsText() override { return false; }
    void SetPixel3D(int x, int y, int z, TColor color) override;
    void DrawShadow(TDuvShadow& shadow, const TRect& rect, bool ellipse, int cornerSize, const TPointArray& points,
                    int high, double holePercent, double startAngle, double endAngle) override;
    std::string GetDescription() override { return "GDI"; }
    TRect InitWindow(QPainter* destination, TView3DOptions* options, TColor background, bool is3D,
                     const TRect& rect) override;
    void ShowBuffer(QPainter* destination, QPainter* panelCanvas, const TRect& rect) override;
    bool ReuseBuffer() override;
    bool CopyBufferTo(QImage& graphic, const TRect& rect) override;
    void Arrow3D(bool filled, const TPoint& from, const TPoint& to, int headWidth, int headHeight, int z0, int z1,
                 double bodyPercent) override;
    void ClipCube(const TRect& rect, int z0, int z1) override;
    void Cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides,
              int conePercent) override;
    void Cube(int left, int right, int top, int bottom, int z0, int z1, bool darkSides, int roundSize) override;
    void Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) override;
    void EllipseWithZ(int x1, int y1, int x2, int y2, int z) override;
    void Pie3D(const TPie3DSlice& slice) override;
    void PlaneWithZ(const TPoint& p1, const TPoint& p2, int z0, int z1) override;
    void PlaneFour3D(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4, int z) override;
    void PlaneFromPoints(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4, int z0,
                         int z1) override;
    void Polygon3D(const std::vector<TPoint3D>& points) override;
    void Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) override;
    void RectangleAtZ(const TRect& rect, int z) override;
    void PlaneAtY(int x0, int y, int x1, int z0, int z1) override;
    void PlaneAtX(int x, int y0, int y1, int z0, int z1) override;
    void RotateLabel3D(int x, int y, int z, const std::string& text, double angle, bool flag) override;
    void Sphere(int x, int y, int z, double radius) override;
    void TextOut3D(int x, int y, int z, const std::string& text, bool markup) override;
    void Triangle3D(const TPoint3D points[3], const TColor colors[3]) override;
    void TriangleWithZ(const TPoint& p0, const TPoint& p1, const TPoint& p2, int z) override;

    // ------------------------------------------------ plain operations
    // The buffer's pixels under rect with the graphic drawn over them (32 bits per pixel).
    QImage CopyUnderGraphic(const QImage& graphic, const TRect& rect);
    QImage CopyUnderGraphicAt(const QImage& graphic, int x, int y);
    // Paints a brush gradient over rect (rotated, radial, with a middle colour or plain).
    void FillGradient(TCustomDuvGradient& gradient, const TRect& rect);
    // The rectangle a text at x, y covers under the current alignment.
    TRect TextBounds(int x, int y, const std::string& text);
    // Fills the path with the brush and strokes it with the pen.
    void DrawPath(const QPainterPath& path, bool fill, bool stroke);
    // A chart figure: the brush's picture (stretched over the figure's bounds) or gradient fills
    // it inside its outline, else the brush unless clear; the pen outlines it only when visible.
    void FillAndStrokePath(const QPainterPath& path);
    // Intersects (or combines) the clip with a region; the clip in force is kept in the history.
    void SetCanvasRegion(const QRegion& region, int mode);
    // Clip regions saved by nested clips of this canvas, oldest first.
    const std::vector<QRegion>& ClipHistory() const { return clipHistory_; }
    // The clip in force, none when drawing is not clipped.
    const std::optional<QRegion>& CurrentClip() const { return clip_; }

    enum { RGN_AND = 1, RGN_XOR = 3, RGN_DIFF = 4 };

protected:
    TDuvBlend* CreateBlend(const TRect& rect) override;
    // A level or upright line of the painter's pen, when that is one pixel wide, unsmoothed and
    // of one opaque colour, written straight into the buffer (or the picture the painter draws
    // on) with its reach; false (nothing drawn) otherwise. A painter that clips is followed
    // when the caller knows its clip to be the rectangle of device pixels clip.
    bool SolidLineIntoBuffer(const QPointF& from, const QPointF& to, const QRect* clip = nullptr);
    // The same for lines whose pixels add up in any order, all of them or none.
    bool SolidLinesIntoBuffer(const TLineEnds* lines, std::size_t count, const QRect* clip = nullptr);

private:
    static constexpr int kWholeReach = 1 << 28;
    static constexpr int kReachRects = 8;
    void JoinReach(const QRectF& r, bool stroked);
    void JoinReachRect(const QRect& r);
    QPainter& Device();
    // A flat face of 3D points drawn cut to the world clip; false (nothing drawn) when the whole
    // face lies inside it or no world clip holds, so the caller draws it its own way.
    bool DrewCutFace(std::initializer_list<TPoint3D> corners);
    // False when the solid's box lies wholly outside the world clip.
    bool ReachesWorldClip(int left, int top, int right, int bottom, int z0, int z1) const
    {
        return ClipBoxToWorld(left, right, top, bottom, z0, z1);
    }
    std::vector<TPoint3DFloat> clipPoints_;
    // A shape lying at depth z, in the rectangle, that reaches past the world clip: the screen clip
    // narrowed to the box's cut at that depth, undone by one Unclip; false when none was needed.
    bool ClippedAtDepth(int left, int top, int right, int bottom, int z);
    QPointF ThinLineEnd(const TPoint& from, const TPoint& to) const;
    // The picture a solid thin line would go into and the pixels of it open to drawing; null
    // when the painter's state or pen rule that out.
    QImage* SolidLinePicture(const QRect* clip, QRect& area);
    // The pixels of a level or upright line the painter's engine would set, unclipped.
    std::optional<QRect> SolidLinePixels(const QPointF& from, const QPointF& to) const;
    bool XorLineIntoBuffer(const TPoint& from, const TPoint& to);
    void StretchVisiblePart(const QRect& target, const QImage& graphic);
    void AttachBuffer();
    void ApplyClip();
    void ApplyCompositionMode();
    // The brush picture or gradient painted over bounds, inside clip (a callable that sets the
    // clip, TNoClip for none); the device brush is then cleared so that the primitive draws the
    // outline only. True when something was painted. A template: shapes drawn per point make no
    // indirect call for it.
    struct TNoClip {};
    template <class Clip>
    bool FillSpecial(const TRect& bounds, const Clip& clip, bool pictureToo);
    void RestoreDeviceBrush();
    // The image the painter draws on, when spans written into it set the pixels the painter sets
    // (aliased, plain, untransformed, unclipped or clipped by the canvas's own clip); false
    // otherwise.
    bool SpanTarget(TSpanFill::TTarget& target);
    // Fills an opaque solid polygon into the image itself; false when the painter must fill it.
    bool FilledBySpans(const TSpanFill::TTarget& target, const TPoint* points, int count);
    // Outlines it with an opaque solid one-pixel pen the same way.
    bool StrokedBySpans(const TSpanFill::TTarget& target, const TPoint* points, int count);
    // Fills a polygon with a gradient drawn in bands (top to bottom or side to side, unturned)
    // straight into the image: each band's pixels inside the polygon's region, as clipping the
    // painter to that region leaves them, without setting the painter's clip per figure (3D bars
    // shade two sides each, 200,000 at a time). False, drawing nothing, when FillSpecial must.
    bool FilledByBands(const TPointArray& points);
    // The image the painter draws on when pixels written into it are what the painter writes
    // (aliased, plain, untransformed, clipped by the canvas's own clip if at all); null otherwise.
    QImage* PlainImage();
    static void Target(QImage& image, const QRect& area, TSpanFill::TTarget& target);
    QFont DeviceFont(double angle) const;
    void DrawTextWithEffects(int x, int y, const std::string& text, double angle);
    void DrawTextEffect(TDuvShadow& effect, int sign, int& x, int& y, const std::string& text, double angle);
    void DrawPlainText(int x, int y, const std::string& text, double angle, TColor color);
    // The advance of text in the painter's font, as drawn.
    int PainterTextWidth(const QFont& font, const QPaintDevice* device, const std::string& text, const QString& qtext);
    QPainterPath TextPath(int x, int y, const QString& text, double angle) const;
    void GradientBands(const TRect& r, bool vertical, const std::function<TColor(int, int)>& color);
    void GradientFromCenter(const TRect& r, const std::function<TColor(int, int)>& color);
    void GradientFromCorner(const TRect& r, bool fromBottom, const std::function<TColor(int, int)>& color);
    void GradientDiagonal(TRect r, bool down, const std::function<TColor(int, int)>& color);
    void BandFill(int left, int top, int width, int height, TColor color);

    std::unique_ptr<QImage> buffer_;
    std::unique_ptr<QPainter> bufferPainter_;
    bool bufferedDisplay_ = true;
    bool dirty_ = true;
    // Whether every pixel of the buffer is opaque; unknown once something may have drawn on it.
    // Checked at a show, so that a picture shown again and again is scanned once.
    std::optional<bool> opaque_;
    std::optional<bool> opaqueBeforeLayers_;
    bool repaintingLayers_ = false;
    TColor backColor_ = clWhite;
    int backMode_ = OPAQUE;
    int textAlign_ = TA_LEFT;
    int characterSpacing_ = 0;
    bool fastLine_ = false;
    TPoint position_;
    QPen devicePen_{Qt::black, 0};
    QBrush deviceBrush_{Qt::white};
    // The last device pens and brushes made, by what they were made from: figures alternate
    // between a few, and making one allocates.
    struct TDevicePenKey {
        TColor Color;
        int Width;
        TPenStyle Style;
        int SmallSpace;
        TPenEndStyle EndStyle;
        TPenJoinStyle JoinStyle;
        bool SmallDots;
        bool operator==(const TDevicePenKey&) const = default;
    };
    struct TDeviceBrushKey {
        TColor Color;
        TBrushStyle Style;
        bool operator==(const TDeviceBrushKey&) const = default;
    };
    static constexpr int DeviceCacheSize = 4;
    std::array<std::pair<TDevicePenKey, QPen>, DeviceCacheSize> penCache_{};
    int penCacheUsed_ = 0, penCacheNext_ = 0;
    std::array<std::pair<TDeviceBrushKey, QBrush>, DeviceCacheSize> brushCache_{};
    int brushCacheUsed_ = 0, brushCacheNext_ = 0;
    QFont deviceFont_;
    // Text widths in widthsFont_, the device font they were measured in: axes measure the same
    // labels many times a drawing, and shaping a text costs far more than looking it up.
    QFont widthsFont_;
    std::unordered_map<std::string, int> textWidths_;
    int textHeight_ = 0;
    // The same for the painter's font at the device's resolution, which a font resolved for the
    // painter's device may size otherwise than deviceFont_: labels are measured there once more.
    QFont painterWidthsFont_;
    const QPaintDevice* painterWidthsDevice_ = nullptr;
    int painterWidthsDpi_ = 0;
    std::unordered_map<std::string, int> painterTextWidths_;
    int compositionMode_ = 0;
    std::optional<QRegion> clip_;
    // The rectangles of a clip of more than one, as spans are cut to them.
    std::vector<TClipRect> clipRects_;
    std::vector<QRegion> clipHistory_;
    struct TTransformEntry {
        std::optional<QTransform> Saved;
        bool Clipped = false;
    };
    std::vector<TTransformEntry> transforms_;
    std::unique_ptr<TSpanFill> spanFill_;
    std::unique_ptr<TSpanStroke> spanStroke_;
    // A gradient's bands in the order drawn, kept by BandFill instead of painted while bandSink_
    // points at them.
    struct TBand {
        QRect Box;
        QRgb Pixel;
    };
    std::vector<TBand> bands_;
    std::vector<TBand>* bandSink_ = nullptr;
    // The rectangles of a polygon's clip region, from the region of the same shape made before
    // when there is one: a region moved by whole pixels is the moved polygon's, and the sides of
    // bars of one height are one shape. Null when the polygon has too many points to be kept or
    // reaches where PolygonClipRegion cuts it.
    const std::vector<QRect>* ShapeRegion(const TPointArray& points);
    static constexpr int kShapePoints = 8;
    struct TShapeKey {
        std::array<TPoint, kShapePoints> Offsets{};
        int Count = 0;
        bool operator==(const TShapeKey&) const = default;
    };
    struct TShapeHash {
        std::size_t operator()(const TShapeKey& key) const;
    };
    std::unordered_map<TShapeKey, std::vector<QRect>, TShapeHash> shapeRegions_;
    std::size_t shapeRects_ = 0;
    std::vector<QRect> bandParts_;
    // When every band spans the same rows (columns true: bands side by side) or columns, bands_
    // as one pixel a column (or row) in bandColors_, the target's bounds narrowed to the bands;
    // false otherwise.
    bool BandsAcross(bool columns, TSpanFill::TTarget& target);
    std::vector<std::uint32_t> bandColors_;
    bool reaching_ = false;
    std::array<QRect, kReachRects> reach_;
    int reachCount_ = 0;
    QImage* keepOnReach_ = nullptr;
    mutable std::size_t picturesKept_ = 0;
    // KeepBufferBefore's pixels, rectangle by rectangle of beforeReach_, row by row; they and the
    // rows found changed keep their room from one move of the mouse to the next.
    QRegion beforeReach_;
    std::vector<std::uint32_t> before_;
    std::vector<QRect> changedRows_;
};

// The smallest rectangle holding the points, one pixel wide and high at least.
QRectF PointsBounds(const TPointArray& points);

// The canvas classes a panel may draw with, looked up by exact class name.
struct TCanvasClass {
    std::string ClassName;
    std::function<std::unique_ptr<TCanvas3D>()> Create;
};
extern std::vector<TCanvasClass>* CanvasClassList;
// The first entry whose name equals name (case-sensitive), else the GDI canvas's entry.
const TCanvasClass& FindCanvasClass(const std::string& name);
void RegisterCanvasClass(const TCanvasClass& canvasClass);
void UnregisterCanvasClass(const std::string& className);

// The canvas classes' part of the canvas module's start-up and shutdown.
void DuvCanvas3DInitialization();
void DuvCanvas3DFinalization();
// The faces the start-up answers with the fonts the program ships with (Tahoma by Wine's).
std::vector<std::string> SubstitutedFontFaces();

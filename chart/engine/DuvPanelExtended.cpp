/*
 * Paints a chart panel's background and the zoom rectangle, and holds the zoom, gradient and back
 * picture settings behind them. DrawPanelBackground leads the painting: it erases, draws shadow
 * and emboss, fills, lays the picture and ends with the bevels, all on one rectangle that the
 * shadows shrink on the way. The picture's Draw calls back into the panel's DrawBorderAndFill when
 * it may leave part of the area uncovered. Canvas pen, brush, clipping and rotation are shared
 * state, so scope guards undo the nested changes on each way out. Gradient, back image, zoom brush
 * and zoom pen are made on first Get; a null one counts as absent. The property tables and
 * DefineProperties link these settings to saved files.
 */
#include "chart/engine/DuvPanelExtended.h"

#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/GraphicClasses.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"

namespace {
// DefineProperties compares PrintMargins with this value to decide whether the margins need
// writing.
constexpr TRect kDefaultPrintMargins{15, 15, 15, 15};

// One stop with a transparency above 0 is enough. Peeking at the colours avoids creating a list
// just to ask, and a gradient without a list counts as opaque.
bool GradientHasTransparency(TDuvGradient& gradient)
{
    const TDuvGradientColors* colors = gradient.PeekColors();
    if (!colors) return false;
    for (int i = 0; i < colors->Count(); ++i)
        if (colors->Stop(i)->Transparency() > 0) return true;
    return false;
}
}  // namespace

// ---------------------------------------------------------------- zoom settings

TZoomSnapshot* TZoomSnapshots::Add()
{
    // Each snapshot has its own heap allocation, so the returned pointer stays valid while the
    // list grows, until that entry is deleted or the list cleared. The list keeps ownership.
    items_.push_back(std::make_unique<TZoomSnapshot>());
    return items_.back().get();
}

// The index must name an existing entry, as nothing is checked here. Later entries move down by
// one.
void TZoomSnapshots::Delete(int index) { items_.erase(items_.begin() + index); }

TDuvZoomPen::TDuvZoomPen(TChangeHandler changed)
{
    SetColor(clSilver);
    SetWidth(3);
    InitEndStyle(esFlat);
    // The handler is attached last, so the setters above do not call it while the pen is still
    // being built.
    OnChange = std::move(changed);
}

void TDuvZoomPen::DeclareProperties(TPropertyDeclarer<TDuvZoomPen>& p)
{
    // The defaults declared here must stay equal to the values set in the constructor, silver and
    // 3, or an untouched pen would no longer match its declared default.
    p.Color("Color", &TPen::Color, &TPen::SetColor).Default(clSilver);
    p.Integer("Width", &TPen::Width, &TPen::SetWidth).Default(3);
}

TDuvZoomBrush::TDuvZoomBrush(TChangeHandler changed)
{
    InitColor(clWhite);
    SetStyle(bsClear);
    OnChange = std::move(changed);
}

void TDuvZoomBrush::DeclareProperties(TPropertyDeclarer<TDuvZoomBrush>& p)
{
    p.Enum("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsClear);
}

TDuvZoom::~TDuvZoom() = default;

void TDuvZoom::DeclareProperties(TPropertyDeclarer<TDuvZoom>& p)
{
    using Z = TDuvZoom;
    p.Boolean("Allow", &Z::Allow, &Z::SetAllow).Default(true);
    p.Boolean("Animated", &Z::Animated, &Z::SetAnimated).Default(false);
    p.Integer("AnimatedSteps", &Z::AnimatedSteps, &Z::SetAnimatedSteps).Default(8);
    // GetBrush creates the brush when it is missing, while PeekBrush may return null. Declaring
    // both gives a way to look at the property without bringing a brush into being; Pen below
    // works the same way.
    p.Object("Brush", &Z::GetBrush, &Z::SetBrush).Peek(&Z::PeekBrush);
    p.Enum("Direction", &Z::Direction, &Z::SetDirection).Default(tzdBoth);
    p.Boolean("History", &Z::History, &Z::SetHistory).Default(false);
    p.Boolean("KeepAspectRatio", &Z::KeepAspectRatio, &Z::SetKeepAspectRatio).Default(false);
    p.Set("KeyShift", &Z::KeyShift, &Z::SetKeyShift).Default(TShiftState{});
    p.Integer("MinimumPixels", &Z::MinimumPixels, &Z::SetMinimumPixels).Default(16);
    p.Enum("MouseButton", &Z::MouseButton, &Z::SetMouseButton).Default(mbLeft);
    p.Enum("MouseWheel", &Z::MouseWheel, &Z::SetMouseWheel).Default(pmwNone);
    p.Object("Pen", &Z::GetPen, &Z::SetPen).Peek(&Z::PeekPen);
    p.Boolean("UpLeftZooms", &Z::UpLeftZooms, &Z::SetUpLeftZooms).Default(false);
}

void TDuvZoom::SetHistory(bool value)
{
    // Stored snapshots are dropped before the change is announced, so whoever reacts to it already
    // finds the list empty. Switching history off therefore loses the recorded zooms for good.
    if (!value && history_list_) history_list_->Clear();
    ChangeAndAnnounce(this, history_, value);
}

TZoomSnapshots& TDuvZoom::ZoomHistory()
{
    if (!history_list_) history_list_ = std::make_unique<TZoomSnapshots>();
    return *history_list_;
}

TDuvZoomBrush* TDuvZoom::GetBrush()
{
    if (!brush_) brush_ = std::make_unique<TDuvZoomBrush>();
    return brush_.get();
}

void TDuvZoom::SetBrush(const TDuvBrush* value)
{
    // Null removes the brush altogether, and DrawZoomRect then draws the rectangle unfilled. A
    // later GetBrush starts again from the constructor's defaults.
    if (value)
        GetBrush()->Assign(value);
    else
        brush_.reset();
}

TDuvZoomPen* TDuvZoom::GetPen()
{
    if (!pen_) pen_ = std::make_unique<TDuvZoomPen>();
    return pen_.get();
}

void TDuvZoom::SetPen(const TDuvPen* value)
{
    if (value)
        GetPen()->Assign(value);
    else
        pen_.reset();
}

void TDuvZoom::Assign(const TPersistent* source)
{
    // A chart reset by assignment before loading a file takes the file's values or the defaults,
    // not its previous ones: every published value is copied, none left out.
    if (!AssignPublishedOf(*this, source)) return;
    // FullRepaint is not in the property table, so it has to be copied by hand. The cast relies on
    // the check above having accepted the source.
    FullRepaint = static_cast<const TDuvZoom*>(source)->FullRepaint;
}

// ---------------------------------------------------------------- back image

void TBackImage::DeclareProperties(TPropertyDeclarer<TBackImage>& p)
{
    p.Integer("Bottom", &TBackImage::Bottom, &TBackImage::SetBottom).Default(0);
    p.Enum("DrawQuality", &TBackImage::DrawQuality, &TBackImage::SetDrawQuality).Default(sqHigh);
    p.Boolean("Inside", &TBackImage::Inside, &TBackImage::SetInside).Default(false);
    p.Integer("Left", &TBackImage::Left, &TBackImage::SetLeft).Default(0);
    p.Enum("Mode", &TBackImage::Mode, &TBackImage::SetMode).Default(pbmStretch);
    p.Integer("Right", &TBackImage::Right, &TBackImage::SetRight).Default(0);
    p.Integer("Top", &TBackImage::Top, &TBackImage::SetTop).Default(0);
}

void TBackImage::SetRect(const TRect& r)
{
    // The four sides are set together so that a move raises one notification instead of up to
    // four, and an unchanged rectangle raises none.
    if (left_ == r.Left && top_ == r.Top && right_ == r.Right && bottom_ == r.Bottom) return;
    left_ = r.Left;
    top_ = r.Top;
    right_ = r.Right;
    bottom_ = r.Bottom;
    NotifyChanged();
}

TRect TBackImage::ProjectRect(TCustomDuvPanelExtended& panel, const TRect& r, int z)
{
    TRect result;
    panel.Canvas().ProjectRect(r, z, result);
    // In 2D the top edge moves down one pixel after projection.
    if (!panel.View3D()) ++result.Top;
    return result;
}

// Draws the picture into rect at depth z, where 0 means flat on the panel. Stretch mode fills the
// rectangle and returns early; the other modes can reach past it, so they clip first. With z other
// than 0, an orthogonal view projects the rectangle and draws flat, and other views use
// DrawImage3D.
void TBackImage::Draw(TCustomDuvPanelExtended& panel, const TRect& rect, int z)
{
    // A custom place of its own size names the area the picture fills.
    const bool customSize = mode_ == pbmCustom && (right_ != 0 || bottom_ != 0);
    // In custom mode Right and Bottom act as width and height, with 0 meaning no size given. For
    // Right 50 and Bottom 0 in a 300 by 200 rectangle, the filters are asked for 50 by 200.
    const QImage* filtered = GetFiltered(customSize && right_ != 0 ? right_ : rect.Right - rect.Left,
                                         customSize && bottom_ != 0 ? bottom_ : rect.Bottom - rect.Top);
    if (!filtered || filtered->isNull()) return;
    // The filters are worked out on each call: keep this drawing's result.
    const QImage graphic = *filtered;
    TCanvas3D& canvas = panel.Canvas();
    const TCanvasStretchQuality savedQuality = canvas.StretchQuality;
    canvas.StretchQuality = drawQuality_;
    const TScopeGuard quality([&canvas, savedQuality] { canvas.StretchQuality = savedQuality; });
    const bool orthogonal = panel.View3DOptions().Orthogonal();
    TRect r = rect;
    if (mode_ == pbmStretch) {
        if (z == 0) {
            canvas.StretchDraw(r, graphic);
        } else if (!orthogonal) {
            canvas.DrawImage3D(r, graphic, cpZ, z);
        } else {
            canvas.StretchDraw(ProjectRect(panel, r, z), graphic);
        }
        return;
    }
    const bool clipped = panel.ClippingAllowed();
    if (clipped) {
        if (z == 0)
            canvas.ClipToRect(r);
        else
            canvas.ClipCube(r, 0, panel.DepthWidth);
    }
    // Declared after the quality guard, so it runs first on leaving: the clip is removed, then the
    // stretch quality is put back. It tests the saved flag, so Unclip runs only if a clip was set
    // above.
    const TScopeGuard unclip([&canvas, clipped] {
        if (clipped) canvas.Unclip();
    });
    // The projection comes after clipping because ClipCube takes the unprojected rectangle
    // together with the depth.
    if (z != 0 && orthogonal) r = ProjectRect(panel, r, z);
    if (mode_ == pbmTile) {
        Tile(panel, graphic, r, z);
    } else {
        // The picture may leave part of the area bare, so border and fill are painted first and
        // show around it.
        panel.DrawBorderAndFill(r);
        const int width = graphic.width(), height = graphic.height();
        if (mode_ == pbmCustom) {
            // Left and Top are offsets from the rectangle's corner. With Left 10, Right 50 and a
            // rectangle starting at 100, the picture spans 110 to 160; with Right 0 it takes the
            // picture's own width instead.
            r.Left += left_;
            r.Top += top_;
            r.Right = r.Left + (right_ == 0 ? width : right_);
            r.Bottom = r.Top + (bottom_ == 0 ? height : bottom_);
        } else {
            // Centres the picture by growing or shrinking the rectangle equally on both sides. A
            // picture 100 wide in a rectangle 200 wide gives dx = -50, so each side moves in by 50
            // and exactly 100 remain.
            const int dx = (width - (r.Right - r.Left)) / 2, dy = (height - (r.Bottom - r.Top)) / 2;
            InflateRectBy(r, dx, dy);
        }
        if (z != 0 && !orthogonal)
            canvas.DrawImage3D(r, graphic, cpZ, z);
        else if (right_ != 0 || bottom_ != 0)
            canvas.StretchDraw(r, graphic);
        else
            canvas.DrawGraphic(r.Left, r.Top, graphic);
    }
}

// Repeats the picture from the top-left corner in whole tiles. A width of 250 with a picture of
// 100 gives tiles at 0, 100 and 200, the last one reaching 300; the clip set in Draw trims that
// overhang when clipping is allowed.
void TBackImage::Tile(TCustomDuvPanelExtended& panel, const QImage& graphic, const TRect& r, int z)
{
    const int width = graphic.width(), height = graphic.height();
    // A zero step would keep the loops below from ever ending.
    if (width <= 0 || height <= 0) return;
    TCanvas3D& canvas = panel.Canvas();
    const bool depth = z > 0 && !panel.View3DOptions().Orthogonal();
    for (int y = 0; y < r.Bottom - r.Top; y += height)
        for (int x = 0; x < r.Right - r.Left; x += width) {
            if (depth)
                canvas.DrawImage3D({r.Left + x, r.Top + y, r.Left + x + width, r.Top + y + height}, graphic, cpZ, z);
            else
                canvas.DrawGraphic(r.Left + x, r.Top + y, graphic);
        }
}

// ---------------------------------------------------------------- the panel

TCustomDuvPanelExtended::TCustomDuvPanelExtended(TComponent* owner)
    : TCustomDuvPanel(owner), zoom_(std::make_unique<TDuvZoom>())
{
}

TCustomDuvPanelExtended::~TCustomDuvPanelExtended() = default;

void TCustomDuvPanelExtended::DeclareProperties(TPropertyDeclarer<TCustomDuvPanelExtended>& p)
{
    using P = TCustomDuvPanelExtended;
    p.Enum("AllowPanning", &P::AllowPanning, &P::SetAllowPanning).Default(pmBoth);
    p.Object("BackImage", &P::GetBackImage, &P::SetBackImage).Peek(&P::PeekBackImage);
    // Older names of the back image's own settings: read, never written (the back image holds
    // them), and never copied (a copy of the back image brings them; reading one makes an image).
    p.Boolean("BackImageInside", &P::BackImageInside, &P::SetBackImageInside).NotStored().ViewOfState();
    p.Enum("BackImageMode", &P::BackImageMode, &P::SetBackImageMode).NotStored().ViewOfState();
    p.Boolean("BackImageTransp", &P::BackImageTransp, &P::SetBackImageTransp).NotStored().ViewOfState();
    p.Object("Gradient", &P::GetGradient, &P::SetGradient).Peek(&P::PeekGradient);
    p.Enum("ScrollMouseButton", &P::ScrollMouseButton, &P::SetScrollMouseButton).Default(mbRight);
    p.Object("Zoom", &P::Zoom, &P::SetZoom);
    p.Enum("ZoomWheel", &P::ZoomWheel, &P::SetZoomWheel).Default(pmwNone);
    p.Event("OnAfterDraw", &P::OnAfterDraw);
    p.Event("OnScroll", &P::OnScroll);
    p.Event("OnUndoZoom", &P::OnUndoZoom);
    p.Event("OnZoom", &P::OnZoom);
}

void TCustomDuvPanelExtended::SetZoom(const TDuvZoom* value)
{
    // Null is ignored rather than clearing the object, because zoom_ is made in the constructor
    // and used elsewhere without a null test.
    if (value) zoom_->Assign(value);
}

TDuvGradient* TCustomDuvPanelExtended::GetGradient()
{
    // The handler captures this. The panel owns the gradient, so the gradient does not outlive the
    // panel it refreshes.
    if (!gradient_) gradient_ = std::make_unique<TDuvGradient>([this](TObject*) { RefreshPanel(); });
    return gradient_.get();
}

void TCustomDuvPanelExtended::SetGradient(const TDuvGradient* value)
{
    if (value)
        GetGradient()->Assign(value);
    else
        gradient_.reset();
}

TBackImage* TCustomDuvPanelExtended::GetBackImage()
{
    if (!backImage_) {
        backImage_ = std::make_unique<TBackImage>();
        backImage_->OnChange = [this](TObject*) { RefreshPanel(); };
    }
    return backImage_.get();
}

void TCustomDuvPanelExtended::SetBackImage(const TDuvPicture* value)
{
    if (value) {
        GetBackImage()->Assign(value);
        return;
    }
    backImage_.reset();
    // With the image gone there is nothing left to raise OnChange, so the repaint is asked for
    // directly.
    Invalidate();
}

bool TCustomDuvPanelExtended::HasBackImage() const { return backImage_ && backImage_->HasGraphic(); }

bool TCustomDuvPanelExtended::BackImageTransp() const
{
    return HasBackImage() && backImage_->GetGraphic()->Transparent();
}

void TCustomDuvPanelExtended::SetBackImageTransp(bool value)
{
    // Reading the current state first avoids converting the picture and repainting when nothing
    // would change. Without a picture the setting has nothing to act on and is dropped.
    if (!HasBackImage() || BackImageTransp() == value) return;
    QImage image = *backImage_->Graphic();
    if (value) {
        // As a bitmap's automatic transparency: the colour of the bottom-left pixel is see-through.
        image = image.convertToFormat(QImage::Format_ARGB32);
        // Alpha is masked off both here and in the comparison, so pixels match on colour alone.
        // Every match in the picture becomes fully transparent, not just those joined to the
        // corner.
        const QRgb key = image.pixel(0, image.height() - 1) & 0xFFFFFFu;
        for (int y = 0; y < image.height(); ++y) {
            // The conversion to ARGB32 above is what allows a scan line to be read as QRgb, one
            // 32-bit value per pixel.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFFu) == key) line[x] = 0;
        }
    } else {
        // RGB32 has no alpha channel, so the converted picture is opaque.
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    backImage_->GetGraphic()->SetImage(image);
    // The pixels were changed inside the existing graphic, so the back image is told explicitly
    // and its handler refreshes the panel.
    backImage_->NotifyChanged();
}

TColor TCustomDuvPanelExtended::ParentOrOwnColor() const
{
    // A panel without a window, or whose parent reports clNone, falls back on its own colour.
    const TColor parent = Window() ? Window()->ParentBackground() : clNone;
    return parent == clNone ? Color() : parent;
}

TColor TCustomDuvPanelExtended::GetBackgroundColor()
{
    // An absent gradient is a hidden one: no need to make it.
    if (gradient_ && gradient_->Visible()) return gradient_->StartColor();
    return TCustomDuvPanel::GetBackgroundColor();
}

void TCustomDuvPanelExtended::DrawPanelBackground(const TRect& rect)
{
    TRect r = rect;
    TCanvas3D& canvas = Canvas();
    canvas.PushTransform("Panel", nullptr, nullptr);
    canvas.BeginNoRotation();
    // Undoes the two calls above in reverse order, rotation first and then the transform.
    const TScopeGuard restore([&canvas] {
        canvas.EndNoRotation();
        canvas.PopTransform();
    });
    if (!IsPrinting || PrintPanelDecorations) {
        if (Color() != clNone) {
            canvas.Brush().SetStyle(bsSolid);
            canvas.Brush().SetColor(PanelColorToRGB(ParentOrOwnColor()));
            // The canvas brush may still carry a visible gradient from earlier drawing. It is
            // hidden so that the erase uses the flat colour.
            if (TDuvGradient* gradient = canvas.Brush().PeekGradient()) gradient->SetVisible(false);
            canvas.ApplyBrush(canvas.Brush());
            canvas.Pen().SetStyle(psClear);
            canvas.ApplyPen();
            canvas.EraseBackground(r);
            // Both calls take r by reference and reduce it, so the fill, picture and bevels that
            // follow stay inside the space left by shadow and emboss.
            DrawPanelShadow(Shadow(), false, r);
            DrawPanelShadow(Emboss(), true, r);
        }
        DrawBorderAndFill(r);
        if (HasBackImage() && !backImage_->Inside()) {
            DrawBackImage(r, 0);
            // A translucent gradient lies over the picture.
            if (gradient_ && gradient_->Visible() && GradientHasTransparency(*gradient_)) DrawBorderAndFill(r);
        }
        DrawBevels(r);
    }
}

// Makes room for the shadow by moving the sides of r, then draws it for the reduced rectangle. A
// shadow with sizes 4 and 4 takes 5 pixels off the right and bottom; an emboss of the same size
// takes them off the left and top. An inactive shadow leaves r untouched.
void TCustomDuvPanelExtended::DrawPanelShadow(TDuvShadow& shadow, bool isEmboss, TRect& r)
{
    if (!shadow.IsActive()) return;
    const int h = shadow.HorizSize(), v = shadow.VertSize();
    if (!isEmboss) {
        if (h > 0) r.Right -= h + 1; else r.Left -= h + 1;
        if (v > 0) r.Bottom -= v + 1; else r.Top -= v + 1;
    } else {
        if (h > 0) r.Left += h + 1; else r.Right -= h + 1;
        if (v > 0) r.Top += v + 1; else r.Bottom -= v + 1;
    }
    Canvas().Pen().SetStyle(psClear);
    Canvas().ApplyPen();
    shadow.DrawRect(Canvas(), r, 0, BorderRound());
}

void TCustomDuvPanelExtended::DrawBorderAndFill(const TRect& r)
{
    if (IsPrinting && !PrintPanelDecorations) return;
    // With ParentColor set and a window present, the panel takes its parent's background;
    // otherwise it uses its own colour. The clNone marker must skip the RGB conversion, as it is
    // tested again below and in FillPanelRect.
    TColor color = ParentColor() && Window() ? ParentOrOwnColor() : Color();
    if (color != clNone) color = PanelColorToRGB(color);
    if (!Border().Visible() && color == clNone) return;
    TCanvas3D& canvas = Canvas();
    canvas.BeginNoRotation();
    const TScopeGuard rotation([&canvas] { canvas.EndNoRotation(); });
    canvas.AssignPenColor(Border(), Border().Color());
    // The canvas brush outlives this call, so a gradient left on it has to be hidden when the
    // panel shows none. Peeking avoids creating one just to hide it.
    if (gradient_ && gradient_->Visible())
        canvas.Brush().SetGradient(gradient_.get());
    else if (TDuvGradient* gradient = canvas.Brush().PeekGradient())
        gradient->SetVisible(false);
    FillPanelRect(r, color);
}

void TCustomDuvPanelExtended::FillPanelRect(const TRect& rect, TColor color)
{
    TCanvas3D& canvas = Canvas();
    TDuvBrush& brush = canvas.Brush();
    if (color == clNone) {
        brush.SetStyle(bsClear);
    } else {
        brush.SetStyle(bsSolid);
        brush.SetColor(color);
        // A picture left on the shared brush would otherwise still be there for this solid fill.
        brush.SetImage(nullptr);
    }
    canvas.ApplyBrush(brush);
    TRect r = rect;
    if (Border().Visible()) {
        BorderInset(r);
    } else {
        // With no border to inset for, the far sides are pushed out by one pixel.
        ++r.Right;
        ++r.Bottom;
    }
    if (BorderRound() < 1)
        canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    else
        canvas.RoundRectCorners(r, BorderRound(), BorderRound(), nullptr);
}

void TCustomDuvPanelExtended::DrawBackImage(const TRect& r, int z)
{
    if (HasBackImage()) backImage_->Draw(*this, r, z);
}

void TCustomDuvPanelExtended::ApplyInvertingPen(TDuvPen& pen)
{
    const TColor back = GetBackgroundColor();
    TCanvas3D& canvas = Canvas();
    // With pmNotXor the result is NOT(screen XOR pen). Where the screen holds the background
    // colour, the terms cancel and the pen's own colour appears: on white 0xFFFFFF the mixed value
    // is just the pen colour, and inverting its XOR with white gives it back. Drawing the same
    // line a second time restores the earlier pixels.
    canvas.AssignPenColor(pen, (0xFFFFFF - back) ^ pen.Color());
    canvas.Pen().SetMode(pmNotXor);
    canvas.ApplyPen();
}

// Draws the rectangle between the zoom's two corners, either as a plain copy within a full repaint
// or by inverting what is on screen. The inverting way lets a second identical call remove the
// outline, so the coordinates must not change between the two.
void TCustomDuvPanelExtended::DrawZoomRect()
{
    TCanvas3D& canvas = Canvas();
    if (TDuvZoomBrush* brush = zoom_->PeekBrush()) {
        TColor back = GetBackgroundColor();
        // The same mix as in ApplyInvertingPen, so the brush's back colour suits a canvas that is
        // drawn on directly.
        if (!zoom_->FullRepaint) back = brush->Color() ^ (0xFFFFFF - back);
        ApplyBrush(brush->Color(), *brush, back);
    } else {
        canvas.Brush().SetStyle(bsClear);
        canvas.ApplyBrush(canvas.Brush());
    }
    TDuvZoomPen& pen = *zoom_->GetPen();
    if (zoom_->FullRepaint || !canvas.CanDrawDirect()) {
        pen.SetMode(pmCopy);
        canvas.AssignPenColor(pen, pen.Color());
    } else {
        ApplyInvertingPen(pen);
    }
    canvas.Rectangle(zoom_->X0, zoom_->Y0, zoom_->X1, zoom_->Y1);
    if (!zoom_->FullRepaint) {
        // The canvas pen is shared, so it goes back to plain copying or later drawing would be
        // inverted too.
        canvas.Pen().SetMode(pmCopy);
        canvas.ApplyPen();
    }
}

void TCustomDuvPanelExtended::UndoZoom()
{
    // The handler runs before Zoomed is cleared, so it can still see the state being left.
    if (OnUndoZoom) OnUndoZoom(this);
    Invalidate();
    Zoomed = false;
}

void TCustomDuvPanelExtended::DefineProperties(TFiler& filer)
{
    TCustomDuvPanel::DefineProperties(filer);
    // These three old panel-level names are accepted when reading and passed on to the zoom
    // object, whose own table now declares the values.
    filer.DefineReadOnlyProperty("AllowZoom", [this](TReader& reader) { zoom_->SetAllow(reader.ReadBoolean()); });
    filer.DefineReadOnlyProperty("AnimatedZoom", [this](TReader& reader) { zoom_->SetAnimated(reader.ReadBoolean()); });
    filer.DefineReadOnlyProperty("AnimatedZoomSteps", [this](TReader& reader) {
        zoom_->SetAnimatedSteps(static_cast<int>(reader.ReadInteger()));
    });
    filer.DefineProperty(
        "PrintMargins",
        [this](TReader& reader) {
            reader.ReadListBegin();
            // Starting from the current margins means a short list changes just the sides it
            // names: a list of 10 and 20 sets Left and Top and keeps the rest. Values past the
            // fourth are read and dropped, so the reader still reaches the end of the list.
            int values[4] = {PrintMargins.Left, PrintMargins.Top, PrintMargins.Right, PrintMargins.Bottom};
            for (int i = 0; !reader.EndOfList(); ++i) {
                const auto value = static_cast<int>(reader.ReadInteger());
                if (i < 4) values[i] = value;
            }
            reader.ReadListEnd();
            PrintMargins = {values[0], values[1], values[2], values[3]};
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            // The order must match the reader above: left, top, right, bottom.
            for (int value : {PrintMargins.Left, PrintMargins.Top, PrintMargins.Right, PrintMargins.Bottom})
                writer.WriteInteger(value);
            writer.WriteListEnd();
        },
        PrintMargins != kDefaultPrintMargins);
}

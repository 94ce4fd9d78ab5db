/*
 * Implements a chart panel from window input to pixels: a plain panel base with bounds, bevels and
 * handlers, and on top of it a panel that draws through a replaceable canvas. Property changes end
 * in Invalidate, and the window then calls Paint, which shows the canvas buffer again or draws
 * everything through DrawToCanvas. Bitmaps, metafiles and print output pass through that same
 * DrawToCanvas with buffering switched off for the time. The picture is stacked in layers, each
 * with a kept copy of what lies under it, so RepaintLayer can replace one layer without drawing
 * the whole chart.
 */
#include "chart/engine/DuvPanel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <span>

#include "chart/engine/DuvProcs.h"
#include "chart/graphics/BmpCodec.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvFilterBase.h"
#include "chart/graphics/DuvHtml.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/Metafile.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/SafeFile.h"
#include "platform/ui/Printers.h"
#include "platform/core/ScopeGuard.h"

// Read by the chart panel's constructor, so a change affects panels created afterwards and leaves
// existing ones alone. While it is empty the constructor looks up no stored canvas name.
std::string DefaultCanvasName;
// This flag and the next are consulted by ClippingAllowed. When a print runs through
// DrawWhileMetafiling both conditions hold at once, and either flag is then enough to allow
// clipping.
bool ClipWhenPrinting = true;
bool ClipWhenMetafiling = true;
bool PrintPanelDecorations = true;
bool EraseBackground = false;

// Resolves system colours, which are values from 0xFF000000 to 0xFF00001E, to the RGB they stand
// for at the moment of the call. An ordinary colour comes back unchanged, and clNone becomes 0,
// which is black; it is tested first so that it never reaches the range check.
TColor PanelColorToRGB(TColor color)
{
    if (color == clNone) return 0;
    const auto value = static_cast<std::uint32_t>(color);
    if (value >= 0xFF000000u && value <= 0xFF00001Eu) return FromQRgb(ToQColor(color).rgb());
    return color;
}

// Compares the larger scale with eight times the smaller, so the order of the arguments does not
// matter. Scales of 10 and 1 are too uneven (10 > 8), while 8 and 1 still pass because the
// comparison is strict.
bool StretchTooUneven(double sx, double sy)
{
    constexpr double kMostUnevenStretch = 8;
    return std::max(sx, sy) > kMostUnevenStretch * std::min(sx, sy);
}

// Runs the given drawing on a fresh bitmap. An opaque background gets a format without alpha; any
// other gets premultiplied alpha, so that untouched pixels stay see-through. The painter is ended
// before the image is returned, so none is still open on it.
QImage DrawnAsBitmap(int width, int height, const QColor& background, const std::function<void(QPainter&)>& draw)
{
    QImage bitmap(width, height, background.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(background);
    QPainter painter(&bitmap);
    draw(painter);
    painter.end();
    return bitmap;
}

// ---------------------------------------------------------------- drag records

void TZoomPanning::Activate(int x, int y)
{
    // Both corners start at the pressed point, so a drag that has not moved yet has no extent.
    X0 = X1 = x;
    Y0 = Y1 = y;
    Active = true;
}

// Orders the two corners on each axis separately, whatever way the drag went. A drag from (50, 10)
// to (20, 40) swaps only the X values and becomes (20, 10) to (50, 40).
void TZoomPanning::Check()
{
    if (X0 > X1) std::swap(X0, X1);
    if (Y0 > Y1) std::swap(Y0, Y1);
}

void TDuvPanning::DeclareProperties(TPropertyDeclarer<TDuvPanning>& p)
{
    using P = TDuvPanning;
    p.Boolean("InsideBounds", &P::InsideBounds, &P::SetInsideBounds).Default(false);
    p.Enum("MouseWheel", &P::MouseWheel, &P::SetMouseWheel).Default(pmwNormal);
}

void TDuvPanning::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TDuvPanning*>(source);
    if (!other) return TZoomPanning::Assign(source);
    // A chart's copy leaves the wheel's settings (this and the zoom's wheel) as they were.
    AssignPublishedPropertiesExcept(*this, const_cast<TDuvPanning&>(*other), {"MouseWheel"});
}

// ---------------------------------------------------------------- listeners

int TDuvEventListeners::Add(IPanelEventListener* listener)
{
    // A listener that is already in the list keeps its place and its index is returned, so adding
    // it twice does not make it receive each event twice.
    const auto found = std::find(items_.begin(), items_.end(), listener);
    if (found != items_.end()) return static_cast<int>(found - items_.begin());
    items_.push_back(listener);
    return Count() - 1;
}

// Returns the index the listener had, or -1 if it was not in the list. Later listeners move down
// by one and keep their order, so indexes held from Add can go stale after a removal. The listener
// itself is not deleted.
int TDuvEventListeners::RemoveListener(IPanelEventListener* listener)
{
    const auto found = std::find(items_.begin(), items_.end(), listener);
    if (found == items_.end()) return -1;
    const int index = static_cast<int>(found - items_.begin());
    items_.erase(found);
    return index;
}

// ---------------------------------------------------------------- the captionless panel

TCustomPanelNoCaption::TCustomPanelNoCaption(TComponent* owner) : TComponent(owner) {}

void TCustomPanelNoCaption::DeclareProperties(TPropertyDeclarer<TCustomPanelNoCaption>& p)
{
    using P = TCustomPanelNoCaption;
    // Those of the control on its form, not of what it shows (the component's Tag too): a copy
    // of the panel's settings leaves them.
    p.Int64("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0).OfTheControl();
    p.Integer("Left", &P::Left, &P::SetLeft).OfTheControl();
    p.Integer("Top", &P::Top, &P::SetTop).OfTheControl();
    p.Integer("Width", &P::Width, &P::SetWidth).OfTheControl();
    p.Integer("Height", &P::Height, &P::SetHeight).OfTheControl();
    p.Enum("Align", &P::Align, &P::SetAlign).Default(alNone).OfTheControl();
    p.Set("Anchors", &P::Anchors, &P::SetAnchors).Default(TAnchors{akLeft, akTop}).OfTheControl();
    // The bevels and the colour below carry no OfTheControl mark, so a copy of the panel's
    // settings takes them along, whereas BorderWidth stays with the control.
    p.Enum("BevelInner", &P::BevelInner, &P::SetBevelInner).Default(bvNone);
    p.Enum("BevelOuter", &P::BevelOuter, &P::SetBevelOuter).Default(bvRaised);
    p.Integer("BevelWidth", &P::BevelWidth, &P::SetBevelWidth).Default(1);
    p.Integer("BorderWidth", &P::BorderWidth, &P::SetBorderWidth).Default(0).OfTheControl();
    p.Color("Color", &P::Color, &P::SetColor).Default(clBtnFace);
    p.Boolean("ParentColor", &P::ParentColor, &P::SetParentColor).Default(false).OfTheControl();
    p.Boolean("Locked", &P::Locked, &P::SetLocked).Default(false).OfTheControl();
    p.Integer("Cursor", &P::Cursor, &P::SetCursor).Default(crDefault).OfTheControl();
    p.String("Hint", &P::OwnHint, &P::SetHint).Default(std::string()).OfTheControl();
    p.Boolean("ShowHint", &P::OwnShowHint, &P::SetShowHint).Default(false).OfTheControl();
    p.Boolean("TabStop", &P::TabStop, &P::SetTabStop).Default(false).OfTheControl();
    p.Event("OnClick", &P::OnClick);
    p.Event("OnDblClick", &P::OnDblClick);
    p.Event("OnEnter", &P::OnEnter);
    p.Event("OnExit", &P::OnExit);
    p.Event("OnKeyDown", &P::OnKeyDown);
    p.Event("OnKeyUp", &P::OnKeyUp);
    p.Event("OnMouseDown", &P::OnMouseDown);
    p.Event("OnMouseMove", &P::OnMouseMove);
    p.Event("OnMouseUp", &P::OnMouseUp);
    p.Event("OnMouseWheel", &P::OnMouseWheel);
    p.Event("OnResize", &P::OnResize);
}

// Negative sizes are stored as 0. All four fields are set before Resize runs, so its handlers see
// the final bounds, and a pure move does not call it.
void TCustomPanelNoCaption::SetBounds(int left, int top, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (resized) Resize();
}

// Setting a colour ends the use of the parent's colour even when the value is the one already
// held, which is why the flag is cleared before the comparison.
void TCustomPanelNoCaption::SetColor(TColor value)
{
    parentColor_ = false;
    if (SetIfChanged(color_, value)) Invalidate();
}

void TCustomPanelNoCaption::SetBevelInner(TPanelBevel value)
{
    if (SetIfChanged(bevelInner_, value)) Invalidate();
}

void TCustomPanelNoCaption::SetBevelOuter(TPanelBevel value)
{
    if (SetIfChanged(bevelOuter_, value)) Invalidate();
}

void TCustomPanelNoCaption::SetBevelWidth(int value)
{
    // 0 is a bevel of no width: the chart properties dialog's bevel steps start from it.
    if (SetIfChanged(bevelWidth_, std::max(value, 0))) Invalidate();
}

void TCustomPanelNoCaption::SetBorderWidth(int value)
{
    if (SetIfChanged(borderWidth_, std::max(value, 0))) Invalidate();
}

// Without a window the cursor is just stored.
void TCustomPanelNoCaption::SetCursor(TCursor value)
{
    if (!SetIfChanged(cursor_, value)) return;
    if (window_) window_->ShowCursor(value);
}

// The window is kept as a plain pointer that nothing here deletes. It may be null, so the code
// that uses it tests it first.
void TCustomPanelNoCaption::SetWindow(IPanelWindow* window) { window_ = window; }

// The change is announced even when there is no window, so whoever follows the panel's changes
// hears of it while nothing can be painted.
void TCustomPanelNoCaption::Invalidate()
{
    AnnounceChange(this);
    if (window_) window_->RepaintWindow();
}

// The input methods from here on only pass the call to the assigned handler, if there is one. The
// chart panel builds its own routing on top and calls these by qualified name.
void TCustomPanelNoCaption::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TCustomPanelNoCaption::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TCustomPanelNoCaption::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TCustomPanelNoCaption::Click()
{
    if (OnClick) OnClick(this);
}

void TCustomPanelNoCaption::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

// The answer starts as not handled and becomes true only if the handler sets it; with no handler
// the wheel is reported as unhandled.
bool TCustomPanelNoCaption::MouseWheel(TShiftState shift, int delta, int x, int y)
{
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, delta, x, y, handled);
    return handled;
}

// The key is passed by reference through to the handler, so a handler can change it for the
// caller.
void TCustomPanelNoCaption::KeyDown(int& key, TShiftState shift)
{
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TCustomPanelNoCaption::KeyUp(int& key, TShiftState shift)
{
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TCustomPanelNoCaption::MouseLeave() {}

void TCustomPanelNoCaption::Resize()
{
    if (OnResize) OnResize(this);
}

void TCustomPanelNoCaption::SysColorChange() {}

// ---------------------------------------------------------------- the chart panel

TCustomDuvPanel::TCustomDuvPanel(TComponent* owner) : TCustomPanelNoCaption(owner)
{
    // The base declares TabStop with a default of false and this class declares it again with
    // true, so the constructor has to set the value that its own property table promises.
    SetTabStop(true);
    TCustomPanelNoCaption::SetBounds(Left(), Top(), 400, 250);
    // A panel that is being loaded skips the stored setting, since DefineProperties reads a canvas
    // name from the stream and Loaded acts on it.
    if (!DefaultCanvasName.empty() && !HasState(csLoading))
        defaultCanvas_ = ReadEditorString("DefaultCanvas", DefaultCanvasName);
    // The canvas must exist before the objects below can report a change, and it is also needed by
    // accessors such as Monochrome that use it without a null test.
    SelectCanvasClass();
    // One handler serves the 3D options, the shadow, the emboss and the border, so a change inside
    // any of them repaints the panel. It captures the panel itself, which owns those objects. The
    // panning object gets no handler, so changing it repaints nothing.
    const TChangeHandler refresh = [this](TObject*) { RefreshPanel(); };
    view3DOptions_ = std::make_unique<TView3DOptions>(this, refresh);
    SavedCursor = Cursor();
    panning_ = std::make_unique<TDuvPanning>();
    shadow_ = std::make_unique<TDuvShadow>(refresh);
    emboss_ = std::make_unique<TDuvEmboss>(refresh);
    border_ = std::make_unique<TDuvHiddenPen>(refresh);
}

TCustomDuvPanel::~TCustomDuvPanel()
{
    // Layer painters can outlive the panel. Their link is cut first, since the destructor of a
    // painter that is still linked calls back into its panel.
    for (TKeptLayer& layer : layers_)
        for (TLayerPainter* painter : layer.Painters) painter->panel_ = nullptr;
    // The destroying state is set before the owned components go, because DispatchEvent returns at
    // once in that state and listeners get no events from a half-destroyed panel. The canvas is
    // released after the components, so it still exists while they are being destroyed.
    SetStateFlags(csDestroying, true);
    DestroyComponents();
    canvas_.reset();
    filterPicture_.reset();
}

void TCustomDuvPanel::DeclareProperties(TPropertyDeclarer<TCustomDuvPanel>& p)
{
    p.Object("Border", &TCustomDuvPanel::Border, &TCustomDuvPanel::SetBorder);
    p.Integer("BorderRound", &TCustomDuvPanel::BorderRound, &TCustomDuvPanel::SetBorderRound).Default(0);
    p.Object("Emboss", &TCustomDuvPanel::Emboss, &TCustomDuvPanel::SetEmboss);
    p.Integer("MarginLeft", &TCustomDuvPanel::MarginLeft, &TCustomDuvPanel::SetMarginLeft).Default(3);
    p.Integer("MarginTop", &TCustomDuvPanel::MarginTop, &TCustomDuvPanel::SetMarginTop).Default(4);
    p.Integer("MarginRight", &TCustomDuvPanel::MarginRight, &TCustomDuvPanel::SetMarginRight).Default(3);
    p.Integer("MarginBottom", &TCustomDuvPanel::MarginBottom, &TCustomDuvPanel::SetMarginBottom).Default(4);
    p.Enum("MarginUnits", &TCustomDuvPanel::MarginUnits, &TCustomDuvPanel::SetMarginUnits).Default(muPercent);
    p.Object("Panning", &TCustomDuvPanel::Panning, &TCustomDuvPanel::SetPanning);
    p.Boolean("PrintProportional", &TCustomDuvPanel::PrintProportional, &TCustomDuvPanel::SetPrintProportional)
        .Default(true);
    p.Integer("PrintResolution", &TCustomDuvPanel::PrintResolution, &TCustomDuvPanel::SetPrintResolution)
        .Default(0);
    p.Object("Shadow", &TCustomDuvPanel::Shadow, &TCustomDuvPanel::SetShadow);
    p.Boolean("View3D", &TCustomDuvPanel::View3D, &TCustomDuvPanel::SetView3D).Default(true);
    p.Object("View3DOptions", &TCustomDuvPanel::View3DOptions, &TCustomDuvPanel::SetView3DOptions);
    p.Boolean("TabStop", &TCustomDuvPanel::TabStop, &TCustomDuvPanel::SetTabStop).Default(true);
}

// Like the other setters that take an object, this copies the values into the panel's own object
// and ignores null. The caller keeps its object, and the refresh handler given in the constructor
// stays in place.
void TCustomDuvPanel::SetBorder(const TDuvHiddenPen* value)
{
    if (value) border_->Assign(value);
}

// While loading, the window region is left alone; Loaded sets it once when all properties have
// been read.
void TCustomDuvPanel::SetBorderRound(int value)
{
    if (!SetIfChanged(borderRound_, value)) return;
    if (!HasState(csLoading)) SetBorderRegion();
    Invalidate();
}

void TCustomDuvPanel::SetEmboss(const TDuvEmboss* value)
{
    if (value) emboss_->Assign(value);
}

void TCustomDuvPanel::SetShadow(const TDuvShadow* value)
{
    if (value) shadow_->Assign(value);
}

void TCustomDuvPanel::SetView3DOptions(const TView3DOptions* value)
{
    if (value) view3DOptions_->Assign(value);
}

void TCustomDuvPanel::SetPanning(const TDuvPanning* value)
{
    if (value) panning_->Assign(value);
}

void TCustomDuvPanel::SetMarginUnits(TDuvUnits value)
{
    if (SetIfChanged(marginUnits_, value)) Invalidate();
}

// Listeners are told after the field has changed, so they read the new state when they react.
// Setting the same value again sends no event.
void TCustomDuvPanel::SetView3D(bool value)
{
    if (!SetIfChanged(view3D_, value)) return;
    Invalidate();
    BroadcastEvent<TDuvView3DEvent>();
}

// These settings live on the canvas and not in the panel, which is why Assign has to carry them
// over separately in AssignUnpublished.
bool TCustomDuvPanel::Monochrome() const { return canvas_->GetMonochrome(); }
void TCustomDuvPanel::SetMonochrome(bool value) { canvas_->SetMonochrome(value); }
bool TCustomDuvPanel::BufferedDisplay() const { return canvas_->GetBufferedDisplay(); }
void TCustomDuvPanel::SetBufferedDisplay(bool value) { canvas_->SetBufferedDisplay(value); }

// The border style is another view of the border pen's visibility and has no field of its own. Any
// value other than bsSingle hides the border.
int TCustomDuvPanel::GetBorderStyle() const { return border_->Visible() ? bsSingle : bsNone; }
void TCustomDuvPanel::SetBorderStyle(int value) { border_->SetVisible(value == bsSingle); }

// ---------------------------------------------------------------- canvas

void TCustomDuvPanel::AttachCanvas()
{
    // Outside a paint WindowCanvas is null, so a new canvas normally starts without a painter and
    // gets one from Paint or from an unbuffered drawing.
    canvas_->SetCanvas(WindowCanvas);
    if (auto* gdi = dynamic_cast<TDuvCanvas3D*>(canvas_.get()))
        gdi->HasParentWindow = [this] { return HasParentWindow(); };
}

// Swaps in a canvas at run time and carries the settings of the old one over. The panel takes
// ownership, and a null canvas leaves everything as it was. SelectCanvasClass differs in that it
// starts from the fresh canvas's own settings.
void TCustomDuvPanel::ReplaceCanvas(std::unique_ptr<TCanvas3D> canvas, const std::string& className)
{
    if (!canvas) return;
    canvasClassName_ = className;
    std::unique_ptr<TCanvas3D> old = std::move(canvas_);
    canvas_ = std::move(canvas);
    AttachCanvas();
    if (old) {
        // Copying settings can ask for repaints through the panel, so they are held back until the
        // new canvas is complete; a single Invalidate follows at the end. The former value is put
        // back, because the caller may have switched repainting off itself.
        const bool saved = AutoRepaint;
        AutoRepaint = false;
        canvas_->AssignSettings(*old);
        AutoRepaint = saved;
        old.reset();
    }
    // The streamed name follows the canvas in use, so a saved panel comes back with the same
    // class.
    defaultCanvas_ = canvasClassName_;
    if (AutoRepaint) Invalidate();
}

// Creates the canvas named by defaultCanvas_, and does nothing if the current one already is of
// that class. The old canvas is destroyed before the new one is created, so no pointer to it may
// be held across this call.
void TCustomDuvPanel::SelectCanvasClass()
{
    const TCanvasClass& chosen = FindCanvasClass(defaultCanvas_);
    if (canvas_ && canvasClassName_ == chosen.ClassName) return;
    canvas_.reset();
    canvas_ = chosen.Create();
    canvasClassName_ = chosen.ClassName;
    AttachCanvas();
}

// The filter list is created at its first use. A panel that was never asked for it has a null
// filterPicture_, which ApplyPictureFilters takes as having nothing to do.
TFilterItems* TCustomDuvPanel::GetFilters()
{
    if (!filterPicture_) {
        filterPicture_ = std::make_unique<TDuvPicture>();
        filterPicture_->GetFilters()->OnChange = [this](TObject*) { RefreshPanel(); };
    }
    return filterPicture_->GetFilters();
}

// ---------------------------------------------------------------- repaint helpers

void TCustomDuvPanel::Invalidate()
{
    // The announcement comes before the AutoRepaint test, so changes made while repainting is off
    // are still heard of.
    AnnounceChange(this);
    if (!AutoRepaint) return;
    // Inside a TLayerChangeScope a change does not spoil the whole picture. It is only noted here,
    // and the scope repaints the layer when it ends.
    if (layerOnly_) {
        layerWanted_ = true;
        return;
    }
    // The canvas has to be told as well as the window, because Paint shows the existing buffer
    // again for as long as the canvas's ReuseBuffer allows it.
    if (canvas_) canvas_->Invalidate();
    TCustomPanelNoCaption::Invalidate();
}

// Forces the paint at once, under the same conditions as Invalidate: with repainting off, or
// inside a layer scope, nothing has been invalidated and there is nothing to force.
void TCustomDuvPanel::Repaint()
{
    Invalidate();
    if (AutoRepaint && !layerOnly_ && Window()) Window()->RepaintWindowNow();
}

// The helpers from here on take the panel's field by reference, store the value and repaint only
// if it differs. Setters built on them can be called repeatedly with the same value at no drawing
// cost.
void TCustomDuvPanel::ChangeFlagAndRepaint(bool& field, bool value)
{
    if (SetIfChanged(field, value)) Invalidate();
}

void TCustomDuvPanel::ChangeColorAndRepaint(TColor& field, TColor value)
{
    if (SetIfChanged(field, value)) Invalidate();
}

void TCustomDuvPanel::ChangeIntegerAndRepaint(int& field, int value)
{
    if (SetIfChanged(field, value)) Invalidate();
}

void TCustomDuvPanel::ChangeFloatAndRepaint(double& field, double value)
{
    if (SetIfChanged(field, value)) Invalidate();
}

void TCustomDuvPanel::ChangeTextAndRepaint(std::string& field, const std::string& value)
{
    if (SetIfChanged(field, value)) Invalidate();
}

void TCustomDuvPanel::RefreshPanel() { Invalidate(); }

// ---------------------------------------------------------------- chart rectangle

int TCustomDuvPanel::BorderAndBevelWidth() const
{
    // Adds up what surrounds the chart on each side. With BorderWidth 2, both bevels present at
    // BevelWidth 1 and a visible border pen of width 3, the result is 2 + 1 + 1 + 3 = 7.
    int width = BorderWidth();
    if (BevelInner() != bvNone) width += BevelWidth();
    if (BevelOuter() != bvNone) width += BevelWidth();
    if (border_->Visible()) width += border_->Width();
    return width;
}

void TCustomDuvPanel::ComputeChartRect() { ChartRect = ChartRectIn(PanelBounds); }

// Margins are pixels or whole percentages of the bounds, the latter rounded down by integer
// division. For bounds of 400 by 250, a border and bevel width of 1 and margins of 3 and 4
// percent, the margins are 12 and 10 pixels and the rectangle is (13, 11) to (387, 239), before
// shadow and emboss take their share.
TRect TCustomDuvPanel::ChartRectIn(const TRect& bounds) const
{
    const int b = BorderAndBevelWidth();
    const auto pixels = [this](int margin, int size) { return marginUnits_ == muPixels ? margin : margin * size / 100; };
    const int width = bounds.Right - bounds.Left, height = bounds.Bottom - bounds.Top;
    TRect r{bounds.Left + b + pixels(margins_.Left, width), bounds.Top + b + pixels(margins_.Top, height),
            bounds.Right - b - pixels(margins_.Right, width), bounds.Bottom - b - pixels(margins_.Bottom, height)};
    if (shadow_->Visible()) {
        // The shadow takes room on the side it falls to. A size of 4 pulls the right edge in by 4;
        // a size of -4 moves the left edge in by 4 instead, since subtracting a negative value
        // adds to it.
        const int h = shadow_->HorizSize(), v = shadow_->VertSize();
        if (h > 0) r.Right -= h; else r.Left -= h;
        if (v > 0) r.Bottom -= v; else r.Top -= v;
    }
    if (emboss_->Visible()) {
        // The emboss takes its room on the side opposite to the shadow's: a positive size moves
        // the left or top edge in, a negative one the right or bottom edge.
        const int h = emboss_->HorizSize(), v = emboss_->VertSize();
        if (h > 0) r.Left += h; else r.Right += h;
        if (v > 0) r.Top += v; else r.Bottom += v;
    }
    return r;
}

void TCustomDuvPanel::NormalizeChartRect()
{
    // Keeps the rectangle usable when margins and borders leave no room. Crossed edges become one
    // pixel, so Left 50 and Right 40 give Right 51, while edges that coincide are opened to the
    // panel's full width or height. The size and centre fields below are derived from the
    // corrected edges and must be computed after them.
    ChartRect.Left = std::max(ChartRect.Left, PanelBounds.Left);
    ChartRect.Top = std::max(ChartRect.Top, PanelBounds.Top);
    if (ChartRect.Right < ChartRect.Left)
        ChartRect.Right = ChartRect.Left + 1;
    else if (ChartRect.Right == ChartRect.Left)
        ChartRect.Right = ChartRect.Left + Width();
    if (ChartRect.Bottom < ChartRect.Top)
        ChartRect.Bottom = ChartRect.Top + 1;
    else if (ChartRect.Bottom == ChartRect.Top)
        ChartRect.Bottom = ChartRect.Top + Height();
    ChartWidth = ChartRect.Right - ChartRect.Left;
    ChartHeight = ChartRect.Bottom - ChartRect.Top;
    ChartXCenter = (ChartRect.Left + ChartRect.Right) / 2;
    ChartYCenter = (ChartRect.Top + ChartRect.Bottom) / 2;
}

void TCustomDuvPanel::FixChartRect(bool fixed)
{
    // The fixed rectangle is emptied on each call, and empty means not taken yet: the next
    // DrawToCanvas fills it from the ChartRect that is current then. Calling this again with true
    // therefore fixes the newest rectangle.
    chartRectFixed_ = fixed;
    FixedChartRect = {};
}

bool TCustomDuvPanel::ClippingAllowed()
{
    // A canvas with full rotation is not clipped in 3D view. Otherwise a screen paint may always
    // clip, and printing and metafiles follow their global flags.
    if (canvas_->SupportsFullRotation() && view3D_) return false;
    const bool metafiling = canvas_->Metafiling;
    return (!IsPrinting && !metafiling) || (IsPrinting && ClipWhenPrinting) || (metafiling && ClipWhenMetafiling);
}

void TCustomDuvPanel::ClipToPanel(TCanvas3D& canvas) const
{
    // A polygon clips to exactly its pixels on every canvas (the smooth canvas' rectangle clip
    // keeps a row more above and below for the chart's rectangle).
    TRect b = PanelBounds;
    // Non-empty HostBounds cut the clip down to the part of the panel that lies inside them; empty
    // ones mean no such limit.
    if (!HostBounds.IsEmpty())
        b = {std::max(b.Left, HostBounds.Left), std::max(b.Top, HostBounds.Top), std::min(b.Right, HostBounds.Right),
             std::min(b.Bottom, HostBounds.Bottom)};
    const TPointArray corners{{b.Left, b.Top}, {b.Right, b.Top}, {b.Right, b.Bottom}, {b.Left, b.Bottom}};
    canvas.ClipToPolygon(corners, 4, false);
}

// Moves the rectangle in to the middle of the border line and returns the half still left inside
// on the right and bottom. A width of 4 gives d = 3: left and top move by 2, right and bottom by
// 1, and 1 is returned. A width of 1 changes nothing and returns 0. With small dots the rectangle
// stays as it is and 1 is returned.
int TCustomDuvPanel::BorderInset(TRect& r) const
{
    if (border_->SmallDots()) return 1;
    const int d = border_->Width() - 1;
    if (d <= 0) return d;
    r.Left += (d + 1) / 2;
    r.Top += (d + 1) / 2;
    r.Right -= d / 2;
    r.Bottom -= d / 2;
    return d / 2;
}

// ---------------------------------------------------------------- drawing

TColor TCustomDuvPanel::GetBackgroundColor() { return PanelColorToRGB(Color()); }

void TCustomDuvPanel::DrawContents(const TRect&) {}

// The window's client rectangle wins when there is a window, and it need not start at 0. Without a
// window the panel's stored size is used, so pictures can be made of a panel that is not on
// screen.
TRect TCustomDuvPanel::GetPanelRect() const
{
    if (Window()) return Window()->ClientRect();
    return {0, 0, Width(), Height()};
}

void TCustomDuvPanel::Paint(QPainter* windowCanvas)
{
    // During a print the canvas is attached to the print target, and a window paint arriving then
    // would switch it to the window in the middle of the drawing.
    if (IsPrinting) return;
    WindowCanvas = windowCanvas;
    canvas_->SetCanvas(windowCanvas);
    // The painter lives only for this paint: nothing may keep it.
    const TScopeGuard detach([this] {
        canvas_->SetCanvas(nullptr);
        WindowCanvas = nullptr;
    });
    // If the buffer is still current the canvas shows it and nothing is drawn again; otherwise the
    // full path runs.
    if (!canvas_->ReuseBuffer()) DrawFullPanel();
}

bool TCustomDuvPanel::InvertsNatively() const
{
    const auto* buffered = dynamic_cast<const TDuvCanvas3D*>(canvas_.get());
    return !buffered || buffered->InvertsNatively();
}

namespace {
// Every pixel of the device's picture from the image, whatever clip and transform are in force.
void ReplaceWholeBuffer(QPainter& device, const QImage& image)
{
    device.save();
    device.resetTransform();
    device.setClipping(false);
    // Source mode makes the image replace what is there, alpha included. The default mode would
    // blend it over the old pixels, and transparent parts would let them show through.
    device.setCompositionMode(QPainter::CompositionMode_Source);
    device.drawImage(0, 0, image);
    device.restore();
}

}  // namespace

// While the scope lives, Invalidate only notes that a layer wants repainting. Scopes can nest:
// outer_ records that another one was already open, and then neither the note is cleared here nor
// the repaint done at the end, so the outermost scope answers for them all. An inactive scope has
// no panel and does nothing.
TLayerChangeScope::TLayerChangeScope(TCustomDuvPanel* panel, bool active) : panel_(active ? panel : nullptr)
{
    if (!panel_) return;
    outer_ = panel_->layerOnly_;
    if (!outer_) panel_->layerWanted_ = false;
    panel_->layerOnly_ = true;
}

TLayerChangeScope::~TLayerChangeScope()
{
    if (!panel_ || outer_) return;
    // The flag must be down before RepaintLayer runs, because that may fall back to Invalidate,
    // which would otherwise just make another note and paint nothing.
    panel_->layerOnly_ = false;
    if (!panel_->layerWanted_) return;
    panel_->layerWanted_ = false;
    // An exception that leaves a destructor ends the program, so a failure in drawing is caught
    // here.
    try {
        panel_->RepaintLayer();
    } catch (...) {
        // A failed drawing leaves the picture to the next whole paint.
        panel_->Invalidate();
    }
}

TLayerPainter::~TLayerPainter()
{
    if (panel_) panel_->RemoveLayerPainter(this);
}

TCustomDuvPanel* TLayerPainter::LayerPanel() const { return panel_; }

// Leaves the present panel, if any, before joining the new one; a null panel just leaves.
void TLayerPainter::Join(TCustomDuvPanel* panel, TPanelLayer layer)
{
    if (panel_) panel_->RemoveLayerPainter(this);
    if (panel) panel->AddLayerPainter(this, layer);
}

void TCustomDuvPanel::AddLayerPainter(TLayerPainter* painter, TPanelLayer layer)
{
    // The picture layer takes no painters. A painter belongs to one layer of one panel at a time,
    // so joining again moves it to the end of the new layer's list, and painters draw in the order
    // in which they joined.
    assert(layer != TPanelLayer::Picture);
    if (painter->panel_) painter->panel_->RemoveLayerPainter(painter);
    KeptLayer(layer).Painters.push_back(painter);
    painter->panel_ = this;
}

void TCustomDuvPanel::RemoveLayerPainter(TLayerPainter* painter)
{
    // A painter that belongs to another panel is left alone. The caller need not know the layer,
    // as all of them are searched.
    if (painter->panel_ != this) return;
    for (TKeptLayer& layer : layers_) std::erase(layer.Painters, painter);
    painter->panel_ = nullptr;
}

// Returns the picture under a layer, or null for the picture itself and for a layer the last paint
// did not keep. The result points into the panel's own store, which later paints overwrite, so it
// is to be used at once and not held.
const QImage* TCustomDuvPanel::KeptPicture(TPanelLayer layer)
{
    if (layer == TPanelLayer::Picture) return nullptr;
    TakePendingPictures();
    const TKeptLayer& kept = KeptLayer(layer);
    return kept.Kept ? &kept.Under : nullptr;
}

void TCustomDuvPanel::TakePendingPictures()
{
    // The loop below fills in the pictures that were promised but not copied, going from the top
    // layer down. A layer still pending has drawn nothing, so the picture under it equals the one
    // under the next kept layer above, or the buffer itself when there is none. If Overlay has
    // drawn and Live has not, Live takes Overlay's picture.
    auto* buffered = dynamic_cast<TDuvCanvas3D*>(canvas_.get());
    if (!buffered) return;
    // A layer being drawn that has drawn nothing yet: the buffer is still the picture under it.
    buffered->KeepBeforeDrawing();
    const QImage* above = nullptr;
    for (auto l = static_cast<int>(TPanelLayer::Overlay); l >= static_cast<int>(TPanelLayer::Live); --l) {
        TKeptLayer& kept = KeptLayer(static_cast<TPanelLayer>(l));
        if (!kept.Kept) continue;
        if (kept.Pending) {
            // Shared until one of them is written.
            if (above) kept.Under = *above;
            else buffered->KeepBufferIn(kept.Under);
            kept.Pending = false;
        }
        above = &kept.Under;
    }
}

// Has its effect when DrawContents calls it: DrawToCanvas clears the kept state before that and
// collects the live layer after it. If it is not called, a repaint of the live layer falls back to
// a whole paint.
void TCustomDuvPanel::KeepPictureUnderLayer() { KeepUnder(TPanelLayer::Live); }

void TCustomDuvPanel::KeepUnder(TPanelLayer layer)
{
    TKeptLayer& kept = KeptLayer(layer);
    // Reset first, so that each early return below leaves the layer marked as not kept and an old
    // picture is never used.
    kept.Kept = kept.Pending = false;
    kept.Drawn = QRegion();
    // An overlay nobody joined draws nothing: the picture under it is not copied at every paint.
    if (layer == TPanelLayer::Overlay && kept.Painters.empty()) return;
    auto* buffered = dynamic_cast<TDuvCanvas3D*>(canvas_.get());
    const QImage* buffer = buffered ? buffered->BufferBitmap() : nullptr;
    // Only a paint into the buffer leaves a picture the next paint would show.
    if (IsPrinting || canvas_->Metafiling || !buffer || buffered->DrawingImage() != buffer) return;
    // Taken by the layer's first drawing call; a layer that draws nothing takes none.
    kept.Kept = true;
    kept.Pending = true;
    // The canvas is handed the image to fill at the first drawing call, and from here on it
    // records the region that the layer draws over.
    buffered->StartReach(&kept.Under);
}

void TCustomDuvPanel::CollectLayer(TPanelLayer layer)
{
    TKeptLayer& kept = KeptLayer(layer);
    if (!kept.Kept) return;
    // The cast needs no check: Kept is set in KeepUnder only when the canvas is a TDuvCanvas3D.
    // Whether the copy is still waiting has to be asked before StopReach ends the recording.
    auto& buffered = static_cast<TDuvCanvas3D&>(*canvas_);
    kept.Pending = buffered.KeepAwaitsReach();
    kept.Drawn = buffered.StopReach();
}

void TCustomDuvPanel::DrawLayerFigures(TPanelLayer layer)
{
    if (layer == TPanelLayer::Live) DrawLiveLayer();
    // The painters start from the same canvas state whether a paint or a layer's repaint draws
    // them, and leave none behind for the next paint.
    canvas_->ResetState();
    const TScopeGuard reset([this] { canvas_->ResetState(); });
    // A painter may leave its layer while it draws, so they are gone through as they were; a
    // layer of a few painters is taken on the stack, as it is drawn at every move of the mouse.
    const std::vector<TLayerPainter*>& joined = KeptLayer(layer).Painters;
    constexpr std::size_t Few = 8;
    std::array<TLayerPainter*, Few> few{};
    std::vector<TLayerPainter*> many;
    std::span<TLayerPainter* const> painters;
    if (joined.size() <= Few) {
        std::copy(joined.begin(), joined.end(), few.begin());
        painters = std::span(few.data(), joined.size());
    } else {
        many = joined;
        painters = many;
    }
    // Membership is tested again before each call, since a painter drawn earlier in this loop may
    // have made this one leave the panel.
    for (TLayerPainter* painter : painters)
        if (painter->panel_ == this) painter->PaintLayer();
}

// Redraws one layer, and those above it, in the existing buffer and asks the window for just the
// changed part. True means the buffer was updated that way. False means that nothing was drawn
// here: either repainting is off, or a whole paint was asked for because the kept pictures cannot
// be used.
bool TCustomDuvPanel::RepaintLayer(TPanelLayer layer, bool showAtOnce)
{
    if (layer == TPanelLayer::Picture) {
        Invalidate();
        return false;
    }
    if (!AutoRepaint) return false;
    TakePendingPictures();
    auto* buffered = dynamic_cast<TDuvCanvas3D*>(canvas_.get());
    QImage* buffer = buffered ? buffered->BufferBitmap() : nullptr;
    constexpr TPanelLayer top = TPanelLayer::Overlay;
    // A layer above this one that had no painters at the last paint and has none now was not
    // kept: there is nothing of it to take off or to draw again. Told before anything draws: a
    // painter that joins meanwhile is drawn by the next paint.
    bool idle[static_cast<int>(top) + 1] = {};
    bool kept = buffer != nullptr;
    for (auto l = static_cast<int>(layer); l <= static_cast<int>(top); ++l) {
        const TKeptLayer& k = KeptLayer(static_cast<TPanelLayer>(l));
        idle[l] = l != static_cast<int>(layer) && !k.Kept && k.Drawn.isEmpty() && k.Painters.empty();
        // A kept picture is of use only while it matches the buffer in size and format; after a
        // resize, for example, it does not, and the whole chart has to be painted.
        kept = kept && (idle[l] || (k.Kept && k.Under.size() == buffer->size() && k.Under.format() == buffer->format()));
    }
    if (!kept || IsPrinting || !buffered->BeginLayerRepaint()) {
        Invalidate();
        return false;
    }
    // What the layers drew last time and what they draw now is all that may change; of that,
    // what differs from what the window shows is asked for.
    QRegion reach, changed;
    bool compared = false;
    // Figures of the layer may change the chart's state; nothing of that repaints meanwhile.
    AutoRepaint = false;
    // Repainting can be set to true outright, as the method has already returned if it was off.
    // This guard runs after stopReach, which is declared later, so recording has ended before the
    // canvas closes the repaint. If a layer throws, compared is still false, and the canvas is not
    // told that the picture is unchanged.
    const TScopeGuard done([this, buffered, &changed, &compared, showAtOnce] {
        AutoRepaint = true;
        buffered->EndLayerRepaint(changed, compared && changed.isEmpty());
        // The buffer stays current: the next paint shows it as it is.
        if (changed.isEmpty() || !Window()) return;
        // The changed region counts from the buffer's corner while the window may have its client
        // area elsewhere, so it is shifted. With a client area starting at (10, 5), a change at
        // (0, 0) is asked for at (10, 5).
        const TRect client = Window()->ClientRect();
        const QRegion part = changed.translated(client.Left, client.Top);
        if (showAtOnce) Window()->RepaintWindowPartNow(part);
        else Window()->RepaintWindowPart(part);
    });
    // A layer that failed to draw leaves the canvas recording no longer.
    const TScopeGuard stopReach([buffered] {
        if (buffered->Reaching()) buffered->StopReach();
    });
    // The old drawings of the layers are gathered before anything is taken off, so that the canvas
    // can keep those parts of the buffer as they are now.
    for (auto l = static_cast<int>(top); l >= static_cast<int>(layer); --l) reach += KeptLayer(static_cast<TPanelLayer>(l)).Drawn;
    buffered->KeepBufferBefore(reach);
    // The layers come off from the top down, so the picture is back as it was under this one.
    for (auto l = static_cast<int>(top); l >= static_cast<int>(layer); --l) {
        const TKeptLayer& k = KeptLayer(static_cast<TPanelLayer>(l));
        if (!idle[l]) buffered->RestoreBufferFrom(k.Under, k.Drawn);
    }
    // The layers go back on from the bottom up. For a repaint of Live, Live is drawn first, the
    // picture under Overlay is renewed within the area reached so far, and Overlay is drawn over
    // it. Each layer adds its new area to that reach, so the ones above also renew what has only
    // now been drawn over.
    for (auto l = static_cast<int>(layer); l <= static_cast<int>(top); ++l) {
        if (idle[l]) continue;
        const auto current = static_cast<TPanelLayer>(l);
        TKeptLayer& k = KeptLayer(current);
        // A higher layer keeps what the ones below it show now.
        if (current != layer) buffered->CopyBufferInto(k.Under, reach);
        buffered->StartReach();
        DrawLayerFigures(current);
        // The filters work on the whole picture under the overlay.
        if (current == TPanelLayer::Live) ApplyPictureFilters();
        k.Drawn = buffered->StopReach();
        reach += k.Drawn;
    }
    changed = buffered->BufferChangedSince(KeptLayer(layer).Under, reach);
    compared = true;
    return true;
}

void TCustomDuvPanel::DrawFullPanel()
{
    DrawToCanvas(WindowCanvas, Window() ? Window()->ClientRect() : GetPanelRect());
}

// The common path of window, picture and print output. The order matters: InitWindow gives
// PanelBounds, the chart rectangle is computed from those and corrected, then the layers are
// drawn, and the buffer is shown last, after the clip has been removed.
void TCustomDuvPanel::DrawToCanvas(QPainter* canvas, const TRect& r)
{
    // A drawing error reaches the caller: at run time the application's handler reports it.
    if (chartRectFixed_ && FixedChartRect == TRect{}) FixedChartRect = ChartRect;
    // A panel that was not loaded from a stream takes its size at the first drawing as the
    // reference for the automatic font zoom in Resize.
    if (LoadedWidth == 0) LoadedWidth = Width();
    if (LoadedHeight == 0) LoadedHeight = Height();
    PanelBounds = canvas_->InitWindow(canvas, view3DOptions_.get(), PanelColorToRGB(Color()), view3D_, r);
    ComputeChartRect();
    if (chartRectFixed_) {
        ChartRect = FixedChartRect;
        // The fixed rectangle is relative to the panel's corner, but on a page the panel may start
        // elsewhere: a fixed Left of 20 with PanelBounds.Left at 100 becomes 120.
        if (IsPrinting) {
            ChartRect.Left += PanelBounds.Left;
            ChartRect.Right += PanelBounds.Left;
            ChartRect.Top += PanelBounds.Top;
            ChartRect.Bottom += PanelBounds.Top;
        }
    }
    NormalizeChartRect();
    {
        // Nothing the chart, its series or its tools draw leaves the panel, whatever they clip
        // themselves: drawn straight onto a caller's device (a printer, a picture, a metafile)
        // it would land on what lies around the panel. A buffer of the panel's size needs none.
        // A recorded picture is left unclipped: its clips come back wrong when it is played
        // scaled, and it is played into a picture of the panel's own size.
        const bool recorded = canvas && canvas->device() && canvas->device()->devType() == QInternal::Picture;
        const bool clipped = !canvas_->GetBufferedDisplay() && !recorded;
        if (clipped) ClipToPanel(*canvas_);
        const TScopeGuard unclip([this, clipped] {
            if (clipped) canvas_->Unclip();
        });
        // What the last paint kept is no picture under this one's layers.
        for (TKeptLayer& kept : layers_) kept.Kept = kept.Pending = false;
        DrawContents(PanelBounds);
        ApplyPictureFilters();
        CollectLayer(TPanelLayer::Live);
        // The overlay is kept after the filters have run, so the picture under it is the filtered
        // one and the overlay's own figures stay unfiltered.
        KeepUnder(TPanelLayer::Overlay);
        DrawLayerFigures(TPanelLayer::Overlay);
        CollectLayer(TPanelLayer::Overlay);
    }
    canvas_->ShowBuffer(canvas, WindowCanvas, r);
}

void TCustomDuvPanel::ApplyPictureFilters()
{
    if (!filterPicture_ || filterPicture_->GetFilters()->Count() == 0) return;
    auto* gdi = dynamic_cast<TDuvCanvas3D*>(canvas_.get());
    // Filters need a buffer with an open painter. When the drawing goes straight onto another
    // device there is none, and the picture is left as it is.
    if (!gdi || !gdi->BufferBitmap() || !gdi->GetHandle()) return;
    // The filters work on a copy: the buffer's painter stays valid.
    QImage filtered = gdi->BufferBitmap()->copy();
    filterPicture_->GetFilters()->ApplyAll(filtered);
    ReplaceWholeBuffer(*gdi->GetHandle(), filtered);
}

// Draws onto a caller's painter and leaves the canvas as it was found, even when drawing throws.
// KeepBuffer is set while buffering is off, so that the window's own buffer is not lost to a
// picture being made.
void TCustomDuvPanel::DrawToCanvasUnbuffered(QPainter* canvas, const TRect& r)
{
    QPainter* device = canvas_->ReferenceCanvas();
    const bool noOptions = canvas_->View3DOptions == nullptr;
    const bool buffered = canvas_->GetBufferedDisplay();
    auto* gdi = dynamic_cast<TDuvCanvas3D*>(canvas_.get());
    if (gdi) gdi->KeepBuffer = true;
    const TScopeGuard restore([&] {
        // DrawToCanvas passes the panel's 3D options to InitWindow; a canvas that had none before
        // gets its null back.
        if (noOptions) canvas_->View3DOptions = nullptr;
        canvas_->SetBufferedDisplay(buffered);
        canvas_->SetCanvas(device);
        if (gdi) gdi->KeepBuffer = false;
        if (!buffered) Invalidate();
    });
    canvas_->SetBufferedDisplay(false);
    const bool repaint = AutoRepaint;
    AutoRepaint = false;
    // Declared after the restore guard and therefore run before it, so AutoRepaint has its old
    // value again when that guard calls Invalidate.
    const TScopeGuard repaintBack([&] { AutoRepaint = repaint; });
    DrawToCanvas(canvas, r);
}

// Printing uses this as well. While the flag is up, ClippingAllowed follows the metafile rule and
// KeepUnder keeps no layer pictures.
void TCustomDuvPanel::DrawWhileMetafiling(QPainter* canvas, const TRect& r)
{
    canvas_->Metafiling = true;
    const TScopeGuard clear([this] { canvas_->Metafiling = false; });
    DrawToCanvasUnbuffered(canvas, r);
}

void TCustomDuvPanel::DrawBevels(const TRect& rect)
{
    if (IsPrinting && !PrintPanelDecorations) return;
    // With no bevel and no border width there is nothing to draw, and the pen is left untouched.
    if (BevelOuter() == bvNone && BevelInner() == bvNone && BorderWidth() == 0) return;
    TRect r = rect;
    TDuvPen& pen = canvas_->Pen();
    pen.SetStyle(psSolid);
    pen.SetWidth(1);
    pen.SetMode(pmCopy);
    pen.SetSmallDots(false);
    canvas_->AssignPenColor(pen, pen.Color());
    canvas_->BeginNoRotation();
    if (border_->Visible()) {
        // The bevels start inside the border line. For a border of width 4, BorderInset moves the
        // left edge by 2 and returns 1, and with the extra pixel the rectangle shrinks by another
        // 2, so the bevel's left edge lies 4 pixels in.
        const int inset = BorderInset(r) + (border_->SmallDots() ? 0 : 1);
        InflateRectBy(r, -inset, -inset);
    }
    // The same rectangle is handed by reference from one call to the next, so the frames nest:
    // outer bevel, then the border width in the panel's colour, then the inner bevel.
    DrawBevelFrame(*canvas_, BevelOuter(), r, borderRound_, BevelWidth());
    if (BorderWidth() > 0) canvas_->Frame3D(r, Color(), Color(), BorderWidth());
    DrawBevelFrame(*canvas_, BevelInner(), r, borderRound_, BevelWidth());
    canvas_->EndNoRotation();
}

void TCustomDuvPanel::DrawBevelFrame(TCanvas3D& canvas, TPanelBevel bevel, TRect& r, int radius, int width)
{
    if (bevel == bvNone) return;
    constexpr TColor highlight = clWhite;
    constexpr TColor shadow = 0xA0A0A0;
    // No wider than half of the shorter side, so that the two sides of the frame cannot cross: a
    // width of 5 in a rectangle of 10 by 6 becomes 3.
    width = std::min({width, (r.Bottom - r.Top) / 2, (r.Right - r.Left) / 2});
    // Round corners get a single line in one colour instead of a light and a dark side. The brush
    // is cleared first so that the inside is not painted over. The rectangle still shrinks by the
    // bevel's width, as the next frame expects.
    if (radius > 0) {
        canvas.Pen().SetColor(bevel == bvLowered ? shadow : highlight);
        canvas.ApplyPen();
        InflateRectBy(r, -1, -1);
        canvas.Brush().SetStyle(bsClear);
        canvas.ApplyBrush(canvas.Brush());
        canvas.RoundRectCorners(r, radius, radius, nullptr);
        InflateRectBy(r, -width, -width);
        return;
    }
    switch (bevel) {
    case bvLowered: canvas.Frame3D(r, shadow, highlight, width); break;
    case bvRaised: canvas.Frame3D(r, highlight, shadow, width); break;
    default: canvas.Frame3D(r, highlight, highlight, width); break;
    }
}

void TCustomDuvPanel::ApplyBrush(TColor foreColor, TDuvBrush& brush, TColor backColor)
{
    // A pattern in the colour of its own background could not be seen, so it is drawn in black, or
    // in white on a black background. Solid brushes keep their colour.
    if (brush.Style() != bsSolid && foreColor == backColor) foreColor = backColor == clBlack ? clWhite : clBlack;
    canvas_->AssignBrushColor(brush, foreColor, backColor);
}

void TCustomDuvPanel::AssignPanelFont(TDuvFont& font)
{
    if (view3D_)
        canvas_->AssignFontZoomed(font);
    else
        canvas_->AssignFont(font);
}

// The font stays assigned to the canvas afterwards, so text drawn next uses it unless the caller
// assigns another.
int TCustomDuvPanel::FontHeightOf(TDuvFont& font)
{
    AssignPanelFont(font);
    return canvas_->FontHeight();
}

void TCustomDuvPanel::MeasureTextLines(const std::string& text, bool html, TSize& size, int& lines, int measured)
{
    size = {0, 0};
    lines = 0;
    int plainHeight = -1;
    const auto plain = [&] {
        // Measured at the first need and then reused, because the height of a plain line is the
        // same for all of them.
        if (plainHeight < 0) plainHeight = canvas_->TextHeight("W");
        return plainHeight;
    };
    const auto measure = [&](const std::string& line) {
        ++lines;
        if (size.cy >= measured) {
            size.cy += plain();
            return;
        }
        const TSize extent = html ? MeasureHtmlText(*canvas_, line) : TSize{canvas_->TextWidth(line), plain()};
        size.cx = std::max(size.cx, extent.cx);
        size.cy += extent.cy;
    };
    // One pass over the text: a title of many lines is not copied again for each of them.
    std::size_t start = 0;
    for (std::size_t at = text.find(kLineSeparator); at != std::string::npos; at = text.find(kLineSeparator, start)) {
        measure(size.cy >= measured ? std::string() : text.substr(start, at - start));
        start = at + 1;
        // A line feed straight after the separator belongs to the same break and is skipped, so
        // the pair does not count as an additional empty line.
        if (start < text.size() && text[start] == '\n') ++start;
    }
    // Text that ends with a separator gets no further empty line, and an empty text has 0 lines.
    if (start < text.size()) measure(size.cy >= measured ? std::string() : text.substr(start));
}

int TCustomDuvPanel::ShownTextExtent() const
{
    // Width plus height is never shorter than the diagonal, so it covers text at any angle. Both
    // the last drawn bounds and the control's size are considered, as a page can be larger than
    // the window, and the result is at least 1.
    const int drawn = PanelBounds.Width() + PanelBounds.Height();
    return std::max({drawn, Width() + Height(), 1});
}

int TCustomDuvPanel::TextLinesWidth(const std::string& text, int& lines, bool html, int measured)
{
    TSize size;
    MeasureTextLines(text, html, size, lines, measured);
    return size.cx;
}

// ---------------------------------------------------------------- events

void TCustomDuvPanel::AddListener(IPanelEventListener* listener) { listeners_.Add(listener); }

void TCustomDuvPanel::RemoveListener(IPanelEventListener* listener) { listeners_.RemoveListener(listener); }

void TCustomDuvPanel::DispatchEvent(TDuvEvent& event)
{
    if (HasState(csDestroying)) return;
    event.Sender = this;
    auto* mouse = dynamic_cast<TDuvMouseEvent*>(&event);
    // The count is read anew at each turn, so a listener added while the event is being sent is
    // reached too. A mouse event stops at the first listener that takes it; other events go on
    // through the list.
    for (int i = 0; i < listeners_.Count(); ++i) {
        if (mouse && mouse->Taken()) break;
        listeners_.Get(i)->PanelEvent(event);
    }
}

// Lets a handler answer the mouse event in progress without having the event object. With no event
// in progress the call does nothing.
void TCustomDuvPanel::ReplyToMouse(TEventReply reply)
{
    if (mouseEvent_) mouseEvent_->Reply = reply;
}

// Makes the event the one that ReplyToMouse answers, and remembers the one before it. An event
// raised inside another's handler thus gets its own reply, and the outer event is current again
// when the scope ends. The panel holds a bare pointer, so the event must outlive the scope.
TPanelMouseScope::TPanelMouseScope(TCustomDuvPanel& panel, TDuvMouseEvent& event)
    : panel_(panel), outer_(panel.mouseEvent_)
{
    event.Sender = &panel;
    panel.mouseEvent_ = &event;
}

TPanelMouseScope::~TPanelMouseScope() { panel_.mouseEvent_ = outer_; }

void TCustomDuvPanel::RunMouseEvent(TDuvMouseEvent& event)
{
    const TPanelMouseScope scope(*this, event);
    RouteMouse(event);
}

void TCustomDuvPanel::RouteMouse(TDuvMouseEvent& event)
{
    // The panel's own handlers come first, and the listeners get the event only if it was not
    // taken there. The calls name the base class, because the panel's own MouseDown would start
    // the whole routing again.
    switch (event.Event) {
    case TMouseEventKind::Down: TCustomPanelNoCaption::MouseDown(event.Button, event.Shift, event.X, event.Y); break;
    case TMouseEventKind::Up: TCustomPanelNoCaption::MouseUp(event.Button, event.Shift, event.X, event.Y); break;
    case TMouseEventKind::Move: TCustomPanelNoCaption::MouseMove(event.Shift, event.X, event.Y); break;
    }
    if (!event.Taken()) DispatchEvent(event);
}

// ---------------------------------------------------------------- pictures

std::unique_ptr<TMetafile> TCustomDuvPanel::RenderMetafile(bool enhanced, const TRect& r)
{
    auto metafile = std::make_unique<TMetafile>();
    metafile->SetEnhanced(enhanced);
    // At least one pixel each way, so an empty rectangle still gives a metafile with a size.
    metafile->SetSize(std::max(1, r.Right - r.Left), std::max(1, r.Bottom - r.Top));
    QPainter painter(metafile.get());
    DrawWhileMetafiling(&painter, r);
    // Ended before the metafile is handed over, since QPainter completes its output on the device
    // at that point.
    painter.end();
    return metafile;
}

std::unique_ptr<TMetafile> TCustomDuvPanel::RenderMetafile(bool enhanced)
{
    return RenderMetafile(enhanced, GetPanelRect());
}

void TCustomDuvPanel::SaveAsWMF(const std::string& fileName) { SaveMetafileFile(false, fileName, GetPanelRect()); }

void TCustomDuvPanel::SaveAsEMF(const std::string& fileName) { SaveMetafileFile(true, fileName, GetPanelRect()); }

void TCustomDuvPanel::SaveMetafileFile(bool enhanced, const std::string& fileName, const TRect& r)
{
    RenderMetafile(enhanced, r)->SaveToFile(fileName);
}

void TCustomDuvPanel::CopyMetafileToClipboard(bool enhanced) { CopyMetafileToClipboardRect(enhanced, GetPanelRect()); }

void TCustomDuvPanel::CopyMetafileToClipboardRect(bool enhanced, const TRect& r)
{
    const std::unique_ptr<TMetafile> metafile = RenderMetafile(enhanced, r);
    // Programs that take no metafile get the picture as a bitmap beside it.
    const std::unique_ptr<QImage> bitmap = RenderBitmap(Color(), r, 0);
    // The clipboard takes ownership of the data object, which is why it is not deleted here.
    auto* data = new QMimeData;
    data->setImageData(*bitmap);
    data->setData(enhanced ? "image/emf" : "image/x-wmf", metafile->SaveToBytes());
    QGuiApplication::clipboard()->setMimeData(data);
}

// Gives the panel as an image, copied from the window's buffer when possible and drawn afresh
// otherwise. An invalid format stands for no wish: the copy keeps the buffer's format and a fresh
// image gets RGB32. The later steps for transparency and resolution apply to both.
std::unique_ptr<QImage> TCustomDuvPanel::RenderBitmap(TColor backColor, const TRect& r, int resolution,
                                                      QImage::Format format)
{
    const int width = std::max(r.Right - r.Left, 1), height = std::max(r.Bottom - r.Top, 1);
    auto bitmap = std::make_unique<QImage>();
    const QImage::Format device = QImage::Format_RGB32;
    // The buffer was painted on the panel's own colour, so it can serve only when that very colour
    // is asked for.
    if (canvas_ && backColor == Color() && canvas_->CopyBufferTo(*bitmap, r)) {
        if (format != QImage::Format_Invalid && bitmap->format() != format) *bitmap = bitmap->convertToFormat(format);
    } else {
        *bitmap = QImage(width, height, format == QImage::Format_Invalid ? device : format);
        bitmap->fill(Qt::white);
        if (backColor != clWhite) {
            const TColor fill = PanelColorToRGB(backColor == clDefault ? Color() : backColor);
            // Each painter has a block of its own, because Qt allows one active painter on an
            // image at a time.
            QPainter painter(bitmap.get());
            painter.fillRect(QRect(r.Left, r.Top, width, height), ToQColor(fill));
        }
        QPainter painter(bitmap.get());
        DrawToCanvasUnbuffered(&painter, r);
    }
    if (backColor == clNone || backColor == clSystemColor) {
        // Pixels still of the back colour show what lies behind the picture.
        const QRgb key = ToQColor(PanelColorToRGB(backColor)).rgb();
        QImage transparent = bitmap->convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < transparent.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(transparent.scanLine(y));
            for (int x = 0; x < transparent.width(); ++x)
                if ((line[x] & 0xFFFFFFu) == (key & 0xFFFFFFu)) line[x] = 0;
        }
        *bitmap = std::move(transparent);
    }
    if (resolution > 0) SetBitmapResolution(*bitmap, resolution);
    return bitmap;
}

std::unique_ptr<QImage> TCustomDuvPanel::CreatePanelBitmap() { return RenderBitmap(Color(), GetPanelRect(), 0); }

void TCustomDuvPanel::SaveAsBitmapFile(const std::string& fileName) { SaveBitmapFileRect(fileName, GetPanelRect()); }

void TCustomDuvPanel::SaveBitmapFileRect(const std::string& fileName, const TRect& r)
{
    // The picture is drawn and encoded before the file is written, so a drawing error leaves an
    // existing file as it was.
    WriteFileSafely(fileName, WriteBitmapData(*RenderBitmap(clWhite, r, 0)));
}

void TCustomDuvPanel::CopyBitmapToClipboard() { CopyBitmapToClipboardRect(GetPanelRect()); }

void TCustomDuvPanel::CopyBitmapToClipboardRect(const TRect& r)
{
    QGuiApplication::clipboard()->setImage(*RenderBitmap(Color(), r, 0));
}

// ---------------------------------------------------------------- printing

TRect TCustomDuvPanel::PrinterDrawRect()
{
    TPrinter& printer = Printer();
    if (!printProportional_) return PrintRectFromMargins(printer.PageWidth(), printer.PageHeight());
    // The margins follow for the preview's edits; the page takes the exact proportions.
    ProportionalPrintMargins();
    return ProportionalPageRect(printer.PageWidth(), printer.PageHeight(),
                                static_cast<double>(printer.LogPixelsX()) / printer.LogPixelsY());
}

// Centres the panel on the page at 70 percent of the page along the panel's longer side. A panel
// of 400 by 250 on a page of 2000 by 3000 with square pixels becomes 1400 by 875, placed at (300,
// 1062). Sizes that are not positive fall back to the margins; the ratio test is written so that
// it also catches a NaN.
TRect TCustomDuvPanel::ProportionalPageRect(int pageWidth, int pageHeight, double pixelRatio) const
{
    const TRect panel = GetPanelRect();
    const double w = panel.Right - panel.Left, h = panel.Bottom - panel.Top;
    if (w <= 0 || h <= 0 || pageWidth <= 0 || pageHeight <= 0 || !(pixelRatio > 0))
        return PrintRectFromMargins(pageWidth, pageHeight);
    // Sizes in the page's pixels; one inch down takes 1 / pixelRatio of the pixels across.
    const double across = w * pixelRatio, down = h;
    double width = 0, height = 0;
    if (h < w) {
        width = pageWidth * 0.7;
        height = width * down / across;
    } else {
        height = pageHeight * 0.7;
        width = height * across / down;
    }
    // A panel more elongated than the page shrinks to fit it whole.
    const double fit = std::min({1.0, pageWidth / width, pageHeight / height});
    const int rw = RndToInt(width * fit), rh = RndToInt(height * fit);
    const int left = (pageWidth - rw) / 2, top = (pageHeight - rh) / 2;
    return {left, top, left + rw, top + rh};
}

// Margins are percentages of the page, each side on its own: 15 on all sides of a page of 2000 by
// 3000 gives (300, 450) to (1700, 2550).
TRect TCustomDuvPanel::PrintRectFromMargins(int width, int height) const
{
    return {RndToInt(PrintMargins.Left * (width * 0.01)), RndToInt(PrintMargins.Top * (height * 0.01)),
            width - RndToInt((width * 0.01) * PrintMargins.Right), height - RndToInt((height * 0.01) * PrintMargins.Bottom)};
}

// Finds the margin, in percent of page side b, that is left when side a keeps 15 percent free at
// both ends. With a = 2000, b = 3000, x = 0.625 and q = 1, the drawing takes 875 of the 3000, the
// rest is 71 percent after rounding, and halving in integers gives 35.
int TCustomDuvPanel::ProportionalMargin(int a, int b, double x, double q) const
{
    const int margin = RndToInt((b - (a - a * 30 * 0.01) * x * q) * 100 / b) / 2;
    // A panel more elongated than the page would give a negative margin: the page rectangle would
    // leave the page.
    return std::max(margin, 0);
}

void TCustomDuvPanel::ProportionalPrintMargins()
{
    const TRect panel = GetPanelRect();
    const int w = panel.Right - panel.Left, h = panel.Bottom - panel.Top;
    // An empty panel has no proportions, so the margins stay as they were.
    if (w <= 0 || h <= 0) return;
    int pageWidth = 0, pageHeight = 0;
    double ratio = 1;
    // Without a usable printer the margins are worked out for the screen's size, or for 1024 by
    // 768 when there is no screen either. Errors other than EPrinter go on to the caller.
    try {
        TPrinter& printer = Printer();
        pageWidth = printer.PageWidth();
        pageHeight = printer.PageHeight();
        ratio = static_cast<double>(printer.LogPixelsX()) / printer.LogPixelsY();
    } catch (const EPrinter&) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->size() : QSize(1024, 768);
        pageWidth = size.width();
        pageHeight = size.height();
        ratio = 1;
    }
    if (h < w) {
        PrintMargins.Left = PrintMargins.Right = 15;
        PrintMargins.Top = PrintMargins.Bottom = ProportionalMargin(pageWidth, pageHeight, static_cast<double>(h) / w, ratio);
    } else {
        PrintMargins.Top = PrintMargins.Bottom = 15;
        PrintMargins.Left = PrintMargins.Right = ProportionalMargin(pageHeight, pageWidth, static_cast<double>(w) / h, ratio);
    }
}

void TCustomDuvPanel::ApplyPrintResolution(int& width, int& height) const
{
    // Gives the logical size that is stretched over the print rectangle. At 0 it is the panel's
    // own size; at 50 it is half of it, so text and lines come out twice as large on paper; a
    // negative value enlarges it and makes them finer.
    width = Width() - RndToInt(Width() * printResolution_ * 0.01);
    height = Height() - RndToInt(Height() * printResolution_ * 0.01);
}

void TCustomDuvPanel::PrintPartialCanvas(QPainter* canvas, const TRect& rect)
{
    const TRect r = OrientRectValues(rect.Left, rect.Top, rect.Right, rect.Bottom);
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    // Nothing to print on, and the scaling below would divide by zero.
    if (!canvas || w == 0 || h == 0) return;
    int rw = 0, rh = 0;
    ApplyPrintResolution(rw, rh);
    // The target rectangle in logical units, chosen so that the mapping set below brings it back
    // to its place. For (200, 100) to (1000, 600) and a logical size of 400 by 250 it is (100, 50)
    // to (500, 300), and the scale of 2 returns the original.
    const TRect logical{RndToInt(static_cast<double>(r.Left) * rw / w), RndToInt(static_cast<double>(r.Top) * rh / h),
                        RndToInt(static_cast<double>(r.Right) * rw / w), RndToInt(static_cast<double>(r.Bottom) * rh / h)};
    const auto print = [this](QPainter* target, const TRect& drawn) {
        QPainter* device = canvas_->ReferenceCanvas();
        canvas_->SetCanvas(target);
        IsPrinting = true;
        // The canvas goes back to its former painter even if drawing throws; otherwise IsPrinting
        // would stay set and Paint would refuse to draw the window from then on.
        const TScopeGuard printing([this, device] {
            IsPrinting = false;
            canvas_->SetCanvas(device);
        });
        const bool clipped = ClippingAllowed();
        if (clipped) canvas_->ClipToRect(drawn);
        // The clip was set on the print target, so that painter is made current again before it is
        // removed. This guard runs ahead of the one above, which then puts the former painter
        // back.
        const TScopeGuard unclip([this, clipped, target] {
            if (!clipped) return;
            canvas_->SetCanvas(target);
            canvas_->Unclip();
        });
        if (OnBeforePrint) OnBeforePrint(this, target, drawn);
        DrawWhileMetafiling(target, drawn);
    };
    // A very uneven stretch is drawn to a bitmap at logical size first and then stretched as a
    // picture. A target of 4000 by 100 for a panel of 400 by 250 scales by 10 and 0.4 and goes
    // this way. The size tests keep the division from meeting a zero.
    if (rw > 0 && rh > 0 && StretchTooUneven(static_cast<double>(w) / rw, static_cast<double>(h) / rh)) {
        const int lw = std::max(logical.Right - logical.Left, 1), lh = std::max(logical.Bottom - logical.Top, 1);
        // Drawn at the bitmap's origin: the canvas clips in device pixels.
        const QImage bitmap = DrawnAsBitmap(lw, lh, Qt::transparent, [&](QPainter& painter) { print(&painter, {0, 0, lw, lh}); });
        canvas->drawImage(QRect(r.Left, r.Top, w, h), bitmap);
        return;
    }
    canvas->save();
    const TScopeGuard mapping([canvas] { canvas->restore(); });
    // Window and viewport together make the painter scale by w / rw across and h / rh down; the
    // surrounding save and restore keep this mapping from the caller's later drawing.
    canvas->setWindow(0, 0, rw, rh);
    canvas->setViewport(0, 0, w, h);
    print(canvas, logical);
}

void TCustomDuvPanel::PrintInRect(const TRect& r) { PrintPartialCanvas(Printer().Canvas(), r); }

// ---------------------------------------------------------------- streaming and copying

void TCustomDuvPanel::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TCustomDuvPanel*>(source);
    if (!other) {
        TCustomPanelNoCaption::Assign(source);
        return;
    }
    {
        // Repaints are held while the many properties are copied, and the hold ends with this
        // block, so the Invalidate after it is the one that takes effect.
        const TRepaintHold hold(this);
        // A copy takes the panel's settings, not what is the control's own (its table says which);
        // the wheel's zoom and the groups of the chart's own series stay too.
        AssignPublishedSettingsExcept(*this, const_cast<TCustomDuvPanel&>(*other), {"ZoomWheel", "SeriesGroups"});
        AssignUnpublished(*other);
    }
    Invalidate();
}

// Carries over values that have no entry in the property tables and that the general copy would
// therefore miss.
void TCustomDuvPanel::AssignUnpublished(const TCustomDuvPanel& source)
{
    SetBufferedDisplay(source.BufferedDisplay());
    SetMonochrome(source.Monochrome());
    PrintMargins = source.PrintMargins;
}

void TCustomDuvPanel::AssignTo(TPersistent* dest) const { TCustomPanelNoCaption::AssignTo(dest); }

void TCustomDuvPanel::DefineProperties(TFiler& filer)
{
    TCustomPanelNoCaption::DefineProperties(filer);
    // BorderStyle is read but not written, since the border's visibility is stored with the Border
    // object. Any identifier other than bsSingle hides the border.
    filer.DefineReadOnlyProperty("BorderStyle",
                                 [this](TReader& reader) { SetBorderStyle(reader.ReadIdent() == "bsSingle" ? bsSingle : bsNone); });
    // Reading only stores the name. The canvas itself is changed in Loaded, when the rest of the
    // panel has been read.
    filer.DefineProperty(
        "DefaultCanvas", [this](TReader& reader) { defaultCanvas_ = reader.ReadString(); },
        [this](TWriter& writer) { writer.WriteString(defaultCanvas_); }, true);
}

void TCustomDuvPanel::ReadState(TReader& reader)
{
    // Each property that is read would otherwise ask for a repaint. The guard turns repainting on
    // again and asks for one, even if reading fails.
    AutoRepaint = false;
    const TScopeGuard repaint([this] {
        AutoRepaint = true;
        Invalidate();
    });
    TCustomPanelNoCaption::ReadState(reader);
}

void TCustomDuvPanel::Loaded()
{
    TCustomPanelNoCaption::Loaded();
    // The name from the stream is applied first, then checked: a canvas that is not supported here
    // is replaced by TDuvCanvas3D, which takes over its settings. ReplaceCanvas also changes the
    // stored name, so saving the panel afterwards writes the replacement.
    if (!defaultCanvas_.empty()) SelectCanvasClass();
    if (!canvas_ || !canvas_->IsSupported()) {
        ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    }
    // Taken after loading, so MouseLeave brings back the cursor that was set in the stream and not
    // the constructor's.
    SavedCursor = Cursor();
    if (borderRound_ > 0) SetBorderRegion();
    // From now on Resize measures the automatic font zoom against this size.
    LoadedWidth = Width();
    LoadedHeight = Height();
}

void TCustomDuvPanel::SetBounds(int left, int top, int width, int height)
{
    TCustomPanelNoCaption::SetBounds(left, top, width, height);
}

// ---------------------------------------------------------------- forwarded input

void TCustomDuvPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TDuvMouseEvent event(TMouseEventKind::Down, button, shift, x, y);
    RunMouseEvent(event);
    // Focus is taken after the handlers have run, and only by a panel that is a tab stop and whose
    // window can take focus while neither it nor its parent has it.
    if (IPanelWindow* window = Window(); window && TabStop() && window->CanFocus() && !window->Focused() &&
                                         !window->ParentFocused())
        window->TakeFocus();
}

void TCustomDuvPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TDuvMouseEvent event(TMouseEventKind::Up, button, shift, x, y);
    RunMouseEvent(event);
}

void TCustomDuvPanel::MouseMove(TShiftState shift, int x, int y)
{
    // The button merely fills the field: a move has none, and RouteMouse does not hand it to the
    // move handler.
    TDuvMouseEvent event(TMouseEventKind::Move, mbLeft, shift, x, y);
    RunMouseEvent(event);
}

void TCustomDuvPanel::DblClick()
{
    // The double click has an answer of its own: a handler that takes it ends the double click.
    TDuvMouseEvent event;
    event.Shift = TShiftState{ssDouble};
    // The scope gives ReplyToMouse an event to answer during the double click. The event is not
    // sent to the listeners; it exists for the handler's reply.
    const TPanelMouseScope scope(*this, event);
    TCustomPanelNoCaption::DblClick();
    if (event.Taken()) throw EAbort();
}

void TCustomDuvPanel::MouseLeave()
{
    // Tools may have changed the cursor during the mouse's stay, so the saved one is put back. A
    // pan in progress is dropped when it is confined to the panel, and then the listeners are
    // told.
    SetCursor(SavedCursor);
    if (panning_->InsideBounds()) panning_->Active = false;
    BroadcastEvent<TMouseLeaveEvent>();
    TCustomPanelNoCaption::MouseLeave();
}

void TCustomDuvPanel::Resize()
{
    if (!HasState(csLoading)) {
        if (borderRound_ > 0) SetBorderRegion();
        // The zoom follows the larger of the two relative changes. Grown from 400 by 250 to 600 by
        // 300 it is 100 + max(50, 20) = 150; if just the width shrinks it stays at 100, as the
        // height's change of 0 is the larger. The null test covers a resize from the constructor,
        // which sets the bounds before it creates the options.
        if (view3DOptions_ && view3DOptions_->ZoomText() == ztAuto && LoadedWidth > 0 && LoadedHeight > 0)
            view3DOptions_->SetFontZoom(100 + std::max(RndToInt(100.0 * (Width() - LoadedWidth) / LoadedWidth),
                                                       RndToInt(100.0 * (Height() - LoadedHeight) / LoadedHeight)));
    }
    TCustomPanelNoCaption::Resize();
}

void TCustomDuvPanel::SysColorChange()
{
    TCustomPanelNoCaption::SysColorChange();
    Invalidate();
}

void TCustomDuvPanel::SetBorderRegion()
{
    // Resize calls this method too, so a window that answers the new region with a resize would
    // come back in here; the flag stops that. Without a window there is nothing to shape.
    if (RegionBusy || !Window()) return;
    RegionBusy = true;
    const TScopeGuard free([this] { RegionBusy = false; });
    Window()->SetRoundRegion(borderRound_ > 0 ? borderRound_ : 0);
    Window()->RepaintWindow();
}

// ---------------------------------------------------------------- module

void DuvPanelInitialization() { DefaultCanvasName = "TGDIPlusCanvas"; }

void DuvPanelFinalization() { DefaultCanvasName.clear(); }

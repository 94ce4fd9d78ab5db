/*
 * Shows chart panels as they would lie on a printed page, lets the mouse move or resize the image
 * to set the first panel's print margins, and prints the panels. Each paint works out the paper
 * from the printer's page, or the screen's shape without one, then places the panels on it by
 * their margins and stretches kept pictures of them into place. The paint leaves the paper and
 * image rectangles behind for the mouse methods, so hit tests and drags refer to what was last
 * painted. A drag turns the image rectangle back into percentages, which the next paint and the
 * printer read.
 */
#include "chart/output/DuvPreviewPanel.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DBChart.h"
#include "chart/output/OutputUnits.h"
#include "chart/engine/DuvProcs.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Printers.h"

namespace {

// The wait cursor while a chart of many points is drawn or printed.
struct TBusyCursor {
    TBusyCursor() { SetScreenCursor(crHourGlass); }
    // Sets the default cursor, not the one shown before, and does so on an exception as well.
    ~TBusyCursor() { SetScreenCursor(crDefault); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

bool Near(int a, int b) { return std::abs(a - b) <= TDuvPreviewPanel::kNearEdge; }

// The class library's PtInRect: right and bottom edges outside.
bool InRect(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// Stands in for the page size when no printer answers; without a screen either, 1024 by 768 gives
// the paper its shape.
void ScreenSize(int& width, int& height)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(1024, 768);
    width = size.width();
    height = size.height();
}

}  // namespace

// ---------------------------------------------------------------- TPreviewChartPen

TPreviewChartPen::TPreviewChartPen(TChangeHandler changed) : TDuvPen(std::move(changed))
{
    // Style and dots must agree with the defaults declared in DeclareProperties below.
    SetStyle(psDot);
    SetSmallDots(true);
    InitEndStyle(esFlat);
}

void TPreviewChartPen::DeclareProperties(TPropertyDeclarer<TPreviewChartPen>& p)
{
    p.Enum("Style", &TPen::Style, &TPen::SetStyle).Default(psDot);
    p.Boolean("SmallDots", &TDuvPen::SmallDots, &TDuvPen::SetSmallDots).Default(true);
}

// ---------------------------------------------------------------- TDuvPreviewPanel

TDuvPreviewPanel::TDuvPreviewPanel(TComponent* owner)
    : TCustomDuvPanelExtended(owner),
      margins_(std::make_unique<TPreviewChartPen>([this](TObject*) { Invalidate(); })),
      paperShadow_(std::make_unique<TDuvShadow>([this](TObject*) { Invalidate(); }))
{
    paperShadow_->SetDefaultValues(true, clGray, 4);
    SetBounds(Left(), Top(), 432, 312);
}

TDuvPreviewPanel::~TDuvPreviewPanel()
{
    // The watch goes first, so its callback cannot run on a half-destroyed object. The
    // csDestroying flag then keeps Notification from making a new watch or asking for a repaint.
    watch_.reset();
    SetStateFlags(csDestroying, true);
    // Each panel was given this object to notify; without the removal it would later call one that
    // is gone.
    for (TCustomDuvPanel* panel : panels_) panel->RemoveFreeNotification(this);
}

void TDuvPreviewPanel::DeclareProperties(TPropertyDeclarer<TDuvPreviewPanel>& p)
{
    using P = TDuvPreviewPanel;
    // Properties bound to a bare member are written without a repaint. That suits the ones read
    // only by the mouse methods or by Print, such as AllowMove and Title.
    p.Boolean("AllowMove", &P::AllowMove).Default(true);
    p.Boolean("AllowResize", &P::AllowResize).Default(true);
    p.Boolean("AsBitmap", &P::AsBitmap, &P::SetAsBitmap).Default(false);
    p.Boolean("DragImage", &P::DragImage).Default(false);
    p.Object("Margins", &P::Margins, &P::SetMargins);
    p.Enum("Orientation", &P::Orientation, &P::SetOrientation).Default(ppoDefault);
    p.Component("Panel", &P::Panel, &P::SetPanel);
    p.Color("PaperColor", &P::PaperColor, &P::SetPaperColor).Default(clWhite);
    p.Object("PaperShadow", &P::PaperShadow, &P::SetPaperShadow);
    p.Boolean("ShowImage", &P::ShowImage, &P::SetShowImage).Default(true);
    p.Boolean("SmoothBitmap", &P::SmoothBitmap, &P::SetSmoothBitmap).Default(true);
    p.String("Title", &P::Title);
    p.Event("OnChangeMargins", &P::OnChangeMargins);
    p.Event("OnGetPaperRect", &P::OnGetPaperRect);
}

// The pen made in the constructor stays in place and only takes over settings, so margins_ never
// points at the caller's pen.
void TDuvPreviewPanel::SetMargins(const TPreviewChartPen* value) { margins_->Assign(value); }

void TDuvPreviewPanel::SetPaperShadow(const TDuvShadow* value) { paperShadow_->Assign(value); }

// Only asks for a repaint: the printer itself is turned later, when CalcPaperRect or Print calls
// ApplyOrientation.
void TDuvPreviewPanel::SetOrientation(TDuvPreviewPanelOrientation value)
{
    if (orientation_ == value) return;
    orientation_ = value;
    Invalidate();
}

void TDuvPreviewPanel::SetPanel(TCustomDuvPanel* panel)
{
    // Only the first entry of panels_ is replaced; further panels keep their places, and null just
    // takes the first one out. The preview refuses itself, since drawing it would draw itself
    // again without end.
    if (panel == Panel() || panel == this) return;
    if (TCustomDuvPanel* old = Panel()) {
        old->RemoveFreeNotification(this);
        panels_.erase(panels_.begin());
    }
    if (panel) {
        panels_.insert(panels_.begin(), panel);
        panel->FreeNotification(this);
        // A canvas that turns the chart itself has no metafile to give.
        if (panel->Canvas().SupportsFullRotation()) asBitmap_ = true;
    }
    WatchPanels();
    Invalidate();
}

void TDuvPreviewPanel::WatchPanels()
{
    // Must run after each change of panels_. The pictures in drawn_ are found by panel address, so
    // one left from a removed panel could be taken for that of a new panel at the same address.
    drawn_.clear();
    if (!watch_)
        watch_ = std::make_unique<TChangeWatch>([this](const TObject*) {
            // Notices raised by the panel's own drawing are ignored. Clearing here would also
            // destroy the entry that DrawPanelImage holds by reference while it waits for the
            // picture.
            if (!drawingPanel_) drawn_.clear();
        });
    watch_->Watch(std::vector<const TObject*>(panels_.begin(), panels_.end()));
}

void TDuvPreviewPanel::Notification(TComponent* component, TOperation operation)
{
    TCustomDuvPanelExtended::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    const auto gone = std::find(panels_.begin(), panels_.end(), component);
    if (gone == panels_.end()) return;
    panels_.erase(gone);
    // During destruction the entry is only dropped; WatchPanels would build the watch anew.
    if (HasState(csDestroying)) return;
    WatchPanels();
    Invalidate();
}

// ---------------------------------------------------------------- geometry

void TDuvPreviewPanel::ApplyOrientation()
{
    // The default orientation leaves the printer as it is set.
    if (orientation_ == ppoDefault) return;
    TPrinter& printer = Printer();
    if (!printer.Installed()) return;
    printer.SetOrientation(orientation_ == ppoLandscape ? TPrinterOrientation::poLandscape
                                                       : TPrinterOrientation::poPortrait);
}

// Fits the page's shape into the client area, leaving about a tenth free at both ends of the side
// that limits it, and centres it along the other side.
TRect TDuvPreviewPanel::CalcPaperRect()
{
    int pageWidth = 0, pageHeight = 0;
    bool fromPrinter = false;
    try {
        TPrinter& printer = Printer();
        if (printer.Installed()) {
            // Comes before the page size is read, so that width and height are those of the turned
            // page.
            ApplyOrientation();
            pageWidth = printer.PageWidth();
            pageHeight = printer.PageHeight();
            fromPrinter = true;
        }
    } catch (const EPrinter&) {
        fromPrinter = false;
    }
    // Also reached when the printer threw halfway: both values are then replaced together, never
    // mixed.
    if (!fromPrinter) ScreenSize(pageWidth, pageHeight);

    const TRect client = GetPanelRect();
    const int w = client.Width(), h = client.Height();
    TRect paper;
    // Compares the two shapes by cross multiplication, in 64 bits against overflow. A client of
    // 432 by 312 and a page of 2100 by 2970 give 655200 < 1283040, so height limits: top 31,
    // height 312 - 62 = 250, width 250 * 2100 / 2970 = 176, left (432 - 176) / 2 = 128.
    if (static_cast<long long>(h) * pageWidth < static_cast<long long>(w) * pageHeight) {
        paper.Top = NearestInt(h / 10.0);
        const int paperHeight = h - NearestInt(h / 5.0);
        const int paperWidth =
            pageHeight < 1 ? w : static_cast<int>(static_cast<long long>(paperHeight) * pageWidth / pageHeight);
        paper.Left = (w - paperWidth) / 2;
        paper.Right = paper.Left + paperWidth;
        paper.Bottom = paper.Top + paperHeight;
    } else {
        // Here width limits. The same client with a page of 2970 by 2100 gives left 43, width 432
        // - 86 = 346, height 244 and top 34.
        paper.Left = NearestInt(w / 10.0);
        const int paperWidth = w - NearestInt(w / 5.0);
        // A page of zero by zero lands here, as 0 < 0 is false; the test avoids dividing by zero
        // and takes the client's full height.
        const int paperHeight =
            pageWidth < 1 ? h : static_cast<int>(static_cast<long long>(paperWidth) * pageHeight / pageWidth);
        paper.Top = (h - paperHeight) / 2;
        paper.Right = paper.Left + paperWidth;
        paper.Bottom = paper.Top + paperHeight;
    }
    // The handler comes last, so a rectangle it sets is returned as it stands, without being
    // fitted to the client.
    if (OnGetPaperRect) OnGetPaperRect(this, paper);
    return paper;
}

TRect TDuvPreviewPanel::PanelRect(TCustomDuvPanel* panel, const TRect& paper)
{
    // Margins are percentages of the paper; 15 on each side serves when there is no panel.
    TRect margins{15, 15, 15, 15};
    if (panel && panel->PrintProportional()) {
        // The panel's own proportions on the paper shown, with a printer or without one (then
        // the paper has the screen's shape, as the margins do).
        panel->ProportionalPrintMargins();
        // The rectangle is relative to the paper's corner, hence the shift by paper.Left and
        // paper.Top.
        const TRect r = panel->ProportionalPageRect(paper.Width(), paper.Height(), 1.0);
        return {paper.Left + r.Left, paper.Top + r.Top, paper.Left + r.Right, paper.Top + r.Bottom};
    }
    if (panel) margins = panel->PrintMargins;
    // Percentages become pixels rounded toward zero. On a paper from 128 to 304, 176 wide, margins
    // of 15 take 176 * 15 / 100 = 26 pixels a side, so the image runs from 154 to 278.
    const long long pw = paper.Width(), ph = paper.Height();
    return {paper.Left + static_cast<int>(margins.Left * pw / 100), paper.Top + static_cast<int>(margins.Top * ph / 100),
            paper.Right - static_cast<int>(margins.Right * pw / 100),
            paper.Bottom - static_cast<int>(margins.Bottom * ph / 100)};
}

// An edge is hit anywhere along its line, not only beside the image, just as the margin lines
// cross the whole paper.
int TDuvPreviewPanel::DragPart(int x, int y) const
{
    const TRect& r = imageRect_;
    const bool left = Near(x, r.Left), right = Near(x, r.Right), top = Near(y, r.Top), bottom = Near(y, r.Bottom);
    int part = dpNone;
    // Corners are tested before edges, because a point near a corner is near both of its edges
    // too.
    if (left && top) part = dpLeftTop;
    else if (left && bottom) part = dpLeftBottom;
    else if (right && top) part = dpRightTop;
    else if (right && bottom) part = dpRightBottom;
    else if (left) part = dpLeft;
    else if (right) part = dpRight;
    else if (top) part = dpTop;
    else if (bottom) part = dpBottom;
    // With resizing off, a point near an edge gives dpNone even inside the image; it does not fall
    // through to a move.
    if (part != dpNone) return AllowResize ? part : dpNone;
    return AllowMove && InRect(r, x, y) ? dpMove : dpNone;
}

TCursor TDuvPreviewPanel::DragCursor(int part)
{
    // Indexed by the drag part, so the order must follow the dp values, as in kDraggedEdges: none,
    // four edges, move, four corners.
    static constexpr TCursor kCursors[] = {crDefault, crHSplit,    crVSplit,    crHSplit,    crVSplit,
                                           crDuvHand, crSizeNWSE, crSizeNESW, crSizeNESW, crSizeNWSE};
    return part >= 0 && part <= dpRightBottom ? kCursors[part] : crDefault;
}

void TDuvPreviewPanel::RenderingSize(const TCustomDuvPanel& panel, int& width, int& height)
{
    panel.ApplyPrintResolution(width, height);
    // At least one pixel each way: DrawingScale divides by these sizes, and a QImage of zero size
    // is null and cannot be painted on.
    width = std::max(width, 1);
    height = std::max(height, 1);
}

QImage TDuvPreviewPanel::PanelBitmap(TCustomDuvPanel& panel) const
{
    int w = 0, h = 0;
    RenderingSize(panel, w, h);
    QImage bitmap(w, h, QImage::Format_RGB888);
    // The format has no alpha, so the paper's colour must be laid down before the panel draws over
    // it.
    bitmap.fill(ToQColor(PanelColorToRGB(paperColor_)));
    QPainter painter(&bitmap);
    panel.DrawToCanvasUnbuffered(&painter, {0, 0, w, h});
    // The painter has to let go of the image before it is returned.
    painter.end();
    return bitmap;
}

// ---------------------------------------------------------------- drawing

void TDuvPreviewPanel::DrawContents(const TRect& r)
{
    DrawPanelBackground(r);
    TCanvas3D& canvas = Canvas();
    canvas.ResetState();

    // Worked out anew at each paint, since the printer, its orientation or the client size may
    // have changed, and kept for the mouse methods.
    paperRect_ = CalcPaperRect();
    // The shadow goes down before the paper, which then covers the part beneath it.
    if (paperShadow_->IsActive()) DrawPaperShadow();
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.AssignPenColor(canvas.Pen(), clBlack);
    canvas.Brush().SetStyle(bsSolid);
    canvas.AssignBrushColor(canvas.Brush(), paperColor_, clNone);
    canvas.RectangleRect(paperRect_);

    // The first panel's rectangle is the one the mouse drags and the margin lines follow; other
    // panels are only drawn.
    if (TCustomDuvPanel* first = Panel()) imageRect_ = PanelRect(first, paperRect_);
    else imageRect_ = PanelRect(nullptr, paperRect_);
    for (TCustomDuvPanel* panel : panels_) {
        const TRect image = PanelRect(panel, paperRect_);
        panel->IsPrinting = true;
        // Both guards end with each turn of the loop, the clip first and then the flag, so neither
        // reaches the next panel, even after an exception.
        const TScopeGuard printed([panel] { panel->IsPrinting = false; });
        canvas.ClipToRect(panel->ClippingAllowed() ? image : paperRect_);
        const TScopeGuard unclip([&canvas] { canvas.Unclip(); });
        if (showImage_) DrawPanelImage(*panel, image);
    }
    // Drawn last and outside the panels' clips, so the lines cross the whole paper and lie over
    // the image, where MouseMove can invert them away.
    DrawMarginLines();
    if (OnAfterDraw) OnAfterDraw(this);
}

namespace {

// Tells whether the image holds the kept pixels in each part. Sizes and formats are checked first,
// as the byte comparison would otherwise read past a row or compare unlike pixels.
bool SameParts(const QImage& image, const std::vector<QRect>& parts, const std::vector<QImage>& kept)
{
    if (kept.size() != parts.size()) return false;
    const auto bytes = static_cast<std::size_t>(image.depth() / 8);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const QRect& part = parts[i];
        if (kept[i].size() != part.size() || kept[i].format() != image.format()) return false;
        // Only the pixels' own bytes are compared, not the padding at a row's end. A part at left
        // 10, 20 wide, with 4 bytes a pixel starts at byte 40 and runs for 80.
        const std::size_t row = static_cast<std::size_t>(part.width()) * bytes, left = static_cast<std::size_t>(part.left()) * bytes;
        for (int y = 0; y < part.height(); ++y)
            if (std::memcmp(image.constScanLine(part.top() + y) + left, kept[i].constScanLine(y), row) != 0) return false;
    }
    return true;
}

// Writes without checking sizes: the caller has just matched Before against this image, and After
// was copied from the same parts in the same format.
void PutParts(QImage& image, const std::vector<QRect>& parts, const std::vector<QImage>& kept)
{
    const auto bytes = static_cast<std::size_t>(image.depth() / 8);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const QRect& part = parts[i];
        const std::size_t row = static_cast<std::size_t>(part.width()) * bytes, left = static_cast<std::size_t>(part.left()) * bytes;
        for (int y = 0; y < part.height(); ++y) std::memcpy(image.scanLine(part.top() + y) + left, kept[i].constScanLine(y), row);
    }
}

std::vector<QImage> CopyParts(const QImage& image, const std::vector<QRect>& parts)
{
    std::vector<QImage> copies;
    // QImage::copy makes a deep copy, so later painting in the buffer leaves the kept pixels
    // alone.
    for (const QRect& part : parts) copies.push_back(image.copy(part));
    return copies;
}

}  // namespace

// Drawing the smooth shadow is the costly step, so its result is kept: when the parts, the
// settings and the pixels underneath are all as last time, the finished pixels are put back
// instead.
void TDuvPreviewPanel::DrawPaperShadow()
{
    TCanvas3D& canvas = Canvas();
    TDuvShadow& shadow = *paperShadow_;
    // DrawRect is given a copy, so paperRect_ stays as the paint and the mouse methods need it.
    TRect shadowed = paperRect_;
    auto* buffered = dynamic_cast<TDuvCanvas3D*>(&canvas);
    // Any other kind of canvas gives a null buffer, which ends the test below before buffered is
    // used.
    QImage* buffer = buffered ? buffered->BufferBitmap() : nullptr;
    // Only the smooth shadow blurs, and only a paint into the buffer can be put back. A clipped
    // shadow depends on the clip as well.
    const bool keepable = buffer && shadow.Smooth() && !shadow.DrawClip() && !IsPrinting && !buffered->Metafiling &&
                          buffered->DrawingImage() == buffer && buffer->depth() % 8 == 0;
    // The blur and a blending spread past the paper by twice the shadow's size and the radius;
    // a paper of a colour covers what lies inside its border.
    const QRect paper(paperRect_.Left, paperRect_.Top, paperRect_.Width(), paperRect_.Height());
    // A shadow thrown 4 each way with a blur radius of 0 gives 2 * 4 + 0 + 1 = 9 pixels on every
    // side.
    const int spread = 2 * std::max(std::abs(shadow.HorizSize()), std::abs(shadow.VertSize())) + shadow.BlurRadius() + 1;
    QRegion reach = keepable ? QRegion(paper.adjusted(-spread, -spread, spread, spread).intersected(buffer->rect())) : QRegion();
    if (paperColor_ != clNone) reach -= QRegion(paper.adjusted(1, 1, -1, -1));
    // Empty when nothing can be kept or no part of the buffer is touched; the shadow is then drawn
    // plainly and the old copy dropped.
    if (reach.isEmpty()) {
        keptShadow_ = {};
        shadow.DrawRect(canvas, shadowed);
        return;
    }
    const std::vector<QRect> parts(reach.begin(), reach.end());
    // Whatever changes the shadow's pixels has to be in this list, or an outdated shadow would be
    // put back. The paper's place is covered by the parts.
    const std::vector<int> settings = {static_cast<int>(shadow.Color()), shadow.HorizSize(), shadow.VertSize(),
                                       shadow.SmoothBlur(), shadow.Transparency(), shadow.BlurRadius(),
                                       canvas.Transparency, canvas.NativeBlending ? 1 : 0};
    // The cheap comparisons stand first; pixels are compared only when parts and settings agree.
    if (keptShadow_.Parts == parts && keptShadow_.Settings == settings && SameParts(*buffer, parts, keptShadow_.Before)) {
        // PutParts writes past the canvas's drawing calls, so the canvas is told of the touched
        // pixels first, as BlurBuffer does.
        buffered->ReachesPixels(reach);
        PutParts(*buffer, parts, keptShadow_.After);
        return;
    }
    keptShadow_.Parts = parts;
    keptShadow_.Settings = settings;
    // Before must be copied ahead of the drawing, and After straight behind it, before the paper
    // and the panels cover anything.
    keptShadow_.Before = CopyParts(*buffer, parts);
    shadow.DrawRect(canvas, shadowed);
    keptShadow_.After = CopyParts(*buffer, parts);
}

// Finds the panel's entry or makes an empty one. The reference points into the vector drawn_, so
// it holds only until entries are added or removed.
TDuvPreviewPanel::TDrawnPanel& TDuvPreviewPanel::DrawnPanel(TCustomDuvPanel& panel)
{
    int w = 0, h = 0;
    RenderingSize(panel, w, h);
    for (TDrawnPanel& drawn : drawn_)
        if (drawn.Panel == &panel && drawn.Width == w && drawn.Height == h && drawn.AsBitmap == asBitmap_ &&
            drawn.Decorations == PrintPanelDecorations && drawn.Paper == paperColor_)
            return drawn;
    // A change of size, mode, decorations or paper colour makes the old picture useless; dropping
    // it leaves one entry per panel.
    std::erase_if(drawn_, [&panel](const TDrawnPanel& drawn) { return drawn.Panel == &panel; });
    TDrawnPanel made;
    made.Panel = &panel;
    made.Width = w;
    made.Height = h;
    made.AsBitmap = asBitmap_;
    made.Decorations = PrintPanelDecorations;
    made.Paper = paperColor_;
    drawn_.push_back(std::move(made));
    return drawn_.back();
}

// Raises the flag that makes the watch ignore notices, and lowers it again even if the drawing
// throws.
QImage TDuvPreviewPanel::WhileDrawingPanel(const std::function<QImage()>& draw)
{
    const TBusyCursor busy;
    drawingPanel_ = true;
    const TScopeGuard drawn([this] { drawingPanel_ = false; });
    return draw();
}

double TDuvPreviewPanel::DrawingScale(int width, int height, const QSize& size)
{
    // The printer stretches the panel's drawing one way more than the other. Drawn so, a thin
    // pen takes the paint engine's slow outline of a pen turned ellipse, and text scaled far more
    // one way than the other has no glyphs: the panel is drawn at one scale both ways, the
    // larger (or its own size when very uneven), and the picture stretched as the printer would.
    const double sx = static_cast<double>(size.width()) / width, sy = static_cast<double>(size.height()) / height;
    // A panel of 400 by 200 shown at 200 by 160 has scales 0.5 and 0.8. Unless that counts as too
    // uneven it is drawn at 0.8, as 320 by 160, and only its width is squeezed afterwards.
    return StretchTooUneven(sx, sy) ? 1.0 : std::max(sx, sy);
}

QImage TDuvPreviewPanel::PanelDrawnAt(TCustomDuvPanel& panel, double scale) const
{
    int w = 0, h = 0;
    RenderingSize(panel, w, h);
    // Where the paper has a colour the drawing lies on it, as on the printer's paper.
    const QColor paper = paperColor_ == clNone ? QColor(Qt::transparent) : ToQColor(PanelColorToRGB(paperColor_));
    const int dw = std::max(NearestInt(w * scale), 1), dh = std::max(NearestInt(h * scale), 1);
    return DrawnAsBitmap(dw, dh, paper, [&](QPainter& painter) {
        // The painter is scaled while the panel still gets its full size, so it lays itself out as
        // at print resolution.
        painter.scale(scale, scale);
        panel.DrawWhileMetafiling(&painter, {0, 0, w, h});
    });
}

void TDuvPreviewPanel::DrawPanelImage(TCustomDuvPanel& panel, const TRect& rect)
{
    // Margins that together take up the whole paper leave nothing to draw.
    if (rect.IsEmpty()) return;
    TCanvas3D& canvas = Canvas();
    TDrawnPanel& drawn = DrawnPanel(panel);
    const QSize size(rect.Width(), rect.Height());
    // Drawn straight at the paper's resolution (as a bitmap at the panel's own), once per change
    // of that resolution: a margin's step that keeps it only stretches the drawing anew, and
    // nothing is kept of the chart but pictures.
    const double scale = asBitmap_ ? 1.0 : DrawingScale(drawn.Width, drawn.Height, size);
    if (drawn.Drawing.isNull() || drawn.Scale != scale) {
        drawn.Drawing = WhileDrawingPanel([&] { return asBitmap_ ? PanelBitmap(panel) : PanelDrawnAt(panel, scale); });
        drawn.Scale = scale;
        // The stretched copy came from the old drawing and could have the right size still, so it
        // has to go too.
        drawn.Shown = QImage();
    }
    // Without smoothing, or when no stretching is needed, the canvas takes the bitmap directly and
    // no stretched copy is kept.
    if (asBitmap_ && (!smoothBitmap_ || drawn.Drawing.size() == size)) {
        canvas.StretchDraw(rect, drawn.Drawing);
        return;
    }
    // The smooth stretch is done once per size; repaints at the same size reuse it.
    if (drawn.Shown.size() != size)
        drawn.Shown = drawn.Drawing.size() == size
                          ? drawn.Drawing
                          : drawn.Drawing.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (asBitmap_)
        canvas.DrawGraphic(rect.Left, rect.Top, drawn.Shown);
    else if (QPainter* device = canvas.GetHandle())
        device->drawImage(rect.Left, rect.Top, drawn.Shown);
    else
        // A canvas without a painter (the recording one) takes it as any picture.
        canvas.StretchDraw(rect, drawn.Shown);
}

void TDuvPreviewPanel::DrawMarginLines()
{
    if (!margins_->Visible()) return;
    TCanvas3D& canvas = Canvas();
    // The pen inverts what lies beneath, so a second call with the same rectangles takes the lines
    // away again. MouseMove relies on this.
    ApplyInvertingPen(*margins_);
    canvas.Brush().SetStyle(bsClear);
    canvas.ApplyBrush(canvas.Brush());
    canvas.SetBackMode(TRANSPARENT);
    const TRect& p = paperRect_;
    const TRect& i = imageRect_;
    // The lines run just outside the image: Left - 1 is the column before it, and Right, being
    // exclusive, the first one after it. They start one pixel inside the paper's border.
    canvas.Line(i.Left - 1, p.Top + 1, i.Left - 1, p.Bottom);
    canvas.Line(i.Right, p.Top + 1, i.Right, p.Bottom);
    canvas.Line(p.Left + 1, i.Top - 1, p.Right, i.Top - 1);
    canvas.Line(p.Left + 1, i.Bottom, p.Right, i.Bottom);
    // Back to opaque and copying, or whatever is drawn next would go on inverting.
    canvas.SetBackMode(OPAQUE);
    canvas.Pen().SetMode(pmCopy);
    canvas.ApplyPen();
}

// ---------------------------------------------------------------- dragging

void TDuvPreviewPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomDuvPanelExtended::MouseDown(button, shift, x, y);
    dragPart_ = DragPart(x, y);
    // Only a move needs its starting point; an edge simply follows the pointer's position.
    if (dragPart_ != dpMove) return;
    dragStart_ = {x, y};
    dragStartImage_ = imageRect_;
}

namespace {

// The edges each drag part moves (the whole image moves apart).
struct TDraggedEdges {
    bool Left, Top, Right, Bottom;
};
// One row per dp value in the same order as the cursors; row 7, for example, is the right top
// corner and moves Top and Right.
constexpr TDraggedEdges kDraggedEdges[] = {
    {false, false, false, false}, {true, false, false, false}, {false, true, false, false},
    {false, false, true, false},  {false, false, false, true}, {false, false, false, false},
    {true, true, false, false},   {false, true, true, false},  {true, false, false, true},
    {false, false, true, true},
};

}  // namespace

// Gives the rectangle the current drag leads to without storing it; false means the step is
// refused.
bool TDuvPreviewPanel::DraggedImageRect(int x, int y, TRect& image) const
{
    const TRect& p = paperRect_;
    image = imageRect_;
    if (dragPart_ == dpMove) {
        // The image keeps its size and stops at the paper's edges, on every side.
        const TRect& s = dragStartImage_;
        // Measured from where the drag began, so steps don't add up errors. With the paper from
        // 128 to 304 and an image from 154 to 278, dragging from 200 to 260 asks for 214, but 304
        // - 124 = 180 is the limit.
        const int left = std::max(p.Left, std::min(x + s.Left - dragStart_.X, p.Right - s.Width()));
        const int top = std::max(p.Top, std::min(y + s.Top - dragStart_.Y, p.Bottom - s.Height()));
        image = {left, top, left + s.Width(), top + s.Height()};
        return true;
    }
    if (dragPart_ <= dpNone || dragPart_ > dpRightBottom) return false;
    // An edge stays on the paper and on its own side of the opposite edge.
    const TDraggedEdges& edges = kDraggedEdges[dragPart_];
    // One edge out of range refuses the whole step, so a corner does not slide along one side. The
    // strict comparison with the opposite edge keeps the image at least one pixel wide and high.
    if ((edges.Left && !(p.Left <= x && x < image.Right)) || (edges.Top && !(p.Top <= y && y < image.Bottom)) ||
        (edges.Right && !(image.Left < x && x <= p.Right)) || (edges.Bottom && !(image.Top < y && y <= p.Bottom)))
        return false;
    if (edges.Left) image.Left = x;
    if (edges.Top) image.Top = y;
    if (edges.Right) image.Right = x;
    if (edges.Bottom) image.Bottom = y;
    return true;
}

void TDuvPreviewPanel::StoreMargins()
{
    TCustomDuvPanel* panel = Panel();
    const int pw = paperRect_.Width(), ph = paperRect_.Height();
    if (!panel || pw <= 0 || ph <= 0) return;
    // Whole percentages, rounded toward zero: an image starting 52 pixels into a paper 176 wide
    // stores 5200 / 176 = 29, which the next paint turns into 51 pixels.
    const TRect margins{(imageRect_.Left - paperRect_.Left) * 100 / pw, (imageRect_.Top - paperRect_.Top) * 100 / ph,
                        (paperRect_.Right - imageRect_.Right) * 100 / pw,
                        (paperRect_.Bottom - imageRect_.Bottom) * 100 / ph};
    // While proportional printing is on, PanelRect ignores PrintMargins, so the dragged margins
    // would have no effect.
    panel->SetPrintProportional(false);
    panel->PrintMargins = margins;
    if (OnChangeMargins) OnChangeMargins(this, true, margins);
}

void TDuvPreviewPanel::MouseMove(TShiftState shift, int x, int y)
{
    TCustomDuvPanelExtended::MouseMove(shift, x, y);
    // The paper's right and bottom edges count as on it: an edge may be dragged up to them.
    const TRect& p = paperRect_;
    // Off the paper a drag only pauses; it goes on when the pointer returns and ends in MouseUp.
    if (x < p.Left || x > p.Right || y < p.Top || y > p.Bottom) return;
    // No button is holding a part, so the pointer only shows what a press here would take hold of.
    if (dragPart_ == dpNone) {
        SetCursor(DragCursor(DragPart(x, y)));
        return;
    }
    // The inverted lines can be erased only while the canvas holds the picture on screen.
    const bool lines = !DragImage && margins_->Visible() && Canvas().GetHandle();
    // Erases the lines at the old rectangle, so it must come before imageRect_ changes; the
    // matching call below draws them at the new one. Both run even when the step is refused, which
    // leaves the lines as they were.
    if (lines) DrawMarginLines();
    TRect image;
    // A step that leaves the image where it was keeps the margins as they are: writing them
    // back from pixels would round them down.
    if (DraggedImageRect(x, y, image) && image != imageRect_) {
        imageRect_ = image;
        StoreMargins();
    }
    if (lines) DrawMarginLines();
    else Invalidate();
}

void TDuvPreviewPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomDuvPanelExtended::MouseUp(button, shift, x, y);
    const bool dragged = dragPart_ != dpNone;
    dragPart_ = dpNone;
    // The picture stayed behind while only the lines moved, so it is drawn in its new place now.
    if (dragged && !DragImage) Invalidate();
}

// ---------------------------------------------------------------- printing

void TDuvPreviewPanel::Print()
{
    if (panels_.empty()) return;
    const TBusyCursor busy;
    TPrinter& printer = Printer();
    // Orientation and title are settled before BeginDoc, so the job starts with them.
    ApplyOrientation();
    printer.Title = !Title.empty() ? Title : Panel()->Name();
    printer.BeginDoc();
    bool done = false;
    // Gives up the job when anything below throws, so that no half-drawn page stays open.
    const TScopeGuard abortJob([&printer, &done] {
        if (!done && printer.Printing()) printer.Abort();
    });
    // All panels go onto the same page, each in its own rectangle.
    for (TCustomDuvPanel* panel : panels_) {
        const TRect rect = panel->PrinterDrawRect();
        if (asBitmap_) {
            const QImage bitmap = PanelBitmap(*panel);
            if (QPainter* page = printer.Canvas())
                page->drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), bitmap);
        } else {
            panel->PrintInRect(rect);
        }
    }
    // Fires before EndDoc, so a handler can still add to the page. The same event follows a paint
    // on screen.
    if (OnAfterDraw) OnAfterDraw(this);
    // Set before EndDoc: if that call throws, the guard does not abort as well.
    done = true;
    printer.EndDoc();
}

void DuvPreviewPanelInitialization()
{
    RegisterClassForStreaming(TPreviewChartPen::StaticClass());
    RegisterClassForStreaming(TDuvPreviewPanel::StaticClass());
}

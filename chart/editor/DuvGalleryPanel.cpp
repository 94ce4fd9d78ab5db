/*
 * Shows a scrolling grid of small sample charts from which a series or function type is picked.
 * ShowPage builds one chart for every registered type of a page through CreateChart, lays them out
 * with ArrangeCharts and then settles the selection; clicks, double clicks, keys and wheel turns
 * on a chart come back to the panel. The grid arithmetic and the title sizes are worked out by
 * free functions that need no widgets. The flags busy_, clearing_ and arranging_ hold back the
 * layout while charts are being made, freed or placed. A visible panel gradient marks the selected
 * chart, and drawing, title sizing and deselection all read that mark.
 */
#include "chart/editor/DuvGalleryPanel.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPenScale.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series/RuRazaziFunction.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/Series.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

// Read when a panel or chart is constructed and again when a chart is selected, so a change does
// not recolour the walls and backgrounds of existing charts.
TColor GalleryColor = clWhite;

namespace {
constexpr TColor kGalleryGray = 0x808080;
constexpr TColor kGallerySilver = 0xC0C0C0;
constexpr TColor kGalleryNavy = 0x800000;
constexpr int kSelectedRotation = 345;
constexpr int kGalleryZoom = 90;
constexpr int kNormalRotation = 335;

// The component that owns the panel's charts; it tells the panel when one of them goes.
class TGalleryPanelOwner : public TComponent {
public:
    explicit TGalleryPanelOwner(TChartGalleryPanel* panel) : TComponent(nullptr), Panel(panel) {}
    TChartGalleryPanel* Panel;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        // Reached for owned charts and for those registered through FreeNotification in
        // PrepareChart, so charts made elsewhere leave the list too.
        if (operation == TOperation::opRemove && Panel) Panel->ChartGoing(component);
        TComponent::Notification(component, operation);
    }
};

// The host of a gallery chart: the hover frame over the picture; wheel turns scroll the panel.
class TGalleryChartHost : public TDuvPanelHost {
public:
    TGalleryChartHost(TGalleryChart& chart, QWidget* parent) : TDuvPanelHost(chart, parent), chart_(chart) {}

protected:
    void enterEvent(QEnterEvent* event) override
    {
        hovered_ = true;
        update();
        TDuvPanelHost::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        hovered_ = false;
        update();
        TDuvPanelHost::leaveEvent(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        TDuvPanelHost::paintEvent(event);
        // Disabled charts get no hover frame, as they cannot be chosen. Below two pixels the
        // opposite edges would fall on each other.
        if (!hovered_ || chart_.Disabled || width() < 2 || height() < 2) return;
        QPainter painter(this);
        const int r = width() - 1, b = height() - 1;
        // White lines would vanish on a white chart, so the lit edges turn silver there; the other
        // two edges are grey in either case.
        painter.setPen(ToQColor(PanelColorToRGB(chart_.Color()) == clWhite ? kGallerySilver : clWhite));
        painter.drawLine(0, 0, r, 0);
        painter.drawLine(0, 0, 0, b);
        painter.setPen(ToQColor(kGalleryGray));
        painter.drawLine(0, b, r, b);
        painter.drawLine(r, 0, r, b);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        TChartGalleryPanel* panel = chart_.Panel();
        // An ignored wheel event travels on to the parent widget, which is what a chart outside a
        // gallery needs.
        if (!panel) return event->ignore();
        panel->ScrollByWheel(event->angleDelta().y());
        event->accept();
    }

private:
    TGalleryChart& chart_;
    bool hovered_ = false;
};

bool InsideRect(const TRect& r, const TPoint& p)
{
    // The right and bottom edges are outside: a rectangle from 4 to 15 takes in x from 4 to 14.
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// Draws an image over everything the device shows, whatever clipping or turn is in force.
void PaintOver(QPainter* device, const TRect& at, const QImage& image)
{
    // Saved and restored around the changes, because the canvas goes on drawing with the same
    // painter and expects its own transform and clipping. Source mode replaces the pixels instead
    // of blending with them.
    device->save();
    device->resetTransform();
    device->setClipping(false);
    device->setCompositionMode(QPainter::CompositionMode_Source);
    device->drawImage(at.Left, at.Top, image);
    device->restore();
}
}  // namespace

// ---------------------------------------------------------------- plain layout

TChartSeries* FirstGallerySeries(const TCustomChart* chart)
{
    // Null for no chart, a chart without series, or a first series that is not a TChartSeries;
    // callers test for it.
    return chart && chart->CountSeries() > 0 ? dynamic_cast<TChartSeries*>(chart->GetSeries(0)) : nullptr;
}

void ApplyGalleryView3D(TCustomChart* chart, bool view3D)
{
    TChartSeries* first = FirstGallerySeries(chart);
    if (!first) return;
    first->SetGalleryView3D(view3D);
    // A series may keep its chart in 3D although a flat view was asked for. The zoom is then put
    // back to the gallery's 90.
    if (!view3D && chart->View3D()) chart->View3DOptions().SetZoom(kGalleryZoom);
}

TRect GalleryCellRect(int place, int columns, int cellWidth, int cellHeight, int clientWidth, int height)
{
    // With column 1, row 1, cells of 100 by 80 and enough room, the result is {100, 80, 199, 159}.
    // A cell larger than the client width or the height is cut to it, so one chart never outgrows
    // the view.
    const int left = GalleryColumnOf(place, columns) * cellWidth;
    const int top = GalleryRowOf(place, columns) * cellHeight;
    return {left, top, left + std::min(cellWidth, clientWidth) - 1, top + std::min(cellHeight, height) - 1};
}

// Works out rows, columns, cell size and the need for a scroll bar from plain numbers. For 10
// charts with neither rows nor columns given, width 405, height 204, frame 4, ratio 0.8 and a bar
// of 17: 4 columns, 3 rows and cells of 100 by 80. The rows need 240 but 200 are free, so the bar
// is counted in and the cells shrink to 95 by 76.
TGalleryLayout ArrangeGalleryCells(const TGalleryLayoutInput& input)
{
    TGalleryLayout layout;
    layout.NumRows = input.NumRows;
    layout.NumCols = input.NumCols;
    const int count = static_cast<int>(input.Visible.size());
    if (count == 0) return layout;
    layout.Arranged = true;
    // A reference into the result: the default of 4 set below is reported back to the caller.
    int& numCols = layout.NumCols;
    if (layout.NumRows == 0) {
        if (numCols < 1) numCols = 4;
        // Rounds up without floating point: 8 charts in 4 columns give 2 rows, 9 give 3.
        layout.NumRows = (count - 1) / numCols + 1;
    }
    int columns = numCols;
    // With rows but no columns given, as many columns are taken as square cells of the row height
    // fit the width: 600 by 300 with 2 rows gives 600 / 150 = 4. NumCols stays 0, so the next
    // arrangement derives them afresh.
    if (numCols == 0 && layout.NumRows > 0) {
        const int rowHeight = input.Height / layout.NumRows;
        columns = rowHeight == 0 ? 0 : input.Width / rowHeight;
    }
    layout.Columns = columns;
    // A view too low or too narrow for one cell ends here with no rectangles, which also keeps the
    // division below from dividing by zero.
    if (columns <= 0) return layout;
    auto cells = [&](int width) {
        layout.CellWidth = (width - input.Frame - 1) / columns;
        layout.CellHeight = static_cast<int>(Rnd(layout.CellWidth * input.CellHeightRatio));
    };
    cells(input.Width);
    // The client height decides, as it decides whether the scroll bar shows.
    if (input.Height - input.Frame < layout.CellHeight * layout.NumRows) {
        layout.ScrollBar = true;
        // A bar takes width from the columns, so the cells are computed a second time. The bar
        // stays even if the smaller cells would now fit.
        cells(input.Width - input.ScrollBarWidth);
    }
    if (layout.NumRows <= 0) return layout;
    const int clientWidth = input.Width - input.Frame - (layout.ScrollBar ? input.ScrollBarWidth : 0);
    layout.Rects.reserve(input.Visible.size());
    int place = 0;
    for (bool visible : input.Visible) {
        // Hidden charts get a rectangle as well, so that Rects matches the charts index for index.
        // They do not advance the place, and the next visible chart takes the same cell.
        layout.Rects.push_back(GalleryCellRect(place, columns, layout.CellWidth, layout.CellHeight, clientWidth,
                                               input.Height));
        if (visible) ++place;
    }
    return layout;
}

int GalleryFrameWidth(bool singleBorder, int borderWidth, TPanelBevel bevelInner, TPanelBevel bevelOuter,
                      int bevelWidth)
{
    int frame = singleBorder ? borderWidth : 0;
    if (bevelInner != bvNone) frame += bevelWidth;
    if (bevelOuter != bvNone) frame += bevelWidth;
    return frame;
}

// Places the small marker in the lower left corner that opens the sub-gallery. A chart of 120 by
// 100 without border or shadow gives {4, 88, 15, 96}. A border moves it inwards, by half as much
// when smooth, and a shadow raises its top.
TRect GalleryTriangleRect(int width, int height, bool borderVisible, int borderWidth, bool smooth, int shadowSize)
{
    int a = borderVisible ? borderWidth : 0;
    if (smooth) a /= 2;
    TRect r;
    r.Left = a + 4;
    r.Right = width / 12 + a + 5;
    a += width / 12;
    if (shadowSize > 0) a += shadowSize;
    r.Bottom = height - 4;
    r.Top = height - a - 2;
    return r;
}

// Below this a gallery's titles are hard to read; the smaller size a long title would fit at yields to it.
constexpr float kReadableGalleryTitleSize = 8;
// What a title fitted to its chart's whole width leaves free on either side.
constexpr int kGalleryTitleMargin = 4;

// The starting size grows with the chart: width 100 gives 11, and 13 with an extra of 2.
int GalleryTitleSize(int width, int extra) { return extra + static_cast<int>(Rnd(width * 0.108)); }

// Lowers the size in whole steps until the measured text fits, but not below 1. At width 100 the
// limit is 50, or 92 for the whole width; a text 6 wide per point then goes from 11 down to 8,
// where it measures 48. The text may still be too wide when the lower end is reached.
float FitGalleryTitleSize(int width, float size, const std::function<int(float)>& measure, bool wholeWidth)
{
    // Without a width there is nothing to fit into; the size comes back unmeasured.
    if (width <= 0) return size;
    const long long limit = wholeWidth ? width - 2 * kGalleryTitleMargin : Rnd(width * 0.5);
    while (size - 1 >= 1 && measure(size) > limit) size -= 1;
    return size;
}

// ---------------------------------------------------------------- chart list

TChartList::~TChartList()
{
    // The list frees what it still holds. A panel has emptied it through ClearCharts by the time
    // its members are destroyed.
    if (!items_.empty()) Clear();
}

TGalleryChart* TChartList::GetChart(int index) const
{
    // Negative and too large indexes throw EListError instead of reading outside the vector.
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

int TChartList::Add(TGalleryChart* chart)
{
    items_.push_back(chart);
    return Count() - 1;
}

int TChartList::IndexOf(const TGalleryChart* chart) const
{
    const auto found = std::find(items_.begin(), items_.end(), chart);
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

// Takes the chart out without freeing it. A chart that is not listed is no error, which Clear
// depends on: the charts it frees report back here after the list is already empty.
void TChartList::Remove(const TGalleryChart* chart) { std::erase(items_, chart); }

void TChartList::Clear()
{
    // The earlier value is kept and restored instead of false, because ClearCharts sets the same
    // flag around this call.
    const bool saved = panel_ ? panel_->clearing_ : false;
    if (panel_) panel_->clearing_ = true;
    const TScopeGuard restore([&] {
        if (panel_) panel_->clearing_ = saved;
    });
    // Each chart going takes itself out of the list; the copy is what is freed.
    const std::vector<TGalleryChart*> going = std::move(items_);
    // A moved-from vector has no promised content, so it is emptied explicitly before the first
    // chart goes.
    items_.clear();
    for (TGalleryChart* chart : going) FreeComponent(chart);
}

// ---------------------------------------------------------------- gallery chart

TGalleryChart::TGalleryChart(TComponent* owner) : TCustomChart(owner)
{
    // Null when the owner is not a gallery's own component; the chart then works alone, without a
    // shared title size or a marker.
    panel_ = TChartGalleryPanel::PanelOfOwner(owner);
    // Held off while the look is set up, so that the many changes below do not ask for drawings of
    // a half-finished chart.
    AutoRepaint = false;
    Legend()->SetVisible(false);
    for (TChartAxis* axis : {LeftAxis(), BottomAxis()}) {
        axis->Labels().SetStyle(talValue);
        axis->Grid()->SetColor(0xDDDDDD);
        axis->Labels().Font()->SetSize(7);
        axis->Labels().Font()->SetColor(kGalleryGray);
    }
    Title()->Font()->SetColor(kGalleryNavy);
    Zoom().SetAnimated(true);
    TView3DOptions& view = View3DOptions();
    view.SetOrthogonal(false);
    view.SetZoom(kGalleryZoom);
    view.SetPerspective(55);
    // The turned position is the unselected one. ApplySelectedLook and ApplyNormalLook switch
    // between it and the selected rotation under the same condition.
    if (panel_ && panel_->FocusRotation()) {
        view.SetRotation(kNormalRotation);
        view.SetElevation(350);
    }
    SetChart3DPercent(100);
    SetClipPoints(false);
    Frame()->SetVisible(false);
    SetBevelWidth(2);
    SetBevelOuter(bvNone);
    for (TChartWall* wall : std::initializer_list<TChartWall*>{LeftWall(), BottomWall()}) {
        wall->SetColor(GalleryColor);
        wall->SetSize(4);
        wall->Pen().SetColor(kGalleryGray);
        TDuvGradient* gradient = wall->GetGradient();
        gradient->SetVisible(true);
        gradient->SetStartColor(kGalleryGray);
        gradient->SetEndColor(kGallerySilver);
    }
    // AfterDraw runs at the end of a drawing and adds smoothing, the marker and the grey of a
    // disabled chart on top of the finished picture.
    OnAfterDraw = TNotifyEvent(this, &TGalleryChart::AfterDraw);
    SetAllowPanning(pmNone);
    SetColor(GalleryColor);
    AutoRepaint = true;
}

TGalleryChart::~TGalleryChart()
{
    // The host shows this chart and must go while the chart is whole.
    if (host_) delete host_.data();
}

void TGalleryChart::SetSmooth(bool value) { ChangeFlagAndRepaint(smooth_, value); }

void TGalleryChart::SetParentWidget(QWidget* parent)
{
    // The first call makes the host, later ones move it to another parent. Qt hides a widget whose
    // parent changes, hence the show at the end.
    if (!host_)
        host_ = new TGalleryChartHost(*this, parent);
    else
        host_->setParent(parent);
    host_->setGeometry(Left(), Top(), Width(), Height());
    NameHost();
    host_->show();
}

// A chart without title or name (a picture of a style) keeps the name its maker gave its host.
void TGalleryChart::NameHost()
{
    if (const std::string caption = Caption(); host_ && !caption.empty())
        host_->setAccessibleName(QString::fromStdString(caption));
}

// Tests for being hidden explicitly, not for being visible on screen. Charts of a gallery that is
// not yet shown therefore count and get their cells, as do charts without a host.
bool TGalleryChart::IsShown() const { return !host_ || !host_->isHidden(); }

// Joins the title's lines with spaces, so the lines "Bar" and "Stacked" read "Bar Stacked".
// Without any title text the component name is returned.
std::string TGalleryChart::Caption()
{
    std::string caption;
    const TStringList& lines = Title()->Lines();
    for (int i = 0; i < lines.Count(); ++i) caption += (caption.empty() ? "" : " ") + lines[i];
    return caption.empty() ? Name() : caption;
}

void TGalleryChart::SetBounds(int left, int top, int width, int height)
{
    TCustomChart::SetBounds(left, top, width, height);
    // The bounds are read back from the chart after the base class has set them, and the host is
    // left alone when it already lies there.
    if (host_ && host_->geometry() != QRect(Left(), Top(), Width(), Height()))
        host_->setGeometry(Left(), Top(), Width(), Height());
}

TRect TGalleryChart::TriangleRect() const
{
    // DrawTriangle paints this rectangle and SelectAt tests clicks against it; both must use the
    // same one.
    return GalleryTriangleRect(Width(), Height(), Border().Visible(), Border().Width(), smooth_, Shadow().GetSize());
}

void TGalleryChart::ResetMargins()
{
    // Also undoes the wider top margin that DrawSmooth sets for its own drawing.
    const int margin = View3D() ? 4 : 5;
    SetMarginLeft(margin);
    SetMarginTop(margin);
    SetMarginRight(margin);
    SetMarginBottom(margin);
}

void TGalleryChart::FitTitleFont(int extra) { SetTitleSize(OwnTitleSize(extra), extra); }

float TGalleryChart::OwnTitleSize(int extra) { return TitleSizeFor(Title()->ReadFirstLine(), extra); }

// Finds the largest size at which the line fits this chart, without regard to the panel's shared
// size. It changes the font only while measuring, so ArrangeCharts can ask every chart before
// deciding on a common size.
float TGalleryChart::TitleSizeFor(const std::string& line, int extra, bool wholeWidth)
{
    // Tiny charts would round to a 0-point font, which is no size at all here.
    const float size = static_cast<float>(std::max(1, GalleryTitleSize(Width(), extra)));
    TDuvFont& font = *Title()->Font();
    const float kept = font.GetSizeFloat();
    // Measuring leaves the font at the last size tried. The guard puts the former size back even
    // if measuring throws.
    const TScopeGuard restore([&] { Canvas().AssignFontSize(font, kept); });
    return FitGalleryTitleSize(Width(), size, [&](float s) {
        Canvas().AssignFontSize(font, s);
        return Canvas().TextWidth(line);
    }, wholeWidth);
}

void TGalleryChart::SetTitleSize(float own, int extra)
{
    TDuvFont& font = *Title()->Font();
    // One size for the whole panel: titles side by side in mixed sizes read as a ranking.
    const float shared = panel_ ? panel_->TitleSize() : 0;
    // The shared size is the lower limit and the extra the most a chart may add to it. With 9
    // shared and an extra of 2, an own size of 13 becomes 11, 10 stays 10 and 7 becomes 9. Without
    // a shared size the own one is used.
    const float fitted = shared > 0 ? std::max(std::min(own, shared + static_cast<float>(extra)), shared) : own;
    if (fitted != font.GetSizeFloat()) font.SetSizeFloat(fitted);
}

// The order matters: DrawSmooth paints over the whole picture, so the marker has to follow it, and
// greying comes last to cover both.
void TGalleryChart::AfterDraw(TObject*)
{
    // DrawSmooth renders the chart again and so comes back here; rendering_ stops that inner
    // drawing from starting another.
    if (smooth_ && !rendering_) DrawSmooth();
    const TDuvGradient* gradient = PeekGradient();
    if (!rendering_ && gradient && gradient->Visible() && panel_ && panel_->DisplaySub()) DrawTriangle();
    if (Disabled) GrayOut();
}

void TGalleryChart::DrawSmooth()
{
    const int w = Width(), h = Height();
    if (w < 2 || h < 2) return;
    rendering_ = true;
    const bool repaint = AutoRepaint;
    // The settings changed here belong to this one drawing and must not ask for another.
    AutoRepaint = false;
    TChartTitle& title = *Title();
    // Everything of the title that is changed below is noted first, since it is painted separately
    // at normal size after the picture has been halved.
    const bool titleVisible = title.Visible();
    const bool titleCustom = title.CustomPosition();
    const TRect titleBounds = title.Bounds;
    const TRect outer = PanelBounds;
    const TRect chartRect = ChartRect;
    // The inner rendering lays the chart out at double size. Putting these rectangles back lets
    // later hit tests and drawings see the real one.
    const TScopeGuard restore([&] {
        PanelBounds = outer;
        ChartRect = chartRect;
        rendering_ = false;
        AutoRepaint = repaint;
    });
    LeftAxis()->Labels().SetVisible(true);
    BottomAxis()->Labels().SetVisible(true);
    // Left out of the large picture, where halving would soften its text.
    title.SetVisible(false);
    SetMarginTop(30);
    // Fetched before rendering, which directs the canvas elsewhere; InitWindow below needs it to
    // return to the original device.
    QPainter* device = Canvas().ReferenceCanvas();
    // Drawn twice as large, pens twice as wide: halved, a thin line stays one pixel of full colour.
    std::unique_ptr<QImage> large;
    {
        // The block ends the pen scaling as soon as the large picture is done, so the title is not
        // painted with doubled pens.
        const TPenScale pens(2);
        large = RenderBitmap(Color(), {0, 0, 2 * w, 2 * h}, 0);
    }
    Canvas().InitWindow(device, &View3DOptions(), PanelColorToRGB(Color()), View3D(), outer);
    QImage small(w, h, QImage::Format_RGB32);
    ResampleBitmapQuality(*large, small, true);
    // The picture is placed at the panel's own corner, which need not be 0, 0 on the device.
    if (QPainter* painter = Canvas().ReferenceCanvas()) PaintOver(painter, {outer.Left, outer.Top, 0, 0}, small);
    title.SetVisible(titleVisible);
    if (titleVisible) {
        const TCanvas3D& canvas = Canvas();
        // Canvases of any class other than exactly TDuvCanvas3D are opened on the device once more
        // before the title goes over the picture.
        if (typeid(canvas) != typeid(TDuvCanvas3D))
            Canvas().InitWindow(device, &View3DOptions(), PanelColorToRGB(Color()), View3D(), outer);
        // Pins the title to the place it had in the normal layout. The margins are still the
        // changed ones here, and a fresh layout could move it.
        title.SetCustomPosition(true);
        title.MoveBoundsTo(titleBounds.Left, titleBounds.Top);
        title.PaintTitle();
        title.SetCustomPosition(titleCustom);
        title.Bounds = titleBounds;
    }
    ResetMargins();
}

// Paints a solid black triangle with its flat side up and its tip at the middle of the lower edge.
void TGalleryChart::DrawTriangle()
{
    const TRect r = TriangleRect();
    TCanvas3D& canvas = Canvas();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clBlack);
    // A gradient left on the brush by earlier drawing would win over the plain black. Peeking
    // avoids creating one just to switch it off.
    if (TDuvGradient* gradient = canvas.Brush().PeekGradient()) gradient->SetVisible(false);
    canvas.ApplyBrush(canvas.Brush());
    canvas.Pen().SetStyle(psClear);
    canvas.ApplyPen();
    canvas.Polygon({{r.Left, r.Top}, {r.Right, r.Top}, {(r.Left + r.Right) / 2, r.Bottom}});
    // Returns the pen to a visible line, because the cleared style set above would otherwise carry
    // over to whatever is drawn next.
    canvas.Pen().SetMode(pmCopy);
    canvas.Pen().SetStyle(psSolid);
    canvas.ApplyPen();
}

void TGalleryChart::GrayOut()
{
    QImage* image = Canvas().DrawingImage();
    // A canvas that does not draw into an image has no pixels to filter, and the chart keeps its
    // colours.
    if (!image) return;
    TGrayScaleFilter filter;
    QPainter* device = Canvas().ReferenceCanvas();
    // With no painter at work on the image it can be filtered in place. Otherwise the pixels must
    // not be altered behind the painter's back, so a copy takes the filter.
    if (!device || device->device() != image) {
        filter.Apply(*image);
        return;
    }
    // The painter stays on the image: the grey copy is drawn over it.
    QImage gray = image->copy();
    filter.Apply(gray);
    PaintOver(device, {0, 0, 0, 0}, gray);
}

// ---------------------------------------------------------------- the panel

TChartGalleryPanel::TChartGalleryPanel(QWidget* parent)
    : QScrollArea(parent), owner_(new TGalleryPanelOwner(this)), charts_(this)
{
    setObjectName("ChartGalleryPanel");
    setAccessibleName("Gallery");
    content_ = new QWidget;
    content_->setObjectName("GalleryCharts");
    content_->setAccessibleName("Gallery charts");
    setWidget(content_);
    // ArrangeCharts sizes the content itself; letting the scroll area stretch it would defeat the
    // vertical scrolling.
    setWidgetResizable(false);
    // Lets eventFilter see the paint event of the charts' area before the charts are painted.
    content_->installEventFilter(this);
    for (QWidget* area : {viewport(), content_}) {
        QPalette palette = area->palette();
        palette.setColor(QPalette::Window, ToQColor(GalleryColor));
        area->setPalette(palette);
        area->setAutoFillBackground(true);
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    SetBorderStyle(bsSingle);
    // The stored value is kept next to the live one, and the destructor writes the setting only
    // when the two differ.
    smooth_ = rememberedSmooth_ = ReadEditorBool("SmoothGallery", false);
    ChooseCanvasClass();
}

TChartGalleryPanel::~TChartGalleryPanel()
{
    if (smooth_ != rememberedSmooth_) WriteEditorBool("SmoothGallery", smooth_);
    ClearCharts();
    // Charts the panel owns but no longer lists go before the widgets that show them.
    owner_.reset();
}

TChartGalleryPanel* TChartGalleryPanel::PanelOfOwner(const TComponent* owner)
{
    // The cast yields null for a null owner as well as for any other component, so the caller may
    // pass whatever owns the chart.
    const auto* panelOwner = dynamic_cast<const TGalleryPanelOwner*>(owner);
    return panelOwner ? panelOwner->Panel : nullptr;
}

bool TChartGalleryPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The charts' area paints before the charts in it: those in sight are drawn together now, in
    // parallel (the paint's region leaves out the charts, which paint every pixel themselves).
    if (watched == content_ && event->type() == QEvent::Paint) {
        // Hosts scrolled out of sight have an empty visible region and are skipped; drawing them
        // ahead would be wasted work.
        std::vector<TDuvPanelHost*> hosts;
        for (TGalleryChart* chart : charts_)
            if (TDuvPanelHost* host = chart->Host(); host && host->isVisible() && !host->visibleRegion().isEmpty())
                hosts.push_back(host);
        DrawPanelBuffersAhead(hosts);
    }
    return QScrollArea::eventFilter(watched, event);
}

// Picks the canvas class PrepareChart gives to the charts. A "GalleryRender" setting other than 0
// asks for TGDIPlusCanvas, and 0, or lack of support, leads to TDuvCanvas3D. When a class is not
// in the list, that choice is passed over.
void TChartGalleryPanel::ChooseCanvasClass()
{
    auto listed = [](const std::string& name) -> const TCanvasClass* {
        if (CanvasClassList)
            for (const TCanvasClass& c : *CanvasClassList)
                if (c.ClassName == name) return &c;
        return nullptr;
    };
    auto take = [this](const TCanvasClass* c) {
        canvasClass_ = std::make_unique<TCanvasClass>(*c);
        // A throwaway canvas is made to learn two things: whether the class is supported here and
        // which C++ type it creates. PrepareChart compares that type to avoid replacing a canvas
        // that is already right.
        const std::unique_ptr<TCanvas3D> probe = c->Create();
        canvasSupported_ = probe->IsSupported();
        const TCanvas3D& probed = *probe;
        canvasType_ = typeid(probed);
    };
    const int render = ReadEditorInteger("GalleryRender", 1);
    if (render != 0)
        if (const TCanvasClass* smooth = listed("TGDIPlusCanvas")) take(smooth);
    if (render == 0 || !canvasSupported_)
        if (const TCanvasClass* gdi = listed("TDuvCanvas3D")) take(gdi);
}

void TChartGalleryPanel::SetBorderStyle(int value)
{
    borderStyle_ = value;
    setFrameStyle(value == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}

int TChartGalleryPanel::Frame() const
{
    // The single border takes a frame width on each side.
    return GalleryFrameWidth(borderStyle_ == bsSingle, 2 * frameWidth(), bvNone, bvNone, 0);
}

void TChartGalleryPanel::SetNumRows(int value)
{
    numRows_ = value;
    ArrangeCharts();
}

void TChartGalleryPanel::SetNumCols(int value)
{
    numCols_ = value;
    ArrangeCharts();
}

void TChartGalleryPanel::SetCellHeightRatio(double value)
{
    cellHeightRatio_ = value;
    ArrangeCharts();
}

void TChartGalleryPanel::SetSmooth(bool value)
{
    if (smooth_ == value) return;
    smooth_ = value;
    // Charts already listed are told here; later ones take the value in CreateChart. The size of
    // the cells does not depend on it, so nothing is rearranged.
    for (TGalleryChart* chart : charts_) chart->SetSmooth(value);
}

void TChartGalleryPanel::SetView3D(bool value)
{
    if (view3D_ == value) return;
    view3D_ = value;
    // The margins follow the new view, so it comes first.
    for (TGalleryChart* chart : charts_) {
        // A chart with a series is switched through that series, which has a say in its gallery
        // view; an empty chart is switched directly.
        if (FirstGallerySeries(chart))
            ApplyGalleryView3D(chart, value);
        else
            chart->SetView3D(value);
        chart->ResetMargins();
    }
}

void TChartGalleryPanel::ChartGoing(TComponent* component)
{
    // The selection is dropped together with the list entry, or later keys and clicks would act on
    // a freed chart. The chart is not freed here.
    if (component == SelectedChart) SelectedChart = nullptr;
    if (auto* chart = dynamic_cast<TGalleryChart*>(component)) charts_.Remove(chart);
}

// ---------------------------------------------------------------- building charts

TGalleryChart* TChartGalleryPanel::CreateChart(const TDuvSeriesType& entry)
{
    // Restored to the earlier value, so that a call from within ShowPage does not release the
    // layout too early.
    const bool wasBusy = busy_;
    busy_ = true;
    const TScopeGuard idle([&] { busy_ = wasBusy; });
    // Entries without a series class are shown with a line series.
    const TClassInfo& seriesClass = entry.SeriesClass ? *entry.SeriesClass : TLineSeries::StaticClass();
    auto* chart = new TGalleryChart(owner_.get());
    // GetSelection hands this tag out as the index of the chosen style; AddSubChart overwrites it
    // with the chart's position.
    chart->SetTag(entry.SubIndex);
    chart->Zoom().SetAllow(false);
    chart->AutoRepaint = false;
    // Must come before PositionChart, which finds the cell by counting through this list.
    charts_.Add(chart);
    TChartTitle& title = *chart->Title();
    title.Lines().Clear();
    if (entry.Description) {
        const std::string& text = *entry.Description;
        std::size_t start = 0;
        // Cuts the description at each separator. The remainder is added after the loop, so a text
        // without separators becomes a single line.
        for (std::size_t end; (end = text.find(kLineSeparator, start)) != std::string::npos; start = end + 1)
            title.Lines().Add(text.substr(start, end - start));
        title.Lines().Add(text.substr(start));
    }
    title.LinesChanged();
    chart->SetName(NextFreeComponentName(owner_.get(), "DuvGalleryChart"));
    chart->SetParentWidget(content_);
    PositionChart(chart);
    // A count of 0 in the entry still makes one series, as an empty chart would show nothing and
    // have no class to select.
    for (int i = 0; i < std::max(1, entry.NumGallerySeries); ++i) {
        TChartSeries* series = CreateChartSeries(nullptr, chart, seriesClass, entry.FunctionClass);
        if (entry.SubIndex != 0) series->ApplySubGalleryStyle(entry.SubIndex);
    }
    TChartSeries* first = FirstGallerySeries(chart);
    // Only computed when checking is on and there is a current series; a type that does not accept
    // that series as its source is shown but cannot be picked.
    chart->Disabled = CheckCompatibility && CurrentSeries && first && !first->AcceptsSourceSeries(CurrentSeries);
    ApplyGalleryView3D(chart, view3D_);
    chart->ResetMargins();
    if (entry.FunctionClass) {
        // The set-up hands the temporary function to a series: it goes through the freeing
        // round so that the series lets go of it.
        std::unique_ptr<TPersistent> made(entry.FunctionClass->Create(nullptr));
        if (auto* function = dynamic_cast<TDuvFunction*>(made.get())) {
            // Ownership passes from the smart pointer to the guard, which ends the function
            // through Free even if the set-up throws. An object that is not a TDuvFunction stays
            // with the smart pointer.
            made.release();
            const TScopeGuard freed([function] { function->Free(); });
            function->SetUpInGallery(chart);
        }
    } else {
        for (int i = 0; i < chart->CountSeries(); ++i)
            if (auto* series = dynamic_cast<TChartSeries*>(chart->GetSeries(i))) series->SetGalleryLook();
    }
    // A series placed at its points' index (candles without gaps) labels its axis by point: a value
    // label would read the index as a date of 1899.
    // (The set-up above may have replaced the first series.)
    if (TChartSeries* shown = FirstGallerySeries(chart); shown && shown->SkipsGaps())
        chart->BottomAxis()->Labels().SetStyle(talPointValue);
    chart->SetSmooth(smooth_);
    chart->FocusOnSelect = FocusOnSelect;
    PrepareChart(chart, chart->Disabled);
    // Repainting was off since the chart was made; a single Invalidate now covers all the changes.
    chart->AutoRepaint = true;
    chart->Invalidate();
    return chart;
}

// Adds the next style of the current entry to the sub-gallery, under its own description. With two
// charts present the new one gets index 2, which becomes both its style and its tag, so selecting
// it reports that style.
TGalleryChart* TChartGalleryPanel::AddSubChart(const std::string& description)
{
    if (!SubGalleryEntry) throw Exception("The sub-gallery has no entry to build charts from");
    TChartGalleryPanel& target = SubGalleryTarget ? *SubGalleryTarget : *this;
    // The entry holds a pointer to its description, so the text is kept in a member that outlives
    // this call's argument. The guard puts the registry's own pointer back, also when building
    // fails.
    subDescription_ = description;
    const std::string* saved = SubGalleryEntry->Description;
    SubGalleryEntry->Description = &subDescription_;
    const TScopeGuard restore([&] { SubGalleryEntry->Description = saved; });
    const int index = target.Charts().Count();
    TGalleryChart* chart = target.CreateChart(*SubGalleryEntry);
    if (TChartSeries* first = FirstGallerySeries(chart)) first->ApplySubGalleryStyle(index);
    chart->SetTag(index);
    return chart;
}

void TChartGalleryPanel::PrepareChart(TGalleryChart* chart, bool disabled)
{
    chart->SetPanel(this);
    // Every gallery names its charts by the title's lines; the drawn text is made from them.
    TChartTitle& title = *chart->Title();
    if (title.Text() != TrimTrailingLineBreak(title.Lines().Text())) title.LinesChanged();
    // Charts made under another owner would go without notice; this asks for the notification that
    // ends in ChartGoing.
    if (chart->Owner() != owner_.get()) owner_->FreeNotification(chart);
    chart->SetView3D(view3D_);
    chart->OnKeyDown = TEvent<void(TObject*, int&, TShiftState)>(this, &TChartGalleryPanel::ChartKeyDown);
    chart->Disabled = disabled;
    // A disabled chart loses its mouse handlers but keeps the key handler, so arrow keys still
    // work if it has the focus. Its cursor also differs from the hand that KeyDown demands of a
    // target.
    if (disabled) {
        chart->SetCursor(crNoDrop);
        chart->OnClick = nullptr;
        chart->OnDblClick = nullptr;
        chart->OnMouseUp = nullptr;
    } else {
        chart->SetCursor(crHandPoint);
        chart->OnDblClick = TNotifyEvent(this, &TChartGalleryPanel::ChartDblClick);
        chart->OnMouseUp =
            TEvent<void(TObject*, TMouseButton, TShiftState, int, int)>(this, &TChartGalleryPanel::ChartMouseUp);
    }
    chart->SavedCursor = chart->Cursor();
    const TCanvas3D& shown = chart->Canvas();
    // Replaced only when the type differs from the probed one, as creating a canvas for a chart
    // that already has the right kind would be wasted.
    if (canvasClass_ && canvasSupported_ && std::type_index(typeid(shown)) != canvasType_)
        chart->ReplaceCanvas(canvasClass_->Create(), canvasClass_->ClassName);
}

void TChartGalleryPanel::ClearCharts()
{
    const bool saved = clearing_;
    clearing_ = true;
    const TScopeGuard restore([&] { clearing_ = saved; });
    // Dropped before the charts are freed, so that nothing can reach a dying chart through the
    // selection.
    SelectedChart = nullptr;
    charts_.Clear();
}

void TChartGalleryPanel::ShowPage(const std::string& page)
{
    ClearCharts();
    // Every page of the gallery shows its titles in one size: the first lines of all its pages
    // are measured whichever page shows.
    pageTitleLines_.clear();
    if (GalleryTypeList)
        for (int i = 0; i < GalleryTypeList->Count(); ++i) {
            const TDuvSeriesType& entry = *GalleryTypeList->TypeAt(i);
            // Types from all pages are gathered, but series and functions are kept apart by
            // FunctionsMode, just as when the charts are made below.
            if (!entry.GalleryPage || !entry.Description || (entry.FunctionClass != nullptr) != FunctionsMode) continue;
            pageTitleLines_.push_back(entry.Description->substr(0, entry.Description->find(kLineSeparator)));
        }
    // Equal titles occur under several types. Sorting brings them together for unique, and each
    // line is then measured once per arrangement.
    std::sort(pageTitleLines_.begin(), pageTitleLines_.end());
    pageTitleLines_.erase(std::unique(pageTitleLines_.begin(), pageTitleLines_.end()), pageTitleLines_.end());
    if (GalleryTypeList) {
        const bool wasBusy = busy_;
        // Keeps resize events from arranging a half-filled page; the arrangement comes once, after
        // this block has ended.
        busy_ = true;
        const TScopeGuard idle([&] { busy_ = wasBusy; });
        for (int i = 0; i < GalleryTypeList->Count(); ++i) {
            const TDuvSeriesType& entry = *GalleryTypeList->TypeAt(i);
            if (!entry.GalleryPage || *entry.GalleryPage != page) continue;
            if ((entry.FunctionClass != nullptr) != FunctionsMode) continue;
            CreateChart(entry);
        }
    }
    // Arranging comes before selecting, because the selected look fits its title to the shared
    // size found here. RefreshSelection then falls back to the first enabled chart if the current
    // series has none.
    ArrangeCharts();
    SelectCurrentSeriesChart();
    RefreshSelection();
    // A page opens at its top with its selected chart in sight: the place the previous page was
    // scrolled to would hide the selection, and OK would add a type the user never saw.
    verticalScrollBar()->setValue(0);
    if (SelectedChart && SelectedChart->Host()) ensureWidgetVisible(SelectedChart->Host(), 0, 0);
}

// ---------------------------------------------------------------- layout

void TChartGalleryPanel::ArrangeCharts()
{
    // Resizing the content or the charts can lead back here, and charts being made or freed must
    // not be measured. In these cases the call is dropped, not postponed.
    if (busy_ || clearing_ || arranging_) return;
    // An empty grid has nothing to scroll: the content sized for an earlier filling would keep
    // its scroll bar (a search that finds nothing after a long page).
    if (charts_.Count() == 0) {
        content_->resize(0, 0);
        return;
    }
    arranging_ = true;
    const TScopeGuard done([this] { arranging_ = false; });
    TGalleryLayoutInput input;
    for (const TGalleryChart* chart : charts_) input.Visible.push_back(chart->IsShown());
    input.NumCols = numCols_;
    input.NumRows = numRows_;
    input.CellHeightRatio = cellHeightRatio_;
    // The outer size is passed on, not the viewport's, which changes as the scroll bar comes and
    // goes. Frame and bar are taken off by the layout itself.
    input.Width = width();
    input.Height = height();
    input.Frame = Frame();
    input.ScrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const TGalleryLayout layout = ArrangeGalleryCells(input);
    // Kept for PositionChart and KeyDown, which find cells from these values without computing the
    // layout again.
    numRows_ = layout.NumRows;
    numCols_ = layout.NumCols;
    columns_ = layout.Columns;
    cellWidth_ = layout.CellWidth;
    cellHeight_ = layout.CellHeight;
    // No rectangles means no columns fitted; the charts stay where they were.
    if (layout.Rects.empty()) return;
    int contentWidth = 0, contentHeight = 0;
    // Copied: positioning may free nothing, but a title fit may run the chart's handlers.
    const std::vector<TGalleryChart*> charts(charts_.begin(), charts_.end());
    // The selected chart, known by its visible gradient, may have a title 2 larger. This is the
    // same extra that ApplySelectedLook passes.
    auto extraOf = [](TGalleryChart* chart) {
        const TDuvGradient* gradient = chart->PeekGradient();
        return gradient && gradient->Visible() ? 2 : 0;
    };
    // First each title on its own; the smallest of them is the size all of them take. Each title
    // is measured once: measuring tries a font at every size down from the start.
    titleSize_ = 0;
    float common = 0;
    std::vector<float> own(charts.size(), 0);
    for (std::size_t i = 0; i < charts.size(); ++i) {
        TGalleryChart* chart = charts[i];
        if (chart->HasState(csDestroying)) continue;
        const TRect& r = layout.Rects[i];
        // The difference of the edges is one less than the cell, so a 100 wide cell holds a chart
        // of 99 and a one-pixel gap separates neighbours.
        chart->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        const int extra = extraOf(chart);
        own[i] = chart->TitleSizeFor(chart->Title()->ReadFirstLine(), extra, !pageTitleLines_.empty());
        if (!chart->IsShown() || chart->Title()->Lines().Count() == 0) continue;
        // The extra is taken off again so that the selected chart is compared on equal terms: 13
        // with an extra of 2 counts as 11.
        const float alone = own[i] - static_cast<float>(extra);
        // 0 stands for no title seen yet; without this test the minimum would stay 0 for good.
        common = common > 0 ? std::min(common, alone) : alone;
    }
    // A gallery of pages shows every page's titles in one size: the size at which every title of
    // every page fits its chart's whole width (a page of short titles beside one of long ones no
    // longer shows them larger), never below a readable size.
    const auto measurer = std::find_if(charts.begin(), charts.end(), [](TGalleryChart* c) {
        const TDuvGradient* g = c->PeekGradient();
        return !c->HasState(csDestroying) && c->IsShown() && !(g && g->Visible());
    });
    if (common > 0 && !pageTitleLines_.empty() && measurer != charts.end()) {
        common = static_cast<float>(GalleryTitleSize((*measurer)->Width(), 0));
        for (const std::string& line : pageTitleLines_) common = std::min(common, (*measurer)->TitleSizeFor(line, 0, true));
        // The floor is 8, or the starting size where charts are so small that even that is less.
        // At width 100 a common size of 7 rises to 8; at width 60 the start is 6, and 6 is the
        // floor.
        common = std::max(common, std::min(kReadableGalleryTitleSize, static_cast<float>(GalleryTitleSize((*measurer)->Width(), 0))));
    }
    titleSize_ = std::max(common, 0.0f);
    // A second pass is needed because the shared size is known only after all titles have been
    // measured. It also measures the area covered by the charts shown.
    for (std::size_t i = 0; i < charts.size(); ++i) {
        TGalleryChart* chart = charts[i];
        if (chart->HasState(csDestroying)) continue;
        const TRect& r = layout.Rects[i];
        chart->SetTitleSize(own[i], extraOf(chart));
        chart->NameHost();
        if (!chart->IsShown()) continue;
        contentWidth = std::max(contentWidth, r.Left + cellWidth_);
        contentHeight = std::max(contentHeight, r.Top + cellHeight_);
    }
    content_->resize(contentWidth, contentHeight);
}

void TChartGalleryPanel::PositionChart(TGalleryChart* chart)
{
    // Before the first arrangement there is no grid, and the chart waits for ArrangeCharts.
    if (chart->HasState(csDestroying) || columns_ <= 0 || numRows_ <= 0) return;
    const int clientWidth = viewport()->width();
    const TRect r = GalleryCellRect(PlaceOf(chart), columns_, cellWidth_, cellHeight_, clientWidth, height());
    chart->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    chart->FitTitleFont(0);
}

// Counts the charts shown before this one, since hidden charts take no cell. The result is -1 for
// a chart not in the list.
int TChartGalleryPanel::PlaceOf(const TGalleryChart* chart) const
{
    int place = 0;
    for (const TGalleryChart* each : charts_) {
        if (each == chart) return place;
        if (each->IsShown()) ++place;
    }
    return -1;
}

// The reverse of PlaceOf for charts that are shown; null past the last one, as in an incomplete
// last row.
TGalleryChart* TChartGalleryPanel::ChartAtPlace(int place) const
{
    int n = 0;
    for (TGalleryChart* chart : charts_) {
        if (!chart->IsShown()) continue;
        if (n == place) return chart;
        ++n;
    }
    return nullptr;
}

void TChartGalleryPanel::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (!busy_) ArrangeCharts();
}

// ---------------------------------------------------------------- selection

void TChartGalleryPanel::SelectCurrentSeriesChart()
{
    SelectedChart = nullptr;
    if (!CurrentSeries) return;
    for (TGalleryChart* chart : charts_) {
        const TChartSeries* first = FirstGallerySeries(chart);
        // The class must match exactly, so a derived type does not stand in for its base. Charts
        // computed by a function are skipped, as they would show the same series class for another
        // purpose.
        if (first && &first->ClassType() == &CurrentSeries->ClassType() && !first->Function()) {
            SelectedChart = chart;
            return;
        }
    }
}

// Brings the looks in line with SelectedChart, choosing the first enabled chart if there is none.
// OnChangeChart fires on each call that ends with a selection, even an unchanged one. If all
// charts are disabled, nothing is selected and no event follows.
void TChartGalleryPanel::RefreshSelection()
{
    if (!SelectedChart)
        for (TGalleryChart* chart : charts_)
            if (!chart->Disabled) {
                SelectedChart = chart;
                break;
            }
    for (TGalleryChart* chart : charts_)
        if (chart != SelectedChart) ApplyNormalLook(chart);
    if (!SelectedChart) return;
    ApplySelectedLook(SelectedChart);
    if (OnChangeChart) OnChangeChart(this);
}

// Passes on where the mouse is, so that selecting a chart while the pointer is on its marker opens
// the sub-gallery as a click would.
void TChartGalleryPanel::SelectChart(TGalleryChart* chart)
{
    if (chart && chart->Window()) {
        const TPoint pointer = chart->Window()->MousePos();
        SelectAt(chart, &pointer);
    } else {
        SelectAt(chart, nullptr);
    }
}

// The common path of mouse, keys and code. Disabled charts are refused. Null clears the selection,
// whereupon RefreshSelection picks the first enabled chart. Without a pointer the sub-gallery is
// not opened.
void TChartGalleryPanel::SelectAt(TGalleryChart* chart, const TPoint* pointer)
{
    if (chart && chart->Disabled) return;
    if (chart != SelectedChart) {
        SelectedChart = chart;
        RefreshSelection();
    }
    // Tested after the selection has changed, so one click on the marker's place both selects the
    // chart and opens its styles.
    if (chart && pointer && displaySub_ && SelectedChart && InsideRect(SelectedChart->TriangleRect(), *pointer))
        if (OnShowSubGallery) OnShowSubGallery(this);
}

bool TChartGalleryPanel::GetSelection(const TClassInfo*& seriesClass, const TClassInfo*& functionClass, int& index)
{
    // The output arguments are left untouched when nothing is selected; callers have to check the
    // result first.
    if (!SelectedChart) return false;
    const TChartSeries* first = FirstGallerySeries(SelectedChart);
    seriesClass = first ? &first->ClassType() : nullptr;
    ExampleSeriesClass = seriesClass;
    functionClass = nullptr;
    index = static_cast<int>(SelectedChart->Tag());
    return true;
}

void TChartGalleryPanel::ApplySelectedLook(TGalleryChart* chart)
{
    const bool repaint = chart->AutoRepaint;
    chart->AutoRepaint = false;
    TDuvGradient& gradient = *chart->GetGradient();
    // This is more than decoration: AfterDraw, ArrangeCharts and ApplyNormalLook recognise the
    // selected chart by this gradient being visible.
    gradient.SetVisible(true);
    gradient.SetDirection(gdFromTopLeft);
    gradient.SetStartColor(kGallerySilver);
    gradient.SetEndColor(GalleryColor);
    if (focusRotation_) {
        chart->View3DOptions().SetRotation(kSelectedRotation);
        ApplyGalleryView3D(chart, view3D_);
    }
    TDuvFont& font = *chart->Title()->Font();
    font.SetStyle(TFontStyles{fsBold});
    font.SetColor(clBlack);
    // Comes after the font is made bold, because the wider bold letters have to be measured.
    chart->FitTitleFont(2);
    TDuvShadow& shadow = *font.GetShadow();
    shadow.SetVisible(true);
    shadow.SetSize(1);
    shadow.SetColor(kGalleryGray);
    shadow.SetSmoothBlur(2);
    chart->SetBevelOuter(bvRaised);
    // The focus is taken only if the chart asks for it and its window can accept it, as a window
    // not yet shown may not.
    if (IPanelWindow* window = chart->Window(); chart->FocusOnSelect && window && window->CanFocus()) window->TakeFocus();
    chart->AutoRepaint = repaint;
    chart->Invalidate();
}

void TChartGalleryPanel::ApplyNormalLook(TGalleryChart* chart)
{
    TDuvGradient* gradient = chart->PeekGradient();
    // A chart without a visible gradient already has the normal look. Returning here keeps
    // RefreshSelection from touching every chart when only one has changed, and peeking avoids
    // making gradients for the rest.
    if (!gradient || !gradient->Visible()) return;
    gradient->SetVisible(false);
    chart->SetBevelOuter(bvNone);
    TDuvFont& font = *chart->Title()->Font();
    font.SetStyle(TFontStyles{});
    font.SetColor(kGalleryNavy);
    chart->FitTitleFont(0);
    font.GetShadow()->SetVisible(false);
    if (focusRotation_) {
        chart->View3DOptions().SetRotation(kNormalRotation);
        ApplyGalleryView3D(chart, view3D_);
    }
}

// ---------------------------------------------------------------- keys, mouse, wheel

void TChartGalleryPanel::KeyDown(int& key, TShiftState shift)
{
    if (key == VK_RETURN) {
        if (SelectedChart && OnSelectedChart) OnSelectedChart(this);
        return;
    }
    // Checked before the arrow keys, so that Alt with Down opens the sub-gallery while Down alone
    // moves the selection.
    if (key == VK_DOWN && shift.Contains(ssAlt)) {
        if (displaySub_ && OnShowSubGallery) OnShowSubGallery(this);
        return;
    }
    if (key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN) return;
    if (!SelectedChart || columns_ <= 0) return;
    const int place = PlaceOf(SelectedChart);
    if (place < 0) return;
    // With 10 charts in 4 columns, place 5 is column 1, row 1, and Down leads to place 9. From
    // place 6 it would lead to 10, where there is no chart, and the selection stays. Movement does
    // not wrap at the edges.
    int column = GalleryColumnOf(place, columns_), row = GalleryRowOf(place, columns_);
    if (key == VK_LEFT && column > 0) --column;
    else if (key == VK_UP && row > 0) --row;
    else if (key == VK_RIGHT && column + 1 < columns_) ++column;
    else if (key == VK_DOWN && row + 1 < numRows_) ++row;
    TGalleryChart* target = ChartAtPlace(row * columns_ + column);
    // A disabled chart in the way stops the movement; it is not jumped over.
    if (!target || target == SelectedChart || target->Disabled || target->Cursor() != crHandPoint) return;
    SelectAt(target, nullptr);
    if (target->Host()) ensureWidgetVisible(target->Host(), 0, 0);
}

void TChartGalleryPanel::ChartKeyDown(TObject*, int& key, TShiftState shift) { KeyDown(key, shift); }

void TChartGalleryPanel::ChartDblClick(TObject* sender)
{
    auto* chart = dynamic_cast<TGalleryChart*>(sender);
    if (!chart) return;
    // Selecting first makes sure that the listener of OnSelectedChart finds the chart that was
    // clicked twice.
    SelectAt(chart, nullptr);
    if (OnSelectedChart) OnSelectedChart(this);
}

void TChartGalleryPanel::ChartMouseUp(TObject* sender, TMouseButton, TShiftState, int x, int y)
{
    auto* chart = dynamic_cast<TGalleryChart*>(sender);
    if (!chart) return;
    const TPoint pointer{x, y};
    SelectAt(chart, &pointer);
}

void TChartGalleryPanel::keyPressEvent(QKeyEvent* event)
{
    int key = KeyCodeOf(event->key());
    // KeyDown takes the key by reference and may hand it on, so the original value is kept for the
    // decision below.
    const int pressed = key;
    if (key != 0) KeyDown(key, ShiftStateOf(event->modifiers(), {}));
    // Arrow keys are claimed even when the selection cannot move; otherwise the scroll area would
    // scroll the page under it.
    if (pressed == VK_LEFT || pressed == VK_UP || pressed == VK_RIGHT || pressed == VK_DOWN || pressed == VK_RETURN)
        event->accept();
    else
        QScrollArea::keyPressEvent(event);
}

void TChartGalleryPanel::ScrollByWheel(int delta)
{
    QScrollBar* bar = verticalScrollBar();
    // A usual wheel notch of 120 moves the page by 24 pixels, upwards for a positive delta. The
    // scroll bar itself keeps the value within its range.
    bar->setValue(bar->value() - delta / 5);
}

void TChartGalleryPanel::wheelEvent(QWheelEvent* event)
{
    ScrollByWheel(event->angleDelta().y());
    event->accept();
}

void DuvGalleryPanelInitialization() { RegisterSeriesUnitTypes(); }

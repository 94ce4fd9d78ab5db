/*
 * Implements the chart's walls and its title and foot texts. TChartWalls owns the walls and makes
 * the right one only when it is asked for; the wall classes differ mainly in default colour,
 * visibility and declared properties. TChartWall supplies what drawing needs: whether to draw, the
 * vertical extent, and a begin and end pair around transparent painting. Titles take part in
 * layout: PaintTitle places the text at an edge of the panel's ChartRect, draws it and then
 * shrinks that rectangle, so whatever is laid out later gets the space that is left.
 */
#include "chart/engine/Chart.h"

#include <algorithm>
#include <cmath>

#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvFilterBase.h"
#include "chart/graphics/DuvPicture.h"

// ---------------------------------------------------------------- walls

TCustomChartWall::TCustomChartWall(TCustomDuvPanel* chart) : TDuvCustomShape(chart)
{
    InitColor(clDefault);
}

// Sets the colour and the default together. Constructors call it from base to derived and the last
// call wins: a back wall is first clDefault and then clSilver.
void TCustomChartWall::InitColor(TColor value)
{
    const TRepaintHold quiet(Parent());
    TDuvCustomShape::SetColor(value);
    defaultColor_ = value;
}

bool TCustomChartWall::UsesDark3D() const
{
    // Shaded sides need a plain visible fill, so a clear brush or one with an image turns them off
    // whatever the setting.
    return dark3D_ && Brush().Style() != bsClear && !Brush().HasImage();
}

// Null when the wall has no parent or its parent is not a TCustomChart, so callers test the result
// before use.
TCustomChart* TCustomChartWall::Chart() const { return dynamic_cast<TCustomChart*>(Parent()); }

TChartWall::TChartWall(TCustomDuvPanel* chart) : TCustomChartWall(chart) {}

// The shape's properties are declared in several small calls so that the whole list runs in name
// order. "Pen" is read through Frame.
void TChartWall::DeclareProperties(TPropertyDeclarer<TChartWall>& p)
{
    using W = TCustomChartWall;
    p.Boolean("AutoHide", &W::AutoHide, &W::SetAutoHide).Default(false);
    DeclareShapeProperties(p, {"Brush"});
    // Each wall class has its own colour; only a different one is stored.
    p.Color("Color", &W::Color, &W::SetColor).Stored(&W::IsColorStored);
    p.Boolean("Dark3D", &W::Dark3D, &W::SetDark3D).Default(true);
    p.Integer("EndPosition", &W::EndPosition, &W::SetEndPosition).Default(100);
    DeclareShapeProperties(p, {"Gradient"});
    p.Object("Pen", &W::Frame, &W::SetPen);
    DeclareShapeProperties(p, {"RoundSize"});
    p.Integer("Size", &W::Size, &W::SetSize).Default(0);
    p.Integer("StartPosition", &W::StartPosition, &W::SetStartPosition).Default(0);
    DeclareShapeProperties(p, {"Transparency", "Transparent", "Visible"});
}

bool TChartWall::ShouldDraw() const
{
    const TCustomChart* chart = Chart();
    return chart && chart->View3DWalls() && Visible() && !AutoHide();
}

void TChartWall::VerticalExtent(int& top, int& bottom) const
{
    TCustomChart* chart = Chart();
    if (!chart) {
        top = bottom = 0;
        return;
    }
    const TRect& r = chart->ChartRect;
    bottom = r.Bottom + chart->GetAxisWallSize(chart->BottomAxis());
    // Both positions are percentages measured from the top. With ChartRect from 100 to 300 and an
    // axis wall size of 20, bottom starts at 320, and an end position of 75 takes off 25% of 220,
    // giving 265. The start position uses the chart height alone: 25 moves top by 50 to 150.
    if (EndPosition() != 100) bottom -= RndToInt((100 - EndPosition()) * (bottom - r.Top) * 0.01);
    top = r.Top;
    if (StartPosition() != 0) top += RndToInt(StartPosition() * (r.Bottom - r.Top) * 0.01);
}

bool TChartWall::BeginTransparency(int x, int bottom, TDuvBlend*& blend)
{
    blend = nullptr;
    TCustomChart* chart = Chart();
    // On false nothing has been started and blend is null. On true the caller must finish with
    // EndTransparency, passing the same blend.
    if (!chart || Transparent() || Transparency() <= 0) return false;
    TCanvas3D& canvas = chart->Canvas();
    TRect area;
    // Without native blending the canvas needs the screen area to blend. The wall spans the
    // chart's depth at one x, so its four corners are projected and their bounding rectangle is
    // taken; with native blending the area stays empty.
    if (!canvas.NativeBlending) {
        const int top = chart->ChartRect.Top, depth = chart->DepthWidth;
        TPoint corners[4];
        canvas.Project(x, top, 0, corners[0]);
        canvas.Project(x, top, depth, corners[1]);
        canvas.Project(x, bottom, depth, corners[2]);
        canvas.Project(x, bottom, 0, corners[3]);
        area = PolygonBounds(corners, 4);
    }
    blend = canvas.BeginBlending(area, Transparency());
    return true;
}

void TChartWall::EndTransparency(TDuvBlend* blend)
{
    TCustomChart* chart = Chart();
    // Call this only after BeginTransparency returned true. The test here does not look at
    // Transparent(), so it does not repeat all the conditions of the start.
    if (!chart || Transparency() == 0) return;
    TCanvas3D& canvas = chart->Canvas();
    // A picture without a graphic still filters what shows through the wall.
    TBackImage* picture = PeekPicture();
    if (blend && picture && !picture->HasGraphic() && picture->HasFilters()) {
        QImage* image = canvas.DrawingImage();
        const TRect& r = blend->Rectangle();
        // Clipping to the image keeps the pixel loop below inside it when the projected wall
        // reaches past the edge.
        const QRect area = image && !r.IsEmpty() ? QRect(r.Left, r.Top, r.Width(), r.Height()).intersected(image->rect())
                                                 : QRect();
        if (!area.isEmpty()) {
            // The filters work on a copy, which is written back at the area's offset: with the
            // area at x 10, layer pixel 0 goes to image pixel 10. This has to happen before
            // EndBlending, so that the blend is finished over the filtered pixels.
            QImage layer = image->copy(area);
            picture->GetFilters()->ApplyAll(layer);
            for (int y = 0; y < layer.height(); ++y)
                for (int x = 0; x < layer.width(); ++x) image->setPixel(area.x() + x, area.y() + y, layer.pixel(x, y));
        }
    }
    canvas.EndBlending(blend);
}

TChartBackWall::TChartBackWall(TCustomDuvPanel* chart) : TChartWall(chart)
{
    InitColor(clSilver);
    SetDefaultTransparent(true);
    // The shape made its shadow before this class could give its own defaults.
    InitShadow(*GetShadow());
}

void TChartBackWall::DeclareProperties(TPropertyDeclarer<TChartBackWall>& p)
{
    DeclareShapeProperties(p, {"Emboss", "Picture", "Shadow"});
}

void TChartBackWall::InitShadow(TDuvShadow& shadow) { shadow.SetDefaultValues(false, clGray, 3); }

void TChartBackWall::InitEmboss(TDuvEmboss& emboss) { emboss.SetDefaultValues(false, clGray, 3); }

// With red in the low byte this is red 255, green 255 and blue 128, a light yellow.
TChartLeftWall::TChartLeftWall(TCustomDuvPanel* chart) : TChartWall(chart) { InitColor(static_cast<TColor>(0x80FFFF)); }

void TChartLeftWall::DeclareProperties(TPropertyDeclarer<TChartLeftWall>& p)
{
    DeclareShapeProperties(p, {"Picture"});
}

TChartBottomWall::TChartBottomWall(TCustomDuvPanel* chart) : TChartWall(chart) { InitColor(clWhite); }

void TChartBottomWall::DeclareProperties(TPropertyDeclarer<TChartBottomWall>& p)
{
    DeclareShapeProperties(p, {"Picture"});
}

TChartRightWall::TChartRightWall(TCustomDuvPanel* chart) : TChartWall(chart)
{
    InitColor(clSilver);
    // Hidden by default, so creating the wall on demand does not make it appear: ShouldDraw
    // requires Visible().
    InitVisible(false);
}

void TChartRightWall::DeclareProperties(TPropertyDeclarer<TChartRightWall>& p)
{
    DeclareShapeProperties(p, {"Picture"});
}

// ---------------------------------------------------------------- the four walls

TChartWalls::TChartWalls(TCustomChart* chart)
    : chart_(chart), back_(std::make_unique<TChartBackWall>(chart)), bottom_(std::make_unique<TChartBottomWall>(chart)),
      left_(std::make_unique<TChartLeftWall>(chart))
{
}

TChartWalls::~TChartWalls() = default;

void TChartWalls::DeclareProperties(TPropertyDeclarer<TChartWalls>& p)
{
    using W = TChartWalls;
    p.Object("Back", &W::Back, &W::SetBack);
    p.Object("Bottom", &W::Bottom, &W::SetBottom);
    p.Object("Left", &W::Left, &W::SetLeft);
    p.Object("Right", &W::GetRight, &W::SetRight).Peek(&W::PeekRight);
    p.Boolean("Visible", &W::GetVisible, &W::SetVisible).Default(true);
}

TChartRightWall* TChartWalls::GetRight()
{
    if (!right_) {
        // The wall's constructor sets colour and visibility. The hold keeps a mere read of the
        // property from asking for a repaint.
        const TRepaintHold quiet(chart_);
        right_ = std::make_unique<TChartRightWall>(chart_);
    }
    return right_.get();
}

void TChartWalls::SetBack(const TChartBackWall* value) { back_->Assign(value); }
void TChartWalls::SetBottom(const TChartBottomWall* value) { bottom_->Assign(value); }
void TChartWalls::SetLeft(const TChartLeftWall* value) { left_->Assign(value); }
void TChartWalls::SetRight(const TChartRightWall* value)
{
    // A source that never made its right wall has a default one.
    if (value) return GetRight()->Assign(value);
    // Copying from a temporary default wall resets an existing right wall, so none of its old
    // settings survive the assignment. It also creates the wall if there was none.
    const TChartRightWall fresh;
    GetRight()->Assign(&fresh);
}

// There is no flag here: the value is the chart's View3DWalls, which ShouldDraw tests for each
// wall as well.
bool TChartWalls::GetVisible() const { return chart_ && chart_->View3DWalls(); }

void TChartWalls::SetVisible(bool value)
{
    if (chart_) chart_->SetView3DWalls(value);
}

void TChartWalls::SetSize(int value)
{
    left_->SetSize(value);
    // Goes through the getter, so setting the size creates the right wall if needed and the wall
    // has that size when it is shown later.
    GetRight()->SetSize(value);
    back_->SetSize(value);
    bottom_->SetSize(value);
}

void TChartWalls::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TChartWalls*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    back_->Assign(other->back_.get());
    bottom_->Assign(other->bottom_.get());
    left_->Assign(other->left_.get());
    // The right wall is the only one that may be null in the source, so it goes through SetRight,
    // which handles that.
    SetRight(other->right_.get());
}

// ---------------------------------------------------------------- titles

TChartTitle::TChartTitle(TCustomDuvPanel* chart) : TStringsShape(chart)
{
    const TRepaintHold quiet(chart);
    SetAlignment(taCenter);
    DrawFlat = true;
    SetDefaultTextAlignment(taCenter);
    SetDefaultTransparent(true);
    Font()->InitColor(clBlue);
}

void TChartTitle::DeclareProperties(TPropertyDeclarer<TChartTitle>& p)
{
    using T = TChartTitle;
    p.Boolean("AdjustFrame", &T::AdjustFrame, &T::SetAdjustFrame).Default(true);
    p.Enum("Alignment", &T::Alignment, &T::SetAlignment).Default(taCenter);
    p.Integer("VertMargin", &T::VertMargin, &T::SetVertMargin).Default(5);
}

void TChartTitle::SetAdjustFrame(bool value) { Change(adjustFrame_, value); }
void TChartTitle::SetVertMargin(int value) { Change(vertMargin_, value); }

// Lines are counted, not characters, so a single empty line still counts as text and takes up
// room.
bool TChartTitle::HasText() const { return Visible() && Lines().Count() > 0; }

// Tests the bounds left by the last layout.
bool TChartTitle::Clicked(const TPoint& p) const { return Visible() && PointInRectP(Bounds, p); }

void TChartTitle::PaintTitle()
{
    TCustomDuvPanel* panel = Parent();
    if (!panel || !HasText()) return;
    // Layout settings change on every paint; they must not ask for another one.
    const TRepaintHold quiet(panel);
    // Must come before CalcSize so that the bounds fit the text. The full-width branch below turns
    // it off again, hence the reset on each paint.
    SetAutoSize(true);
    CalcSize(panel);
    // Half of a thick frame lies outside the bounds, so that much extra room is kept: a pen of
    // width 5 gives 2, a pen of width 1 gives 0.
    const int p = Pen().Visible() && Pen().Width() > 1 ? Pen().Width() / 2 : 0;
    TRect& chartRect = panel->ChartRect;
    if (!CustomPosition()) {
        const int f = panel->BorderAndBevelWidth();
        const int w = panel->Width();
        const int inset = f + RndToInt(w * 0.02);
        const int y = onTop_ ? chartRect.Top + p : chartRect.Bottom - BoundsHeight() - p;
        if (AdjustFrame()) {
            // With panel width 500 and border 2 the inset is 2 + 10 = 12. A title 100 wide goes to
            // x 388 when right-aligned, or to 200 when centred over a chart from 0 to 500. A
            // centred title 600 wide would start at -50 and is held at 12.
            int x = inset;
            if (Alignment() == taRightJustify) x = w - BoundsWidth() - inset;
            else if (Alignment() == taCenter) x = std::max((chartRect.Left + chartRect.Right) / 2 - BoundsWidth() / 2, inset);
            MoveBoundsTo(x, y);
        } else {
            // The frame spans the panel between the insets, 476 in the same example, and keeps the
            // height that CalcSize found.
            SetAutoSize(false);
            MoveBoundsTo(inset, y);
            SetBoundsWidth(w - 2 * inset);
        }
    }
    DrawAtBounds();
    // A title placed by hand takes no space from the chart.
    if (CustomPosition()) return;
    // For a top edge at 10, a title 20 high, no thick pen and a margin of 5, the chart now starts
    // at 35. Each title starts from the edge left by the one before, so the painting order decides
    // how titles stack.
    if (onTop_) chartRect.Top = Bounds.Bottom + p + VertMargin();
    else chartRect.Bottom = Bounds.Top - p - VertMargin();
    panel->NormalizeChartRect();
}

TChartFootTitle::TChartFootTitle(TCustomDuvPanel* chart) : TChartTitle(chart)
{
    // Makes PaintTitle work from the lower edge: the text sits above ChartRect.Bottom and the
    // chart's bottom moves up.
    onTop_ = false;
    Font()->InitColor(clRed);
    Font()->InitStyle(TFontStyles{fsItalic});
}

void TChartFootTitle::DeclareProperties(TPropertyDeclarer<TChartFootTitle>&) {}

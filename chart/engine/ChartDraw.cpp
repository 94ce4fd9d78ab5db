// The chart's own drawing steps: the room the 3D box takes, the walls around the plotting area,
// and the titles and legend before and after the series.
#include "chart/engine/Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvPicture.h"
#include "platform/core/ScopeGuard.h"

namespace {

// A wall with a visual object hands it the wall's box; the visual draws the wall itself.
void GiveVisualTheBox(TChartWall& wall, const TRect& r, float height, int z0, int z1)
{
    // The transform is made once and kept; later drawings only write the current box into it.
    if (!wall.Transform()) wall.SetTransform(std::make_unique<TDuvTransform>());
    SetBoxTransform(*wall.Transform(), r, height, static_cast<float>(z0), static_cast<float>(z1));
}

bool AxisDrawn(const TCustomChart& chart, const TChartAxis* axis) { return chart.AxisVisible() && axis->AxisIsVisible; }

}  // namespace

// ---------------------------------------------------------------- room and sizes

void TCustomChart::AdjustChartRectFor3D()
{
    // Runs before DepthWidth and DepthHeight are read below.
    CalcSize3D();
    // Only an orthogonal view gives up room here, and a fixed rectangle never does. The depth is
    // taken from the side the box leans to: with an angle of 45, a DepthWidth of 20, a back wall
    // of Size 3 and a visible right wall of Size 4, Right moves in by 23 and then by 5. DepthWidth
    // and DepthHeight count by absolute value, since a negative one needs as much room.
    if (!ChartRectFixed() && View3D() && View3DOptions().Orthogonal()) {
        const int s = ActiveSeriesUseAxes() ? BackWall()->Size() : 0;
        const int depth = std::abs(DepthWidth);
        if (View3DOptions().OrthoAngle() <= 90) {
            ChartRect.Right -= depth + s;
            const TChartRightWall* right = PeekRightWall();
            if (right && right->Visible()) ChartRect.Right -= right->Size() + 1;
        } else {
            ChartRect.Left += depth + s;
            // The left wall costs room only when the box leans left, the right wall only when it
            // leans right.
            if (LeftWall()->Visible()) ChartRect.Left += LeftWall()->Size() + 1;
        }
        ChartRect.Top += s + std::abs(DepthHeight);
    }
    // Runs for a fixed rectangle and a flat view too. The subtractions above have no limit of
    // their own, so a deep box in a small chart can push one edge past the other.
    NormalizeChartRect();
}

int TCustomChart::GetAxisWallSize(const TChartAxis* axis)
{
    if (!View3D() || !View3DWalls()) return 0;
    // An axis that is not the left, bottom or right one, such as the top axis, is measured against
    // the back wall. The right wall is only peeked at: one not made yet counts as 0 and is not
    // created by asking.
    const TChartWall* wall = BackWall();
    if (axis == LeftAxis()) wall = LeftWall();
    else if (axis == BottomAxis()) wall = BottomWall();
    else if (axis == RightAxis()) wall = PeekRightWall();
    return wall && wall->Visible() ? wall->Size() : 0;
}

// Projects three corners of the side plane at x and leaves the decision to their winding. The
// plane includes the thickness of the floor and the back wall. Because a full-rotation canvas
// answers true at once, a caller that needs "not culled" has to test for such a canvas separately,
// as DrawWalls does for the left wall.
bool TCustomChart::IsSideCulled(int x)
{
    TCanvas3D& canvas = Canvas();
    if (canvas.SupportsFullRotation()) return true;
    const int bottom = ChartRect.Bottom + GetAxisWallSize(BottomAxis());
    TPoint p0, p1, p2;
    canvas.Project(x, ChartRect.Top, 0, p0);
    canvas.Project(x, bottom, 0, p1);
    canvas.Project(x, bottom, BackWall()->Size() + DepthWidth, p2);
    return IsBackFace(p0, p1, p2);
}

namespace {

// Twice the signed area of the side plane at x as projected: top front, bottom front, bottom back.
// Negative when its face towards the left turns to the viewer.
long long SideWinding(TCanvas3D& canvas, const TRect& chartRect, int x, int depth)
{
    TPoint p0, p1, p2;
    canvas.Project(x, chartRect.Top, 0, p0);
    canvas.Project(x, chartRect.Bottom, 0, p1);
    canvas.Project(x, chartRect.Bottom, depth, p2);
    // The first factor of each product is widened before multiplying, so large projected
    // coordinates do not overflow an int. Corners (10,0), (10,100) and (30,80) give 0 - 20 * -100
    // = 2000: depth running right and up turns the right side to the viewer.
    return static_cast<long long>(p0.X - p1.X) * (p2.Y - p1.Y) - static_cast<long long>(p2.X - p1.X) * (p0.Y - p1.Y);
}

}  // namespace

bool TCustomChart::IsLeftSideVisible()
{
    if (Canvas().SupportsFullRotation()) return false;
    // Strict comparison: a side seen edge-on, or a box without depth, gives 0 and counts as not
    // visible, here and for the right side.
    return SideWinding(Canvas(), ChartRect, ChartRect.Left, DepthWidth) < 0;
}

bool TCustomChart::IsRightSideVisible()
{
    if (Canvas().SupportsFullRotation()) return false;
    return SideWinding(Canvas(), ChartRect, ChartRect.Right, DepthWidth) > 0;
}

// ---------------------------------------------------------------- titles and legend

namespace {

// Draws the titles whose CustomPosition matches the argument. DrawTitlesAndLegend calls it with
// false before the series and with true after them, so a title appears in just one of the passes.
// The array order matters for the first pass: each title takes its room from the rectangle the one
// before it left.
void DrawTitlesPass(TCustomChart& chart, bool customPositioned)
{
    struct TNamedTitle {
        TChartTitle* title;
        const char* name;
    };
    const TNamedTitle titles[] = {{chart.PeekTitle(), "Title"},
                                  {chart.PeekSubTitle(), "Subtitle"},
                                  {chart.PeekFoot(), "Foot"},
                                  {chart.PeekSubFoot(), "Subfoot"}};
    const auto drawn = [customPositioned](const TNamedTitle& t) {
        return t.title && t.title->HasText() && t.title->CustomPosition() == customPositioned;
    };
    // Leaves before the group is opened, so a chart without matching titles gets no empty "Titles"
    // group.
    if (std::none_of(std::begin(titles), std::end(titles), drawn)) return;
    TCanvas3D& canvas = chart.Canvas();
    const TCanvasGroup group(canvas, "Titles");
    for (const TNamedTitle& t : titles) {
        if (!drawn(t)) continue;
        const TCanvasGroup object(canvas, t.name, t.title->Transform());
        t.title->PaintTitle();
    }
}

}  // namespace

// Errs towards true: after the legend and the titles, a 3D chart whose series use axes answers
// true for any place, without checking whether a box face really reaches it.
bool TCustomChart::DrawsOverSeriesIn(const TRect& place) const
{
    const auto reaches = [&place](const TDuvCustomShape& shape) {
        TRect r = shape.Bounds;
        // The shadow widens the shape on both sides whatever its direction: bounds from 10 to 50
        // with a HorizSize of 4 or -4 become 6 to 54. Edges count in the test below, so a shape
        // ending at 50 reaches a place starting at 50.
        if (const TDuvShadow* shadow = shape.PeekShadow(); shadow && shadow->Visible()) {
            const int h = std::abs(shadow->HorizSize()), v = std::abs(shadow->VertSize());
            r = {r.Left - h, r.Top - v, r.Right + h, r.Bottom + v};
        }
        return std::max(r.Left, place.Left) <= std::min(r.Right, place.Right) &&
               std::max(r.Top, place.Top) <= std::min(r.Bottom, place.Bottom);
    };
    const TChartLegend& legend = *Legend();
    if (legend.HasContent() && !legend.DrawBehind() && reaches(legend)) return true;
    // Titles without a custom position are painted before the series and cannot cover them.
    for (const TChartTitle* title : {PeekTitle(), PeekSubTitle(), PeekFoot(), PeekSubFoot()})
        if (title && title->HasText() && title->CustomPosition() && reaches(*title)) return true;
    // The faces of the 3D box turned to the viewer.
    return View3D() && !Canvas().SupportsFullRotation() && ActiveSeriesUseAxes();
}

bool TCustomChart::TitlesOrLegendIn(const TRect& r) const
{
    // Unlike the test in DrawsOverSeriesIn, shared edges do not count: a legend ending at 50 does
    // not cover a rectangle starting at 50.
    const auto covers = [&r](const TRect& shape) {
        return shape.Left < r.Right && r.Left < shape.Right && shape.Top < r.Bottom && r.Top < shape.Bottom;
    };
    // One placed by the user or drawn over the chart stands where it was asked to.
    const TChartLegend& legend = *Legend();
    if (legend.HasContent() && !legend.CustomPosition() && legend.ResizeChart() && covers(legend.Bounds)) return true;
    for (const TChartTitle* title : {PeekTitle(), PeekSubTitle(), PeekFoot(), PeekSubFoot()})
        if (title && title->HasText() && !title->CustomPosition() && covers(title->Bounds)) return true;
    return false;
}

// Called twice for a drawing. The first call lays out the legend and paints what belongs under the
// series; the second paints what goes over them and relies on the layout of the first.
void TCustomChart::DrawTitlesAndLegend(bool beforeSeries)
{
    TCanvas3D& canvas = Canvas();
    canvas.BeginNoRotation();
    // The guard closes the no-rotation section on each of the returns below.
    const TScopeGuard rotation([&] { canvas.EndNoRotation(); });
    TChartLegend& legend = *Legend();
    const bool legendPresent = legend.HasContent();
    if (beforeSeries) {
        if (!legendPresent) {
            DrawTitlesPass(*this, false);
        } else if (legend.IsVertical()) {
            // A side legend stands against the chart rectangle before the titles take their rows.
            legend.CalcLegend();
            // A legend that is not drawn behind is only laid out at this point; its painting waits
            // for the second call.
            if (legend.DrawBehind()) legend.PaintLegend();
            DrawTitlesPass(*this, false);
        } else {
            // A legend above or below the chart is laid out after the titles, so it gets its place
            // from the rectangle they leave.
            DrawTitlesPass(*this, false);
            legend.CalcLegend();
            if (legend.DrawBehind()) legend.PaintLegend();
        }
        return;
    }
    // No CalcLegend here: by now the series are drawn, and a new layout could change the rectangle
    // they were drawn in.
    if (legendPresent && !legend.DrawBehind()) legend.PaintLegend();
    DrawTitlesPass(*this, true);
    if (canvas.SupportsFullRotation() || !View3D() || !ActiveSeriesUseAxes()) return;
    // The faces of the box that turn to the viewer go over the series; DrawWalls drew the others.
    if (!IsSideCulled(ChartRect.Right)) {
        const TChartRightWall* right = PeekRightWall();
        // ShouldDraw leaves out a wall with AutoHide, which would cover the series from here.
        // DrawWalls asks only for Visible, so the same wall still shows when it lies behind them.
        if (right && right->ShouldDraw()) DrawRightWall();
        if (AxisDrawn(*this, RightAxis())) {
            // The flag holds for this one Draw. The guard sets it to false, not to an earlier
            // value, so it must not be relied on to stay true across a drawing.
            RightAxis()->HideBackGrid = true;
            const TScopeGuard restore([&] { RightAxis()->HideBackGrid = false; });
            RightAxis()->Draw(false);
        }
    }
    // The opposite test to the right side: both side planes wind the same way, so a culled plane
    // at the left edge means the left wall stands in front.
    if (IsSideCulled(ChartRect.Left)) {
        if (LeftWall()->ShouldDraw()) DrawLeftWall();
        if (AxisDrawn(*this, LeftAxis())) {
            LeftAxis()->HideBackGrid = true;
            const TScopeGuard restore([&] { LeftAxis()->HideBackGrid = false; });
            LeftAxis()->Draw(false);
        }
    }
    // The same condition that keeps DrawWalls from drawing the back wall, so the wall is drawn in
    // one of the two places and not in both. The grids go first because the wall is then nearer to
    // the viewer than they are.
    if (IsPlaneVisible(DepthWidth)) {
        for (TChartAxis* axis : {TopAxis(), BottomAxis()}) {
            if (!AxisDrawn(*this, axis)) continue;
            axis->HideSideGrid = true;
            const TScopeGuard restore([&] { axis->HideSideGrid = false; });
            axis->DrawGrid();
        }
        if (BackWall()->ShouldDraw()) DrawBackWall();
    }
}

// ---------------------------------------------------------------- walls

void TCustomChart::PrepareWallCanvas(TChartWall* wall)
{
    // Leaves its settings on the canvas, so it has to run right before the wall's figure, with
    // nothing between that changes pen or brush.
    TCanvas3D& canvas = Canvas();
    canvas.AssignPenColor(wall->Pen(), wall->Pen().Color());
    if (wall->Transparent()) {
        canvas.Brush().SetStyle(bsClear);
        canvas.ApplyBrush(canvas.Brush());
    } else {
        ApplyBrush(wall->Color(), wall->Brush(), wall->Brush().Color());
    }
}

// Draws from back to front for canvases that simply paint over: right and back wall first, then
// the left wall and the floor. A full-rotation canvas gets all visible walls here, since
// DrawTitlesAndLegend returns before its wall part on such a canvas.
void TCustomChart::DrawWalls()
{
    if (!ActiveSeriesUseAxes()) return;
    TCanvas3D& canvas = Canvas();
    const TCanvasGroup group(canvas, "Walls");
    const bool fullRotation = canvas.SupportsFullRotation();
    const bool walls3D = View3D() && View3DWalls();
    // The faces turned away from the viewer lie behind the series; DrawTitlesAndLegend draws the others.
    const TChartRightWall* right = PeekRightWall();
    if (walls3D && right && right->Visible() && (fullRotation || IsSideCulled(ChartRect.Right))) DrawRightWall();
    // Does not ask for View3D, so a flat chart can have its back wall too.
    if (View3DWalls() && BackWall()->Visible() && (fullRotation || !IsPlaneVisible(DepthWidth))) DrawBackWall();
    if (!walls3D) return;
    if (LeftWall()->Visible() && (fullRotation || !IsSideCulled(ChartRect.Left))) DrawLeftWall();
    // The floor has no facing test and no second chance: it is drawn under the series from every
    // angle.
    if (BottomWall()->Visible()) DrawBottomWall();
    if (fullRotation || !IsPlaneVisible(0)) return;
    // Seen from below, the floor's axes belong under the series too.
    for (TChartAxis* axis : {TopAxis(), BottomAxis()})
        if (AxisDrawn(*this, axis)) axis->Draw(true);
}

void TCustomChart::DrawRightWall()
{
    TChartRightWall* wall = PeekRightWall();
    // Repeats the callers' conditions because the method is public; the null test covers a right
    // wall that was never made.
    if (!wall || !wall->Visible() || !ActiveSeriesUseAxes() || !View3D() || !View3DWalls()) return;
    TCanvas3D& canvas = Canvas();
    const TCanvasGroup group(canvas, "Right", wall->Transform());
    PrepareWallCanvas(wall);
    int top = 0, bottom = 0;
    wall->VerticalExtent(top, bottom);
    TDuvBlend* blend = nullptr;
    // The blend stays open until the picture is drawn, so wall and picture fade together.
    const bool blending = wall->BeginTransparency(ChartRect.Right, bottom, blend);
    const int x = ChartRect.Right;
    if (wall->Size() < 1) {
        canvas.PlaneAtX(canvas.SupportsFullRotation() ? x + 1 : x, top, bottom, 0, DepthWidth + 1);
    } else {
        // The right wall also closes the corner beside a visible back wall: a depth of 20 and a
        // back wall of Size 5 make it reach to 25. On the left the back wall covers the corner
        // instead, so DrawLeftWall stops at DepthWidth.
        const int far = DepthWidth + (BackWall()->Visible() ? BackWall()->Size() : 0);
        canvas.Cube(x, x + wall->Size(), top, bottom, 0, far, wall->UsesDark3D(), 0);
    }
    if (TBackImage* picture = wall->PeekPicture(); picture && picture->HasGraphic())
        canvas.DrawImage3D({0, top, DepthWidth, bottom}, *picture->GetFiltered(DepthWidth, bottom - top), cpX, x);
    if (blending) wall->EndTransparency(blend);
}

// Does not test Visible itself; DrawWalls and DrawTitlesAndLegend do so before calling.
void TCustomChart::DrawLeftWall()
{
    if (!View3D() || !View3DWalls()) return;
    TChartLeftWall* wall = LeftWall();
    TCanvas3D& canvas = Canvas();
    int top = 0, bottom = 0;
    wall->VerticalExtent(top, bottom);
    const int x = ChartRect.Left;
    // The box has to be set before the group opens, because the group is given the transform it is
    // written to.
    if (wall->Visual) GiveVisualTheBox(*wall, {x - wall->Size(), top, x, bottom}, Height(), 0, DepthWidth);
    const TCanvasGroup group(canvas, "Left", wall->Transform(), wall->Visual);
    PrepareWallCanvas(wall);
    // With a visual, pen and brush are still prepared, but no plane, cube, picture or blend
    // follows.
    if (wall->Visual) return;
    TDuvBlend* blend = nullptr;
    const bool blending = wall->BeginTransparency(x, bottom, blend);
    if (wall->Size() < 1)
        canvas.PlaneAtX(canvas.SupportsFullRotation() ? x - 1 : x, top, bottom, 0, DepthWidth);
    else
        canvas.Cube(x - wall->Size(), x, top, bottom, 0, DepthWidth, wall->UsesDark3D(), 0);
    if (TBackImage* picture = wall->PeekPicture(); picture && picture->HasGraphic())
        canvas.DrawImage3D({0, top, DepthWidth, bottom}, *picture->GetFiltered(DepthWidth, bottom - top), cpX, x);
    if (blending) wall->EndTransparency(blend);
}

void TCustomChart::DrawBottomWall()
{
    TChartBottomWall* wall = BottomWall();
    TCanvas3D& canvas = Canvas();
    const TCanvasGroup group(canvas, "Bottom", wall->Transform());
    PrepareWallCanvas(wall);
    const bool fullRotation = canvas.SupportsFullRotation();
    const int y = ChartRect.Bottom + (fullRotation ? 1 : 0);
    const int depth = DepthWidth;
    // StartPosition and EndPosition are percentages of the depth here, not of the height as on the
    // upright walls. With a depth of 40, 25 and 75 give a floor from 10 to 40 - 10 = 30. The
    // values 0 and 100 skip the rounding and hit the box edges exactly.
    const int nearZ = wall->StartPosition() == 0 ? 0 : RndToInt(wall->StartPosition() * depth * 0.01);
    const int farZ = wall->EndPosition() == 100 ? depth : depth - RndToInt((100 - wall->EndPosition()) * depth * 0.01);
    int left = ChartRect.Left;
    // A hidden left wall in front leaves its place to the floor.
    if (LeftWall()->Visible() && LeftWall()->AutoHide() && IsSideCulled(ChartRect.Left)) left -= LeftWall()->Size();
    const int right = ChartRect.Right;
    TDuvBlend* blend = nullptr;
    // Opens the blend itself instead of through BeginTransparency, as the floor is a horizontal
    // plane and its area comes from four projected corners.
    const bool blending = !wall->Transparent() && wall->Transparency() > 0;
    if (blending) {
        TRect area;
        // A canvas that blends natively gets an empty area; only the others need the screen
        // bounds.
        if (!canvas.NativeBlending) {
            TPoint corners[4];
            canvas.Project(left, y, nearZ, corners[0]);
            canvas.Project(left, y, farZ, corners[1]);
            canvas.Project(right, y, farZ, corners[2]);
            canvas.Project(right, y, nearZ, corners[3]);
            area = PolygonBounds(corners, 4);
        }
        blend = canvas.BeginBlending(area, wall->Transparency());
    }
    // A thick floor grows downward from y, outside the plotting area, so its upper face stays at
    // the same height for any Size.
    if (wall->Size() < 1)
        canvas.PlaneAtY(left, y, right, nearZ, farZ);
    else
        canvas.Cube(left, right, y, y + wall->Size(), nearZ, farZ, wall->UsesDark3D(), 0);
    if (TBackImage* picture = wall->PeekPicture(); picture && picture->HasGraphic())
        canvas.DrawImage3D({left, nearZ, right, farZ}, *picture->GetFiltered(right - left, farZ - nearZ), cpY, y);
    if (blending) wall->EndTransparency(blend);
}

// Draws in a fixed order: shadow and emboss, the wall's body, then a picture or the chart's
// background image on top. The blend, when there is one, encloses them all.
void TCustomChart::DrawBackWall()
{
    TChartBackWall* wall = BackWall();
    TCanvas3D& canvas = Canvas();
    const bool fullRotation = canvas.SupportsFullRotation();
    const int depth = DepthWidth;
    const bool rounded = wall->ShapeStyle() == fosRoundRectangle;
    int top = 0, bottom = 0;
    wall->VerticalExtent(top, bottom);
    TRect r{ChartRect.Left, top, ChartRect.Right, bottom};
    // A thick back wall reaches behind the left wall.
    if (wall->Size() > 0 && (wall->Visual || (View3D() && View3DWalls()))) r.Left -= GetAxisWallSize(LeftAxis());
    if (wall->Visual) GiveVisualTheBox(*wall, r, Height(), depth, depth + wall->Size());
    const TCanvasGroup group(canvas, "Back", wall->Transform(), wall->Visual);
    PrepareWallCanvas(wall);
    TDuvBlend* blend = nullptr;
    // False when a visual draws the wall, or in 3D with View3DWalls off; a picture or background
    // image is still drawn in both cases.
    const bool body = !wall->Visual && (!View3D() || View3DWalls());
    if (body) {
        // The enlarged rectangle is kept to the end, so the shadow, the picture and the background
        // image of a flat chart use it as well.
        if (!View3D()) {
            ++r.Right;
            if (wall->EndPosition() == 100) ++r.Bottom;
        }
        if (wall->Transparency() > 0) {
            TRect area;
            if (!canvas.NativeBlending) canvas.ProjectedBounds(r, depth, area);
            blend = canvas.BeginBlending(area, wall->Transparency());
        }
        // The emboss takes the same road as the shadow. In a non-orthogonal view the wall's
        // outline need not stay a rectangle, so its four projected corners are used as a polygon,
        // without rounding; an orthogonal view uses the projected rectangle and a flat one the
        // plain rectangle.
        for (TDuvShadow* shadow : {static_cast<TDuvShadow*>(wall->PeekShadow()), static_cast<TDuvShadow*>(wall->PeekEmboss())}) {
            if (!shadow || !shadow->Visible()) continue;
            const int corner = rounded ? wall->RoundSize() : 0;
            if (View3D() && !View3DOptions().Orthogonal()) {
                TPoint corners[4];
                canvas.ProjectRectCorners(r, depth, corners);
                shadow->DrawPolygon(canvas, TPointArray(corners, corners + 4), 3);
            } else if (View3D()) {
                TRect projected;
                canvas.ProjectRect(r, depth, projected);
                shadow->DrawRect(canvas, projected, 0, corner);
            } else {
                shadow->DrawRect(canvas, r, 0, corner);
            }
        }
        // The shadows leave their own colours on the canvas.
        PrepareWallCanvas(wall);
        if (!View3D()) {
            if (fullRotation) canvas.RectangleWithZ(r, 1);
            else if (rounded) canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, wall->RoundSize(), wall->RoundSize());
            else canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        } else if (wall->Size() < 1) {
            const int z = depth + (fullRotation ? 1 : 0);
            if (rounded) canvas.RoundRectWithZ(r, wall->RoundSize(), wall->RoundSize(), z);
            else canvas.RectangleWithZ(r, z);
        } else {
            // The thickness grows away from the plotting area whichever way the depth runs: with
            // Size 5, a depth of 20 reaches 25 and one of -20 reaches -25.
            const int farZ = depth < 0 ? depth - wall->Size() : depth + wall->Size();
            canvas.Cube(r.Left, r.Right, r.Top, r.Bottom, depth, farZ, wall->UsesDark3D(), rounded ? wall->RoundSize() : 0);
        }
    }
    if (TBackImage* picture = wall->PeekPicture(); picture && picture->HasGraphic()) {
        // The wall's own picture wins over the chart's background image; the two are never drawn
        // together.
        picture->Draw(*this, r, depth);
    } else if (BackImageInside()) {
        TRect inside = r;
        // A visible pen has drawn the frame already; the inset keeps the image off its left and
        // top lines.
        if (wall->Pen().Visible()) {
            ++inside.Left;
            ++inside.Top;
        }
        DrawBackImage(inside, depth);
    }
    // Tests the blend itself, which stays null when there was no body or no transparency.
    if (blend) wall->EndTransparency(blend);
}

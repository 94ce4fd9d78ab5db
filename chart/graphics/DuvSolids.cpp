/*
 * Draws cubes, cones, cylinders, pyramids, arrows and pie slices as flat polygons on a 3D canvas.
 * Corners are projected to the screen first, and the turning direction of the projected points
 * then decides which faces are seen. There is no depth buffer here: hidden faces are skipped or
 * drawn early, so the order of the calls matters. For pies, TPieDrawer works out its ellipses and
 * angles in the constructor, and Draw then paints bottom, walls, top and edge shading in turn.
 */
#include "chart/graphics/DuvSolids.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvGradient.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {
// The coordinates are this function's own copies, so projecting them in place leaves the caller's
// values alone.
TPoint Projected(TCanvas3D& canvas, int x, int y, int z)
{
    canvas.ProjectXYZ(x, y, z);
    return {x, y};
}

void Triangle(TCanvas3D& canvas, const TPoint& a, const TPoint& b, const TPoint& c) { canvas.Polygon({a, b, c}); }

// With a brush that is not solid the fill shows in the canvas's back colour, so shades are derived
// from that one.
TColor BaseColor(TCanvas3D& canvas)
{
    return canvas.Brush().Style() == bsSolid ? canvas.Brush().Color() : canvas.GetBackColor();
}

// The cross product of the two edges meeting in b; its sign tells which way the corner turns and 0
// means the face is seen edge-on. For 0,0 then 10,0 then 10,10 it is -100, and in reverse order
// 100. The products are 64-bit so that large coordinates don't overflow.
long long Facing(const TPoint& a, const TPoint& b, const TPoint& c)
{
    return static_cast<long long>(a.X - b.X) * (c.Y - b.Y) - static_cast<long long>(c.X - b.X) * (a.Y - b.Y);
}
}  // namespace

int NormalizeAngle(int angle)
{
    while (angle > 360) angle -= 360;
    while (angle < -360) angle += 360;
    // The result lies in 0..360 with both ends possible: 370 gives 10, -450 gives 270, 720 gives
    // 360 and -360 gives 0.
    if (angle < 0) angle += 360;
    return angle;
}

// The corners go through the canvas's shared buffer, so its earlier contents are lost.
void DrawPlane(TCanvas3D& canvas, const TPoint corners[4])
{
    std::copy(corners, corners + 4, canvas.PlanePoints);
    canvas.DrawPlaneBuffer();
}

// ---------------------------------------------------------------- cube

void DrawCube(TCanvas3D& canvas, int left, int right, int top, int bottom, int z0, int z1, bool darkSides)
{
    const TColor c = BaseColor(canvas);
    // A clear brush shows the cube as a wire frame, so the visibility tests are skipped for it and
    // all four sides are drawn.
    const bool clear = canvas.Brush().Style() == bsClear;
    auto corners = [&](std::initializer_list<TPoint3D> points, TPoint q[4]) {
        int i = 0;
        for (const TPoint3D& p : points) q[i++] = Projected(canvas, p.X, p.Y, p.Z);
    };
    auto f = [](const TPoint q[4]) { return Facing(q[3], q[2], q[1]); };
    // Paints one side, with dark sides by a gradient from the base colour to a darker one. The
    // gradient is switched off again after the side so that it doesn't reach the next plane.
    auto side = [&](const TPoint q[4], TGradientDirection direction, std::uint8_t darkening) {
        if (!darkSides) return DrawPlane(canvas, q);
        TDuvGradient* g = canvas.GetBrushGradient();
        g->SetDirection(direction);
        g->SetStartColor(c);
        g->SetEndColor(DarkenColor(c, darkening));
        g->SetVisible(true);
        DrawPlane(canvas, q);
        g->SetVisible(false);
    };
    TPoint q[4];
    corners({{left, top, z0}, {right, top, z0}, {right, bottom, z0}, {left, bottom, z0}}, q);
    // When the z0 face is turned away, the face at z1 is the one seen and takes its place.
    if (!clear && f(q) <= 0) corners({{left, top, z1}, {right, top, z1}, {right, bottom, z1}, {left, bottom, z1}}, q);
    DrawPlane(canvas, q);
    corners({{right, top, z0}, {right, top, z1}, {right, bottom, z1}, {right, bottom, z0}}, q);
    // With the back shifted 4 right and 4 up and a height of 10, this test gives 40 and the right
    // side is drawn, while the left side's test gives -40 and it is not.
    if (clear || f(q) > 0) side(q, gdLeftRight, 128);
    corners({{left, top, z0}, {left, top, z1}, {left, bottom, z1}, {left, bottom, z0}}, q);
    if (clear || Facing(q[3], q[0], q[1]) > 0) side(q, gdRightLeft, 128);
    corners({{left, top, z0}, {right, top, z0}, {right, top, z1}, {left, top, z1}}, q);
    if (clear || Facing(q[0], q[1], q[2]) > 0) side(q, gdBottomTop, 64);
    corners({{left, bottom, z0}, {left, bottom, z1}, {right, bottom, z1}, {right, bottom, z0}}, q);
    // These corners run the opposite way round, so here a negative value means the side is seen.
    if (clear || f(q) < 0) side(q, gdTopBottom, 64);
}

// ---------------------------------------------------------------- cones and cylinders

namespace {
// Point 0 is nearest the front and the next ones go towards larger x (or y when lying). With 4
// sides, radius 10, cz 5 and dz 5 the offsets are 0, 10, 0, -10 at depths 0, 5, 10, 5.
std::vector<TPoint3D> ConeRing(int sides, bool vertical, int left, int top, int right, int bottom, int cz, int dz,
                               int radius, int at)
{
    std::vector<TPoint3D> ring(static_cast<std::size_t>(sides));
    const double step = 2 * std::numbers::pi / sides;
    for (int i = 0; i < sides; ++i) {
        const double theta = i * step;
        const int across = RndToInt(std::sin(theta) * radius), depth = cz - RndToInt(std::cos(theta) * dz);
        ring[i] = vertical ? TPoint3D{(right + left) / 2 + across, at, depth}
                           : TPoint3D{at, (bottom + top) / 2 + across, depth};
    }
    return ring;
}

TPointFloatArray ProjectRing(TCanvas3D& canvas, const std::vector<TPoint3D>& ring)
{
    TPointFloatArray points;
    for (const TPoint3D& p : ring) {
        TPointFloat f{static_cast<float>(p.X), static_cast<float>(p.Y)};
        canvas.ProjectFloat(f, static_cast<float>(p.Z));
        points.push_back(f);
    }
    return points;
}
}  // namespace

// A top percent of 0 gives a pointed cone, 100 a cylinder and values between a cut cone. The far
// cap is not drawn; a seen top cap goes first and a seen base cap last, with the curved wall as
// one outline between them.
void DrawConeShape(TCanvas3D& canvas, bool vertical, int left, int top, int right, int bottom, int z0, int z1,
                   bool darkSides, int topPercent)
{
    const int sides = std::max(canvas.CylinderSides, 2);
    const int dz = (z1 - z0) / 2, cz = (z0 + z1) / 2;
    const int radius = vertical ? (right - left) / 2 : (bottom - top) / 2;
    const std::vector<TPoint3D> base =
        ConeRing(sides, vertical, left, top, right, bottom, cz, dz, radius, vertical ? bottom : left);
    std::vector<TPoint3D> topRing;
    if (topPercent != 0) {
        const double k = topPercent * 0.01;
        // At 100 the radii are taken as they are, so that rounding can't make the top differ from
        // the base.
        const int r = topPercent == 100 ? radius : RndToInt(radius * k), d = topPercent == 100 ? dz : RndToInt(dz * k);
        topRing = ConeRing(sides, vertical, left, top, right, bottom, cz, d, r, vertical ? top : right);
    }
    bool baseInFront;
    if (vertical) {
        // A shape standing upright shows its top; one with bottom above top shows its base.
        baseInFront = bottom < top;
    } else {
        // A lying shape shows its base or its top depending on how the canvas is turned, so a
        // sample plane at x = 0 is projected and tested. Swapped left and right reverse the
        // answer.
        baseInFront = IsBackFace(Projected(canvas, 0, 0, 0), Projected(canvas, 0, 10, 0), Projected(canvas, 0, 10, 10));
        if (right < left) baseInFront = !baseInFront;
    }
    const TPointFloatArray baseScreen = ProjectRing(canvas, base);
    const TPointFloatArray topScreen = topRing.empty() ? TPointFloatArray{} : ProjectRing(canvas, topRing);
    if (!topRing.empty() && !baseInFront) canvas.PolygonFloat(topScreen);
    const TPointFloatArray& ring = topRing.empty() ? baseScreen : topScreen;
    int low = 0, high = 0;
    // Finds the two outermost points of the ring on screen, where the wall turns out of sight. Of
    // equal points the first is kept.
    for (int i = 1; i < sides; ++i) {
        const float v = vertical ? ring[i].X : ring[i].Y;
        if (v < (vertical ? ring[low].X : ring[low].Y)) low = i;
        if (v > (vertical ? ring[high].X : ring[high].Y)) high = i;
    }
    TPointFloatArray silhouette;
    // Walks from the low to the high extreme through point 0, the front half of the ring: with 4
    // sides and low 3, high 1 it takes 3, 0, 1.
    for (int i = low;; i = (i + 1) % sides) {
        silhouette.push_back(ring[i]);
        if (i == high) break;
    }
    if (!topRing.empty()) {
        // Comes back along the base with the same indices in reverse, 1, 0, 3 in that example,
        // which closes the outline.
        for (int i = high;; i = (i + sides - 1) % sides) {
            silhouette.push_back(baseScreen[i]);
            if (i == low) break;
        }
    } else {
        // A pointed cone has no top ring, so the outline closes over the projected tip, halfway in
        // depth.
        TPointFloat apex = vertical ? TPointFloat{static_cast<float>((right + left) / 2), static_cast<float>(top)}
                                    : TPointFloat{static_cast<float>(right), static_cast<float>((bottom + top) / 2)};
        canvas.ProjectFloat(apex, static_cast<float>(cz));
        silhouette.push_back(apex);
    }
    const TColor color = canvas.Brush().Color();
    TDuvGradient* g = canvas.GetBrushGradient();
    g->SetMidColor(clNone);
    g->SetStartColor(darkSides ? LightenColor(color, 64) : color);
    g->SetEndColor(DarkenColor(color, darkSides ? 128 : 64));
    g->SetDirection(vertical ? gdLeftRight : gdTopBottom);
    // The gradient is not switched off again here, so a base cap drawn after the wall is filled
    // with it as well.
    g->SetVisible(true);
    canvas.PolygonFloat(silhouette);
    if (baseInFront) canvas.PolygonFloat(baseScreen);
}

// ---------------------------------------------------------------- pyramids

void DrawPyramid(TCanvas3D& canvas, bool vertical, int left, int top, int right, int bottom, int z0, int z1,
                 bool darkSides)
{
    const TColor base = BaseColor(canvas);
    const int zm = (z0 + z1) / 2;
    // Each shade is counted from the base colour, so the steps don't add up from face to face.
    auto darker = [&](std::uint8_t amount) {
        if (darkSides) canvas.SetBrushColorDarker(base, amount);
    };
    auto p = [&](int x, int y, int z) { return Projected(canvas, x, y, z); };
    if (vertical) {
        const int x0 = left, x1 = right, ya = top, yb = bottom;
        // Tells whether the tip lies above the base. Turning the pyramid over reverses the turning
        // direction of its faces, so the tests compare with this flag; a height of 0 draws
        // nothing.
        const bool u = ya < yb;
        if (ya != yb) {
            const TPoint pb0 = p(x0, yb, z1), pb1 = p(x1, yb, z1), a = p((x0 + x1) / 2, ya, zm);
            const TPoint pf0 = p(x0, yb, z0), pf1 = p(x1, yb, z0);
            // The back face is drawn without a test, since the faces drawn after it cover it where
            // it is hidden.
            Triangle(canvas, pb0, a, pb1);
            if (IsBackFace(pb0, a, pf0) != u) Triangle(canvas, pb0, a, pf0);
            darker(128);
            if (IsBackFace(pb1, a, pf1) != !u) Triangle(canvas, pb1, a, pf1);
            if (u && IsBackFace(a, pf0, pf1)) Triangle(canvas, a, pf0, pf1);
            if (IsBackFace(pb0, pb1, pf0) != !u) {
                darker(64);
                canvas.PlaneAtY(x0, yb, x1, z0, z1);
            }
        }
        return;
    }
    const int x0 = left, x1 = right, y0 = top, y1 = bottom;
    // The same for a lying pyramid with its base at left and its tip at right; left greater than
    // right reverses the tests.
    const bool u = x0 < x1;
    if (x1 == x0) return;
    const TPoint a = p(x1, (y0 + y1) / 2, zm);
    const TPoint pb0 = p(x0, y1, z1), pb1 = p(x0, y0, z1), pf0 = p(x0, y1, z0), pf1 = p(x0, y0, z0);
    Triangle(canvas, pb0, a, pb1);
    if (IsBackFace(pf0, a, pf1) != u) Triangle(canvas, pf0, a, pf1);
    darker(64);
    if (IsBackFace(pb0, a, pf0) != u) Triangle(canvas, pb0, a, pf0);
    if (IsBackFace(pf1, a, pb1) != u) Triangle(canvas, pf1, a, pb1);
    if (IsBackFace(pb0, pb1, pf0) != !u) {
        darker(128);
        canvas.PlaneAtX(x0, y1, y0, z0, z1);
    }
}

// The top is centred over the base and reaches hw to each side and hd in depth: for a base from 0
// to 100 and hw 20 it runs from 30 to 70. Zero for both gives a point.
void DrawPyramidTrunc(TCanvas3D& canvas, const TFloatRect& r, bool topCap, float zf, float zb, double hw, double hd,
                      bool bottomCap)
{
    const float xm = (r.Left + r.Right) * 0.5f, zm = (zf + zb) * 0.5f;
    const float w = static_cast<float>(hw), d = static_cast<float>(hd);
    auto p = [&](float x, float y, float z) {
        TPointFloat point{x, y};
        canvas.ProjectFloat(point, z);
        return point;
    };
    auto bottomFace = [&] {
        if (bottomCap) canvas.PolygonFloat({p(r.Left, r.Bottom, zf), p(r.Right, r.Bottom, zf), p(r.Right, r.Bottom, zb), p(r.Left, r.Bottom, zb)});
    };
    auto topFace = [&] {
        if (topCap && hw != 0)
            canvas.PolygonFloat({p(xm - w, r.Top, zm - d), p(xm + w, r.Top, zm - d), p(xm + w, r.Top, zm + d), p(xm - w, r.Top, zm + d)});
    };
    const bool upright = r.Bottom > r.Top;
    // Opposite sides list their corners in the same order, so one of each pair has its test
    // inverted. An upside-down shape inverts all of them once more.
    auto face = [&](const TPointFloatArray& q, bool visible, bool inverted) {
        if (inverted) visible = !visible;
        if (!upright) visible = !visible;
        if (visible) canvas.PolygonFloat(q);
    };
    auto depthSide = [&](float a, float b, bool inverted) {
        const TPointFloatArray q{p(xm - w, r.Top, a), p(xm + w, r.Top, a), p(r.Right, r.Bottom, b), p(r.Left, r.Bottom, b)};
        face(q, IsBackFaceFloat(q[1], q[2], q[3]), inverted);
    };
    auto widthSide = [&](float c, float x, bool inverted) {
        const TPointFloatArray q{p(x, r.Top, zm - d), p(x, r.Top, zm + d), p(c, r.Bottom, zb), p(c, r.Bottom, zf)};
        face(q, IsBackFaceFloat(q[3], q[2], q[1]), inverted);
    };
    // The cap facing away goes first and the other one last, so that the sides cover the first
    // where they overlap.
    if (upright)
        bottomFace();
    else
        topFace();
    // Without width at the top and depth at the base a single face is enough.
    if (hw == 0 && zf == zb) {
        depthSide(zm + d, zb, false);
    } else {
        depthSide(zm + d, zb, true);
        widthSide(r.Left, xm - w, false);
        depthSide(zm - d, zf, false);
        widthSide(r.Right, xm + w, true);
    }
    if (upright)
        topFace();
    else
        bottomFace();
}

void DrawArrow3D(TCanvas3D& canvas, bool filled, const TPoint& from, const TPoint& to, int headWidth, int headLength,
                 int z, double bodyPercent)
{
    TPointArray points;
    canvas.CalcArrowPoints3D(from, to, points, z, headLength, headWidth, bodyPercent);
    // No points means there is no arrow to draw; otherwise the unfilled form needs at least six,
    // as it uses index 5.
    if (points.empty()) return;
    if (filled) return canvas.Polygon(points);
    TPoint tail;
    canvas.ProjectPointAt(from, z, tail);
    canvas.LinePoints(tail, points[4]);
    // Continues from where the shaft line ended, so it must directly follow that call; both
    // strokes of the head meet in point 4.
    canvas.LineToPoint(points[5]);
    canvas.LinePoints(points[4], points[3]);
}

// ---------------------------------------------------------------- pies

namespace {
TRect MovedDown(const TRect& r, int by) { return {r.Left, r.Top + by, r.Right, r.Bottom + by}; }
}  // namespace

TPieDrawer::TPieDrawer(TCanvas3D& canvas, const TPie3DSlice& slice) : canvas_(canvas), slice_(slice)
{
    const int x = slice.XCenter, y = slice.YCenter, xr = slice.XRadius, yr = slice.YRadius;
    t_ = slice.EndZ - slice.StartZ;
    r0_ = {x - xr, y - yr, x + xr, y + yr};
    r1_ = MovedDown(r0_, t_);
    start_ = RndToInt(slice.StartAngle * 180 / std::numbers::pi);
    end_ = RndToInt(slice.EndAngle * 180 / std::numbers::pi);
    // Equal angles mean a whole pie, as does a span that rounds to 360 degrees.
    full_ = slice.StartAngle == slice.EndAngle || end_ - start_ == 360;
    // Keeps the end at or after the start so that loops can count upwards: 350 to 10 becomes 350
    // to 370, a sweep of 20.
    if (end_ < start_) end_ += 360;
    if (full_ && end_ == start_) end_ = start_ + 360;
    colorInForce_ = BaseColor(canvas);
    // A transparent slice shows its far walls and bottom through the near ones, so these are drawn
    // too unless sides are hidden.
    entire_ = slice.Transparency != 0 && !slice.HideSides;
    if (slice.DonutPercent > 0) {
        const int hx = RndToInt(slice.DonutPercent * xr * 0.01), hy = RndToInt(slice.DonutPercent * yr * 0.01);
        h0_ = {x - hx, y - hy, x + hx, y + hy};
        h1_ = MovedDown(h0_, t_);
        donut_ = true;
    }
    if (slice.BevelPercent > 0) {
        // The bevel goes in as far as it goes down: thickness 20 and 50 percent give 10, so a
        // radius of 100 shrinks to 90 on top and the outer wall starts 10 lower.
        const double u = slice.BevelPercent * t_ * 0.01;
        b0_ = {x - RndToInt(xr - u), y - RndToInt(yr - u), x + RndToInt(xr - u), y + RndToInt(yr - u)};
        b1_ = MovedDown(r0_, RndToInt(u));
        bevel_ = true;
    }
    CalcPoints();
}

TPointFloat TPieDrawer::At(const TRect& rect, int angle) const { return canvas_.PointOnEllipse(rect, t_, angle, false); }

TPoint TPieDrawer::AtRounded(const TRect& rect, int angle) const
{
    const TPointFloat p = At(rect, angle);
    return {RndToInt(p.X), RndToInt(p.Y)};
}

// Must run after the angles are settled. The projected centre and end points, compared on screen,
// later decide which walls are seen and in what order.
void TPieDrawer::CalcPoints()
{
    canvas_.Project(slice_.XCenter, slice_.YCenter, t_, c0_);
    canvas_.Project(slice_.XCenter, slice_.YCenter + t_, t_, c1_);
    s0_ = AtRounded(r0_, start_);
    e0_ = AtRounded(r0_, end_);
    sweep_ = end_ - start_;
}

void TPieDrawer::FillSlice(int a, int b, const TRect& inner, const TRect& outer, const TPoint& centre, bool bevel)
{
    TPointFloatArray points;
    const TPointFloat c{static_cast<float>(centre.X), static_cast<float>(centre.Y)};
    // The centre is left out of a whole pie, where it would add a line from the rim to the middle,
    // and of a ring, whose outline returns along the hole instead.
    const bool wedge = !donut_ && sweep_ < 360;
    if (wedge) points.push_back(c);
    for (int angle = a; angle <= b; ++angle) points.push_back(At(bevel ? b0_ : outer, angle));
    if (donut_)
        for (int angle = b; angle >= a; --angle) points.push_back(At(inner, angle));
    if (wedge) points.push_back(c);
    canvas_.PolygonFloat(points);
}

void TPieDrawer::FillBand(int a, int b, const TRect& first, const TRect& second)
{
    // The band may run either way, as some walls are asked for from 180 down. Both end angles are
    // included, so neighbouring bands meet.
    const int step = b >= a ? 1 : -1;
    TPointFloatArray points;
    for (int angle = a;; angle += step) {
        points.push_back(At(second, angle));
        if (angle == b) break;
    }
    for (int angle = b;; angle -= step) {
        points.push_back(At(first, angle));
        if (angle == a) break;
    }
    canvas_.PolygonFloat(points);
}

void TPieDrawer::DrawBottom()
{
    if (entire_) FillSlice(start_, end_, h1_, r1_, c1_, false);
}

void TPieDrawer::DrawTop() { FillSlice(start_, end_, h0_, r0_, c0_, bevel_); }

void TPieDrawer::DrawSide(int angle)
{
    // A whole pie has no cut faces.
    if (sweep_ >= 360 || (!entire_ && !slice_.DrawSides)) return;
    const TPoint innerTop = donut_ ? AtRounded(h0_, angle) : c0_;
    const TPoint innerBottom = donut_ ? AtRounded(h1_, angle) : c1_;
    if (bevel_) {
        canvas_.Polygon({innerTop, AtRounded(b0_, angle), AtRounded(b1_, angle), AtRounded(r1_, angle), innerBottom});
        return;
    }
    const TPoint corners[4] = {innerTop, AtRounded(r0_, angle), AtRounded(r1_, angle), innerBottom};
    DrawPlane(canvas_, corners);
}

void TPieDrawer::DrawDonutWall(int a, int b)
{
    if (!donut_ || slice_.HideSides) return;
    // The inner wall is seen through the hole at its far part, so it is needed when an end lies
    // above the centre on screen or the sweep is at least half a turn.
    if (entire_ || s0_.Y < c0_.Y || e0_.Y < c0_.Y || sweep_ >= 180) FillBand(a, b, h1_, h0_);
}

void TPieDrawer::DrawBevel(int a, int b)
{
    if (!bevel_) return;
    TDuvBrush& brush = canvas_.Brush();
    // Capped before the sign is taken: the value is read from chart files.
    const int brightness = std::clamp(slice_.BevelBrightness, -255, 255);
    if (brightness > 0) brush.SetColor(LightenColor(brush.Color(), static_cast<std::uint8_t>(brightness)));
    if (brightness < 0) brush.SetColor(DarkenColor(brush.Color(), static_cast<std::uint8_t>(-brightness)));
    if (!slice_.BevelBorder) canvas_.Pen().SetStyle(psClear);
    // An end below the start has passed 360, so a full turn is added to keep the band going
    // forwards.
    FillBand(a, b < a ? b + 360 : b, b1_, b0_);
}

void TPieDrawer::Wall(int a, int b) { FillBand(a, b, bevel_ ? b1_ : r0_, r1_); }

void TPieDrawer::DrawOuterWall(int a, int b)
{
    // The cases below rely on 180..360 being the lower half on screen, where the outer wall faces
    // the viewer; 0..180 is the far half.
    int s = NormalizeAngle(start_), e = NormalizeAngle(end_);
    if (full_) {
        // The far half goes first so that the near half covers it.
        Wall(0, 180);
        Wall(180, 360);
        if (!entire_) DrawBevel(0, 360);
        return;
    }
    if (c0_.Y >= s0_.Y && c0_.Y >= e0_.Y) {
        // Both ends above the centre and less than half a turn: the outer wall is entirely behind
        // the slice, leaving the bevel to draw unless the slice is transparent.
        if (sweep_ < 180) {
            if (entire_)
                Wall(a, b);
            else
                DrawBevel(a, b);
            return;
        }
        Wall(a, b);
        if (entire_) return;
    } else if (s0_.Y > c0_.Y && e0_.Y < c0_.Y) {
        // The slice passes 360: from 300 to 400, s is 300 and e is 40, so 300..360 is seen and
        // 0..40 is drawn for a transparent slice.
        if (entire_) Wall(0, e);
        if (s > 0) Wall(s, 360);
    } else if (s0_.Y < c0_.Y && e0_.Y > c0_.Y) {
        if (entire_) Wall(180, s);
        Wall(180, e);
    } else if (s0_.Y >= c0_.Y && e0_.Y > c0_.Y && sweep_ > 180) {
        // Both ends lie below but the slice goes round the back. From 300 to 600, e is 240: the
        // far half comes first, then 180..240 and 300..360 in front.
        Wall(180, 0);
        Wall(e, 180);
        if (s > 0) Wall(s, 360);
    } else {
        if (e < s) e += 360;
        Wall(s, e);
    }
    DrawBevel(start_, end_);
}

// Paints the parts from far to near. Which cut face is covered by the others depends on the side
// of the centre each end lies on and on whether the sweep exceeds 180, so each case has its own
// order.
void TPieDrawer::DrawSides(int a, int b)
{
    if (a == b) return;
    const bool endRight = c0_.X < e0_.X, startLeft = s0_.X < c0_.X, wide = sweep_ > 180;
    auto donut = [&] { DrawDonutWall(a, b); };
    auto startSide = [&] { DrawSide(start_); };
    auto endSide = [&] { DrawSide(end_); };
    auto outer = [&] { DrawOuterWall(a, b); };
    if (endRight && startLeft) {
        donut();
        startSide();
        endSide();
        if (b - a > 180) {
            // Both cut faces are seen here, and of the outer wall just the near half is wanted:
            // 120 to 420 is cut to 180..360.
            a = std::max(a, 180);
            b = std::min(b, 360);
        }
        return DrawOuterWall(a, b);
    }
    if (endRight && wide) return donut(), startSide(), endSide(), outer();
    if (endRight) return endSide(), donut(), outer(), startSide();
    if (startLeft && !wide) return startSide(), donut(), outer(), endSide();
    if (startLeft) return donut(), endSide(), startSide(), outer();
    if (!wide) return donut(), outer(), startSide(), endSide();
    donut(), endSide(), outer(), startSide();
}

void TPieDrawer::Draw()
{
    TDuvBlend* blend = nullptr;
    if (slice_.Transparency != 0) {
        const int w = canvas_.Pen().Width() / 2;
        // Covers the upper and lower ellipse together with half the pen's width, so that the
        // outline is blended too.
        const TRect area = canvas_.NativeBlending ? TRect{}
                                                  : TRect{r0_.Left - w, r0_.Top - w, r0_.Right + w + 1, r1_.Bottom + w};
        blend = canvas_.BeginBlending(area, slice_.Transparency);
    }
    // Closes the blend on every way out, an exception included.
    const TScopeGuard endBlending([&] {
        if (slice_.Transparency != 0) canvas_.EndBlending(blend);
    });
    DrawBottom();
    TDuvBrush& brush = canvas_.Brush();
    TDuvPen& pen = canvas_.Pen();
    const TColor penColor = pen.Color();
    // The pen is darkened along with the walls when it has the fill colour, so that such an
    // outline stays unseen; a border of another colour is kept.
    const bool penDarkened = slice_.DarkSides && penColor == colorInForce_;
    if (slice_.DarkSides) {
        if (brush.Style() != bsClear) brush.SetColor(DarkenColor(brush.Color(), 32));
        if (penDarkened) pen.SetColor(DarkenColor(penColor, 32));
    }
    DrawSides(start_, end_);
    if (slice_.DarkSides) {
        // The walls are done, so the colour goes back to where BaseColor took it from, before the
        // top is drawn in its full shade.
        if (brush.Style() == bsSolid)
            brush.SetColor(colorInForce_);
        else
            canvas_.SetBackColor(colorInForce_);
        if (penDarkened) pen.SetColor(penColor);
    }
    DrawTop();
    if ((slice_.Gradient && slice_.Gradient->Visible()) || slice_.EdgeStyle != edNone)
        canvas_.ShadeSliceEdges(slice_.EdgeStyle, t_, slice_);
}

void DrawPie3D(TCanvas3D& canvas, const TPie3DSlice& slice) { TPieDrawer(canvas, slice).Draw(); }

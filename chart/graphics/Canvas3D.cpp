/*
 * Turns chart points that carry a depth into screen points and draws lines, polygons, images and
 * shadows through that projection. The view options hold angles, offsets, zoom and perspective,
 * and tell listeners when a value changes. SetUpProjection comes first and takes the angles;
 * SetProjection follows with the centre, offsets, zoom and perspective, which ProjectXYZ,
 * ProjectFloat and Unproject then share. The 3D drawing methods project their corners and hand
 * them to the flat primitives. A stack of world boxes cuts lines and polygons before they are
 * projected. The free routines at the end work on points that are already flat.
 */
#include "chart/graphics/Canvas3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

// ---------------------------------------------------------------- view options

TView3DOptions::TView3DOptions(TPersistent* parent, TChangeHandler repaint)
    : parent_(parent), repaint_(std::move(repaint))
{
}

// Ties the published names to a getter, a setter and a default. Assign copies through this table,
// so a setting left out of it would not be copied.
void TView3DOptions::DeclareProperties(TPropertyDeclarer<TView3DOptions>& p)
{
    using O = TView3DOptions;
    p.Integer("Elevation", &O::Elevation, &O::SetElevation).Default(345);
    p.Integer("FontZoom", &O::FontZoom, &O::SetFontZoom).Default(100);
    p.Integer("HorizOffset", &O::HorizOffset, &O::SetHorizOffset).Default(0);
    p.Integer("OrthoAngle", &O::OrthoAngle, &O::SetOrthoAngle).Default(45);
    p.Boolean("Orthogonal", &O::Orthogonal, &O::SetOrthogonal).Default(true);
    p.Integer("Perspective", &O::Perspective, &O::SetPerspective).Default(15);
    p.Integer("Rotation", &O::Rotation, &O::SetRotation).Default(345);
    p.Integer("Tilt", &O::Tilt, &O::SetTilt).Default(0);
    p.Integer("VertOffset", &O::VertOffset, &O::SetVertOffset).Default(0);
    p.Integer("Zoom", &O::Zoom, &O::SetZoom).Default(100);
    p.Enum("ZoomText", &O::ZoomText, &O::SetZoomText).Default(ztManual);
}

// Shared by the plain setters: the same value again costs no repaint and sends no notice.
template <class V>
void TView3DOptions::Store(V& field, V value)
{
    if (SetIfChanged(field, value)) Repaint();
}

void TView3DOptions::Repaint()
{
    // Assign raises quiet_, which holds back the change notice as well as the repaint handler.
    if (quiet_) return;
    AnnounceChange(this);
    if (repaint_) repaint_(this);
}

int TView3DOptions::Elevation() const { return RndToInt(elevation_); }
void TView3DOptions::SetElevation(double value) { Store(elevation_, value); }
void TView3DOptions::SetFontZoom(int value) { Store(fontZoom_, value); }
int TView3DOptions::HorizOffset() const { return RndToInt(horizOffset_); }

void TView3DOptions::SetHorizOffset(double value)
{
    // An unchanged value returns before the listener is reached. OnScrolled comes after the
    // repaint request and gets true for a horizontal move; SetVertOffset passes false.
    if (!SetIfChanged(horizOffset_, value)) return;
    Repaint();
    if (OnScrolled && !quiet_) OnScrolled(true);
}

void TView3DOptions::SetOrthoAngle(int value) { Store(orthoAngle_, value); }
void TView3DOptions::SetOrthogonal(bool value) { Store(orthogonal_, value); }
// Capped at 100 with no lower limit here; CalcPerspective treats zero and negative values as no
// perspective.
void TView3DOptions::SetPerspective(int value) { Store(perspective_, std::min(value, 100)); }
int TView3DOptions::Rotation() const { return RndToInt(rotation_); }
void TView3DOptions::SetRotation(double value) { Store(rotation_, value); }
int TView3DOptions::Tilt() const { return RndToInt(tilt_); }
void TView3DOptions::SetTilt(double value) { Store(tilt_, value); }
int TView3DOptions::VertOffset() const { return RndToInt(vertOffset_); }

void TView3DOptions::SetVertOffset(double value)
{
    if (!SetIfChanged(vertOffset_, value)) return;
    Repaint();
    if (OnScrolled && !quiet_) OnScrolled(false);
}

int TView3DOptions::Zoom() const { return RndToInt(zoom_); }

// The listener is called before the field changes, so inside OnChangedZoom the argument is the new
// zoom in whole percents while Zoom() still gives the old one.
void TView3DOptions::SetZoom(double value)
{
    if (value == zoom_) return;
    if (OnChangedZoom && !quiet_) OnChangedZoom(RndToInt(value));
    zoom_ = value;
    Repaint();
}

void TView3DOptions::SetZoomText(TCanvasZoomText value)
{
    if (static_cast<int>(value) == 255) return;
    Store(zoomText_, value);
}

// A null source or one of another class changes nothing. The table copies rounded values and the
// loop then puts the fractions back: a rotation of 344.6 arrives as 345, both sides round to 345,
// and 344.6 is stored. A field whose setter limited or refused the value fails that test and keeps
// what the setter left.
void TView3DOptions::Assign(const TPersistent* source)
{
    auto* o = dynamic_cast<const TView3DOptions*>(source);
    if (!o) return;
    // Copied while a chart paints (a round series keeps the view it found): no setter asks for
    // a repaint or tells a listener.
    const bool wasQuiet = std::exchange(quiet_, true);
    // Puts back the earlier state instead of plain false, so options that were already quiet stay
    // quiet, also when the copy throws.
    const TScopeGuard loud([&] { quiet_ = wasQuiet; });
    AssignPublishedProperties(*this, const_cast<TView3DOptions&>(*o));
    // The table holds whole degrees and percents; a view turned by the mouse keeps its fractions.
    for (auto field : {&TView3DOptions::elevation_, &TView3DOptions::horizOffset_, &TView3DOptions::rotation_,
                       &TView3DOptions::tilt_, &TView3DOptions::vertOffset_, &TView3DOptions::zoom_})
        if (RndToInt(this->*field) == RndToInt(o->*field)) this->*field = o->*field;
}

// Judged by the rounded rotation, so 90.6 counts as 91 and is seen from behind. An orthogonal view
// does not turn and gives false.
bool TView3DOptions::ViewFromBack() const
{
    const int r = Rotation();
    return !orthogonal_ && r >= 91 && r <= 269;
}

// An angle above 90 leans the other way with the same slope, so it is mirrored first: 135 becomes
// 45 and gives 1. Callers that need the direction must look at the angle itself.
double TView3DOptions::OrthoTangent() const
{
    if (!orthogonal_) return 1.0;
    int a = orthoAngle_;
    if (a > 90) a = 180 - a;
    return std::tan(a * kRadiansPerDegree);
}

// Places a unit box over rect and the depth range. Chart depth becomes the transform's Y, and
// chart y, which grows downwards, becomes a Z that grows upwards from height. With height 100, a
// rect from (10, 20) to (50, 80) and depths 0 to 20, the centre is (30, 10, 50) and the scale (40,
// 20, 60). Reversed corners give the same box.
void SetBoxTransform(TDuvTransform& transform, const TRect& rect, float height, float z0, float z1)
{
    transform.TranslateX = (rect.Left + rect.Right) * 0.5f;
    transform.TranslateY = (z0 + z1) * 0.5f;
    transform.TranslateZ = height - (rect.Top + rect.Bottom) * 0.5f;
    transform.ScaleX = static_cast<float>(std::abs(rect.Right - rect.Left));
    transform.ScaleY = std::abs(z0 - z1);
    transform.ScaleZ = static_cast<float>(std::abs(rect.Bottom - rect.Top));
}

// ---------------------------------------------------------------- projection

void TCanvas3D::SetUpProjection(TView3DOptions* options, bool is3D)
{
    // The options are kept by pointer and read again by CalcPerspective and the font code, so they
    // must outlive that use. Scale goes back to 1 here and CalcRotationTrig clears the
    // perspective, so SetProjection has to run after this method, not before it.
    View3DOptions = options;
    S_ = 1.0;
    IsOrthogonal = false;
    is3D_ = is3D;
    if (is3D && options) {
        IsOrthogonal = options->Orthogonal();
        if (IsOrthogonal) {
            // Depth moves a point sideways by z * DX_ and up by z * DY_. An angle of 45 gives 1
            // and 1; 135 is mirrored to 45 with DX_ at -1, so depth runs to the left instead.
            int a = options->OrthoAngle();
            DX_ = 1.0;
            if (a > 90) {
                DX_ = -1.0;
                a = 180 - a;
            }
            const double c = std::cos(a * kRadiansPerDegree), s = std::sin(a * kRadiansPerDegree);
            // The tangent grows without limit towards 90 degrees. Among whole angles from 0 to 90
            // the cosine drops below 0.01 just at 90, where DY_ becomes 1.
            DY_ = c < 0.01 ? 1.0 : s / c;
        }
    }
    if (is3D && !IsOrthogonal) CalcRotationTrig();
}

// Sines and cosines are worked out once per set-up, because ProjectXYZ uses them for each point.
// Without options the angles are zero and the projection turns nothing. CalcPerspective fills in
// the perspective cleared here.
void TCanvas3D::CalcRotationTrig()
{
    const long double e = View3DOptions ? -View3DOptions->ElevationValue() : 0;
    const long double r = View3DOptions ? -View3DOptions->RotationValue() : 0;
    const long double t = View3DOptions ? Rnd(View3DOptions->TiltValue()) : 0;
    hasPerspective_ = false;
    PF_ = 0;
    const long double k = std::numbers::pi_v<long double> / 180;
    SE_ = std::sin(e * k);
    CE_ = std::cos(e * k);
    SR_ = std::sin(r * k);
    CR_ = std::cos(r * k);
    ST_ = std::sin(t * k);
    CT_ = std::cos(t * k);
    // Lets ProjectXYZ leave out the tilt products; at zero tilt CT_ is 1 and ST_ is 0, so both of
    // its branches would agree.
    tilted_ = t != 0;
    // The rotated projection without perspective is linear in x, y and z; Unproject solves it.
    m11_ = static_cast<double>(CT_ * CR_ - ST_ * SE_ * SR_);
    // Screen x is m11 x + m12 y + c1 z and screen y is m21 x + m22 y + c2 z, before scale and
    // origin. These are the a, b and c steps of ProjectXYZ multiplied out, so a change of sign or
    // order there has to be repeated here, or Unproject stops being its inverse.
    m12_ = static_cast<double>(-ST_ * CE_);
    c1_ = static_cast<double>(CT_ * SR_ + ST_ * SE_ * CR_);
    m21_ = static_cast<double>(CT_ * SE_ * SR_ + ST_ * CR_);
    m22_ = static_cast<double>(CT_ * CE_);
    c2_ = static_cast<double>(ST_ * SR_ - CT_ * SE_ * CR_);
}

// The middle of chartRect is the pivot of the rotation and also the starting origin on screen. The
// origin is set afresh on each call because CalcPerspective adds the offsets to it; calling that
// method alone twice would shift the picture twice.
void TCanvas3D::SetProjection(int depth, const TRect&, const TRect& chartRect)
{
    XCenter = (chartRect.Left + chartRect.Right) / 2;
    YCenter = (chartRect.Top + chartRect.Bottom) / 2;
    ZCenter = RndToInt(depth * 0.5);
    OX_ = XCenter;
    OY_ = YCenter;
    CalcPerspective(chartRect);
}

void TCanvas3D::CalcPerspective(const TRect& chartRect)
{
    // Without options the origin stays at the centre and the scale stays at 1. A flat chart takes
    // the offsets but leaves before zoom and perspective.
    if (!View3DOptions) return;
    OX_ += View3DOptions->HorizOffset();
    OY_ += View3DOptions->VertOffset();
    if (!is3D_) return;
    S_ = View3DOptions->ZoomValue() * 0.01;
    // The factor is spread over the chart's width, so a wide chart is not distorted more than a
    // narrow one. Perspective 15 at zoom 100 on a width of 500 gives 15 / 120 / 500 = 0.00025, and
    // a point 200 behind the centre is then divided by 1.05. A width of zero or less counts as 1
    // to keep the division defined.
    hasPerspective_ = View3DOptions->Perspective() > 0;
    if (hasPerspective_)
        PF_ = View3DOptions->Perspective() * S_ * (1.0 / 120) / std::max(chartRect.Right - chartRect.Left, 1);
}

// Replaces x and y with their screen position; z is read but not changed.
void TCanvas3D::ProjectXYZ(int& x, int& y, int z)
{
    // The differences in doubles and the offsets added in long long: a point far off the chart
    // (a value at the end of an axis) sits at an end of int instead of overflowing.
    const double rx = static_cast<double>(x) - XCenter, ry = static_cast<double>(y) - YCenter;
    // Tested ahead of is3D_, so an orthogonal view goes on projecting while SwitchRotationOff is
    // in force. With scale 1, DX_ and DY_ at 1 and centre and origin at (100, 100), the point
    // (120, 90) at depth 10 lands on (130, 80): deeper is further right and higher.
    if (IsOrthogonal) {
        if (z == 0) {
            x = RndPlus(rx * S_, OX_);
            y = RndPlus(ry * S_, OY_);
        } else {
            x = RndPlus((z * DX_ + rx) * S_, OX_);
            y = RndPlus((ry - z * DY_) * S_, OY_);
        }
        return;
    }
    if (!is3D_) return;
    const double rz = static_cast<double>(z) - ZCenter;
    // The turn about the vertical axis comes first and leaves a as the new depth; the elevation
    // then mixes a with the height, and the tilt turns the result in the screen plane. The order
    // matters, since turns about different axes cannot be swapped.
    const double a = static_cast<double>(rz * CR_ - rx * SR_);
    double f = S_;
    // The divisor is 1 at the depth of the centre and grows behind it, so far points draw together
    // and near ones spread apart.
    if (hasPerspective_) f = S_ / (static_cast<double>(CE_ * a + ry * SE_) * PF_ + 1);
    if (tilted_) {
        const double b = static_cast<double>(rx * CR_ + rz * SR_);
        const double c = static_cast<double>(ry * CE_ - SE_ * a);
        x = RndPlus(static_cast<double>(CT_ * b - ST_ * c) * f, OX_);
        y = RndPlus(static_cast<double>(CT_ * c + ST_ * b) * f, OY_);
    } else {
        x = RndPlus(static_cast<double>(rx * CR_ + rz * SR_) * f, OX_);
        y = RndPlus(static_cast<double>(ry * CE_ - SE_ * a) * f, OY_);
    }
}

void TCanvas3D::Project(int x, int y, int z, TPoint& point)
{
    ProjectXYZ(x, y, z);
    point = {x, y};
}

// The projection without the final rounding. LineTo3D draws whole lines through ProjectXYZ and cut
// ones through here, so the orthogonal and rotated formulas of the two must match, or a line would
// shift as soon as a clip box touched it.
void TCanvas3D::ProjectFloat(TPointFloat& point, float z)
{
    const float x = point.X - XCenter, y = point.Y - YCenter;
    if (IsOrthogonal) {
        point.X = static_cast<float>((x + z * DX_) * S_ + OX_);
        point.Y = static_cast<float>((y - z * DY_) * S_ + OY_);
    } else if (is3D_) {
        const float rz = z - ZCenter;
        const float cr = static_cast<float>(CR_), sr = static_cast<float>(SR_), ce = static_cast<float>(CE_);
        const float se = static_cast<float>(SE_), ct = static_cast<float>(CT_), st = static_cast<float>(ST_);
        const float a = rz * cr - x * sr;
        float f = static_cast<float>(S_);
        if (hasPerspective_) f = static_cast<float>(S_ / ((ce * a + y * se) * PF_ + 1));
        const float b = x * cr + rz * sr, c = y * ce - se * a;
        point.X = (ct * b - st * c) * f + OX_;
        point.Y = (ct * c + st * b) * f + OY_;
    } else {
        point.X = static_cast<float>(x * S_ + OX_);
        point.Y = static_cast<float>(y * S_ + OY_);
    }
}

// Finds the chart point at depth z that lies under a screen point, in place. The depth has to be
// given, because a screen point stands for a whole line of chart points. A zoom of zero has no
// inverse and leaves x and y as they are.
void TCanvas3D::Unproject(int& x, int& y, int z)
{
    if (S_ == 0) return;
    const double inv = 1 / S_;
    if (IsOrthogonal) {
        // Undoes the orthogonal steps in reverse: with the numbers of ProjectXYZ, (130, 80) at
        // depth 10 gives 30 - 10 + 100 = 120 and -20 + 10 + 100 = 90.
        x = RndToInt((x - OX_) * inv - z * DX_) + XCenter;
        y = RndToInt((y - OY_) * inv + z * DY_) + YCenter;
        return;
    }
    if (!is3D_) return;
    // Two equations in x and y, solved by determinants once the share of z is taken off. The
    // determinant vanishes when the plane is seen edge-on, as at rotation 90 without tilt, and x
    // and y are then left unchanged. PF_ takes no part here.
    const double det = m11_ * m22_ - m12_ * m21_;
    if (std::abs(det) < 1e-9) return;
    const int rz = z - ZCenter;
    const double u = (x - OX_) * inv - rz * c1_;
    const double v = (y - OY_) * inv - rz * c2_;
    x = RndToInt((u * m22_ - v * m12_) / det) + XCenter;
    y = RndToInt((v * m11_ - u * m21_) / det) + YCenter;
}

// Corners may come in either order. The new box is cut with the one on top, so an inner clip
// cannot reach outside an outer one: 80 to 150 inside 0 to 100 becomes 80 to 100. Boxes that do
// not meet leave a low end above its high end, which no point can satisfy. Each push needs its own
// PopWorldClip.
void TCanvas3D::PushWorldClip(const TRect& rect, int z0, int z1)
{
    TWorldBox box{static_cast<float>(std::min(rect.Left, rect.Right)), static_cast<float>(std::min(rect.Top, rect.Bottom)),
                  static_cast<float>(std::min(z0, z1)), static_cast<float>(std::max(rect.Left, rect.Right)),
                  static_cast<float>(std::max(rect.Top, rect.Bottom)), static_cast<float>(std::max(z0, z1))};
    if (!worldClips_.empty()) {
        const TWorldBox& outer = worldClips_.back();
        box = {std::max(box.X0, outer.X0), std::max(box.Y0, outer.Y0), std::max(box.Z0, outer.Z0),
               std::min(box.X1, outer.X1), std::min(box.Y1, outer.Y1), std::min(box.Z1, outer.Z1)};
    }
    worldClips_.push_back(box);
}

void TCanvas3D::PopWorldClip()
{
    if (!worldClips_.empty()) worldClips_.pop_back();
}

// Moves a and b to the ends of the visible part and returns true, or returns false with both
// untouched when nothing is inside.
bool TCanvas3D::ClipSegmentToWorld(TPoint3DFloat& a, TPoint3DFloat& b) const
{
    const TWorldBox* box = WorldClip();
    if (!box) return true;
    // A segment wholly inside skips the arithmetic, so its ends keep their exact values.
    if (box->Contains(a.X, a.Y, a.Z) && box->Contains(b.X, b.Y, b.Z)) return true;
    // Liang-Barsky: the part of a + t (b - a), t in [0, 1], on the inner side of all six planes.
    const float d[3] = {b.X - a.X, b.Y - a.Y, b.Z - a.Z};
    const float from[3] = {a.X, a.Y, a.Z};
    const float lo[3] = {box->X0, box->Y0, box->Z0}, hi[3] = {box->X1, box->Y1, box->Z1};
    float t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
        // The two pairs are the low and high plane of one axis. Negative p means the segment
        // enters there and raises t0; positive p means it leaves and lowers t1. From 0 to 10
        // against a box of 4 to 8, t0 is -4 / -10 = 0.4 and t1 is 8 / 10 = 0.8.
        for (const auto& [p, q] : {std::pair{-d[k], from[k] - lo[k]}, std::pair{d[k], hi[k] - from[k]}}) {
            // Parallel to this plane: there is no crossing to divide for, so the segment is either
            // outside altogether or not limited by it. Lying exactly on the plane counts as
            // inside.
            if (p == 0) {
                if (q < 0) return false;
                continue;
            }
            const float t = q / p;
            if (p < 0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
            if (t0 > t1) return false;
        }
    }
    // Both new ends are measured from the old a, which the next line overwrites.
    const TPoint3DFloat start = a;
    a = {start.X + t0 * d[0], start.Y + t0 * d[1], start.Z + t0 * d[2]};
    b = {start.X + t1 * d[0], start.Y + t1 * d[1], start.Z + t1 * d[2]};
    return true;
}

// Cuts in chart space, then projects. The result is a member buffer that the next call overwrites,
// so it has to be used before then. It may be empty or have fewer than three points. The points
// passed in must not lie in clipIn_, which is refilled from them.
const TPointArray& TCanvas3D::ClippedPolygon(const TPoint3DFloat* points, int count)
{
    clipProjected_.clear();
    if (count <= 0) return clipProjected_;
    clipIn_.assign(points, points + count);
    if (const TWorldBox* box = WorldClip()) {
        // Sutherland-Hodgman against the six planes of the box.
        const auto cut = [this](auto inside, auto crossing) {
            // Walks the edges once per plane, the last corner joining the first. A corner inside
            // is kept, and an edge that changes sides adds its crossing. A square from 0 to 10 cut
            // at X >= 4 loses two corners and gains (4, 0) and (4, 10), so it is still closed and
            // in order.
            clipOut_.clear();
            const std::size_t n = clipIn_.size();
            for (std::size_t i = 0; i < n; ++i) {
                const TPoint3DFloat& p = clipIn_[i];
                const TPoint3DFloat& q = clipIn_[(i + 1) % n];
                const bool pIn = inside(p), qIn = inside(q);
                if (pIn) clipOut_.push_back(p);
                if (pIn != qIn) clipOut_.push_back(crossing(p, q));
            }
            clipIn_.swap(clipOut_);
        };
        const auto along = [](const TPoint3DFloat& p, const TPoint3DFloat& q, float t) {
            return TPoint3DFloat{p.X + t * (q.X - p.X), p.Y + t * (q.Y - p.Y), p.Z + t * (q.Z - p.Z)};
        };
        const auto plane = [&](float TPoint3DFloat::*axis, float limit, bool below) {
            cut([=](const TPoint3DFloat& p) { return below ? p.*axis <= limit : p.*axis >= limit; },
                [=](const TPoint3DFloat& p, const TPoint3DFloat& q) {
                    // Asked for just when the ends lie on different sides, so their coordinates
                    // differ and the divisor is not zero. From 2 to 10 with the limit at 4, t is 2
                    // / 8 = 0.25.
                    return along(p, q, (limit - p.*axis) / (q.*axis - p.*axis));
                });
        };
        plane(&TPoint3DFloat::X, box->X0, false);
        if (!clipIn_.empty()) plane(&TPoint3DFloat::X, box->X1, true);
        if (!clipIn_.empty()) plane(&TPoint3DFloat::Y, box->Y0, false);
        if (!clipIn_.empty()) plane(&TPoint3DFloat::Y, box->Y1, true);
        if (!clipIn_.empty()) plane(&TPoint3DFloat::Z, box->Z0, false);
        if (!clipIn_.empty()) plane(&TPoint3DFloat::Z, box->Z1, true);
    }
    // Rounded here, after the cuts, so that the six passes do not add up rounding errors.
    for (const TPoint3DFloat& p : clipIn_) {
        TPointFloat f{p.X, p.Y};
        ProjectFloat(f, p.Z);
        clipProjected_.push_back({RndToInt(f.X), RndToInt(f.Y)});
    }
    return clipProjected_;
}

// Cuts the ranges in place and returns false when one of them misses the box. Earlier ranges may
// already be shortened by then, so the values are of no use after false.
bool TCanvas3D::ClipBoxToWorld(int& left, int& right, int& top, int& bottom, int& z0, int& z1) const
{
    const TWorldBox* box = WorldClip();
    if (!box) return true;
    // Each pair is cut in the order it came in, so a caller's reversed corners stay reversed.
    const auto cut = [](int& a, int& b, float lo, float hi) {
        const bool reversed = a > b;
        int from = std::min(a, b), to = std::max(a, b);
        // Rounds inwards, so the whole numbers stay within the box: 2.3 to 7.8 allows 3 to 7. A
        // reversed pair of 90 and 10 against 0 to 50 becomes 50 and 10. A range cut down to one
        // value still counts as visible.
        from = std::max(from, static_cast<int>(std::ceil(lo)));
        to = std::min(to, static_cast<int>(std::floor(hi)));
        if (from > to) return false;
        a = reversed ? to : from;
        b = reversed ? from : to;
        return true;
    };
    return cut(left, right, box->X0, box->X1) && cut(top, bottom, box->Y0, box->Y1) && cut(z0, z1, box->Z0, box->Z1);
}

void TCanvas3D::SwitchRotationOff()
{
    // There is room for one saved state. A second call before SwitchRotationOn would save false
    // and lose the real one, which is why nested use goes through BeginNoRotation.
    rotationSaved_ = is3D_;
    is3D_ = false;
}

void TCanvas3D::SwitchRotationOn() { is3D_ = rotationSaved_; }

// Counts nested requests, so the outermost pair alone changes the projection: two begins and two
// ends count 1, 2, 1, 0.
void TCanvas3D::BeginNoRotation()
{
    if (NoRotationCount == 0) SwitchRotationOff();
    ++NoRotationCount;
}

void TCanvas3D::EndNoRotation()
{
    // An end without a begin is ignored; a count below zero would keep the next BeginNoRotation
    // from switching off.
    if (NoRotationCount == 0) return;
    if (--NoRotationCount == 0) SwitchRotationOn();
}

// ---------------------------------------------------------------- base behaviour

TDuvTransform* TCanvas3D::PushTransform(const std::string&, TDuvTransform* transform, void*) { return transform; }

// Nothing to undo, as the base PushTransform hands its argument back and keeps no stack.
void TCanvas3D::PopTransform() {}

void TCanvas3D::ShadeSliceEdges(TEdgeStyle, int, const TPie3DSlice&) {}

bool TCanvas3D::UseDCBrush() { return false; }

std::string TCanvas3D::GetDescription() { return {}; }


bool TCanvas3D::IsSupported() { return true; }

// Both canvases then share one options object. The projection itself is not copied, so this canvas
// still needs SetUpProjection and SetProjection.
void TCanvas3D::AssignSettings(TCanvas3D& other)
{
    SetMonochrome(other.GetMonochrome());
    View3DOptions = other.View3DOptions;
}

// False tells the caller that no pixels were copied.
bool TCanvas3D::CopyBufferTo(QImage&, const TRect&) { return false; }

void TCanvas3D::CubeVariant(int left, int right, int top, int bottom, int z0, int z1, bool darkSides, int roundSize,
                            int)
{
    Cube(left, right, top, bottom, z0, z1, darkSides, roundSize);
}

// Joins the middles of the four sides, halfway between the depths. From (0, 0) to (10, 20) with
// depths 0 and 10, the corners are (5, 0), (10, 10), (5, 20) and (0, 10) at depth 5.
void TCanvas3D::Rhombus(int left, int top, int right, int bottom, int z0, int z1)
{
    const int mx = (left + right) / 2, my = (top + bottom) / 2;
    PolygonWithZ({{mx, top}, {right, my}, {mx, bottom}, {left, my}}, (z0 + z1) / 2);
}

// Like the three helpers after it, goes through MoveTo3D and LineTo3D, so the world clip applies
// and the pen ends at the second point.
void TCanvas3D::HorizLine3D(int x0, int x1, int y, int z)
{
    MoveTo3D(x0, y, z);
    LineTo3D(x1, y, z);
}

void TCanvas3D::VertLine3D(int x, int y0, int y1, int z)
{
    MoveTo3D(x, y0, z);
    LineTo3D(x, y1, z);
}

void TCanvas3D::ZLine3D(int x, int y, int z0, int z1)
{
    MoveTo3D(x, y, z0);
    LineTo3D(x, y, z1);
}

void TCanvas3D::LineWithZ(int x0, int y0, int x1, int y1, int z)
{
    MoveTo3D(x0, y0, z);
    LineTo3D(x1, y1, z);
}

void TCanvas3D::RoundRectWithZ(const TRect& rect, int cornerWidth, int cornerHeight, int z)
{
    // A canvas with full rotation gets square corners. Elsewhere two opposite corners are
    // projected, which is enough while the view keeps the sides level and upright.
    if (SupportsFullRotation()) {
        RectangleAtZ(rect, z);
        return;
    }
    TRect projected;
    ProjectRect(rect, z, projected);
    RoundRectCorners(projected, cornerWidth, cornerHeight, nullptr);
}

void TCanvas3D::MoveTo3D(int x, int y, int z)
{
    // Saved before the projection overwrites x and y. LineTo3D needs the start in chart
    // coordinates to cut the line against the clip box.
    Pen3D = {x, y, z};
    ProjectXYZ(x, y, z);
    MoveTo(x, y);
}

void TCanvas3D::MoveTo3DFloat(float x, float y, float z) { MoveTo3D(RndToInt(x), RndToInt(y), RndToInt(z)); }

// Draws from Pen3D, whose old value is copied into a before the new end replaces it. Mixing in a
// plain MoveTo leaves Pen3D behind, and a clipped line would then start from the wrong place.
void TCanvas3D::LineTo3D(int x, int y, int z)
{
    TPoint3DFloat a{static_cast<float>(Pen3D.X), static_cast<float>(Pen3D.Y), static_cast<float>(Pen3D.Z)};
    TPoint3DFloat b{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    Pen3D = {x, y, z};
    const bool whole = !WorldClip() || (WorldClip()->Contains(a.X, a.Y, a.Z) && WorldClip()->Contains(b.X, b.Y, b.Z));
    if (whole) {
        ProjectXYZ(x, y, z);
        LineTo(x, y);
        return;
    }
    // Done before x and y are projected, and kept in a flag because the pen has to move on even
    // when nothing is shown.
    const bool shown = ClipSegmentToWorld(a, b);
    // The pen ends at the line's own end either way, where the next line starts.
    ProjectXYZ(x, y, z);
    if (shown) {
        TPointFloat from{a.X, a.Y}, to{b.X, b.Y};
        ProjectFloat(from, a.Z);
        ProjectFloat(to, b.Z);
        // The device pen stands at the line's uncut start, so it has to jump to where the line
        // enters the box.
        MoveTo(RndToInt(from.X), RndToInt(from.Y));
        LineTo(RndToInt(to.X), RndToInt(to.Y));
    }
    MoveTo(x, y);
}

void TCanvas3D::LineTo3DFloat(float x, float y, float z) { LineTo3D(RndToInt(x), RndToInt(y), RndToInt(z)); }

void TCanvas3D::Polygon3DFloat(const std::vector<TPoint3DFloat>& points, bool flag)
{
    std::vector<TPoint3D> rounded;
    rounded.reserve(points.size());
    for (const TPoint3DFloat& p : points) rounded.push_back({RndToInt(p.X), RndToInt(p.Y), RndToInt(p.Z)});
    Polygon3DVariant(rounded, flag);
}

void TCanvas3D::Polygon3DVariant(const std::vector<TPoint3D>& points, bool) { Polygon3D(points); }

void TCanvas3D::PolygonWithZ(const TPointArray& points, int z)
{
    if (WorldClip()) {
        // The points are lifted to floats at one depth, in a buffer apart from the ones
        // ClippedPolygon fills. Fewer than three corners left enclose no area, so nothing is
        // drawn.
        clipFlat_.clear();
        for (const TPoint& p : points)
            clipFlat_.push_back({static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(z)});
        const TPointArray& cut = ClippedPolygon(clipFlat_.data(), static_cast<int>(clipFlat_.size()));
        if (cut.size() >= 3) Polygon(cut);
        return;
    }
    TPointArray projected;
    // ProjectPoints takes the highest index, not the count. An empty list gives -1 and an empty
    // result.
    ProjectPoints(points, static_cast<int>(points.size()) - 1, z, projected);
    Polygon(projected);
}

void TCanvas3D::PolygonWithZVariant(const TPointArray& points, int z, bool) { PolygonWithZ(points, z); }

void TCanvas3D::PolylineWithZ(const TPointArray& points, int z)
{
    // A clip can break the line into separate pieces, which one Polyline call could not show, so
    // it is drawn segment by segment. Empty lists must not get here, since the first point is read
    // at once.
    if (WorldClip() && !points.empty()) {
        MoveTo3D(points[0].X, points[0].Y, z);
        for (std::size_t i = 1; i < points.size(); ++i) LineTo3D(points[i].X, points[i].Y, z);
        return;
    }
    TPointArray projected;
    ProjectPoints(points, static_cast<int>(points.size()) - 1, z, projected);
    Polyline(projected);
}

void TCanvas3D::RectangleWithZRounded(const TRect& rect, int z, int) { RectangleAtZ(rect, z); }

void TCanvas3D::DrawPlaneBuffer() { Polygon(TPointArray(PlanePoints, PlanePoints + 4)); }

// The shape is chosen in order: points when high is zero or more, otherwise the rectangle, square
// or rounded, otherwise the ellipse or pie. Brush and pen are left changed for the caller to
// reset.
void TCanvas3D::DrawShadow(TDuvShadow& shadow, const TRect& rect, bool ellipse, int cornerSize,
                           const TPointArray& points, int high, double, double startAngle, double endAngle)
{
    Brush().SetColor(shadow.Color());
    Brush().SetStyle(bsSolid);
    // A pen that draws no outline stays that way; a visible one takes the shadow's colour so that
    // the outline does not stand out.
    if (Pen().Style() != psClear) {
        Pen().SetStyle(psSolid);
        Pen().SetColor(shadow.Color());
    }
    if (high >= 0) {
        // high is the last index, so 3 means four points; the list's own size limits it.
        Polygon(TPointArray(points.begin(), points.begin() + std::min<std::size_t>(high + 1, points.size())));
        return;
    }
    if (!ellipse) {
        if (cornerSize != 0)
            RoundRectCorners(rect, cornerSize, cornerSize, nullptr);
        else
            FillRect(rect);
        return;
    }
    auto shape = [&] {
        // A full turn is drawn as an ellipse, as a pie would add the lines to the centre.
        if (endAngle - startAngle == 360)
            EllipseRect(rect);
        else
            PieAngles(rect, startAngle, endAngle);
    };
    if (!shadow.Smooth()) {
        shape();
        return;
    }
    // Smooth shadows of round shapes fade radially from a darker centre.
    TDuvGradient saved;
    // The brush's gradient is borrowed for the shape and put back afterwards. The pen goes clear
    // so that no hard edge surrounds the fade.
    saved.Assign(GetBrushGradient());
    GetBrushGradient()->SetVisible(true);
    Pen().SetStyle(psClear);
    shape();
    GetBrushGradient()->Assign(&saved);
}

// Paints one projected quadrilateral per pixel, so the picture follows the view's rotation at a
// cost that grows with width times height.
void TCanvas3D::DrawImage3D(const TRect& rect, const QImage& graphic, TCanvas3DPlane plane, double position)
{
    Pen().SetStyle(psClear);
    const QImage bitmap = graphic.convertToFormat(QImage::Format_RGB32);
    const int w = bitmap.width(), h = bitmap.height();
    // Also keeps the cell sizes below from dividing by zero.
    if (w == 0 || h == 0) return;
    const double dy = static_cast<double>(rect.Bottom - rect.Top) / h;
    const double dx = static_cast<double>(rect.Right - rect.Left) / w;
    const int pos = RndToInt(position);
    SetSmoothing(false);
    // The plane decides which coordinate position fixes. On cpX the picture's columns run along
    // the depth, on cpY its rows do, and otherwise it stands upright at one depth.
    auto corner = [&](int a, int y) {
        TPoint p;
        if (plane == cpX)
            Project(pos, y, a, p);
        else if (plane == cpY)
            Project(a, pos, y, p);
        else
            Project(a, y, pos, p);
        return p;
    };
    for (int r = 0; r < h; ++r) {
        const int y0 = r == 0 ? rect.Top : rect.Top + RndToInt(r * dy);
        const int y1 = rect.Top + RndToInt((r + 1) * dy);
        for (int c = 0; c < w; ++c) {
            // Edges come from the column number, not from adding rounded widths, so neighbours
            // share an edge and the last one meets the right side. Three columns over 10 units
            // have edges at 0, 3, 7 and 10.
            const int a0 = rect.Left + RndToInt(c * dx), a1 = rect.Left + RndToInt((c + 1) * dx);
            const QRgb pixel = bitmap.pixel(c, r);
            // TColor has red in its low byte while QRgb has it above green and blue, so 0xFF8000
            // becomes 0x0080FF.
            Brush().SetColor(static_cast<TColor>(qRed(pixel) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16)));
            Polygon({corner(a0, y0), corner(a1, y0), corner(a1, y1), corner(a0, y1)});
        }
    }
    // Switched on whatever it was before the call.
    SetSmoothing(true);
}

// Numbers start at 1 for the callback, which must fill the three points. Colours it leaves alone
// are zero.
void TCanvas3D::Triangles(int count, const TTriangleCallback& callback, int transparency, TDuvBlend* blend)
{
    for (int i = 1; i <= count; ++i) {
        TPoint3D points[3];
        TColor colors[3] = {};
        callback(i, points, colors);
        // The blend needs the triangle's screen bounds before the drawing and mixes after it, one
        // triangle at a time.
        if (blend) {
            TPoint projected[3];
            ProjectTriangle(points, projected);
            blend->SetRectangle(TriangleBounds(projected[0], projected[1], projected[2]));
        }
        Triangle3D(points, colors);
        if (blend) blend->BlendOnto(transparency);
    }
}

// ---------------------------------------------------------------- convenience forms

void TCanvas3D::ArcWithZ(const TRect& box, const TPoint& p1, const TPoint& p2, int z)
{
    TRect b;
    ProjectRect(box, z, b);
    TPoint q1, q2;
    ProjectPointAt(p1, z, q1);
    ProjectPointAt(p2, z, q2);
    Arc(b.Left, b.Top, b.Right, b.Bottom, q1.X, q1.Y, q2.X, q2.Y);
}

void TCanvas3D::ArrowAtZ(bool filled, const TPoint& from, const TPoint& to, int headWidth, int headHeight, int z)
{
    Arrow3D(filled, from, to, headWidth, headHeight, z, z, 50);
}

// The size is scaled here when the canvas does not project text itself and ZoomText allows it:
// size 10 at zoom 150 becomes 15. Without options the font is used as it is.
void TCanvas3D::AssignFontZoomed(TDuvFont& font)
{
    if (!ProjectsText() && View3DOptions && View3DOptions->ZoomText() != ztNo && View3DOptions->ZoomValue() != 100)
        AssignFontSize(font, static_cast<float>(font.GetSizeFloat() * 0.01 * View3DOptions->ZoomValue()));
    else
        AssignFont(font);
}

// The outline of a box seen from outside is the hull of its eight projected corners, whatever the
// view. Corners that fall inside it are dropped.
void TCanvas3D::CubeOutline(const TRect& rect, int z0, int z1, TPointArray& points)
{
    points.clear();
    for (int z : {z0, z1}) {
        TPoint corners[4];
        ProjectRectCorners(rect, z, corners);
        points.insert(points.end(), corners, corners + 4);
    }
    ConvexHull(points);
}

// high is the last index wanted and is held to the list's end; a negative one empties result.
void TCanvas3D::ProjectPoints(const TPointArray& points, int high, int z, TPointArray& result)
{
    high = std::min<int>(high, static_cast<int>(points.size()) - 1);
    result.resize(std::max(high + 1, 0));
    for (int i = 0; i <= high; ++i) ProjectPointAt(points[i], z, result[i]);
}

// Projects two opposite corners, and the result may come out reversed. In a rotated view the other
// two can lie outside it; ProjectedBounds takes all four.
void TCanvas3D::ProjectRect(const TRect& rect, int z, TRect& result)
{
    TPoint a, b;
    Project(rect.Left, rect.Top, z, a);
    Project(rect.Right, rect.Bottom, z, b);
    result = {a.X, a.Y, b.X, b.Y};
}

void TCanvas3D::ProjectRectCorners(const TRect& rect, int z, TPoint corners[4])
{
    Project(rect.Left, rect.Top, z, corners[0]);
    Project(rect.Right, rect.Top, z, corners[1]);
    Project(rect.Right, rect.Bottom, z, corners[2]);
    Project(rect.Left, rect.Bottom, z, corners[3]);
}

void TCanvas3D::ProjectedBounds(const TRect& rect, int z, TRect& result)
{
    TPoint corners[4];
    ProjectRectCorners(rect, z, corners);
    result = PolygonBounds(corners, 4);
}

void TCanvas3D::ProjectTriangle(const TPoint3D points[3], TPoint result[3])
{
    for (int i = 0; i < 3; ++i) ProjectPoint3D(points[i], result[i]);
}

void TCanvas3D::ProjectFloatPoints(const TPointFloatArray& points, int high, float z, TPointFloatArray& result)
{
    high = std::min<int>(high, static_cast<int>(points.size()) - 1);
    result.assign(points.begin(), points.begin() + std::max(high + 1, 0));
    for (TPointFloat& p : result) ProjectFloat(p, z);
}

void TCanvas3D::PolygonWithZFloat(const TPointFloatArray& points, int high, float z)
{
    TPointFloatArray projected;
    ProjectFloatPoints(points, high, z, projected);
    PolygonFloat(projected);
}

void TCanvas3D::PolylineWithZFloat(const TPointFloatArray& points, int high, float z)
{
    TPointFloatArray projected;
    ProjectFloatPoints(points, high, z, projected);
    PolylineFloat(projected);
}

// Angle 0 is on the right and angles run upwards, or downwards when asked. In a rect from (0, 0)
// to (100, 50), 90 degrees gives (50, 0), or (50, 50) downwards. A z of 0 skips the projection, so
// the point stays in the rect's own coordinates.
TPointFloat TCanvas3D::PointOnEllipse(const TRect& rect, int z, double angle, bool downwards)
{
    const double cx = (rect.Left + rect.Right) / 2, cy = (rect.Top + rect.Bottom) / 2;
    const double rx = (rect.Right - rect.Left) / 2.0, ry = (rect.Bottom - rect.Top) / 2.0;
    const double s = std::sin(angle * kRadiansPerDegree) * ry;
    TPointFloat p{static_cast<float>(cx + std::cos(angle * kRadiansPerDegree) * rx), static_cast<float>(downwards ? cy + s : cy - s)};
    if (z != 0) ProjectFloat(p, static_cast<float>(z));
    return p;
}

// The arrow is shaped flat between its ends and its corners are projected afterwards, so the head
// is foreshortened along with the body.
void TCanvas3D::CalcArrowPoints3D(const TPoint& from, const TPoint& to, TPointArray& points, int z, int headLength,
                                  int headWidth, double bodyPercent)
{
    CalcArrowPoints(from, to, points, headWidth, headLength, static_cast<float>(bodyPercent));
    for (TPoint& p : points) ProjectXYZ(p.X, p.Y, z);
}

// ---------------------------------------------------------------- free routines

bool ConvexHull(TPointArray& points)
{
    // Three points are taken as their own hull, in the order given. Fewer return false and stay
    // unchanged.
    if (points.size() == 3) return true;
    if (points.size() < 3) return false;
    std::size_t pivotAt = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const TPoint& p = points[i];
        const TPoint& best = points[pivotAt];
        // The pivot is the topmost point, the rightmost among equals, and so is sure to be on the
        // hull.
        if (p.Y < best.Y || (p.Y == best.Y && p.X > best.X)) pivotAt = i;
    }
    const TPoint pivot = points[pivotAt];
    points[pivotAt] = points.back();
    points.pop_back();
    // The cosine of the direction seen from the pivot. No point lies above the pivot, so
    // directions span half a turn and the cosine alone puts them in order, from right (-1) to left
    // (1). A copy of the pivot has no direction and gets 0 instead of a division by zero.
    auto key = [&pivot](const TPoint& p) {
        const double dx = pivot.X - p.X, dy = pivot.Y - p.Y;
        const double d = std::sqrt(dx * dx + dy * dy);
        return d == 0 ? 0.0f : static_cast<float>(dx / d);
    };
    std::stable_sort(points.begin(), points.end(), [&](const TPoint& a, const TPoint& b) { return key(a) < key(b); });
    auto turnsRight = [](const TPoint& prev, const TPoint& p, const TPoint& next) {
        return static_cast<long long>(prev.X - p.X) * (next.Y - p.Y) - static_cast<long long>(next.X - p.X) * (prev.Y - p.Y) < 0;
    };
    for (std::size_t i = 1; i < points.size();) {
        const TPoint& next = i + 1 == points.size() ? pivot : points[i + 1];
        if (turnsRight(points[i - 1], points[i], next)) {
            ++i;
        } else {
            // A point that does not turn the right way lies inside the hull or on a straight edge,
            // as (5, 10) between (10, 10) and (0, 10). Its removal can spoil the turn at the point
            // before it, so the walk steps back one, but not past the first point.
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
            i = std::max<std::size_t>(i - 1, 1);
        }
    }
    // The pivot was taken out for the sort and closes the hull as its last point.
    points.push_back(pivot);
    return true;
}

// The sign of the cross product gives the winding. With y growing downwards, (0, 0), (10, 0), (10,
// 10) run clockwise on screen, give -100 and count as back. Points on one line give 0 and count as
// front. The products are in long long because two differences of 50000 already exceed an int.
bool IsBackFace(const TPoint& p0, const TPoint& p1, const TPoint& p2)
{
    return static_cast<long long>(p0.X - p1.X) * (p2.Y - p1.Y) - static_cast<long long>(p2.X - p1.X) * (p0.Y - p1.Y) < 0;
}

bool IsBackFaceTriangle(const TPoint points[3]) { return IsBackFace(points[0], points[1], points[2]); }

bool IsBackFaceFloat(const TPointFloat& p0, const TPointFloat& p1, const TPointFloat& p2)
{
    const long double v = static_cast<long double>(p0.X - p1.X) * (p2.Y - p1.Y) -
                          static_cast<long double>(p2.X - p1.X) * (p0.Y - p1.Y);
    return v < 0;
}

// The last point repeats the first, up to float rounding, so count points make count - 1 sides.
// The walk starts at the bottom and goes right: 5 points in a box from (0, 0) to (100, 50) are
// (50, 50), (100, 25), (50, 0), (0, 25) and (50, 50). The minimum of 3 also keeps count - 1 from
// being zero.
TPointFloatArray EllipsePoints(int x1, int y1, int x2, int y2, int count)
{
    count = std::max(count, 3);
    const double cx = (x1 + x2) * 0.5, cy = (y1 + y2) * 0.5;
    const double rx = (x2 - x1) * 0.5, ry = (y2 - y1) * 0.5;
    const float step = static_cast<float>((360.0 / (count - 1)) * 2 * std::numbers::pi / 360);
    TPointFloatArray points(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        points[i] = {static_cast<float>(std::sin(i * step) * rx + cx), static_cast<float>(std::cos(i * step) * ry + cy)};
    return points;
}

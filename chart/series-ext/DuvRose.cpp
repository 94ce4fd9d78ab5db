#include "chart/series-ext/DuvRose.h"

#include <algorithm>
#include <cmath>

#include "chart/editor/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvTypes.h"

// ================================================================= rose

TRoseSeries::TRoseSeries(TComponent* owner) : TPolarSeries(owner) { Brush().SetStyle(bsSolid); }

bool TRoseSeries::SameFamily(const TCustomChartSeries* other) const
{
    return other->Active() && (other->ClassType().InheritsFrom(ClassType()) || ClassType().InheritsFrom(other->ClassType()));
}

bool TRoseSeries::IsFirstOfFamily() const
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return true;
    for (int i = 0; i < chart->CountSeries(); ++i)
        if (SameFamily(chart->GetSeries(i))) return chart->GetSeries(i) == this;
    return true;
}

void TRoseSeries::SetMultiRose(TMultiRose value)
{
    if (multiRose_ == value) return;
    multiRose_ = value;
    if (TCustomAxisPanel* chart = ParentChart()) {
        for (int i = 0; i < chart->CountSeries(); ++i)
            if (auto* rose = dynamic_cast<TRoseSeries*>(chart->GetSeries(i))) rose->multiRose_ = value;
    }
    RequestRepaint();
}

double TRoseSeries::StackedRadius(int a, int v, bool includeSelf) const
{
    TCustomAxisPanel* chart = ParentChart();
    if (multiRose_ != mrStacked || !chart) return GetYValue(v);
    double sum = 0;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        TCustomChartSeries* other = chart->GetSeries(i);
        if (other == this) {
            if (includeSelf) sum += GetYValue(v);
            break;
        }
        if (!SameFamily(other)) continue;
        auto* series = dynamic_cast<TChartSeries*>(other);
        // A companion with fewer points has no wedge here; the value index may pass the angle
        // index on the closing wedge, so both must lie within its points.
        if (!series || series->PointCount() <= std::max(a, v)) continue;
        sum += series->GetYValue(v);
    }
    return sum;
}

TPoint TRoseSeries::RadiusToScreen(double radius, int angleIndex) const
{
    const double angle = GetAngleValue(angleIndex);
    return {AxisPolarToScreen(XRadius, AngleAxis(), radius, angle).X,
            AxisPolarToScreen(YRadius, RadiusAxis(), radius, angle).Y};
}

int TRoseSeries::NextAngleIndex(int index) const
{
    if (index + 1 < PointCount()) return index + 1;
    return FirstVisibleIndex >= 0 ? FirstVisibleIndex : 0;
}

bool TRoseSeries::CalcWedge(int index, std::array<TPoint, 4>& corners)
{
    if (PointCount() < 2 || index < 0 || index >= PointCount()) return false;
    const int next = NextAngleIndex(index);
    const double outer = StackedRadius(index, index, true);
    corners[1] = RadiusToScreen(outer, index);
    corners[2] = RadiusToScreen(outer, next);
    if (multiRose_ == mrNone || IsFirstOfFamily()) {
        corners[0] = corners[3] = Centre();
    } else {
        const double base = StackedRadius(index, index, false);
        corners[0] = RadiusToScreen(base, index);
        corners[3] = RadiusToScreen(base, next);
    }
    return true;
}

int TRoseSeries::GetPointScreenX(int index) { return RadiusToScreen(StackedRadius(index, index, true), index).X; }

int TRoseSeries::GetPointScreenY(int index) { return RadiusToScreen(StackedRadius(index, index, true), index).Y; }

void TRoseSeries::DrawPoint(int index)
{
    if (!ShowsPoint(index)) return;
    if (!CalcWedge(index, wedge_)) return;
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignPen(Pen());
    canvas.AssignBrushBack(Brush(), DrawColor(index));
    const TPointArray polygon(wedge_.begin(), wedge_.end());
    TDuvBlend* blend = nullptr;
    if (Transparency() > 0 && !canvas.NativeBlending) {
        TRect r{Centre().X, Centre().Y, Centre().X, Centre().Y};
        for (const TPoint& p : wedge_) {
            r.Left = std::min(r.Left, p.X);
            r.Top = std::min(r.Top, p.Y);
            r.Right = std::max(r.Right, p.X);
            r.Bottom = std::max(r.Bottom, p.Y);
        }
        if (chart->View3D()) canvas.ProjectRect(r, StartZ, r);
        blend = canvas.BeginBlending(r, Transparency());
    }
    canvas.PolygonWithZ(polygon, StartZ);
    if (blend) canvas.EndBlending(blend);
}

int TRoseSeries::PointAtScreen(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || FirstVisibleIndex < 0) return -1;
    if (chart->View3D()) chart->Canvas().Unproject(x, y, StartZ);
    std::array<TPoint, 4> corners;
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
        if (!CalcWedge(i, corners)) return -1;
        if (PointInPolygon({x, y}, TPointArray(corners.begin(), corners.end()))) return i;
    }
    return -1;
}

double TRoseSeries::SumOverFamily(double (TRoseSeries::*value)())
{
    TCustomAxisPanel* chart = ParentChart();
    double sum = 0;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        auto* rose = dynamic_cast<TRoseSeries*>(chart->GetSeries(i));
        if (rose && SameFamily(rose)) sum += (rose->*value)();
    }
    return sum;
}

namespace {
// The inherited maxima, reachable through a member pointer without calling back the override.
struct TRoseMaxima : TRoseSeries {
    double OwnMaxX() { return TPolarSeries::MaxXValue(); }
    double OwnMaxY() { return TPolarSeries::MaxYValue(); }
};
}  // namespace

double TRoseSeries::MaxXValue()
{
    if (multiRose_ != mrStacked || !ParentChart()) return TPolarSeries::MaxXValue();
    return SumOverFamily(static_cast<double (TRoseSeries::*)()>(&TRoseMaxima::OwnMaxX));
}

double TRoseSeries::MaxYValue()
{
    if (multiRose_ != mrStacked || !ParentChart()) return TPolarSeries::MaxYValue();
    return SumOverFamily(static_cast<double (TRoseSeries::*)()>(&TRoseMaxima::OwnMaxY));
}

void TRoseSeries::DeclareProperties(TPropertyDeclarer<TRoseSeries>& p)
{
    p.Enum("MultiRose", &TRoseSeries::MultiRose, &TRoseSeries::SetMultiRose).Default(mrNone);
}

// ================================================================= flat polar base

void TCustom2DPolarSeries::SetGalleryView3D(bool)
{
    TCustomPolarSeries::SetGalleryView3D(false);
    if (TCustomAxisPanel* chart = ParentChart()) chart->SetView3D(false);
}

void TCustom2DPolarSeries::SetGalleryLook()
{
    TCustomPolarSeries::SetGalleryLook();
    CircleLabelsFont()->SetSize(6);
    Pointer().SetHorizSize(2);
    Pointer().SetVertSize(2);
}

// ================================================================= wind rose

std::string CompassLabel(double degrees)
{
    static const char* const named[] = {"N",   "NNNW", "NNW", "NW",  "NWW", "NWWW", "W",   "SWWW",
                                        "SWW", "SW",   "SSW", "SSSW", "S",  "SSSE", "SSE", "SE",
                                        "SEE", "SEEE", "E",   "NEEE", "NEE", "NE",  "NNE", "NNNE"};
    if (!std::isfinite(degrees)) return {};
    const double whole = std::round(degrees);
    if (whole >= 0 && whole <= 360 && std::fmod(whole, 15) == 0) {
        const int step = static_cast<int>(whole) / 15;
        return named[step % 24];
    }
    struct THalfWay {
        double Angle;
        const char* Text;
    };
    static const THalfWay halfWays[] = {{22.5, "NNW"},  {67.5, "WNW"},  {112.5, "WSW"}, {157.5, "SSW"},
                                        {202.5, "SSE"}, {247.5, "ESE"}, {292.5, "ENE"}, {337.5, "NNE"}};
    for (const THalfWay& h : halfWays)
        if (degrees == h.Angle) return h.Text;
    return {};
}

TWindRoseSeries::TWindRoseSeries(TComponent* owner) : TCustom2DPolarSeries(owner)
{
    SetCircleLabels(true);
    SetRotationAngle(90);
}

void TWindRoseSeries::Assign(const TPersistent* source)
{
    TCustom2DPolarSeries::Assign(source);
    if (auto* other = dynamic_cast<const TWindRoseSeries*>(source)) {
        mirrorAngles_ = other->mirrorAngles_;
        mirrorLabels_ = other->mirrorLabels_;
    }
}

double TWindRoseSeries::GetXValue(int index) const
{
    const double x = TCustom2DPolarSeries::GetXValue(index);
    return mirrorAngles_ ? 360 - x : x;
}

void TWindRoseSeries::CalcPixels(int first, int last, TPoint* out)
{
    if (!mirrorAngles_) {
        TCustom2DPolarSeries::CalcPixels(first, last, out);
        return;
    }
    for (int i = first; i <= last; ++i) *out++ = {GetPointScreenX(i), GetPointScreenY(i)};
}

std::string TWindRoseSeries::AngleLabelText(int, double angle) { return CompassLabel(mirrorLabels_ ? 360 - angle : angle); }

void TWindRoseSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustom2DPolarSeries::ListSubGalleryStyles(callback);
    callback(DuvMsgSubMirrored);
}

void TWindRoseSeries::ApplySubGalleryStyle(int index)
{
    int inherited = 0;
    TCustom2DPolarSeries::ListSubGalleryStyles([&](const std::string&) { ++inherited; });
    // The entry after the polar styles is the one the list offers as "Mirrored".
    if (index == inherited)
        SetMirrorAngles(true);
    else
        TCustom2DPolarSeries::ApplySubGalleryStyle(index);
}

void TWindRoseSeries::SetGalleryLook()
{
    TCustom2DPolarSeries::SetGalleryLook();
    SetAngleIncrement(45);
}

void TWindRoseSeries::DeclareProperties(TPropertyDeclarer<TWindRoseSeries>& p)
{
    using S = TWindRoseSeries;
    DeclarePolarProperties(p, 0);
    p.Integer("RotationAngle", &S::RotationAngle, &S::SetRotationAngle).Default(90);
    p.Boolean("MirrorAngles", &S::MirrorAngles, &S::SetMirrorAngles).Default(false);
    p.Boolean("MirrorLabels", &S::MirrorLabels, &S::SetMirrorLabels).Default(false);
}

// ================================================================= start-up

namespace {
int duvRoseStarted = 0;
}  // namespace

void DuvRoseInitialization()
{
    if (duvRoseStarted++ != 0) return;
    for (const TClassInfo* cls : {&TRoseSeries::StaticClass(), &TWindRoseSeries::StaticClass()})
        RegisterClassForStreaming(*cls);
    RegisterSeriesType(&TWindRoseSeries::StaticClass(), &DuvMsgGalleryWindRose, &DuvMsgGalleryOther, 1);
    RegisterSeriesType(&TRoseSeries::StaticClass(), &DuvMsgGalleryRose, &DuvMsgGalleryOther, 1);
}

void DuvRoseFinalization()
{
    if (--duvRoseStarted != 0) return;
    UnregisterSeriesClasses({&TWindRoseSeries::StaticClass(), &TRoseSeries::StaticClass()});
}

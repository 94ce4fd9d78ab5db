#include "chart/series-ext/DuvTreeMapSeries.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/series-ext/DuvSurfaPalette.h"

namespace {

long long TruncatedLength(double fraction, long long size)
{
    const double length = std::trunc(fraction * static_cast<double>(size));
    if (!std::isfinite(length)) return 0;
    return static_cast<long long>(std::clamp(length, -static_cast<double>(kOrgCoordinateLimit), static_cast<double>(kOrgCoordinateLimit)));
}

}  // namespace

void TileTreeMap(const TTreeMapTilingInput& in, std::vector<TRect>& rects)
{
    rects.assign(static_cast<std::size_t>(std::max(in.Count, 0)), TRect{});
    if (!in.Index || in.Count <= 0) return;
    const TOrgChildrenIndex& index = *in.Index;
    auto shown = [&in](int item) { return item < in.Count && (!in.Visible || in.Visible[item]); };
    // Groups level after level: the superior whose shown children form the group, and its level.
    struct TGroup {
        int Superior, Level;
    };
    std::vector<TGroup> groups{{-1, 0}};
    for (std::size_t head = 0; head < groups.size(); ++head) {
        const TGroup group = groups[head];
        const std::span<const int> children = index.Children(group.Superior);
        double total = 0;
        for (const int c : children)
            if (shown(c)) total += in.Values[c];
        long long left, top, right, bottom, h = 0, v = 0;
        if (group.Superior < 0) {
            left = in.Frame.Left, top = in.Frame.Top, right = in.Frame.Right, bottom = in.Frame.Bottom;
        } else {
            const TRect& p = rects[static_cast<std::size_t>(group.Superior)];
            h = in.Horizontal;
            v = in.Vertical;
            const int caption = in.CaptionHeights ? in.CaptionHeights[group.Superior] : in.DefaultCaptionHeight;
            // A font height in points is negative: the top moves down past the superior's caption.
            left = p.Left + h, top = p.Top + v - caption, right = p.Right, bottom = p.Bottom;
        }
        const bool stacked = (group.Level % 2 == 0) == (in.MapStyle == tmSlice);
        const long long size = stacked ? bottom - top : right - left;
        long long d = 0;
        for (const int c : children) {
            if (!shown(c)) continue;
            const double fraction = total > 0 ? in.Values[c] / total : 0;
            const long long length = TruncatedLength(fraction, size);
            TRect& r = rects[static_cast<std::size_t>(c)];
            if (stacked) {
                const long long t = top + d + v;
                const long long b = t + length - 2 * v;
                d = b - top;
                r = {OrgCoordinate(left + h), OrgCoordinate(t), OrgCoordinate(right - h), OrgCoordinate(std::max(b, t))};
            } else {
                const long long l = left + d + h;
                const long long rr = l + length - 2 * h;
                d = rr - left;
                r = {OrgCoordinate(l), OrgCoordinate(top + v), OrgCoordinate(std::max(rr, l)), OrgCoordinate(bottom - v)};
            }
            if (r.Right < r.Left) r.Right = r.Left;
            if (r.Bottom < r.Top) r.Bottom = r.Top;
            if (!index.Children(c).empty()) groups.push_back({c, group.Level + 1});
        }
    }
}

// ---------------------------------------------------------------- series

TTreeMapSeries::TTreeMapSeries(TComponent* owner)
    : TCustomOrgSeries(owner), palette_(std::make_unique<TSeriesColorPalette>(this))
{
    palette_->SetPaletteSteps(10);
    Spacing()->InitSpacing(5, 5);
    Format()->SetDefaultTextAlignment(taLeftJustify);
    Format()->SetShapeStyle(fosRoundRectangle);
    Format()->SetRoundSize(6);
}

TTreeMapSeries::~TTreeMapSeries() = default;

void TTreeMapSeries::DeclareProperties(TPropertyDeclarer<TTreeMapSeries>& p)
{
    using S = TTreeMapSeries;
    p.Enum("ColorStyle", &S::ColorStyle, &S::SetColorStyle).Default(csByLevel);
    p.Enum("MapStyle", &S::MapStyle, &S::SetMapStyle).Default(tmSlice);
    p.Object("Palette", &S::Palette, &S::SetPalette);
    p.Integer("PaletteSteps", &S::PaletteSteps, &S::SetPaletteSteps).Default(10);
}

void TTreeMapSeries::SetColorStyle(TTreeMapColorStyle value)
{
    if (colorStyle_ == value) return;
    colorStyle_ = value;
    RequestRepaint();
}

void TTreeMapSeries::SetMapStyle(TTreeMapTiling value)
{
    if (mapStyle_ == value) return;
    mapStyle_ = value;
    RequestRepaint();
}

void TTreeMapSeries::SetPalette(const TSeriesColorPalette* value)
{
    if (value) palette_->Assign(value);
}

int TTreeMapSeries::PaletteSteps() const { return palette_->GetPaletteSteps(); }

void TTreeMapSeries::SetPaletteSteps(int value) { palette_->SetPaletteSteps(value); }

int TTreeMapSeries::AddTreeMapItem(const std::string& text, int superior, double value, TColor color)
{
    return AddPointXY(superior, value, text, color);
}

void TTreeMapSeries::CalcRects()
{
    TCustomAxisPanel* chart = ParentChart();
    const int count = ItemsInUse();
    TTreeMapTilingInput in;
    in.Index = &ChildrenIndex();
    in.Values = YValues()->Values();
    in.Count = count;
    in.DefaultCaptionHeight = Format()->Font()->Height();
    in.Frame = chart ? chart->ChartRect : TRect{};
    in.Horizontal = Spacing()->Horizontal();
    in.Vertical = Spacing()->Vertical();
    in.MapStyle = mapStyle_;
    // Items with formats of their own, or a hidden series format, need a look at every item.
    std::vector<char> visible;
    std::vector<int> captions;
    if (ownFormats_ > 0 || !Format()->Visible()) {
        visible.resize(static_cast<std::size_t>(count));
        captions.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const TOrgShape* shape = ItemShape(i);
            visible[static_cast<std::size_t>(i)] = shape->Visible();
            captions[static_cast<std::size_t>(i)] = shape->Font()->Height();
        }
        in.Visible = visible.data();
        in.CaptionHeights = captions.data();
    }
    TileTreeMap(in, rects_);
    rects_.resize(static_cast<std::size_t>(PointCount()));
    for (int i = 0; i < count; ++i) {
        TOrgItem& item = *Item(i);
        item.Bounds = rects_[static_cast<std::size_t>(i)];
        if (TOrgShape* own = item.PeekFormat()) own->Bounds = item.Bounds;
    }
}

TColor TTreeMapSeries::GetPointColor(int index) const
{
    const TColor stored = StoredPointColor(index);
    if (stored != clDefault) return stored;
    if (ColorEachPoint()) return TCustomOrgSeries::GetPointColor(index);
    if (index < 0 || index >= PointCount()) return GetSeriesColor();
    const double value = colorStyle_ == csByValue ? YValues()->GetValueAt(index)
                                                  : const_cast<TTreeMapSeries*>(this)->ItemLevel(index);
    return palette_->ValueColor(value);
}

void TTreeMapSeries::PrepareToDraw()
{
    if (colorStyle_ == csByValue)
        palette_->SetValueRange(GetSeriesColor(), YValues()->GetMinimum(), YValues()->GetMaximum());
    else
        palette_->SetValueRange(GetSeriesColor(), 0, LevelCount() - 1);
    TCustomOrgSeries::PrepareToDraw();
}

void TTreeMapSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    MeasureItems();
    CalcRects();
    // A group is drawn whole before the groups inside its items, depth first.
    VisitShownGroups([this](int, const std::vector<int>& items) {
        for (const int i : items) {
            const TRect& r = rects_[static_cast<std::size_t>(i)];
            const TColor color = GetPointColor(i);
            if (color != clNone) DrawItemShape(i, *ItemShape(i), r, color);
            DrawHoverFrame(i, r);
        }
    });
}

int TTreeMapSeries::PointAtScreen(int x, int y)
{
    for (int i = static_cast<int>(rects_.size()) - 1; i >= 0; --i) {
        const TRect& r = rects_[static_cast<std::size_t>(i)];
        // An empty rectangle shows nothing to hit.
        if (r.Right > r.Left && r.Bottom > r.Top && PointInRect(r, x, y)) return i;
    }
    return -1;
}

void TTreeMapSeries::AddRandomSamples(int count, bool)
{
    for (int k = 0; k < count; ++k) {
        const int n = PointCount();
        const int superior = n == 0 ? -1 : RandomInt(n);
        const std::string text = n < 26 ? std::string(1, static_cast<char>('A' + n)) : std::to_string(n);
        int value;
        do value = RandomInt(200);
        while (value < 50 || value > 150);
        AddTreeMapItem(text, superior, value);
    }
}

bool TTreeMapSeries::AcceptsSourceSeries(const TChartSeries* source) const
{
    return source != this && dynamic_cast<const TTreeMapSeries*>(source) != nullptr;
}

// ---------------------------------------------------------------- start-up

namespace {
int treeMapStarted = 0;
}  // namespace

void DuvTreeMapSeriesInitialization()
{
    if (treeMapStarted++ != 0) return;
    RegisterClassForStreaming(TTreeMapSeries::StaticClass());
    RegisterSeriesType(&TTreeMapSeries::StaticClass(), &DuvMsgGalleryTreeMap, &DuvMsgGalleryExtended, 1);
}

void DuvTreeMapSeriesFinalization()
{
    if (--treeMapStarted != 0) return;
    UnregisterSeriesClasses({&TTreeMapSeries::StaticClass()});
}

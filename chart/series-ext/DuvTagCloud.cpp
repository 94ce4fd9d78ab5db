/*
 * Shows the labels of its points as words packed into rows inside the chart rectangle, sized by
 * their Y values and coloured as points of a palette series. Each DrawAllPoints works out sizes_,
 * lets LayOutWords measure the words and fill rects_ and rows_, then draws from them in a second
 * pass. The screen position and hit-test methods read rects_, so they answer for the last drawing
 * and know nothing before the first. Start-up sets the shared end colour before it registers the
 * class, and new series copy that colour.
 */
#include "chart/series-ext/DuvTagCloud.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series-ext/DuvOrgSeries.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

namespace {

// The palette charts start with ("Opera"); its third colour ends a tag cloud's colour range.
constexpr int kChartStartPalette = 13;
// Holds until start-up replaces it with the palette's colour.
TColor tagCloudEndColor = 0x144CF1;

// Going through QString upper-cases letters outside ASCII too, which a byte-wise conversion of
// UTF-8 would miss.
std::string UpperText(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

}  // namespace

TColor TagCloudEndColor() { return tagCloudEndColor; }

TTagCloudSeries::TTagCloudSeries(TComponent* owner)
    : TCustom3DPaletteSeries(owner), font_(std::make_unique<TDuvFont>([this](TObject*) { RequestRepaint(); }))
{
    // This is the size of the word with the highest value; FontSizeOf scales the others down from
    // it.
    font_->SetSize(32);
    Brush().SetStyle(bsClear);
    Pen().InitVisible(false);
    SetEndColor(tagCloudEndColor);
}

TTagCloudSeries::~TTagCloudSeries() = default;

void TTagCloudSeries::DeclareProperties(TPropertyDeclarer<TTagCloudSeries>& p)
{
    using S = TTagCloudSeries;
    // The default is read through a function because start-up can change the colour; a constant
    // would fix the earlier one.
    p.Color("EndColor", &S::EndColor, &S::SetEndColor).DefaultFrom([](const S&) { return tagCloudEndColor; });
    p.String("Filter", &S::Filter, &S::SetFilter).Default(std::string());
    p.Object("Font", &S::Font, &S::SetFont);
    p.Object("Gradient", &S::Gradient, &S::SetGradient);
    p.Integer("TagSeparation", &S::TagSeparation, &S::SetTagSeparation).Default(5);
    p.Event("OnDrawTag", &S::OnDrawTag);
    p.Object("Brush", [](const S& s) { return &s.Brush(); }, &S::SetBrush);
    p.Object("Pen", [](const S& s) { return &s.Pen(); }, &S::SetPen);
}

void TTagCloudSeries::SetFont(const TDuvFont* value)
{
    if (value) font_->Assign(value);
}

void TTagCloudSeries::SetFilter(const std::string& value) { ChangeString(filter_, value); }

// X and Z stay 0, as a word's place comes from the layout and not from the axes.
int TTagCloudSeries::AddTag(const std::string& text, double value) { return AddPointXYZ(0, value, 0, text, clDefault); }

void TTagCloudSeries::SortTags(int by, TChartListOrder order)
{
    // Words are laid out in point order, so sorting the points rearranges the cloud. Any other
    // value of by changes nothing and asks for no repaint.
    if (by == 0) {
        SortPointsByLabel(static_cast<int>(order));
    } else if (by == 1) {
        YValues()->SetOrder(order);
        YValues()->SortOwnerPoints();
    } else {
        return;
    }
    RequestRepaint();
}

int TTagCloudSeries::FontSizeOf(int index)
{
    const int size = font_->Size();
    const double maxY = YValues()->GetMaximum(), minY = YValues()->GetMinimum();
    // The size falls in a straight line from the full size at the highest value to a quarter of it
    // at the lowest. With size 32 and values from 0 to 10, a value of 5 loses 32 * 5 * 0.75 / 10 =
    // 12 and gets 20, and a value of 0 gets 8. When all values are equal, above is 0 and the
    // division by a zero range is skipped.
    const double above = maxY - YValues()->GetValueAt(index);
    long long result = size;
    if (above > 0) result -= OrgPixel(size * above * 0.75 / (maxY - minY));
    // The upper bound is raised to at least 1, since std::clamp needs its bounds in order; a font
    // size of 0 gives 1.
    return static_cast<int>(std::clamp(result, 1LL, static_cast<long long>(std::max(size, 1))));
}

bool TTagCloudSeries::PassesFilter(int index) const
{
    if (filter_.empty()) return true;
    return UpperText(Labels().GetLabelText(index)).find(UpperText(filter_)) != std::string::npos;
}

void TTagCloudSeries::ApplyWordFont(int index, int size)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    canvas.AssignFontSize(*font_, static_cast<float>(size));
    // The handler may change the font, so it has to run before the word is measured. It runs again
    // when the word is drawn, and once more in layout for a word that moved to the next row, so it
    // should set the same font each time.
    if (OnDrawTag) OnDrawTag(this, index);
}

int TTagCloudSeries::GapOf(TCanvas3D& canvas) const
{
    // Measured in the font now on the canvas, so ApplyWordFont must come first. A separation of 5
    // makes a quarter of the width of a "W": 5 pixels when that is 20.
    return OrgPixel(tagSeparation_ * 5.0 * canvas.TextWidth("W") * 0.01);
}

void TTagCloudSeries::LayOutWords(TCanvas3D& canvas, const TRect& rect)
{
    const int count = PointCount();
    // Widths are summed in 64 bits so that long rows can't overflow.
    const long long limit = static_cast<long long>(rect.Right) - rect.Left;
    struct TPlaced {
        int Index, Width, Height, Gap;
    };
    std::vector<TPlaced> row;
    int top = rect.Top;
    int i = 0;
    // Rows are filled greedily: with a limit of 100 and gaps of 5, words of 60 and 30 take 95, and
    // a following 20 would make 120 and opens the next row. The first word of a row is accepted
    // whatever its width, so each round moves i forward and the loop ends.
    while (i < count) {
        row.clear();
        long long width = 0;
        int height = 0;
        for (; i < count; ++i) {
            if (!PassesFilter(i)) continue;
            ApplyWordFont(i, sizes_[static_cast<std::size_t>(i)]);
            const std::string text = Labels().GetLabelText(i);
            const TPlaced word{i, canvas.TextWidth(text), canvas.TextHeight(text), GapOf(canvas)};
            const long long wider = word.Width + (row.empty() ? 0 : word.Gap);
            // A word wider than the rectangle stays alone in its row.
            if (!row.empty() && width + wider > limit) break;
            width += wider;
            height = std::max(height, word.Height);
            row.push_back(word);
        }
        // Only words that fail the filter were left.
        if (row.empty()) break;
        TTagRow placed;
        placed.Top = top;
        placed.Height = height;
        const bool bottomAligned = (canvas.GetTextAlign() & TA_BOTTOM) == TA_BOTTOM;
        long long x = rect.Left;
        for (const TPlaced& word : row) {
            TRect& r = rects_[static_cast<std::size_t>(word.Index)];
            r.Left = OrgPixel(static_cast<double>(x));
            // Words of different height share the bottom edge of their row. In a row at 10 with
            // height 40, a word 24 high spans 26 to 50. When a handler has left the canvas aligned
            // to the bottom, Top stays on the row's bottom edge, as that is where the text is then
            // output.
            r.Bottom = r.Top = top + height;
            if (!bottomAligned) r.Top -= word.Height;
            r.Right = r.Left + word.Width;
            placed.Words.push_back(word.Index);
            x += word.Gap + word.Width;
        }
        rows_.push_back(std::move(placed));
        top += height;
        // i is the first word not yet placed, so the index before it closes the visible range;
        // words the filter left out may lie within that range.
        LastVisibleIndex = i - 1;
        // A row that starts below the rectangle would not be seen. The words left over keep the
        // empty rectangles they were given before the layout.
        if (top > rect.Bottom) break;
    }
}

void TTagCloudSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCustom3DPaletteSeries::DrawAllPoints();
    TCanvas3D& canvas = chart->Canvas();
    const TRect chartRect = chart->ChartRect;
    canvas.AssignPen(Pen());
    if (Pen().Visible() || Gradient()->Visible() || Brush().Style() != bsClear) {
        canvas.AssignBrush(Brush());
        // The series' brush is clear by default, so the canvas's copy is made solid for the
        // gradient; the series' own brush keeps its style.
        if (Gradient()->Visible()) {
            canvas.Brush().SetStyle(bsSolid);
            canvas.ApplyBrush(canvas.Brush());
        }
        canvas.RectangleRect(chartRect);
    }
    TRect area = chartRect;
    const bool clip = chart->ClipPoints();
    if (clip) {
        // Keeps the words off the right and bottom lines of the frame: a pen 4 wide takes 3 pixels
        // from each side.
        if (Pen().Visible()) {
            area.Right -= Pen().Width() / 2 + 1;
            area.Bottom -= Pen().Width() / 2 + 1;
        }
        canvas.ClipToRect(area);
    }
    // The background is done; from here the brush must be clear and the gradient off, or they
    // would fill in behind the words and the hover frames.
    canvas.Brush().SetStyle(bsClear);
    canvas.ApplyBrush(canvas.Brush());
    canvas.SetBackMode(TRANSPARENT);
    canvas.GetBrushGradient()->SetVisible(false);
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending(area, Transparency()) : nullptr;
    // Undoes the blend and then the clipping, the reverse of how they were begun, even when a
    // handler throws.
    const TScopeGuard end([&] {
        if (blend) canvas.EndBlending(blend);
        if (clip) canvas.Unclip();
    });
    const int count = PointCount();
    // Starting from empty rectangles keeps a word that is filtered out or finds no room this time
    // from being hit at its old place.
    rects_.assign(static_cast<std::size_t>(count), TRect{});
    rows_.clear();
    sizes_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) sizes_[static_cast<std::size_t>(i)] = FontSizeOf(i);
    canvas.AssignFont(*font_);
    canvas.SetTextAlign(TA_LEFT | TA_TOP);
    FirstVisibleIndex = 0;
    LastVisibleIndex = -1;
    LayOutWords(canvas, chartRect);
    const bool is3D = chart->View3D();
    for (const TTagRow& row : rows_) {
        for (const int i : row.Words) {
            canvas.AssignFontSize(*font_, static_cast<float>(sizes_[static_cast<std::size_t>(i)]));
            canvas.Font().SetColor(GetPointColor(i));
            canvas.ApplyFont();
            // Called after the font and colour are set, so what the handler changes is what the
            // text is drawn with.
            if (OnDrawTag) OnDrawTag(this, i);
            const TRect& r = rects_[static_cast<std::size_t>(i)];
            const std::string text = Labels().GetLabelText(i);
            if (is3D)
                canvas.TextOut3D(r.Left, r.Top, 0, text, false);
            else
                canvas.TextOut(r.Left, r.Top, text);
            if (ApplyHoverPen(i)) {
                canvas.Brush().SetStyle(bsClear);
                canvas.ApplyBrush(canvas.Brush());
                canvas.RectangleRect(r);
            }
        }
    }
}

int TTagCloudSeries::GetPointScreenX(int index)
{
    // Points may have been added since the last drawing, so the index is checked against the
    // rectangles and not against the point count.
    if (index < 0 || index >= static_cast<int>(rects_.size())) return 0;
    const TRect& r = rects_[static_cast<std::size_t>(index)];
    return (r.Left + r.Right) / 2;
}

int TTagCloudSeries::GetPointScreenY(int index)
{
    if (index < 0 || index >= static_cast<int>(rects_.size())) return 0;
    const TRect& r = rects_[static_cast<std::size_t>(index)];
    return (r.Top + r.Bottom) / 2;
}

int TTagCloudSeries::PointAtScreen(int x, int y)
{
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        const TRect& r = rects_[i];
        // Empty rectangles belong to words that were not laid out, so they are passed over.
        if (r.Right > r.Left && r.Bottom > r.Top && PointInRect(r, x, y)) return static_cast<int>(i);
    }
    return -1;
}

void TTagCloudSeries::PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle)
{
    TCustom3DPaletteSeries::PrepareLegendCanvas(index, backColor, brushStyle);
    // The word brush is clear by default, which would leave the legend symbol unfilled.
    brushStyle = bsSolid;
}

void TTagCloudSeries::SetGalleryView3D(bool value)
{
    TCustom3DPaletteSeries::SetGalleryView3D(value);
    // The chart is made flat whichever value was asked for, so this has to follow the base call
    // that is given that value.
    if (ParentChart()) ParentChart()->SetView3D(false);
}

void TTagCloudSeries::SetParentChart(TCustomAxisPanel* value)
{
    TCustom3DPaletteSeries::SetParentChart(value);
    // Words are flat: a chart that takes a tag cloud becomes flat, unless it is being read.
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || LoadingOrOwnerLoading() || chart->HasState(csLoading | csReading)) return;
    chart->SetView3D(false);
}

void TTagCloudSeries::AddRandomSamples(int count, bool)
{
    // Sample words are descriptions picked at random from the gallery's series types, so a word
    // can come up twice. Without registered types the words stay empty, and RandomInt is not asked
    // for a number below 0.
    const TSampleRanges ranges = SampleValueRanges(count);
    TDuvSeriesTypes& types = GetGalleryTypeList();
    for (int k = 0; k < count; ++k) {
        std::string word;
        if (types.Count() > 0) {
            const TDuvSeriesType* type = types.TypeAt(RandomInt(types.Count()));
            if (type->Description) word = *type->Description;
        }
        std::replace(word.begin(), word.end(), '\r', ' ');
        std::replace(word.begin(), word.end(), '\n', ' ');
        AddTag(word, RandomInt(1000) * ranges.YRange + ranges.StartY);
    }
    SortPointsByLabel(static_cast<int>(loAscending));
}

void TTagCloudSeries::AssignFormat(const TCustomChartSeries* source)
{
    TCustom3DPaletteSeries::AssignFormat(source);
    if (const auto* other = dynamic_cast<const TTagCloudSeries*>(source)) {
        // The filter is not among the copied properties, so this series goes on using its own. A
        // source of another kind passes on only what the base copies.
        AssignPublishedNamed(*this, *other, {"Font", "Gradient", "TagSeparation"});
    }
}

// ---------------------------------------------------------------- start-up

namespace {
int tagCloudStarted = 0;
}  // namespace

void DuvTagCloudInitialization()
{
    // Start-up calls are counted: the first one registers and the last matching finalization
    // unregisters, so the two must be called in pairs.
    if (tagCloudStarted++ != 0) return;
    const std::vector<TColor> palette = TColorPalettes::BuiltInPalette(kChartStartPalette);
    if (palette.size() > 2) tagCloudEndColor = palette[2];
    RegisterClassForStreaming(TTagCloudSeries::StaticClass());
    RegisterSeriesType(&TTagCloudSeries::StaticClass(), &DuvMsgGalleryTagCloud, &DuvMsgGalleryOther, 1);
}

void DuvTagCloudFinalization()
{
    if (--tagCloudStarted != 0) return;
    UnregisterSeriesClasses({&TTagCloudSeries::StaticClass()});
}

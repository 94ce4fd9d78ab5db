/*
 * Joins the axis panel with what makes it a chart: walls, legend, four optional titles and a
 * colour palette. The walls and the legend exist from construction to destruction, while a title
 * comes into being when first asked for or assigned. Streaming, copying and resetting meet in the
 * palette index, which has to be set before a custom colour list means anything. The rest answers
 * questions about the series and axes, ending in a spoken-style description of the chart.
 * ChartInitialization builds the registries and ChartFinalization takes them down again.
 */
#include "chart/engine/Chart.h"

#include <algorithm>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/engine/ChartPublished.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/Random.h"
#include "platform/core/ScopeGuard.h"

namespace {

// The palette a new chart takes when the editor names none.
constexpr int kNewChartPalette = 13;

// Runs body with repainting suppressed, restoring the flag whatever happens.
template <class F>
void WithoutRepaint(TCustomDuvPanel& panel, F body)
{
    // The old value is kept instead of assuming true, so a call made while repainting is already
    // off leaves it off.
    const bool repaint = panel.AutoRepaint;
    panel.AutoRepaint = false;
    const TScopeGuard restore([&] { panel.AutoRepaint = repaint; });
    body();
}

}  // namespace

// ---------------------------------------------------------------- construction

TCustomChart::TCustomChart(TComponent* owner) : TCustomAxisPanel(owner)
{
    // walls_ and legend_ are used without a null check throughout the class, so both have to be
    // made here.
    WithoutRepaint(*this, [this] {
        walls_ = std::make_unique<TChartWalls>(this);
        legend_ = std::make_unique<TChartLegend>(this);
    });
    ScalesNotSaved = true;
    SetColorPaletteIndex(ReadEditorInteger("DefaultPalette", kNewChartPalette));
}

TCustomChart::~TCustomChart()
{
    SavedScales.clear();
    // Repainting goes off before the parts go, since the chart can no longer be drawn once its
    // walls and legend are released.
    AutoRepaint = false;
    subTitle_.reset();
    title_.reset();
    subFoot_.reset();
    foot_.reset();
    walls_.reset();
    legend_.reset();
}

void TChart::DeclareProperties(TPropertyDeclarer<TChart>& p) { DeclarePublished(p); }

// ---------------------------------------------------------------- titles

TChartTitle* TCustomChart::MakeTitle(std::unique_ptr<TChartTitle>& title, bool foot)
{
    // Created on first request and the same object afterwards. Code that only wants to look uses
    // the Peek functions, which can answer null, so that reading a chart does not give it titles.
    if (!title) {
        if (foot) title = std::make_unique<TChartFootTitle>(this);
        else title = std::make_unique<TChartTitle>(this);
    }
    return title.get();
}

TChartTitle* TCustomChart::Title() { return MakeTitle(title_, false); }
TChartTitle* TCustomChart::SubTitle() { return MakeTitle(subTitle_, false); }
TChartTitle* TCustomChart::Foot() { return MakeTitle(foot_, true); }
TChartTitle* TCustomChart::SubFoot() { return MakeTitle(subFoot_, true); }

namespace {
void AssignTitle(TCustomChart& chart, std::unique_ptr<TChartTitle>& title, const TChartTitle* value, bool foot)
{
    // Null removes the title altogether. The chart is invalidated here because no title is left
    // whose Assign could report the change.
    if (!value) {
        title.reset();
        chart.Invalidate();
        return;
    }
    if (!title) {
        if (foot) title = std::make_unique<TChartFootTitle>(&chart);
        else title = std::make_unique<TChartTitle>(&chart);
    }
    title->Assign(value);
}
}  // namespace

void TCustomChart::SetTitle(const TChartTitle* value) { AssignTitle(*this, title_, value, false); }
void TCustomChart::SetSubTitle(const TChartTitle* value) { AssignTitle(*this, subTitle_, value, false); }
void TCustomChart::SetFoot(const TChartTitle* value) { AssignTitle(*this, foot_, value, true); }
void TCustomChart::SetSubFoot(const TChartTitle* value) { AssignTitle(*this, subFoot_, value, true); }

void TCustomChart::SetLegend(const TChartLegend* value) { legend_->Assign(value); }

// ---------------------------------------------------------------- walls

TChartBackWall* TCustomChart::BackWall() const { return walls_->Back(); }
TChartBottomWall* TCustomChart::BottomWall() const { return walls_->Bottom(); }
TChartLeftWall* TCustomChart::LeftWall() const { return walls_->Left(); }
TChartRightWall* TCustomChart::RightWall() const { return walls_->GetRight(); }
TChartRightWall* TCustomChart::PeekRightWall() const { return walls_->PeekRight(); }
void TCustomChart::SetBackWall(const TChartBackWall* value) { walls_->SetBack(value); }
void TCustomChart::SetBottomWall(const TChartBottomWall* value) { walls_->SetBottom(value); }
void TCustomChart::SetLeftWall(const TChartLeftWall* value) { walls_->SetLeft(value); }
void TCustomChart::SetRightWall(const TChartRightWall* value) { walls_->SetRight(value); }

// The frame is the back wall's pen and has no storage of its own, so changing either changes both;
// null when there is no back wall.
TDuvPen* TCustomChart::Frame() const { return walls_->Back() ? &walls_->Back()->Pen() : nullptr; }

void TCustomChart::SetFrame(const TDuvPen* value)
{
    if (walls_->Back()) walls_->Back()->Pen().Assign(value);
}

void TCustomChart::SetBackColor(TColor value)
{
    BackWall()->SetColor(value);
    // A colour set on a live chart also makes the brush solid. While loading, or before there is a
    // window, the brush style is left alone, so a style read from the stream survives the colour.
    if (Window() && !(ComponentState() & csLoading)) BackWall()->Brush().SetStyle(bsSolid);
}

// ---------------------------------------------------------------- palettes

void TCustomChart::SetColorPaletteIndex(int value)
{
    // Also guards the custom palette: setting -2 again returns here and does not overwrite the
    // colours already in CustomPalette.
    if (value == colorPaletteIndex_) return;
    // -2 marks a custom palette, which starts as a copy of the one in use: going from 13 to -2
    // fills CustomPalette with built-in palette 13. From 0 or a negative index it starts from
    // DefaultColorPalette. ApplyPalette is not called on this path.
    if (value == -2) {
        CustomPalette = colorPaletteIndex_ > 0 ? TColorPalettes::BuiltInPalette(colorPaletteIndex_) : DefaultColorPalette;
        colorPaletteIndex_ = -2;
        return;
    }
    colorPaletteIndex_ = value;
    TColorPalettes::ApplyPalette(this, value);
}

void TCustomChart::DefineProperties(TFiler& filer)
{
    TCustomAxisPanel::DefineProperties(filer);
    // An index of -1 is not written. The index is defined ahead of the colour list because setting
    // -2 fills CustomPalette, which would replace colours read earlier.
    filer.DefineIntegerProperty(
        "ColorPaletteIndex", [this](std::int64_t value) { SetColorPaletteIndex(static_cast<int>(value)); },
        [this] { return static_cast<std::int64_t>(colorPaletteIndex_); },
        colorPaletteIndex_ >= 0 || colorPaletteIndex_ == -2);
    // Written for a custom palette only, as any other index already tells which colours to use.
    filer.DefineIntegerListProperty(
        "ColorPalette",
        [this](const std::vector<std::int64_t>& values) {
            CustomPalette.clear();
            for (std::int64_t value : values) CustomPalette.push_back(static_cast<TColor>(value));
            // An empty list leaves nothing to be custom about, so the index falls back to -1.
            if (values.empty()) colorPaletteIndex_ = -1;
        },
        [this] {
            std::vector<std::int64_t> values;
            for (TColor color : CustomPalette) values.push_back(static_cast<std::int64_t>(color));
            return values;
        },
        colorPaletteIndex_ == -2);
    // Accepted when reading but never written. The value may be a colour name or a plain number;
    // an unknown name raises EReadError instead of passing on clNone.
    filer.DefineReadOnlyProperty("BackColor", [this](TReader& reader) {
        TColor color = clNone;
        if (reader.NextValue() == vaIdent) {
            const std::string ident = reader.ReadIdent();
            if (!IdentToColor(ident, color)) throw EReadError("Invalid colour value: " + ident);
        } else {
            color = static_cast<TColor>(reader.ReadInteger());
        }
        SetBackColor(color);
    });
}

// ---------------------------------------------------------------- copying and resetting

namespace {
// The parts TChart publishes, for a chart class that does not.
const TKeptValue<TCustomChart> kChartParts[] = {
    {"BackWall", [](TCustomChart& dest, const TCustomChart& source) { dest.SetBackWall(source.BackWall()); }},
    {"BottomWall", [](TCustomChart& dest, const TCustomChart& source) { dest.SetBottomWall(source.BottomWall()); }},
    {"Foot", [](TCustomChart& dest, const TCustomChart& source) { dest.SetFoot(source.PeekFoot()); }},
    {"LeftWall", [](TCustomChart& dest, const TCustomChart& source) { dest.SetLeftWall(source.LeftWall()); }},
    {"Legend", [](TCustomChart& dest, const TCustomChart& source) { dest.SetLegend(source.Legend()); }},
    {"RightWall", [](TCustomChart& dest, const TCustomChart& source) { dest.SetRightWall(source.PeekRightWall()); }},
    {"SubFoot", [](TCustomChart& dest, const TCustomChart& source) { dest.SetSubFoot(source.PeekSubFoot()); }},
    {"SubTitle", [](TCustomChart& dest, const TCustomChart& source) { dest.SetSubTitle(source.PeekSubTitle()); }},
    {"Title", [](TCustomChart& dest, const TCustomChart& source) { dest.SetTitle(source.PeekTitle()); }},
};
}  // namespace

void TCustomChart::AssignUnpublished(const TCustomDuvPanel& source)
{
    // A source that is a panel but not a chart has no palette index or chart parts to give, so
    // only the inherited step runs for it.
    if (const auto* other = dynamic_cast<const TCustomChart*>(&source)) {
        // Before the palette's colours, which a custom index takes from its built-in palette.
        SetColorPaletteIndex(other->colorPaletteIndex_);
        CopyValuesTheTableLeaves(*this, *other, kChartParts);
    }
    TCustomAxisPanel::AssignUnpublished(source);
}

void TCustomChart::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // The axis panel lists the series, then every tool, then every animation.
    TCustomAxisPanel::GetChildren(proc, root);
}

void TCustomChart::ResetToEmpty()
{
    // Series are detached from their data sources first, because a source may itself be a series
    // of this chart and is about to be freed.
    for (int i = 0; i < CountSeries(); ++i)
        if (GetSeries(i)->GetDataSource()) GetSeries(i)->SetDataSource(nullptr);
    RemoveAndFreeSeries(nullptr);
    Tools()->Clear();
    Animations()->Clear();
    for (int i = 0; i < AxesList().Count(); ++i) {
        AxesList().GetAxis(i)->Items().Clear();
        AxesList().GetAxis(i)->SetAutomatic(true);
    }
    // The defaults come from a newly created chart of the same class, copied over this one, so
    // they need no second list here. It has no owner, hence the unique_ptr that frees it on every
    // way out.
    const auto* info = &ClassType();
    std::unique_ptr<TPersistent> fresh(info->Create(nullptr));
    auto* chart = dynamic_cast<TCustomChart*>(fresh.get());
    if (!chart) return;
    chart->SetWindow(nullptr);
    Assign(chart);
}

// ---------------------------------------------------------------- questions

TCustomChartSeries* TCustomChart::FirstActiveSeries() const
{
    // First in list order; null when no series is active.
    for (int i = 0; i < CountSeries(); ++i)
        if (GetSeries(i)->Active()) return GetSeries(i);
    return nullptr;
}

void TCustomChart::AxisDisplayName(const TChartAxis* axis, std::string& text) const
{
    // The axis' own caption wins; the standard names serve only an axis without a title or with an
    // empty one.
    text = axis->PeekTitle() ? axis->PeekTitle()->Caption() : std::string();
    if (!text.empty()) return;
    // The depth axes are compared by identity before the orientation is asked, since the tests
    // below can only answer top, bottom, right or left. A horizontal axis on the other side
    // becomes the top axis.
    if (axis == DepthAxis()) text = DuvMsgDepthRightAxis;
    else if (axis == DepthTopAxis()) text = DuvMsgDepthTopAxis;
    else if (axis->Horizontal()) text = axis->OtherSide() ? DuvMsgTopAxis : DuvMsgBottomAxis;
    else text = axis->OtherSide() ? DuvMsgRightAxis : DuvMsgLeftAxis;
}

void TCustomChart::GetLegendItemText(TCustomChartSeries* series, int valueIndex, std::string& text)
{
    text.clear();
    // Without a series the text stays empty.
    if (!series) return;
    // A series that names a legend of its own has that legend produce its texts.
    legend_->SeriesValueText(series, valueIndex, text);
}

void TCustomChart::GetLegendTextWithEvent(TChartLegend* legend, int index, std::string& text)
{
    legend->ItemText(index, text);
    // The handler runs last, so it is given the text the legend has already worked out.
    if (OnGetLegendText) OnGetLegendText(this, legend->ResolveStyle(), index, text);
}

bool TCustomChart::ActiveSeriesUseAxes() const
{
    // One active series with axes is enough. With no active series the answer is true as well, so
    // an empty chart counts as using axes, whereas one whose only active series has none answers
    // false.
    bool anyActive = false;
    for (int i = 0; i < CountSeries(); ++i) {
        TCustomChartSeries* series = GetSeries(i);
        if (!series->Active()) continue;
        anyActive = true;
        if (series->UsesAxes()) return true;
    }
    return !anyActive;
}

bool TCustomChart::ActiveSeriesCanZoom() const
{
    // Follows the same rule as ActiveSeriesUseAxes: true when some active series can zoom, and
    // also when none is active.
    bool anyActive = false;
    for (int i = 0; i < CountSeries(); ++i) {
        TCustomChartSeries* series = GetSeries(i);
        if (!series->Active()) continue;
        anyActive = true;
        if (series->CanZoomAxes()) return true;
    }
    return !anyActive;
}

void TCustomChart::EnumSourceValueLists(TCustomChartSeries* series, const std::function<void(const std::string&)>& callback)
{
    // The cast yields null for a missing series, a missing source and a source that is not a
    // series; the callback is then not called.
    auto* source = dynamic_cast<TCustomChartSeries*>(series ? series->GetDataSource() : nullptr);
    if (!source) return;
    for (int i = 0; i < source->ValueLists().Count(); ++i) callback(source->ValueLists()[i]->Name());
}

bool TCustomChart::IsFreeSeriesColor(TColor color, bool checkBack, TCustomChartSeries* except)
{
    // Inactive series count too, so a hidden series keeps its colour reserved. The excepted series
    // may hold the colour itself; null excepts none.
    for (int i = 0; i < CountSeries(); ++i) {
        TCustomChartSeries* series = GetSeries(i);
        if (series != except && series->GetSeriesColor() == color) return false;
    }
    return !(checkBack && IsBackColor(color));
}

bool TCustomChart::IsBackColor(TColor color) { return color == Color() || color == BackWall()->Color(); }

TColor TCustomChart::GetBackgroundColor()
{
    // The back wall decides only when it is really painted behind the series: walls shown, wall
    // visible and not transparent. A visible gradient answers with its start colour, as a single
    // colour is wanted. In the other cases the panel's background counts.
    TChartBackWall* back = BackWall();
    if (View3DWalls() && back->Visible() && !back->Transparent()) {
        if (back->PeekGradient() && back->PeekGradient()->Visible()) return back->PeekGradient()->StartColor();
        return back->Color();
    }
    return TCustomAxisPanel::GetBackgroundColor();
}

void TCustomChart::DrawLegendSymbolRect(const TRect& r)
{
    // The symbol takes the canvas brush's present colour, so the caller has to set the brush
    // first.
    legend_->Symbol()->PaintSymbol(Canvas().Brush().Color(), r);
}

// ---------------------------------------------------------------- module

namespace {

std::string AxisAccessibleName(const TCustomAxisPanel& chart, TChartAxis* axis)
{
    // The names and the axes below are matched by index, so both arrays have to keep the same
    // order. An axis outside these four is called plain "Axis".
    static const char* const kSides[] = {"Left axis", "Bottom axis", "Right axis", "Top axis"};
    const TChartAxis* standard[] = {chart.LeftAxis(), chart.BottomAxis(), chart.RightAxis(), chart.TopAxis()};
    const std::string caption = axis->GetTitle()->Caption();
    std::string name = "Axis";
    for (int side = 0; side < 4; ++side)
        if (standard[side] == axis) name = kSides[side];
    // The left axis captioned Sales gives "Left axis Sales".
    return caption.empty() ? name : name + " " + caption;
}

}  // namespace

std::string ChartAccessibleDescription(const TCustomAxisPanel& chart)
{
    // Builds title, series and axis ranges in that order, for example "1 series: Sales, Bar, 1
    // point. Bottom axis from 0 to 5. Left axis from 0 to 50."
    std::string text;
    if (const auto* titled = dynamic_cast<const TCustomChart*>(&chart))
        if (const TChartTitle* title = titled->PeekTitle(); title && title->HasText())
        {
            std::string lines = title->Lines().Text();
            // Line breaks become spaces so that the title reads as one sentence; Trim then drops
            // the one a final break leaves.
            std::replace_if(lines.begin(), lines.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
            text = Trim(lines) + ". ";
        }
    std::vector<TChartAxis*> axes;
    const int count = chart.SeriesList().Count();
    text += count == 0 ? "No series." : count == 1 ? "1 series: " : std::to_string(count) + " series: ";
    for (int i = 0; i < count; ++i) {
        const TCustomChartSeries* series = chart.SeriesList().GetSeries(i);
        std::string kind;
        SeriesTypeCaption(series, kind);
        const int points = series->GetPointCount();
        text += TCustomAxisPanel::LegendTitleOf(*series) + ", " + kind + ", " + std::to_string(points) + (points == 1 ? " point" : " points");
        text += i + 1 < count ? "; " : ".";
        // An inactive series is still listed above, but does not bring its axes into the
        // description.
        if (!series->Active()) continue;
        // An axis shared by several series is kept once, in the order of first use.
        for (TChartAxis* axis : {series->HorizAxisObject(), series->VertAxisObject()})
            if (axis && std::find(axes.begin(), axes.end(), axis) == axes.end()) axes.push_back(axis);
    }
    for (TChartAxis* axis : axes)
        text += " " + AxisAccessibleName(chart, axis) + " from " + FloatToStr(axis->Minimum()) + " to " +
                FloatToStr(axis->Maximum()) + ".";
    return text;
}

void ChartInitialization()
{
    Randomize();
    CreateChartRegistries();
    CreateChartPaletteNames();
    // Streaming creates objects from their class names, so the chart and its parts have to be
    // registered before a chart is read.
    for (const TClassInfo* info :
         {&TChartWall::StaticClass(), &TChartBackWall::StaticClass(), &TChartLeftWall::StaticClass(),
          &TChartBottomWall::StaticClass(), &TChartRightWall::StaticClass(), &TChartWalls::StaticClass(),
          &TChartTitle::StaticClass(), &TChartFootTitle::StaticClass(), &TChart::StaticClass()})
        RegisterClassForStreaming(*info);
    ChartLegendInitialization();
}

void ChartFinalization()
{
    // Taken down in the reverse of the order in which ChartInitialization made them.
    FreeChartPaletteNames();
    FreeChartRegistries();
}

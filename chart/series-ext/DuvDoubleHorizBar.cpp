#include "chart/series-ext/DuvDoubleHorizBar.h"

#include <algorithm>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziMarks.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ScopeGuard.h"

namespace {

int doubleBarStarted = 0;
std::string GalleryDoubleHorizBar;
// The margin a chart keeps on its left while no double bar takes it.
constexpr int kPlainMarginLeft = 3;
// Where the inner chart's plot area starts: room for its own axis labels.
constexpr int kInnerChartLeft = 50;

// Between the left half and the labels of the categories: its marks must not touch them.
constexpr int kLabelsGap = 4;

// A fixed rectangle is not made room for the depth of a 3D view: the rectangle the inner chart
// would compute from r, so its walls and marks stay out of the labels beside it.
TRect RoomForDepth(TInnerChart& inner, const TRect& r)
{
    inner.FixChartRect(false);
    const TScopeGuard fix([&] { inner.FixChartRect(true); });
    inner.ChartRect = r;
    inner.NormalizeChartRect();
    inner.AdjustChartRectFor3D();
    return {inner.ChartRect.Left, r.Top, std::max(inner.ChartRect.Left, inner.ChartRect.Right), r.Bottom};
}

TSubChart* FirstItem(TSubChartTool* tool)
{
    return tool && tool->Charts()->Count() > 0 ? tool->Charts()->GetItem(0) : nullptr;
}

// The axis settings the left half takes over, its own place on the chart kept.
void CopyAxis(TChartAxis* to, const TChartAxis* from, bool keepTitle)
{
    if (!to || !from || to == from) return;
    const double z = to->ZPosition(), percent = to->PositionPercent();
    const bool otherSide = to->OtherSide();
    std::string title;
    if (keepTitle) title = to->GetTitle()->Caption();
    to->Assign(from);
    to->SetZPosition(z);
    to->SetPositionPercent(percent);
    to->SetOtherSide(otherSide);
    if (keepTitle) to->GetTitle()->SetCaption(title);
}

}  // namespace

TDoubleHorizBarSeries::TDoubleHorizBarSeries(TComponent* owner) : THorizBarSeries(owner) {}

TDoubleHorizBarSeries::~TDoubleHorizBarSeries()
{
    // The tool (and with it the inner chart and the left series) belongs to the series.
    left_ = nullptr;
    if (TSubChartTool* tool = tool_.Get()) {
        tool_ = nullptr;
        tool->SetParentChart(nullptr);
        tool->Free();
    }
}

void TDoubleHorizBarSeries::DeclareProperties(TPropertyDeclarer<TDoubleHorizBarSeries>& p)
{
    using S = TDoubleHorizBarSeries;
    p.Boolean("InvertedHoriz", &S::InvertedHoriz, &S::SetInvertedHoriz).Default(false);
    p.Boolean("InvertedVert", &S::InvertedVert, &S::SetInvertedVert).Default(false);
    p.Integer("SplitSize", &S::SplitSize, &S::SetSplitSize).Default(50);
}

TInnerChart* TDoubleHorizBarSeries::LeftChart() const
{
    TSubChart* item = FirstItem(tool_.Get());
    return item ? item->PeekChart() : nullptr;
}

void TDoubleHorizBarSeries::SetSplitSize(int value)
{
    ChangeAndAnnounce(this, splitSize_, value);
    Layout();
}

bool TDoubleHorizBarSeries::InvertedHoriz() const
{
    const TChartAxis* axis = ParentChart() ? HorizAxisObject() : nullptr;
    return axis && axis->Inverted();
}

bool TDoubleHorizBarSeries::InvertedVert() const
{
    const TChartAxis* axis = ParentChart() ? VertAxisObject() : nullptr;
    return axis && axis->Inverted();
}

void TDoubleHorizBarSeries::SetInvertedHoriz(bool value)
{
    if (!ParentChart()) return;
    if (TChartAxis* axis = HorizAxisObject()) axis->SetInverted(value);
    if (THorizBarSeries* left = left_.Get(); left && left->ParentChart())
        if (TChartAxis* axis = left->HorizAxisObject()) axis->SetInverted(!value);
}

void TDoubleHorizBarSeries::SetInvertedVert(bool value)
{
    if (!ParentChart()) return;
    if (TChartAxis* axis = VertAxisObject()) axis->SetInverted(value);
    if (THorizBarSeries* left = left_.Get(); left && left->ParentChart())
        if (TChartAxis* axis = left->VertAxisObject()) axis->SetInverted(value);
}

// ---------------------------------------------------------------- the left half

THorizBarSeries* TDoubleHorizBarSeries::LeftSeries()
{
    if (THorizBarSeries* left = left_.Get()) return left;
    TSubChartTool* tool = tool_.Get();
    if (!tool) {
        tool = new TSubChartTool(nullptr);
        tool->ShowInEditor = false;
        tool_ = tool;
    }
    TInnerChart* inner = FirstItem(tool) ? FirstItem(tool)->Chart() : tool->Charts()->AddChart("");
    TSubChart* item = FirstItem(tool);
    item->SetLeft(0);
    item->SetTop(0);
    // The inner chart owns its series: both go with the item.
    auto* left = new THorizBarSeries(inner);
    left->SetParentChart(inner);
    Adopt(tool, left);
    return left;
}

void TDoubleHorizBarSeries::Adopt(TSubChartTool* tool, THorizBarSeries* left, bool layout)
{
    tool_ = tool;
    left_ = left;
    tool->ShowInEditor = false;
    if (tool->ParentChart() != ParentChart()) tool->SetParentChart(ParentChart());
    tool->SetActive(Active());
    if (TInnerChart* inner = LeftChart()) {
        inner->OnGetAxisLabel = TEvent<void(TChartAxis*, TCustomChartSeries*, int, std::string&)>(
            this, &TDoubleHorizBarSeries::InnerAxisLabel);
        if (auto* chart = dynamic_cast<TCustomChart*>(ParentChart()))
            inner->SetColorPaletteIndex(chart->ColorPaletteIndex());
    }
    if (layout) Layout();
}

void TDoubleHorizBarSeries::InnerAxisLabel(TChartAxis* axis, TCustomChartSeries*, int, std::string& text)
{
    // The categories show once, on the chart's own vertical axis between the halves.
    if (THorizBarSeries* left = left_.Get(); left && axis == left->VertAxisObject()) text = " ";
}

TSubChartTool* FindDoubleBarTool(TCustomAxisPanel& chart, const TDoubleHorizBarSeries* adopter)
{
    auto takenByOther = [&](const TSubChartTool* tool) {
        for (int i = 0; i < chart.CountSeries(); ++i)
            if (auto* other = dynamic_cast<TDoubleHorizBarSeries*>(chart.GetSeries(i));
                other && other != adopter && other->SubChartTool() == tool)
                return true;
        return false;
    };
    TSubChartTool* fallback = nullptr;
    for (int i = 0; i < chart.Tools()->Count(); ++i) {
        auto* tool = dynamic_cast<TSubChartTool*>(chart.Tools()->GetTool(i));
        if (!tool || tool->Charts()->Count() == 0 || takenByOther(tool)) continue;
        // A tool the user added is shown in the editor; the one the series made is not.
        if (!tool->ShowInEditor) return tool;
        if (!fallback) fallback = tool;
    }
    return fallback;
}

void TDoubleHorizBarSeries::Loaded()
{
    THorizBarSeries::Loaded();
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || tool_) return;
    if (TSubChartTool* tool = FindDoubleBarTool(*chart, this)) {
        TInnerChart* inner = FirstItem(tool)->Chart();
        auto* left = inner->CountSeries() > 0 ? dynamic_cast<THorizBarSeries*>(inner->GetSeries(0)) : nullptr;
        tool_ = tool;
        if (!left) {
            left = new THorizBarSeries(inner);
            left->SetParentChart(inner);
        }
        // The place read with the tool stays until the next drawing lays the halves out.
        Adopt(tool, left, false);
        return;
    }
    // The stream held no usable left half: a fresh one.
    LeftSeries();
}

// ---------------------------------------------------------------- layout

void TDoubleHorizBarSeries::Layout()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TSubChart* item = FirstItem(tool_.Get());
    if (Active() && item) {
        TInnerChart* inner = item->Chart();
        const TChartAxis* vertical = VertAxisObject();
        // A chart not yet drawn has no chart rectangle: the room is measured on the one its
        // margins give, where its first drawing starts (an empty one made the half 0 wide).
        const TRect host = chart->ChartRect.IsEmpty() ? chart->ChartRectIn(chart->GetPanelRect()) : chart->ChartRect;
        // Labels wider than the margin leave the left half no room, not a negative width.
        const int width = std::max(0, host.Left - (vertical ? vertical->Labels().Size() : 0));
        item->SetWidth(width);
        item->SetHeight(chart->Height());
        Synchronize();
        inner->FixChartRect(true);
        inner->FixedChartRect = RoomForDepth(*inner, {kInnerChartLeft, host.Top, width - kLabelsGap, host.Bottom});
    }
    chart->SetMarginLeft(Active() ? splitSize_ : kPlainMarginLeft);
}

void TDoubleHorizBarSeries::Synchronize()
{
    TCustomAxisPanel* chart = ParentChart();
    TInnerChart* inner = LeftChart();
    THorizBarSeries* left = left_.Get();
    if (!chart || !inner) return;
    // Settings copied while the host draws must not start another drawing.
    const bool repaint = inner->AutoRepaint;
    inner->AutoRepaint = false;
    const TScopeGuard back([&] { inner->AutoRepaint = repaint; });
    inner->View3DOptions().Assign(&chart->View3DOptions());
    inner->SetView3D(chart->View3D());
    inner->SetChart3DPercent(chart->Chart3DPercent());
    inner->SetView3DWalls(chart->View3DWalls());
    if (auto* full = dynamic_cast<TCustomChart*>(chart)) inner->Walls()->Assign(full->Walls());
    inner->Walls()->Left()->SetVisible(false);
    inner->Walls()->GetRight()->SetVisible(false);
    if (!left || left->ParentChart() != inner) return;
    // Bound before the copies so they land on the axes the left half draws with from the first
    // layout on, not on ones it leaves (the first drawing would then change the saved chart);
    // bound again after them for the inversion the copies overwrite.
    BindLeftAxes();
    CopyAxis(left->VertAxisObject(), VertAxisObject(), false);
    CopyAxis(left->HorizAxisObject(), HorizAxisObject(), true);
    BindLeftAxes();
    left->Marks().Assign(&Marks());
}

void TDoubleHorizBarSeries::BindLeftAxes()
{
    THorizBarSeries* left = left_.Get();
    if (!left || !left->ParentChart()) return;
    left->SetVertAxis(aRightAxis);
    left->SetHorizAxis(HorizAxis());
    if (TChartAxis* axis = left->HorizAxisObject()) axis->SetInverted(!InvertedHoriz());
    if (TChartAxis* axis = left->VertAxisObject()) axis->SetInverted(InvertedVert());
}

// ---------------------------------------------------------------- overrides

void TDoubleHorizBarSeries::SetActive(bool value)
{
    THorizBarSeries::SetActive(value);
    if (TSubChartTool* tool = tool_.Get()) tool->SetActive(value);
    Layout();
}

void TDoubleHorizBarSeries::SetParentChart(TCustomAxisPanel* value)
{
    THorizBarSeries::SetParentChart(value);
    if (TSubChartTool* tool = tool_.Get(); tool && tool->ParentChart() != value) tool->SetParentChart(value);
    if (!value) return;
    if (TChartAxis* vertical = VertAxisObject()) vertical->Labels().SetAlign(alCenter);
    if (TInnerChart* inner = LeftChart())
        if (auto* chart = dynamic_cast<TCustomChart*>(value)) inner->SetColorPaletteIndex(chart->ColorPaletteIndex());
    Layout();
}

void TDoubleHorizBarSeries::PrepareToDraw()
{
    THorizBarSeries::PrepareToDraw();
    Synchronize();
}

void TDoubleHorizBarSeries::AssignFormat(const TCustomChartSeries* source)
{
    THorizBarSeries::AssignFormat(source);
    BindLeftAxes();
}

void TDoubleHorizBarSeries::PrepareAxes()
{
    THorizBarSeries::PrepareAxes();
    Layout();
}

void TDoubleHorizBarSeries::SetColorEachPoint(bool value)
{
    THorizBarSeries::SetColorEachPoint(value);
    if (THorizBarSeries* left = left_.Get()) left->SetColorEachPoint(value);
}

void TDoubleHorizBarSeries::ClearPoints()
{
    THorizBarSeries::ClearPoints();
    if (THorizBarSeries* left = left_.Get()) left->ClearPoints();
}

void TDoubleHorizBarSeries::DeletePoint(int index)
{
    THorizBarSeries::DeletePoint(index);
    if (THorizBarSeries* left = left_.Get(); left && index >= 0 && index < left->PointCount()) left->DeletePoint(index);
}

void TDoubleHorizBarSeries::SetGalleryView3D(bool value)
{
    THorizBarSeries::SetGalleryView3D(value);
    if (TCustomAxisPanel* chart = ParentChart()) chart->View3DOptions().SetOrthogonal(true);
    Layout();
}

void TDoubleHorizBarSeries::SetGalleryLook()
{
    THorizBarSeries::SetGalleryLook();
    THorizBarSeries* left = LeftSeries();
    left->ClearPoints();
    for (int i = 0; i < PointCount(); ++i)
        left->AddPointXY(XValues()->GetValueAt(i), YValues()->GetValueAt(i), Labels().GetLabelText(i));
    BindLeftAxes();
    if (auto* chart = dynamic_cast<TCustomChart*>(ParentChart())) chart->Title()->SetAdjustFrame(false);
}

void TDoubleHorizBarSeries::AddRandomSamples(int count, bool valuesOnly)
{
    THorizBarSeries::AddRandomSamples(count, valuesOnly);
    THorizBarSeries* left = LeftSeries();
    left->ClearPoints();
    for (int i = 0; i < PointCount(); ++i) {
        const double share = RandomInt(1000) * 0.001;
        left->AddPointXY(share * XValues()->GetValueAt(i), YValues()->GetValueAt(i), Labels().GetLabelText(i));
    }
}

// ---------------------------------------------------------------- unit

void DuvDoubleHorizBarInitialization()
{
    if (doubleBarStarted++ != 0) return;
    GalleryDoubleHorizBar = "Double Horiz. Bar";
    RegisterClassForStreaming(TDoubleHorizBarSeries::StaticClass());
    RegisterSeriesType(&TDoubleHorizBarSeries::StaticClass(), &GalleryDoubleHorizBar, &DuvMsgGalleryStandard, 1);
}

void DuvDoubleHorizBarFinalization()
{
    if (--doubleBarStarted != 0) return;
    UnregisterSeriesClasses({&TDoubleHorizBarSeries::StaticClass()});
    GalleryDoubleHorizBar.clear();
}

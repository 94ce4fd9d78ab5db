/*
 * Confines a series' drawing to the rectangle of its two axes, and moves a chart to a desktop-wide
 * window and back. The clip is set before the series draws its values and lifted after them. For
 * full screen the key and the close request both go through SetActive, which calls Enter or Leave;
 * each first asks the windows service whether it holds the chart, so a repeated call changes
 * nothing.
 */
#include "chart/tools/DuvToolsClip.h"

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"

namespace {

IFullScreenWindows* InstalledWindows = nullptr;

}  // namespace

// ---------------------------------------------------------------- clip series

TClipSeriesTool::TClipSeriesTool(TComponent* owner) : TDuvCustomToolSeries(owner) {}

TClipSeriesTool::~TClipSeriesTool() { SetParentChart(nullptr); }

void TClipSeriesTool::DeclareProperties(TPropertyDeclarer<TClipSeriesTool>& p)
{
    p.Component("Series", &TDuvCustomToolSeries::Series, &TClipSeriesTool::SetSeries);
}

void TClipSeriesTool::HandleSeriesEvent(TSeriesEventCode code, TCustomChartSeries* series)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !series || series != Series() || !chart->ClippingAllowed()) return;
    if (code == TSeriesEventCode::BeforeDrawValues) {
        const TChartAxis* horizontal = chart->SeriesAxis(series, true);
        const TChartAxis* vertical = chart->SeriesAxis(series, false);
        if (!horizontal || !vertical) return;
        chart->Canvas().ClipToRect(
            TRect{horizontal->PixelStart, vertical->PixelStart, horizontal->PixelEnd, vertical->PixelEnd});
    } else if (code == TSeriesEventCode::AfterDrawValues) {
        chart->Canvas().Unclip();
    }
}

std::string TClipSeriesTool::GetDescription() const { return DuvMsgToolClipSeries; }
std::string TClipSeriesTool::GetSummary() const { return DuvMsgToolClipSeriesSummary; }

// ---------------------------------------------------------------- full screen

IFullScreenWindows* FullScreenWindows() { return InstalledWindows; }
void SetFullScreenWindows(IFullScreenWindows* windows) { InstalledWindows = windows; }

// The base setter stores the flag alone; this class's own would go on to Leave.
TFullScreenTool::TFullScreenTool(TComponent* owner) : TDuvCustomTool(owner) { TDuvCustomTool::SetActive(false); }

TFullScreenTool::~TFullScreenTool() { SetParentChart(nullptr); }

void TFullScreenTool::BeforeDestruction()
{
    if (Active()) Leave();
    TDuvCustomTool::BeforeDestruction();
}

void TFullScreenTool::DeclareProperties(TPropertyDeclarer<TFullScreenTool>& p)
{
    using T = TFullScreenTool;
    p.Boolean("Active", &TCustomChartElement::Active, &T::SetActive).Default(false);
    p.Integer("ReleaseKey", &T::ReleaseKey, &T::SetReleaseKey).Default(27);
    p.Event("OnReset", &T::OnReset);
}

void TFullScreenTool::SetActive(bool value)
{
    TDuvCustomTool::SetActive(value);
    if ((ComponentState() & csDesigning) || !ParentChart()) return;
    if (value)
        Enter();
    else
        Leave();
}

void TFullScreenTool::Enter()
{
    TCustomAxisPanel& chart = *ParentChart();
    IFullScreenWindows* windows = FullScreenWindows();
    if (!windows || windows->HoldsChart(*this, chart)) return;
    // Align and bounds are read before the window changes, but stored only once Enter has
    // succeeded, so a refusal leaves the saved values as they were.
    const TAlign align = chart.Align();
    const TRect bounds{chart.Left(), chart.Top(), chart.Left() + chart.Width(), chart.Top() + chart.Height()};
    if (!windows->Enter(*this, chart)) return;
    savedAlign_ = align;
    savedBounds_ = bounds;
    // Alignment goes first, because an aligned control takes its bounds from its parent and not
    // from SetBounds.
    chart.SetAlign(alNone);
    const TRect desktop = windows->DesktopRect();
    chart.SetBounds(desktop.Left, desktop.Top, desktop.Width(), desktop.Height());
}

void TFullScreenTool::Leave()
{
    TCustomAxisPanel* chart = ParentChart();
    IFullScreenWindows* windows = FullScreenWindows();
    if (!chart || !windows || !windows->HoldsChart(*this, *chart)) return;
    windows->Leave(*this, *chart, freeWindow_);
    // Bounds are restored while the chart is still unaligned; the old alignment then takes effect
    // in the old parent.
    chart->SetBounds(savedBounds_.Left, savedBounds_.Top, savedBounds_.Width(), savedBounds_.Height());
    chart->SetAlign(savedAlign_);
    if (OnReset) OnReset(this);
}

bool TFullScreenTool::KeyReleased(int key)
{
    if (!Active() || key != releaseKey_) return false;
    SetActive(false);
    return true;
}

void TFullScreenTool::CloseRequested()
{
    // The window is still running its own close request, so Leave must not free it. The flag is
    // set back on both ways out, as an OnReset handler may throw, and a later exit by key must
    // free its window again.
    freeWindow_ = false;
    try {
        SetActive(false);
    } catch (...) {
        freeWindow_ = true;
        throw;
    }
    freeWindow_ = true;
}

std::string TFullScreenTool::GetDescription() const { return DuvMsgToolFullScreen; }
std::string TFullScreenTool::GetSummary() const { return DuvMsgToolFullScreenSummary; }

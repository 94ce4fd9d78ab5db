/*
 * Fades the chart by mixing its last painted picture with one colour, a little further at each
 * timer tick. Start resets the progress and arms the timer; Step mixes into work_, has the overlay
 * repainted and arms the timer again, until progress_ reaches 100 and Stop raises OnStop. PaintMix
 * draws work_ only while shown_ is set, which Step does and the chart's next BeforeDraw undoes.
 */
#include "chart/tools/DuvFaderTool.h"

#include <algorithm>

#include <QTimer>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/tools/DuvToolUnitStart.h"

namespace {

int FaderToolStarts = 0;

// The picture of the last complete paint under the overlay, when the chart keeps one current.
const QImage* LastPicture(TCustomAxisPanel& chart)
{
    // Null when the canvas is of another kind, is marked dirty, or has no usable picture kept, so
    // callers need a single test.
    auto* canvas = dynamic_cast<TDuvCanvas3D*>(&chart.Canvas());
    const QImage* kept = canvas && !canvas->Dirty() ? chart.KeptPicture(TPanelLayer::Overlay) : nullptr;
    return kept && !kept->isNull() ? kept : nullptr;
}

}  // namespace

TFaderTool::TFaderTool(TComponent* owner) : TDuvCustomTool(owner) {}

TFaderTool::~TFaderTool()
{
    // The timer's callback holds a bare this, so it goes first and no Step can run on a
    // half-destroyed tool.
    timer_.reset();
    SetParentChart(nullptr);
}

void TFaderTool::DeclareProperties(TPropertyDeclarer<TFaderTool>& p)
{
    using T = TFaderTool;
    p.Color("Color", &T::Color, &T::SetColor).Default(clBlack);
    p.Integer("InitialDelay", &T::InitialDelay, &T::SetInitialDelay).Default(100);
    p.Boolean("ParentColor", &T::ParentColor, &T::SetParentColor).Default(false);
    p.Float("Speed", &T::Speed, &T::SetSpeed).Stored([](T&) { return true; });
    p.Enum("Style", &T::Style, &T::SetStyle).Default(fsFadeIn);
    p.Event("OnStop", &T::OnStop);
}

bool TFaderTool::Running() const { return timer_ && timer_->isActive(); }

void TFaderTool::Start()
{
    // Calling Start during a fade begins it again from 0.
    if (timer_) timer_->stop();
    // Without a picture of the chart there is nothing to fade: done at once.
    if (!ParentChart() || !LastPicture(*ParentChart())) {
        Stop();
        return;
    }
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        // Single shot: Step arms the next tick when its work is done, so slow mixing cannot pile
        // up ticks.
        timer_->setSingleShot(true);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { Step(); });
    }
    progress_ = 0;
    firstSteps_ = true;
    // The interval also serves as a mark: while firstSteps_ is set, 1 tells Step that the initial
    // delay is still to come.
    timer_->setInterval(1);
    timer_->start();
}

void TFaderTool::Stop()
{
    // The last mix stays on screen, since shown_ is left as it is. OnStop is raised even when
    // Start found nothing to fade.
    if (timer_) timer_->stop();
    if (OnStop) OnStop(this);
}

TColor TFaderTool::FadeColor() const
{
    if (parentColor_ && ParentChart() && ParentChart()->Window()) {
        // Read anew at each step; clNone from the window means no colour of its own, and color_ is
        // used instead.
        const TColor around = ParentChart()->Window()->ParentBackground();
        if (around != clNone) return around;
    }
    return color_;
}

void TFaderTool::Step()
{
    if (timer_) timer_->stop();
    TCustomAxisPanel* chart = ParentChart();
    const QImage* last = chart ? LastPicture(*chart) : nullptr;
    // Without a picture of the chart there is nothing to mix: the fade is over.
    if (!last) {
        Stop();
        return;
    }
    if (work_.isNull() || work_.size() != last->size()) work_ = QImage(last->size(), QImage::Format_RGB888);
    // The mix is made in place, so the last one must be covered with the plain colour first.
    work_.fill(ToQColor(FadeColor()));
    // At progress 30 a fade out passes 30 and any other style 70; fractions are cut off.
    const int percent = static_cast<int>(style_ == fsFadeOut ? progress_ : 100 - progress_);
    BlendBitmaps(*last, work_, 0, 0, nullptr, percent);
    shown_ = true;
    chart->RepaintLayer(TPanelLayer::Overlay);
    if (OnPicture) OnPicture(percent);

    // Tested after painting, so the picture at exactly 100 is shown before the end. With a speed
    // of 30 the steps are 0, 30, 60, 90 and 100.
    if (progress_ >= 100) {
        Stop();
        return;
    }
    // A speed not above 0 would never reach the end.
    progress_ = speed_ > 0 ? std::min(100.0, progress_ + speed_) : 100;
    if (firstSteps_) {
        // The first picture comes after 1 ms and the second after the initial delay; from then on
        // the interval is 1 again. With a delay of 1 or less this branch is taken each time and
        // the pace stays at 1 ms.
        if (timer_->interval() == 1)
            timer_->setInterval(std::max(1, initialDelay_));
        else {
            firstSteps_ = false;
            timer_->setInterval(1);
        }
    }
    timer_->start();
}

void TFaderTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomTool::SetParentChart(value);
    // A tool being destroyed joins no chart, so the overlay keeps no link to it.
    mix_.Join(HasState(csDestroying) ? nullptr : value, TPanelLayer::Overlay);
}

void TFaderTool::HandleChartEvent(TChartEventCode code)
{
    // A new picture of the chart replaces the last mix.
    if (code == TChartEventCode::BeforeDraw) shown_ = false;
}

void TFaderTool::PaintMix()
{
    TCustomAxisPanel* chart = ParentChart();
    if (shown_ && Active() && chart) chart->Canvas().DrawGraphic(0, 0, work_);
}

std::string TFaderTool::GetDescription() const { return DuvMsgToolFader; }
std::string TFaderTool::GetSummary() const { return DuvMsgToolFaderSummary; }

void DuvFaderToolInitialization() { StartToolUnit(FaderToolStarts, {&TFaderTool::StaticClass()}); }

void DuvFaderToolFinalization() { StopToolUnit(FaderToolStarts, {&TFaderTool::StaticClass()}); }

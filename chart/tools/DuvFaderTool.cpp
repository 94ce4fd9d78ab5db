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

// The picture of the last complete paint, when the chart's canvas keeps one.
const QImage* LastPicture(TCustomAxisPanel& chart)
{
    auto* canvas = dynamic_cast<TDuvCanvas3D*>(&chart.Canvas());
    const QImage* buffer = canvas && !canvas->Dirty() ? canvas->BufferBitmap() : nullptr;
    return buffer && !buffer->isNull() ? buffer : nullptr;
}

}  // namespace

TFaderTool::TFaderTool(TComponent* owner) : TDuvCustomTool(owner) {}

TFaderTool::~TFaderTool()
{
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
    if (timer_) timer_->stop();
    // Without a picture of the chart there is nothing to fade: done at once.
    if (!ParentChart() || !LastPicture(*ParentChart())) {
        Stop();
        return;
    }
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { Step(); });
    }
    progress_ = 0;
    firstSteps_ = true;
    source_ = QImage();
    timer_->setInterval(1);
    timer_->start();
}

void TFaderTool::Stop()
{
    if (timer_) timer_->stop();
    source_ = QImage();
    if (OnStop) OnStop(this);
}

TColor TFaderTool::FadeColor() const
{
    if (parentColor_ && ParentChart() && ParentChart()->Window()) {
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
    // A repaint at a new size leaves a new picture; otherwise the buffer holds our own last mix.
    if (source_.isNull() || source_.size() != last->size()) source_ = last->copy();
    if (work_.isNull() || work_.size() != source_.size()) work_ = QImage(source_.size(), QImage::Format_RGB888);
    work_.fill(ToQColor(FadeColor()));
    const int percent = static_cast<int>(style_ == fsFadeOut ? progress_ : 100 - progress_);
    BlendBitmaps(source_, work_, 0, 0, nullptr, percent);
    if (chart->BeginDirectDraw()) {
        chart->Canvas().DrawGraphic(0, 0, work_);
        // Each step changes the whole picture: the whole window is shown again.
        chart->EndDirectDraw(true);
    }
    if (OnPicture) OnPicture(percent);

    if (progress_ >= 100) {
        Stop();
        return;
    }
    // A speed not above 0 would never reach the end.
    progress_ = speed_ > 0 ? std::min(100.0, progress_ + speed_) : 100;
    if (firstSteps_) {
        if (timer_->interval() == 1)
            timer_->setInterval(std::max(1, initialDelay_));
        else {
            firstSteps_ = false;
            timer_->setInterval(1);
        }
    }
    timer_->start();
}

std::string TFaderTool::GetDescription() const { return DuvMsgToolFader; }
std::string TFaderTool::GetSummary() const { return DuvMsgToolFaderSummary; }

void DuvFaderToolInitialization() { StartToolUnit(FaderToolStarts, {&TFaderTool::StaticClass()}); }

void DuvFaderToolFinalization() { StopToolUnit(FaderToolStarts, {&TFaderTool::StaticClass()}); }

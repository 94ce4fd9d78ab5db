/*
 * Moves and hides an annotation's text by means of two timers and two pieces of shared state,
 * offset_ and showing_. Each scroll tick changes offset_, which GetTextOffset turns into the shift
 * of the text; each blink tick flips showing_, which decides whether chart events reach the
 * annotation at all. Ticks draw nothing themselves: they change the state and request a repaint,
 * and they do nothing while the tool is inactive.
 */
#include "chart/tools/DuvBannerTool.h"

#include <QTimer>

#include "chart/texts/DuvProCo.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ChangeNotice.h"

namespace {

int BannerToolStarts = 0;

// Starts or stops timer; true when that changed it.
bool SwitchTimer(QTimer& timer, bool on)
{
    // Starting a QTimer that already runs would begin its interval anew, so a request for the
    // present state must leave it alone.
    if (timer.isActive() == on) return false;
    if (on)
        timer.start();
    else
        timer.stop();
    return true;
}

}  // namespace

TBannerTool::TBannerTool(TComponent* owner)
    : TAnnotationTool(owner), scrollTimer_(std::make_unique<QTimer>()), blinkTimer_(std::make_unique<QTimer>())
{
    scrollTimer_->setInterval(50);
    // The callbacks capture this; that holds because the tool owns both timers, so neither
    // outlives it.
    QObject::connect(scrollTimer_.get(), &QTimer::timeout, [this] { ScrollTick(); });
    scrollTimer_->start();
    blinkTimer_->setInterval(blinkDelayOn_);
    QObject::connect(blinkTimer_.get(), &QTimer::timeout, [this] { BlinkTick(); });
}

TBannerTool::~TBannerTool()
{
    scrollTimer_->stop();
    blinkTimer_->stop();
}

void TBannerTool::DeclareProperties(TPropertyDeclarer<TBannerTool>& p)
{
    using T = TBannerTool;
    // The defaults repeat the state the constructor leaves: the scroll timer runs, the blink timer
    // does not. Change both places together.
    p.Boolean("Blink", &T::Blink, &T::SetBlink).Default(false);
    p.Integer("BlinkDelayOff", &T::BlinkDelayOff, &T::SetBlinkDelayOff).Default(1000);
    p.Integer("BlinkDelayOn", &T::BlinkDelayOn, &T::SetBlinkDelayOn).Default(1000);
    p.Boolean("Scroll", &T::Scroll, &T::SetScroll).Default(true);
    p.Integer("ScrollDelay", &T::ScrollDelay, &T::SetScrollDelay).Default(50);
    p.Enum("ScrollDirection", &T::ScrollDirection, &T::SetScrollDirection).Default(sdRightLeft);
    p.Integer("ScrollStep", &T::ScrollStep, &T::SetScrollStep).Default(5);
}

// The running timers are the only record of Blink and Scroll. A tick stops its timer for a moment,
// so it must start it again before it ends, or the property would read false.
bool TBannerTool::Blink() const { return blinkTimer_->isActive(); }
bool TBannerTool::Scroll() const { return scrollTimer_->isActive(); }
int TBannerTool::ScrollDelay() const { return scrollTimer_->interval(); }
int TBannerTool::BlinkInterval() const { return blinkTimer_->interval(); }

void TBannerTool::SetBlink(bool value)
{
    if (SwitchTimer(*blinkTimer_, value) && Active()) RequestRepaint();
}

void TBannerTool::SetScroll(bool value)
{
    if (SwitchTimer(*scrollTimer_, value) && Active()) RequestRepaint();
}

void TBannerTool::SetScrollDelay(int value)
{
    SetThroughPart(this, [this] { return ScrollDelay(); }, [&] { scrollTimer_->setInterval(value); });
}

void TBannerTool::SetBlinkDelayOn(int value) { ChangeInteger(blinkDelayOn_, value); }
void TBannerTool::SetBlinkDelayOff(int value) { ChangeInteger(blinkDelayOff_, value); }
void TBannerTool::SetScrollStep(int value) { ChangeInteger(scrollStep_, std::max(1, value)); }

void TBannerTool::SetScrollDirection(TScrollDirection value)
{
    scrollDirection_ = value;
    // The two directions count offset_ with opposite signs, so a kept offset would be out of range
    // for the other one.
    offset_ = 0;
    if (Active()) RequestRepaint();
}

void TBannerTool::BlinkTick()
{
    if (!Active()) return;
    blinkTimer_->stop();
    showing_ = !showing_;
    // The flip comes first: the interval is that of the state now beginning.
    blinkTimer_->setInterval(showing_ ? blinkDelayOn_ : blinkDelayOff_);
    RequestRepaint();
    blinkTimer_->start();
}

void TBannerTool::ScrollTick()
{
    if (!Active()) return;
    scrollTimer_->stop();
    const int width = Width();
    if (scrollDirection_ == sdLeftRight) {
        offset_ += scrollStep_;
        if (offset_ > 2 * width) offset_ = 0;
    } else {
        offset_ -= scrollStep_;
        // With a width of 100 and a step of 5, offset_ runs from 0 to -200 and the text shift from
        // 100 to -100: in from one side, out at the other. The next value, -205, starts over at 0.
        if (offset_ < -2 * width) offset_ = 0;
    }
    RequestRepaint();
    scrollTimer_->start();
}

int TBannerTool::GetTextOffset()
{
    if (!Scroll()) return 0;
    return scrollDirection_ == sdLeftRight ? offset_ - Width() : offset_ + Width();
}

void TBannerTool::HandleChartEvent(TChartEventCode code)
{
    if (showing_) TAnnotationTool::HandleChartEvent(code);
}

std::string TBannerTool::GetDescription() const { return DuvMsgToolBanner; }
std::string TBannerTool::GetSummary() const { return DuvMsgToolBannerSummary; }

void TBannerTool::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TBannerTool*>(source); other && other != this) {
    }
    TAnnotationTool::Assign(source);
}

void DuvBannerToolInitialization() { StartToolUnit(BannerToolStarts, {&TBannerTool::StaticClass()}); }
void DuvBannerToolFinalization() { StopToolUnit(BannerToolStarts, {&TBannerTool::StaticClass()}); }

/*
 * Plays an AVI file into a picture, one frame at each timeout of a timer. Play opens the reader,
 * sets the range from current_ to last_ and starts the timer. Tick then decodes the frame at
 * current_, filters and shows it, fires OnFrame and moves on, until the last frame either wraps to
 * the start or calls Stop. The frame stays in bitmap_, which also tells SetActive and SetPicture
 * whether this tool has shown anything yet.
 */
#include "chart/tools/DuvVideoPlayer.h"

#include <QTimer>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/graphics/DuvFilterBase.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/UiServices.h"

namespace {

// Passed to both StartToolUnit and StopToolUnit, so the start and stop of this unit share one
// counter.
int VideoPlayerStarts = 0;

}  // namespace

TVideoPlayerTool::TVideoPlayerTool(TComponent* owner)
    : TDuvCustomTool(owner), filters_(std::make_unique<TFilterItems>(this)), timer_(std::make_unique<QTimer>())
{
    timer_->setInterval(1);
    // Qt does not support exceptions leaving a slot, so an error from Tick is shown to the user
    // here instead.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        try {
            Tick();
        } catch (const std::exception& error) {
            UiServices().ShowError(error.what());
        }
    });
}

TVideoPlayerTool::~TVideoPlayerTool()
{
    // The timer goes first, so that no timeout can run Tick on a tool that is half gone.
    timer_.reset();
    CloseFile();
    SetParentChart(nullptr);
}

void TVideoPlayerTool::DeclareProperties(TPropertyDeclarer<TVideoPlayerTool>& p)
{
    using T = TVideoPlayerTool;
    p.Integer("Delay", &T::Delay, &T::SetDelay).Default(1);
    p.String("FileName", &T::FileName, &T::SetFileName).Default(std::string());
    p.Boolean("Loop", &T::Loop, &T::SetLoop).Default(false);
    p.Event("OnFrame", &T::OnFrame);
}

void TVideoPlayerTool::DefineProperties(TFiler& filer)
{
    TDuvCustomTool::DefineProperties(filer);
    // The filters are a list and not a plain value, so they get their own reader and writer; the
    // last argument is true only when there is at least one filter to store.
    filer.DefineProperty(
        "Filters", [this](TReader& reader) { TDuvPicture::ReadFilterItems(reader, *filters_); },
        [this](TWriter& writer) { TDuvPicture::WriteFilterItems(writer, *filters_); }, filters_->Count() > 0);
}

void TVideoPlayerTool::SetFilters(const TFilterItems* value)
{
    if (value && value != filters_.get()) filters_->Assign(value);
}

int TVideoPlayerTool::Delay() const { return timer_->interval(); }
void TVideoPlayerTool::SetDelay(int value)
{
    // Negative delays count as 0, so SetDelay(-5) at a delay of 0 changes and announces nothing.
    if (std::max(0, value) == Delay()) return;
    timer_->setInterval(std::max(0, value));
    AnnounceChange(this);
}

// target_ is a bare pointer and counts only while targetOwner_ still refers to a component, so
// read it through here.
TDuvPicture* TVideoPlayerTool::Picture() const { return targetOwner_ ? target_ : nullptr; }

TDuvPicture* TVideoPlayerTool::ShownPicture() const
{
    if (TDuvPicture* target = Picture()) return target;
    auto* chart = dynamic_cast<TCustomDuvPanelExtended*>(ParentChart());
    return chart ? chart->GetBackImage() : nullptr;
}

void TVideoPlayerTool::Show(const QImage* picture)
{
    if (TDuvPicture* shown = ShownPicture()) shown->SetGraphic(picture);
}

void TVideoPlayerTool::SetPicture(TDuvPicture* value, TComponent* owner)
{
    if (value == Picture()) return;
    // Only a picture this tool has shown frames in is cleared: a back image of the chart's own stays.
    if (bitmap_) Show(nullptr);
    // Show above finds its picture through target_, so the old picture has to be cleared before
    // the new one is stored.
    target_ = value;
    targetOwner_ = value ? owner : nullptr;
}

int TVideoPlayerTool::FirstFrame() const { return reader_.IsOpen() ? reader_.Start() : -1; }

void TVideoPlayerTool::CloseFile() { reader_.Close(); }

void TVideoPlayerTool::Play()
{
    if (playing_) return;
    const TAviResult opened = reader_.Open(fileName_);
    // TooLarge carries a message of its own, which is thrown before CheckAvi gets the general
    // result.
    if (!reader_.TooLarge().empty()) throw Exception(reader_.TooLarge());
    CheckAvi(opened);
    if (!reader_.CanDecode()) {
        CloseFile();
        throw Exception("Error GetFrameOpen AVI file stream");
    }
    current_ = reader_.Start();
    // last_ is inclusive: a start of 0 and a length of 100 give 99.
    last_ = current_ + reader_.Length() - 1;
    playing_ = true;
    timer_->start();
}

void TVideoPlayerTool::Stop()
{
    if (!playing_) return;
    timer_->stop();
    CloseFile();
    playing_ = false;
}

void TVideoPlayerTool::Tick()
{
    if (!playing_) return;
    QImage frame = reader_.Frame(current_);
    if (frame.isNull()) {
        timer_->stop();
        throw Exception("Error GetFrame AVI file stream");
    }
    bitmap_ = std::make_unique<QImage>(std::move(frame));
    filters_->ApplyAll(*bitmap_);
    Show(bitmap_.get());
    if (!Picture()) {
        // The video shows behind the chart only where no background gradient covers it.
        auto* chart = dynamic_cast<TCustomDuvPanelExtended*>(ParentChart());
        if (chart && !chart->BackImageInside() && chart->PeekGradient() && chart->PeekGradient()->Visible())
            chart->PeekGradient()->SetVisible(false);
    }
    // Fired before the position moves, so a handler reads the number of the shown frame from
    // Position().
    if (OnFrame) OnFrame(this);
    if (current_ < last_)
        ++current_;
    else if (loop_)
        current_ = reader_.Start();
    else
        Stop();
}

void TVideoPlayerTool::SetActive(bool value)
{
    TDuvCustomTool::SetActive(value);
    // A tool that showed nothing yet leaves the pictures (a stored back image) alone.
    if (bitmap_) Show(value ? bitmap_.get() : nullptr);
}

std::string TVideoPlayerTool::GetDescription() const { return DuvMsgToolVideoPlayer; }
std::string TVideoPlayerTool::GetSummary() const { return DuvMsgToolVideoPlayerSummary; }

void TVideoPlayerTool::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TVideoPlayerTool*>(source); other && other != this) {
        filters_->Assign(other->filters_.get());
    }
    TDuvCustomTool::Assign(source);
}

void DuvVideoPlayerInitialization() { StartToolUnit(VideoPlayerStarts, {&TVideoPlayerTool::StaticClass()}); }

void DuvVideoPlayerFinalization() { StopToolUnit(VideoPlayerStarts, {&TVideoPlayerTool::StaticClass()}); }

/*
 * Records the chart's drawings as frames of an AVI file. StartRecording opens the file and its
 * stream, then each AfterDraw event hands the canvas' buffer bitmap to WriteFrame until
 * StopRecording closes the file. The first picture fixes the frame size, and later ones are fitted
 * to it. A writer error ends the recording before it is reported.
 */
#include "chart/tools/DuvVideo.h"

#include <QPainter>
#include <QTimer>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/UiServices.h"

namespace {

int VideoStarts = 0;

}  // namespace

TVideoTool::TVideoTool(TComponent* owner) : TDuvCustomTool(owner) {}

TVideoTool::~TVideoTool()
{
    if (recording_) {
        try {
            StopRecording();
        } catch (const std::exception&) {
            // The file is closed whatever the close answered; a destructor reports nothing.
        }
    }
    SetParentChart(nullptr);
}

void TVideoTool::DeclareProperties(TPropertyDeclarer<TVideoTool>& p)
{
    using T = TVideoTool;
    p.String("Compression", &T::Compression, &T::SetCompression).Default(std::string());
    p.Integer("CompressionQuality", &T::CompressionQuality, &T::SetCompressionQuality).Default(8000);
    p.String("FileName", &T::FileName, &T::SetFileName).Default(std::string());
    p.Integer("FrameDuration", &T::FrameDuration, &T::SetFrameDuration).Default(50);
    p.Event("OnNewFrame", &T::OnNewFrame);
    p.Event("OnStart", &T::OnStart);
    p.Event("OnStop", &T::OnStop);
}

void TVideoTool::SetCompression(const std::string& value)
{
    compression_ = value;
    // A chart file naming a codec this machine lacks still loads; recording with it fails then.
    if (ComponentState() & csLoading) return;
    if (!value.empty() && FindAviCompressor(value) < 0)
        throw Exception("No compressor for " + value + " available");
}

void TVideoTool::StartRecording(const std::string& fileName)
{
    fileName_ = fileName;
    if (!ParentChart()) return;
    // The one writer serves every recording, so a running one is closed before the next file is
    // created.
    if (recording_) StopRecording();
    CheckAvi(writer_.Create(fileName));
    TAviStreamInfo info;
    info.Handler = FourCCOf(compression_);
    // Rate divided by Scale gives the frames per second: a duration of 50 yields 1000 / 50 = 20.
    info.Scale = static_cast<std::uint32_t>(frameDuration_);
    info.Rate = 1000;
    info.Quality = static_cast<std::uint32_t>(compressionQuality_);
    // The stream's frame rectangle holds 16-bit values, so a width of 40000 is stored as 32767
    // instead of wrapping to a negative one.
    info.Right = static_cast<std::int16_t>(std::clamp(ParentChart()->Width(), 0, 32767));
    info.Bottom = static_cast<std::int16_t>(std::clamp(ParentChart()->Height(), 0, 32767));
    if (const TAviResult result = writer_.CreateStream(info); result != TAviResult::Ok) {
        writer_.Close();
        CheckAvi(result);
    }
    // A zero count makes WriteFrame take the size and format from the first picture.
    frames_ = 0;
    frameSize_ = {};
    recording_ = true;
    if (OnStart) OnStart(this);
}

void TVideoTool::StopRecording()
{
    if (!recording_ && !writer_.IsOpen()) return;
    // The close result is checked last, so even after a failed close the flag is cleared and
    // OnStop has been called.
    const TAviResult closed = writer_.Close();
    recording_ = false;
    if (OnStop) OnStop(this);
    CheckAvi(closed);
}

QImage TVideoTool::FittedFrame(const QImage& picture) const
{
    // A picture of another size is drawn unscaled at the top left. With frames of 400 x 300, a 500
    // x 200 picture loses its right 100 columns, and the bottom 100 rows keep the panel colour.
    if (picture.size() == frameSize_) return picture;
    QImage frame(frameSize_, QImage::Format_RGB32);
    TCustomAxisPanel* chart = ParentChart();
    frame.fill(ToQColor(chart ? PanelColorToRGB(chart->Color()) : clWhite));
    QPainter painter(&frame);
    painter.drawImage(0, 0, picture);
    return frame;
}

void TVideoTool::WriteFrame(const QImage& picture)
{
    if (!recording_ || picture.isNull()) return;
    if (frames_ == 0) {
        frameSize_ = picture.size();
        const TAviResult result = writer_.SetFormat(picture.width(), picture.height(), compressionQuality_);
        // Stopping comes first, so that the next repaint does not try to write to a failed stream.
        if (result != TAviResult::Ok) {
            StopRecording();
            CheckAvi(result);
        }
    }
    if (const TAviResult result = writer_.WriteFrame(FittedFrame(picture)); result != TAviResult::Ok) {
        StopRecording();
        CheckAvi(result);
    }
    // Counted before the event, so an OnNewFrame handler runs with this frame included.
    ++frames_;
    if (OnNewFrame) OnNewFrame(this);
}

void TVideoTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomTool::HandleChartEvent(code);
    if (code != TChartEventCode::AfterDraw || !recording_ || !ParentChart()) return;
    auto* canvas = dynamic_cast<TDuvCanvas3D*>(&ParentChart()->Canvas());
    // Without a TDuvCanvas3D or a filled buffer this drawing is skipped, and the recording goes
    // on.
    const QImage* buffer = canvas ? canvas->BufferBitmap() : nullptr;
    if (!buffer || buffer->isNull()) return;
    try {
        WriteFrame(*buffer);
    } catch (const std::exception& error) {
        // Not out of the chart's paint: the recording has stopped, the user hears after it.
        QTimer::singleShot(0, [message = std::string(error.what())] { UiServices().ShowError(message); });
    }
}

std::string TVideoTool::GetDescription() const { return DuvMsgToolVideoCreator; }
std::string TVideoTool::GetSummary() const { return DuvMsgToolVideoCreatorSummary; }

void DuvVideoInitialization() { StartToolUnit(VideoStarts, {&TVideoTool::StaticClass()}); }

void DuvVideoFinalization() { StopToolUnit(VideoStarts, {&TVideoTool::StaticClass()}); }

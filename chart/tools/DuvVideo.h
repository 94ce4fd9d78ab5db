#pragma once
// The video recorder tool: while recording, every finished drawing of its chart becomes one frame
// of an AVI video, uncompressed or as Motion-JPEG.
//
// What always holds: every frame has the size of the first one (a chart resized while recording
// is drawn at the top left, the rest in the chart's colour); whatever ends a recording (Stop, a
// frame that could not be written, the tool going) closes the file with the frames written.
#include <QImage>
#include <string>
#include <vector>

#include "chart/engine/RuRazaziLists.h"
#include "chart/tools/DuvAviFile.h"
#include "platform/core/ChangeNotice.h"

class QWidget;

class TVideoTool : public TDuvCustomTool {
    QB_CLASS(TVideoTool, TDuvCustomTool)
public:
    explicit TVideoTool(TComponent* owner = nullptr);
    ~TVideoTool() override;
    static void DeclareProperties(TPropertyDeclarer<TVideoTool>& p);

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& value) { ChangeAndAnnounce(this, fileName_, value); }
    // Milliseconds per frame.
    int FrameDuration() const { return frameDuration_; }
    void SetFrameDuration(int value) { ChangeAndAnnounce(this, frameDuration_, value); }
    // The four characters of a compressor of AviCompressorList; empty: no compression. A code
    // no compressor offers is stored and raises.
    const std::string& Compression() const { return compression_; }
    void SetCompression(const std::string& value);
    int CompressionQuality() const { return compressionQuality_; }
    void SetCompressionQuality(int value) { ChangeAndAnnounce(this, compressionQuality_, value); }
    TNotifyEvent OnStart;
    TNotifyEvent OnStop;
    TNotifyEvent OnNewFrame;

    // Stores the file name; with a chart, opens the file and records from the next drawing on.
    void StartRecording(const std::string& fileName);
    // Closes the file and fires OnStop.
    void StopRecording();
    bool IsRecording() const { return recording_; }
    int Frames() const { return frames_; }
    // The compressors this machine offers for the chart as it will be recorded.
    std::vector<std::string> Compressors() const { return AviCompressorList(); }
    // Whether the chosen compressor has settings of its own to show (none has).
    bool CanConfigureCompressor() const { return false; }
    void ConfigureCompressor(QWidget* owner) { (void)owner; }
    // Writes one frame of the recording (the chart's drawing does so after each paint).
    void WriteFrame(const QImage& picture);

    void HandleChartEvent(TChartEventCode code) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TVideoToolEditor"; }

private:
    // The picture at the first frame's size.
    QImage FittedFrame(const QImage& picture) const;

    std::string fileName_;
    int frameDuration_ = 50;
    std::string compression_;
    int compressionQuality_ = 8000;
    int frames_ = 0;
    bool recording_ = false;
    QSize frameSize_;
    TAviWriter writer_;
};

void DuvVideoInitialization();
void DuvVideoFinalization();

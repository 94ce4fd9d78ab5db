#pragma once
// The video player tool: plays the frames of an AVI video into a picture of its chart (the
// back image unless another part's picture is chosen), one frame per timer tick, each through
// the tool's picture filters.
//
// What always holds: the tool shows frames only in the one target it has; choosing another
// target or deactivating the tool clears the picture it showed. A file that cannot be played
// leaves the player stopped with nothing open.
#include <QImage>
#include <memory>
#include <string>

#include "chart/engine/RuRazaziLists.h"
#include "chart/tools/DuvAviFile.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentRef.h"

class QTimer;
class TDuvPicture;
class TFilterItems;

class TVideoPlayerTool : public TDuvCustomTool {
    QB_CLASS(TVideoPlayerTool, TDuvCustomTool)
public:
    explicit TVideoPlayerTool(TComponent* owner = nullptr);
    ~TVideoPlayerTool() override;
    static void DeclareProperties(TPropertyDeclarer<TVideoPlayerTool>& p);
    void DefineProperties(TFiler& filer) override;

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& value) { ChangeAndAnnounce(this, fileName_, value); }
    TFilterItems& Filters() const { return *filters_; }
    void SetFilters(const TFilterItems* value);
    bool Loop() const { return loop_; }
    void SetLoop(bool value) { ChangeAndAnnounce(this, loop_, value); }
    // The timer's interval in milliseconds.
    int Delay() const;
    void SetDelay(int value);
    TNotifyEvent OnFrame;

    // The picture the frames go to; none: the chart's back image. owner is the component the
    // picture belongs to (an annotation, an image tool, the chart): its going forgets the target.
    TDuvPicture* Picture() const;
    void SetPicture(TDuvPicture* value, TComponent* owner);

    // Raises "AVI Error: " for a file that cannot be read and "Error GetFrameOpen AVI file
    // stream" for frames the player cannot decode.
    void Play();
    void Stop();
    bool Playing() const { return playing_; }
    int FirstFrame() const;
    int LastFrame() const { return last_; }
    int Position() const { return current_; }
    // The last frame shown (after the filters); null before the first.
    QImage* FrameBitmap() const { return bitmap_.get(); }
    QTimer& Timer() const { return *timer_; }
    // One timer tick: shows the frame at the position and moves on.
    void Tick();

    void SetActive(bool value) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TVideoPlayerEditor"; }
    void Assign(const TPersistent* source) override;

private:
    // The picture shown now: the target, else the chart's back image (none without a chart).
    TDuvPicture* ShownPicture() const;
    void Show(const QImage* picture);
    void CloseFile();

    std::string fileName_;
    std::unique_ptr<TFilterItems> filters_;
    bool loop_ = false;
    TDuvPicture* target_ = nullptr;
    TComponentRef<TComponent> targetOwner_{this};
    std::unique_ptr<QImage> bitmap_;
    int current_ = 0;
    bool playing_ = false;
    std::unique_ptr<QTimer> timer_;
    int last_ = -1;
    TAviReader reader_;
};

void DuvVideoPlayerInitialization();
void DuvVideoPlayerFinalization();

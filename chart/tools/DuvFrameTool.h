#pragma once
// The tool that draws a picture frame around the whole chart panel: one strip of a frame picture
// stretched along each side with mitred corners, and an optional mat inside it.
//
// What always holds: the chart's margins are the tool's only while it set them; deactivating,
// removing or shrinking the frame gives the chart its default percent margins back.
#include <memory>

#include "chart/engine/RuRazaziLists.h"

class TDuvPicture;
class TRotateFilter;

class TFrameTool : public TDuvCustomTool {
    QB_CLASS(TFrameTool, TDuvCustomTool)
public:
    explicit TFrameTool(TComponent* owner = nullptr);
    ~TFrameTool() override;
    static void DeclareProperties(TPropertyDeclarer<TFrameTool>& p);

    // The picture of the frame's left side; stored with the chart only for style 0.
    TDuvPicture* Frame() const { return frame_.get(); }
    // Copied; none clears the picture, and no strips are drawn.
    void SetFrame(const TDuvPicture* value);
    // The mat's width in pixels.
    int Paspartou() const { return paspartou_; }
    void SetPaspartou(int value);
    bool ResizeChart() const { return resizeChart_; }
    void SetResizeChart(bool value);
    int Size() const { return size_; }
    void SetSize(int value);
    // Built-in frame 1..7 ("DuvFrame" and the number); 0 keeps the user's picture.
    int Style() const { return style_; }
    void SetStyle(int value);

    TDuvBrush* GetBrush() const { return &Brush(); }
    TDuvPen* GetPen() const { return &Pen(); }

    void SetActive(bool value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void HandleChartEvent(TChartEventCode code) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TFrameToolEditor"; }
    void Assign(const TPersistent* source) override;

private:
    void UpdateMargins();
    void DrawFrame();

    std::unique_ptr<TDuvPicture> frame_;
    std::unique_ptr<TRotateFilter> rotate_;
    int paspartou_ = 16;
    bool resizeChart_ = true;
    int size_ = 16;
    int style_ = 0;
    bool marginsSet_ = false;
};

void DuvFrameToolInitialization();
void DuvFrameToolFinalization();

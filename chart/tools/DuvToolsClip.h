#pragma once
// Two tools of the tools unit: one that keeps a series inside the rectangle of its axes, and one
// that shows the chart alone over the whole desktop while it is active.
//
// What always holds: the chart model never touches a window itself; full screen goes through the
// windows service the widget layer installs, and without one Active only stores.
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ChangeNotice.h"

class TFullScreenTool;

class TClipSeriesTool : public TDuvCustomToolSeries {
    QB_CLASS(TClipSeriesTool, TDuvCustomToolSeries)
public:
    explicit TClipSeriesTool(TComponent* owner = nullptr);
    ~TClipSeriesTool() override;
    static void DeclareProperties(TPropertyDeclarer<TClipSeriesTool>& p);

    void HandleSeriesEvent(TSeriesEventCode code, TCustomChartSeries* series) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
};

// The window that holds a chart in full screen, made and undone by the widget layer.
class IFullScreenWindows {
public:
    virtual ~IFullScreenWindows() = default;
    // Moves the chart's window into a new borderless top-level window over every screen, whose
    // release key and close request go to the tool; false when the chart has no window here.
    virtual bool Enter(TFullScreenTool& tool, TCustomAxisPanel& chart) = 0;
    // True while the chart sits in the full-screen window of that tool.
    virtual bool HoldsChart(const TFullScreenTool& tool, const TCustomAxisPanel& chart) const = 0;
    // Puts the chart's window back into the parent it had; frees the full-screen window when
    // freeWindow is set (not during the window's own close request).
    virtual void Leave(const TFullScreenTool& tool, TCustomAxisPanel& chart, bool freeWindow) = 0;
    // The rectangle of all screens together.
    virtual TRect DesktopRect() const = 0;
};
// The installed service, or null; the caller keeps it alive while installed.
IFullScreenWindows* FullScreenWindows();
void SetFullScreenWindows(IFullScreenWindows* windows);

class TFullScreenTool : public TDuvCustomTool {
    QB_CLASS(TFullScreenTool, TDuvCustomTool)
public:
    explicit TFullScreenTool(TComponent* owner = nullptr);
    ~TFullScreenTool() override;
    static void DeclareProperties(TPropertyDeclarer<TFullScreenTool>& p);
    // Leaves full screen while the tool still has its chart.
    void BeforeDestruction() override;

    // The virtual key code that ends full screen (27, Escape).
    int ReleaseKey() const { return releaseKey_; }
    void SetReleaseKey(int value) { ChangeAndAnnounce(this, releaseKey_, value); }
    TNotifyEvent OnReset;

    void SetActive(bool value) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return {}; }

    // From the full-screen window: a released key (true when it ended full screen) and the
    // window's close request, after which the window closes itself.
    bool KeyReleased(int key);
    void CloseRequested();

private:
    void Enter();
    void Leave();

    int releaseKey_ = 27;
    bool freeWindow_ = true;
    TAlign savedAlign_ = alNone;
    TRect savedBounds_;
};

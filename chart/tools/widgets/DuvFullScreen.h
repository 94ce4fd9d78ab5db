#pragma once
// The full-screen window of the full-screen tool: the chart's window moves into a borderless
// top-level window over every screen and back into its own parent (and layout place) afterwards.
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

#include "chart/tools/DuvToolsClip.h"

class TFullScreenWindow : public QWidget {
public:
    explicit TFullScreenWindow(TFullScreenTool& tool);
    // The tool this window shows the chart for; null once it let the chart go.
    TFullScreenTool* Tool() const { return tool_; }
    void Release() { tool_ = nullptr; }

protected:
    // Key preview: the release key reaches the tool before the chart sees it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool KeyReleased(int qtKey);
    TFullScreenTool* tool_;
};

class TFullScreenWindows : public IFullScreenWindows {
public:
    bool Enter(TFullScreenTool& tool, TCustomAxisPanel& chart) override;
    bool HoldsChart(const TFullScreenTool& tool, const TCustomAxisPanel& chart) const override;
    void Leave(const TFullScreenTool& tool, TCustomAxisPanel& chart, bool freeWindow) override;
    TRect DesktopRect() const override;
    // The window holding the chart for tool, or null.
    TFullScreenWindow* WindowOf(const TFullScreenTool& tool) const;

private:
    struct TEntry {
        const TFullScreenTool* Tool = nullptr;
        const TCustomAxisPanel* Chart = nullptr;
        QPointer<QWidget> Host;
        QPointer<QWidget> Parent;
        QRect Geometry;
        bool Visible = true;
        // The place in the parent's box or grid layout, when it had one.
        int LayoutIndex = -1;
        int Row = 0, Column = 0, RowSpan = 1, ColumnSpan = 1, Stretch = 0;
        QPointer<TFullScreenWindow> Window;
    };
    const TEntry* Find(const TFullScreenTool& tool, const TCustomAxisPanel& chart) const;
    std::vector<TEntry> entries_;
};

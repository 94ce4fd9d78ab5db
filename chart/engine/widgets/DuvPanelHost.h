#pragma once
// The widget that shows a chart panel on screen. It is the panel's window: paints, sizes, mouse,
// wheel, keys (arrow keys too), the mouse leaving and, for charts, things dragged over or dropped
// on it go to the panel model, and the model's
// requests (repaint, cursor, focus, rounded clipping, hints) come back here. Nothing else lives here.
#include <QCursor>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "chart/engine/DuvPanel.h"
#include "chart/engine/PanelScreen.h"

class TDuvPanelHost : public QWidget, public IPanelWindow, public IPanelScreenMapping {
public:
    // The panel must outlive the host, or be freed together with it by the caller.
    explicit TDuvPanelHost(TCustomDuvPanel& panel, QWidget* parent = nullptr);
    ~TDuvPanelHost() override;
    TCustomDuvPanel& Panel() const { return panel_; }

    void RepaintWindow() override;
    void RepaintWindowPart(const QRegion& part) override;
    void RepaintWindowPartNow(const QRegion& part) override;
    void RepaintWindowNow() override;
    TRect ClientRect() const override;
    void SetRoundRegion(int radius) override;
    void ShowCursor(TCursor cursor) override;
    bool CanFocus() const override;
    bool Focused() const override;
    bool ParentFocused() const override;
    void TakeFocus() override;
    TPoint MousePos() const override;
    // IPanelScreenMapping
    TPoint ClientToScreen(const TPoint& p) const override;
    TColor ParentBackground() const override;
    // Qt's tool tip, shown at once (the caller asks as the mouse reaches a point) and kept for
    // the application's hint hide pause.
    void ActivateHint(const std::string& text, const TPoint& clientPoint, const TFont& font, TColor color) override;
    void CancelHint() override;
    void ResizeWindow(int width, int height) override;

protected:
    // The panel's own Hint shows as the tool tip while ShowHint is on.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A chart whose description changed since it was last told says so to screen readers.
    void AnnounceDescription();
    TCustomDuvPanel& panel_;
    bool keyFocus_ = false;  // the focus came by the keyboard: the chart shows it
    std::string announced_;
};

// Draws at once the buffers of the panels these hosts show, on every thread of Qt's global pool
// (up to PanelDrawWorkers) while the caller waits, so that their next paints only show the
// buffers. The caller does not draw along: Qt splits every large fill of a painter outside that
// pool over the pool's threads and waits for them, so its fills would queue behind the panels;
// on the pool's threads the fills stay where they are. Panels that draw without a buffer of
// their own, or whose buffer is current, are left to their paints; a panel that fails to draw
// is too, so that its paint reports the error.
void DrawPanelBuffersAhead(const std::vector<TDuvPanelHost*>& hosts);
// The threads that draw due panels ahead on a pool of poolThreads threads: one per panel, as many
// as the pool has, at most four.
int PanelDrawWorkers(int due, int poolThreads);

// The shape Qt shows for a cursor number (the chart hand included).
Qt::CursorShape CursorShapeOf(TCursor cursor);
// Cursors loaded from files are kept by the editors, which answer here for the numbers they hold.
using TLoadedCursorLookup = std::function<bool(TCursor cursor, QCursor& shown)>;
void SetLoadedCursorLookup(TLoadedCursorLookup lookup);
// The cursor a chart window shows for a cursor number: a loaded one, else its shape.
QCursor ChartCursorOf(TCursor cursor);
// Qt's keyboard and mouse state as the panel's shift state.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// Qt's key as the panel's key code; 0 for keys charts do not answer.
int KeyCodeOf(int qtKey);

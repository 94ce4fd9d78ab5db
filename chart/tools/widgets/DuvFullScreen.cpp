/*
 * Moves a chart's host widget into a frameless window covering the bounding rectangle of the
 * screens, and later puts it back where it was. Enter records the host's parent, geometry and
 * layout slot in entries_ before reparenting it; Leave finds that entry by tool and chart and
 * replays it. Meanwhile the window passes key releases and its own closing on to the tool, until
 * Release cuts that link.
 */
#include "chart/tools/widgets/DuvFullScreen.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/widgets/DuvPanelHost.h"

TFullScreenWindow::TFullScreenWindow(TFullScreenTool& tool)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), tool_(&tool)
{
    setObjectName("FullScreenWindow");
    setAccessibleName(QString::fromStdString(tool.GetDescription()));
}

bool TFullScreenWindow::KeyReleased(int qtKey)
{
    // A zero code counts as no key and is not offered to the tool. After Release the tool pointer
    // is null, so key releases fall through to Qt's own handling.
    const int key = KeyCodeOf(qtKey);
    return tool_ && key != 0 && tool_->KeyReleased(key);
}

bool TFullScreenWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here, so a release the tool has used does not reach the host
    // as well.
    if (event->type() == QEvent::KeyRelease && KeyReleased(static_cast<QKeyEvent*>(event)->key())) return true;
    return QWidget::eventFilter(watched, event);
}

void TFullScreenWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (KeyReleased(event->key()))
        event->accept();
    else
        QWidget::keyReleaseEvent(event);
}

void TFullScreenWindow::closeEvent(QCloseEvent* event)
{
    // The tool takes the chart back without freeing this window, which is inside its own close.
    if (tool_) tool_->CloseRequested();
    event->accept();
    // Deletion is deferred because this object's closeEvent is still running.
    deleteLater();
}

// ---------------------------------------------------------------- the service

TRect TFullScreenWindows::DesktopRect() const
{
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens()) all = all.united(screen->geometry());
    // QRect::right() is left + width - 1, so the far edges are computed instead: screens spanning
    // x 0 to 3839 have width 3840 and give a right edge of 3840.
    return TRect{all.left(), all.top(), all.left() + all.width(), all.top() + all.height()};
}

const TFullScreenWindows::TEntry* TFullScreenWindows::Find(const TFullScreenTool& tool,
                                                           const TCustomAxisPanel& chart) const
{
    for (const TEntry& entry : entries_)
        if (entry.Tool == &tool && entry.Chart == &chart) return &entry;
    return nullptr;
}

TFullScreenWindow* TFullScreenWindows::WindowOf(const TFullScreenTool& tool) const
{
    for (const TEntry& entry : entries_)
        if (entry.Tool == &tool) return entry.Window;
    return nullptr;
}

bool TFullScreenWindows::Enter(TFullScreenTool& tool, TCustomAxisPanel& chart)
{
    auto* host = dynamic_cast<TDuvPanelHost*>(chart.Window());
    if (!host || Find(tool, chart)) return false;
    TEntry entry;
    entry.Tool = &tool;
    entry.Chart = &chart;
    entry.Host = host;
    entry.Parent = host->parentWidget();
    entry.Geometry = host->geometry();
    // A host inside a parent that is not shown yet is not visible but not hidden either; it counts
    // as visible here, so Leave shows it again.
    entry.Visible = host->isVisible() || !host->isHidden();
    if (QLayout* layout = entry.Parent ? entry.Parent->layout() : nullptr) {
        // The index is -1 for a host the layout does not hold; Leave then restores the geometry
        // alone.
        entry.LayoutIndex = layout->indexOf(host);
        if (auto* grid = dynamic_cast<QGridLayout*>(layout); grid && entry.LayoutIndex >= 0)
            grid->getItemPosition(entry.LayoutIndex, &entry.Row, &entry.Column, &entry.RowSpan, &entry.ColumnSpan);
        else if (auto* box = dynamic_cast<QBoxLayout*>(layout); box && entry.LayoutIndex >= 0)
            entry.Stretch = box->stretch(entry.LayoutIndex);
    }
    const TRect desktop = DesktopRect();
    auto* window = new TFullScreenWindow(tool);
    window->setGeometry(desktop.Left, desktop.Top, desktop.Width(), desktop.Height());
    // setParent takes the host out of its old layout and hides it, so its place had to be read
    // before this line and show() has to follow.
    host->setParent(window);
    host->setGeometry(0, 0, desktop.Width(), desktop.Height());
    host->installEventFilter(window);
    host->show();
    entry.Window = window;
    entries_.push_back(entry);
    window->show();
    host->setFocus();
    return true;
}

bool TFullScreenWindows::HoldsChart(const TFullScreenTool& tool, const TCustomAxisPanel& chart) const
{
    const TEntry* entry = Find(tool, chart);
    // The QPointers turn null when their widgets are destroyed, so a lost host or window answers
    // false, as does a host that was moved elsewhere.
    return entry && entry->Host && entry->Window && entry->Host->parentWidget() == entry->Window;
}

void TFullScreenWindows::Leave(const TFullScreenTool& tool, TCustomAxisPanel& chart, bool freeWindow)
{
    const TEntry* found = Find(tool, chart);
    if (!found) return;
    // Copied because the erase below invalidates found. With the entry gone, a nested Leave for
    // the same pair returns at once.
    const TEntry entry = *found;
    entries_.erase(entries_.begin() + (found - entries_.data()));
    // The link is cut before the window is hidden, so the steps below cannot send a key or a close
    // request back to the tool.
    if (entry.Window) entry.Window->Release();
    if (QWidget* host = entry.Host) {
        if (entry.Window) host->removeEventFilter(entry.Window);
        // A parent on its way out takes no chart: the chart is left without one.
        QWidget* parent = entry.Parent;
        host->setParent(parent);
        host->setGeometry(entry.Geometry);
        QLayout* layout = parent ? parent->layout() : nullptr;
        if (auto* grid = dynamic_cast<QGridLayout*>(layout); grid && entry.LayoutIndex >= 0)
            grid->addWidget(host, entry.Row, entry.Column, entry.RowSpan, entry.ColumnSpan);
        else if (auto* box = dynamic_cast<QBoxLayout*>(layout); box && entry.LayoutIndex >= 0)
            box->insertWidget(entry.LayoutIndex, host, entry.Stretch);
        if (entry.Visible) host->show();
    }
    if (entry.Window) {
        entry.Window->hide();
        // Freed later either way: the release key arrives inside the window's own event handling.
        if (freeWindow) entry.Window->deleteLater();
    }
}

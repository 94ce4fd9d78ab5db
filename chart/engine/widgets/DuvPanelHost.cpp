/*
 * Puts a panel into a Qt widget and translates in both directions. Qt's paint, mouse, key, focus
 * and drag events become calls on the panel in its own codes, while the panel's requests for
 * repaints, cursors, focus and hints become calls on the widget. The constructor links the two
 * through SetWindow and the destructor undoes the link, so the panel must still exist when its
 * host is destroyed. Mouse, key and drag handlers reach the panel through Forward, which ends an
 * EAbort there. Dirty panel buffers can also be drawn on pool threads before their paint events,
 * which is why repaint requests check the calling thread.
 */
#include "chart/engine/widgets/DuvPanelHost.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QThread>
#include <QThreadPool>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <semaphore>
#include <utility>

#include "chart/engine/Chart.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/HintSettings.h"

namespace {
TMouseButton ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

// A handler that cancels the event ends it silently; anything else goes to the application.
template <class F>
void Forward(F action)
{
    try {
        action();
    } catch (const EAbort&) {
    }
}

// The panel shown by the widget a drag comes from, when it is a chart window of this program.
TObject* DragSourceOf(const QDropEvent* event)
{
    // For a drag that comes from another application source() is null, the cast keeps it null, and
    // the chart is told of no source object.
    const auto* host = dynamic_cast<const TDuvPanelHost*>(event->source());
    return host ? &host->Panel() : nullptr;
}
}  // namespace

Qt::CursorShape CursorShapeOf(TCursor cursor)
{
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    // Qt names the diagonals by slash direction: SizeBDiag runs from north-east to south-west,
    // SizeFDiag from north-west to south-east.
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crHandPoint:
    case crDuvHand: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

namespace {
TLoadedCursorLookup& LoadedCursorLookup()
{
    static TLoadedCursorLookup lookup;
    return lookup;
}
}  // namespace

void SetLoadedCursorLookup(TLoadedCursorLookup lookup) { LoadedCursorLookup() = std::move(lookup); }

QCursor ChartCursorOf(TCursor cursor)
{
    QCursor shown;
    // The lookup comes first and counts only when it answers true; otherwise the cursor falls back
    // to a standard shape, which is the arrow for a code CursorShapeOf does not list.
    if (LoadedCursorLookup() && LoadedCursorLookup()(cursor, shown)) return shown;
    return QCursor(CursorShapeOf(cursor));
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier) shift.Include(ssShift);
    if (modifiers & Qt::AltModifier) shift.Include(ssAlt);
    if (modifiers & Qt::ControlModifier) shift.Include(ssCtrl);
    if (buttons & Qt::LeftButton) shift.Include(ssLeft);
    if (buttons & Qt::RightButton) shift.Include(ssRight);
    if (buttons & Qt::MiddleButton) shift.Include(ssMiddle);
    return shift;
}

int KeyCodeOf(int qtKey)
{
    static const std::pair<int, int> keys[] = {
        {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE},   {Qt::Key_PageUp, VK_PRIOR},
        {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, VK_END},       {Qt::Key_Home, VK_HOME},
        {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},         {Qt::Key_Right, VK_RIGHT},
        {Qt::Key_Down, VK_DOWN},      {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
    };
    for (const auto& [qt, code] : keys)
        if (qt == qtKey) return code;
    // Qt's codes for digits and capital letters are their ASCII codes, which the virtual key codes
    // share, so they pass unchanged: Key_A is 65 with or without Shift.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
    // 0 stands for a key without a code here, such as F1; the key handlers test for it.
    return 0;
}

namespace {

// A chart reads to a screen reader as a chart; its description is the host's, set at each
// drawing that changes it.
QAccessibleInterface* ChartAccessibleFactory(const QString&, QObject* object)
{
    auto* host = dynamic_cast<TDuvPanelHost*>(object);
    // A null answer leaves the object to Qt's other factories, so a panel without axes keeps the
    // usual widget interface.
    if (!host || !dynamic_cast<TCustomAxisPanel*>(&host->Panel())) return nullptr;
    return new QAccessibleWidget(host, QAccessible::Chart);
}

}  // namespace

TDuvPanelHost::TDuvPanelHost(TCustomDuvPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    // The initialiser of a static local runs once, so the factory is installed with the first host
    // and not again for later ones.
    static const bool factory = [] {
        QAccessible::installFactory(&ChartAccessibleFactory);
        return true;
    }();
    (void)factory;
    // The panel paints every pixel itself from its own picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt sends mouse moves only while a button is held, and the panel would miss
    // plain hovering.
    setMouseTracking(true);
    setFocusPolicy(panel.TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
    setAccessibleName(QString::fromStdString(panel.Name().empty() ? panel.ClassName() : panel.Name()));
    setGeometry(panel.Left(), panel.Top(), panel.Width(), panel.Height());
    setCursor(ChartCursorOf(panel.Cursor()));
    panel_.SetWindow(this);
    panel_.SetBorderRegion();
    // Charts let their tools take what is dragged onto them.
    setAcceptDrops(dynamic_cast<TCustomChart*>(&panel_) != nullptr);
}

TDuvPanelHost::~TDuvPanelHost()
{
    // Another host may have taken the panel over since; its link must stay.
    if (panel_.Window() == this) panel_.SetWindow(nullptr);
}

void TDuvPanelHost::RepaintWindow()
{
    // A panel drawn ahead on a pool thread may ask too: the request waits for this thread.
    if (QThread::currentThread() != thread()) {
        // Queued, not blocking: when this widget's thread waits in DrawPanelBuffersAhead, a worker
        // that blocked on it here would never finish. With this as the context, Qt drops the
        // request if the host is destroyed first.
        QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
        return;
    }
    update();
}

void TDuvPanelHost::RepaintWindowPart(const QRegion& part)
{
    // From another thread the part is given up and the whole widget is repainted later.
    if (QThread::currentThread() != thread()) return RepaintWindow();
    update(part);
}

void TDuvPanelHost::RepaintWindowPartNow(const QRegion& part)
{
    // Only a visible widget on its own thread is painted before the call returns. Any other case
    // falls back to RepaintWindowPart, and from another thread on to the queued repaint of
    // RepaintWindow.
    if (QThread::currentThread() != thread() || !isVisible()) return RepaintWindowPart(part);
    repaint(part);
}

void TDuvPanelHost::RepaintWindowNow()
{
    if (QThread::currentThread() != thread() || !isVisible()) return RepaintWindow();
    repaint();
}

TRect TDuvPanelHost::ClientRect() const { return {0, 0, width(), height()}; }

void TDuvPanelHost::SetRoundRegion(int radius)
{
    if (radius <= 0) {
        clearMask();
        return;
    }
    QPainterPath path;
    // The radius is halved for each corner: 20 gives corners curved over 10 pixels.
    path.addRoundedRect(QRectF(0, 0, width(), height()), radius / 2.0, radius / 2.0);
    // The mask is cut for the present width and height and does not follow a later resize by
    // itself, so a new size needs a new call.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TDuvPanelHost::ShowCursor(TCursor cursor) { setCursor(ChartCursorOf(cursor)); }

bool TDuvPanelHost::CanFocus() const { return isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus; }

bool TDuvPanelHost::Focused() const { return hasFocus(); }

bool TDuvPanelHost::ParentFocused() const { return parentWidget() && parentWidget()->hasFocus(); }

// The mouse reason makes focusInEvent leave keyFocus_ false, so focus taken by code shows no focus
// frame.
void TDuvPanelHost::TakeFocus() { setFocus(Qt::MouseFocusReason); }

TColor TDuvPanelHost::ParentBackground() const
{
    const QWidget* parent = parentWidget();
    if (!parent) return clNone;
    return FromQRgb(parent->palette().color(parent->backgroundRole()).rgb());
}

TPoint TDuvPanelHost::ClientToScreen(const TPoint& p) const
{
    const QPoint global = mapToGlobal(QPoint(p.X, p.Y));
    return {global.x(), global.y()};
}

TPoint TDuvPanelHost::MousePos() const
{
    const QPoint p = mapFromGlobal(QCursor::pos());
    return {p.x(), p.y()};
}

void TDuvPanelHost::ActivateHint(const std::string& text, const TPoint& clientPoint, const TFont& font, TColor color)
{
    QFont qfont(QString::fromStdString(font.Name()));
    // Points become pixels, rounded down: size 8 at 96 pixels per inch gives 8 * 96 / 72 = 10. At
    // least 1, because Qt refuses a pixel size of 0 or less.
    qfont.setPixelSize(std::max(1, font.Size() * font.PixelsPerInch() / 72));
    qfont.setBold(font.Style().Contains(fsBold));
    qfont.setItalic(font.Style().Contains(fsItalic));
    qfont.setUnderline(font.Style().Contains(fsUnderline));
    qfont.setStrikeOut(font.Style().Contains(fsStrikeOut));
    // Font and palette of QToolTip belong to the whole application. They are set before showText
    // so that this hint appears with them, and they stay in force for tooltips shown afterwards.
    QToolTip::setFont(qfont);
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, ToQColor(PanelColorToRGB(color)));
    palette.setColor(QPalette::ToolTipText, ToQColor(PanelColorToRGB(font.Color())));
    QToolTip::setPalette(palette);
    QToolTip::showText(mapToGlobal(QPoint(clientPoint.X, clientPoint.Y)), QString::fromStdString(text), this, {},
                       ApplicationHints().HintHidePause);
}

void TDuvPanelHost::CancelHint() { QToolTip::hideText(); }

void TDuvPanelHost::ResizeWindow(int width, int height) { resize(width, height); }

bool TDuvPanelHost::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    if (panel_.ShowHint() && !panel_.Hint().empty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), QString::fromStdString(panel_.Hint()), this, {},
                           ApplicationHints().HintHidePause);
    } else {
        QToolTip::hideText();
        // Handled but ignored: Qt then offers the event to the parent widget, which may have a
        // tooltip of its own.
        event->ignore();
    }
    return true;
}

int PanelDrawWorkers(int due, int poolThreads)
{
    // Every thread keeps fonts of its own (Qt's font cache is per thread) and all share one font
    // lock: on eight cores the gallery opened with two threads takes about twice as long as with
    // four, and eight gain nothing more.
    constexpr int kMostWorkers = 4;
    // The smallest of the three decides: 3 due panels with 8 pool threads give 3 workers, 10 due
    // panels give 4. With 0 workers the panels are left to their own paint events.
    return std::max(0, std::min({due, poolThreads, kMostWorkers}));
}

void DrawPanelBuffersAhead(const std::vector<TDuvPanelHost*>& hosts)
{
    struct TAhead {
        std::vector<TDuvPanelHost*> Due;
        std::atomic<std::size_t> Next{0};
        std::counting_semaphore<> Done{0};
    };
    // The workers hold this local by reference, so the function must not return before each of
    // them has released Done.
    TAhead ahead;
    for (TDuvPanelHost* host : hosts) {
        TCustomDuvPanel& panel = host->Panel();
        auto* canvas = dynamic_cast<TDuvCanvas3D*>(&panel.Canvas());
        // Only a dirty buffer is worth drawing ahead, since the later paint can reuse it; a canvas
        // without a buffer would keep nothing of the work.
        if (canvas && canvas->GetBufferedDisplay() && canvas->Dirty() && !panel.IsPrinting && host->width() > 0 &&
            host->height() > 0)
            ahead.Due.push_back(host);
    }
    // One panel gains nothing from a thread of its own.
    if (ahead.Due.size() < 2) return;
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int workers = PanelDrawWorkers(static_cast<int>(ahead.Due.size()), pool.maxThreadCount());
    ahead.Next.store(0, std::memory_order_release);
    for (int i = 0; i < workers; ++i)
        pool.start([&ahead] {
            // Each fetch_add claims one index, so no two workers draw the same entry; hosts must
            // therefore not name a panel twice. Each worker stops at its first index past the end:
            // 5 panels and 4 workers leave Next at 9.
            for (std::size_t n; (n = ahead.Next.fetch_add(1, std::memory_order_acq_rel)) < ahead.Due.size();) {
                TDuvPanelHost* host = ahead.Due[n];
                // The picture stays in the buffer; what the paint would show of it lands in a pixel.
                QImage scratch(1, 1, QImage::Format_RGB32);
                // No exception may leave the task, or Done would go without its release.
                try {
                    QPainter painter(&scratch);
                    host->Panel().Paint(&painter);
                } catch (...) {
                    // Left dirty: the panel's own paint draws it again and reports what went wrong.
                }
            }
            ahead.Done.release();
        });
    // One acquire for each worker started. The caller stands still meanwhile, also while workers
    // queue behind other tasks of the global pool, so a caller on the widgets' thread handles no
    // event that could touch a panel being drawn.
    for (int i = 0; i < workers; ++i) ahead.Done.acquire();
}

void TDuvPanelHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    panel_.Paint(&painter);
    AnnounceDescription();
    // The frame is only for focus that arrived by keyboard; see focusInEvent.
    if (!keyFocus_ || !hasFocus()) return;
    // Over the picture, never into it: the panel's buffer, its copies and prints stay as they are.
    painter.setClipping(false);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

void TDuvPanelHost::AnnounceDescription()
{
    // The axes' ranges are those of the drawing just made.
    const auto* chart = dynamic_cast<const TCustomAxisPanel*>(&panel_);
    if (!chart) return;
    std::string description = ChartAccessibleDescription(*chart);
    // This runs at every paint, so the comparison keeps a screen reader from hearing the same
    // description again and again.
    if (description == announced_) return;
    announced_ = std::move(description);
    // Qt tells the screen reader of the change.
    setAccessibleDescription(QString::fromStdString(announced_));
}

void TDuvPanelHost::resizeEvent(QResizeEvent*)
{
    // The panel learns its new size before it is marked for redrawing. If it answers with
    // ResizeWindow to that same size, the exchange ends there, as Qt sends no resize event for an
    // unchanged size. A mere move needs no new picture, so moveEvent sets the bounds only.
    panel_.SetBounds(x(), y(), width(), height());
    panel_.Invalidate();
}

void TDuvPanelHost::moveEvent(QMoveEvent*) { panel_.SetBounds(x(), y(), width(), height()); }

void TDuvPanelHost::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Forward([&] { panel_.MouseDown(ButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y()); });
}

void TDuvPanelHost::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Qt's buttons() no longer holds the button being released: letting go of the left button
    // alone gives a shift without ssLeft, and only ButtonOf tells which one it was.
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    Forward([&] {
        panel_.MouseUp(ButtonOf(event->button()), shift, p.x(), p.y());
        // A click needs the left button released inside the widget, and follows MouseUp. An EAbort
        // from MouseUp skips it, since both share one Forward. The test uses Qt's button because
        // ButtonOf also answers mbLeft for side buttons.
        if (event->button() == Qt::LeftButton && rect().contains(p)) panel_.Click();
    });
}

void TDuvPanelHost::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Forward([&] { panel_.MouseMove(ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y()); });
}

void TDuvPanelHost::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so MouseDown has to be called here too. A
    // full double click reaches the panel as MouseDown, MouseUp, Click, MouseDown with ssDouble,
    // DblClick, MouseUp, Click.
    TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    shift.Include(ssDouble);
    const QPoint p = event->position().toPoint();
    Forward([&] {
        panel_.MouseDown(ButtonOf(event->button()), shift, p.x(), p.y());
        panel_.DblClick();
    });
}

void TDuvPanelHost::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Stays false when a handler aborts. An unused wheel event is ignored and goes on to the
    // parent, so a surrounding scroll area can still scroll.
    bool used = false;
    Forward([&] { used = panel_.MouseWheel(ShiftStateOf(event->modifiers(), event->buttons()), event->angleDelta().y(), p.x(), p.y()); });
    event->setAccepted(used);
}

void TDuvPanelHost::keyPressEvent(QKeyEvent* event)
{
    int key = KeyCodeOf(event->key());
    const QString text = event->text();
    // A single ASCII character gives KeyDown, if the key has a code, and then KeyPress: A gives
    // KeyDown(65) and KeyPress('a'), while + gives KeyPress alone. An arrow key has no text and
    // gives KeyDown alone. A key with neither code nor ASCII text, such as F1, goes to QWidget,
    // which passes it on to the parent.
    if (text.size() == 1 && text.at(0).unicode() < 0x80) {
        char ch = static_cast<char>(text.at(0).unicode());
        Forward([&] {
            if (key != 0) panel_.KeyDown(key, ShiftStateOf(event->modifiers(), {}));
            panel_.KeyPress(ch);
        });
    } else if (key == 0) {
        QWidget::keyPressEvent(event);
        return;
    } else {
        Forward([&] { panel_.KeyDown(key, ShiftStateOf(event->modifiers(), {})); });
    }
    // The window hears Escape too (with or without its text): a dialog holding a chart closes with it.
    if (event->key() == Qt::Key_Escape) event->ignore();
}

void TDuvPanelHost::keyReleaseEvent(QKeyEvent* event)
{
    int key = KeyCodeOf(event->key());
    // A key without a code gets no KeyUp, just as it got no KeyDown, even if its character went to
    // KeyPress.
    if (key == 0) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    Forward([&] { panel_.KeyUp(key, ShiftStateOf(event->modifiers(), {})); });
}

void TDuvPanelHost::leaveEvent(QEvent*)
{
    Forward([&] { panel_.MouseLeave(); });
}

void TDuvPanelHost::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) panel_.SysColorChange();
    QWidget::changeEvent(event);
}

void TDuvPanelHost::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Tab, Shift+Tab and a shortcut count as keyboard focus; a click, TakeFocus or a window being
    // activated does not.
    keyFocus_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (keyFocus_) update();
    if (panel_.OnEnter) panel_.OnEnter(&panel_);
    QWidget::focusInEvent(event);
}

void TDuvPanelHost::focusOutEvent(QFocusEvent* event)
{
    // Clears the flag and repaints only if a frame was showing, to remove it.
    if (std::exchange(keyFocus_, false)) update();
    if (panel_.OnExit) panel_.OnExit(&panel_);
    QWidget::focusOutEvent(event);
}

// An enter event is also a move event, so the chart decides on entry by the same HandleDragOver as
// on later moves.
void TDuvPanelHost::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TDuvPanelHost::dragMoveEvent(QDragMoveEvent* event)
{
    auto* chart = dynamic_cast<TCustomChart*>(&panel_);
    if (!chart) return;
    const QPoint p = event->position().toPoint();
    // Refusal is the default: it stands when no tool accepts or a handler aborts.
    bool accept = false;
    Forward([&] { chart->HandleDragOver(DragSourceOf(event), p.x(), p.y(), accept); });
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDuvPanelHost::dropEvent(QDropEvent* event)
{
    auto* chart = dynamic_cast<TCustomChart*>(&panel_);
    if (!chart) return;
    const QPoint p = event->position().toPoint();
    Forward([&] { chart->HandleDragDrop(DragSourceOf(event), p.x(), p.y()); });
    // The drop counts as accepted even when a handler ended it with EAbort.
    event->acceptProposedAction();
}

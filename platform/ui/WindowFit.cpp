#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/ui/Application.h"

namespace {

// Title bars of the common window managers: a bold sans face of about 10 points, the window's
// icon on the left and up to three buttons on the right.
constexpr int kTitleFontPoints = 10;
constexpr int kTitleBarExtras = 120;
// Until the window manager has framed a window, Qt knows no frame; this one is on the safe side.
const QMargins kEstimatedFrame(6, 32, 6, 6);

QMargins FrameMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins known(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
    // A window is visible before it is framed (while it shows), so no frame means none known yet.
    return known.isNull() ? kEstimatedFrame : known;
}

const QWidget* Owner(const QWidget& window)
{
    if (const QWidget* owner = WindowOwner(&window)) return owner;
    if (const QWidget* parent = window.parentWidget()) return parent->window();
    const QWidget* mainForm = Application() ? Application()->MainForm() : nullptr;
    return mainForm != &window ? mainForm : nullptr;
}

QScreen* OwnersScreen(const QWidget& window)
{
    const QWidget* owner = Owner(window);
    if (owner && owner->screen()) return owner->screen();
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

void WidenForCaption(QWidget& window)
{
    const int needed = CaptionWidth(window.windowTitle());
    if (window.width() >= needed) return;
    if (window.maximumWidth() < needed) window.setMaximumWidth(needed);
    if (window.minimumWidth() == window.maximumWidth()) window.setMinimumWidth(needed);  // a fixed width stays fixed
    window.resize(needed, window.height());
}

void FitOnScreen(QWidget& window)
{
    if (!window.isWindow() || window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    WidenForCaption(window);
    const QScreen* screen = OwnersScreen(window);
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = FrameMargins(window);
    const QSize room = area.size().shrunkBy(margins);
    const QSize size(std::clamp(window.width(), window.minimumWidth(), std::max(room.width(), window.minimumWidth())),
                     std::clamp(window.height(), window.minimumHeight(), std::max(room.height(), window.minimumHeight())));
    if (size != window.size()) window.resize(size);
    QRect frame(window.pos(), size.grownBy(margins));
    // A window that nobody placed opens over its owner, as dialogs do, so it is on the owner's
    // screen; one that would cover the owner's title bar moves down and right of it.
    if (!window.testAttribute(Qt::WA_Moved)) {
        const QWidget* owner = Owner(window);
        if (!owner || !owner->isVisible()) return;
        const QRect ownerFrame = owner->frameGeometry();
        frame.moveCenter(ownerFrame.center());
        const int titleBar = std::max(FrameMargins(*owner).top(), kEstimatedFrame.top());
        if (frame.top() < ownerFrame.top() + titleBar) frame.moveTopLeft(ownerFrame.topLeft() + QPoint(titleBar, titleBar));
    }
    const QRect fitted = FitIntoArea(frame, area);
    // The client area is placed, not the frame: a window that already has its native window but
    // no frame yet would otherwise take the frame's place for its client, and the window manager
    // would put the title bar above it, off the screen.
    if (fitted.topLeft() != window.pos())
        window.setGeometry(QRect(fitted.topLeft() + QPoint(margins.left(), margins.top()), window.size()));
}

// A window that grows by its own doing (not by the user's dragging) stays on its screen.
void KeepGrownWindowOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen || window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QMargins margins = FrameMargins(window);
    const QRect frame(window.pos(), window.size().grownBy(margins));
    const QRect fitted = FitIntoArea(frame, screen->availableGeometry());
    if (fitted.topLeft() != frame.topLeft())
        window.setGeometry(QRect(fitted.topLeft() + QPoint(margins.left(), margins.top()), window.size()));
}

class TScreenKeeper : public QObject {
public:
    static constexpr const char* kName = "qb_screen_keeper";
    explicit TScreenKeeper(QWidget* window)
        : QObject(window), DesignedOnTop(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    {
        setObjectName(kName);
        window->installEventFilter(this);
    }

    static TScreenKeeper* Of(const QWidget* window)
    {
        return window->findChild<TScreenKeeper*>(kName, Qt::FindDirectChildrenOnly);
    }

    // The window's own choice, before any owner lent it its layer.
    const bool DesignedOnTop;
    QPointer<QWidget> Owner;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent()) return false;
        auto& window = *static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show)
            FitOnScreen(window);
        else if (event->type() == QEvent::Resize && !event->spontaneous() && window.isVisible())
            KeepGrownWindowOnScreen(window);
        return false;
    }
};

// Escape reaches the window when the control that has the keyboard leaves it alone, as the
// program's edit and text controls do.
class TEscapeCloser : public QObject {
public:
    explicit TEscapeCloser(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent() || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
        static_cast<QWidget*>(watched)->close();
        return true;
    }
};

// One for the program: Escape in a dialog shown inside another window's page is ignored there and
// goes on to the parents.
class TEmbeddedEscape : public QObject {
public:
    static constexpr const char* kName = "qb_embedded_escape";
    explicit TEmbeddedEscape(QObject* application) : QObject(application) { setObjectName(kName); }

    static TEmbeddedEscape& Instance()
    {
        QCoreApplication* application = QCoreApplication::instance();
        auto* found = application->findChild<TEmbeddedEscape*>(kName, Qt::FindDirectChildrenOnly);
        return found ? *found : *new TEmbeddedEscape(application);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        if (static_cast<QWidget*>(watched)->isWindow()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Cancel)) return false;
        key->ignore();  // the application hands an ignored key to the parent
        return true;
    }
};

// Makes owner the transient parent of window. The newest ownership wins: where owner already
// stands above window (a window shown by another that later shows over it), the link that closes
// the ring is cut first, since the window system walks these links without end in a ring and the
// program would hang at the next modal box.
void SetTransientOwner(QWindow* window, QWindow* owner)
{
    if (!window || window->transientParent() == owner) return;
    int steps = 0;
    for (QWindow* above = owner; above && ++steps < 256; above = above->transientParent())
        if (above->transientParent() == window) {
            above->setTransientParent(nullptr);
            break;
        }
    if (owner == window) owner = nullptr;
    window->setTransientParent(owner);
}

bool StaysOnTop(const QWidget& window) { return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

bool OnTopWindowShowing(const QWidget* except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [except](const QWidget* window) {
        return window != except && window->isVisible() && StaysOnTop(*window);
    });
}

// The window a modal box blocks the user in, which the box must stand above: the one the user
// works in (a modal box, else the active window), else the owner it was given, its parent's
// window, the main form.
QWidget* BlockedWindow(const QWidget& box)
{
    for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (window && window->window() != &box && window->isVisible()) return window->window();
    }
    if (QWidget* owner = WindowOwner(&box)) return owner;
    if (const QWidget* parent = box.parentWidget()) return parent->window();
    QWidget* mainForm = Application() ? Application()->MainForm() : nullptr;
    return mainForm != &box ? mainForm : nullptr;
}

// Every modal box of the program, however it is made and run, is the transient window of the
// window it blocks (window managers keep a dialog above the window it is transient for), and
// stays on top when a window of the program that stays on top shows: a box of the normal layer
// would open beneath it, where the user sees only the window that no longer takes a click.
// It acts when the box shows, before the window system gets it.
class TModalOwner : public QObject {
public:
    static constexpr const char* kName = "qb_modal_owner";
    explicit TModalOwner(QObject* application) : QObject(application)
    {
        setObjectName(kName);
        application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto& box = *static_cast<QWidget*>(watched);
        if (box.isWindow() && box.windowModality() != Qt::NonModal) OwnModal(box);
        return false;
    }

private:
    static void OwnModal(QWidget& box)
    {
        QWidget* blocked = BlockedWindow(box);
        if (!StaysOnTop(box) && ((blocked && StaysOnTop(*blocked)) || OnTopWindowShowing(&box))) {
            // Setting the flag through the widget would hide the box again in the middle of showing.
            box.overrideWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
            if (QWindow* handle = box.windowHandle()) handle->setFlags(box.windowFlags());
        }
        QWindow* handle = box.windowHandle();
        if (!blocked || !handle) return;
        blocked->winId();
        SetTransientOwner(handle, blocked->windowHandle());
    }
};

void EnsureModalOwner()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->findChild<TModalOwner*>(TModalOwner::kName, Qt::FindDirectChildrenOnly)) return;
    new TModalOwner(application);
}

}  // namespace

int CaptionWidth(const QString& caption)
{
    QFont font(QStringLiteral("Sans Serif"), kTitleFontPoints);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarExtras;
}

QRect FitIntoArea(const QRect& frame, const QRect& area)
{
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    if (fitted.right() > area.right()) fitted.moveRight(area.right());
    if (fitted.bottom() > area.bottom()) fitted.moveBottom(area.bottom());
    if (fitted.left() < area.left()) fitted.moveLeft(area.left());
    if (fitted.top() < area.top()) fitted.moveTop(area.top());
    return fitted;
}

void KeepOnScreen(QWidget* window)
{
    EnsureModalOwner();
    if (!TScreenKeeper::Of(window)) new TScreenKeeper(window);
}

QWidget* WindowOwner(const QWidget* window)
{
    const TScreenKeeper* keeper = TScreenKeeper::Of(window);
    return keeper ? keeper->Owner.data() : nullptr;
}

void ShowOwned(QWidget* window, QWidget* owner)
{
    KeepOnScreen(window);
    TScreenKeeper& keeper = *TScreenKeeper::Of(window);
    QWidget* top = owner ? owner->window() : nullptr;
    if (top == window) top = nullptr;
    keeper.Owner = top;
    const bool onTop = keeper.DesignedOnTop || (top && top->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing the flag hides the window; it shows again below, where it was.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (top) {
        window->winId();
        top->winId();
        SetTransientOwner(window->windowHandle(), top->windowHandle());
    }
    window->show();
    window->raise();
    window->activateWindow();
    // The window manager confirms the activation later; a box the same command asks next must
    // already stand over this window, not over the owner, which the manager would raise with it.
    QApplication::setActiveWindow(window);
}

void PrepareModal(QWidget* box)
{
    KeepOnScreen(box);
    OpenAboveWindowsOnTop(box);
}

void OpenAboveWindowsOnTop(QWidget* box)
{
    EnsureModalOwner();
    if (OnTopWindowShowing(box) && !StaysOnTop(*box)) box->setWindowFlag(Qt::WindowStaysOnTopHint);
}

// The frame hints without minimise and maximise buttons suffice for most window managers, but
// some (openbox) give every dialog both and leave them off only a toolbar-type window; the X
// platform reads the native window's type list from this property when it makes the window, the
// toolbar type (8) going before the dialog type the flags give.
void OmitBorderIcons(QWidget* window)
{
    window->setWindowFlags((window->windowFlags() & ~Qt::WindowMinMaxButtonsHint) | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint);
    window->winId();
    QWindow* handle = window->windowHandle();
    handle->setProperty("_q_xcb_wm_window_type", 0x8);
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !window->isVisible()) {
        handle->destroy();
        handle->create();
    }
}

void CloseOnEscape(QWidget* window) { new TEscapeCloser(window); }

void EmbedDialog(QWidget* dialog, QWidget* parent)
{
    dialog->setParent(parent, Qt::Widget);
    TEmbeddedEscape& filter = TEmbeddedEscape::Instance();
    dialog->removeEventFilter(&filter);  // embedded again: one filter
    dialog->installEventFilter(&filter);
}

bool PlaceFrameOnScreen(QWidget* window, const QPoint& frame)
{
    const QMargins margins = FrameMargins(*window);
    const QRect placed(frame, window->size().grownBy(margins));
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool onScreen = std::any_of(screens.begin(), screens.end(), [&placed](const QScreen* screen) {
        return screen->availableGeometry().contains(placed);
    });
    if (!onScreen) return false;
    // Before its native window a window's position is its frame's; after it, with no frame known
    // yet, Qt would put the client there and the title bar above it.
    if (window->testAttribute(Qt::WA_WState_Created) && window->frameGeometry() == window->geometry())
        window->setGeometry(QRect(frame + QPoint(margins.left(), margins.top()), window->size()));
    else
        window->move(frame);
    return true;
}

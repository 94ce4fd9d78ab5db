#include "platform/ui/ProgressWindow.h"

#include <QApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

#include "platform/ui/WindowFit.h"

namespace {

constexpr int kShowAfterMs = 500;
constexpr int kRefreshMs = 100;

// The bar counts in per mille: a total above the bar's int range still moves it.
constexpr int kBarSteps = 1000;

// While events are let through, a request to close another window (its close button, the window
// manager, a timer of the program) is dropped: the window would take the work's data with it.
// A modal box that opens and closes meanwhile closes as usual.
class TCloseHeldBack : public QObject {
public:
    explicit TCloseHeldBack(const QWidget* progress) : progress_(progress) { qApp->installEventFilter(this); }
    ~TCloseHeldBack() override { qApp->removeEventFilter(this); }
    TCloseHeldBack(const TCloseHeldBack&) = delete;
    TCloseHeldBack& operator=(const TCloseHeldBack&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || watched == progress_ || !watched->isWidgetType()) return false;
        const auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window->isModal()) return false;
        event->ignore();  // an accepted close event closes the window even when it is filtered out
        return true;
    }

private:
    const QWidget* progress_;
};

}  // namespace

struct TProgressWindow::Timing {
    QElapsedTimer running;
    QElapsedTimer sinceEvents;
};

TProgressWindow::TProgressWindow(const std::string& caption, const std::string& text, QWidget* owner)
    : caption_(caption), text_(text), timing_(std::make_unique<Timing>())
{
    // A dialog that started the work may just have closed: its owner window remembers which of
    // its controls had the focus.
    QWidget* focus = QApplication::focusWidget();
    if (owner && (!focus || focus->window() != owner->window()))
        focus = owner->window()->focusWidget() ? owner->window()->focusWidget() : owner;
    startedFrom_ = focus;
    timing_->running.start();
    timing_->sinceEvents.start();
}

TProgressWindow::~TProgressWindow() { Close(); }

void TProgressWindow::Close()
{
    if (closed_) return;
    closed_ = true;
    delete window_.data();
    GiveFocusBack();
}

void TProgressWindow::GiveFocusBack()
{
    if (!startedFrom_ || !startedFrom_->isVisible()) return;
    QWidget* window = startedFrom_->window();
    window->activateWindow();
    // The window system activates it later, and meanwhile no window or another is active: the box
    // telling the work's result would sit over that one and hand the focus to it when it closes.
    if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
    startedFrom_->setFocus(Qt::OtherFocusReason);
}

void TProgressWindow::Show()
{
    QWidget* parent = startedFrom_ ? startedFrom_->window() : QApplication::activeWindow();
    // Its Cancel button's Escape shortcut and its close event cancel the work.
    window_ = new QProgressDialog(parent);
    window_->setObjectName("ProgressWindow");
    window_->setWindowTitle(QString::fromStdString(caption_));
    window_->setLabelText(QString::fromStdString(text_));
    window_->setAccessibleName(QString::fromStdString(caption_));
    // The dialog's own button: a button set in its place leaves the dialog two Escape shortcuts,
    // and an ambiguous shortcut does nothing.
    window_->setCancelButtonText("Cancel");
    auto* cancel = window_->findChild<QPushButton*>();
    cancel->setObjectName("BtnCancel");
    cancel->setAccessibleName("Cancel");
    window_->setWindowModality(Qt::ApplicationModal);
    window_->setAutoClose(false);
    window_->setAutoReset(false);
    window_->setMinimumDuration(0);
    window_->setRange(0, kBarSteps);
    if (auto* bar = window_->findChild<QProgressBar*>()) bar->setAccessibleName(QString::fromStdString(text_));
    window_->setMinimumWidth(CaptionWidth(window_->windowTitle()));
    window_->show();
    KeepOnScreen(window_);
    window_->activateWindow();
    cancel->setFocus(Qt::ActiveWindowFocusReason);
}

bool TProgressWindow::Step(long long done, long long total)
{
    return Tick(total > 0 ? int(std::min(done, total) * kBarSteps / total) : 0);
}

bool TProgressWindow::Busy() { return Tick(-1); }

bool TProgressWindow::Tick(int value)
{
    if (cancelled_) return false;
    if (closed_) return true;
    const TProgressTiming* timing = TProgressTiming::Innermost();
    if (timing_->sinceEvents.elapsed() < (timing ? timing->RefreshMs : kRefreshMs) && window_) return true;
    if (!window_) {
        if (timing_->running.elapsed() < (timing ? timing->ShowAfterMs : kShowAfterMs)) return true;
        Show();
    }
    {
        const TCloseHeldBack heldBack(window_);
        if (value < 0) {
            // A bar with no range moves to and fro by itself.
            window_->setRange(0, 0);
            window_->setValue(0);
        } else {
            window_->setRange(0, kBarSteps);
            // A modal bar lets events through itself when its value changes.
            window_->setValue(value);
        }
        QCoreApplication::processEvents();
    }
    timing_->sinceEvents.start();
    cancelled_ = !window_ || window_->wasCanceled();
    return !cancelled_;
}

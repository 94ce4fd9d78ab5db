#include "platform/ui/ProgressWindow.h"

#include <QApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

#include "platform/ui/WindowFit.h"

namespace {

int gShowAfterMs = 500;
int gRefreshMs = 100;

// The bar counts in per mille: a total above the bar's int range still moves it.
constexpr int kBarSteps = 1000;

}  // namespace

struct TProgressWindow::Timing {
    QElapsedTimer running;
    QElapsedTimer sinceEvents;
};

void TProgressWindow::SetTiming(int showAfterMs, int refreshMs)
{
    gShowAfterMs = showAfterMs;
    gRefreshMs = refreshMs;
}

TProgressWindow::TProgressWindow(const std::string& caption, const std::string& text)
    : caption_(caption), text_(text), timing_(std::make_unique<Timing>())
{
    timing_->running.start();
    timing_->sinceEvents.start();
}

TProgressWindow::~TProgressWindow() { delete window_.data(); }

void TProgressWindow::Close()
{
    closed_ = true;
    delete window_.data();
}

bool TProgressWindow::Step(long long done, long long total)
{
    if (cancelled_) return false;
    if (closed_) return true;
    if (timing_->sinceEvents.elapsed() < gRefreshMs && window_) return true;
    if (!window_) {
        if (timing_->running.elapsed() < gShowAfterMs) return true;
        window_ = new QProgressDialog(QApplication::activeWindow());
        window_->setObjectName("ProgressWindow");
        window_->setWindowTitle(QString::fromStdString(caption_));
        window_->setLabelText(QString::fromStdString(text_));
        window_->setAccessibleName(QString::fromStdString(caption_));
        auto* cancel = new QPushButton("Cancel", window_);
        cancel->setObjectName("BtnCancel");
        cancel->setAccessibleName("Cancel");
        window_->setCancelButton(cancel);
        window_->setWindowModality(Qt::ApplicationModal);
        window_->setAutoClose(false);
        window_->setAutoReset(false);
        window_->setMinimumDuration(0);
        window_->setRange(0, kBarSteps);
        if (auto* bar = window_->findChild<QProgressBar*>()) bar->setAccessibleName(QString::fromStdString(text_));
        window_->setMinimumWidth(CaptionWidth(window_->windowTitle()));
        window_->show();
        KeepOnScreen(window_);
    }
    window_->setValue(total > 0 ? int(std::min(done, total) * kBarSteps / total) : 0);
    QCoreApplication::processEvents();
    timing_->sinceEvents.start();
    cancelled_ = window_->wasCanceled();
    return !cancelled_;
}

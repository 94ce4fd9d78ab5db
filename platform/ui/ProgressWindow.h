#pragma once
// The progress of a long command that runs inside an event handler (an import, a copy): a small
// modal window with a bar and Cancel. It shows once the work has taken longer than a moment and
// then lets events through a few times a second, so that it paints and Cancel (or Escape) can be
// pressed; nothing else of the program can be reached meanwhile, and a request to close another
// window is dropped, so nothing can pull the work's data from under it. At the end the window or
// control the work was started from gets the focus back.
#include <QPointer>
#include <QProgressDialog>
#include <memory>
#include <string>

#include "platform/core/ThreadWatch.h"

// While one lives on this thread, the progress windows made on it show after showAfterMs and let
// events through every refreshMs (tests take 0 for both), instead of after half a second and ten
// times a second.
class TProgressTiming : public TThreadWatch<TProgressTiming> {
public:
    TProgressTiming(int showAfterMs, int refreshMs) : ShowAfterMs(showAfterMs), RefreshMs(refreshMs) {}
    const int ShowAfterMs;
    const int RefreshMs;
};

class TProgressWindow {
public:
    // owner: a widget of the window the work was started from; without one, the control that
    // has the focus now.
    TProgressWindow(const std::string& caption, const std::string& text, QWidget* owner = nullptr);
    ~TProgressWindow();
    TProgressWindow(const TProgressWindow&) = delete;
    TProgressWindow& operator=(const TProgressWindow&) = delete;

    // done of total units; answers false once the user has cancelled.
    bool Step(long long done, long long total);
    // For work whose share done cannot be told (a library call that runs on another thread): the
    // bar shows only that it goes on; answers false once the user has cancelled.
    bool Busy();
    bool Cancelled() const { return cancelled_; }
    // Takes the window off the screen once the work is done, so that the box telling its result
    // does not stand over it, and gives the focus back. Steps after this show nothing.
    void Close();

private:
    struct Timing;
    void Show();
    bool Tick(int value);  // value in per mille, or -1 for work of no known share
    void GiveFocusBack();
    std::string caption_;
    std::string text_;
    std::unique_ptr<Timing> timing_;
    QPointer<QWidget> startedFrom_;       // the control that had the focus when the work began
    QPointer<QProgressDialog> window_;  // its owner window may go first
    bool cancelled_ = false;
    bool closed_ = false;
};

#pragma once
// The progress of a long command that runs inside an event handler (an import): a small modal
// window with a bar and Cancel. It shows once the work has taken longer than a moment and then
// lets events through a few times a second, so that it paints and Cancel can be pressed; nothing
// else of the program can be reached meanwhile.
#include <QPointer>
#include <QProgressDialog>
#include <memory>
#include <string>

class TProgressWindow {
public:
    TProgressWindow(const std::string& caption, const std::string& text);
    ~TProgressWindow();
    TProgressWindow(const TProgressWindow&) = delete;
    TProgressWindow& operator=(const TProgressWindow&) = delete;

    // done of total units; answers false once the user has cancelled.
    bool Step(long long done, long long total);
    bool Cancelled() const { return cancelled_; }
    // Takes the window off the screen once the work is done, so that the box telling its result
    // does not stand over it. Steps after this show nothing.
    void Close();

    // When the window shows and how often it lets events through (tests set both to 0).
    static void SetTiming(int showAfterMs, int refreshMs);

private:
    struct Timing;
    std::string caption_;
    std::string text_;
    std::unique_ptr<Timing> timing_;
    QPointer<QProgressDialog> window_;  // its owner window may go first
    bool cancelled_ = false;
    bool closed_ = false;
};

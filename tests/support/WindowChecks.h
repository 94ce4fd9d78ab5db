#pragma once
// Checks of a window as the user sees it: every control has its names (the accessibility walk),
// its texts fit their controls (the fit walk), it is wide enough for its caption and lies on the
// screen, and a window opened from another stands above that owner.
#include <QWidget>
#include <string>
#include <vector>

class QAccessibleInterface;

namespace qbtest {

// "QLabel(LblName)"
std::string Describe(const QWidget* widget);
// Every control of the window (not of other windows) without an object name or without an
// accessible name (its caption, or its hint where it shows only a picture), appended to faults;
// controls counts the controls walked. Sliders without a caption (see UncaptionedSliders) count too.
void AppendAccessibilityFaults(QWidget* window, std::vector<std::string>& faults, int& controls);
// What a screen reader walking the window's accessibility tree (what it shows) would read
// wrongly: a name with an accelerator mark "&", a control of the window that takes the focus
// without a name, a control read by another text than the name the program gave it (a combo
// box read by its value), and a label showing a text but read by the name of another control.
std::vector<std::string> SpokenNameFaults(QWidget* window);
// Every object a screen reader walking the window's accessibility tree finds focused.
std::vector<QAccessibleInterface*> FocusedObjects(QWidget* window);
// The same faults of each stop the Tab key meets in the window as it now shows (pages built on
// their first visit, pictures made in a gallery), the way Qt passes the focus on.
std::vector<std::string> FocusStopFaults(QWidget* window);
// Every slider of the window (with part, of part, shown or not) that no caption names: a bar
// shows no text of its own, so it needs a label with it as buddy, or a titled group box that
// holds no other slider.
std::vector<std::string> UncaptionedSliders(QWidget* window, QWidget* part = nullptr);
// Every label, button, check box and group caption that does not fit, a caption wider than the
// window, and a frame outside the screen's available area; empty when all is well.
std::vector<std::string> LayoutFaults(QWidget* window);
// A window that covers its owner's title bar (a click there could not raise the owner), and one
// given an owner that is not the owner's transient window or opens beneath an owner that stays
// on top.
std::vector<std::string> StackingFaults(QWidget* window, QWidget* owner);
// A modal box that is not the transient window of the window it blocks (the window manager
// would not keep it above that window), or that opens beneath it while it stays on top.
std::vector<std::string> ModalFaults(QWidget* box, QWidget* blocked);
// With QB_SCREEN_SHOTS naming a folder (a run on a real X server, as under Xvfb with a window
// manager), the whole screen as the window manager stacked it goes there as <name>.png for a
// person to look at; otherwise nothing happens.
void ScreenShotIfAsked(const std::string& name);
// Every shown control of the window of which less than it needs is in sight (its natural size
// within its own; a list, text box or scroll area only its least size; a group box, framed panel,
// page control or slider the whole of it), cut by a parent with no scroll area on the way that lets the
// user scroll to the rest. With part, only what lies in
// part (a shown tab), which is much cheaper than the whole window.
std::vector<std::string> CutControls(QWidget* window, QWidget* part = nullptr);

}  // namespace qbtest

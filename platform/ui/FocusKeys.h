#pragma once
// The keys that move the focus, the same in every window however it was made:
//  - Tab (Shift+Tab) leaves a text box whose text takes no TAB characters; one whose text takes
//    them (SetTakesTab) types Tab, and Ctrl+Tab leaves it;
//  - a grid keeps Tab for its cells, lets it go on past the last cell (Shift+Tab before the
//    first), and Ctrl+Tab always leaves it;
//  - elsewhere Ctrl+Tab and Ctrl+PageDown (Ctrl+Shift+Tab, Ctrl+PageUp) switch to the next
//    (previous) tab of the innermost tab widget or tab bar around the focus;
//  - arrows in a radio group choose the next or previous item, and Tab enters a group at its
//    chosen item, else at its first;
//  - Shift+F10 and the Menu key open the focused control's context menu, as a right click on it
//    does, at its current item or text cursor.
// One filter on the application does it, installed where the application starts; installing it
// again is harmless.
#include <Qt>

class QTabBar;
class QWidget;

void InstallFocusKeys();

// What a key pressed while focus has the focus does, as the filter decides it.
struct TFocusKeyDecision {
    enum class TAction {
        None,        // the key goes on to the control
        Leave,       // the focus leaves Target to the next (previous) control Tab reaches
        SwitchTab,   // Target, a tab bar, shows its next (previous) tab
        Choose,      // the next (previous) item of Target's radio choice is focused and checked
        EnterChoice, // plain Tab moves as the toolkit moves it, entering each choice at its item
        OpenMenu,    // the focused control's context menu opens
    };
    TAction Action = TAction::None;
    QWidget* Target = nullptr;
    bool Next = true;
};
TFocusKeyDecision DecideFocusKey(QWidget* focus, int key, Qt::KeyboardModifiers modifiers);

// The text box's text takes TAB characters (a tab separated data text).
void SetTakesTab(QWidget* memo, bool takes = true);
bool TakesTab(const QWidget* memo);

// The tab bar whose tabs switch what pages shows, for a bar that belongs to no tab widget.
void SetTabBarOf(QWidget* pages, QTabBar* bar);

// Gives the focus to the next (previous) control of control's window that Tab reaches, past
// control and everything in it; false when there is none.
bool FocusPast(QWidget* control, bool next);

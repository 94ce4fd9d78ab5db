#pragma once
// The cursor choosers of the tool editors: a list of the cursors' names beside a "..." button
// that opens the mouse cursor editor.
class QComboBox;
class TComponent;

// Why the cursor choosers are not bound through their tables.
inline constexpr const char* kCursorNames = "names the cursors; the tool keeps a cursor's number";

// Shows cursor in combo without telling its change handler; fills the list the first time.
void ShowCursorChoice(QComboBox* combo, int cursor);
// The cursor of the name combo shows; current when the name is none of the cursors.
int ChosenCursor(const QComboBox* combo, int current);
// The cursor editor's answer for cursor, shown in combo.
int EditCursorChoice(QComboBox* combo, TComponent* owner, int cursor);

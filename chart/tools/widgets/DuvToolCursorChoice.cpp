/*
 * Shows a cursor number as a name in a combo and reads it back; callers must store the returned
 * number themselves, since showing it emits no signals from the combo.
 */
#include "chart/tools/widgets/DuvToolCursorChoice.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "chart/editor/DuvMouseCursor.h"

void ShowCursorChoice(QComboBox* combo, int cursor)
{
    const QSignalBlocker quiet(combo);
    if (combo->count() == 0)
        FillCursorCombo(combo, cursor);
    else
        TMouseCursorEdit::SelectCursor(combo, cursor);
}

int ChosenCursor(const QComboBox* combo, int current) { return CursorByName(current, combo->currentText().toStdString()); }

int EditCursorChoice(QComboBox* combo, TComponent* owner, int cursor)
{
    const int chosen = TMouseCursorEdit::EditCursor(owner, cursor);
    ShowCursorChoice(combo, chosen);
    return chosen;
}

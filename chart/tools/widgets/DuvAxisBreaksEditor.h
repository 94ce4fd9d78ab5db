#pragma once
// The axis breaks tool's editor: the axis chooser, the border and fill of the gap marks, the gap's
// width, and the list of breaks, each checked while enabled, with the values where it starts and
// ends (dates on an axis that shows dates).
#include "chart/tools/widgets/DuvAxisToolEdit.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class TAxisBreak;
class TAxisBreaksTool;

class TAxisBreaksEditor : public TAxisToolEditor {
public:
    explicit TAxisBreaksEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TAxisBreaksTool* Breaks() const;
    // The break of the selected line; none without a selection.
    TAxisBreak* Selected() const;

    // The line selected once the break of line deleted went and count lines remain: the line
    // before it, the first when the first went; -1 with no line left.
    static int LineAfterDelete(int deleted, int count);
    // A start typed above the end drags the end along, an end typed below the start the start.
    static bool StartPushesEnd(double start, double end) { return start > end; }
    static bool EndPushesStart(double end, double start) { return end < start; }

    // Handlers a test drives as the controls do.
    void LBreaksClick();
    void SpeedButton1Click();
    void SBDeleteClick();
    void EStartChange();
    void EEndChange();
    void BBrushClick();

    QListWidget* LBreaks = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SBDelete = nullptr;
    QPushButton* BBrush = nullptr;
    QLineEdit* EStart = nullptr;
    QLineEdit* EEnd = nullptr;
    QLabel* LStart = nullptr;
    QLabel* LEnd = nullptr;

protected:
    void LoadControls() override;

private:
    bool DateAxis() const;
    std::string ValueText(double value) const;
    // The text as the axis' kind of value; old while it reads as none (a date half typed).
    double ReadValue(const QString& text, double old) const;
    void FillList(int selected);
    void LineChecked(QListWidgetItem* item);
};

void DuvAxisBreaksEditorInitialization();
void DuvAxisBreaksEditorFinalization();

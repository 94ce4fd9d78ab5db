#pragma once
// The rotate tool's editor: inversion, the angles turned, the mouse button, speed and inertia on
// "Options", the cursor shown while turning on "Cursor" and the wire-frame box's pen on
// "Outline". Every control stores its setting directly: the chart looks the same until the
// next drag.
#include "chart/editor/DuvEditorForm.h"
#include "platform/ui/Controls.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TPenDialog;
class TRotateTool;

class TRotateToolEditor : public TDuvEditorForm {
public:
    explicit TRotateToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TRotateTool* Tool() const;
    TPenDialog* OutlineEditor() const { return outlineEditor_; }

    // The button list shows Left, Middle, Right: not the order of the buttons' values.
    static TMouseButton ItemButton(int item);
    static int ButtonItem(TMouseButton button);

    // Handlers a test drives as the controls do.
    void CBButtonChange();
    void CBCursorChange();
    void SpeedButton1Click();
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabCursor = nullptr;
    QWidget* TabOutline = nullptr;
    QComboBox* CBButton = nullptr;
    QComboBox* CBCursor = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QLabel* ImageCursor = nullptr;

protected:
    void LoadControls() override;

private:
    void ShowCursor(int cursor);

    TPenDialog* outlineEditor_ = nullptr;
};

void DuvRotateToolEditorInitialization();
void DuvRotateToolEditorFinalization();

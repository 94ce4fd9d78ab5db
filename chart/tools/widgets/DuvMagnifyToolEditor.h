#pragma once
// The magnifier's editor (the window half of the magnify tool's unit): cursor, following the
// mouse, enlargement, round glass, dragging, resizing and wheel zoom on "Options"; the glass'
// border on "Border"; and the box of the glass on the "Position" and "Size" pages of an
// annotation editor that this form makes once, keeps hidden and frees with itself.
#include <memory>
#include <vector>

#include "chart/editor/DuvEditorForm.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TAnnotationToolEdit;
class TMagnifyTool;
class TPenDialog;

class TMagnifyToolEditor : public TDuvEditorForm {
public:
    explicit TMagnifyToolEditor(QWidget* owner = nullptr);
    ~TMagnifyToolEditor() override;

    static const TControlTable& Table();
    TMagnifyTool* Tool() const;
    // The annotation editor whose pages this form shows; none before the first show.
    TAnnotationToolEdit* BoxEditor() const { return boxEditor_.get(); }
    TPenDialog* BorderEditor() const { return borderEditor_; }

    // Handlers a test drives as the controls do.
    void CBCursorChange();
    void SpeedButton2Click();
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabBorder = nullptr;
    QComboBox* CBCursor = nullptr;
    QPushButton* SpeedButton2 = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    void BorrowBoxPages(TMagnifyTool* tool);

    std::unique_ptr<TAnnotationToolEdit> boxEditor_;
    std::vector<QWidget*> borrowed_;
    TPenDialog* borderEditor_ = nullptr;
};

void DuvMagnifyToolEditorInitialization();
void DuvMagnifyToolEditorFinalization();

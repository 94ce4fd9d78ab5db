#pragma once
// The cursor tool's editor: the series chooser, then its style and sizes, snapping, the mouse,
// its pen, and the annotation that shows the cursor's value (whose text the cursor writes).
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QTabWidget;
class TAnnotationToolEdit;

class TPenDialog;

class TCursorToolEditor : public TSeriesToolEditor {
public:
    explicit TCursorToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TCursorTool* Cursor() const;

    // The scope's size and style matter only for the scope styles.
    static bool ScopeControlsEnabled(TCursorToolStyle style);
    // Snapping needs a series; its style matters only while snapping.
    struct TSnapStates {
        bool Snap = false, SnapStyle = false, Z = false;
    };
    static TSnapStates SnapStates(const TCursorTool& tool);

    TPenDialog* BorderEditor() const { return borderEditor_; }
    TAnnotationToolEdit* AnnotationEditor() const { return annotationEditor_; }

    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabStyle = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabAnnotation = nullptr;

protected:
    void LoadControls() override;

private:
    TPenDialog* borderEditor_ = nullptr;
    TAnnotationToolEdit* annotationEditor_ = nullptr;
};

void DuvCursorEditInitialization();
void DuvCursorEditFinalization();

#pragma once
// The colour line tool's editor: the axis chooser, then the line's value or the axis end it
// follows on "Value", dragging and drawing on "Options", its pen on "Border" and the annotation
// that shows its value on "Annotation". The colour band editor embeds it for each of its edges
// with the top panel and the first two pages hidden; its timer then opens the "Border" page.
#include "chart/tools/widgets/DuvAxisToolEdit.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QTimer;
class TAnnotationToolEdit;
class TColorLineTool;
class TPenDialog;

class TColorLineToolEditor : public TAxisToolEditor {
public:
    explicit TColorLineToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TColorLineTool* Line() const;
    // The value field serves only the custom style; the others follow the axis.
    static bool ValueEditable(int style);

    TPenDialog* BorderEditor() const { return borderEditor_; }
    TAnnotationToolEdit* AnnotationEditor() const { return annotationEditor_; }

    // As an edge of a colour band: no axis chooser, no "Value" nor "Options" page, the pages
    // filling the form; the band starts Timer1, which then opens "Border".
    void ShowAsBandEdge();

    // Handlers a test drives as the controls and the timer do.
    void EValueChange();
    void PageControl1Change();
    void Timer1Timer();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabValue = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabAnnotation = nullptr;
    QLineEdit* EValue = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void LoadControls() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateEnabled();

    bool bandEdge_ = false;
    TPenDialog* borderEditor_ = nullptr;
    TAnnotationToolEdit* annotationEditor_ = nullptr;
};

void DuvColorLineEditorInitialization();
void DuvColorLineEditorFinalization();

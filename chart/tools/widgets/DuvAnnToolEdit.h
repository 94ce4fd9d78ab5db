#pragma once
// The annotation tool's editor: its text shape, automatic or custom position, size and callout.
// The rectangle tool, the repaint monitor and annotations owned by other tools use it as it is;
// the link, banner, page number and custom legend editors derive from it and add pages; the
// magnifier's editor borrows its "Position" and "Size" pages.
//
// Embedding it in another tool's editor (the cursor's axis annotation, a gauge's markers):
//
//     TAnnotationToolEdit* e = TAnnotationToolEdit::Embed(tool->AxisAnnotation(), sheet, false);
//     e->SetHideTextPage(true);  // the owning tool writes the annotation's text
//
// Embed makes the form inside the sheet (freed with it), filling it, with the annotation in Tag;
// the "Position" page shows only when asked for. The text shape editor of the "Text" page is
// made by the form's one-shot timer after it shows, or at the first page change, whichever comes
// first; the "Border" and "Pointer" pages of the callout make their editors at first sight.
//
// Every bound control writes its property the moment it changes, never while the form loads its
// controls, so showing the form leaves the tool as it was.
#include "chart/editor/DuvPenDlg.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTimer;
class TAnnotationTool;
class TSeriesPointerEditor;
class TTextShapeEditor;

class TAnnotationToolEdit : public TDuvEditorForm {
public:
    explicit TAnnotationToolEdit(QWidget* owner = nullptr);
    ~TAnnotationToolEdit() override;

    static const TControlTable& Table();
    // The form inside tabSheet editing tool; showPositionPage false hides the "Position" page.
    static TAnnotationToolEdit* Embed(TAnnotationTool* tool, QWidget* tabSheet, bool showPositionPage);

    TAnnotationTool* Tool() const;
    // Hides the text shape editor's own "Text" page (the owning tool writes the text).
    void SetHideTextPage(bool hide);
    bool HideTextPage() const { return hideTextPage_; }
    // Made on first need; none before.
    TTextShapeEditor* ShapeEditor() const { return shapeEditor_; }
    TPenDialog* ArrowEditor() const { return arrowEditor_; }
    TSeriesPointerEditor* PointerEditor() const { return pointerEditor_; }
    // The page the form's timer activates after showing.
    virtual QWidget* StartPage() const { return TabShape; }

    // Handlers a test drives as the controls and the timer do.
    void Timer1Timer();
    void PageControl1Change();
    void PageControl3Change();
    void CBUnitsChange();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabShape = nullptr;
    QWidget* TabPosition = nullptr;
    QWidget* TabSize = nullptr;
    QWidget* TabCallout = nullptr;
    QTabWidget* PageControl3 = nullptr;
    QWidget* TabCalloutOptions = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabPointer = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    // For the derived editors: the base rows followed by their own.
    TAnnotationToolEdit(QWidget* owner, const TControlTable& table);
    void FormShow() override;
    void LoadControls() override;
    // The base rows with rows appended, as a derived editor's table named name for edited.
    static TControlTable Extended(const char* name, const TClassInfo& (*edited)(), std::vector<TControlRow> rows);

private:
    void EnsureShapeEditor();

    TTextShapeEditor* shapeEditor_ = nullptr;
    TPenDialog* arrowEditor_ = nullptr;
    TSeriesPointerEditor* pointerEditor_ = nullptr;
    bool hideTextPage_ = false;
};

void DuvAnnToolEditInitialization();
void DuvAnnToolEditFinalization();

#include "chart/editor/DuvBubbleEdit.h"

#include <QCheckBox>

#include "chart/editor/DuvFormRegistry.h"

TBubbleSeriesEditor::TBubbleSeriesEditor(QWidget* owner) : TSeriesPointerEditor(owner) {}

void TBubbleSeriesEditor::FormShow()
{
    TSeriesPointerEditor::FormShow();
    CBDrawPoint->hide();
}

void DuvBubbleEditInitialization()
{
    RegisterEditorFormClass("TBubbleSeriesEditor", &CreateEditorFormOf<TBubbleSeriesEditor>,
                            &TSeriesPointerEditor::Table());
}

void DuvBubbleEditFinalization() { UnregisterEditorFormClass("TBubbleSeriesEditor"); }

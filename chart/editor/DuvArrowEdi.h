#pragma once
// The editor of the arrow series: head width and height, the size of the arrow's head, colour,
// transparency, and the border and pattern of the arrows.
#include "chart/editor/DuvSeriesEditorScheme.h"

class QLabel;
class QScrollBar;
class QSpinBox;

class TArrowSeriesEditor : public TSeriesEditorForm {
public:
    explicit TArrowSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QLabel* LPercent;
    TButtonColor* BColor;

protected:
    void LoadSeries() override;
    void Written(const TControlRow& row) override;
};

void DuvArrowEdiInitialization();
void DuvArrowEdiFinalization();

#pragma once
// The series editor of the bar join series: the bar series editor with a button for the pen of
// the line joining the bar tops.
#include "chart/editor/DuvBarEdit.h"

class TButtonPen;

class TBarJoinEditor : public TBarSeriesEditor {
public:
    explicit TBarJoinEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TButtonPen* BJoin = nullptr;

protected:
    void LoadSeries() override;
};

void DuvBarJoinEditorInitialization();
void DuvBarJoinEditorFinalization();

#pragma once
// The series editor of the high-low line series: the line's pen, colour or one colour per
// point, and "High" and "Low" tabs with the pointer editors of the two ends.
#include <QPointer>

#include "chart/editor/DuvSeriesEditorScheme.h"

class TButtonPen;

class THighLowLineEditor : public TSeriesEditorForm {
public:
    explicit THighLowLineEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // The pointer editors of the "High" and "Low" tabs; none before the first show.
    TDuvEditorForm* HighEditor() const { return high_; }
    TDuvEditorForm* LowEditor() const { return low_; }

    TButtonPen* BPen = nullptr;
    TButtonColor* BColor = nullptr;

protected:
    void FormShow() override;

private:
    QPointer<TDuvEditorForm> high_, low_;
};

void DuvHighLowLineEditorInitialization();
void DuvHighLowLineEditorFinalization();

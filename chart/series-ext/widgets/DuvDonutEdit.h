#pragma once
// The series editor of the donut: the size of the hole; on its first show it adds the pie
// series editor (with its "Circled" tab) for the same series as the tab "Donut".
#include <QPointer>

#include "chart/editor/DuvSeriesEditorScheme.h"

class QSpinBox;
class TPieSeriesEditor;

class TDonutSeriesEditor : public TSeriesEditorForm {
public:
    explicit TDonutSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // The pie editor of the "Donut" tab; none before the first show.
    TPieSeriesEditor* PieEditor() const;


protected:
    void FormShow() override;

private:
    QPointer<TDuvEditorForm> pie_;
};

void DuvDonutEditInitialization();
void DuvDonutEditFinalization();

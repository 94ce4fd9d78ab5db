#pragma once
// The series editor of the box plots: the box's place and the whisker length, the median and
// whisker pens on pages of their own, and, inside the series page, the pointer tabs of the box
// and of the two outlier symbols.
#include <QPointer>

#include "chart/editor/DuvSeriesEditorScheme.h"

class QLineEdit;

class TBoxSeriesEditor : public TSeriesEditorForm {
public:
    explicit TBoxSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // The pointer tabs, in the order "Box", "ExtrOut", "MildOut"; none before the first show
    // inside a series page.
    const std::vector<QPointer<TDuvEditorForm>>& PointerTabs() const { return pointerTabs_; }

    QLineEdit *EPos = nullptr, *ELength = nullptr;

protected:
    void FormShow() override;
    void LoadSeries() override;

private:
    // A non-empty text is taken as a number (a bad one raises the conversion error).
    void NumberTyped(QLineEdit* edit, void (*store)(TChartSeries&, double));
    std::vector<QPointer<TDuvEditorForm>> pointerTabs_;
    bool pointerTabsMade_ = false;
};

void DuvBoxPlotEditInitialization();
void DuvBoxPlotEditFinalization();

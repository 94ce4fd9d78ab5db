#pragma once
// The series editor of the double horizontal bar: the split, the inverted axes, the titles of
// both horizontal axes and the horizontal axis choice; bar editors for the left and the right
// half and a chart editor for the left half's chart, each made on its tab's first visit.
#include <QPointer>

#include "chart/editor/DuvEdit.h"
#include "chart/editor/DuvSeriesEditorScheme.h"

class QComboBox;
class QLineEdit;
class QSlider;
class QTabWidget;
class TBarSeriesEditor;
class TDoubleHorizBarSeries;

class TDoubleHorizBarEditor : public TSeriesEditorForm {
public:
    explicit TDoubleHorizBarEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TDoubleHorizBarSeries* DoubleBar() const;

    // "Horiz. Axis:" changed: both halves take the choice, the titles are written again.
    void CBHorizAxisChange(int index);
    void ELeftChange();
    void ERightChange();

    // The tabs' editors; none before their first visit.
    TBarSeriesEditor* LeftEditor() const;
    TBarSeriesEditor* RightEditor() const;
    TChartEditorPanel* LeftChartEditor() const { return chartPanel_; }

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabOptions = nullptr, *TabLeft = nullptr, *TabRight = nullptr, *TabLeftChart = nullptr;
    QLabel* LSplit = nullptr;
    QLineEdit *ELeft = nullptr, *ERight = nullptr;
    QComboBox* CBHorizAxis = nullptr;

protected:
    void LoadSeries() override;
    void Written(const TControlRow& row) override;

private:
    void TabShown();
    void DropLeftChartEditor();
    void WriteTitles();
    QPointer<TDuvEditorForm> left_, right_;
    QPointer<TChartEditorPanel> chartPanel_;
};

void DuvDoubleHorizBarEditorInitialization();
void DuvDoubleHorizBarEditorFinalization();

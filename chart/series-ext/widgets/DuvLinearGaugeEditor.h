#pragma once
// The editor of gauges with a scale: the numeric gauge editor's pages, then the scale and its
// axis (labels, title, axis pen), ticks and minor ticks, the coloured ranges, the value area,
// the maximum indicator and the hand. The area and the indicator belong to linear gauges only.
#include "chart/series-ext/DuvLinearGauge.h"
#include "chart/series-ext/widgets/DuvNumericGaugeEditor.h"

class QCheckBox;
class QListWidget;
class QSpinBox;

class TLinearGaugeEditor : public TNumericGaugeEditor {
public:
    explicit TLinearGaugeEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TCustomGaugeMinMax* MinMax() const { return dynamic_cast<TCustomGaugeMinMax*>(Series()); }
    // The range the list selects; none when no line is.
    TGaugeRange* SelectedRange() const;
    // The pointer editor of the ranges' format page; none before its first visit.
    TSeriesPointerEditor* RangeEditor() const { return rangeEditor_; }

    // Handlers a test drives as the controls do.
    void EIncrChange();
    void LBRangesClick();
    void SBAddRangeClick();
    void BDeleteRangeClick();

    QLineEdit *EIncr = nullptr, *EAxisTitle = nullptr;
    QCheckBox *CBLabels = nullptr, *CBUseColorPalette = nullptr, *CBSpiralled = nullptr;
    QSpinBox *EMinor = nullptr, *EMinLength = nullptr, *ERangePos = nullptr;
    QListWidget* LBRanges = nullptr;
    QLineEdit *EStartRange = nullptr, *EEndRange = nullptr;
    QToolButton* SBAddRange = nullptr;
    QPushButton *BDeleteRange = nullptr, *BLabelsFont = nullptr;
    QWidget *TabScale = nullptr, *TabArea = nullptr, *TabMaxIndicator = nullptr;

protected:
    TLinearGaugeEditor(QWidget* owner, const TControlTable& table, std::vector<TSubEditorTab> tabs);
    static std::vector<TControlRow> Rows();
    static std::vector<TSubEditorTab> Tabs();
    // The numeric editor's and this editor's rows, then extra.
    static TControlTable ExtendedTable(const char* name, const char* caption, const TClassInfo& (*edited)(),
                                       std::vector<TControlRow> extra);

    void FormShow() override;
    void LoadSeries() override;

private:
    void FillRanges(int select);
    void LoadRange();
    // Runs change on the selected range while the form shows, not while it loads.
    void EditRange(const std::function<void(TGaugePointerRange&)>& change);
    TSeriesPointerEditor* rangeEditor_ = nullptr;
    TChosenItemControls rangeControls_;
};

void DuvLinearGaugeEditorInitialization();
void DuvLinearGaugeEditorFinalization();

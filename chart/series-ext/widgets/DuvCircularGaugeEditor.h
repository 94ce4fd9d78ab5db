#pragma once
// The editor of dial gauges and the clock: the linear gauge editor's pages, then the angles of
// the dial, the frame's display angles, the hands, the centre, the end point and the face.
#include "chart/series-ext/DuvCircularGauge.h"
#include "chart/series-ext/widgets/DuvLinearGaugeEditor.h"

class TCircularGaugeEditor : public TLinearGaugeEditor {
public:
    explicit TCircularGaugeEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TCircularGauge* Circular() const { return dynamic_cast<TCircularGauge*>(Series()); }
    // Colours the edited gauge's face.
    void SetColor(TColor colour);
    // The hand style box's line of a style, and the style of a line.
    static int HandStyleLine(TSeriesPointerStyle style);
    static TSeriesPointerStyle HandStyleOfLine(int line);
    TGaugeHandItem* SelectedHand() const;
    TSeriesPointerEditor* HandEditor() const { return handEditor_; }

    // Handlers a test drives as the controls do.
    void LBHandsClick();
    void BAddHandClick();
    void BDeleteHandClick();
    void EHandValueChange();

    QSpinBox *EHandDistance = nullptr, *EHandOffset = nullptr;
    QListWidget* LBHands = nullptr;
    QLineEdit* EHandValue = nullptr;
    QComboBox* CBHandStyle = nullptr;
    QPushButton *BAddHand = nullptr, *BDeleteHand = nullptr;

protected:
    TCircularGaugeEditor(QWidget* owner, const TControlTable& table, std::vector<TSubEditorTab> tabs);
    static std::vector<TControlRow> Rows();
    static std::vector<TSubEditorTab> Tabs();
    static TControlTable ExtendedTable(const char* name, const char* caption, const TClassInfo& (*edited)(),
                                       std::vector<TControlRow> extra);

    void FormShow() override;
    void LoadSeries() override;

private:
    void FillHands(int select);
    void LoadHand();
    void EditHand(const std::function<void(TGaugeHand&)>& change);
    TSeriesPointerEditor* handEditor_ = nullptr;
    TChosenItemControls handControls_;
};

void DuvCircularGaugeEditorInitialization();
void DuvCircularGaugeEditorFinalization();

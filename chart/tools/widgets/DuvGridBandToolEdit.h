#pragma once
// The grid band tool's editor: the axis chooser, then a page per band with the band's fill above
// its transparency. The bands have no border: the pen button stays hidden.
#include "chart/tools/widgets/DuvAxisToolEdit.h"

class QLabel;
class QSlider;
class QTabWidget;
class TBrushDialog;
class TGridBandTool;

class TGridBandToolEdit : public TAxisToolEditor {
public:
    explicit TGridBandToolEdit(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TGridBandTool* Bands() const;
    TBrushDialog* BandEditor(int band) const { return band == 1 ? band1Editor_ : band2Editor_; }

    // Handlers a test drives as the controls do.
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabBand1 = nullptr;
    QWidget* TabBand2 = nullptr;
    QSlider* TBTransp1 = nullptr;
    QSlider* TBTransp2 = nullptr;
    QLabel* LTransp1 = nullptr;
    QLabel* LTransp2 = nullptr;

protected:
    void LoadControls() override;
    void FormShow() override;

private:
    TBrushDialog* band1Editor_ = nullptr;
    TBrushDialog* band2Editor_ = nullptr;
};

void DuvGridBandToolEditInitialization();
void DuvGridBandToolEditFinalization();

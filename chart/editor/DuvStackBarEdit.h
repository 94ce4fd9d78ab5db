#pragma once
// The "Stack" tab of the bar editors: how bars of several series share a category (side by
// side, stacked, stacked to 100%, ...), the value the bars grow from, the stack group, and a
// gallery of the six ways shown with two small bar series each.
#include "chart/editor/DuvSeriesEditorScheme.h"

class QLineEdit;
class QTimer;

// The multiple bar modes as the list shows them, in the order of their values.
const std::vector<std::string>& MultiBarChoices();

class TStackBarSeriesEditor : public TSeriesEditorForm {
public:
    explicit TStackBarSeriesEditor(QWidget* owner = nullptr);
    ~TStackBarSeriesEditor() override;
    static const TControlTable& Table();

    QComboBox* CBMultiBar;
    QCheckBox* CBUseOrigin;
    QLineEdit* EOrigin;
    TChartGalleryPanel* Gallery;
    // Builds the previews a moment after each show, once the tab has its size.
    QTimer* TimerGallery;

protected:
    void FormShow() override;
    void LoadSeries() override;

private:
    void FillGallery();
    void GalleryChangeChart(TObject* sender);
    void EOriginChange();
    TGalleryList modes_;
};

void DuvStackBarEditInitialization();
void DuvStackBarEditFinalization();

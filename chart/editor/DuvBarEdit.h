#pragma once
// The editor of the bar series (vertical, horizontal, 3D and every series built on them): colour,
// transparency, cylinder and cone shape, the fifteen bar styles as a list and as a gallery of
// previews, sizes and marks placement, pattern, border and rounding, tick lines, shadow, emboss,
// and the "Stack" tab it adds to the series page.
//
// Editors of series derived from the bar series derive from it: their FormShow runs
// TBarSeriesEditor::FormShow first (it loads every control and adds the "Stack" tab once), and
// they may hide or relabel its controls (LStyle and CBBarStyle are the style list).
#include <QPointer>

#include "chart/editor/DuvSeriesEditorScheme.h"

class QSlider;
class TStackBarSeriesEditor;

// The bar styles as the list shows them, in the order of their values.
const std::vector<std::string>& BarStyleChoices();

class TBarSeriesEditor : public TSeriesEditorForm {
public:
    explicit TBarSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // The "Stack" tab's form; none before the first show.
    TStackBarSeriesEditor* StackEditor() const;

    QCheckBox *CBDefault, *CBRound;
    TButtonColor* BColor;
    QLabel* LStyle;
    QComboBox* CBBarStyle;
    TChartGalleryPanel* StyleGallery;

protected:
    // Editors built on this one: table holds every row of Table() and the rows they add.
    TBarSeriesEditor(QWidget* owner, const TControlTable& table);
    void FormShow() override;
    void LoadSeries() override;
    void Written(const TControlRow& row) override;

private:
    // The previews are made the first time the Style tab shows; later they follow the chart's depth.
    void StyleTabShown();
    void FillStyleGallery();
    void StyleGalleryChangeChart(TObject* sender);
    void CBRoundClick(bool checked);
    TGalleryList styles_;
    QPointer<TDuvEditorForm> stack_;
};

void DuvBarEditInitialization();
void DuvBarEditFinalization();

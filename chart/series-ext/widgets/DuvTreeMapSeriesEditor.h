#pragma once
// The series editor of the tree map: the organisation editor with the tiling style, the text
// alignment, colouring by point, level or value, the palette of the colours and the value of
// the selected item.
#include "chart/series-ext/DuvTreeMapSeries.h"
#include "chart/series-ext/widgets/DuvOrgSeriesEditor.h"

class QLineEdit;

class TTreeMapSeriesEditor : public TOrgSeriesEditor {
public:
    explicit TTreeMapSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TTreeMapSeries* TreeMap() const { return dynamic_cast<TTreeMapSeries*>(Tag()); }

    // A number typed in becomes the selected item's value; other text leaves it.
    void EValueChange();

    QWidget* TabPalette = nullptr;
    QLineEdit* EValue = nullptr;

protected:
    void ItemLoaded(int item) override;
};

void DuvTreeMapSeriesEditorInitialization();
void DuvTreeMapSeriesEditorFinalization();

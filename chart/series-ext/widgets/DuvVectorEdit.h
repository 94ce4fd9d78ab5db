#pragma once
// The series editor of the 3D vectors: the pens of the arrows' start and end (each with a box
// for the series' own colour), the heads' width and height, and the "Grid 3D" page.
#include "chart/series-ext/DuvSurfaVector.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QCheckBox;
class TButtonPen;

class TVectorSeriesEditor : public TPaletteSeriesEditor {
public:
    explicit TVectorSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TVector3DSeries* Series() const { return dynamic_cast<TVector3DSeries*>(Tag()); }

    // Handlers a test drives as the controls do.
    void CBStartClick();
    void CBEndClick();

    TButtonPen *BStart = nullptr, *BEnd = nullptr;
    QCheckBox *CBStart = nullptr, *CBEnd = nullptr;

protected:
    void FormShow() override;

private:
    bool Writable() const { return Series() && isVisible() && !Loading(); }
    void SetDefaultColor(TPen& pen, bool automatic, TButtonPen* button);
};

void DuvVectorEditInitialization();
void DuvVectorEditFinalization();

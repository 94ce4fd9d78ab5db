#pragma once
// The series editor of the point 3D series: the points' depth, colour or one colour per point,
// transparency, the joining line's and the base line's pens, a "Point" tab with the pointer
// editor and the "Grid 3D" page.
#include <QPointer>

#include "chart/editor/DuvSeriesEditorScheme.h"
#include "chart/series-ext/widgets/DuvGriEd.h"

class QSlider;
class QSpinBox;
class TPoint3DSeries;

class TPoint3DSeriesEditor : public TSeriesEditorForm {
public:
    explicit TPoint3DSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // The "Point" tab's editor and the "Grid 3D" page; none before the first show.
    TDuvEditorForm* PointEditor() const { return point_; }
    TGrid3DSeriesEditor* Grid3DPage() const { return gridPage_.Page(); }

    TButtonColor* BColor = nullptr;

protected:
    void FormShow() override;

private:
    TGrid3DPage gridPage_;
    QPointer<TDuvEditorForm> point_;
};

void DuvPo3DEditInitialization();
void DuvPo3DEditFinalization();

#pragma once
// The series editor of the 3D error point series: the error point editor with the front and
// back whiskers in its border list.
#include "chart/series-ext/widgets/DuvErrorPointEdit.h"

class TErrorPoint3DSeriesEditor : public TErrorPointSeriesEditor {
public:
    explicit TErrorPoint3DSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
};

void DuvErrorPoint3DEditInitialization();
void DuvErrorPoint3DEditFinalization();

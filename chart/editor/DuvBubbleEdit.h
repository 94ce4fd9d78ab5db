#pragma once
// The editor of the bubble series: the pointer editor on the series, without its "Visible"
// box (a bubble series always draws its bubbles).
#include "chart/editor/DuvPoEdi.h"

class TBubbleSeriesEditor : public TSeriesPointerEditor {
public:
    explicit TBubbleSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
};

void DuvBubbleEditInitialization();
void DuvBubbleEditFinalization();

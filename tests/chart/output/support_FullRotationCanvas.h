#pragma once
// A recording canvas that turns freely, as the smooth canvas does, for what the commander and
// the preview do on such canvases.
#include "chart/graphics/RecordingCanvas.h"

namespace outputtest {

class FullRotationCanvas : public TRecordingCanvas {
public:
    bool SupportsFullRotation() override { return true; }
};

}  // namespace outputtest

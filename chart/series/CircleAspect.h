#pragma once
// Keeping circles round on devices whose pixels are not square.
#include "chart/graphics/Canvas3D.h"

// Across over down of the device's pixels the canvas draws on (1 when unknown).
double DevicePixelAspect(TCanvas3D& canvas);
// Keeps the circle of those radii round on a device of that aspect: the longer sides move in.
void AdjustCircleRectToAspect(double aspect, int xRadius, TRect& rect, int yRadius);

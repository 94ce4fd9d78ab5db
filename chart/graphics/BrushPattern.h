#pragma once
// Hatch pictures of a brush take the brush's colours, as a two-colour pattern does on a device.
#include <QImage>

#include "platform/core/Colors.h"

// A two-colour pattern (a 1-bit picture, or opaque black on see-through as the hatch pictures
// are) painted in the brush's colours: its ink in color, the rest in backColor, or see-through
// for none. Any other picture is returned as it is; a recoloured one is kept in store.
const QImage& PatternInBrushColors(const QImage& picture, TColor color, TColor backColor, QImage& store);

#pragma once
// Units the output modules convert between, rounded as the canvases round.
#include <numbers>

#include "platform/core/NumText.h"

// Rnd narrowed to int: the nearest integer, halves to even.
inline int NearestInt(double value) { return static_cast<int>(Rnd(value)); }

inline constexpr double kDegreeInRadians = std::numbers::pi / 180;

#pragma once
// The application's hint settings: how long the mouse rests before a hint shows, how long a hint
// stays and its background. Windows that show hints read them; tools that show point texts may
// change them while the program runs. They are not saved.
#include "platform/core/Colors.h"

// The system colour of hint windows.
inline constexpr TColor clInfoBk = static_cast<TColor>(0xFF000018);

struct THintSettings {
    int HintPause = 500;
    int HintHidePause = 2500;
    TColor HintColor = clInfoBk;
};

// The one settings object of the process.
THintSettings& ApplicationHints();

#pragma once
// The panel services that work on windows and controls: window placements kept in the settings
// store, enabling and freeing controls, the screen, its cursor and the shell.
#include <string>
#include <vector>

#include <Qt>

#include "chart/graphics/DuvTypes.h"

class QWidget;

// Placement values "Left", "Top", "Width", "Height" and "Maximized" under key (relative to
// HKEY_CURRENT_USER), for windows only. A missing key changes nothing; a saved size the current
// screen cannot hold (saved on a larger one, or grown by a fault) and a saved place where the
// whole frame does not lie on a screen are passed over.
void LoadFormPlacement(QWidget* form, const std::string& key, bool withPosition, bool withSize);
void SaveFormPlacement(QWidget* form, const std::string& key, bool withPosition, bool withSize);

// Whether a window of that size (its frame, where the desktop draws one) fits the available area
// of the screen the window is on.
bool SizeFitsScreen(const QWidget* form, int width, int height);

void SetControlsEnabled(bool enabled, const std::vector<QWidget*>& controls);  // nulls are passed over
void FreeChildControls(QWidget* control);

TSize GetScreenExtent();
// The cursor of every window of the program; Qt::ArrowCursor gives each its own back.
void ChangeScreenCursor(Qt::CursorShape cursor);
TPoint MousePosInControl(const QWidget* control);
// Opens a document (a file path) or an address with the desktop's handler; false when none took it.
bool OpenWithShell(QWidget* window, const std::string& documentOrAddress);

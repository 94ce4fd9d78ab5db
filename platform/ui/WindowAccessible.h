#pragma once
// How assistive tools meet the program's windows.

// Assistive tools meet a window made of a plain widget (the table window, the graph windows) as a
// frame, as they meet a dialog or the main window, not as an anonymous filler; again is harmless.
void InstallWindowAccessibility();

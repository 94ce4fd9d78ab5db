#pragma once
// Pop-up menus: UI services that can show one implement this beside TUiServices (the program's
// Qt services with QMenu, the scripted double for tests).
#include <string>
#include <vector>

class IPopupMenuService {
public:
    virtual ~IPopupMenuService() = default;
    // A pop-up menu of the items with its top-left corner at a point of the screen; the chosen
    // item's index, or -1 when the menu closed without a choice.
    virtual int PopupMenu(const std::vector<std::string>& items, int x, int y) = 0;
};

// The menu through the installed UI services; -1 when they show no menus.
int PopupMenuAt(const std::vector<std::string>& items, int x, int y);

/*
 * Asks the installed UI services by run-time cast whether they show menus.
 */
#include "platform/ui/PopupMenu.h"

#include "platform/ui/UiServices.h"

int PopupMenuAt(const std::vector<std::string>& items, int x, int y)
{
    auto* menus = dynamic_cast<IPopupMenuService*>(&UiServices());
    return menus ? menus->PopupMenu(items, x, y) : -1;
}

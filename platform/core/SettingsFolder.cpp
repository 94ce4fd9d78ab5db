/*
 * Picks the settings folder from the environment, the program's own variable first; a variable set
 * to nothing counts as unset, and no folder is created here.
 */
#include "platform/core/SettingsFolder.h"

#include <cstdlib>
#include <filesystem>

std::string SettingsFolder()
{
    if (const char* dir = std::getenv("QUELLBROOK_CONFIG_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return (std::filesystem::path(xdg) / "quellbrook").string();
    const char* home = std::getenv("HOME");
    return (std::filesystem::path(home && *home ? home : ".") / ".config" / "quellbrook").string();
}

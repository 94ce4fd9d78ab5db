#pragma once
// The folder of the settings files (and of the program's other own records, the temporaries' among them).
#include <string>

std::string SettingsFolder();

#pragma once
// Opening a document or address with the desktop's "open" verb. The engine has no windows: a
// windowed layer installs the opener at its start; without one nothing is opened.
#include <functional>
#include <string>

using TShellOpener = std::function<bool(const std::string& target)>;

// nullptr removes the opener. Answers the opener it replaces.
TShellOpener SetShellOpener(TShellOpener opener);
// False when no opener is installed or it could not open target.
bool ShellOpen(const std::string& target);

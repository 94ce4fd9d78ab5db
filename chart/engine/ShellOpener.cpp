#include "chart/engine/ShellOpener.h"

namespace {

TShellOpener& Opener()
{
    static TShellOpener opener;
    return opener;
}

}  // namespace

void SetShellOpener(TShellOpener opener) { Opener() = std::move(opener); }

bool ShellOpen(const std::string& target) { return Opener() ? Opener()(target) : false; }

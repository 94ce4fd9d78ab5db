/*
 * Holds one process-wide opener function and hands targets to it; with none installed, the answer
 * is false.
 */
#include "chart/engine/ShellOpener.h"

#include <utility>

namespace {

TShellOpener& Opener()
{
    static TShellOpener opener;
    return opener;
}

}  // namespace

TShellOpener SetShellOpener(TShellOpener opener) { return std::exchange(Opener(), std::move(opener)); }

bool ShellOpen(const std::string& target) { return Opener() ? Opener()(target) : false; }

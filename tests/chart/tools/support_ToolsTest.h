#pragma once
// Start-up of the tools tests: every chart module up to the tools, once per test program, as the
// program starts them.

namespace toolstest {

void StartToolsModules();

// As a fixture's first member: the modules start before the fixture's chart is made, which
// takes its default canvas from them.
struct TModulesStarted {
    TModulesStarted() { StartToolsModules(); }
};

}  // namespace toolstest

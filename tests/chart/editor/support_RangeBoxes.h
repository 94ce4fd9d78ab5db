#pragma once
// The walk over the editor forms' number boxes: what a user types goes to the object when they
// leave the box or press Enter, never at each key.
#include <functional>

#include "chart/editor/DuvFormRegistry.h"

class TScriptedUiServices;

namespace editortest {

// Every registered form that include accepts and that has a box to type into, bound to its
// sample and shown; on every page of it, each box gets "-1" typed by keys (nothing may be
// raised), then Tab (at most one message, after which the focus is back in the box). A page of a
// form class met inside a form walked before, holding the same, is checked there only. Answers
// the number of boxes walked.
int WalkRangeBoxes(TScriptedUiServices& ui, const std::function<bool(const TEditorFormClass&)>& include);

}  // namespace editortest

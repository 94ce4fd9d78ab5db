#pragma once
// Start-up of the editor tests: every chart module up to the editor, once per test program, as
// the program starts them. The two locales the number and date texts are tested under.
#include "platform/core/NumText.h"

namespace editortest {

void StartEditorModules();

// '.' decimals, ',' thousands, "$", "M/d/yyyy" dates, "hh:nn:ss" times.
TFormatSettings EnglishFormatSettings();
// The same with ',' decimals, '.' thousands and date separator, "EUR", "dd/mm/yyyy" dates.
TFormatSettings SwappedFormatSettings();

}  // namespace editortest

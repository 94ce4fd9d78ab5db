#pragma once
// The delimiter pairs that enclose texts.
#include <string>

// Kind 0 '...', 1 "...", 2 (...), 3 [...], 4 {...}, 5 <...>; any other kind leaves the text.
std::string EncloseText(int kind, const std::string& text);

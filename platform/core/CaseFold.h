#pragma once
// What the readers of text files share with the string list, apart from its header.
#include <string>

// The text with every letter case-folded: SameText(a, b) exactly when FoldCase(a) == FoldCase(b),
// so a folded name can key a hash table that SameText would otherwise search.
std::string FoldCase(const std::string& text);
// The bytes of a file as they are; raises EInOutError when it can't be read.
std::string LoadFileBytes(const std::string& path);

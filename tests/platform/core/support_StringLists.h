#pragma once
// What the string list, ini file and settings store tests share.
#include <string>
#include <vector>

class TStringList;

namespace coretest {

// The list's strings in order, for comparing a whole list at once.
std::vector<std::string> Items(const TStringList& list);

}  // namespace coretest

/*
 * Copies a string list into a vector in order, so that tests compare whole lists.
 */
#include "support_StringLists.h"

#include "platform/core/StringList.h"

namespace coretest {

std::vector<std::string> Items(const TStringList& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
    return items;
}

}  // namespace coretest

#pragma once

#include <initializer_list>

class TPersistent;

// Copies what AssignPublishedProperties copies but the properties named in skip, which the
// caller copies in a way of its own.
void AssignPublishedPropertiesExcept(TPersistent& dest, TPersistent& source,
                                     std::initializer_list<const char*> skip);

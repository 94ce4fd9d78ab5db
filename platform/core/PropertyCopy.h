#pragma once

#include <initializer_list>

class TComponent;
class TPersistent;

// Copies what AssignPublishedProperties copies but the properties named in skip, which the
// caller copies in a way of its own.
void AssignPublishedPropertiesExcept(TPersistent& dest, TPersistent& source,
                                     std::initializer_list<const char*> skip);

// The same in the order and the mode of a reader: while each value is set, the destination is
// loading, so setters that switch other values for a user leave them as the source has them.
void AssignPublishedPropertiesAsRead(TComponent& dest, TPersistent& source,
                                     std::initializer_list<const char*> skip);

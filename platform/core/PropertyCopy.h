#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <utility>

#include "platform/core/ThreadWatch.h"

class TComponent;
class TPersistent;
struct TPropInfo;

// Copies what AssignPublishedProperties copies but the properties named in skip, which the
// caller copies in a way of its own.
void AssignPublishedPropertiesExcept(TPersistent& dest, TPersistent& source,
                                     std::initializer_list<const char*> skip);

// The same but the event handlers and the links to other components, which answer to the
// source's owner, and what is the control's own: a copy of settings.
void AssignPublishedSettingsExcept(TPersistent& dest, TPersistent& source, std::initializer_list<const char*> skip);

// The same in the order and the mode of a reader: while each value is set, the destination is
// loading, so setters that switch other values for a user leave them as the source has them.
void AssignPublishedPropertiesAsRead(TComponent& dest, TPersistent& source,
                                     std::initializer_list<const char*> skip);

// The Assign of a part that holds nothing but what it publishes: copies the published properties
// when source is a T, else answers false for the caller to hand it on. (T's own header brings
// AssignPublishedProperties along.)
template <class T>
bool AssignPublishedOf(T& dest, const TPersistent* source)
{
    const auto* from = dynamic_cast<const T*>(source);
    if (from) AssignPublishedProperties(dest, const_cast<T&>(*from));
    return from != nullptr;
}

// Copies the properties called names as AssignPublishedProperties copies them: a copy of a few
// values listed by name, so that the table checks the list. A name is copied where both classes
// publish it as one kind of value (the classes of a family may each declare a field they share,
// as the line, point and area series do); where one of them does not publish it, the value is
// not part of their look. A TNamedCopyWatch hears of each name, and of the file and line of
// the list (the caller's, as the compiler gives them).
void AssignPublishedNamed(TPersistent& dest, const TPersistent& source, std::initializer_list<const char*> names,
                          const char* listFile = __builtin_FILE(), int listLine = __builtin_LINE());

// What a copy by name did with one name of its list.
enum class TNamedCopyResult { Copied, NotPublished, PublishedUnlike };

// Where a list of names stands in the code.
struct TNamedList {
    const char* File;
    int Line;
};

// While one lives, the copies by name on this thread tell it each name of their lists and what
// they did with it, so that a test sees a name that a rename has left behind.
class TNamedCopyWatch : public TThreadWatch<TNamedCopyWatch> {
public:
    using TTold = std::function<void(const TPersistent& dest, const TPersistent& source, const char* name,
                                     TNamedCopyResult result, const TNamedList& list)>;
    explicit TNamedCopyWatch(TTold told) : told_(std::move(told)) {}

    static void Tell(const TPersistent& dest, const TPersistent& source, const char* name, TNamedCopyResult result,
                     const TNamedList& list)
    {
        if (TNamedCopyWatch* watch = Innermost()) watch->told_(dest, source, name, result, list);
    }

private:
    TTold told_;
};

// Whether AssignPublishedProperties from source sets the property called name on dest: both
// classes publish it alike, and not as a view of state. A class that keeps a value it does not
// publish copies it itself.
bool TableCopies(const TPersistent& dest, const TPersistent& source, const char* name);

// A value every object of a class keeps, by the name under which descendants may publish it.
template <class T>
struct TKeptValue {
    const char* Name;
    void (*Copy)(T& dest, const T& source);
};

// Copies the kept values that the table's copy from source leaves out: those dest's class does
// not publish alike, so that a copy takes each value once.
template <class T, std::size_t N>
void CopyValuesTheTableLeaves(T& dest, const T& source, const TKeptValue<T> (&values)[N])
{
    for (const TKeptValue<T>& value : values)
        if (!TableCopies(dest, source, value.Name)) value.Copy(dest, source);
}

// While one lives, the property-table copies on this thread tell it each property they are about
// to set; what it answers true for they leave unset, so that a test sees what an Assign copies
// besides the table.
class TPropertyCopyWatch : public TThreadWatch<TPropertyCopyWatch> {
public:
    using TSeen = std::function<bool(TPersistent& dest, TPersistent& source, const TPropInfo& info)>;
    explicit TPropertyCopyWatch(TSeen seen) : seen_(std::move(seen)) {}

    // True when a watch took the property instead of the copy.
    static bool Took(TPersistent& dest, TPersistent& source, const TPropInfo& info)
    {
        TPropertyCopyWatch* watch = Innermost();
        return watch && watch->seen_(dest, source, info);
    }

private:
    TSeen seen_;
};

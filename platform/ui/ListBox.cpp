#include "platform/ui/ListBox.h"

#include <QAccessible>

#include "platform/ui/TableAccessible.h"

namespace {
// The list's accessible side numbers the rows shown; a row out of sight is told as a change
// within the list.
void Announce(TListBox* list, const QModelIndex& index, QAccessible::Event what)
{
    const int child = ShownChildIndex(list, index);
    QAccessibleEvent event(list, child >= 0 ? what : QAccessible::SelectionWithin);
    if (child >= 0) event.setChild(child);
    QAccessible::updateAccessibility(&event);
}
}  // namespace

// A box is read a screen at a time in any host. With a screen reader on, the list view's
// construction already asked for the interface of a plain list view (the box was no list box
// yet): the box's own takes its place.
TListBox::TListBox(QWidget* parent) : QListWidget(parent)
{
    setProperty(kShownRowsList, true);
    InstallTableAccessibility();
    ClaimItemViewAccessible(this);
}

// The list view's own handlers announce the row by its number among all rows: they are passed
// over, their base runs (it scrolls the current row into sight) and the row is told here.
void TListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) Announce(this, current, QAccessible::Focus);
}

void TListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive()) return;
    if (!selected.isEmpty()) Announce(this, selected.front().topLeft(), QAccessible::SelectionAdd);
    if (!deselected.isEmpty()) Announce(this, deselected.front().topLeft(), QAccessible::SelectionRemove);
}

#pragma once
// A list box that may hold a field's distinct values, hundreds of thousands of them. A screen
// reader meets it through the rows it shows (TableAccessible.h), so reading the list costs a
// screen, whatever it holds; the list's focus and selection events name the row by that same
// numbering, so the reader hears the row the user is on.
#include <QListWidget>

class TListBox : public QListWidget {
public:
    explicit TListBox(QWidget* parent = nullptr);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};

#pragma once
// Assistive tools meet a table view through the cells it shows. A screen reader walks a window
// child by child; a grid of the chart's data or of a dBase table holds hundreds of thousands of
// cells, and a walk through all of them froze the program for a minute. So a table's children
// are its visible cells, in reading order (the walk costs one screen, whatever the data), while
// the table interface still reaches every cell by row and column and tells the full size.
//
// What always holds:
//  - child i (0 <= i < childCount) is the i-th visible cell, row by row; a larger index is read
//    as the view's own numbering of its cells (header row and column counted), so the focus
//    events the view sends name the cell they mean;
//  - while a cell is edited its editor follows the visible cells as the last child, named after
//    its column: the focus is in it;
//  - a list box of the program (ListBox.h) is told the same way: a table of one column whose
//    children are the rows it shows;
//  - a cell's interface is made once per cell and kept while the cell stays where it is; a
//    model reset, a moved cell or a full cache frees them.

// Installs the accessible tables for every QTableView of the program; again is harmless.
void InstallTableAccessibility();
// The property that makes a list view (a list box, ListBox.h) one told a screen at a time.
inline constexpr const char* kShownRowsList = "qb_shown_rows_list";

class QAbstractItemView;
class QModelIndex;
// The child number a cell or row has while it is shown; -1 when it is out of sight.
int ShownChildIndex(QAbstractItemView* view, const QModelIndex& index);
// Replaces an interface made for the view before it was the list box it is (while it was built).
void ClaimItemViewAccessible(QAbstractItemView* view);
